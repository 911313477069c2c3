/*
 * Implements the file checks and the copy on POSIX calls. ReplaceWithCopy writes a temporary file
 * beside the target and renames it over the target as the last step, so a reader sees either the
 * old content or the complete new one. The descriptors are owned by Fd objects, which close them
 * on early returns.
 */
#include "update/DiskFiles.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

namespace {

bool IsFile(const std::string& path, struct stat& st) {
    // stat follows symbolic links, so a link to a regular file counts as a file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Closes on every way out.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes now, reporting what close reports: a delayed write error shows up here.
    bool Close() {
        const int fd = m_fd;
        // Given up before the close, so the destructor does not close the same number twice.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool CopyAll(int in, int out) {
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may accept fewer bytes than asked, so the loop continues from `done` until the
        // block is out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

} // namespace

bool DiskFiles::FileExists(const std::string& path) {
    struct stat st {};
    return IsFile(path, st);
}

std::int64_t DiskFiles::FileAge(const std::string& path) {
    struct stat st {};
    if (!IsFile(path, st))
        return -1;
    std::tm local{};
    if (!localtime_r(&st.st_mtime, &local))
        return -1;
    return PackFileAge(local);
}

bool DiskFiles::ReplaceWithCopy(const std::string& source, const std::string& target) {
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // Checked on the open descriptor rather than the path, so the file examined is the one that
    // gets copied.
    if (in.get() < 0 || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    const size_t slash = target.rfind('/');
    // Keeps the slash: "/data/a.ini" gives "/data/" and a temporary name starting "/data/.a.ini.".
    // Sharing the directory matters because rename cannot cross file systems.
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = target.substr(dir.size());
    // Hidden, and not of the form "<set>.<ext>": a leftover never joins a configuration set.
    std::string temp = dir + "." + name + ".XXXXXX";
    // mkostemp overwrites the X's in place, so from here on `temp` holds the real name that rename
    // and unlink need.
    Fd out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return false;

    struct stat old {};
    // mkostemp creates the file for its owner only; the old target's permission bits are carried
    // over, or 0644 is used when there is none.
    const mode_t mode = stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    // The order counts: the data must be on disk and the close free of errors before the rename
    // makes the copy visible.
    const bool written = CopyAll(in.get(), out.get()) && fchmod(out.get(), mode) == 0 &&
                         fsync(out.get()) == 0 && out.Close();
    if (!written || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    Fd parent(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here is ignored, as the new file is already in place.
    if (parent.get() >= 0)
        fsync(parent.get());
    return true;
}

std::string RunningProgramFile() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link yields an empty string instead of an exception.
    return error ? std::string() : exe.native();
}

} // namespace tavorin
