// Reading and writing the settings store when another tool or a copied file left a large key
// beside ours: the time must grow with the size alone.
#include "settings/RegFile.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

using namespace tavorin;

// A store of about `mb` megabytes: our key and its history, then a second key with many
// values of every form (strings, dwords, continued hex data, comments).
std::string Store(int mb) {
    std::string text = "Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin]\n"
                       "\"Standard\"=\"tavorin.ini\"\n\"lastsize\"=dword:00000003\n"
                       "\n[HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin\\RDPHosts]\n"
                       "\"1\"=\"srv01\"\n\n[HKEY_CURRENT_USER\\Software\\Andere]\n";
    const size_t size = static_cast<size_t>(mb) << 20;
    for (int i = 0; text.size() < size; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0:
            text += "\"Text" + n + "\"=\"C:\\\\Programme\\\\Werkzeug " + n + "\\\\bin\"\n";
            break;
        case 1:
            text += "\"Zahl" + n + "\"=dword:" + std::to_string(i % 10) + " ; Notiz\n";
            break;
        case 2:
            text += "\"Bytes" + n +
                    "\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,\\\n"
                    "  11,12,13,14,15,16,17,18\n";
            break;
        default:
            text += "; Kommentar " + n + "\n";
            break;
        }
    }
    return text;
}

// Stores of 1, 8 and 50 MB, five times each, the time fitted to the size.
void BySize(benchmark::internal::Benchmark* b) {
    b->Arg(1)
        ->Arg(8)
        ->Arg(50)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->Complexity(benchmark::oN);
}

void BM_ParseRegFile(benchmark::State& state) {
    const std::string text = Store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The launcher hands the text it read over to the parse; copying it is not reading.
        state.PauseTiming();
        std::string read = text;
        state.ResumeTiming();
        std::optional<RegParse> parsed = ParseRegFile(std::move(read));
        if (!parsed->file)
            state.SkipWithError(parsed->error.c_str());
        benchmark::DoNotOptimize(parsed);
        // Freeing the parsed store is not reading it.
        state.PauseTiming();
        parsed.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseRegFile)->Apply(BySize);

// What the launcher reads at start and before each change: the whole text checked, its own key
// kept, the other tool's key not.
void BM_ParseRegKey(benchmark::State& state) {
    const std::string text = Store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RegKeyParse parsed = ParseRegKey(text, "HKEY_CURRENT_USER\\Software\\Quibex\\Tavorin");
        if (!parsed.ok || !parsed.key)
            state.SkipWithError(parsed.error.c_str());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseRegKey)->Apply(BySize);

void BM_WriteRegFile(benchmark::State& state) {
    const RegFile file = *ParseRegFile(Store(static_cast<int>(state.range(0)))).file;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = WriteRegFile(file);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetComplexityN(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteRegFile)->Apply(BySize);

} // namespace

BENCHMARK_MAIN();
