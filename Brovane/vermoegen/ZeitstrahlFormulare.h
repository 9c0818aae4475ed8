#pragma once
// What the timeline hosts: the entry form and the planning panel of its right column, and the
// check-off sheet. Each writes one change through the store and closes only when it was written;
// a failed write keeps what was typed (the store's error names the reason).
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Brovane/vermoegen/ZeitstrahlEntwurf.h"
#include "core/vermoegen/ZeitstrahlEinstellungen.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TilomaDaten;
class Zahlfeld;

class ZeitstrahlFormular : public QWidget {
    Q_OBJECT
public:
    ZeitstrahlFormular(TilomaDaten& daten, ZeitstrahlEntwurf entwurf, std::function<void()> schliessen,
                       QWidget* eltern = nullptr);

    // --- pure parts -----------------------------------------------------------------
    // The exceptions text: "|"-separated "key=amount" parts; parts that do not read are dropped,
    // and the first part with a key whose amount the amount field refuses goes to falsch.
    static ZeitstrahlEintrag::Zuordnung ausnahmenLesen(std::string_view text, std::string* falsch = nullptr);
    // The message that stops saving, or none.
    static std::optional<QString> fehlerFuer(const ZeitstrahlEntwurf& e);
    // The entry as saved over the stored one (none when there is none).
    static ZeitstrahlEintrag eintragBauen(const ZeitstrahlEntwurf& e, const std::optional<ZeitstrahlEintrag>& gespeichert);

    // The draft as the fields hold it now.
    ZeitstrahlEntwurf entwurf() const;
    void speichern();
    // Asks "Diesen Eintrag löschen?" (window-modal); its "Löschen" runs loeschen().
    void loeschenFragen();
    void loeschen();

    QString ueberschrift() const;
    QString fehler() const;
    QLineEdit* titelFeld() const { return titel_; }
    QComboBox* spalteWahl() const { return spalte_; }
    Zahlfeld* betragFeld() const { return betrag_; }
    QDateEdit* datumFeld() const { return datum_; }
    QComboBox* wiederholungWahl() const { return wiederholung_; }
    Zahlfeld* bisFeld() const { return bis_; }
    QLineEdit* ausnahmenFeld() const { return ausnahmen_; }
    QCheckBox* nurFuer() const { return nurFuer_; }
    QPushButton* loeschenKnopf() const { return loeschen_; }
    QPushButton* speichernKnopf() const { return speichern_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    QMessageBox* frage() const { return frage_; }

private:
    void sichtbarkeit();

    TilomaDaten& daten_;
    ZeitstrahlEntwurf start_;
    std::function<void()> schliessen_;
    QLabel* kopf_ = nullptr;
    QFormLayout* form_ = nullptr;
    QLineEdit* titel_ = nullptr;
    QComboBox* spalte_ = nullptr;
    Zahlfeld* betrag_ = nullptr;
    QDateEdit* datum_ = nullptr;
    QComboBox* wiederholung_ = nullptr;
    Zahlfeld* bis_ = nullptr;
    QLineEdit* ausnahmen_ = nullptr;
    QCheckBox* nurFuer_ = nullptr;
    QWidget* fehlerZeile_ = nullptr;
    QLabel* fehler_ = nullptr;
    QPushButton* loeschen_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    QPushButton* speichern_ = nullptr;
    QPointer<QMessageBox> frage_;
};

class ZeitstrahlPlanung : public QWidget {
    Q_OBJECT
public:
    ZeitstrahlPlanung(TilomaDaten& daten, std::function<void()> schliessen, QWidget* eltern = nullptr);
    ~ZeitstrahlPlanung() override;

    // The store's settings into the fields.
    void laden();
    // Writes the four settings; closes when written. While a field refuses its text,
    // "Speichern" is off and nothing is written.
    void speichern();
    // The settings as the fields hold them (a field that refuses its text leaves its value as it was).
    const ZeitstrahlEinstellungen& einstellungen() const { return e_; }

    Zahlfeld* horizontFeld() const { return horizont_; }
    Zahlfeld* startFeld() const { return start_; }
    Zahlfeld* inflationFeld() const { return inflation_; }
    Zahlfeld* steuerFeld() const { return steuer_; }
    QPushButton* speichernKnopf() const { return speichern_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }

private:
    void uebernehmen();

    TilomaDaten& daten_;
    std::function<void()> schliessen_;
    ZeitstrahlEinstellungen e_;
    bool alleGueltig() const;

    Zahlfeld* horizont_ = nullptr;
    Zahlfeld* start_ = nullptr;
    Zahlfeld* inflation_ = nullptr;
    Zahlfeld* steuer_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    QPushButton* speichern_ = nullptr;
};

class ZeitstrahlAbhakenBlatt : public QDialog {
    Q_OBJECT
public:
    ZeitstrahlAbhakenBlatt(TilomaDaten& daten, ZeitstrahlAbhaken ziel, QWidget* eltern = nullptr);

    // The amount already checked off for the occurrence.
    std::optional<Dezimal> bisher() const;
    // The bonus suggestion from the income table, for a day-money entry titled "Bonus …".
    std::optional<Dezimal> vorschlag() const;
    // Records the amount, or removes the mark with none; closes when written.
    void abhaken(const std::optional<Dezimal>& wert);

    QString titelText() const;
    Zahlfeld* betragFeld() const { return betrag_; }
    QPushButton* vorschlagKnopf() const { return vorschlag_; }
    QPushButton* entfernenKnopf() const { return entfernen_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    QPushButton* abhakenKnopf() const { return abhaken_; }

private:
    TilomaDaten& daten_;
    ZeitstrahlAbhaken ziel_;
    QLabel* titel_ = nullptr;
    Zahlfeld* betrag_ = nullptr;
    QPushButton* vorschlag_ = nullptr;
    QPushButton* entfernen_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    QPushButton* abhaken_ = nullptr;
};
