#pragma once
// The single-instance check: Tfappinfo, a form that is never shown, holds the window list and
// the program file names it saw. Created when the main window begins to be shown; its
// creation takes the list once, AlreadyRunning counts just before the window appears.
#include "instance/AppInfo.h"
#include "tools/System.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// The text shown to a second instance before it ends.
inline constexpr const char* kAlreadyRunningMessage =
    "Dieses Programm ist schon gestartet. Dies ist nicht erlaubt, deshalb beendet sich diese "
    "Instanz";

class Tfappinfo {
public:
    // Runs FormCreate, which takes the window list once.
    Tfappinfo(WindowList& windows, Clock& clock);

    // Once 1000 ms have passed since the list was taken (it pauses for what is left, handling
    // no events; the caller handles none either before it): true when another instance of this
    // program file name runs. Once only: it releases the window list.
    bool AlreadyRunning();
    static constexpr std::uint32_t kPauseMs = 1000;
    // After AlreadyRunning said true: the listed window of the instance that ran first, to
    // bring to the front; 0 where windows are not listed.
    std::uint32_t RunningWindow() const { return m_runningWindow; }

    std::unique_ptr<TAppInfo> FAppInfo;
    // The lower-cased file name of each listed window's program ("" when unreadable), in the
    // order of the list, never cleared.
    std::vector<std::string> FExeNames;

private:
    void FormCreate();
    void AppInfoAfterUpdateList(TAppInfo& sender);

    WindowList& m_windows;
    Clock& m_clock;
    std::vector<std::uint32_t> m_listedWindows; // beside FExeNames
    std::uint32_t m_runningWindow = 0;
    Clock::Moment m_listedAt; // when the list was taken
};

} // namespace tavorin
