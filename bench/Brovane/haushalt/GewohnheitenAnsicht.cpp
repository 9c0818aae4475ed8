// The habits view over five years of daily rows of twelve habits. Target: after a
// change of the store's tables, the log index, the model and the painted week
// under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/haushalt/GewohnheitenAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

// Times the way from replaced habit tables to the painted week. tabellen() makes a list of habits
// and a log with one row per habit and day; each round hands a new variant to TilomaDaten and
// repaints the table of GewohnheitenAnsicht. main() prepares the environment before it creates the
// application, which then outlives all benchmark runs.
constexpr int gewohnheiten = 12;
// 1,825 days times twelve habits make 21,900 log rows.
constexpr int tage = 5 * 365;

// The round shifts only the values: for day 1 and habit 2 the value is 3 in round 0 and 0 in round
// 1, while "Completed" stays "no". Two rounds in a row thus always differ.
TilomaDaten::Tabellen tabellen(int runde) {
    Tabelle liste;
    liste.kopf = {"Name", "Emoji", "Streak"};
    for (int g = 0; g < gewohnheiten; ++g) liste.zeilen.push_back({"Gewohnheit " + std::to_string(g), "✅", std::to_string(g)});
    Tabelle log;
    log.kopf = {"Date", "Habit", "Value", "Note", "Completed"};
    log.zeilen.reserve(static_cast<std::size_t>(gewohnheiten * tage));
    const QDate start(2022, 1, 1);
    for (int t = 0; t < tage; ++t) {
        const std::string tag = start.addDays(t).toString(Qt::ISODate).toStdString();
        for (int g = 0; g < gewohnheiten; ++g)
            log.zeilen.push_back({tag, "Gewohnheit " + std::to_string(g), std::to_string((t + g + runde) % 4), "",
                                  (t + g) % 3 ? "yes" : "no"});
    }
    return {{"GewohnheitenListe", std::move(liste)}, {"Gewohnheiten", std::move(log)}};
}

void WocheNachTabellenAenderung(benchmark::State& state) {
    QTemporaryDir tmp;
    QSettings einstellungen(tmp.filePath("einstellungen.ini"), QSettings::IniFormat);
    TilomaDaten::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = tmp.filePath("app").toStdString();
    u.feiertageBasis = "https://127.0.0.1:9";
    TilomaDaten daten(u);
    daten.tabellenSetzen(tabellen(0));
    // The clock stands still at a day inside the log, which runs from 1 January 2022 to 30
    // December 2026, so the week shown has rows.
    GewohnheitenAnsicht ansicht(daten, {}, [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); });
    ansicht.resize(1000, 700);
    ansicht.show();
    // Handles the first showing before the loop, so it is not timed.
    QApplication::processEvents();
    int runde = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Building the tables is not timed, and moving them in below saves a copy.
        auto neu = tabellen(++runde);
        state.ResumeTiming();
        daten.tabellenSetzen(std::move(neu));
        // Paints at once, so the painting counts towards the round.
        ansicht.tabelle()->viewport()->repaint();
    }
    state.counters["Zeilen"] = static_cast<double>(ansicht.index().log.size());
    if (ansicht.modell()->rowCount() != gewohnheiten) state.SkipWithError("falsche Zeilenzahl");
}
// Wall-clock time also counts waiting, which the thread's CPU time would leave out.
BENCHMARK(WocheNachTabellenAenderung)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before any local time is worked out, so the machine's own zone plays no part.
    qputenv("TZ", "Europe/Berlin");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    Symbole::themaEinrichten();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
