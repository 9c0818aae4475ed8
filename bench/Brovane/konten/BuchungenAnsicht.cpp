// The bookings table over one account of 100,000 bookings (targets: rows and model under 100 ms,
// sorting by "Betrag" under 100 ms, one search keystroke under 16 ms, a page scrolled and painted
// offscreen under 16 ms) and the import preview of a 5,000-row export into it (under 100 ms).
// The keystroke is measured typed on and taken back; the first key after a load also folds the
// searched texts of every booking and is measured apart.
#include <benchmark/benchmark.h>

#include "bench/QtBenchHilfe.h"
#include "bench/BenchHilfe.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Brovane/konten/BuchungenTabelle.h"
#include "Brovane/konten/KontoZeilen.h"
#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/Export.h"
#include "core/konten/Import.h"
#include "plattform/Speicher.h"

namespace {

QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

// Three bookings a day backwards from the end of 2023.
const Konto& grossesKonto() {
    static const Konto k = [] {
        Tabelle t = Konto::neueTabelle();
        const std::size_t n = 100000;
        t.zeilen.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Tag tag = Tag::ausTageszahl(19722 - static_cast<std::int64_t>(i / 3));
            char betrag[32];
            std::snprintf(betrag, sizeof betrag, "-%zu,%02zu €", (i * 37) % 900, i % 100);
            t.zeilen.push_back({"Bank", Werte::datumText(tag), Werte::datumText(tag), "Lastschrift",
                                "Einkauf Nummer " + std::to_string(i) + " bei Laden " + std::to_string(i % 300), betrag,
                                "EUR", "Laden " + std::to_string(i % 50), "R" + std::to_string(i)});
        }
        return Konto::ausTabelle("Konto_Bank_Giro_Gross.csv", std::move(t));
    }();
    return k;
}

// The account view's path after a load: from the account as the accounts model hands it over
// (its copy is that model's work and not timed) to the rows and the model, newest first.
void BM_ZeilenUndModell(benchmark::State& state) {
    anwendung();
    BuchungenTabelle tabelle;
    for (auto _ : state) {
        state.PauseTiming();
        Konto k = grossesKonto();
        state.ResumeTiming();
        auto zeilen = std::make_shared<KontoZeilen>(std::move(k));
        tabelle.setzen(zeilen, zeilen->treffer(""), true, {});
    }
}
BENCHMARK(BM_ZeilenUndModell)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NachBetragSortieren(benchmark::State& state) {
    anwendung();
    BuchungenTabelle tabelle;
    auto zeilen = std::make_shared<KontoZeilen>(grossesKonto());
    tabelle.setzen(zeilen, zeilen->treffer(""), true, {});
    bool auf = true;
    for (auto _ : state) {
        tabelle.sortieren(BuchungenModell::betrag, auf ? Qt::AscendingOrder : Qt::DescendingOrder);
        auf = !auf;
    }
}
BENCHMARK(BM_NachBetragSortieren)->Unit(benchmark::kMillisecond)->Iterations(5);

// One search step: `von` shown, then `nach`.
void suchSchritt(benchmark::State& state, const char* von, const char* nach) {
    anwendung();
    BuchungenTabelle tabelle;
    auto zeilen = std::make_shared<KontoZeilen>(grossesKonto());
    tabelle.setzen(zeilen, zeilen->treffer(""), true, {});
    for (auto _ : state) {
        state.PauseTiming();
        tabelle.setzen(zeilen, zeilen->treffer(von), false, {});
        state.ResumeTiming();
        tabelle.setzen(zeilen, zeilen->treffer(nach), false, {});
    }
}

// One key typed on: only the last hits are looked through.
void BM_SuchTaste(benchmark::State& state) { suchSchritt(state, "Nummer 471", "Nummer 4711"); }
BENCHMARK(BM_SuchTaste)->Unit(benchmark::kMillisecond)->Iterations(10);

// One key taken back: searched through all bookings.
void BM_SuchTasteZurueck(benchmark::State& state) { suchSchritt(state, "Nummer 4711", "Nummer 471"); }
BENCHMARK(BM_SuchTasteZurueck)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first key after a load, from all rows shown: folds the searched cells of every booking.
void BM_ErsteSuchTaste(benchmark::State& state) {
    anwendung();
    BuchungenTabelle tabelle;
    for (auto _ : state) {
        state.PauseTiming();
        auto zeilen = std::make_shared<KontoZeilen>(grossesKonto());
        tabelle.setzen(zeilen, zeilen->treffer(""), true, {});
        state.ResumeTiming();
        tabelle.setzen(zeilen, zeilen->treffer("Nummer 4711"), false, {});
    }
}
BENCHMARK(BM_ErsteSuchTaste)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SeiteMalen(benchmark::State& state) {
    anwendung();
    BuchungenTabelle tabelle;
    tabelle.resize(1000, 700);
    auto zeilen = std::make_shared<KontoZeilen>(grossesKonto());
    tabelle.setzen(zeilen, zeilen->treffer(""), true, {});
    tabelle.show();
    QApplication::processEvents();
    QImage bild(tabelle.size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* leiste = tabelle.ansicht()->verticalScrollBar();
    int wert = 0;
    for (auto _ : state) {
        wert = (wert + leiste->pageStep()) % std::max(1, leiste->maximum());
        leiste->setValue(wert);
        tabelle.render(&bild);
    }
}
BENCHMARK(BM_SeiteMalen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Vorschau(benchmark::State& state) {
    const Konto& k = grossesKonto();
    std::string csv = "Datum;Text;Gegenpartei;Betrag\r\n";
    for (int i = 0; i < 5000; ++i) {
        const Tag tag = Tag::ausTageszahl(19722 - i / 3 + 300);
        csv += tag.description() + ";Neu " + std::to_string(i) + ";Laden;-" + std::to_string(i % 500) + ",50\r\n";
    }
    const Export e = Export::lesen("Umsaetze.csv", csv);
    for (auto _ : state) benchmark::DoNotOptimize(Import::planen(e, &k));
}
BENCHMARK(BM_Vorschau)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Measured with the heap as the program sets it up (huge pages, freed memory kept): a plan
// copies the account's rows, and with the system's default heap most of that time is page faults.
BROVANE_BENCHMARK_MAIN_MIT_PROGRAMMHALDE()
