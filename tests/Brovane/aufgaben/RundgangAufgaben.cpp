// The walk to the task list with its details pane at the default window size: the title
// column gets the room first, the figures (date, duration) are never cut.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"
#include "tests/hilfe/TooltipText.h"

namespace {

class RundgangAufgaben : public testhilfe::Rundgang {};

// What the delegate needs to draw the cell whole.
int bedarf(QTableView* t, const QModelIndex& i) {
    QStyleOptionViewItem o;
    o.initFrom(t->viewport());
    o.font = t->font();
    o.rect = t->visualRect(i);
    return t->itemDelegate()->sizeHint(o, i).width();
}

}  // namespace

TEST_F(RundgangAufgaben, DetailsUndSpalten) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    auto* a = sichtbar<AufgabenAnsicht>("AufgabenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    ASSERT_TRUE(a->zeigeDetails());
    ASSERT_TRUE(a->seite()->isVisible());
    EXPECT_TRUE(a->auswahl().empty());
    aufraeumen(100);
    bild("details");

    QTableView* t = a->tabelle();
    ASSERT_GT(t->model()->rowCount(), 10);
    const int titel = t->columnWidth(AufgabenModell::titel);
    const int datum = t->columnWidth(AufgabenModell::datum);
    const int kategorie = t->columnWidth(AufgabenModell::kategorie);
    // Before: title 210, date 145, category 150. The title gets the room first.
    EXPECT_GT(titel, 210);
    EXPECT_GT(titel, kategorie);
    EXPECT_GE(datum, 110);
    // The columns fill the list, none runs off its right edge.
    int summe = 0;
    for (int c = 0; c < t->model()->columnCount(); ++c) summe += t->columnWidth(c);
    EXPECT_LE(summe, t->viewport()->width());

    // No figure is elided: every date and duration cell fits its column; a cut category
    // name carries its whole text as tooltip.
    for (int r = 0; r < t->model()->rowCount(); ++r) {
        for (int c : {static_cast<int>(AufgabenModell::datum), static_cast<int>(AufgabenModell::dauer)}) {
            const QModelIndex i = t->model()->index(r, c);
            if (i.data().toString().isEmpty()) continue;
            EXPECT_GE(t->columnWidth(c), bedarf(t, i)) << "Zeile " << r << ": " << i.data().toString().toStdString();
        }
        const QModelIndex k = t->model()->index(r, AufgabenModell::kategorie);
        const QString name = k.data().toString();
        if (name.isEmpty() || t->columnWidth(AufgabenModell::kategorie) >= bedarf(t, k)) continue;
        EXPECT_TRUE(testhilfe::tooltipGezeigt(k.data(Qt::ToolTipRole).toString()).contains(name)) << name.toStdString();
    }
}

// A title with "&" from the phone: the task list's tooltip shows it as written, not "&amp;".
TEST_F(RundgangAufgaben, TooltipZeigtTitelWieGeschrieben) {
    const std::string titelText = "Sparplan & Tagesgeld-Zinsen prüfen";
    ASSERT_TRUE(aufgabeVonAussen("R9001", {"Finanzen", "Sparen"}, titelText));
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    auto* a = sichtbar<AufgabenAnsicht>("AufgabenAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    QAbstractItemModel* m = a->tabelle()->model();
    const QModelIndexList treffer =
        m->match(m->index(0, AufgabenModell::titel), Qt::DisplayRole, QString::fromStdString(titelText), 1, Qt::MatchExactly);
    ASSERT_EQ(treffer.size(), 1);
    EXPECT_EQ(testhilfe::tooltipGezeigt(treffer.first().data(Qt::ToolTipRole).toString()), QString::fromStdString(titelText));
}
