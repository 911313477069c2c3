#pragma once
// The window list of a session without X11: no windows at all, and a per-session lock in
// their place.
#include "instance/WindowList.h"

#include <string>

namespace tavorin {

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
    void Activate(std::uint32_t, std::uint32_t) override {} // Wayland lets no one do it
    // Holds "<name>.instance.lock" in the lock folder with flock until the program ends. When
    // the lock cannot be taken for another reason than another holder, standard error says
    // why and the program runs.
    bool ClaimSessionLock(const std::string& name) override;

private:
    std::string m_lockDir;
    int m_fd = -1;
};

} // namespace tavorin
