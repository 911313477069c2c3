#include "tools/TextDecode.h"
#include "settings/RegFile.h"
#include "tools/Path.h"

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <cstdio>
#include <string>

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

// One UTF-16 decoder serves the tree files (after their byte order mark) and the settings
// store's hex strings (up to their NUL): both read every sequence alike.
TEST(TextDecode, Utf16DecodesAlikeForTreeFilesAndTheSettingsStore) {
    using namespace std::string_literals;
    const struct {
        std::string le; // UTF-16 LE code units
        std::string utf8;
    } cases[] = {
        {"A\0"s, "A"},
        {"\xE4\0\xAC\x20"s, "ä€"},
        {"\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"}, // a surrogate pair
        {"\x3D\xD8"
         "A\0"s,
         "\uFFFDA"}, // a high surrogate alone
        {"\x00\xDE"
         "A\0"s,
         "\uFFFDA"},             // a low surrogate alone
        {"A\0B"s, "A"},          // an odd last byte
        {"\xFF\xFE"s, "\uFEFF"}, // U+FEFF inside the text is a character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.le, false), c.utf8);
        EXPECT_EQ(DecodeTreeText("\xFF\xFE" + c.le), c.utf8);
        std::string be;
        for (size_t i = 0; i + 1 < c.le.size(); i += 2)
            be += std::string{c.le[i + 1], c.le[i]};
        EXPECT_EQ(DecodeTreeText("\xFE\xFF" + be), c.utf8);
        std::string hex = "hex(1):";
        // The store ends a string with a NUL unit; an odd byte ends it without.
        for (const char b : c.le.size() % 2 ? c.le : c.le + "\0\0"s) {
            char two[4];
            std::snprintf(two, sizeof two, "%02x,", static_cast<unsigned char>(b));
            hex += two;
        }
        hex.pop_back();
        EXPECT_EQ(Interpret(hex).text, c.utf8) << hex;
    }
}

// UTF-8 validity and Windows-1252 are what Qt gives: the same answer for every byte and for the
// sequences where decoders differ (overlong forms, surrogates, beyond U+10FFFF, cut short,
// noncharacters).
TEST(TextDecode, Utf8ValidityAndWindows1252AgreeWithQt) {
    const char* sequences[] = {"",
                               "ASCII",
                               "Gr\xC3\xBC\xC3\x9F"
                               "e",
                               "\xC3",
                               "\xC0\x80",
                               "\xC1\xBF",
                               "\xE0\x9F\xBF",
                               "\xED\xA0\x80",
                               "\xED\x9F\xBF",
                               "\xEF\xBF\xBE",
                               "\xEF\xBF\xBF",
                               "\xEF\xBB\xBF",
                               "\xF0\x8F\xBF\xBF",
                               "\xF0\x9F\x98\x80",
                               "\xF4\x8F\xBF\xBF",
                               "\xF4\x90\x80\x80",
                               "\xF5\x80\x80\x80",
                               "\xF8\x88\x80\x80\x80",
                               "\x80",
                               "\xBF",
                               "\xFE",
                               "\xFF",
                               "a\xE2\x82",
                               "\xE2\x82\xAC\xE2"};
    for (const char* s : sequences)
        EXPECT_EQ(IsValidUtf8(s), QByteArrayView(s).isValidUtf8()) << s;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(IsValidUtf8(byte), QByteArrayView(byte).isValidUtf8()) << b;
    }

    QStringDecoder windows1252("windows-1252");
    if (!windows1252.isValid())
        GTEST_SKIP() << "this Qt has no Windows-1252 (it decodes through ICU, and has none)";
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Cp1252ToUtf8(all), QString(windows1252.decode(QByteArrayView(all))).toStdString());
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
    // A backslash is part of a name, except on Windows, where it separates folders too.
    EXPECT_EQ(FileNameOf("a\\b/c\\d.ini"), kPathSeparator == '/' ? "c\\d.ini" : "d.ini");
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
