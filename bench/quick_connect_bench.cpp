// Quick connect: from Enter in the host box to the client's start, the logon dialog answered
// with OK at once and the server's certificate already known, so what is timed is the hand-over
// beside the network: the option string built and parsed, the size chosen, the connection file
// written, synced and renamed into place, and a stand-in client spawned with the password on
// its standard input; the window closes as after every connect.
#include "Application.h"
#include "TFMain.h"
#include "rdp/ClientLogon.h"
#include "rdp/ClientProcess.h"
#include "support/Fakes.h"
#include "tools/LinuxSystem.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// Counts the client starts on the way to the real launcher, or instead of it.
class CountingClients : public tavorin::ClientLauncher {
public:
    CountingClients(bool spawn, std::string log) : spawn(spawn), real(std::move(log)) {}
    std::unique_ptr<tavorin::ClientProcess> Start(const tavorin::StartPlan& plan,
                                                  tavorin::Secret input) override {
        ++starts;
        if (spawn)
            return real.Start(plan, std::move(input));
        return fake.Start(plan, std::move(input));
    }
    bool spawn;
    tavorin::SpawnedClients real;
    tavorin::test::FakeClientLauncher fake;
    int starts = 0;
};

// state.range(0): 1 spawns the stand-in client, 0 stops short of the spawn, which tells the
// launcher's own part from the system's.
void BM_QuickConnect(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    std::filesystem::create_directories(root + "/bin");
    // A desktop session's runtime directory is a tmpfs (/run/user/<uid>); so is /dev/shm.
    // TAVORIN_BENCH_RUNTIME names another place, e.g. a disk, to see what the sync costs there.
    const char* runtimeOverride = std::getenv("TAVORIN_BENCH_RUNTIME");
    QTemporaryDir runtime(
        QString::fromLocal8Bit(
            runtimeOverride ? runtimeOverride
                            : (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp")) +
        QStringLiteral("/tavorin-bench-XXXXXX"));
    std::filesystem::create_directories(root + "/programm/daten");
    std::ofstream(root + "/bin/xfreerdp") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(root + "/bin/xfreerdp", std::filesystem::perms::owner_all);
    std::ofstream(root + "/programm/daten/tavorin.ini") << "[Config]\nTSsize=3\ntsbox=1\n";
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    setenv("PATH", (root + "/bin:" + std::getenv("PATH")).c_str(), 1);

    CountingClients clients(state.range(0) != 0, runtime.path().toStdString() + "/xfreerdp.log");
    tavorin::test::RecordingStarter starter;
    tavorin::test::FakeClock clock;
    tavorin::test::ScriptedDialogs dialogs;
    tavorin::test::MemoryStore store;
    tavorin::test::FakeWindowList windows;
    tavorin::test::FakeMachine machine;
    machine.clientDir = root + "/bin";
    tavorin::test::FakeUpdateFiles files;
    tavorin::test::FakeCertificateProbe certificates;
    tavorin::test::MemoryStore trust;
    trust.text = tavorin::WithTrustedFingerprint(std::nullopt, "srv01.example.test:3389",
                                                 certificates.certificate->sha256);
    tavorin::test::FakeKeyring keyring;
    keyring.available = false;
    tavorin::System system{starter, clock,        dialogs, store,   windows, machine,
                           files,   certificates, trust,   keyring, clients};
    tavorin::TFMain window(system, {}, root + "/programm/");
    window.rdphost->setEditText(QStringLiteral("srv01.example.test"));

    for (auto _ : state) {
        state.PauseTiming();
        dialogs.answers.push_back({.ok = true, .value = "anna", .password = "Geheim-42!"});
        state.ResumeTiming();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(window.rdphost, &enter);
    }
    if (clients.starts != static_cast<int>(state.iterations()) ||
        dialogs.shown.size() != static_cast<size_t>(state.iterations()))
        state.SkipWithError("not every Enter started the client");
    // The close's end request is no concern here.
    QCoreApplication::removePostedEvents(nullptr);
}

} // namespace

BENCHMARK(BM_QuickConnect)
    ->ArgName("spawn")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tavorin::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
