// The per-user store of the built launcher: what a first start, a close, the next start and
// the menu's "B&eenden" do with it, and a store file that cannot be read.
#include "Harness.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kTitle = "Test-Menü";
const std::string kSet = "[Config]\nTitle=" + kTitle +
                         "\nWidth=200\ntsbox=1\nfade=0\n"
                         "\n[A]\nRoot=Ordner\nexpand=1\n0b=Eintrag\n0d=aufzeichner\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Store : public ::testing::Test {
protected:
    void SetUp() override { box.WriteSet("tavorin.ini", kSet); }
    void TearDown() override {
        if (HasFailure())
            std::cout << "--- launcher output ---\n" << box.LauncherOutput() << "---\n";
    }

    std::string StorePath() const { return box.ConfigHome() + "/Quibex/Tavorin.reg"; }

    // Starts the launcher and waits until its window, with the tree of the set, is active. The
    // window shows only after the start-up steps: a message or error box of theirs would come
    // first and hold it back.
    bool StartAndWait() {
        if (!box.Start({}))
            return false;
        window = Activated(box.Pid(), ShortHostName() + " (" + kTitle + ")");
        return !window.empty();
    }

    // The visible window of `pid` named `caption`, once it is active; "" when it does not come.
    static std::string Activated(pid_t pid, const std::string& caption) {
        std::string found;
        const bool shown = WaitFor([&] {
            for (const std::string& id : VisibleWindowsOf(pid))
                if (WindowName(id) == caption) {
                    found = id;
                    return true;
                }
            return false;
        });
        if (!shown)
            return {};
        RunTool({"xdotool", "windowactivate", found});
        return WaitFor([&] { return ActiveWindow() == found; }) ? found : std::string();
    }

    // Confirms the box of `pid` captioned "Tavorin" that comes before the window.
    static bool ConfirmBox(pid_t pid) {
        const std::string dialog = Activated(pid, "Tavorin");
        if (dialog.empty())
            return false;
        Key("Return");
        return WaitFor([&] {
            const std::vector<std::string> shown = VisibleWindowsOf(pid);
            return std::find(shown.begin(), shown.end(), dialog) == shown.end();
        });
    }

    std::string Hosts() const {
        const std::string text = ReadFile(StorePath());
        const size_t at = text.find("RDPHosts]\n");
        return at == std::string::npos ? text : text.substr(at + 10);
    }

    Sandbox box;
    std::string window;
};

TEST_F(Store, TheCloseStoresTheHostAndTheSettingsAndTheNextStartOffersTheHost) {
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(VisibleWindowsOf(box.Pid()).size(), 1u); // no dialog
    EXPECT_FALSE(fs::exists(StorePath()));

    // The host box has the focus at start; the window manager takes Alt+F4 and closes the
    // window as its close button does.
    RunTool({"xdotool", "type", "srv-e2e"});
    Key("alt+F4");
    ASSERT_EQ(box.WaitExit(), 0);
    std::string slots;
    for (int k = 2; k <= 20; ++k)
        slots += "\"" + std::to_string(k) + "\"=\"\"\n";
    EXPECT_EQ(ReadFile(StorePath()), "Windows Registry Editor Version 5.00\n"
                                     "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
                                     "\"Console\"=dword:00000000\n"
                                     "\"nofade\"=dword:00000000\n"
                                     "\"Standard\"=\"tavorin.ini\"\n"
                                     "\"DontClose\"=dword:00000000\n"
                                     "\"Startrechts\"=dword:00000000\n"
                                     "\"lastsize\"=dword:00000001\n"
                                     "\"fitwidth\"=dword:00000014\n"
                                     "\"fitheight\"=dword:00000050\n"
                                     "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n"
                                     "\"1\"=\"srv-e2e\"\n" +
                                         slots);

    // The next start shows the host in the box: a letter added at its end makes a new host in
    // front of it. (Had the box been empty, the new host would be that letter alone.)
    ASSERT_TRUE(StartAndWait());
    Key("End");
    RunTool({"xdotool", "type", "x"});
    Key("alt+F4");
    ASSERT_EQ(box.WaitExit(), 0);
    const std::string text = ReadFile(StorePath());
    EXPECT_NE(text.find("\"1\"=\"srv-e2ex\"\n\"2\"=\"srv-e2e\"\n\"3\"=\"\"\n"), std::string::npos)
        << text;

    // The remembered host is selected at start: a host typed replaces it.
    ASSERT_TRUE(StartAndWait());
    RunTool({"xdotool", "type", "srv02"});
    Key("alt+F4");
    ASSERT_EQ(box.WaitExit(), 0);
    const std::string expected =
        "\"1\"=\"srv02\"\n\"2\"=\"srv-e2ex\"\n\"3\"=\"srv-e2e\"\n\"4\"=\"\"\n";
    EXPECT_EQ(Hosts().substr(0, expected.size()), expected);
}

// Two launchers (program files of two names, so both run) with a host each, closed at the
// same moment: each close applies the history rule to what the other stored.
TEST_F(Store, TwoLaunchersClosingAtOnceKeepBothHosts) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(StartAndWait());
        const pid_t other = box.StartFile("programm/tavorin-zwei");
        ASSERT_GT(other, 0);
        const std::string second = Activated(other, ShortHostName() + " (" + kTitle + ")");
        ASSERT_FALSE(second.empty());
        const std::string a = "a" + std::to_string(round);
        const std::string b = "b" + std::to_string(round);
        RunTool({"xdotool", "type", b});
        ASSERT_FALSE(Activated(box.Pid(), ShortHostName() + " (" + kTitle + ")").empty());
        RunTool({"xdotool", "type", a});

        CloseAtOnce({window, second});
        ASSERT_EQ(box.WaitExit(), 0);
        ASSERT_EQ(box.WaitExit(other), 0);
        const std::string hosts = Hosts();
        const std::string first2 = hosts.substr(0, hosts.find("\"3\"=")); // slots 1 and 2
        EXPECT_NE(first2.find("\"=\"" + a + "\"\n"), std::string::npos) << hosts;
        EXPECT_NE(first2.find("\"=\"" + b + "\"\n"), std::string::npos) << hosts;
    }
    // The earlier rounds' hosts follow, newest first, none lost.
    const std::string hosts = Hosts();
    for (int round = 10; round < 20; ++round)
        for (const char* who : {"a", "b"})
            EXPECT_NE(hosts.find("\"=\"" + std::string(who) + std::to_string(round) + "\"\n"),
                      std::string::npos)
                << who << round << "\n"
                << hosts;
}

// A history value of the wrong type ends the start; the close that follows leaves every value
// as it was, the bad one included.
TEST_F(Store, AHistoryValueOfTheWrongTypeThenACloseChangesNothing) {
    fs::create_directories(box.ConfigHome() + "/Quibex");
    const std::string stored = "Windows Registry Editor Version 5.00\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
                               "\"Console\"=dword:00000001\n"
                               "\"nofade\"=dword:00000001\n"
                               "\"Standard\"=\"tavorin.ini\"\n"
                               "\"DontClose\"=dword:00000001\n"
                               "\"Startrechts\"=dword:00000000\n"
                               "\"lastsize\"=dword:00000003\n"
                               "\"fitwidth\"=dword:00000014\n"
                               "\"fitheight\"=dword:00000050\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n"
                               "\"1\"=\"srv01\"\n"
                               "\"2\"=dword:00000001\n";
    std::ofstream(StorePath(), std::ios::binary) << stored;

    ASSERT_TRUE(box.Start({}));
    ASSERT_TRUE(ConfirmBox(box.Pid()));          // "Ungültiger Datentyp für '2' in der Datei ..."
    window = Activated(box.Pid(), "Start-Menü"); // the caption of a window without its tree
    ASSERT_FALSE(window.empty());
    Key("alt+F4");
    ASSERT_EQ(box.WaitExit(), 0);
    EXPECT_EQ(ReadFile(StorePath()), stored);
}

// The set that "Standard" names was removed: the start shows "tavorin.ini".
TEST_F(Store, ARemovedStoredSetShowsTheStandardSet) {
    fs::create_directories(box.ConfigHome() + "/Quibex");
    std::ofstream(StorePath(), std::ios::binary)
        << "Windows Registry Editor Version 5.00\n"
           "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
           "\"Standard\"=\"entfernt.ini\"\n";
    ASSERT_TRUE(StartAndWait()); // the window of "tavorin.ini"'s title
    Key("alt+F4");
    ASSERT_EQ(box.WaitExit(), 0);
    EXPECT_NE(ReadFile(StorePath()).find("\"Standard\"=\"tavorin.ini\"\n"), std::string::npos);
}

TEST_F(Store, EndingThroughTheMenuWritesNothing) {
    ASSERT_TRUE(StartAndWait());
    RunTool({"xdotool", "type", "srv-e2e"});
    // The settings button at the bottom left opens the menu; its last entry is "B&eenden".
    const std::optional<Rect> client = ClientRect(window);
    ASSERT_TRUE(client);
    Click(client->x + 11, client->y + client->h - 55 + 33);
    ASSERT_TRUE(WaitFor([&] { return VisibleWindowsOf(box.Pid()).size() == 2; }));
    Key("Up");
    Key("Return");
    ASSERT_EQ(box.WaitExit(), 0);
    EXPECT_FALSE(fs::exists(StorePath()));
}

TEST_F(Store, AStoreThatCannotBeParsedIsSaidKeptAndTheStartUsesStartValues) {
    fs::create_directories(box.ConfigHome() + "/Quibex");
    const std::string broken = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
                               "\"Standard\"=\"anderes.ini\"\n"
                               "\"lastsize\"=dword:";
    std::ofstream(StorePath(), std::ios::binary) << broken;

    ASSERT_TRUE(box.Start({}));
    ASSERT_TRUE(ConfirmBox(box.Pid())); // the file, its line, and that nothing is saved
    const std::string caption = ShortHostName() + " (" + kTitle + ")";
    window = Activated(box.Pid(), caption); // the set "tavorin.ini"
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(VisibleWindowsOf(box.Pid()).size(), 1u);
    RunTool({"xdotool", "type", "srv-e2e"});
    Key("alt+F4");
    ASSERT_EQ(box.WaitExit(), 0);
    EXPECT_EQ(ReadFile(StorePath()), broken);
    const std::string said = box.LauncherOutput();
    EXPECT_NE(said.find(StorePath() + ": Zeile 5: ungültige Daten des Werts \"lastsize\""),
              std::string::npos)
        << said;
}

} // namespace
} // namespace e2e
