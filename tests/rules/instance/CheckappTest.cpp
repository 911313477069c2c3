// The single-instance check on a scripted display: what it counts and when it refuses.
#include "instance/Checkapp.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// The checking instance runs /opt/Start/tavorin as process 1, whose window the display lists
// while it is presented.
class Check : public ::testing::Test {
protected:
    void SetUp() override {
        list.files[1] = "/opt/Start/tavorin";
        list.PresentInstance();
    }
    // Another window, of process `pid` running `file` ("" when it cannot be read).
    void Other(std::uint32_t pid, const std::string& file, bool visible = true) {
        list.windows.push_back({.wnd = 100 + pid, .visible = visible, .processId = pid});
        if (!file.empty())
            list.files[pid] = file;
    }
    bool Refused() { return Tfappinfo(list, clock).AlreadyRunning(); }

    test::FakeWindowList list;
    test::FakeClock clock;
};

TEST_F(Check, CountsProgramFileNamesOfListedWindows) {
    struct Case {
        const char* what;
        std::string otherFile;
        bool visible;
        bool refused;
    };
    const Case cases[] = {
        {"alone", "", true, false},
        {"same name, other folder, other case", "/home/anna/TAVORIN", true, true},
        {"same folder, other name", "/opt/Start/tavorin-test", true, false},
        {"name is a prefix", "/opt/Start/tavori", true, false},
        {"another instance's hidden window only", "/opt/Start/tavorin", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.windows.clear();
        if (!c.otherFile.empty())
            Other(2, c.otherFile, c.visible);
        EXPECT_EQ(Refused(), c.refused);
    }
}

// The window to bring to the front is the running instance's, listed before the one this
// instance presents.
TEST_F(Check, NamesTheRunningInstancesWindow) {
    Other(2, "/usr/bin/editor");
    Other(3, "/home/anna/tavorin");
    Tfappinfo fappinfo(list, clock);
    ASSERT_TRUE(fappinfo.AlreadyRunning());
    EXPECT_EQ(fappinfo.RunningWindow(), 103u);
}

TEST_F(Check, TakesTheListOnceBeforeItsPauseAndNotesEveryName) {
    Other(2, "/usr/bin/Editor");
    Other(3, ""); // another user's process
    Tfappinfo fappinfo(list, clock);
    // The list is taken at creation, before the pause; windows that come later are not seen.
    EXPECT_EQ(fappinfo.FExeNames, (std::vector<std::string>{"editor", "", "tavorin"}));
    Other(4, "/opt/Start/tavorin");
    EXPECT_FALSE(fappinfo.AlreadyRunning());
    EXPECT_EQ(clock.slept, (std::vector<std::uint32_t>{1000}));
    EXPECT_EQ(clock.processed, 0);
    EXPECT_EQ(list.listed, 1);
    EXPECT_EQ(list.lookups, 3);
    EXPECT_EQ(fappinfo.FAppInfo, nullptr); // released by the check
    EXPECT_EQ(list.claimed, (std::vector<std::string>{"tavorin"}));
}

// The second runs from the list: what the window did meanwhile (it handles no events) counts
// towards it.
TEST_F(Check, ThePauseCountsFromTheList) {
    struct Case {
        std::uint32_t meanwhile;
        std::vector<std::uint32_t> slept;
    };
    const Case cases[] = {{0, {1000}}, {30, {970}}, {1000, {}}, {5000, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        clock.slept.clear();
        Other(2, "/home/anna/tavorin");
        Tfappinfo fappinfo(list, clock);
        clock.now += c.meanwhile;
        EXPECT_TRUE(fappinfo.AlreadyRunning());
        EXPECT_EQ(clock.slept, c.slept);
        list.windows.clear();
    }
}

TEST_F(Check, AnUnreadableOwnFileCountsNothing) {
    list.files.erase(1);
    Other(2, "");
    EXPECT_FALSE(Refused());
}

TEST_F(Check, WithoutWindowsTheSessionLockDecides) {
    list.windows.clear();
    list.presenting = false; // no display: nothing is listed at all
    EXPECT_FALSE(Refused());
    list.lockHeld = true;
    EXPECT_TRUE(Refused());
}

} // namespace
} // namespace tavorin
