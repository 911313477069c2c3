#pragma once
// The window list of an X11 session: the top-level client windows of the display. xcb stays
// inside XcbWindowList.cpp.
#include "instance/WindowList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavorin {

class XcbWindowList : public WindowList {
public:
    // Opens a connection of its own to `display` (null: $DISPLAY). Without one it lists nothing.
    explicit XcbWindowList(const char* display = nullptr);
    ~XcbWindowList() override;

    // The clients that a window manager lists in _NET_CLIENT_LIST, followed by the windows it
    // does not manage (override-redirect) that are mapped on the root; without a window
    // manager, the children of the root window.
    std::vector<WindowFacts> TopLevelWindows() override;
    std::string ProgramFile(std::uint32_t pid) override;
    std::string OwnProgramFile() override;
    // Maps a window of the instance's own: 1x1 pixel, off the screen, taking no input, left
    // alone by the window manager, and so listed at once. The main window is not yet mapped
    // when the check runs.
    void PresentInstance() override;
    void MainWindowShown() override;
    // _NET_ACTIVE_WINDOW to the window manager; without one, raises the window and focuses it.
    void Activate(std::uint32_t wnd, std::uint32_t userTime) override;
    bool ClaimSessionLock(const std::string& name) override;

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace tavorin
