// Income recognition and the update of an empty income table over 12 accounts ×
// 10,000 bookings: under 200 ms, and twice the bookings at most twice the time.
#include <benchmark/benchmark.h>

#include "bench/core/budget/BudgetDaten.h"
#include "core/budget/Einnahmenregel.h"

namespace {

void PostenUndAktualisieren(benchmark::State& state) {
    const auto k = budgetbench::konten(static_cast<std::size_t>(state.range(0)));
    Tabelle leer;
    leer.kopf = {"Datum", "Art", "Einnahmen"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Einnahmenregel::posten(k, k, {}, 2026, 3, false, {}));
        benchmark::DoNotOptimize(Einnahmenregel::tabelleAktualisieren(leer, k, k, {}, 2026, 3));
    }
}
BENCHMARK(PostenUndAktualisieren)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
