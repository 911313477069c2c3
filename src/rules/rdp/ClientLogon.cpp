/*
 * Prepares what the RDP client is handed for a logon and turns the way it ended into a message for
 * the person. SplitHostPort takes the host text apart; TrustKey makes of the result the key under
 * which TrustedFingerprint reads, and WithTrustedFingerprint rewrites, the list of accepted
 * certificates. PasswordProblem has to pass before ClientInput, whose one-line format a newline in
 * the password would break. Once the client has ended, JudgeClientEnd compares its output and
 * status with kFailures. The functions touch no file and keep no state between calls: texts come
 * in and go out as values.
 */
#include "rdp/ClientLogon.h"

#include "tools/TextDecode.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace tavorin {

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 characters pass through intact.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The leading # makes both functions that go through the list skip this line as an entry.
constexpr const char* kTrustHeader =
    "# Tavorin: vertraute Serverzertifikate (Rechner:Port SHA-256)";

// One kind of failure: the text the client writes for it, the exit status it ends with (0:
// none of its own), and what the person is told.
struct Failure {
    const char* line;
    // With 0 the entry can be found by its text only; the comparison by status passes over it.
    int status;
    bool wrongLogon;
    const char* reason;
};

constexpr const char* kWrongLogon = "Benutzername oder Kennwort falsch.";
constexpr const char* kLocked = "Das Konto ist gesperrt oder deaktiviert.";
constexpr const char* kExpired = "Das Kennwort ist abgelaufen und muss geändert werden.";
constexpr const char* kUnknownHost = "Der Rechnername ist unbekannt.";
constexpr const char* kUnreachable = "Der Server ist nicht erreichbar.";
constexpr const char* kCertificate = "Das Zertifikat des Servers wurde abgelehnt.";

// First match wins: the specific lines before the general ones.
constexpr Failure kFailures[] = {
    {"ERRCONNECT_LOGON_FAILURE", 134, true, kWrongLogon},
    {"ERRCONNECT_WRONG_PASSWORD", 154, true, kWrongLogon},
    {"ERRCONNECT_AUTHENTICATION_FAILED", 132, true, kWrongLogon},
    {"ERRCONNECT_NO_OR_MISSING_CREDENTIALS", 159, true, kWrongLogon},
    {"ERRCONNECT_ACCOUNT_LOCKED_OUT", 135, false, kLocked},
    {"ERRCONNECT_ACCOUNT_DISABLED", 151, false, kLocked},
    {"ERRCONNECT_ACCOUNT_EXPIRED", 157, false, "Das Konto ist abgelaufen."},
    {"ERRCONNECT_ACCOUNT_RESTRICTION", 156, false,
     "Das Konto darf sich zurzeit nicht anmelden (Kontobeschränkung)."},
    {"ERRCONNECT_LOGON_TYPE_NOT_GRANTED", 158, false,
     "Das Konto darf sich an diesem Server nicht per Remotedesktop anmelden."},
    {"ERRCONNECT_PASSWORD_EXPIRED", 148, false, kExpired},
    {"ERRCONNECT_PASSWORD_MUST_CHANGE", 149, false, kExpired},
    {"ERRCONNECT_PASSWORD_CERTAINLY_EXPIRED", 152, false, kExpired},
    {"ERRCONNECT_DNS_NAME_NOT_FOUND", 140, false, kUnknownHost},
    {"ERRCONNECT_DNS_ERROR", 139, false, kUnknownHost},
    {"certificate not trusted", 0, false, kCertificate},
    {"ERRCONNECT_CONNECT_FAILED", 141, false, kUnreachable},
    // A write that fails while connecting: nobody took the connection.
    {"transport_write:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED", 0, false,
     kUnreachable},
    // A server that checks the logon itself (network level authentication) and refuses it
    // just closes the connection; the client then fails to read.
    {"transport_read_layer:freerdp_set_last_error_ex ERRCONNECT_CONNECT_TRANSPORT_FAILED", 0, true,
     "Der Server hat die Anmeldung abgelehnt: Benutzername oder Kennwort falsch?"},
    {"ERRCONNECT_TLS_CONNECT_FAILED", 143, false,
     "Die verschlüsselte Verbindung zum Server ist gescheitert."},
    {"ERRCONNECT_CONNECT_TRANSPORT_FAILED", 147, false, kUnreachable},
};

// The client's last error line without its time stamp and source: "... [ERROR][x] - text".
std::string LastErrorLine(const std::string& output) {
    std::istringstream in(output);
    std::string line, last;
    while (std::getline(in, line))
        if (line.find("[ERROR]") != std::string::npos)
            last = line;
    // In "[ERROR][x] - text" the first "] - " is the one after x, so erasing through its four
    // characters leaves "text".
    if (const size_t dash = last.find("] - "); dash != std::string::npos)
        last.erase(0, dash + 4);
    // 27 is the length of the searched text, blank included, so the message starts right at the
    // error name.
    if (const size_t ex = last.find(":freerdp_set_last_error_ex "); ex != std::string::npos)
        last.erase(0, ex + 27);
    // The cast matters where char is signed: the bytes of a trailing UTF-8 character would be
    // negative there and be cut off as if they were blanks.
    while (!last.empty() && static_cast<unsigned char>(last.back()) <= ' ')
        last.pop_back();
    return last;
}

} // namespace

// Examples: "server:3390" gives "server" and 3390, "[::1]:3390" gives "::1" and 3390, and "server"
// leaves the port at the default of HostPort. An unclosed bracket, or anything but a colon after
// the closing one, gives nullopt.
std::optional<HostPort> SplitHostPort(const std::string& host) {
    HostPort hp;
    std::string portText;
    if (host.starts_with("[")) {
        const size_t close = host.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        hp.name = host.substr(1, close - 1);
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':')
                return std::nullopt;
            portText = host.substr(close + 2);
        }
    } else if (const size_t colon = host.find(':');
               colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        hp.name = host.substr(0, colon);
        portText = host.substr(colon + 1);
    } else {
        hp.name = host; // a bare IPv6 address has more than one colon
    }
    // The second condition brings "server:" in here as well: its port text is empty, from_chars
    // finds no number, and the host is refused instead of getting the default port.
    if (!portText.empty() || host.ends_with(":")) {
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // Comparing end with the end of the text refuses trailing characters, as in "3389x", where
        // from_chars alone would succeed with 3389.
        if (error != std::errc() || end != portText.data() + portText.size() || value == 0 ||
            value > 65535)
            return std::nullopt;
        hp.port = static_cast<std::uint16_t>(value);
    }
    return hp;
}

// Lower-casing the name lets "Server" and "server" share one entry, "server:3389" for port 3389.
// The port is part of the key, so each port of a host has its own fingerprint.
std::string TrustKey(const HostPort& host) {
    return LowerAscii(host.name) + ":" + std::to_string(host.port);
}

std::optional<std::string> TrustedFingerprint(const std::optional<std::string>& text,
                                              const std::string& key) {
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        // The key ends at the first blank and the rest of the line is the fingerprint. The first
        // matching entry wins.
        const size_t blank = line.find(' ');
        if (!line.starts_with("#") && blank != std::string::npos && line.substr(0, blank) == key)
            return std::string(Trim(line.substr(blank + 1)));
    }
    return std::nullopt;
}

// Returns the whole new list. The first entry of the key is replaced where it stands, further ones
// are dropped, and a key not found is appended; comments and other entries keep their order. The
// header is put in only when there is no text at all, not when the text is empty.
std::string WithTrustedFingerprint(const std::optional<std::string>& text, const std::string& key,
                                   const std::string& sha256) {
    std::string out;
    bool replaced = false;
    std::istringstream in(text.value_or(std::string(kTrustHeader) + "\n"));
    std::string line;
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (!line.starts_with("#") && blank != std::string::npos && line.substr(0, blank) == key) {
            if (replaced)
                continue;
            line = key + " " + sha256;
            replaced = true;
        }
        out += line + "\n";
    }
    if (!replaced)
        out += key + " " + sha256 + "\n";
    return out;
}

std::string CertificateOption(const std::optional<ServerCertificate>& accepted) {
    return accepted ? "/cert:fingerprint:sha256:" + accepted->sha256 : "/cert:deny";
}

Secret ClientInput(const Secret& password) {
    std::string line;
    // Room for the password and the newline up front keeps the appends from reallocating, which
    // would leave a piece of the password in freed memory that WipeBytes no longer reaches.
    line.reserve(password.View().size() + 1);
    line.append(password.View());
    line += '\n';
    Secret input(line);
    WipeBytes(line.data(), line.size());
    return input;
}

std::string PasswordProblem(const Secret& password) {
    const std::string_view text = password.View();
    if (text.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos)
        return "Das Kennwort darf keinen Zeilenumbruch und kein Nullzeichen enthalten.";
    // UTF-16 units: one per character, two beyond U+FFFF (four-byte UTF-8).
    size_t units = 0;
    // Continuation bytes (10xxxxxx) add nothing, so a character counts at its first byte: "a€😀" is
    // 1 + 1 + 2 = 4 units in 8 bytes.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    // The two limits are separate: "€" takes one unit but three bytes, so such a password can
    // exceed the byte limit while its units still fit.
    if (units > kMaxPasswordChars || text.size() > kMaxPasswordBytes)
        return "Das Kennwort ist zu lang: Der RDP-Client nimmt höchstens " +
               std::to_string(kMaxPasswordChars) + " Zeichen an, mit Zeichen wie „€“ weniger.";
    return {};
}

// The text decides before the status, and the order of the table, not that of the output, decides
// between several known texts. A failed read in transport_read_layer thus counts as a wrong logon,
// although the general ERRCONNECT_CONNECT_TRANSPORT_FAILED further down matches the same output.
ClientEnd JudgeClientEnd(int status, const std::string& output, const std::string& host) {
    const std::string intro = "Keine Sitzung mit '" + host + "': ";
    for (const Failure& f : kFailures)
        if (output.find(f.line) != std::string::npos)
            return {f.wrongLogon, intro + f.reason};
    // Reached only when no known text was found: status 134 with empty output still gives a wrong
    // logon.
    for (const Failure& f : kFailures)
        if (f.status != 0 && f.status == status)
            return {f.wrongLogon, intro + f.reason};
    // For an unknown failure the person gets the client's own last error text, or the bare status
    // if it logged none; neither counts as a wrong logon.
    const std::string last = LastErrorLine(output);
    if (!last.empty())
        return {false, intro + "der RDP-Client meldet „" + last + "“."};
    return {false, intro + "der RDP-Client endete mit dem Status " + std::to_string(status) + "."};
}

} // namespace tavorin
