/*
 * Draws one budget result as a Qt Charts ring with the amount left in its centre and a colour
 * legend beside it. The static helpers turn the result into slices, remainder and spoken text; the
 * constructor calls them once, stacks two pie series of equal size and lays the labels over the
 * chart. The widget keeps no copy of the result and cannot be refilled, so a changed result needs
 * a new widget. The income ring has to join the chart before the slices, because later series are
 * painted on top.
 */
#include "Brovane/budget/BudgetRad.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Text.h"

namespace {

// Share of the ring's outer size, not of the chart. Qt measures pie and hole against the same plot
// area, so the hole is set to 0.62 * 0.94 = 0.5828.
constexpr double loch = 0.62;
// A little short of the frame, so the ring is never clipped.
constexpr double groesse = 0.94;

double ausgabenVon(const BudgetErgebnis& e) { return Budget::alsDouble(e.summe()); }

QLabel* klein(const QString& t, QWidget* eltern) {
    auto* l = new QLabel(t, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setForegroundRole(QPalette::PlaceholderText);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

}  // namespace

QColor BudgetRad::gruppenFarbe(BudgetGruppe g) {
    switch (g.fall) {
        case BudgetGruppe::needs: return QColor(0x00, 0x7A, 0xFF);
        case BudgetGruppe::wants: return QColor(0xFF, 0x95, 0x00);
        case BudgetGruppe::savings: return QColor(0x34, 0xC7, 0x59);
    }
    return Qt::gray;
}

// Only sums above zero become slices, so a category without spending leaves no sliver or border.
// The id joins group and category title, which keeps the same category apart when it occurs in two
// groups.
std::vector<BudgetRad::Stueck> BudgetRad::stuecke(const BudgetErgebnis& e) {
    std::vector<Stueck> s;
    for (const auto& z : e.zeilen)
        for (const auto& k : z.kategorien)
            if (k.summe > Dezimal())
                s.push_back({qt(z.gruppe.titel()) + "-" + qt(k.kategorie.titel()), qt(k.kategorie.titel()),
                             Budget::alsDouble(k.summe), gruppenFarbe(z.gruppe)});
    return s;
}

double BudgetRad::rest(const BudgetErgebnis& e) {
    const double d = Budget::alsDouble(e.einkommen) - ausgabenVon(e);
    // NaN needs its own test because NaN < 0 is false. Income 3000 and expenses 2400 give 600; the
    // other way round gives 0.
    return std::isnan(d) || d < 0 ? 0 : d;
}

QString BudgetRad::barrierefreiText(const BudgetErgebnis& e) {
    const QLocale l(QLocale::German);
    return "Rad: Ausgaben " + l.toString(std::round(ausgabenVon(e)), 'f', 0) + " von Einnahmen " +
           l.toString(std::round(Budget::alsDouble(e.einkommen)), 'f', 0) + " Euro";
}

BudgetRad::BudgetRad(const BudgetErgebnis& e, QWidget* eltern) : QWidget(eltern) {
    setObjectName("BudgetRad");
    const double einkommen = Budget::alsDouble(e.einkommen);
    const double ausgaben = ausgabenVon(e);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins({0, 0, 0, 0});
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    const QColor fenster = palette().color(QPalette::Window);

    // The faint income ring behind: one slice, always a full ring.
    ring_ = new QPieSeries;
    ring_->setPieSize(groesse);
    ring_->setHoleSize(loch * groesse);
    QColor ringFarbe = palette().color(QPalette::PlaceholderText);
    ringFarbe.setAlphaF(0.18);
    // The 0.01 gives the slice a positive value even for zero or negative income; a pie whose only
    // value is 0 would draw no ring.
    auto* r = ring_->append("Einnahmen", std::max(einkommen, 0.01));
    r->setColor(ringFarbe);
    r->setBorderColor(Qt::transparent);
    chart->addSeries(ring_);

    scheiben_ = new QPieSeries;
    scheiben_->setPieSize(groesse);
    scheiben_->setHoleSize(loch * groesse);
    for (const auto& s : stuecke(e)) {
        auto* sl = scheiben_->append(s.name, s.wert);
        QColor c = s.farbe;
        // Opacity grows with the share of the expenses: 600 of 2400 gives 0.25 * 0.65 + 0.35 =
        // 0.5125, and tiny slices stay near 0.35. The lower bound of 1.0 avoids a division by
        // zero, and setAlphaF accepts only 0 to 1.
        c.setAlphaF(std::clamp(s.wert / std::max(ausgaben, 1.0) * 0.65 + 0.35, 0.0, 1.0));
        sl->setColor(c);
        // Borders in the window colour stand for the gaps between sectors.
        sl->setBorderColor(fenster);
        sl->setBorderWidth(2);
    }
    // A pie spreads its values over the full circle, so the unspent part needs an invisible slice
    // to keep the arc open. With 2400 spent of 3000 the coloured part covers 80 percent, or 288
    // degrees. When nothing is left the slice is omitted and the expenses close the ring.
    if (const double uebrig = rest(e); uebrig > 0) {
        auto* sl = scheiben_->append("Übrig", uebrig);
        sl->setColor(Qt::transparent);
        sl->setBorderColor(Qt::transparent);
    }
    chart->addSeries(scheiben_);

    auto* ansicht = new QChartView(chart, this);
    ansicht->setRenderHint(QPainter::Antialiasing);
    ansicht->setFrameShape(QFrame::NoFrame);
    ansicht->setBackgroundBrush(Qt::NoBrush);
    ansicht->setStyleSheet("background: transparent");
    ansicht->setFixedSize(220, 220);

    auto* mitte = new QWidget(this);
    auto* mv = new QVBoxLayout(mitte);
    mv->setSpacing(2);
    mv->addStretch();
    mv->addWidget(klein("Übrig", mitte));
    uebrig_ = new QLabel(euroGanzText(e.uebrig), mitte);
    uebrig_->setObjectName("radUebrig");
    uebrig_->setTextFormat(Qt::PlainText);
    uebrig_->setAlignment(Qt::AlignCenter);
    QFont f = uebrig_->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setWeight(QFont::DemiBold);
    uebrig_->setFont(f);
    QPalette p = uebrig_->palette();
    // The exact decimal decides the colour, not the displayed text; an amount of exactly zero
    // counts as positive and is green.
    p.setColor(QPalette::WindowText, e.uebrig < Dezimal() ? negativFarbe() : QColor(0x1E, 0x9E, 0x48));
    uebrig_->setPalette(p);
    mv->addWidget(uebrig_);
    von_ = klein("von " + euroGanzText(e.einkommen), mitte);
    mv->addWidget(von_);
    mv->addStretch();

    auto* rad = new QWidget(this);
    rad->setFixedSize(220, 220);
    auto* g = new QGridLayout(rad);
    g->setContentsMargins(0, 0, 0, 0);
    // Chart and centre text share one grid cell. The text is added after the chart and so ends up
    // above it in the stacking order; swapped, the chart view would lie over the labels.
    ansicht->setParent(rad);
    g->addWidget(ansicht, 0, 0);
    g->addWidget(mitte, 0, 0, Qt::AlignCenter);

    auto* legende = new QVBoxLayout;
    legende->setSpacing(6);
    legende->addStretch();
    auto eintrag = [&](const QString& text, QColor farbe) {
        auto* reihe = new QHBoxLayout;
        auto* punkt = new QLabel("●", this);
        QPalette pp = punkt->palette();
        pp.setColor(QPalette::WindowText, farbe);
        punkt->setPalette(pp);
        auto* name = new QLabel(text, this);
        name->setTextFormat(Qt::PlainText);
        name->setPalette(pp);
        reihe->addWidget(punkt);
        reihe->addWidget(name);
        reihe->addStretch();
        legende->addLayout(reihe);
    };
    // The legend follows the result's rows, not the slices, so a group without any positive
    // category is still listed.
    for (const auto& z : e.zeilen) eintrag(qt(z.gruppe.titel()), gruppenFarbe(z.gruppe));
    QColor einnahmenFarbe = palette().color(QPalette::PlaceholderText);
    einnahmenFarbe.setAlphaF(0.35);
    eintrag("Einnahmen", einnahmenFarbe);
    legende->addStretch();

    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(24);
    h->addStretch();
    h->addWidget(rad);
    h->addLayout(legende);
    h->addStretch();

    setAccessibleName(barrierefreiText(e));
}
