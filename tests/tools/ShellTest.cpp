/*
 * Tests how a command and its parameter string become a StartPlan, the program to start and its
 * argument list. The splitter is checked alone first, then PlanOpen's choice between starting a
 * file directly and passing it to xdg-open. Last, a recording starter shows that RunWithParams and
 * RunFile hand on the same plans, so nothing is really launched.
 */
#include "tools/Shell.h"
#include "support/Fakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Backslashes count as escapes only in front of a quote. There two make one backslash and the
// quote still opens a quoted part, so a\\"b c" gives a\b c; three make one backslash and a literal
// quote. Elsewhere, as in C:\Pfad, they stay as written. Shell characters are plain text.
TEST(SplitCommandLine, WindowsRules) {
    struct Case {
        const char* params;
        Args args;
    };
    for (const Case& c : {
             Case{"", {}},
             Case{"   ", {}},
             Case{"a b  c", {"a", "b", "c"}},
             Case{"\ta\t", {"a"}},
             Case{"\"zwei Worte\" x", {"zwei Worte", "x"}},
             Case{"a\"b c\"d", {"ab cd"}},
             Case{"\"\"", {""}},
             Case{"\"a \"\" b\"", {"a \" b"}},
             Case{"C:\\Pfad\\datei.txt", {"C:\\Pfad\\datei.txt"}},
             Case{"a\\\\\"b c\"", {"a\\b c"}},
             Case{"a\\\"b", {"a\"b"}},
             Case{"a\\\\\\\"b", {"a\\\"b"}},
             Case{"\"offen bis zum Ende", {"offen bis zum Ende"}},
             Case{"$(rm -rf ~) `x` ;|&", {"$(rm", "-rf", "~)", "`x`", ";|&"}},
         }) {
        EXPECT_EQ(SplitCommandLine(c.params), c.args) << c.params;
    }
}

class ShellDir : public ::testing::Test {
protected:
    std::string MakeScript(const std::string& name, const std::string& body) {
        const std::string path = temp.Write(name, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    test::TempDir temp;
    // Initialised from temp, so it must stay declared after it.
    const std::string dir = temp.path();
};

TEST_F(ShellDir, ExecutablesStartWithSplitArgumentsEverythingElseGoesToTheOpener) {
    const std::string prog = MakeScript("prog", "");
    const std::string doc = dir + "/brief.odt";
    std::ofstream(doc) << "x";
    // Shares mounted from Windows mark every file executable.
    const std::string markedDoc = dir + "/Telefonliste.pdf";
    std::ofstream(markedDoc) << "%PDF-1.4";
    fs::permissions(markedDoc, fs::perms::owner_all);
    // A real executable without a "#!" line, to set against the PDF that merely has the executable
    // bit.
    const std::string binary = dir + "/werkzeug";
    fs::copy_file("/bin/true", binary);
    // Stands in for the search path: it knows one program and answers "" for the rest, which sends
    // "unbekannt" to the opener.
    const auto path = [&](const std::string& name) {
        return name == "bekannt" ? std::string("/usr/bin/bekannt") : std::string();
    };
    EXPECT_EQ(PlanOpen(prog, "-a \"b c\"", path), (StartPlan{prog, {"-a", "b c"}}));
    EXPECT_EQ(PlanOpen("bekannt", "x", path), (StartPlan{"/usr/bin/bekannt", {"x"}}));
    EXPECT_EQ(PlanOpen(binary, "x", path), (StartPlan{binary, {"x"}}));
    // The parameters are dropped here: the opener gets the document alone.
    EXPECT_EQ(PlanOpen(doc, "ignored", path), (StartPlan{"xdg-open", {doc}}));
    EXPECT_EQ(PlanOpen(markedDoc, "", path), (StartPlan{"xdg-open", {markedDoc}}));
    EXPECT_EQ(PlanOpen(dir, "", path), (StartPlan{"xdg-open", {dir}})); // a folder
    EXPECT_EQ(PlanOpen("unbekannt", "", path), (StartPlan{"xdg-open", {"unbekannt"}}));
    EXPECT_EQ(PlanOpen("https://intranet/", "", path),
              (StartPlan{"xdg-open", {"https://intranet/"}}));
    EXPECT_EQ(PlanOpen("", "-a", path), std::nullopt);
}

TEST_F(ShellDir, RunWithParamsHandsThePlanToTheStarter) {
    const std::string prog = MakeScript("prog", "");
    test::RecordingStarter starter;
    RunWithParams(starter, prog, "eins \"zwei drei\" $HOME;x");
    RunFile(starter, dir);
    // An empty file name yields no plan, so the list below holds two starts, not three.
    RunWithParams(starter, "", "-a");
    EXPECT_EQ(starter.started, (std::vector<StartPlan>{{prog, {"eins", "zwei drei", "$HOME;x"}},
                                                       {"xdg-open", {dir}}}));
}

} // namespace
} // namespace tavorin
