/*
 * Takes a remote desktop session from its option string to a running client, and opens a terminal
 * with ping. Begin settles the server certificate, then the logon, and hands over to StartClient,
 * which writes the connection file and starts the process. The caller then polls Look, asks Why
 * after an end, and may call Retry, which goes through NewLogon, AskLogon and StartClient again
 * with the options, screen and certificate option that Begin stored. m_kept links the password in
 * use to its keyring item, so that a failed one can be removed. Begin must therefore come before
 * Retry.
 */
#include "rdp/SessionStart.h"

#include "rdp/ClientLogon.h"
#include "rdp/ConnectionFile.h"
#include "rdp/DisplaySizes.h"
#include "rdp/QuickConnect.h"
#include "rdp/SessionOptions.h"
#include "tools/Error.h"
#include "tools/LinuxSystem.h"
#include "tools/PosixFile.h"
#include "tools/Shell.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace tavorin {

namespace {

// Errors without a case of their own keep their number: a full disk (ENOSPC) reads "E/A-Fehler 28"
// on Linux.
[[noreturn]] void RaiseFileError(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        throw Error("Ungültiger Dateiname");
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR: // a directory where the file goes
        throw Error("Dateizugriff verweigert");
    default:
        throw Error("E/A-Fehler " + std::to_string(err));
    }
}

} // namespace

// Both names are used relative to the one open directory, so the rename stays within it even if
// its path changes meanwhile. The new file keeps its mode 0600 through the rename.
std::string WriteConnectionFile(const ConnectionFilePlace& place, const std::string& text) {
    const Fd dir(OpenRuntimeDir(place));
    if (dir.get() < 0)
        RaiseFileError(errno);

    // A fresh name, created exclusively: an existing file or link there is never opened.
    std::random_device entropy;
    std::string temp;
    int fd = -1;
    // A name already taken gives EEXIST and another random number is tried, up to 100 times; a
    // different error ends the attempt at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = std::string(kConnectionFileName) + "." + std::to_string(entropy());
        fd = ::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && errno != EEXIST)
            RaiseFileError(errno);
    }
    if (fd < 0)
        RaiseFileError(EEXIST);
    Fd file(fd);
    // Holds the first error. errno cannot serve for that, since the close and the unlink that
    // follow may overwrite it.
    int err = 0;
    if (!WriteAll(file.get(), text) || ::fsync(file.get()) != 0)
        err = errno;
    // Close stands on the left so that it runs even after a failed write; its own error counts
    // only if there was none before.
    if (!file.Close() && err == 0)
        err = errno;
    if (err == 0 && ::renameat(dir.get(), temp.c_str(), dir.get(), kConnectionFileName) != 0)
        err = errno;
    // The temporary file is removed on failure, and the connection file from an earlier start
    // stays as it was.
    if (err != 0) {
        ::unlinkat(dir.get(), temp.c_str(), 0);
        RaiseFileError(err);
    }
    return place.dir + "/" + kConnectionFileName;
}

RdpSession::RdpSession(RdpServices services, std::string caption)
    : m_sys(services), m_caption(std::move(caption)) {}

bool RdpSession::Begin(const SessionRequest& r, std::string& mstscPath) {
    m_options = ParseSessionOptions(r.options, {r.userLogon, r.adminLogon, r.currentUser});
    m_screen = ChooseScreen(r.sizeRow, m_options.standardClient, r.screenWidth, r.screenHeight,
                            r.fitWidth, r.fitHeight);
    const std::optional<HostPort> host = SplitHostPort(m_options.host);
    if (!host)
        throw Error("'" + m_options.host + "' ist keine gültige Adresse (Rechner:Port)");

    // The certificate first: a server that cannot be reached needs no password.
    const std::optional<ServerCertificate> certificate = m_sys.certificates.Fetch(*host);
    if (certificate) {
        const std::string key = TrustKey(*host);
        const std::optional<std::string> trusted = TrustedFingerprint(m_sys.trust.Read(), key);
        // An empty optional differs from any fingerprint, so an unknown server is asked about just
        // like one whose certificate changed. The dialog gets `trusted` to tell the two apart.
        if (trusted != certificate->sha256) {
            switch (
                m_sys.dialogs.AskCertificate(m_caption, m_options.host, *certificate, trusted)) {
            case CertificateTrust::Cancel:
                return false;
            case CertificateTrust::Always:
                // The line is added to the text Update passes in, not to the one read before the
                // dialog, which may have been open for a long time.
                m_sys.trust.Update([&](const std::optional<std::string>& text) {
                    return WithTrustedFingerprint(text, key, certificate->sha256);
                });
                break;
            case CertificateTrust::ThisTime:
                break;
            }
        }
    }
    // Also set when no certificate came back, since each connection file needs the option.
    m_certificateOption = CertificateOption(certificate);

    LogonRequest logon = NewLogon(m_options.userName, m_options.domain);
    // The entry's own account kept, or the one account kept when the entry names none: a
    // saved logon, used as it is. Another kept account is the one proposed.
    auto kept = std::find_if(logon.saved.begin(), logon.saved.end(), [&](const StoredLogon& s) {
        // The domain is not compared here; Find has already narrowed the list if the entry names
        // one.
        return s.key.userName == m_options.userName;
    });
    // With no name in the entry, one kept account is used without asking. With two, "anna" and
    // "bert", the choice is not clear and the dialog opens.
    if (m_options.userName.empty() && logon.saved.size() == 1)
        kept = logon.saved.begin();
    if (kept != logon.saved.end()) {
        // Remembered so that Retry can delete this item if its password turns out wrong.
        m_kept = kept->key;
        m_remember = true;
        logon.userName = kept->key.userName;
        logon.domain = kept->key.domain;
        logon.password = std::move(kept->password);
        // Must come last, since `kept` points into this list.
        logon.saved.clear();
    } else {
        if (!logon.saved.empty()) {
            const StoredLogon& proposed = logon.saved.front();
            logon.userName = proposed.key.userName;
            logon.domain = proposed.key.domain;
            // Copied, not moved: AskLogon later compares the entered password with the one still
            // in the list.
            logon.password = Secret(proposed.password.View());
            logon.remember = true;
        }
        if (!AskLogon(logon))
            return false;
    }
    // StartClient reads these members, so they are set before it. The caller's string is held by
    // pointer and must still exist while a client has yet to be chosen.
    m_mstscPath = &mstscPath;
    m_what = r.what;
    m_clientSystemDir = r.clientSystemDir;
    StartClient(logon);
    return true;
}

// A logon of this session's host with the accounts kept for it (and the entry's domain).
LogonRequest RdpSession::NewLogon(const std::string& userName, const std::string& domain) {
    // The search leaves the user empty to get each account of the host. Without a keyring `saved`
    // stays empty and rememberNote holds the reason.
    LogonRequest logon;
    logon.host = m_options.host;
    logon.userName = userName;
    logon.domain = domain;
    logon.rememberAvailable = m_sys.keyring.Available(logon.rememberNote);
    if (logon.rememberAvailable)
        logon.saved = m_sys.keyring.Find({m_options.host, m_options.domain, ""});
    return logon;
}

// Shows the dialog until the password is usable, then brings the keyring in line with the tick. A
// cancel returns before m_kept, m_remember or the keyring are touched.
bool RdpSession::AskLogon(LogonRequest& logon) {
    if (!m_sys.dialogs.AskLogon(m_caption, logon))
        return false;
    // A password the client would cut is never handed over: it would fail as a wrong one.
    for (std::string problem = PasswordProblem(logon.password); !problem.empty();
         problem = PasswordProblem(logon.password)) {
        logon.password.Wipe();
        logon.problem = problem;
        if (!m_sys.dialogs.AskLogon(m_caption, logon))
            return false;
    }
    // Cleared first: if the tick is off or storing fails, no key of an earlier password is left
    // for Retry to delete.
    m_kept.reset();
    m_remember = logon.remember && logon.rememberAvailable;
    const LogonKey key{m_options.host, logon.domain, logon.userName};
    const auto saved = std::find_if(logon.saved.begin(), logon.saved.end(),
                                    [&](const StoredLogon& s) { return s.key == key; });
    if (m_remember) {
        // An unchanged password is not written again, but its key is still noted.
        if (saved != logon.saved.end() && saved->password.View() == logon.password.View())
            m_kept = key; // kept as it is
        else if (m_sys.keyring.Store(key, logon.password))
            m_kept = key;
    } else if (saved != logon.saved.end()) {
        m_sys.keyring.Remove(key); // the tick taken off a kept account
    }
    // The other accounts' passwords are not needed beyond this point.
    logon.saved.clear();
    return true;
}

void RdpSession::StartClient(LogonRequest& logon) {
    // Works on a copy, so m_options keeps the entry's own domain, by which NewLogon searches again
    // on a retry.
    SessionOptions options = m_options;
    options.userName = logon.userName;
    options.domain = logon.domain;
    // Retry fills its dialog from this, so the person sees the account that was just tried.
    m_used = {m_options.host, logon.domain, logon.userName};
    const std::string path =
        WriteConnectionFile(RuntimeDirFromEnvironment(),
                            ConnectionFileText(ConnectionFileLines(
                                options, m_screen, {kPasswordFromStdin, m_certificateOption})));
    // Chosen only now: a cancel or a file error leaves the client directory as it was.
    if (m_client.empty())
        m_client = ChooseClient(*m_mstscPath, m_options.standardClient, m_clientSystemDir);
    // The client's input is built before the password is wiped, and the wipe comes before Start,
    // so it happens even if Start throws.
    Secret input = ClientInput(logon.password);
    logon.password.Wipe();
    try {
        m_process = m_sys.clients.Start({m_client, {path}}, std::move(input));
    } catch (const Error& e) {
        // The entry's name goes in front when there is one: "Office: message", else the bare
        // message.
        throw Error(m_what.empty() ? std::string(e.what()) : m_what + ": " + e.what());
    }
    m_startedAt = m_sys.clock.Tick();
}

// The order decides: an ended client is Ended even if a window of it is still listed, and a window
// that shows after the time limit still counts as Shown.
RdpSession::State RdpSession::Look() {
    if (!m_process)
        return State::Ended;
    if (m_process->Ended())
        return State::Ended;
    const std::uint32_t pid = m_process->Pid();
    for (const WindowFacts& w : m_sys.windows.TopLevelWindows())
        if (w.processId == pid && w.visible)
            return State::Shown;
    // Exactly 60000 ms is still Starting; 60001 gives up.
    if (m_sys.clock.Tick() - m_startedAt > kWaitMs)
        return State::GaveUp;
    return State::Starting;
}

ClientEnd RdpSession::Why() {
    // Without a process, or before it has ended, the status judged is 0.
    const int status = m_process ? m_process->Ended().value_or(0) : 0;
    return JudgeClientEnd(status, m_process ? m_process->Output() : std::string(), m_options.host);
}

// The failed item is removed before NewLogon searches, or it would come back among the saved
// accounts. It stays removed if the person then cancels.
bool RdpSession::Retry(const std::string& problem) {
    if (m_kept) {
        m_sys.keyring.Remove(*m_kept);
        m_kept.reset();
    }
    LogonRequest logon = NewLogon(m_used.userName, m_used.domain);
    logon.problem = problem;
    logon.remember = m_remember;
    if (!AskLogon(logon))
        return false;
    StartClient(logon);
    return true;
}

void StartPing(ProgramStarter& starter, const std::string& host) {
    // Without ping the terminal would say so in English and leave a shell open in it.
    if (starter.Find("ping").empty())
        throw Error(kPingMissing);
    // xterm is the fallback and is not looked up first; if it is missing too, the failed start
    // below reports it.
    const bool haveAlternative = !starter.Find("x-terminal-emulator").empty();
    const StartPlan plan = PingPlan(haveAlternative ? "x-terminal-emulator" : "xterm", host);
    if (!starter.Start(plan))
        ReportNotStarted(starter, plan.program, "Ping");
}

} // namespace tavorin
