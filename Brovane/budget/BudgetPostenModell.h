#pragma once
// The budget items of the wizard's fourth step as a table model: counts,
// name with rhythm and account, amount per month, category, group and, for own
// items, delete. The model reports the user's choices; the wizard stores them
// and fills the model again.
#include <QAbstractTableModel>
#include <QFont>
#include <QList>
#include <QRect>
#include <QStyledItemDelegate>
#include <vector>

#include "core/budget/Budget.h"

class QTableView;

class BudgetPostenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Spalte { name, proMonat, kategorie, gruppe, loeschen, spalten };
    // The second line under the name, "Jährlich · 120,00 € je Zahlung · Giro".
    static constexpr int detailRolle = Qt::UserRole + 1;

    explicit BudgetPostenModell(QObject* eltern = nullptr);
    void setzen(std::vector<BudgetAusgabe> zeilen);
    const std::vector<BudgetAusgabe>& zeilen() const { return zeilen_; }
    static QString detailText(const BudgetAusgabe& a);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void aktivGesetzt(int zeile, bool an);
    void kategorieGesetzt(int zeile, BudgetKategorie k);
    void gruppeGesetzt(int zeile, BudgetGruppe g);

private:
    std::vector<BudgetAusgabe> zeilen_;
};

// Category and group give up width before the name and its detail line do: each at
// the width of its texts while the names fit, down to its symbol and three letters
// (shortened with "…", the whole a hover away) while they do not. The lists share one
// set of widths, so that their columns line up, and follow their width from now on.
void budgetPostenSpaltenVerteilen(const QList<QTableView*>& listen);

// Name and its detail line in one cell, the detail smaller and muted; as wide as
// the wider of the two.
class BudgetPostenNameDelegat : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where name and detail line go in the cell.
    QRect textFlaeche(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The detail line's font.
    static QFont detailSchrift(const QFont& schrift);
};

// A pop-up of choices for a cell whose EditRole is the choice's number; group
// titles head the categories.
class BudgetWahlDelegat : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Art { kategorie, gruppe };
    explicit BudgetWahlDelegat(Art art, QObject* eltern = nullptr) : QStyledItemDelegate(eltern), art_(art) {}
    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modell, const QModelIndex& index) const override;

private:
    Art art_;
};
