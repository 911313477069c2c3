#pragma once
// What the program asks of the X server directly. Without X11 each answers as the platform
// allows (see each function); xcb stays inside X11.cpp.
#include <cstdint>
#include <string>

namespace tavorin {

// Bits per pixel of the screen (32 on the usual 24-plane X11 display).
int ScreenColorDepth();

// Makes `text` (UTF-8) the text that taskbars show for the top-level X11 window `window`, in
// place of its caption. Does nothing without X11 or without a window.
void SetTaskbarText(std::uintptr_t window, const std::string& text);

} // namespace tavorin
