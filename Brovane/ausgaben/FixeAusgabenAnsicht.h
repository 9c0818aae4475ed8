#pragma once
// "Fixe Ausgaben": the recurring debits recognised in the account files, by
// kind, with what they cost per month and per year, and beside them the own
// items of "BudgetPosten". Reads only.
#include <QWidget>
#include <functional>

#include "core/basis/Tag.h"

class AppModell;
class QStandardItemModel;
class QTableView;
class TilomaDaten;

class FixeAusgabenAnsicht : public QWidget {
    Q_OBJECT
public:
    // Empty `heute`: today.
    FixeAusgabenAnsicht(AppModell& modell, TilomaDaten& daten, std::function<Tag()> heute = {},
                        QWidget* eltern = nullptr);

    // The summary texts ("Pro Monat", "Pro Jahr", "Posten"); empty while "Keine Daten" shows.
    QStringList zusammenfassung() const;
    QStandardItemModel* modell() const { return modell_; }
    QTableView* liste() const { return liste_; }
    // Rows of the list that head a section.
    static constexpr int abschnittRolle = Qt::UserRole + 1;

private:
    void aufbauen();

    AppModell& app_;
    TilomaDaten& daten_;
    std::function<Tag()> heute_;
    QWidget* inhalt_ = nullptr;
    QStandardItemModel* modell_ = nullptr;
    QTableView* liste_ = nullptr;
};
