/*
 * Wraps POSIX descriptors and writes so that callers need not handle short writes or closing
 * themselves.
 */
#include "tools/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tavorin {

Fd::~Fd() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Fd::Close() {
    const int fd = m_fd;
    // Cleared before closing, so the destructor cannot close the number again after the system has
    // reused it.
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
        // A write may take only part of the bytes; the rest goes round again.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncDirectory(const std::string& dir) {
    const Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace tavorin
