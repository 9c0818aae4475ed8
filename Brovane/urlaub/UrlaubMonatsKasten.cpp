/*
 * Paints one month as a grid of weeks and answers which day lies under the pointer. The day facts
 * (holiday name, vacation, counted or not) are looked up in the shared daten_ whenever they are
 * needed, and painting, band shapes and tooltips build on the same lookups. tagRect is the one
 * source for the place of a day cell: paintEvent draws into it and tagBei searches it, so a click
 * or tooltip hits what is drawn. A left click passes the day to klick_; the box itself changes
 * nothing.
 */
#include "Brovane/urlaub/UrlaubMonatsKasten.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "core/aufgaben/Kalendertage.h"
#include "core/haushalt/UrlaubRechnung.h"

namespace {

constexpr int kwBreite = 26;
constexpr int tagesZeile = 18;
constexpr int zellenHoehe = 24;
constexpr int zeilenAbstand = 2;
// Two radii make 18 pixels, which fits the band height of 20 (a 24 pixel cell less 2 above and
// below).
constexpr double bandRadius = 9;

// The font made smaller until the sample fits the width with a little air.
QFont passend(QFont f, const QString& muster, int breite) {
    // Goes down in half points and stops once the size is 6 or less, even if the sample is still
    // too wide. A font set in pixels reports a size of -1 and comes back unchanged.
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(muster) > breite - 4)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

QColor mitAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// A rectangle with its own radius on the left and on the right.
QPainterPath bandPfad(const QRectF& r, double links, double rechts) {
    // Runs clockwise from the top left, so the arcs sweep by -90 degrees. A radius of 0 skips its
    // arcs, and the lines then meet in a square corner.
    QPainterPath p;
    p.moveTo(r.left() + links, r.top());
    p.lineTo(r.right() - rechts, r.top());
    if (rechts > 0)
        p.arcTo(QRectF(r.right() - 2 * rechts, r.top(), 2 * rechts, 2 * rechts), 90, -90);
    p.lineTo(r.right(), r.bottom() - rechts);
    if (rechts > 0)
        p.arcTo(QRectF(r.right() - 2 * rechts, r.bottom() - 2 * rechts, 2 * rechts, 2 * rechts), 0, -90);
    p.lineTo(r.left() + links, r.bottom());
    if (links > 0) p.arcTo(QRectF(r.left(), r.bottom() - 2 * links, 2 * links, 2 * links), 270, -90);
    p.lineTo(r.left(), r.top() + links);
    if (links > 0) p.arcTo(QRectF(r.left(), r.top(), 2 * links, 2 * links), 180, -90);
    p.closeSubpath();
    return p;
}

}  // namespace

// daten is kept by reference: the caller's object has to outlive the box, and a change to it shows
// at the next repaint.
UrlaubMonatsKasten::UrlaubMonatsKasten(int monat, const Daten& daten, std::function<void(const Tag&)> klick,
                                       QWidget* eltern)
    : QWidget(eltern), monat_(monat), daten_(daten), klick_(std::move(klick)) {
    setObjectName(QStringLiteral("UrlaubMonatsKasten%1").arg(monat));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

std::vector<Terminkalender::Woche> UrlaubMonatsKasten::wochen() const {
    return Terminkalender::wochen(daten_.jahr, monat_);
}

std::optional<Tag> UrlaubMonatsKasten::zelle(const Terminkalender::Woche& w, std::size_t spalte) const {
    // A 0 in the week marks a cell outside the month. The test for 7 comes first, since it guards
    // the array access.
    if (spalte >= 7 || w.tage[spalte] == 0) return std::nullopt;
    return Tag::init(daten_.jahr, monat_, w.tage[spalte]);
}

std::optional<std::string> UrlaubMonatsKasten::feiertagName(const Tag& t) const {
    // A name from the holiday calendar wins over the built-in one for the same day.
    if (auto n = daten_.ferien.info(t).feiertag) return n;
    if (t.jahr == daten_.jahr) {
        if (auto it = daten_.eingebaut.find(t); it != daten_.eingebaut.end()) return it->second;
        return std::nullopt;
    }
    // The map in daten_ covers the shown year only, so for a day of another year the holidays are
    // computed on the spot.
    const auto andere = UrlaubRechnung::feiertage(t.jahr);
    if (auto it = andere.find(t); it != andere.end()) return it->second;
    return std::nullopt;
}

bool UrlaubMonatsKasten::istFeiertag(const Tag& t) const { return feiertagName(t).has_value(); }

// With overlapping vacations the first in the list wins. The pointer leads into daten_.urlaube and
// is valid only while that list stays unchanged.
const UrlaubEintrag* UrlaubMonatsKasten::urlaubAm(const Tag& t) const {
    for (const auto& e : daten_.urlaube)
        if (e.enthaelt(t)) return &e;
    return nullptr;
}

// Weekdays count from 0 for Monday, so values above 4 are the weekend. Tuesday 24.12.2024 has
// weekday 1 and passes that test, but the next line still leaves it out.
bool UrlaubMonatsKasten::zaehlt(const Tag& t) const {
    if (t.wochentag() > 4) return false;
    if (t.monat == 12 && (t.tag == 24 || t.tag == 31)) return false;
    return !istFeiertag(t);
}

// Expects a day of this month, as the search compares day numbers only. A side is square where the
// neighbouring cell in the same row belongs to the same vacation, and rounded otherwise, also at
// the edge of a week or month. For a vacation from Thursday to the next Tuesday, Friday is square
// on both sides, Sunday is rounded on the right and Monday on the left.
std::optional<UrlaubMonatsKasten::Band> UrlaubMonatsKasten::band(const Tag& t) const {
    const UrlaubEintrag* u = urlaubAm(t);
    if (!u) return std::nullopt;
    std::optional<std::size_t> spalte;
    std::optional<Terminkalender::Woche> zeile;
    for (const auto& w : wochen())
        for (std::size_t c = 0; c < 7; ++c)
            if (w.tage[c] == t.tag) {
                spalte = c;
                zeile = w;
            }
    bool links = false, rechts = false;
    if (spalte && zeile) {
        if (*spalte > 0)
            if (auto n = zelle(*zeile, *spalte - 1)) links = u->enthaelt(*n);
        if (*spalte < 6)
            if (auto n = zelle(*zeile, *spalte + 1)) rechts = u->enthaelt(*n);
    }
    // Days that use up no vacation, such as weekends and holidays, get the paler band.
    return Band{zaehlt(t) ? 0.55 : 0.2, links ? 0.0 : bandRadius, rechts ? 0.0 : bandRadius};
}

std::string UrlaubMonatsKasten::urlaubText(const UrlaubEintrag& e) {
    std::string s = "Urlaub " + std::to_string(e.tage) + " Tage";
    if (!e.name.empty()) s += ": " + e.name;
    return s;
}

// A day without any of the three gives an empty string, which event() takes as the sign to hide
// the tooltip.
std::string UrlaubMonatsKasten::hilfeText(const Tag& t) const {
    std::vector<std::string> teile;
    if (auto f = feiertagName(t)) teile.push_back(*f);
    if (auto f = daten_.ferien.info(t).ferien) teile.push_back(*f);
    if (const UrlaubEintrag* u = urlaubAm(t)) teile.push_back(urlaubText(*u));
    std::string s;
    for (const auto& teil : teile) s += (s.empty() ? "" : " \u00b7 ") + teil;
    return s;
}

int UrlaubMonatsKasten::kopfHoehe() const {
    QFont f = font();
    // The title is painted bold, so its height is measured bold too.
    f.setBold(true);
    return QFontMetrics(f).height() + 8;
}

// The division drops a remainder that the last column takes up: at a width of 240, 214 / 7 gives
// 30, and Sunday gets 34. The minimum of 1 keeps the width positive in a very narrow box.
int UrlaubMonatsKasten::zellenBreite() const { return std::max(1, (width() - kwBreite) / 7); }

QSize UrlaubMonatsKasten::sizeHint() const {
    // Room for six weeks is reserved whatever the month needs, so boxes with the same font have
    // the same height: 18 + 6 * 26 + 2 = 176 pixels below the title.
    return {kwBreite + 7 * 30, kopfHoehe() + tagesZeile + 6 * (zellenHoehe + zeilenAbstand) + 2};
}

QSize UrlaubMonatsKasten::minimumSizeHint() const { return {kwBreite + 7 * 15, sizeHint().height()}; }

QRect UrlaubMonatsKasten::tagRect(const Tag& t) const {
    // A day of another month gives an empty rectangle, which contains no point.
    if (t.jahr != daten_.jahr || t.monat != monat_) return {};
    const auto ws = wochen();
    for (std::size_t z = 0; z < ws.size(); ++z)
        for (std::size_t c = 0; c < 7; ++c)
            if (ws[z].tage[c] == t.tag) {
                const int b = zellenBreite();
                const int links = kwBreite + static_cast<int>(c) * b;
                const int rechts = c == 6 ? width() : links + b;
                const int oben = kopfHoehe() + tagesZeile + static_cast<int>(z) * (zellenHoehe + zeilenAbstand);
                return {links, oben, rechts - links, zellenHoehe};
            }
    return {};
}

// The title, the weekday row, the week numbers, blank cells and the 2 pixel gaps between rows
// belong to no day and give none.
std::optional<Tag> UrlaubMonatsKasten::tagBei(const QPoint& p) const {
    for (const auto& w : wochen())
        for (std::size_t c = 0; c < 7; ++c)
            if (auto t = zelle(w, c); t && tagRect(*t).contains(p)) return t;
    return std::nullopt;
}

void UrlaubMonatsKasten::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    if (auto t = tagBei(e->position().toPoint()); t && klick_) klick_(*t);
}

bool UrlaubMonatsKasten::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        std::string text;
        if (auto t = tagBei(h->pos())) text = hilfeText(*t);
        if (text.empty())
            QToolTip::hideText();
        else
            // Names come from files and the web service: shown as written, never as markup.
            QToolTip::showText(h->globalPos(), tooltipText(qt(text)), this);
        return true;
    }
    return QWidget::event(e);
}

void UrlaubMonatsKasten::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor akzent = pal.color(QPalette::Highlight);
    const QColor text = pal.color(QPalette::WindowText);
    const QColor rot(255, 59, 48), gruen(52, 199, 89), blau(0, 122, 255), tuerkis(48, 176, 199);

    QPainterPath rahmen;
    rahmen.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip also rounds the corners of the title's background.
    p.setClipPath(rahmen);

    const QRect kopf(0, 0, width(), kopfHoehe());
    p.fillRect(kopf, mitAlpha(text, 0.05));
    QFont fett = font();
    fett.setBold(true);
    p.setFont(fett);
    p.setPen(text);
    p.drawText(kopf, Qt::AlignCenter, qt(Kalendertage::monatJahr(daten_.jahr, monat_)));

    QFont klein = font();
    klein.setPointSizeF(font().pointSizeF() * 0.8);
    klein.setWeight(QFont::DemiBold);
    const int b = zellenBreite();
    // Measured against one wide sample, so the seven weekday names share one size.
    klein = passend(klein, QStringLiteral("Mi"), b);
    p.setFont(klein);
    // QRect::bottom() is the last row inside the rectangle, so one more gives kopfHoehe(), the
    // start that tagRect assumes.
    const int y0 = kopf.bottom() + 1;
    p.setPen(mitAlpha(text, 0.35));
    p.drawText(QRect(0, y0, kwBreite, tagesZeile), Qt::AlignCenter, QStringLiteral("KW"));
    p.setPen(text);
    for (int c = 0; c < 7; ++c)
        p.drawText(QRect(kwBreite + c * b, y0, c == 6 ? width() - kwBreite - 6 * b : b, tagesZeile), Qt::AlignCenter,
                   qt(Kalendertage::wochentagKuerzel(c)));

    const auto ws = wochen();
    QFont kw = font();
    kw.setPointSizeF(font().pointSizeF() * 0.7);
    QFont zahl = font();
    zahl.setStyleHint(QFont::Monospace);
    zahl.setBold(true);
    // Fitted while bold, the wider form, so the size also holds for the normal weight used on
    // ordinary days.
    zahl = passend(zahl, QStringLiteral("30"), b);
    for (std::size_t z = 0; z < ws.size(); ++z) {
        // The same sum as in tagRect; both have to change together, or week numbers and days drift
        // apart.
        const int oben = kopfHoehe() + tagesZeile + static_cast<int>(z) * (zellenHoehe + zeilenAbstand);
        p.setFont(kw);
        p.setPen(mitAlpha(text, 0.55));
        p.drawText(QRect(0, oben, kwBreite, zellenHoehe), Qt::AlignCenter, QString::number(ws[z].kw));
        for (std::size_t c = 0; c < 7; ++c) {
            const auto t = zelle(ws[z], c);
            if (!t) continue;
            const QRect r = tagRect(*t);
            // School holidays take precedence over the weekend tints; a cell gets one background
            // only. Band, frame and number follow in this order, so the number stays readable on
            // top.
            if (daten_.ferien.info(*t).ferien)
                p.fillRect(r, mitAlpha(gruen, 0.22));
            else if (c == 5)
                p.fillRect(r, mitAlpha(blau, 0.08));
            else if (c == 6)
                p.fillRect(r, mitAlpha(blau, 0.16));
            if (const auto bd = band(*t)) {
                p.setPen(Qt::NoPen);
                p.setBrush(mitAlpha(tuerkis, bd->deckkraft));
                p.drawPath(bandPfad(QRectF(r).adjusted(0, 2, 0, -2), bd->radiusLinks, bd->radiusRechts));
            }
            if (daten_.anfang == *t) {
                p.setPen(QPen(akzent, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
            }
            const bool feiertag = feiertagName(*t).has_value();
            zahl.setBold(feiertag);
            p.setFont(zahl);
            p.setPen(feiertag ? rot : text);
            p.drawText(r, Qt::AlignCenter, QString::number(t->tag));
        }
    }
    // The outline is centred on the edge of the clip path, which would cut off its outer half.
    p.setClipping(false);
    p.setPen(QPen(pal.color(QPalette::Mid), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rahmen);
}
