/*
 * Keeps a filtered snapshot of the desktop's windows and renews it on a timer or on activation.
 * Both ways run through UpdateList: the before event may cancel, ScanWindows rebuilds the items,
 * the after event follows. Program files are left out of the scan and looked up by ExePath on
 * request.
 */
#include "instance/AppInfo.h"

#include "tools/TextDecode.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <string_view>

namespace tavorin {

namespace {

// Up to the first zero character, at most kWindowTextChars characters.
std::string WindowString(std::string_view text) {
    // Without a zero character find gives npos, and substr then keeps the whole text.
    text = text.substr(0, text.find('\0'));
    return std::string(Utf8Prefix(text, kWindowTextChars));
}

} // namespace

bool IsAppWindow(const WindowFacts& window) {
    return window.visible && window.owner == 0 && window.parent == 0 && !window.tool;
}

TWindowItem::TWindowItem(WindowList& windows, const WindowFacts& window)
    : m_windows(&windows), FWindowText(WindowString(window.text)), FWnd(window.wnd),
      FProcessID(window.processId), FWndClassName(WindowString(window.className)) {}

const std::string& TWindowItem::ExePath() {
    if (FExePath.empty())
        FExePath = std::string(Trim(m_windows->ProgramFile(FProcessID)));
    return FExePath;
}

TWindowItem& TAppWindowCollection::Add(const WindowFacts& window) {
    // Each item has its own allocation, so the returned reference survives later growth of the
    // vector, until the next ScanWindows clears it.
    m_items.push_back(std::make_unique<TWindowItem>(m_windows, window));
    return *m_items.back();
}

void TAppWindowCollection::ScanWindows() {
    // The destructor also runs when TopLevelWindows throws; the items are cleared by then, so a
    // failed scan leaves an empty list with a new time.
    struct StampOnExit {
        QDateTime& stamp;
        ~StampOnExit() { stamp = QDateTime::currentDateTime(); }
    } stamp{LastUpdate};
    m_items.clear();
    for (const WindowFacts& window : m_windows.TopLevelWindows())
        if (IsAppWindow(window))
            Add(window);
}

TAppInfo::TAppInfo(WindowList& windows) : FAppWindows(windows) {
    FTimer.setInterval(static_cast<int>(m_interval));
    QObject::connect(&FTimer, &QTimer::timeout, [this] { TimerTick(); });
}

void TAppInfo::SetActive(bool active) {
    m_active = active;
    ArmTimer();
    if (active)
        UpdateList();
}

void TAppInfo::SetUpdateInterval(std::uint32_t ms) {
    if (ms == m_interval)
        return;
    m_interval = ms;
    ArmTimer();
}

// A timer of interval 0 would fire at every turn of the event loop; here it means no ticks.
void TAppInfo::ArmTimer() {
    if (m_active && m_interval > 0) {
        // QTimer takes an int, so longer intervals are capped at INT_MAX. Starting a running timer
        // begins its interval anew.
        FTimer.setInterval(static_cast<int>(std::min<std::uint32_t>(m_interval, INT_MAX)));
        FTimer.start();
    } else {
        FTimer.stop();
    }
}

void TAppInfo::UpdateList() {
    bool Cancel = false;
    DoBeforeUpdateList(Cancel);
    // A cancelled rebuild keeps the old items and LastUpdate, and the after event does not fire.
    if (Cancel)
        return;
    FAppWindows.ScanWindows();
    DoAfterUpdateList();
}

void TAppInfo::DoAfterUpdateList() {
    if (OnAfterUpdateList)
        OnAfterUpdateList(*this);
}

void TAppInfo::DoBeforeUpdateList(bool& Cancel) {
    if (OnBeforeUpdateList)
        OnBeforeUpdateList(*this, Cancel);
}

// No error may cross Qt's event loop: it is reported on standard error, and the timer runs on.
void TAppInfo::TimerTick() {
    try {
        UpdateList();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavorin: %s\n", error.what());
    }
}

} // namespace tavorin
