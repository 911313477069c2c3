/*
 * Answers small questions about user, host and clock, converts parameter strings, and waits
 * without freezing the window. Delay only supplies the real clock and event loop to DelayWith,
 * which holds the waiting logic.
 */
#include "tools/Mtools.h"

#include "tree/TextDecode.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <pwd.h>
#include <unistd.h>

namespace tavorin {

std::string GetLogonUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    return {};
}

std::string GetMachineName() {
    char buf[256] = {};
    // One byte is held back because a truncated name may arrive without a terminator; the zeroed
    // buffer then supplies it.
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    std::string name(buf);
    if (auto dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    return name;
}

std::string Unscramble(const std::string& text) {
    std::u32string chars = DecodeUtf8(text);
    for (char32_t& c : chars) {
        int byte = Cp1252Byte(c);
        // Example: "A" is 0x41, and 0x41 ^ 0x1C = 0x5D, "]"; the same step turns it back.
        if (byte >= 0)
            c = Cp1252Char(static_cast<unsigned char>(byte ^ kScrambleKey));
    }
    return EncodeUtf8(chars);
}

std::uint32_t GetTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

void DelayWith(std::uint32_t ms, const std::function<std::uint32_t()>& tick,
               const std::function<void()>& process) {
    const std::uint32_t t0 = tick();
    // Example: from 0xFFFFFFF0 to 0x10 the difference is 32. With `ms` 0, `process` is never
    // called.
    while (static_cast<std::uint32_t>(tick() - t0) < ms)
        process();
}

void Delay(std::uint32_t ms) {
    DelayWith(ms, GetTickCount, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Keep serving input without spinning a core at full load.
        QThread::usleep(200);
    });
}

} // namespace tavorin
