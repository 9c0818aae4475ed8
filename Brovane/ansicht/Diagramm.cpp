/*
 * Draws rows of figures with Qt Charts as bars, stacked bars, lines, points or a ring, and words
 * the same figures for tooltips and the accessible name. setzen discards the old series and axes
 * and builds everything anew; linieDazu then lays one more line over the result, relying on the
 * axes and the value range that setzen left behind. Number and time axes are category axes whose
 * ticks and labels are computed here, with achsenTicks choosing round values and achsenText
 * wording them. The kinds of axis should be set before setzen, because labels are made while the
 * axes are built.
 */
#include "Brovane/ansicht/Diagramm.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QLegend>
#include <QLegendMarker>
#include <QSet>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Tooltip.h"
#include "core/basis/Tag.h"

namespace {

const QString geschuetzt(QChar(0x00A0));
const QString strich = QStringLiteral("\u2013");
// How many figures of one series the accessible name reads before it sums up.
constexpr std::size_t vorgelesen = 24;

// A value that Dezimal cannot take shows as a dash instead of a number.
QString zahl(double wert, int stellen) {
    const auto d = Dezimal::ausDouble(wert);
    return d ? dezimalText(*d, stellen) : strich;
}

QString euroAnhang(const QString& text, Achsenart art) {
    return art == Achsenart::euro ? text + geschuetzt + QChar(0x20AC) : text;
}

bool ganzzahlig(Achsenart art) { return art == Achsenart::jahr || art == Achsenart::tag; }

QDate zeitDatum(double ms) { return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(ms))).date(); }

// Counterpart of zeitDatum: both work in local time, so a day turned into milliseconds comes back
// as the same day. startOfDay also copes with days whose midnight is skipped by a clock change.
double zeitWert(const QDate& tag) { return static_cast<double>(tag.startOfDay().toMSecsSinceEpoch()); }

QString monatText(const QDate& tag) {
    // Needs a valid date: month() of an invalid one is 0, which would index before the table.
    static const std::array<const char*, 12> kurz = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                     "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    return QString::fromUtf8(kurz[static_cast<std::size_t>(tag.month() - 1)]) + QLatin1Char(' ') +
           QString::number(tag.year());
}

}  // namespace

QColor diagrammFarbe(int index) {
    static const std::array<QColor, 10> farben = {
        QColor(0, 122, 255),  QColor(52, 168, 83),   QColor(255, 149, 0), QColor(175, 82, 222),
        QColor(48, 176, 199), QColor(255, 45, 85),   QColor(88, 86, 214), QColor(162, 132, 94),
        QColor(255, 204, 0),  QColor(142, 142, 147),
    };
    // Negative indexes take the first colour, and the palette repeats after ten: index 13 gets the
    // colour of index 3.
    const int i = index < 0 ? 0 : index;
    return farben[static_cast<std::size_t>(i) % farben.size()];
}

QString achsenText(double wert, Achsenart art) {
    // Checked before the switch because llround has no defined result for infinity or NaN.
    if (!std::isfinite(wert)) return strich;
    switch (art) {
        case Achsenart::jahr: return QString::number(std::llround(wert));
        case Achsenart::tag: return datumText(Tag::ausTageszahl(std::llround(wert)));
        case Achsenart::zeit: return datumText(zeitDatum(wert));
        case Achsenart::zahl:
        case Achsenart::euro: break;
    }
    // The magnitude picks the unit while the signed value is printed, so -2500000 becomes minus
    // 2.5 with " Mio.". Anything below a million is written out.
    const double betrag = std::fabs(wert);
    QString text;
    if (betrag >= 1e9)
        text = zahl(wert / 1e9, 2) + QStringLiteral(" Mrd.");
    else if (betrag >= 1e6)
        text = zahl(wert / 1e6, 2) + QStringLiteral(" Mio.");
    else
        text = zahl(wert, 2);
    return euroAnhang(text, art);
}

// For tooltips and the accessible name: amounts and numbers appear in full here, where achsenText
// would shorten them to millions. Years, days and times read the same in both.
QString wertText(double wert, Achsenart art) {
    if (!std::isfinite(wert)) return strich;
    switch (art) {
        case Achsenart::euro: return euroText(wert);
        case Achsenart::zahl: return zahl(wert, 2);
        case Achsenart::jahr:
        case Achsenart::tag:
        case Achsenart::zeit: return achsenText(wert, art);
    }
    return strich;
}

// Gives ascending round ticks that enclose the range. The step is the smallest of 1, 2, 5 or 10
// times a power of ten that is at least a hoechstens-th of the range. For 0 to 870 and 5, the raw
// step 174 becomes 200 and the ticks run from 0 to 1000, six in all. Rounding both ends outwards
// is why there can be more ticks than hoechstens.
std::vector<double> achsenTicks(double min, double max, int hoechstens) {
    if (!std::isfinite(min) || !std::isfinite(max)) return {0, 1};
    if (min > max) std::swap(min, max);
    if (hoechstens < 1) hoechstens = 1;
    // A range without width would make the step zero and its logarithm infinite, so it is opened
    // around the value: 40 becomes 20 to 60, and 0 becomes -0.5 to 0.5.
    if (min == max) {
        const double halb = min == 0 ? 0.5 : std::fabs(min) / 2;
        min -= halb;
        max += halb;
    }
    const double roh = (max - min) / hoechstens;
    const double groesse = std::pow(10.0, std::floor(std::log10(roh)));
    const double anteil = roh / groesse;
    const double schritt = (anteil <= 1 ? 1 : anteil <= 2 ? 2 : anteil <= 5 ? 5 : 10) * groesse;
    const double anfang = std::floor(min / schritt);
    const double ende = std::ceil(max / schritt);
    std::vector<double> ticks;
    // Each tick is a multiple of the step instead of a running sum, so rounding errors don't pile
    // up. The cap also ends the loop when k is so large that adding 1 no longer changes it.
    for (double k = anfang; k <= ende && ticks.size() < 100; k += 1) {
        double t = k * schritt;
        if (t == 0) t = 0;  // no "-0"
        ticks.push_back(t);
    }
    return ticks;
}

Diagramm::Diagramm(QWidget* eltern) : QChartView(eltern) {
    setObjectName("Diagramm");
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->setBackgroundRoundness(0);
    // Starting values only; setzen sets the margins again for each kind of chart.
    chart()->setMargins(QMargins(4, 4, 4, 4));
    chart()->legend()->setAlignment(Qt::AlignBottom);
    setMinimumSize(240, 160);
}

// The title goes into the accessible name, which must therefore be renewed here, and not onto the
// chart itself.
void Diagramm::titelSetzen(const QString& titel) {
    titel_ = titel;
    setAccessibleName(zusammenfassung());
}

// Just stored. Tooltips read the kind when they appear but labels were made with the axis, so a
// change shows everywhere only after the next setzen.
void Diagramm::wertachseSetzen(Achsenart art) { wertArt_ = art; }
void Diagramm::xAchseSetzen(Achsenart art) { xArt_ = art; }

// A column without a name gets its number counted from 1: index 3 becomes "4".
QString Diagramm::kategorie(int i) const {
    return i >= 0 && i < kategorien_.size() ? kategorien_[i] : QString::number(i + 1);
}

void Diagramm::hover(const QString& text) {
    hoverText_ = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), tooltipText(text), this);
}

// With `innen` false the axis runs from the first to the last tick, as the value axis needs; with
// true it keeps close to the data, for x axes. The new axis belongs to the caller until it is
// added to the chart.
QCategoryAxis* Diagramm::zahlenAchse(double min, double max, Achsenart art, bool innen) {
    // Dates are long labels: fewer of them, so that none is cut. Years along x are short: about
    // twelve of them, as the columns of a long schedule get.
    const int marken = art == Achsenart::tag ? 3 : innen && art == Achsenart::jahr ? 12 : 5;
    std::vector<double> ticks = achsenTicks(min, max, marken);
    if (ganzzahlig(art)) {
        // Whole steps only: years and days have no fractions.
        std::vector<double> ganz;
        // A short span yields fractional steps that are dropped here: the years 2020 to 2022 with
        // 12 marks give a step of 0.2, of which 2020, 2021 and 2022 remain.
        for (double t : ticks)
            if (t == std::round(t) && (ganz.empty() || t > ganz.back())) ganz.push_back(t);
        // An axis needs two ends, so with fewer than two whole ticks the rounded limits serve, at
        // least one unit apart.
        if (ganz.size() < 2) ganz = {std::floor(min), std::max(std::ceil(max), std::floor(min) + 1)};
        ticks = ganz;
    }
    // An x axis spans its data plus a little room, so the first and last points show
    // whole; only the ticks inside are labelled.
    double von = ticks.front();
    double bis = ticks.back();
    if (innen) {
        // Four percent on each side, but at least half a unit for years and days: 2000 to 2050 is
        // shown from 1998 to 2052. A range without width gets 0.5 on each side, whatever the kind.
        const double rand = std::max((max - min) * 0.04, ganzzahlig(art) ? 0.5 : 0.0);
        von = min - (rand > 0 ? rand : 0.5);
        bis = max + (rand > 0 ? rand : 0.5);
        std::vector<double> drin;
        for (double t : ticks)
            if (t >= von && t <= bis) drin.push_back(t);
        if (!drin.empty()) ticks = drin;
    }
    QStringList texte;
    for (double t : ticks) texte << achsenText(t, art);
    // Compact labels can merge close ticks ("1 Mio." twice); then they are written out.
    if (QSet<QString>(texte.begin(), texte.end()).size() != texte.size() &&
        (art == Achsenart::zahl || art == Achsenart::euro)) {
        // 1000000 and 1002000 would both shorten to the same text at two places. Other kinds have
        // no compact form to undo. QCategoryAxis doesn't accept a label twice, so a merged tick
        // would be missing.
        texte.clear();
        for (double t : ticks) texte << euroAnhang(zahl(t, 2), art);
    }
    auto* achse = new QCategoryAxis;
    achse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Ticks are few and their labels short; cut labels ("27. Jan. 20…") read wrong.
    achse->setTruncateLabels(false);
    achse->setStartValue(von);
    // QCategoryAxis takes a further category only if its end lies above the previous one, so the
    // ticks must ascend. As labels sit on the value, that end is where the text appears.
    for (std::size_t i = 0; i < ticks.size(); ++i) achse->append(texte[static_cast<qsizetype>(i)], ticks[i]);
    achse->setRange(von, bis);
    return achse;
}

// Limits are in milliseconds since 1970. Long spans are labelled at month starts, short ones at
// whole days; either way the labels sit at the local start of a day.
QCategoryAxis* Diagramm::zeitAchse(double min, double max) {
    // Room beside the first and last point, as on the other x axes.
    const double tagMs = 86400000.0;
    // At least twelve hours on each side, so even a single point gets an axis with some width.
    const double rand = std::max((max - min) * 0.04, tagMs / 2);
    const double von = min - rand;
    const double bis = max + rand;
    std::vector<std::pair<double, QString>> ticks;
    const QDate erster = zeitDatum(von);
    const QDate letzter = zeitDatum(bis);
    // Counts the changes of month, not full months: November 2023 to February 2024 gives 12 + 2 -
    // 11 = 3.
    const int monate = (letzter.year() - erster.year()) * 12 + letzter.month() - erster.month();
    if (monate >= 2) {
        // Month starts, every 1, 2, 3, 6 or 12n months, so that at most six labels share the axis.
        int schritt = 1;
        for (int s : {1, 2, 3, 6, 12, 24, 60, 120, 600}) {
            schritt = s;
            // Integer division: 20 months give 10 at a step of 2, 6 at 3 and 3 at 6, so labels
            // come every 6 months.
            if (monate / s <= 5) break;
        }
        // The start moves forward until it fits the step: from February with a step of 3 it goes
        // to April. Steps above 12 also need a matching year, so 24 starts in January of an even
        // year.
        QDate m(erster.year(), erster.month(), 1);
        // Steps line up with January, so the labels read the same months every year.
        while ((m.month() - 1) % std::min(schritt, 12) != 0 || (schritt > 12 && m.year() % (schritt / 12) != 0)) m = m.addMonths(1);
        // The first month may begin before the visible range and is then left out.
        for (; m.isValid() && m <= letzter && ticks.size() < 100; m = m.addMonths(schritt))
            if (zeitWert(m) >= von) ticks.emplace_back(zeitWert(m), monatText(m));
    }
    if (ticks.size() < 2) {
        // A short span: whole days, as the day axis labels them.
        ticks.clear();
        // achsenTicks should see small day numbers here, not milliseconds, so that its round steps
        // are whole days.
        const double tag0 = std::floor(min / tagMs);
        for (double t : achsenTicks(tag0, std::max(std::ceil(max / tagMs), tag0 + 1), 3)) {
            if (t != std::round(t)) continue;
            const QDate d = QDate(1970, 1, 1).addDays(static_cast<qint64>(t));
            // Going back through zeitWert puts the tick on the local start of the day; a plain
            // multiple of 86400000 would be midnight in UTC.
            const double x = zeitWert(d);
            if (x >= von && x <= bis && (ticks.empty() || x > ticks.back().first)) ticks.emplace_back(x, datumText(d));
        }
    }
    auto* achse = new QCategoryAxis;
    achse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    achse->setTruncateLabels(false);
    achse->setStartValue(von);
    for (const auto& [x, text] : ticks) achse->append(text, x);
    achse->setRange(von, bis);
    return achse;
}

// `kategorien` names columns and ring slices; lines and points take their places from each series'
// x instead. The ring returns early without axes, the other kinds share the value axis built
// below.
void Diagramm::setzen(Art art, std::vector<DiagrammReihe> reihen, const QStringList& kategorien) {
    QChart* c = chart();
    // removeAllSeries deletes the series itself, but removeAxis hands the axis back to the caller,
    // hence the delete. Both pointers are then cleared, since a ring sets no new ones and
    // linieDazu tests them.
    c->removeAllSeries();
    for (QAbstractAxis* a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    wertachse_ = nullptr;
    xAchse_ = nullptr;
    art_ = art;
    reihen_ = std::move(reihen);
    kategorien_ = kategorien;
    hoverText_.clear();

    if (art == Art::ring) {
        auto* serie = new QPieSeries;
        serie->setHoleSize(0.5);
        serie->setPieSize(0.85);
        if (!reihen_.empty()) {
            // A ring shows the first series only.
            const auto& werte = reihen_.front().werte;
            for (std::size_t i = 0; i < werte.size(); ++i) {
                // Name and colour follow the position in the data, so leaving out an empty value
                // doesn't recolour the slices after it.
                if (!std::isfinite(werte[i]) || werte[i] <= 0) continue;
                auto* teil = serie->append(kategorie(static_cast<int>(i)), werte[i]);
                teil->setColor(diagrammFarbe(static_cast<int>(i)));
                teil->setBorderColor(Qt::white);
            }
        }
        c->addSeries(serie);
        for (QPieSlice* teil : serie->slices()) {
            connect(teil, &QPieSlice::hovered, this, [this, teil](bool an) {
                // percentage() is a fraction: a slice of 30 in a total of 120 gives 0.25 and reads
                // as 25 %.
                teil->setExploded(an);
                hover(an ? teil->label() + QStringLiteral(": ") + wertText(teil->value(), wertArt_) + QStringLiteral(" (") +
                               zahl(teil->percentage() * 100, 0) + geschuetzt + QStringLiteral("%)")
                         : QString());
            });
        }
        c->legend()->setVisible(true);
        c->setMargins(QMargins(4, 4, 4, 4));
        setAccessibleName(zusammenfassung());
        return;
    }

    // The value range the axis must hold.
    double min = 0;
    double max = 0;
    bool leer = true;
    // The first finite value sets both ends, so a line between 500 and 600 is not stretched down
    // to zero.
    auto nehmen = [&](double w) {
        if (!std::isfinite(w)) return;
        min = leer ? w : std::min(min, w);
        max = leer ? w : std::max(max, w);
        leer = false;
    };
    // Stacked columns reach as far as their sums, with positive and negative parts piled up
    // separately: 30, 20 and -10 need the range -10 to 50.
    if (art == Art::gestapelt) {
        std::size_t n = 0;
        for (const auto& r : reihen_) n = std::max(n, r.werte.size());
        for (std::size_t i = 0; i < n; ++i) {
            double plus = 0;
            double minus = 0;
            for (const auto& r : reihen_)
                if (i < r.werte.size() && std::isfinite(r.werte[i])) (r.werte[i] < 0 ? minus : plus) += r.werte[i];
            nehmen(plus);
            nehmen(minus);
        }
    } else {
        for (const auto& r : reihen_)
            for (double w : r.werte) nehmen(w);
    }
    // Without any finite value the axis shows 0 to 1.
    if (leer) max = 1;
    // Bars grow from zero.
    if (art == Art::balken || art == Art::gestapelt) {
        min = std::min(min, 0.0);
        max = std::max(max, 0.0);
    }
    wertMin_ = min;
    wertMax_ = max;
    auto* werteAchse = zahlenAchse(min, max, wertArt_);
    c->addAxis(werteAchse, Qt::AlignLeft);
    wertachse_ = werteAchse;

    if (art == Art::balken || art == Art::gestapelt) {
        QAbstractBarSeries* serie = art == Art::balken ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                                      : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
        std::size_t n = 0;
        for (std::size_t k = 0; k < reihen_.size(); ++k) {
            const auto& r = reihen_[k];
            auto* satz = new QBarSet(r.name);
            // A gap becomes 0 instead of being skipped, because a bar set places values by
            // position and the following ones would slip into the wrong column.
            for (double w : r.werte) satz->append(std::isfinite(w) ? w : 0);
            satz->setColor(r.farbe.value_or(diagrammFarbe(static_cast<int>(k))));
            satz->setBorderColor(satz->color());
            n = std::max(n, r.werte.size());
            connect(satz, &QBarSet::hovered, this, [this, satz](bool an, int i) {
                QString text;
                if (an) {
                    text = kategorie(i) + QStringLiteral(": ") + wertText(satz->at(i), wertArt_);
                    if (reihen_.size() > 1) text.prepend(satz->label() + QStringLiteral(", "));
                }
                hover(text);
            });
            serie->append(satz);
        }
        c->addSeries(serie);
        QAbstractAxis* xa = nullptr;
        if (n > 14) {
            // Many columns (years of a schedule): about twelve labels at round steps, not one each.
            auto* x = new QCategoryAxis;
            x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            x->setTruncateLabels(false);
            // Same 1, 2, 5, 10 rounding as in achsenTicks: 40 columns give 3.33, hence a step of 5
            // and labels at indexes 0, 5 and so on up to 35.
            const double roh = static_cast<double>(n) / 12.0;
            const double groesse = std::pow(10.0, std::floor(std::log10(std::max(roh, 1.0))));
            const double anteil = roh / groesse;
            const int schritt = static_cast<int>((anteil <= 1 ? 1 : anteil <= 2 ? 2 : anteil <= 5 ? 5 : 10) * groesse);
            // Bars are centred on whole numbers, so the axis starts and ends half a column outside
            // the first and last.
            x->setStartValue(-0.5);
            for (std::size_t i = 0; i < n; i += static_cast<std::size_t>(schritt))
                x->append(kategorie(static_cast<int>(i)), static_cast<double>(i));
            x->setRange(-0.5, static_cast<double>(n) - 0.5);
            xa = x;
        } else {
            auto* x = new QBarCategoryAxis;
            QStringList namen;
            for (std::size_t i = 0; i < n; ++i) namen << kategorie(static_cast<int>(i));
            // QBarCategoryAxis holds each category once, so the column names must differ.
            x->append(namen);
            xa = x;
        }
        c->addAxis(xa, Qt::AlignBottom);
        // Qt Charts attaches an axis only when both it and the series already belong to the chart,
        // which fixes the order of these calls.
        serie->attachAxis(xa);
        serie->attachAxis(werteAchse);
        xAchse_ = xa;
    } else {
        double xMin = 0;
        double xMax = 0;
        bool xLeer = true;
        std::vector<QXYSeries*> serien;
        for (std::size_t k = 0; k < reihen_.size(); ++k) {
            const auto& r = reihen_[k];
            QXYSeries* serie = nullptr;
            if (art == Art::punkte) {
                auto* s = new QScatterSeries;
                s->setMarkerSize(9);
                s->setBorderColor(Qt::transparent);
                serie = s;
            } else {
                auto* s = new QLineSeries;
                QPen stift(r.farbe.value_or(diagrammFarbe(static_cast<int>(k))));
                stift.setWidthF(2);
                s->setPen(stift);
                serie = s;
            }
            serie->setName(r.name);
            serie->setColor(r.farbe.value_or(diagrammFarbe(static_cast<int>(k))));
            for (std::size_t i = 0; i < r.werte.size(); ++i) {
                // Values without an x of their own are placed at their index.
                const double x = i < r.x.size() ? r.x[i] : static_cast<double>(i);
                // Unlike in bars, a gap leaves no point at all, and a line joins its neighbours
                // directly.
                if (!std::isfinite(x) || !std::isfinite(r.werte[i])) continue;
                serie->append(x, r.werte[i]);
                xMin = xLeer ? x : std::min(xMin, x);
                xMax = xLeer ? x : std::max(xMax, x);
                xLeer = false;
            }
            connect(serie, &QXYSeries::hovered, this, [this, serie](const QPointF& p, bool an) {
                if (!an || serie->count() == 0) return hover(QString());
                // The nearest point of the series, not the cursor's place on the line.
                QPointF naechster = serie->at(0);
                for (const QPointF& q : serie->points())
                    if (std::fabs(q.x() - p.x()) < std::fabs(naechster.x() - p.x())) naechster = q;
                QString text = achsenText(naechster.x(), xArt_) + QStringLiteral(": ") + wertText(naechster.y(), wertArt_);
                if (reihen_.size() > 1) text.prepend(serie->name() + QStringLiteral(", "));
                hover(text);
            });
            c->addSeries(serie);
            serien.push_back(serie);
        }
        // Without any point a number axis gets 0 to 1; the time axis can take 0 to 0 because
        // zeitAchse adds room itself.
        auto* x = xArt_ == Achsenart::zeit ? zeitAchse(xLeer ? 0 : xMin, xLeer ? 0 : xMax)
                                           : zahlenAchse(xLeer ? 0 : xMin, xLeer ? 1 : xMax, xArt_, true);
        c->addAxis(x, Qt::AlignBottom);
        for (QXYSeries* s : serien) {
            s->attachAxis(x);
            s->attachAxis(werteAchse);
        }
        xAchse_ = x;
        // Labels sit on the end ticks: room for half of each beside the plot.
        const QFontMetrics masse(x->labelsFont());
        const QStringList xTexte = x->categoriesLabels();
        const int links = xTexte.isEmpty() ? 0 : masse.horizontalAdvance(xTexte.front()) / 2;
        const int rechts = xTexte.isEmpty() ? 0 : masse.horizontalAdvance(xTexte.back()) / 2;
        // An end label 60 pixels wide gives a margin of 34 on its side; 4 is the minimum.
        c->setMargins(QMargins(std::max(4, links + 4), 4, std::max(4, rechts + 4), 4));
    }
    // Takes back wider side margins that an earlier line or point chart may have left.
    if (art != Art::linie && art != Art::punkte) c->setMargins(QMargins(4, 4, 4, 4));
    c->legend()->setVisible(reihen_.size() > 1);
    setAccessibleName(zusammenfassung());
}

// Does nothing after a ring or before the first setzen, as there are no axes to attach to. Over
// bars the points sit on the column indexes and x is ignored. Only the value axis grows with the
// new line; the x axis keeps its range.
void Diagramm::linieDazu(DiagrammReihe reihe, bool legende) {
    QChart* c = chart();
    if (art_ == Art::ring || !wertachse_ || !xAchse_) return;
    const bool balken = art_ == Art::balken || art_ == Art::gestapelt;
    auto* serie = new QLineSeries;
    // Without a colour of its own the line takes the next one in the palette, as if it had been a
    // further series in setzen.
    const QColor farbe = reihe.farbe.value_or(diagrammFarbe(static_cast<int>(reihen_.size())));
    QPen stift(farbe);
    stift.setWidthF(2);
    serie->setPen(stift);
    serie->setName(reihe.name);
    double min = wertMin_;
    double max = wertMax_;
    for (std::size_t i = 0; i < reihe.werte.size(); ++i) {
        const double x = i < reihe.x.size() && !balken ? reihe.x[i] : static_cast<double>(i);
        if (!std::isfinite(x) || !std::isfinite(reihe.werte[i])) continue;
        serie->append(x, reihe.werte[i]);
        min = std::min(min, reihe.werte[i]);
        max = std::max(max, reihe.werte[i]);
    }
    c->addSeries(serie);
    // The value axis is built anew for the wider range and replaces the old one everywhere.
    if (min < wertMin_ || max > wertMax_) {
        wertMin_ = min;
        wertMax_ = max;
        // With a range of 0 to 100, a value of 130 leads to a new axis for 0 to 130. The ticks
        // have to be chosen again, so moving the old axis's limits would not do.
        auto* neu = zahlenAchse(min, max, wertArt_);
        c->addAxis(neu, Qt::AlignLeft);
        for (QAbstractSeries* s : c->series()) {
            // The new line has no axis yet and gets both below, whether or not the value axis was
            // replaced.
            if (s == serie) continue;
            s->detachAxis(wertachse_);
            s->attachAxis(neu);
        }
        // The old axis may go only after all series have let go of it; removeAxis returns its
        // ownership, so it is deleted here.
        c->removeAxis(wertachse_);
        delete wertachse_;
        wertachse_ = neu;
    }
    serie->attachAxis(xAchse_);
    serie->attachAxis(wertachse_);
    connect(serie, &QXYSeries::hovered, this, [this, serie, balken](const QPointF& p, bool an) {
        if (!an || serie->count() == 0) return hover(QString());
        QPointF naechster = serie->at(0);
        for (const QPointF& q : serie->points())
            if (std::fabs(q.x() - p.x()) < std::fabs(naechster.x() - p.x())) naechster = q;
        // Over bars the x value is a column index, so it is rounded and shown by the column's
        // name.
        const QString x = balken ? kategorie(static_cast<int>(std::llround(naechster.x()))) : achsenText(naechster.x(), xArt_);
        hover(serie->name() + QStringLiteral(", ") + x + QStringLiteral(": ") + wertText(naechster.y(), wertArt_));
    });
    // Hides this line's entry only; whether the legend shows at all stays as setzen decided.
    if (!legende)
        for (QLegendMarker* m : c->legend()->markers(serie)) m->setVisible(false);
    // Comes last because the series is moved away here, and before the accessible name is renewed
    // so that the new line is read out too.
    reihen_.push_back(std::move(reihe));
    setAccessibleName(zusammenfassung());
}

namespace {

QStringList achsenTexteVon(QAbstractAxis* a) {
    // qobject_cast of a null pointer gives null, so a ring, or a chart before its first setzen,
    // yields an empty list.
    if (auto* k = qobject_cast<QCategoryAxis*>(a)) return k->categoriesLabels();
    if (auto* b = qobject_cast<QBarCategoryAxis*>(a)) return b->categories();
    return {};
}

}  // namespace

QStringList Diagramm::wertachsenTexte() const { return achsenTexteVon(wertachse_); }
QStringList Diagramm::xAchsenTexte() const { return achsenTexteVon(xAchse_); }

QString Diagramm::zusammenfassung() const {
    QStringList teile;
    double summe = 0;
    // Adds up just the values that become slices, so the percentages read out agree with those in
    // the tooltip.
    if (art_ == Art::ring && !reihen_.empty())
        for (double w : reihen_.front().werte)
            if (std::isfinite(w) && w > 0) summe += w;
    for (std::size_t k = 0; k < reihen_.size(); ++k) {
        if (art_ == Art::ring && k > 0) break;
        const auto& r = reihen_[k];
        QStringList werte;
        std::size_t gelesen = 0;
        std::size_t gueltig = 0;
        for (std::size_t i = 0; i < r.werte.size(); ++i) {
            const double w = r.werte[i];
            if (!std::isfinite(w) || (art_ == Art::ring && w <= 0)) continue;
            ++gueltig;
            // Counting goes on after the limit so the rest can be named: 30 valid values give 24
            // figures and "und 6 weitere".
            if (gelesen == vorgelesen) continue;
            ++gelesen;
            QString text;
            if (art_ == Art::linie || art_ == Art::punkte) {
                const double x = i < r.x.size() ? r.x[i] : static_cast<double>(i);
                text = achsenText(x, xArt_) + QLatin1Char(' ') + wertText(w, wertArt_);
            } else {
                text = kategorie(static_cast<int>(i)) + QLatin1Char(' ') + wertText(w, wertArt_);
                if (art_ == Art::ring && summe > 0)
                    text += QStringLiteral(" (") + zahl(w / summe * 100, 0) + geschuetzt + QStringLiteral("%)");
            }
            werte << text;
        }
        if (gueltig > gelesen) werte << QStringLiteral("und %1 weitere").arg(gueltig - gelesen);
        QString teil = werte.join(QStringLiteral(", "));
        if (!r.name.isEmpty()) teil.prepend(r.name + QStringLiteral(": "));
        teile << teil;
    }
    QString text = teile.join(QStringLiteral("; "));
    // Series are parted by semicolons and the title stands before them with a full stop; without
    // any series the title stands alone.
    if (!titel_.isEmpty()) text = teile.isEmpty() ? titel_ : titel_ + QStringLiteral(". ") + text;
    return text;
}
