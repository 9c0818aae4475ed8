#pragma once
// The calendar sync's settings: switch it on (after access and a question with the number
// of tasks) and off (keeping or removing the calendar), name the calendar, keep done tasks,
// read the status and run the sync by hand.
#include <QWidget>

#include <cstdint>
#include <optional>

#include "Brovane/ansicht/Meldung.h"

class AppleKalender;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TilomaDaten;

class AppleKalenderEinstellungen : public QWidget {
    Q_OBJECT
public:
    // An empty melder shows the platform's message boxes.
    AppleKalenderEinstellungen(TilomaDaten& daten, AppleKalender& kalender, Melder melder = {},
                               QWidget* eltern = nullptr);

    // The number shown in the switch-on question while it is open.
    const std::optional<std::int64_t>& vorschau() const { return vorschau_; }
    // Whether the switch-off question is open.
    bool ausschalten() const { return ausschalten_; }

    QCheckBox* schalter() const { return schalter_; }
    QLineEdit* nameFeld() const { return nameFeld_; }
    QCheckBox* erledigteSchalter() const { return erledigte_; }
    QGroupBox* statusAbschnitt() const { return anAbschnitt_; }
    QGroupBox* hinweisAbschnitt() const { return ausAbschnitt_; }
    QLabel* statusWert() const { return statusWert_; }
    QLabel* hinweis() const { return hinweis_; }
    QPushButton* jetztKnopf() const { return jetzt_; }

private:
    void schalterGeklickt(bool gewollt);
    void einschaltenFragen();
    void ausschaltenFragen();
    void aktualisieren();

    TilomaDaten& daten_;
    AppleKalender& kalender_;
    Melder melder_;
    std::optional<std::int64_t> vorschau_;
    bool ausschalten_ = false;

    QCheckBox* schalter_ = nullptr;
    QLineEdit* nameFeld_ = nullptr;
    QCheckBox* erledigte_ = nullptr;
    QGroupBox* anAbschnitt_ = nullptr;
    QLabel* statusWert_ = nullptr;
    QPushButton* jetzt_ = nullptr;
    QGroupBox* ausAbschnitt_ = nullptr;
    QLabel* hinweis_ = nullptr;
};
