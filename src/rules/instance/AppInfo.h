#pragma once
// TAppInfo: the visible, unowned, parentless top-level windows that are no tool windows, with
// their texts, classes, process ids and (on request) program files. Rebuilt on demand and, while
// active, by a timer of the application's event loop.
#include "instance/WindowList.h"

#include <QDateTime>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavorin {

// Texts and class names are kept to this many characters.
inline constexpr size_t kWindowTextChars = 259;

// Whether a window belongs in the list: visible, no owner, no parent, no tool window, tested
// in this order.
bool IsAppWindow(const WindowFacts& window);

class TWindowItem {
public:
    TWindowItem(WindowList& windows, const WindowFacts& window);

    const std::string& WindowText() const { return FWindowText; }
    // The program file of the window's process, looked up at the first read and kept; an empty
    // result is not kept, so the next read looks again.
    const std::string& ExePath();
    std::uint32_t Wnd() const { return FWnd; }
    std::uint32_t ProcessID() const { return FProcessID; }
    const std::string& WndClassName() const { return FWndClassName; }

private:
    WindowList* m_windows;
    std::string FWindowText;
    std::string FExePath;
    std::uint32_t FWnd;
    std::uint32_t FProcessID;
    std::string FWndClassName;
};

class TAppWindowCollection {
public:
    explicit TAppWindowCollection(WindowList& windows) : m_windows(windows) {}

    // Replaces the items with the listed windows, in the display's order. Looks up no program
    // file. LastUpdate is set even when listing fails.
    void ScanWindows();

    int Count() const { return static_cast<int>(m_items.size()); }
    TWindowItem& Items(int index) { return *m_items.at(static_cast<size_t>(index)); }
    TWindowItem& Add(const WindowFacts& window);

    // Local time at which the last rebuild ended; null before the first.
    QDateTime LastUpdate;

private:
    WindowList& m_windows;
    std::vector<std::unique_ptr<TWindowItem>> m_items;
};

class TAppInfo {
public:
    explicit TAppInfo(WindowList& windows);
    virtual ~TAppInfo() = default;
    TAppInfo(const TAppInfo&) = delete;
    TAppInfo& operator=(const TAppInfo&) = delete;

    bool Active() const { return m_active; }
    // True starts the timer and rebuilds at once, also when already active; false stops the
    // timer and keeps the list.
    void SetActive(bool active);
    std::uint32_t UpdateInterval() const { return m_interval; }
    // Milliseconds between timed rebuilds; 0 gives none.
    void SetUpdateInterval(std::uint32_t ms);

    std::function<void(TAppInfo& sender)> OnAfterUpdateList;
    std::function<void(TAppInfo& sender, bool& Cancel)> OnBeforeUpdateList;

    TAppWindowCollection& AppWindows() { return FAppWindows; }

protected:
    // One rebuild between the two events; an error goes on to the caller.
    void UpdateList();
    virtual void DoAfterUpdateList();
    virtual void DoBeforeUpdateList(bool& Cancel);
    void TimerTick();

private:
    void ArmTimer();

    TAppWindowCollection FAppWindows;
    QTimer FTimer;
    bool m_active = false;
    std::uint32_t m_interval = 1000;
};

} // namespace tavorin
