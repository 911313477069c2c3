#include "tree/IniFile.h"

#include "tools/Error.h"
#include "tools/TextDecode.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tavorin {

namespace {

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
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

IniFile::IniFile() : m_text(std::make_unique<std::string>()) {}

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
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

IniFile IniFile::Load(const std::string& path) {
    return FromBytes(ReadBytes(path));
}

IniFile IniFile::FromBytes(std::string bytes) {
    IniFile ini;
    *ini.m_text = DecodeTreeText(std::move(bytes));
    Section* current = nullptr;
    ForEachIniLine(*ini.m_text, [&](const IniLine& line) {
        if (line.kind == IniLine::Kind::Section) {
            // Only the first section of a name is ever read; a later one is skipped.
            auto [it, added] = ini.m_sections.try_emplace(line.name);
            current = added ? &it->second : nullptr;
        } else if (line.kind == IniLine::Kind::Value && current) {
            std::string_view value = line.value;
            if (value.size() > kMaxValueChars) // never more characters than bytes
                value = Utf8Prefix(value, kMaxValueChars);
            current->try_emplace(line.name, value);
        }
    });
    return ini;
}

size_t IniFile::FoldedHash::operator()(std::string_view name) const noexcept {
    size_t h = 14695981039346656037ull; // FNV-1a
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return h;
}

bool IniFile::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return EqualFoldingAscii(a, b);
}

std::optional<std::string_view> IniFile::Find(std::string_view section,
                                              std::string_view key) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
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
    return ParseIniInteger(*v).value_or(def);
}

std::int32_t StrToInt(const std::string& text) {
    if (const std::optional<std::int32_t> value = ParseIniInteger(text))
        return *value;
    throw Error("'" + text + "' ist kein gültiger Integerwert");
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

} // namespace tavorin
