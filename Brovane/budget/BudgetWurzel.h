#pragma once
// The budget page: "Automatik" (the analysis wizard) or "Manuell" (the plan
// shared with the phone), kept under "budgetModus". Only the chosen page exists.
#include <QPointer>
#include <QWidget>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/budget/BudgetAnsicht.h"

class AppModell;
class QLabel;
class QSettings;
class QVBoxLayout;
class SegmentAuswahl;
class TilomaDaten;

// Follows the store itself, so a change of the tables keeps the wizard's step.
class BudgetWurzel : public QWidget, public FolgtDenDaten {
    Q_OBJECT
public:
    static constexpr const char* modusSchluessel = "budgetModus";

    // `einstellungen` not owned; null: the application's settings.
    BudgetWurzel(TilomaDaten& daten, AppModell& konten, QSettings* einstellungen,
                 BudgetAnsicht::Umgebung umgebung = {}, QWidget* eltern = nullptr);

    // Only exactly "automatik" is the wizard.
    bool automatik() const;
    void automatikSetzen(bool automatik);

    SegmentAuswahl* modusAuswahl() const { return auswahl_; }
    QLabel* erklaerung() const { return erklaerung_; }
    QWidget* seite() const { return seite_; }

private:
    QString modus() const;
    void seiteBauen();

    TilomaDaten& daten_;
    AppModell& konten_;
    QSettings* einstellungen_;
    BudgetAnsicht::Umgebung umgebung_;
    SegmentAuswahl* auswahl_;
    QLabel* erklaerung_;
    QVBoxLayout* layout_;
    QPointer<QWidget> seite_;
};
