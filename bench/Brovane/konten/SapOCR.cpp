// Text recognition of a company-pension screenshot of 2880 × 1800 pixels (a 1440 × 900 page at
// twice the density), from the PNG's bytes to the accepted readings; targets under 60 s and a
// peak resident size under 1.5 GB (reported as the counter "PeakMB").
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sys/resource.h>

#include "Brovane/konten/SapOCR.h"
#include "core/konten/SapBetriebsrente.h"
#include "tests/hilfe/SapSeite.h"

namespace {

void SapScreenshotLesen(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
    const std::string png = testhilfe::bildBytes(testhilfe::sapSeite(2), "PNG");
    std::size_t zeitraeume = 0;
    for (auto _ : state) {
        const auto lesungen = SapOCR::tabelleLesen(png);
        zeitraeume = SapBetriebsrente::zeitraeume(lesungen).size();
        benchmark::DoNotOptimize(zeitraeume);
    }
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    state.counters["PeakMB"] = static_cast<double>(r.ru_maxrss) / 1024.0;
    state.counters["Zeitraeume"] = static_cast<double>(zeitraeume);
}

}  // namespace

BENCHMARK(SapScreenshotLesen)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
