// The store file's text: what is written, what is read back, what is refused.
#include "settings/RegFile.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin";

TEST(RegFile, WritesStringsAndIntegersWithTheirEscapesAndReadsThemBack) {
    RegFile file;
    const auto set = [&file](const std::string& key, const char* name, std::string data) {
        SetValue(file.CreateKey(key), name, std::move(data));
    };
    set(kKey, "Standard", StringData("Büro \"neu\".ini"));
    set(kKey, "mstscpath", StringData("C:\\Programme\\"));
    set(kKey, "lastsize", DwordData(static_cast<std::uint32_t>(-1)));
    set(kKey, "fitwidth", DwordData(30));
    set(kKey, "zeilen", StringData("eins\r\nzwei"));
    set(kKey, "cp1252", StringData("B\xFCro"));
    set(std::string(kKey) + "\\RDPHosts", "1", StringData("srv01"));
    set(kKey, "STANDARD", StringData("b.ini")); // same value, another case

    const std::string text = WriteRegFile(file);
    EXPECT_EQ(text, "Windows Registry Editor Version 5.00\n"
                    "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
                    "\"Standard\"=\"b.ini\"\n"
                    "\"mstscpath\"=\"C:\\\\Programme\\\\\"\n"
                    "\"lastsize\"=dword:ffffffff\n"
                    "\"fitwidth\"=dword:0000001e\n"
                    "\"zeilen\"=hex(1):65,00,69,00,6e,00,73,00,0d,00,0a,00,7a,00,77,00,65,00,69,00,"
                    "00,00\n"
                    "\"cp1252\"=\"B\xFCro\"\n"
                    "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n"
                    "\"1\"=\"srv01\"\n");

    const RegParse parsed = ParseRegFile(text);
    ASSERT_TRUE(parsed.file) << parsed.error;
    EXPECT_EQ(*parsed.file, file);
    const RegKey* read = parsed.file->FindKey("hkey_current_user\\software\\quibex\\tavorin");
    ASSERT_TRUE(read);
    auto value = [read](const char* name) { return Interpret(FindValue(*read, name)->data); };
    EXPECT_EQ(value("mstscpath").text, "C:\\Programme\\");
    EXPECT_EQ(value("lastsize").dword, 0xFFFFFFFFu);
    EXPECT_EQ(value("fitwidth").type, RegType::Dword);
    EXPECT_EQ(value("zeilen").type, RegType::String);
    EXPECT_EQ(value("zeilen").text, "eins\r\nzwei");
    EXPECT_EQ(value("cp1252").text, "B\xFCro"); // bytes as they were
}

// A file as a person or another tool may have written it.
TEST(RegFile, ReadsWhatAPersonWritesAndKeepsWhatItDoesNotKnow) {
    const std::string text =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "; von Hand\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\r\n"
        "\"pfad\"=\"C:\\Windows\\system32\"\r\n" // single backslashes, as typed
        "\"dir\"=hex(2):25,00,77,00,69,00,6e,00,25,00,\\\r\n"
        "  00,00\r\n"
        "\"bin\"=hex:01,02,03,04,05\r\n"
        "\"multi\"=hex(7):41,00,00,00,00,00\r\n"
        "\"leer\"=hex:\r\n"
        "\"Zahl\"=dword:0000ABCD\r\n"
        "; Notiz zum Wert\r\n"
        "@=\"standard\"\r\n"
        "\"zahl\"=dword:00000002\r\n" // a later value of the same name wins
        "\n[HKEY_CURRENT_USER\\Software\\Andere]\n"
        "\"x\"=\"y\"\n"
        "[hkey_current_user\\software\\quibex\\tavorin]\n" // named twice: merged
        "\"spaeter\"=\"z\"\n";
    const RegParse parsed = ParseRegFile(text);
    ASSERT_TRUE(parsed.file) << parsed.error;
    const RegKey* key = parsed.file->FindKey(kKey);
    ASSERT_TRUE(key);
    auto value = [key](const char* name) { return Interpret(FindValue(*key, name)->data); };

    EXPECT_EQ(value("pfad").text, "C:\\Windows\\system32");
    EXPECT_EQ(value("dir").type, RegType::ExpandString);
    EXPECT_EQ(value("dir").text, "%win%"); // not expanded
    EXPECT_EQ(value("bin").type, RegType::Other);
    EXPECT_EQ(value("bin").size, 5u);
    EXPECT_EQ(value("multi").type, RegType::Other);
    EXPECT_EQ(value("leer").size, 0u);
    EXPECT_EQ(value("ZAHL").dword, 2u);
    EXPECT_EQ(value("").text, "standard");
    EXPECT_EQ(value("spaeter").text, "z");
    EXPECT_EQ(parsed.file->keys.size(), 2u);

    // Rewritten, the unknown types, the comments and the other key stay as they were.
    const std::string again = WriteRegFile(*parsed.file);
    for (const char* kept :
         {"; von Hand\n", "\"bin\"=hex:01,02,03,04,05\n", "\"multi\"=hex(7):41,00,00,00,00,00\n",
          "; Notiz zum Wert\n", "\"dir\"=hex(2):25,00,77,00,69,00,6e,00,25,00,00,00\n",
          "[HKEY_CURRENT_USER\\Software\\Andere]\n\"x\"=\"y\"\n"})
        EXPECT_NE(again.find(kept), std::string::npos) << kept << "\n" << again;
    EXPECT_EQ(ParseRegFile(again).file, parsed.file);
}

TEST(RegFile, RefusesWhatIsNoStoreAndSaysWhere) {
    const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\x]\n";
    const struct {
        std::string text;
        std::string where;
    } rows[] = {
        {"", "Zeile 1"},
        {"REGEDIT4\n", "Zeile 1"},
        {std::string("\xFF\xFEW\0i\0", 6) + "\n", "Zeile 1"}, // UTF-16
        {"Windows Registry Editor Version 5.00", "Zeile 1"},  // no line end
        {head + "\"a\"=\"b\"", "Zeile 4"},                    // truncated last line
        {head + "\"a\"=\"abc\n", "Zeile 4"},
        {head + "\"a\"=dword:0000\n", "Zeile 4"},
        {head + "\"a\"=dword:000000001\n", "Zeile 4"},
        {head + "\"a\"=hex:01,0\n", "Zeile 4"},
        {head + "\"a\"=hex:01,02,\\\n", "Zeile 4"}, // its continuation is missing
        {head + "\"a\" = \"b\"\n", "Zeile 4"},
        {head + "\"a\"=\"b\" x\n", "Zeile 4"},
        {head + "\"a\"=yes\n", "Zeile 4"},
        {head + "Müll\n", "Zeile 4"},
        {head + "[HKEY_CURRENT_USER\\y\n", "Zeile 4"},
        {head + "[-HKEY_CURRENT_USER\\y]\n", "Zeile 4"},
        {"Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", "Zeile 2"}, // outside a key
    };
    for (const auto& row : rows) {
        const RegParse parsed = ParseRegFile(row.text);
        EXPECT_FALSE(parsed.file) << row.text;
        EXPECT_EQ(parsed.error.rfind(row.where + ":", 0), 0u) << row.text << " -> " << parsed.error;
    }
}

TEST(RegFile, DeletingAKeyTakesItsSubkeysAndNothingElse) {
    RegFile file;
    for (const char* path :
         {"R\\T", "R\\T\\RDPHosts", "R\\T\\rdphosts\\unten", "R\\T\\RDPHostsAlt"})
        file.CreateKey(path);
    EXPECT_TRUE(file.DeleteTree("r\\t\\rdphosts"));
    std::vector<std::string> left;
    for (const RegKey& key : file.keys)
        left.push_back(key.path);
    EXPECT_EQ(left, (std::vector<std::string>{"R\\T", "R\\T\\RDPHostsAlt"}));
    EXPECT_FALSE(file.DeleteTree("R\\T\\RDPHosts"));
}

} // namespace
} // namespace tavorin
