/*
 * Turns the bytes of an INI file into flat lists of keys and sections and answers typed look-ups
 * from them. Loading reads the bytes, decodes them into one heap-held string and walks its lines
 * once; names and values stay views into that string, so it has to be in place before parsing
 * starts. Each kept section records a range of the shared key list. The typed readers all go
 * through the same search for the first matching key, and numbers and switches share one integer
 * parser.
 */
#include "tree/IniFile.h"

#include "tools/Error.h"
#include "tools/TextDecode.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavorin {

namespace {

// Takes digits only, the prefix being cut off by the caller. The result is a bit pattern, so
// "FFFFFFFF" gives -1 and "80000000" the smallest 32-bit number.
std::optional<std::int32_t> ParseHex(std::string_view h) {
    if (h.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : h) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Leading zeros don't count towards the eight digits: "000000001" is 1, while "100000000"
        // is refused before the shift could push its top digit out.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view s) {
    // Tested before blanks are skipped, so " 0x10" goes on to the decimal loop and fails at the
    // "x". A bare "0x" ends the same way.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return ParseHex(s.substr(2));
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    if (s[0] == '$' || s[0] == 'x' || s[0] == 'X')
        return ParseHex(s.substr(1));
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound is one above the largest positive number, so that "-2147483648" gets through;
        // without the sign that value is refused after the loop. Stopping here also keeps a long
        // row of digits from overflowing the 64-bit sum.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

struct IniFile::Section {
    std::string_view name;
    size_t begin = 0; // its keys in m_keys
    size_t end = 0;
};

// The text sits behind a pointer because moving a short std::string may copy its characters
// elsewhere, which would leave the views dangling. The special members are defined here, where
// Section is a complete type.
IniFile::IniFile() : m_text(std::make_unique<std::string>()) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

std::string IniFile::ReadBytes(const std::string& path) {
    const std::filesystem::path file = FsPath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return {};
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in)
        return {};
    std::string bytes;
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Keeps only what was really read, should the file have shrunk since its size was taken.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

IniFile IniFile::Load(const std::string& path) {
    return FromBytes(ReadBytes(path));
}

IniFile IniFile::FromBytes(std::string bytes) {
    IniFile ini;
    *ini.m_text = DecodeTreeText(std::move(bytes));
    const std::string_view text = *ini.m_text;
    // Room for a key on every line at once: the pages of what stays unused are never touched.
    size_t lines = 1;
    // CR LF counts twice here, which only makes the reserve larger.
    for (const char c : text)
        lines += (c == '\n') + (c == '\r');
    ini.m_keys.reserve(lines);
    std::vector<Section>& sections = ini.m_sections;
    const auto sectionName = [&sections](std::uint32_t s) { return sections[s].name; };
    Section* current = nullptr;
    ForEachIniLine(text, [&](const IniLine& line) {
        if (line.kind == IniLine::Kind::Section) {
            // Only the first section of a name is ever read; a later one is skipped.
            const auto at = static_cast<std::uint32_t>(sections.size());
            // Cleared first, so that the keys under a repeated section name are dropped rather
            // than added to the section before it. The pointer into the vector survives no growth,
            // but each growth sets it anew.
            current = nullptr;
            if (ini.m_sectionIndex.Add(line.name, at, sectionName).second)
                current = &sections.emplace_back(
                    Section{line.name, ini.m_keys.size(), ini.m_keys.size()});
        } else if (line.kind == IniLine::Kind::Value && current) {
            std::string_view value = line.value;
            if (value.size() > kMaxValueChars) // never more characters than bytes
                value = Utf8Prefix(value, kMaxValueChars);
            ini.m_keys.push_back({line.name, value});
            // Keys are appended only for the current section, so each section's range stays
            // unbroken.
            current->end = ini.m_keys.size();
        }
    });
    return ini;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    const std::int64_t at =
        m_sectionIndex.Find(name, [this](std::uint32_t s) { return m_sections[s].name; });
    return at < 0 ? nullptr : &m_sections[static_cast<size_t>(at)];
}

std::span<const IniFile::Key> IniFile::Keys(std::string_view section) const {
    const Section* s = FindSection(section);
    return s ? std::span<const Key>(m_keys).subspan(s->begin, s->end - s->begin)
             : std::span<const Key>();
}

std::optional<std::string_view> IniFile::Find(std::string_view section,
                                              std::string_view key) const {
    for (const Key& k : Keys(section))
        if (EqualFoldingAscii(k.name, key))
            return k.value;
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    return std::string(Find(section, key).value_or(def));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
    auto v = Find(section, key);
    if (!v)
        return def;
    // Text that is no number gives the default too, and so does an empty value, unlike in
    // ReadString.
    return ParseIniInteger(*v).value_or(def);
}

std::int32_t StrToInt(const std::string& text) {
    if (const std::optional<std::int32_t> value = ParseIniInteger(text))
        return *value;
    throw Error("'" + text + "' ist kein gültiger Integerwert");
}

// Switches are numbers: "-1" is on, "0" is off, and a word such as "true" gives the default.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

} // namespace tavorin
