/*
 * Bundles the separate fakes into one System, so a test can hand that over and still script and
 * inspect each fake directly.
 */
#pragma once
// The fakes of Fakes.h together, as the window takes them.
#include "System.h"
#include "support/Fakes.h"

namespace tavorin::test {

struct FakeSystem {
    // A client that keeps running then appears in the same window list the program searches.
    FakeSystem() { clients.showIn = &windows; }
    RecordingStarter starter;
    FakeClock clock;
    ScriptedDialogs dialogs;
    MemoryStore store;
    FakeWindowList windows;
    FakeMachine machine;
    FakeUpdateFiles files;
    FakeCertificateProbe certificates;
    MemoryStore trust;
    FakeKeyring keyring;
    FakeClientLauncher clients;
    // Stays last: members are built in declaration order, and this one takes the others.
    System system{starter, clock,        dialogs, store,   windows, machine,
                  files,   certificates, trust,   keyring, clients};
};

} // namespace tavorin::test
