// The settings window opened with every tab built and each one shown, over a store of
// 10,000 tasks and an accounts folder of 12 accounts × 10,000 bookings with 200 import
// hints (target: under 100 ms from "Einstellungen…" to the last tab painted).
#include <benchmark/benchmark.h>

#include "bench/QtBenchHilfe.h"
#include "bench/BenchHilfe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Brovane/ansicht/Text.h"
#include "Brovane/app/Einstellungen.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/kalender/AppleKalender.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/Importhinweise.h"
#include "core/konten/Konto.h"
#include "plattform/Speicher.h"

namespace fs = std::filesystem;

namespace {

QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

// An output stream does not create missing folders, so the parent path is made first. The stream
// is a temporary that closes at the end of its statement, so the content has left its buffer
// before a later reader opens the file.
void schreiben(const fs::path& pfad, const std::string& inhalt) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

// Three bookings share a day, and the days run backwards from the starting number, so 10,000 rows
// reach back 3,333 days. The seed shifts only the amounts; the other columns are the same for each
// account. Row 25 with seed 3 gives (925 + 3) % 900 = 28 and cents 25, hence "-28,25 €".
std::string kontoDaten(std::size_t zeilen, std::size_t saat) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen.reserve(zeilen);
    for (std::size_t i = 0; i < zeilen; ++i) {
        const Tag tag = Tag::ausTageszahl(19722 - static_cast<std::int64_t>(i / 3));
        char betrag[32];
        std::snprintf(betrag, sizeof betrag, "-%zu,%02zu €", (i * 37 + saat) % 900, i % 100);
        t.zeilen.push_back({"Bank", Werte::datumText(tag), Werte::datumText(tag), "Lastschrift",
                            "Einkauf Nummer " + std::to_string(i), betrag, "EUR", "Laden " + std::to_string(i % 50),
                            "R" + std::to_string(i)});
    }
    return CSV::schreiben(t);
}

// Dates and colours follow different moduli, so tasks with both, one or neither occur. Task 21
// gets day number 20021 and colour 21 % 16 + 1 = 6; task 1 gets neither.
std::vector<Aufgabe> aufgaben(std::size_t n) {
    std::vector<Aufgabe> liste(n);
    for (std::size_t i = 0; i < n; ++i) {
        liste[i].id = benchhilfe::aufgabenId(i);
        liste[i].titel = "Aufgabe " + std::to_string(i);
        liste[i].kategorien = {"Bereich " + std::to_string(i % 12)};
        if (i % 3 == 0) liste[i].datum = Tag::ausTageszahl(20000 + static_cast<std::int64_t>(i % 400));
        if (i % 7 == 0) liste[i].farbe = static_cast<std::int64_t>(i % 16) + 1;
    }
    return liste;
}

void BM_Oeffnen(benchmark::State& state) {
    anwendung();
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal.
    char muster[] = "/tmp/bench-einstellungen-XXXXXX";
    const fs::path basis = mkdtemp(muster);
    const fs::path wurzel = basis / "Tiloma";
    for (std::size_t k = 0; k < 12; ++k)
        schreiben(wurzel / "Konten" / ("Konto_Bank_Giro_" + std::to_string(k) + ".csv"), kontoDaten(10000, k));
    // Four kinds and twelve accounts cycle together. As 4 divides 12, an account's hints share one
    // kind: account 5 is met at i = 5, 17, 29, each with kind index 1.
    Importhinweise hinweise;
    for (std::size_t i = 0; i < 200; ++i)
        hinweise.liste.push_back({"", Importhinweis::alleArten[i % 4], "Muster " + std::to_string(i),
                                  "Konto_Bank_Giro_" + std::to_string(i % 12) + ".csv"});
    schreiben(wurzel / "Konten" / std::string(Importhinweise::dateiname), CSV::schreiben(hinweise.schreiben()));

    // The models below share this object, so it is declared before them and destroyed after them.
    QSettings einstellungen((basis / "einstellungen.ini").c_str(), QSettings::IniFormat);
    einstellungen.setValue(AppModell::lesezeichenSchluessel, qt(wurzel.string()));
    AppModell::Umgebung ku;
    ku.einstellungen = &einstellungen;
    ku.appOrdner = basis / "Mervask";
    // Folder setting, accounts and hints are in place before the model is built. The loop then
    // runs events until no load is in progress and one reading has finished; the first condition
    // alone could also hold before a load began.
    AppModell konten(ku);
    while (konten.laedt() || !konten.zuletztGelesen()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    TilomaDaten::Umgebung tu;
    tu.einstellungen = &einstellungen;
    tu.appOrdner = basis / "Mervask";
    TilomaDaten habit(tu);
    habit.aufgabenSetzen(aufgaben(10000));
    AppleKalender kalender(AppleKalender::Umgebung{&einstellungen, {}, std::chrono::milliseconds(2000)});
    DokumenteModell dokumente(DokumenteModell::Umgebung{&einstellungen, basis / "Mervask", {}, std::chrono::milliseconds(1000)});
    GespeicherteListen listen([&]() -> QSettings& { return einstellungen; });
    // Without the hints the window would be timed on less data than intended. An error set here
    // keeps the measuring loop from running.
    if (konten.importhinweise().liste.size() != 200) state.SkipWithError("hints missing");

    double laengsteMs = 0;
    for (auto _ : state) {
        QElapsedTimer uhr;
        uhr.start();
        auto* fenster = new Einstellungen({konten, habit, kalender, dokumente, listen}, {});
        fenster->show();
        // A tab is painted only when it is current. Grabbing it renders the widget at once, so its
        // layout and painting fall inside the measured time without waiting for a paint event.
        for (int i = 0; i < fenster->reiter()->count(); ++i) {
            fenster->reiter()->setCurrentIndex(i);
            fenster->reiter()->currentWidget()->grab();
        }
        // The slowest opening is kept beside the library's average: 85,000,000 ns become 85 ms. It
        // is read before the window is torn down, so deletion and leftover events do not count.
        laengsteMs = std::max(laengsteMs, static_cast<double>(uhr.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        delete fenster;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["laengste_ms"] = laengsteMs;
    std::error_code ec;
    fs::remove_all(basis, ec);
}
// With a fixed count the library need not call the function repeatedly to find one, which would
// build the large folder again each time.
BENCHMARK(BM_Oeffnen)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BROVANE_BENCHMARK_MAIN_MIT_PROGRAMMHALDE()
