// A 30-year monthly annuity schedule (target: under 1 ms) and the evaluation of a loan account.
#include <benchmark/benchmark.h>

#include "core/basis/Werte.h"
#include "core/vermoegen/KreditAuswertung.h"

namespace {

void BM_Tilgungsplan30Jahre(benchmark::State& state) {
    const Dezimal schuld(200000);
    const Dezimal rate = *Dezimal::lesen("843.21");
    for (auto _ : state) {
        auto plan = KreditAuswertung::tilgungsplan(schuld, rate, 0.03, 2026, 1, 600);
        benchmark::DoNotOptimize(plan);
        state.counters["monate"] = static_cast<double>(plan.size());
    }
}
BENCHMARK(BM_Tilgungsplan30Jahre)->Unit(benchmark::kMicrosecond);

void BM_KreditKonto(benchmark::State& state) {
    // Ten years of monthly payments and interest rows, then 20 more years to schedule.
    Tabelle t = Konto::neueTabelle();
    t.zeilen.push_back({"Kredit", "01.01.2016", "", "Auszahlung", "", "-200.000,00"});
    for (int m = 0; m < 120; ++m) {
        const Tag tag{2016 + m / 12, m % 12 + 1, 15};
        t.zeilen.push_back({"Kredit", Werte::datumText(tag), "", "Zahlung", "", "843,21"});
        t.zeilen.push_back({"Kredit", Werte::datumText(tag), "", "Zinsen", "Sollzins 3,00 %", "-400,00"});
    }
    const Konto k = Konto::ausTabelle("Konto_Bank_Baudarlehen_Haus.csv", t);
    for (auto _ : state) {
        auto s = KreditAuswertung::auswerten(k, Tag{2026, 1, 20});
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_KreditKonto)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
