/*
 * Pins down how INI text is read: which section and key win, how a value is trimmed and cut, and
 * when it counts as an integer. Most tests pass bytes straight to IniFile::FromBytes and query the
 * result; only the last one goes through Load and real files. Every read takes a default, and bad
 * input shows up as that default rather than as an error. Defaults are therefore mostly chosen to
 * differ from the expected value, so that a fallback is noticed.
 */
#include "tree/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tavorin {
namespace {

// One INI line "k=<raw>" read back under the rules, as a string and as an integer.
struct ValueCase {
    const char* raw;      // text after "k=" on the line
    const char* asString; // ReadString("S", "k", "DEF")
    std::int32_t asInt;   // ReadInteger("S", "k", -7)
};

// Each ValueCase runs as a test of its own, so one failing value does not hide the others.
class IniValueRules : public ::testing::TestWithParam<ValueCase> {};

TEST_P(IniValueRules, ReadsValueLikeTheProfileFunctions) {
    const ValueCase& c = GetParam();
    const IniFile ini = IniFile::FromBytes(std::string("[S]\nk=") + c.raw + "\n");
    // A key that is present but empty reads as "", so "DEF" would mean that the key was not found.
    EXPECT_EQ(ini.ReadString("S", "k", "DEF"), c.asString);
    EXPECT_EQ(ini.ReadInteger("S", "k", -7), c.asInt);
}

// Hexadecimal values fill 32 bits and are then read as signed: "$FFFFFFFF" is -1, while
// "$100000000" needs a 33rd bit and gives the default -7. The value counts, not the number of
// digits, so the nine digits of "$000000001" are still 1. A sign goes with decimal digits only.
// Quotes are removed before the number is read, so "12" in quotes is 12.
INSTANTIATE_TEST_SUITE_P(
    Values, IniValueRules,
    ::testing::Values(
        // Text: blanks around the value go, matching quotes go, an empty value is not the default.
        ValueCase{"", "", -7}, ValueCase{"   ", "", -7}, ValueCase{"  abc  ", "abc", -7},
        ValueCase{"\"  quoted  \"", "  quoted  ", -7}, ValueCase{"'x'", "x", -7},
        ValueCase{"\"x'", "\"x'", -7}, ValueCase{"\"", "\"", -7}, ValueCase{"a=b", "a=b", -7},
        // Decimal integers with sign, in the 32-bit signed range only.
        ValueCase{"42", "42", 42}, ValueCase{"-42", "-42", -42}, ValueCase{"+5", "+5", 5},
        ValueCase{"2147483647", "2147483647", 2147483647},
        ValueCase{"-2147483648", "-2147483648", INT32_MIN},
        ValueCase{"2147483648", "2147483648", -7}, ValueCase{"-2147483649", "-2147483649", -7},
        ValueCase{"99999999999999999999", "99999999999999999999", -7},
        // Hexadecimal forms: "0x" only when longer than two characters; "$", "x", "X".
        ValueCase{"0x64", "0x64", 100}, ValueCase{"0X1f", "0X1f", 31}, ValueCase{"0x", "0x", -7},
        ValueCase{"$FF", "$FF", 255}, ValueCase{"xff", "xff", 255}, ValueCase{"X10", "X10", 16},
        ValueCase{"$", "$", -7}, ValueCase{"$FFFFFFFF", "$FFFFFFFF", -1},
        ValueCase{"0x80000000", "0x80000000", INT32_MIN}, ValueCase{"$000000001", "$000000001", 1},
        ValueCase{"$100000000", "$100000000", -7}, ValueCase{"0xG1", "0xG1", -7},
        ValueCase{"-$10", "-$10", -7},
        // Any stray character makes it the default; words are not numbers.
        ValueCase{"12a", "12a", -7}, ValueCase{"1 2", "1 2", -7}, ValueCase{"true", "true", -7},
        ValueCase{"-", "-", -7}, ValueCase{"\"12\"", "12", 12}));

TEST(IniParseInteger, SkipsLeadingBlanksOnlyOutsideTheZeroXForm) {
    EXPECT_EQ(ParseIniInteger("  12"), 12);
    EXPECT_EQ(ParseIniInteger("  $a"), 10);
    EXPECT_EQ(ParseIniInteger(" 0x10"), std::nullopt); // "0" then "x10": a stray character
    // A trailing blank is an error here. In a file it does no harm, because the blanks around a
    // value are removed before it is parsed.
    EXPECT_EQ(ParseIniInteger("12 "), std::nullopt);
}

// Where a number is present, the default is the opposite of the expected answer, so falling back
// to it would fail the test. "word" is asked with both defaults because it has to follow them.
TEST(IniFile, BooleansAreIntegersOtherThanZero) {
    const IniFile ini = IniFile::FromBytes("[S]\none=1\nneg=-1\nzero=0\nword=yes\nhex=$0\n");
    EXPECT_TRUE(ini.ReadBool("S", "one", false));
    EXPECT_TRUE(ini.ReadBool("S", "neg", false));
    EXPECT_FALSE(ini.ReadBool("S", "zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "word", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("S", "word", false));
    EXPECT_FALSE(ini.ReadBool("S", "hex", true));
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
}

TEST(IniFile, NamesMatchWithoutRegardToCaseAndBlanks) {
    // The carriage return before each line feed must go as well, or "12 \r" would not be a number.
    const IniFile ini = IniFile::FromBytes("[ Config ]\r\n  Width  = 12 \r\nUPDATETYP=3\r\n");
    EXPECT_EQ(ini.ReadInteger("config", "width", 0), 12);
    EXPECT_EQ(ini.ReadInteger("CONFIG", "updatetyp", 0), 3);
    EXPECT_EQ(ini.ReadString("Config", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Other", "Width", "d"), "d");
}

// A later section of the same name is not merged into the first: "extra" stands only in the second
// [a], so it is not found. Within a section, the second "k" is ignored.
TEST(IniFile, FirstSectionAndFirstKeyOfAName) {
    const IniFile ini = IniFile::FromBytes("[A]\nk=1\nk=2\n[B]\nk=b\n[a]\nk=3\nextra=4\n");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
    EXPECT_EQ(ini.ReadString("A", "extra", "none"), "none");
    EXPECT_EQ(ini.ReadString("B", "k", ""), "b");
}

// "k=top" comes before any section and must not leak into [S], and the line starting with ";" must
// not supply "k".
TEST(IniFile, LinesOutsideSectionsAndWithoutEqualsAreIgnored) {
    const IniFile ini =
        IniFile::FromBytes("k=top\n[S]\nno equals here\n;k=comment\nk=v\n[broken\nj=1\n");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    EXPECT_EQ(ini.ReadString("S", "j", ""), "1"); // "[broken" opens no section
}

// The limit counts characters, not bytes: 2047 times "ä" takes 4094 bytes. A cut after 2047 bytes,
// an odd number, would split a two-byte "ä".
TEST(IniFile, CutsValuesAt2047CharactersNeverInsideACharacter) {
    const std::string longAscii(10000, 'x');
    std::string umlauts;
    for (int i = 0; i < 3000; ++i)
        umlauts += "ä";
    const IniFile ini = IniFile::FromBytes("[S]\na=" + longAscii + "\nu=" + umlauts + "\n");
    EXPECT_EQ(ini.ReadString("S", "a", ""), std::string(2047, 'x'));
    const std::string u = ini.ReadString("S", "u", "");
    EXPECT_EQ(u.size(), 2047u * 2);
    EXPECT_EQ(u.substr(u.size() - 2), "ä");
}

// The byte order mark has to be removed, or "[S]" would not begin the first line. The second text
// is not valid UTF-8, so every byte is one Windows-1252 character: 0x80 is "€" and 0x84 is "„".
TEST(IniFile, ReadsUtf8AndFallsBackToWindows1252) {
    const IniFile utf8 = IniFile::FromBytes("\xEF\xBB\xBF[S]\nk=Gr\xC3\xBC\xC3\x9F"
                                            "e\n");
    EXPECT_EQ(utf8.ReadString("S", "k", ""), "Grüße");
    const IniFile cp1252 = IniFile::FromBytes("[S]\nk=Gr\xFC\xDF"
                                              "e \x80\x84\n");
    EXPECT_EQ(cp1252.ReadString("S", "k", ""), "Grüße €„");
}

TEST(IniFile, GarbageAndBinaryInputReadAsNothing) {
    std::string binary;
    // 7919 is odd, so each run of 256 steps yields every byte value once, in the same mixed order
    // on every run of the test.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    // The length 7 is given because the text contains zero bytes, at which a plain C string would
    // end.
    for (const std::string& bytes : {std::string(), binary, std::string("\0\0[\0]=\n", 7),
                                     std::string("not an ini file at all")}) {
        const IniFile ini = IniFile::FromBytes(bytes);
        EXPECT_EQ(ini.ReadString("A", "Root", "*"), "*");
    }
}

TEST(IniFile, MissingUnreadableOrDirectoryPathsReadAsEmpty) {
    const auto dir = std::filesystem::temp_directory_path() / "tavorin-inifile-test";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(IniFile::Load((dir / "none.ini").string()).ReadString("A", "Root", "*"), "*");
    // A folder is not a readable INI file, and it gives the default just as a missing file does.
    EXPECT_EQ(IniFile::Load(dir.string()).ReadString("A", "Root", "*"), "*");
    const auto locked = dir / "locked.ini";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // permissions are taken away.
    std::ofstream(locked) << "[A]\nRoot=x\n";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (!std::ifstream(locked)) { // root reads it regardless, as does everyone on Windows
        EXPECT_EQ(IniFile::Load(locked.string()).ReadString("A", "Root", "*"), "*");
    }
    // With the permissions restored, the same file yields "x", which shows that the default above
    // came from the lock and not from the content.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(IniFile::Load(locked.string()).ReadString("a", "root", "*"), "x");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tavorin
