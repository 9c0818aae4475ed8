#pragma once
// Measures of the timeline's year rows at the width the list has: figures whole, milestones shown.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTreeView>
#include <cstdint>

#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"
#include "Brovane/vermoegen/Zellen.h"

namespace zeitmessen {

// How far the timeline's pane can scroll sideways (0: everything fits); -1 without its frame.
inline int seitwaerts(ZeitstrahlAnsicht* z) {
    auto* rahmen = z->findChild<QScrollArea*>("ZeitstrahlRahmen");
    return rahmen ? rahmen->horizontalScrollBar()->maximum() : -1;
}

// Every figure of every year row fits its column at the list's width: a text too wide for one
// line may go onto more at its " · " but loses nothing and is never cut.
inline ::testing::AssertionResult zahlenGanz(ZeitstrahlAnsicht* z) {
    QTreeView* liste = z->jahresListe();
    const ZeitstrahlJahreModell* m = z->jahresModell();
    const QFont gross = liste->font();
    const QFont klein = kleineSchrift(gross, 0.8);
    const auto sp = ZeitstrahlDelegat::spalten(QRect(0, 0, liste->viewport()->width(), 100), z->delegat()->aktuelleBreiten());
    if (sp[4].right() >= liste->viewport()->width())
        return ::testing::AssertionFailure() << "die Spalten laufen über den rechten Rand";
    for (int r = 0; r < m->rowCount(); ++r) {
        const ZeitJahrZeile* j = m->jahrZeile(r);
        for (std::size_t s = 0; s < 4; ++s)
            for (const ZeitText& t : j->spalten[s]) {
                const QFontMetrics fm(t.klein ? klein : gross);
                const QStringList zeilen = ZeitstrahlDelegat::zeilen(t.text, fm, sp[s + 1].width());
                if (zeilen.join(QString::fromUtf8(" · ")) != t.text)
                    return ::testing::AssertionFailure() << j->jahr << ": " << t.text.toStdString() << " verliert Text";
                for (const QString& zeile : zeilen)
                    if (fm.horizontalAdvance(zeile) > sp[s + 1].width())
                        return ::testing::AssertionFailure() << j->jahr << ", Spalte " << s + 2 << ": „" << zeile.toStdString()
                                                             << "“ braucht " << fm.horizontalAdvance(zeile) << " von "
                                                             << sp[s + 1].width();
            }
    }
    return ::testing::AssertionSuccess();
}

// Every milestone of the year has its chip inside the row.
inline ::testing::AssertionResult alleMeilensteine(ZeitstrahlAnsicht* z, std::int64_t jahr, std::size_t anzahl, bool ganz) {
    QTreeView* liste = z->jahresListe();
    const QModelIndex i = z->jahresModell()->index(z->jahresModell()->zeileVon(jahr), 0);
    const ZeitJahrZeile* j = z->jahresModell()->jahrZeile(i.row());
    if (!j || j->chips.size() != anzahl) return ::testing::AssertionFailure() << jahr << ": " << (j ? j->chips.size() : 0) << " Meilensteine";
    const QRect zeile = liste->visualRect(i);
    const auto sp = ZeitstrahlDelegat::spalten(zeile, z->delegat()->aktuelleBreiten());
    const QStringList chips(j->chips.begin(), j->chips.end());
    const auto orte = ZeitstrahlDelegat::chipRects(chips, liste->font(), sp[5]);
    const QFontMetrics fm(kleineSchrift(liste->font(), 0.8));
    for (std::size_t k = 0; k < orte.size(); ++k) {
        if (!zeile.contains(orte[k]) || orte[k].width() <= 12)
            return ::testing::AssertionFailure() << jahr << ": „" << chips[static_cast<qsizetype>(k)].toStdString() << "“ fehlt";
        if (ganz && orte[k].width() < fm.horizontalAdvance(chips[static_cast<qsizetype>(k)]) + 12)
            return ::testing::AssertionFailure() << jahr << ": „" << chips[static_cast<qsizetype>(k)].toStdString() << "“ gekürzt";
    }
    return ::testing::AssertionSuccess();
}

// Column 4's Own line keeps its Grow value (on one line where `eineZeile`), and a year's "Kauf"
// line in column 3 ends at least 8 px before its Own line starts (both are right-aligned).
inline ::testing::AssertionResult spalteVier(ZeitstrahlAnsicht* z, bool eineZeile, int* ownZeilen = nullptr,
                                             int* mitKauf = nullptr) {
    QTreeView* liste = z->jahresListe();
    const QFontMetrics kfm(kleineSchrift(liste->font(), 0.8));
    const auto sp = ZeitstrahlDelegat::spalten(QRect(0, 0, liste->viewport()->width(), 100), z->delegat()->aktuelleBreiten());
    for (int r = 0; r < z->jahresModell()->rowCount(); ++r) {
        const ZeitJahrZeile* j = z->jahresModell()->jahrZeile(r);
        QString own, kauf;
        for (const ZeitText& t : j->spalten[2])
            if (t.text.startsWith("Own ")) own = t.text;
        for (const ZeitText& t : j->spalten[1])
            if (t.text.startsWith("Kauf ")) kauf = t.text;
        if (own.isEmpty()) continue;
        if (ownZeilen) ++*ownZeilen;
        const QStringList zeilen = ZeitstrahlDelegat::zeilen(own, kfm, sp[3].width());
        if (!own.contains(QString::fromUtf8(" · Grow ")) || (eineZeile && zeilen.size() != 1))
            return ::testing::AssertionFailure() << j->jahr << ": " << zeilen.join(" / ").toStdString();
        if (kauf.isEmpty()) continue;
        if (mitKauf) ++*mitKauf;
        const int luecke = sp[3].right() + 1 - kfm.horizontalAdvance(zeilen.front()) - (sp[2].right() + 1);
        if (luecke < 8) return ::testing::AssertionFailure() << j->jahr << ": „" << kauf.toStdString() << "“ " << luecke << " px vor „Own“";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zeitmessen
