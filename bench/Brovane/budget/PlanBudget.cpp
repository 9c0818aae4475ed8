// The budget plan page and the phone budget's views at household scale.
// Targets: 500 items in 50 categories drawn, and a move or a save redrawn, under
// 50 ms; the automatic amounts over 12 giro accounts of 10,000 bookings and 50
// keywords under 100 ms (run off the GUI thread); with 50,000 phone bookings a
// month page under 50 ms and the bookings table's model under 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/QtBenchHilfe.h"
#include "Brovane/budget/ManuellesBudgetAnsicht.h"
#include "Brovane/budget/MeinBudgetAnsicht.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/budget/PlanGiro.h"

namespace {

// Times the plan page, the automatic amounts and the phone budget's views on generated data.
// PlanAufbau and Telefon each prepare a store, one with tables set in memory and one with a folder
// on disk, and both create the Qt application before anything that depends on it. The benchmarks
// then alternate between two states or start from a fresh copy, so that each iteration has real
// work to do. The item ids "p0", "p1" and so on from plan() tie the groups and the keywords to the
// items.
QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

// Values cycle with different periods, so the items vary: every 25th has the flag set, which is 20
// of 500, and amounts run from 1000 to 4493.
Tabelle plan(int n) {
    Tabelle t = BudgetPlanDatei::leereTabelle();
    const auto& alle = PlanKategorie::allCases();
    for (int i = 0; i < n; ++i)
        BudgetPlanDatei::eintragSchreiben(
            t, PlanEintrag::init("p" + std::to_string(i), i % 25 == 0, "Posten " + std::to_string(i), 1000 + i * 7,
                                 1 + i % 4, alle[static_cast<std::size_t>(i) % alle.size()], "2026-01-05", ""));
    return t;
}

struct PlanAufbau {
    // Members are initialised in declaration order, so the comma expression creates the
    // application before the store and the models below.
    bool app = (anwendung(), true);
    TilomaDaten daten;
    std::unique_ptr<AppModell> konten = std::make_unique<AppModell>();
    std::unique_ptr<ManuellesBudgetAnsicht> ansicht;
    Tabelle a = plan(500), b;

    PlanAufbau() {
        b = a;
        daten.tabellenSetzen({{std::string(BudgetPlanDatei::name), a}});
        ManuellesBudgetAnsicht::Umgebung u;
        u.heute = [] { return Tag{2026, 12, 16}; };
        ansicht = std::make_unique<ManuellesBudgetAnsicht>(daten, *konten, u);
        PlanGruppen g = PlanGruppen::standard();
        // Fills up whatever the standard set contains to 50 groups; the new ids count from "g-0".
        for (int i = 0; g.gruppen.size() < 50; ++i) g.gruppen.push_back({"g-" + std::to_string(i), "Gruppe " + std::to_string(i), i % 2 == 0});
        // Assigns every third item, 167 in all, and leaves the others without an entry. Because 3
        // and 35 share no factor, the targets cover all of "g-0" to "g-34": p36 goes to "g-1".
        for (int i = 0; i < 500; i += 3) g.zuordnung["p" + std::to_string(i)] = "g-" + std::to_string(i % 35);
        ansicht->gruppenSichern(g);  // no shared folder: nothing is written
        ansicht->resize(1200, 760);
        ansicht->show();
        QCoreApplication::processEvents();
        // The other table differs by one moved item, as after a drop or a save.
        Zeile& z = b.zeilen[7];
        // Falls back to the second value if the row already has the first, so a and b are sure to
        // differ.
        z[5] = z[5] == "household" ? "utilities" : "household";
    }
};

void PlanSeiteNachAenderung(benchmark::State& state) {
    PlanAufbau p;
    // The constructor left table a in the store, so the first round must set b; otherwise it would
    // measure a table that did not change.
    bool hin = true;
    for (auto _ : state) {
        p.daten.tabellenSetzen({{std::string(BudgetPlanDatei::name), hin ? p.b : p.a}});
        hin = !hin;
        // Paints at once, inside the timed section, whereas update() would only schedule it.
        p.ansicht->repaint();
    }
}
BENCHMARK(PlanSeiteNachAenderung)->Unit(benchmark::kMillisecond);

void GiroBetraege(benchmark::State& state) {
    std::vector<Konto> konten;
    for (int k = 0; k < 12; ++k) {
        std::string text = "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\n";
        for (int i = 0; i < 10000; ++i) {
            // Has ample room for the longest row. A longer format would be cut off by snprintf and
            // lose its newline, joining two rows.
            char zeile[200];
            std::snprintf(zeile, sizeof zeile, "Giro;%02d.%02d.%04d;;Lastschrift;Vertrag %d;-%d,%02d €;EUR;Firma %d;R%d\n",
                          1 + i % 28, 1 + (i / 28) % 12, 2016 + i / 400, i % 80, 10 + i % 90, i % 100, i % 80, i);
            text += zeile;
        }
        konten.push_back(Konto::ausTabelle("Konto_Bank_Giro_" + std::to_string(k) + ".csv", CSV::lesen(text)));
    }
    const Tabelle t = plan(500);
    std::map<std::string, std::string> woerter;
    // Ids run from "p0" to "p343" in steps of 7, so all 50 exist among the 500 items: "p14" gets
    // "Vertrag 2". The bookings name 80 contracts, so 30 of them have no keyword of their own.
    for (int i = 0; i < 50; ++i) woerter["p" + std::to_string(i * 7)] = "Vertrag " + std::to_string(i);
    for (auto _ : state) {
        // The update works on the table it is given, so each round needs the original amounts
        // again. Copying 500 rows is part of the time.
        Tabelle kopie = t;
        benchmark::DoNotOptimize(PlanGiro::betraegeAktualisieren(kopie, woerter, konten, Tag{2026, 12, 16}));
    }
}
BENCHMARK(GiroBetraege)->Unit(benchmark::kMillisecond);

// 50,000 bookings over eight years in "Tiloma.json".
struct Telefon {
    bool app = (anwendung(), true);
    std::filesystem::path ordner = std::filesystem::temp_directory_path() / "brovane-bench-meinbudget";
    std::unique_ptr<TilomaDaten> daten;

    Telefon() {
        // The path is the same in every run, so remains of an interrupted one are cleared first.
        std::filesystem::remove_all(ordner);
        std::filesystem::create_directories(ordner / "Auswertungen");
        std::ofstream(ordner / "Auswertungen" / "Einnahmen.csv") << "Monat;Art;Betrag\r\n";
        std::ofstream j(ordner / "Tiloma.json");
        j << R"({"budget": {"cats": {"out": [{"emoji": "🛒", "name": "Essen"}, {"emoji": "🚗", "name": "Auto"}], "in": []}, "tx": [)";
        for (int i = 0; i < 50000; ++i) {
            char b[160];
            // The comma precedes every entry but the first, which keeps the array valid JSON.
            // There are 6,250 bookings per year from 2019 to 2026 and about 520 per month; i =
            // 33800 to 34319 all fall in June 2024. Every 40th is income.
            std::snprintf(b, sizeof b, R"(%s{"id": "t%d", "date": "%04d-%02d-%02d", "amount": %d, "title": "Buchung %d", "cat": %d})",
                          i ? "," : "", i, 2019 + i / 6250, 1 + (i / 520) % 12, 1 + i % 28, i % 40 == 0 ? 250000 : -(500 + i % 9000),
                          i, i % 3);
            j << b;
        }
        j << R"(]}, "budgetPlan": {"incomes": [], "items": []}})";
        // Flushes the file before the store is pointed at the folder; otherwise it could read
        // incomplete JSON.
        j.close();
        TilomaDaten::Umgebung u;
        u.appOrdner = ordner / "app";
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        daten->ordnerURLSetzen(ordner);
    }
    ~Telefon() { std::filesystem::remove_all(ordner); }
};

void MonatsSeite(benchmark::State& state) {
    Telefon t;
    // June 2024 lies well inside the generated years, so the neighbouring month has bookings too.
    MeinBudgetAnsicht a(*t.daten, {[] { return Tag{2024, 6, 15}; }});
    a.resize(1200, 760);
    a.show();
    while (!a.budget()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    int n = 1;
    for (auto _ : state) {
        // Steps of +1 and -1 take turns, so the page swaps between two adjacent months and never
        // drifts out of the data, however many iterations run.
        a.monatVerschieben(n);
        n = -n;
        a.repaint();
    }
}
BENCHMARK(MonatsSeite)->Unit(benchmark::kMillisecond);

void BuchungsModell(benchmark::State& state) {
    Telefon t;
    MeinBudgetAnsicht a(*t.daten, {[] { return Tag{2024, 6, 15}; }});
    while (!a.budget()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (auto _ : state) {
        // Without a parent the model belongs to the unique_ptr alone, which deletes it at the end
        // of each round, inside the measured time.
        std::unique_ptr<QAbstractItemModel> m(MeinBudgetTabelle::buchungsModell(*a.budget(), nullptr));
        benchmark::DoNotOptimize(m->rowCount());
    }
}
BENCHMARK(BuchungsModell)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
