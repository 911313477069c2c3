// Quick connect: from Enter in the host box to the client's start. The option string is built
// and parsed, the size chosen, the connection file written, synced and renamed into place, and
// a stand-in client spawned by the real starter; the window closes as after every connect.
#include "Application.h"
#include "TFMain.h"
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

// Counts the starts on the way to the real starter, or instead of it.
class CountingStarter : public tavorin::ProgramStarter {
public:
    explicit CountingStarter(bool spawn) : spawn(spawn) {}
    bool Start(const tavorin::StartPlan& plan) override {
        ++starts;
        return !spawn || real.Start(plan);
    }
    void NotStarted(const std::string&) override {}
    struct Silent : tavorin::Notifier {
        bool Notify(const std::string&, const std::string&) override { return false; }
    } silent;
    bool spawn;
    tavorin::ProcessStarter real{silent};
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

    CountingStarter starter(state.range(0) != 0);
    tavorin::test::FakeClock clock;
    tavorin::test::ScriptedDialogs dialogs;
    tavorin::test::MemoryStore store;
    tavorin::test::FakeWindowList windows;
    tavorin::System system{starter, clock, dialogs, store, windows};
    tavorin::TFMain window(system, {}, root + "/programm/");
    window.rdphost->setEditText(QStringLiteral("srv01.example.test"));

    for (auto _ : state) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(window.rdphost, &enter);
    }
    if (starter.starts != static_cast<int>(state.iterations()) || !dialogs.shown.empty())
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
