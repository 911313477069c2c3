// TAppInfo on the real X11 window list, with windows the tests make themselves.
#include "x11/XcbWindowList.h"
#include "instance/AppInfo.h"
#include "support/Fakes.h"
#include "support/XWindows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tavorin {
namespace {

using test::WindowSpec;

// The real list, counting the program file look-ups.
class CountingList : public WindowList {
public:
    std::vector<WindowFacts> TopLevelWindows() override { return real.TopLevelWindows(); }
    std::string ProgramFile(std::uint32_t pid) override {
        ++lookups;
        return real.ProgramFile(pid);
    }
    std::string OwnProgramFile() override { return real.OwnProgramFile(); }
    void PresentInstance() override {}
    void MainWindowShown() override {}
    bool ClaimSessionLock(const std::string&) override { return true; }
    void Activate(std::uint32_t, std::uint32_t) override {}

    XcbWindowList real;
    int lookups = 0;
};

// The test's file as the build placed it, not as the process reports it.
std::string OwnExe() {
    return std::filesystem::canonical(TAVORIN_TEST_BINARY).native();
}

class AppWindows : public ::testing::Test {
protected:
    std::vector<std::uint32_t> Listed() {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < info.AppWindows().Count(); ++i)
            out.push_back(info.AppWindows().Items(i).Wnd());
        return out;
    }

    test::XWindows x;
    CountingList list;
    TAppInfo info{list};
};

TEST_F(AppWindows, ListsVisibleUnownedParentlessNonToolWindowsInTheDisplaysOrder) {
    const auto first = x.Make({.wmName = "erstes"});
    x.Make({.wmName = "Dialog mit Besitzer", .transientFor = first});
    x.Make({.mapped = false, .wmName = "versteckt"});
    x.Make({.parent = first, .wmName = "Kind"});
    for (const char* tool :
         {"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
          "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_SPLASH"})
        x.Make({.wmName = tool, .type = tool});
    const auto dialog = x.Make({.wmName = "Dialog", .type = "_NET_WM_WINDOW_TYPE_DIALOG"});
    const auto last = x.Make({.wmName = "letztes"});

    info.SetActive(true);
    EXPECT_EQ(Listed(), (std::vector<std::uint32_t>{first, dialog, last}));
    EXPECT_EQ(list.lookups, 0); // a rebuild reads no program file
}

TEST_F(AppWindows, TextsAndClassesAsTheWindowsCarryThemCutTo259Characters) {
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "ä";
    const std::string cut = umlauts.substr(0, 259 * 2);
    const std::string latin1Long(300, '\xe4');
    struct Case {
        WindowSpec spec;
        std::string text;
        std::string className;
    };
    const std::vector<Case> cases = {
        {{.wmName = "alt", .netName = "Grüße", .wmClass = std::string("inst\0Klasse\0", 12)},
         "Grüße",
         "Klasse"},
        {{.wmName = "Gr\xfc\xdf"}, "Grüß", ""}, // WM_NAME alone is Latin-1
        {{.netName = umlauts, .wmClass = std::string("x\0", 2) + std::string(300, 'k')},
         cut,
         std::string(259, 'k')},
        {{.wmName = latin1Long}, cut, ""},
        {{.netName = std::string("vor\0nach", 8)}, "vor", ""},
    };
    for (const Case& c : cases)
        x.Make(c.spec);

    info.SetActive(true);
    ASSERT_EQ(info.AppWindows().Count(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        TWindowItem& item = info.AppWindows().Items(static_cast<int>(i));
        EXPECT_EQ(item.WindowText(), cases[i].text) << "window " << i;
        EXPECT_EQ(item.WndClassName(), cases[i].className) << "window " << i;
    }
}

// A window manager that publishes its clients, played by the test: its check window names
// itself, and the root names the check window and the clients.
class FakeWindowManager {
public:
    explicit FakeWindowManager(test::XWindows& x)
        : x(x), check(x.Make({.mapped = false})), checkAtom(x.Atom("_NET_SUPPORTING_WM_CHECK")),
          listAtom(x.Atom("_NET_CLIENT_LIST")) {
        x.SetValues(check, checkAtom, XCB_ATOM_WINDOW, {check});
        x.SetValues(x.root(), checkAtom, XCB_ATOM_WINDOW, {check});
    }
    ~FakeWindowManager() {
        x.Remove(x.root(), checkAtom);
        x.Remove(x.root(), listAtom);
    }
    void Publish(const std::vector<uint32_t>& clients) {
        x.SetValues(x.root(), listAtom, XCB_ATOM_WINDOW, clients);
    }
    // Ended without tidying up: the root still names the check window and the clients.
    void Die() { x.Remove(check, checkAtom); }

    test::XWindows& x;
    const xcb_window_t check;
    const xcb_atom_t checkAtom;
    const xcb_atom_t listAtom;
};

TEST_F(AppWindows, UnderAWindowManagerItsClientListThenTheWindowsItLeavesAlone) {
    FakeWindowManager wm(x);
    const auto a = x.Make({.wmName = "a"});
    const auto frame = x.Make({});
    const auto framed = x.Make({.parent = frame, .wmName = "im Rahmen"});
    const auto embedded = x.Make({.parent = a, .wmName = "eingebettet"});
    const auto popup = x.Make({.overrideRedirect = true, .wmName = "unverwaltet"});
    x.Make({.mapped = false, .overrideRedirect = true, .wmName = "unverwaltet, verborgen"});
    // Unmapped by the manager: minimised (listed, as on Windows) or withdrawn (not listed).
    const auto iconic = x.Make({.mapped = false, .wmName = "minimiert"});
    x.SetValues(iconic, x.Atom("WM_STATE"), x.Atom("WM_STATE"), {3, 0});
    const auto withdrawn = x.Make({.mapped = false, .wmName = "zurückgezogen"});
    x.SetValues(withdrawn, x.Atom("WM_STATE"), x.Atom("WM_STATE"), {0, 0});
    wm.Publish({framed, a, embedded, iconic, withdrawn});

    info.SetActive(true);
    // The frame is the manager's; the client inside it has no parent of its own.
    EXPECT_EQ(Listed(), (std::vector<std::uint32_t>{framed, a, iconic, popup}));

    wm.Die();
    info.SetActive(true);
    EXPECT_EQ(Listed(), (std::vector<std::uint32_t>{a, frame, popup, iconic}));
}

// Before its main window is mapped, an instance presents a window of its own, which the window
// manager leaves alone: listed at once, with and without a manager.
// Bringing the running instance to the front: a window manager gets _NET_ACTIVE_WINDOW for the
// window, from an application, with the user's time; without one the window takes the
// keyboard itself.
TEST_F(AppWindows, ActivateAsksTheWindowManagerWithTheUsersTime) {
    const auto running = x.Make({.wmName = "läuft"});
    {
        FakeWindowManager wm(x);
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(x.conn(), x.root(), XCB_CW_EVENT_MASK, &redirect);
        x.Sync();
        list.real.Activate(running, 4711);
        // Activate waits until the server has it, so the request is queued here by now.
        XcbReply<xcb_generic_event_t> event;
        do
            event.reset(xcb_wait_for_event(x.conn()));
        while (event && (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE);
        const uint32_t none = 0;
        xcb_change_window_attributes(x.conn(), x.root(), XCB_CW_EVENT_MASK, &none);
        ASSERT_TRUE(event);
        const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        EXPECT_EQ(request->type, x.Atom("_NET_ACTIVE_WINDOW"));
        EXPECT_EQ(request->window, running);
        EXPECT_EQ(request->format, 32);
        EXPECT_EQ(request->data.data32[0], 1u); // an application
        EXPECT_EQ(request->data.data32[1], 4711u);
    }
    const auto other = x.Make({.wmName = "davor"});
    xcb_set_input_focus(x.conn(), XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
    x.Sync();
    list.real.Activate(running, 0);
    const XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(x.conn(), xcb_get_input_focus(x.conn()), nullptr));
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->focus, running);
}

TEST_F(AppWindows, APresentedInstanceIsListedUntilItsMainWindowIsShown) {
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under a window manager" : "without one");
        std::optional<FakeWindowManager> wm;
        if (managed) {
            wm.emplace(x);
            wm->Publish({});
        }
        list.real.PresentInstance();
        info.SetActive(true);
        ASSERT_EQ(info.AppWindows().Count(), 1);
        EXPECT_EQ(info.AppWindows().Items(0).ExePath(), OwnExe());

        list.real.MainWindowShown();
        info.SetActive(true);
        EXPECT_EQ(info.AppWindows().Count(), 0);
    }
}

TEST_F(AppWindows, ExePathIsReadOnceAndTriedAgainWhileEmpty) {
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    x.Make({.pid = static_cast<uint32_t>(getpid())});
    x.Make({.pid = static_cast<uint32_t>(ended)});
    x.Make({}); // no process id at all

    info.SetActive(true);
    ASSERT_EQ(info.AppWindows().Count(), 3);
    TWindowItem& live = info.AppWindows().Items(0);
    EXPECT_EQ(live.ProcessID(), static_cast<uint32_t>(getpid()));
    EXPECT_EQ(live.ExePath(), OwnExe());
    EXPECT_EQ(live.ExePath(), OwnExe());
    EXPECT_EQ(list.lookups, 1);
    EXPECT_EQ(list.OwnProgramFile(), OwnExe());

    TWindowItem& gone = info.AppWindows().Items(1);
    EXPECT_EQ(gone.ExePath(), "");
    EXPECT_EQ(gone.ExePath(), "");
    EXPECT_EQ(list.lookups, 3);
    EXPECT_EQ(info.AppWindows().Items(2).ExePath(), "");

    info.SetActive(true); // a rebuild forgets what was read
    EXPECT_EQ(info.AppWindows().Items(0).ExePath(), OwnExe());
    EXPECT_EQ(list.lookups, 5);
}

} // namespace
} // namespace tavorin
