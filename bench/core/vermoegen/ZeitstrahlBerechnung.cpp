// Target: the projection over 40 years with 500 entries (50 of them monthly), 5 loans,
// 10 contracts and a depot state under 20 ms. Doubling the years or the entries should
// roughly double the time, not multiply it.
//
// BM_Projektion drops each result at once; BM_ProjektionErsetzt replaces the previous result,
// as the timeline view does. With the system's default heap the ~7 MB of lines (40 years) of a
// dropped result go back to the system and are faulted in afresh by the next run, which on a
// virtual machine can cost more than the projection itself; the program's heap keeps them.
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <string>
#include <vector>

#include "core/vermoegen/Zeitstrahl.h"
#include "plattform/Speicher.h"

namespace {

struct Eingaben {
    std::vector<ZeitstrahlEintrag> eintraege;
    std::vector<ZeitstrahlKredit> kredite;
    std::vector<ZeitstrahlVertrag> vertraege;
    ZeitstrahlEinstellungen einstellungen;
    ZeitstrahlDepotStand depot{Dezimal(120), Dezimal(40), Dezimal(30), *Dezimal::lesen("231.4"), true, Tag{2026, 12, 31}};
};

Eingaben eingaben(std::int64_t jahre, int eintraege) {
    Eingaben e;
    e.einstellungen.startJahr = 2025;
    e.einstellungen.horizont = 2025 + jahre - 1;
    const auto& spalten = ZeitstrahlSpalte::allCases();
    for (int i = 0; i < eintraege; ++i) {
        const bool monatlich = i % 10 == 0;
        const bool jaehrlich = !monatlich && i % 3 == 0;
        const Tag datum{2025 + i % 30, 1 + i % 12, 1 + i % 28};
        ZeitstrahlEintrag eintrag("E" + std::to_string(i), spalten[static_cast<std::size_t>(i) % spalten.size()],
                                  "Eintrag " + std::to_string(i), Dezimal(100 + i), datum, jaehrlich, monatlich);
        if (i % 7 == 0) eintrag.erledigt[eintrag.schluessel(2027, 3)] = Dezimal(5);
        e.eintraege.push_back(std::move(eintrag));
    }
    for (int i = 0; i < 5; ++i) {
        ZeitstrahlKredit k{"Kredit " + std::to_string(i), Tag{2030 + 3 * i, 6, 30}, Dezimal(50000 + 1000 * i), {}};
        for (std::int64_t j = 2025; j <= 2030 + 3 * i; ++j) k.restProJahr[j] = Dezimal(80000 - 1000 * (j - 2025));
        e.kredite.push_back(std::move(k));
    }
    for (int i = 0; i < 10; ++i) {
        const bool einmalig = i % 2 == 0;
        e.vertraege.push_back({"Vertrag " + std::to_string(i), Tag{2030 + i, 1 + i, 15},
                               einmalig ? std::optional(Dezimal(30000)) : std::nullopt,
                               einmalig ? std::nullopt : std::optional(Dezimal(800)),
                               einmalig ? Auszahlungsart::einmalig : Auszahlungsart::rente,
                               i % 3 == 0 ? Steuerart::steuerpflichtig : Steuerart::frei});
    }
    return e;
}

void BM_Projektion(benchmark::State& state) {
    const Eingaben e = eingaben(state.range(0), static_cast<int>(state.range(1)));
    const Tag heute{2027, 5, 15};
    for (auto _ : state)
        benchmark::DoNotOptimize(Zeitstrahl::berechnen(heute, Dezimal(10000), e.eintraege, e.einstellungen, e.kredite,
                                                       e.vertraege, {}, e.depot));
}
BENCHMARK(BM_Projektion)->Args({40, 500})->Args({80, 500})->Args({40, 1000})->Unit(benchmark::kMillisecond);

void BM_ProjektionErsetzt(benchmark::State& state) {
    const Eingaben e = eingaben(state.range(0), static_cast<int>(state.range(1)));
    const Tag heute{2027, 5, 15};
    std::vector<ZeitstrahlJahr> angezeigt;
    for (auto _ : state) {
        angezeigt = Zeitstrahl::berechnen(heute, Dezimal(10000), e.eintraege, e.einstellungen, e.kredite, e.vertraege,
                                          {}, e.depot);
        benchmark::DoNotOptimize(angezeigt.data());
    }
    std::size_t zeilen = 0;
    for (const auto& jahr : angezeigt) zeilen += jahr.details.size();
    state.counters["Zeilen"] = static_cast<double>(zeilen);
}
BENCHMARK(BM_ProjektionErsetzt)->Args({40, 500})->Args({80, 500})->Args({40, 1000})->Unit(benchmark::kMillisecond);

}  // namespace

// Measured with the heap as the program sets it up: it keeps freed memory for the next
// result instead of handing it back and faulting it in again page by page.
BROVANE_BENCHMARK_MAIN_MIT_PROGRAMMHALDE()
