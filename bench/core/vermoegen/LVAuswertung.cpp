// Thirty contract accounts of 40 years' monthly rows evaluated (target: under 50 ms), and
// one account of 10,000 rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/basis/Werte.h"
#include "core/vermoegen/LVAuswertung.h"

namespace {

// Builds one contract account with jahre * (12 * zeilenProMonat + 1) rows: 40 years with one row a
// month give 520.
Konto vertrag(int nummer, int jahre, int zeilenProMonat) {
    Tabelle t = Konto::neueTabelle();
    // The extra columns go behind the standard ones. The year-end rows fill them, while the
    // contribution rows stop short of them.
    t.kopf.insert(t.kopf.end(), {"Garantierte Auszahlung", "Garantierte Rente", "Garantie gilt zum"});
    double beitrag = 100;
    for (int j = 0; j < jahre; ++j) {
        for (int m = 1; m <= 12; ++m)
            for (int z = 0; z < zeilenProMonat; ++z)
                t.zeilen.push_back({"LV", Werte::datumText(Tag{1986 + j, m, 1 + z % 28}), "", "Beitrag", "",
                                    Werte::euroText(*Dezimal::ausDouble(beitrag)), "EUR", "V",
                                    "V-" + std::to_string(nummer) + " | Beitrag"});
        // The guaranteed payout grows by 1,000 a year, from 10,000 in 1986 to 49,000 in the
        // fortieth year.
        t.zeilen.push_back({"LV", Werte::datumText(Tag{1986 + j, 12, 31}), "", "Wertanpassung", "Brief", "250,00", "EUR",
                            "V", "V-" + std::to_string(nummer), Werte::euroText(Dezimal(10000 + 1000 * j)), "80,00",
                            Werte::datumText(Tag{1987 + j, 1, 1})});
        // Contributions rise by 5 % a year, from 100 to about 670 in the fortieth year.
        beitrag = beitrag * 1.05;
    }
    // Numbers divisible by three get the Riester file name, which makes ten of thirty contracts.
    const std::string name = nummer % 3 == 0 ? "Konto_V_Riester_" : "Konto_V_LV_";
    return Konto::ausTabelle(name + std::to_string(nummer) + ".csv", t);
}

// The trailing underscore is needed because register is a reserved word in C++.
std::vector<VermoegenStand> register_(int anzahl) {
    std::vector<VermoegenStand> r;
    for (int i = 0; i < anzahl; ++i) {
        VermoegenStand s;
        // Must be spelled like the number in the rows of vertrag, so that entry and account carry
        // the same contract.
        s.vertrag = "V-" + std::to_string(i);
        s.datum = Tag{2025, 12, 31};
        s.ende = Tag{2040, 12, 1};
        r.push_back(s);
    }
    return r;
}

void BM_DreissigVertraege(benchmark::State& state) {
    std::vector<Konto> konten;
    for (int i = 0; i < 30; ++i) konten.push_back(vertrag(i, 40, 1));
    const auto reg = register_(30);
    for (auto _ : state) {
        // Like the insurance view, which collects the views and hands the list over.
        std::vector<LVSicht> sichten;
        // Reserving keeps regrowth of the list out of the measured time.
        sichten.reserve(konten.size());
        for (const Konto& k : konten)
            if (auto s = LVAuswertung::auswerten(k, reg, Tag{2026, 6, 15})) sichten.push_back(std::move(*s));
        benchmark::DoNotOptimize(sichten);
    }
}
BENCHMARK(BM_DreissigVertraege)->Unit(benchmark::kMillisecond);

void BM_ZehntausendZeilen(benchmark::State& state) {
    // 40 * (12 * 20 + 1) makes 9,640 rows, built once outside the timed loop.
    const Konto k = vertrag(1, 40, 20);
    for (auto _ : state) {
        auto s = LVAuswertung::auswerten(k, {}, Tag{2026, 6, 15});
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_ZehntausendZeilen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
