#pragma once
// Small tool functions shared by the tree and the session code.
#include <string>
#include <string_view>

namespace tavorin {

// The fixed byte with which parameter strings are scrambled in tree files.
inline constexpr unsigned char kScrambleKey = 0x1C;

// Turns a scrambled parameter string into its plain form and back (the operation is its own
// inverse). Works on Windows-1252 code units, so text read from either encoding of a tree
// file round-trips; characters outside Windows-1252 are left as they are. UTF-8 in and out.
std::string Unscramble(const std::string& text);

// The administrator's name derived from a logon name: without its first two characters (at most
// 255 of the rest), followed by "adm".
std::string DerivedAdminName(std::string_view logonUserName);

} // namespace tavorin
