// The transactions view of a depot file with 10,000 rows: the page and its table built anew
// (target under 50 ms), the rows and figures alone, and one keystroke in the search (target
// under 16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "bench/QtBenchHilfe.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/DepotAnsicht.h"
#include "core/basis/CSV.h"

namespace {

// Times the depot transactions page, its row evaluation without widgets, and a change of its
// search text, all on the same generated table. Each benchmark builds its own Umgebung, which
// writes 10,000 CSV rows as text, parses them and hands the result to an AppModell. The views read
// from that model, so the Umgebung is declared first and outlives them.
struct Umgebung {
    QTemporaryDir dir;
    // Takes its path from the temporary directory, so that member must stay declared above this
    // one.
    QSettings einstellungen{dir.filePath(QStringLiteral("e.ini")), QSettings::IniFormat};
    std::unique_ptr<AppModell> modell;

    Umgebung() {
        benchhilfe::qtAnwendung();
        AppModell::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = utf8(dir.filePath(QStringLiteral("Mervask")));
        modell = std::make_unique<AppModell>(u);
        const char* arten[] = {"Verkauf", "Verkauf zur Deckung", "Dividende", "Barauszahlung", "Zuteilung"};
        std::string text = "Auftragsnummer;Datum;Uhrzeit;Auftragsart;Menge;Status;Ausführungspreis;Instrument;"
                           "Produktart;Steuern;Gebühren;Nettoerlös\r\n";
        // Row 50 becomes EP-100050 of 23.3.2015, a cancelled "Verkauf" of type RSU with 150,55
        // net. As 50 is a multiple of 5, the cancelled rows are all of kind "Verkauf".
        for (int i = 0; i < 10000; ++i) {
            text += "EP-" + std::to_string(100000 + i) + ";" + std::to_string(1 + i % 28) + "." +
                    std::to_string(1 + i % 12) + "." + std::to_string(2015 + i % 10) + ";09:00;" + arten[i % 5] +
                    ";-3;" + (i % 50 == 0 ? "Storniert" : "Ausgeführt") + ";123,45;SAP SE;" +
                    (i % 2 ? "Aktie" : "RSU") + ";12,34;1,20;" + std::to_string(100 + i % 900) + ",55\r\n";
        }
        modell->depotsSetzen({DepotDatei{"Depot_EquatePlus_Ulvard.csv", CSV::lesen(text)}});
    }
};

// Construction and destruction of the page both fall within the timed loop.
void DepotSeite10000(benchmark::State& state) {
    Umgebung u;
    for (auto _ : state) {
        DepotAnsicht a(*u.modell, std::nullopt);
        benchmark::DoNotOptimize(a.zeilenText());
    }
}

// The rows, kinds, figures and range alone, without widgets.
void DepotZeilen10000(benchmark::State& state) {
    Umgebung u;
    // A reference into the model's data, valid while the model keeps its depots unchanged, as it
    // does here.
    const Tabelle& t = u.modell->depots().front().tabelle;
    for (auto _ : state) {
        const auto zeilen = DepotAnsicht::zeilen(t);
        benchmark::DoNotOptimize(DepotAnsicht::arten(zeilen).size());
        benchmark::DoNotOptimize(DepotAnsicht::zahlen(zeilen).verkauf);
        benchmark::DoNotOptimize(DepotAnsicht::zeitraum(zeilen));
    }
}

void DepotSucheTaste(benchmark::State& state) {
    Umgebung u;
    DepotAnsicht a(*u.modell, std::nullopt);
    a.resize(1200, 760);
    bool lang = false;
    for (auto _ : state) {
        // The text alternates because QLineEdit signals a change only when the new text differs
        // from the old one.
        lang = !lang;
        a.suchFeld()->setText(lang ? QStringLiteral("verkauf s") : QStringLiteral("verkauf"));
        benchmark::DoNotOptimize(a.zeilenText());
    }
}

}  // namespace

BENCHMARK(DepotSeite10000)->Unit(benchmark::kMillisecond);
BENCHMARK(DepotZeilen10000)->Unit(benchmark::kMillisecond);
BENCHMARK(DepotSucheTaste)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
