/*
 * Picks the display from three environment variables: a platform set by the user wins, then X11
 * wherever both displays are offered.
 */
#include "tools/Display.h"

namespace tavorin {

DisplayChoice ChooseDisplay(const DisplayEnv& env) {
    if (!env.qtPlatform.empty())
        return DisplayChoice::AsChosen;
    if (!env.waylandDisplay.empty() && !env.x11Display.empty())
        return DisplayChoice::ThroughX11;
    if (env.waylandDisplay.empty() && env.x11Display.empty())
        return DisplayChoice::None;
    return DisplayChoice::AsChosen;
}

} // namespace tavorin
