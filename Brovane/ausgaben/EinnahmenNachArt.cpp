/*
 * Builds the whole grid in the constructor and has no refresh of its own. The source table is read
 * once, in the initialiser, where EinnahmenRechnung::nachArt sums it into a_; headers and rows are
 * then filled from a_ alone, so both follow the same column order. The filled model goes to the
 * table view last, because the column widths are measured from its contents.
 */
#include "Brovane/ausgaben/EinnahmenNachArt.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ausgaben/AusgabenStil.h"

EinnahmenNachArt::EinnahmenNachArt(const Tabelle& quelle, QWidget* eltern)
    : QWidget(eltern), a_(EinnahmenRechnung::nachArt(quelle)) {
    setObjectName("EinnahmenNachArt");
    using namespace AusgabenStil;
    modell_ = new QStandardItemModel(this);
    QStringList kopf{QStringLiteral("Jahr")};
    for (const auto& art : a_.arten) kopf << qt(art);
    kopf << QStringLiteral("\u00dcbrige") << QStringLiteral("Summe");
    modell_->setHorizontalHeaderLabels(kopf);
    modell_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int s = 1; s < kopf.size(); ++s) modell_->horizontalHeaderItem(s)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Size minus two is "Übrige", since the total is always the last column.
    modell_->horizontalHeaderItem(static_cast<int>(kopf.size()) - 2)->setForeground(sekundaer());

    // A kind missing in a year and a sum of exactly zero both give an empty cell; negative sums
    // turn red.
    auto betragZelle = [](const std::optional<Dezimal>& b) {
        if (!b || *b == Dezimal()) return zelle({});
        return zelle(euroGanzText(*b), false, *b < Dezimal() ? rot() : QColor());
    };
    for (const auto& jahr : a_.jahre) {
        const auto& summen = a_.summen.at(jahr);
        QList<QStandardItem*> reihe{zelle(qt(jahr), true)};
        for (const auto& art : a_.arten) {
            const auto it = summen.find(art);
            reihe << betragZelle(it == summen.end() ? std::nullopt : std::optional<Dezimal>(it->second));
        }
        // Kinds without a column still count: with columns A and B and sums A 100, B 50, C 30,
        // rest is 30 and gesamt 180.
        Dezimal rest, gesamt;
        for (const auto& [art, s] : summen) {
            gesamt += s;
            if (std::find(a_.arten.begin(), a_.arten.end(), art) == a_.arten.end()) rest += s;
        }
        reihe << betragZelle(rest) << zelle(euroGanzText(gesamt), false, {}, true);
        modell_->appendRow(reihe);
    }
    raster_ = tabelle(modell_);
    raster_->setObjectName("EinnahmenNachArtRaster");
    raster_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    raster_->horizontalHeader()->setMinimumSectionSize(60);
    for (int s = 1; s < kopf.size(); ++s) {
        raster_->resizeColumnToContents(s);
        raster_->setColumnWidth(s, std::max(raster_->columnWidth(s), s + 1 == kopf.size() ? 100 : 90));
    }
    raster_->resizeColumnToContents(0);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 20, 20, 20);
    l->addWidget(raster_);
}
