// The per-user store of the built launcher: what a first start, a close, the next start and
// the menu's "&Beenden" do with it, and a store file that cannot be read.
#include "Harness.h"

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
        const std::string caption = ShortHostName() + " (" + kTitle + ")";
        const bool shown = WaitFor([&] {
            for (const std::string& id : VisibleWindowsOf(box.Pid()))
                if (WindowName(id) == caption) {
                    window = id;
                    return true;
                }
            return false;
        });
        if (!shown)
            return false;
        RunTool({"xdotool", "windowactivate", window});
        return WaitFor([&] { return ActiveWindow() == window; });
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
}

TEST_F(Store, EndingThroughTheMenuWritesNothing) {
    ASSERT_TRUE(StartAndWait());
    RunTool({"xdotool", "type", "srv-e2e"});
    // The settings button at the bottom left opens the menu; its last entry is "&Beenden".
    const std::optional<Rect> client = ClientRect(window);
    ASSERT_TRUE(client);
    Click(client->x + 11, client->y + client->h - 55 + 33);
    ASSERT_TRUE(WaitFor([&] { return VisibleWindowsOf(box.Pid()).size() == 2; }));
    Key("Up");
    Key("Return");
    ASSERT_EQ(box.WaitExit(), 0);
    EXPECT_FALSE(fs::exists(StorePath()));
}

TEST_F(Store, AStoreThatCannotBeParsedIsKeptAndTheStartUsesStartValues) {
    fs::create_directories(box.ConfigHome() + "/Quibex");
    const std::string truncated = "Windows Registry Editor Version 5.00\n\n"
                                  "[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
                                  "\"Standard\"=\"anderes.ini\"\n"
                                  "\"lastsize\"=dword:0000";
    std::ofstream(StorePath(), std::ios::binary) << truncated;

    ASSERT_TRUE(StartAndWait()); // the set "tavorin.ini", no message
    EXPECT_EQ(VisibleWindowsOf(box.Pid()).size(), 1u);
    RunTool({"xdotool", "type", "srv-e2e"});
    Key("alt+F4");
    ASSERT_EQ(box.WaitExit(), 0);
    EXPECT_EQ(ReadFile(StorePath()), truncated);
    const std::string said = box.LauncherOutput();
    EXPECT_NE(said.find(StorePath() + ": Zeile 5: die letzte Zeile ist unvollständig"),
              std::string::npos)
        << said;
}

} // namespace
} // namespace e2e
