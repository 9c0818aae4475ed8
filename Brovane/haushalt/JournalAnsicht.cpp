/*
 * Shows journal rows grouped by category, with a header line per group and its entries below.
 * gruppen filters and sorts the table into plain Gruppe values, anzeigen turns them into a flat
 * list of model items, and JournalDelegat paints those from the data roles alone. The view works
 * on the table handed to the constructor, and a new search rebuilds the list from it. If the table
 * or one of its four columns is missing, a placeholder appears and no list is created.
 */
#include "Brovane/haushalt/JournalAnsicht.h"

#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <map>

#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Suchfilter.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/haushalt/HaushaltStil.h"
#include "core/basis/Werte.h"
#include "core/programm/Seitenleiste.h"

using namespace haushaltStil;

namespace {

// anzeigen fills these roles and the delegate reads them. The items also carry
// Ansichtsstand::schluesselRolle, so the numbers must stay distinct from it.
constexpr int stufeRolle = Qt::UserRole + 1;
constexpr int kopfRolle = Qt::UserRole + 2;
constexpr int infoRolle = Qt::UserRole + 3;
constexpr int notizRolle = Qt::UserRole + 4;

// Header rows: name left, count and average right. Entry rows: date, dots, note.
class JournalDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A header's 34 pixels include the 8 that paint leaves free above its text. Because the two
    // heights differ, the list must not use uniform row heights.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        return {o.rect.width(), i.data(kopfRolle).toBool() ? 34 : 26};
    }

    // Paints the row entirely by itself without calling the base class, so a new piece of row
    // content has to be drawn here to be seen.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(8, 0, -12, 0);
        if (i.data(kopfRolle).toBool()) {
            p->setFont(schrift(Schrift::headline, option.font));
            p->setPen(option.palette.color(QPalette::Text));
            const QString info = i.data(infoRolle).toString();
            const QFont klein = schrift(Schrift::caption, option.font);
            // The right-hand text gets its full width plus a gap of 8 pixels, and a long name is
            // shortened to what is left.
            const int infoBreite = QFontMetrics(klein).horizontalAdvance(info) + 8;
            const QRect links = r.adjusted(0, 8, -infoBreite, 0);
            p->drawText(links, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(p->font()).elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight, links.width()));
            p->setFont(klein);
            p->setPen(sekundaer());
            p->drawText(r.adjusted(0, 8, 0, 0), Qt::AlignRight | Qt::AlignVCenter, info);
            p->restore();
            return;
        }
        QFont ziffern = option.font;
        ziffern.setStyleHint(QFont::Monospace);
        ziffern.setFamily(QStringLiteral("DejaVu Sans Mono"));
        p->setFont(ziffern);
        p->setPen(option.palette.color(QPalette::Text));
        const QString datum = i.data(Qt::DisplayRole).toString();
        const int datumBreite = QFontMetrics(ziffern).horizontalAdvance(datum);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, datum);

        // The right edge still free. The note moves it left first, so the dots end up beside the
        // note, or at the edge when there is none.
        int rechts = r.right();
        const QString notiz = i.data(notizRolle).toString();
        const QVariant stufe = i.data(stufeRolle);
        const QFont klein = schrift(Schrift::caption, option.font);
        QString notizGekuerzt;
        if (!notiz.isEmpty()) {
            // Room for the note after the date, a gap of 24 and, with a level, 62 pixels for the
            // dots. In a row 400 wide with a date of 130 that leaves 184 with a level. Without one
            // it leaves 246, which the next line cuts to half the row, 200.
            const int frei = std::max(0, r.width() - datumBreite - 24 - (stufe.isValid() ? 5 * 10 + 12 : 0));
            notizGekuerzt = QFontMetrics(klein).elidedText(notiz, Qt::ElideRight, std::min(frei, r.width() / 2));
            const int breite = QFontMetrics(klein).horizontalAdvance(notizGekuerzt);
            p->setFont(klein);
            p->setPen(sekundaer());
            p->drawText(QRect(rechts - breite, r.top(), breite, r.height()), Qt::AlignRight | Qt::AlignVCenter, notizGekuerzt);
            rechts -= breite + 10;
        }
        if (stufe.isValid()) {
            const qlonglong s = stufe.toLongLong();
            const int d = 8;
            const int abstand = 2;
            // Five dots of 8 and four gaps of 2 take 48 pixels.
            int x = rechts - 5 * d - 4 * abstand;
            const int y = r.center().y() - d / 2;
            for (int n = 1; n <= 5; ++n, x += d + abstand) {
                const QRectF punkt(x, y, d, d);
                // Level 3 fills three dots and leaves two rings. Levels above 5 fill all five, and
                // 0 or less fills none.
                if (n <= s) {
                    p->setPen(Qt::NoPen);
                    p->setBrush(akzent());
                    p->drawEllipse(punkt);
                } else {
                    p->setPen(QPen(sekundaer(), 1.0));
                    p->setBrush(Qt::NoBrush);
                    // Moved in by half the pen width so that the ring is no larger than a filled
                    // dot.
                    p->drawEllipse(punkt.adjusted(0.5, 0.5, -0.5, -0.5));
                }
            }
        }
        p->restore();
    }
};

}  // namespace

JournalAnsicht::JournalAnsicht(std::optional<Tabelle> tabelle, const QString& suche, QWidget* eltern)
    : QWidget(eltern), tabelle_(std::move(tabelle)), suche_(suche) {
    setObjectName("JournalAnsicht");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Returns before liste_ and modell_ are created; sucheSetzen therefore checks liste_ before it
    // calls anzeigen, which needs the table and the model.
    if (!tabelle_ || !spalten(*tabelle_)) {
        keineDaten_ = KeinInhalt::keineDaten(this);
        l->addWidget(keineDaten_);
        return;
    }
    liste_ = new QTreeView(this);
    liste_->setObjectName("JournalListe");
    Ansichtsstand::obenBehalten(liste_);
    liste_->setHeaderHidden(true);
    liste_->setRootIsDecorated(false);
    liste_->setItemsExpandable(false);
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setUniformRowHeights(false);
    liste_->setItemDelegate(new JournalDelegat(liste_));
    liste_->setFrameShape(QFrame::NoFrame);
    modell_ = new QStandardItemModel(this);
    liste_->setModel(modell_);
    l->addWidget(liste_);
    anzeigen();
}

// All four columns are required; one missing gives nothing.
std::optional<JournalAnsicht::Spalten> JournalAnsicht::spalten(const Tabelle& t) {
    auto d = Seitenleiste::spaltenIndex(t, "Date");
    auto k = Seitenleiste::spaltenIndex(t, "Category");
    auto s = Seitenleiste::spaltenIndex(t, "Level");
    auto n = Seitenleiste::spaltenIndex(t, "Note");
    if (!d || !k || !s || !n) return std::nullopt;
    return Spalten{*d, *k, *s, *n};
}

// Reads an optional sign followed by digits only. "+3" gives 3, while "3.5", " 3", a lone sign, an
// empty cell or a number beyond 64 bits gives nothing. The plus is removed because from_chars
// would reject it.
std::optional<std::int64_t> JournalAnsicht::stufeLesen(std::string_view z) {
    std::string_view ziffern = z;
    bool minus = false;
    if (!ziffern.empty() && (ziffern[0] == '+' || ziffern[0] == '-')) {
        minus = ziffern[0] == '-';
        ziffern.remove_prefix(1);
    }
    if (ziffern.empty()) return std::nullopt;
    for (char c : ziffern)
        if (c < '0' || c > '9') return std::nullopt;
    // Read with its sign, so that the smallest 64-bit number still fits.
    const std::string text = (minus ? "-" : "") + std::string(ziffern);
    std::int64_t wert = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return wert;
}

// Nothing means a column is missing; an empty list means that no row matched. Rows without a
// category are left out, and the search looks at every cell of a row, including columns the view
// does not show. The largest group comes first.
std::optional<std::vector<JournalAnsicht::Gruppe>> JournalAnsicht::gruppen(const Tabelle& t, const QString& suche) {
    const auto sp = spalten(t);
    if (!sp) return std::nullopt;
    const std::size_t laenge = std::max({sp->datum, sp->kategorie, sp->stufe, sp->notiz});
    const Suchfilter filter(suche);
    // Holds pointers to the rows of t, which stay valid because t is not changed during the call.
    std::map<std::string, std::vector<const Zeile*>> nachKategorie;
    for (const Zeile& z : t.zeilen) {
        if (z.size() <= laenge || z[sp->kategorie].empty()) continue;
        if (!filter.alles() && std::none_of(z.begin(), z.end(), [&](const std::string& c) { return filter.passt(std::string_view(c)); }))
            continue;
        nachKategorie[z[sp->kategorie]].push_back(&z);
    }
    std::vector<Gruppe> ergebnis;
    for (auto& [name, zeilen] : nachKategorie) {
        Gruppe g{name, {}};
        for (const Zeile* z : zeilen) g.eintraege.push_back({(*z)[sp->datum], stufeLesen((*z)[sp->stufe]), (*z)[sp->notiz]});
        // Newest first by the text's code points; std::string compares bytes, which for UTF-8 is the same order.
        std::stable_sort(g.eintraege.begin(), g.eintraege.end(), [](const Eintrag& a, const Eintrag& b) { return a.tag > b.tag; });
        ergebnis.push_back(std::move(g));
    }
    // The map already orders by name; a stable sort by size keeps that order within equal sizes.
    std::stable_sort(ergebnis.begin(), ergebnis.end(),
                     [](const Gruppe& a, const Gruppe& b) { return a.eintraege.size() > b.eintraege.size(); });
    return ergebnis;
}

// The count covers all entries, but the average only those with a readable level. Levels 4, 3 and
// one unreadable give 3 days and an average of 3.5, written with the locale's decimal sign.
// Without any level the average is left out.
QString JournalAnsicht::info(const Gruppe& g) {
    QString text = QString::number(g.eintraege.size()) + QStringLiteral(" Tage");
    // Summed wide, so that levels near the 64-bit limits do not overflow.
    __int128 summe = 0;
    std::int64_t anzahl = 0;
    for (const Eintrag& e : g.eintraege)
        if (e.stufe) {
            summe += *e.stufe;
            ++anzahl;
        }
    if (anzahl > 0) {
        const double schnitt = static_cast<double>(static_cast<long double>(summe) / static_cast<long double>(anzahl));
        text += QStringLiteral(" · Ø ") + QLocale().toString(schnitt, 'f', 1);
    }
    return text;
}

// Tries datumLesen first and datumErkennen only if that fails. A text neither can read is shown as
// it stands, so no entry loses its date cell.
QString JournalAnsicht::datumAnzeige(const std::string& tag) {
    std::optional<Tag> t = Werte::datumLesen(tag);
    if (!t) t = Werte::datumErkennen(tag);
    if (!t) return qt(tag);
    const QDate d = qDatum(*t);
    if (!d.isValid()) return qt(tag);
    return QLocale(QLocale::German, QLocale::Germany).toString(d, QStringLiteral("ddd, d. MMM yyyy"));
}

void JournalAnsicht::sucheSetzen(const QString& suche) {
    // An unchanged search leaves the list alone and saves the rebuild.
    if (suche == suche_) return;
    suche_ = suche;
    if (liste_) anzeigen();
}

void JournalAnsicht::anzeigen() {
    gruppen_ = gruppen(*tabelle_, suche_).value_or(std::vector<Gruppe>{});
    auto* m = static_cast<QStandardItemModel*>(modell_);
    // Removes the old items; all rows are built anew below.
    m->clear();
    // Each row named by its content: a reload keeps the row at the top of the list where it was.
    std::map<QString, int> gesehen;
    // Appends a running number so that rows with equal content still get different keys: the first
    // ends in 0, the next in 1. The counter starts afresh with each rebuild, so unchanged content
    // gets the same keys again. The "#" marks the header keys.
    auto schluessel = [&gesehen](const QString& s) { return s + QChar(0x1f) + QString::number(gesehen[s]++); };
    for (const Gruppe& g : gruppen_) {
        auto* kopf = new QStandardItem(qt(g.name));
        kopf->setData(schluessel(QStringLiteral("#") + qt(g.name)), Ansichtsstand::schluesselRolle);
        kopf->setData(true, kopfRolle);
        kopf->setData(info(g), infoRolle);
        kopf->setToolTip(tooltipText(qt(g.name)));
        m->appendRow(kopf);
        for (const Eintrag& e : g.eintraege) {
            auto* zeile = new QStandardItem(datumAnzeige(e.tag));
            zeile->setData(schluessel(qt(g.name) + QChar(0x1f) + qt(e.tag) + QChar(0x1f) + qt(e.notiz)),
                           Ansichtsstand::schluesselRolle);
            // Left unset when the level is unreadable; the delegate then draws no dots, whereas a
            // level of 0 draws five rings.
            if (e.stufe) zeile->setData(static_cast<qlonglong>(*e.stufe), stufeRolle);
            zeile->setData(qt(e.notiz), notizRolle);
            if (!e.notiz.empty()) zeile->setToolTip(tooltipText(qt(e.notiz)));
            m->appendRow(zeile);
        }
    }
    // The number counts the groups left after the search, so the title has to be set again on each
    // rebuild.
    Leiste::titelSetzen(this, QStringLiteral("Journal"), QString::number(gruppen_.size()) + QStringLiteral(" Kategorien"));
    Leiste::geaendert(this);
}
