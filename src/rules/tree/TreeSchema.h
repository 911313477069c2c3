#pragma once
// The keys of a tree file, once: the loader reads by this table (tree/TreeFile.cpp) and
// tavorin-check checks by it, so a key added here is read and known to both.
#include <array>
#include <cstdint>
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

} // namespace tavorin
