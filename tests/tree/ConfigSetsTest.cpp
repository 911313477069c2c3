/*
 * Tests the path from a program directory to the lists the window shows. ChooseDataDir picks the
 * folder, ConfigSetFiles gathers the files that share the configured base name, LoadTreeFile reads
 * each of them, and FindTabs turns a directory's names into tabs. The file tests work on real
 * files in a temporary folder, while the tab tests pass plain name lists.
 */
#include "tree/ConfigSets.h"
#include "tree/TreeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for one test and deletes it with its content. path() ends in "/", so names
// can be appended to it directly.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/tavorin-sets-XXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string path() const { return m_path + "/"; }
    void write(const std::string& name, const std::string& text = "") const {
        fs::create_directories(fs::path(m_path + "/" + name).parent_path());
        std::ofstream(m_path + "/" + name, std::ios::binary) << text;
    }

private:
    std::string m_path;
};

TEST(DataDir, DatenDirectoryWinsOnlyWhenItIsADirectory) {
    TempDir withDir;
    fs::create_directory(withDir.path() + "daten");
    EXPECT_EQ(ChooseDataDir(withDir.path()), withDir.path() + "daten/");
    TempDir withFile;
    withFile.write("daten", "not a directory");
    EXPECT_EQ(ChooseDataDir(withFile.path()), withFile.path());
}

TEST(ConfigSet, AllFilesOfTheBaseNameInNameOrder) {
    TempDir d;
    // The base name is what stands before the extension, here "tavorin", compared without regard
    // to case. It must be the whole name or be followed by a dot, so tavorin2.ini, tavorinx and
    // .tavorin.ini stay out.
    for (const char* name : {"tavorin.old", "tavorin.ini", ".tavorin.ini", "Tavorin.BAK", "tavorin",
                             "tavorin2.ini", "tavorinx", "other.ini", "tavorin.ini.1"})
        d.write(name);
    // A directory with a matching name is listed too; callers can't assume that each path is a
    // file.
    fs::create_directory(d.path() + "tavorin.d");
    std::vector<std::string> names;
    for (const std::string& p : ConfigSetFiles(d.path(), "tavorin.ini"))
        names.push_back(p.substr(d.path().size()));
    EXPECT_EQ(names, (std::vector<std::string>{"tavorin", "Tavorin.BAK", "tavorin.d", "tavorin.ini",
                                               "tavorin.ini.1", "tavorin.old"}));
}

TEST(ConfigSet, NameWithoutExtensionEmptyNameAndMissingDirectory) {
    TempDir d;
    d.write("liste");
    d.write("liste.ini");
    // Its part before the dot is empty, yet an empty configured name must not pick it up.
    d.write(".ini");
    EXPECT_EQ(ConfigSetFiles(d.path(), "liste").size(), 2u);
    EXPECT_TRUE(ConfigSetFiles(d.path(), "").empty());
    EXPECT_TRUE(ConfigSetFiles(d.path() + "nowhere/", "liste.ini").empty());
}

TEST(ConfigSet, ACopyBesideTheIniAddsItsFoldersButNotItsConfig) {
    TempDir d;
    d.write("tavorin.ini", "[Config]\nTitle=Haupt\n[A]\nRoot=Büro\n0b=x\n");
    d.write("tavorin.old", "[Config]\nTitle=Alt\n[A]\nRoot=Büro\n0b=y\n");
    std::vector<std::string> titles;
    size_t folders = 0;
    for (const std::string& path : ConfigSetFiles(d.path(), "tavorin.ini")) {
        const TreeFileContent c = LoadTreeFile(path);
        // Only the .ini file delivers a config, so the title "Alt" never appears, while each file
        // adds its one folder, making two.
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
    // The index counts tabs, not names: Technik.ini is third in the list but tab 1. A name that
    // matches no .ini file falls back to tab 0.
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
    // Without tabs there is nothing to select, hence -1 and not the fallback 0.
    EXPECT_EQ(tabs.selected, -1);
    EXPECT_TRUE(FindTabs({}, "tavorin.ini").texts.empty());
}

TEST(Tabs, TextDropsTheLastFourCharactersWholeCharacters) {
    EXPECT_EQ(FindTabs({"Büro.INI", "Straße.ini"}, "straße.ini").texts,
              (std::vector<std::string>{"Büro", "Straße"}));
    // Fewer than four characters leave an empty text. Counting is by character: "äöüß.ini" has 12
    // bytes but 8 characters, and the last four are ".ini".
    EXPECT_EQ(DropLastChars("äöü", 4), "");
    EXPECT_EQ(DropLastChars("äöüß.ini", 4), "äöüß");
    // Windows-1252 names, with bytes that would continue a UTF-8 sequence ("°", "€").
    const std::vector<std::string> names = {"a\260b.ini", "\200uro.ini"};
    EXPECT_EQ(FindTabs(names, "a\260b.ini").texts, (std::vector<std::string>{"a\260b", "\200uro"}));
    EXPECT_EQ(FindTabs(names, "\200URO.INI").selected, 1);
}

TEST(Listing, NameOrderFoldsAsciiCaseFirst) {
    TempDir d;
    for (const char* name : {"b.ini", "A.ini", "a.ini", ".hidden", "C.ini"})
        d.write(name);
    // A.ini and a.ini are equal once folded, so the tie goes to the capital, which has the lower
    // byte value. Plain byte order would put C.ini before a.ini.
    EXPECT_EQ(ListDirectory(d.path()),
              (std::vector<std::string>{".hidden", "A.ini", "a.ini", "b.ini", "C.ini"}));
}

} // namespace
} // namespace tavorin
