// A sidebar click to the routed view painted (target: under 50 ms), in the main
// window as main builds it, over a shared folder of 10,000 tasks and 12 accounts
// of 10,000 bookings each: task bands, the area of all tasks, the accounts
// overview and single accounts, clicked in turn.
#include <benchmark/benchmark.h>

#include "bench/QtBenchHilfe.h"
#include "bench/BenchHilfe.h"
#include "bench/Brovane/GrosserOrdner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Brovane/ansicht/Text.h"
#include "Brovane/app/Anwendung.h"
#include "Brovane/app/MervaskApp.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "plattform/Speicher.h"

namespace {

// Clicks sidebar rows in the program's main window and times each click until the window is
// painted. Ordner supplies a throwaway data folder; the benchmark starts MervaskApp on it, waits
// until tasks and accounts are there and checks that all target rows exist. It then clicks the
// targets in turn, finding each with zeile() and sending the mouse events with klicken().
// anwendung() has to run before any window is made, and its static keeps the setup to a single
// run.
QApplication& anwendung() {
    static QApplication& app = [] () -> QApplication& {
        QApplication& a = benchhilfe::qtAnwendung();
        Anwendung::einrichten(a);
        return a;
    }();
    return app;
}

using benchhilfe::heute;

struct Ordner {
    std::filesystem::path pfad;
    Ordner() {
        // mkdtemp() writes the final name over the X characters, so this must be a writable array.
        char vorlage[] = "/tmp/bench-rundgang-XXXXXX";
        pfad = ::mkdtemp(vorlage);
        benchhilfe::grossenOrdnerFuellen(pfad / "Tiloma");
    }
    ~Ordner() { std::filesystem::remove_all(pfad); }
};

QModelIndex zeile(SeitenleistenModell* m, const QString& text) {
    // Searches from the first top-level row down through the children and stops at the first exact
    // hit. Without a hit the caller gets an invalid index and has to test for it.
    const QModelIndexList t =
        m->match(m->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
    return t.isEmpty() ? QModelIndex() : t.first();
}

void klicken(QTreeView* liste, const QModelIndex& i) {
    // visualRect() gives a usable rectangle only for a row in view, so scrolling comes first.
    liste->scrollTo(i);
    const QRect r = liste->visualRect(i);
    // A third into the row but at most 60 pixels: a row 120 wide is hit at 40, one 300 wide at 60.
    const QPointF p(r.left() + std::min(r.width() / 3, 60), r.center().y());
    const QPointF global = liste->viewport()->mapToGlobal(p);
    QMouseEvent druck(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(liste->viewport(), &druck);
    // The button that caused the event is the left one, but none is held any more, hence NoButton.
    // sendEvent() delivers directly, so the click's handlers have run when klicken() returns.
    QMouseEvent los(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(liste->viewport(), &los);
}

void SeitenleisteKlickBisGemalt(benchmark::State& state) {
    anwendung();
    Ordner ordner;
    QSettings ini(qt((ordner.pfad / "einstellungen.ini").string()), QSettings::IniFormat);
    ini.setValue("TilomaOrdner", qt((ordner.pfad / "Tiloma").string()));
    ini.setValue("updateAdresse", "https://127.0.0.1:1/version.json");
    // Every section open, as a user who has unfolded them once.
    ini.setValue("seitenleisteStart", "auf");

    MervaskApp::Umgebung u;
    u.tiloma.einstellungen = &ini;
    u.tiloma.appOrdner = ordner.pfad / "app";
    u.einstellungen = &ini;
    // Answers every message at once with 0, so none waits for a person.
    u.melder = [](const Meldung&, std::function<void(int)> zu) { zu(0); };
    u.bildschirmfotos = std::optional<QString>();
    // A fixed day keeps the day and week views the same whenever the bench runs.
    u.heute = [] { return heute; };
    auto app = std::make_unique<MervaskApp>(u);
    Hauptfenster& f = app->fenster();
    f.resize(1200, 760);
    f.show();
    while (!f.windowHandle() || !f.windowHandle()->isExposed()) QApplication::processEvents();
    // The counts are those of the generated folder and must change with it, or this loop never
    // ends.
    while (!app->gestartet() || app->habit().aufgaben().size() != 10000 || app->konten().laedt() ||
           app->konten().konten().size() != 12)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

    // The rows are rebuilt once per turn of the event loop after the accounts arrive.
    for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Neighbours in this list differ, also from the last back to the first, so each click goes to
    // another row than the one before.
    const QStringList ziele = {"Heute", "Bank0 Giro Haushalt", "Aufgaben", "Diese Woche", "Konten",
                               "Bank7 Giro Haushalt", "Wichtig", "Bank11 Giro Haushalt"};
    for (const QString& z : ziele)
        if (!zeile(f.seitenModell(), z).isValid()) {
            // Lists the labels the sidebar does have, so that a renamed row is easy to find from
            // the error.
            QStringList alle;
            SeitenleistenModell* m = f.seitenModell();
            for (const QModelIndex& j : m->match(m->index(0, 0), Qt::DisplayRole, "*", -1, Qt::MatchWildcard | Qt::MatchRecursive))
                alle << j.data().toString();
            state.SkipWithError(("keine Zeile " + z.toStdString() + " in " + alle.join("|").toStdString()).c_str());
            return;
        }
    QElapsedTimer uhr;
    double summe = 0, laengste = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const QString& z = ziele[static_cast<qsizetype>(n % ziele.size())];
        // Looked up anew each round, because an index does not outlast a rebuild of the model. The
        // stopwatch starts after this, so klick_ms leaves the search out while the benchmark's own
        // time includes it.
        const QModelIndex i = zeile(f.seitenModell(), z);
        uhr.start();
        klicken(f.seitenleiste(), i);
        QApplication::processEvents();
        // repaint() paints before it returns, whereas update() would only ask for a later paint.
        f.repaint();
        const double ms = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
        summe += ms;
        laengste = std::max(laengste, ms);
        ++n;
        // Clearing away the old view is kept out of the benchmark's time; the stopwatch was
        // already read.
        state.PauseTiming();
        // The old view goes, as it would before the user's next click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // The division needs at least one round, which the fixed iteration count gives.
    state.counters["klick_ms"] = summe / static_cast<double>(n);
    state.counters["laengster_ms"] = laengste;
    // The program goes while its settings and folder still exist.
    app.reset();
}
// Forty rounds over eight targets click each one five times.
BENCHMARK(SeitenleisteKlickBisGemalt)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BROVANE_BENCHMARK_MAIN_MIT_PROGRAMMHALDE()
