// The connection file on a real file system and the client handed to the starter.
#include "rdp/SessionStart.h"
#include "support/Fakes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tools/Error.h"
#include "tools/LinuxSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

// Gives the text of the Error that f raises, or an empty string when f returns normally, so
// comparing with a text also checks that something was raised. Other exception types pass through
// and fail the test.
std::string RaisedBy(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// Looks at the entry itself, not at what a link points to. The mask keeps the set-id and sticky
// bits too, so a comparison with owner_all accepts exactly 0700.
fs::perms Mode(const std::string& path) {
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

// Files whose names start with a dot are listed as well, so a hidden leftover shows up. The
// iterator's order is unspecified; the callers compare with lists of one name, where that does not
// matter.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename());
    return names;
}

// The mode is replaced as a whole, so the stub ends up as 0700 whatever mode Write gave it.
std::string Executable(const test::TempDir& dir, const std::string& name) {
    const std::string path = dir.Write(name, "#!/bin/sh\nexit 0\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(ConnectionFilePlace, RuntimeDirElsePrivateDirUnderTmp) {
    {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1234");
        const ConnectionFilePlace place = RuntimeDirFromEnvironment();
        EXPECT_EQ(place.dir, "/run/user/1234");
        EXPECT_FALSE(place.ownDir);
    }
    // For user id 1000 this is "/tavorin-1000", appended to the temporary directory.
    const std::string own = "/tavorin-" + std::to_string(geteuid());
    // An unset and an empty TMPDIR both mean /tmp. The slash at the end of "/var/tmp/" must go,
    // since the paths are compared as strings and "/var/tmp//tavorin-1000" would not match.
    for (const auto& [tmpdir, dir] :
         std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "/tmp" + own}, {"", "/tmp" + own}, {"/var/tmp/", "/var/tmp" + own}}) {
        // Set but empty counts as not set: the runtime directory is passed over and TMPDIR
        // decides.
        const ScopedEnv runtime("XDG_RUNTIME_DIR", "");
        const ScopedEnv tmp("TMPDIR", tmpdir);
        const ConnectionFilePlace place = RuntimeDirFromEnvironment();
        EXPECT_EQ(place.dir, dir);
        EXPECT_TRUE(place.ownDir);
    }
}

TEST(ConnectionFile, ReplacedWholeAndPrivate) {
    test::TempDir tmp;
    const ConnectionFilePlace place{tmp / "tavorin-x", true};
    // The directory does not exist yet; with ownDir true the write makes it, open to its owner
    // alone.
    EXPECT_EQ(WriteConnectionFile(place, "erste\r\n"), tmp / "tavorin-x/!.rdp");
    EXPECT_EQ(Mode(place.dir), fs::perms::owner_all);
    EXPECT_EQ(WriteConnectionFile(place, "zweite\r\n"), tmp / "tavorin-x/!.rdp");
    EXPECT_EQ(test::TempDir::Read(tmp / "tavorin-x/!.rdp"), "zweite\r\n");
    EXPECT_EQ(Mode(tmp / "tavorin-x/!.rdp"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(place.dir), std::vector<std::string>{"!.rdp"}); // no temporary file left

    // A private directory that others could enter is closed.
    fs::permissions(place.dir, fs::perms::all);
    WriteConnectionFile(place, "dritte\r\n");
    EXPECT_EQ(Mode(place.dir), fs::perms::owner_all);
}

TEST(ConnectionFile, NeverWrittenThroughALinkSomeoneElsePrepared) {
    test::TempDir tmp;
    const std::string victim = tmp.Write("victim/secret", "unberührt");

    // A link where the file goes is replaced, the file it points to stays as it was.
    fs::create_directory(tmp / "run");
    fs::create_symlink(victim, tmp / "run/!.rdp");
    // With ownDir false the directory is taken as it stands; just the file's own name is at stake
    // here.
    WriteConnectionFile({tmp / "run", false}, "sitzung\r\n");
    EXPECT_FALSE(fs::is_symlink(tmp / "run/!.rdp"));
    EXPECT_EQ(test::TempDir::Read(tmp / "run/!.rdp"), "sitzung\r\n");
    EXPECT_EQ(test::TempDir::Read(victim), "unberührt");

    // A link in place of the private directory is refused, and nothing is written there.
    fs::create_directory_symlink(tmp / "victim", tmp / "tavorin-x");
    EXPECT_EQ(RaisedBy([&] {
                  WriteConnectionFile({tmp / "tavorin-x", true}, "x");
              }),
              "Dateizugriff verweigert");
    EXPECT_EQ(Names(tmp / "victim"), std::vector<std::string>{"secret"});
}

TEST(ConnectionFile, PrivateDirectoryOfAnotherUserIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a directory to another user";
    test::TempDir tmp;
    fs::create_directory(tmp / "tavorin-x");
    // If the directory stayed the user's own, the refusal below could not be expected, hence the
    // ASSERT.
    ASSERT_EQ(chown((tmp / "tavorin-x").c_str(), 65534, 65534), 0);
    EXPECT_EQ(RaisedBy([&] {
                  WriteConnectionFile({tmp / "tavorin-x", true}, "x");
              }),
              "Dateizugriff verweigert");
    // The test runs as root, whom permission bits would not stop from writing here, so the refusal
    // has to come from looking at the owner.
    EXPECT_TRUE(fs::is_empty(tmp / "tavorin-x"));
}

TEST(ConnectionFile, FileErrorsCarryTheirGermanTexts) {
    test::TempDir tmp;
    tmp.Write("datei", "");
    // A runtime directory that is missing is not created, unlike a private one.
    EXPECT_EQ(RaisedBy([&] {
                  WriteConnectionFile({tmp / "fehlt", false}, "x");
              }),
              "Ungültiger Dateiname");
    // For a private directory just the last level is made; a missing parent is an error.
    EXPECT_EQ(RaisedBy([&] {
                  WriteConnectionFile({tmp / "fehlt/tavorin-x", true}, "x");
              }),
              "Ungültiger Dateiname");
    EXPECT_EQ(RaisedBy([&] {
                  WriteConnectionFile({tmp / "datei", false}, "x");
              }),
              "Ungültiger Dateiname");
    // A directory in the file's place; nothing is left beside it.
    fs::create_directories(tmp / "run/!.rdp");
    EXPECT_EQ(RaisedBy([&] {
                  WriteConnectionFile({tmp / "run", false}, "x");
              }),
              "Dateizugriff verweigert");
    EXPECT_EQ(Names(tmp / "run"), std::vector<std::string>{"!.rdp"});
}

// Runs RdpSession against fakes for dialogs, certificates, keyring and client, but with real
// directories and environment variables, so the connection file is really written. Both client
// directories hold an xfreerdp, and the path of the started program tells which one was chosen.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        Executable(systemDir, "xfreerdp");
        Executable(ownDir, "xfreerdp");
        certificates.certificate.reset(); // servers without TLS: no certificate to ask about
    }
    // Plays one session start: queues the logon answer, lets Begin run and moves the last client
    // plan to starter.started, so that list grows by at most one per call. mstscPath is handed to
    // Begin and keeps what Begin made of it for the next call in the same test.
    void Start(const std::string& options, int row = 3) {
        dialogs.answers.push_back({.ok = true, .value = "anna", .password = "x"});
        RdpSession session({dialogs, certificates, trust, keyring, clients, windows, clock}, "T");
        if (!session.Begin({options, row, 1920, 1080, 20, 80, "", "", "", GetLogonUserName(),
                            ClientSystemDir()},
                           mstscPath))
            throw SilentAbort();
        dialogs.answers.clear();
        if (!clients.runs.empty())
            starter.started.push_back(clients.runs.back().plan);
        clients.runs.clear();
    }
    std::string File() const { return runtime / "!.rdp"; }

    // These come first because members are initialised in declaration order: xdg, path and
    // mstscPath below take their values from these directories.
    test::TempDir runtime, systemDir, ownDir;
    const ScopedEnv xdg{"XDG_RUNTIME_DIR", runtime.path()};
    // systemDir stands at the front, so its stub is found before an xfreerdp installed on the
    // machine.
    const ScopedEnv path{"PATH", systemDir.path() + ":/usr/bin:/bin"};
    test::RecordingStarter starter; // the client starts, as the launcher made them
    test::ScriptedDialogs dialogs;
    test::FakeCertificateProbe certificates;
    test::MemoryStore trust;
    test::FakeKeyring keyring;
    test::FakeClientLauncher clients;
    test::FakeWindowList windows;
    test::FakeClock clock;
    std::string mstscPath = ownDir.path();
};

TEST_F(Session, WritesTheFileThenStartsTheClientOnIt) {
    Start("/h:srv01 /f:4");
    ASSERT_EQ(starter.started.size(), 1u);
    // The client gets a single argument, the path of the connection file.
    EXPECT_EQ(starter.started[0], (StartPlan{ownDir / "xfreerdp", {File()}}));
    const std::string text = test::TempDir::Read(File());
    EXPECT_TRUE(text.starts_with("screen mode id:i:1\r\ndesktopwidth:i:1024\r\ndesktopheight:i:"
                                 "768\r\nsession bpp:i:32\r\nfull address:s:srv01\r\n"))
        << text;

    // The standard client: the system directory, from then on for the rest of the run.
    Start("/h:srv02 /rdp32");
    Start("/h:srv03");
    ASSERT_EQ(starter.started.size(), 3u);
    EXPECT_EQ(starter.started[1].program, systemDir / "xfreerdp");
    EXPECT_EQ(starter.started[2].program, systemDir / "xfreerdp");
    // The stored directory now ends in a slash, which the fixture's starting value lacks.
    EXPECT_EQ(mstscPath, systemDir.path() + "/");
    EXPECT_NE(test::TempDir::Read(File()).find("full address:s:srv03\r\n"), std::string::npos);
}

TEST_F(Session, EmptyClientDirectoryIsTheSystemOne) {
    // ownDir still holds a client, but with the path empty it is not considered.
    mstscPath.clear();
    // Row -1 stands for no selection; the 1920 and 1080 that Start passes on then come back as the
    // desktop size.
    Start("/h:srv01", -1);
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].program, systemDir / "xfreerdp");
    // No row selected: full screen.
    EXPECT_TRUE(test::TempDir::Read(File()).starts_with(
        "screen mode id:i:2\r\ndesktopwidth:i:1920\r\ndesktopheight:i:1080\r\n"));
}

TEST_F(Session, NothingIsWrittenOrStartedAfterAnError) {
    // An earlier file makes the order visible: the options are parsed before anything is written,
    // so its content survives the bad number.
    runtime.Write("!.rdp", "vorher\r\n");
    EXPECT_EQ(RaisedBy([&] { Start("/h:srv01 /f:x"); }), "'x' ist kein gültiger Integerwert");
    EXPECT_EQ(test::TempDir::Read(File()), "vorher\r\n");

    // Overrides the fixture's value until the test ends. It takes effect because the directory is
    // looked up at each start.
    const ScopedEnv gone("XDG_RUNTIME_DIR", runtime / "fehlt");
    EXPECT_EQ(RaisedBy([&] { Start("/h:srv01"); }), "Ungültiger Dateiname");
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(mstscPath, ownDir.path()); // the client was not chosen either
}

TEST(Ping, SystemTerminalElseXterm) {
    test::RecordingStarter starter;
    // The first call finds no x-terminal-emulator and falls back to xterm; the second finds it.
    // Two calls leave two entries, so the failed attempt is not recorded.
    starter.missing = {"x-terminal-emulator"};
    StartPing(starter, " srv01 ");
    starter.missing.clear();
    StartPing(starter, " srv01 ");
    ASSERT_EQ(starter.started.size(), 2u);
    EXPECT_EQ(starter.started[0].program, "xterm");
    EXPECT_EQ(starter.started[1].program, "x-terminal-emulator");
    // The host is passed on as one argument with its blanks, not trimmed.
    EXPECT_EQ(starter.started[1].args.back(), " srv01 ");
}

} // namespace
} // namespace tavorin
