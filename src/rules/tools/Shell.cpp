/*
 * Starts programs, documents and URLs and reports what could not be started. RunFile and
 * RunWithParams hand the name to ProgramStarter::Open, where PlanOpen decides between running a
 * program directly and giving the name to xdg-open; the plan then goes to Start. Open answers with
 * "" or a reason in German, and SayFailed passes a reason to standard error and to the starter's
 * NotStarted. SplitCommandLine cuts the parameter string into arguments by the backslash and quote
 * rules known from Windows.
 */
#include "tools/Shell.h"

#include "tools/Path.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tavorin {

std::vector<std::string> SplitCommandLine(const std::string& params) {
    std::vector<std::string> args;
    std::string cur;
    bool inQuotes = false;
    // Kept apart from `cur` being empty, so that "" in quotes still gives an empty argument while
    // repeated blanks give none.
    bool haveArg = false;
    const size_t n = params.size();
    for (size_t i = 0; i < n;) {
        const char c = params[i];
        if ((c == ' ' || c == '\t') && !inQuotes) {
            if (haveArg)
                args.push_back(std::move(cur));
            // A moved-from string has no specified content, so it is emptied before the next
            // argument.
            cur.clear();
            haveArg = false;
            ++i;
        } else if (c == '\\') {
            size_t run = 0;
            while (i < n && params[i] == '\\') {
                ++run;
                ++i;
            }
            haveArg = true;
            if (i < n && params[i] == '"') {
                // Backslashes count in pairs only before a quote: three and a quote give one
                // backslash and a literal quote. After an even run the quote is left for the next
                // pass, which opens or closes the quoting.
                cur.append(run / 2, '\\');
                if (run % 2 == 1) {
                    cur += '"';
                    ++i;
                }
            } else {
                cur.append(run, '\\');
            }
        } else if (c == '"') {
            haveArg = true;
            // A doubled quote inside quotes is a literal one and the quoting goes on: "a""b" gives
            // the single argument a"b.
            if (inQuotes && i + 1 < n && params[i + 1] == '"') {
                cur += '"';
                i += 2;
            } else {
                inQuotes = !inQuotes;
                ++i;
            }
        } else {
            cur += c;
            haveArg = true;
            ++i;
        }
    }
    // An unclosed quote is no error: the rest, blanks included, is the last argument.
    if (haveArg)
        args.push_back(std::move(cur));
    return args;
}

namespace {

// A program the system can run: an execute bit, and a binary or a script. The bit alone does
// not tell, since Windows shares and USB drives are often mounted with every file executable;
// a document there must still open as a document.
bool IsExecutableFile(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file = FsPath(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    constexpr fs::perms kExecute =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if (error || !fs::is_regular_file(status) ||
        (status.permissions() & kExecute) == fs::perms::none)
        return false;
    char head[4] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    // A file shorter than four bytes, or one that cannot be opened, gives a shorter or empty view,
    // which the tests below handle without reading past it.
    const std::string_view start(head, static_cast<size_t>(in.gcount()));
    constexpr std::string_view kElf = "\177ELF";
    return start.starts_with("#!") || start == kElf;
}

} // namespace

bool IsUrl(std::string_view text) {
    const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const size_t colon = text.find(':');
    // A scheme needs two characters or more, so the drive in "C:\x" (colon at 1) is not taken for
    // one.
    if (colon == std::string_view::npos || colon < 2 || !alpha(text[0]))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::optional<StartPlan>
PlanOpen(const std::string& file, const std::string& params,
         const std::function<std::string(const std::string&)>& findOnPath) {
    if (file.empty())
        return std::nullopt;
    std::string program;
    // A name with "/" is a path and is not searched for in PATH; a bare name is.
    if (file.find('/') != std::string::npos) {
        if (IsExecutableFile(file))
            program = file;
    } else {
        program = findOnPath(file);
    }
    if (!program.empty())
        return StartPlan{program, SplitCommandLine(params)};
    std::error_code error;
    // Reached by URLs, documents and bare names that PATH does not hold; `params` is not passed
    // on. With `error` given, a failing check counts as not there instead of throwing.
    if (IsUrl(file) || std::filesystem::exists(FsPath(file), error))
        return StartPlan{"xdg-open", {file}};
    return std::nullopt;
}

std::string FindOnPath(const std::string& name) {
    // Absolute entries only: a relative one would find programs by the working folder.
    QStringList dirs;
    const char* path = std::getenv("PATH");
    for (const QString& dir : QFile::decodeName(path ? path : "").split(u':', Qt::SkipEmptyParts))
        if (dir.startsWith(u'/'))
            dirs << dir;
    // Qt searches PATH itself when given no folders.
    if (dirs.isEmpty())
        return {};
    // Gives "" when nothing is found, which PlanOpen takes as no program.
    return QFile::encodeName(QStandardPaths::findExecutable(QFile::decodeName(name.c_str()), dirs))
        .toStdString();
}

namespace {

constexpr const char* kNotStarted = "konnte nicht gestartet werden";

void SayFailed(ProgramStarter& starter, std::string_view what, const std::string& file,
               std::string_view reason) {
    std::string text(what);
    if (!text.empty())
        text += ": ";
    text += "'" + file + "' ";
    text += reason;
    std::fprintf(stderr, "tavorin: %s\n", text.c_str());
    starter.NotStarted(text);
}

} // namespace

void ReportNotStarted(ProgramStarter& starter, const std::string& file, std::string_view what) {
    SayFailed(starter, what, file, kNotStarted);
}

std::string ProgramStarter::Open(const std::string& file, const std::string& params) {
    const std::optional<StartPlan> plan = PlanOpen(file, params, FindOnPath);
    if (!plan)
        return "nicht gefunden";
    return Start(*plan) ? "" : kNotStarted;
}

void RunWithParams(ProgramStarter& starter, const std::string& file, const std::string& params,
                   std::string_view what) {
    if (file.empty())
        return;
    if (const std::string why = starter.Open(file, params); !why.empty())
        SayFailed(starter, what, file, why);
}

void RunFile(ProgramStarter& starter, const std::string& file, std::string_view what) {
    RunWithParams(starter, file, {}, what);
}

} // namespace tavorin
