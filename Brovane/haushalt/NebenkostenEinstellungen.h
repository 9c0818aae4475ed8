#pragma once
// The meter settings in the right-hand pane: the width of the yellow band, and
// per meter its symbol, whether more is good and whether it is shown; and a new
// meter column for "Nebenkosten.csv". Every change is written at once.
#include <QWidget>
#include <optional>
#include <vector>

#include "core/haushalt/Messpunkt.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class TilomaDaten;

class NebenkostenEinstellungen : public QWidget {
    Q_OBJECT
public:
    explicit NebenkostenEinstellungen(TilomaDaten& daten, QWidget* eltern = nullptr);

    // Whether a column of that name and unit reads back as typed: not the date or
    // time column, no control characters, no brackets but the unit's, a unit of at
    // most four characters. Both are trimmed of spaces and tabs first.
    static bool nameGeht(const QString& name, const QString& einheit);
    // The first two user-perceived characters.
    static QString symbolKuerzen(const QString& text);

    void anlegen();
    // "Anlegen" and the note follow whether "Nebenkosten.csv" reads.
    void lesbarkeitZeigen();

    // The meters of the sheet, in column order.
    const std::vector<Messpunkt>& punkte() const { return punkte_; }
    QSpinBox* schwelle() const { return schwelle_; }
    QLabel* schwellenText() const { return schwellenText_; }
    QLineEdit* symbolFeld(const std::string& name) const;
    QCheckBox* mehrIstGut(const std::string& name) const;
    QCheckBox* sichtbar(const std::string& name) const;
    QLineEdit* neuesEmoji() const { return neuesEmoji_; }
    QLineEdit* neuerName() const { return neuerName_; }
    QLineEdit* neueEinheit() const { return neueEinheit_; }
    QPushButton* anlegenKnopf() const { return anlegen_; }
    QPushButton* fertigKnopf() const { return fertig_; }
    std::optional<QString> meldung() const;

private:
    struct Zeile {
        Messpunkt punkt;
        QLineEdit* symbol;
        QCheckBox* mehr;
        QCheckBox* sichtbar;
    };
    void zeilenAufbauen();
    void werteZeigen();
    const Zeile* zeile(const std::string& name) const;

    TilomaDaten& daten_;
    std::vector<Messpunkt> punkte_;
    std::vector<Zeile> zeilen_;
    QSpinBox* schwelle_;
    QLabel* schwellenText_;
    QWidget* zeilenFeld_;
    QVBoxLayout* zeilenLayout_;
    QLineEdit* neuesEmoji_;
    QLineEdit* neuerName_;
    QLineEdit* neueEinheit_;
    QPushButton* anlegen_;
    QPushButton* fertig_;
    QLabel* meldung_;
    bool lesefehlerGezeigt_ = false;
};
