#pragma once
// What the Windows classes share: text between the program's UTF-8 and the system's UTF-16,
// the system's own error texts, and handles that close themselves. Only for the .cpp files
// of this folder: <windows.h> stays out of every header the window sees.
#include <windows.h>
// The dialogs' method of that name must keep it.
#undef MessageBox

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavorin {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The system's text for `error` (as GetLastError gives it) in the user's language, without its
// line break and final full stop; "Systemfehler <n>" when it has none.
std::string SystemErrorText(DWORD error);

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h && h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct KeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// A window as the window list holds it (32 bits, as the system guarantees for window handles)
// and back.
inline std::uint32_t WindowNumber(HWND wnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(wnd));
}
inline HWND WindowOf(std::uint32_t number) {
    // Sign-extended, as the system widens handles.
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(number)));
}

} // namespace tavorin
