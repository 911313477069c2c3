// The window's questions to the screen on Windows (screen/Screen.h), in the system's own
// pixels: the process is aware of each monitor's scale (its manifest), so these are the
// monitor's pixels, not Qt's scaled units.
#include "screen/Screen.h"

#include "win32/Win32.h"

namespace tavorin {

namespace {

HWND Window(std::uintptr_t window) {
    return reinterpret_cast<HWND>(window);
}

} // namespace

int ScreenColorDepth() {
    const HDC screen = ::GetDC(nullptr);
    const int bits = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    return bits;
}

// The taskbar shows a window's caption and nothing else: there is no text of its own to set.
void SetTaskbarText(std::uintptr_t, const std::string&) {}

// The monitor the window is on.
DeviceSize RootSize(std::uintptr_t window) {
    if (!window)
        return {};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(::MonitorFromWindow(Window(window), MONITOR_DEFAULTTOPRIMARY), &info))
        return {};
    return {static_cast<int>(info.rcMonitor.right - info.rcMonitor.left),
            static_cast<int>(info.rcMonitor.bottom - info.rcMonitor.top)};
}

// The primary monitor less the taskbar, wherever it sits, and the desktop's other bars.
std::optional<DeviceRect> WorkArea() {
    RECT area{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        return std::nullopt;
    return DeviceRect{static_cast<int>(area.left), static_cast<int>(area.top),
                      static_cast<int>(area.right - area.left),
                      static_cast<int>(area.bottom - area.top)};
}

// The window's rectangle is its frame on Windows.
void PlaceFrame(std::uintptr_t window, int left, int top, int width, int height) {
    if (window)
        ::SetWindowPos(Window(window), nullptr, left, top, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system lets the program that the user just answered bring a window to the front: no
// time of the user's input is needed.
void WatchUserTime() {}

std::uint32_t LastUserTime() {
    return 0;
}

// Window opacity (the fade) takes effect when it is set: nothing waits to be sent.
void SyncWithServer() {}

} // namespace tavorin
