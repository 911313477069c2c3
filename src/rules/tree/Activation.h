#pragma once
// What a click on a tree entry does.
#include "tools/System.h"
#include "tree/konstanten.h"

#include <functional>
#include <string>

namespace tavorin {

enum class AfterActivation {
    Nothing,     // a folder, or no selection: nothing was started
    Close,       // the launcher closes
    SelectFirst, // keep-open entry: the launcher stays and selects the first node
};

// "?TSC" in any letter case (ASCII only), nothing else: no blanks, no other spelling.
bool IsRdpCommand(const std::string& command);

// Starts the entry (null for a folder or no selection) and says what the launcher does next: a
// session entry through `launchRdp` with its parameter string, anything else through `starter`
// as RunWithParams opens it (a failure written to standard error names `caption`). An error of
// the start propagates; the caller then neither closes nor reselects.
AfterActivation ActivateEntry(const Tdaten* entry, ProgramStarter& starter,
                              const std::function<void(const std::string&)>& launchRdp,
                              const std::string& caption = {});

} // namespace tavorin
