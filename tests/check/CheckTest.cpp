#include "Check.h"
#include "support/TempDir.h"
#include "tools/TextDecode.h"
#include "tree/IniFile.h"
#include "tree/TreeFile.h"
#include "tree/TreeSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavorin::check {
namespace {

using test::TempDir;

const std::string kSource = TAVORIN_SOURCE_DIR;

// ASCII text as UTF-16 with its byte order mark.
std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// The findings of the targets' sets as CheckTargets hands them over, with its report.
std::pair<Report, std::vector<Finding>> CheckSets(const std::vector<Target>& targets) {
    std::vector<Finding> findings;
    const Report report = CheckTargets(
        targets, [](const std::string&) { return ""; },
        [&findings](const Finding& f) { findings.push_back(f); });
    return {report, findings};
}

// ---------------------------------------------------------------------------------------------
// The check and the loader agree on what the tree shows.

struct AgreementCase {
    const char* name;
    std::string bytes;
    std::set<std::string> hidden; // captions the launcher does not show
};

void PrintTo(const AgreementCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckAgreesWithLoader : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(CheckAgreesWithLoader, DroppedEntriesAreAbsentAndAllOthersPresent) {
    const AgreementCase& c = GetParam();
    const FileCheck checked =
        CheckTreeFile("t.ini", c.bytes, true, Machine{"", [](const std::string&) { return ""; }});
    const TreeFileContent loaded = ReadTreeFile(IniFile::FromBytes(c.bytes), true);

    std::multiset<std::pair<std::string, std::string>> loaderShows, checkShows;
    std::set<std::string> loaderCaptions;
    for (const TreeFolder& folder : loaded.folders)
        for (const TreeEntry& entry : folder.entries) {
            loaderShows.emplace(folder.caption, entry.caption);
            loaderCaptions.insert(entry.caption);
        }
    std::set<std::string> hidden;
    for (const EntryLine& e : checked.entries) {
        if (e.shown) {
            checkShows.emplace(e.folder, e.caption);
        } else {
            hidden.insert(e.caption);
            EXPECT_FALSE(loaderCaptions.contains(e.caption))
                << "line " << e.line << " reported as dropped, but the loader shows it";
        }
    }
    EXPECT_EQ(checkShows, loaderShows);
    EXPECT_EQ(hidden, c.hidden);
    // Whatever is dropped is said as an error.
    const bool anError =
        std::any_of(checked.findings.begin(), checked.findings.end(),
                    [](const Finding& f) { return f.severity == Severity::Error; });
    EXPECT_EQ(anError, !c.hidden.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, CheckAgreesWithLoader,
    ::testing::Values(
        AgreementCase{"Gaps",
                      "[A]\nRoot=F1\n0b=a0\n1b=a1\n3b=a3\n[B]\nRoot=F2\n0b=b0\n"
                      "[D]\nRoot=F4\n0b=d0\n",
                      {"a3", "d0"}},
        AgreementCase{"RootStar",
                      "[A]\nRoot=F1\n0b=a0\n[B]\nRoot=*\n0b=b0\n[C]\nRoot=F3\n0b=c0\n",
                      {"b0", "c0"}},
        AgreementCase{"MissingAndEmptyRoot",
                      "[A]\nRoot=\n0b=a0\n[B]\nRot=F2\n0b=b0\n[C]\nRoot=F3\n0b=c0\n",
                      {"b0", "c0"}},
        AgreementCase{"DuplicatesFoldCase",
                      "[A]\nRoot=F1\n0b=a0\n0B=a0b\n[b]\nroot=F2\n0b=b0\n[a]\nRoot=F1b\n1b=a1\n",
                      {"a0b", "a1"}},
        AgreementCase{"EmptyCaptionEndsEntries",
                      "[A]\nRoot=F1\n1b=a1\n0b=a0\n2b=\n2d=sh\n3b=a3\n01b=a01\n",
                      {"a3"}},
        AgreementCase{"Windows1252QuotesComments",
                      "[A]\r\nRoot=\"B\xFCro\"\r\n;0b=kommentiert\r\n0b=' a0 '\r\n[B] alt\r\n"
                      "Root=F2\r\n0b=b0\r\n",
                      {}},
        AgreementCase{"LoneCrEndsALine", "[A]\nRoot=F1\n0b=a0\r1b=a1\n2b=a2\n", {}},
        AgreementCase{"Utf16", Utf16("[A]\r\nRoot=F1\r\n0b=a0\r\n2b=a2\r\n", false), {"a2"}},
        AgreementCase{
            "LongCaptionIsCut", "[A]\nRoot=F1\n0b=" + std::string(3000, 'x') + "\n1b=a1\n", {}},
        AgreementCase{
            "LinesBeforeTheFirstSection", "0b=davor\n[A] ; Ordner\nRoot=F1\n0b=a0\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder section after the folders end names the section that ends them, which may stand
// further down, and of sections named alike the first.
TEST(FoldersEnd, SectionsAfterTheEndSayWhy) {
    const Machine noPrograms{"", [](const std::string&) { return ""; }};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[A]\nRoot=F1\n[C]\nRoot=F3\n", "Abschnitt [B] fehlt"},
        {"[A]\nRoot=F1\n[C]\nRoot=F3\n[b]\n", "[B] hat keinen Schlüssel Root"},
        {"[A]\nRoot=F1\n[C]\nRoot=F3\n[B]\nROOT=*\n[b]\nRoot=F2\n", "[B] hat Root=*"},
    };
    for (const auto& [bytes, why] : cases) {
        const FileCheck checked = CheckTreeFile("t.ini", bytes, true, noPrograms);
        const auto dropped =
            std::find_if(checked.findings.begin(), checked.findings.end(),
                         [](const Finding& f) { return f.kind == Kind::SectionDropped; });
        ASSERT_NE(dropped, checked.findings.end()) << bytes;
        EXPECT_EQ(dropped->line, 3) << bytes;
        EXPECT_EQ(dropped->text,
                  "Abschnitt [C] wird nicht angezeigt: " + why + ", dort enden die Ordner");
    }
}

// Every Config key of the table: the loader reads it into its field, and the check knows it
// and names the default the loader falls back to.
TEST(ConfigKeysAgree, TheLoaderReadsEveryKeyAndTheCheckKnowsItsDefault) {
    const Machine noPrograms{"", [](const std::string&) { return ""; }};
    const TreeConfig defaults;
    for (const ConfigKey& k : kConfigKeys) {
        const std::string name(k.name);
        SCOPED_TRACE(name);
        const bool text = k.type == ConfigKey::Type::Text;
        // A value that differs from the default, written in another case.
        const std::string value = text        ? "anders"
                                  : k.boolean ? (defaults.*k.boolean ? "0" : "1")
                                              : "4711";
        const std::string file = "[config]\n" + LowerAscii(name) + "=" + value + "\n";
        const TreeConfig read = *ReadTreeFile(IniFile::FromBytes(file), true).config;
        if (text)
            EXPECT_EQ(read.*k.text, value);
        else if (k.boolean)
            EXPECT_NE(read.*k.boolean, defaults.*k.boolean);
        else
            EXPECT_EQ(read.*k.integer, 4711);
        const FileCheck ok = CheckTreeFile("t.ini", file, true, noPrograms);
        EXPECT_TRUE(ok.findings.empty()) << FormatFinding(ok.findings.front());

        if (text)
            continue;
        const std::string bad = "[Config]\n" + name + "=zwei\n";
        const TreeConfig fallen = *ReadTreeFile(IniFile::FromBytes(bad), true).config;
        const FileCheck checked = CheckTreeFile("t.ini", bad, true, noPrograms);
        ASSERT_EQ(checked.findings.size(), 1u);
        EXPECT_EQ(checked.findings[0].kind, Kind::NotANumber);
        const std::string fallback = k.boolean ? (fallen.*k.boolean ? "1 (ein)" : "0 (aus)")
                                               : std::to_string(fallen.*k.integer);
        EXPECT_NE(checked.findings[0].text.find(" gilt als " + fallback), std::string::npos)
            << checked.findings[0].text;
    }
    // A key the table does not hold is unknown to the check.
    const FileCheck unknown = CheckTreeFile("t.ini", "[Config]\nbreite=1\n", true, noPrograms);
    ASSERT_EQ(unknown.findings.size(), 1u);
    EXPECT_EQ(unknown.findings[0].kind, Kind::UnknownKey);
}

// ---------------------------------------------------------------------------------------------
// Text problems, with the line each is found on.

struct TextCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, Kind>> expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TextProblems : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextProblems, AreFoundOnTheirLine) {
    const TextCase& c = GetParam();
    const FileCheck checked =
        CheckTreeFile("t.ini", c.bytes, true, Machine{"", [](const std::string&) { return ""; }});
    std::vector<std::pair<int, Kind>> found;
    for (const Finding& f : checked.findings)
        if (f.kind == Kind::NotText || f.kind == Kind::Encoding || f.kind == Kind::MixedLineEnds)
            found.emplace_back(f.line, f.kind);
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, TextProblems,
    ::testing::Values(
        TextCase{"CrLfThroughout", "[A]\r\nRoot=x\r\n", {}},
        TextCase{"Utf8WithBom", "\xEF\xBB\xBF[A]\nRoot=B\xC3\xBCro\n", {}},
        TextCase{"Windows1252", "[A]\nRoot=B\xFCro\n", {}},
        TextCase{"Utf8AndWindows1252", "[A]\nRoot=B\xFCro\n0b=\xC3\xBC\n", {{2, Kind::Encoding}}},
        TextCase{"ByteWindows1252LeavesOpen", "[A]\n\nRoot=\x81\n", {{3, Kind::Encoding}}},
        // The rest stays UTF-8; the finding is at the first stray byte.
        TextCase{"Utf8BomWithStrayBytes",
                 "\xEF\xBB\xBF[A]\nRoot=B\xC3\xBCro\n0b=Gr\xFC\xDF"
                 "e\n",
                 {{3, Kind::Encoding}}},
        TextCase{"NulByte", std::string("[A]\nRoot=x\0y\n", 13), {{2, Kind::NotText}}},
        TextCase{"Utf16WithoutBom", std::string("[\0A\0]\0\n\0", 8), {{1, Kind::NotText}}},
        // Lines and line ends of UTF-16 are those of the decoded text.
        TextCase{"Utf16Le", Utf16("[A]\r\nRoot=x\n", false), {{2, Kind::MixedLineEnds}}},
        TextCase{"Utf16BeNul",
                 Utf16(std::string_view("[A]\nRoot=x\0y\n", 13), true),
                 {{2, Kind::NotText}}},
        TextCase{"LoneCrThroughout", "[A]\rRoot=x\r0b=y\r", {}},
        TextCase{"MixedLineEnds", "[A]\r\nRoot=x\n0b=y\r\n0d=z\n", {{2, Kind::MixedLineEnds}}},
        // CR LF is one line end, a lone CR another.
        TextCase{"LinesCountedAsTheReaderCounts",
                 "[A]\r\nRoot=x\r0b=\x81\n0d=z\r\n",
                 {{2, Kind::MixedLineEnds}, {3, Kind::Encoding}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Problems of a set as a whole.

TEST(SetProblems, CopiesLoadedWithASetAndTabsThatLookAlikeButNotFilesMeantForTheSet) {
    TempDir dir;
    dir.Write("büro.ini", "[A]\nRoot=Büro\n0b=Rechner\n");
    dir.Write("b\xFCro.ini", "[A]\nRoot=Büro alt\n0b=Rechner\n"); // the name in Windows-1252
    dir.Write("büro.abt", "[A]\nRoot=Abteilung\n0b=Rechner\n");   // adds a folder of its own
    dir.Write("büro.old", "[A]\nRoot=Ganz anders\n0b=Rechner\n"); // a copy, by its name
    dir.Write("büro.sik", "[A]\nRoot=Büro\n0b=Rechner\n");        // a copy, by its folders
    const std::string folder = dir.path() + "/";
    const auto [report, findings] = CheckSets({Target{folder, {"büro.ini", "b\xFCro.ini"}, true}});

    std::multiset<std::pair<std::string, Kind>> found;
    for (const Finding& f : findings)
        found.emplace(f.file.substr(folder.size()), f.kind);
    const std::multiset<std::pair<std::string, Kind>> expected = {
        {"büro.old", Kind::MergedFile},
        {"büro.sik", Kind::MergedFile},
        {"b\xFCro.ini", Kind::TabClash}, // the later of the two tabs, named as on disk
    };
    EXPECT_EQ(found, expected);
}

TEST(SetProblems, ASetWithoutFoldersAndFilesTheLauncherCannotRead) {
    TempDir dir;
    dir.Write("nur.ini", "[Config]\nTitle=Nur Config\n");
    dir.Write("ohne.ini", "; noch leer\n");
    dir.Write("satz.ini", "[A]\nRoot=Ordner\n0b=Eintrag\n");
    ASSERT_EQ(mkfifo((dir / "satz.fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "rohr.ini").c_str(), 0644), 0); // a set that is a FIFO alone
    std::filesystem::create_symlink("/dev/zero", dir / "satz.geraet");
    std::filesystem::create_directory(dir / "satz.d"); // a folder is no file of the set
    const bool root = geteuid() == 0;                  // root reads whatever it likes
    if (!root)
        std::filesystem::permissions(dir.Write("satz.gesperrt", "[B]\nRoot=x\n"),
                                     std::filesystem::perms::none);
    const std::string folder = dir.path() + "/";
    const auto [report, findings] =
        CheckSets({Target{folder, {"nur.ini", "ohne.ini", "rohr.ini", "satz.ini"}, true}});

    std::multiset<std::pair<std::string, Kind>> found;
    for (const Finding& f : findings) {
        EXPECT_EQ(f.line, 1);
        found.emplace(f.file.substr(folder.size()), f.kind);
    }
    std::multiset<std::pair<std::string, Kind>> expected = {
        {"nur.ini", Kind::NoFolders},    {"ohne.ini", Kind::NoFolders},
        {"rohr.ini", Kind::Unreadable}, // whether it has folders is not known
        {"satz.fifo", Kind::Unreadable}, {"satz.geraet", Kind::Unreadable},
    };
    if (!root)
        expected.emplace("satz.gesperrt", Kind::Unreadable);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(ExitStatus(report), 2);
}

// ---------------------------------------------------------------------------------------------
// The program as an administrator runs it.

struct RunResult {
    int exit = -1;
    std::string out;
};

// Runs `program` with `args` in `cwd` with PATH set to `path`; standard error is dropped.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        setenv("PATH", path.c_str(), 1);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stderr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    RunResult r;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

RunResult RunCheck(const std::vector<std::string>& args, const std::string& cwd,
                   const std::string& path) {
    return RunProgram(TAVORIN_CHECK_BINARY, args, cwd, path);
}

std::string LastLine(const std::string& text) {
    const size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
    const size_t start = text.rfind('\n', end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1)) + "\n";
}

TEST(CheckProgram, FixtureSetGivesTheExpectedFindings) {
    TempDir dir;
    std::filesystem::copy(kSource + "/tests/check/fixture", dir.path(),
                          std::filesystem::copy_options::recursive);
    // Names that differ in case only cannot be in the repository (checkouts on systems that
    // ignore case), so the set whose tab reads like technik's is made here.
    dir.Write("daten/TECHNIK.ini", TempDir::Read(dir / "daten/technik.ini"));
    // Nor can a name that is not UTF-8, a FIFO or a link to a device; reading either of the
    // last two would block or never end.
    dir.Write("daten/b\xFCro.ini", "[A]\nRoot=B\xFCro\n0b=Fehlt\n0d=gibt-es-nicht-4711\n");
    ASSERT_EQ(mkfifo((dir / "daten/technik.fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "daten/technik.geraet");

    const RunResult full = RunCheck({"daten"}, dir.path(), "/usr/bin:/bin");
    EXPECT_EQ(full.out, TempDir::Read(kSource + "/tests/check/fixture.expected"));
    EXPECT_EQ(full.exit, 2);

    const RunResult quiet = RunCheck({"--quiet", "daten"}, dir.path(), "/usr/bin:/bin");
    EXPECT_EQ(quiet.out, LastLine(full.out));
    EXPECT_EQ(quiet.exit, 2);
}

// The example set's programs stand on PATH as they do on the workstations; its documents lie
// on the office's file server, which this machine does not have: those are the findings.
TEST(CheckProgram, ExampleSetHasOnlyTheFileServersDocumentsMissing) {
    TempDir bin;
    for (const char* program : {"libreoffice", "galculator", "xterm", "nm-connection-editor"}) {
        const std::string file = bin.Write(program, "#!/bin/sh\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    const RunResult r = RunCheck({"examples/daten"}, kSource, bin.path());
    EXPECT_EQ(r.out, TempDir::Read(kSource + "/tests/check/examples.expected"));
    EXPECT_EQ(r.exit, 1);
}

TEST(CheckProgram, FindsSetsAsTheLauncherDoesAndSaysWhatItCouldNotCheck) {
    TempDir prog;
    const std::string binary = prog / "tavorin-check";
    std::filesystem::copy_file(TAVORIN_CHECK_BINARY, binary);
    prog.Write("daten/buero.ini", "[A]\nRoot=Büro\n0b=Rechner\n0d=sh\n");
    prog.Write("daten/technik.ini", "[A]\nRoot=Technik\n0b=Editor\n0d=gibt-es-nicht-4711\n");
    TempDir elsewhere; // the current folder holds no sets

    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string lastLine;
    };
    const std::string twoSets =
        "tavorin-check: 2 Sätze (2 Dateien) geprüft: 1 Fehler, 0 Warnungen\n";
    const std::string buero = "tavorin-check: 1 Satz (1 Datei) geprüft: keine Befunde\n";
    const std::vector<Case> cases = {
        {{}, 2, twoSets},                       // the data folder beside the program
        {{"buero.ini"}, 0, buero},              // a set of that folder by name
        {{prog / "daten/buero.ini"}, 0, buero}, // a file
        {{prog.path()}, 2, twoSets},            // a program folder with "daten/"
        {{"fehlt.ini"}, 3, ""},                 // nothing to check
        {{"buero.ini", "fehlt.ini"}, 3, buero}, // checks what it can
        {{"--gibt-es-nicht"}, 3, ""},
    };
    for (const Case& c : cases) {
        const RunResult r = RunProgram(binary, c.args, elsewhere.path(), "/usr/bin:/bin");
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(r.exit, c.exit) << what;
        EXPECT_EQ(r.out.empty() ? "" : LastLine(r.out), c.lastLine) << what;
    }
    const RunResult help = RunProgram(binary, {"--help"}, elsewhere.path(), "/usr/bin:/bin");
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(help.out.starts_with("Aufruf: tavorin-check")) << help.out;
}

// A data folder that is a link (as the package links "daten" to /etc/tavorin) is named by the
// folder it points to, where the administrator edits the files; relative commands still count
// from the program folder.
TEST(CheckProgram, NamesTheFilesBehindALinkedDataFolder) {
    TempDir root;
    const std::string binary = root / "prog/tavorin-check";
    std::filesystem::create_directories(root / "prog");
    std::filesystem::copy_file(TAVORIN_CHECK_BINARY, binary);
    std::filesystem::permissions(root.Write("prog/werkzeug", "#!/bin/sh\n"),
                                 std::filesystem::perms::owner_all);
    root.Write("sätze/technik.ini",
               "[A]\nRoot=Technik\n0b=Werkzeug\n0d=./werkzeug\n1b=Editor\n1d=gibt-es-nicht-4711\n");
    std::filesystem::create_symlink("../sätze", root / "prog/daten");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"technik.ini"}, {root / "prog"}}) {
        const RunResult r = RunProgram(binary, args, root.path(), "/usr/bin:/bin");
        EXPECT_TRUE(r.out.starts_with(root / "sätze/technik.ini:6: error: Programm "
                                             "'gibt-es-nicht-4711' nicht gefunden"))
            << r.out;
        EXPECT_EQ(LastLine(r.out),
                  "tavorin-check: 1 Satz (1 Datei) geprüft: 1 Fehler, 0 Warnungen\n");
    }
}

} // namespace
} // namespace tavorin::check
