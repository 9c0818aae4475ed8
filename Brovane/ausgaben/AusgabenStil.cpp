/*
 * Gives the income, spending and fixed-cost pages one look through free functions that keep no
 * state. Cells are made first and put into a model, `tabelle` wraps that model in a passive view,
 * and `hoeheAnpassen` then fixes the view's height so that the page from `seite` does the
 * scrolling.
 */
#include "Brovane/ausgaben/AusgabenStil.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Brovane/ansicht/Anzeigetext.h"

namespace AusgabenStil {

QColor gruen() { return QColor(0x1f, 0x8a, 0x3b); }
QColor rot() { return negativFarbe(); }
QColor sekundaer() { return QApplication::palette().color(QPalette::PlaceholderText); }
QColor orange() { return QColor(0xe0, 0x85, 0x1f); }

QStandardItem* zelle(const QString& text, bool links, const QColor& farbe, bool fett) {
    auto* i = new QStandardItem(text);
    i->setEditable(false);
    i->setTextAlignment((links ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (farbe.isValid()) i->setForeground(farbe);
    if (fett) {
        QFont f = i->font();
        f.setWeight(QFont::DemiBold);
        i->setFont(f);
    }
    return i;
}

// Cells that were never set are created here, so the background runs across the full width of the
// row. An invalid colour leaves the backgrounds as they are.
void zeileHervorheben(QStandardItemModel* m, int zeile, bool fett, const QColor& hintergrund) {
    for (int s = 0; s < m->columnCount(); ++s) {
        QStandardItem* i = m->item(zeile, s);
        if (!i) {
            i = zelle({});
            m->setItem(zeile, s, i);
        }
        QFont f = i->font();
        f.setWeight(fett ? QFont::DemiBold : QFont::Normal);
        i->setFont(f);
        if (hintergrund.isValid()) i->setBackground(hintergrund);
    }
}

QTableView* tabelle(QStandardItemModel* modell, QWidget* eltern) {
    auto* t = new QTableView(eltern);
    t->setModel(modell);
    t->setShowGrid(false);
    t->verticalHeader()->hide();
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setWordWrap(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setHighlightSections(false);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return t;
}

// Call it once the model is filled: the height is a snapshot, and rows added later would be cut
// off, as the vertical bar is off. Room for the horizontal bar is always added, so its appearance
// hides no row.
void hoeheAnpassen(QTableView* t) {
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->resizeRowsToContents();
    int h = t->horizontalHeader()->isVisible() ? t->horizontalHeader()->sizeHint().height() : 0;
    for (int r = 0; r < t->model()->rowCount(); ++r) h += t->rowHeight(r);
    t->setFixedHeight(h + 2 * t->frameWidth() + t->horizontalScrollBar()->sizeHint().height());
}

QScrollArea* seite(QVBoxLayout*& inhalt, int rand, int abstand) {
    auto* flaeche = new QScrollArea;
    // Lets the inner widget follow the width of the area instead of keeping its own size.
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    auto* innen = new QWidget;
    inhalt = new QVBoxLayout(innen);
    inhalt->setContentsMargins(rand, rand, rand, rand);
    inhalt->setSpacing(abstand);
    flaeche->setWidget(innen);
    return flaeche;
}

QLabel* text(const QString& text) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Works on finished text: "5,00 €" becomes "+5,00 €", while "-5,00 €" stays. Only an ASCII hyphen
// counts as a minus.
QString mitVorzeichen(const QString& betragText) {
    return betragText.startsWith(QLatin1Char('-')) ? betragText : QLatin1Char('+') + betragText;
}

}  // namespace AusgabenStil
