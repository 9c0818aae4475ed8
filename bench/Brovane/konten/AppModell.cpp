// The accounts model with a large accounts folder: loading 12 accounts of 10,000 bookings and 20
// depot files (targets: whole load under 300 ms, the GUI thread's longest stretch without its
// event loop under 50 ms), and importing 5,000 rows into an account of 10,000 with the re-read,
// re-plan, backup and write of the import (target: under 100 ms).
#include <benchmark/benchmark.h>

#include "bench/QtBenchHilfe.h"
#include "bench/BenchHilfe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoStack>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/Import.h"
#include "core/ordner/Ruhelesung.h"
#include "plattform/Speicher.h"

namespace fs = std::filesystem;

namespace {

QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

void schreiben(const fs::path& pfad, const std::string& inhalt) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

// Rows of an account file, one a day backwards from the end of 2023.
std::string kontoDaten(std::size_t zeilen, std::size_t saat) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen.reserve(zeilen);
    for (std::size_t i = 0; i < zeilen; ++i) {
        const Tag tag = Tag::ausTageszahl(19722 - static_cast<std::int64_t>(i / 3));
        char betrag[32];
        std::snprintf(betrag, sizeof betrag, "-%zu,%02zu €", (i * 37 + saat) % 900, i % 100);
        t.zeilen.push_back({"Bank", Werte::datumText(tag), Werte::datumText(tag), "Lastschrift",
                            "Einkauf Nummer " + std::to_string(i) + " bei Laden " + std::to_string(saat),
                            betrag, "EUR", "Laden " + std::to_string(i % 50), "R" + std::to_string(i)});
    }
    return CSV::schreiben(t);
}

struct Ordner {
    fs::path wurzel;
    Ordner() {
        char muster[] = "/tmp/bench-konten-XXXXXX";
        wurzel = fs::path(mkdtemp(muster)) / "Tiloma";
        for (std::size_t k = 0; k < 12; ++k)
            schreiben(wurzel / "Konten" / ("Konto_Bank_Giro_" + std::to_string(k) + ".csv"), kontoDaten(10000, k));
        for (std::size_t d = 0; d < 20; ++d)
            schreiben(wurzel / "Depots" / ("Depot_" + std::to_string(d) + ".csv"), kontoDaten(200, d));
    }
    ~Ordner() {
        std::error_code ec;
        fs::remove_all(wurzel.parent_path(), ec);
    }
};

// Times a load and its longest event-loop gap: a 1 ms timer that notes when it last ran.
class Takt {
public:
    Takt() {
        uhr_.start();
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 jetzt = uhr_.nsecsElapsed();
            luecke_ = std::max(luecke_, jetzt - letzter_);
            letzter_ = jetzt;
        });
        timer_.start();
    }
    // Since the start, in ms.
    double vergangenMs() const { return static_cast<double>(uhr_.nsecsElapsed()) / 1e6; }
    // The longest gap between two ticks, up to now, in ms.
    double laengsteLueckeMs() const {
        return static_cast<double>(std::max(luecke_, uhr_.nsecsElapsed() - letzter_)) / 1e6;
    }

private:
    QElapsedTimer uhr_;
    QTimer timer_;
    qint64 letzter_ = 0, luecke_ = 0;
};

void BM_Laden(benchmark::State& state) {
    anwendung();
    Ordner ordner;
    QSettings einstellungen((ordner.wurzel.parent_path() / "einstellungen.ini").c_str(), QSettings::IniFormat);
    einstellungen.setValue(AppModell::lesezeichenSchluessel, qt(ordner.wurzel.string()));
    double gesamtMs = 0, blockadeMs = 0;
    for (auto _ : state) {
        AppModell::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = ordner.wurzel.parent_path() / "Mervask";
        Takt takt;
        AppModell modell(u);
        bool fertig = false;
        QObject::connect(&modell, &AppModell::geladen, [&] { fertig = true; });
        while (!fertig) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gesamtMs = std::max(gesamtMs, takt.vergangenMs());
        blockadeMs = std::max(blockadeMs, takt.laengsteLueckeMs());
        if (modell.konten().size() != 12) state.SkipWithError("accounts missing");
    }
    state.counters["laden_ms"] = gesamtMs;
    state.counters["blockade_ms"] = blockadeMs;
}
BENCHMARK(BM_Laden)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Neu laden" on the same folder, unchanged: the GUI thread compares the accounts and lets the old
// ones go, so its longest stretch is measured here too.
void BM_NeuLaden(benchmark::State& state) {
    anwendung();
    Ordner ordner;
    QSettings einstellungen((ordner.wurzel.parent_path() / "einstellungen.ini").c_str(), QSettings::IniFormat);
    einstellungen.setValue(AppModell::lesezeichenSchluessel, qt(ordner.wurzel.string()));
    AppModell::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = ordner.wurzel.parent_path() / "Mervask";
    AppModell modell(u);
    while (modell.laedt() || !modell.zuletztGelesen()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double gesamtMs = 0, blockadeMs = 0;
    for (auto _ : state) {
        Takt takt;
        modell.laden();
        while (modell.laedt()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gesamtMs = std::max(gesamtMs, takt.vergangenMs());
        blockadeMs = std::max(blockadeMs, takt.laengsteLueckeMs());
        if (modell.konten().size() != 12) state.SkipWithError("accounts missing");
    }
    state.counters["laden_ms"] = gesamtMs;
    state.counters["blockade_ms"] = blockadeMs;
}
BENCHMARK(BM_NeuLaden)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string exportDaten(std::size_t zeilen) {
    std::string s = "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;Währung;IBAN Kontoinhaber;Kategorie\r\n";
    for (std::size_t i = 0; i < zeilen; ++i) {
        const Tag tag = Tag::ausTageszahl(19724 + static_cast<std::int64_t>(i / 20));
        char zeile[256];
        std::snprintf(zeile, sizeof zeile, "%02d.%02d.%04d;%02d.%02d.%04d;Lastschrift;Neuer Einkauf %zu;-%zu,%02zu;EUR;;\r\n",
                      static_cast<int>(tag.tag), static_cast<int>(tag.monat), static_cast<int>(tag.jahr),
                      static_cast<int>(tag.tag), static_cast<int>(tag.monat), static_cast<int>(tag.jahr), i,
                      i % 700, i % 100);
        s += zeile;
    }
    return s;
}

void BM_Importieren(benchmark::State& state) {
    anwendung();
    char muster[] = "/tmp/bench-import-XXXXXX";
    const fs::path wurzel = fs::path(mkdtemp(muster)) / "Tiloma";
    const std::string name = "Konto_Bank_Giro_Ich.csv";
    const std::string vorher = kontoDaten(10000, 1);
    schreiben(wurzel / "Konten" / name, vorher);
    QSettings einstellungen((wurzel.parent_path() / "einstellungen.ini").c_str(), QSettings::IniFormat);
    einstellungen.setValue(AppModell::lesezeichenSchluessel, qt(wurzel.string()));
    AppModell::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = wurzel.parent_path() / "Mervask";
    // The file is laid down anew before each round: its settling is waited for on a clock of the
    // bench's own, so that the time measured is the import's.
    auto uhr = std::make_shared<Ruhelesung::Zeitpunkt>(std::chrono::system_clock::now() + std::chrono::hours(1));
    u.schreibVorlage.uhr = {[uhr] { return *uhr; }, [uhr](std::chrono::milliseconds d) {
                                *uhr += d;
                                return true;
                            }};
    AppModell modell(u);
    while (modell.laedt() || !modell.zuletztGelesen()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const Export ex = Export::lesen("umsatz.csv", exportDaten(5000));
    const Konto konto = *modell.konto(name);
    const ImportPlan plan = Import::planen(ex, &konto, name);
    for (auto _ : state) {
        QUndoStack undo;
        if (!modell.importieren(plan, &undo)) state.SkipWithError("import refused");
        state.PauseTiming();
        schreiben(wurzel / "Konten" / name, vorher);
        while (modell.laedt()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(wurzel.parent_path(), ec);
}
BENCHMARK(BM_Importieren)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BROVANE_BENCHMARK_MAIN_MIT_PROGRAMMHALDE()
