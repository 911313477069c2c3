// The window list against Wine's windows: another program's window found with its program
// file, the facts the filter reads, the instance's marker, the own windows last, and the
// refused start's activation.
#include "win32/Win32WindowList.h"

#include "Win32Test.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tavorin {
namespace {

// Runs a Win32WindowList against windows that really exist while the test runs. Windows of another
// process come from a helper program started through ShellStarter, windows of the test process
// from OwnWindow. The helper opens and closes its window in its own time, so the tests poll for it
// with Eventually. Find takes a new snapshot on each call and returns the first window with
// exactly the given text, which is why the helper titles carry the test's process id.
std::optional<WindowFacts> Find(WindowList& list, const std::string& text) {
    for (const WindowFacts& w : list.TopLevelWindows())
        if (w.text == text)
            return w;
    return std::nullopt;
}

// A window of this process, destroyed with the scope.
class OwnWindow {
public:
    OwnWindow(const wchar_t* text, DWORD exStyle, HWND owner = nullptr, bool visible = true) {
        // WS_POPUP makes the handle passed as `owner` an owner and not a parent. WS_VISIBLE is
        // left out, so the window stays hidden unless ShowWindow follows.
        m_wnd = ::CreateWindowExW(exStyle, L"STATIC", text, WS_POPUP, 0, 0, 50, 50, owner, nullptr,
                                  nullptr, nullptr);
        if (visible)
            ::ShowWindow(m_wnd, SW_SHOWNOACTIVATE);
    }
    ~OwnWindow() { ::DestroyWindow(m_wnd); }
    HWND get() const { return m_wnd; }

private:
    HWND m_wnd;
};

TEST(Win32WindowList, AnotherProgramsWindowComesWithItsProgramFile) {
    Win32WindowList list;
    // The umlaut has to survive the way out on the command line and back through the window text,
    // or Find never matches.
    const std::string text = "Tavorin-Fenstertest Ä " + std::to_string(::GetCurrentProcessId());
    test::RecordingNotifier notifier;
    ShellStarter starter(notifier);
    // Open answers with a text, and the empty one is success. The quotes keep the title, which has
    // spaces, one argument.
    ASSERT_EQ(starter.Open(test::HelperPath(), "--window \"" + text + "\""), "");
    std::optional<WindowFacts> found;
    // The assignment keeps the facts from the poll that succeeded, so the checks below need no
    // second look-up.
    ASSERT_TRUE(test::Eventually([&] { return (found = Find(list, text)).has_value(); }));
    EXPECT_TRUE(found->visible);
    EXPECT_EQ(found->owner, 0u);
    EXPECT_EQ(found->parent, 0u);
    EXPECT_FALSE(found->tool);
    EXPECT_EQ(found->className, "TavorinTestHelper");
    EXPECT_NE(found->processId, ::GetCurrentProcessId());
    // Windows ignores case in paths, so the two spellings may differ in case.
    EXPECT_TRUE(_stricmp(list.ProgramFile(found->processId).c_str(), test::HelperPath().c_str()) ==
                0)
        << list.ProgramFile(found->processId) << " is not " << test::HelperPath();
    ::PostMessageW(WindowOf(found->wnd), WM_CLOSE, 0, 0);
    // WM_CLOSE is only posted, and the helper handles it later; hence another wait until the
    // window has left the list.
    ASSERT_TRUE(test::Eventually([&] { return !Find(list, text); }));
    // No such process, no program file.
    EXPECT_EQ(list.ProgramFile(0x7ffffff0), "");
}

TEST(Win32WindowList, FactsOfOwnedToolAndHiddenWindowsAndTheOwnOnesLast) {
    Win32WindowList list;
    // Another program's window, below the ones this test makes next.
    test::RecordingNotifier notifier;
    ShellStarter starter(notifier);
    const std::string other = "Tavorin-Test anderes " + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(starter.Open(test::HelperPath(), "--window \"" + other + "\""), "");
    std::optional<WindowFacts> helper;
    // The helper's window must exist before this test makes its own. They then lie above it, and
    // the order checked at the end cannot come from stacking alone.
    ASSERT_TRUE(test::Eventually([&] { return (helper = Find(list, other)).has_value(); }));
    const OwnWindow plain(L"Tavorin-Test schlicht", 0);
    const OwnWindow tool(L"Tavorin-Test Werkzeug", WS_EX_TOOLWINDOW);
    // Declared after `plain` and so destroyed before it. Windows destroys owned windows along with
    // their owner, so in the other order this destructor would get a dead handle.
    const OwnWindow owned(L"Tavorin-Test besessen", 0, plain.get());
    const OwnWindow hidden(L"Tavorin-Test verborgen", 0, nullptr, false);
    const std::vector<WindowFacts> all = list.TopLevelWindows();
    // Looks up one shared snapshot by text. A window that is not listed gives empty facts instead
    // of a failure here, so the expectations below have to tell the two apart.
    const auto facts = [&](const std::string& text) {
        const auto at = std::find_if(all.begin(), all.end(),
                                     [&](const WindowFacts& w) { return w.text == text; });
        return at == all.end() ? WindowFacts{} : *at;
    };
    const DWORD own = ::GetCurrentProcessId();
    // The class was asked for as "STATIC", but the list reports the name as registered, "Static".
    EXPECT_EQ(facts("Tavorin-Test schlicht"),
              (WindowFacts{WindowNumber(plain.get()), true, 0, 0, false, "Tavorin-Test schlicht",
                           "Static", own}));
    EXPECT_TRUE(facts("Tavorin-Test Werkzeug").tool);
    EXPECT_EQ(facts("Tavorin-Test besessen").owner, WindowNumber(plain.get()));
    EXPECT_FALSE(facts("Tavorin-Test verborgen").visible);
    // Shows that the hidden window is really listed: empty facts from a failed look-up would not
    // carry its number.
    EXPECT_EQ(facts("Tavorin-Test verborgen").wnd, WindowNumber(hidden.get()));
    // This process's windows after every other one, though they are on top.
    const auto firstOwn = std::find_if(all.begin(), all.end(),
                                       [&](const WindowFacts& w) { return w.processId == own; });
    // Were the helper missing, find would return the end, which is never before `firstOwn`, and
    // the check would fail.
    EXPECT_LT(std::find(all.begin(), all.end(), facts(other)), firstOwn);
    EXPECT_TRUE(
        std::all_of(firstOwn, all.end(), [&](const WindowFacts& w) { return w.processId == own; }));
    ::PostMessageW(WindowOf(helper->wnd), WM_CLOSE, 0, 0);
    EXPECT_TRUE(_stricmp(list.OwnProgramFile().c_str(), RunningProgramFile().c_str()) == 0);
    EXPECT_EQ(list.ProgramFile(own), list.OwnProgramFile());
}

// Until the main window shows, a marker of the instance's own is listed as the filter wants it.
TEST(Win32WindowList, TheInstanceIsListedFromItsPresentationOn) {
    Win32WindowList list;
    const DWORD own = ::GetCurrentProcessId();
    // Counts this process's windows that are visible, unowned, parentless and no tool windows.
    // Each window adds the truth value of the whole condition, 0 or 1.
    const auto listed = [&] {
        int n = 0;
        for (const WindowFacts& w : list.TopLevelWindows())
            n += w.processId == own && w.visible && !w.owner && !w.parent && !w.tool;
        return n;
    };
    // The baseline: without it, the 1 after PresentInstance could be a window that was there
    // before.
    EXPECT_EQ(listed(), 0);
    list.PresentInstance();
    EXPECT_EQ(listed(), 1);
    list.MainWindowShown();
    EXPECT_EQ(listed(), 0);
    EXPECT_TRUE(list.ClaimSessionLock("tavorin.exe"));
}

TEST(Win32WindowList, ActivateBringsAMinimisedWindowBackToTheFront) {
    Win32WindowList list;
    const OwnWindow first(L"Tavorin-Test erstes", 0);
    const OwnWindow second(L"Tavorin-Test zweites", 0);
    ::SetWindowLongPtrW(first.get(), GWL_STYLE,
                        ::GetWindowLongPtrW(first.get(), GWL_STYLE) | WS_MINIMIZEBOX);
    ::ShowWindow(first.get(), SW_MINIMIZE);
    ::SetForegroundWindow(second.get());
    // At this point `first` is minimised and `second` was asked to the front, so Activate has both
    // to restore the window and to raise it.
    list.Activate(WindowNumber(first.get()), 0);
    EXPECT_FALSE(::IsIconic(first.get()));
    EXPECT_EQ(::GetForegroundWindow(), first.get());
}

} // namespace
} // namespace tavorin
