// The budget analysis wizard over 12 accounts of 10,000 bookings each with 300
// recurring debits. Targets: while the analysis runs in the background and its
// result is applied, no stretch of the GUI thread over 50 ms; each step built
// from the cached analysis under 50 ms; one choice in step 4 written to
// "Budget.json" and the step drawn again under 50 ms.
#include <benchmark/benchmark.h>

#include "bench/QtBenchHilfe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/budget/BudgetAnsicht.h"
#include "Brovane/budget/BudgetPostenModell.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Werte.h"

namespace {

constexpr int kontenZahl = 12;
constexpr int buchungenJeKonto = 10000;
constexpr int abbuchungenJeKonto = 25;  // 300 in all
const Tag heute = *Tag::init(2026, 12, 16);

// A payee name without digits, one per number ("Bbac"): digits end a payee's name.
std::string name(int n) {
    std::string s(1, static_cast<char>('A' + n % 26));
    for (n /= 26; s.size() < 4; n /= 26) s += static_cast<char>('a' + n % 26);
    return s;
}

// Three years up to November 2026: each account's 25 monthly debits, a salary on
// the giro accounts, the rest card payments to changing shops.
Konto konto(int k) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen.reserve(buchungenJeKonto);
    const std::int64_t ende = Tag::tageszahl(2026, 11, 30);
    auto zeile = [&](const Tag& tag, const std::string& text, const std::string& betrag, const std::string& gegen) {
        t.zeilen.push_back({"Bank " + std::to_string(k), Werte::datumText(tag), Werte::datumText(tag), "Lastschrift",
                            text, betrag, "EUR", gegen, "R" + std::to_string(t.zeilen.size())});
    };
    for (int m = 0; m < 36; ++m) {
        const std::int64_t monat = 2023 * 12 + 11 + m;
        const std::int64_t jahr = monat / 12, mon = monat % 12 + 1;
        for (int a = 0; a < abbuchungenJeKonto; ++a) {
            char betrag[32];
            std::snprintf(betrag, sizeof betrag, "-%d,%02d €", 10 + (k * 31 + a * 17) % 400, a % 100);
            zeile(*Tag::init(jahr, mon, 1 + a % 28), "Vertrag " + name(k * abbuchungenJeKonto + a), betrag,
                  "Anbieter");
        }
        if (k < 10) zeile(*Tag::init(jahr, mon, 1), "Firma " + std::to_string(k), "3.100,00 €", "Firma");
    }
    for (int i = 0; static_cast<int>(t.zeilen.size()) < buchungenJeKonto; ++i) {
        const Tag tag = Tag::ausTageszahl(ende - i % 1000);
        char betrag[32];
        std::snprintf(betrag, sizeof betrag, "-%d,%02d €", 3 + (i * 7) % 90, i % 100);
        zeile(tag, "Kartenzahlung Laden " + std::to_string(i % 700), betrag, "");
    }
    const char* art = k < 10 ? "Giro" : (k == 10 ? "Sparen" : "Kreditkarte");
    return Konto::ausTabelle("Konto_Bank" + std::to_string(k) + "_" + art + "_Anna.csv", std::move(t));
}

struct Lager {
    QTemporaryDir tmp;
    QSettings einstellungen{tmp.filePath("einstellungen.ini"), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    std::unique_ptr<AppModell> konten;
    std::unique_ptr<BudgetAnsicht> ansicht;

    Lager() {
        benchhilfe::qtAnwendung();
        Symbole::themaEinrichten();
        const std::string ordner = tmp.filePath("Tiloma").toStdString();
        std::filesystem::create_directories(ordner + "/Auswertungen");
        std::ofstream(ordner + "/Auswertungen/Einnahmen.csv", std::ios::binary) << "Monat;Art;Betrag\r\n2026-11;Firma;3100\r\n";
        einstellungen.setValue("TilomaOrdner", qt(ordner));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp.filePath("app").toStdString();
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        while (daten->laedt() || !daten->zuletztGelesen()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        AppModell::Umgebung ku;
        ku.einstellungen = &einstellungen;
        ku.appOrdner = tmp.filePath("app").toStdString();
        konten = std::make_unique<AppModell>(ku);
        std::vector<Konto> alle;
        KontenEinstellungen e;
        for (int k = 0; k < kontenZahl; ++k) {
            alle.push_back(konto(k));
            e.eintraege.push_back({alle.back().dateiname, k < 10 ? Kontoart::giro : (k == 10 ? Kontoart::sparen : Kontoart::kreditkarte)});
        }
        konten->kontenSetzen(std::move(alle));
        konten->kontenEinstellungenSetzen(e);
        ansicht = std::make_unique<BudgetAnsicht>(*daten, *konten, BudgetAnsicht::Umgebung{[] { return heute; }, {}, &einstellungen});
        ansicht->resize(1000, 760);
        ansicht->show();
        QApplication::processEvents();
    }

    void ruhen() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Enters step 3 from step 2, which runs the analysis afresh; waits for its result.
    // Returns the longest gap between two ticks of a 1 ms timer meanwhile, in ms.
    double analysieren() {
        ansicht->schrittSetzen(1);
        ruhen();
        QElapsedTimer uhr;
        uhr.start();
        qint64 letzter = 0, laengste = 0;
        QTimer takt;
        takt.setTimerType(Qt::PreciseTimer);
        QObject::connect(&takt, &QTimer::timeout, [&] {
            const qint64 jetzt = uhr.nsecsElapsed();
            laengste = std::max(laengste, jetzt - letzter);
            letzter = jetzt;
        });
        takt.start(1);
        ansicht->schrittSetzen(2);
        while (!ansicht->analyse()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        ruhen();
        laengste = std::max(laengste, uhr.nsecsElapsed() - letzter);
        return static_cast<double>(laengste) / 1e6;
    }
};

Lager& lager() {
    static Lager* l = new Lager;
    return *l;
}

void AnalyseImHintergrund(benchmark::State& state) {
    Lager& l = lager();
    double blockade = 0;
    for (auto _ : state) blockade = std::max(blockade, l.analysieren());
    state.counters["laengsteBlockade_ms"] = blockade;
    state.counters["Abbuchungen"] = static_cast<double>(l.ansicht->analyse()->fix.posten.size());
}
BENCHMARK(AnalyseImHintergrund)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Step 3, 4 or 5 (index 2, 3, 4) built from the cached analysis, coming from the one before.
void SchrittAusDemErgebnis(benchmark::State& state) {
    Lager& l = lager();
    if (!l.ansicht->analyse()) l.analysieren();
    const int schritt = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        l.ansicht->schrittSetzen(schritt == 2 ? 3 : schritt - 1);
        l.ruhen();
        state.ResumeTiming();
        l.ansicht->schrittSetzen(schritt);
        l.ruhen();
    }
    if (!l.ansicht->analyse()) state.SkipWithError("the step ran the analysis again");
}
BENCHMARK(SchrittAusDemErgebnis)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One category chosen in step 4: written to "Budget.json", the step drawn again.
void WahlInSchrittVier(benchmark::State& state) {
    Lager& l = lager();
    if (!l.ansicht->analyse()) l.analysieren();
    l.ansicht->schrittSetzen(3);
    l.ruhen();
    int runde = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTableView* liste = nullptr;
        for (auto* v : l.ansicht->findChildren<QTableView*>("notwendig"))
            if (v->isVisible()) liste = v;
        if (!liste) {
            state.SkipWithError("no section Notwendig");
            break;
        }
        auto* m = liste->model();
        const QModelIndex i = m->index(0, BudgetPostenModell::kategorie);
        state.ResumeTiming();
        // Alternating so that each choice changes the settings.
        m->setData(i, (runde++ % 2) ? int(BudgetKategorie::wohnen) : int(BudgetKategorie::versicherungen), Qt::EditRole);
        l.ruhen();
    }
}
BENCHMARK(WahlInSchrittVier)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
