#pragma once
// The version dialog: file version, description and copyright line of the running program.
#include "tools/System.h"

#include <string>

namespace tavorin {

// The texts the build compiled into the program.
VersionTexts ProgramVersionTexts();

// Three lines, broken with CR LF: "Version: " and the file version with one blank after it, the
// description in parentheses (also when empty), the copyright line.
std::string VersionMessage(const VersionTexts& texts);

// Shows the version message of `texts` (Machine::ProgramVersion) in the information dialog;
// returns once it is closed.
void ShowVersionInfo(UserDialogs& dialogs, const VersionTexts& texts);

} // namespace tavorin
