#pragma once
// "Ausgaben Plan": the running month's plan of the main Giro account, what is
// still to come in and go out, what is left at the month's end, and every line
// with a tick. Lines ticked by hand and the settings go to "Plan.json".
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/basis/Tag.h"
#include "core/budget/Monatsplan.h"
#include "core/konten/Konto.h"

class AppModell;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class RechteSeite;
class TilomaDaten;

// The form beside the plan: main Giro account and household money per month.
class Betragsfeld;

class PlanEinstellungenBlatt : public QWidget {
    Q_OBJECT
public:
    PlanEinstellungenBlatt(TilomaDaten& daten, std::vector<Konto> giro, QWidget* eltern = nullptr);

    QComboBox* hauptAuswahl() const { return haupt_; }
    Betragsfeld* budgetFeld() const { return budget_; }
    QPushButton* sichernKnopf() const { return sichern_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    // Writes the settings; false (and the form stays) when nothing was written.
    bool sichern();

private:
    TilomaDaten& daten_;
    QComboBox* haupt_;
    Betragsfeld* budget_;
    QPushButton* sichern_;
    QPushButton* abbrechen_;
};

class AusgabenPlanAnsicht : public QWidget {
    Q_OBJECT
public:
    AusgabenPlanAnsicht(AppModell& modell, TilomaDaten& daten, std::function<Tag()> heute = {},
                        QWidget* eltern = nullptr);

    // The plan of the last evaluation; nothing while the accounts are read.
    const std::optional<Monatsplan>& plan() const { return plan_; }
    std::set<std::string> abgehakt() const;
    Dezimal offeneEinnahmen() const;
    Dezimal offeneAusgaben() const;
    Dezimal amMonatsende() const;
    // The Giro accounts offered, in the sidebar's order.
    std::vector<Konto> giroKonten() const;
    // Ticks a line off by hand (or on again) and writes "Plan.json".
    bool abhaken(const std::string& id, bool an);

    bool einstellungen() const { return einstellungen_; }
    void einstellungenSetzen(bool an);
    QAction* einstellungenKnopf() const { return knopf_; }
    RechteSeite* seite() const { return seite_; }
    QStandardItemModel* modell() const { return modell_; }
    QTableView* liste() const { return liste_; }
    QLabel* saldoTitel() const { return saldoTitel_; }
    QLabel* uebrigLabel() const { return uebrig_; }

private:
    void aufbauen();

    AppModell& app_;
    TilomaDaten& daten_;
    std::function<Tag()> heute_;
    std::optional<Monatsplan> plan_;
    bool einstellungen_ = false;
    QAction* knopf_;
    RechteSeite* seite_ = nullptr;
    QWidget* traeger_ = nullptr;
    QWidget* inhalt_ = nullptr;
    QStandardItemModel* modell_ = nullptr;
    QTableView* liste_ = nullptr;
    QLabel* saldoTitel_ = nullptr;
    QLabel* uebrig_ = nullptr;
};
