#pragma once
// The set of system interfaces handed to the window: `main` builds the real ones, tests hand in
// the fakes of tests/support/FakeSystem.h.
#include "instance/WindowList.h"
#include "rdp/ClientLogon.h"
#include "tools/System.h"
#include "update/Update.h"

namespace tavorin {

// The references outlive the window.
struct System {
    ProgramStarter& starter;
    Clock& clock;
    UserDialogs& dialogs;
    SettingsStore& store;
    WindowList& windows;
    Machine& machine;
    UpdateFiles& files; // the update commands' file access
    // Remote desktop sessions: the server's certificate, the trusted ones, the keyring, the
    // client's start.
    CertificateProbe& certificates;
    SettingsStore& trust;
    Keyring& keyring;
    ClientLauncher& clients;
};

} // namespace tavorin
