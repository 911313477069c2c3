/*
 * Answers the check's questions about a Windows system through Win32 calls, with UTF-8 outside and
 * UTF-16 inside. A bare program name goes through the registered application paths, the system
 * folders and the absolute PATH entries, and the first existing file ends the search. The helpers
 * report failure as an empty string, which their callers pass over. Nothing is cached, so a
 * changed PATH counts from the next lookup.
 */
#include "Program.h"
#include "win32/Win32.h"

#include <algorithm>
#include <filesystem>
#include <shellapi.h>
#include <string_view>
#include <vector>

namespace tavorin::check {

namespace {

std::wstring Environment(const wchar_t* name) {
    // The first call returns the size with the terminating null, the second the length without it:
    // for C:\X 5, then 4. An unset variable gives an empty string, as does one that grew between
    // the calls.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    std::wstring value(size, L'\0');
    const DWORD n = size ? ::GetEnvironmentVariableW(name, value.data(), size) : 0;
    value.resize(n < size ? n : 0);
    return value;
}

// The entries of a ";"-separated list such as PATH, without the quotes around one.
std::vector<std::wstring> ListEntries(const std::wstring& list) {
    std::vector<std::wstring> entries;
    size_t start = 0;
    while (start <= list.size()) {
        // The last entry has no semicolon after it, so end becomes the list's size and end + 1
        // stops the loop. For "a;;b" start runs 0, 2, 3, 5, and the empty middle entry is left
        // out.
        const size_t end = std::min(list.find(L';', start), list.size());
        std::wstring entry = list.substr(start, end - start);
        std::erase(entry, L'"');
        if (!entry.empty())
            entries.push_back(std::move(entry));
        start = end + 1;
    }
    return entries;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file names `name` may stand for: itself when it has an extension, otherwise with each
// extension of PATHEXT, as the shell tries them.
std::vector<std::wstring> Candidates(const std::wstring& name) {
    const size_t dot = name.find_last_of(L'.');
    const size_t separator = name.find_last_of(L"\\/:");
    // A dot counts only after the last separator: in C:\v1.2\tool the dot is at 5 and the
    // separator at 7, so the extensions are still tried.
    if (dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator))
        return {name};
    std::wstring extensions = Environment(L"PATHEXT");
    if (extensions.empty())
        extensions = L".COM;.EXE;.BAT;.CMD";
    std::vector<std::wstring> names;
    for (const std::wstring& extension : ListEntries(extensions))
        names.push_back(name + extension);
    return names;
}

std::wstring FirstIn(const std::wstring& dir, const std::wstring& name) {
    std::wstring folder = dir;
    // back() needs a folder that is not empty; FindProgram skips empty ones before calling this.
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    for (const std::wstring& candidate : Candidates(name))
        if (IsFile(folder + candidate))
            return folder + candidate;
    return {};
}

// The program that "App Paths" registers for `name` (the user's, then the machine's), as
// office suites register theirs instead of joining PATH.
std::wstring RegisteredAppPath(const std::wstring& name) {
    std::wstring file = name;
    if (const size_t dot = name.find_last_of(L'.'); dot == std::wstring::npos)
        file += L".exe";
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + file;
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t value[MAX_PATH * 2];
        DWORD bytes = sizeof value;
        // Reads the key's default value. A missing key or a value too long for the buffer only
        // moves on to the next root.
        if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ,
                           nullptr, value, &bytes) != ERROR_SUCCESS)
            continue;
        std::wstring path(value);
        std::erase(path, L'"');
        if (IsFile(path))
            return path;
    }
    return {};
}

std::wstring SystemFolder(UINT (*get)(LPWSTR, UINT)) {
    wchar_t dir[MAX_PATH];
    const UINT n = get(dir, MAX_PATH);
    // When the buffer is too small, these calls return the size needed, so n of MAX_PATH or more
    // means no usable path.
    return n > 0 && n < MAX_PATH ? std::wstring(dir, n) : std::wstring();
}

} // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    ::SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> utf8;
    for (int i = 1; args && i < count; ++i)
        utf8.push_back(Utf8(args[i]));
    ::LocalFree(args);
    return utf8;
}

std::string ProgramDir() {
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring path(size, L'\0');
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), size);
        if (n == 0)
            break;
        // A path that was cut gives n equal to size, and the buffer doubles: 260, 520, 1040 and so
        // on.
        if (n < size) {
            path.resize(n);
            return Utf8(path.substr(0, path.find_last_of(L"\\/") + 1));
        }
    }
    return ".\\";
}

std::string FindProgram(const std::string& utf8) {
    const std::wstring name = Wide(utf8);
    if (name.empty())
        return {};
    // A name with a separator or colon is tried only as a path, a relative one from the working
    // folder; registry and PATH are not asked.
    if (name.find_first_of(L"\\/:") != std::wstring::npos) {
        for (const std::wstring& candidate : Candidates(name))
            if (IsFile(candidate))
                return Utf8(candidate);
        return {};
    }
    if (const std::wstring registered = RegisteredAppPath(name); !registered.empty())
        return Utf8(registered);
    std::vector<std::wstring> dirs = {SystemFolder(::GetSystemDirectoryW),
                                      SystemFolder(::GetWindowsDirectoryW)};
    // Absolute entries only: a relative one would find programs by the working folder.
    for (const std::wstring& dir : ListEntries(Environment(L"PATH")))
        if (std::filesystem::path(dir).is_absolute())
            dirs.push_back(dir);
    for (const std::wstring& dir : dirs)
        if (!dir.empty())
            if (const std::wstring found = FirstIn(dir, name); !found.empty())
                return Utf8(found);
    return {};
}

} // namespace tavorin::check
