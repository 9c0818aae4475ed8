/*
 * Shows tables of styled cells and small blocks of key figures. ZellenModell holds the cells and
 * hands each one out as a raw pointer under zelleRolle; ZellenDelegat fetches it there and paints
 * text, chip, capsule, note and hand itself, on one line or two. ZellenTabelle is the parent of
 * both and fits its height to the rows after a model reset; once breitenSetzen has received
 * widths, they are shared out again on reset and resize. The colour and font helpers near the top
 * serve the painted cells and the label blocks alike, and KennzahlFluss wraps its items onto rows.
 */
#include "Brovane/vermoegen/Zellen.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QFontMetrics>
#include <QFrame>
#include <QVBoxLayout>
#include <cmath>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Tooltip.h"

namespace {

// Stands in for a missing or non-finite value, in the percent texts as in empty cells.
const QString strich = QStringLiteral("\u2013");
// No-break space, so that a line break cannot part the number from its percent sign.
const QChar geschuetzt(0x00A0);
// Where the pane is narrow, names give up width down to this.
constexpr int namenMindestbreite = 120;

QColor mitAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

// Takes a fraction: 0.03 with two places becomes "3,00 %". The whole part goes through dezimalText
// on its own and the digits after the point are appended as they stand, which keeps trailing
// zeros. A value that is not finite, or that Dezimal cannot take, gives the dash.
QString prozentText(double wert, int stellen) {
    if (!std::isfinite(wert)) return strich;
    const auto d = Dezimal::ausDouble(wert * 100);
    if (!d) return strich;
    if (stellen < 0) stellen = 0;
    // Fixed places: "3,00 %", not "3 %".
    std::string posix = d->text(stellen);
    // The sign is taken off first and put back at the end, once it is known whether a digit other
    // than 0 is left.
    bool negativ = false;
    if (!posix.empty() && posix[0] == '-') {
        negativ = true;
        posix.erase(0, 1);
    }
    const auto punkt = posix.find('.');
    const std::string ganz = posix.substr(0, punkt);
    QString text = dezimalText(*Dezimal::lesen(ganz), 0);
    if (punkt != std::string::npos) text += QLatin1Char(',') + QString::fromLatin1(posix.substr(punkt + 1));
    // A small negative value can end up as zeros only: "-0.00" is shown as "0,00 %", without the
    // minus.
    bool null = true;
    for (char c : posix)
        if (c >= '1' && c <= '9') null = false;
    if (negativ && !null) text.prepend(QLatin1Char('-'));
    return text + geschuetzt + QLatin1Char('%');
}

// Adds only the plus; a minus comes from prozentText. The check for finite values comes first
// because infinity is greater than 0 and would put a plus before the dash.
QString vorzeichenProzent(double wert, int stellen) {
    if (!std::isfinite(wert)) return strich;
    return (wert > 0 ? QStringLiteral("+") : QString()) + prozentText(wert, stellen);
}

QString bandBedeutung(LVFarbe band) {
    switch (band) {
        case LVFarbe::rot: return QStringLiteral("negativ");
        case LVFarbe::gelb: return QStringLiteral("unter dem Garantiezins");
        case LVFarbe::gruen: return QStringLiteral("über dem Garantiezins");
    }
    // Reached only by a value outside the three cases. With no default branch, compilers can warn
    // when the enum gains a member.
    return {};
}

QColor gruenFarbe() { return QColor(40, 160, 70); }

QColor bandFarbe(LVFarbe band) {
    switch (band) {
        case LVFarbe::rot: return QColor(230, 60, 50);
        case LVFarbe::gelb: return QColor(240, 190, 0);
        case LVFarbe::gruen: return QColor(52, 168, 83);
    }
    return {};
}

// An invalid QColor means "no colour of its own": zeileZeichnen then uses the normal text colour
// and kennzahl leaves the palette as it is. A missing amount and zero both give it.
QColor betragsFarbe(const std::optional<Dezimal>& betrag) {
    if (!betrag || betrag->istNull()) return {};
    return betrag->istNegativ() ? negativFarbe() : gruenFarbe();
}

QColor quotenFarbe(const std::optional<double>& quote) {
    if (!quote || !std::isfinite(*quote) || *quote == 0) return {};
    return *quote < 0 ? negativFarbe() : gruenFarbe();
}

namespace farben {
// Read from the application palette at each call, so painted cells follow a palette change at
// their next repaint. Keeping the colour in a constant would lose that.
QColor primaer() { return QApplication::palette().color(QPalette::Text); }
QColor sekundaer() { return mitAlpha(primaer(), 0.6); }
QColor tertiaer() { return mitAlpha(primaer(), 0.35); }
}  // namespace farben

// A font set in pixels reports a point size of -1, so its pixel size is scaled instead, cut to
// whole pixels and never below 8: at 0.8, 12 px give 9, and 9 px give 8 rather than 7.
QFont kleineSchrift(const QFont& basis, double faktor) {
    QFont f = basis;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * faktor);
    else
        f.setPixelSize(std::max(8, static_cast<int>(f.pixelSize() * faktor)));
    return f;
}

// --- the model ---------------------------------------------------------------------

void ZellenModell::setzen(QStringList spalten, std::vector<std::vector<Zelle>> zeilen, std::vector<QString> ids,
                          std::vector<bool> waehlbar) {
    // Every pointer handed out by zelle() or under zelleRolle ends here, as the rows are replaced.
    // The reset makes views ask again, and ZellenTabelle recomputes its height on modelReset.
    beginResetModel();
    spalten_ = std::move(spalten);
    zeilen_ = std::move(zeilen);
    ids_ = std::move(ids);
    waehlbar_ = std::move(waehlbar);
    endResetModel();
}

// A valid parent has no rows or columns: the table is flat.
int ZellenModell::rowCount(const QModelIndex& e) const { return e.isValid() ? 0 : static_cast<int>(zeilen_.size()); }
int ZellenModell::columnCount(const QModelIndex& e) const { return e.isValid() ? 0 : static_cast<int>(spalten_.size()); }

// A row may hold fewer cells than there are columns; the missing ones give nullptr, and callers
// have to check for it. The pointer is good until the next setzen().
const Zelle* ZellenModell::zelle(int zeile, int spalte) const {
    if (zeile < 0 || zeile >= rowCount() || spalte < 0) return nullptr;
    const auto& z = zeilen_[static_cast<std::size_t>(zeile)];
    return spalte < static_cast<int>(z.size()) ? &z[static_cast<std::size_t>(spalte)] : nullptr;
}

// The list of ids may be shorter than the rows; a row without one gives an empty string.
QString ZellenModell::id(int zeile) const {
    return zeile >= 0 && zeile < static_cast<int>(ids_.size()) ? ids_[static_cast<std::size_t>(zeile)] : QString();
}

// With duplicate ids the first row wins; -1 when there is none.
int ZellenModell::zeileVon(const QString& id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == id) return static_cast<int>(i);
    return -1;
}

// The whole cell as one line, since this is also what screen readers get. A filled zugang replaces
// everything else. Otherwise the parts follow in drawing order, and a band is put into words
// because its colour cannot be heard: "1,50 %" in yellow reads "1,50 %, unter dem Garantiezins".
QString ZellenModell::text(int zeile, int spalte) const {
    const Zelle* z = zelle(zeile, spalte);
    if (!z) return {};
    if (!z->zugang.isEmpty()) return z->zugang;
    QStringList teile;
    teile << (z->text.isEmpty() ? strich : z->text);
    if (z->band) teile.back() += QStringLiteral(", ") + bandBedeutung(*z->band);
    if (!z->kapsel.isEmpty()) teile << z->kapsel;
    if (!z->notiz.isEmpty()) teile << z->notiz;
    if (!z->unten.isEmpty()) {
        QString u = z->unten;
        if (z->untenBand) u += QStringLiteral(", ") + bandBedeutung(*z->untenBand);
        teile << u;
    }
    if (!z->untenNotiz.isEmpty()) teile << z->untenNotiz;
    return teile.join(QLatin1Char(' '));
}

QVariant ZellenModell::data(const QModelIndex& i, int rolle) const {
    const Zelle* z = zelle(i.row(), i.column());
    if (!z) return {};
    switch (rolle) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return text(i.row(), i.column());
        case Qt::ToolTipRole:
            // Tooltips would read markup; names from files stay as typed.
            return z->hilfe.isEmpty() ? QVariant() : QVariant(tooltipText(z->hilfe));
        // Passed as an untyped pointer, so the delegate must cast it back to exactly const Zelle*.
        // It spares a copy of the cell at each paint.
        case zelleRolle: return QVariant::fromValue(static_cast<const void*>(z));
        case waehlbarRolle:
            // Rows past the end of waehlbar_ count as selectable, so an empty list makes all of
            // them so. flags() keeps the same rule; change both together.
            return i.row() >= static_cast<int>(waehlbar_.size()) || waehlbar_[static_cast<std::size_t>(i.row())];
        default: return {};
    }
}

void ZellenModell::kopfUmbrechen(bool an) {
    // breitenSetzen calls this at each run, so the header is told only of a real change.
    if (umbrechen_ == an) return;
    umbrechen_ = an;
    // Without columns the range would run from 0 to -1, which is not a valid section range.
    if (!spalten_.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(spalten_.size()) - 1);
}

// Breaks at the space nearest the middle; on a tie the earlier one stays, as the comparison is
// strict. "Stand am Ende" has 13 characters, so the middle is 6; the spaces at 5 and 8 are 1 and 2
// away, giving "Stand" above "am Ende". A title without a space comes back unchanged.
QString ZellenModell::zweiZeilig(const QString& titel) {
    const qsizetype mitte = titel.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < titel.size(); ++i)
        if (titel[i] == u' ' && (best < 0 || std::abs(i - mitte) < std::abs(best - mitte))) best = i;
    if (best < 0) return titel;
    QString t = titel;
    t[best] = u'\n';
    return t;
}

QVariant ZellenModell::headerData(int abschnitt, Qt::Orientation o, int rolle) const {
    if (o == Qt::Horizontal && rolle == Qt::DisplayRole && abschnitt >= 0 && abschnitt < spalten_.size())
        return umbrechen_ ? zweiZeilig(spalten_[abschnitt]) : spalten_[abschnitt];
    // The title without a line break. breitenSetzen measures this one, so its result does not
    // depend on whether the header is wrapped at the moment.
    if (o == Qt::Horizontal && rolle == Qt::ToolTipRole && abschnitt >= 0 && abschnitt < spalten_.size())
        return spalten_[abschnitt];
    if (o == Qt::Horizontal && rolle == Qt::TextAlignmentRole) {
        // Names sit at the leading edge, figures at the trailing one; so do their titles.
        const Zelle* z = zelle(0, abschnitt);
        return QVariant::fromValue(Qt::Alignment((z && z->links ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
    }
    return {};
}

Qt::ItemFlags ZellenModell::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::NoItemFlags;
    const bool waehlbar = i.row() >= static_cast<int>(waehlbar_.size()) || waehlbar_[static_cast<std::size_t>(i.row())];
    return waehlbar ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

// --- the delegate ------------------------------------------------------------------

namespace {

// Draws a chip at x (left edge) in the row's middle; returns its width.
int chipZeichnen(QPainter* p, const QFont& f, const QString& text, LVFarbe band, int x, int mitte) {
    const QFontMetrics m(f);
    // 7 of padding on each side. chipBreite must give the same sum, because zeileZeichnen places
    // the line by it before the chip is drawn.
    const int b = m.horizontalAdvance(text) + 14;
    const int h = m.height() + 4;
    const QRectF r(x, mitte - h / 2.0, b, h);
    QPainterPath pfad;
    // Pulled in by half the pen's width, so the 0.5 outline stays inside r; a radius of about half
    // the height makes the ends round.
    pfad.addRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), h / 2.0, h / 2.0);
    p->fillPath(pfad, mitAlpha(bandFarbe(band), 0.35));
    p->setPen(QPen(mitAlpha(bandFarbe(band), 0.7), 0.5));
    p->drawPath(pfad);
    p->setFont(f);
    p->setPen(farben::primaer());
    p->drawText(r, Qt::AlignCenter, text);
    return b;
}

int chipBreite(const QFont& f, const QString& text) { return QFontMetrics(f).horizontalAdvance(text) + 14; }

// One line of a cell: main text or chip, then capsule, note and hand; placed right or left.
void zeileZeichnen(QPainter* p, const QRect& r, const QFont& basis, const QString& text, const QColor& farbe,
                   bool fett, bool kursiv, std::optional<LVFarbe> band, const QString& kapsel, const QString& notiz,
                   bool hand, bool links, bool klein) {
    QFont f = klein ? kleineSchrift(basis, 0.8) : basis;
    f.setBold(fett);
    f.setItalic(kursiv);
    QFont fn = kleineSchrift(basis, 0.8);
    // An empty text is drawn as a pale dash, without a chip even when a band is set and whatever
    // colour was passed.
    const bool leer = text.isEmpty();
    const QString gezeigt = leer ? strich : text;
    const QFontMetrics m(f);
    const QFontMetrics mn(fn);
    const int abstand = 4;
    // Adds up the full width before anything is drawn, because a right-aligned line needs its
    // starting x. The gaps and paddings must match the drawing steps below, for instance the 10
    // added to a capsule; otherwise the line ends short of the edge or beyond it.
    int breite = band && !leer ? chipBreite(f, gezeigt) : m.horizontalAdvance(gezeigt);
    if (!kapsel.isEmpty()) breite += abstand + mn.horizontalAdvance(kapsel) + 10;
    if (!notiz.isEmpty()) breite += abstand + mn.horizontalAdvance(notiz);
    if (hand) breite += abstand + m.height();
    int x = links ? r.left() : r.right() - breite;
    // Content wider than the cell starts at the left edge, so its beginning stays visible and the
    // end is what gives way.
    if (x < r.left()) x = r.left();
    const int mitte = r.center().y();
    if (band && !leer) {
        x += chipZeichnen(p, f, gezeigt, *band, x, mitte);
    } else {
        p->setFont(f);
        p->setPen(leer ? farben::tertiaer() : (farbe.isValid() ? farbe : farben::primaer()));
        // Cut only what does not fit (elidedText would cut at the exact width already).
        const int frei = r.right() - x + 1;
        const QString sichtbar = m.horizontalAdvance(gezeigt) <= frei ? gezeigt : m.elidedText(gezeigt, Qt::ElideRight, frei);
        p->drawText(QRect(x, r.top(), std::max(frei, m.horizontalAdvance(sichtbar) + 1), r.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, sichtbar);
        x += m.horizontalAdvance(sichtbar);
    }
    if (!kapsel.isEmpty()) {
        x += abstand;
        const int b = mn.horizontalAdvance(kapsel) + 10;
        const QRectF k(x, mitte - (mn.height() + 2) / 2.0, b, mn.height() + 2);
        QPainterPath pfad;
        pfad.addRoundedRect(k, k.height() / 2, k.height() / 2);
        p->fillPath(pfad, mitAlpha(farben::primaer(), 0.1));
        p->setFont(fn);
        p->setPen(farben::sekundaer());
        p->drawText(k, Qt::AlignCenter, kapsel);
        x += b;
    }
    if (!notiz.isEmpty()) {
        x += abstand;
        p->setFont(fn);
        p->setPen(farben::sekundaer());
        p->drawText(QRect(x, r.top(), r.right() - x + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, notiz);
        x += mn.horizontalAdvance(notiz);
    }
    if (hand) {
        x += abstand;
        p->setFont(f);
        p->setPen(QColor(255, 149, 0));
        p->drawText(QRect(x, r.top(), m.height() + 4, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    QStringLiteral("\u261D"));
    }
}

}  // namespace

void ZellenDelegat::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, i);
    // The style paints only background, selection and focus. With the text left in, the joined
    // display text would appear underneath the parts drawn below.
    o.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const auto* roh = static_cast<const Zelle*>(i.data(ZellenModell::zelleRolle).value<const void*>());
    if (!roh) return;
    // On the selection's colour, coloured figures would not read: they take its text colour.
    Zelle gewaehlt;
    const Zelle* z = roh;
    if (option.state & QStyle::State_Selected) {
        // The model's cell is const, so the colour is changed in a local copy, which lives until
        // paint() ends.
        gewaehlt = *roh;
        gewaehlt.farbe = option.palette.color(QPalette::HighlightedText);
        z = &gewaehlt;
    }
    p->save();
    const QRect r = option.rect.adjusted(6, 0, -6, 0);
    const bool zweiZeilen = !z->unten.isEmpty() || !z->untenNotiz.isEmpty();
    if (!zweiZeilen) {
        zeileZeichnen(p, r, option.font, z->text, z->farbe, z->fett, z->kursiv, z->band, z->kapsel, z->notiz, z->hand,
                      z->links, false);
    } else {
        const auto [oben, unten] = ZellenDelegat::zweiZeilen(r, option.font);
        zeileZeichnen(p, oben, option.font, z->text, z->farbe, z->fett, z->kursiv, z->band, z->kapsel, z->notiz, z->hand,
                      z->links, false);
        // The lower line is drawn small and without a hand. With a band the chip brings its own
        // colours, so none is passed.
        zeileZeichnen(p, unten, option.font, z->unten, z->untenBand ? QColor() : farben::sekundaer(), false, false,
                      z->untenBand, {}, z->untenNotiz, false, z->links, true);
    }
    p->restore();
}

// With line heights of 16 and 13 this gives 16 + 13 + 4 + 6 = 39. zeilenHoehe() takes it as the
// least height of rows when a cell has a second line.
int ZellenDelegat::zweiZeilenHoehe(const QFont& f) {
    // The figure's line, the chip's line (its text plus 4 of padding) and 3 above and below.
    return QFontMetrics(f).height() + QFontMetrics(kleineSchrift(f, 0.8)).height() + 4 + 6;
}

// Centres both lines as one block. In a 39 high row with lines of 16 and 13 + 4, (39 - 16 - 17) /
// 2 leaves 3 above. In a lower row the block starts at the top edge instead of above it.
std::pair<QRect, QRect> ZellenDelegat::zweiZeilen(const QRect& r, const QFont& f) {
    const int oben = QFontMetrics(f).height();
    const int unten = QFontMetrics(kleineSchrift(f, 0.8)).height() + 4;
    const int y = r.top() + std::max(0, (r.height() - oben - unten) / 2);
    return {QRect(r.left(), y, r.width(), oben), QRect(r.left(), y + oben, r.width(), unten)};
}

QSize ZellenDelegat::sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const {
    QSize s = QStyledItemDelegate::sizeHint(o, i);
    const auto* z = static_cast<const Zelle*>(i.data(ZellenModell::zelleRolle).value<const void*>());
    if (!z) return s;
    const QFontMetrics m(o.font);
    // 16 covers the 6 that paint() leaves free on each side, plus 4 to spare. The font comes from
    // the option alone: for a bold cell the caller has to pass a bold one, as breitenSetzen does.
    int b = m.horizontalAdvance(z->text.isEmpty() ? strich : z->text) + 16;
    if (z->band) b += 14;
    // Small parts are measured in the normal font and taken at 8/10, the factor kleineSchrift gets
    // in zeileZeichnen.
    if (!z->notiz.isEmpty()) b += m.horizontalAdvance(z->notiz) * 8 / 10 + 6;
    if (!z->kapsel.isEmpty()) b += m.horizontalAdvance(z->kapsel) * 8 / 10 + 16;
    if (z->hand) b += m.height() + 4;
    // The lower line stands under the upper one, so the wider of the two decides.
    b = std::max(b, m.horizontalAdvance(z->unten) * 8 / 10 + (z->untenBand ? 30 : 16) +
                        m.horizontalAdvance(z->untenNotiz) * 8 / 10);
    // The display text joins every part of the cell for screen readers; measured as one line it
    // would ask for far more than the parts drawn beside and below each other.
    s.setWidth(b);
    return s;
}

// --- the table ---------------------------------------------------------------------

ZellenTabelle::ZellenTabelle(int zeilenHoehe, int hoechstens, QWidget* eltern)
    : QTableView(eltern), modell_(new ZellenModell(this)), zeilenHoehe_(zeilenHoehe), hoechstens_(hoechstens) {
    // Model and delegate have the table as their parent and are deleted with it. setModel also
    // comes before the connect below, so the view has dealt with a reset itself by the time the
    // height and widths are fitted.
    setModel(modell_);
    setItemDelegate(new ZellenDelegat(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(zeilenHoehe);
    horizontalHeader()->setFixedHeight(40);
    horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without an upper limit the table is as high as all its rows and needs no vertical scroll
    // bar. festeHoeheSetzen applies the same rule, with the fixed height as a second reason for
    // one.
    setVerticalScrollBarPolicy(hoechstens > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(modell_, &QAbstractItemModel::modelReset, this, [this] { hoeheAnpassen(); });
    hoeheAnpassen();
}

// A height above 0 overrides both content and upper limit; 0 goes back to them.
void ZellenTabelle::festeHoeheSetzen(int hoehe) {
    feste_ = hoehe;
    setVerticalScrollBarPolicy(hoehe > 0 || hoechstens_ > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    hoeheAnpassen();
}

// The height is a default for all sections, so a single cell with a second line makes every row
// taller. The search stops at the first such cell.
int ZellenTabelle::zeilenHoehe() const {
    for (int r = 0; r < modell_->rowCount(); ++r)
        for (int c = 0; c < modell_->columnCount(); ++c)
            if (const Zelle* z = modell_->zelle(r, c); z && (!z->unten.isEmpty() || !z->untenNotiz.isEmpty())) {
                QStyleOptionViewItem o;
                initViewItemOption(&o);
                return std::max(zeilenHoehe_, ZellenDelegat::zweiZeilenHoehe(o.font));
            }
    return zeilenHoehe_;
}

int ZellenTabelle::sollHoehe() const {
    if (feste_ > 0) return feste_;
    // 40 is the header's fixed height from the constructor; change both together. Five rows of 28
    // need 180, and a limit of 150 would cut that to 150. An empty table keeps its header.
    const int h = modell_->rowCount() * zeilenHoehe() + 40;
    return hoechstens_ > 0 ? std::min(h, hoechstens_) : h;
}

void ZellenTabelle::hoeheAnpassen() {
    verticalHeader()->setDefaultSectionSize(zeilenHoehe());
    // The frame adds its width; the content keeps the computed height.
    setFixedHeight(sollHoehe() + 2 * frameWidth());
    // Skipped until widths have been set once; new content needs a new distribution.
    if (!breiten_.empty()) breitenSetzen(breiten_);
}

void ZellenTabelle::breitenSetzen(const std::vector<std::pair<int, int>>& breiten) {
    // Kept for the calls after a reset or resize, which pass breiten_ itself; the assignment then
    // leaves it unchanged. It comes before the check for columns, so widths set on an empty table
    // take effect with the next setzen().
    breiten_ = breiten;
    const int n = modell_->columnCount();
    if (n == 0) return;
    // Every column at least as wide as its content and its minimum; then up to the ideal
    // widths, and what is left goes to the automatic columns. Where that is wider than the
    // pane, titles break onto two lines and names give up width (they may end in "…");
    // figures are never cut.
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    QFont fett = opt.font;
    fett.setBold(true);
    const QFontMetrics kopfMasse(horizontalHeader()->font());
    // The first number is the minimum, the second the ideal width. Columns without an entry get
    // {0, 0}: no minimum, and an ideal of 0 marks them as automatic.
    auto paar = [&](int c) {
        return c < static_cast<int>(breiten.size()) ? breiten[static_cast<std::size_t>(c)] : std::pair{0, 0};
    };
    std::vector<int> inhalt(static_cast<std::size_t>(n), 0);
    std::vector<int> kopfEin(static_cast<std::size_t>(n), 0);
    std::vector<int> kopfZwei(static_cast<std::size_t>(n), 0);
    std::vector<bool> name(static_cast<std::size_t>(n), false);
    int frei = 0;
    for (int c = 0; c < n; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const QString titel = modell_->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
        kopfEin[k] = kopfMasse.horizontalAdvance(titel) + 20;
        // Stays the same as the one-line width for a title that has no space to break at.
        kopfZwei[k] = kopfEin[k];
        const QStringList teile = ZellenModell::zweiZeilig(titel).split(u'\n');
        if (teile.size() == 2)
            kopfZwei[k] = std::max(kopfMasse.horizontalAdvance(teile[0]), kopfMasse.horizontalAdvance(teile[1])) + 20;
        int w = 0;
        // Long schedules: the first and the last rows hold the widest figures; measuring
        // hundreds of rows would cost more than the page itself.
        const int zeilen = modell_->rowCount();
        // Of 360 rows, 0 to 59 and 340 to 359 are measured. The limit of 80 keeps the jump going
        // forwards: with 81 rows it leads from 59 to 61.
        for (int r = 0; r < zeilen; r = (r == 59 && zeilen > 80) ? zeilen - 20 : r + 1) {
            const QModelIndex i = modell_->index(r, c);
            const Zelle* z = modell_->zelle(r, c);
            QStyleOptionViewItem o = opt;
            if (z && z->fett) o.font = fett;
            w = std::max(w, itemDelegate()->sizeHint(o, i).width());
            // A widget set into a cell is unknown to the delegate's size hint and is measured
            // separately.
            if (QWidget* iw = indexWidget(i)) w = std::max(w, iw->sizeHint().width() + 8);
        }
        const Zelle* erste = modell_->zelle(0, c);
        name[k] = erste && erste->links;
        // Names may be cut; figures never.
        if (name[k] && paar(c).second >= 190) w = std::min(w, paar(c).second);
        inhalt[k] = w;
        if (paar(c).second == 0) ++frei;
    }
    // The viewport leaves out the frame and a visible vertical scroll bar, so this is the room the
    // columns really have.
    const int verfuegbar = viewport()->width();
    std::vector<int> breite(static_cast<std::size_t>(n), 0);
    // Overwrites breite completely at each call and returns the sum, so the attempts below do not
    // build on one another.
    auto bemessen = [&](bool umbrechen, bool namenSchmal) {
        int summe = 0;
        for (int c = 0; c < n; ++c) {
            const auto k = static_cast<std::size_t>(c);
            const int kopf = umbrechen ? kopfZwei[k] : kopfEin[k];
            if (name[k] && namenSchmal) {
                // A name column keeps room for a few words and its title.
                breite[k] = std::max(std::min({inhalt[k], paar(c).first, namenMindestbreite}), kopf);
            } else {
                breite[k] = std::max({inhalt[k], kopf, paar(c).first});
            }
            summe += breite[k];
        }
        return summe;
    };
    bool umbrechen = false;
    // Say a name column has content 200, minimum 150, ideal 260 and title 70, and a figure column
    // content 60, minimum 80, ideal 100 and title 130, or 75 when broken. That needs 200 + 130 =
    // 330. A pane of 300 breaks the titles: 200 + 80 = 280. A pane of 250 also narrows the name to
    // 120, which makes 200.
    int summe = bemessen(false, false);
    if (summe > verfuegbar) {
        umbrechen = true;
        summe = bemessen(true, false);
    }
    if (summe > verfuegbar) summe = bemessen(true, true);
    modell_->kopfUmbrechen(umbrechen);
    // Negative when even the narrowest layout is too wide; all three loops below are then skipped.
    int platz = verfuegbar - summe;
    // Name columns that gave up width get it back first.
    for (int c = 0; c < n && platz > 0; ++c) {
        auto& b = breite[static_cast<std::size_t>(c)];
        if (!name[static_cast<std::size_t>(c)]) continue;
        // Gives back up to the content's width, capped at the ideal, or up to the minimum if that
        // is larger. In the example with 250, 50 are left and the name column goes from 120 to
        // 170.
        const int plus = std::min(platz, std::max(0, std::max(paar(c).first, std::min(inhalt[static_cast<std::size_t>(c)], paar(c).second)) - b));
        b += plus;
        platz -= plus;
    }
    // Fills up to the ideal from left to right, so when room is short the columns further left get
    // it first.
    for (int c = 0; c < n && platz > 0; ++c) {
        auto& b = breite[static_cast<std::size_t>(c)];
        const int plus = std::min(platz, std::max(0, paar(c).second - b));
        b += plus;
        platz -= plus;
    }
    // platz stays the same inside this loop, so the automatic columns get equal shares. Division
    // is in whole pixels: 50 among three gives 16 each and leaves 2 unused.
    for (int c = 0; c < n && platz > 0 && frei > 0; ++c)
        if (paar(c).second == 0) breite[static_cast<std::size_t>(c)] += platz / frei;
    int gesamt = 0;
    for (int c = 0; c < n; ++c) {
        setColumnWidth(c, breite[static_cast<std::size_t>(c)]);
        gesamt += breite[static_cast<std::size_t>(c)];
    }
    // Wider than the pane: the table scrolls sideways, and its scroll bar gets room of its own.
    const bool quer = gesamt > viewport()->width();
    setFixedHeight(sollHoehe() + 2 * frameWidth() + (quer ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
}

// Setting the height in breitenSetzen can bring on another resize event and so another run. The
// widths must therefore depend only on content and viewport, so that a repeated run arrives at the
// same values.
void ZellenTabelle::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    if (!breiten_.empty()) breitenSetzen(breiten_);
}

// --- blocks ------------------------------------------------------------------------

QLabel* textLabel(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    // QLabel would otherwise detect markup by itself and render it; this way names appear as
    // typed. The blocks below make their labels here for that reason.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The widget is created without a parent, so the caller has to put it into a layout or delete it.
// The note's label is there even when empty. For screen readers the parts are joined as "title:
// value, note".
QWidget* kennzahl(const QString& titel, const QString& wert, const QColor& farbe, const QString& notiz) {
    auto* w = new QWidget;
    w->setObjectName("Kennzahl");
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* t = textLabel(titel);
    t->setObjectName("KennzahlTitel");
    QPalette sek = t->palette();
    sek.setColor(QPalette::WindowText, farben::sekundaer());
    t->setPalette(sek);
    auto* z = textLabel(wert);
    z->setObjectName("KennzahlWert");
    QFont f = z->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setWeight(QFont::DemiBold);
    z->setFont(f);
    if (farbe.isValid()) {
        QPalette p = z->palette();
        p.setColor(QPalette::WindowText, farbe);
        z->setPalette(p);
    }
    auto* n = textLabel(notiz);
    n->setObjectName("KennzahlNotiz");
    n->setFont(kleineSchrift(n->font()));
    n->setPalette(sek);
    v->addWidget(t);
    v->addWidget(z);
    v->addWidget(n);
    w->setAccessibleName(titel + QStringLiteral(": ") + wert + (notiz.isEmpty() ? QString() : QStringLiteral(", ") + notiz));
    return w;
}

QWidget* erklaerBox(const QStringList& texte) {
    auto* w = new QFrame;
    w->setObjectName("Erklaerung");
    // The selector names the object, so background and rounding apply to the frame and not to the
    // labels inside.
    w->setStyleSheet(QStringLiteral("#Erklaerung { background: rgba(128,128,128,0.12); border-radius: 8px; }"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(4);
    for (int i = 0; i < texte.size(); ++i) {
        auto* l = textLabel(texte[i]);
        l->setWordWrap(true);
        l->setFont(kleineSchrift(l->font()));
        // The first text is the heading; the others follow in the secondary colour.
        if (i == 0) {
            QFont f = l->font();
            f.setWeight(QFont::DemiBold);
            l->setFont(f);
        } else {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, farben::sekundaer());
            l->setPalette(p);
        }
        v->addWidget(l);
    }
    return w;
}

QLabel* bandChip(const QString& text, LVFarbe band, bool gross) {
    auto* l = textLabel(text);
    l->setObjectName("BandChip");
    if (!gross) l->setFont(kleineSchrift(l->font()));
    // Same colour and opacities as chipZeichnen, so a label chip matches one painted in a table.
    // The font has to be final by now because the radius follows from it: a text height of 14
    // gives 14 / 2 + 2 = 9, half of the 18 that text and padding take.
    const QColor c = bandFarbe(band);
    l->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,0.35); border: 0.5px solid rgba(%1,%2,%3,0.7);"
                                    " border-radius: %4px; padding: 2px 7px; }")
                         .arg(c.red())
                         .arg(c.green())
                         .arg(c.blue())
                         .arg(QFontMetrics(l->font()).height() / 2 + 2));
    l->setAccessibleName(text + QStringLiteral(", ") + bandBedeutung(band));
    return l;
}

// --- flow of figures -----------------------------------------------------------------

KennzahlFluss::KennzahlFluss(QWidget* eltern, int waagrecht, int senkrecht)
    : QLayout(eltern), waagrecht_(waagrecht), senkrecht_(senkrecht) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves its items to the subclass. Only the layout items are deleted here; the widgets in
// them belong to their parent widget.
KennzahlFluss::~KennzahlFluss() {
    while (QLayoutItem* i = takeAt(0)) delete i;
}

// Asks for room for all visible items side by side. A gap is added only once there is some width,
// so none stands before the first item.
QSize KennzahlFluss::sizeHint() const {
    int b = 0;
    int h = 0;
    for (QLayoutItem* i : items_) {
        if (i->isEmpty()) continue;
        b += i->sizeHint().width() + (b > 0 ? waagrecht_ : 0);
        h = std::max(h, i->sizeHint().height());
    }
    return {b, h};
}

// The largest single item is enough, since the others can wrap below it.
QSize KennzahlFluss::minimumSize() const {
    QSize s;
    for (QLayoutItem* i : items_) s = s.expandedTo(i->minimumSize());
    return s;
}

void KennzahlFluss::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    anordnen(r, true);
}

// With setzen false nothing is moved and only the height for this width is worked out; both uses
// share one loop so that they cannot disagree. Without visible items the result is 0.
int KennzahlFluss::anordnen(const QRect& r, bool setzen) const {
    int x = r.x();
    int y = r.y();
    int zeilenHoehe = 0;
    for (QLayoutItem* i : items_) {
        if (i->isEmpty()) continue;
        const QSize s = i->sizeHint();
        // The first item of a row never wraps, even when too wide, as that would leave an empty
        // row. QRect::right() is the last pixel inside, hence the + 1: at width 300 with a gap of
        // 20, two items of 140 end exactly at 300 and share a row.
        if (x > r.x() && x + s.width() > r.right() + 1) {
            x = r.x();
            y += zeilenHoehe + senkrecht_;
            zeilenHoehe = 0;
        }
        if (setzen) i->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + waagrecht_;
        zeilenHoehe = std::max(zeilenHoehe, s.height());
    }
    return y + zeilenHoehe - r.y();
}
