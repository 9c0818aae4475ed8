// The start as the user meets it: the main window as main builds it, on three
// shared folders, each beside the program on an empty folder in the same run:
// the lived-in fixture folder, and 10,000 tasks with 12 accounts of 10,000
// bookings each. Measured: the time to the first window, to the applied load
// (tasks and accounts), and the longest stretch in which the GUI thread did not
// get back to its event loop, from the first window until the load is applied,
// the first view painted and two and a half seconds more have passed (target:
// under 50 ms). The longest stretches are printed with the events that ran in
// them. A last benchmark times the whole program from its launch to its first
// window.
#include <benchmark/benchmark.h>

#include "bench/BenchHilfe.h"
#include "bench/Brovane/GrosserOrdner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brovane/ansicht/Text.h"
#include "Brovane/app/Anwendung.h"
#include "Brovane/app/MervaskApp.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "plattform/Speicher.h"

namespace fs = std::filesystem;

namespace {

// The application object that times every event the GUI thread handles from
// the event loop (the outermost ones: what a nested send costs belongs to the
// event that sent it).
class MessAnwendung : public QApplication {
public:
    using QApplication::QApplication;

    struct Ereignis {
        qint64 beginn = 0;  // ns on `uhr`
        double ms = 0;
        std::string was;
    };

    bool messen = false;
    QElapsedTimer uhr;
    std::vector<Ereignis> ereignisse;  // every outermost event of 1 ms or more

    bool notify(QObject* empfaenger, QEvent* e) override {
        if (!messen || QThread::currentThread() != thread()) return QApplication::notify(empfaenger, e);
        if (tiefe_++ > 0) {
            const bool ok = QApplication::notify(empfaenger, e);
            --tiefe_;
            return ok;
        }
        const qint64 beginn = uhr.nsecsElapsed();
        // What the event is, taken before it runs: the receiver may be gone after.
        const char* klasse = empfaenger->metaObject()->className();
        const QString name = empfaenger->objectName();
        const int typ = e->type();
        const bool ok = QApplication::notify(empfaenger, e);
        --tiefe_;
        const double ms = static_cast<double>(uhr.nsecsElapsed() - beginn) / 1e6;
        if (ms >= 1) {
            const char* typName = QMetaEnum::fromType<QEvent::Type>().valueToKey(typ);
            ereignisse.push_back({beginn, ms, std::string(typName ? typName : std::to_string(typ).c_str()) + " an " + klasse +
                                        (name.isEmpty() ? "" : " \"" + name.toStdString() + "\"")});
        }
        return ok;
    }

private:
    int tiefe_ = 0;
};

MessAnwendung& anwendung() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static MessAnwendung* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QStandardPaths::setTestModeEnabled(true);
        auto* a = new MessAnwendung(argc, argv);
        Anwendung::einrichten(*a);
        QStandardPaths::setTestModeEnabled(true);
        return a;
    }();
    return *app;
}

using benchhilfe::heute;

// The lived-in fixture folder of the walk tests, found upwards from the program.
fs::path fixturOrdner() {
    fs::path p = utf8(QCoreApplication::applicationDirPath());
    for (int i = 0; i < 6 && !p.empty(); ++i, p = p.parent_path())
        if (fs::is_directory(p / "tests/daten/rundgang/Tiloma")) return p / "tests/daten/rundgang/Tiloma";
    return {};
}

enum class Art { leer, rundgang, gross };

struct Ordner {
    fs::path pfad;
    explicit Ordner(Art art) {
        char vorlage[] = "/tmp/bench-start-XXXXXX";
        pfad = ::mkdtemp(vorlage);
        const fs::path tiloma = pfad / "Tiloma";
        if (art == Art::rundgang) {
            fs::copy(fixturOrdner(), tiloma, fs::copy_options::recursive);
        } else {
            fs::create_directories(tiloma);
        }
        if (art == Art::gross) benchhilfe::grossenOrdnerFuellen(tiloma);
    }
    ~Ordner() { fs::remove_all(pfad); }
};

// A stretch of 20 ms or more without a tick, with the events that began in it.
struct Strecke {
    double ms = 0;
    std::vector<MessAnwendung::Ereignis> ereignisse;
};

struct Lauf {
    double fensterMs = 0;
    double geladenMs = 0;
    double laengsteMs = 0;
    std::vector<Strecke> strecken;
};

constexpr qint64 takt = 5;             // ms between the ticks on the GUI thread
constexpr qint64 nachlaufMs = 2500;    // watched after the load is applied

// One start of the program on the folder, from building the window until the
// load is applied and the watch after it has passed.
Lauf starten(const fs::path& ordner, int nummer, std::size_t aufgabenAnzahl, std::size_t kontenAnzahl) {
    MessAnwendung& a = anwendung();
    const fs::path lauf = ordner / ("lauf" + std::to_string(nummer));
    QSettings ini(qt((lauf / "einstellungen.ini").string()), QSettings::IniFormat);
    ini.setValue("TilomaOrdner", qt((ordner / "Tiloma").string()));
    // Nothing listens there: the update check fails at once, without the network.
    ini.setValue("updateAdresse", "https://127.0.0.1:1/version.json");

    MervaskApp::Umgebung u;
    u.tiloma.einstellungen = &ini;
    u.tiloma.appOrdner = lauf / "app";
    // The holiday fetch goes nowhere.
    u.tiloma.feiertageBasis = "https://127.0.0.1:1";
    u.einstellungen = &ini;
    u.melder = [](const Meldung&, std::function<void(int)> zu) { zu(0); };
    u.bildschirmfotos = std::optional<QString>();
    u.heute = [] { return heute; };

    Lauf aus;
    QElapsedTimer& uhr = a.uhr;
    uhr.start();
    auto app = std::make_unique<MervaskApp>(u);
    Hauptfenster& f = app->fenster();
    f.resize(1200, 760);
    f.show();

    // As in main: straight into the event loop. A tick every 5 ms; from the first
    // window on, a tick that comes late shows a stretch in which the thread did not
    // get round to its event loop.
    qint64 letzter = 0, laengste = 0;
    bool gezeigt = false;
    auto fertig = [&] {
        return app->gestartet() && app->habit().zuletztGelesen() && !app->habit().laedt() &&
               app->habit().aufgaben().size() >= aufgabenAnzahl && !app->konten().laedt() &&
               app->konten().konten().size() >= kontenAnzahl;
    };
    // The thread sleeps in its event loop between events, as in the program.
    QEventLoop schleife;
    qint64 ende = -1;
    QTimer t;
    t.setTimerType(Qt::PreciseTimer);
    QObject::connect(&t, &QTimer::timeout, [&] {
        const qint64 jetzt = uhr.nsecsElapsed();
        if (!gezeigt) {
            if (!f.windowHandle() || !f.windowHandle()->isExposed()) return;
            gezeigt = true;
            aus.fensterMs = static_cast<double>(jetzt) / 1e6;
            letzter = jetzt;
            a.ereignisse.clear();
            a.messen = true;
        }
        laengste = std::max(laengste, jetzt - letzter);
        if (jetzt - letzter >= 20'000'000) {
            Strecke st{static_cast<double>(jetzt - letzter) / 1e6, {}};
            for (const auto& e : a.ereignisse)
                if (e.beginn >= letzter) st.ereignisse.push_back(e);
            aus.strecken.push_back(std::move(st));
        }
        a.ereignisse.clear();
        letzter = jetzt;
        if (ende < 0 && (fertig() || uhr.elapsed() > 60000)) {
            aus.geladenMs = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
            ende = uhr.elapsed() + nachlaufMs;
        }
        if (ende >= 0 && uhr.elapsed() >= ende) schleife.quit();
    });
    t.start(takt);
    schleife.exec();
    a.messen = false;
    t.stop();
    laengste = std::max(laengste, uhr.nsecsElapsed() - letzter);
    aus.laengsteMs = static_cast<double>(laengste) / 1e6;
    app.reset();
    QApplication::processEvents();
    return aus;
}

void drucken(const std::string& titel, std::vector<Strecke> s) {
    std::sort(s.begin(), s.end(), [](const auto& x, const auto& y) { return x.ms > y.ms; });
    std::fprintf(stderr, "%s: die laengsten Strecken des GUI-Threads ohne Ereignisschleife\n", titel.c_str());
    for (std::size_t i = 0; i < s.size() && i < 5; ++i) {
        std::fprintf(stderr, "  %7.1f ms\n", s[i].ms);
        auto& e = s[i].ereignisse;
        std::sort(e.begin(), e.end(), [](const auto& x, const auto& y) { return x.ms > y.ms; });
        for (std::size_t k = 0; k < e.size() && k < 4; ++k)
            std::fprintf(stderr, "     %7.1f ms  %s\n", e[k].ms, e[k].was.c_str());
    }
}

void Start(benchmark::State& state, const char* titel, Art art, std::size_t aufgabenAnzahl, std::size_t kontenAnzahl) {
    anwendung();
    Ordner leer(Art::leer), voll(art);
    if (art == Art::rundgang && !fs::exists(voll.pfad / "Tiloma" / "Aufgaben")) {
        state.SkipWithError("fixture folder tests/daten/rundgang/Tiloma not found");
        return;
    }
    Lauf summeLeer, summeVoll;
    std::vector<Strecke> streckenLeer, streckenVoll;
    int n = 0;
    for (auto _ : state) {
        // The peer first, then the folder, each on a fresh program.
        const Lauf l = starten(leer.pfad, n, 0, 0);
        const Lauf v = starten(voll.pfad, n, aufgabenAnzahl, kontenAnzahl);
        for (auto [summe, lauf, strecken] : {std::tie(summeLeer, l, streckenLeer), std::tie(summeVoll, v, streckenVoll)}) {
            summe.fensterMs += lauf.fensterMs;
            summe.geladenMs += lauf.geladenMs;
            summe.laengsteMs = std::max(summe.laengsteMs, lauf.laengsteMs);
            strecken.insert(strecken.end(), lauf.strecken.begin(), lauf.strecken.end());
        }
        ++n;
    }
    state.counters["erstesFenster_ms"] = summeVoll.fensterMs / n;
    state.counters["geladen_ms"] = summeVoll.geladenMs / n;
    state.counters["laengsteStrecke_ms"] = summeVoll.laengsteMs;
    state.counters["leer_erstesFenster_ms"] = summeLeer.fensterMs / n;
    state.counters["leer_geladen_ms"] = summeLeer.geladenMs / n;
    state.counters["leer_laengsteStrecke_ms"] = summeLeer.laengsteMs;
    state.counters["streckeZuLeer"] = summeLeer.laengsteMs > 0 ? summeVoll.laengsteMs / summeLeer.laengsteMs : 0;
    drucken(std::string(titel) + ", leerer Ordner", std::move(streckenLeer));
    drucken(titel, std::move(streckenVoll));
}

BENCHMARK_CAPTURE(Start, Rundgangordner, "Rundgangordner", Art::rundgang, 1, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Start, ZehntausendAufgabenZwoelfKonten, "10.000 Aufgaben, 12 Konten", Art::gross, 10000, 12)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
    Ordner ordner(Art::gross);
    const fs::path heim = ordner.pfad / "heim";
    fs::create_directories(heim / ".config" / "Mervask");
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

BROVANE_BENCHMARK_MAIN_MIT_PROGRAMMHALDE()
