#pragma once
// The real window lists. On X11 (XcbWindowList) the top-level client windows of the display;
// in a session without X11 (SessionWindowList) no windows at all, and a per-session lock in
// their place. xcb stays inside LinuxWindowList.cpp.
#include "instance/WindowList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavorin {

// The program file of a process, from /proc/<pid>/exe; "" when it cannot be read.
std::string ProcessProgramFile(std::uint32_t pid);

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
    bool ClaimSessionLock(const std::string& name) override;

private:
    struct State;
    std::unique_ptr<State> m;
};

class SessionWindowList : public WindowList {
public:
    // `lockDir`: where the lock files lie; "" chooses the user's private folder
    // (RuntimeDirFromEnvironment).
    explicit SessionWindowList(std::string lockDir = {});
    ~SessionWindowList() override;

    std::vector<WindowFacts> TopLevelWindows() override { return {}; }
    std::string ProgramFile(std::uint32_t pid) override;
    std::string OwnProgramFile() override;
    void PresentInstance() override {}
    void MainWindowShown() override {}
    // Holds "<name>.instance.lock" in the lock folder with flock until the program ends. When
    // the lock cannot be taken for another reason than another holder, standard error says
    // why and the program runs.
    bool ClaimSessionLock(const std::string& name) override;

private:
    std::string m_lockDir;
    int m_fd = -1;
};

} // namespace tavorin
