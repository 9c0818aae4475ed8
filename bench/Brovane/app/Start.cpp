// Start-up with a shared folder of 10,000 tasks: the time until the main window
// is shown (target: under 1 s), in this process and for the whole program from
// its launch; the time until the store's first load is applied; and the longest
// stretch during that load in which the GUI thread did not get round to its
// event loop (target: under 100 ms).
#include <benchmark/benchmark.h>

#include "bench/QtBenchHilfe.h"
#include "bench/BenchHilfe.h"

#include <QApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brovane/app/MervaskApp.h"
#include "Brovane/ansicht/Text.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"

namespace {

QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

std::vector<Aufgabe> aufgaben(std::size_t anzahl) {
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = benchhilfe::aufgabenId(i);
        a.titel = "Aufgabe Nummer " + std::to_string(i);
        if (i % 4 == 0) a.details = "Notizen; zweite Zeile\n- [ ] eins\n- [x] zwei";
        if (i % 3 == 0) a.wichtigkeit = 3;
        if (i % 10 != 0) a.datum = Tag::ausTageszahl(19700 + static_cast<std::int64_t>(i % 900));
        a.kategorien = {"Haus", i % 2 ? "Garten" : "Keller"};
        if (i % 9 == 0) {
            a.erledigt = true;
            a.erledigtAm = "2024-03-05";
        }
        liste.push_back(std::move(a));
    }
    return liste;
}

struct Ordner {
    std::filesystem::path pfad;
    Ordner() {
        char vorlage[] = "/tmp/bench-start-XXXXXX";
        pfad = ::mkdtemp(vorlage);
        std::filesystem::create_directories(pfad / "Tiloma");
        std::ofstream(pfad / "Tiloma" / "Aufgaben.csv", std::ios::binary)
            << CSV::schreiben(AufgabenCSV::schreiben(aufgaben(10000)));
    }
    ~Ordner() { std::filesystem::remove_all(pfad); }
};

void StartMitZehntausendAufgaben(benchmark::State& state) {
    anwendung();
    Ordner ordner;
    double fensterMs = 0, ladenMs = 0, blockadeMs = 0;
    int runden = 0;
    for (auto _ : state) {
        const std::filesystem::path lauf = ordner.pfad / ("lauf" + std::to_string(runden));
        QSettings ini(qt((lauf / "einstellungen.ini").string()), QSettings::IniFormat);
        ini.setValue("TilomaOrdner", qt((ordner.pfad / "Tiloma").string()));
        // Nothing listens there: the update check fails at once, without the network.
        ini.setValue("updateAdresse", "https://127.0.0.1:1/version.json");

        MervaskApp::Umgebung u;
        u.tiloma.einstellungen = &ini;
        u.tiloma.appOrdner = lauf / "app";
        u.einstellungen = &ini;
        u.melder = [](const Meldung&, std::function<void(int)> zu) { zu(0); };
        u.bildschirmfotos = std::optional<QString>();

        QElapsedTimer uhr;
        uhr.start();
        // A tick every millisecond; the longest gap between two is the longest block.
        qint64 letzterTakt = 0, laengsteLuecke = 0;
        QTimer takt;
        takt.setTimerType(Qt::PreciseTimer);
        QObject::connect(&takt, &QTimer::timeout, [&] {
            const qint64 jetzt = uhr.nsecsElapsed();
            laengsteLuecke = std::max(laengsteLuecke, jetzt - letzterTakt);
            letzterTakt = jetzt;
        });
        takt.start(1);

        auto app = std::make_unique<MervaskApp>(u);
        Hauptfenster& f = app->fenster();
        f.show();
        while (!f.windowHandle() || !f.windowHandle()->isExposed()) QApplication::processEvents();
        QApplication::processEvents();
        const qint64 gezeigt = uhr.nsecsElapsed();
        // From here on the load runs; what came before is the start-up itself.
        laengsteLuecke = 0;
        letzterTakt = gezeigt;
        while (!app->habit().zuletztGelesen() || app->habit().aufgaben().size() != 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 geladen = uhr.nsecsElapsed();
        takt.stop();
        laengsteLuecke = std::max(laengsteLuecke, geladen - letzterTakt);

        fensterMs += static_cast<double>(gezeigt) / 1e6;
        ladenMs += static_cast<double>(geladen) / 1e6;
        blockadeMs = std::max(blockadeMs, static_cast<double>(laengsteLuecke) / 1e6);
        ++runden;
        state.PauseTiming();
        app.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["erstesFenster_ms"] = fensterMs / runden;
    state.counters["geladen_ms"] = ladenMs / runden;
    state.counters["laengsteBlockade_ms"] = blockadeMs;
}
BENCHMARK(StartMitZehntausendAufgaben)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program itself, launched as the user launches it: the screenshot series
// prints its line in the start task, right after the window was first shown, so
// the time from launch to that line is the start-up including the process, Qt
// and the settings. The program is stopped once the line is there.
void ProgrammStartBisZumFenster(benchmark::State& state) {
    anwendung();
    const QString programm = QCoreApplication::applicationDirPath() + "/../Brovane";
    if (!QFileInfo(programm).isExecutable()) {
        state.SkipWithError("Brovane not built beside the benchmarks");
        return;
    }
    Ordner ordner;
    const std::filesystem::path heim = ordner.pfad / "heim";
    std::filesystem::create_directories(heim / ".config" / "Mervask");
    {
        QSettings ini(qt((heim / ".config" / "Mervask" / "Brovane.conf").string()), QSettings::IniFormat);
        ini.setValue("TilomaOrdner", qt((ordner.pfad / "Tiloma").string()));
        ini.setValue("updateAdresse", "https://127.0.0.1:1/version.json");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", qt(heim.string()));
    env.insert("XDG_CONFIG_HOME", qt((heim / ".config").string()));
    env.insert("XDG_DATA_HOME", qt((heim / ".local" / "share").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QK_BILDSCHIRMFOTOS", qt((ordner.pfad / "bilder").string()));
    // The holiday fetch after the load must not reach the public service.
    for (const char* n : {"https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) env.insert(n, "http://127.0.0.1:1");
    env.remove("no_proxy");
    env.remove("NO_PROXY");

    double summeMs = 0;
    int runden = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer uhr;
        uhr.start();
        p.start(programm, {});
        if (!p.waitForStarted(5000)) {
            state.SkipWithError("Brovane did not start");
            return;
        }
        QByteArray aus;
        while (!aus.contains('\n') && p.state() != QProcess::NotRunning && uhr.elapsed() < 10000) {
            p.waitForReadyRead(20);
            aus += p.readAllStandardOutput();
        }
        const qint64 ns = uhr.nsecsElapsed();
        state.PauseTiming();
        p.kill();
        p.waitForFinished(5000);
        state.ResumeTiming();
        if (!aus.startsWith("Bildschirmfotos nach ")) {
            state.SkipWithError("the start line did not appear");
            return;
        }
        summeMs += static_cast<double>(ns) / 1e6;
        ++runden;
    }
    state.counters["erstesFenster_ms"] = summeMs / runden;
}
BENCHMARK(ProgrammStartBisZumFenster)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
