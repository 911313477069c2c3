#pragma once
// What the program asks of the operating system and of the person in front of it, each behind
// a small interface. `main` builds the real ones (the platform's tools/LinuxSystem.h, the
// window's QtDialogs.h) and hands them to the window as one set (the window's System.h); tests
// hand in fakes (tests/support/Fakes.h).
#include "tools/Secret.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavorin {

// A program to start: what, with which arguments, in which folder ("" is the launcher's own).
struct StartPlan {
    std::string program;
    std::vector<std::string> args;
    std::string workingDir{};
    bool operator==(const StartPlan&) const = default;
};

// Starts programs detached: the launcher never waits for them.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // False when the program could not be started.
    virtual bool Start(const StartPlan& plan) = 0;
    // The program a bare name starts, looked for where Start looks for it; "" when there is none.
    virtual std::string Find(const std::string& name) = 0;
    // Opens `file` with the parameter string `params` as the desktop's "open" does: a program
    // starts with them, a document, folder or web address opens. "" once done, else why not
    // (German, said after the file's name). Where the system's own "open" takes no parameters,
    // the program decides itself (PlanOpen in tools/Shell.h) and starts what it planned.
    virtual std::string Open(const std::string& file, const std::string& params);
    // Tells the user that a start failed; `text` (German, UTF-8) names what and why. The
    // launcher has often closed its window by then, so this is the only place it shows.
    virtual void NotStarted(const std::string& text) = 0;
};

// Desktop notifications: what a person must learn when no window of the program shows it.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `summary` and `body` (UTF-8) and returns once the desktop has taken them, so that
    // the program may end right after; false when no notification service took them.
    virtual bool Notify(const std::string& summary, const std::string& body) = 0;
};

// Time as the program sees it.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from a monotonic clock, wrapping at 2^32 like the Windows tick count.
    virtual std::uint32_t Tick() = 0;
    // The present moment, and blocking until one (at once when it has passed) with no events
    // handled meanwhile: for a pause that counts from an earlier moment, to the microsecond.
    using Moment = std::chrono::steady_clock::time_point;
    virtual Moment Now() = 0;
    virtual void SleepUntil(Moment moment) = 0;
    // Handles the events that are waiting, then returns.
    virtual void ProcessMessages() = 0;
};

// The account a password is kept for.
struct LogonKey {
    std::string host;
    std::string domain;
    std::string userName;
    bool operator==(const LogonKey&) const = default;
};

// A password kept for an account.
struct StoredLogon {
    LogonKey key;
    Secret password;
};

// What the logon dialog shows and gives back: the fields and the tick as shown, and as the
// person left them on OK. `problem` is said above the fields (why it asks again); the tick is
// offered only when `rememberAvailable`, else `rememberNote` says why not. `saved` are the
// accounts kept for the host, newest first: the user name offers them to pick, and picking one
// (or typing its name) fills its domain and password.
struct LogonRequest {
    std::string host;
    std::string userName;
    std::string domain;
    Secret password;
    bool remember = false;
    bool rememberAvailable = false;
    std::string rememberNote{};
    std::string problem{};
    std::vector<StoredLogon> saved{};
};

// A server's certificate as the person sees it. `sha256` is lower-case hex in pairs joined by
// ":"; the dates are local time, "dd.MM.yyyy HH:mm".
struct ServerCertificate {
    std::string subject;
    std::string issuer;
    std::string validFrom;
    std::string validTo;
    std::string sha256;
    bool operator==(const ServerCertificate&) const = default;
};

enum class CertificateTrust { Always, ThisTime, Cancel };

// Everything a person has to read or answer. Texts are UTF-8.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Error icon, one OK button.
    virtual void ErrorBox(const std::string& caption, const std::string& text) = 0;
    // Plain message box with one OK button.
    virtual void MessageBox(const std::string& caption, const std::string& text) = 0;
    // Information icon, caption "Information", one OK button.
    virtual void Information(const std::string& text) = 0;
    // Confirmation with the buttons Ja and Nein, captioned with the application title; true for
    // Ja.
    virtual bool Confirm(const std::string& text) = 0;
    // One prompt and one edit field that starts with `value`; true and the edited text on OK,
    // false and `value` unchanged on Cancel.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;
    // Folder browser with `caption` above it; true and the chosen folder, false on Cancel.
    virtual bool SelectDirectory(const std::string& caption, std::string& directory) = 0;
    // User name, domain, masked password and the remember tick for a session to
    // `request.host`; true on OK with the fields as entered, false on Cancel.
    virtual bool AskLogon(const std::string& caption, LogonRequest& request) = 0;
    // The server certificate of `host` with its facts. `trustedBefore` is the fingerprint
    // trusted before when the server now shows another certificate: a warning then shows both.
    virtual CertificateTrust AskCertificate(const std::string& caption, const std::string& host,
                                            const ServerCertificate& certificate,
                                            const std::optional<std::string>& trustedBefore) = 0;
};

// Where the store's text lives: the per-user file (settings/FileStore.h), the registry of the
// current user on Windows (win32/RegistryStore.h), or memory in tests.
class SettingsStore {
public:
    // Reading or replacing failed; the text says why, in German.
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~SettingsStore() = default;
    // Names the store in messages: the file's path, or the registry key's full path.
    virtual std::string Name() const = 0;
    // What the store is, for the messages that name it.
    enum class Kind { File, RegistryKey };
    virtual Kind StoreKind() const { return Kind::File; }
    // The current text; nullopt when there is no store yet.
    virtual std::optional<std::string> Read() = 0;
    // One writer at a time, across processes: hands the text current at that moment to
    // `change`, to keep, and replaces the store with what it returns, all at once. When
    // `change` or the replacement throws, the store stays as it was.
    virtual void
    Update(const std::function<std::string(std::optional<std::string> current)>& change) = 0;

    // Tells standard error what is wrong with the store; said once, not at every access of a
    // start and a close.
    void Complain(const std::string& why) {
        if (why == m_complaint)
            return;
        std::fprintf(stderr, "tavorin: %s: %s\n", Name().c_str(), why.c_str());
        m_complaint = why;
    }

private:
    std::string m_complaint;
};

// The program's version, description and copyright line, as the version dialog shows them.
struct VersionTexts {
    std::string fileVersion;
    std::string description;
    std::string copyright;
};

// The names and places of this machine and this run, as the window shows and uses them.
class Machine {
public:
    virtual ~Machine() = default;
    // Login name of the effective user ("" when the system cannot tell).
    virtual std::string UserName() = 0;
    // Short host name, without any domain part ("" when the system cannot tell).
    virtual std::string HostName() = 0;
    // The full path of the running program's file ("" when the system cannot tell).
    virtual std::string ProgramFile() = 0;
    // The remote desktop client's system directory, without a trailing "/".
    virtual std::string ClientSystemDir() = 0;
    // The running program's version: compiled in (update/VersionInfo.h), or on Windows read
    // from the program file's version resource.
    virtual VersionTexts ProgramVersion() = 0;
};

// Returns once `ms` milliseconds have passed by the clock, handling events meanwhile. The
// elapsed time is an unsigned 32-bit difference, so a wrap of the tick counter does not
// lengthen the wait.
void Delay(Clock& clock, std::uint32_t ms);

} // namespace tavorin
