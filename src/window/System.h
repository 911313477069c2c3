#pragma once
// The set of system interfaces handed to the window: `main` builds the real ones, tests hand in
// the fakes of tests/support/Fakes.h.
#include "instance/WindowList.h"
#include "rdp/ClientLogon.h"
#include "tools/System.h"

namespace tavorin {

// The references outlive the window.
struct System {
    ProgramStarter& starter;
    Clock& clock;
    UserDialogs& dialogs;
    SettingsStore& store;
    WindowList& windows;
    // Remote desktop sessions: the server's certificate, the trusted ones, the keyring, the
    // client's start.
    CertificateProbe& certificates;
    SettingsStore& trust;
    Keyring& keyring;
    ClientLauncher& clients;
};

} // namespace tavorin
