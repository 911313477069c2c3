// The real system implementations: real processes, the real clock, the real names.
#include "tools/LinuxSystem.h"
#include "support/Fakes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

// Waits until the started program has written `path` (it writes elsewhere and renames).
std::string AwaitFile(const std::string& path) {
    // Gives up after 500 polls of 20 ms, about 10 seconds, so a program that never writes its file
    // cannot hang the test.
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return test::TempDir::Read(path);
}

TEST(ProcessStarter, StartsDetachedWithArgumentsAsGivenInTheWorkingFolder) {
    test::TempDir dir;
    const std::string out = dir / "args.txt";
    // The script prints its working folder, then each argument on a line of its own; the quoted
    // "$@" keeps "zwei drei" in one piece. The mv stays within one folder, so `out` appears only
    // when it is complete.
    const std::string prog = dir.Write(
        "recorder", "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                        out + ".part\"\nmv \"" + out + ".part\" \"" + out + "\"\n");
    fs::permissions(prog, fs::perms::owner_all);
    fs::create_directory(dir / "work");

    test::RecordingNotifier notifier;
    ProcessStarter starter(notifier);
    ASSERT_TRUE(starter.Start({prog, {"eins", "zwei drei", "$HOME;x"}, dir / "work"}));
    // A shell in between would have expanded $HOME and ended the command at the semicolon.
    EXPECT_EQ(AwaitFile(out), dir / "work" + "\neins\nzwei drei\n$HOME;x\n");
}

TEST(ProcessStarter, AStartThatCannotHappenSaysSo) {
    test::TempDir dir;
    test::RecordingNotifier notifier;
    ProcessStarter starter(notifier);
    EXPECT_FALSE(starter.Start({dir / "fehlt", {}, ""}));
    // Same empty arguments and folder as above, so the refusal there comes from the missing
    // program alone.
    EXPECT_TRUE(starter.Start({"/bin/true", {}, ""}));
    // What the user is told goes out as a notification.
    starter.NotStarted("Eintrag 'Rechner': 'fehlt' nicht gefunden");
    EXPECT_EQ(notifier.shown,
              std::vector<std::string>{
                  "Start fehlgeschlagen: Eintrag 'Rechner': 'fehlt' nicht gefunden"});
}

TEST(SystemClock, SleepUntilBlocksForAtLeastTheTime) {
    SystemClock clock;
    const std::uint32_t t0 = clock.Tick();
    clock.SleepUntil(clock.Now() + std::chrono::milliseconds(30));
    // The unsigned difference holds even when the tick wraps: from 4294967290 to 24 is still 30.
    EXPECT_GE(static_cast<std::uint32_t>(clock.Tick() - t0), 30u);
}

TEST(SystemNames, UserAndShortHostName) {
    // Zeroed and passed one byte short, so the name stays terminated even if it is cut off.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string machine = GetMachineName();
    EXPECT_FALSE(machine.empty());
    EXPECT_EQ(machine.find('.'), std::string::npos);
    // rfind from position 0 can match only at the start, so this is a prefix test: "pc" passes for
    // "pc.lan".
    EXPECT_EQ(std::string(host).rfind(machine, 0), 0u);
    EXPECT_FALSE(GetLogonUserName().empty());
}

TEST(RunningProgram, IsThisTestsFile) {
    EXPECT_EQ(RunningProgramFile(), fs::canonical(TAVORIN_TEST_BINARY).native());
}

// The client's directory is the first absolute PATH entry with an executable "xfreerdp".
TEST(ClientSystemDir, FirstAbsolutePathEntryWithTheClient) {
    test::TempDir tmp;
    for (const char* dir : {"plain", "client", "rel/client", "second"})
        fs::create_directories(tmp / dir);
    tmp.Write("plain/xfreerdp", "#!/bin/sh\n"); // not executable
    for (const char* file : {"client/xfreerdp", "rel/client/xfreerdp", "second/xfreerdp"}) {
        tmp.Write(file, "#!/bin/sh\n");
        fs::permissions(tmp / file, fs::perms::owner_all);
    }
    // The current folder belongs to the whole process, so it is kept here to be put back at the
    // end.
    const fs::path before = fs::current_path();
    fs::current_path(tmp / "rel"); // where the relative entry would find a client
    struct Case {
        std::string path;
        std::string dir;
    };
    // In order: the non-executable file is passed over and the earlier of two clients wins; a
    // relative entry is skipped although it would resolve from "rel"; a trailing slash is dropped;
    // with no client found, or an empty PATH, the answer is /usr/bin.
    for (const Case& c : std::vector<Case>{
             {tmp / "plain" + ":" + tmp / "client" + ":" + tmp / "second", tmp / "client"},
             {"client:" + tmp / "second", tmp / "second"},
             {tmp / "client/", tmp / "client"},
             {tmp / "plain", "/usr/bin"},
             {"", "/usr/bin"},
         }) {
        const test::ScopedEnv path("PATH", c.path);
        EXPECT_EQ(ClientSystemDir(), c.dir) << c.path;
    }
    // Reached even after a mismatch, since EXPECT_EQ does not end the test, and done before `tmp`
    // is destroyed.
    fs::current_path(before);
}

} // namespace
} // namespace tavorin
