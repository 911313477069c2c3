#pragma once
// A remote desktop session handed to the client: the connection file written where only the
// user can read it, and the client started on it. Also the ping of the host box.
#include "instance/WindowList.h"
#include "rdp/ClientLogon.h"
#include "rdp/DisplaySizes.h"
#include "rdp/SessionOptions.h"
#include "tools/PosixFile.h"
#include "tools/System.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavorin {

// What the window gathers for one session start.
struct SessionRequest {
    std::string options;          // the option string
    int sizeRow = -1;             // the size box's selected row, -1 for none
    std::int32_t screenWidth = 0; // the primary screen
    std::int32_t screenHeight = 0;
    std::int32_t fitWidth = 0; // Window-Fit corrections
    std::int32_t fitHeight = 0;
    std::string userLogon; // "" for not set
    std::string adminLogon;
    std::string what{};          // who asked, for the message when the client cannot be started
    std::string currentUser;     // the login name, for the user logon's default
    std::string clientSystemDir; // Machine::ClientSystemDir
};

// What a session start asks of the system and the person.
struct RdpServices {
    UserDialogs& dialogs;
    CertificateProbe& certificates;
    SettingsStore& trust; // the trusted certificates, one "host:port fingerprint" a line
    Keyring& keyring;
    ClientLauncher& clients;
    WindowList& windows;
    Clock& clock;
};

// One session from the option string to the client's first window. The client is told
// nothing on a terminal: the certificate the person accepted is pinned in the connection file,
// the password goes through a pipe on its standard input and is wiped once handed over.
class RdpSession {
public:
    // How long the client may take to show its session or end.
    static constexpr std::uint32_t kWaitMs = 60000;

    enum class State {
        Starting, // neither a session window nor an end yet
        Shown,    // the client's window is on the screen
        Ended,    // the client ended first: Why() says why
        GaveUp,   // still nothing after kWaitMs; the client is left running
    };

    // `caption` for every dialog (the application title).
    RdpSession(RdpServices services, std::string caption);

    // Parses the option string (its conversion error comes before anything else), checks the
    // server certificate with the person, asks for the logon (or takes the kept password of
    // the entry's account, or of the host's one account when the entry names none; another
    // account kept for the host is proposed in the dialog with its password),
    // writes the connection file, chooses the client (changing `mstscPath` for the rest of the
    // run) and starts it. False when the person cancelled: nothing was started. Errors are
    // raised with their German text (a server not reached, a file not written), and then no
    // client is started.
    bool Begin(const SessionRequest& request, std::string& mstscPath);

    // Looks once whether the session has shown or the client has ended.
    State Look();
    // Why the client ended (after Look gave Ended).
    ClientEnd Why();

    // After a wrong logon: forgets a kept password that failed, asks again with `problem`
    // said in the dialog and the tick as it was, and starts the client anew. False when the
    // person cancelled.
    bool Retry(const std::string& problem);

private:
    LogonRequest NewLogon(const std::string& userName, const std::string& domain);
    bool AskLogon(LogonRequest& logon);
    void StartClient(LogonRequest& logon);

    RdpServices m_sys;
    std::string m_caption;
    SessionOptions m_options;
    ScreenChoice m_screen;
    std::string* m_mstscPath = nullptr;
    std::string m_what;   // who asked, named when the client cannot be started
    std::string m_client; // chosen at the first start, once the file is written
    std::string m_clientSystemDir;
    std::string m_certificateOption;
    std::optional<LogonKey> m_kept; // the keyring's item behind the password in use
    LogonKey m_used;
    bool m_remember = false; // the tick of the last logon
    std::unique_ptr<ClientProcess> m_process;
    std::uint32_t m_startedAt = 0;
};

// Where the connection file goes: the user's private folder (RuntimeDirFromEnvironment).
using ConnectionFilePlace = RuntimeDir;

// Replaces "!.rdp" in the place's directory by `text`, mode 0600, and returns its path. The
// text goes to a new file beside it, is synced and renamed over it: a reader sees the old or
// the whole new text, and a symbolic link at that place is replaced, never followed. Raises
// "Ungültiger Dateiname" (no such directory), "Dateizugriff verweigert" or "E/A-Fehler <errno>".
std::string WriteConnectionFile(const ConnectionFilePlace& place, const std::string& text);

// What the user is told when ping is not installed.
inline constexpr const char* kPingMissing =
    "Ping ist nicht möglich: das Programm 'ping' ist nicht installiert. Es kommt mit dem Paket "
    "iputils-ping, das der Administrator installieren kann.";

// Opens the system terminal running ping on `host` (as the box holds it). Raises kPingMissing,
// and starts no terminal, when there is no ping to run.
void StartPing(ProgramStarter& starter, const std::string& host);

} // namespace tavorin
