/*
 * Wraps the POSIX calls for writing files whole and for choosing and opening the session folder.
 * Nothing here throws on a failed call: callers test the result and read errno before another call
 * changes it. Choosing the folder touches no disk; creating and checking it waits until it is
 * opened.
 */
#include "tools/PosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

Fd::~Fd() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Fd::Close() {
    const int fd = m_fd;
    // Forgotten before the close, even one that fails, so the destructor cannot close the same
    // number again after it may have been reused.
    m_fd = -1;
    return ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part: of 100 bytes with 60 taken, the next round offers the
        // remaining 40.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncDirectory(const std::string& dir) {
    const Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

RuntimeDir RuntimeDirFromEnvironment() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return {runtime, false};
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    // "/var/tmp//" becomes "/var/tmp", and "/" becomes empty, so the result has exactly one slash
    // before "tavorin-".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return {base + "/tavorin-" + std::to_string(::geteuid()), true};
}

int OpenRuntimeDir(const RuntimeDir& place) {
    if (!place.ownDir)
        return ::open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (::mkdir(place.dir.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    // Not through a symbolic link, and only the user's own: someone else may have made it first.
    // Checked on the open descriptor, as a check by name could be raced.
    const int fd = ::open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat link {};
        if (::lstat(place.dir.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            errno = EACCES;
        return -1;
    }
    struct stat st {};
    // Mode 0755 & 077 leaves 055, so the folder is closed to 0700; 0700 leaves 0 and is not
    // touched.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
        ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        // Set after the close, which could itself change errno.
        errno = EACCES;
        return -1;
    }
    return fd;
}

} // namespace tavorin
