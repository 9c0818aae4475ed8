// The life-insurance page when the evaluation of 30 contracts of 40 years arrives: the GUI
// thread's part (figures, table, section, charts, yearly table); target under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "bench/QtBenchHilfe.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/LVAuswertungAnsicht.h"
#include "core/basis/CSV.h"
#include "core/konten/Konto.h"

namespace {

// Times how the life-insurance page takes in a finished evaluation. Thirty generated contracts are
// evaluated once before the loop, and the same views and cache are then applied to one page again
// and again. Only the applying and the deletion of replaced objects are measured.
QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

// Writes 40 years of twelve payments and one year-end valuation, 520 rows per contract. The number
// n goes into the reference, the file name and the valuation amount, so the contracts differ.
Konto vertrag(int n) {
    std::string text =
        "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz;Garantierte Auszahlung;"
        "Garantierte Rente;Garantie gilt zum\n";
    for (int j = 1986; j < 2026; ++j) {
        for (int m = 1; m <= 12; ++m)
            text += "V;01." + std::string(m < 10 ? "0" : "") + std::to_string(m) + "." + std::to_string(j) +
                    ";;Beitrag;Beitrag;100,00;EUR;V;V-" + std::to_string(n) + ";;;\n";
        // For 1990 the guaranteed payout is 1000 * 10 = 10000,00 and the guaranteed pension 10,00,
        // valid to 01.01.1991.
        text += "V;31.12." + std::to_string(j) + ";;Wertanpassung;Brief;" + std::to_string(20 + n) + ",00;EUR;V;V-" +
                std::to_string(n) + ";" + std::to_string(1000 * (j - 1980)) + ",00;" + std::to_string(j - 1980) +
                ",00;01.01." + std::to_string(j + 1) + "\n";
    }
    return Konto::ausTabelle("Konto_Versicherer_LV-" + std::to_string(n) + "_X.csv", CSV::lesen(text));
}

void LVErgebnisAnwenden(benchmark::State& state) {
    anwendung();
    QTemporaryDir dir;
    QSettings einstellungen(dir.filePath(QStringLiteral("e.ini")), QSettings::IniFormat);
    AppModell::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = utf8(dir.filePath(QStringLiteral("Mervask")));
    AppModell modell(u);
    TilomaDaten::Umgebung du;
    du.einstellungen = &einstellungen;
    du.appOrdner = u.appOrdner;
    TilomaDaten daten(du);
    std::vector<Konto> konten;
    for (int i = 0; i < 30; ++i) konten.push_back(vertrag(i));
    const Tag heute{2026, 6, 1};
    const auto sichten = LVAuswertungAnsicht::sichtenBerechnen(konten, {}, std::nullopt, heute);
    const auto cache = LVAuswertungAnsicht::manuelleJahre(konten, sichten);
    LVAuswertungAnsicht::Umgebung au;
    au.heute = [heute] { return heute; };
    LVAuswertungAnsicht a(modell, daten, std::nullopt, au);
    a.resize(1200, 760);
    for (auto _ : state) {
        // Passes the page's current generation, read anew in each pass, so the result counts as
        // belonging to its present state.
        a.anwenden(a.generation(), sichten, cache);
        // Objects released with deleteLater() are freed only when this event is delivered. No
        // event loop runs here, so without the call they would pile up from pass to pass.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

BENCHMARK(LVErgebnisAnwenden)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
