/*
 * Lays out and paints a week or a month of tasks as day cells, and finds the entry under a click
 * or a tooltip request. zellen() fetches today and hands it to the subclass's aufbauen, which
 * pulls tasks and selection through the callbacks in quelle_ and lets eintraegeSetzen turn the
 * tasks of a day into rectangles. paintEvent, idBei and the tooltip branch of event each build
 * this layout anew, so they share one geometry and no cached copy can go stale. Fonts and insets
 * are written out both where text is measured and where it is painted, so a change to one needs
 * the same change in the other.
 */
#include "Brovane/aufgaben/AufgabenKalender.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "core/aufgaben/AufgabenKalender.h"
#include "core/aufgaben/Kalendertage.h"

namespace {

// A title in at most `zeilen` lines of whole words; a word wider than a line, and the
// rest after the last line, end in "…" (the whole title is the entry's tooltip).
QStringList umbrechen(const QString& titel, const QFontMetrics& fm, int breite, int zeilen) {
    QStringList aus;
    const QStringList woerter = titel.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString zeile;
    // Greedy filling: `zeile` grows word by word while it fits, and the word that would overflow
    // it starts the next line. Runs of spaces collapse, because the split skips empty parts.
    for (qsizetype w = 0; w < woerter.size(); ++w) {
        const QString probe = zeile.isEmpty() ? woerter[w] : zeile + QLatin1Char(' ') + woerter[w];
        if (fm.horizontalAdvance(probe) <= breite) {
            zeile = probe;
            continue;
        }
        if (!zeile.isEmpty()) aus << zeile;
        zeile = woerter[w];
        if (static_cast<int>(aus.size()) == zeilen - 1) {
            // The last line takes the rest of the title, cut at its end.
            zeile = woerter.mid(w).join(QLatin1Char(' '));
            break;
        }
        // A word too wide even for a line of its own is cut here, and the next word starts afresh
        // instead of being joined to the cut text.
        if (fm.horizontalAdvance(zeile) > breite) {
            aus << fm.elidedText(zeile, Qt::ElideRight, breite);
            zeile.clear();
            if (static_cast<int>(aus.size()) == zeilen) return aus;
        }
    }
    if (!zeile.isEmpty()) aus << fm.elidedText(zeile, Qt::ElideRight, breite);
    return aus;
}


constexpr int aussenRand = 8;
// Width of the week number column left of the month grid; aufbauen starts the cells after it and
// kopfZeichnen writes into it.
constexpr int kwBreite = 30;

QColor mitAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// Scales the point size of the widget's font, so the calendar follows the font set for it. The
// base must be sized in points, since pointSizeF() gives -1 for a font sized in pixels.
QFont schrift(const QFont& basis, double faktor, int gewicht) {
    QFont f = basis;
    f.setPointSizeF(basis.pointSizeF() * faktor);
    f.setWeight(static_cast<QFont::Weight>(gewicht));
    return f;
}

void rundRechteck(QPainter& p, const QRectF& r, double radius, const QColor& farbe) {
    QPainterPath pfad;
    pfad.addRoundedRect(r, radius, radius);
    p.fillPath(pfad, farbe);
}

}  // namespace

// Each callback of the source may be empty: the code tests it before the call and falls back to
// the system clock, no tasks or no selection, or ignores the click.
AufgabenKalenderFlaeche::AufgabenKalenderFlaeche(KalenderQuelle quelle, QWidget* eltern)
    : QWidget(eltern), quelle_(std::move(quelle)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(420, 240);
    // Move events are not needed: choosing works on the press, and tooltips arrive as their own
    // event.
    setMouseTracking(false);
}

// Today is read once per layout and passed down, so all cells of one layout agree on it even
// around midnight.
std::vector<AufgabenKalenderFlaeche::TagZelle> AufgabenKalenderFlaeche::zellen() const {
    return aufbauen(quelle_.heute ? quelle_.heute() : Tag::aus(std::chrono::system_clock::now()));
}

int AufgabenKalenderFlaeche::eintraegeSetzen(TagZelle& z, const std::vector<const Aufgabe*>& liste, int links,
                                             int oben, int breite, std::size_t hoechstens, const Tag& heute,
                                             const IdMenge& auswahl) const {
    const bool k = kompakt();
    const QFont titelSchrift = schrift(font(), k ? 0.85 : 1.0, QFont::Normal);
    const QFont zeitSchrift = schrift(font(), 0.8, QFont::Normal);
    const QFontMetrics ft(titelSchrift), fz(zeitSchrift);
    const int innen = k ? 1 : 3;
    int y = oben;
    for (std::size_t i = 0; i < liste.size() && i < hoechstens; ++i) {
        const Aufgabe& a = *liste[i];
        Eintrag e;
        e.id = a.id;
        e.zeit = qt(a.uhrzeit);
        e.titel = qt(a.titel);
        e.gewaehlt = auswahl.contains(a.id);
        e.ueberfaellig = AufgabenKalender::istUeberfaellig(a, heute);
        // A task without an importance counts as not important.
        e.wichtig = a.wichtigkeit && *a.wichtigkeit >= 3;
        // The 10 are the 5 pixels paintEvent insets on either side, and the time takes its own
        // width plus 4. With `breite` 100 and a time 28 wide, 58 remain for the title, the same
        // width paintEvent wraps at; otherwise the height would not fit the drawn lines.
        int textBreite = breite - 10;
        if (!e.zeit.isEmpty()) textBreite -= fz.horizontalAdvance(e.zeit) + 4;
        int h = ft.height();
        if (!k) {
            const auto n = umbrechen(e.titel, ft, std::max(textBreite, 10), 3).size();
            // An empty title wraps to no lines, yet its row stays one line high and can be
            // clicked.
            h = std::clamp(static_cast<int>(n) * ft.height(), ft.height(), 3 * ft.height());
        }
        e.rect = QRect(links, y, breite, h + 2 * innen);
        y += e.rect.height() + (k ? 2 : 4);
        z.eintraege.push_back(std::move(e));
    }
    return y;
}

// The gaps between rows and the free part of a day belong to no entry and give an empty id.
std::string AufgabenKalenderFlaeche::idBei(const QPoint& p) const {
    for (const TagZelle& z : zellen())
        for (const Eintrag& e : z.eintraege)
            if (e.rect.contains(p)) return e.id;
    return {};
}

void AufgabenKalenderFlaeche::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const std::string id = idBei(e->position().toPoint());
    // A click beside the entries leaves the selection as it is.
    if (id.empty() || !quelle_.waehlen) return;
    // A click replaces the whole selection, also when several tasks were chosen.
    quelle_.waehlen(IdMenge{id});
    // The highlight is read from the source during layout, so only a repaint shows the new choice.
    update();
}

bool AufgabenKalenderFlaeche::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        for (const TagZelle& z : zellen())
            for (const Eintrag& en : z.eintraege)
                if (en.rect.contains(h->pos())) {
                    // Titles come from files: shown as plain text.
                    QToolTip::showText(h->globalPos(), tooltipText(en.titel), this);
                    return true;
                }
        // Over a gap the tooltip of the entry left before must go. The event counts as handled
        // either way.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void AufgabenKalenderFlaeche::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor akzent = pal.color(QPalette::Highlight);
    const QColor text = pal.color(QPalette::WindowText);
    QColor sekundaer = text;
    sekundaer.setAlphaF(0.55f);
    const bool k = kompakt();
    const std::vector<TagZelle> zs = zellen();
    kopfZeichnen(p, zs);

    const QFont titelSchrift = schrift(font(), k ? 0.85 : 1.0, QFont::Normal);
    const QFont zeitSchrift = schrift(font(), 0.8, QFont::Normal);
    for (std::size_t i = 0; i < zs.size(); ++i) {
        const TagZelle& z = zs[i];
        if (k) {
            rundRechteck(p, z.rect, 4,
                         z.heute ? mitAlpha(akzent, 0.1) : mitAlpha(text, z.imBereich ? 0.06 : 0.02));
            p.setFont(schrift(font(), 0.85, z.fett ? QFont::Bold : QFont::Normal));
            p.setPen(z.heute ? akzent : z.imBereich ? text : mitAlpha(text, 0.35));
            const QFontMetrics fm(p.font());
            p.drawText(QRect(z.rect.left() + 3, z.rect.top() + 3, z.rect.width() - 6, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, z.kopf);
        } else {
            // The week's cells start on Monday, so indices 5 and 6 are the shaded weekend.
            const int wt = static_cast<int>(i % 7);
            if (z.heute)
                p.fillRect(z.rect, mitAlpha(akzent, 0.06));
            else if (wt >= 5)
                p.fillRect(z.rect, mitAlpha(text, 0.05));
            // The separator lies in the one-pixel gap that aufbauen leaves right of a day; the
            // last day has none.
            if (wt < 6) {
                p.setPen(mitAlpha(text, 0.15));
                p.drawLine(z.rect.topRight() + QPoint(1, 0), z.rect.bottomRight() + QPoint(1, 0));
            }
            p.setFont(schrift(font(), 0.85, QFont::DemiBold));
            const QFontMetrics f1(p.font());
            p.setPen(z.heute ? akzent : sekundaer);
            p.drawText(QRect(z.rect.left(), z.rect.top() + 4, z.rect.width(), f1.height()), Qt::AlignHCenter, z.kopf);
            p.setFont(schrift(font(), 1.35, z.heute ? QFont::Bold : QFont::Normal));
            const QFontMetrics f2(p.font());
            p.setPen(z.heute ? akzent : text);
            p.drawText(QRect(z.rect.left(), z.rect.top() + 4 + f1.height(), z.rect.width(), f2.height()),
                       Qt::AlignHCenter, z.zahl);
        }
        for (const Eintrag& e : z.eintraege) {
            // One background per entry, the first match winning: chosen, then overdue, then
            // important. An overdue task that is chosen still shows by its red title.
            const QColor hg = e.gewaehlt       ? mitAlpha(akzent, 0.3)
                              : e.ueberfaellig ? QColor(255, 59, 48, 46)
                              : e.wichtig      ? QColor(255, 149, 0, 46)
                                               : mitAlpha(text, 0.12 * 0.55);
            rundRechteck(p, e.rect, 4, hg);
            const int innen = k ? 1 : 3;
            QRect r = e.rect.adjusted(5, innen, -5, -innen);
            if (!e.zeit.isEmpty()) {
                p.setFont(zeitSchrift);
                p.setPen(sekundaer);
                const QFontMetrics fz(zeitSchrift);
                // The time's box is as high as a title line, so the smaller text is centred on the
                // first line of the title.
                p.drawText(QRect(r.left(), r.top(), fz.horizontalAdvance(e.zeit), QFontMetrics(titelSchrift).height()),
                           Qt::AlignLeft | Qt::AlignVCenter, e.zeit);
                // Moving the left edge indents all wrapped lines, not just the first, past the
                // time.
                r.setLeft(r.left() + fz.horizontalAdvance(e.zeit) + 4);
            }
            p.setFont(titelSchrift);
            p.setPen(e.ueberfaellig ? QColor(255, 59, 48) : text);
            const QFontMetrics ft(titelSchrift);
            if (k)
                p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, ft.elidedText(e.titel, Qt::ElideRight, r.width()));
            else
                p.drawText(r, Qt::AlignLeft | Qt::AlignTop, umbrechen(e.titel, ft, r.width(), 3).join(QLatin1Char('\n')));
        }
        if (!z.mehr.isEmpty()) {
            p.setFont(zeitSchrift);
            p.setPen(sekundaer);
            p.drawText(z.mehrRect, Qt::AlignLeft | Qt::AlignVCenter, z.mehr);
        }
    }
}

// --- week --------------------------------------------------------------------

std::vector<AufgabenKalenderFlaeche::TagZelle> WochenKalender::aufbauen(const Tag& heute) const {
    // Static, so the reference below stays valid, and an lvalue of the same type, so the
    // conditional yields a reference instead of copying the task list.
    static const std::vector<Aufgabe> leer;
    const std::vector<Aufgabe>& aufgaben = quelle_.aufgaben ? quelle_.aufgaben() : leer;
    const IdMenge auswahl = quelle_.auswahl ? quelle_.auswahl() : IdMenge{};
    const auto karte = AufgabenKalender::aufgabenNachTag(aufgaben, heute);
    const auto ueber = AufgabenKalender::ueberfaellige(aufgaben, heute);
    const Tag montag = AufgabenKalender::wochenStart(heute);
    // Takes off both margins and the six one-pixel gaps between days, but leaves at least 20
    // pixels per day.
    const int breite = std::max(7 * 20, width() - 2 * aussenRand - 6);
    const int hoehe = std::max(40, height() - 2 * aussenRand);
    const QFontMetrics f1(schrift(font(), 0.85, QFont::DemiBold)), f2(schrift(font(), 1.35, QFont::Normal));
    std::vector<TagZelle> r;
    for (int i = 0; i < 7; ++i) {
        TagZelle z;
        z.tag = Kalendertage::verschoben(montag, i);
        // Multiplying before dividing spreads the rounding remainder over the columns. At a width
        // of 760, `breite` is 738: day 0 spans 8 to 113, day 1 114 to 219, day 2 220 to 326, and
        // the last ends at 752, exactly the margin.
        const int links = aussenRand + i * breite / 7 + i;
        const int rechts = aussenRand + (i + 1) * breite / 7 + i;
        z.rect = QRect(links, aussenRand, rechts - links, hoehe);
        z.heute = z.tag == heute;
        z.kopf = qt(Kalendertage::wochentagKurz(i));
        z.zahl = QString::number(z.tag.tag);
        // Must match the header paintEvent draws: 4 pixels, the weekday line and the larger number
        // line, then 4 more of space.
        const int oben = aussenRand + 4 + f1.height() + f2.height() + 4;
        // The largest std::size_t means no limit: a day of the week lists all its entries.
        eintraegeSetzen(z, AufgabenKalender::eintraege(karte, ueber, z.tag, heute), links + 4, oben,
                        z.rect.width() - 8, static_cast<std::size_t>(-1), heute, auswahl);
        r.push_back(std::move(z));
    }
    return r;
}

// --- month -------------------------------------------------------------------

int MonatsKalender::zeilenAnzahl() const {
    return AufgabenKalender::monatsraster(quelle_.heute ? quelle_.heute() : Tag::aus(std::chrono::system_clock::now()))
        .zeilen;
}

std::vector<AufgabenKalenderFlaeche::TagZelle> MonatsKalender::aufbauen(const Tag& heute) const {
    static const std::vector<Aufgabe> leer;
    const std::vector<Aufgabe>& aufgaben = quelle_.aufgaben ? quelle_.aufgaben() : leer;
    const IdMenge auswahl = quelle_.auswahl ? quelle_.auswahl() : IdMenge{};
    const auto karte = AufgabenKalender::aufgabenNachTag(aufgaben, heute);
    const auto ueber = AufgabenKalender::ueberfaellige(aufgaben, heute);
    const AufgabenKalender::Monatsraster raster = AufgabenKalender::monatsraster(heute);
    const QFontMetrics kopf(schrift(font(), 0.85, QFont::DemiBold));
    const QFontMetrics klein(schrift(font(), 0.8, QFont::Normal));
    const QFontMetrics label(schrift(font(), 0.85, QFont::Bold));
    const int oben = aussenRand + kopf.height() + 1;
    // The 7 are the pixel after the week number column and the six gaps between days. At a width
    // of 760 this leaves 707, so 101 per day.
    const int breite = std::max(7 * 20, width() - 2 * aussenRand - kwBreite - 7);
    // One pixel per row is kept for the gaps, and a row never gets less than 20 on average, even
    // if the grid then outgrows the widget.
    const int hoehe = std::max(raster.zeilen * 20, height() - oben - aussenRand - raster.zeilen);
    std::vector<TagZelle> r;
    for (int w = 0; w < raster.zeilen; ++w) {
        const int y0 = oben + w * hoehe / raster.zeilen + w;
        const int y1 = oben + (w + 1) * hoehe / raster.zeilen + w;
        for (int c = 0; c < 7; ++c) {
            TagZelle z;
            z.tag = raster.zelle(w, c);
            const int links = aussenRand + kwBreite + 1 + c * breite / 7 + c;
            const int rechts = aussenRand + kwBreite + 1 + (c + 1) * breite / 7 + c;
            z.rect = QRect(links, y0, rechts - links, y1 - y0);
            z.heute = z.tag == heute;
            z.imBereich = raster.imBereich(z.tag, heute);
            // The first of a month carries the month's name in bold, which marks where the grid
            // passes from one month to the next.
            const bool erster = z.tag.tag == 1;
            z.kopf = erster ? qt(Kalendertage::tagMonatKurz(z.tag)) : QString::number(z.tag.tag);
            z.fett = z.heute || erster;
            const auto liste = AufgabenKalender::eintraege(karte, ueber, z.tag, heute);
            const int y = eintraegeSetzen(z, liste, links + 3, y0 + 3 + label.height() + 2, z.rect.width() - 6,
                                          AufgabenKalender::maxZellenEintraege, heute, auswahl);
            // Gets the full count, not the number drawn. An empty text leaves mehrRect unset, and
            // paintEvent then skips it.
            z.mehr = qt(AufgabenKalender::mehrText(liste.size()));
            if (!z.mehr.isEmpty()) z.mehrRect = QRect(links + 3, y, z.rect.width() - 6, klein.height());
            r.push_back(std::move(z));
        }
    }
    return r;
}

void MonatsKalender::kopfZeichnen(QPainter& p, const std::vector<TagZelle>& zellen) const {
    QColor sekundaer = palette().color(QPalette::WindowText);
    sekundaer.setAlphaF(0.55f);
    p.setFont(schrift(font(), 0.85, QFont::DemiBold));
    p.setPen(sekundaer);
    const QFontMetrics fm(p.font());
    p.drawText(QRect(aussenRand, aussenRand, kwBreite, fm.height()), Qt::AlignCenter, QStringLiteral("KW"));
    // The weekday names take their x positions from the first row of cells, so they stay aligned
    // with the rounded column widths.
    for (std::size_t c = 0; c < 7 && c < zellen.size(); ++c)
        p.drawText(QRect(zellen[c].rect.left(), aussenRand, zellen[c].rect.width(), fm.height()), Qt::AlignCenter,
                   qt(Kalendertage::wochentagKuerzel(static_cast<int>(c))));
    p.setFont(schrift(font(), 0.8, QFont::Normal));
    // Every seventh cell begins a row, and its date gives the week number for the whole row.
    for (std::size_t i = 0; i < zellen.size(); i += 7)
        p.drawText(QRect(aussenRand, zellen[i].rect.top(), kwBreite, zellen[i].rect.height()), Qt::AlignCenter,
                   QString::number(Kalendertage::isoWoche(zellen[i].tag)));
}
