/*
 * Turns the yearly figures of a timeline into display rows, serves them as a two-level tree of
 * years and their detail lines, and paints that tree and its column header. Year rows are built in
 * advance whenever data or display options are set, while detail rows are built on request because
 * their buttons depend on a lookup. Measuring and painting go through the same helpers for column
 * split, line wrapping and chip placement, so a change to one of these reaches row height and
 * drawing together. The column widths live in the delegate and the header reads them from there,
 * which keeps titles and figures aligned. Clicks leave the delegate as signals; nothing here
 * changes an entry.
 */
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cstdio>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/vermoegen/DepotImport.h"

namespace {

// Stands for a missing amount in ganz, and in jahr also for a zero loan balance without an ending
// loan and for a zero monthly pension.
const QString strich = QStringLiteral("\u2013");

QString ganz(const std::optional<Dezimal>& d) { return d ? euroGanzText(*d) : strich; }

// Parent ids: top-level rows carry 0, detail lines their year row + 1.
constexpr quintptr oben = 0;

}  // namespace

namespace ZeitstrahlZeilen {

// Fills the four figure columns of a year row; spalten[s] is painted in column s + 1, since column
// 0 holds the year. The first text of a column is its main figure, and the small lines pushed
// after it are stacked below in that order.
ZeitJahrZeile jahr(const ZeitstrahlJahr& j, const ZeitAnzeige& a, const std::map<std::int64_t, ZeitstrahlAktien>& aktien,
                   const std::optional<ZeitstrahlDepotStand>& depot) {
    ZeitJahrZeile z;
    z.jahr = j.jahr;
    z.aktuell = j.jahr == a.aktuellesJahr;
    z.vergangen = j.vergangen;
    // With preiseHeute on, amounts multiplied by this factor are shown in another price level:
    // 10,000 at a factor of 0.8 becomes 8,000. Otherwise the factor of 1 leaves them as they are.
    const Dezimal faktor = a.preiseHeute ? j.inflationsfaktor : Dezimal(1);
    // A missing amount stays missing instead of becoming zero, so ganz can still print the dash.
    auto mal = [&](const std::optional<Dezimal>& d) -> std::optional<Dezimal> {
        if (!d) return std::nullopt;
        return *d * faktor;
    };

    auto& tg = z.spalten[0];
    // The colour is decided on the unscaled value; a missing balance counts as not negative and
    // keeps the primary colour.
    tg.push_back({ganz(mal(j.tagesgeldEnde)),
                  j.tagesgeldEnde && *j.tagesgeldEnde < Dezimal() ? ZeitFarbe::rot : ZeitFarbe::primaer});
    // A year without change gets no second line. Only the plus sign is added here, because a
    // negative amount is passed on with its own sign.
    if (!(j.tagesgeldPlus == Dezimal())) {
        const Dezimal plus = j.tagesgeldPlus * faktor;
        const bool positiv = j.tagesgeldPlus > Dezimal();
        tg.push_back({(positiv ? QStringLiteral("+") : QString()) + euroGanzText(plus),
                      positiv ? ZeitFarbe::gruen : ZeitFarbe::rot, true});
    }

    auto& kr = z.spalten[1];
    bool luecke = false;
    // One ending loan with an open amount above zero is enough to turn the remaining debt red,
    // unless the year is past: that case is tested first and gives green.
    for (const ZeitstrahlKreditEnde& e : j.kreditEnden)
        if (e.offen() > Dezimal()) luecke = true;
    // The dash needs both conditions. A year in which a loan ends with nothing left still shows
    // its zero figure, with the line about the gap or the cover below it.
    if (j.kreditRest == Dezimal() && j.kreditEnden.empty()) {
        kr.push_back({strich, ZeitFarbe::primaer});
    } else {
        kr.push_back({euroGanzText(j.kreditRest * faktor),
                      j.vergangen ? ZeitFarbe::gruen : luecke ? ZeitFarbe::rot : ZeitFarbe::primaer});
    }
    if (!(j.immobilienKauf == Dezimal()))
        kr.push_back({QStringLiteral("Kauf ") + euroGanzText(j.immobilienKauf), ZeitFarbe::sekundaer, true});
    // Adds one line per ending loan, so two loans in a year can show one gap and one cover. An
    // open amount of exactly zero counts as covered.
    for (const ZeitstrahlKreditEnde& e : j.kreditEnden) {
        if (e.offen() > Dezimal()) kr.push_back({QStringLiteral("Lücke ") + euroGanzText(e.offen()), ZeitFarbe::rot, true});
        else kr.push_back({QStringLiteral("gedeckt"), ZeitFarbe::gruen, true});
    }

    auto& em = z.spalten[2];
    std::optional<Dezimal> einmalig;
    // The tax accumulated so far comes off before the price factor is applied: (100,000 - 20,000)
    // * 0.9 gives 72,000.
    if (j.einmaligEnde) einmalig = (a.nachSteuer ? *j.einmaligEnde - j.einmaligSteuerBis : *j.einmaligEnde) * faktor;
    em.push_back({ganz(einmalig), ZeitFarbe::primaer});
    // depotOwn alone decides whether the line appears; a missing Move or Grow amount then prints
    // as a dash. The middle dots are the places where the delegate may break the line.
    if (j.depotOwn)
        em.push_back({QStringLiteral("Own ") + ganz(mal(j.depotOwn)) + QStringLiteral(" · Move ") + ganz(mal(j.depotMove)) +
                          QStringLiteral(" · Grow ") + ganz(mal(j.depotGrow)),
                      ZeitFarbe::sekundaer, true});
    if (!(j.lvAuszahlung == Dezimal()))
        em.push_back({QStringLiteral("+ Lebensversicherung ") + euroGanzText(j.lvAuszahlung * faktor), ZeitFarbe::gruen, true});
    // Share figures are looked up by calendar year, so a year without an entry in the map gets no
    // line. The text in hilfe is not painted; helpEvent shows it as the tooltip of this column.
    if (auto it = aktien.find(j.jahr); it != aktien.end()) {
        const ZeitstrahlAktien& ak = it->second;
        QString hilfe = QStringLiteral("Frei: ") + euroGanzText(ak.wertFrei) + QStringLiteral(", gesperrt: ") +
                        euroGanzText(ak.wertGesperrt) + QStringLiteral(" zum SAP-Kurs ") +
                        (depot ? qt(DepotImport::kursText(depot->kurs)) + QStringLiteral("\u00a0€")
                               : QStringLiteral("des Portfolio-Imports"));
        em.push_back({QStringLiteral("Aktien ") + dezimalText(ak.frei, 2) + QStringLiteral(" frei · ") +
                          dezimalText(ak.gesperrt, 2) + QStringLiteral(" gesperrt"),
                      ZeitFarbe::sekundaer, true, hilfe});
    }

    // Tax is taken off first, then the factor is applied, as for the one-off pension. The test for
    // zero uses the resulting net amount.
    const Dezimal rente = (a.nachSteuer ? j.renteMonatlich - j.renteMonatlichSteuer : j.renteMonatlich) * faktor;
    if (rente == Dezimal()) z.spalten[3].push_back({strich, ZeitFarbe::blass});
    else z.spalten[3].push_back({euroGanzText(rente), ZeitFarbe::gruen});

    for (const std::string& m : j.meilensteine) z.chips.push_back(qt(m));
    return z;
}

// Builds one detail row. Only an occurrence for which a stored entry was found gets the check mark
// and the pencil; without them the delegate ignores clicks on the row.
ZeitDetailZeile detail(const ZeitstrahlDetail& d, const std::optional<ZeitstrahlEintrag>& eintrag) {
    ZeitDetailZeile z;
    z.knoepfe = eintrag.has_value();
    z.erledigt = d.erledigt.has_value();
    char b[16];
    // Day and month are padded to two digits, so 5 March becomes "05.03." and the dates line up
    // below each other.
    std::snprintf(b, sizeof b, "%02d.%02d.", static_cast<int>(d.datum.tag), static_cast<int>(d.datum.monat));
    z.tag = QString::fromLatin1(b);
    z.spalte = qt(d.spalte);
    z.titel = qt(d.titel);
    // Zero is drawn green, because only amounts below zero are red.
    auto farbe = [](const Dezimal& x) { return x < Dezimal() ? ZeitFarbe::rot : ZeitFarbe::gruen; };
    // The amount checked off takes the main line, and the planned one follows only if it differs:
    // 950 recorded against 1,000 planned shows both, 1,000 against 1,000 shows one. With neither
    // amount the list stays empty and the delegate draws no figure.
    if (d.erledigt) {
        z.betrag.push_back({euroGanzText(*d.erledigt), farbe(*d.erledigt)});
        if (d.betrag && !(*d.betrag == *d.erledigt))
            z.betrag.push_back({QStringLiteral("geplant ") + euroGanzText(*d.betrag), ZeitFarbe::sekundaer, true});
    } else if (d.betrag) {
        z.betrag.push_back({euroGanzText(*d.betrag), farbe(*d.betrag)});
    }
    if (z.knoepfe) {
        z.hakenHilfe = z.erledigt ? QStringLiteral("Abgehakt – tatsächlichen Betrag ändern oder Haken entfernen")
                                  : QStringLiteral("Abhaken mit dem tatsächlichen Betrag");
        z.stiftHilfe = eintrag->monatlich ? QStringLiteral("Diesen Eintrag ändern, auch nur für diesen Monat")
                                          : QStringLiteral("Diesen Eintrag ändern, auch nur für dieses Jahr");
    }
    return z;
}

}  // namespace ZeitstrahlZeilen

// --- model -----------------------------------------------------------------------------------

ZeitstrahlJahreModell::ZeitstrahlJahreModell(Nachschlagen nachschlagen, QObject* eltern)
    : QAbstractItemModel(eltern), nachschlagen_(std::move(nachschlagen)) {}

// A full reset, because the number of years and of their details may change. zeilen_ is rebuilt
// before endResetModel so that a view reading at once finds both lists in step. Indexes obtained
// earlier are invalid afterwards.
void ZeitstrahlJahreModell::setzen(const std::vector<ZeitstrahlJahr>& jahre,
                                   const std::map<std::int64_t, ZeitstrahlAktien>& aktien,
                                   const std::optional<ZeitstrahlDepotStand>& depot, const ZeitAnzeige& anzeige) {
    beginResetModel();
    jahre_ = jahre;
    aktien_ = aktien;
    depot_ = depot;
    anzeige_ = anzeige;
    neuAufbauen();
    endResetModel();
}

// Display options change only the texts of year rows, not the number of rows, so dataChanged is
// enough and the view keeps its expanded rows. Detail lines do not depend on these options.
void ZeitstrahlJahreModell::anzeigeSetzen(const ZeitAnzeige& anzeige) {
    anzeige_ = anzeige;
    neuAufbauen();
    // An empty list has no last row to name, so no signal is sent.
    if (!zeilen_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(zeilen_.size()) - 1, 0));
}

// Keeps zeilen_ parallel to jahre_: the same position means the same year in both. jahrZeile and
// data rely on that.
void ZeitstrahlJahreModell::neuAufbauen() {
    zeilen_.clear();
    zeilen_.reserve(jahre_.size());
    for (const ZeitstrahlJahr& j : jahre_) zeilen_.push_back(ZeitstrahlZeilen::jahr(j, anzeige_, aktien_, depot_));
}

// The pointer refers into zeilen_ and is valid only until the next setzen or anzeigeSetzen; a row
// out of range gives null.
const ZeitJahrZeile* ZeitstrahlJahreModell::jahrZeile(int zeile) const {
    return zeile >= 0 && zeile < static_cast<int>(zeilen_.size()) ? &zeilen_[static_cast<std::size_t>(zeile)] : nullptr;
}

// Gives null for a year row and for the placeholder line of an empty year. The internal id is used
// directly as a position in jahre_, so the index must come from the current state of the model,
// not from before a reset.
const ZeitstrahlDetail* ZeitstrahlJahreModell::detail(const QModelIndex& i) const {
    if (!i.isValid() || i.internalId() == oben) return nullptr;
    const auto& j = jahre_[i.internalId() - 1];
    if (i.row() < 0 || i.row() >= static_cast<int>(j.details.size())) return nullptr;
    return &j.details[static_cast<std::size_t>(i.row())];
}

// Built anew on each call, with the entry looked up each time, so the buttons follow what the
// lookup answers at that moment. Without a lookup function no row has buttons.
std::optional<ZeitDetailZeile> ZeitstrahlJahreModell::detailZeile(const QModelIndex& i) const {
    const ZeitstrahlDetail* d = detail(i);
    if (!d) return std::nullopt;
    return ZeitstrahlZeilen::detail(*d, nachschlagen_ ? nachschlagen_(*d) : std::nullopt);
}

int ZeitstrahlJahreModell::zeileVon(std::int64_t jahr) const {
    for (std::size_t i = 0; i < jahre_.size(); ++i)
        if (jahre_[i].jahr == jahr) return static_cast<int>(i);
    return -1;
}

// The internal id carries the parent: 0 for a year, otherwise the year's row plus one. The first
// detail of the third year is therefore row 0 with id 3. The shift by one keeps details of the
// first year apart from the years themselves. Children of a detail line are refused, as the tree
// has two levels.
QModelIndex ZeitstrahlJahreModell::index(int zeile, int spalte, const QModelIndex& eltern) const {
    if (spalte != 0 || zeile < 0) return {};
    if (!eltern.isValid()) return zeile < static_cast<int>(jahre_.size()) ? createIndex(zeile, 0, oben) : QModelIndex();
    if (eltern.internalId() != oben) return {};
    if (zeile >= rowCount(eltern)) return {};
    return createIndex(zeile, 0, static_cast<quintptr>(eltern.row()) + 1);
}

// Reverses the encoding of index: id 3 leads back to the year in row 2.
QModelIndex ZeitstrahlJahreModell::parent(const QModelIndex& kind) const {
    if (!kind.isValid() || kind.internalId() == oben) return {};
    return createIndex(static_cast<int>(kind.internalId() - 1), 0, oben);
}

int ZeitstrahlJahreModell::rowCount(const QModelIndex& eltern) const {
    if (!eltern.isValid()) return static_cast<int>(jahre_.size());
    if (eltern.internalId() != oben || eltern.row() >= static_cast<int>(jahre_.size())) return 0;
    // An empty year still has its one line "Keine Einträge in diesem Jahr.".
    return std::max<int>(1, static_cast<int>(jahre_[static_cast<std::size_t>(eltern.row())].details.size()));
}

int ZeitstrahlJahreModell::columnCount(const QModelIndex&) const { return 1; }

// Serves the two custom roles and the text for display and accessibility. The delegate paints from
// jahrZeile and detailZeile instead, so a change to this text does not alter the painted rows.
QVariant ZeitstrahlJahreModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid()) return {};
    const bool istJahr = i.internalId() == oben;
    const std::size_t jz = istJahr ? static_cast<std::size_t>(i.row()) : i.internalId() - 1;
    if (jz >= jahre_.size()) return {};
    if (rolle == jahrRolle) return QVariant::fromValue<qlonglong>(jahre_[jz].jahr);
    // Has three outcomes: an invalid value for a year, the position within the year's details for
    // a real detail, and -1 for the placeholder line.
    if (rolle == detailRolle) return istJahr ? QVariant() : QVariant(detail(i) ? i.row() : -1);
    if (rolle == Qt::DisplayRole || rolle == Qt::AccessibleTextRole) {
        if (istJahr) {
            const ZeitJahrZeile& z = zeilen_[jz];
            QStringList teile{QString::number(z.jahr)};
            for (const auto& s : z.spalten)
                for (const ZeitText& t : s) teile << t.text;
            for (const QString& c : z.chips) teile << c;
            return teile.join(QStringLiteral(", "));
        }
        auto d = detailZeile(i);
        if (!d) return QStringLiteral("Keine Einträge in diesem Jahr.");
        QStringList teile{d->tag, d->spalte, d->titel};
        for (const ZeitText& t : d->betrag) teile << t.text;
        return teile.join(QStringLiteral(", "));
    }
    return {};
}

// --- painting ----------------------------------------------------------------------------------

namespace {

QColor farbeVon(ZeitFarbe f, const QPalette& p) {
    switch (f) {
        case ZeitFarbe::primaer: return p.color(QPalette::Text);
        case ZeitFarbe::sekundaer: return farben::sekundaer();
        case ZeitFarbe::gruen: return gruenFarbe();
        case ZeitFarbe::rot: return negativFarbe();
        case ZeitFarbe::blass: {
            QColor c = farben::sekundaer();
            c.setAlphaF(0.5);
            return c;
        }
    }
    // Reached only by a value outside the enumeration; the cases above each return.
    return p.color(QPalette::Text);
}

QFont klein(const QFont& f) { return kleineSchrift(f, 0.8); }

int zeilenHoehe(const QFont& f) { return QFontMetrics(f).height(); }

// The colour depends on how the text begins, so rewording the "Kreditende" milestone would turn
// its chip from orange to blue.
QColor chipFarbe(const QString& text) {
    QColor c = text.startsWith(QLatin1String("Kreditende")) ? QColor(255, 149, 0) : QColor(0, 122, 255);
    c.setAlphaF(text.startsWith(QLatin1String("Kreditende")) ? 0.25 : 0.20);
    return c;
}

// Must match the separator written into the texts by ZeitstrahlZeilen::jahr. zeilen breaks lines
// at it and bedarf measures the parts between.
const QString trenner = QStringLiteral(" \u00b7 ");

// The row width the list gives its rows; the painter's rectangle where it has none.
int zeilenBreite(const QStyleOptionViewItem& o) {
    // sizeHint may be asked with an option whose rectangle is not yet useful. Wrapping measured at
    // a width other than the painted one would give the wrong row height.
    if (const auto* v = qobject_cast<const QAbstractItemView*>(o.widget)) return v->viewport()->width();
    return o.rect.width() > 0 ? o.rect.width() : 820;
}

}  // namespace

// Fills lines greedily and breaks only at the separator, which is dropped at the break. If only
// two parts fit, "Own 1 · Move 2 · Grow 3" becomes "Own 1 · Move 2" and "Grow 3". A single part
// wider than the space keeps its own line, and paint shortens it. The result has at least one
// line.
QStringList ZeitstrahlDelegat::zeilen(const QString& text, const QFontMetrics& fm, int breite) {
    if (fm.horizontalAdvance(text) <= breite || !text.contains(trenner)) return {text};
    QStringList aus;
    QString jetzt;
    for (const QString& teil : text.split(trenner)) {
        if (jetzt.isEmpty()) {
            jetzt = teil;
        } else if (fm.horizontalAdvance(jetzt + trenner + teil) <= breite) {
            jetzt += trenner + teil;
        } else {
            aus << jetzt;
            jetzt = teil;
        }
    }
    aus << jetzt;
    return aus;
}

// Splits a row into its six columns, with 12 pixels free at the sides and 6 above and below. For
// the columns after the year, luecke is part of the given width and lies on the left, so the text
// gets b[i] - luecke. The milestones take what is left after a gap of 16, down to a width of zero.
std::array<QRect, 6> ZeitstrahlDelegat::spalten(const QRect& r, const Breiten& b) {
    std::array<QRect, 6> a;
    int x = r.left() + 12;
    a[0] = QRect(x, r.top() + 6, b[0], r.height() - 12);
    x += b[0];
    for (std::size_t i = 1; i < 5; ++i) {
        a[i] = QRect(x + luecke, r.top() + 6, std::max(0, b[i] - luecke), r.height() - 12);
        x += b[i];
    }
    a[5] = QRect(x + 16, r.top() + 6, std::max(0, r.right() - 12 - x - 16), r.height() - 12);
    return a;
}

// Measures for each figure column the width that keeps every text on one line (ganz) and the width
// of its widest unbreakable part (schmal). Both start from the header title, so a column of short
// figures still has room for its heading. The year column keeps its fixed width.
ZeitstrahlDelegat::Bedarf ZeitstrahlDelegat::bedarf(const ZeitstrahlJahreModell& m, const QFont& schrift) {
    Bedarf b;
    const QFontMetrics gross(schrift);
    const QFontMetrics kl(klein(schrift));
    const QFontMetrics kopf(ZeitstrahlKopf::schrift(schrift));
    b.ganz[0] = b.schmal[0] = breiten[0];
    for (std::size_t s = 1; s < 5; ++s) b.ganz[s] = b.schmal[s] = kopf.horizontalAdvance(ZeitstrahlKopf::titel()[s]);
    for (int r = 0; r < m.rowCount(); ++r) {
        const ZeitJahrZeile* z = m.jahrZeile(r);
        if (!z) continue;
        // The 12 pixels are the chip's padding and must match chipRects.
        for (const QString& c : z->chips) b.chip = std::max(b.chip, kl.horizontalAdvance(c) + 12);
        for (std::size_t s = 0; s < 4; ++s)
            for (const ZeitText& t : z->spalten[s]) {
                const QFontMetrics& fm = t.klein ? kl : gross;
                b.ganz[s + 1] = std::max(b.ganz[s + 1], fm.horizontalAdvance(t.text));
                // A text without a separator yields itself as the only part, so it raises both
                // widths equally.
                for (const QString& teil : t.text.split(trenner))
                    b.schmal[s + 1] = std::max(b.schmal[s + 1], fm.horizontalAdvance(teil));
            }
    }
    return b;
}

// Chooses the widths in steps: comfortable, then one line per text, then wrapped at separators.
// Within a step the spare room is shared out, so the columns grow gradually with the window rather
// than jumping.
ZeitstrahlDelegat::Breiten ZeitstrahlDelegat::breitenFuer(int zeilenBreite, const Bedarf& b) {
    constexpr int chipsMindestens = 90;
    Breiten ideal = breiten, ganz = breiten, eng = breiten;
    for (std::size_t i = 1; i < 5; ++i) {
        ganz[i] = b.ganz[i] + luecke;
        // Keeps eng at or below ganz, so the differences shared out by zwischen are not negative.
        eng[i] = std::min(b.schmal[i] + luecke, ganz[i]);
        ideal[i] = std::max(breiten[i], ganz[i]);
    }
    // Takes off both side margins (24), the gap before the milestones (16) and the widest chip,
    // held between 90 and 280. A row of 1000 with a chip of 150 leaves 1000 - 24 - 16 - 150 = 810
    // for the first five columns.
    int platz = zeilenBreite - 24 - 16 - std::clamp(b.chip, chipsMindestens, 280);
    auto summe = [](const Breiten& x) {
        int n = 0;
        for (int w : x) n += w;
        return n;
    };
    // Between two steps: the narrower plus a share of what the wider would add.
    auto zwischen = [&](const Breiten& unten, const Breiten& oben) {
        // With sums of 600 and 800 and 700 available, mehr is 200 and frei 100, so each column
        // gets half of its own difference. Callers must have checked that platz lies between the
        // two sums. The division rounds down, so the result does not exceed platz.
        const int mehr = summe(oben) - summe(unten);
        const int frei = platz - summe(unten);
        Breiten aus = unten;
        // Equal sums leave nothing to share and would otherwise divide by zero.
        if (mehr <= 0) return aus;
        for (std::size_t i = 0; i < 5; ++i)
            aus[i] += static_cast<int>(static_cast<long long>(oben[i] - unten[i]) * frei / mehr);
        return aus;
    };
    if (summe(ideal) <= platz) return ideal;
    if (summe(ganz) <= platz) return zwischen(ganz, ideal);
    // The milestones wrap and end in "…" before a figure goes onto a second line.
    platz = zeilenBreite - 24 - 16 - chipsMindestens;
    // In the example above platz is now 870 instead of 810, so columns needing 850 still keep
    // their texts on one line.
    if (summe(ganz) <= platz) return ganz;
    if (summe(eng) < platz) return zwischen(eng, ganz);
    // Below this the figures shrink no further; the milestone column gives way instead.
    return eng;
}

// Returns one rectangle per chip in the same order, so callers can pair them by position. The
// first line of chips is centred on the first text line of the row, level with the year.
std::vector<QRect> ZeitstrahlDelegat::chipRects(const QStringList& chips, const QFont& schrift, const QRect& spalte) {
    const QFontMetrics fm(klein(schrift));
    const int h = fm.height() + 2;
    int x = spalte.left();
    int y = spalte.top() + std::max(0, (zeilenHoehe(schrift) - h) / 2);
    std::vector<QRect> aus;
    // The inclusive right edge of QRect is why one is added to it in the test: in a column from 0
    // to 99, a chip of 36 starting at 64 just fits, one of 40 wraps. The check on x keeps a chip
    // that is too wide at the start of its line instead of wrapping again.
    for (const QString& c : chips) {
        const int w = fm.horizontalAdvance(c) + 12;
        // A chip that does not fit beside the others starts a new line.
        if (x + w > spalte.right() + 1 && x > spalte.left()) {
            x = spalte.left();
            y += h + 3;
        }
        // The width is cut to the column and can fall to zero; paint leaves out chips too narrow
        // for text.
        aus.emplace_back(x, y, std::max(0, std::min(w, spalte.right() - x + 1)), h);
        x += w + 4;
    }
    return aus;
}

ZeitstrahlDelegat::ZeitstrahlDelegat(std::function<bool(std::int64_t)> offen, QObject* eltern)
    : QStyledItemDelegate(eltern), offen_(std::move(offen)) {}

// These two rectangles are shared by painting, clicks and tooltips, so moving an icon here moves
// its active area with it. Both are centred vertically and need the full row rectangle.
QRect ZeitstrahlDelegat::hakenRect(const QRect& z) { return QRect(z.left() + 40, z.center().y() - 9, 18, 18); }
QRect ZeitstrahlDelegat::stiftRect(const QRect& z) { return QRect(z.right() - 12 - 22, z.center().y() - 10, 22, 20); }

// Has to use the same wrapping, fonts and margins as paint, or texts are cut or rows have empty
// space.
QSize ZeitstrahlDelegat::sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const auto* m = qobject_cast<const ZeitstrahlJahreModell*>(i.model());
    const int h = zeilenHoehe(o.font);
    const int hk = zeilenHoehe(klein(o.font));
    if (!m) return {200, h};
    if (!i.parent().isValid()) {
        const ZeitJahrZeile* z = m->jahrZeile(i.row());
        int hoehe = h;
        if (z) {
            // Only the widths and the top edge matter here; the height of 1000 does not enter the
            // result.
            const auto sp = spalten(QRect(0, 0, zeilenBreite(o), 1000), breiten_);
            const QFontMetrics gross(o.font);
            const QFontMetrics kl(klein(o.font));
            for (std::size_t s = 0; s < 4; ++s) {
                int sh = 0;
                for (const ZeitText& t : z->spalten[s])
                    sh += static_cast<int>(zeilen(t.text, t.klein ? kl : gross, sp[s + 1].width()).size()) * (t.klein ? hk : h);
                hoehe = std::max(hoehe, sh);
            }
            const auto chips = chipRects(QStringList(z->chips.begin(), z->chips.end()), o.font, sp[5]);
            // Chips are placed downwards, so the last one marks the lowest edge.
            if (!chips.empty()) hoehe = std::max(hoehe, chips.back().bottom() + 1 - sp[5].top());
        }
        // Adds the 6 pixels above and below from spalten, plus one for the separator line: a
        // single line of 16 gives 29.
        return {820, hoehe + 12 + 1};
    }
    auto d = m->detailZeile(i);
    if (!d) return {820, hk + 16};
    int hoehe = std::max(h * 2 > 0 ? h : h, static_cast<int>(d->betrag.size() > 1 ? h + hk : h));
    // A long title takes two lines.
    const int titelBreite = std::max(80, o.rect.width() - 40 - 16 - 52 - 110 - 110 - 22 - 12 - 50);
    // The 412 pixels taken off for titelBreite match the fixed parts in paint, 248 before the
    // title and 164 after it; a row of 1000 leaves 588. However long the title, two lines are
    // reserved.
    if (QFontMetrics(o.font).horizontalAdvance(d->titel) > titelBreite) hoehe = std::max(hoehe, 2 * h);
    // Matches the 3 pixels that paint leaves above and below the title.
    return {820, hoehe + 6};
}

// Draws the whole row itself without calling the base class. Each return after save needs its
// restore, or the pen and font would leak into the next row.
void ZeitstrahlDelegat::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const auto* m = qobject_cast<const ZeitstrahlJahreModell*>(i.model());
    if (!m) return;
    p->save();
    const QRect r = o.rect;
    const QFont kf = klein(o.font);
    const int h = zeilenHoehe(o.font);
    const int hk = zeilenHoehe(kf);
    // Draws one text, wrapped if needed, and returns the height used so that callers can stack the
    // next one below. feld supplies only the left edge and width; the vertical position comes from
    // y, which is why some callers pass a height of 0.
    auto text = [&](const QRect& feld, const ZeitText& t, int y, Qt::Alignment a, bool durch = false) {
        const QFont f = t.klein ? kf : o.font;
        QFont g = f;
        g.setStrikeOut(durch);
        p->setFont(g);
        p->setPen(farbeVon(t.farbe, o.palette));
        const int zh = t.klein ? hk : h;
        const QFontMetrics fm(g);
        int hoch = 0;
        for (const QString& zeile : zeilen(t.text, fm, feld.width())) {
            // Measured to fit: drawn whole (elidedText may cut a text that fits by a fraction).
            p->drawText(QRect(feld.left(), y + hoch, feld.width(), zh), a | Qt::AlignVCenter,
                        fm.horizontalAdvance(zeile) <= feld.width() ? zeile : fm.elidedText(zeile, Qt::ElideRight, feld.width()));
            hoch += zh;
        }
        return hoch;
    };

    if (!i.parent().isValid()) {
        const ZeitJahrZeile* z = m->jahrZeile(i.row());
        if (!z) {
            p->restore();
            return;
        }
        // Stays invalid for a future year, which then gets no fill. The current year is tested
        // before the past one, so its highlight wins.
        QColor grund;
        if (z->aktuell) {
            grund = o.palette.color(QPalette::Highlight);
            grund.setAlphaF(0.12);
        } else if (z->vergangen) {
            grund = farben::sekundaer();
            grund.setAlphaF(0.05);
        }
        if (grund.isValid()) p->fillRect(r, grund);
        // Leaves the bottom pixel free for the separator line drawn at the end.
        const auto sp = spalten(r.adjusted(0, 0, 0, -1), breiten_);
        // Column 1: chevron and year.
        const bool auf = offen_ && offen_(z->jahr);
        // Whether the year is open comes from the callback, not from the view's own state; without
        // a callback the arrow points right.
        const QIcon pfeil = Symbole::icon(auf ? "chevron.down" : "chevron.right");
        const QRect pr(sp[0].left(), sp[0].top() + (h - 10) / 2, 10, 10);
        pfeil.paint(p, pr);
        QFont jf = o.font;
        jf.setBold(z->aktuell);
        p->setFont(jf);
        p->setPen(o.palette.color(QPalette::Text));
        p->drawText(QRect(sp[0].left() + 14, sp[0].top(), sp[0].width() - 14, h), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::number(z->jahr));
        for (std::size_t s = 0; s < 4; ++s) {
            int y = sp[s + 1].top();
            for (const ZeitText& t : z->spalten[s]) y += text(sp[s + 1], t, y, Qt::AlignRight);
        }
        // Column 6: chips, wrapped; one wider than the column ends in "…" (the tooltip names all).
        p->setFont(kf);
        const QFontMetrics fm(kf);
        const auto orte = chipRects(QStringList(z->chips.begin(), z->chips.end()), o.font, sp[5]);
        for (std::size_t k = 0; k < orte.size(); ++k) {
            const QString& c = z->chips[k];
            const QRect& cr = orte[k];
            // After 6 pixels of padding on each side there would be no room for text.
            if (cr.width() <= 12) continue;
            QPainterPath pfad;
            pfad.addRoundedRect(cr, cr.height() / 2.0, cr.height() / 2.0);
            p->setRenderHint(QPainter::Antialiasing);
            p->fillPath(pfad, chipFarbe(c));
            p->setPen(o.palette.color(QPalette::Text));
            const bool passt = fm.horizontalAdvance(c) <= cr.width() - 12;
            p->drawText(cr.adjusted(6, 0, -6, 0), Qt::AlignCenter, passt ? c : fm.elidedText(c, Qt::ElideRight, cr.width() - 12));
        }
        p->setPen(QColor(0, 0, 0, 30));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
        return;
    }

    // A detail line, on the details area's soft background.
    QColor grund = farben::sekundaer();
    grund.setAlphaF(0.08);
    p->fillRect(r, grund);
    auto d = m->detailZeile(i);
    if (!d) {
        text(QRect(r.left() + 40, r.top() + 8, r.width() - 52, hk), {QStringLiteral("Keine Einträge in diesem Jahr."),
                                                                    ZeitFarbe::sekundaer, true},
             r.top() + 8, Qt::AlignLeft);
        p->restore();
        return;
    }
    const int mitte = r.center().y();
    int x = r.left() + 40;
    if (d->knoepfe) {
        const QRect hr = hakenRect(r);
        Symbole::icon(d->erledigt ? "checkmark.circle.fill" : "circle").paint(p, hr);
    }
    // The position moves on even when no icon was drawn, so lines with and without buttons stay
    // aligned.
    x += 16 + 10;
    text(QRect(x, 0, 52, 0), {d->tag, ZeitFarbe::sekundaer}, mitte - h / 2, Qt::AlignLeft);
    x += 52 + 10;
    text(QRect(x, 0, 110, 0), {d->spalte, ZeitFarbe::sekundaer, true}, mitte - hk / 2, Qt::AlignLeft);
    x += 110 + 10;
    // Counts back from the right edge: margin 12, pencil 22, gap 10, amount 110, gap 10. The title
    // may wrap up to here.
    const int ende = r.right() - 12 - 22 - 10 - 110 - 10;
    {
        QFont tf = o.font;
        tf.setStrikeOut(d->erledigt);
        p->setFont(tf);
        p->setPen(o.palette.color(QPalette::Text));
        p->drawText(QRect(x, r.top() + 3, std::max(0, ende - x), r.height() - 6),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, d->titel);
    }
    const QRect betrag(ende + 10, 0, 110, 0);
    // Centres the stacked amounts as a block: heights of 16 and 13 give 29, so drawing starts 14
    // above the middle. This assumes that the first text is large and the others small, as
    // ZeitstrahlZeilen::detail builds them.
    int gesamt = 0;
    for (std::size_t k = 0; k < d->betrag.size(); ++k) gesamt += k == 0 ? h : hk;
    int y = mitte - gesamt / 2;
    for (const ZeitText& t : d->betrag) y += text(betrag, t, y, Qt::AlignRight);
    if (d->knoepfe) Symbole::icon("pencil").paint(p, stiftRect(r).adjusted(3, 2, -3, -2));
    p->restore();
}

// Acts when the left button is released. A year row responds over its whole area, a detail row
// only on its two icons; false means the event was not used.
bool ZeitstrahlDelegat::editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) {
    if (e->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(e, m, o, i);
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton) return false;
    if (!i.parent().isValid()) {
        // Sends the year itself rather than the row, so the receiver does not depend on the row
        // order.
        emit jahrGeklickt(i.data(ZeitstrahlJahreModell::jahrRolle).toLongLong());
        return true;
    }
    const auto* jm = qobject_cast<const ZeitstrahlJahreModell*>(m);
    auto d = jm ? jm->detailZeile(i) : std::nullopt;
    if (!d || !d->knoepfe) return false;
    const QPoint pos = me->position().toPoint();
    // The active area reaches 3 pixels beyond the icon on each side, which makes the 18 pixel mark
    // a target of 24.
    if (hakenRect(o.rect).adjusted(-3, -3, 3, 3).contains(pos)) {
        emit hakenGeklickt(i);
        return true;
    }
    if (stiftRect(o.rect).adjusted(-3, -3, 3, 3).contains(pos)) {
        emit stiftGeklickt(i);
        return true;
    }
    return false;
}

// Finds the hint for the spot under the mouse from the same rectangles that paint uses.
bool ZeitstrahlDelegat::helpEvent(QHelpEvent* e, QAbstractItemView* v, const QStyleOptionViewItem& o, const QModelIndex& i) {
    const auto* m = qobject_cast<const ZeitstrahlJahreModell*>(i.model());
    if (!m || !e) return false;
    QString hilfe;
    if (i.parent().isValid()) {
        auto d = m->detailZeile(i);
        if (d && d->knoepfe) {
            if (hakenRect(o.rect).contains(e->pos())) hilfe = d->hakenHilfe;
            else if (stiftRect(o.rect).contains(e->pos())) hilfe = d->stiftHilfe;
        }
    } else if (const ZeitJahrZeile* z = m->jahrZeile(i.row())) {
        const auto sp = spalten(o.rect, breiten_);
        // Column 3 shows spalten[2], the one-off pension. If several of its texts had a hint, the
        // last would win.
        if (sp[3].contains(e->pos()))
            for (const ZeitText& t : z->spalten[2])
                if (!t.hilfe.isEmpty()) hilfe = t.hilfe;
        // Reaches 16 pixels to the left so that the gap before the chips belongs to them too.
        if (sp[5].adjusted(-16, 0, 0, 0).contains(e->pos()) && !z->chips.empty()) {
            // Every milestone by name, also one whose chip ends in "…"; as plain text.
            QStringList namen;
            for (const QString& c : z->chips) namen << c;
            QToolTip::showText(e->globalPos(), tooltipText(namen.join(QLatin1Char('\n'))), v);
            return true;
        }
    }
    // Removes a tooltip still showing from a neighbouring spot; true tells the view that the event
    // is dealt with.
    if (hilfe.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Plain text: names from files are never read as markup.
    QToolTip::showText(e->globalPos(), tooltipText(hilfe), v);
    return true;
}

// --- header ----------------------------------------------------------------------------------

ZeitstrahlKopf::ZeitstrahlKopf(const ZeitstrahlDelegat* delegat, QWidget* eltern) : QWidget(eltern), delegat_(delegat) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The order must match the columns of spalten. bedarf measures these texts too, so a longer title
// widens its column.
const std::array<QString, 6>& ZeitstrahlKopf::titel() {
    static const std::array<QString, 6> t{QStringLiteral("Jahr"),           QStringLiteral("Tagesgeld"),
                                          QStringLiteral("Immobilien (Rest)"), QStringLiteral("Rente einmalig"),
                                          QStringLiteral("Rente monatlich"), QStringLiteral("Meilensteine")};
    return t;
}

// Also used by bedarf, so the titles are measured in the font they are painted in.
QFont ZeitstrahlKopf::schrift(const QFont& basis) {
    QFont f = klein(basis);
    f.setBold(true);
    return f;
}

// The 12 pixels are the 6 above and below that spalten takes off.
QSize ZeitstrahlKopf::sizeHint() const { return {400, QFontMetrics(schrift(font())).height() + 12}; }

void ZeitstrahlKopf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(103));
    p.setFont(schrift(font()));
    p.setPen(farben::sekundaer());
    // Uses the delegate's current widths so that the titles stand over their figures, or the
    // default widths without a delegate. The delegate is held as a plain pointer and must outlive
    // the header's painting.
    const auto sp = ZeitstrahlDelegat::spalten(rect(), delegat_ ? delegat_->aktuelleBreiten() : ZeitstrahlDelegat::breiten);
    // Year and milestones are aligned left and the figures right, as in the rows below.
    for (std::size_t s = 0; s < 6; ++s)
        p.drawText(sp[s], (s == 0 || s == 5 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, titel()[s]);
}
