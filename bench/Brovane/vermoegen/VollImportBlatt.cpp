// The full-import sheet with 10,000 new rows: opening it, and re-planning for a typed name;
// target under 50 ms each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "bench/QtBenchHilfe.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/VollImportBlatt.h"
#include "core/konten/Konto.h"
#include "core/vermoegen/VollPlan.h"

namespace {

// Times the full-import sheet on a plan of 10,000 generated rows: opening it, and changing the
// target name in a sheet already open. Aufbau prepares a folder and a model, waits for the model's
// first read, then stores the plan together with a function that can compute it again. Both
// benchmarks take their plan from that model, so the Aufbau has to outlive the sheets.
QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

// The rows differ only in the running number of their description, so no two are equal.
std::vector<Zeile> zeilen() {
    std::vector<Zeile> z;
    for (int i = 0; i < 10000; ++i)
        z.push_back({"Bank", "01.01.12024 (Mo)", "", "Beitrag", "Buchung Nummer " + std::to_string(i), "1,00 \u20AC",
                     "EUR", "", ""});
    return z;
}

VollPlan plan(const std::vector<Zeile>& z, const std::optional<Tabelle>& alt, const std::string& ziel) {
    // Column 4, the description, serves for both text functions that the planner asks for.
    auto text = [](const Zeile& r) { return r[4]; };
    return VollImport::planen("Test", "export.csv", KontenOrdner::Bereich::konten, ziel, Konto::neueTabelle().kopf, z,
                              alt, {}, Kontoart::giro, text, text);
}

struct Aufbau {
    QTemporaryDir dir;
    QSettings einstellungen{dir.filePath(QStringLiteral("e.ini")), QSettings::IniFormat};
    std::unique_ptr<AppModell> modell;
    std::vector<Zeile> z = zeilen();
    Aufbau() {
        anwendung();
        // The folder and the setting that points to it must be in place before the model is
        // created, as the wait below needs a completed read.
        QDir(dir.path()).mkpath(QStringLiteral("Tiloma/Konten"));
        einstellungen.setValue(AppModell::lesezeichenSchluessel, dir.filePath(QStringLiteral("Tiloma")));
        AppModell::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = utf8(dir.filePath(QStringLiteral("Mervask")));
        modell = std::make_unique<AppModell>(u);
        while (!modell->zuletztGelesen() || modell->laedt()) QApplication::processEvents();
        // The stored function keeps its own copy of the rows and so does not depend on this
        // object's member.
        auto zz = z;
        modell->vollPlanSetzen(plan(z, std::nullopt, "Konto_Bank_Giro_X.csv"),
                               [zz](const std::optional<Tabelle>& alt, const std::string& ziel) {
                                   return plan(zz, alt, ziel);
                               });
    }
};

void VollImportBlattOeffnen(benchmark::State& state) {
    Aufbau a;
    for (auto _ : state) {
        // The sheet is built, shown and destroyed in each pass, so all three are measured.
        VollImportBlatt blatt(*a.modell, nullptr, *a.modell->vollPlan(), {});
        blatt.show();
        QApplication::processEvents();
    }
}

void VollImportBlattNeuPlanen(benchmark::State& state) {
    Aufbau a;
    VollImportBlatt blatt(*a.modell, nullptr, *a.modell->vollPlan(), {});
    blatt.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // The growing number gives a new name in each pass; setting an unchanged text would signal
        // nothing. The events are then processed so that queued updates and painting count as
        // well.
        blatt.nameFeld()->setText(QStringLiteral("Bank_Giro_Y") + QString::number(i++));
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(VollImportBlattOeffnen)->Unit(benchmark::kMillisecond);
BENCHMARK(VollImportBlattNeuPlanen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
