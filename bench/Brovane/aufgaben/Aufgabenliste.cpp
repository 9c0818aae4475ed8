// The task list on 10,000 tasks. Targets: the rows of "Nächste 30 Tage" with their
// day and week headers and the rows of "Aufgaben" sorted by title, rebuilt after a
// change of the store's tasks, under 50 ms each; one search keystroke under 16 ms;
// scrolling the table a page and painting it, under 16 ms a step.
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/ansicht/DetailRoute.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

const Tag heute{2026, 12, 16};
constexpr std::size_t anzahl = 10000;

std::vector<Aufgabe> aufgaben() {
    static const std::array<const char*, 12> verben = {"Rechnung bezahlen", "Garten gießen",  "Keller aufräumen",
                                                       "Angebot prüfen",    "Öl wechseln",    "Brief schreiben",
                                                       "Termin ausmachen",  "Fenster putzen", "Vertrag kündigen",
                                                       "Geschenk kaufen",   "Steuer abgeben", "Zähler ablesen"};
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        a.titel = std::string(verben[i % verben.size()]) + " " + std::to_string(i * 37 % anzahl);
        if (i % 4 == 0) a.details = "Notizen zur Aufgabe\n- [ ] eins\n- [x] zwei";
        // Overdue, the next weeks and later; every tenth without a date.
        if (i % 10 != 0) a.datum = heute.plusTage(static_cast<std::int64_t>(i % 60) - 15);
        if (i % 3 == 0) a.uhrzeit = "14:15";
        if (i % 5 == 0) a.dauerMinuten = 30;
        if (i % 7 == 0) a.wichtigkeit = 3;
        if (i % 11 == 0) a.dringlichkeit = 3;
        if (i % 6 != 0) a.kategorien = {"Haus", "Bereich " + std::to_string(i % 20)};
        if (i % 9 == 0) a.farbe = static_cast<std::int64_t>(i % 17);
        if (i % 13 == 0) a.erledigt = true;
        liste.push_back(Aufgabe::init(std::move(a), std::nullopt));
    }
    return liste;
}

// A store without a folder holding the tasks, and one task view on it, shown offscreen.
struct Aufbau {
    QTemporaryDir tmp;
    QSettings einstellungen{tmp.filePath("einstellungen.ini"), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    std::unique_ptr<AufgabenAnsicht> ansicht;
    std::vector<Aufgabe> liste = aufgaben();

    explicit Aufbau(const AufgabenSicht& sicht) {
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp.filePath("app").toStdString();
        u.feiertageBasis = "https://127.0.0.1:9";
        tiloma = std::make_unique<TilomaDaten>(u);
        tiloma->aufgabenSetzen(liste);
        AufgabenAnsicht::Eingaben e;
        e.sicht = sicht;
        AufgabenAnsicht::Umgebung au;
        au.einstellungen = &einstellungen;
        au.heute = [] { return heute; };
        au.melder = [](const Meldung&, std::function<void(int)> zu) { zu(0); };
        ansicht = std::make_unique<AufgabenAnsicht>(*tiloma, std::move(e), std::move(au));
        if (sicht.art == AufgabenSicht::Art::alle)
            ansicht->tabelle()->horizontalHeader()->setSortIndicator(AufgabenModell::titel, Qt::AscendingOrder);
        ansicht->resize(1100, 620);
        ansicht->show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    ~Aufbau() {
        ansicht.reset();
        QApplication::processEvents();
    }
};

AufgabenSicht naechsteDreissig() { return AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::tage30, {}}; }
AufgabenSicht alle() { return AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}; }

// A change of one task's title (the copy is not timed), then the rows the view rebuilds.
void zeilenNachAenderung(benchmark::State& state, const AufgabenSicht& sicht) {
    Aufbau s(sicht);
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto neu = s.liste;
        neu[(n * 101) % neu.size()].titel += " geändert";
        ++n;
        state.ResumeTiming();
        s.tiloma->aufgabenSetzen(std::move(neu));
        benchmark::DoNotOptimize(s.ansicht->zeilen().data());
    }
    state.counters["Zeilen"] = static_cast<double>(s.ansicht->zeilen().size());
    if (s.ansicht->zeilen().empty()) state.SkipWithError("keine Zeilen");
}

void ZeilenNaechsteDreissigTage(benchmark::State& state) { zeilenNachAenderung(state, naechsteDreissig()); }
BENCHMARK(ZeilenNaechsteDreissigTage)->Unit(benchmark::kMillisecond)->UseRealTime();

void ZeilenAlleNachTitel(benchmark::State& state) { zeilenNachAenderung(state, alle()); }
BENCHMARK(ZeilenAlleNachTitel)->Unit(benchmark::kMillisecond)->UseRealTime();

// One keystroke in the search field: typing "e" into an empty field, then deleting it
// again, both with nearly every task shown.
void sucheTaste(benchmark::State& state, const AufgabenSicht& sicht) {
    Aufbau s(sicht);
    bool mit = false;
    for (auto _ : state) {
        mit = !mit;
        s.ansicht->sucheSetzen(mit ? QStringLiteral("e") : QString());
        benchmark::DoNotOptimize(s.ansicht->zeilen().data());
    }
    state.counters["Zeilen"] = static_cast<double>(s.ansicht->zeilen().size());
}

void SucheTasteNaechsteDreissigTage(benchmark::State& state) { sucheTaste(state, naechsteDreissig()); }
BENCHMARK(SucheTasteNaechsteDreissigTage)->Unit(benchmark::kMillisecond)->UseRealTime();

void SucheTasteAlleNachTitel(benchmark::State& state) { sucheTaste(state, alle()); }
BENCHMARK(SucheTasteAlleNachTitel)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page down in the table and its repaint; back at the top once the end is reached.
void blaettern(benchmark::State& state, const AufgabenSicht& sicht) {
    Aufbau s(sicht);
    QScrollBar* leiste = s.ansicht->tabelle()->verticalScrollBar();
    QWidget* flaeche = s.ansicht->tabelle()->viewport();
    if (leiste->maximum() <= 0 || !flaeche->isVisible()) {
        state.SkipWithError("Tabelle nicht sichtbar oder nicht rollbar");
        return;
    }
    for (auto _ : state) {
        if (leiste->value() >= leiste->maximum()) {
            state.PauseTiming();
            leiste->setValue(0);
            QApplication::processEvents();
            state.ResumeTiming();
        }
        leiste->triggerAction(QAbstractSlider::SliderPageStepAdd);
        flaeche->repaint();
        QApplication::processEvents();
    }
    state.counters["Seite"] = static_cast<double>(leiste->pageStep());
}

void BlaetternNaechsteDreissigTage(benchmark::State& state) { blaettern(state, naechsteDreissig()); }
BENCHMARK(BlaetternNaechsteDreissigTage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BlaetternAlleNachTitel(benchmark::State& state) { blaettern(state, alle()); }
BENCHMARK(BlaetternAlleNachTitel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Berlin");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Symbole::themaEinrichten();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
