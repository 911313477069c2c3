/*
 * Picks the remote desktop or the ordinary start for an entry, then derives the launcher's next
 * step from KeepOpen, which is read only once the start has returned.
 */
#include "tree/Activation.h"

#include "tree/TextDecode.h"

namespace tavorin {

bool IsRdpCommand(const std::string& command) {
    return EqualFoldingAscii(command, "?tsc");
}

AfterActivation ActivateEntry(const Tdaten* entry, EntryActions& actions) {
    if (!entry)
        return AfterActivation::Nothing;
    if (IsRdpCommand(entry->Command))
        actions.LaunchRdpSession(entry->Params);
    else
        actions.RunWithParams(entry->Command, entry->Params);
    return entry->KeepOpen ? AfterActivation::SelectFirst : AfterActivation::Close;
}

} // namespace tavorin
