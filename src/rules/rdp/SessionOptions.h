#pragma once
// The option string that describes a remote desktop session ("/h:srv01 /u:%username% /f:2")
// and the record it is parsed into. Plain text work: nothing here asks the system.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// One session's settings; a fresh record with these defaults for every start.
struct SessionOptions {
    bool keepWallpaper = false;    // B
    bool console = false;          // C
    std::string domain;            // D
    std::int32_t colorFactor = 3;  // F: bits per pixel / 8
    std::string host;              // H
    bool redirectDrives = false;   // L
    bool redirectPrinters = false; // P
    bool standardClient = false;   // R: the client of the system directory
    std::string userName;          // U
    bool operator==(const SessionOptions&) const = default;
};

// The names the placeholders "%username%" and "%administrator%" stand for. Empty
// `userLogon`/`adminLogon` mean "not set"; `logonUserName` is the name the program runs as.
struct LogonNames {
    std::string userLogon;
    std::string adminLogon;
    std::string logonUserName;
};

// The token list has ten slots; tokens after the tenth are ignored.
inline constexpr size_t kMaxSessionTokens = 10;
// How many characters of a value after its colon count.
inline constexpr size_t kMaxOptionValueChars = 55;

// Splits at the first space; the rest is trimmed before the next split, so runs of blanks are
// one separator, while tabs and other control characters inside a token stay in it. Every
// pass yields one token, so "" gives one empty token. At most `maxTokens` tokens: the
// launcher's kMaxSessionTokens, more for a caller that wants to see what the launcher drops.
std::vector<std::string> SplitOptionString(std::string_view options,
                                           size_t maxTokens = kMaxSessionTokens);

// The value of a token: at most 55 characters after its first colon, trimmed; a token
// without a colon gives its own first 55 characters, trimmed.
std::string OptionValue(std::string_view token);

// "%username%" becomes `userLogon`, else the logged-on name; then (also on that result)
// "%administrator%" becomes `adminLogon`, else DerivedAdminName. Only whole values, and
// case-sensitive; anything else is returned unchanged.
std::string ResolveUserName(const std::string& value, const LogonNames& names);

// The whole option string applied, token by token, to the defaults. The letter is a token's
// second character (ASCII letters in either case); unknown letters, one-character and empty
// tokens select nothing. Throws the conversion error of StrToInt (tree/IniFile.h) for a bad "/f:"
// value.
SessionOptions ParseSessionOptions(std::string_view options, const LogonNames& names);

} // namespace tavorin
