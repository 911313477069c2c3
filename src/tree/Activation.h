#pragma once
// What a click on a tree entry does.
#include "tree/konstanten.h"

#include <string>

namespace tavorin {

// The two ways an entry starts something; the window implements them.
class EntryActions {
public:
    virtual ~EntryActions() = default;
    virtual void LaunchRdpSession(const std::string& params) = 0;
    virtual void RunWithParams(const std::string& file, const std::string& params) = 0;
};

enum class AfterActivation {
    Nothing,     // a folder, or no selection: nothing was started
    Close,       // the launcher closes
    SelectFirst, // keep-open entry: the launcher stays and selects the first node
};

// "?TSC" in any letter case (ASCII only), nothing else: no blanks, no other spelling.
bool IsRdpCommand(const std::string& command);

// Starts the entry (null for a folder or no selection) and says what the launcher does next.
// An error of the start propagates; the caller then neither closes nor reselects.
AfterActivation ActivateEntry(const Tdaten* entry, EntryActions& actions);

} // namespace tavorin
