/*
 * Pumps waiting events in a loop without sleeping; a wait of 0 returns at once.
 */
#include "tools/System.h"

namespace tavorin {

void Delay(Clock& clock, std::uint32_t ms) {
    const std::uint32_t t0 = clock.Tick();
    while (static_cast<std::uint32_t>(clock.Tick() - t0) < ms)
        clock.ProcessMessages();
}

} // namespace tavorin
