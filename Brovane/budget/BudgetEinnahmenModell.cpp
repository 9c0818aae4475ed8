/*
 * Presents the income rows as six table columns and turns edits into signals instead of storing
 * them. setzen() supplies the rows and data() derives text, colours and icons from them. An edit
 * arrives in setData(), either from the check box or from BudgetBetragDelegat, and leaves as
 * aktivGesetzt or betragGesetzt with the row number. The cell shows the new value only after the
 * rows are set again, so row numbers refer to the list passed last.
 */
#include "Brovane/budget/BudgetEinnahmenModell.h"

#include <QBrush>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <cmath>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/Zahlzelle.h"

// Serves both the cell and its editor, so editing starts with exactly the text that was shown.
// Without the option the German locale would write "1.234,50".
QString budgetBetragText(double betrag) {
    QLocale l(QLocale::German);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(betrag, 'f', 2);
}

BudgetEinnahmenModell::BudgetEinnahmenModell(QObject* eltern) : QAbstractTableModel(eltern) {}

// The swap has to lie between the two reset calls: views drop their indexes and read everything
// anew, so the number of rows may change freely.
void BudgetEinnahmenModell::setzen(std::vector<BudgetEinnahmeZeile> zeilen) {
    beginResetModel();
    zeilen_ = std::move(zeilen);
    endResetModel();
}

// Own rows come first, so `vorgeschlagen` has no influence on their badge.
QString BudgetEinnahmenModell::markeText(const BudgetEinnahmeZeile& z) {
    if (z.eigene) return "Eigene";
    return z.vorgeschlagen ? "Wiederkehrend" : "Selten";
}

int BudgetEinnahmenModell::rowCount(const QModelIndex& eltern) const {
    return eltern.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

// `spalten` is the last enumerator and therefore equals the number of columns, 6; a new column
// belongs in front of it.
int BudgetEinnahmenModell::columnCount(const QModelIndex& eltern) const { return eltern.isValid() ? 0 : spalten; }

// A role that a column does not handle breaks out of the switch and yields an empty value, which
// leaves the view at its default.
QVariant BudgetEinnahmenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const BudgetEinnahmeZeile& z = zeilen_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case art:
            if (rolle == Qt::DisplayRole) return qt(z.art);
            if (rolle == Qt::CheckStateRole) return z.aktiv ? Qt::Checked : Qt::Unchecked;
            break;
        case marke:
            if (rolle == Qt::DisplayRole) return markeText(z);
            if (rolle == Qt::ForegroundRole && !z.eigene && !z.vorgeschlagen)
                return QPalette().brush(QPalette::PlaceholderText);
            if (rolle == Qt::BackgroundRole) {
                // Only recurring incomes get the accent colour; own and rare ones share the
                // neutral one. At 20 % opacity the badge text stays readable on it.
                QColor c = z.vorgeschlagen && !z.eigene ? QPalette().color(QPalette::Highlight)
                                                        : QPalette().color(QPalette::Mid);
                c.setAlphaF(0.2);
                return QBrush(c);
            }
            if (rolle == Qt::TextAlignmentRole) return Qt::AlignCenter;
            break;
        case betrag:
            if (rolle == Qt::DisplayRole) return budgetBetragText(Budget::alsDouble(z.betrag));
            if (rolle == Qt::EditRole) return Budget::alsDouble(z.betrag);
            if (rolle == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            if (rolle == Qt::AccessibleTextRole) return QString("Betrag");
            break;
        case einheit:
            if (rolle == Qt::DisplayRole) return QString("€ / Monat");
            if (rolle == Qt::ForegroundRole) return QPalette().brush(QPalette::PlaceholderText);
            break;
        case zuruecksetzen:
            // Guards the dereference of `erkannt` in the tooltip as well: it relies on geaendert()
            // being true only where a recognised amount exists.
            if (!z.geaendert()) break;
            if (rolle == Qt::DecorationRole) return Symbole::icon("arrow.uturn.backward");
            if (rolle == Qt::ToolTipRole)
                return "Auf den erkannten Betrag " + euroText(*z.erkannt) + " zurücksetzen";
            if (rolle == Qt::AccessibleTextRole) return QString("Zurücksetzen");
            break;
        case loeschen:
            if (!z.eigene) break;
            if (rolle == Qt::DecorationRole) return Symbole::icon("trash");
            if (rolle == Qt::ToolTipRole || rolle == Qt::AccessibleTextRole) return QString("Löschen");
            break;
        default: break;
    }
    return {};
}

// True means the request was passed on, not that a value changed here. A receiver may call
// setzen() during the signal, so the index must not be used after the emit.
bool BudgetEinnahmenModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (!index.isValid() || index.row() >= rowCount()) return false;
    if (index.column() == art && rolle == Qt::CheckStateRole) {
        emit aktivGesetzt(index.row(), wert.toInt() == Qt::Checked);
        return true;
    }
    if (index.column() == betrag && rolle == Qt::EditRole) {
        bool ok = false;
        const double x = wert.toDouble(&ok);
        // A value that is no number is refused before a signal goes out; otherwise it would be
        // reported as 0.
        if (!ok) return false;
        emit betragGesetzt(index.row(), x);
        return true;
    }
    return false;
}

// No cell is selectable. The amount of a switched-off row loses even its enabled flag, so it
// appears greyed and opens no editor until the row is switched on.
Qt::ItemFlags BudgetEinnahmenModell::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const BudgetEinnahmeZeile& z = zeilen_[static_cast<std::size_t>(index.row())];
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == art) f |= Qt::ItemIsUserCheckable;
    if (index.column() == betrag) {
        if (z.aktiv)
            f |= Qt::ItemIsEditable;
        else
            f &= ~Qt::ItemIsEnabled;
    }
    return f;
}

QWidget* BudgetBetragDelegat::createEditor(QWidget* eltern, const QStyleOptionViewItem&, const QModelIndex&) const {
    Zahlregel regel = Zahlregel::fuerBetrag(false);
    // Replaces the range of the ready-made amount rule, so 0 is accepted here, while the form for
    // a new income demands more than 0.
    regel.bereich = Zahlregel::Bereich::nichtNegativ;
    auto* feld = Zahlzelle::feld(eltern, regel);
    feld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    feld->setAccessibleName("Betrag");
    return feld;
}

void BudgetBetragDelegat::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static_cast<QLineEdit*>(editor)->setText(budgetBetragText(index.data(Qt::EditRole).toDouble()));
}

// Leaving early keeps the old amount in the model. An accepted value goes through setData() and so
// ends as the betragGesetzt signal; a field without a value sends nothing.
void BudgetBetragDelegat::setModelData(QWidget* editor, QAbstractItemModel* modell, const QModelIndex& index) const {
    if (abgelehnt(editor)) return;
    if (auto x = static_cast<Zahlfeld*>(editor)->wert()) modell->setData(index, x->alsDouble(), Qt::EditRole);
}
