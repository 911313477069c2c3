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
// case and blanks after the colon, blanks around "=", indented lines, blank and comment lines
// anywhere (also between the lines of continued hex data), a ";" comment after a value (also
// after the backslash that continues hex data), a comma after the last hex byte, hex data
// continued up to the end of the text, a last line without its line break, CR LF, and UTF-16
// LE with its byte order mark as the registry editor and "reg export" write it. Written back,
// it is the form above, every value and comment kept.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// Where a parsed store's items keep their text (RegFile.cpp).
class RegText;

// A value as it stands after "=": "\"text\"", "dword:0000001e", "hex(2):41,00,00,00", ...
// Only the parser and the Data functions below make one, so it is always well-formed.
//
// The views point into the text their key keeps (`RegKey::text`): valid as long as that key,
// or a copy of it, lives. A store of a million values thus costs no string of its own for
// each, and a large store is parsed in the memory of its items alone.
struct RegItem {
    bool comment = false;  // a ";" line kept in its place; `data` is the whole line
    std::string_view name; // "" is the default value, written "@"
    std::string_view data;
    std::string_view note; // a comment after the value, with the blanks before its ";"
    bool operator==(const RegItem&) const = default;
};

struct RegKey {
    std::string path; // as in the brackets: "HKEY_CURRENT_USER\Software\..."
    std::vector<RegItem> items;
    // What the items' views point into: the parsed text, shared by the keys of one parse and
    // their copies, and what was set later. Only ever added to.
    std::shared_ptr<RegText> text;
    bool operator==(const RegKey& other) const {
        return path == other.path && items == other.items;
    }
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
// Creates or replaces the value `name` with `data`, both kept in the key's text.
void SetValue(RegKey& key, std::string_view name, std::string_view data);

struct RegParse {
    std::optional<RegFile> file; // nullopt when the text is not a store file
    std::string error;           // then why, in German, with the line number
};

// A later value of the same name replaces an earlier one, and keys named twice are merged, as
// an import into the registry would do. Rejected: a first line other than the header (also
// UTF-16 without its byte order mark), a line that is neither blank, comment, key nor value, a
// key to delete ("[-...]"), a value outside a key, a malformed value and a NUL byte. Time and
// memory are linear in the size of the text. The text is taken over and kept by the keys.
RegParse ParseRegFile(std::string bytes);

struct RegKeyParse {
    bool ok = false;           // the text is a store file
    std::optional<RegKey> key; // the key asked for, when the file has it
    std::string error;         // when not ok, as ParseRegFile says it
};
// Checks the whole text as ParseRegFile does and keeps the key at `path` alone, with the same
// items ParseRegFile gives it: a reader of one key pays no memory for another tool's large key,
// and the key keeps no more of the text than its own items.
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

// A value of any registry type as its bytes: "hex:" is type 3 (binary), "hex(n):" type n.
struct RegHex {
    std::uint32_t type = 3;
    std::string bytes;
    bool operator==(const RegHex&) const = default;
};
// The type and bytes of a hex form; nullopt for a quoted text or a dword.
std::optional<RegHex> HexValueOf(std::string_view data);
// The hex form of `value`, as the registry editor writes it ("hex:" for type 3).
std::string HexData(const RegHex& value);

} // namespace tavorin
