#pragma once
// The window list of the Windows desktop: the top-level windows as EnumWindows reports them.
#include "instance/WindowList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavorin {

class Win32WindowList : public WindowList {
public:
    Win32WindowList();
    ~Win32WindowList() override;

    // In the order of EnumWindows (from the top of the stack down), except that this process's
    // own windows come last: a window shown a moment ago stands on top, yet the check wants a
    // running instance's window before its own.
    std::vector<WindowFacts> TopLevelWindows() override;
    // QueryFullProcessImageNameW, else the first module of the process's module snapshot.
    std::string ProgramFile(std::uint32_t pid) override;
    std::string OwnProgramFile() override;
    // Shows a window of the instance's own, 1x1 pixel off the screen, that takes no
    // activation: the main window is not yet visible when the check runs.
    void PresentInstance() override;
    void MainWindowShown() override;
    void WithdrawInstance() override { MainWindowShown(); }
    // Restores the window when it is minimised and brings it to the front; the refused start
    // may do so, as the user has just confirmed its message.
    void Activate(std::uint32_t wnd, std::uint32_t userTime) override;
    bool ClaimSessionLock(const std::string&) override { return true; }

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace tavorin
