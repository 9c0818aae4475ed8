#pragma once
// The loyalty card form: edits one card, a new one or a stored one, and hands the
// finished card to the cards view; it writes nothing itself. The program draws no
// codes: the number is stored as typed, with the kind of code and the barcode format.
#include <QColor>
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/haushalt/KartenDatei.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractButton;
class SegmentAuswahl;

// What the form edits: a stored card, or none for a new one.
struct KartenEntwurf {
    std::optional<KartenEintrag> original;
    bool operator==(const KartenEntwurf&) const = default;
};

// The colour a card colour name is drawn in; teal for every other name.
QColor kartenFarbe(std::string_view name);

class KartenFormular : public QWidget {
    Q_OBJECT
public:
    KartenFormular(KartenEntwurf entwurf, std::function<void(const KartenEintrag&)> speichern,
                   std::function<void()> schliessen, std::function<void()> loeschen, QWidget* eltern = nullptr);

    // "Code 128" for "code128"; an unknown code as it is.
    static QString formatName(std::string_view code);

    const KartenEntwurf& entwurf() const { return entwurf_; }
    bool gueltig() const;
    // The card built from the input; a new card gets a new id each time.
    KartenEintrag eintrag() const;
    // "Speichern": hands the card on; the input stays.
    void speichern();
    // The stored card as the form opened it (none for a new card): a save writes only the
    // cells whose value differs from it.
    const std::optional<KartenEintrag>& geoeffnet() const { return geoeffnet_; }
    // After a save the form stays: what it shows is then what the file holds.
    void gespeichert(const KartenEintrag& karte) { geoeffnet_ = karte; }

    // The chosen colour; empty for teal.
    const std::string& farbe() const { return farbe_; }

    // Controls, for tests.
    QGroupBox* abschnitt() const { return abschnitt_; }
    QLineEdit* karteFeld() const { return karte_; }
    QLineEdit* personFeld() const { return person_; }
    QCheckBox* laeuftAb() const { return laeuftAb_; }
    QDateEdit* ablaufFeld() const { return ablauf_; }
    QLineEdit* nummerFeld() const { return nummer_; }
    SegmentAuswahl* codeAuswahl() const { return code_; }
    QComboBox* formatAuswahl() const { return format_; }
    const std::vector<QAbstractButton*>& farbKnoepfe() const { return farben_; }
    QPushButton* speichernKnopf() const { return speichern_; }
    QPushButton* schliessenKnopf() const { return schliessen_; }
    QPushButton* loeschenKnopf() const { return loeschen_; }

private:
    void laden();
    void anzeigen();

    KartenEntwurf entwurf_;
    std::optional<KartenEintrag> geoeffnet_;
    std::function<void(const KartenEintrag&)> speichernAktion_;
    std::function<void()> schliessenAktion_;
    std::function<void()> loeschenAktion_;

    bool qr_ = false;
    std::string format_Code_ = "code128";
    std::string farbe_;

    QGroupBox* abschnitt_;
    QLineEdit* karte_;
    QLineEdit* person_;
    QCheckBox* laeuftAb_;
    QWidget* ablaufZeile_;
    QDateEdit* ablauf_;
    QLineEdit* nummer_;
    std::vector<QAbstractButton*> farben_;
    SegmentAuswahl* code_;
    QWidget* formatZeile_;
    QComboBox* format_;
    QPushButton* speichern_;
    QPushButton* schliessen_;
    QPushButton* loeschen_;
};
