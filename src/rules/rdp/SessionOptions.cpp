/*
 * Reads a session's option string into a SessionOptions record. ParseSessionOptions drives the
 * work: SplitOptionString cuts the text into tokens, a token's second character picks the field,
 * and OptionValue gives the text for it. A user name also passes through ResolveUserName, which
 * swaps placeholders for the names handed in. Fields that no token sets keep their defaults, and
 * when a letter comes twice the later token wins.
 */
#include "rdp/SessionOptions.h"

#include "tools/Mtools.h"
#include "tools/TextDecode.h"
#include "tree/IniFile.h"

namespace tavorin {

namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

} // namespace

std::vector<std::string> SplitOptionString(std::string_view options, size_t maxTokens) {
    std::vector<std::string> tokens;
    std::string_view rest = options;
    do {
        const size_t space = rest.find(' ');
        if (space == std::string_view::npos) {
            tokens.emplace_back(rest);
            rest = {};
        } else {
            // The space stays on the token, for the caller to trim. A leading space becomes a
            // token of its own: " /c" gives " " and "/c" and uses up two slots.
            tokens.emplace_back(rest.substr(0, space + 1));
            rest = Trim(rest.substr(space + 1));
        }
    } while (!rest.empty() && tokens.size() < maxTokens);
    return tokens;
}

std::string OptionValue(std::string_view token) {
    const size_t colon = token.find(':');
    // Only the first colon splits, so "/h:srv01:3390" keeps its port.
    if (colon != std::string_view::npos)
        token.remove_prefix(colon + 1);
    return std::string(Trim(Utf8Prefix(token, kMaxOptionValueChars)));
}

std::string ResolveUserName(const std::string& value, const LogonNames& names) {
    std::string v = value;
    if (v == "%username%")
        v = !names.userLogon.empty() ? names.userLogon : names.logonUserName;
    if (v == "%administrator%")
        v = !names.adminLogon.empty() ? names.adminLogon : DerivedAdminName(names.logonUserName);
    return v;
}

SessionOptions ParseSessionOptions(std::string_view options, const LogonNames& names) {
    SessionOptions o;
    for (const std::string& raw : SplitOptionString(options)) {
        const std::string_view token = Trim(raw);
        if (token.size() < 2)
            continue;
        switch (UpperAscii(token[1])) {
        case 'H':
            o.host = OptionValue(token);
            break;
        case 'D':
            o.domain = OptionValue(token);
            break;
        case 'U':
            o.userName = ResolveUserName(OptionValue(token), names);
            break;
        case 'F':
            o.colorFactor = StrToInt(OptionValue(token));
            break;
        case 'B':
            o.keepWallpaper = OptionValue(token) == "1";
            break;
        case 'P':
            o.redirectPrinters = OptionValue(token) == "1";
            break;
        case 'L':
            o.redirectDrives = OptionValue(token) == "1";
            break;
        // The value is not looked at: "/c:0" turns the console session on too.
        case 'C':
            o.console = true;
            break;
        case 'R':
            o.standardClient = true;
            break;
        default:
            break;
        }
    }
    return o;
}

} // namespace tavorin
