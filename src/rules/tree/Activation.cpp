/*
 * Sends an entry either to the session callback or to RunWithParams, then picks the next step from
 * its KeepOpen flag.
 */
#include "tree/Activation.h"

#include "tools/Shell.h"
#include "tools/TextDecode.h"

namespace tavorin {

bool IsRdpCommand(const std::string& command) {
    return EqualFoldingAscii(command, "?tsc");
}

AfterActivation ActivateEntry(const Tdaten* entry, ProgramStarter& starter,
                              const std::function<void(const std::string&)>& launchRdp,
                              const std::string& caption) {
    if (!entry)
        return AfterActivation::Nothing;
    if (IsRdpCommand(entry->Command))
        launchRdp(entry->Params);
    else
        RunWithParams(starter, entry->Command, entry->Params, "Eintrag '" + caption + "'");
    // RunWithParams returns nothing, so a failed start it has reported still closes the launcher
    // or reselects.
    return entry->KeepOpen ? AfterActivation::SelectFirst : AfterActivation::Close;
}

} // namespace tavorin
