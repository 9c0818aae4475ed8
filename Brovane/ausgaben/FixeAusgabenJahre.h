#pragma once
// "Fixe Ausgaben" › "Jahre": what the recognised fixed costs took in each of the
// eight latest years, by kind and item, with the sum, the tax-relevant share and
// the change of the latest year. "Nur steuerlich" narrows it to tax-relevant kinds.
#include <QWidget>
#include <vector>

#include "core/basis/Dezimal.h"

class AppModell;
class QAction;
class QStandardItemModel;
class QTableView;

class FixeAusgabenJahre : public QWidget {
    Q_OBJECT
public:
    explicit FixeAusgabenJahre(AppModell& modell, QWidget* eltern = nullptr);

    bool nurSteuerlich() const { return nurSteuerlich_; }
    void nurSteuerlichSetzen(bool an);
    QAction* schalter() const { return schalter_; }
    // The years shown as columns, oldest first.
    const std::vector<std::int64_t>& jahre() const { return jahre_; }
    QStandardItemModel* modell() const { return modell_; }
    QTableView* raster() const { return raster_; }
    // Column of the change cell.
    int aenderungSpalte() const { return static_cast<int>(jahre_.size()) + 1; }

private:
    void aufbauen();

    AppModell& app_;
    bool nurSteuerlich_ = false;
    std::vector<std::int64_t> jahre_;
    QAction* schalter_;
    QWidget* inhalt_ = nullptr;
    QStandardItemModel* modell_ = nullptr;
    QTableView* raster_ = nullptr;
};
