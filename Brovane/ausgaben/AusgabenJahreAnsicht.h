#pragma once
// "Ausgaben" › "Jahre": spending (negative amounts) of the table "Ausgaben" per
// calendar year as bars and per category and year in a table, with the change
// of the latest year against the year before.
#include <QWidget>
#include <optional>

#include "core/basis/Tabelle.h"
#include "core/budget/AusgabenJahre.h"

class Diagramm;
class QLabel;
class QStandardItemModel;
class QTableView;

class AusgabenJahreAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit AusgabenJahreAnsicht(const std::optional<Tabelle>& tabelle, QWidget* eltern = nullptr);

    const AusgabenJahre& auswertung() const { return a_; }
    // Null in the empty state "Keine Ausgaben".
    Diagramm* diagramm() const { return diagramm_; }
    QStandardItemModel* modell() const { return modell_; }
    QTableView* raster() const { return raster_; }
    QLabel* erklaerung() const { return erklaerung_; }

    // The change cell's text and colour: "+1.234 €" red, "-50 €" green, "+0 €" secondary.
    static QString aenderungText(const Dezimal& d);
    static QColor aenderungFarbe(const Dezimal& d);

private:
    AusgabenJahre a_;
    Diagramm* diagramm_ = nullptr;
    QStandardItemModel* modell_ = nullptr;
    QTableView* raster_ = nullptr;
    QLabel* erklaerung_ = nullptr;
};
