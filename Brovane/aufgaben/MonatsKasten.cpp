/*
 * Paints one month as a grid of weeks and turns clicks, tooltips and drops on it into calls of two
 * callbacks. Painting and hit testing share the same rectangles: tagBei finds the day under a
 * point by asking tagRect for each cell, and tagRect takes its row from wochenRect. Year, entries
 * and selection are read through a reference at each paint or event. Nothing here calls update(),
 * so whoever changes that data must also trigger the repaint.
 */
#include "Brovane/aufgaben/MonatsKasten.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "core/aufgaben/Kalendertage.h"

namespace {

// Pixel sizes used by both the painting and the hit areas: the week number column, the weekday
// line and one week row. A change here moves both together.
constexpr int kwBreite = 26;
constexpr int tagesZeile = 18;
constexpr int zeilenHoehe = 22;

QColor mitAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// Only a text that begins with the task prefix, and not beyond the cap, is a drop of tasks.
bool istZiehtext(const QMimeData* m) {
    if (!m || !m->hasText()) return false;
    const QString t = m->text();
    // The cap counts UTF-8 bytes, not the UTF-16 units of QString, so an "ä" counts as two.
    return t.startsWith(QString::fromUtf8(Terminkalender::ziehPraefix.data(),
                                          static_cast<qsizetype>(Terminkalender::ziehPraefix.size()))) &&
           static_cast<std::size_t>(t.toUtf8().size()) <= Terminkalender::maxZiehdaten;
}

}  // namespace

// Only the reference to daten is kept, so the object must outlive this widget; a temporary would
// dangle.
MonatsKasten::MonatsKasten(int monat, const Daten& daten, Aktionen aktionen, QWidget* eltern)
    : QWidget(eltern), monat_(monat), daten_(daten), aktionen_(std::move(aktionen)) {
    setObjectName(QStringLiteral("MonatsKasten%1").arg(monat));
    setAcceptDrops(true);
    // The vertical size is fixed to the hint, because rows have a constant height and would gain
    // nothing from extra space.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

std::vector<Terminkalender::Woche> MonatsKasten::wochen() const { return Terminkalender::wochen(daten_.jahr, monat_); }

int MonatsKasten::kopfHoehe() const {
    // Measured in bold because paintEvent draws the month's name in bold.
    QFont f = font();
    f.setBold(true);
    return QFontMetrics(f).height() + 8;
}

// The division drops up to six pixels, which the last column takes up in tagRect and in the
// weekday line. The lower bound of 1 keeps a very narrow widget from getting empty or negative
// cells.
int MonatsKasten::zellenBreite() const { return std::max(1, (width() - kwBreite) / 7); }

// Room for six week rows, the most a month can touch, so months with four or five weeks get the
// same height for the same font.
QSize MonatsKasten::sizeHint() const {
    return {kwBreite + 7 * 26, kopfHoehe() + tagesZeile + 6 * zeilenHoehe + 1};
}

QSize MonatsKasten::minimumSizeHint() const { return {kwBreite + 7 * 18, sizeHint().height()}; }

QRect MonatsKasten::kopfRect() const { return {0, 0, width(), kopfHoehe()}; }

QRect MonatsKasten::wochenRect(std::size_t zeile) const {
    return {0, kopfHoehe() + tagesZeile + static_cast<int>(zeile) * zeilenHoehe, kwBreite, zeilenHoehe};
}

// Gives a null rectangle, which contains no point, for a day of another month or year.
QRect MonatsKasten::tagRect(const Tag& t) const {
    if (t.jahr != daten_.jahr || t.monat != monat_) return {};
    const auto ws = wochen();
    for (std::size_t z = 0; z < ws.size(); ++z)
        for (std::size_t c = 0; c < 7; ++c)
            if (ws[z].tage[c] == t.tag) {
                const int b = zellenBreite();
                const int links = kwBreite + static_cast<int>(c) * b;
                // The last column runs to the right edge. At a width of 212 a cell is 186 / 7 = 26
                // wide, so Sunday starts at 182 and gets 30 pixels.
                const int rechts = c == 6 ? width() : links + b;
                return {links, wochenRect(z).top(), rechts - links, zeilenHoehe};
            }
    return {};
}

std::optional<Tag> MonatsKasten::tagBei(const QPoint& p) const {
    const auto ws = wochen();
    for (std::size_t z = 0; z < ws.size(); ++z)
        for (std::size_t c = 0; c < 7; ++c) {
            // A 0 marks a cell that lies outside the month.
            if (ws[z].tage[c] == 0) continue;
            const auto t = Tag::init(daten_.jahr, monat_, ws[z].tage[c]);
            if (t && tagRect(*t).contains(p)) return t;
        }
    return std::nullopt;
}

QString MonatsKasten::hilfe(const Tag& t) const {
    const TagInfo info = daten_.ferien.info(t);
    // An empty list that lets a day without entries take the same call as the others.
    static const std::vector<const Aufgabe*> keine;
    auto it = daten_.eintraege.find(t);
    const std::string s = Terminkalender::tagHilfe(info.feiertag, info.ferien, it == daten_.eintraege.end() ? keine : it->second);
    if (s.empty()) return {};
    // Names and titles come from files and the network: shown as written, lines kept.
    return tooltipText(qt(s));
}

bool MonatsKasten::ablegen(const QStringList& texte, const Tag& t) {
    std::vector<std::string> s;
    for (const QString& x : texte) s.push_back(utf8(x));
    const auto ids = Terminkalender::idsAusZiehdaten(s);
    // Without readable ids or without a move callback the drop is refused; otherwise the
    // callback's answer decides.
    if (!ids || !aktionen_.verschieben) return false;
    return aktionen_.verschieben(*ids, t);
}

void MonatsKasten::mouseReleaseEvent(QMouseEvent* e) {
    // The base class ignores the event, so other buttons reach the parent widget.
    if (e->button() != Qt::LeftButton || !aktionen_.bereichSetzen) return QWidget::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    if (kopfRect().contains(p)) return aktionen_.bereichSetzen(KalenderBereich::imMonat(monat_));
    const auto ws = wochen();
    for (std::size_t z = 0; z < ws.size(); ++z)
        if (wochenRect(z).contains(p))
            return aktionen_.bereichSetzen(KalenderBereich::woche(Terminkalender::wochenMontag(daten_.jahr, monat_, ws[z])));
    // Weekday names and blank cells hit nothing, so a click there leaves the range alone.
    if (const auto t = tagBei(p)) aktionen_.bereichSetzen(KalenderBereich::einTag(*t));
}

bool MonatsKasten::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        QString text;
        if (kopfRect().contains(h->pos()))
            text = QStringLiteral("Termine dieses Monats zeigen");
        else if (h->pos().x() < kwBreite && h->pos().y() > kopfHoehe() + tagesZeile)
            text = QStringLiteral("Termine der Woche zeigen");
        else if (const auto t = tagBei(h->pos()))
            text = hilfe(*t);
        // Without text the tooltip of the cell hovered before has to go.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), text, this);
        return true;
    }
    return QWidget::event(e);
}

void MonatsKasten::dragEnterEvent(QDragEnterEvent* e) {
    // The position is not checked yet: Qt sends move events only after the enter was accepted, and
    // a drag may well enter over the header. dragMoveEvent then decides by day.
    if (istZiehtext(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void MonatsKasten::dragMoveEvent(QDragMoveEvent* e) {
    if (istZiehtext(e->mimeData()) && tagBei(e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void MonatsKasten::dropEvent(QDropEvent* e) {
    const auto t = tagBei(e->position().toPoint());
    // The order matters: ablegen performs the move, so it runs only once day and text are known to
    // fit.
    if (!t || !istZiehtext(e->mimeData()) || !ablegen({e->mimeData()->text()}, *t)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void MonatsKasten::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor akzent = pal.color(QPalette::Highlight);
    const QColor text = pal.color(QPalette::WindowText);
    const QColor sekundaer = mitAlpha(text, 0.55);
    const QColor orange(255, 149, 0), rot(255, 59, 48), gruen(52, 199, 89), blau(0, 122, 255);

    QPainterPath rahmen;
    rahmen.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The clip keeps the header and weekend fills inside the rounded corners.
    p.setClipPath(rahmen);

    // Header.
    const QRect kopf = kopfRect();
    p.fillRect(kopf, mitAlpha(text, 0.05));
    if (daten_.bereich == KalenderBereich::imMonat(monat_)) p.fillRect(kopf, mitAlpha(akzent, 0.35));
    QFont fett = font();
    fett.setBold(true);
    p.setFont(fett);
    p.setPen(text);
    p.drawText(kopf, Qt::AlignCenter, qt(Kalendertage::monatJahr(daten_.jahr, monat_)));

    // Weekday names.
    QFont klein = font();
    klein.setPointSizeF(font().pointSizeF() * 0.8);
    klein.setWeight(QFont::DemiBold);
    p.setFont(klein);
    const int b = zellenBreite();
    const int y0 = kopf.bottom() + 1;
    p.setPen(mitAlpha(text, 0.35));
    p.drawText(QRect(0, y0, kwBreite, tagesZeile), Qt::AlignCenter, QStringLiteral("KW"));
    p.setPen(sekundaer);
    // The last name gets the remaining width, as the last column does in tagRect, so names stay
    // centred over their cells.
    for (int c = 0; c < 7; ++c)
        p.drawText(QRect(kwBreite + c * b, y0, c == 6 ? width() - kwBreite - 6 * b : b, tagesZeile), Qt::AlignCenter,
                   qt(Kalendertage::wochentagKuerzel(c)));

    const auto ws = wochen();
    QFont kw = font();
    kw.setPointSizeF(font().pointSizeF() * 0.7);
    QFont zahl = font();
    zahl.setStyleHint(QFont::Monospace);
    for (std::size_t z = 0; z < ws.size(); ++z) {
        const QRect wr = wochenRect(z);
        if (daten_.bereich == KalenderBereich::woche(Terminkalender::wochenMontag(daten_.jahr, monat_, ws[z])))
            p.fillRect(wr, mitAlpha(akzent, 0.35));
        p.setFont(kw);
        p.setPen(sekundaer);
        p.drawText(wr, Qt::AlignCenter, QString::number(ws[z].kw));
        for (std::size_t c = 0; c < 7; ++c) {
            const auto t = ws[z].tage[c] ? Tag::init(daten_.jahr, monat_, ws[z].tage[c]) : std::nullopt;
            if (!t) continue;
            const QRect r = tagRect(*t);
            const TagInfo info = daten_.ferien.info(*t);
            auto it = daten_.eintraege.find(*t);
            const bool hatAufgaben = it != daten_.eintraege.end() && !it->second.empty();
            bool offen = false;
            if (hatAufgaben)
                for (const Aufgabe* a : it->second) offen = offen || !a->erledigt;
            // One background per day: the holiday period beats the weekend tint, with column 5 as
            // Saturday and 6 as Sunday.
            if (info.ferien)
                p.fillRect(r, mitAlpha(gruen, 0.22));
            else if (c == 5)
                p.fillRect(r, mitAlpha(blau, 0.08));
            else if (c == 6)
                p.fillRect(r, mitAlpha(blau, 0.16));
            const QRectF umriss = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
            // A marked day gets the accent outline even if it is also the chosen day, so two
            // outlines never overlap.
            if (daten_.markiert.contains(*t)) {
                p.setPen(QPen(akzent, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(umriss, 3, 3);
            } else if (daten_.bereich == KalenderBereich::einTag(*t)) {
                p.setPen(QPen(mitAlpha(text, 0.7), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(umriss, 3, 3);
            }
            zahl.setBold(info.feiertag.has_value() || offen);
            p.setFont(zahl);
            // A public holiday beats an open task in the number's colour. A holiday with an open
            // task shows a bold red number above an orange dot.
            p.setPen(info.feiertag ? rot : offen ? orange : text);
            p.drawText(r.adjusted(0, 0, 0, -3), Qt::AlignCenter, QString::number(t->tag));
            if (hatAufgaben) {
                p.setPen(Qt::NoPen);
                // Orange while at least one task is open, grey once all of the day's tasks are
                // done.
                p.setBrush(offen ? orange : sekundaer);
                p.drawEllipse(QRectF(r.center().x() - 1.5, r.bottom() - 5.0, 4, 4));
            }
        }
    }
    // The clip is lifted and the outline drawn last, so it lies over the fills without being cut
    // at its edge.
    p.setClipping(false);
    p.setPen(QPen(mitAlpha(text, 0.2), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rahmen);
}
