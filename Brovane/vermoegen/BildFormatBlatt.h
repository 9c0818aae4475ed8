#pragma once
// Asks what a waiting screenshot shows before text recognition reads it. Only the company
// pension's statement can be read; the other kinds are listed as coming.
#include <QWidget>

#include "core/konten/WartendesBild.h"

class AppModell;
class QComboBox;
class QLabel;
class QPushButton;

class BildFormatBlatt : public QWidget {
    Q_OBJECT
public:
    BildFormatBlatt(AppModell& modell, WartendesBild bild, QWidget* eltern = nullptr);

    const WartendesBild& bild() const { return bild_; }
    QComboBox* formatWahl() const { return formatWahl_; }
    QLabel* weitere() const { return weitere_; }
    QPushButton* lesenKnopf() const { return lesen_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }

private:
    void aktualisieren();

    AppModell& modell_;
    WartendesBild bild_;
    QComboBox* formatWahl_ = nullptr;
    QLabel* weitereTitel_ = nullptr;
    QLabel* weitere_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    QPushButton* lesen_ = nullptr;
};
