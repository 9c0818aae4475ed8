// The spending, income, fixed-cost and plan views over large tables. Targets:
// 50,000 "Ausgaben" rows: each spending view under 100 ms, a search keystroke
// under 50 ms; 3 years of income rows with 40 kinds and 100 rules: each mode
// under 50 ms; 12 accounts of 10,000 bookings: fixed costs and plan under 50 ms,
// a tick written and redrawn under 50 ms.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ausgaben/AusgabenJahreAnsicht.h"
#include "Brovane/ausgaben/AusgabenMonateAnsicht.h"
#include "Brovane/ausgaben/AusgabenPlanAnsicht.h"
#include "Brovane/ausgaben/EinnahmenAnsicht.h"
#include "Brovane/ausgaben/FixeAusgabenAnsicht.h"
#include "Brovane/ausgaben/FixeAusgabenJahre.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "bench/QtBenchHilfe.h"
#include "core/basis/CSV.h"
#include "core/budget/Einnahmenregel.h"

namespace {

// Builds synthetic tables and accounts from loop indices, so every run gets the same input, and
// times the step under test: constructing a view, changing its search or mode, replacing the fixed
// costs or ticking a plan item. Each benchmark starts with an Umfeld, which sets up the Qt
// application, the theme and a temporary store before a view or model needs them. The last two
// benchmarks also load konten() into an AppModell, derive the recurring items with fix() and pass
// them to the model that the views refer to.
Tabelle ausgaben() {
    static const char* kategorien[] = {"Lebensmittel", "Kleidung", "Urlaub", "Freizeit", "Auto", "Haus", "Kinder", ""};
    Tabelle t;
    t.kopf = {"Date", "Amount", "Category", "Note"};
    for (int i = 0; i < 50'000; ++i) {
        char datum[16];
        // Days stop at 28, so the date exists in every month: i = 59 gives 2023-12-04.
        std::snprintf(datum, sizeof datum, "%04d-%02d-%02d", 2018 + i % 9, 1 + i % 12, 1 + i % 28);
        // Multiples of 7 carry no minus sign: i = 14 gives "14,14", while i = 15 gives "-15,15"
        // and, as 15 % 8 is 7, the empty category.
        t.zeilen.push_back({datum, (i % 7 ? "-" : "") + std::to_string(i % 500) + "," + std::to_string(i % 100),
                            kategorien[i % 8], (i % 5 ? "REWE Markt " : "Kino ") + std::to_string(i)});
    }
    return t;
}

// Member order matters: the settings file lies inside tmp, and the store holds a pointer to the
// settings. Destruction runs in reverse, so the store goes first and the directory last.
struct Umfeld {
    QTemporaryDir tmp;
    QSettings einstellungen{tmp.filePath("einstellungen.ini"), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    explicit Umfeld(bool mitOrdner = false) {
        benchhilfe::qtAnwendung();
        Symbole::themaEinrichten();
        // Folder and setting must be in place before the store is constructed: the wait at the end
        // of this constructor finishes only once a first read is recorded and no load is running.
        if (mitOrdner) {
            std::filesystem::create_directories(tmp.filePath("Tiloma/Auswertungen").toStdString());
            einstellungen.setValue("TilomaOrdner", tmp.filePath("Tiloma"));
        }
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp.filePath("app").toStdString();
        // A loopback address keeps requests to this base on the local machine, so timings don't
        // depend on a network.
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        while (mitOrdner && (daten->laedt() || !daten->zuletztGelesen())) QCoreApplication::processEvents();
    }
};

void AusgabenMonate50000(benchmark::State& state) {
    Umfeld u;
    const Tabelle t = ausgaben();
    for (auto _ : state) {
        // Constructed anew in each iteration, so the time covers the whole evaluation of the table
        // and the view's destruction; the table itself is built once, outside the loop.
        AusgabenMonateAnsicht v(t, "");
        benchmark::DoNotOptimize(v.ergebnis().jahre.size());
    }
}
BENCHMARK(AusgabenMonate50000)->Unit(benchmark::kMillisecond);

void AusgabenMonateSuchtaste(benchmark::State& state) {
    Umfeld u;
    AusgabenMonateAnsicht v(ausgaben(), "");
    int i = 0;
    // Alternates between "rewe" and "rew", so no call repeats the text already set. Four of five
    // notes, 40,000 rows, contain the longer word.
    for (auto _ : state) v.sucheSetzen(++i % 2 ? "rewe" : "rew");
}
BENCHMARK(AusgabenMonateSuchtaste)->Unit(benchmark::kMillisecond);

void AusgabenJahre50000(benchmark::State& state) {
    Umfeld u;
    const Tabelle t = ausgaben();
    for (auto _ : state) {
        AusgabenJahreAnsicht v(t);
        benchmark::DoNotOptimize(v.auswertung().jahre.size());
    }
}
BENCHMARK(AusgabenJahre50000)->Unit(benchmark::kMillisecond);

void EinnahmenModi(benchmark::State& state) {
    Umfeld u;
    Tabelle einnahmen;
    einnahmen.kopf = {"Monat", "Art", "Betrag"};
    // Gives 3 * 12 * 40 = 1,440 rows with amounts from 101 (a = 0, m = 1) to 385 (a = 39, m = 12).
    for (int j = 2024; j <= 2026; ++j)
        for (int m = 1; m <= 12; ++m)
            for (int a = 0; a < 40; ++a)
                einnahmen.zeilen.push_back({Einnahmenregel::monatsText(j, m), "Art " + std::to_string(a),
                                            Einnahmenregel::betragText(Dezimal(100 + a * 7 + m))});
    Tabelle regeln;
    regeln.kopf = {"Stichwort", "Art", "Ignorieren"};
    // Keywords 0 to 39 equal the names of kinds in the income table, the other 60 equal none.
    // Targets repeat after 30, so "Art 0" and "Art 30" both lead to "Kind 0".
    for (int r = 0; r < 100; ++r) regeln.zeilen.push_back({"Art " + std::to_string(r), "Kind " + std::to_string(r % 30), ""});
    u.daten->tabellenSetzen({{"EinnahmenArten", regeln}});
    EinnahmenAnsicht v(*u.daten, einnahmen, {&u.einstellungen, [] { return *Tag::init(2026, 12, 16); }});
    const QString modi[] = {"Jahre", "Monate", "Nach Art"};
    int i = 0;
    // The pre-increment starts with "Monate", then "Nach Art", then "Jahre". Each call therefore
    // changes the mode, and the reported time is an average over the three.
    for (auto _ : state) v.sichtSetzen(modi[++i % 3]);
}
BENCHMARK(EinnahmenModi)->Unit(benchmark::kMillisecond);

// 12 accounts of 10,000 bookings over 30 years, two of them Giro accounts, each
// with a monthly rent and power debit among the shopping.
std::vector<Konto> konten() {
    std::vector<Konto> k;
    // Months are counted as year * 12 + month - 1, so 24323 stands for December 2026 and
    // subtracting whole months needs no year carry.
    const int ende = 2026 * 12 + 11;
    for (int a = 0; a < 12; ++a) {
        std::string text = "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\n";
        for (int b = 0; b < 10'000; ++b) {
            // Each block of 28 bookings shares one month, counted back from the end: b = 9999
            // gives 24323, b = 0 gives 24323 - 357 = 23966. A block holds every remainder of b %
            // 28 once, which yields exactly one rent and one power debit per month.
            const int monat = ende - (9'999 - b) / 28;
            char datum[32];
            std::snprintf(datum, sizeof datum, "%02d.%02d.%05d", 1 + b % 28, 1 + monat % 12, 10000 + monat / 12);
            std::string was = "Einkauf " + std::to_string(b % 13), betrag = std::to_string(5 + b % 70) + ",00";
            if (b % 28 == 0) was = "Miete " + std::to_string(a), betrag = "1.000,00";
            if (b % 28 == 1) was = "Strom " + std::to_string(a), betrag = "80,00";
            text += std::string("K;") + datum + ";" + datum + ";Lastschrift;" + was + ";-" + betrag + " €;EUR;" + was +
                    ";R" + std::to_string(b) + "\n";
        }
        k.push_back(Konto::ausTabelle("Konto_Bank_" + std::string(a < 2 ? "Giro" : "Anlage") + std::to_string(a) + "_Haus.csv",
                                      CSV::lesen(text)));
    }
    return k;
}

// Year and month match the fixed date of 16 December 2026 that the views receive; change them
// together.
FixeAusgaben fix(const std::vector<Konto>& k) { return FixeAusgaben::erkennen(k, {}, std::nullopt, 2026, 12); }

void FixkostenUndPlanAufbau(benchmark::State& state) {
    Umfeld u;
    AppModell::Umgebung au;
    au.einstellungen = &u.einstellungen;
    au.appOrdner = u.tmp.filePath("app").toStdString();
    AppModell modell(au);
    const auto k = konten();
    modell.kontenSetzen(k);
    const auto f = fix(k);
    const std::function<Tag()> heute = [] { return *Tag::init(2026, 12, 16); };
    // The three views stay alive through the loop, so whatever they do directly in response to
    // fixSetzen counts towards its time.
    FixeAusgabenAnsicht uebersicht(modell, *u.daten, heute);
    FixeAusgabenJahre jahre(modell);
    AusgabenPlanAnsicht plan(modell, *u.daten, heute);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Starts from f each time, so the list stays at one item more than f instead of growing.
        // The rising amount (1, 2, 3) makes each list differ from the one before.
        FixeAusgaben neu = f;
        FixPosten extra;
        extra.name = "Extra";
        extra.art = "Sonstiges";
        extra.betrag = Dezimal(++i);
        extra.konto = k.front().name();
        neu.posten.push_back(extra);
        state.ResumeTiming();
        modell.fixSetzen(neu);
    }
    state.counters["Posten"] = static_cast<double>(f.posten.size());
}
BENCHMARK(FixkostenUndPlanAufbau)->Unit(benchmark::kMillisecond);

void PlanHaken(benchmark::State& state) {
    // Ticking writes to the store's folder, so this benchmark needs the variant with one.
    Umfeld u(true);
    AppModell::Umgebung au;
    au.einstellungen = &u.einstellungen;
    au.appOrdner = u.tmp.filePath("app").toStdString();
    AppModell modell(au);
    const auto k = konten();
    modell.kontenSetzen(k);
    modell.fixSetzen(fix(k));
    AusgabenPlanAnsicht plan(modell, *u.daten, [] { return *Tag::init(2026, 12, 16); });
    plan.resize(1200, 760);
    bool an = false;
    for (auto _ : state) {
        an = !an;
        // The state flips each round, so every call has a change to write; a refused write marks
        // the benchmark as failed instead of reporting a time for no work.
        if (!plan.abhaken("budget", an)) state.SkipWithError("nicht geschrieben");
        plan.repaint();
    }
}
BENCHMARK(PlanHaken)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
