/*
 * Maps parameter strings and logon names by whole characters, not by UTF-8 bytes.
 */
#include "tools/Mtools.h"

#include "tools/TextDecode.h"

namespace tavorin {

std::string Unscramble(const std::string& text) {
    std::u32string chars = DecodeUtf8(text);
    for (char32_t& c : chars) {
        int byte = Cp1252Byte(c);
        // "A" (0x41) becomes "]" (0x5D), and 0x5D ^ 0x1C is 0x41 again.
        if (byte >= 0)
            c = Cp1252Char(static_cast<unsigned char>(byte ^ kScrambleKey));
    }
    return EncodeUtf8(chars);
}

std::string DerivedAdminName(std::string_view logonUserName) {
    const std::string_view rest = logonUserName.substr(Utf8Prefix(logonUserName, 2).size());
    return std::string(Utf8Prefix(rest, 255)) + "adm";
}

} // namespace tavorin
