#pragma once
// File descriptors for the places that write files whole: the settings store, the connection
// file, the configuration copy; and the user's private folder for the session's files.
#include <string>
#include <string_view>

namespace tavorin {

// Owns a descriptor and closes it on every way out.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes now; false (errno set) when the close reports an error, as a late write error on
    // some file systems shows up only here.
    bool Close();

private:
    int m_fd;
};

// Writes all of `bytes`, going on after interruptions; false (errno set) on a failed write.
bool WriteAll(int fd, std::string_view bytes);

// Brings a rename in `dir` to the disk; errors are ignored, since the rename itself is done.
void SyncDirectory(const std::string& dir);

// Where the files of the user's session go (the connection file, the instance lock):
// $XDG_RUNTIME_DIR, else a folder "tavorin-<euid>" of the program's own under ${TMPDIR:-/tmp}.
// Relative values are ignored, as they would depend on the working folder.
struct RuntimeDir {
    std::string dir;
    bool ownDir = false; // made here when missing, and refused unless it is the user's own
};
RuntimeDir RuntimeDirFromEnvironment();

// Opens the folder for openat (-1 and errno on failure), so that nothing can swap it under the
// files opened in it. An own folder is made 0700 when missing and closed to 0700 when looser;
// a symbolic link in its place or another user's folder fails with EACCES.
int OpenRuntimeDir(const RuntimeDir& place);

} // namespace tavorin
