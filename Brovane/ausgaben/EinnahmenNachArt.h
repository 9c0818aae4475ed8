#pragma once
// The income view's "Nach Art": years against the important kinds of income,
// the other kinds under "Übrige" and each year's total.
#include <QWidget>

#include "Brovane/ausgaben/EinnahmenRechnung.h"

class QStandardItemModel;
class QTableView;

class EinnahmenNachArt : public QWidget {
    Q_OBJECT
public:
    explicit EinnahmenNachArt(const Tabelle& tabelle, QWidget* eltern = nullptr);

    const EinnahmenArtRaster& auswertung() const { return a_; }
    QStandardItemModel* modell() const { return modell_; }
    QTableView* raster() const { return raster_; }

private:
    EinnahmenArtRaster a_;
    QStandardItemModel* modell_;
    QTableView* raster_;
};
