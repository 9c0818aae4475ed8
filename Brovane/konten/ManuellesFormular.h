#pragma once
// The small inline form for one hand-entered row of a pension, insurance or depot account:
// the kinds of entry that fit the account, their fields, the checks and the write through
// the accounts model with undo.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/basis/Tag.h"
#include "core/konten/Konto.h"
#include "core/konten/ManuelleEingabe.h"
#include "core/konten/ManuelleZeilen.h"

class AppModell;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class Zahlfeld;
class QPushButton;
class QUndoStack;

class ManuellesFormular : public QWidget {
    Q_OBJECT
public:
    using Art = ManuelleEingabe::Art;

    // `heute` gives the day the date fields start with; empty: the local calendar day.
    ManuellesFormular(AppModell& modell, QUndoStack* undo, Konto konto, ManuellerKontoTyp typ,
                      std::function<void()> fertig, std::function<Tag()> heute = {}, QWidget* eltern = nullptr);

    // The owner hands in the account as loaded now, so a later save builds on the current table.
    void kontoSetzen(Konto konto) { konto_ = std::move(konto); }

    Art art() const { return art_; }
    void artSetzen(Art art);
    // The message of the last failed check; empty when there is none.
    QString fehler() const;
    // "Eintragen": checks, writes one row and closes on success.
    void speichern();

    // The amount, text and date fields by the member names of the form ("betrag", "wert", ...).
    QLineEdit* feld(const char* name) const;
    QDateEdit* datumFeld(const char* name) const;
    QComboBox* artWahl() const { return artWahl_; }
    QPushButton* eintragenKnopf() const { return eintragen_; }

private:
    void zeigen();
    ManuelleEingabe::Werte werte() const;

    AppModell& modell_;
    QUndoStack* undo_;
    Konto konto_;
    ManuellerKontoTyp typ_;
    std::function<void()> fertig_;
    Art art_;

    QFormLayout* form_;
    QComboBox* artWahl_;
    QLabel* datumLabel_;
    QLabel* betragLabel_;
    QLabel* wertLabel_;
    QDateEdit *datum_, *bis_, *giltZum_;
    Zahlfeld *betrag_, *wert_, *garantieAuszahlung_, *garantieRente_, *erreicht_, *hochrechnung_;
    QLineEdit* text_;
    Zahlfeld *bezuege_, *gesamt_, *buRente_, *buBeitrag_, *todesfall_, *hbBeitrag_;
    QComboBox *buStufe_, *hbStufe_;
    QLabel *erklaerungDepot_, *erklaerungStand_, *erklaerungZeitraum_;
    QWidget* fehlerZeile_;
    QLabel* fehlerText_;
    QPushButton* eintragen_;
};
