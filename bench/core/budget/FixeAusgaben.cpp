// Recognition of recurring debits over 12 accounts × 10,000 bookings: under 200 ms,
// and twice the bookings at most twice the time.
#include <benchmark/benchmark.h>

#include "bench/core/budget/BudgetDaten.h"
#include "core/budget/FixeAusgaben.h"

namespace {

void Erkennen(benchmark::State& state) {
    const auto k = budgetbench::konten(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(FixeAusgaben::erkennen(k, {}, std::nullopt, 2026, 3));
}
BENCHMARK(Erkennen)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
