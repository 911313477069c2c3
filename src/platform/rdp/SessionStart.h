#pragma once
// A remote desktop session handed to the client: the connection file written where only the
// user can read it, and the client started on it. Also the ping of the host box.
#include "tools/PosixFile.h"
#include "tools/System.h"

#include <cstdint>
#include <string>

namespace tavorin {

// What the window gathers for one session start.
struct SessionRequest {
    std::string options;          // the option string
    int sizeRow = -1;             // the size box's selected row, -1 for none
    std::int32_t screenWidth = 0; // the primary screen
    std::int32_t screenHeight = 0;
    std::int32_t fitWidth = 0; // Window-Fit corrections
    std::int32_t fitHeight = 0;
    std::string userLogon; // "" for not set
    std::string adminLogon;
    std::string what{}; // who asked, for the message when the client cannot be started
};

// Parses the option string (its conversion error comes before any file is touched), writes
// the connection file, chooses the client (changing `mstscPath` for the rest of the run) and
// starts it on the file. A file error is raised with its German text, and then no client is
// started.
void StartRdpSession(ProgramStarter& starter, const SessionRequest& request,
                     std::string& mstscPath);

// Where the connection file goes: the user's private folder (RuntimeDirFromEnvironment).
using ConnectionFilePlace = RuntimeDir;

// Replaces "!.rdp" in the place's directory by `text`, mode 0600, and returns its path. The
// text goes to a new file beside it, is synced and renamed over it: a reader sees the old or
// the whole new text, and a symbolic link at that place is replaced, never followed. Raises
// "Ungültiger Dateiname" (no such directory), "Dateizugriff verweigert" or "E/A-Fehler <errno>".
std::string WriteConnectionFile(const ConnectionFilePlace& place, const std::string& text);

// Opens the system terminal running ping on `host` (as the box holds it).
void StartPing(ProgramStarter& starter, const std::string& host);

} // namespace tavorin
