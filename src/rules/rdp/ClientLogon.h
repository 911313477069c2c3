#pragma once
// How a session's logon reaches the client without a terminal: the server certificate the
// person accepted, the password on the client's standard input, and what the client's end
// means when no session came up. Plain text work; the system side is behind the interfaces
// below (rdp/SessionStart.h has the real ones).
#include "tools/Secret.h"
#include "tools/System.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

// The host part and the port of "name", "name:port" or "[v6]:port" (3389 without a port).
struct HostPort {
    std::string name;
    std::uint16_t port = 3389;
};
// nullopt for a port that is no number from 1 to 65535.
std::optional<HostPort> SplitHostPort(const std::string& host);
// How certificates are filed: lower-case name, ":" and the port ("srv01:3389").
std::string TrustKey(const HostPort& host);

// The trusted fingerprint of `key` in the trust file's text (nullopt: none yet).
std::optional<std::string> TrustedFingerprint(const std::optional<std::string>& text,
                                              const std::string& key);
// The text with `key` trusting `sha256`, every other line kept.
std::string WithTrustedFingerprint(const std::optional<std::string>& text, const std::string& key,
                                   const std::string& sha256);

// The client option that pins exactly the certificate the person accepted; without one (a
// server that offers no TLS) the client must refuse whatever it is shown.
std::string CertificateOption(const std::optional<ServerCertificate>& accepted);
// Makes the client read the password from its standard input before it connects.
inline constexpr const char* kPasswordFromStdin = "/from-stdin:force";

// What the client reads on its standard input: the password and a line end. The client asks
// for the password alone, as the user name is always in the connection file.
Secret ClientInput(const Secret& password);

// Why the client cannot take `password` as it is (German), "" when it can. The client reads
// one line of at most 511 bytes, and its logon carries at most 255 UTF-16 characters: longer
// ones arrive cut and fail as a wrong password.
std::string PasswordProblem(const Secret& password);
inline constexpr size_t kMaxPasswordChars = 255;
inline constexpr size_t kMaxPasswordBytes = 511;

// Why a client ended before its session showed, for the person.
struct ClientEnd {
    bool wrongLogon = false; // the server refused the user name or password: ask again
    std::string message;     // German, for a message box
};
// From the client's exit status (a signal as 128 + its number) and its output. `host` names
// the server in the message.
ClientEnd JudgeClientEnd(int status, const std::string& output, const std::string& host);

// ---------------------------------------------------------------------------------------------
// The system side of a session's logon.

// Fetches a server's certificate the way the client will meet it. A fetch waits in an event
// loop of its own, so the window is drawn and answers meanwhile.
class CertificateProbe {
public:
    // One deadline for the whole fetch: name lookup, connection, the server's confirm and the
    // TLS handshake together, however slowly the server trickles its answer.
    static constexpr int kDeadlineMs = 10000;

    virtual ~CertificateProbe() = default;
    // The certificate of `host`; nullopt when the server offers no TLS. Raises Error with a
    // German text when the server cannot be reached, breaks off or has not answered by the
    // deadline, and SilentAbort when Cancel (or the end of the program) ended it.
    virtual std::optional<ServerCertificate> Fetch(const HostPort& host) = 0;
    // Gives up a running Fetch at once; called from the event loop that Fetch waits in.
    // Nothing happens when no fetch runs.
    virtual void Cancel() = 0;
};

// The desktop's keyring.
class Keyring {
public:
    virtual ~Keyring() = default;
    // True when passwords can be kept; else `why` says why not (German).
    virtual bool Available(std::string& why) = 0;
    // The passwords kept for `account`'s host, newest first; an empty domain or user name in
    // `account` matches any.
    virtual std::vector<StoredLogon> Find(const LogonKey& account) = 0;
    // False when the keyring refused.
    virtual bool Store(const LogonKey& key, const Secret& password) = 0;
    virtual void Remove(const LogonKey& key) = 0;
    // How many passwords Tavorin keeps.
    virtual int Count() = 0;
    // Removes every password Tavorin kept; how many there were (0 when the keyring refused).
    virtual int RemoveAll() = 0;
};

// A started client.
class ClientProcess {
public:
    virtual ~ClientProcess() = default;
    virtual std::uint32_t Pid() const = 0;
    // The exit status once it has ended (a signal as 128 + its number), else nullopt.
    virtual std::optional<int> Ended() = 0;
    // What it wrote to its standard output and error so far (the last part of it).
    virtual std::string Output() = 0;
};

// Starts the client with `input` on a pipe that is its standard input, closed after it; the
// input is wiped once handed over. Raises Error (German) when the client cannot be started.
class ClientLauncher {
public:
    virtual ~ClientLauncher() = default;
    virtual std::unique_ptr<ClientProcess> Start(const StartPlan& plan, Secret input) = 0;
};

} // namespace tavorin
