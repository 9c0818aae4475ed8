// The bookings table over one account of 100,000 bookings (targets: rows and model under 100 ms,
// sorting by "Betrag" under 100 ms, one search keystroke under 16 ms, a page scrolled and painted
// offscreen under 16 ms) and the import preview of a 5,000-row export into it (under 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Brovane/konten/BuchungenTabelle.h"
#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/Export.h"
#include "core/konten/Import.h"

namespace {

QApplication& anwendung() {
    static int argc = 1;
    static char name[] = "bench-buchungen";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QStandardPaths::setTestModeEnabled(true);
        return new QApplication(argc, argv);
    }();
    return *app;
}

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

void BM_ZeilenUndModell(benchmark::State& state) {
    anwendung();
    const Konto& k = grossesKonto();
    BuchungenTabelle tabelle;
    for (auto _ : state) tabelle.setzen(BuchungZeilen::ausKonto(k, ""), false, true, {});
}
BENCHMARK(BM_ZeilenUndModell)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NachBetragSortieren(benchmark::State& state) {
    anwendung();
    BuchungenTabelle tabelle;
    tabelle.setzen(BuchungZeilen::ausKonto(grossesKonto(), ""), false, true, {});
    bool auf = true;
    for (auto _ : state) {
        tabelle.sortieren(BuchungenModell::betrag, auf ? Qt::AscendingOrder : Qt::DescendingOrder);
        auf = !auf;
    }
}
BENCHMARK(BM_NachBetragSortieren)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SuchTaste(benchmark::State& state) {
    anwendung();
    const Konto& k = grossesKonto();
    BuchungenTabelle tabelle;
    tabelle.setzen(BuchungZeilen::ausKonto(k, ""), false, true, {});
    for (auto _ : state) tabelle.setzen(BuchungZeilen::ausKonto(k, "Nummer 4711"), false, false, {});
}
BENCHMARK(BM_SuchTaste)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SeiteMalen(benchmark::State& state) {
    anwendung();
    BuchungenTabelle tabelle;
    tabelle.resize(1000, 700);
    tabelle.setzen(BuchungZeilen::ausKonto(grossesKonto(), ""), false, true, {});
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

BENCHMARK_MAIN();
