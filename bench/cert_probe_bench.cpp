// The certificate check's own cost: one connection request, its confirm and a TLS handshake
// with the server named by TAVORIN_BENCH_RDP ("127.0.0.1:port", loopback only), as the
// launcher makes them before every session start. bench/cert_probe.sh starts FreeRDP's shadow
// server on 127.0.0.1 for it.
#include "rdp/TlsProbe.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

void BM_CertificateProbe(benchmark::State& state) {
    const char* server = std::getenv("TAVORIN_BENCH_RDP");
    const std::optional<tavorin::HostPort> host =
        server ? tavorin::SplitHostPort(server) : std::nullopt;
    if (!host || host->name != "127.0.0.1") {
        state.SkipWithError("TAVORIN_BENCH_RDP=127.0.0.1:port names no loopback server");
        return;
    }
    tavorin::TlsProbe probe;
    for (auto _ : state) {
        const std::optional<tavorin::ServerCertificate> c = probe.Fetch(*host);
        if (!c || c->sha256.size() != 95)
            state.SkipWithError("no certificate");
    }
}

} // namespace

BENCHMARK(BM_CertificateProbe)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
