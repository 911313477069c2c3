// The update rules without the file system: the date stamp, the update directory, the version
// message.
#include "support/Fakes.h"
#include "tools/Path.h"
#include "update/Update.h"
#include "update/VersionInfo.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavorin {
namespace {

// std::tm counts years from 1900 and months from 0. The values are not normalised, so callers must
// pass a real date.
std::tm Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(FileAge, PacksDateAboveTimeAtTwoSeconds) {
    // 2026-12-14 12:34:57: date (46 << 9 | 12 << 5 | 14), time (12 << 11 | 34 << 5 | 28).
    EXPECT_EQ(PackFileAge(Local(2026, 12, 14, 12, 34, 57)), (0x5D8EL << 16) | 0x645CL);
    // The first date the stamp can hold: year 0, month 1 and day 1 give 1 << 5 | 1 = 0x21, so even
    // the smallest valid stamp is above zero.
    EXPECT_EQ(PackFileAge(Local(1980, 1, 1, 0, 0, 0)), (0x21L << 16));

    // Later is larger; within the same two seconds equal.
    struct Order {
        std::tm earlier, later;
        bool equal;
    };
    // Seconds are halved downwards, so 0 and 1 share a stamp while 1 and 2 do not, though both
    // pairs lie one second apart.
    for (const Order& o : {
             Order{Local(2026, 5, 1, 10, 0, 0), Local(2026, 5, 1, 10, 0, 1), true},
             Order{Local(2026, 5, 1, 10, 0, 1), Local(2026, 5, 1, 10, 0, 2), false},
             Order{Local(2026, 5, 1, 23, 59, 59), Local(2026, 5, 2, 0, 0, 0), false},
             Order{Local(2026, 12, 31, 23, 59, 58), Local(2027, 1, 1, 0, 0, 0), false},
             // From 2044 on the stamp's top bit is set: still later, not negative.
             Order{Local(2043, 12, 31, 23, 59, 58), Local(2044, 1, 1, 0, 0, 0), false},
             Order{Local(2040, 6, 1, 0, 0, 0), Local(2107, 12, 31, 23, 59, 58), false},
         }) {
        // Needs 64 bits: 2044 is year 64, and 64 << 9 sets bit 15 of the date, which is bit 31 of
        // the stamp and would make a signed 32-bit value negative.
        const std::int64_t a = PackFileAge(o.earlier);
        const std::int64_t b = PackFileAge(o.later);
        EXPECT_GE(a, 0) << o.earlier.tm_year;
        if (o.equal)
            EXPECT_EQ(a, b) << o.earlier.tm_year;
        else
            EXPECT_LT(a, b) << o.earlier.tm_year << " " << o.later.tm_year;
    }

    // Years the stamp cannot hold have no age, like a missing file.
    EXPECT_EQ(PackFileAge(Local(1979, 12, 31, 23, 59, 58)), -1);
    // The year has seven bits, so 2107 (127) is the last that fits; 2108 would be 128.
    EXPECT_EQ(PackFileAge(Local(2108, 1, 1, 0, 0, 0)), -1);
}

// The directory is both input and result. A cancelled dialog returns false and leaves it empty; a
// path that already ends in a slash, the bare root included, gets no second one.
TEST(UpdateDir, AskedForWhenEmptyAndEndsInASlash) {
    struct Case {
        std::string before;
        // Left empty where no dialog may open: ScriptedDialogs throws when asked without an
        // answer, so an unexpected question fails the test.
        std::vector<test::ScriptedDialogs::Answer> answers;
        bool result;
        std::string after;
        bool asked;
    };
    // The separator the system's paths take ("\\" on Windows) is added where none ends it.
    const std::string sep(1, kPathSeparator);
    for (const Case& c : {
             Case{"", {{true, "/srv/upd"}}, true, "/srv/upd" + sep, true},
             Case{"", {{true, "/"}}, true, "/", true},
             Case{"", {{false, ""}}, false, "", true},
             Case{"/srv/upd", {}, true, "/srv/upd" + sep, false},
             Case{"/srv/upd/", {}, true, "/srv/upd/", false},
             // Not looked at: a set directory need not exist.
             Case{"/gibt/es/nicht", {}, true, "/gibt/es/nicht" + sep, false},
         }) {
        test::ScriptedDialogs dialogs;
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        std::string dir = c.before;
        EXPECT_EQ(EnsureUpdateDir(dialogs, dir), c.result) << c.before;
        EXPECT_EQ(dir, c.after) << c.before;
        // For a directory dialog the fake records the caption a second time as its text, hence the
        // repeated word.
        const std::vector<test::ScriptedDialogs::Shown> browser{
            {"directory", "Updateverzeichnis", "Updateverzeichnis"}};
        EXPECT_EQ(dialogs.shown, c.asked ? browser : decltype(browser){}) << c.before;
    }
}

// After "Kopieren fehlgeschlagen: ": where, why, and whose a folder is that the user may not
// change.
TEST(CopyFailure, SaysWhereWhyAndWhoseTheFolderIs) {
    struct Case {
        CopyFailure failure;
        std::string text;
    };
    // The owner is named only in the two permission rows, with root worded as the administrator.
    // An unknown number such as 9999 is shown as it is. In the last row the system's own text
    // takes the place of a wording chosen by number, since 5 means something else as an errno
    // value.
    for (const Case& c : {
             Case{{"/etc/tavorin/", EACCES, "root"},
                  "/etc/tavorin/: keine Berechtigung (der Ordner gehört dem Administrator; nur er "
                  "kann die Konfiguration hier ändern)"},
             Case{{"/srv/sets/", EPERM, "anna"},
                  "/srv/sets/: keine Berechtigung (der Ordner gehört anna)"},
             Case{{"/mnt/upd/tavorin.ini", ENOENT, ""}, "/mnt/upd/tavorin.ini: nicht vorhanden"},
             Case{{"/home/u/daten/tavorin.ini", ENOSPC, ""},
                  "/home/u/daten/tavorin.ini: kein Platz mehr auf dem Datenträger"},
             Case{{"/mnt/upd/tavorin.ini", ENETUNREACH, ""},
                  "/mnt/upd/tavorin.ini: Netzwerkverbindung unterbrochen"},
             Case{{"/x", 9999, ""}, "/x: Systemfehler 9999"},
             Case{{"C:\\Tavorin\\daten\\", 5, "", "Zugriff verweigert"},
                  "C:\\Tavorin\\daten\\: Zugriff verweigert"},
         })
        EXPECT_EQ(CopyFailureText(c.failure), c.text);
}

TEST(VersionInfo, ThreeLinesWithTheBuildsTextsOrEmptyOnes) {
    EXPECT_EQ(VersionMessage({"2.2.0.43", "startet Programme aus Baumansicht", "(C) Q"}),
              "Version: 2.2.0.43 \r\n(startet Programme aus Baumansicht)\r\n(C) Q");
    // Empty texts keep the frame: both blanks after the colon, the empty brackets and the line end
    // before an empty third line.
    EXPECT_EQ(VersionMessage({}), "Version:  \r\n()\r\n");

    test::ScriptedDialogs dialogs;
    // Takes the texts built into the program, so the literal expected below has to change together
    // with them.
    ShowVersionInfo(dialogs, ProgramVersionTexts());
    // Stops before shown[0] is read if no dialog was recorded.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "information");
    EXPECT_EQ(dialogs.shown[0].text,
              "Version: 2.2.0.43 \r\n(startet Programme aus Baumansicht)\r\nCopyright (C) Quibex");
}

} // namespace
} // namespace tavorin
