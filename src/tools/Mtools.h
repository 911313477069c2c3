#pragma once
// Small tool functions shared by the window and the launch code.
#include <cstdint>
#include <functional>
#include <string>

namespace tavorin {

// Login name of the effective user ("" when the system cannot tell).
std::string GetLogonUserName();

// Short host name, without any domain part ("" when the system cannot tell).
std::string GetMachineName();

// The fixed byte with which parameter strings are scrambled in tree files.
inline constexpr unsigned char kScrambleKey = 0x1C;

// Turns a scrambled parameter string into its plain form and back (the operation is its own
// inverse). Works on Windows-1252 code units, so text read from either encoding of a tree
// file round-trips; characters outside Windows-1252 are left as they are. UTF-8 in and out.
std::string Unscramble(const std::string& text);

// Milliseconds from a monotonic clock, wrapping at 2^32 like the Windows tick count.
std::uint32_t GetTickCount();

// Returns once `ms` milliseconds have passed by `tick`, calling `process` (which handles pending
// events) meanwhile. The elapsed time is an unsigned 32-bit difference, so a wrap of the tick
// counter does not lengthen the wait.
void DelayWith(std::uint32_t ms, const std::function<std::uint32_t()>& tick,
               const std::function<void()>& process);

// DelayWith on the real clock, processing the application's pending events.
void Delay(std::uint32_t ms);

// Bits per pixel of the screen (32 on the usual 24-plane X11 display).
int ScreenColorDepth();

// Makes `text` (UTF-8) the text that taskbars show for the top-level X11 window `window`, in
// place of its caption. Does nothing without X11 or without a window.
void SetTaskbarText(std::uintptr_t window, const std::string& text);

} // namespace tavorin
