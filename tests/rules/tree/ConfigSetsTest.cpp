/*
 * Covers how the data folder is chosen, which files in it form one configuration set, and which
 * tabs are shown for the INI files. ConfigSetFiles returns full paths in name order, and
 * LoadTreeFile reads them one by one, so that order matters to whoever combines the contents.
 * FindTabs works on plain names and needs no files. Tests that touch the disk create what they
 * need in a TempDir.
 */
#include "tree/ConfigSets.h"
#include "support/TempDir.h"
#include "tools/Path.h"
#include "tree/TreeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

// The folder as the program names folders: with a trailing "/".
std::string Dir(const test::TempDir& d) {
    return d.path() + "/";
}

TEST(DataDir, DatenDirectoryWinsOnlyWhenItIsADirectory) {
    test::TempDir withDir;
    fs::create_directory(Dir(withDir) + "daten");
    // The result ends with a separator, like the folder passed in, so a file name can be appended
    // directly.
    EXPECT_EQ(ChooseDataDir(Dir(withDir)), Dir(withDir) + "daten" + kPathSeparator);
    test::TempDir withFile;
    withFile.Write("daten", "not a directory");
    EXPECT_EQ(ChooseDataDir(Dir(withFile)), Dir(withFile));
}

// A name belongs to the set when "tavorin", in either case, is followed by a dot or by nothing.
// "tavorin.ini.1" therefore matches, while "tavorin2.ini", "tavorinx" and ".tavorin.ini" do not.
TEST(ConfigSet, AllFilesOfTheBaseNameInNameOrder) {
    test::TempDir d;
    for (const char* name : {"tavorin.old", "tavorin.ini", ".tavorin.ini", "Tavorin.BAK", "tavorin",
                             "tavorin2.ini", "tavorinx", "other.ini", "tavorin.ini.1"})
        d.Write(name, "");
    // Folders are not filtered out: this one appears in the expected list.
    fs::create_directory(Dir(d) + "tavorin.d");
    std::vector<std::string> names;
    for (const std::string& p : ConfigSetFiles(Dir(d), "tavorin.ini"))
        names.push_back(p.substr(Dir(d).size()));
    // Case is folded for sorting, which puts "Tavorin.BAK" between "tavorin" and "tavorin.d"; by
    // plain byte values the capital would come first.
    EXPECT_EQ(names, (std::vector<std::string>{"tavorin", "Tavorin.BAK", "tavorin.d", "tavorin.ini",
                                               "tavorin.ini.1", "tavorin.old"}));
}

TEST(ConfigSet, NameWithoutExtensionEmptyNameAndMissingDirectory) {
    test::TempDir d;
    d.Write("liste", "");
    d.Write("liste.ini", "");
    d.Write(".ini", "");
    EXPECT_EQ(ConfigSetFiles(Dir(d), "liste").size(), 2u);
    // ".ini" has an empty base name, yet an empty name selects nothing, not even that file.
    EXPECT_TRUE(ConfigSetFiles(Dir(d), "").empty());
    EXPECT_TRUE(ConfigSetFiles(Dir(d) + "nowhere/", "liste.ini").empty());
}

TEST(ConfigSet, ACopyBesideTheIniAddsItsFoldersButNotItsConfig) {
    test::TempDir d;
    d.Write("tavorin.ini", "[Config]\nTitle=Haupt\n[A]\nRoot=Büro\n0b=x\n");
    d.Write("tavorin.old", "[Config]\nTitle=Alt\n[A]\nRoot=Büro\n0b=y\n");
    std::vector<std::string> titles;
    size_t folders = 0;
    // "tavorin.ini" sorts before "tavorin.old". The copy has a [Config] section too, but only the
    // first file yields a config, while each adds its folder [A], which makes two.
    for (const std::string& path : ConfigSetFiles(Dir(d), "tavorin.ini")) {
        const TreeFileContent c = LoadTreeFile(path);
        if (c.config)
            titles.push_back(c.config->title);
        folders += c.folders.size();
    }
    EXPECT_EQ(titles, std::vector<std::string>{"Haupt"});
    EXPECT_EQ(folders, 2u);
}

TEST(Tabs, OneTabPerIniFileSelectedByConfigName) {
    const std::vector<std::string> names = {"Buero.ini", "daten.txt", "Technik.ini", "x.old"};
    struct Case {
        std::string configName;
        int selected;
    };
    // The index counts tabs, not names: "Technik.ini" is third in the list but second among the
    // INI files, so it is 1. A name that matches no tab selects the first.
    for (const Case& c : {Case{"technik.ini", 1}, Case{"Technik.ini", 1}, Case{"buero.ini", 0},
                          Case{"tavorin.ini", 0}, Case{"", 0}, Case{"ini", 0}}) {
        const TabSet tabs = FindTabs(names, c.configName);
        EXPECT_EQ(tabs.texts, (std::vector<std::string>{"Buero", "Technik"}));
        EXPECT_EQ(tabs.selected, c.selected) << c.configName;
    }
}

TEST(Tabs, NoTabsForASingleIniFile) {
    const TabSet tabs = FindTabs({"tavorin.ini", "tavorin.old"}, "tavorin.ini");
    EXPECT_TRUE(tabs.texts.empty());
    // -1 marks that there is no tab to select, since 0 would mean the first one.
    EXPECT_EQ(tabs.selected, -1);
    EXPECT_TRUE(FindTabs({}, "tavorin.ini").texts.empty());
}

TEST(Tabs, TextDropsTheLastFourCharactersWholeCharacters) {
    // The four characters are the extension, whatever its case. "Büro.INI" has 8 characters in 9
    // bytes, and "Büro" remains.
    EXPECT_EQ(FindTabs({"Büro.INI", "Straße.ini"}, "straße.ini").texts,
              (std::vector<std::string>{"Büro", "Straße"}));
    // A text shorter than the count becomes empty.
    EXPECT_EQ(DropLastChars("äöü", 4), "");
    EXPECT_EQ(DropLastChars("äöüß.ini", 4), "äöüß");
    // Windows-1252 names, with bytes that would continue a UTF-8 sequence ("°", "€").
    const std::vector<std::string> names = {"a\260b.ini", "\200uro.ini"};
    EXPECT_EQ(FindTabs(names, "a\260b.ini").texts, (std::vector<std::string>{"a\260b", "\200uro"}));
    // ASCII letters match in either case, while the byte 0x80 is compared as it is.
    EXPECT_EQ(FindTabs(names, "\200URO.INI").selected, 1);
}

TEST(Listing, NameOrderFoldsAsciiCaseFirst) {
    test::TempDir d;
    for (const char* name : {"b.ini", "A.ini", "a.ini", ".hidden", "C.ini"})
        d.Write(name, "");
    // "A.ini" and "a.ini" are equal once folded, so byte order settles the tie and the capital
    // comes first. Hidden files are listed too.
    std::vector<std::string> expected{".hidden", "A.ini", "a.ini", "b.ini", "C.ini"};
    // Where names match in either case (Windows), "a.ini" was written into "A.ini".
    if (fs::equivalent(d / "A.ini", d / "a.ini"))
        expected.erase(expected.begin() + 2);
    EXPECT_EQ(ListDirectory(Dir(d)), expected);
}

} // namespace
} // namespace tavorin
