// One level of 10,000 entries listed and sorted: under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/dokumente/Ordnerbaum.h"

namespace {

// Times listing one real directory. The entries are created in a fresh temporary directory before
// the loop and removed after it, so neither counts.
void eintraege(benchmark::State& state) {
    std::string muster = (std::filesystem::temp_directory_path() / "brovane-bench-XXXXXX").string();
    // mkdtemp writes the final name into the string itself, so the path may be taken from it only
    // afterwards.
    if (!::mkdtemp(muster.data())) {
        state.SkipWithError("kein Ordner");
        return;
    }
    const std::filesystem::path ordner = muster;
    for (int i = 0; i < 10000; ++i) {
        // Gives 1,000 directories and 9,000 empty files.
        if (i % 10 == 0)
            std::filesystem::create_directory(ordner / ("Ordner " + std::to_string(i)));
        else
            std::ofstream(ordner / ((i % 3 ? "Notiz " : "\u00dcbersicht ") + std::to_string(i) + ".md"));
    }
    for (auto _ : state) {
        auto e = Ordnerbaum::eintraege(ordner, {});
        benchmark::DoNotOptimize(e);
    }
    std::filesystem::remove_all(ordner);
}
BENCHMARK(eintraege)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
