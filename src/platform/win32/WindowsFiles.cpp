/*
 * Answers whether a file exists and how old it is, and replaces a file by a copy of another. The
 * replacement copies to a temporary file in the target's folder, flushes it and then renames it,
 * reporting the path that failed together with the system's error text.
 */
#include "win32/WindowsFiles.h"

#include "tools/Path.h"
#include "win32/Win32.h"

#include <cerrno>
#include <random>

namespace tavorin {

namespace {

// Also fills `data`, from which FileAge takes the write time. A folder counts as no file.
bool IsFile(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

CopyFailure Failed(const std::string& path, DWORD error) {
    return {path, 0, {}, SystemErrorText(error)};
}

} // namespace

bool WindowsFiles::FileExists(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return IsFile(Wide(path), data);
}

// Gives the last write in local time, packed by PackFileAge, or -1 when there is no such file or
// the time cannot be converted.
std::int64_t WindowsFiles::FileAge(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    SYSTEMTIME time{};
    if (!IsFile(Wide(path), data) || !::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
        !::FileTimeToSystemTime(&local, &time))
        return -1;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    tm.tm_year = time.wYear - 1900;
    tm.tm_mon = time.wMonth - 1;
    tm.tm_mday = time.wDay;
    tm.tm_hour = time.wHour;
    tm.tm_min = time.wMinute;
    tm.tm_sec = time.wSecond;
    return PackFileAge(tm);
}

std::optional<CopyFailure> WindowsFiles::ReplaceWithCopy(const std::string& source,
                                                         const std::string& target) {
    const std::wstring from = Wide(source);
    const DWORD attributes = ::GetFileAttributesW(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Failed(source, ::GetLastError());
    // The one failure reported by errno code, since no system call failed here; Failed gives 0 and
    // a text instead.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return CopyFailure{source, EISDIR, {}};

    // "C:\a\b.ini" splits into "C:\a\" and "b.ini", so the temporary file is
    // "C:\a\.b.ini.<number>". Staying in one folder keeps the final move a rename within the
    // volume. Without a separator dir is empty and the current folder is used.
    const size_t slash = LastSeparator(target);
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = target.substr(dir.size());
    // Not of the form "<set>.<ext>": a leftover never joins a configuration set.
    std::random_device entropy;
    const std::wstring temp = Wide(dir + "." + name + "." + std::to_string(entropy()));
    // TRUE makes the copy fail when the temporary name is already taken, so no existing file is
    // overwritten.
    if (!::CopyFileW(from.c_str(), temp.c_str(), TRUE)) {
        const DWORD error = ::GetLastError();
        // Still readable a moment ago: the folder it goes to refused it.
        return Failed(dir.empty() ? "." : dir, error);
    }
    // A read-only original would make a copy that cannot be flushed.
    ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DWORD error = ERROR_SUCCESS;
    {
        // Opened without sharing, so the block must close the handle before the file can be moved
        // or deleted.
        const Handle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE || !::FlushFileBuffers(file.get()))
            error = ::GetLastError();
    }
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(temp.c_str(), Wide(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    // The error was saved before this, as DeleteFileW may overwrite the last error.
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(temp.c_str());
        return Failed(target, error);
    }
    return std::nullopt;
}

} // namespace tavorin
