// The budget analysis over 12 accounts × 10,000 bookings: end to end under 300 ms;
// the steps run on every choice of the user, with 300 expense items, under 5 ms.
#include <benchmark/benchmark.h>

#include "bench/core/budget/BudgetDaten.h"
#include "core/budget/Budget.h"

namespace {

// Times the budget analysis in two cuts. One runs the whole chain in each iteration, from period,
// income, recurring debits and savings to the final result. The other prepares its debits, own
// items and income once and repeats only the three steps from income lines to result. Both pass
// this fixed day, so the figures don't depend on the clock.
const Tag heute{2026, 3, 14};

void AnalyseGanz(benchmark::State& state) {
    // Built before the loop, so that generating 120,000 bookings stays out of the measured time.
    const auto k = budgetbench::konten(10000);
    const BudgetEinstellungen e;
    for (auto _ : state) {
        const auto z = BudgetZeitraum::init(e.monate, 2026, 3);
        const auto einnahmen = Budget::einnahmen(k, k, {}, {}, z.monate, z.von, z.bis, 2026, 3);
        const auto fix = FixeAusgaben::erkennen(k, {}, std::nullopt, 2026, 3);
        const auto sparen = Budget::einkommenAusKonten(k, z.monate, z.von, z.bis);
        const auto zeilen = Budget::einnahmeZeilen(einnahmen, e);
        const auto ausgaben = Budget::ausgaben(fix, {}, sparen, e, z, heute);
        benchmark::DoNotOptimize(Budget::ergebnis(Budget::einkommen(zeilen, e), ausgaben));
    }
}
BENCHMARK(AnalyseGanz)->Unit(benchmark::kMillisecond);

void AnalyseSchritte(benchmark::State& state) {
    const auto z = BudgetZeitraum::init(12, 2026, 3);
    FixeAusgaben fix;
    std::vector<BudgetPosten> posten;
    std::vector<BudgetEinnahme> einnahmen;
    BudgetEinstellungen e;
    // Mixes the cases by index. For i = 30 this gives a yearly "Empfaenger 30 Netflix" of 40, an
    // override with its flag false, an own item of 30 and an income of 130. In all there are 300
    // debits, 30 overrides, 10 own items and 20 incomes.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "Empfaenger " + std::to_string(i) + (i % 3 ? " Versicherung" : " Netflix");
        fix.posten.push_back({name, i % 2 ? Rhythmus::monatlich : Rhythmus::jaehrlich, Dezimal(10 + i), "Bank Giro",
                              z.bis, "Abos und Streaming", false});
        // The key is the same string as the name of the debit just added.
        if (i % 10 == 0) e.zuordnung[name] = {BudgetKategorie::wohnen, std::nullopt, i % 20 == 0};
        if (i % 30 == 0)
            posten.push_back({"Eigener " + std::to_string(i), Dezimal(i), Rhythmus::monatlich, BudgetGruppe::wants,
                              std::nullopt, std::nullopt, "", true, "stichwort" + std::to_string(i)});
        if (i % 15 == 0) einnahmen.push_back({"Einnahme " + std::to_string(i), Dezimal(100 + i), 12, true});
    }
    for (auto _ : state) {
        const auto zeilen = Budget::einnahmeZeilen(einnahmen, e);
        const auto ausgaben = Budget::ausgaben(fix, posten, Dezimal(250), e, z, heute);
        benchmark::DoNotOptimize(Budget::ergebnis(Budget::einkommen(zeilen, e), ausgaben));
    }
}
BENCHMARK(AnalyseSchritte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
