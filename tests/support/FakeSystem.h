#pragma once
// The fakes of Fakes.h together, as the window takes them.
#include "System.h"
#include "support/Fakes.h"

namespace tavorin::test {

struct FakeSystem {
    RecordingStarter starter;
    FakeClock clock;
    ScriptedDialogs dialogs;
    MemoryStore store;
    FakeWindowList windows;
    FakeMachine machine;
    FakeUpdateFiles files;
    System system{starter, clock, dialogs, store, windows, machine, files};
};

} // namespace tavorin::test
