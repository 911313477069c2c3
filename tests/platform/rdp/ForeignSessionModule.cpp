// Shared objects in the session module's place that are not the module of this build: one
// without its entry (FOREIGN_NO_ENTRY), one of another version.
#include "rdp/SessionModule.h"

#ifdef FOREIGN_NO_ENTRY
extern "C" __attribute__((visibility("default"))) int tavorin_something_else() {
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) const tavorin::SessionModuleEntry*
tavorin_session_module() {
    static const tavorin::SessionModuleEntry entry{"1.9.0.7", nullptr, nullptr};
    return &entry;
}
#endif
