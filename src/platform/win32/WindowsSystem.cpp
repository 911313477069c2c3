#include "win32/WindowsSystem.h"

#include "rdp/ConnectionFile.h"
#include "tools/Error.h"
#include "win32/Win32.h"

#include <QCoreApplication>
#include <cwchar>
#include <lmcons.h>
#include <objbase.h>
#include <shellapi.h>

namespace tavorin {

namespace {

// ShellExecuteW's numbers for its own failures, where the system has its error numbers.
DWORD ShellError(HINSTANCE result) {
    // The thread's last error wins over the returned code. This holds only because ShellOpen
    // clears it right before the call; a stale value would otherwise be reported as the shell's
    // reason.
    if (const DWORD last = ::GetLastError(); last != ERROR_SUCCESS)
        return last;
    // Codes such as SE_ERR_FNF (2) equal the system's own numbers (ERROR_FILE_NOT_FOUND is 2) and
    // pass through the default. 0 needs its own case, since as a system error it would read as
    // success.
    switch (static_cast<int>(reinterpret_cast<std::intptr_t>(result))) {
    case 0:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SE_ERR_SHARE:
        return ERROR_SHARING_VIOLATION;
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
        return ERROR_NO_ASSOCIATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
        return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND:
        return ERROR_DLL_NOT_FOUND;
    default:
        return static_cast<DWORD>(reinterpret_cast<std::intptr_t>(result));
    }
}

// The shell's "open" of `file` with `params`: "" once done, else the system's reason.
std::string ShellOpen(const std::string& file, const std::string& params) {
    // The shell may hand the file to extensions that want a single-threaded apartment.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // Both conversions come before the last error is cleared, so nothing they leave there can pass
    // for the shell's reason.
    const std::wstring wideFile = Wide(file);
    const std::wstring wideParams = Wide(params);
    ::SetLastError(ERROR_SUCCESS);
    // The shell takes the active window, the launcher's, as the owner of what it shows.
    const HINSTANCE result =
        ::ShellExecuteW(::GetActiveWindow(), L"open", wideFile.c_str(),
                        wideParams.empty() ? nullptr : wideParams.c_str(), nullptr, SW_SHOW);
    // The result is no real handle: values above 32 mean success, the others are error codes.
    const bool opened = reinterpret_cast<std::intptr_t>(result) > 32;
    // Read before CoUninitialize, which may change the thread's last error.
    const DWORD error = opened ? ERROR_SUCCESS : ShellError(result);
    // S_FALSE, for a thread already initialised, counts as success and needs its own
    // CoUninitialize. When the thread has another apartment model the call fails, and there is
    // nothing to undo.
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return opened ? "" : "konnte nicht geöffnet werden: " + SystemErrorText(error);
}

// Quotes each argument on its own and separates them by one space. An empty list gives an empty
// string, for which ShellOpen passes a null parameter pointer.
std::string Joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty())
            line += ' ';
        line += QuoteArgument(arg);
    }
    return line;
}

} // namespace

// Only success or failure comes out of here; the reason in ShellOpen's text is dropped, while Open
// returns it.
bool ShellStarter::Start(const StartPlan& plan) {
    // A plan's folder is never the launcher's concern on Windows: the shell is given none.
    return ShellOpen(plan.program, Joined(plan.args)).empty();
}

std::string ShellStarter::Find(const std::string& name) {
    const std::wstring wide = Wide(name);
    std::wstring found(MAX_PATH, L'\0');
    for (;;) {
        // On success the length excludes the NUL; when the buffer is too small it is the size
        // needed, including the NUL. A path of 300 characters first gives 301, the buffer grows to
        // 301, and the second round returns 300, which is less than 301.
        const DWORD length = ::SearchPathW(nullptr, wide.c_str(), L".exe",
                                           static_cast<DWORD>(found.size()), found.data(), nullptr);
        if (length == 0)
            return {};
        if (length < found.size()) {
            found.resize(length);
            return Utf8(found);
        }
        found.resize(length);
    }
}

std::string ShellStarter::Open(const std::string& file, const std::string& params) {
    return ShellOpen(file, params);
}

void ShellStarter::NotStarted(const std::string& text) {
    m_notifier.Notify("Start fehlgeschlagen", text);
}

// Blocks until the user closes the box. MessageBoxW returns 0 only when it could not show one.
bool MessageNotifier::Notify(const std::string& summary, const std::string& body) {
    return ::MessageBoxW(nullptr, Wide(body).c_str(), Wide(summary).c_str(),
                         MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST) != 0;
}

// Wraps to 0 after about 49.7 days, so a span must be an unsigned 32-bit difference, which
// survives one wrap: 5 - 0xFFFFFFFB is 10.
std::uint32_t WindowsClock::Tick() {
    return ::GetTickCount();
}

Clock::Moment WindowsClock::Now() {
    return std::chrono::steady_clock::now();
}

void WindowsClock::SleepUntil(Moment moment) {
    // Sleep counts in the system's ticks and may wake a little early: until the moment is
    // there.
    for (Moment now = Now(); now < moment; now = Now())
        ::Sleep(
            static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(moment - now).count()));
}

// Handlers of waiting events run inside this call, so the caller's state may have changed when it
// returns.
void WindowsClock::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Keep serving input without spinning a core at full load: the shortest sleep there is,
    // about one tick of the system's clock.
    ::Sleep(1);
}

std::string WindowsMachine::UserName() {
    return GetLogonUserName();
}

std::string WindowsMachine::HostName() {
    return GetMachineName();
}

std::string WindowsMachine::ProgramFile() {
    return RunningProgramFile();
}

std::string WindowsMachine::ClientSystemDir() {
    return tavorin::ClientSystemDir();
}

VersionTexts WindowsMachine::ProgramVersion() {
    const std::wstring file = Wide(RunningProgramFile());
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::string block(size, '\0');
    if (size == 0 || !::GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return {};
    // The layout of one entry in the Translation array. The pointer set below leads into `block`,
    // which must therefore outlive each use of it.
    struct Language {
        WORD language;
        WORD codePage;
    };
    Language* languages = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&languages), &length) ||
        length < sizeof(Language))
        return {};
    const auto text = [&](const wchar_t* name) {
        // The longest path takes 16 characters of prefix, 8 hex digits, a backslash and the 15 of
        // FileDescription: 40, or 41 with the NUL. Language 0x0407 with code page 0x04b0 gives
        // "040704b0".
        wchar_t path[64];
        std::swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\%ls", languages->language,
                      languages->codePage, name);
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (!::VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &chars) ||
            !value)
            return std::string();
        return Utf8(value); // ends in its NUL, as the resource holds it
    };
    return {text(L"FileVersion"), text(L"FileDescription"), text(L"LegalCopyright")};
}

std::string GetLogonUserName() {
    wchar_t name[UNLEN + 1];
    DWORD n = UNLEN + 1;
    // A count of 0 is refused because n - 1 below would wrap round.
    if (!::GetUserNameW(name, &n) || n == 0)
        return {};
    return Utf8({name, n - 1}); // counted with its NUL
}

std::string GetMachineName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &n))
        return {};
    // Unlike GetUserNameW, this call counts without the NUL on success.
    return Utf8({name, n});
}

std::string RunningProgramFile() {
    // Long paths need more than MAX_PATH: grown until the name fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring path(size, L'\0');
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), size);
        if (n == 0)
            return {};
        // A name that was cut off returns the full buffer size, so only a smaller count is a whole
        // path.
        if (n < size)
            return Utf8({path.data(), n});
    }
    return {};
}

std::vector<std::string> ProgramArguments() {
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> utf8;
    // Starts at 1 to leave out the program's name. The strings share one block with the array, so
    // they are converted before it is freed; a failed parse gives an empty list.
    for (int i = 1; args && i < count; ++i)
        utf8.push_back(Utf8(args[i]));
    ::LocalFree(args);
    return utf8;
}

std::string EnvironmentValue(const std::string& name) {
    const std::wstring wide = Wide(name);
    // This size includes the NUL, the count of the second call does not: "C:\Windows" gives 11,
    // then 10.
    const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    // Should the variable have grown between the two calls, n is the new size needed and the value
    // comes back empty.
    value.resize(n < size ? n : 0);
    return Utf8(value);
}

std::string ClientSystemDir() {
    return EnvironmentValue("windir") + "\\system32";
}

std::unique_ptr<ClientProcess> ShellClients::Start(const StartPlan& plan, Secret input) {
    // Done first, so that it also happens when the start fails and the throw leaves the function.
    input.Wipe(); // mstsc asks for the password itself
    if (const std::string why = ShellOpen(plan.program, Joined(plan.args)); !why.empty())
        throw Error("'" + plan.program + "' " + why);
    // The shell gives no process to watch: mstsc is on its own from here.
    class HandedOver : public ClientProcess {
    public:
        std::uint32_t Pid() const override { return 0; }
        // An exit is never reported, so a caller that polls for one must not wait on it.
        std::optional<int> Ended() override { return std::nullopt; }
        std::string Output() override { return {}; }
    };
    return std::make_unique<HandedOver>();
}

std::optional<ServerCertificate> MstscLogon::Fetch(const HostPort&) {
    throw Error("Das Zertifikat des Servers prüft unter Windows der Remotedesktop-Client");
}

bool MstscLogon::Available(std::string& why) {
    why = "Unter Windows speichert der Remotedesktop-Client die Kennwörter selbst, in der "
          "Anmeldeinformationsverwaltung der Systemsteuerung.";
    return false;
}

} // namespace tavorin
