#pragma once
// The vacation form: creates, changes and deletes one vacation. It edits its own copy
// of the draft, shows the working days the dates give against the days entered, and
// writes through the store only on "Speichern" or a confirmed deletion.
#include <QWidget>
#include <functional>

#include "Brovane/ansicht/Meldung.h"
#include "Brovane/urlaub/UrlaubEntwurf.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class Zahlfeld;
class QPushButton;
class TilomaDaten;
class ZahlStepper;

class UrlaubFormular : public QWidget {
    Q_OBJECT
public:
    // `melder` empty: window-modal message boxes.
    UrlaubFormular(TilomaDaten& daten, UrlaubEntwurf entwurf, std::function<void()> schliessen, Melder melder = {},
                   QWidget* eltern = nullptr);

    const UrlaubEntwurf& entwurf() const { return entwurf_; }
    std::int64_t gerechnet() const;
    bool gueltig() const;
    void neuRechnen();
    // Writes the vacation, then re-tags the tasks when its first day moved, then closes;
    // a failed write keeps the form open with its input.
    void speichern();
    // Asks first.
    void loeschenFragen();
    void loeschen();
    void uebernehmen();

    // Controls, for the view's tests.
    QLineEdit* nameFeld() const { return name_; }
    QDateEdit* vonFeld() const { return von_; }
    QDateEdit* bisFeld() const { return bis_; }
    Zahlfeld* tageFeld() const { return tage_; }
    ZahlStepper* tageStepper() const { return tageStepper_; }
    ZahlStepper* jahrStepper() const { return jahrStepper_; }
    QLabel* jahrText() const { return jahrText_; }
    QLabel* warnung() const { return warnung_; }
    QWidget* gerechnetZeile() const { return gerechnetZeile_; }
    QLabel* gerechnetText() const { return gerechnetText_; }
    QPushButton* uebernehmenKnopf() const { return uebernehmen_; }
    QPushButton* speichernKnopf() const { return speichern_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    QPushButton* loeschenKnopf() const { return loeschen_; }
    QGroupBox* abschnitt() const { return abschnitt_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void anzeigen();

    TilomaDaten& daten_;
    UrlaubEntwurf entwurf_;
    std::function<void()> schliessen_;
    Melder melder_;
    bool fokusGesetzt_ = false;

    QGroupBox* abschnitt_;
    QLineEdit* name_;
    QDateEdit* von_;
    QDateEdit* bis_;
    QLabel* warnung_;
    Zahlfeld* tage_;
    ZahlStepper* tageStepper_;
    QWidget* gerechnetZeile_;
    QLabel* gerechnetText_;
    QPushButton* uebernehmen_;
    QLabel* jahrText_;
    ZahlStepper* jahrStepper_;
    QPushButton* loeschen_;
    QPushButton* abbrechen_;
    QPushButton* speichern_;
};
