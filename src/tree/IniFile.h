#pragma once
// A read-only INI file, parsed once, with the value rules of the Windows profile functions:
// section and key names match without regard to ASCII case; blanks around names and values are
// ignored; a value in a pair of matching double or single quotes loses them; a value keeps at
// most 2047 characters; the first of several equal sections or keys counts; a missing file,
// section or key gives the caller's default, while an empty value gives empty text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavorin {

class IniFile {
public:
    static constexpr size_t kMaxValueChars = 2047;

    IniFile();
    // Reads and parses the file; one that is missing, unreadable or not a file reads as empty.
    static IniFile Load(const std::string& path);
    // Parses file contents (raw bytes; decoded as UTF-8 or Windows-1252).
    static IniFile FromBytes(std::string bytes);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

private:
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Names compare without regard to ASCII case, so neither the file nor a query is lowered.
    struct FoldedHash {
        size_t operator()(std::string_view name) const noexcept;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using Section = std::unordered_map<std::string_view, std::string_view, FoldedHash, FoldedEqual>;
    // Names and values point into the text, which never moves.
    std::unique_ptr<std::string> m_text;
    std::unordered_map<std::string_view, Section, FoldedHash, FoldedEqual> m_sections;
};

// The integer rule: "0x"/"0X" + hex digits (when longer than two characters); otherwise after
// leading blanks either an optionally signed decimal in the 32-bit signed range, or hex digits
// after "$", "x" or "X", at most eight significant ones, taken as the 32-bit pattern. Anything
// else (empty text, a stray character, an overflow) gives nullopt, which means "the default".
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

} // namespace tavorin
