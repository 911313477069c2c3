#include "tools/TextDecode.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(TextDecode, Utf8ValidityIsStrict) {
    EXPECT_TRUE(IsValidUtf8("plain ASCII"));
    EXPECT_TRUE(IsValidUtf8("Grüße €"));
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("Gr\xFC\xDF"
                             "e"));                // Windows-1252
    EXPECT_FALSE(IsValidUtf8("\xC3"));             // cut short
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // beyond U+10FFFF
}

TEST(TextDecode, Windows1252IsABijectionOnItsBytes) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Cp1252Byte(Cp1252Char(static_cast<unsigned char>(b))), b);
    EXPECT_EQ(Cp1252Char(0x80), U'€');
    EXPECT_EQ(Cp1252Char(0x9F), U'Ÿ');
    EXPECT_EQ(Cp1252Byte(U'日'), -1);
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE4\x81"), "€ä\xC2\x81");
}

TEST(TextDecode, WholeFileDecidesTheEncoding) {
    EXPECT_EQ(DecodeTreeText("\xEF\xBB\xBFK\xC3\xA4se"), "Käse");
    // Without a byte order mark one stray byte makes the whole file Windows-1252.
    EXPECT_EQ(DecodeTreeText("K\xC3\xA4se \xE4"), "KÃ¤se ä");
    // A byte order mark goes also when the rest is Windows-1252, or "[A]" would not start a line.
    EXPECT_EQ(DecodeTreeText("\xEF\xBB\xBF[A]\nRoot=B\xFCro"), "[A]\nRoot=Büro");
}

TEST(TextDecode, Utf16SurrogatesPairUpOrBecomeReplacements) {
    EXPECT_EQ(DecodeTreeText(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeTreeText(std::string("\xFE\xFF\xD8\x3D\x00\x41\x00", 7)), "\uFFFDA");
}

TEST(TextDecode, PrefixNeverSplitsACharacter) {
    EXPECT_EQ(Utf8Prefix("äbc", 1), "ä");
    EXPECT_EQ(Utf8Prefix("äbc", 2), "äb");
    EXPECT_EQ(Utf8Prefix("äbc", 10), "äbc");
    EXPECT_EQ(Utf8Prefix("", 3), "");
}

TEST(TextDecode, TrimTakesCodesUpToBlankFromBothEndsOnly) {
    using namespace std::string_literals;
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\0\x01 a b\x1F \0"s, "a b"},                      // control characters, zero too
        {"\x7F!", "\x7F!"},                                 // DEL and "!" are above code 32
        {"\xA0\xC3\xA4 \xE4\xFF", "\xA0\xC3\xA4 \xE4\xFF"}, // high bytes are not signed blanks
        {" a\0b "s, "a\0b"s},                               // inside stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trim(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(TextDecode, FileNameIsWhatFollowsTheLastSlash) {
    EXPECT_EQ(FileNameOf("/usr/bin/tavorin"), "tavorin");
    EXPECT_EQ(FileNameOf("tavorin"), "tavorin");
    EXPECT_EQ(FileNameOf("daten/"), "");
    EXPECT_EQ(FileNameOf("/"), "");
    EXPECT_EQ(FileNameOf("a\\b/c\\d.ini"), "c\\d.ini"); // a backslash is part of the name
}

// A name's first bytes are no byte order mark: a set named "\xFF\xFE..." is not UTF-16.
TEST(TextDecode, FileNameIsUtf8ElseWindows1252NeverUtf16) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"B\xC3\xBCro.ini", "Büro.ini"},
        {"B\xFCro.ini", "Büro.ini"},
        {"\xFF\xFEx.ini", "ÿþx.ini"},
        {"\xFE\xFF", "þÿ"},
        {"\xEF\xBB\xBFx.ini", "\xEF\xBB\xBFx.ini"}, // valid UTF-8, so kept as it is
        {"\xEF\xBB\xBF\xFC", "ï»¿ü"},               // not valid UTF-8: every byte a character
        {"\x80\x81.ini", "€\xC2\x81.ini"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFileName(c.name), c.shown) << testing::PrintToString(c.name);
}

} // namespace
} // namespace tavorin
