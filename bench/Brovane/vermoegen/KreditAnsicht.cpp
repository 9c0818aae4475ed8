// The loans page of a 30-year loan: evaluation, yearly and monthly tables and the chart,
// built anew; target under 20 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "bench/QtBenchHilfe.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/KreditAnsicht.h"
#include "core/basis/CSV.h"
#include "core/konten/Konto.h"

namespace {

// Times building the loans page from a model that holds one small account table, including the
// switch to the monthly view and the page's destruction.
QApplication& anwendung() { return benchhilfe::qtAnwendung(); }

void KreditSeite30Jahre(benchmark::State& state) {
    anwendung();
    QTemporaryDir dir;
    QSettings einstellungen(dir.filePath(QStringLiteral("e.ini")), QSettings::IniFormat);
    AppModell::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = utf8(dir.filePath(QStringLiteral("Mervask")));
    AppModell modell(u);
    // The figures fit together: 3 % of 200,000 is 6,000 a year or 500 a month, so the payment of
    // 843 leaves 343 for repayment.
    const std::string text =
        "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\n"
        "Haus;31.12.2025;;Kapitalstand;Kapitalstand laut Allianz: 200.000,00 €;-200.000,00;EUR;Bank;H\n"
        "Haus;01.01.2026;;Zahlung;Rate;843,00;EUR;Giro;H\n"
        "Haus;31.01.2026;;Zinsen;Zinsen 3,00 %;-500,00;EUR;Bank;H\n";
    modell.kontenSetzen({Konto::ausTabelle("Konto_Bank_Baudarlehen-Haus_X.csv", CSV::lesen(text))});
    // A fixed day keeps the evaluation the same whenever the benchmark runs.
    KreditAnsicht::Umgebung umgebung{&einstellungen, [] { return Tag{2026, 6, 1}; }};
    for (auto _ : state) {
        KreditAnsicht a(modell, umgebung);
        a.resize(1200, 760);
        a.monatlichSetzen(true);
        // front() needs at least one loan, so the table above must be recognised as one.
        benchmark::DoNotOptimize(a.kredite().front().jahre.size());
    }
}

}  // namespace

BENCHMARK(KreditSeite30Jahre)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
