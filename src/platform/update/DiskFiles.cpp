#include "update/DiskFiles.h"

#include "tools/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

namespace {

bool IsFile(const std::string& path, struct stat& st) {
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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
        if (!WriteAll(out, std::string_view(buf, static_cast<size_t>(n))))
            return false;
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
    if (in.get() < 0 || fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = target.substr(dir.size());
    // Hidden, and not of the form "<set>.<ext>": a leftover never joins a configuration set.
    std::string temp = dir + "." + name + ".XXXXXX";
    Fd out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return false;

    struct stat old {};
    const mode_t mode = stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    const bool written = CopyAll(in.get(), out.get()) && fchmod(out.get(), mode) == 0 &&
                         fsync(out.get()) == 0 && out.Close();
    if (!written || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectory(dir);
    return true;
}

} // namespace tavorin
