/*
 * Lists the desktop's top-level windows with their owners, classes and processes, finds the
 * program file behind a process, and brings a window to the front. It also keeps one tiny marker
 * window that stands for this instance from PresentInstance until MainWindowShown or the
 * destructor removes it.
 */
#include "win32/Win32WindowList.h"

#include "win32/Win32.h"
#include "win32/WindowsSystem.h"

#include <algorithm>
#include <tlhelp32.h>

namespace tavorin {

namespace {

constexpr wchar_t kMarkerClass[] = L"TavorinInstance";

std::string WindowText(HWND wnd) {
    const int length = ::GetWindowTextLengthW(wnd);
    if (length <= 0)
        return {};
    // One unit more for the closing NUL. The length is only an upper estimate and the title can
    // change between the calls, so the count from GetWindowTextW decides.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int n = ::GetWindowTextW(wnd, text.data(), length + 1);
    return Utf8({text.data(), static_cast<size_t>(std::max(n, 0))});
}

std::string ClassName(HWND wnd) {
    // Class names have at most 256 characters, plus the NUL.
    wchar_t name[257];
    const int n = ::GetClassNameW(wnd, name, 257);
    return Utf8({name, static_cast<size_t>(std::max(n, 0))});
}

// EnumWindows calls this once per window, with the vector of TopLevelWindows passed through the
// LPARAM.
BOOL CALLBACK Collect(HWND wnd, LPARAM into) {
    auto& windows = *reinterpret_cast<std::vector<WindowFacts>*>(into);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    windows.push_back({WindowNumber(wnd), ::IsWindowVisible(wnd) != FALSE,
                       WindowNumber(::GetWindow(wnd, GW_OWNER)), WindowNumber(::GetParent(wnd)),
                       (::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0,
                       WindowText(wnd), ClassName(wnd), pid});
    // FALSE would end the enumeration.
    return TRUE;
}

// The first module in a process's snapshot is its executable. Any failure gives an empty string.
std::string FirstModule(std::uint32_t pid) {
    const Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid));
    if (snapshot.get() == INVALID_HANDLE_VALUE)
        return {};
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    if (!::Module32FirstW(snapshot.get(), &module))
        return {};
    return Utf8(module.szExePath);
}

} // namespace

// Kept out of the header so that it needs no Windows types.
struct Win32WindowList::State {
    HWND marker = nullptr;
};

Win32WindowList::Win32WindowList() : m(std::make_unique<State>()) {}

Win32WindowList::~Win32WindowList() {
    MainWindowShown();
}

std::vector<WindowFacts> Win32WindowList::TopLevelWindows() {
    std::vector<WindowFacts> windows;
    ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    const DWORD own = ::GetCurrentProcessId();
    // Stable, so each group keeps its stacking order: own A, other B, own C, other D becomes B, D,
    // A, C.
    std::stable_partition(windows.begin(), windows.end(),
                          [own](const WindowFacts& w) { return w.processId != own; });
    return windows;
}

// Needs only limited query rights; if opening or asking fails, the module snapshot is tried
// instead.
std::string Win32WindowList::ProgramFile(std::uint32_t pid) {
    const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (process) {
        wchar_t path[32768];
        DWORD n = 32768;
        if (::QueryFullProcessImageNameW(process.get(), 0, path, &n))
            return Utf8({path, n});
    }
    return FirstModule(pid);
}

std::string Win32WindowList::OwnProgramFile() {
    return RunningProgramFile();
}

// Repeated calls keep the one marker window.
void Win32WindowList::PresentInstance() {
    if (m->marker)
        return;
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW cls{};
    cls.lpfnWndProc = ::DefWindowProcW;
    cls.hInstance = instance;
    cls.lpszClassName = kMarkerClass;
    ::RegisterClassW(&cls); // fails harmlessly when it is registered already
    m->marker = ::CreateWindowExW(WS_EX_NOACTIVATE, kMarkerClass, L"Tavorin", WS_POPUP, -32000,
                                  -32000, 1, 1, nullptr, nullptr, instance, nullptr);
    if (m->marker)
        ::ShowWindow(m->marker, SW_SHOWNOACTIVATE);
}

// DestroyWindow works only on the thread that created the window, so call this where
// PresentInstance was called. Clearing the handle makes a second call, such as the destructor's,
// do nothing.
void Win32WindowList::MainWindowShown() {
    if (m->marker) {
        ::DestroyWindow(m->marker);
        m->marker = nullptr;
    }
}

void Win32WindowList::Activate(std::uint32_t wnd, std::uint32_t) {
    const HWND window = WindowOf(wnd);
    // The window may have closed since it was listed.
    if (!::IsWindow(window))
        return;
    // Only when minimised: SW_RESTORE would also shrink a maximised window to its normal size.
    if (::IsIconic(window))
        ::ShowWindow(window, SW_RESTORE);
    ::SetForegroundWindow(window);
}

} // namespace tavorin
