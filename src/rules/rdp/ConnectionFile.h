#pragma once
// What the connection file says and which client is started on it. Plain text work; the
// file itself is written by rdp/SessionStart.
#include "ProgramNames.h"
#include "rdp/DisplaySizes.h"
#include "rdp/SessionOptions.h"

#include <string>
#include <vector>

namespace tavorin {

inline constexpr const char* kClientProgram = TAVORIN_RDP_CLIENT;
inline constexpr const char* kConnectionFileName = "!.rdp";

// The lines of the connection file, without line ends: the 24 settings (25 with a console
// session), then two for our client, which otherwise ignores some of them: "connection
// type:i:6" and, with a domain, "/d:" + domain (not when the user name names its own domain,
// "DOMAIN\user" or "user@domain": the client takes that one); then `clientOptions`, one a
// line, which the client reads as command-line options. A value never spans lines: CR, LF, NUL,
// vertical tab, form feed, U+0085, U+2028 and U+2029 inside it become blanks.
std::vector<std::string> ConnectionFileLines(const SessionOptions& options,
                                             const ScreenChoice& screen,
                                             const std::vector<std::string>& clientOptions = {});

// The lines, each ended by CR LF.
std::string ConnectionFileText(const std::vector<std::string>& lines);

// The client program for a start: `mstscPath` gets its trailing "/" (an empty one becomes
// `systemDir`), and the standard client replaces it by `systemDir`. The field keeps the change,
// so later starts in the run use it too. `systemDir` ends in "/" or is made to.
std::string ChooseClient(std::string& mstscPath, bool standardClient, std::string systemDir);

// `arg` written so that SplitCommandLine gives it back as one argument.
std::string QuoteArgument(const std::string& arg);

} // namespace tavorin
