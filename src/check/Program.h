#pragma once
// What the check asks of the system it runs on, one file per system (ProgramLinux.cpp,
// ProgramWindows.cpp). Not through the platform library, which would bring the X and GUI
// libraries into a tool without a window.
#include <string>
#include <vector>

namespace tavorin::check {

// The arguments after the program's name: the bytes as given, on Windows the command line in
// UTF-8. Also makes the console show the output's UTF-8 where it would not by itself.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The directory of the program file, ending in its separator, as tavorin finds its own.
std::string ProgramDir();

// The program a bare name in an entry starts, as this system finds it; "" for none. Linux:
// the first absolute PATH entry with an executable file of that name. Windows: as the shell's
// "open" looks: the registered application paths, the system folders, then each PATH entry,
// with the extensions of PATHEXT tried on a name that has none.
std::string FindProgram(const std::string& name);

} // namespace tavorin::check
