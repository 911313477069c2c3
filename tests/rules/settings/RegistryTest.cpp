// The registry operations on a store: what reads give or raise, when writes land, and that a
// store that cannot be parsed is never written over.
#include "settings/Registry.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

const std::string kHead = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n";

// What a read gave: the text or number, or the error's text.
template <class F> std::string Outcome(F&& read) {
    // The "= " in front of a result keeps it apart from an error's text and makes an empty string
    // visible. The choice must be made at compile time, because std::to_string has no overload for
    // strings and the unused branch would not compile.
    try {
        if constexpr (std::is_same_v<decltype(read()), std::string>)
            return "= " + read();
        else
            return "= " + std::to_string(read());
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(Registry, ReadsGiveWhatTheRegistryWouldOrItsErrors) {
    // Size decides which error an integer read gives. Data longer than four bytes fails as
    // "Holen": "abc" takes eight bytes with its NUL, and bin8 has eight. Data of up to four bytes
    // that is no dword fails as "Ungültiger Datentyp": "1" takes four, the empty string two.
    test::MemoryStore store;
    store.text = kHead + "\"text\"=\"abc\"\n"
                         "\"eins\"=\"1\"\n" // four bytes in UTF-16 with its NUL
                         "\"leer\"=\"\"\n"
                         "\"expand\"=hex(2):41,00,00,00\n"
                         "\"zahl\"=dword:fffffffe\n"
                         "\"bin4\"=hex:01,00,00,00\n"
                         "\"bin8\"=hex:01,00,00,00,00,00,00,00\n"
                         "\"nichts\"=hex:\n";
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
    // A missing name reads as an empty string but raises for a number. "TEXT" finds "text", and
    // the message repeats the caller's spelling. The dword fffffffe is read as signed, giving -2.
    // Binary data without bytes still passes as an empty string, while bin4 does not.
    const struct {
        const char* name;
        std::string asString;
        std::string asInteger;
    } rows[] = {
        {"fehlt", "= ", "Fehler beim Holen der Daten für 'fehlt'"},
        {"TEXT", "= abc", "Fehler beim Holen der Daten für 'TEXT'"},
        {"eins", "= 1", "Ungültiger Datentyp für 'eins'"},
        {"leer", "= ", "Ungültiger Datentyp für 'leer'"},
        {"expand", "= A", "Ungültiger Datentyp für 'expand'"},
        {"zahl", "Ungültiger Datentyp für 'zahl'", "= -2"},
        {"bin4", "Ungültiger Datentyp für 'bin4'", "Ungültiger Datentyp für 'bin4'"},
        {"bin8", "Ungültiger Datentyp für 'bin8'", "Fehler beim Holen der Daten für 'bin8'"},
        {"nichts", "= ", "Ungültiger Datentyp für 'nichts'"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Outcome([&] { return reg.ReadString(row.name); }), row.asString) << row.name;
        EXPECT_EQ(Outcome([&] { return reg.ReadInteger(row.name); }), row.asInteger) << row.name;
    }
    // The stored number is -2, so a value other than 0 and 1 also counts as true.
    EXPECT_TRUE(reg.ReadBool("zahl"));
}

TEST(Registry, WritesLandTogetherAtCloseBesideWhatOthersStoredMeanwhile) {
    test::MemoryStore store;
    // "fremd" has a type that is neither string nor number here. It must come through the close
    // with the same bytes.
    store.text = kHead + "\"alt\"=\"bleibt\"\n\"fremd\"=hex(7):41,00,00,00,00,00\n";
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
    reg.WriteString("Standard", "a.ini");
    reg.WriteBool("nofade", true);
    // Both writes are only held in the Registry object until the key is closed.
    EXPECT_EQ(store.updates, 0);

    // Another program stores its values before this one closes the key.
    store.text = kHead + "\"alt\"=\"bleibt\"\n\"fremd\"=hex(7):41,00,00,00,00,00\n"
                         "\"User\"=\"anna\"\n"
                         "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n"
                         "\"1\"=\"srv01\"\n";
    // The close applies the two held writes to the text as it is now, not as it was at opening, or
    // "User" and the RDPHosts key would be lost. Both go in with one update, behind the last value
    // of their own key and before the subkey.
    reg.CloseKey();
    EXPECT_EQ(store.updates, 1);
    EXPECT_EQ(*store.text, kHead + "\"alt\"=\"bleibt\"\n\"fremd\"=hex(7):41,00,00,00,00,00\n"
                                   "\"User\"=\"anna\"\n"
                                   "\"Standard\"=\"a.ini\"\n"
                                   "\"nofade\"=dword:00000001\n"
                                   "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n"
                                   "\"1\"=\"srv01\"\n");
}

TEST(Registry, OpeningCreatesNothingUntilSomethingIsWritten) {
    test::MemoryStore store;
    Registry reg(store);
    // With true as second argument the open succeeds even though the store has no text at all, and
    // the missing key reads as if it were empty.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin\\RDPHosts", true));
    EXPECT_EQ(reg.ReadString("1"), "");
    reg.CloseKey();
    EXPECT_FALSE(store.text);

    // With false a missing key is reported instead. This also shows that the open and close above
    // left no key behind.
    Registry missing(store);
    EXPECT_FALSE(missing.OpenKey("\\Software\\Quibex\\Tavorin", false));
}

TEST(Registry, AFailedWriteNamesTheFirstValueAndStoresNone) {
    test::MemoryStore store;
    store.text = kHead + "\"Console\"=dword:00000001\n";
    const std::string before = *store.text;
    // The store can still be read, so opening works and only the update at the close fails.
    store.failWrites = true;
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
    // Both values differ from what is stored, so the close has something to write. The error must
    // name this one because it was written first.
    reg.WriteBool("Console", false);
    reg.WriteString("Standard", "x.ini");
    // The exception names only the value; the cause, here the missing permission, goes to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Outcome([&] {
                  // CloseKey gives no value for Outcome to print, so the lambda returns an empty
                  // string. A close that wrongly succeeded would show up as "= ".
                  reg.CloseKey();
                  return std::string();
              }),
              "Fehler beim Setzen der Daten für 'Console'");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Keine Berechtigung"), std::string::npos);
    EXPECT_EQ(*store.text, before);
}

TEST(Registry, AStoreThatCannotBeParsedIsNeverWrittenOver) {
    test::MemoryStore store;
    const std::string garbage = kHead + "\"Console\"=dword:000x";
    store.text = garbage;

    Registry reg(store);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("/speicher/Tavorin.reg: Zeile 4"), std::string::npos) << said;
    // After the failed open a delete must be refused as well, since it too would rewrite the text.
    EXPECT_FALSE(reg.DeleteKey("RDPHosts"));

    // Spoilt between opening and closing: the writes fail, the file stays.
    store.text = kHead;
    // The same object can be opened again once the text parses; the earlier failure does not
    // stick.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
    reg.WriteInteger("lastsize", 3);
    store.text = garbage;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Outcome([&] {
                  reg.CloseKey();
                  return std::string();
              }),
              "Fehler beim Setzen der Daten für 'lastsize'");
    // This ends the capture, so that later messages are not swallowed. The text itself is not
    // checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(*store.text, garbage);
    EXPECT_EQ(store.updates, 0);
}

TEST(Registry, DeleteKeyRemovesTheSubkeyAtOnce) {
    test::MemoryStore store;
    store.text = kHead + "\"a\"=\"b\"\n\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n"
                         "\"1\"=\"srv01\"\n";
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
    // The name is relative to the open key and its case does not matter. The next check comes
    // before any CloseKey, so unlike value writes the deletion does not wait, and the blank line
    // before the subkey goes with it.
    EXPECT_TRUE(reg.DeleteKey("rdphosts"));
    EXPECT_EQ(*store.text, kHead + "\"a\"=\"b\"\n");
    EXPECT_FALSE(reg.DeleteKey("rdphosts"));
}

// Writes that give every value the data it holds leave the file as it was written, unless
// another launcher changed one of those values in between: then they land as any write does.
TEST(Registry, WritesThatChangeNothingLeaveTheFileAsItIs) {
    // The leading spaces, the short dword:1 and the trailing comment would all be lost if the text
    // were written out anew, so comparing the text shows whether that happened.
    const std::string typed = kHead + "  \"Console\"=dword:1 ; an\n\"Standard\"=\"a.ini\"\n";
    const std::string other = kHead + "\"Console\"=dword:00000000\n\"Standard\"=\"a.ini\"\n";
    for (const bool meanwhile : {false, true}) {
        test::MemoryStore store;
        store.text = typed;
        if (meanwhile)
            store.meanwhile = [&store, &other] { store.text = other; };
        Registry reg(store);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
        reg.WriteBool("Console", true);
        reg.WriteString("Standard", "a.ini");
        reg.CloseKey();
        // In the second pass the other launcher has set Console to 0, so writing 1 is a real
        // change again. The result is built on its text, which is why the spaces and the comment
        // are gone.
        EXPECT_EQ(*store.text, meanwhile
                                   ? kHead + "\"Console\"=dword:00000001\n\"Standard\"=\"a.ini\"\n"
                                   : typed);
        EXPECT_EQ(store.updates, meanwhile ? 1 : 0);
    }

    // An export in UTF-16 is turned into our form by the first write, changed or not.
    test::MemoryStore exported;
    exported.text = "\xFF\xFE";
    // FF FE marks little-endian UTF-16, in which an ASCII character is its own byte followed by a
    // zero byte. Console already holds 1, yet the close must still convert the text, and the CR LF
    // becomes a plain LF.
    for (const char c : kHead + "\"Console\"=dword:00000001\r\n")
        *exported.text += {c, '\0'};
    Registry reg(exported);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quibex\\Tavorin", true));
    reg.WriteBool("Console", true);
    reg.CloseKey();
    EXPECT_EQ(*exported.text, kHead + "\"Console\"=dword:00000001\n");

    // The same for one access that reads, decides and writes: its rule runs again on what the
    // other launcher stored.
    const std::string hosts = "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n";
    for (const bool meanwhile : {false, true}) {
        test::MemoryStore store;
        store.text = hosts + "\"1\"=\"srv01\" ; zuletzt\n\"2\"=\"\"\n";
        const std::string before = *store.text;
        if (meanwhile)
            store.meanwhile = [&store, &hosts] {
                store.text = hosts + "\"1\"=\"srv02\"\n\"2\"=\"\"\n";
            };
        Registry reg(store);
        // Change may run this function more than once, so it takes its input from the key and
        // keeps nothing between runs. With srv01 in slot 1 it writes what is already there. With
        // srv02 there, it moves that name to slot 2 and puts srv01 in slot 1.
        const bool ok = reg.Change("\\Software\\Quibex\\Tavorin\\RDPHosts", [](Registry& key) {
            key.WriteString("2", key.ReadString("1") == "srv01" ? "" : key.ReadString("1"));
            key.WriteString("1", "srv01");
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(*store.text, meanwhile ? hosts + "\"1\"=\"srv01\"\n\"2\"=\"srv02\"\n" : before);
        EXPECT_EQ(store.updates, meanwhile ? 1 : 0);
    }
}

} // namespace
} // namespace tavorin
