// The window list and the single-instance check on a display with many top-level windows of
// this process: one rebuild, and the check's own work beside its pause. Needs a display:
// run under tests/xvfb-run.sh (with --wm for the client list of a window manager).
#include "instance/AppInfo.h"
#include "instance/Checkapp.h"
#include "support/XWindows.h"
#include "x11/XcbWindowList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using tavorin::test::XWindows;

// `count` mapped top-level windows with the properties a desktop's application windows carry.
// Under a window manager, returns once it lists all of them.
std::unique_ptr<XWindows> Desktop(int count, tavorin::WindowList& list) {
    auto x = std::make_unique<XWindows>();
    for (int i = 0; i < count; ++i)
        x->Make({.wmName = "Fenster " + std::to_string(i),
                 .netName = "Fenster " + std::to_string(i) + " – Büro",
                 .wmClass = std::string("prog\0Prog\0", 10),
                 .pid = static_cast<uint32_t>(getpid())});
    tavorin::TAppInfo probe(list);
    for (int wait = 0; wait < 500; ++wait) {
        probe.SetActive(true);
        if (probe.AppWindows().Count() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A window manager goes on framing and placing them for a while; measure a settled desktop.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return x;
}

// The check's pause is not its work.
class NoPause : public tavorin::Clock {
public:
    std::uint32_t Tick() override { return 0; }
    Moment Now() override { return {}; }
    void SleepUntil(Moment) override {}
    void ProcessMessages() override {}
};

void BM_RebuildWindowList(benchmark::State& state) {
    tavorin::XcbWindowList list;
    const int count = static_cast<int>(state.range(0));
    const auto desktop = Desktop(count, list);
    tavorin::TAppInfo info(list);
    info.SetUpdateInterval(0);
    for (auto _ : state)
        info.SetActive(true);
    if (info.AppWindows().Count() < count)
        state.SkipWithError("not every window was listed");
    state.counters["listed"] = info.AppWindows().Count();
}

// Creating the check form (one rebuild) and counting (a program file look-up per window).
void BM_CheckBesideThePause(benchmark::State& state) {
    tavorin::XcbWindowList list;
    const int count = static_cast<int>(state.range(0));
    const auto desktop = Desktop(count, list);
    NoPause clock;
    for (auto _ : state) {
        tavorin::Tfappinfo fappinfo(list, clock);
        benchmark::DoNotOptimize(fappinfo.AlreadyRunning());
    }
}

// What the program pays once at start for the list: its own connection and the atoms.
void BM_OpenWindowList(benchmark::State& state) {
    for (auto _ : state)
        tavorin::XcbWindowList list;
}

} // namespace

BENCHMARK(BM_OpenWindowList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_RebuildWindowList)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_CheckBesideThePause)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv); // the component's timer wants an event loop's thread
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
