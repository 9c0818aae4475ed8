/*
 * Draws one section for each habit name in gewohnheiten(), with a chart, a goal line and a
 * verdict. The static functions punkte, ziel and abschnitt turn the two tables into plain
 * Abschnitt values without touching a widget. datenGeaendert runs once from the constructor and
 * again on tabellenChanged; it recomputes those values, deletes the old section widgets and builds
 * new ones. TrendDiagramm takes what it needs from its section while it is constructed and keeps
 * no reference to it. Widgets are looked up by object name, so the names set in datenGeaendert and
 * those searched for in diagramm must stay in step.
 */
#include "Brovane/haushalt/GewohnheitenEntwicklung.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>
#include <QScrollArea>
#include <QTimeZone>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/ZahlText.h"
#include "Brovane/haushalt/HaushaltStil.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "core/haushalt/Zahltext.h"
#include "core/programm/Seitenleiste.h"

using namespace haushaltStil;

namespace {

// Accepts a decimal comma as well as a point: "72,5" is handed on as "72.5". Nothing comes back
// when Zahltext::lesen finds no number.
std::optional<double> zahlLesen(std::string_view zelle) {
    std::string s(Unicode::trimmen(zelle));
    std::replace(s.begin(), s.end(), ',', '.');
    return Zahltext::lesen(s);
}

// Succeeds only when the whole text is one decimal integer that fits 64 bits. Leading zeros are
// fine, so "07" gives 7, while "7a", "+7" and " 7" give nothing, because from_chars takes no plus
// sign or space and must end exactly at the last character.
std::optional<std::int64_t> ganz(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::int64_t w = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), w);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return w;
}

// The section's chart: values as line and points on a date axis, the goal as a dashed rule.
class TrendDiagramm : public QChartView {
public:
    // Needs at least one point, since front() and back() are read unchecked, and needs the points
    // sorted by date, since the first and last set the time range. punkte sorts them, and
    // datenGeaendert builds a chart only when there are some.
    TrendDiagramm(const GewohnheitenEntwicklung::Abschnitt& a, QWidget* eltern) : QChartView(eltern) {
        setRenderHint(QPainter::Antialiasing);
        auto* chart = new QChart;
        chart->legend()->hide();
        chart->setMargins(QMargins(4, 4, 4, 4));
        chart->setBackgroundRoundness(0);
        auto* linie = new QLineSeries;
        linie->setName(qt(a.name));
        auto* punkte = new QScatterSeries;
        punkte->setMarkerSize(7);
        const QColor farbe = blau();
        linie->setColor(farbe);
        punkte->setColor(farbe);
        punkte->setBorderColor(farbe);
        // The lowest and highest value are gathered along the way and later set the range of the
        // value axis.
        double tief = a.punkte.front().wert;
        double hoch = tief;
        for (const auto& p : a.punkte) {
            const double x = static_cast<double>(p.datum.toMSecsSinceEpoch());
            linie->append(x, p.wert);
            punkte->append(x, p.wert);
            tief = std::min(tief, p.wert);
            hoch = std::max(hoch, p.wert);
        }
        chart->addSeries(linie);
        chart->addSeries(punkte);
        auto* xAchse = new QDateTimeAxis;
        xAchse->setFormat(QStringLiteral("dd.MM.yy"));
        xAchse->setTitleText(QStringLiteral("Tag"));
        // No more ticks than days, so that no date label repeats.
        const qint64 tageSpanne = a.punkte.front().datum.daysTo(a.punkte.back().datum);
        // A span of 0 days gives 2 ticks, 3 days give 4, and 30 days are capped at 6.
        xAchse->setTickCount(static_cast<int>(std::clamp<qint64>(tageSpanne + 1, 2, 6)));
        auto* yAchse = new QValueAxis;
        yAchse->setTitleText(qt(a.name));
        yAchse->setLabelFormat(QStringLiteral("%.0f"));
        chart->addAxis(xAchse, Qt::AlignBottom);
        chart->addAxis(yAchse, Qt::AlignLeft);
        const qint64 von = a.punkte.front().datum.toMSecsSinceEpoch();
        qint64 bis = a.punkte.back().datum.toMSecsSinceEpoch();
        // With a single day both ends would be the same moment and the axis would have no width,
        // so the range is stretched to one day of 86400000 ms.
        if (bis <= von) bis = von + 86400000;
        // A series can only be attached to an axis once both belong to the chart, so this has to
        // follow addSeries and addAxis.
        for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(linie), static_cast<QAbstractSeries*>(punkte)}) {
            s->attachAxis(xAchse);
            s->attachAxis(yAchse);
        }
        // The goal line is added last, as the third series; resizeEvent relies on that position to
        // find it.
        if (a.ziel) {
            auto* regel = new QLineSeries;
            regel->setName(QStringLiteral("Ziel"));
            QPen stift(gruen(), 1.5);
            // Dash lengths count in pen widths, so dividing by 1.5 gives dashes of 6 and gaps of 4
            // pixels.
            stift.setDashPattern({6 / 1.5, 4 / 1.5});
            regel->setPen(stift);
            regel->append(static_cast<double>(von), a.ziel->zielwert);
            regel->append(static_cast<double>(bis), a.ziel->zielwert);
            chart->addSeries(regel);
            regel->attachAxis(xAchse);
            regel->attachAxis(yAchse);
            // The goal widens the range too; otherwise its line could lie outside the plot when
            // the values are far from it.
            tief = std::min(tief, a.ziel->zielwert);
            hoch = std::max(hoch, a.ziel->zielwert);
            zielText_ = QStringLiteral("Ziel ") + zahlText(a.ziel->zielwert, 3) + QLatin1Char(' ') +
                        qt(a.ziel->einheit);
            ziel_ = a.ziel->zielwert;
        }
        // Scaled to the values, not forced to include zero.
        const double rand = std::max((hoch - tief) * 0.08, 0.5);
        yAchse->setRange(tief - rand, hoch + rand);
        yAchse->applyNiceNumbers();
        xAchse->setRange(QDateTime::fromMSecsSinceEpoch(von), QDateTime::fromMSecsSinceEpoch(bis));
        // The view's own empty chart is released, not deleted, by setChart.
        QChart* leer = QChartView::chart();
        setChart(chart);
        delete leer;
        if (ziel_) {
            // The label is a child of the new chart and is deleted with it. It gets its place in
            // resizeEvent, once the plot area is known.
            beschriftung_ = new QGraphicsSimpleTextItem(zielText_, chart);
            beschriftung_->setBrush(gruen());
            beschriftung_->setFont(schrift(Schrift::caption));
        }
        setMinimumHeight(220);
        setMaximumHeight(220);
        // Puts the name, the number of values, the latest value and the goal, if there is one,
        // into words for screen readers, which cannot read the drawing.
        QString zugang = qt(a.name) + QStringLiteral(": ") + QString::number(a.punkte.size()) + QStringLiteral(" Werte, zuletzt ") +
                         zahlText(a.punkte.back().wert, 1);
        if (a.ziel) zugang += QStringLiteral(", ") + zielText_;
        setAccessibleName(zugang);
    }

    QString zielText() const { return zielText_; }

protected:
    // Keeps the goal label just above the right end of the goal line. The base class has to lay
    // out the chart first, because the plot area is read afterwards.
    void resizeEvent(QResizeEvent* e) override {
        QChartView::resizeEvent(e);
        if (beschriftung_ && ziel_ && chart()->series().size() > 2) {
            auto* regel = chart()->series().back();
            // Only the y of the mapped point is used; the label's x comes straight from the right
            // edge of the plot area.
            const QPointF rechts = chart()->mapToPosition(QPointF(chart()->plotArea().right(), *ziel_), regel);
            const QRectF b = beschriftung_->boundingRect();
            beschriftung_->setPos(chart()->plotArea().right() - b.width() - 2, rechts.y() - b.height() - 2);
        }
    }

private:
    // Both stay empty when the section has no goal, and then no label is created either.
    QString zielText_;
    std::optional<double> ziel_;
    QGraphicsSimpleTextItem* beschriftung_ = nullptr;
};

// Plain text is forced because table content such as a habit's unit or name could otherwise be
// taken for rich text and lose its angle brackets.
QLabel* text(const QString& s, QWidget* eltern) {
    auto* l = new QLabel(s, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// The order here is the order of the sections. The names are compared exactly with the cells in
// "Habit" and "Name", so a different spelling or case finds no rows.
const std::vector<std::string>& GewohnheitenEntwicklung::gewohnheiten() {
    static const std::vector<std::string> namen = {"Gewicht", "Kalorien"};
    return namen;
}

// Collects the habit's rows as points in date order. A missing table or column gives an empty
// list; a row that is too short, has no readable number or has no real date is left out on its
// own.
std::vector<GewohnheitenEntwicklung::Punkt> GewohnheitenEntwicklung::punkte(const Tabelle* t, const std::string& name) {
    std::vector<Punkt> v;
    if (!t) return v;
    const auto h = Seitenleiste::spaltenIndex(*t, "Habit");
    const auto d = Seitenleiste::spaltenIndex(*t, "Date");
    const auto w = Seitenleiste::spaltenIndex(*t, "Value");
    if (!h || !d || !w) return v;
    // The highest of the three column positions; a row must be longer than this before its cells
    // may be indexed.
    const std::size_t laenge = std::max({*h, *d, *w});
    for (const Zeile& z : t->zeilen) {
        if (z.size() <= laenge || z[*h] != name) continue;
        const auto wert = zahlLesen(z[*w]);
        if (!wert) continue;
        std::vector<std::int64_t> teile;
        std::string_view rest = z[*d];
        // Splits the date at each hyphen and keeps the pieces that are integers; empty pieces are
        // passed over. "2024-05-01" yields 2024, 5, 1, while "2024-05-01T10" yields only two
        // numbers and is dropped below.
        while (true) {
            const auto pos = rest.find('-');
            const std::string_view stueck = rest.substr(0, pos);
            if (!stueck.empty())
                if (auto n = ganz(stueck)) teile.push_back(*n);
            if (pos == std::string_view::npos) break;
            rest.remove_prefix(pos + 1);
        }
        // The bounds also make the casts to int below lossless.
        if (teile.size() != 3 || teile[0] < 1 || teile[0] > 9999 || teile[1] < 1 || teile[1] > 12 || teile[2] < 1 || teile[2] > 31)
            continue;
        const QDate tag(static_cast<int>(teile[0]), static_cast<int>(teile[1]), static_cast<int>(teile[2]));
        // Catches days that pass the bounds but do not exist, such as 2023-02-30.
        if (!tag.isValid()) continue;
        // startOfDay gives the first moment of the local day, which also exists on days whose
        // midnight is skipped by a clock change.
        v.push_back({tag.startOfDay(), *wert});
    }
    // Several values on one date are all kept, and the stable sort leaves them in table order.
    std::stable_sort(v.begin(), v.end(), [](const Punkt& a, const Punkt& b) { return a.datum < b.datum; });
    return v;
}

// The first long enough row with this name decides. If its target is not a number the result is
// nothing, and later rows of the same name are not tried.
std::optional<GewohnheitenEntwicklung::Ziel> GewohnheitenEntwicklung::ziel(const Tabelle* t, const std::string& name) {
    if (!t) return std::nullopt;
    const auto n = Seitenleiste::spaltenIndex(*t, "Name");
    const auto ziel = Seitenleiste::spaltenIndex(*t, "Target");
    const auto richtung = Seitenleiste::spaltenIndex(*t, "Goal");
    const auto einheit = Seitenleiste::spaltenIndex(*t, "Unit");
    if (!n || !ziel || !richtung) return std::nullopt;
    const std::size_t laenge = std::max({*n, *ziel, *richtung});
    for (const Zeile& z : t->zeilen) {
        if (z.size() <= laenge || z[*n] != name) continue;
        const auto wert = zahlLesen(z[*ziel]);
        if (!wert) return std::nullopt;
        Ziel g{*wert, z[*richtung], {}};
        // The unit is optional: a missing column or a short row leaves it empty, which is why its
        // position is not part of laenge.
        if (einheit && *einheit < z.size()) g.einheit = z[*einheit];
        return g;
    }
    return std::nullopt;
}

// Joins values and goal, and adds a trend only when both are there. Without points there would be
// no first date to count from.
GewohnheitenEntwicklung::Abschnitt GewohnheitenEntwicklung::abschnitt(const Tabelle* g, const Tabelle* l,
                                                                      const std::string& name) {
    Abschnitt a{name, punkte(g, name), ziel(l, name), std::nullopt};
    if (a.ziel && !a.punkte.empty()) {
        std::vector<std::pair<double, double>> paare;
        const QDateTime erster = a.punkte.front().datum;
        // Dates become distances in days from the first point: a value 36 hours after it would
        // stand at 1.5, the first itself at 0.
        for (const Punkt& p : a.punkte) paare.emplace_back(erster.msecsTo(p.datum) / 86400000.0, p.wert);
        a.trend = Verlaufstrend::berechnen(std::move(paare), a.ziel->richtung, a.ziel->zielwert, 14);
    }
    return a;
}

GewohnheitenEntwicklung::GewohnheitenEntwicklung(TilomaDaten& daten, QWidget* eltern) : QWidget(eltern), daten_(daten) {
    setObjectName("GewohnheitenEntwicklung");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* rollen = new QScrollArea(this);
    rollen->setObjectName("EntwicklungRollen");
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    l->addWidget(rollen);
    auto* traeger = new QWidget;
    auto* tl = new QHBoxLayout(traeger);
    tl->setContentsMargins(0, 0, 0, 0);
    spalte_ = new QWidget(traeger);
    // On wide windows the column stops growing at 900 pixels and the stretches on both sides take
    // the rest.
    spalte_->setMaximumWidth(900);
    spaltenLayout_ = new QVBoxLayout(spalte_);
    spaltenLayout_->setContentsMargins(20, 20, 20, 20);
    spaltenLayout_->setSpacing(28);
    tl->addStretch(0);
    tl->addWidget(spalte_, 1);
    tl->addStretch(0);
    rollen->setWidget(traeger);
    Leiste::titelSetzen(this, QStringLiteral("Gewohnheiten"), QStringLiteral("Entwicklung"));
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &GewohnheitenEntwicklung::datenGeaendert);
    // The first fill; spaltenLayout_ must exist by now because the sections are placed into it.
    datenGeaendert();
}

// The pointer holds only until the next datenGeaendert, which deletes the charts and builds new
// ones.
QChartView* GewohnheitenEntwicklung::diagramm(const std::string& name) const {
    return spalte_->findChild<QChartView*>(QStringLiteral("Diagramm ") + qt(name));
}

void GewohnheitenEntwicklung::datenGeaendert() {
    const auto& t = daten_.tabellen();
    // The pointers lead into the live tables and are used only while the sections are computed; a
    // missing table becomes null, which punkte and ziel accept.
    auto finde = [&t](const char* name) -> const Tabelle* {
        auto it = t.find(name);
        return it == t.end() ? nullptr : &it->second;
    };
    abschnitte_.clear();
    for (const std::string& name : gewohnheiten()) abschnitte_.push_back(abschnitt(finde("Gewohnheiten"), finde("GewohnheitenListe"), name));

    // takeAt hands over the layout item but not its widget, so both are deleted. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (QLayoutItem* i = spaltenLayout_->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    for (const Abschnitt& a : abschnitte_) {
        auto* teil = new QWidget(spalte_);
        teil->setObjectName(QStringLiteral("Abschnitt ") + qt(a.name));
        auto* al = new QVBoxLayout(teil);
        al->setContentsMargins(0, 0, 0, 0);
        al->setSpacing(8);
        auto* kopf = text(qt(a.name), teil);
        kopf->setFont(schrift(Schrift::headline, kopf->font()));
        al->addWidget(kopf);
        if (a.punkte.empty()) {
            auto* leer = text(QStringLiteral("Noch keine Werte für „") + qt(a.name) + QStringLiteral("“."), teil);
            leer->setObjectName("KeineWerte");
            QPalette p = leer->palette();
            p.setColor(QPalette::WindowText, sekundaer());
            leer->setPalette(p);
            al->addWidget(leer);
        } else {
            auto* d = new TrendDiagramm(a, teil);
            // This name is what diagramm searches for.
            d->setObjectName(QStringLiteral("Diagramm ") + qt(a.name));
            al->addWidget(d);
            if (a.trend) {
                auto* zeile = new QWidget(teil);
                auto* zl = new QHBoxLayout(zeile);
                zl->setContentsMargins(0, 0, 0, 0);
                zl->setSpacing(6);
                // Grey with a dash is the default and stays for a verdict that is neither richtig
                // nor falsch. The sign differs as well as the colour, so the verdict can be read
                // without telling green from red.
                QColor farbe = sekundaer();
                QString zeichen = QStringLiteral("–");
                if (a.trend->urteil == Verlaufstrend::Urteil::richtig) {
                    farbe = gruen();
                    zeichen = QStringLiteral("✔");
                } else if (a.trend->urteil == Verlaufstrend::Urteil::falsch) {
                    farbe = rot();
                    zeichen = QStringLiteral("⚠");
                }
                auto* symbol = text(zeichen, zeile);
                auto* urteil = text(qt(a.trend->text), zeile);
                urteil->setObjectName("Urteil");
                for (QLabel* lab : {symbol, urteil}) {
                    QPalette p = lab->palette();
                    p.setColor(QPalette::WindowText, farbe);
                    lab->setPalette(p);
                }
                zl->addWidget(symbol);
                zl->addWidget(urteil, 1);
                al->addWidget(zeile);
            } else {
                // Also reached when the habit's row exists but its target is not a number, because
                // ziel then returns nothing and no trend is computed.
                auto* hinweis = text(QStringLiteral("Kein Ziel in der Gewohnheitenliste hinterlegt."), teil);
                hinweis->setObjectName("KeinZiel");
                hinweis->setFont(schrift(Schrift::caption, hinweis->font()));
                QPalette p = hinweis->palette();
                p.setColor(QPalette::WindowText, sekundaer());
                hinweis->setPalette(p);
                al->addWidget(hinweis);
            }
        }
        spaltenLayout_->addWidget(teil);
    }
    // Pushes the sections to the top when they do not fill the height.
    spaltenLayout_->addStretch(1);
}
