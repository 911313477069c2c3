#pragma once
// File descriptors for the places that write files whole: the settings store, the connection
// file, the configuration copy.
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

} // namespace tavorin
