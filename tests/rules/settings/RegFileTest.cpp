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
    // One key read alone is that key as the whole read gives it, merged from both places, and
    // outlives the text it was read from.
    const RegKeyParse one =
        ParseRegKey(std::string(text), "HKEY_CURRENT_USER\\SOFTWARE\\Quibex\\Tavorin");
    ASSERT_TRUE(one.ok && one.key) << one.error;
    EXPECT_EQ(*one.key, *key);
    EXPECT_FALSE(ParseRegKey(text, "HKEY_CURRENT_USER\\Software\\Fehlt").key);

    // Rewritten, the unknown types, the comments and the other key stay as they were.
    const std::string again = WriteRegFile(*parsed.file);
    for (const char* kept :
         {"; von Hand\n", "\"bin\"=hex:01,02,03,04,05\n", "\"multi\"=hex(7):41,00,00,00,00,00\n",
          "; Notiz zum Wert\n", "\"dir\"=hex(2):25,00,77,00,69,00,6e,00,25,00,00,00\n",
          "[HKEY_CURRENT_USER\\Software\\Andere]\n\"x\"=\"y\"\n"})
        EXPECT_NE(again.find(kept), std::string::npos) << kept << "\n" << again;
    EXPECT_EQ(ParseRegFile(again).file, parsed.file);
}

// What a text reads as: the values of the key kKey, each as name=type:value, or where and why
// it is refused.
// Reading the key alone must judge and read the text as the whole read does.
std::string ValuesOf(const std::string& text) {
    const RegParse parsed = ParseRegFile(text);
    const RegKeyParse one = ParseRegKey(text, kKey);
    if (one.ok != parsed.file.has_value() || one.error != parsed.error)
        return "the key alone is judged otherwise: " + one.error;
    if (!parsed.file)
        return "refused " + parsed.error.substr(0, parsed.error.find(':'));
    const RegKey* key = parsed.file->FindKey(kKey);
    if (one.key.has_value() != (key != nullptr) || (key && *one.key != *key))
        return "the key alone reads otherwise";
    if (!key)
        return "no key";
    std::string out;
    for (const RegItem& item : key->items) {
        if (item.comment)
            continue;
        const RegData d = Interpret(item.data);
        out += (out.empty() ? "" : " ") + std::string(item.name) + "=";
        switch (d.type) {
        case RegType::String:
            out += "sz:" + d.text;
            break;
        case RegType::ExpandString:
            out += "expand:" + d.text;
            break;
        case RegType::Dword:
            out += "dword:" + std::to_string(d.dword);
            break;
        case RegType::Other:
            out += "other:" + std::to_string(d.size);
            break;
        }
    }
    return out;
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

// Each form the registry's import reads, and what it refuses.
TEST(RegFile, ReadsTheFormsOfTheRegistryImportAndRefusesTheRest) {
    const std::string head =
        "Windows Registry Editor Version 5.00\n\n[" + std::string(kKey) + "]\n";
    std::string longHex = head + "\"lang\"=hex:01,\\\n";
    for (int i = 0; i < 1000; ++i)
        longHex += "  02,\\\n";
    longHex += "  03\n";
    const struct {
        std::string text;
        std::string values;
    } rows[] = {
        {head + "\"a\"=\"b\"\n", "a=sz:b"},
        {head + "\"a\"=dword:1e\n\"b\"=dword:0000ABCD\n\"c\"=dword:FFFFFFFF\n",
         "a=dword:30 b=dword:43981 c=dword:4294967295"},
        {head + "\"a\"=dword: 1e\n\"b\"=dword:\t 7\n", "a=dword:30 b=dword:7"},
        {head + "\"a\"=dword:1e ; Breite\n\"b\"=\"x\"\t;Notiz\n\"c\"=hex:01 ;n\n",
         "a=dword:30 b=sz:x c=other:1"},
        {"Windows Registry Editor Version 5.00\n  [" + std::string(kKey) + "]\n\t\"a\"=\"b\"\n" +
             "  \"c\"=dword:2\n",
         "a=sz:b c=dword:2"},
        {"Windows Registry Editor Version 5.00\n\n\n  ; oben\n[" + std::string(kKey) +
             "]\n\n\t; Mitte\n\"a\"=\"b\"\n\n\n",
         "a=sz:b"},
        {head + "\"e\"=hex(2):25,00,77,00,\\\n  ; dazwischen\n\n\t69,00,00,00\n", "e=expand:%wi"},
        {longHex, "lang=other:1002"},
        {head + "\"a\"=\"b\"", "a=sz:b"}, // no line break at the end
        {"Windows Registry Editor Version 5.00", "no key"},
        {"Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(kKey) +
             "]\r\n\"a\"=\"b\"\r\n\"c\"=hex:01,\\\r\n  02\r\n",
         "a=sz:b c=other:2"},
        {Utf16("Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(kKey) +
               "]\r\n\"a\"=\"b\"\r\n\"c\"=dword:00000001\r\n"),
         "a=sz:b c=dword:1"},
        {"\xEF\xBB\xBF" + head + "\"a\"=\"b\"\n", "a=sz:b"},
        {head + "\"a\"=\"b\"\n\"A\"=\"c\"\n", "a=sz:c"}, // the later one wins
        // Two names of one hash (FNV-1a of the folded name) stay two values.
        {head + "\"nakmvxxv\"=dword:1\n\"tbdxatiq\"=dword:2\n\"NAKMVXXV\"=dword:3\n",
         "nakmvxxv=dword:3 tbdxatiq=dword:2"},
        // Blanks around the name, the "=" and the data.
        {head + "\"Console\"=dword:00000001 ;Kommentar\n  \"user\"   =   \"x\"  \n",
         "Console=dword:1 user=sz:x"},
        {head + "\t@\t=\tdword:\t00000008\t\n\"a\" =\"b\"\n\"c\"= hex:01\n",
         "=dword:8 a=sz:b c=other:1"},
        {" \tWindows Registry Editor Version 5.00\n[" + std::string(kKey) + "]\n\"a\"=\"b\"\n",
         "a=sz:b"},
        // Continued hex data: blanks and a comment after the backslash, a backslash right after
        // the colon, a comma after the last byte, and the end of the text ending the data.
        {head + "\"a\"=hex:01,02,  \\ ;Notiz\n  03,\\;n\n\t04\n", "a=other:4"},
        {head + "\"e\"=hex(2):\\\n  41,00,00,00\n\"b\"=hex:01,02,\n\"c\"=hex:01,\\\n  02, ; n\n",
         "e=expand:A b=other:2 c=other:2"},
        {head + "\"a\"=hex:01,02,\\\n", "a=other:2"},
        {head + "\"a\"=hex:01,02,\\\n\n; Ende\n", "a=other:2"},

        {"", "refused Zeile 1"},
        {"REGEDIT4\n", "refused Zeile 1"},
        {Utf16(head).substr(2), "refused Zeile 1"}, // UTF-16 without its byte order mark
        {Utf16(head) + "x", "refused Zeile 1"},     // ends within a character
        {head + "\"a\"=\"abc\n", "refused Zeile 4"},
        {head + "\"a\"=dword:\n", "refused Zeile 4"},
        {head + "\"a\"=dword:000000001\n", "refused Zeile 4"},
        {head + "\"a\"=dword:1x\n", "refused Zeile 4"},
        {head + "\"a\"=hex:01,0\n", "refused Zeile 4"},
        {head + "\"a\"=hex:01,02\\\n  03\n", "refused Zeile 4"}, // a backslash after no comma
        {head + "\"a\"=hex:01,\\\n  ,02\n", "refused Zeile 4"},
        {head + "\"a\"=hex:01,\\\n  \\\n  02\n", "refused Zeile 4"},
        {head + "\"a\"=hex:,\n", "refused Zeile 4"},
        {head + "\"a\"=hex:01,\\\n\"b\"=\"c\"\n", "refused Zeile 4"},
        {head + "\"a\"=dword:1 #x\n", "refused Zeile 4"},
        {head + "\"a\"=\"b\" x\n", "refused Zeile 4"},
        {head + "\"a\"=yes\n", "refused Zeile 4"},
        {head + "\"a\"=-\n", "refused Zeile 4"}, // a deletion
        {head + "Müll\n", "refused Zeile 4"},
        {head + "[HKEY_CURRENT_USER\\y\n", "refused Zeile 4"},
        {head + "[-HKEY_CURRENT_USER\\y]\n", "refused Zeile 4"},
        {head + std::string("\"a\"=\"b\0c\"\n", 11), "refused Zeile 4"},
        {"Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", "refused Zeile 2"}, // no key
    };
    for (const auto& row : rows)
        EXPECT_EQ(ValuesOf(row.text), row.values) << row.text;
}

// Every form in one file, as a Windows export edited by hand: written back, it is our UTF-8
// form with every value and comment in its place.
TEST(RegFile, AStoreInTheImportsFormsIsWrittenBackInOursKeepingEverything) {
    const std::string text = Utf16("Windows Registry Editor Version 5.00\r\n"
                                   "; exportiert\r\n"
                                   "\r\n"
                                   "  [HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\r\n"
                                   "\t\"fitwidth\"=dword: 1E ; Breite\r\n"
                                   "  ; eingerueckt\r\n"
                                   "\"dir\"=hex(2):25,00,77,00,\\\r\n"
                                   "  ; dazwischen\r\n"
                                   "\r\n"
                                   "  69,00,00,00\r\n"
                                   "  \"user\"  =  \"anna\"  ;  Konto\r\n"
                                   "\"bin\"=hex:01, \\ ; nach dem Strich\r\n"
                                   "  02,\r\n"
                                   "\"Standard\"=\"tavorin.ini\"");
    const RegParse parsed = ParseRegFile(text);
    ASSERT_TRUE(parsed.file) << parsed.error;
    EXPECT_EQ(WriteRegFile(*parsed.file), "Windows Registry Editor Version 5.00\n"
                                          "; exportiert\n"
                                          "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
                                          "\"fitwidth\"=dword:0000001e ; Breite\n"
                                          "  ; eingerueckt\n"
                                          "\"dir\"=hex(2):25,00,77,00,69,00,00,00\n"
                                          "  ; dazwischen\n"
                                          "\"user\"=\"anna\"  ;  Konto\n"
                                          "\"bin\"=hex:01,02\n"
                                          "; nach dem Strich\n"
                                          "\"Standard\"=\"tavorin.ini\"\n");
}

// A key of thousands of values, as another tool may leave one, and many of them named again
// later in another case: each later one replaces the first in its place, its name as first
// written, and comment lines stay where they stood.
TEST(RegFile, AValueNamedAgainInALargeKeyReplacesTheFirstInItsPlace) {
    constexpr int kValues = 5000;
    std::string text = "Windows Registry Editor Version 5.00\n\n[" + std::string(kKey) + "]\n";
    for (int i = 0; i < kValues; ++i)
        text += "\"Wert" + std::to_string(i) + "\"=dword:1\n; nach " + std::to_string(i) + "\n";
    for (int i = 0; i < kValues; i += 7)
        text += "\"WERT" + std::to_string(i) + "\"=dword:2 ; neu\n";
    const RegParse parsed = ParseRegFile(text);
    ASSERT_TRUE(parsed.file) << parsed.error;
    const RegKey* key = parsed.file->FindKey(kKey);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->items.size(), 2u * kValues);
    for (int i = 0; i < kValues; ++i) {
        const RegItem& value = key->items[2 * i];
        const RegItem& comment = key->items[2 * i + 1];
        const bool again = i % 7 == 0;
        EXPECT_EQ(value.name, "Wert" + std::to_string(i));
        EXPECT_EQ(Interpret(value.data).dword, again ? 2u : 1u) << value.name;
        EXPECT_EQ(value.note, again ? " ; neu" : "") << value.name;
        EXPECT_EQ(comment.data, "; nach " + std::to_string(i));
    }
}

// The note after a value goes with it when a later value of that name replaces it: kept after
// hex data, a note ending in a backslash would read as a continued line.
TEST(RegFile, AValueNamedAgainTakesItsOwnNoteOrNone) {
    const std::string text = "Windows Registry Editor Version 5.00\n\n[" + std::string(kKey) +
                             "]\n\"a\"=\"srv01\" ; alt,\\\n\"a\"=hex(1):41,00,00,00\n"
                             "\"b\"=dword:1 ; eins\n\"b\"=dword:2 ; zwei\n";
    const RegParse parsed = ParseRegFile(text);
    ASSERT_TRUE(parsed.file) << parsed.error;
    const RegKey& key = *parsed.file->FindKey(kKey);
    EXPECT_EQ(FindValue(key, "a")->note, "");
    EXPECT_EQ(Interpret(FindValue(key, "a")->data).text, "A");
    EXPECT_EQ(FindValue(key, "b")->note, " ; zwei");
    const std::string written = WriteRegFile(*parsed.file);
    const RegParse again = ParseRegFile(written);
    ASSERT_TRUE(again.file) << again.error << "\n" << written;
    EXPECT_EQ(*again.file, *parsed.file) << written;
}

// Items view the text they were read from: a copy of the store, changed, keeps every value
// when the parse and its text are gone.
TEST(RegFile, ACopyOfAReadStoreOutlivesItsText) {
    RegFile copy;
    {
        const RegParse parsed =
            ParseRegFile("Windows Registry Editor Version 5.00\n\n[" + std::string(kKey) +
                         "]\n\"a\"=\"b\" ; alt\n\"c\"=dword:1E\n");
        ASSERT_TRUE(parsed.file) << parsed.error;
        copy = *parsed.file;
    }
    SetValue(*copy.FindKey(kKey), "d", StringData("neu"));
    SetValue(*copy.FindKey(kKey), "a", StringData("x"));
    EXPECT_EQ(WriteRegFile(copy),
              "Windows Registry Editor Version 5.00\n\n[" + std::string(kKey) +
                  "]\n\"a\"=\"x\" ; alt\n\"c\"=dword:0000001e\n\"d\"=\"neu\"\n");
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

// The registry's other types travel as hex forms: each gives back its type and bytes.
TEST(RegFile, HexFormsCarryTheRegistryTypeAndBytes) {
    struct Case {
        const char* data;
        std::optional<RegHex> value;
    };
    for (const Case& c : {
             Case{"hex:", RegHex{3, ""}},
             Case{"hex:01,ff", RegHex{3, "\x01\xff"}},
             Case{"hex(2):41,00,00,00", RegHex{2, std::string("A\0\0\0", 4)}},
             Case{"hex(b):01,00,00,00,00,00,00,00", RegHex{11, std::string("\1\0\0\0\0\0\0\0", 8)}},
             Case{"hex(0):", RegHex{0, ""}},
             Case{"\"text\"", std::nullopt},
             Case{"dword:00000001", std::nullopt},
             Case{"hex(x):01", std::nullopt},
             Case{"hex:1", std::nullopt},
         }) {
        EXPECT_EQ(HexValueOf(c.data), c.value) << c.data;
        if (c.value) {
            EXPECT_EQ(HexData(*c.value), c.data);
            EXPECT_TRUE(ParseRegFile("Windows Registry Editor Version 5.00\n\n[K]\n\"v\"=" +
                                     HexData(*c.value) + "\n")
                            .file)
                << c.data;
        }
    }
}

} // namespace
} // namespace tavorin
