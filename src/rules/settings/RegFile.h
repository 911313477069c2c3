#pragma once
// The settings store's file: the registry export text that a person can read and edit.
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Quibex\Tavorin]
//   "Standard"="tavorin.ini"
//   "lastsize"=dword:00000003
//
// Strings are quoted with "\\" and "\"" escapes (a string with a line break is written as
// hex(1), its UTF-16 LE bytes); integers are dword with eight hex digits; hex(2) is an
// expandable string; every other hex form is kept as it stands and read as a type error.
// Text is UTF-8, bytes are taken as they are. Key and value names match without regard to
// the case of A-Z.
//
// Read as the registry's own import reads it: dword with one to eight hex digits of either
// case and blanks after the colon, indented lines, blank and comment lines anywhere (also
// between the lines of continued hex data), a ";" comment after a value, a last line without
// its line break, CR LF, and UTF-16 LE with its byte order mark as the registry editor and
// "reg export" write it. Written back, it is the form above, every value and comment kept.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// A value as it stands after "=": "\"text\"", "dword:0000001e", "hex(2):41,00,00,00", ...
// Only the parser and the Data functions below make one, so it is always well-formed.
struct RegItem {
    bool comment = false; // a ";" line kept in its place; `data` is the whole line
    std::string name;     // "" is the default value, written "@"
    std::string data;
    std::string note; // a comment after the value, with the blanks before its ";"
    bool operator==(const RegItem&) const = default;
};

struct RegKey {
    std::string path; // as in the brackets: "HKEY_CURRENT_USER\Software\..."
    std::vector<RegItem> items;
    bool operator==(const RegKey&) const = default;
};

struct RegFile {
    std::vector<std::string> preamble; // comment lines before the first key
    std::vector<RegKey> keys;          // each path once, values each name once
    bool operator==(const RegFile&) const = default;

    RegKey* FindKey(std::string_view path);
    const RegKey* FindKey(std::string_view path) const;
    // The key, made (at the end) when it is missing.
    RegKey& CreateKey(std::string_view path);
    // Removes the key and every key below it; false when there was none.
    bool DeleteTree(std::string_view path);
};

const RegItem* FindValue(const RegKey& key, std::string_view name);
// Creates or replaces the value `name` with `data`.
void SetValue(RegKey& key, std::string_view name, std::string data);

struct RegParse {
    std::optional<RegFile> file; // nullopt when the text is not a store file
    std::string error;           // then why, in German, with the line number
};

// A later value of the same name replaces an earlier one, and keys named twice are merged, as
// an import into the registry would do. Rejected: a first line other than the header (also
// UTF-16 without its byte order mark), a line that is neither blank, comment, key nor value, a
// key to delete ("[-...]"), a value outside a key, a malformed value and a NUL byte. Time and
// memory are linear in the size of the text.
RegParse ParseRegFile(std::string_view bytes);

struct RegKeyParse {
    bool ok = false;           // the text is a store file
    std::optional<RegKey> key; // the key asked for, when the file has it
    std::string error;         // when not ok, as ParseRegFile says it
};
// Checks the whole text as ParseRegFile does and keeps the key at `path` alone, with the same
// items ParseRegFile gives it: a reader of one key pays no memory for another tool's large key.
RegKeyParse ParseRegKey(std::string_view bytes, std::string_view path);
std::string WriteRegFile(const RegFile& file);

enum class RegType { String, ExpandString, Dword, Other };

// What a value holds, as the registry would hand it out.
struct RegData {
    RegType type = RegType::Other;
    std::string text;        // String and ExpandString, UTF-8
    std::uint32_t dword = 0; // Dword
    std::size_t size = 0;    // bytes of the data, a string's counted in UTF-16 with its NUL
};
RegData Interpret(std::string_view data);

std::string StringData(std::string_view text);
std::string DwordData(std::uint32_t value);

} // namespace tavorin
