// The monthly plan over 12 accounts × 10,000 bookings: under 50 ms.
#include <benchmark/benchmark.h>

#include "bench/core/budget/BudgetDaten.h"
#include "core/budget/Monatsplan.h"

namespace {

// Times building the plan alone: accounts and recurring debits are prepared before the loop, and
// one expected income completes the input.
void Erstellen(benchmark::State& state) {
    const auto k = budgetbench::konten(10000);
    const auto fix = FixeAusgaben::erkennen(k, {}, std::nullopt, 2026, 3);
    const std::vector<Einnahmenregel::Erwartung> einnahmen{{"Gehalt", Dezimal(3000), std::nullopt}};
    const PlanEinstellungen e;
    // Lies in February 2026, the last month in which the generated accounts have bookings.
    const Tag heute{2026, 2, 14};
    for (auto _ : state) benchmark::DoNotOptimize(Monatsplan::erstellen(k, k, fix, einnahmen, e, {}, heute));
}
BENCHMARK(Erstellen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
