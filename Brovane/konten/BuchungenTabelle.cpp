/*
 * Turns bookings into table rows and shows them with sorting, column choice, copying and deletion
 * of hand-entered rows. The model has two modes: finished rows from a search, or a shared account
 * with the indexes of its hits, whose texts are made only when a cell asks for them. Both setters
 * reset the model and compute sort keys, which the proxy compares by model row. Three numberings
 * meet here: proxy row, model row and, through treffer_, the index in the account. Selection,
 * menus and deletion therefore work with string ids, which do not depend on the sort order or on a
 * reset.
 */
#include "Brovane/konten/BuchungenTabelle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/konten/KontenAnzeige.h"
#include "Brovane/konten/KontoZeilen.h"
#include "core/basis/Werte.h"
#include "core/konten/Suche.h"

namespace {

// Makes a row for a search hit. The id joins file and booking number, such as "a.csv#12", so equal
// numbers in two accounts stay apart. A missing value date takes the booking date, and the amount
// is multiplied by the account's sign: 25 with sign -1 becomes -25. Balance and the hand-entered
// mark are not set here.
BuchungZeile zeileAus(const std::string& datei, const std::string& name, const Buchung& b, const Dezimal& vorzeichen) {
    BuchungZeile z;
    z.id = datei + "#" + std::to_string(b.id);
    z.konto = name;
    z.datum = b.datum;
    z.wertstellung = b.wertstellung ? b.wertstellung : b.datum;
    z.art = b.art();
    z.beschreibung = b.beschreibung();
    z.gegenpartei = b.gegenpartei();
    z.referenz = b.referenz();
    z.betrag = b.betrag * vorzeichen;
    z.position = b.id;
    return z;
}

// No date gives the smallest possible key, so such rows come before every dated one in an
// ascending sort.
std::int64_t tagSchluessel(const std::optional<Tag>& t) {
    return t ? t->tageszahl() : std::numeric_limits<std::int64_t>::min();
}

// Needs nothing but operator< and gives -1, 0 or 1: 3 against 5 gives -1, and 0 means that neither
// is smaller.
template <typename T>
int dreiwege(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A day that is none shows as the distant past, where it also sorts.
QString tagText(const std::optional<Tag>& t) { return KontenAnzeige::datum(t ? t : std::optional<Tag>(Tag{1, 1, 1})); }

}  // namespace

// --- rows ------------------------------------------------------------------------

std::vector<BuchungZeile> BuchungZeilen::ausKonto(const Konto& konto, std::string_view suche) {
    const KontoZeilen k(konto);
    // The query is prepared once and tested against the bookings themselves; a full row is made
    // only for a hit.
    const Suche::Anfrage anfrage(suche);
    std::vector<BuchungZeile> r;
    for (std::size_t i = 0; i < k.anzahl(); ++i)
        if (anfrage.passt(k.buchung(i))) r.push_back(k.zeile(i));
    return r;
}

std::vector<BuchungZeile> BuchungZeilen::ausSuche(const std::vector<Konto>& konten, std::string_view suche) {
    // A hit carries only its account's file name, so the signs are collected beforehand instead of
    // going through the accounts for every hit.
    std::unordered_map<std::string, Dezimal> vorzeichen;
    for (const Konto& k : konten) vorzeichen.emplace(k.dateiname, k.vorzeichen());
    std::vector<BuchungZeile> r;
    for (const Treffer& t : Suche::suchen(konten, suche)) {
        // An account that is not in the table counts with sign 1, which leaves the stored amount
        // as it is.
        auto it = vorzeichen.find(t.konto);
        r.push_back(zeileAus(t.konto, t.kontoName, t.buchung, it == vorzeichen.end() ? Dezimal(1) : it->second));
    }
    return r;
}

// Gives one line per row with date, description, counterparty and amount separated by tabs, which
// spreadsheets split into cells. The columns do not depend on which ones are shown. The lines
// follow the order of zeilen, since the id set is only a filter; no match gives an empty text.
QString BuchungZeilen::kopierText(const std::vector<BuchungZeile>& zeilen, const std::set<std::string>& ids) {
    QStringList zeilenTexte;
    for (const BuchungZeile& z : zeilen) {
        if (!ids.count(z.id)) continue;
        // Pasted into other programs: the amount as the account files write it.
        zeilenTexte << tagText(z.datum) + '\t' + qt(z.beschreibung) + '\t' + qt(z.gegenpartei) + '\t' +
                           qt(Werte::euroText(z.betrag));
    }
    return zeilenTexte.join('\n');
}

// --- model -----------------------------------------------------------------------

void BuchungenModell::zeilenSetzen(std::vector<BuchungZeile> zeilen, bool mitLoeschen) {
    // Everything up to endResetModel must stay inside this bracket: the views drop their indexes
    // and selection at the reset and must not see half-changed data.
    beginResetModel();
    // A null konto_ marks the mode with finished rows; id, text, manuell and the other accessors
    // choose their source by it.
    konto_.reset();
    treffer_.clear();
    zeilen_ = std::move(zeilen);
    zeilenGemacht_ = true;
    anzahl_ = zeilen_.size();
    mitLoeschen_ = mitLoeschen;
    // Comes after all fields, because it reads konto_, treffer_, zeilen_ and anzahl_, and before
    // endResetModel, because the proxy compares by these keys as soon as it sorts the new rows.
    schluesselMachen();
    endResetModel();
}

void BuchungenModell::kontoSetzen(std::shared_ptr<const KontoZeilen> konto, std::vector<std::int32_t> treffer,
                                  bool mitLoeschen) {
    beginResetModel();
    konto_ = std::move(konto);
    treffer_ = std::move(treffer);
    // In this mode the rows stay empty until zeilen() asks for them, so code that needs a single
    // row must go through konto_ and treffer_.
    zeilen_.clear();
    zeilenGemacht_ = false;
    anzahl_ = treffer_.size();
    mitLoeschen_ = mitLoeschen;
    schluesselMachen();
    endResetModel();
}

// Builds the whole row list at the first request after kontoSetzen and keeps it, so this const
// call changes cached state. The reference holds until the next setter replaces the contents.
const std::vector<BuchungZeile>& BuchungenModell::zeilen() const {
    if (!zeilenGemacht_) {
        zeilen_.reserve(treffer_.size());
        for (std::int32_t i : treffer_) zeilen_.push_back(konto_->zeile(static_cast<std::size_t>(i)));
        zeilenGemacht_ = true;
    }
    return zeilen_;
}

std::vector<BuchungZeile> BuchungenModell::zeilenMit(const std::set<std::string>& ids) const {
    std::vector<BuchungZeile> r;
    if (ids.empty()) return r;
    // For an account only the ids are compared and just the matching rows are made, without
    // filling the whole list as zeilen() would. Both ways give the rows in model order, not in the
    // order shown.
    if (!konto_) {
        for (const BuchungZeile& z : zeilen_)
            if (ids.count(z.id)) r.push_back(z);
        return r;
    }
    for (std::size_t i = 0; i < treffer_.size(); ++i)
        if (ids.count(id(static_cast<int>(i)))) r.push_back(konto_->zeile(static_cast<std::size_t>(treffer_[i])));
    return r;
}

// Takes a model row and does not check it, so callers map proxy rows first and stay below anzahl_.
// With treffer_ = {4, 9}, row 1 stands for the account's index 9.
std::string BuchungenModell::id(int zeile) const {
    if (konto_) return konto_->id(static_cast<std::size_t>(treffer_[static_cast<std::size_t>(zeile)]));
    return zeilen_[static_cast<std::size_t>(zeile)].id;
}

bool BuchungenModell::manuell(int zeile) const {
    if (konto_) return konto_->manuell(static_cast<std::size_t>(treffer_[static_cast<std::size_t>(zeile)]));
    return zeilen_[static_cast<std::size_t>(zeile)].manuell;
}

bool BuchungenModell::negativ(int zeile) const {
    if (konto_) return konto_->betrag(static_cast<std::size_t>(treffer_[static_cast<std::size_t>(zeile)])).istNegativ();
    return zeilen_[static_cast<std::size_t>(zeile)].betrag.istNegativ();
}

// Any column other than the first three named here gives the type, so only the four text columns
// may be asked for; vergleichen keeps to that.
std::string_view BuchungenModell::text(int spalte, int zeile) const {
    if (konto_) {
        const std::size_t i = static_cast<std::size_t>(treffer_[static_cast<std::size_t>(zeile)]);
        const Buchung& b = konto_->buchung(i);
        switch (spalte) {
            case konto: return konto_->name();
            case beschreibung: return b.beschreibung();
            case gegenpartei: return b.gegenpartei();
            default: return b.art();
        }
    }
    const BuchungZeile& z = zeilen_[static_cast<std::size_t>(zeile)];
    switch (spalte) {
        case konto: return z.konto;
        case beschreibung: return z.beschreibung;
        case gegenpartei: return z.gegenpartei;
        default: return z.art;
    }
}

// Computes integer keys for both dates and the amount once per reset, so that a comparison during
// sorting need not fetch bookings or compare decimals. It also throws away the cached cell texts,
// which belong to the previous rows.
void BuchungenModell::schluesselMachen() {
    // At least one slot even without rows, because texte() takes the row modulo this size.
    texte_.assign(std::min(cacheGroesse, std::max<std::size_t>(anzahl_, 1)), Texte{});
    const std::size_t n = anzahl_;
    datumSchluessel_.resize(n);
    wertSchluessel_.resize(n);
    betragSchluessel_.resize(n);
    // The stored amount; an account with reversed signs turns every key around.
    auto gespeichert = [this](std::size_t i) -> const Dezimal& {
        return konto_ ? konto_->buchung(static_cast<std::size_t>(treffer_[i])).betrag : zeilen_[i].betrag;
    };
    // Finished rows already carry their sign from zeileAus, so only the account mode has to turn
    // the keys.
    const bool umgekehrt = konto_ && konto_->vorzeichenUmgekehrt();
    int skala = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (konto_) {
            const Buchung& b = konto_->buchung(static_cast<std::size_t>(treffer_[i]));
            datumSchluessel_[i] = tagSchluessel(b.datum);
            // The same fallback as in the finished rows, so both modes sort a booking without a
            // value date by its booking date.
            wertSchluessel_[i] = tagSchluessel(b.wertstellung ? b.wertstellung : b.datum);
        } else {
            datumSchluessel_[i] = tagSchluessel(zeilen_[i].datum);
            wertSchluessel_[i] = tagSchluessel(zeilen_[i].wertstellung);
        }
        // All amounts must share one scale before their mantissas can be compared as integers; the
        // largest number of places sets it.
        skala = std::max(skala, gespeichert(i).skala());
    }
    // Up to 18 places and 19 digits the scaled mantissa stays far inside 128 bits.
    constexpr __int128 grenze = static_cast<__int128>(10'000'000'000'000'000'000ULL);
    // 18 places is the limit for the product: a mantissa below 10^19 times at most 10^18 stays
    // below 10^37, while a signed 128-bit number reaches about 1.7 * 10^38.
    bool ganz = skala <= 18;
    for (std::size_t i = 0; i < n && ganz; ++i) {
        const Dezimal& d = gespeichert(i);
        __int128 m = d.mantisse();
        // Checked before any multiplication. A single amount out of range gives up the integer
        // keys for all rows, since keys and decimals cannot be mixed in one sort.
        if (m >= grenze || m <= -grenze) {
            ganz = false;
            break;
        }
        // Brings the mantissa to the common scale. With 12.5 and 3.75 the scale is 2, so 125
        // becomes 1250 while 375 stays, and 1250 > 375 orders them correctly.
        for (int p = d.skala(); p < skala; ++p) m *= 10;
        betragSchluessel_[i] = umgekehrt ? -m : m;
    }
    // An empty list tells vergleichen to compare the decimals themselves; keys filled in before
    // the loop stopped must not remain.
    if (!ganz) betragSchluessel_.clear();
}

// A cache with one slot per remainder: with 100 slots, rows 7 and 107 share slot 7 and replace
// each other. Neighbouring rows, as a view paints them, get different slots as long as there are
// enough. The reference is good only until another row takes the slot, so data() copies the
// strings out.
const BuchungenModell::Texte& BuchungenModell::texte(int zeile) const {
    Texte& t = texte_[static_cast<std::size_t>(zeile) % texte_.size()];
    if (t.zeile == zeile) return t;
    // Declared outside the condition because z refers to it for the rest of the function.
    BuchungZeile gemacht;
    if (konto_) gemacht = konto_->zeile(static_cast<std::size_t>(treffer_[static_cast<std::size_t>(zeile)]));
    const BuchungZeile& z = konto_ ? gemacht : zeilen_[static_cast<std::size_t>(zeile)];
    t.zeile = zeile;
    t.datum = tagText(z.datum);
    t.wertstellung = tagText(z.wertstellung);
    t.betrag = KontenAnzeige::euro(z.betrag);
    t.saldo = z.saldo ? KontenAnzeige::euro(*z.saldo) : QString();
    t.konto = qt(z.konto);
    t.beschreibung = qt(z.beschreibung);
    t.gegenpartei = qt(z.gegenpartei);
    t.art = qt(z.art);
    // The reference text appears only here, as a second line under the description.
    t.hilfe = tooltipText(z.referenz.empty() ? t.beschreibung : t.beschreibung + '\n' + qt(z.referenz));
    return t;
}

QModelIndex BuchungenModell::index(int zeile, int spalte, const QModelIndex& p) const {
    // Sorting asks for two indexes per comparison; the bounds are checked here without the
    // virtual row and column counts.
    if (p.isValid() || zeile < 0 || spalte < 0 || zeile >= static_cast<int>(anzahl_) || spalte >= spaltenAnzahl) return {};
    return createIndex(zeile, spalte);
}

// A valid parent has no children, which makes this a flat table and not a tree.
int BuchungenModell::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(anzahl_); }
int BuchungenModell::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : spaltenAnzahl; }

QVariant BuchungenModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid() || i.row() >= static_cast<int>(anzahl_)) return {};
    const int s = i.column();
    switch (rolle) {
        case Qt::DisplayRole: {
            if (s == loeschen) return {};
            const Texte& t = texte(i.row());
            switch (s) {
                case datum: return t.datum;
                case konto: return t.konto;
                case beschreibung: return t.beschreibung;
                case gegenpartei: return t.gegenpartei;
                case art: return t.art;
                case wertstellung: return t.wertstellung;
                case betrag: return t.betrag;
                case saldo: return t.saldo;
                default: return {};
            }
        }
        case Qt::DecorationRole: {
            // Built at the first request for a decoration and then shared by all tables, instead
            // of being drawn anew for each cell. Icons need a running GUI application, so they
            // cannot be made at namespace level.
            static const QIcon hand = KontenAnzeige::getoent("hand.point.up.left.fill", KontenAnzeige::orange());
            static const QIcon minus = KontenAnzeige::minusKreis(true, KontenAnzeige::rot());
            if (s == datum && manuell(i.row())) return hand;
            if (s == loeschen && mitLoeschen_ && manuell(i.row())) return minus;
            return {};
        }
        case Qt::ToolTipRole:
            if (s == datum && manuell(i.row())) return QStringLiteral("Von Hand eingetragen");
            if (s == beschreibung) return texte(i.row()).hilfe;
            if (s == loeschen && mitLoeschen_ && manuell(i.row())) return QStringLiteral("Diese von Hand eingetragene Zeile löschen");
            return {};
        case Qt::AccessibleTextRole:
            if (s == loeschen && mitLoeschen_ && manuell(i.row())) return QStringLiteral("Zeile löschen");
            return {};
        case Qt::ForegroundRole:
            // Only amounts that are not negative get a colour of their own; the empty value leaves
            // the view's normal text colour.
            if (s == betrag) return negativ(i.row()) ? QVariant() : QVariant(KontenAnzeige::gruen());
            if (s == gegenpartei || s == art || s == wertstellung || s == saldo) return QColor(110, 110, 110);
            if (s == loeschen) return KontenAnzeige::rot();
            return {};
        case Qt::BackgroundRole:
            if ((s == datum || s == beschreibung) && manuell(i.row())) return KontenAnzeige::gelb(0.28);
            return {};
        case Qt::TextAlignmentRole:
            if (s == betrag || s == saldo) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            if (s == loeschen) return QVariant(Qt::AlignCenter);
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        // The proxy passes this role through, so click and menu handlers get the id from a proxy
        // index without mapping it first.
        case idRolle: return qt(id(i.row()));
        default: return {};
    }
}

QVariant BuchungenModell::headerData(int section, Qt::Orientation o, int rolle) const {
    if (o != Qt::Horizontal || rolle != Qt::DisplayRole) return {};
    switch (section) {
        case datum: return QStringLiteral("Datum");
        case konto: return QStringLiteral("Konto");
        case beschreibung: return QStringLiteral("Beschreibung");
        case gegenpartei: return QStringLiteral("Gegenpartei");
        case art: return QStringLiteral("Art");
        case wertstellung: return QStringLiteral("Wertstellung");
        case betrag: return QStringLiteral("Betrag");
        case saldo: return QStringLiteral("Saldo");
        default: return QString();
    }
}

// Compares two model rows and gives a negative number, 0 or a positive number. Columns without an
// order of their own give 0, which leaves the decision to the tie rule in lessThan.
int BuchungenModell::vergleichen(int spalte, int a, int b) const {
    const auto x = static_cast<std::size_t>(a);
    const auto y = static_cast<std::size_t>(b);
    switch (spalte) {
        case datum: return dreiwege(datumSchluessel_[x], datumSchluessel_[y]);
        case wertstellung: return dreiwege(wertSchluessel_[x], wertSchluessel_[y]);
        case betrag:
            // Keys exist for all rows or for none, so one look at the list is enough; without them
            // the exact decimals are compared, which has no size limit but costs more.
            if (!betragSchluessel_.empty()) return dreiwege(betragSchluessel_[x], betragSchluessel_[y]);
            if (konto_)
                return dreiwege(konto_->betrag(static_cast<std::size_t>(treffer_[x])),
                                konto_->betrag(static_cast<std::size_t>(treffer_[y])));
            return dreiwege(zeilen_[x].betrag, zeilen_[y].betrag);
        // UTF-8 compared byte by byte is code point order.
        case konto:
        case beschreibung:
        case gegenpartei:
        case art: return text(spalte, a).compare(text(spalte, b));
        default: return 0;
    }
}

// The search has already picked the rows before they reach the model, so the proxy has nothing to
// filter and skips the default pattern test.
bool BuchungenSortierung::filterAcceptsRow(int, const QModelIndex&) const { return true; }

// The proxy hands over indexes of the source model, so their rows can go straight to vergleichen.
// The cast relies on the table setting a BuchungenModell as the source.
bool BuchungenSortierung::lessThan(const QModelIndex& links, const QModelIndex& rechts) const {
    const auto* m = static_cast<const BuchungenModell*>(sourceModel());
    const int c = m->vergleichen(sortColumn(), links.row(), rechts.row());
    // Only a real difference decides here. For equal rows 3 and 8 a descending sort asks
    // lessThan(8, 3); the rule below answers true because 8 > 3, and row 3 stays ahead of row 8.
    if (c != 0) return c < 0;
    // Equal keys: the model's order in both directions (a descending sort asks with swapped sides).
    return sortOrder() == Qt::AscendingOrder ? links.row() < rechts.row() : links.row() > rechts.row();
}

// --- table -----------------------------------------------------------------------

BuchungenTabelle::BuchungenTabelle(QWidget* eltern) : QWidget(eltern) {
    setObjectName("BuchungenTabelle");
    modell_ = new BuchungenModell(this);
    sortierung_ = new BuchungenSortierung(this);
    sortierung_->setSourceModel(modell_);
    // The rows change only through a reset, after which the proxy maps and sorts them anew;
    // sorting again on single changes is not needed.
    sortierung_->setDynamicSortFilter(false);
    ansicht_ = new QTableView(this);
    ansicht_->setModel(sortierung_);
    ansicht_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ansicht_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ansicht_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ansicht_->setWordWrap(false);
    ansicht_->setAlternatingRowColors(false);
    ansicht_->setShowGrid(false);
    ansicht_->verticalHeader()->hide();
    // One fixed height for every row, taken from the font, so the header does not have to measure
    // contents.
    ansicht_->verticalHeader()->setDefaultSectionSize(ansicht_->fontMetrics().height() + 8);
    ansicht_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ansicht_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* kopf = ansicht_->horizontalHeader();
    kopf->setSectionsMovable(true);
    kopf->setHighlightSections(false);
    kopf->setMinimumSectionSize(28);
    // Indexed by column number. The loop runs to spaltenAnzahl, so a new column needs its width
    // here at the right place, or the loop reads past the array.
    const int breiten[] = {100, 140, 320, 150, 100, 84, 100, 100, 28};
    for (int s = 0; s < BuchungenModell::spaltenAnzahl; ++s) ansicht_->setColumnWidth(s, breiten[s]);
    // The description takes whatever width the other columns leave.
    kopf->setSectionResizeMode(BuchungenModell::beschreibung, QHeaderView::Stretch);
    kopf->setSectionResizeMode(BuchungenModell::loeschen, QHeaderView::Fixed);
    ansicht_->setColumnHidden(BuchungenModell::art, true);
    ansicht_->setColumnHidden(BuchungenModell::wertstellung, true);
    // Sorting by hand: "Saldo" and the delete column do not sort, a click there keeps the order.
    kopf->setSectionsClickable(true);
    kopf->setSortIndicatorShown(true);
    // The arrow in the header and the order in the proxy are separate states, as the view's own
    // sorting is not switched on; each change has to set both.
    kopf->setSortIndicator(BuchungenModell::datum, Qt::DescendingOrder);
    sortierung_->sort(BuchungenModell::datum, Qt::DescendingOrder);
    connect(kopf, &QHeaderView::sectionClicked, this, [this, kopf](int spalte) {
        if (spalte == BuchungenModell::saldo || spalte == BuchungenModell::loeschen) {
            // The header has already moved its arrow to the clicked section by now, so it is put
            // back to the column and direction the proxy really uses.
            kopf->setSortIndicator(sortierung_->sortColumn(), sortierung_->sortOrder());
            return;
        }
        // Reads the proxy and not the header, whose arrow has already changed. Only a second click
        // on an ascending column turns it around: from the initial descending date, a click on the
        // date gives ascending and the next one descending, while any other column starts
        // ascending.
        const Qt::SortOrder richtung = spalte == sortierung_->sortColumn() && sortierung_->sortOrder() == Qt::AscendingOrder
                                           ? Qt::DescendingOrder
                                           : Qt::AscendingOrder;
        sortierung_->sort(spalte, richtung);
        kopf->setSortIndicator(spalte, richtung);
    });

    // The header's menu shows and hides columns.
    kopf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(kopf, &QWidget::customContextMenuRequested, this, [this, kopf](const QPoint& p) {
        // Built anew for each request, so the check marks match the columns as they are now; the
        // attribute deletes it on closing.
        auto* m = new QMenu(this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        // Stops before the delete column, which only the presence of a delete function shows or
        // hides.
        for (int s = 0; s < BuchungenModell::loeschen; ++s) {
            QAction* a = m->addAction(modell_->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString());
            a->setCheckable(true);
            a->setChecked(!ansicht_->isColumnHidden(s));
            // Connected after setChecked, so setting the initial mark does not already trigger the
            // slot.
            connect(a, &QAction::toggled, this, [this, s](bool an) { ansicht_->setColumnHidden(s, !an); });
        }
        m->popup(kopf->mapToGlobal(p));
    });

    auto* kopieren = new QAction(QStringLiteral("Kopieren"), ansicht_);
    kopieren->setShortcut(QKeySequence::Copy);
    // Copy reacts only while the table view itself has the focus, so text fields elsewhere in the
    // window keep their own copy shortcut.
    kopieren->setShortcutContext(Qt::WidgetShortcut);
    connect(kopieren, &QAction::triggered, this, [this] { this->kopieren(auswahl()); });
    ansicht_->addAction(kopieren);

    connect(ansicht_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = ansicht_->indexAt(p);
        // A click below the last row hits no cell and opens no menu.
        if (!i.isValid()) return;
        QMenu* m = kontextMenue(betroffen(utf8(i.data(BuchungenModell::idRolle).toString())), this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(ansicht_->viewport()->mapToGlobal(p));
    });
    connect(ansicht_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // A click in this column counts on every row; loeschenAnfragen lets only hand-entered ones
        // through.
        if (i.column() == BuchungenModell::loeschen) loeschenAnfragen(utf8(i.data(BuchungenModell::idRolle).toString()));
    });

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(ansicht_);
}

void BuchungenTabelle::setzen(std::vector<BuchungZeile> zeilen, bool mitKonto, bool mitSaldo, Loeschen loeschen) {
    // Read before the model is reset, which clears the selection; the ids then find the same
    // bookings among the new rows.
    const std::set<std::string> vorher = auswahl();
    // Stored before spaltenUndAuswahl runs, which derives the visibility of the delete column from
    // it.
    loeschen_ = std::move(loeschen);
    modell_->zeilenSetzen(std::move(zeilen), static_cast<bool>(loeschen_));
    spaltenUndAuswahl(vorher, mitKonto, mitSaldo);
}

void BuchungenTabelle::setzen(std::shared_ptr<const KontoZeilen> konto, std::vector<std::int32_t> treffer, bool mitSaldo,
                              Loeschen loeschen) {
    const std::set<std::string> vorher = auswahl();
    loeschen_ = std::move(loeschen);
    // Both arguments belong together: each number in treffer is an index into this very account,
    // and the model does not check it.
    modell_->kontoSetzen(std::move(konto), std::move(treffer), static_cast<bool>(loeschen_));
    spaltenUndAuswahl(vorher, false, mitSaldo);
}

void BuchungenTabelle::spaltenUndAuswahl(const std::set<std::string>& vorher, bool mitKonto, bool mitSaldo) {
    const bool mitLoeschen = static_cast<bool>(loeschen_);
    // The sort order stays without sorting again: the proxy sorts the new rows when it maps them.
    if (mitKonto_ != mitKonto) ansicht_->setColumnHidden(BuchungenModell::konto, !mitKonto);
    // A column is touched only when the wish differs from the last call. What the user shows or
    // hides through the header menu therefore survives a reload of the same kind of content.
    if (mitSaldo_ != mitSaldo) ansicht_->setColumnHidden(BuchungenModell::saldo, !mitSaldo);
    if (mitLoeschen_ != mitLoeschen) ansicht_->setColumnHidden(BuchungenModell::loeschen, !mitLoeschen);
    // Over all accounts the account's name is read whole (within a limit), as far as the rows shown go.
    if (mitKonto) {
        ansicht_->resizeColumnToContents(BuchungenModell::konto);
        // Keeps the measured width between 100 and 260 pixels: 60 becomes 100 and 320 becomes 260.
        ansicht_->setColumnWidth(BuchungenModell::konto, std::clamp(ansicht_->columnWidth(BuchungenModell::konto), 100, 260));
    }
    mitKonto_ = mitKonto;
    mitSaldo_ = mitSaldo;
    mitLoeschen_ = mitLoeschen;
    // Ids that are no longer among the rows simply drop out. With nothing selected before, the
    // pass over all rows is saved.
    if (!vorher.empty()) auswahlSetzen(vorher);
}

// Gives the ids in the order the user sees, going from each proxy row back to its model row.
std::vector<std::string> BuchungenTabelle::angezeigt() const {
    std::vector<std::string> r;
    for (int i = 0; i < sortierung_->rowCount(); ++i)
        r.push_back(modell_->id(sortierung_->mapToSource(sortierung_->index(i, 0)).row()));
    return r;
}

std::set<std::string> BuchungenTabelle::auswahl() const {
    std::set<std::string> r;
    // The selection model speaks in proxy rows, so each one is mapped before the model is asked
    // for its id.
    for (const QModelIndex& i : ansicht_->selectionModel()->selectedRows())
        r.insert(modell_->id(sortierung_->mapToSource(i).row()));
    return r;
}

void BuchungenTabelle::auswahlSetzen(const std::set<std::string>& ids) {
    // All ranges are collected first and applied in one step, so the selection changes once and
    // not row by row. They are proxy indexes, as the view needs. An empty id set clears the
    // selection.
    QItemSelection s;
    for (int i = 0; i < sortierung_->rowCount(); ++i) {
        const QModelIndex x = sortierung_->index(i, 0);
        if (ids.count(modell_->id(sortierung_->mapToSource(x).row())))
            s.select(x, sortierung_->index(i, BuchungenModell::spaltenAnzahl - 1));
    }
    ansicht_->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A menu opened on a selected row acts on the whole selection, one opened elsewhere only on that
// row: with a and b selected, b gives both and c gives c alone.
std::set<std::string> BuchungenTabelle::betroffen(const std::string& id) const {
    std::set<std::string> a = auswahl();
    if (a.count(id)) return a;
    return {id};
}

// Returns a copy, so the row stays usable after the model is reset; nothing when the id is not
// among the current rows.
std::optional<BuchungZeile> BuchungenTabelle::finden(const std::string& id) const {
    const std::vector<BuchungZeile> r = modell_->zeilenMit({id});
    if (r.empty()) return std::nullopt;
    return r.front();
}

QMenu* BuchungenTabelle::kontextMenue(const std::set<std::string>& ids, QWidget* eltern) {
    auto* m = new QMenu(eltern);
    m->addAction(QStringLiteral("Kopieren"), this, [this, ids] { kopieren(ids); });
    // Deleting is offered only for exactly one hand-entered row, and only when the owner supplied
    // a delete function.
    if (loeschen_ && ids.size() == 1) {
        const std::optional<BuchungZeile> z = finden(*ids.begin());
        if (z && z->manuell) {
            m->addSeparator();
            // The action keeps the id and not the row, because a load can replace the rows while
            // the menu is open; loeschenAnfragen looks the id up again.
            const std::string id = z->id;
            m->addAction(KontenAnzeige::minusKreis(false, KontenAnzeige::rot()), QStringLiteral("Eigene Zeile löschen"), this,
                         [this, id] { loeschenAnfragen(id); });
        }
    }
    return m;
}

void BuchungenTabelle::kopieren(const std::set<std::string>& ids) const {
    // Without this an empty selection would replace the clipboard's contents with an empty text.
    if (ids.empty()) return;
    QApplication::clipboard()->setText(BuchungZeilen::kopierText(modell_->zeilenMit(ids), ids));
}

// Both the click in the delete column and the menu action end here. The row is looked up and its
// mark checked at this moment, so an id that has gone or belongs to an imported booking does
// nothing.
void BuchungenTabelle::loeschenAnfragen(const std::string& id) {
    if (!loeschen_) return;
    const std::optional<BuchungZeile> z = finden(id);
    if (z && z->manuell) loeschen_(*z);
}

// Follows the same rules as a click on the header: the two columns without an order are refused,
// and proxy and arrow change together.
void BuchungenTabelle::sortieren(int spalte, Qt::SortOrder richtung) {
    if (spalte == BuchungenModell::saldo || spalte == BuchungenModell::loeschen) return;
    sortierung_->sort(spalte, richtung);
    ansicht_->horizontalHeader()->setSortIndicator(spalte, richtung);
}
