#pragma once
// The administrator's check of configuration sets: what the launcher will silently drop,
// ignore, misread or fail to start. Everything it decides comes from the launcher's own rules
// (IniFile, ReadTreeFile, ConfigSetFiles, PlanOpen, the session options), so it cannot
// disagree with what the launcher does.
#include <functional>
#include <string>
#include <vector>

namespace tavorin::check {

enum class Severity { Warning, Error };

enum class Kind {
    // what the loader does not show
    SectionDropped,
    EntryDropped,
    DuplicateSection,
    DuplicateKey,
    // what nobody reads, or reads differently
    UnknownKey,
    UnknownSection,
    IgnoredLine,
    NotANumber,
    // entries that cannot start here
    ProgramNotFound,
    FileNotFound,
    SessionOptionsRejected,
    SessionOptionCut,      // a value longer than the launcher reads
    SessionOptionBlank,    // a blank inside a value splits it
    SessionOptionsDropped, // tokens after the tenth
    QuotesDropped,         // outer quotes of a parameter string taken away by the value rule
    ScrambledNotText,
    // text
    NotText,
    Encoding,
    MixedLineEnds,
    ValueCut,
    // the set as a whole
    Unreadable,
    NoFolders,
    ConfigIgnored,
    MergedFile,
    TabClash,
};

struct Finding {
    std::string file; // the path as on disk, bytes as they are
    int line = 1;
    Severity severity = Severity::Warning;
    Kind kind = Kind::UnknownKey;
    std::string text; // German
};

// "file:line: error: text", the form compilers use, so editors can jump to the line.
std::string FormatFinding(const Finding& finding);

// What "can start on this machine" means.
struct Machine {
    // Relative paths of commands count from here ("" is the current folder).
    std::string programDir;
    // The program a bare name starts; empty when there is none.
    std::function<std::string(const std::string&)> findOnPath;
};

// One caption line of a folder section and whether the launcher shows that entry.
struct EntryLine {
    int line = 0;
    std::string folder;  // the section's Root value
    std::string caption; // as the launcher reads it (cut to its length limit)
    bool shown = false;
};

struct FileCheck {
    std::vector<Finding> findings;    // in line order
    std::vector<EntryLine> entries;   // only when asked for
    std::vector<std::string> folders; // captions of the folders the launcher shows
};

// Checks one tree file given as its bytes; `withConfig` as the loader decides it (the ".ini"
// extension). `shownName` is the file as findings name it.
FileCheck CheckTreeFile(const std::string& shownName, std::string bytes, bool withConfig,
                        const Machine& machine, bool listEntries = true);

// The program folder of a data folder: the folder above "daten/", else the folder itself.
std::string ProgramDirOf(const std::string& dataDir);

// What to check: sets of one data folder. `wholeDir`: every ".ini" set of it, which also
// compares the tabs of all of them.
struct Target {
    std::string dataDir; // ends in "/", or "" for the current folder
    std::vector<std::string> configNames;
    bool wholeDir = false;
    // Where relative commands count from; empty: ProgramDirOf(dataDir). Differs when the data
    // folder was reached through a link.
    std::string programDir = {};
};

// Turns the command line's set arguments into targets: a set name in `defaultDataDir`, a path
// to a file (the set it names) or to a folder (its sets; a program folder with "daten/" too).
// No argument: every set of `defaultDataDir`. What cannot be checked (a name that names nothing,
// a folder without sets) is said in German in `problems`. A data folder that is a symbolic link
// is named by the folder it points to, where its files are edited.
std::vector<Target> ResolveTargets(const std::vector<std::string>& args,
                                   const std::string& defaultDataDir,
                                   std::vector<std::string>& problems);

// What was checked and found; the findings themselves went to CheckTargets' `out`.
struct Report {
    int sets = 0;
    int files = 0;
    int errors = 0;
    int warnings = 0;
};

// Checks every set of the targets, each file once, and hands every finding to `out`: by file,
// in the order the files came up, then by line, and on one line in the order found; one said
// twice (of a file in two sets, or twice on one line) only the first time. A set's own
// findings name its files and a later set may share a file, so no file's findings are complete
// before the last set is checked: `out` is called at the end, while the findings wait in a
// compact form (the file an index, the texts in shared blocks), some 45 bytes and the text
// each. The Finding handed to `out` is reused for the next one.
Report CheckTargets(const std::vector<Target>& targets,
                    const std::function<std::string(const std::string&)>& findOnPath,
                    const std::function<void(const Finding&)>& out);

// "tavorin-check: 2 Sätze (3 Dateien) geprüft: 1 Fehler, 2 Warnungen"
std::string SummaryLine(const Report& report);

// 0 without findings, 1 with warnings only, 2 with errors.
int ExitStatus(const Report& report);

} // namespace tavorin::check
