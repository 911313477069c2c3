// One instance per program file name on a display: the built launcher started several times,
// as a user would, with and without a window manager (see CMakeLists.txt).
#include "Harness.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

namespace e2e {
namespace {

// The refusal is a message box captioned with the application title: the set's title for
// copies in the program folder, "Tavorin" for one without a set beside it.
const std::string kTitle = "Einmalig";

class Instances : public ::testing::Test {
protected:
    void SetUp() override { box.WriteSet("tavorin.ini", "[Config]\nTitle=" + kTitle + "\n"); }
    void TearDown() override {
        if (HasFailure())
            std::cout << "--- first launcher's output ---\n" << box.LauncherOutput() << "---\n";
    }

    // The id of a visible window of `pid` named `name`; "" when none shows up.
    static std::string WaitForWindowOf(pid_t pid, const std::string& name) {
        std::string found;
        WaitFor([&] {
            for (const std::string& id : VisibleWindowsOf(pid))
                if (WindowName(id) == name)
                    found = id;
            return !found.empty();
        });
        return found;
    }

    // A start that the check lets through shows its main window, which it maps only after
    // the check (a refusal would wait in its message box before).
    void ExpectRuns(pid_t pid) {
        ASSERT_GT(pid, 0);
        EXPECT_NE(WaitForWindowOf(pid, ShortHostName() + " (" + kTitle + ")"), "")
            << "no main window of process " << pid;
        EXPECT_TRUE(box.Running(pid));
    }

    // A refused start shows the message, is answered with Enter and ends with exit code 0.
    void ExpectRefused(pid_t pid, const std::string& caption) {
        ASSERT_GT(pid, 0);
        const std::string message = WaitForWindowOf(pid, caption);
        ASSERT_NE(message, "") << "no message of process " << pid;
        RunTool({"xdotool", "windowfocus", "--sync", message});
        Key("Return");
        EXPECT_EQ(box.WaitExit(pid), 0);
    }

    Sandbox box;
};

TEST_F(Instances, OnePerProgramFileName) {
    ASSERT_TRUE(box.Start({}));
    ExpectRuns(box.Pid());

    ExpectRefused(box.StartFile("programm/tavorin"), kTitle);
    EXPECT_TRUE(box.Running());

    ExpectRuns(box.StartFile("programm/tavorin-neu"));
    ExpectRefused(box.StartFile("anderswo/tavorin"), "Tavorin");
    EXPECT_TRUE(box.Running());
}

// The window manager unmaps a minimised window; its instance runs all the same. After the
// refusal its window comes to the front again: the refused start asks the window manager with
// the time of the key that confirmed the message.
TEST_F(Instances, AMinimisedInstanceStillCountsAndComesToTheFront) {
    if (RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") ==
        std::string::npos)
        GTEST_SKIP() << "needs a window manager";
    ASSERT_TRUE(box.Start({}));
    const std::string main = WaitForWindowOf(box.Pid(), ShortHostName() + " (" + kTitle + ")");
    ASSERT_NE(main, "");
    RunTool({"xdotool", "windowminimize", "--sync", main});
    ASSERT_TRUE(VisibleWindowsOf(box.Pid()).empty());
    ExpectRefused(box.StartFile("programm/tavorin"), kTitle);

    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == main; })) << "active: " << ActiveWindow();
    const std::vector<std::string> shown = VisibleWindowsOf(box.Pid());
    EXPECT_NE(std::find(shown.begin(), shown.end(), main), shown.end());
}

// Whether process `pid` holds an exclusive flock on `path`, as /proc/locks tells without
// taking the lock (which could make the launcher believe another instance had it).
bool HoldsLock(pid_t pid, const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, holder, device;
        fields >> number >> kind >> mode >> access >> holder >> device;
        const std::string inode = device.substr(device.rfind(':') + 1);
        if (kind == "FLOCK" && access == "WRITE" && holder == std::to_string(pid) &&
            inode == std::to_string(st.st_ino))
            return true;
    }
    return false;
}

// Without X11 no window is listed; the first instance holds the session's lock instead, and
// gives it up when it ends.
TEST_F(Instances, WithoutX11TheFirstHoldsTheSessionLock) {
    box.SetEnv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(box.Start({}));
    const std::string lock = box.RuntimeDir() + "/tavorin.instance.lock";
    EXPECT_TRUE(WaitFor([&] { return HoldsLock(box.Pid(), lock); }));
    EXPECT_TRUE(box.Running());
    kill(box.Pid(), SIGTERM);
    box.WaitExit();
    EXPECT_EQ(RunTool({"flock", "-n", lock, "true"}).exitCode, 0);
}

} // namespace
} // namespace e2e
