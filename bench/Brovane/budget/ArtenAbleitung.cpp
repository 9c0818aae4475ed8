// A start-task run that finds nothing new: 12 accounts of 10,000 bookings each,
// the four tables already current. Its GUI-thread share (identity, taking the
// inputs, applying the result) must stay under 50 ms; the work between runs
// in the background and is measured apart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Brovane/budget/ArtenAbleitung.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Konto.h"
#include "plattform/Dateikoordinator.h"

namespace {

// Measures the derivation of kinds in two shares, using a store and an account model that Stand
// has already brought to the point where nothing new is found. The work passes through three
// steps: erfassen takes the inputs from both, rechnen computes a result from those inputs, and
// anwenden puts the result back. The first benchmark times the identity, erfassen and anwenden
// with an empty result; the second times rechnen alone. This fixed day anchors the bookings and is
// also passed to the derivation, so both must keep using the same one.
const Tag heute{2026, 5, 11};

// Pads to two digits for dates: 7 becomes "07", 12 stays "12". Expects a number that is not
// negative.
std::string zwei(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

Konto konto(int nummer) {
    Tabelle t = Konto::neueTabelle();
    const std::vector<std::string> texte = {"Nordwind GmbH Gehalt", "Stadtwerke Strom", "Supermarkt", "Miete",
                                            "Versicherung Haftpflicht", "Bäckerei", "Tankstelle", "Kindergeld"};
    for (int i = 0; i < 10000; ++i) {
        // Bookings go back up to 1,399 days and then start again at heute, so each day gets seven
        // or eight. As 1400 is divisible by the 8 texts, a given day always carries the same text.
        const Tag tag = heute.plusTage(-(i % 1400));
        const std::string datum = zwei(static_cast<int>(tag.tag)) + "." + zwei(static_cast<int>(tag.monat)) + "." +
                                  std::to_string(tag.jahr);
        const std::string& text = texte[static_cast<std::size_t>(i) % texte.size()];
        // Two of the eight texts count as income, a quarter of the rows. The test uses the text
        // before the account number is appended; afterwards the comparison with "Kindergeld" would
        // fail.
        const bool ein = text.find("Gehalt") != std::string::npos || text == "Kindergeld";
        t.zeilen.push_back({"Bank", datum, "", "Lastschrift", text + " " + std::to_string(nummer), ein ? "2500,00" : "-42,50",
                            "EUR", text, ""});
    }
    return Konto::ausTabelle("Konto_Bank" + std::to_string(nummer) + "_Giro_Kim.csv", t);
}

// The store and the account model both point to the settings, which live in tmp, so they are
// declared after them and destroyed before them.
struct Stand {
    QTemporaryDir tmp;
    QSettings einstellungen{tmp.filePath("e.ini"), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    std::unique_ptr<AppModell> konten;

    Stand() {
        // QApplication keeps references to argc and argv, so these must live as long as it does;
        // hence static.
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        // The platform is chosen when the application is constructed, so this must come first.
        // Offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        // Never destroyed: Qt's exit routines must not run after the benchmark's statics are gone.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        const std::filesystem::path ordner = tmp.filePath("Tiloma").toStdString();
        std::filesystem::create_directories(ordner / "Auswertungen");
        // A header without rows gives the store an income table to read that contains no entries.
        Dateikoordinator::schreiben(ordner / "Auswertungen" / "Einnahmen.csv", "Datum;Art;Einnahmen\r\n");
        einstellungen.setValue("TilomaOrdner", QString::fromStdString(ordner.string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp.filePath("app").toStdString();
        u.feiertageBasis = "https://127.0.0.1:9";
        // Far longer than a benchmark run, so the recurring check stays out of the timed loops.
        u.pruefIntervall = std::chrono::hours(1);
        tiloma = std::make_unique<TilomaDaten>(u);
        while (!tiloma->zuletztGelesen() || tiloma->laedt()) QApplication::processEvents();
        konten = std::make_unique<AppModell>(AppModell::Umgebung{&einstellungen, tmp.filePath("app").toStdString()});
        std::vector<Konto> liste;
        KontenEinstellungen e;
        for (int i = 0; i < 12; ++i) {
            liste.push_back(konto(i));
            // The entry refers to its account by file name, so it takes the name from the account
            // just added.
            e.eintraege.push_back({liste.back().dateiname, Kontoart::giro, false, std::nullopt, std::nullopt});
        }
        konten->kontenSetzen(liste);
        konten->kontenEinstellungenSetzen(e);
        // The accounts were set directly and not read from files, so the time of reading is
        // supplied by hand.
        konten->zuletztGelesenSetzen(std::chrono::system_clock::now());
        std::ostringstream trocken;
        // Up to the fixpoint, not timed: the writes update the store's tables at once.
        for (int i = 0; i < 6; ++i) {
            // Both calls repeat because a later pass can build on what an earlier one wrote. Six
            // passes are assumed to be enough; StartAufgabeGuiThread checks that.
            ArtenAbleitung::einnahmenArtenErgaenzen(*tiloma, *konten, heute, false, trocken);
            ArtenAbleitung::fixeAusgabenArtenErgaenzen(*tiloma, *konten, heute);
        }
    }
};

// What the GUI thread does per run: the identity, the inputs and applying a result with nothing new.
void StartAufgabeGuiThread(benchmark::State& state) {
    Stand s;
    // Computed once outside the loop, then applied in every iteration. If one of its four parts is
    // set, the tables were not yet current and the timing would include writes.
    ArtenAbleitung::Ergebnis nichtsNeu = ArtenAbleitung::rechnen(ArtenAbleitung::erfassen(*s.tiloma, *s.konten, heute, false));
    if (nichtsNeu.einnahmen || nichtsNeu.einnahmenArten || nichtsNeu.woerter || nichtsNeu.fixArten)
        state.SkipWithError("the run found something new");
    const std::string vorher = ArtenAbleitung::kennung(*s.tiloma, s.konten.get());
    std::ostringstream trocken;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ArtenAbleitung::kennung(*s.tiloma, s.konten.get()));
        auto eingaben = ArtenAbleitung::erfassen(*s.tiloma, *s.konten, heute, false);
        benchmark::DoNotOptimize(eingaben);
        ArtenAbleitung::anwenden(*s.tiloma, *s.konten, nichtsNeu, trocken);
    }
    // The identity taken before the loop must still hold; a difference means that applying the
    // empty result changed something.
    if (ArtenAbleitung::kennung(*s.tiloma, s.konten.get()) != vorher) state.SkipWithError("a run wrote a table");
}
BENCHMARK(StartAufgabeGuiThread)->Unit(benchmark::kMillisecond);

// The background share of the same run.
void StartAufgabeHintergrund(benchmark::State& state) {
    Stand s;
    // Captured once: rechnen receives only these inputs, not the store or the model, which is what
    // allows it to run off the GUI thread.
    const auto eingaben = ArtenAbleitung::erfassen(*s.tiloma, *s.konten, heute, false);
    for (auto _ : state) benchmark::DoNotOptimize(ArtenAbleitung::rechnen(eingaben));
}
BENCHMARK(StartAufgabeHintergrund)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
