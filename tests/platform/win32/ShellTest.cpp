// Programs opened through Wine's shell: the parameter string as it stands, a plan's arguments
// one by one, Unicode names, the system's reason for a failure; and the remote desktop
// session handed to a recording mstsc.exe on the connection file.
#include "win32/WindowsSystem.h"

#include "Win32Test.h"
#include "rdp/ConnectionFile.h"
#include "rdp/SessionStart.h"
#include "support/Fakes.h"
#include "support/TempDir.h"
#include "tools/Error.h"
#include "tools/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace tavorin {
namespace {

using Lines = std::vector<std::string>;

// Each start the helper recorded: its program file, then its arguments.
class Recorder {
public:
    Recorder() : m_file(m_dir / "starts.txt"), m_variable("TAVORIN_RECORD", m_file) {}
    // Waits until `count` starts are recorded, and returns them.
    std::vector<Lines> Starts(size_t count) const {
        std::vector<Lines> starts;
        test::Eventually([&] {
            starts = Parsed();
            return starts.size() >= count;
        });
        return starts;
    }
    const test::TempDir& dir() const { return m_dir; }

private:
    std::vector<Lines> Parsed() const {
        std::vector<Lines> starts(1);
        const std::string text = test::FileText(m_file);
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = text.substr(at, end - at);
            if (line == "--")
                starts.emplace_back();
            else
                starts.back().push_back(line);
        }
        starts.pop_back(); // the one not yet complete
        return starts;
    }
    test::TempDir m_dir;
    std::string m_file;
    test::ScopedVariable m_variable;
};

// The same file, whatever the letters' case and the separators.
bool SamePath(std::string a, std::string b) {
    std::replace(a.begin(), a.end(), '/', '\\');
    std::replace(b.begin(), b.end(), '/', '\\');
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

// `name` made a copy of the helper in `dir`, which takes its folder's name with it.
std::string HelperCopy(const std::string& dir, const std::string& name) {
    std::filesystem::create_directories(FsPath(dir));
    const std::string copy = dir + "\\" + name;
    std::filesystem::copy_file(FsPath(test::HelperPath()), FsPath(copy));
    return copy;
}

TEST(ShellStarter, TheParameterStringReachesTheProgramAsItStands) {
    Recorder recorder;
    test::RecordingNotifier notifier;
    ShellStarter starter(notifier);
    const std::string program = HelperCopy(recorder.dir() / "Prüfung ä ö", "Programm ü.exe");
    RunWithParams(starter, program, "eins \"zwei drei\" Grüße", "Eintrag 'Test'");
    const std::vector<Lines> starts = recorder.Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].size(), 4u);
    EXPECT_TRUE(SamePath(starts[0][0], program)) << starts[0][0];
    EXPECT_EQ(Lines(starts[0].begin() + 1, starts[0].end()), (Lines{"eins", "zwei drei", "Grüße"}));
    EXPECT_TRUE(notifier.shown.empty());
}

// A plan's arguments arrive one by one, however they are written.
TEST(ShellStarter, APlansArgumentsArriveOneByOne) {
    Recorder recorder;
    test::RecordingNotifier notifier;
    ShellStarter starter(notifier);
    const Lines args = {"a b", "c\"d", "e\\", "", "f\\\\\" g", "Grüße"};
    ASSERT_TRUE(starter.Start({test::HelperPath(), args}));
    const std::vector<Lines> starts = recorder.Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(Lines(starts[0].begin() + 1, starts[0].end()), args);
}

// What the shell cannot open is said with the system's own reason, to the user too.
TEST(ShellStarter, AFailureSaysTheSystemsReason) {
    test::RecordingNotifier notifier;
    ShellStarter starter(notifier);
    const std::string missing = "C:\\gibt\\es\\nicht\\Büro.exe";
    const std::string why = starter.Open(missing, "");
    ASSERT_TRUE(why.starts_with("konnte nicht geöffnet werden: ")) << why;
    EXPECT_GT(why.size(), std::string("konnte nicht geöffnet werden: ").size() + 5) << why;
    RunWithParams(starter, missing, "-a", "Eintrag 'Büro'");
    EXPECT_EQ(notifier.shown,
              Lines{"Start fehlgeschlagen: Eintrag 'Büro': '" + missing + "' " + why});
    EXPECT_FALSE(starter.Start({missing, {}}));
}

TEST(StartPing, OpensTheCommandProcessorWithPingAndTheHostAsTheBoxHoldsIt) {
    test::RecordingStarter starter;
    starter.succeed = true;
    StartPing(starter, " my host");
    EXPECT_EQ(starter.opened,
              (std::vector<test::RecordingStarter::Opened>{{"cmd", "/k ping  my host"}}));
}

// The session as mstsc gets it: the connection file in TEMP, and mstsc from the client
// directory with the file as its one argument; no dialog of the launcher's before it.
class Session : public ::testing::Test {
protected:
    Session() : temp(recorder.dir() / "Temp ü"), tempVariable("TEMP", temp) {
        std::filesystem::create_directories(FsPath(temp));
    }
    bool Begin(const std::string& options, std::string& mstscPath) {
        RdpSession session({dialogs, logon, trust, logon, clients, windows, clock}, "Titel");
        const bool begun = session.Begin({options, 3, 1920, 1080, 20, 80, "", "", "Eintrag 'RDP'",
                                          "anna", test::TestDir() + "System"},
                                         mstscPath);
        EXPECT_EQ(session.Look(), RdpSession::State::Shown);
        return begun;
    }
    Recorder recorder;
    std::string temp;
    test::ScopedVariable tempVariable;
    test::ScriptedDialogs dialogs;
    MstscLogon logon;
    test::MemoryStore trust;
    ShellClients clients;
    test::FakeWindowList windows;
    test::FakeClock clock;
};

TEST_F(Session, MstscGetsTheConnectionFileAsItsOneArgument) {
    const std::string clientDir = recorder.dir() / "Client ä";
    const std::string mstsc = HelperCopy(clientDir, "mstsc.exe");
    std::string mstscPath = clientDir;
    ASSERT_TRUE(Begin("/h:srv01 /u:%username% /d:corp /f:2 /c", mstscPath));
    const std::vector<Lines> starts = recorder.Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    const std::string file = temp + "\\!.rdp";
    EXPECT_TRUE(SamePath(starts[0][0], mstsc)) << starts[0][0];
    EXPECT_EQ(Lines(starts[0].begin() + 1, starts[0].end()), Lines{file});
    EXPECT_EQ(mstscPath, clientDir + "\\"); // for the rest of the run
    EXPECT_TRUE(dialogs.shown.empty());

    SessionOptions options;
    options.host = "srv01";
    options.userName = "anna";
    options.domain = "corp";
    options.colorFactor = 2;
    options.console = true;
    const std::string text = test::FileText(file);
    EXPECT_EQ(text, ConnectionFileText(ConnectionFileLines(options, {1, 1024, 768})));
    EXPECT_NE(text.find("session bpp:i:16\r\nfull address:s:srv01\r\n"), std::string::npos);
}

// A file that cannot be written starts no client and leaves the client directory as it was.
TEST_F(Session, AFileErrorStartsNothing) {
    const std::string mstscPath = recorder.dir() / "Client";
    HelperCopy(mstscPath, "mstsc.exe");
    const test::ScopedVariable missing("TEMP", recorder.dir() / "gibt es nicht");
    std::string path = mstscPath;
    try {
        Begin("/h:srv01", path);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Ungültiger Dateiname");
    }
    EXPECT_EQ(path, mstscPath);
}

TEST_F(Session, AMissingClientIsSaidWithWhoAsked) {
    const std::string nowhere = recorder.dir() / "leer";
    std::string mstscPath = nowhere;
    try {
        Begin("/h:srv01", mstscPath);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        const std::string what = e.what();
        EXPECT_TRUE(what.starts_with("Eintrag 'RDP': '" + nowhere +
                                     "\\mstsc.exe' konnte nicht "
                                     "geöffnet werden: "))
            << what;
    }
    // The file was written all the same, before the client was looked for.
    EXPECT_NE(test::FileText(temp + "\\!.rdp").find("full address:s:srv01\r\n"), std::string::npos);
}

// Every start replaces the file whole.
TEST_F(Session, EachStartReplacesTheFile) {
    const std::string file = temp + "\\!.rdp";
    const std::string old(100000, 'x');
    EXPECT_EQ(WriteConnectionFile({temp, false}, old), file);
    EXPECT_EQ(test::FileText(file), old);
    EXPECT_EQ(WriteConnectionFile({temp, false}, "neu\r\n"), file);
    EXPECT_EQ(test::FileText(file), "neu\r\n");
    // Nothing else is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(FsPath(temp)))
        ++entries;
    EXPECT_EQ(entries, 1);
}

} // namespace
} // namespace tavorin
