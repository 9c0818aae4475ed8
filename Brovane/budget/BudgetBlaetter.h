#pragma once
// The two small forms of the budget analysis, shown in the wizard's right-hand
// pane: an own monthly income (into "Budget.json") and an own budget item (one
// more row of "BudgetPosten.csv", which the phone shares). Both start empty each
// time the pane opens; they close after a write that succeeded and keep their
// values after one that failed.
#include <QWidget>
#include <optional>
#include <string>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/budget/BudgetPosten.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class Betragsfeld;
class QPushButton;
class TilomaDaten;

class BudgetEinnahmeBlatt : public QWidget {
    Q_OBJECT
public:
    explicit BudgetEinnahmeBlatt(TilomaDaten& daten, QWidget* eltern = nullptr);

    // An own income of that name, letter case and outer blanks of the typed name aside.
    bool gibtEsSchon() const;
    bool hinzufuegenMoeglich() const;
    // Appends the income and writes "Budget.json"; closes the pane when that worked.
    void hinzufuegen();

    QLineEdit* nameFeld() const { return name_; }
    Betragsfeld* betragFeld() const { return betrag_; }
    QPushButton* hinzufuegenKnopf() const { return hinzufuegen_; }
    QLabel* doppeltHinweis() const { return doppelt_; }

private:
    void pruefen();

    TilomaDaten& daten_;
    QFormLayout* form_;
    QLineEdit* name_;
    Betragsfeld* betrag_;
    QLabel* doppelt_;
    QPushButton* hinzufuegen_;
};

class BudgetPostenBlatt : public QWidget {
    Q_OBJECT
public:
    // `heute` is the date the start field begins with.
    BudgetPostenBlatt(TilomaDaten& daten, const Tag& heute, QWidget* eltern = nullptr);

    // The item as typed; none while name or amount do not allow one.
    std::optional<BudgetPosten> posten() const;
    bool hinzufuegenMoeglich() const;
    // Appends the item as one row and writes the table; closes the pane when that worked.
    void hinzufuegen();

    // The table with `p` appended as one row, each cell under its column by name;
    // columns the table lacks are added at the end. No table: the items' header.
    static Tabelle angehaengt(const std::optional<Tabelle>& tabelle, const BudgetPosten& p);

    QLineEdit* nameFeld() const { return name_; }
    Betragsfeld* betragFeld() const { return betrag_; }
    QComboBox* rhythmusWahl() const { return rhythmus_; }
    QComboBox* gruppeWahl() const { return gruppe_; }
    QCheckBox* mitAbSchalter() const { return mitAb_; }
    QDateEdit* abFeld() const { return ab_; }
    QLabel* abTitel() const { return abTitel_; }
    QLabel* faelligHinweis() const { return hinweis_; }
    QCheckBox* planSchalter() const { return plan_; }
    QLineEdit* notizFeld() const { return notiz_; }
    QPushButton* hinzufuegenKnopf() const { return hinzufuegen_; }

private:
    void pruefen();

    TilomaDaten& daten_;
    QFormLayout* form_;
    QLineEdit* name_;
    Betragsfeld* betrag_;
    QComboBox* rhythmus_;
    QComboBox* gruppe_;
    QCheckBox* mitAb_;
    QLabel* abTitel_;
    QDateEdit* ab_;
    QLabel* hinweis_;
    QCheckBox* plan_;
    QLineEdit* notiz_;
    QPushButton* hinzufuegen_;
};
