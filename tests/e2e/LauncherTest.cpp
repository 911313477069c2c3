// The built launcher on the private display that xvfb-run.sh starts under openbox, used from
// outside with xdotool the way a user would: each test gets its own program directory.
#include "Harness.h"
#include "support/FreePort.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace e2e {
namespace {

const std::string kTitle = "Test-Menü";

// xvfb-run.sh's screen is 1280x800: Width=200 makes the frame 220 wide at the right edge,
// 30 short of the bottom.
constexpr Rect kFrame{1060, 0, 220, 770};

constexpr int kFontPoints = 20;

std::string Caption(const std::string& title) {
    return ShortHostName() + " (" + title + ")";
}

// One expanded folder holding one entry (caption and the given lines): the folder is the
// first row, the entry the second.
std::string OneEntrySet(const std::string& entryLines) {
    return "[Config]\nTitle=" + kTitle + "\nWidth=200\nfontsize=" + std::to_string(kFontPoints) +
           "\n\n[A]\nRoot=Ordner\nexpand=1\n0b=Eintrag\n" + entryLines;
}

class Launcher : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure())
            std::cout << "--- launcher output ---\n" << box.LauncherOutput() << "---\n";
    }

    // Waits for a visible window of the launcher with exactly this caption.
    std::optional<std::string> WaitForWindow(const std::string& caption) {
        std::string found;
        std::vector<std::string> seen;
        WaitFor([&] {
            seen.clear();
            for (const std::string& id : VisibleWindowsOf(box.Pid())) {
                seen.push_back(WindowName(id));
                if (seen.back() == caption)
                    found = id;
            }
            return !found.empty();
        });
        if (found.empty()) {
            std::string names;
            for (const std::string& s : seen)
                names += " '" + s + "'";
            ADD_FAILURE() << "no window captioned '" << caption << "'; visible:" << names;
            return std::nullopt;
        }
        return found;
    }

    // The window manager frames the window first and the launcher then moves it into place.
    bool ExpectFrame(const std::string& id, const Rect& expected) {
        std::optional<Rect> frame;
        WaitFor([&] { return (frame = FrameRect(id)) == expected; });
        EXPECT_EQ(frame, expected);
        return frame == expected;
    }

    // The main window of the one-entry set, once it stands in its place; its client area.
    std::optional<Rect> OpenOneEntrySet() {
        const std::optional<std::string> id = WaitForWindow(Caption(kTitle));
        if (!id || !ExpectFrame(*id, kFrame))
            return std::nullopt;
        mainWindow = *id;
        return ClientRect(*id);
    }

    // The tree fills the client area from its top: no header, no frame, no margins. A row is
    // the font's line spacing plus a little padding, about 1.15 times the pixel size at the
    // private display's 96 logical dots per inch; the middle of the row expected so stays
    // inside the real one even when that is a fifth taller or shorter. `across` is where in
    // the width: two clicks at one spot would make a double click.
    static void ClickRow(const Rect& client, int row, double across = 0.5) {
        const double rowHeight = kFontPoints * 96.0 / 72.0 * 1.15;
        Click(client.x + static_cast<int>(client.w * across),
              client.y + static_cast<int>((row + 0.5) * rowHeight));
    }

    static bool Activate(const std::string& id) {
        RunTool({"xdotool", "windowactivate", id});
        return WaitFor([&] { return ActiveWindow() == id; });
    }

    bool HostBoxRefuses(const std::string& host, const std::function<void()>& meanwhile = {});

    std::vector<StartRecord> WaitForStarts(const std::string& program, size_t count) {
        std::vector<StartRecord> starts;
        WaitFor([&] { return (starts = box.Starts(program)).size() >= count; });
        return starts;
    }

    Sandbox box;
    std::string mainWindow;
};

TEST_F(Launcher, WindowTakesCaptionAndPlaceFromConfig) {
    box.WriteSet("tavorin.ini", OneEntrySet("0d=aufzeichner\n"));
    ASSERT_TRUE(box.Start({}));
    const std::optional<std::string> id = WaitForWindow(Caption(kTitle));
    ASSERT_TRUE(id);
    ExpectFrame(*id, kFrame);
    EXPECT_TRUE(box.Running());
}

TEST_F(Launcher, ArgumentChoosesTheSetAndTabsWidenTheWindow) {
    box.WriteSet("tavorin.ini", "[Config]\nTitle=Haupt\nWidth=200\n\n[A]\nRoot=Eins\n");
    box.WriteSet("zweite.ini", "[Config]\nTitle=Zweite\nWidth=160\n\n[A]\nRoot=Zwei\n");
    ASSERT_TRUE(box.Start({"zweite.ini"}));
    const std::optional<std::string> id = WaitForWindow(Caption("Zweite"));
    ASSERT_TRUE(id);
    // 160 + 20, and 30 for the tabs that two sets bring.
    ExpectFrame(*id, {1070, 0, 210, 770});
}

// Qt's own options are arguments like any other: two arguments name no set, and Qt does not
// act on them ("-name" would rename the window's class).
TEST_F(Launcher, ArgumentsCountAsTheSystemPassesThem) {
    box.WriteSet("tavorin.ini", "[Config]\nTitle=Haupt\n\n[A]\nRoot=Eins\n");
    box.WriteSet("anders.ini", "[Config]\nTitle=Anders\n\n[A]\nRoot=Zwei\n");
    ASSERT_TRUE(box.Start({"-name", "anders.ini"}));
    const std::optional<std::string> id = WaitForWindow(Caption("Haupt"));
    ASSERT_TRUE(id);
    const std::string windowClass = RunTool({"xprop", "-id", *id, "WM_CLASS"}).out;
    EXPECT_NE(windowClass.find("tavorin"), std::string::npos) << windowClass;
    EXPECT_EQ(windowClass.find("anders"), std::string::npos) << windowClass;
}

// A set copied from elsewhere may have a Windows-1252 name; the argument finds it byte for byte.
TEST_F(Launcher, ArgumentThatIsNotUtf8FindsItsSet) {
    box.WriteSet("B\xFCro.ini", "[Config]\nTitle=B\xFCro\n\n[A]\nRoot=Eins\n");
    ASSERT_TRUE(box.Start({"b\xFCro.ini"}));
    EXPECT_TRUE(WaitForWindow(Caption("Büro")));
}

TEST_F(Launcher, ClickStartsProgramWithSplitParametersThenCloses) {
    box.WriteSet("tavorin.ini", OneEntrySet("0d=aufzeichner\n0p=-a \"zwei Worte\" x\n"));
    ASSERT_TRUE(box.Start({}));
    const std::optional<Rect> client = OpenOneEntrySet();
    ASSERT_TRUE(client);

    ClickRow(*client, 1);
    EXPECT_EQ(box.WaitExit(), 0);
    const std::vector<StartRecord> starts = WaitForStarts("aufzeichner", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, (std::vector<std::string>{"-a", "zwei Worte", "x"}));
    EXPECT_EQ(starts[0].dir, box.WorkDir());
    EXPECT_TRUE(box.Starts("xdg-open").empty());
}

TEST_F(Launcher, ClickOpensDocumentWithDesktopOpenerThenCloses) {
    const std::string document = box.WriteDocument("Liste.pdf");
    box.WriteSet("tavorin.ini", OneEntrySet("0d=" + document + "\n"));
    ASSERT_TRUE(box.Start({}));
    const std::optional<Rect> client = OpenOneEntrySet();
    ASSERT_TRUE(client);

    ClickRow(*client, 1);
    EXPECT_EQ(box.WaitExit(), 0);
    const std::vector<StartRecord> starts = WaitForStarts("xdg-open", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{document});
}

TEST_F(Launcher, FailedStartWritesOneLineNamingTheEntryAndWhy) {
    box.WriteSet("tavorin.ini", OneEntrySet("0d=gibtsnicht\n"));
    ASSERT_TRUE(box.Start({}));
    const std::optional<Rect> client = OpenOneEntrySet();
    ASSERT_TRUE(client);

    ClickRow(*client, 1);
    EXPECT_EQ(box.WaitExit(), 0); // closes as after any start
    std::vector<std::string> lines;
    std::istringstream output(box.LauncherOutput());
    for (std::string line; std::getline(output, line);)
        if (line.find("gibtsnicht") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines,
              std::vector<std::string>{"tavorin: Eintrag 'Eintrag': 'gibtsnicht' nicht gefunden"});
    EXPECT_TRUE(box.Starts("xdg-open").empty());
}

// Where the desktop runs a notification service (the "e2e_notifications" run has a session bus
// of its own with a recording one), a failed start also shows there, after the window closed.
class Notifications : public Launcher {};

TEST_F(Notifications, AFailedStartIsShownAfterTheLauncherClosed) {
    if (!std::getenv("TAVORIN_TEST_OWN_BUS"))
        GTEST_SKIP() << "needs a session bus of its own";
    const std::string record = box.RuntimeDir() + "/../benachrichtigungen";
    const ToolResult recorder = RunTool(
        {"sh", "-c", "\"$0\" \"$1\" >/dev/null 2>&1 & echo $!", NOTIFICATION_RECORDER, record});
    const pid_t recorderPid = std::atoi(recorder.out.c_str());
    ASSERT_GT(recorderPid, 0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(record); })) << "no service";

    box.WriteSet("tavorin.ini", OneEntrySet("0d=gibtsnicht\n"));
    ASSERT_TRUE(box.Start({}));
    const std::optional<Rect> client = OpenOneEntrySet();
    ASSERT_TRUE(client);
    ClickRow(*client, 1);
    EXPECT_EQ(box.WaitExit(), 0);
    // Handed over before the launcher ended.
    EXPECT_EQ(ReadFile(record),
              "Tavorin|Start fehlgeschlagen|Eintrag 'Eintrag': 'gibtsnicht' nicht gefunden\n");
    kill(recorderPid, SIGTERM);
}

TEST_F(Launcher, KeepOpenEntryStartsAndLauncherStaysUntilEsc) {
    box.WriteSet("tavorin.ini", OneEntrySet("0d=aufzeichner\n0p=offen\n0dc=1\n"));
    ASSERT_TRUE(box.Start({}));
    const std::optional<Rect> client = OpenOneEntrySet();
    ASSERT_TRUE(client);

    ClickRow(*client, 1, 0.35);
    ASSERT_EQ(WaitForStarts("aufzeichner", 1).size(), 1u);
    // A launcher that went on closing would not take this second click any more.
    ClickRow(*client, 1, 0.65);
    const std::vector<StartRecord> starts = WaitForStarts("aufzeichner", 2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(box.Running());
    for (const StartRecord& s : starts)
        EXPECT_EQ(s.args, std::vector<std::string>{"offen"});

    ASSERT_TRUE(Activate(mainWindow));
    Key("Escape");
    EXPECT_EQ(box.WaitExit(), 0);
}

// A loopback port nobody listens on: the launcher checks the server before it asks anything.
std::string DeadPort() {
    return std::to_string(tavorin::test::FreeLoopbackPort());
}

// A set with the host box: `host` typed there and Enter pressed, `meanwhile` done once the
// window shows. The error box that follows is confirmed; false when none came or the launcher
// ended. Nothing may start a client.
bool Launcher::HostBoxRefuses(const std::string& host, const std::function<void()>& meanwhile) {
    box.WriteSet("tavorin.ini",
                 "[Config]\nTitle=" + kTitle + "\nWidth=200\ntsbox=1\n[A]\nRoot=a\n");
    if (!box.Start({}))
        return false;
    const std::optional<std::string> id = WaitForWindow(Caption(kTitle));
    if (!id || !Activate(*id)) // the host box has the focus
        return false;
    if (meanwhile)
        meanwhile();
    RunTool({"xdotool", "type", host});
    Key("Return");
    const std::optional<std::string> error = WaitForWindow(kTitle);
    if (!error || !box.Running() || !Activate(*error))
        return false;
    Key("Return");
    EXPECT_TRUE(box.Starts("xfreerdp").empty());
    return box.Running();
}

TEST_F(Launcher, HostBoxToAServerNobodyAnswersSaysSoAndStays) {
    ASSERT_TRUE(HostBoxRefuses("127.0.0.1:" + DeadPort()));
    EXPECT_NE(box.LauncherOutput().find("ist nicht erreichbar: die Verbindung wurde abgelehnt."),
              std::string::npos)
        << box.LauncherOutput();
}

// The session module is loaded by the first session, not at the start: one that went missing
// meanwhile is told there.
TEST_F(Launcher, ASessionWithoutItsModuleSaysSoAndStays) {
    const std::string module = box.ProgramDir() + "module/tavorin-session.so";
    ASSERT_TRUE(
        HostBoxRefuses("127.0.0.1:" + DeadPort(), [&] { std::filesystem::remove(module); }));
    EXPECT_NE(box.LauncherOutput().find("Das Modul für Remotedesktop-Sitzungen '" + module +
                                        "' fehlt. Bitte Tavorin neu installieren."),
              std::string::npos)
        << box.LauncherOutput();
}

TEST_F(Launcher, F10InTheHostBoxPingsInATerminalAndStays) {
    box.WriteSet("tavorin.ini",
                 "[Config]\nTitle=" + kTitle + "\nWidth=200\ntsbox=1\n[A]\nRoot=a\n");
    ASSERT_TRUE(box.Start({}));
    const std::optional<std::string> id = WaitForWindow(Caption(kTitle));
    ASSERT_TRUE(id);
    ASSERT_TRUE(Activate(*id));
    RunTool({"xdotool", "type", "srv42;id"});
    Key("F10");
    const std::vector<StartRecord> starts = WaitForStarts("x-terminal-emulator", 1);
    ASSERT_EQ(starts.size(), 1u);
    // ping on the host text, which is one argument of the script and never part of it.
    EXPECT_EQ(starts[0].args,
              (std::vector<std::string>{"-e", "sh", "-c", "ping -- \"$1\"; exec \"${SHELL:-sh}\"",
                                        "sh", "srv42;id"}));
    EXPECT_TRUE(box.Running());
}

TEST_F(Launcher, ASessionThatCannotStartShowsTheErrorAndStays) {
    box.WriteSet("tavorin.ini",
                 OneEntrySet("0d=?tsc\n0p=/h:127.0.0.1:" + DeadPort() + " /u:anna\n"));
    ASSERT_TRUE(box.Start({}));
    const std::optional<Rect> client = OpenOneEntrySet();
    ASSERT_TRUE(client);

    // The second round shows that the launcher outlived the first error.
    for (double across : {0.35, 0.65}) {
        ClickRow(*client, 1, across);
        const std::optional<std::string> error = WaitForWindow(kTitle);
        ASSERT_TRUE(error);
        EXPECT_TRUE(box.Running());
        ASSERT_TRUE(Activate(*error));
        Key("Return");
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<std::string> shown = VisibleWindowsOf(box.Pid());
            return std::find(shown.begin(), shown.end(), *error) == shown.end();
        })) << "the error box stayed";
    }
    EXPECT_NE(box.LauncherOutput().find("ist nicht erreichbar"), std::string::npos)
        << box.LauncherOutput();
    EXPECT_TRUE(box.Starts("xfreerdp").empty());

    ASSERT_TRUE(Activate(mainWindow));
    Key("Escape");
    EXPECT_EQ(box.WaitExit(), 0);
}

// A set without fade-in: keys typed while the window fades in do not reach the tree yet.
std::string SetForKeys() {
    return "[Config]\nTitle=" + kTitle +
           "\nfade=0\n\n[A]\nRoot=Ordner\n0b=Eintrag\n0d=aufzeichner\n";
}

// The editor beside the program takes over the set shown; the launcher ends at once.
TEST_F(Launcher, CtrlBStartsTheEditorOnTheSetThenEnds) {
    box.WriteProgramStandIn("settavorin");
    box.WriteSet("zweite.ini", SetForKeys());
    ASSERT_TRUE(box.Start({"zweite.ini"}));
    const std::optional<std::string> id = WaitForWindow(Caption(kTitle));
    ASSERT_TRUE(id);
    ASSERT_TRUE(Activate(*id));

    Key("ctrl+b");
    EXPECT_EQ(box.WaitExit(), 0);
    const std::vector<StartRecord> starts = WaitForStarts("settavorin", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{"zweite.ini"});
    EXPECT_EQ(starts[0].dir, box.WorkDir());
    EXPECT_TRUE(box.Starts("aufzeichner").empty());
}

TEST_F(Launcher, VersionsInfoShowsTheDialogAndTheLauncherStays) {
    box.WriteSet("tavorin.ini", SetForKeys());
    ASSERT_TRUE(box.Start({}));
    const std::optional<std::string> id = WaitForWindow(Caption(kTitle));
    ASSERT_TRUE(id);
    ASSERT_TRUE(Activate(*id));

    Key("ctrl+i");
    const std::optional<std::string> info = WaitForWindow("Information");
    ASSERT_TRUE(info);
    ASSERT_TRUE(Activate(*info));
    Key("Return");
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> shown = VisibleWindowsOf(box.Pid());
        return std::find(shown.begin(), shown.end(), *info) == shown.end();
    })) << "the dialog stayed";
    EXPECT_TRUE(box.Running());

    ASSERT_TRUE(Activate(*id));
    Key("Escape");
    EXPECT_EQ(box.WaitExit(), 0);
}

// Type to find: a few letters, without the umlaut, find the entry in its closed folder, and
// Enter starts it as a click would.
TEST_F(Launcher, TypedLettersFindAnEntryAndEnterStartsIt) {
    box.WriteSet("tavorin.ini", "[Config]\nTitle=" + kTitle +
                                    "\nWidth=200\n\n"
                                    "[A]\nRoot=Ablage\n0b=Rechner\n0d=aufzeichner\n0p=rechner\n"
                                    "1b=Büro Drucker\n1d=aufzeichner\n1p=drucker\n"
                                    "[B]\nRoot=Werkzeug\n0b=Bürste\n0d=aufzeichner\n0p=buerste\n");
    ASSERT_TRUE(box.Start({}));
    const std::optional<std::string> id = WaitForWindow(Caption(kTitle));
    ASSERT_TRUE(id);
    ASSERT_TRUE(Activate(*id));

    RunTool({"xdotool", "type", "--delay", "20", "buro"});
    Key("Return");
    EXPECT_EQ(box.WaitExit(), 0);
    const std::vector<StartRecord> starts = WaitForStarts("aufzeichner", 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{"drucker"});
}

} // namespace
} // namespace e2e
