// Targets: the year table of a meter over ten years of daily readings under 20 ms;
// the EV and PV months over a year of 15-minute readings of four meters and 3,000
// charges under 50 ms.
#include <benchmark/benchmark.h>

#include "core/haushalt/EVAuswertung.h"
#include "core/haushalt/NebenkostenAuswertung.h"

namespace {

// Times two evaluations of meter readings, each on a data set built once before its loop. The
// first has one meter read daily for ten years, the second four meters read every quarter of an
// hour for a year, plus charges of two cars. Both set the current time to a fixed value, so
// results don't move with the clock.
NebenkostenAuswertung zehnJahreTaeglich() {
    NebenkostenAuswertung a;
    a.punkte = {{1, "Strom", "kWh", 1}};
    Zeitpunkt start = *Kalender{}.datum(2016, 1, 1, 7, 30);
    // Ten years from 2016 have 3,653 days, three of them leap days, so the last reading falls on
    // 31 December 2025.
    for (std::int64_t t = 0; t < 3653; ++t)
        a.ablesungen.push_back({t, start + std::chrono::days(t), {{1, 10000.0 + 9.5 * static_cast<double>(t)}}});
    a.jetzt = *Kalender{}.datum(2026, 3, 1);
    return a;
}

void BM_Jahresuebersicht(benchmark::State& state) {
    const NebenkostenAuswertung a = zehnJahreTaeglich();
    for (auto _ : state) benchmark::DoNotOptimize(a.jahresuebersicht(a.punkte[0]));
}
BENCHMARK(BM_Jahresuebersicht)->Unit(benchmark::kMillisecond);

NebenkostenAuswertung einJahrViertelstuendlich() {
    NebenkostenAuswertung a;
    a.punkte = {{2, "Strom", "kWh", 1}, {3, "Netzbezug", "kWh", 1}, {4, "PV-Anlage", "kWh", 1}, {5, "Wasser", "m³", 3}};
    Zeitpunkt start = *Kalender{}.datum(2025, 1, 1);
    // 2025 is no leap year: 365 days of 96 quarter hours make 35,040 readings.
    const std::int64_t n = 365 * 96;
    for (std::int64_t i = 0; i < n; ++i) {
        double x = static_cast<double>(i);
        a.ablesungen.push_back({i, start + std::chrono::minutes(15 * i),
                                {{2, 0.12 * x}, {3, 0.08 * x}, {4, 0.07 * x}, {5, 0.001 * x}}});
    }
    a.ev.autos = {{"i3", "BMW i3", 42, false}, {"ioniq", "Ioniq 6", 77, false}};
    // The last charge starts 2,999 × 175 = 524,825 minutes after New Year, still within the year's
    // 525,600. The ids alternate between the two cars entered above.
    for (std::int64_t i = 0; i < 3000; ++i)
        a.ev.ladungen.push_back({i % 2 ? "i3" : "ioniq", start + std::chrono::minutes(175 * i), 20 + i % 50, ""});
    a.jetzt = *Kalender{}.datum(2025, 12, 31, 12);
    return a;
}

void BM_EVAuswertung(benchmark::State& state) {
    const NebenkostenAuswertung a = einJahrViertelstuendlich();
    const EVAnnahme annahme{{}, 2025, 1};
    for (auto _ : state) benchmark::DoNotOptimize(EVAuswertung::berechnen(a, annahme));
}
BENCHMARK(BM_EVAuswertung)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
