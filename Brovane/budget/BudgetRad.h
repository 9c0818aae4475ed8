#pragma once
// One budget result as a ring: the categories' monthly sums as slices in their
// group's colour, the income as a faint ring behind them, what is not spent as
// an open arc, the amount left in the centre and the groups as a legend beside.
#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/budget/Budget.h"

class QChart;
class QLabel;
class QPieSeries;

class BudgetRad : public QWidget {
    Q_OBJECT
public:
    struct Stueck {
        QString id;  // "Notwendig-Wohnen"
        QString name;
        double wert = 0;
        QColor farbe;
    };

    static QColor gruppenFarbe(BudgetGruppe g);
    static std::vector<Stueck> stuecke(const BudgetErgebnis& e);
    // max(income − expenses, 0); 0 for a difference that is not a number.
    static double rest(const BudgetErgebnis& e);
    static QString barrierefreiText(const BudgetErgebnis& e);

    explicit BudgetRad(const BudgetErgebnis& ergebnis, QWidget* eltern = nullptr);

    QPieSeries* ring() const { return ring_; }
    QPieSeries* scheiben() const { return scheiben_; }
    QLabel* uebrigText() const { return uebrig_; }
    QLabel* vonText() const { return von_; }

private:
    QPieSeries* ring_;
    QPieSeries* scheiben_;
    QLabel* uebrig_;
    QLabel* von_;
};
