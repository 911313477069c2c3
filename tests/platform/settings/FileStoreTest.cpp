// The settings store as a real file: its place, its atomic replacement, writers of several
// processes at once, a writer killed at any moment, and a directory it may not write.
#include "settings/FileStore.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tools/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

// Starts `body` in a child process whose exit code is its result; as root, the child first
// becomes an unprivileged user, to whom file permissions apply.
pid_t StartChild(const std::function<int()>& body, bool unprivileged = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        int code = 101;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return pid;
}

int WaitChild(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int InChild(const std::function<int()>& body, bool unprivileged = false) {
    return WaitChild(StartChild(body, unprivileged));
}

// Runs writer("a") and writer("b") in two processes at once; both must return 0. Both are
// forked from this one thread: a fork beside another thread can copy a lock that thread holds
// (the allocator's), and the child then waits for it forever.
void ExpectBothSucceed(const std::function<std::function<int()>(const std::string&)>& writer) {
    const std::function<int()> bodies[2] = {writer("a"), writer("b")};
    const pid_t pids[2] = {StartChild(bodies[0]), StartChild(bodies[1])};
    EXPECT_EQ(WaitChild(pids[0]), 0);
    EXPECT_EQ(WaitChild(pids[1]), 0);
}

TEST(FileStore, LivesInTheUsersConfigurationDirectory) {
    const test::ScopedEnv home("HOME", "/home/anna");
    {
        const test::ScopedEnv xdg("XDG_CONFIG_HOME", "/etc/anna");
        EXPECT_EQ(FileStore::DefaultPath(), "/etc/anna/Quibex/Tavorin.reg");
    }
    for (const char* unusable : {"", "relativ"}) {
        const test::ScopedEnv xdg("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(FileStore::DefaultPath(), "/home/anna/.config/Quibex/Tavorin.reg") << unusable;
    }
}

TEST(FileStore, TheFirstWriteMakesTheDirectoryAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    FileStore store(dir / "config/Quibex/Tavorin.reg");
    EXPECT_FALSE(store.Read());
    WriteSettings(store, {true, false, "a.ini", false, false, 2, 20, 80});
    ASSERT_TRUE(store.Read());
    EXPECT_NE(store.Read()->find("\"Console\"=dword:00000001\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "config/Quibex/Tavorin.reg.tmp"));
}

// The text comes back byte for byte, whatever its size, also from a file whose size the
// system does not know beforehand (as a file under /proc).
TEST(FileStore, ReadsTheWholeTextOfAnySize) {
    test::TempDir dir;
    std::mt19937 random(7);
    for (const size_t size :
         {size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{5} << 20}) {
        std::string text(size, '\0');
        for (char& c : text)
            c = static_cast<char>(random());
        const fs::path path = dir / ("s" + std::to_string(size));
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(FileStore(path).Read(), text) << size;
    }
    std::ifstream version("/proc/version");
    const std::string shown(std::istreambuf_iterator<char>(version), {});
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(FileStore("/proc/version").Read(), shown);
    std::ofstream(dir / "leer");
    EXPECT_EQ(FileStore(dir / "leer").Read(), "");
}

TEST(FileStore, ADirectoryThatCannotBeWrittenKeepsTheStoreAndSaysSo) {
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    const std::string folder = dir / "Quibex";
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), geteuid() == 0 ? 65534 : geteuid(), -1), 0);
    const std::string path = folder + "/Tavorin.reg";
    const int code = InChild(
        [&] {
            FileStore store(path);
            WriteSettings(store, {false, false, "a.ini", false, false, 1, 20, 80});
            const std::optional<std::string> before = store.Read();
            if (!before || chmod(folder.c_str(), 0555) != 0)
                return 1;
            try {
                WriteSettings(store, {true, true, "b.ini", true, true, 5, 30, 90});
                return 2;
            } catch (const std::exception& e) {
                if (std::string(e.what()) != "Fehler beim Setzen der Daten für 'Console'")
                    return 3;
            }
            return store.Read() == before ? 0 : 4;
        },
        true);
    EXPECT_EQ(code, 0);
}

// Each writer stores its own values, one access at a time, while the other does the same.
TEST(FileStore, TwoWritersAtOnceLoseNeithersValues) {
    test::TempDir dir;
    const std::string path = dir / "Quibex/Tavorin.reg";
    constexpr int kWrites = 60;
    auto writer = [&path](const std::string& who) {
        return [&path, who] {
            FileStore store(path);
            for (int i = 0; i < kWrites; ++i) {
                Registry reg(store);
                if (!reg.OpenKey(kSettingsKey, true))
                    return 1;
                reg.WriteInteger(who + std::to_string(i), i);
                reg.CloseKey();
            }
            return 0;
        };
    };
    ExpectBothSucceed(writer);

    FileStore store(path);
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    for (const char* who : {"a", "b"})
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(reg.ValueExists(who + std::to_string(i)), true) << who << i;
}

// Two launchers closing at once, each with hosts of its own: each close applies the history
// rule to what the other stored, so no host is lost.
TEST(FileStore, TwoHistoriesWrittenAtOnceKeepEveryHost) {
    test::TempDir dir;
    const std::string path = dir / "Quibex/Tavorin.reg";
    constexpr int kHosts = kHistorySlots / 2;
    auto writer = [&path](const std::string& who) {
        return [&path, who] {
            FileStore store(path);
            for (int i = 0; i < kHosts; ++i)
                if (!WriteHostHistory(store, who + std::to_string(i)))
                    return 1;
            return 0;
        };
    };
    ExpectBothSucceed(writer);

    FileStore store(path);
    std::vector<std::string> hosts;
    ReadHostHistory(store, hosts);
    std::sort(hosts.begin(), hosts.end());
    std::vector<std::string> all;
    for (const char* who : {"a", "b"})
        for (int i = 0; i < kHosts; ++i)
            all.push_back(who + std::to_string(i));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(hosts, all);
}

// Links: the lock file is never made through one; a store that is one is replaced where it
// points, and stays a link.
TEST(FileStore, ALinkAtTheLockIsRefusedAndAStoreThatIsALinkStaysOne) {
    test::TempDir dir;
    fs::create_directories(dir / "config/Quibex");
    fs::create_directories(dir / "repo/dotfiles");
    const std::string path = dir / "config/Quibex/Tavorin.reg";

    fs::create_symlink(dir / "anderswo", path + ".lock");
    FileStore store(path);
    testing::internal::CaptureStderr();
    EXPECT_THROW(WriteSettings(store, {true, false, "a.ini", false, false, 2, 20, 80}), Error);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(dir / "anderswo"));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_NE(said.find("Sperrdatei " + path + ".lock ist ein symbolischer Verweis"),
              std::string::npos)
        << said;
    fs::remove(path + ".lock");

    const std::string target = dir / "repo/dotfiles/Tavorin.reg";
    std::ofstream(target) << "Windows Registry Editor Version 5.00\n";
    fs::create_symlink("../../repo/dotfiles/Tavorin.reg", path);
    WriteSettings(store, {true, false, "a.ini", false, false, 2, 20, 80});
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), "../../repo/dotfiles/Tavorin.reg");
    ASSERT_TRUE(store.Read());
    EXPECT_NE(store.Read()->find("\"Console\"=dword:00000001\n"), std::string::npos);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), *store.Read());
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// A writer stopped at any moment leaves the store whole: the old one or the new one.
TEST(FileStore, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewStore) {
    test::TempDir dir;
    const std::string path = dir / "Quibex/Tavorin.reg";
    // Large enough that a kill often falls inside the writing of one store.
    const auto padding = [](std::int32_t n) { return std::string(30000, 'a' + n % 26); };
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> stores(0, 2);
    std::uniform_int_distribution<int> pause(0, 3000);
    std::int32_t last = -1;
    for (int kill = 0; kill < 220; ++kill) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(done[0]);
            FileStore store(path);
            for (std::int32_t n = last + 1;; ++n) {
                Registry reg(store);
                if (!reg.OpenKey(kSettingsKey, true))
                    _exit(1);
                reg.WriteString("pad", padding(n));
                reg.WriteInteger("n", n);
                reg.CloseKey();
                if (write(done[1], "x", 1) != 1)
                    _exit(1);
            }
        }
        close(done[1]);
        // Some stores complete, then the kill falls at a random point of the next.
        char c;
        for (int k = stores(random); k > 0 && read(done[0], &c, 1) == 1; --k) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        ::kill(pid, SIGKILL);
        close(done[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer gave up: " << status;

        FileStore store(path);
        const std::optional<std::string> text = store.Read();
        if (!text)
            continue; // killed before its first store
        const RegParse parsed = ParseRegFile(*text);
        ASSERT_TRUE(parsed.file) << "after kill " << kill << ": " << parsed.error;
        Registry reg(store);
        ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
        const std::int32_t n = reg.ReadInteger("n");
        ASSERT_GE(n, last);
        ASSERT_EQ(reg.ReadString("pad"), padding(n)) << "after kill " << kill;
        last = n;
    }
    EXPECT_GT(last, 0);
}

} // namespace
} // namespace tavorin
