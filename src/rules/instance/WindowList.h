#pragma once
// The desktop's top-level windows as the window list component needs them, and how a running
// instance makes itself seen by the others. The platform has the X11 implementation
// (x11/XcbWindowList.h) and the one for sessions without X11 (instance/SessionWindowList.h);
// tests hand in their own.
#include <cstdint>
#include <string>
#include <vector>

namespace tavorin {

// One top-level window as the display reports it, before any filtering or cutting.
struct WindowFacts {
    std::uint32_t wnd = 0;
    bool visible = false;
    std::uint32_t owner = 0;  // 0: none
    std::uint32_t parent = 0; // 0: none
    bool tool = false;
    std::string text{}; // UTF-8
    std::string className{};
    std::uint32_t processId = 0;
    bool operator==(const WindowFacts&) const = default;
};

class WindowList {
public:
    virtual ~WindowList() = default;
    // Every top-level window of the display, in the order the display reports them; empty
    // where there is no display whose windows can be listed.
    virtual std::vector<WindowFacts> TopLevelWindows() = 0;
    // Full path of the program file of process `pid`; "" when it cannot be read (another
    // user's process, one that has ended).
    virtual std::string ProgramFile(std::uint32_t pid) = 0;
    // Full path of this program's own file.
    virtual std::string OwnProgramFile() = 0;
    // The main window is about to be shown but not yet on the screen: from now on this
    // instance presents exactly one listed window, until MainWindowShown.
    virtual void PresentInstance() = 0;
    // The main window is on the screen and is the instance's listed window from now on.
    virtual void MainWindowShown() = 0;
    // The main window has closed for good while the program still waits (for a session to
    // show): from now on the instance counts for no other.
    virtual void WithdrawInstance() = 0;
    // Brings the listed window `wnd` of another instance to the front, on behalf of the user's
    // input at `userTime` (the display's time of a key or click; 0 unknown). Does nothing
    // where windows cannot be listed.
    virtual void Activate(std::uint32_t wnd, std::uint32_t userTime) = 0;
    // Where no windows can be listed, a lock for the session, keyed by the lower-cased program
    // file name `name`, stands in for them: takes it for the rest of this program's life and
    // returns false when another instance holds it. True where windows are listed.
    virtual bool ClaimSessionLock(const std::string& name) = 0;
};

} // namespace tavorin
