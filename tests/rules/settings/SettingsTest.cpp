// The settings and the host history on a store in memory: read order, what a failed read
// skips, what the close writes, and the most-recently-used rule.
#include "settings/Settings.h"
#include "support/Fakes.h"
#include "tools/Error.h"
#include "tools/Mtools.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\n";
const std::string kKey = "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n";
const std::string kHosts = "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n";

// Without hosts the RDPHosts key is left out altogether rather than written empty.
test::MemoryStore Store(const std::string& values, const std::string& hosts = "") {
    test::MemoryStore store;
    store.text = kHeader + kKey + values + (hosts.empty() ? "" : kHosts + hosts);
    return store;
}

// Every value stored, so that a row changes one of them.
const std::string kAll = "\"Standard\"=\"buero.ini\"\n"
                         "\"DontClose\"=dword:00000005\n"
                         "\"Startrechts\"=dword:00000001\n"
                         "\"admin\"=\"annaadm\"\n"
                         "\"user\"=\"x-anna\"\n"
                         "\"lastsize\"=dword:00000004\n"
                         "\"fitheight\"=dword:00000064\n"
                         "\"fitwidth\"=dword:0000000a\n";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced. If the text is not found, the position is npos and
    // std::string::replace throws, so a mistyped row fails instead of testing unchanged values.
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(StartSettings, ReadInOrderAFailureKeepsWhatCameBefore) {
    // These are the values before the read. Standard is empty here, which tells a read that never
    // got past Standard from one that found nothing stored and put in tavorin.ini.
    const StartSettings before{"", false, false, "", "", 0, 80, 20};
    // The last two numbers are fitheight and then fitwidth: 0x64 is 100 and 0x0a is 10. DontClose
    // is stored as 5 and becomes true.
    const StartSettings all{"buero.ini", true, true, "annaadm", "x-anna", 4, 100, 10};
    // A missing number is no failure, although Registry::ReadInteger raises for one: lastsize
    // stays 0 and the later values are still read. A correction of 0 gives the start value, 80 or
    // 20. Wrong data ends the read: the values before it are kept, and its own name and those
    // after it go into the unread list.
    const struct {
        const char* what;
        std::optional<std::string> values; // nullopt: no store file at all
        StartSettings expected;
        bool ok;
        Unread unread; // what the close must then leave as stored
    } rows[] = {
        {"no file", std::nullopt, {"tavorin.ini", false, false, "", "", 0, 80, 20}, true, {}},
        {"everything stored", kAll, all, true, {}},
        {"nothing stored", "", {"tavorin.ini", false, false, "", "", 0, 80, 20}, true, {}},
        {"a number missing: the rest is read",
         Replace(kAll, "\"lastsize\"=dword:00000004\n", ""),
         {"buero.ini", true, true, "annaadm", "x-anna", 0, 100, 10},
         true,
         {}},
        {"zero corrections",
         Replace(Replace(kAll, "dword:00000064", "dword:00000000"), "dword:0000000a",
                 "dword:00000000"),
         {"buero.ini", true, true, "annaadm", "x-anna", 4, 80, 20},
         true,
         {}},
        {"DontClose as a string",
         Replace(kAll, "dword:00000005", "\"1\""),
         {"buero.ini", false, false, "", "", 0, 80, 20},
         false,
         {"DontClose", "Startrechts", "admin", "user", "lastsize", "fitheight", "fitwidth"}},
        {"admin as a number",
         Replace(kAll, "\"annaadm\"", "dword:00000001"),
         {"buero.ini", true, true, "", "", 0, 80, 20},
         false,
         {"admin", "user", "lastsize", "fitheight", "fitwidth"}},
        {"fitwidth too long",
         Replace(kAll, "dword:0000000a", "hex:01,02,03,04,05"),
         {"buero.ini", true, true, "annaadm", "x-anna", 4, 100, 20},
         false,
         {"fitwidth"}},
        {"Standard as a number",
         Replace(kAll, "\"buero.ini\"", "dword:00000001"),
         before,
         false,
         {"Standard", "DontClose", "Startrechts", "admin", "user", "lastsize", "fitheight",
          "fitwidth"}},
    };
    for (const auto& row : rows) {
        test::MemoryStore store;
        if (row.values)
            store.text = kHeader + kKey + *row.values;
        // Each row starts from the same values, so whatever the read does not reach must show up
        // unchanged.
        StartSettings s = before;
        Unread unread;
        // A bad value is reported by the result false, not by an exception, unlike in the client
        // group and the host list.
        EXPECT_EQ(ReadStartGroup(store, s, &unread), row.ok) << row.what;
        EXPECT_EQ(s, row.expected) << row.what;
        EXPECT_EQ(unread, row.unread) << row.what;
        // Defaults put in for missing values stay in memory; reading must not store them.
        EXPECT_EQ(store.updates, 0) << row.what;
    }
}

// A set named on the command line takes the place of "Standard" alone.
TEST(StartSettings, ASetNamedOnTheCommandLineReplacesOnlyStandard) {
    const StartSettings before{"", false, false, "", "", 0, 80, 20};
    // Since Standard is not read, a number stored under that name neither stops the read nor
    // enters the unread list. When a later value fails, the name from the command line is kept.
    const struct {
        const char* what;
        std::optional<std::string> values; // nullopt: no store file at all
        StartSettings expected;
        bool ok;
        Unread unread;
    } rows[] = {
        {"no file", std::nullopt, {"technik.ini", false, false, "", "", 0, 80, 20}, true, {}},
        {"everything stored",
         kAll,
         {"technik.ini", true, true, "annaadm", "x-anna", 4, 100, 10},
         true,
         {}},
        {"Standard as a number is not read",
         Replace(kAll, "\"buero.ini\"", "dword:00000001"),
         {"technik.ini", true, true, "annaadm", "x-anna", 4, 100, 10},
         true,
         {}},
        {"DontClose as a string",
         Replace(kAll, "dword:00000005", "\"1\""),
         {"technik.ini", false, false, "", "", 0, 80, 20},
         false,
         {"DontClose", "Startrechts", "admin", "user", "lastsize", "fitheight", "fitwidth"}},
    };
    for (const auto& row : rows) {
        test::MemoryStore store;
        if (row.values)
            store.text = kHeader + kKey + *row.values;
        StartSettings s = before;
        Unread unread;
        // The fourth argument is the set named on the command line. The list of unread names still
        // works as it does without it.
        EXPECT_EQ(ReadStartGroup(store, s, &unread, "technik.ini"), row.ok) << row.what;
        EXPECT_EQ(s, row.expected) << row.what;
        EXPECT_EQ(unread, row.unread) << row.what;
    }
}

TEST(StartSettings, AStoreThatCannotBeReadGivesTheStartValuesWithoutComplaint) {
    test::MemoryStore store;
    store.text = "kaputt";
    StartSettings s;
    testing::internal::CaptureStderr();
    // A store that cannot be parsed as a whole counts as having nothing stored, so the result is
    // true, whereas a single bad value gives false. The line number goes to stderr only.
    EXPECT_TRUE(ReadStartGroup(store, s));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Zeile 1"), std::string::npos);
    EXPECT_EQ(s, (StartSettings{"tavorin.ini", false, false, "", "", 0, 80, 20}));
    EXPECT_EQ(*store.text, "kaputt");
}

TEST(ClientSettings, ReadInOrderAFailureLeavesAndKeepsWhatCameBefore) {
    // The order is nofade, Console, mstscpath. The path falls back to the caller's when it is
    // missing or empty, but after a failure it stays empty because the read never reached it.
    // After a failure the list also ends in "lastsize", so that the close leaves that value alone
    // too.
    const struct {
        const char* what;
        std::string values;
        ClientSettings expected;
        std::string error;
        Unread unread;
    } rows[] = {
        {"nothing stored", "", {false, false, "/opt/rdp"}, "", {}},
        {"all stored",
         "\"nofade\"=dword:00000001\n\"Console\"=dword:00000002\n\"mstscpath\"=\"/srv/rdp\"\n",
         {true, true, "/srv/rdp"},
         "",
         {}},
        {"empty path", "\"mstscpath\"=\"\"\n", {false, false, "/opt/rdp"}, "", {}},
        {"Console as a string",
         "\"nofade\"=dword:00000001\n\"Console\"=\"1\"\n",
         {true, false, ""},
         "Ungültiger Datentyp für 'Console' in der Datei /speicher/Tavorin.reg",
         {"Console", "mstscpath", "lastsize"}},
        {"nofade too long",
         "\"nofade\"=hex:00,00,00,00,00,00,00,00\n",
         {false, false, ""},
         "Fehler beim Holen der Daten für 'nofade' in der Datei /speicher/Tavorin.reg",
         {"nofade", "Console", "mstscpath", "lastsize"}},
    };
    for (const auto& row : rows) {
        test::MemoryStore store = Store(row.values);
        ClientSettings s;
        std::string error;
        Unread unread;
        try {
            // The error arrives as an exception, so the settings and the unread names must already
            // be filled in when it is thrown; both are compared after the catch.
            ReadClientGroup(store, "/opt/rdp", s, &unread);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, row.error) << row.what;
        EXPECT_EQ(s, row.expected) << row.what;
        EXPECT_EQ(unread, row.unread) << row.what;
    }
}

TEST(WriteSettings, TheCloseWritesItsEightValuesInOrder) {
    test::MemoryStore store;
    // The history is written first, into a store without text, so that WriteSettings finds the
    // subkey without its parent key.
    ASSERT_TRUE(WriteHostHistory(store, "srv01"));
    // Here the width comes before the height: 20 is stored as fitwidth, 0x14, and 80 as fitheight,
    // 0x50. The size -1 is stored as ffffffff.
    WriteSettings(store, {false, true, "tavorin.ini", false, true, -1, 20, 80});
    std::string slots = "\"1\"=\"srv01\"\n";
    // Unused slots are stored as empty strings, so one host still fills all twenty names.
    for (int k = 2; k <= 20; ++k)
        slots += "\"" + std::to_string(k) + "\"=\"\"\n";
    // The key goes in front of its subkey, written before it.
    EXPECT_EQ(*store.text, kHeader + kKey +
                               "\"Console\"=dword:00000000\n"
                               "\"nofade\"=dword:00000001\n"
                               "\"Standard\"=\"tavorin.ini\"\n"
                               "\"DontClose\"=dword:00000000\n"
                               "\"Startrechts\"=dword:00000001\n"
                               "\"lastsize\"=dword:ffffffff\n"
                               "\"fitwidth\"=dword:00000014\n"
                               "\"fitheight\"=dword:00000050\n" +
                               kHosts + slots);

    // Read back as the next start does.
    StartSettings s;
    EXPECT_TRUE(ReadStartGroup(store, s));
    // StartSettings has the height first, so the 20 and 80 given above appear as 80 and 20. The
    // two logon names stay empty because the close does not write them.
    EXPECT_EQ(s, (StartSettings{"tavorin.ini", false, true, "", "", -1, 80, 20}));
}

// A start cut short by a bad value: the close writes what the start read, and leaves the rest,
// the bad value included, as the user had it.
TEST(WriteSettings, ValuesTheStartCouldNotReadAreLeftAsStored) {
    const std::string stored = "\"Console\"=dword:00000001\n"
                               "\"nofade\"=dword:00000001\n"
                               "\"Standard\"=\"buero.ini\"\n"
                               "\"DontClose\"=\"ja\"\n"
                               "\"lastsize\"=dword:00000004\n";
    // Two reads fail on this store: the start group on DontClose, which is a string, and the host
    // list on slot 1, which is a number.
    test::MemoryStore store = Store(stored, "\"1\"=dword:00000001\n");
    StartSettings start;
    Unread unread;
    EXPECT_FALSE(ReadStartGroup(store, start, &unread));
    std::vector<std::string> hosts;
    // Both reads add to the same list. The start group's failure does not name Console and nofade,
    // so this one must, or the close below would overwrite their stored 1 with 0.
    EXPECT_THROW(ReadHostHistory(store, hosts, &unread), Error);

    // Standard was read before the failure and is the only value replaced. The lastsize of 4 stays
    // despite the -1 given here, and the missing Startrechts, fitwidth and fitheight are not
    // added.
    WriteSettings(store, {false, false, "tavorin.ini", false, false, -1, 20, 80}, unread);
    EXPECT_EQ(*store.text, kHeader + kKey + Replace(stored, "\"buero.ini\"", "\"tavorin.ini\"") +
                               kHosts + "\"1\"=dword:00000001\n");
}

TEST(StoreProblem, NamesTheFileTheLineAndThatNothingIsSaved) {
    test::MemoryStore store;
    // An empty result means there is nothing to report, and a store that does not exist yet is
    // such a case.
    EXPECT_EQ(StoreProblem(store), ""); // no store yet
    store.text = kHeader + kKey + "\"a\"=dword:1\n";
    EXPECT_EQ(StoreProblem(store), "");
    // One digit after dword: is enough, as the case before shows, but none at all is an error.
    store.text = kHeader + kKey + "\"a\"=dword:\n";
    EXPECT_EQ(StoreProblem(store),
              "Die Einstellungsdatei /speicher/Tavorin.reg kann nicht gelesen werden.\n"
              "Zeile 4: ungültige Daten des Werts \"a\"\n\n"
              "Bis sie korrigiert oder gelöscht ist, werden keine Einstellungen gespeichert.");
    // When the text cannot even be read there is no line to name, so the cause of the failed read
    // takes its place.
    store.failReads = true;
    EXPECT_NE(StoreProblem(store).find("nicht lesbar: Keine Berechtigung\n"), std::string::npos);
}

// In the registry (Windows) the messages name the key, not a file.
TEST(StoreProblem, TheRegistryIsNamedAsAKey) {
    test::MemoryStore store;
    // The kind changes only the wording. The closing sentence also differs, since a registry key
    // is not something the user is asked to correct or delete as a file.
    store.kind = SettingsStore::Kind::RegistryKey;
    store.failReads = true;
    EXPECT_EQ(StoreProblem(store),
              "Die Einstellungen im Registrierungsschlüssel "
              "HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin können nicht gelesen werden.\n"
              "nicht lesbar: Keine Berechtigung\n\n"
              "Bis das behoben ist, werden keine Einstellungen gespeichert.");
    // Now the store can be read and a single value has the wrong type, so that the wording of a
    // value error is checked too.
    store.failReads = false;
    store.text = kHeader + kKey + "\"nofade\"=\"1\"\n";
    ClientSettings s;
    try {
        ReadClientGroup(store, "", s);
        // Without this line the test would pass if no exception came, because the only check is in
        // the handler.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Ungültiger Datentyp für 'nofade' im Registrierungsschlüssel "
                               "HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin");
    }
}

TEST(LogonNames, TheDialogsProposeTheDerivedAdministratorName) {
    // The first two characters are dropped and "adm" is added, so "x-user1" gives "user1adm" and
    // names of one or two characters give just "adm". Characters count, not bytes: Ä and Ö take
    // two bytes each in UTF-8. The rest is cut to 255 before the ending is added, so the longest
    // row gives 258.
    for (const auto& [user, admin] :
         {std::pair<std::string, std::string>{"x-user1", "user1adm"},
          {"ab", "adm"},
          {"a", "adm"},
          {"ÄÖmüller", "mülleradm"},
          {"x-" + std::string(300, 'u'), std::string(255, 'u') + "adm"}})
        EXPECT_EQ(DerivedAdminName(user), admin) << user;

    test::MemoryStore store = Store("\"user\"=\"alt\"\n");
    WriteLogonNames(store, "x-user1", "user1adm");
    // This call and the one before store their values themselves; no close is needed before the
    // text is compared.
    WriteMstscPath(store, "/opt/freerdp");
    EXPECT_EQ(*store.text, kHeader + kKey +
                               "\"user\"=\"x-user1\"\n" // the value read as "user"
                               "\"Admin\"=\"user1adm\"\n"
                               "\"mstscpath\"=\"/opt/freerdp\"\n");
}

TEST(HostHistory, MostRecentFirstWithoutDuplicates) {
    // Lets a row list only its used slots; those behind stay empty. std::copy does not check the
    // target's size, so a row may hold at most twenty names.
    auto slots = [](std::vector<std::string> hosts) {
        HostSlots s;
        std::copy(hosts.begin(), hosts.end(), s.begin());
        return s;
    };
    std::vector<std::string> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back("h" + std::to_string(i));
    // With all twenty slots taken, a new name pushes the others back by one and h20 drops out.
    std::vector<std::string> shifted{"neu"};
    shifted.insert(shifted.end(), twenty.begin(), twenty.end() - 1);

    // The search for the host ends at a match, at an empty slot or at the last slot, and the names
    // before that point move back by one. For A, B, C and "b" it ends at slot 2: A moves there, C
    // stays, and slot 1 gets "b" as newly typed. In A, empty, B it ends at the gap, so the old B
    // in slot 3 remains.
    const struct {
        std::vector<std::string> stored;
        std::string host;
        std::vector<std::string> expected;
    } rows[] = {
        {{"A", "B", "C"}, "D", {"D", "A", "B", "C"}},
        {{"A", "B", "C"}, "b", {"b", "A", "C"}},
        {{"srv01", "A"}, "SRV01", {"SRV01", "A"}},
        {{"A", "B"}, "A", {"A", "B"}},
        {{"A", "B", "C"}, "", {"", "A", "B", "C"}},
        {{"", "A", "B", "C"}, "X", {"X", "A", "B", "C"}}, // the first empty slot is taken
        {{"A", "", "B"}, "B", {"B", "A", "B"}},           // no search past an empty slot
        {{"Ärger"}, "äRGER", {"äRGER", "Ärger"}},         // only A-Z fold
        {twenty, "neu", shifted},
        {twenty, "H20",
         [&] {
             // The match is in the last slot, so h20 leaves as the old spelling of the same host
             // and not for lack of room; h1 to h19 move back by one.
             std::vector<std::string> v{"H20"};
             v.insert(v.end(), twenty.begin(), twenty.end() - 1);
             return v;
         }()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(UpdateHostHistory(slots(row.stored), row.host), slots(row.expected)) << row.host;
}

TEST(HostHistory, LoadStopsAtTheFirstEmptySlot) {
    // In the first row srv4 lies behind an empty slot and is not loaded. A missing slot reads as
    // an empty one, so without slot 1 the list is empty. A number in slot 2 raises the error, but
    // the name from slot 1 has already been added and is kept.
    const struct {
        std::string hosts;
        std::vector<std::string> expected;
        std::string error;
    } rows[] = {
        {"\"1\"=\"srv1\"\n\"2\"=\"srv2\"\n\"3\"=\"\"\n\"4\"=\"srv4\"\n", {"srv1", "srv2"}, ""},
        {"\"2\"=\"srv2\"\n", {}, ""},
        {"\"1\"=\"a\"\n\"2\"=dword:00000001\n\"3\"=\"c\"\n",
         {"a"},
         "Ungültiger Datentyp für '2' in der Datei /speicher/Tavorin.reg"},
    };
    for (const auto& row : rows) {
        test::MemoryStore store = Store("", row.hosts);
        std::vector<std::string> hosts;
        std::string error;
        try {
            ReadHostHistory(store, hosts);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(hosts, row.expected) << row.hosts;
        EXPECT_EQ(error, row.error) << row.hosts;
    }

    // Slot 24 is missing, and that is what ends this read.
    std::string many;
    for (int i = 1; i <= 23; ++i)
        many += "\"" + std::to_string(i) + "\"=\"h" + std::to_string(i) + "\"\n";
    test::MemoryStore store = Store("", many);
    std::vector<std::string> hosts;
    ReadHostHistory(store, hosts);
    EXPECT_EQ(hosts.size(), 23u); // no bound at twenty when reading
}

TEST(HostHistory, SaveWritesAllTwentySlotsAndLeavesTheListForAnEmptyBox) {
    // Slot 25 lies beyond the twenty that are written, so it must survive the save.
    test::MemoryStore store = Store("", "\"1\"=\"A\"\n\"2\"=\"B\"\n\"25\"=\"alt\"\n");
    ASSERT_TRUE(WriteHostHistory(store, "b"));
    // Slots 1 and 2 exist and are changed in place. Slots 3 to 20 are new and go behind the last
    // stored value, which puts them after 25.
    std::string expected = kHeader + kKey + kHosts + "\"1\"=\"b\"\n\"2\"=\"A\"\n\"25\"=\"alt\"\n";
    for (int k = 3; k <= 20; ++k)
        expected += "\"" + std::to_string(k) + "\"=\"\"\n";
    EXPECT_EQ(*store.text, expected);

    // A box holding only spaces or a tab counts as empty. The call still reports success, as
    // leaving the list alone is not an error.
    for (const char* blank : {"", "  ", "\t"}) {
        EXPECT_TRUE(WriteHostHistory(store, blank));
        EXPECT_EQ(*store.text, expected);
    }

    // Only the subkey goes, with slot 25 in it; the key above it stays although it has no values.
    DeleteHostHistory(store);
    EXPECT_EQ(*store.text, kHeader + kKey);
    ASSERT_TRUE(WriteHostHistory(store, "srv2"));
    std::vector<std::string> hosts;
    ReadHostHistory(store, hosts);
    EXPECT_EQ(hosts, std::vector<std::string>{"srv2"});

    // Another launcher closed with its host after this one read the list and before it wrote:
    // the rule applies to the list with that host.
    store = Store("", "\"1\"=\"A\"\n");
    // Set after the assignment above, which replaces the whole store along with any function held
    // in it.
    store.meanwhile = [&store] {
        store.text = kHeader + kKey + kHosts + "\"1\"=\"C\"\n\"2\"=\"A\"\n";
    };
    ASSERT_TRUE(WriteHostHistory(store, "B"));
    hosts.clear();
    ReadHostHistory(store, hosts);
    // B goes in front of C and A. Had the list from the first read been used, C would be missing.
    EXPECT_EQ(hosts, (std::vector<std::string>{"B", "C", "A"}));

    store.text = "kaputt";
    testing::internal::CaptureStderr();
    // The failure is reported by the result, not by an exception, and the unreadable text must
    // stay as it is.
    EXPECT_FALSE(WriteHostHistory(store, "srv3"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(*store.text, "kaputt");
}

} // namespace
} // namespace tavorin
