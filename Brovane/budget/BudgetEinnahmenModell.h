#pragma once
// The income rows of the budget wizard's third step as a table model: switch,
// kind with its badge, amount per month, reset and delete. The model changes
// nothing itself; it reports what the user did and is filled again from the
// stored settings.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

#include "Brovane/ansicht/Zahlzelle.h"
#include "core/budget/Budget.h"

class BudgetEinnahmenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Spalte { art, marke, betrag, einheit, zuruecksetzen, loeschen, spalten };

    explicit BudgetEinnahmenModell(QObject* eltern = nullptr);

    void setzen(std::vector<BudgetEinnahmeZeile> zeilen);
    const std::vector<BudgetEinnahmeZeile>& zeilen() const { return zeilen_; }
    // "Eigene", "Wiederkehrend" or "Selten".
    static QString markeText(const BudgetEinnahmeZeile& z);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void aktivGesetzt(int zeile, bool an);
    void betragGesetzt(int zeile, double betrag);

private:
    std::vector<BudgetEinnahmeZeile> zeilen_;
};

// "1234,50": exactly two fraction digits, no grouping.
QString budgetBetragText(double betrag);

// Edits an amount cell with the amount field (0 and above: an income that
// stopped may count 0); a text it refuses changes nothing and says why.
class BudgetBetragDelegat : public Zahlzelle {
    Q_OBJECT
public:
    using Zahlzelle::Zahlzelle;
    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modell, const QModelIndex& index) const override;
};
