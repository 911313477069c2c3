/*
 * Converts text between UTF-8 and UTF-16 and words system error codes for messages. Both
 * conversions call the system twice, first to measure and then to fill a string of exactly that
 * size.
 */
#include "win32/Win32.h"

namespace tavorin {

std::wstring Wide(std::string_view utf8) {
    // The system function treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string SystemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the system has no text, buffer stays null and n is 0; the empty string then leads to
    // the numbered fallback.
    std::wstring text(buffer ? buffer : L"", n);
    ::LocalFree(buffer);
    // "Access is denied.\r\n" becomes "Access is denied", ready to stand inside a longer message.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "Systemfehler " + std::to_string(error);
    return Utf8(text);
}

} // namespace tavorin
