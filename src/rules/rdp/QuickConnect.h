#pragma once
// The host box's option string and its ping.
#include "tools/System.h"

#include <string>

namespace tavorin {

// "/h:<host> /a:-1", then " /c" for a console session, then " /rdp32" for the standard client;
// the host text is trimmed and inserted as it is.
std::string QuickConnectOptions(const std::string& hostText, bool console, bool standardClient);

// `terminal` (x-terminal-emulator or xterm) running ping on `host` and then a shell, so the
// window stays open. The host is one argument of its own; no shell ever reads it as a command.
StartPlan PingPlan(const std::string& terminal, const std::string& host);

} // namespace tavorin
