/*
 * Builds a yearly spending view once, in the constructor, from the evaluation that AusgabenJahre
 * makes of the table. Without a year it shows a placeholder and stops, so chart, model, grid and
 * note stay null. Otherwise the last entry of the year list counts as the current year and steers
 * the chart's second colour, the change columns and the note. Category rows and the sum row share
 * the same helpers for the text and colour of a change.
 */
#include "Brovane/ausgaben/AusgabenJahreAnsicht.h"

#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLinearGradient>
#include <QStackedBarSeries>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ausgaben/AusgabenStil.h"

namespace {

// Object mode maps 0 to 1 onto the painted shape, so a bar shows the full run from the lighter
// tone to the plain colour whatever its height.
QBrush verlauf(const QColor& farbe) {
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, farbe.lighter(130));
    g.setColorAt(1, farbe);
    return QBrush(g);
}

}  // namespace

QString AusgabenJahreAnsicht::aenderungText(const Dezimal& d) { return AusgabenStil::mitVorzeichen(euroGanzText(d)); }

// The colour follows the sign of the exact amount, not the whole-euro text shown beside it.
QColor AusgabenJahreAnsicht::aenderungFarbe(const Dezimal& d) {
    if (d > Dezimal()) return AusgabenStil::rot();
    if (d < Dezimal()) return AusgabenStil::gruen();
    return AusgabenStil::sekundaer();
}

AusgabenJahreAnsicht::AusgabenJahreAnsicht(const std::optional<Tabelle>& quelle, QWidget* eltern)
    : QWidget(eltern), a_(AusgabenJahre::ausTabelle(quelle)) {
    setObjectName("AusgabenJahreAnsicht");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Returning here also guards the back() below, which needs at least one year.
    if (a_.jahre.empty()) {
        l->addWidget(new KeinInhalt(QStringLiteral("Keine Ausgaben"), "tray",
                                    QStringLiteral("Es gibt noch keine Buchungen mit negativem Betrag.")));
        return;
    }
    Leiste::titelSetzen(this, QStringLiteral("Ausgaben"), QStringLiteral("Jahre"));
    const std::int64_t aktuell = a_.jahre.back();
    using namespace AusgabenStil;

    QVBoxLayout* inhalt = nullptr;
    l->addWidget(seite(inhalt));

    // The current year is a second set, so that it gets its own colour.
    QStringList kategorien;
    DiagrammReihe andere{QStringLiteral("Ausgaben"), {}, {}, sekundaer()};
    DiagrammReihe jetzt{QString::number(aktuell), {}, {}, palette().color(QPalette::Highlight)};
    // Both sets get one value per year. For 2023 and 2024 the first holds the 2023 sum and 0, the
    // second 0 and the 2024 sum; stacked, that is one bar per year, because one part is zero.
    for (std::int64_t j : a_.jahre) {
        kategorien << QString::number(j);
        const double w = a_.jahresSumme(j).alsDouble();
        andere.werte.push_back(j == aktuell ? 0 : w);
        jetzt.werte.push_back(j == aktuell ? w : 0);
    }
    diagramm_ = new Diagramm;
    diagramm_->setObjectName("AusgabenJahreDiagramm");
    diagramm_->titelSetzen(QStringLiteral("Ausgaben je Jahr"));
    diagramm_->wertachseSetzen(Achsenart::euro);
    diagramm_->setzen(Diagramm::Art::gestapelt, {andere, jetzt}, kategorien);
    diagramm_->chart()->legend()->hide();
    // The gradients are set on the series found in the chart, so this has to follow setzen. Index
    // 0 is the set of earlier years and 1 the current one, in the order passed above.
    for (auto* s : diagramm_->chart()->series())
        if (auto* b = qobject_cast<QStackedBarSeries*>(s)) {
            const auto saetze = b->barSets();
            if (saetze.size() == 2) {
                saetze[0]->setBrush(verlauf(sekundaer()));
                saetze[1]->setBrush(verlauf(palette().color(QPalette::Highlight)));
            }
        }
    diagramm_->setFixedHeight(160);
    inhalt->addWidget(diagramm_);

    modell_ = new QStandardItemModel(this);
    QStringList kopf{QStringLiteral("Kategorie")};
    for (std::int64_t j : a_.jahre) kopf << QString::number(j);
    kopf << QStringLiteral("Ver\u00e4nderung") << QStringLiteral("%");
    modell_->setHorizontalHeaderLabels(kopf);
    for (int s = 1; s < kopf.size(); ++s) modell_->horizontalHeaderItem(s)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modell_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const auto& z : a_.zeilen) {
        QList<QStandardItem*> reihe{zelle(qt(z.kategorie), true)};
        for (std::int64_t j : a_.jahre) {
            const Dezimal b = z.betrag(j);
            // An amount of exactly zero leaves the cell blank here, while the sum row prints its
            // zeros.
            reihe << zelle(b == Dezimal() ? QString() : euroGanzText(b));
        }
        const Dezimal d = z.differenz(aktuell);
        reihe << zelle(aenderungText(d), false, aenderungFarbe(d));
        // The percentage is optional and a missing one leaves the cell blank. The sign is forced
        // and the decimals are rounded off: 12.4 becomes "+12 %".
        const auto p = z.aenderungProzent(aktuell);
        reihe << zelle(p ? QString::asprintf("%+.0f %%", *p) : QString(), false, sekundaer());
        modell_->appendRow(reihe);
    }
    QList<QStandardItem*> summe{zelle(QStringLiteral("Summe"), true)};
    for (std::int64_t j : a_.jahre) summe << zelle(euroGanzText(a_.jahresSumme(j)));
    // The total change comes from the two year sums: 1200 after 1000 gives 200, shown in red. The
    // empty cell at the end stands under "%", so the row has as many cells as the header.
    const Dezimal d = a_.jahresSumme(aktuell) - a_.jahresSumme(aktuell - 1);
    summe << zelle(aenderungText(d), false, aenderungFarbe(d)) << zelle({});
    modell_->appendRow(summe);
    zeileHervorheben(modell_, modell_->rowCount() - 1, true);
    raster_ = tabelle(modell_);
    raster_->setObjectName("AusgabenJahreRaster");
    hoeheAnpassen(raster_);
    inhalt->addWidget(raster_);

    erklaerung_ = new QLabel(QStringLiteral("Nur Buchungen mit negativem Betrag. ") + QString::number(aktuell) +
                             QStringLiteral(" ist das laufende oder letzte Jahr; die Ver\u00e4nderung vergleicht mit dem Jahr davor."));
    erklaerung_->setTextFormat(Qt::PlainText);
    erklaerung_->setWordWrap(true);
    QFont f = erklaerung_->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    erklaerung_->setFont(f);
    QPalette pal = erklaerung_->palette();
    pal.setColor(QPalette::WindowText, sekundaer());
    erklaerung_->setPalette(pal);
    inhalt->addWidget(erklaerung_);
    inhalt->addStretch(1);
}
