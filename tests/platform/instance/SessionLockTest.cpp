// Without X11 a lock of the session stands in for the windows.
#include "instance/SessionWindowList.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;

TEST(SessionLock, OneHolderPerProgramFileName) {
    test::TempDir dir;
    std::optional<SessionWindowList> first(std::in_place, dir.path());
    SessionWindowList second(dir.path());
    EXPECT_TRUE(first->TopLevelWindows().empty());
    EXPECT_TRUE(first->ClaimSessionLock("tavorin"));
    EXPECT_FALSE(second.ClaimSessionLock("tavorin"));
    EXPECT_TRUE(second.ClaimSessionLock("tavorin-test"));

    SessionWindowList third(dir.path());
    first.reset(); // the first instance ends
    EXPECT_TRUE(third.ClaimSessionLock("tavorin"));
}

// A program started from the launcher lives on after it; it must not keep the lock.
TEST(SessionLock, StartedProgramsDoNotInheritIt) {
    test::TempDir dir;
    std::optional<SessionWindowList> launcher(std::in_place, dir.path());
    ASSERT_TRUE(launcher->ClaimSessionLock("tavorin"));
    int exec[2];
    ASSERT_EQ(pipe2(exec, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    close(exec[1]);
    char none;
    EXPECT_EQ(read(exec[0], &none, 1), 0); // the end of the pipe: the child runs sleep now
    close(exec[0]);
    launcher.reset();
    SessionWindowList next(dir.path());
    EXPECT_TRUE(next.ClaimSessionLock("tavorin"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Without XDG_RUNTIME_DIR: a folder of the user's own in TMPDIR, and none that others could use.
TEST(SessionLock, FallsBackToAPrivateFolderInTmp) {
    test::TempDir tmp;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedEnv tmpdir("TMPDIR", tmp.path());
    const std::string own = tmp / ("tavorin-" + std::to_string(geteuid()));

    SessionWindowList first;
    SessionWindowList second;
    EXPECT_TRUE(first.ClaimSessionLock("tavorin"));
    EXPECT_FALSE(second.ClaimSessionLock("tavorin"));
    struct stat st {};
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The user's own folder that everybody may write to is closed before the lock goes in.
    fs::remove_all(own);
    fs::create_directory(own);
    fs::permissions(own, fs::perms::all);
    SessionWindowList third;
    SessionWindowList fourth;
    EXPECT_TRUE(third.ClaimSessionLock("tavorin"));
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(own + "/tavorin.instance.lock"));
    EXPECT_FALSE(fourth.ClaimSessionLock("tavorin"));
}

// A link in place of the folder is never followed: the program runs without the lock.
TEST(SessionLock, RefusesALinkInPlaceOfTheFolder) {
    test::TempDir tmp;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedEnv tmpdir("TMPDIR", tmp.path());
    fs::create_directory(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / ("tavorin-" + std::to_string(geteuid())));

    SessionWindowList first;
    SessionWindowList second;
    EXPECT_TRUE(first.ClaimSessionLock("tavorin"));
    EXPECT_TRUE(second.ClaimSessionLock("tavorin"));
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
}

// Another user's file where the lock goes could be held by that user to keep the program from
// starting: it is not used, and the program runs.
TEST(SessionLock, AnotherUsersLockFileIsNotUsed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    test::TempDir dir;
    const std::string file = dir.Write("tavorin.instance.lock", "");
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    fs::permissions(file, fs::perms::all);
    SessionWindowList first(dir.path());
    SessionWindowList second(dir.path());
    EXPECT_TRUE(first.ClaimSessionLock("tavorin"));
    EXPECT_TRUE(second.ClaimSessionLock("tavorin"));
}

} // namespace
} // namespace tavorin
