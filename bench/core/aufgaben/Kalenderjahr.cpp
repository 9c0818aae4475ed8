// The month calendar (day map, overdue list, cells) and the task calendar's year (day
// map, marked days, range list) from 10,000 tasks; target under 30 ms each.
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <string>
#include <vector>

#include "core/aufgaben/AufgabenKalender.h"
#include "core/aufgaben/KalenderBereich.h"
#include "core/aufgaben/Terminkalender.h"

namespace {

// Times what two calendar views compute from scratch: a month grid with the entries of its cells,
// and a year with its entries, marked days and appointments. Each benchmark builds its own list
// before the timed loop, so only the calendar calls are measured. The sizes of the results are
// added up and handed to the benchmark library, which keeps the compiler from dropping the work.
const Tag heute{2026, 3, 16};

// Dated tasks lie between 364 days before and 364 days after `heute`: task 365 falls on the day
// itself, task 366 one day later. Multiples of ten stay undated.
std::vector<Aufgabe> aufgaben(std::size_t anzahl) {
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        a.titel = "Aufgabe Nummer " + std::to_string(i);
        // Spread over two years around today, a few long spans, some done, some undated.
        if (i % 10 != 0) a.datum = heute.plusTage(static_cast<std::int64_t>(i % 730) - 365);
        if (i % 50 == 0 && a.datum) a.bis = a.datum->plusTage(static_cast<std::int64_t>(i % 500));
        if (i % 2 == 0) a.uhrzeit = i % 4 == 0 ? "9:30" : "14:15";
        if (i % 9 == 0) a.erledigt = true;
        if (i % 13 == 0) a.jaehrlich = true;
        liste.push_back(std::move(a));
    }
    return liste;
}

void Monatskalender(benchmark::State& state) {
    const auto liste = aufgaben(10000);
    for (auto _ : state) {
        const auto karte = AufgabenKalender::aufgabenNachTag(liste, heute);
        const auto ueber = AufgabenKalender::ueberfaellige(liste, heute);
        const auto raster = AufgabenKalender::monatsraster(heute);
        std::size_t n = 0;
        // The map and the overdue list are computed once and then consulted for every cell, seven
        // to a row; the number of rows comes from the grid.
        for (int z = 0; z < raster.zeilen; ++z)
            for (int c = 0; c < 7; ++c) n += AufgabenKalender::eintraege(karte, ueber, raster.zelle(z, c), heute).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(Monatskalender)->Unit(benchmark::kMillisecond);

void Kalenderjahr(benchmark::State& state) {
    const auto liste = aufgaben(10000);
    IdMenge auswahl;
    // Picks 104 tasks, indices 0 to 9991. As 97 shares no factor with 10, the selection mixes
    // dated and undated tasks.
    for (std::size_t i = 0; i < 10000; i += 97) auswahl.insert(liste[i].id);
    for (auto _ : state) {
        // The list reaches from March 2025 to March 2027, so a good part of it lies outside the
        // year asked for.
        const auto eintraege = Terminkalender::eintraegeNachTag(liste, 2026);
        const auto markiert = Terminkalender::markierteTage(liste, auswahl);
        const auto [von, bis] = KalenderBereich::ganzesJahr().spanne(2026);
        const auto termine = Terminkalender::termineImBereich(liste, von, bis);
        benchmark::DoNotOptimize(eintraege.size() + markiert.size() + termine.size());
    }
}
BENCHMARK(Kalenderjahr)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
