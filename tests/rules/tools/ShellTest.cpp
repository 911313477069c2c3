/*
 * Follows a file name and its parameter text to a started program. SplitCommandLine cuts the
 * parameters into arguments, IsUrl tells a scheme from a drive letter, PlanOpen yields a program
 * with arguments or nothing, and RunWithParams and RunFile pass such a plan to a starter. The
 * starter is a recording fake, so the plans can be compared without launching anything. Real files
 * live in the fixture's temporary folder, and the tests that compare plans for a script are
 * skipped where files keep no execute bit.
 */
#include "tools/Shell.h"
#include "support/Fakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Backslashes are special only in front of a quote: each pair becomes one, and an odd one left
// over makes the quote literal. So two before a quote give one backslash and open a quoted part,
// while three give one backslash and a plain quote. Inside quotes, a doubled quote stands for one.
// Blanks alone give no argument, but an empty pair of quotes gives an empty one.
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

// The launcher and tavorin-check share this decision. Qt sets the locale from the
// environment, and under a Latin-1 one "é" is a letter to std::isalpha: only ASCII counts.
TEST(IsUrl, SchemeOfAsciiLettersDigitsAndPlusMinusDot) {
    const struct {
        const char* text;
        bool url;
    } cases[] = {
        {"https://intranet/", true},
        {"mailto:it@example.org", true},
        {"svn+ssh://host/x", true},
        {"x-y.z9:rest", true},
        {"ab:", true},                   // two characters are a scheme
        {"C:\\Programme\\x.exe", false}, // one is a drive
        {":x", false},
        {"kein URL", false},
        {"9p:x", false}, // starts with a digit
        {"ht tp:x", false},
        {"\xE9t\xE9:x", false}, // Latin-1 letters
        {"f\xFCr:x", false},
        {"caf\xC3\xA9:x", false}, // UTF-8 letters
        {"", false},
    };
    // setlocale returns null for a locale the system lacks, and that one is passed over. "C"
    // exists everywhere, so the table is checked at least once.
    for (const char* locale : {"C", "de_DE.ISO-8859-1", "de_DE", "en_US.ISO-8859-1"}) {
        if (!std::setlocale(LC_CTYPE, locale))
            continue;
        for (const auto& c : cases)
            EXPECT_EQ(IsUrl(c.text), c.url) << c.text << " under " << locale;
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_CTYPE, "C");
}

// GoogleTest builds a new fixture object for each test, so every test works with its own TempDir.
class ShellDir : public ::testing::Test {
protected:
    // The "#!" must be the first two bytes for the system to run the file through sh, so `body`
    // follows it.
    std::string MakeScript(const std::string& name, const std::string& body) {
        const std::string path = temp.Write(name, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // Whether `path` kept the execute bit it was given. Windows keeps none (its shell opens
    // what the program hands it, ProgramStarter::Open), so the program's own plan is not used.
    static bool KeptExecuteBit(const std::string& path) {
        return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
    }
    test::TempDir temp;
    // Members are initialised in the order they are declared, so this one has to stay below temp.
    const std::string dir = temp.path();
};

TEST_F(ShellDir, ExecutablesStartWithSplitArgumentsEverythingElseGoesToTheOpener) {
    const std::string prog = MakeScript("prog", "");
    if (!KeptExecuteBit(prog))
        GTEST_SKIP() << "files keep no execute bit here";
    const std::string doc = dir + "/brief.odt";
    std::ofstream(doc) << "x";
    // Shares mounted from Windows mark every file executable.
    const std::string markedDoc = dir + "/Telefonliste.pdf";
    std::ofstream(markedDoc) << "%PDF-1.4";
    fs::permissions(markedDoc, fs::perms::owner_all);
    // A program without a "#!" line; copy_file also copies the permissions, so it stays
    // executable.
    const std::string binary = dir + "/werkzeug";
    fs::copy_file("/bin/true", binary);
    // Replaces the search for programs, so the result does not depend on what is installed. An
    // empty string means the name was not found.
    const auto path = [&](const std::string& name) {
        return name == "bekannt" ? std::string("/usr/bin/bekannt") : std::string();
    };
    EXPECT_EQ(PlanOpen(prog, "-a \"b c\"", path), (StartPlan{prog, {"-a", "b c"}}));
    EXPECT_EQ(PlanOpen("bekannt", "x", path), (StartPlan{"/usr/bin/bekannt", {"x"}}));
    EXPECT_EQ(PlanOpen(binary, "x", path), (StartPlan{binary, {"x"}}));
    // Parameters are dropped for a document: the opener gets the path as its only argument.
    EXPECT_EQ(PlanOpen(doc, "ignored", path), (StartPlan{"xdg-open", {doc}}));
    // The execute bit alone does not make a program: this file has it, as prog and binary do, but
    // still goes to the opener.
    EXPECT_EQ(PlanOpen(markedDoc, "", path), (StartPlan{"xdg-open", {markedDoc}}));
    EXPECT_EQ(PlanOpen(dir, "", path), (StartPlan{"xdg-open", {dir}})); // a folder
    EXPECT_EQ(PlanOpen("https://intranet/", "", path),
              (StartPlan{"xdg-open", {"https://intranet/"}}));
    EXPECT_EQ(PlanOpen("mailto:it@example.org", "", path),
              (StartPlan{"xdg-open", {"mailto:it@example.org"}}));
    // Nothing that can be opened: no program, no such file, not a URL (a drive is no scheme).
    for (const std::string& missing : {std::string("unbekannt"), dir + "/fehlt.pdf",
                                       std::string("C:\\Programme\\x.exe"), std::string("")})
        EXPECT_EQ(PlanOpen(missing, "-a", path), std::nullopt) << missing;
}

TEST_F(ShellDir, RunWithParamsHandsThePlanToTheStarter) {
    const std::string prog = MakeScript("prog", "");
    if (!KeptExecuteBit(prog))
        GTEST_SKIP() << "files keep no execute bit here";
    test::RecordingStarter starter;
    // No shell sees the parameters, so "$HOME;x" arrives as one unchanged argument.
    RunWithParams(starter, prog, "eins \"zwei drei\" $HOME;x");
    RunFile(starter, dir);
    // An empty file name starts nothing even with parameters, so the expected list ends after two
    // plans.
    RunWithParams(starter, "", "-a");
    EXPECT_EQ(starter.started, (std::vector<StartPlan>{{prog, {"eins", "zwei drei", "$HOME;x"}},
                                                       {"xdg-open", {dir}}}));
}

TEST_F(ShellDir, EveryFailedStartTellsTheUserAndWritesOneLineWithWhoAskedAndWhy) {
    const std::string prog = MakeScript("prog", "");
    struct Case {
        std::string file;
        bool starts;
        std::string what;
        std::string line;
    };
    // There are two ways to fail: no plan is found for the name, although the starter would
    // succeed, or the starter refuses a good plan. The asker is named only when given. An empty
    // file name is no failure and stays silent.
    for (const Case& c : {
             Case{"gibtsnicht", true, "Eintrag 'Rechner'",
                  "tavorin: Eintrag 'Rechner': 'gibtsnicht' nicht gefunden\n"},
             Case{prog, false, "", "tavorin: '" + prog + "' konnte nicht gestartet werden\n"},
             Case{prog, true, "Eintrag 'Rechner'", ""},
             Case{"", true, "Eintrag 'leer'", ""},
         }) {
        test::RecordingStarter starter;
        starter.succeed = c.starts;
        ::testing::internal::CaptureStderr();
        RunWithParams(starter, c.file, "", c.what);
        // Reading the captured text also ends the capture, so this is done exactly once per case.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.file;
        // The user is told the same, without the program's name in front.
        const std::vector<std::string> told =
            c.line.empty() ? std::vector<std::string>{}
                           : std::vector<std::string>{c.line.substr(9, c.line.size() - 10)};
        // The prefix "tavorin: " takes 9 characters and the line end one more, hence the 10 above.
        // An empty line needs its own branch, because substr(9) on it would throw.
        EXPECT_EQ(starter.notStarted, told) << c.file;
    }
}

} // namespace
} // namespace tavorin
