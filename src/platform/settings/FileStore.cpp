#include "settings/FileStore.h"

#include "tools/PosixFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin {

namespace {

std::string Why(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

std::string Directory(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The file that `path` names after following its links; `path` itself when it is none. A link
// that is relative counts from the directory it lies in.
std::string Target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(path, error))
            return path;
        const std::filesystem::path to = std::filesystem::read_symlink(path, error);
        if (error)
            return path;
        const size_t slash = path.rfind('/');
        path = to.is_absolute() || slash == std::string::npos
                   ? to.string()
                   : path.substr(0, slash + 1) + to.string();
    }
    return path; // a loop, which reading the store has refused already
}

// A large store (another tool's key, a copied file) is read into memory the kernel may back
// with huge pages: where a page fault is dear, as in a virtual machine, 50 MB in 4 KiB pages
// took 0.24 s to read, in 2 MiB pages 0.02 s. Only advice; a kernel without it reads as before.
void AdviseHugePages(const std::string& buffer) {
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = (begin + buffer.capacity()) & ~(kHuge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace

std::string FileStore::DefaultPath() {
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(geteuid());
            home = pw ? pw->pw_dir : "/";
        }
        config = std::string(home) + "/.config";
    }
    return config + "/Quibex/Tavorin.reg";
}

std::optional<std::string> FileStore::Read() {
    Fd fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw Failure(Why("nicht lesbar", errno));
    }
    // Read straight into the text, in one piece when the size is known: a large store then
    // costs one pass over fresh memory, not a copy of every block.
    struct stat st {};
    const size_t size =
        ::fstat(fd.get(), &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    std::string text;
    text.reserve(size + 1);
    AdviseHugePages(text);
    size_t got = 0;
    for (;;) {
        if (got == text.size())
            text.resize(std::max({size + 1, 2 * got, size_t{8192}})); // +1: sees the end
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Failure(Why("nicht lesbar", errno));
        if (n == 0) {
            text.resize(got);
            return text;
        }
        got += static_cast<size_t>(n);
    }
}

void FileStore::Update(const std::function<std::string(std::optional<std::string>)>& change) {
    const std::string dir = Directory(m_path);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error)
        throw Failure("Verzeichnis " + dir + " nicht anlegbar: " + error.message());

    const std::string lockPath = m_path + ".lock";
    // Never through a link: whoever put it there would have a file made where it points.
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0 && errno == ELOOP)
        throw Failure("Sperrdatei " + lockPath +
                      " ist ein symbolischer Verweis und wird nicht benutzt; bitte löschen");
    if (lock.get() < 0)
        throw Failure(Why("Sperrdatei " + lockPath + " nicht anlegbar", errno));
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            throw Failure(Why("Sperrdatei " + lockPath + " nicht sperrbar", errno));

    // Read under the lock: what another writer stored a moment ago is kept.
    const std::string text = change(Read());

    // A store that is a link (a dotfile manager keeps the file elsewhere) is replaced where
    // the link points, in that directory, and the link stays.
    const std::string target = Target(m_path);
    const std::string targetDir = Directory(target);
    const std::string tmpPath = target + ".tmp";
    // A temporary file that a stopped writer left behind is simply overwritten; never through
    // a link someone put there.
    Fd tmp(::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (tmp.get() < 0)
        throw Failure(Why(tmpPath + " nicht anlegbar", errno));
    if (!WriteAll(tmp.get(), text) || ::fsync(tmp.get()) != 0 || !tmp.Close()) {
        const int saved = errno;
        ::unlink(tmpPath.c_str());
        throw Failure(Why(tmpPath + " nicht schreibbar", saved));
    }
    if (::rename(tmpPath.c_str(), target.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmpPath.c_str());
        throw Failure(Why("nicht ersetzbar", saved));
    }
    SyncDirectory(targetDir);
}

} // namespace tavorin
