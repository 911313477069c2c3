#pragma once
// The keys of a tree file, once: the loader reads by this table (tree/TreeFile.cpp) and
// tavorin-check checks by it, so a key added here is read and known to both.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin {

// The Config section of a set's ".ini" file, with the defaults of missing or non-numeric values.
struct TreeConfig {
    std::int32_t width = 150;
    std::string title = "Start-Menü";
    std::string update;
    std::int32_t updatetyp = 0;
    bool onTop = false;
    bool fade = true;
    bool lastsize = false;
    std::int32_t tsSize = 1; // read only when lastsize is false
    std::int32_t fontSize = 8;
    bool tsbox = false;
};

inline constexpr std::string_view kConfigSection = "Config";

// One key of the Config section: its name as written, and the one field it fills. The default
// is that field's in TreeConfig{}.
struct ConfigKey {
    enum class Type { Text, Integer, Boolean };
    std::string_view name;
    Type type;
    std::string TreeConfig::*text = nullptr;
    std::int32_t TreeConfig::*integer = nullptr;
    bool TreeConfig::*boolean = nullptr;
    // Read only while this switch is off (nullptr: always read); it stands earlier in the table.
    bool TreeConfig::*unless = nullptr;
};

inline constexpr std::array<ConfigKey, 10> kConfigKeys = {{
    {"Width", ConfigKey::Type::Integer, nullptr, &TreeConfig::width},
    {"Title", ConfigKey::Type::Text, &TreeConfig::title},
    {"Update", ConfigKey::Type::Text, &TreeConfig::update},
    {"updatetyp", ConfigKey::Type::Integer, nullptr, &TreeConfig::updatetyp},
    {"onTop", ConfigKey::Type::Boolean, nullptr, nullptr, &TreeConfig::onTop},
    {"fade", ConfigKey::Type::Boolean, nullptr, nullptr, &TreeConfig::fade},
    {"lastsize", ConfigKey::Type::Boolean, nullptr, nullptr, &TreeConfig::lastsize},
    {"TSsize", ConfigKey::Type::Integer, nullptr, &TreeConfig::tsSize, nullptr,
     &TreeConfig::lastsize},
    {"fontsize", ConfigKey::Type::Integer, nullptr, &TreeConfig::fontSize},
    {"tsbox", ConfigKey::Type::Boolean, nullptr, nullptr, &TreeConfig::tsbox},
}};

// A folder section is named by one letter from "A" on; the folders end at the first section
// without a Root value or with Root "*".
inline constexpr std::string_view kRootKey = "Root";
inline constexpr std::string_view kFolderEnd = "*";
inline constexpr std::string_view kExpandKey = "expand"; // a switch

// An entry's keys are its number (0, 1, ... without leading zeros) and one of these; the
// entries end at the first empty caption.
struct EntryKeys {
    static constexpr std::string_view caption = "b";
    static constexpr std::string_view command = "d";
    static constexpr std::string_view params = "p";
    static constexpr std::string_view scrambled = "v"; // a switch: the parameters are scrambled
    static constexpr std::string_view keepOpen = "dc"; // a switch
};
inline constexpr std::array<std::string_view, 5> kEntrySuffixes = {
    EntryKeys::caption, EntryKeys::command, EntryKeys::params, EntryKeys::scrambled,
    EntryKeys::keepOpen};

// An entry's key taken apart: the number, and the suffix as kEntrySuffixes spells it.
struct EntryKey {
    int n = 0;
    std::string_view suffix;
};

// The number (at most nine digits) and suffix (any ASCII case) of an entry's key, as the
// loader looks the key up; nullopt for any other key.
inline std::optional<EntryKey> ParseEntryKey(std::string_view key) {
    size_t digits = 0;
    int n = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') {
        if (++digits > 9)
            return std::nullopt;
        n = n * 10 + (key[digits - 1] - '0');
    }
    if (digits == 0 || (digits > 1 && key[0] == '0'))
        return std::nullopt;
    const std::string_view rest = key.substr(digits);
    if (rest.empty())
        return std::nullopt;
    const char first = static_cast<char>(rest[0] | 0x20); // the suffixes are letters
    for (const std::string_view suffix : kEntrySuffixes) {
        if (rest.size() != suffix.size() || first != suffix[0])
            continue;
        size_t i = 1;
        while (i < rest.size() && (rest[i] | 0x20) == suffix[i])
            ++i;
        if (i == rest.size())
            return EntryKey{n, suffix};
    }
    return std::nullopt;
}

} // namespace tavorin
