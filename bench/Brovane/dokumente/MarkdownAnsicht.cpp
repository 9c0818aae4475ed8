// A list note of 1 MB (and 200 KB, 5 MB to see the growth): ten tables of 150 rows with euro sums between paragraphs and
// check lists. Target: parsed and its first screen laid out and painted under 50 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QString>

#include "Brovane/dokumente/MarkdownAnsicht.h"
#include "bench/QtBenchHilfe.h"

namespace {

QString notiz(int bytes) {
    QString t;
    for (int tabelle = 0; tabelle < 10; ++tabelle) {
        t += QString("## Abschnitt %1\n\n").arg(tabelle);
        t += "| Artikel | Laden | Menge | Betrag |\n|---|---|--:|--:|\n";
        for (int z = 0; z < 150; ++z)
            t += QString("| Posten %1 mit etwas Text | Laden %2 | %3 | %4,%5 € |\n").arg(z).arg(z % 7).arg(z % 5 + 1).arg(z).arg(z % 100, 2, 10, QChar('0'));
        t += "\n";
    }
    // Filled up with items and paragraphs to the size asked for.
    int i = 0;
    qsizetype groesse = t.toUtf8().size();
    while (groesse < bytes) {
        QString zeile = QString("- [%1] Aufgabe %2 mit **fetter** und *kursiver* Schrift, siehe https://example.org/%2\n")
                            .arg(i % 3 == 0 ? "x" : " ")
                            .arg(i);
        if (++i % 50 == 0) zeile += "\nEin Absatz zwischen den Listen mit `Code` und ~~Strich~~.\n\n";
        groesse += zeile.toUtf8().size();
        t += zeile;
    }
    return t;
}

// The view at the window's size, shown, with nothing pending.
struct GezeigteAnsicht {
    GezeigteAnsicht() {
        ansicht.resize(1200, 760);
        ansicht.show();
        QCoreApplication::processEvents();
    }
    int anwendung = (benchhilfe::qtAnwendung(), 0);  // before the view: a widget needs the application
    MarkdownAnsicht ansicht{QString(), [](const QString&) {}};
};

void BM_NotizZeigen(benchmark::State& state) {
    const QString text = notiz(static_cast<int>(state.range(0)));
    GezeigteAnsicht g;
    MarkdownAnsicht& ansicht = g.ansicht;
    int n = 0;
    for (auto _ : state) {
        // Another text each time, so that nothing is kept from the last round.
        ansicht.textSetzen(text + QString::number(++n));
        QPixmap bild = ansicht.viewport()->grab();
        benchmark::DoNotOptimize(bild);
    }
}
BENCHMARK(BM_NotizZeigen)->Arg(200'000)->Arg(1'000'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond);

// A box ticked in a note drawn whole: the note comes back with its first screen
// (the drawn document it replaces is deleted in a later step).
void BM_NotizNachHaekchen(benchmark::State& state) {
    const QString text = notiz(static_cast<int>(state.range(0)));
    GezeigteAnsicht g;
    MarkdownAnsicht& ansicht = g.ansicht;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ansicht.textSetzen(text + QString::number(++n));
        ansicht.linkRechteck(QStringLiteral("https://example.org/nirgends"));
        QString getickt = text + QString::number(n);
        getickt.replace(getickt.indexOf(QStringLiteral("- [ ]")), 5, QStringLiteral("- [x]"));
        state.ResumeTiming();
        ansicht.textSetzen(getickt);
        QPixmap bild = ansicht.viewport()->grab();
        benchmark::DoNotOptimize(bild);
    }
}
BENCHMARK(BM_NotizNachHaekchen)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// All of the note drawn (what the steps after the first screen add up to): grows
// linearly with the note.
void BM_NotizGanz(benchmark::State& state) {
    const QString text = notiz(static_cast<int>(state.range(0)));
    GezeigteAnsicht g;
    MarkdownAnsicht& ansicht = g.ansicht;
    int n = 0;
    for (auto _ : state) {
        ansicht.textSetzen(text + QString::number(++n));
        // A query on the drawn document needs all of it.
        benchmark::DoNotOptimize(ansicht.linkRechteck(QStringLiteral("https://example.org/nirgends")));
    }
}
BENCHMARK(BM_NotizGanz)->Arg(200'000)->Arg(1'000'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
