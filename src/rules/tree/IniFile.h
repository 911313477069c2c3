#pragma once
// A read-only INI file, parsed once, with the value rules of the Windows profile functions:
// section and key names match without regard to ASCII case; blanks around names and values are
// ignored; a value in a pair of matching double or single quotes loses them; a value keeps at
// most 2047 characters; the first of several equal sections or keys counts; a missing file,
// section or key gives the caller's default, while an empty value gives empty text. Reading
// takes time in proportion to the text; a look-up by name, to its section (a reader of many
// keys of a large section walks Keys once instead).
#include "tools/FoldedIndex.h"
#include "tools/TextDecode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// One line as the reader takes it. The reader and the administrator's check (tavorin-check)
// both walk a file with ForEachIniLine, so the check sees exactly the lines the reader sees.
struct IniLine {
    enum class Kind {
        Blank,   // nothing but characters up to code 32
        Section, // "[name]"; anything after the "]" is ignored
        Value,   // "key=value"; counts only inside a section
        Other,   // anything else: ignored
    };
    Kind kind = Kind::Blank;
    std::string_view name;  // section name or key, trimmed
    std::string_view value; // trimmed, without a matching pair of quotes, not yet cut
    char quote = 0;         // the quote character of the pair removed from the value; 0 for none
};

inline IniLine ParseIniLine(std::string_view raw) {
    IniLine l;
    const std::string_view line = Trim(raw);
    if (line.empty())
        return l;
    if (line.front() == '[') {
        const size_t close = line.find(']');
        if (close != std::string_view::npos) {
            l.kind = IniLine::Kind::Section;
            l.name = Trim(line.substr(1, close - 1));
            return l;
        }
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        l.kind = IniLine::Kind::Other;
        l.name = line;
        return l;
    }
    l.kind = IniLine::Kind::Value;
    l.name = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        l.quote = value.front();
        value = value.substr(1, value.size() - 2);
    }
    l.value = value;
    return l;
}

// The line that starts at `pos`: CR LF, LF and a lone CR each end a line. The check counts
// lines with this too, so its line numbers are the reader's.
struct IniLineSpan {
    size_t end;  // where the line's text ends: at its line end, or at the end of the text
    size_t next; // where the next line starts; past the end of the text after the last line
};

inline IniLineSpan FindIniLineEnd(std::string_view text, size_t pos) {
    const size_t n = text.size();
    // A plain loop: find_first_of calls memchr once for every character of the text.
    size_t end = pos;
    while (end < n && text[end] != '\n' && text[end] != '\r')
        ++end;
    return {end, end + (end + 1 < n && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1)};
}

// Calls `f(const IniLine&)` for every line of decoded text, in order, blank ones included, so
// that the n-th call is line n. The lines end as FindIniLineEnd says; the next LF and the next
// CR are each looked for with memchr, many times faster than a loop over every character, and
// again only once passed, so a file of lone CRs is not searched to its end on every line.
template <class F> void ForEachIniLine(std::string_view text, F&& f) {
    const size_t n = text.size();
    const auto next = [text, n](char c, size_t from) {
        const void* at = std::memchr(text.data() + from, c, n - from);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : n;
    };
    size_t lf = next('\n', 0);
    size_t cr = next('\r', 0);
    for (size_t pos = 0; pos < n;) {
        if (lf < pos)
            lf = next('\n', pos);
        if (cr < pos)
            cr = next('\r', pos);
        const size_t end = std::min(lf, cr);
        f(ParseIniLine(text.substr(pos, end - pos)));
        pos = end + (end + 1 < n && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
}

class IniFile {
public:
    static constexpr size_t kMaxValueChars = 2047;

    // A key as the reader gives it: name and value trimmed, the value without a matching pair
    // of quotes and cut to kMaxValueChars.
    struct Key {
        std::string_view name;
        std::string_view value;
    };

    IniFile();
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    // Reads and parses the file; one that is missing, unreadable or not a file reads as empty.
    static IniFile Load(const std::string& path);
    // Parses file contents (raw bytes, decoded by DecodeTreeText).
    static IniFile FromBytes(std::string bytes);
    // The bytes Load parses: empty for a file that is missing, unreadable or not a file.
    static std::string ReadBytes(const std::string& path);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // The file's text, decoded.
    std::string_view Text() const { return *m_text; }
    // The keys of the section that counts, in the order of the file; of keys named alike the
    // first counts. None for a missing section. Views into this file's text.
    std::span<const Key> Keys(std::string_view section) const;
    // Whether a section of that name is there, with keys or without.
    bool HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

private:
    struct Section;
    const Section* FindSection(std::string_view name) const;
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Names and values point into the text, which never moves.
    std::unique_ptr<std::string> m_text;
    std::vector<Key> m_keys;         // of the sections that count, each section's together
    std::vector<Section> m_sections; // the first of each name, in the order of the file
    FoldedIndex m_sectionIndex;      // finds them by name
};

// The integer rule: "0x"/"0X" + hex digits (when longer than two characters); otherwise after
// leading blanks either an optionally signed decimal in the 32-bit signed range, or hex digits
// after "$", "x" or "X", at most eight significant ones, taken as the 32-bit pattern. Anything
// else (empty text, a stray character, an overflow) gives nullopt, which means "the default".
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// The same rule where a number must be given (option strings, the dialogs): throws Error
// "'<text>' ist kein gültiger Integerwert" for what ParseIniInteger does not take.
std::int32_t StrToInt(const std::string& text);

} // namespace tavorin
