/*
 * Checks the tree rules on small in-memory texts: how INI bytes become folders, entries and an
 * optional config, how the tree is sorted, where the window is placed and which update locks a
 * number gives. Most reading tests go through Read, which parses a string, and compare the result
 * by way of Captions, so order and count are checked together. Two tests differ in kind: one loads
 * the example set from the source tree, the other builds a text of about 50 MB. Placement and lock
 * tests call plain functions with numbers and need no file.
 */
#include "tree/TreeFile.h"
#include "tools/Mtools.h"
#include "tools/TextDecode.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QLocale>

namespace tavorin {
namespace {

std::vector<std::string> Captions(const std::vector<TreeFolder>& folders) {
    std::vector<std::string> out;
    for (const TreeFolder& f : folders)
        out.push_back(f.caption);
    return out;
}

// Keeps the folder's own order, so comparing the result with a list checks sequence and count as
// well as the texts.
std::vector<std::string> Captions(const TreeFolder& folder) {
    std::vector<std::string> out;
    for (const TreeEntry& e : folder.entries)
        out.push_back(e.caption);
    return out;
}

// Parses bytes held in memory, so no file is needed. Without withConfig the result carries no
// config, even if the text has such a section.
TreeFileContent Read(const std::string& text, bool withConfig = false) {
    return ReadTreeFile(IniFile::FromBytes(text), withConfig);
}

TEST(TreeFile, SectionsAndEntriesEndAtTheFirstGap) {
    // Folder a stops after 1b because 2b is absent, so 3b is not reached. An empty 0b ends folder
    // b just as an absent one would, which hides y1. Section C is absent, so D is not read either.
    const TreeFileContent c = Read("[A]\nRoot=a\n0b=x0\n1b=x1\n3b=x3\n"
                                   "[B]\nRoot=b\n0b=\n1b=y1\n"
                                   "[D]\nRoot=d\n0b=z\n");
    EXPECT_EQ(Captions(c.folders), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Captions(c.folders[0]), (std::vector<std::string>{"x0", "x1"}));
    EXPECT_TRUE(c.folders[1].entries.empty());
}

TEST(TreeFile, RootStarEndsTheFileAndAnEmptyRootIsAFolder) {
    // The star ends the list at B, although C follows with a normal caption.
    EXPECT_EQ(Captions(Read("[A]\nRoot=a\n[B]\nRoot=*\n[C]\nRoot=c\n").folders),
              (std::vector<std::string>{"a"}));
    // An empty Root still makes a folder, with an empty caption; only a Root that is absent or a
    // star stops the reading. The next check has no section A, so B is not reached.
    EXPECT_EQ(Captions(Read("[A]\nRoot=\n[B]\nRoot=b\n").folders),
              (std::vector<std::string>{"", "b"}));
    EXPECT_TRUE(Read("[B]\nRoot=b\n").folders.empty());
}

TEST(TreeFile, SectionsGoOnPastZByCharacterCode) {
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c)
        text += std::string("[") + c + "]\nRoot=" + c + "\n";
    // After Z (0x5A) the next section names are [ (0x5B) and the backslash (0x5C). With the 26
    // letters that makes 28 folders, the last two at indexes 26 and 27.
    text += "[[]\nRoot=bracket\n[\\]\nRoot=backslash\n";
    const TreeFileContent content = Read(text);
    ASSERT_EQ(content.folders.size(), 28u);
    EXPECT_EQ(content.folders[26].caption, "bracket");
    EXPECT_EQ(content.folders[27].caption, "backslash");
}

TEST(TreeFile, EntryRecords) {
    // Scrambled with the same function that the name gives to the way back; the record with 2v=1
    // must then read as this plain text again.
    const std::string scrambled = Unscramble("/h:srv01 /u:%username% /c"); // "c" becomes DEL
    const TreeFileContent c = Read("[A]\nRoot=a\nexpand=1\n"
                                   "0b=plain\n0d=prog\n0p=-x \"y z\"\n"
                                   "1b=nocommand\n"
                                   "2b=scrambled\n2d=?TSC\n2p=" +
                                   scrambled +
                                   "\n2v=1\n"
                                   "3b=keep\n3d=k\n3dc=-1\n3v=0\n3p=" +
                                   scrambled + "\n");
    ASSERT_EQ(c.folders.size(), 1u);
    EXPECT_TRUE(c.folders[0].expand);
    const auto& e = c.folders[0].entries;
    ASSERT_EQ(e.size(), 4u);
    // Quotes inside a parameter string stay. The entry below has only a caption and still counts,
    // with an empty command and empty parameters.
    EXPECT_EQ(e[0].data, (Tdaten{"prog", "-x \"y z\"", false}));
    EXPECT_EQ(e[1].data, (Tdaten{"", "", false}));
    EXPECT_EQ(e[2].data, (Tdaten{"?TSC", "/h:srv01 /u:%username% /c", false}));
    // With 3v=0 the parameters stay exactly as written, scrambled or not. The flag from 3dc is
    // true for -1, so a number other than 1 can switch it on.
    EXPECT_EQ(e[3].data, (Tdaten{"k", scrambled, true}));
}

// Entry keys are found as the profile functions look up "0b", "0d", ...: in any order, in any
// case, the first of a name counting, and only with the number written without leading zeros.
TEST(TreeFile, EntryKeysAreFoundByTheirNames) {
    // Row by row: keys out of order still come out by number; upper-case keys match and later
    // duplicates lose; 00b and 01b are ignored; +1b is ignored while blanks around 1b are trimmed;
    // the gap at 1 ends the list, and 9999999999, too large for 32 bits, must not wrap round to a
    // usable index; 1bb and "1 b" are not the key 1b.
    const struct {
        std::string keys;
        std::vector<std::string> entries; // caption=command
    } rows[] = {
        {"1b=b\n1d=y\n0d=x\n0b=a\n", {"a=x", "b=y"}}, {"0B=a\n0D=x\n0b=later\n0d=later\n", {"a=x"}},
        {"0b=b\n00b=a\n1b=d\n01b=c\n", {"b=", "d="}}, {"0b=a\n+1b=b\n 1b =c\n", {"a=", "c="}},
        {"0b=a\n2b=c\n9999999999b=d\n", {"a="}},      {"0b=a\n1bb=b\n1 b=c\n", {"a="}},
    };
    for (const auto& row : rows) {
        const TreeFileContent content = Read("[A]\nRoot=r\n" + row.keys);
        std::vector<std::string> entries;
        // at(0) throws if the folder is missing, which fails the test instead of reading past the
        // end of an empty vector.
        for (const TreeEntry& e : content.folders.at(0).entries)
            entries.push_back(e.caption + "=" + e.data.Command);
        EXPECT_EQ(entries, row.entries) << row.keys;
    }
}

TEST(TreeFile, TheExampleSetReadsAsItsCaptionsSay) {
    // The macro must expand to a string literal, since it is joined to the path by literal
    // concatenation. The test depends on the example file: renaming this folder or moving its
    // second entry breaks it.
    const TreeFileContent c = LoadTreeFile(TAVORIN_SOURCE_DIR "/examples/daten/tavorin.ini");
    const auto folder = std::find_if(c.folders.begin(), c.folders.end(), [](const TreeFolder& f) {
        return f.caption == "Terminalserver";
    });
    // Stops the test here, because the lines below dereference the iterator and index the second
    // entry.
    ASSERT_NE(folder, c.folders.end());
    ASSERT_GE(folder->entries.size(), 2u);
    EXPECT_EQ(folder->entries[1].caption, "Buchhaltung (TS02, Konsole)");
    EXPECT_EQ(folder->entries[1].data.Params, "/h:ts02 /u:%administrator% /c");
}

TEST(TreeFile, LargeFileWithLongValuesAndCrLf) {
    // About 50 MB: 2,500 entries with 10,000-character parameter strings, CR LF line ends.
    const std::string longValue(10000, 'p');
    std::string text = "[A]\r\nRoot=gross\r\n";
    for (int n = 0; n < 2500; ++n) {
        const std::string k = std::to_string(n);
        // The v key gets the long text too, so reading a number from a very long value is covered
        // along with reading a string.
        text += k + "b=e" + k + "\r\n" + k + "d=/bin/true\r\n" + k + "p=" + longValue + "\r\n" + k +
                "v=" + longValue + "\r\n";
    }
    const TreeFileContent c = Read(text);
    ASSERT_EQ(c.folders.size(), 1u);
    ASSERT_EQ(c.folders[0].entries.size(), 2500u);
    const Tdaten& last = c.folders[0].entries.back().data;
    EXPECT_EQ(last.Command, "/bin/true");
    // A value is cut after 2047 characters, so 10,000 written ones come back as the first 2047.
    EXPECT_EQ(last.Params, std::string(2047, 'p')); // "ppp..." is not a number: not scrambled
}

// The same small set as other editors save it: folder and entry captions must come out alike.
TEST(TreeFile, EncodingsAndLineEndsOfOtherEditors) {
    const std::string set = "[A]\nRoot=Büro\n0b=Grüße €\n1b=zwei\n[B]\nRoot=Ablage\n";
    // Writes one 16-bit unit for each character, so the set may only hold characters up to U+FFFF;
    // a higher one would need a surrogate pair. The euro sign, U+20AC, becomes 20 AC in big-endian
    // order and AC 20 in little-endian order.
    const auto utf16 = [&](bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char32_t c : DecodeUtf8(set)) {
            const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    };
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string out = set;
        // Goes on behind the inserted text. When a line feed becomes CR LF, searching again from
        // the same place would find the new line feed and never finish.
        for (size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size())
            out.replace(at, from.size(), to);
        return out;
    };
    struct Case {
        const char* what;
        std::string bytes;
        // The default serves the cases that change only the encoding or the line ends; the
        // stray-byte case overrides it.
        std::vector<std::string> entries = {"Grüße €", "zwei"};
    };
    // In the last case the lone byte E4 must become ä while the UTF-8 captions before it stay
    // intact, so one bad byte may not switch the whole text to Windows-1252.
    const Case cases[] = {
        {"UTF-16 LE", utf16(false)},
        {"UTF-16 BE", utf16(true)},
        {"lone CR", replaced("\n", "\r")},
        {"CR LF", replaced("\n", "\r\n")},
        // One line added in a Windows-1252 editor; the rest stays UTF-8.
        {"UTF-8 BOM, stray byte",
         "\xEF\xBB\xBF" + replaced("1b=zwei", "1b=zw\xE4i"),
         {"Grüße €", "zwäi"}},
    };
    for (const Case& c : cases) {
        const TreeFileContent content = Read(c.bytes);
        EXPECT_EQ(Captions(content.folders), (std::vector<std::string>{"Büro", "Ablage"}))
            << c.what;
        // A failed EXPECT does not end the test, so the index needs its own guard.
        if (!content.folders.empty()) {
            EXPECT_EQ(Captions(content.folders[0]), c.entries) << c.what;
        }
    }
}

TEST(TreeFile, ConfigOnlyWhenAskedAndWithItsDefaults) {
    EXPECT_FALSE(Read("[Config]\nWidth=1\n").config.has_value());
    // Even an empty text yields a config when one is asked for, filled with the defaults below.
    const TreeConfig d = *Read("", true).config;
    EXPECT_EQ(d.width, 150);
    EXPECT_EQ(d.title, "Start-Menü");
    EXPECT_EQ(d.update, "");
    EXPECT_EQ(d.updatetyp, 0);
    EXPECT_FALSE(d.onTop);
    EXPECT_TRUE(d.fade);
    EXPECT_FALSE(d.lastsize);
    EXPECT_EQ(d.tsSize, 1);
    EXPECT_EQ(d.fontSize, 8);
    EXPECT_FALSE(d.tsbox);
}

TEST(TreeFile, ConfigValuesFollowTheIntegerRules) {
    // Section and key names are in other letter cases here than in the test above and must still
    // match. The hexadecimal 0x64 reads as 100, and the quotes round the title are dropped.
    const TreeConfig c = *Read("[config]\nwidth=0x64\ntitle=\"PC Büro\"\nupdate=/srv/u\n"
                               "UpdateTyp=2\nontop=true\nfade=no\nlastsize=1\ntssize=5\n"
                               "FontSize=12\nTSBox=-1\n",
                               true)
                              .config;
    EXPECT_EQ(c.width, 100);
    EXPECT_EQ(c.title, "PC Büro");
    EXPECT_EQ(c.update, "/srv/u");
    EXPECT_EQ(c.updatetyp, 2);
    EXPECT_FALSE(c.onTop); // "true" is not a number
    EXPECT_TRUE(c.fade);   // "no" neither, and the default is on
    EXPECT_TRUE(c.lastsize);
    EXPECT_EQ(c.tsSize, 1); // not read while lastsize is on
    EXPECT_EQ(c.fontSize, 12);
    EXPECT_TRUE(c.tsbox);
    // A real zero does switch fade off, unlike the word "no" above, which leaves the default
    // standing.
    EXPECT_FALSE(Read("[Config]\nfade=0\n", true).config->fade);
}

// Only the end of the last path component counts, in any letter case: a dot in a directory name
// neither helps nor harms, and .ini followed by .bak does not qualify.
TEST(TreeFile, IniExtensionDecidesAboutConfig) {
    EXPECT_TRUE(HasIniExtension("/d/tavorin.ini"));
    EXPECT_TRUE(HasIniExtension("/d/TAVORIN.INI"));
    EXPECT_TRUE(HasIniExtension("/d.x/a.b.ini"));
    EXPECT_FALSE(HasIniExtension("/d/tavorin.old"));
    EXPECT_FALSE(HasIniExtension("/d.ini/tavorin"));
    EXPECT_FALSE(HasIniExtension("/d/tavorin.ini.bak"));
}

TEST(TreeSort, LocaleCollationWithCaseOnlyBreakingTies) {
    // Fixes the collation, so the expected order does not hang on the machine's locale. The
    // setting is process-wide and stays in force for tests that run later in the same process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<TreeFolder> folders(3);
    folders[0].caption = "Zeiterfassung";
    folders[1].caption = "Abrechnung";
    folders[2].caption = "mail";
    folders[1].entries = {{"Über", {"1", "", false}},
                          {"b", {}},
                          {"Apfel", {}},
                          {"apfel", {}},
                          {"Zebra", {}},
                          {"Ähre", {}}};
    SortTree(folders);
    EXPECT_EQ(Captions(folders), (std::vector<std::string>{"Abrechnung", "mail", "Zeiterfassung"}));
    // Plain byte order would give Apfel, Zebra, apfel, b, Ähre, Über. Apfel stands before apfel in
    // the input, so their swap shows that case decides the tie and not the original order.
    EXPECT_EQ(Captions(folders[0]),
              (std::vector<std::string>{"Ähre", "apfel", "Apfel", "b", "Über", "Zebra"}));
    EXPECT_EQ(folders[0].entries[4].data.Command, "1"); // records travel with their captions
}

// Needs a stable sort that also leaves equal folders unmerged: the two Büro folders move from
// places 0 and 2 to 1 and 2, and their entries tell them apart.
TEST(TreeSort, EqualCaptionsKeepTheirOrder) {
    std::vector<TreeFolder> folders(3);
    folders[0].caption = "Büro";
    folders[0].entries = {{"x", {"from ini", "", false}}};
    folders[1].caption = "Alpha";
    folders[2].caption = "Büro";
    folders[2].entries = {{"x", {"from old", "", false}}};
    SortTree(folders);
    EXPECT_EQ(folders[1].entries[0].data.Command, "from ini");
    EXPECT_EQ(folders[2].entries[0].data.Command, "from old");
}

TEST(WindowPlacement, WidthFromConfigTabsAndDpi) {
    struct Case {
        std::int32_t width;
        bool tabs;
        double dpi;
        int expected;
    };
    // The width grows by 20, by 30 more with tabs and by 50 more at 120 or 144 dpi: 150 + 20 + 30
    // + 50 = 250. INT32_MAX must not overflow in these sums and is capped at 16777215; -100 + 20
    // is negative and becomes 0.
    for (const Case& c : {Case{100, false, 96, 120}, Case{100, true, 96, 150},
                          Case{100, false, 120, 170}, Case{150, true, 144, 250},
                          Case{INT32_MAX, true, 144, 16777215}, Case{-100, false, 96, 0}}) {
        // No work area is passed, so the height is the screen's less 30: 1080 - 30 = 1050.
        const WindowPlacement p = PlaceWindow(c.width, c.tabs, c.dpi, 1920, 1080);
        EXPECT_EQ(p.width, c.expected) << c.width << " " << c.tabs << " " << c.dpi;
        EXPECT_EQ(p.left, 1920 - c.expected);
        EXPECT_EQ(p.top, 0);
        EXPECT_EQ(p.height, 1050);
        EXPECT_EQ(p.gordpLeft, c.expected - 38);
        EXPECT_EQ(p.rdphostWidth, c.expected - 70);
    }
}

// Panels at any edge: the window fills the work area's height at its right edge; a work area
// as large as the screen (a window manager without panels) or none leaves the screen rule.
TEST(WindowPlacement, AWorkAreaSmallerThanTheScreenTakesThePanelsPlace) {
    struct Case {
        const char* panel;
        std::optional<ScreenArea> workArea;
        int left, top, height;
    };
    // The left edge is the area's right edge less the width of 120: 1856 - 120 = 1736 with a panel
    // at the right, 64 + 1856 - 120 = 1800 with one at the left. The 3840 wide area is first cut
    // to 1920.
    for (const Case& c : {
             Case{"none reported", std::nullopt, 1800, 0, 1050},
             Case{"whole screen", ScreenArea{0, 0, 1920, 1080}, 1800, 0, 1050},
             Case{"bottom", ScreenArea{0, 0, 1920, 1040}, 1800, 0, 1040},
             Case{"top", ScreenArea{0, 28, 1920, 1052}, 1800, 28, 1052},
             Case{"right", ScreenArea{0, 0, 1856, 1080}, 1736, 0, 1080},
             Case{"left and bottom", ScreenArea{64, 0, 1856, 1040}, 1800, 0, 1040},
             // spanning a second screen beside this one: only this screen's part counts
             Case{"wider than the screen", ScreenArea{0, 0, 3840, 1040}, 1800, 0, 1040},
             Case{"empty", ScreenArea{0, 0, 0, 0}, 1800, 0, 1050},
         }) {
        const WindowPlacement p = PlaceWindow(100, false, 96, 1920, 1080, c.workArea);
        EXPECT_EQ(p.width, 120) << c.panel;
        EXPECT_EQ(p.left, c.left) << c.panel;
        EXPECT_EQ(p.top, c.top) << c.panel;
        EXPECT_EQ(p.height, c.height) << c.panel;
        // Height 1050 marks the screen rule here, which works only while no work area in the table
        // is 1050 high itself.
        EXPECT_EQ(p.inWorkArea, c.height != 1050) << c.panel;
    }
}

TEST(WindowPlacement, ADesignPlaceOffTheScreenMovesJustEnough) {
    struct Case {
        int left, top, screenWidth, screenHeight;
        ScreenPoint expected;
    };
    // The window is 211 by 325, so 825 + 211 = 1036 and 382 + 325 = 707 just fit. On 800 by 600 it
    // moves to 800 - 211 = 589 and 600 - 325 = 275. Where it cannot fit, the top left corner stays
    // visible at 0,0.
    for (const Case& c : {
             Case{825, 382, 1280, 800, {825, 382}}, // fits: stays
             Case{825, 382, 800, 600, {589, 275}},  // past the right and the bottom edge
             Case{825, 382, 1036, 707, {825, 382}}, // exactly to the edges
             Case{-40, -5, 800, 600, {0, 0}},
             Case{825, 382, 200, 300, {0, 0}}, // larger than the screen
         })
        EXPECT_EQ(KeepOnScreen(c.left, c.top, 211, 325, c.screenWidth, c.screenHeight), c.expected)
            << c.left << "," << c.top << " on " << c.screenWidth << "x" << c.screenHeight;
}

// Numbers outside 0 to 2, negative ones included, set no lock at all.
TEST(UpdateLocks, UpdatetypChoosesTheEntries) {
    EXPECT_EQ(LocksForUpdateTyp(0), (UpdateLocks{true, true, false, false}));
    EXPECT_EQ(LocksForUpdateTyp(1), (UpdateLocks{false, false, true, false}));
    EXPECT_EQ(LocksForUpdateTyp(2), (UpdateLocks{false, false, false, true}));
    EXPECT_EQ(LocksForUpdateTyp(3), UpdateLocks{});
    EXPECT_EQ(LocksForUpdateTyp(-1), UpdateLocks{});
}

} // namespace
} // namespace tavorin
