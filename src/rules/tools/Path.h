#pragma once
// File names as the program holds them, and as the system's file functions take them. Inside
// the program a name is a byte string: on Windows UTF-8, elsewhere the bytes the system gave,
// which need not be UTF-8 (a set copied from Windows with a Windows-1252 name).
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavorin {

// What the program puts between a folder and a name: "\" on Windows, "/" elsewhere.
inline constexpr char kPathSeparator =
    static_cast<char>(std::filesystem::path::preferred_separator);

// "/" separates folders everywhere; on Windows "\" does too.
constexpr bool IsPathSeparator(char c) {
    return c == '/' || c == kPathSeparator;
}

// The position of the last separator in `path`, npos for none.
constexpr size_t LastSeparator(std::string_view path) {
    return kPathSeparator == '/' ? path.rfind('/') : path.find_last_of("/\\");
}

// `name` for the system's file functions: UTF-8 becomes UTF-16 on Windows (so that "Büro.ini"
// is found), elsewhere the bytes stay as they are.
inline std::filesystem::path FsPath(const std::string& name) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>)
        return std::filesystem::path(name);
    else
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// The name of `path` as the program holds it (the inverse of FsPath).
inline std::string PathText(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return path.string();
    } else {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
}

} // namespace tavorin
