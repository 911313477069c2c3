#include "Program.h"

#include <windows.h>

#include <shellapi.h>
#include <string_view>

namespace tavorin::check {

namespace {

std::string Utf8(std::wstring_view wide) {
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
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
        if (n < size) {
            path.resize(n);
            return Utf8(path.substr(0, path.find_last_of(L"\\/") + 1));
        }
    }
    return ".\\";
}

} // namespace tavorin::check
