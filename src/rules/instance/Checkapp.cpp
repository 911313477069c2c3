#include "instance/Checkapp.h"

#include "tools/TextDecode.h"

#include <algorithm>

namespace tavorin {

Tfappinfo::Tfappinfo(WindowList& windows, Clock& clock) : m_windows(windows), m_clock(clock) {
    FormCreate();
}

void Tfappinfo::FormCreate() {
    FExeNames.clear();
    FAppInfo = std::make_unique<TAppInfo>(m_windows);
    FAppInfo->SetUpdateInterval(1000);
    FAppInfo->OnAfterUpdateList = [this](TAppInfo& sender) { AppInfoAfterUpdateList(sender); };
    FAppInfo->SetActive(true);
    m_listedAt = m_clock.Now();
}

void Tfappinfo::AppInfoAfterUpdateList(TAppInfo& sender) {
    TAppWindowCollection& list = sender.AppWindows();
    for (int i = 0; i < list.Count(); ++i) {
        FExeNames.push_back(LowerAscii(FileNameOf(list.Items(i).ExePath())));
        m_listedWindows.push_back(list.Items(i).Wnd());
    }
}

// Nothing may rebuild the list between its one rebuild at creation and the count: FExeNames
// would take every name twice. The pause handles no events, so the timer cannot tick, and the
// component is gone before anything else could serve it. The second is counted from the list:
// what the caller did in between handled no events either.
bool Tfappinfo::AlreadyRunning() {
    m_clock.SleepUntil(m_listedAt + std::chrono::milliseconds(kPauseMs));
    FAppInfo->SetActive(false);
    const std::string own = LowerAscii(FileNameOf(m_windows.OwnProgramFile()));
    // An unreadable path never counts, not even when the own one cannot be read.
    const auto n = own.empty() ? 0 : std::count(FExeNames.begin(), FExeNames.end(), own);
    // The display lists windows in the order they came: the running instance's before the one
    // this instance presents for the check.
    if (n > 1)
        m_runningWindow = m_listedWindows[static_cast<size_t>(
            std::find(FExeNames.begin(), FExeNames.end(), own) - FExeNames.begin())];
    FAppInfo.reset();
    const bool lockedOut = !m_windows.ClaimSessionLock(own);
    return n > 1 || lockedOut;
}

} // namespace tavorin
