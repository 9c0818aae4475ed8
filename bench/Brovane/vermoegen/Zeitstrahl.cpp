// The timeline after one planned entry changed: the run over 40 years with 500 entries (50 of
// them monthly), 12 accounts with 2 loans and 5 pension contracts, then the year list painted
// anew; target under 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTreeView>

#include "bench/QtBenchHilfe.h"
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"
#include "core/basis/CSV.h"

namespace {

// Feeds hand-made accounts, assets and planned entries through the calculation and the painting
// that follow a changed amount. The input, model and tree view are built once, outside the timing.
// Each pass then alters one entry, computes the whole result again, hands it to the model and
// renders the view into a pixmap. Accounts start as CSV text, so their rows must fit the nine
// columns of the header put before them.
Konto konto(const std::string& datei, const std::string& zeilen) {
    return Konto::ausTabelle(datei, CSV::lesen("Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\n" +
                                               zeilen));
}

ZeitstrahlAnsicht::Eingaben eingaben() {
    ZeitstrahlAnsicht::Eingaben e;
    e.heute = Tag{2026, 6, 1};
    e.einstellungen.startJahr = 2026;
    e.einstellungen.horizont = 2065;
    e.konten.push_back(konto("Konto_DKB_TG_Ulvard.csv", "TG;01.01.2026;;Start;Start;25.000,00;EUR;;\n"));
    for (int i = 0; i < 2; ++i) {
        // The same name goes to the account and to its entry in kontenEinstellungen, so the two
        // must stay identical.
        const std::string n = "Konto_Bank_Baudarlehen-" + std::to_string(i) + "_Haushalt.csv";
        // The interest row is one month at 3 % on 200.000,00: 6.000,00 / 12 = 500,00. With the
        // payment of 843,00 the rows sum to -199.657,00.
        e.konten.push_back(konto(n, "H;31.12.2025;;Kapitalstand;Kapitalstand laut Bank: 200.000,00 €;-200.000,00;EUR;Bank;H\n"
                                    "H;01.01.2026;;Zahlung;Rate;843,00;EUR;Giro;H\n"
                                    "H;31.01.2026;;Zinsen;Zinsen 3,00 %;-500,00;EUR;Bank;H\n"));
        e.kontenEinstellungen.push_back({n, Kontoart::kredit});
    }
    for (int i = 0; i < 9; ++i)
        e.konten.push_back(konto("Konto_Bank_Giro-" + std::to_string(i) + "_Haushalt.csv",
                                 "G;01.01.2026;;Gutschrift;Lohn;3.000,00;EUR;;\n"));
    VermoegenStand darlehen;
    darlehen.position = "Haus";
    darlehen.art = VermoegenArt::darlehen;
    darlehen.ende = Tag{2036, 6, 30};
    e.vermoegen.push_back(darlehen);
    for (int i = 0; i < 5; ++i) {
        VermoegenStand s;
        s.position = "Rente " + std::to_string(i);
        s.inhaber = "Ulvard";
        s.art = VermoegenArt::betriebsrente;
        s.ende = Tag{2040 + i, 1, 1};
        s.monatsrente = Dezimal(100 + i);
        e.vermoegen.push_back(s);
    }
    // Years run from 2026 to 2065, the whole horizon, and months stay within 1 to 12. Entry 499
    // gets -599 on 1 August 2045.
    for (int i = 0; i < 500; ++i)
        e.eintraege.push_back(ZeitstrahlEintrag("E" + std::to_string(i), ZeitstrahlSpalte::tagesgeld,
                                                "Eintrag " + std::to_string(i), Dezimal(-100 - i),
                                                Tag{2026 + i % 40, 1 + i % 12, 1}, i % 10 == 1, i < 50));
    return e;
}

void ZeitstrahlGeaenderterEintrag(benchmark::State& state) {
    // Qt needs the application object before the first widget or pixmap exists.
    benchhilfe::qtAnwendung();
    ZeitstrahlAnsicht::Eingaben e = eingaben();
    // Declared before the view, which does not own it, so the model is destroyed after the view.
    ZeitstrahlJahreModell modell({});
    QTreeView liste;
    liste.setModel(&modell);
    liste.setHeaderHidden(true);
    liste.setIndentation(0);
    // The view does not take ownership through setItemDelegate; passing it as the parent is what
    // gets the delegate deleted.
    liste.setItemDelegate(new ZeitstrahlDelegat([](std::int64_t) { return false; }, &liste));
    liste.resize(1200, 700);
    int n = 0;
    for (auto _ : state) {
        // The counter gives every pass a new amount, so no pass repeats the input of the one
        // before.
        e.eintraege[7].betrag = Dezimal(++n);
        ZeitstrahlAnsicht::Ergebnis r = ZeitstrahlAnsicht::rechnen(e);
        modell.setzen(r.jahre, r.aktien, r.depotStand, ZeitAnzeige{false, false, 2026});
        QPixmap bild(liste.size());
        // Paints at once, without an event loop, so the drawing falls inside the measured pass.
        liste.render(&bild);
        benchmark::DoNotOptimize(r.jahre.size());
    }
}

}  // namespace

BENCHMARK(ZeitstrahlGeaenderterEintrag)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
