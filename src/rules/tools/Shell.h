#pragma once
// Opening a program, document, folder or URL the way the desktop's "open" does.
#include "tools/System.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// Splits a parameter string into arguments by the Windows command-line rules: blanks and tabs
// separate, double quotes group (a doubled quote inside quotes is a literal quote), and
// backslashes are literal except before a quote, where 2n backslashes give n and open or close
// the quotes, and 2n+1 give n and a literal quote. No shell ever sees the text.
std::vector<std::string> SplitCommandLine(const std::string& params);

// "https:", "mailto:", "smb:": an ASCII letter, then ASCII letters, digits, "+", "-" or "."
// up to the first colon. One letter before the colon is a Windows drive, not a scheme. ASCII
// only, whatever the locale, so that tavorin-check decides as the launcher does.
bool IsUrl(std::string_view text);

// How `file` is opened: a path with the execute bit that holds a binary or a script ("#!"), or
// a bare name that `findOnPath` resolves, starts as a program with `params` split into
// arguments; an existing document or folder, or a URL ("https:", "mailto:", ...), goes to the
// desktop opener "xdg-open". An empty `file`, or one that is none of these, yields nothing.
std::optional<StartPlan> PlanOpen(const std::string& file, const std::string& params,
                                  const std::function<std::string(const std::string&)>& findOnPath);

// The program a bare name starts, found on PATH as RunWithParams finds it: the first absolute
// entry holding an executable file of that name; empty for none.
std::string FindOnPath(const std::string& name);

// Says that `file` could not be started, beginning with `what` (which entry asked) when given:
// one line on standard error, and the same text to the user through the starter.
void ReportNotStarted(ProgramStarter& starter, const std::string& file, std::string_view what = {});

// Opens `file` with the parameter string `params` through `starter`, in the launcher's own
// folder. A start that fails (nothing found to open, or the start itself failed) writes one
// line to standard error, beginning with `what` (which entry asked) when given, and tells the
// user the same through the starter. An empty `file` does nothing.
void RunWithParams(ProgramStarter& starter, const std::string& file, const std::string& params,
                   std::string_view what = {});

// RunWithParams without parameters.
void RunFile(ProgramStarter& starter, const std::string& file, std::string_view what = {});

} // namespace tavorin
