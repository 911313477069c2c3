#pragma once
// Stand-ins for the system interfaces: they record what was asked and answer from a script.
#include "instance/WindowList.h"
#include "rdp/ClientLogon.h"
#include "tools/System.h"
#include "update/Update.h"
#include "update/VersionInfo.h"

#include "tools/Error.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavorin::test {

// Records every file opened, every start and every failure told to the user; starts nothing.
// `succeed` says what Start answers; every program is found in /usr/bin but those named in
// `missing`. A file opens as the program opens it where the system's "open" takes no
// parameters, so it yields the plan that it starts.
class RecordingStarter : public ProgramStarter {
public:
    struct Opened {
        std::string file;
        std::string params;
        bool operator==(const Opened&) const = default;
    };
    bool Start(const StartPlan& plan) override {
        started.push_back(plan);
        return succeed;
    }
    std::string Find(const std::string& name) override {
        return std::count(missing.begin(), missing.end(), name) ? "" : "/usr/bin/" + name;
    }
    std::string Open(const std::string& file, const std::string& params) override {
        opened.push_back({file, params});
        return ProgramStarter::Open(file, params);
    }
    void NotStarted(const std::string& text) override { notStarted.push_back(text); }
    std::vector<Opened> opened;
    std::vector<StartPlan> started;
    std::vector<std::string> notStarted;
    bool succeed = true;
    std::vector<std::string> missing;
};

// Records the notifications; `service` says whether a notification service takes them.
class RecordingNotifier : public Notifier {
public:
    bool Notify(const std::string& summary, const std::string& body) override {
        shown.push_back(summary + ": " + body);
        return service;
    }
    std::vector<std::string> shown;
    bool service = true;
};

// A clock that moves only when asked: each ProcessMessages advances it by `step`, SleepUntil
// to the moment slept to (each pause noted in `slept`). `onProcess` runs in every ProcessMessages,
// for tests that look between steps.
class FakeClock : public Clock {
public:
    std::uint32_t Tick() override { return now; }
    Moment Now() override { return Moment(std::chrono::milliseconds(now)); }
    void SleepUntil(Moment moment) override {
        const auto until = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch())
                .count());
        if (until > now) {
            slept.push_back(until - now);
            now = until;
        }
    }
    void ProcessMessages() override {
        ++processed;
        if (onProcess)
            onProcess();
        now += step;
    }
    std::uint32_t now = 1000;
    std::uint32_t step = 1;
    int processed = 0;
    std::vector<std::uint32_t> slept;
    std::function<void()> onProcess;
};

// Dialogs answered from a script. Every dialog shown is recorded; a question that the script
// does not answer fails the test through an exception (it would hang a real program).
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        // "error", "message", "information", "confirm", "input", "directory", "logon",
        // "certificate" (text: the host, with " geändert von " and the fingerprint trusted
        // before when changed)
        std::string kind;
        std::string caption;
        std::string text; // the prompt for "input"; the caption for "directory"
        bool operator==(const Shown&) const = default;
    };
    // One scripted answer: `ok` is OK/Ja, `value` the text entered or the folder chosen. For
    // the logon dialog `value` is the user name ("" keeps what it showed; a kept account's
    // name fills its domain and password, as picking it does), `password` and `remember` what
    // was entered (nullopt keeps what it showed); for the certificate `trust` (`ok` false:
    // Cancel).
    struct Answer {
        bool ok = true;
        std::string value{};
        std::optional<std::string> password{};
        std::optional<bool> remember{};
        CertificateTrust trust = CertificateTrust::ThisTime;
    };
    // What a logon dialog showed: its fields, the tick and the kept accounts offered.
    struct Logon {
        std::string host, userName, domain;
        bool rememberAvailable = false;
        std::string problem{};
        bool remember = false;
        std::string password{};
        std::vector<std::string> saved{};
        bool operator==(const Logon&) const = default;
    };

    void ErrorBox(const std::string& caption, const std::string& text) override {
        shown.push_back({"error", caption, text});
    }
    void MessageBox(const std::string& caption, const std::string& text) override {
        shown.push_back({"message", caption, text});
    }
    void Information(const std::string& text) override {
        shown.push_back({"information", "Information", text});
    }
    bool Confirm(const std::string& text) override {
        shown.push_back({"confirm", "", text});
        return Next().ok;
    }
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override {
        shown.push_back({"input", caption, prompt});
        inputs.push_back(value);
        const Answer a = Next();
        if (a.ok)
            value = a.value;
        return a.ok;
    }
    bool SelectDirectory(const std::string& caption, std::string& directory) override {
        shown.push_back({"directory", caption, caption});
        const Answer a = Next();
        if (a.ok)
            directory = a.value;
        return a.ok;
    }

    bool AskLogon(const std::string& caption, LogonRequest& request) override {
        shown.push_back({"logon", caption, request.host});
        Logon seen{request.host,
                   request.userName,
                   request.domain,
                   request.rememberAvailable,
                   request.problem,
                   request.remember,
                   std::string(request.password.View())};
        for (const StoredLogon& s : request.saved)
            seen.saved.push_back(s.key.userName);
        logons.push_back(seen);
        const Answer a = Next();
        if (a.ok) {
            if (!a.value.empty() && a.value != request.userName) {
                request.userName = a.value;
                request.password.Wipe();
                for (const StoredLogon& s : request.saved)
                    if (s.key.userName == a.value) {
                        request.domain = s.key.domain;
                        request.password = Secret(s.password.View());
                        break;
                    }
            }
            if (a.password)
                request.password = Secret(*a.password);
            request.remember = a.remember.value_or(request.remember) && request.rememberAvailable;
        }
        return a.ok;
    }
    CertificateTrust AskCertificate(const std::string& caption, const std::string& host,
                                    const ServerCertificate& certificate,
                                    const std::optional<std::string>& trustedBefore) override {
        shown.push_back({"certificate", caption,
                         host + (trustedBefore ? " geändert von " + *trustedBefore : "")});
        certificates.push_back(certificate);
        const Answer a = Next();
        return a.ok ? a.trust : CertificateTrust::Cancel;
    }

    std::vector<Shown> shown;
    std::vector<Logon> logons;
    std::vector<ServerCertificate> certificates;
    std::vector<std::string> inputs; // the text each input dialog started with
    std::deque<Answer> answers;

private:
    Answer Next() {
        if (answers.empty())
            throw std::logic_error("a dialog asked a question the test did not script");
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The settings store in memory: `text` is what the file would hold (nullopt: no file yet).
// `failReads` and `failWrites` make reading or replacing fail as a broken file system would.
class MemoryStore : public SettingsStore {
public:
    std::string Name() const override {
        return kind == Kind::File ? "/speicher/Tavorin.reg"
                                  : "HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin";
    }
    Kind StoreKind() const override { return kind; }
    std::optional<std::string> Read() override {
        if (failReads)
            throw Failure("nicht lesbar: Keine Berechtigung");
        return text;
    }
    void Update(const std::function<std::string(std::optional<std::string>)>& change) override {
        if (failWrites)
            throw Failure("nicht ersetzbar: Keine Berechtigung");
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        std::string next = change(Read());
        text = std::move(next);
        ++updates;
    }
    std::optional<std::string> text;
    Kind kind = Kind::File;
    bool failReads = false;
    bool failWrites = false;
    int updates = 0;
    // Another launcher's write, just before the next update takes the lock; run once.
    std::function<void()> meanwhile;
};

// A display with the windows and program files the test sets. Presenting the instance adds
// `ownWindow` to the list until the main window is shown; `lockHeld` says whether another
// instance holds the session lock.
class FakeWindowList : public WindowList {
public:
    std::vector<WindowFacts> TopLevelWindows() override {
        ++listed;
        if (onList)
            onList();
        std::vector<WindowFacts> all = windows;
        if (presenting)
            all.push_back(ownWindow);
        return all;
    }
    std::string ProgramFile(std::uint32_t pid) override {
        ++lookups;
        const auto it = files.find(pid);
        return it == files.end() ? std::string() : it->second;
    }
    std::string OwnProgramFile() override { return files[ownWindow.processId]; }
    void PresentInstance() override { presenting = true; }
    void MainWindowShown() override {
        presenting = false;
        mainWindowShown = true;
    }
    void WithdrawInstance() override {
        presenting = false;
        withdrawn = true;
    }
    bool ClaimSessionLock(const std::string& name) override {
        claimed.push_back(name);
        return !lockHeld;
    }
    void Activate(std::uint32_t wnd, std::uint32_t userTime) override {
        activated.push_back({wnd, userTime});
    }

    std::vector<WindowFacts> windows;
    std::map<std::uint32_t, std::string> files;
    WindowFacts ownWindow{.wnd = 1, .visible = true, .processId = 1};
    bool lockHeld = false;
    bool presenting = false;
    bool mainWindowShown = false;
    bool withdrawn = false;
    int listed = 0;
    int lookups = 0;
    std::vector<std::string> claimed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> activated; // window, user time
    std::function<void()> onList;                                   // runs as the list is taken
};

// A machine with names and places of its own, so that no test sees the one it runs on.
class FakeMachine : public Machine {
public:
    std::string UserName() override { return user; }
    std::string HostName() override { return host; }
    std::string ProgramFile() override { return programFile; }
    std::string ClientSystemDir() override { return clientDir; }
    VersionTexts ProgramVersion() override { return ProgramVersionTexts(); }
    std::string user = "testnutzer";
    std::string host = "testrechner";
    std::string programFile = "/opt/tavorin/tavorin";
    std::string clientDir = "/opt/freerdp/bin";
};

// The update's file system: the files that exist, with their ages (-1 for none given), and
// the copies asked for. `onCopy` runs for each copy that succeeds, for tests that need the
// copy's effect on the disk.
class FakeUpdateFiles : public UpdateFiles {
public:
    bool FileExists(const std::string& path) override { return ages.contains(path); }
    std::int64_t FileAge(const std::string& path) override {
        const auto it = ages.find(path);
        return it == ages.end() ? -1 : it->second;
    }
    std::optional<CopyFailure> ReplaceWithCopy(const std::string& source,
                                               const std::string& target) override {
        copies.emplace_back(source, target);
        if (!copySucceeds)
            return CopyFailure{target, EACCES, {}};
        ages[target] = FileAge(source);
        if (onCopy)
            onCopy(source, target);
        return std::nullopt;
    }
    std::map<std::string, std::int64_t> ages;
    std::vector<std::pair<std::string, std::string>> copies;
    bool copySucceeds = true;
    std::function<void(const std::string& source, const std::string& target)> onCopy;
};

// Every server answers with `certificate` (nullopt: no TLS), or fails with `failure`. When
// set, `waiting` runs inside each fetch as its wait for the server (a test's event loop, say);
// a Cancel meanwhile runs `onCancel`, and the fetch then gives up.
class FakeCertificateProbe : public CertificateProbe {
public:
    std::optional<ServerCertificate> Fetch(const HostPort& host) override {
        asked.push_back(TrustKey(host));
        m_fetching = true;
        m_cancelled = false;
        if (waiting)
            waiting();
        m_fetching = false;
        if (m_cancelled)
            throw SilentAbort();
        if (!failure.empty())
            throw Error(failure);
        return certificate;
    }
    void Cancel() override {
        if (!m_fetching)
            return;
        m_cancelled = true;
        ++cancels;
        if (onCancel)
            onCancel();
    }
    std::optional<ServerCertificate> certificate = ServerCertificate{
        "CN=srv01", "CN=Firmen-CA", "01.01.2026 00:00", "01.01.2027 00:00", "aa:bb:cc"};
    std::string failure;
    std::vector<std::string> asked;
    std::function<void()> waiting;
    std::function<void()> onCancel;
    int cancels = 0;

private:
    bool m_fetching = false;
    bool m_cancelled = false;
};

// A keyring in memory, `kept` oldest first; `available` false is a desktop without a Secret
// Service.
class FakeKeyring : public Keyring {
public:
    bool Available(std::string& why) override {
        if (!available)
            why = "kein Schlüsselbund";
        return available;
    }
    std::vector<StoredLogon> Find(const LogonKey& account) override {
        std::vector<StoredLogon> found;
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            const auto& [k, v] = *it;
            if (k.host == account.host && (account.domain.empty() || k.domain == account.domain) &&
                (account.userName.empty() || k.userName == account.userName))
                found.push_back({k, Secret(v)});
        }
        return found;
    }
    bool Store(const LogonKey& key, const Secret& password) override {
        Remove(key);
        kept.emplace_back(key, std::string(password.View()));
        return true;
    }
    void Remove(const LogonKey& key) override {
        std::erase_if(kept, [&](const auto& entry) { return entry.first == key; });
    }
    int Count() override { return static_cast<int>(kept.size()); }
    int RemoveAll() override {
        const int n = static_cast<int>(kept.size());
        kept.clear();
        return n;
    }
    bool available = true;
    std::vector<std::pair<LogonKey, std::string>> kept;
};

// Clients that end as the test says: each start takes the next of `ends` (nullopt: it keeps
// running, and its session window shows when `windows` lists it).
class FakeClientLauncher : public ClientLauncher {
public:
    struct Run {
        StartPlan plan;
        std::string input;
    };
    struct End {
        int status = 0;
        std::string output;
    };
    class Process : public ClientProcess {
    public:
        Process(std::uint32_t pid, std::optional<End> end) : m_pid(pid), m_end(std::move(end)) {}
        std::uint32_t Pid() const override { return m_pid; }
        std::optional<int> Ended() override {
            return m_end ? std::optional<int>(m_end->status) : std::nullopt;
        }
        std::string Output() override { return m_end ? m_end->output : std::string(); }

    private:
        std::uint32_t m_pid;
        std::optional<End> m_end;
    };
    std::unique_ptr<ClientProcess> Start(const StartPlan& plan, Secret input) override {
        if (!failure.empty())
            throw Error(failure);
        runs.push_back({plan, std::string(input.View())});
        std::optional<End> end;
        if (!ends.empty()) {
            end = ends.front();
            ends.pop_front();
        }
        const auto pid = static_cast<std::uint32_t>(4000 + runs.size());
        if (!end && showIn)
            showIn->windows.push_back({.wnd = pid, .visible = true, .processId = pid});
        return std::make_unique<Process>(pid, end);
    }
    // Where a client that keeps running shows its session window at once (null: nowhere).
    FakeWindowList* showIn = nullptr;
    std::vector<Run> runs;
    std::deque<std::optional<End>> ends;
    std::string failure;
};

} // namespace tavorin::test
