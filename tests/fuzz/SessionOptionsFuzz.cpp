// Any bytes as an option string: the parser must neither crash nor break what it promises, and
// the connection file made from its result must keep one setting per line.
#include "FuzzCheck.h"
#include "rdp/ClientLogon.h"
#include "rdp/ConnectionFile.h"
#include "rdp/QuickConnect.h"
#include "rdp/SessionOptions.h"
#include "tools/Error.h"
#include "tools/Shell.h"
#include "tools/TextDecode.h"

#include <cstdlib>
#include <string>

namespace {

using fuzz::CodePoints;
using fuzz::Require;

bool Trimmed(const std::string& s) {
    return s.empty() || (static_cast<unsigned char>(s.front()) > ' ' &&
                         static_cast<unsigned char>(s.back()) > ' ');
}

// A value as the parser hands it on: one token's, trimmed, within the length limit.
void RequireValue(const std::string& value, bool validInput) {
    Require(value.find(' ') == std::string::npos);
    Require(Trimmed(value));
    Require(CodePoints(value) <= tavorin::kMaxOptionValueChars);
    Require(!validInput || tavorin::IsValidUtf8(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavorin;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool valid = IsValidUtf8(input);

    const std::vector<std::string> tokens = SplitOptionString(input);
    Require(!tokens.empty() && tokens.size() <= kMaxSessionTokens);
    Require(input.starts_with(tokens.front()));
    for (const std::string& t : tokens)
        Require(t.find(' ') == std::string::npos || t.find(' ') == t.size() - 1);

    const LogonNames names{"", "", "x-user1"};
    SessionOptions o;
    try {
        o = ParseSessionOptions(input, names);
    } catch (const Error& e) {
        const std::string text = e.what();
        // A C string: a zero byte in the value ends the text early.
        Require(text.starts_with("'"));
        Require(input.find('\0') != std::string::npos ||
                text.ends_with("' ist kein gültiger Integerwert"));
        return 0;
    }
    RequireValue(o.host, valid);
    RequireValue(o.domain, valid);
    // The user name is a value too, unless a placeholder put a logon name in its place.
    if (o.userName != names.logonUserName)
        RequireValue(o.userName, valid);
    Require(ParseSessionOptions("/h:" + o.host, names).host == o.host);

    // The logon dialog lets any text through as user name and domain: the option string's
    // input stands in for them.
    o.userName += input;
    o.domain += input;
    const std::vector<std::string> lines = ConnectionFileLines(
        o, ChooseScreen(3, true, 1920, 1080, 20, 80), {kPasswordFromStdin, "/cert:deny"});
    Require(lines.size() >= 27 && lines.size() <= 29);
    for (const std::string& line : lines) {
        Require(line.find_first_of(std::string("\r\n\v\f\0", 5)) == std::string::npos);
        for (const char* brk : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"})
            Require(line.find(brk) == std::string::npos);
    }
    Require(lines[lines.size() - 2] == kPasswordFromStdin && lines.back() == "/cert:deny");
    const std::string text = ConnectionFileText(lines);
    Require(text.ends_with("\r\n"));

    // The file's path reaches the client as one argument, whatever it holds.
    Require(SplitCommandLine(QuoteArgument(input)) == std::vector<std::string>{input});

    // The host box: a host without blanks inside keeps both toggles.
    const std::string_view host = Trim(input);
    if (host.find(' ') == std::string_view::npos) {
        const SessionOptions quick =
            ParseSessionOptions(QuickConnectOptions(input, true, false), names);
        Require(quick.console && !quick.standardClient);
        Require(quick.host == std::string(Trim(Utf8Prefix(host, kMaxOptionValueChars))));
    }
    return 0;
}
