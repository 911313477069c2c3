// Remote desktop sessions on Windows (rdp/SessionStart.h): the connection file in the user's
// temporary folder and mstsc started on it. mstsc asks for the password and judges the
// server's certificate itself, so no dialog of the launcher's comes before it, and the
// session is handed over once mstsc is started.
#include "rdp/SessionStart.h"

#include "rdp/ConnectionFile.h"
#include "tools/Error.h"
#include "tools/Path.h"
#include "tools/Shell.h"
#include "win32/Win32.h"
#include "win32/WindowsSystem.h"

#include <random>

namespace tavorin {

namespace {

[[noreturn]] void RaiseFileError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
        throw Error("Ungültiger Dateiname");
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        throw Error("Dateizugriff verweigert");
    default:
        throw Error("E/A-Fehler " + std::to_string(error));
    }
}

} // namespace

std::string WriteConnectionFile(const ConnectionFilePlace& place, const std::string& text) {
    // As the file is named: the folder's value and "\!.rdp", without a check of its own.
    const std::string path = place.dir + "\\" + kConnectionFileName;
    // A fresh name, created only when there is none: a file or link there is never opened.
    std::random_device entropy;
    std::wstring temp;
    Handle file;
    for (int attempt = 0; !file && attempt < 100; ++attempt) {
        temp = Wide(path + "." + std::to_string(entropy()));
        file.reset(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            if (::GetLastError() != ERROR_FILE_EXISTS)
                RaiseFileError(::GetLastError());
        }
    }
    if (!file)
        RaiseFileError(ERROR_FILE_EXISTS);
    DWORD error = ERROR_SUCCESS;
    DWORD written = 0;
    if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !::FlushFileBuffers(file.get()))
        error = ::GetLastError();
    file.reset();
    // The file that was there, or a link, is replaced, never written through.
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(temp.c_str(), Wide(path).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(temp.c_str());
        RaiseFileError(error);
    }
    return path;
}

RdpSession::RdpSession(RdpServices services, std::string caption)
    : m_sys(services), m_caption(std::move(caption)) {}

bool RdpSession::Begin(const SessionRequest& r, std::string& mstscPath) {
    m_options = ParseSessionOptions(r.options, {r.userLogon, r.adminLogon, r.currentUser});
    m_screen = ChooseScreen(r.sizeRow, m_options.standardClient, r.screenWidth, r.screenHeight,
                            r.fitWidth, r.fitHeight);
    m_what = r.what;
    const std::string path =
        WriteConnectionFile({EnvironmentValue("temp"), false},
                            ConnectionFileText(ConnectionFileLines(m_options, m_screen)));
    // Chosen only now: a file error leaves the client directory as it was.
    m_client = ChooseClient(mstscPath, m_options.standardClient, r.clientSystemDir);
    try {
        m_process = m_sys.clients.Start({m_client, {path}}, Secret());
    } catch (const Error& e) {
        throw Error(m_what.empty() ? std::string(e.what()) : m_what + ": " + e.what());
    }
    return true;
}

RdpSession::State RdpSession::Look() {
    return State::Shown;
}

ClientEnd RdpSession::Why() {
    return {};
}

bool RdpSession::Retry(const std::string&) {
    return false;
}

void StartPing(ProgramStarter& starter, const std::string& host) {
    RunWithParams(starter, "cmd", "/k ping " + host, "Ping");
}

} // namespace tavorin
