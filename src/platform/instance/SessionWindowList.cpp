/*
 * Uses a lock file to tell whether an instance already runs in a session that has no window list.
 * ClaimSessionLock opens and locks the file and keeps the descriptor in m_fd; the lock lasts until
 * WithdrawInstance or the destructor closes it. Only a lock held elsewhere gives false; other
 * failures are reported on standard error and give true.
 */
#include "instance/SessionWindowList.h"

#include "tools/LinuxSystem.h"
#include "tools/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

SessionWindowList::SessionWindowList(std::string lockDir) : m_lockDir(std::move(lockDir)) {}

SessionWindowList::~SessionWindowList() {
    if (m_fd >= 0)
        close(m_fd);
}

std::string SessionWindowList::ProgramFile(std::uint32_t pid) {
    return ProcessProgramFile(pid);
}

std::string SessionWindowList::OwnProgramFile() {
    return RunningProgramFile();
}

void SessionWindowList::WithdrawInstance() {
    if (m_fd >= 0)
        close(m_fd);
    // Keeps the destructor from closing the same number again, and lets a later ClaimSessionLock
    // take the lock anew.
    m_fd = -1;
}

bool SessionWindowList::ClaimSessionLock(const std::string& name) {
    // flock ties a lock to one opening of the file, so a second opening would clash with our own
    // lock and look like another instance.
    if (m_fd >= 0)
        return true;
    const RuntimeDir place =
        m_lockDir.empty() ? RuntimeDirFromEnvironment() : RuntimeDir{m_lockDir};
    const Fd dir(OpenRuntimeDir(place));
    if (dir.get() < 0) {
        std::fprintf(stderr, "tavorin: %s: %s\n", place.dir.c_str(), std::strerror(errno));
        return true;
    }
    const std::string file = name + ".instance.lock";
    const std::string path = place.dir + "/" + file;
    // Not inherited: a program started from here must not keep the lock after we end.
    const int fd = openat(dir.get(), file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "tavorin: %s: %s\n", path.c_str(), std::strerror(errno));
        return true;
    }
    // A file someone else left there while the folder was open to others could be held by them.
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
        close(fd);
        std::fprintf(stderr, "tavorin: %s: %s\n", path.c_str(), std::strerror(EACCES));
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may overwrite errno, which the test and the message below still need.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return false;
        std::fprintf(stderr, "tavorin: %s: %s\n", path.c_str(), std::strerror(error));
        return true;
    }
    m_fd = fd;
    return true;
}

} // namespace tavorin
