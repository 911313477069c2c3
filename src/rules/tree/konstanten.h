#pragma once
#include <string>

namespace tavorin {

// What a tree entry starts when it is activated.
struct Tdaten {
    std::string Command; // program, document, folder or URL; "?TSC" for a remote desktop session
    std::string Params;  // parameter string, always in plain form
    bool KeepOpen = false;
    bool operator==(const Tdaten&) const = default;
};

} // namespace tavorin
