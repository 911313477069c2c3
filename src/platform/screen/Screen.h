#pragma once
// What the window asks of the screen and its windows directly: of the X server on Linux
// (x11/X11.cpp, where xcb stays; without X11 each answers as said below), of the system on
// Windows (win32/Screen.cpp, each answering as its own comment there says). `window` is the
// window's native id (Qt's winId: the X11 window, or the HWND).
#include <cstdint>
#include <optional>
#include <string>

namespace tavorin {

// Bits per pixel of the screen (32 on the usual 24-plane X11 display and on Windows).
int ScreenColorDepth();

// Makes `text` (UTF-8) the text that taskbars show for the top-level X11 window `window`, in
// place of its caption. Does nothing without X11 or without a window.
void SetTaskbarText(std::uintptr_t window, const std::string& text);

// Size of the root window of the top-level X11 window `window`, in the X server's own pixels
// (with Qt's scaling, not the size Qt reports). {0, 0} without X11 or without a window.
struct DeviceSize {
    int width = 0;
    int height = 0;
};
DeviceSize RootSize(std::uintptr_t window);

// The part of the root window that the window manager leaves to windows, panels excluded
// (_NET_WORKAREA for the current desktop), in the X server's own pixels. nullopt without X11
// or when the window manager publishes none.
struct DeviceRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
std::optional<DeviceRect> WorkArea();

// Moves and sizes the top-level X11 window `window` so that its frame, the window manager's
// border included (_NET_FRAME_EXTENTS), covers the given rectangle of the root window, in the
// X server's own pixels. Qt places windows in scaled units, which under a scale such as 1.5
// cannot name every pixel; this can. Does nothing without X11 or without a window.
void PlaceFrame(std::uintptr_t window, int left, int top, int width, int height);

// From the first call on, remembers the display's time of the latest key or mouse button the
// application received, for requests the window manager grants only on behalf of the user.
// Does nothing without X11.
void WatchUserTime();
// That time; 0 before any input, or without X11.
std::uint32_t LastUserTime();

// Sends what the application has asked of the X server so far and waits until the server has
// carried it out. Qt sends its requests only when it next handles an X event, so a window
// property set while none arrives (the fade's last step) would otherwise stay unsent. Does
// nothing without X11.
void SyncWithServer();

} // namespace tavorin
