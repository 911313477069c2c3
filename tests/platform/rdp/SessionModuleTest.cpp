// The stand-ins of the certificate probe and the keyring, loading the module as the program
// does: the module this build made, and what may lie in its place instead.
#include "rdp/SessionModule.h"

#include "support/FreePort.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tools/Error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <memory>

namespace tavorin {
namespace {

std::string Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// The real probe and keyring run inside the module: an error raised there is caught here as
// ours, and a keyring without a session bus says so.
TEST(SessionModule, TheBuiltModuleIsLoadedAtTheFirstCall) {
    // The fetch waits in an event loop, as in the program, which has its application.
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    SessionModule module(TAVORIN_SESSION_MODULE);
    ModuleProbe probe(module);
    ModuleKeyring keyring(module);
    const std::uint16_t port = test::FreeLoopbackPort();
    EXPECT_EQ(Raised([&] {
                  probe.Fetch({"127.0.0.1", port});
              }),
              "Der Rechner '127.0.0.1' (Port " + std::to_string(port) +
                  ") ist nicht erreichbar: die Verbindung wurde abgelehnt");

    test::TempDir runtime;
    const test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const test::ScopedEnv noRuntimeBus("XDG_RUNTIME_DIR", runtime.path());
    std::string why;
    EXPECT_FALSE(keyring.Available(why));
    EXPECT_EQ(why, "Kein Schlüsselbund (Secret Service) in dieser Sitzung: das Kennwort kann "
                   "nicht gespeichert werden.");
}

// Whatever lies in the module's place instead, every call that needs it tells why in German,
// and the program goes on.
TEST(SessionModule, AMissingOrForeignModuleIsToldAtEveryCall) {
    test::TempDir dir;
    const std::string module = "Das Modul für Remotedesktop-Sitzungen '";
    const std::string reinstall = ". Bitte Tavorin neu installieren.";
    // The first kilobytes of the real one, as a copy cut short leaves them: loaded, it would
    // end the program.
    const std::string cut = dir.Write("kurz/tavorin-session.so",
                                      test::TempDir::Read(TAVORIN_SESSION_MODULE).substr(0, 4096));
    const std::string garbage = dir.Write("text/tavorin-session.so", "kein Programmcode\n");
    const std::string missing = dir / "fehlt/tavorin-session.so";
    const std::string noEntry = TAVORIN_FOREIGN_MODULE_NO_ENTRY;
    const std::string otherVersion = TAVORIN_FOREIGN_MODULE_OTHER_VERSION;
    const struct {
        std::string path;
        std::string problem;
        bool withLoaderText; // the system loader's own words in parentheses before the end
    } cases[] = {
        {missing, module + missing + "' fehlt" + reinstall, false},
        {cut, module + cut + "' ist unvollständig" + reinstall, false},
        {garbage, module + garbage + "' lässt sich nicht laden" + reinstall, true},
        {noEntry, module + noEntry + "' ist kein Modul von Tavorin" + reinstall, false},
        {otherVersion,
         module + otherVersion + "' gehört zu Version 1.9.0.7, das Programm ist Version " +
             TAVORIN_VERSION + reinstall,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SessionModule session(c.path);
        ModuleProbe probe(session);
        ModuleKeyring keyring(session);
        std::string why;
        EXPECT_FALSE(keyring.Available(why));
        std::string told = why;
        if (c.withLoaderText) {
            const size_t open = told.find(" (");
            const size_t close = told.rfind(')');
            ASSERT_TRUE(open != std::string::npos && close != std::string::npos && close > open + 2)
                << told;
            told.erase(open, close + 1 - open);
        }
        EXPECT_EQ(told, c.problem);
        EXPECT_EQ(Raised([&] { probe.Fetch({"127.0.0.1", 3389}); }), why);
        EXPECT_EQ(Raised([&] { keyring.RemoveAll(); }), why);
    }
}

} // namespace
} // namespace tavorin
