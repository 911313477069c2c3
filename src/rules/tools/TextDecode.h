#pragma once
// Text of tree files: UTF-16 after its byte order mark; UTF-8 after its byte order mark (a
// stray byte there read as Windows-1252); otherwise UTF-8 when the whole file is valid UTF-8,
// else Windows-1252.
#include "tools/Path.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin {

bool IsValidUtf8(std::string_view bytes);

// Where a text stops being UTF-8, and where its first character beyond ASCII stands, as byte
// offsets (npos when there is none). A text with both is a mix of UTF-8 and something else.
struct Utf8Scan {
    size_t firstInvalid = std::string_view::npos;
    size_t firstMultibyte = std::string_view::npos;
};
Utf8Scan ScanUtf8(std::string_view bytes);

// Windows-1252 bytes as UTF-8. The five bytes that code page leaves undefined map to the C1
// control characters of the same number, so every byte has exactly one character.
std::string Cp1252ToUtf8(std::string_view bytes);

// Character of a Windows-1252 byte, and the byte of a character (-1 when it has none).
char32_t Cp1252Char(unsigned char byte);
int Cp1252Byte(char32_t c);

// How DecodeTreeText reads a file, by the rule above.
enum class TreeEncoding {
    Utf16Le,     // after its byte order mark
    Utf16Be,     // after its byte order mark
    Utf8Bom,     // after its byte order mark; each byte that is not UTF-8 as Windows-1252
    Utf8,        // the whole file is valid UTF-8
    Windows1252, // the whole file
};
TreeEncoding TreeEncodingOf(std::string_view bytes);
// Bytes of the byte order mark that encoding starts with (0 for none).
size_t ByteOrderMarkSize(TreeEncoding encoding);

// UTF-16 code units (without a byte order mark) as UTF-8, for tree files and the settings
// store alike. A surrogate without its partner becomes U+FFFD; an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// File contents as UTF-8, by the rule above; a byte order mark is dropped.
std::string DecodeTreeText(std::string bytes);

// A file or folder name as UTF-8: as it is when valid UTF-8, else Windows-1252 (names copied
// from Windows). Unlike file contents a name never holds UTF-16, so "\xFF\xFE" are two
// characters, not a byte order mark.
std::string DecodeFileName(std::string_view name);

// UTF-8 <-> code points. Invalid sequences decode byte by byte as Windows-1252.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view chars);

// Lower-casing that changes only "A" to "Z", as everywhere in the program.
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
std::string LowerAscii(std::string_view text);
// Equality under that lower-casing, without copies.
bool EqualFoldingAscii(std::string_view a, std::string_view b);
// A hash that agrees with that equality: FNV-1a over the text so lower-cased.
inline std::uint32_t FoldedHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 16777619u;
    return h;
}

// Characters with codes 0 to 32 removed at both ends: blanks, tabs, line ends and the other
// control characters. Bytes of 128 and above stay, so UTF-8 and Windows-1252 text is intact.
constexpr std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// The file name of a path: what follows the last separator (tools/Path.h; empty for a path
// ending in one), the whole path without one. Bytes as they are: no decoding, no case folding.
constexpr std::string_view FileNameOf(std::string_view path) {
    const size_t slash = LastSeparator(path);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The first `maxChars` characters of a UTF-8 text, never cutting a character in half.
std::string_view Utf8Prefix(std::string_view text, size_t maxChars);

} // namespace tavorin
