/*
 * Looks up files and replaces one with a copy of another. The copy goes into a temporary file in
 * the target's folder and is renamed over the target only once it is complete and flushed, so a
 * failure before that leaves the old target untouched. Failures are returned with the path
 * concerned and the errno value, not thrown.
 */
#include "update/DiskFiles.h"

#include "tools/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

namespace {

bool IsFile(const std::string& path, struct stat& st) {
    // stat follows links, so a link to a regular file counts as one, while folders and devices do
    // not. On success the caller can use `st` without a second lookup.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

enum class CopyStep { Done, ReadFailed, WriteFailed };

// On failure errno says why.
CopyStep CopyAll(int in, int out) {
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            return CopyStep::Done;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return CopyStep::ReadFailed;
        }
        if (!WriteAll(out, std::string_view(buf, static_cast<size_t>(n))))
            return CopyStep::WriteFailed;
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

std::optional<CopyFailure> DiskFiles::ReplaceWithCopy(const std::string& source,
                                                      const std::string& target) {
    const auto failed = [](const std::string& path, int error) {
        return std::optional<CopyFailure>(CopyFailure{path, error, {}});
    };
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || fstat(in.get(), &st) != 0)
        return failed(source, errno);
    // Opening a folder read-only succeeds, so the type has to be checked separately.
    if (!S_ISREG(st.st_mode))
        return failed(source, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // For "conf/a.ini" this gives "conf/" and "a.ini", for a bare "a.ini" an empty folder part.
    // Keeping the temporary file in the same folder lets the rename stay within one file system.
    const std::string name = target.substr(dir.size());
    // Hidden, and not of the form "<set>.<ext>": a leftover never joins a configuration set.
    std::string temp = dir + "." + name + ".XXXXXX";
    // Fills in the X's in place, so from here on `temp` holds the real name that the rename and
    // the unlink need.
    Fd out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        CopyFailure failure{dir.empty() ? "." : dir, errno, {}};
        // Whose the folder is tells the user whom to ask.
        struct stat folder {};
        // errno is already stored in `failure`, so these lookups may change it. An owner without a
        // passwd entry is given by number.
        if ((failure.error == EACCES || failure.error == EPERM) &&
            stat(failure.path.c_str(), &folder) == 0 && folder.st_uid != geteuid()) {
            const passwd* pw = getpwuid(folder.st_uid);
            failure.owner = pw && pw->pw_name ? pw->pw_name : std::to_string(folder.st_uid);
        }
        return failure;
    }

    struct stat old {};
    // mkostemp creates the file for its owner alone, so the mode must be set explicitly: the old
    // target's, or 0644 for a new one, whatever the umask.
    const mode_t mode = stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    std::optional<CopyFailure> failure;
    switch (CopyAll(in.get(), out.get())) {
    case CopyStep::ReadFailed:
        failure = failed(source, errno);
        break;
    case CopyStep::WriteFailed:
        failure = failed(target, errno);
        break;
    case CopyStep::Done:
        // The chain stops at the first step that fails, with errno still from that step. The
        // rename comes last, so a failed flush or close never replaces the target.
        if (fchmod(out.get(), mode) != 0 || fsync(out.get()) != 0 || !out.Close() ||
            std::rename(temp.c_str(), target.c_str()) != 0)
            failure = failed(target, errno);
        break;
    }
    if (failure) {
        ::unlink(temp.c_str());
        return failure;
    }
    SyncDirectory(dir);
    return std::nullopt;
}

} // namespace tavorin
