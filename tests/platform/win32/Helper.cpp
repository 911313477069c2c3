// A program the Windows tests start: it records how it was started, and with "--window TEXT"
// shows a window of that caption until it is closed.
//
// Each start appends to the file that TAVORIN_RECORD names (inherited from the test): its
// program file, then each argument, one a line in UTF-8, then a line "--" once it is all there.
#include <windows.h>

#include <shellapi.h>
#include <string>

namespace {

std::string Utf8(const wchar_t* wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

void Record(int argc, wchar_t** argv) {
    wchar_t file[32768];
    if (!::GetEnvironmentVariableW(L"TAVORIN_RECORD", file, 32768))
        return;
    wchar_t self[32768];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, 32768);
    std::string text = Utf8(std::wstring(self, n).c_str()) + "\n";
    for (int i = 1; i < argc; ++i)
        text += Utf8(argv[i]) + "\n";
    text += "--\n";
    const HANDLE out = ::CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(out);
}

LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(wnd, msg, w, l);
}

int ShowWindowUntilClosed(const wchar_t* text) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = Proc;
    cls.hInstance = ::GetModuleHandleW(nullptr);
    cls.lpszClassName = L"TavorinTestHelper";
    ::RegisterClassW(&cls);
    const HWND wnd = ::CreateWindowExW(0, cls.lpszClassName, text, WS_OVERLAPPEDWINDOW, 10, 10, 200,
                                       100, nullptr, nullptr, cls.hInstance, nullptr);
    ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    Record(argc, argv);
    if (argc == 3 && std::wstring(argv[1]) == L"--window")
        return ShowWindowUntilClosed(argv[2]);
    return 0;
}
