/*
 * Shows the accounts as a two-level tree, open and closed ones in separate sections, and reports a
 * clicked account by its file name. `aktualisieren` copies the figures from the application model
 * into plain rows, the tree model hands them out, and the proxy orders them for the view. The tree
 * model keeps the level in the index id: a section carries a fixed mark, an account row its
 * section number. A reset of the rows drops the view's expansion and spans, so `aktualisieren`
 * sets both again after it.
 */
#include "Brovane/konten/KontenListe.h"

#include <QHeaderView>
#include <QLocale>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <limits>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"

namespace {

// A section row carries this in its internal id; a row of section s carries s.
constexpr quintptr abschnittKennung = 99;

template <typename T>
int dreiwege(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An account without a latest date gets the smallest key: it comes first in ascending order and
// last in descending order.
std::int64_t tagSchluessel(const std::optional<Tag>& t) {
    return t ? t->tageszahl() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

void KontenListenModell::zeilenSetzen(std::vector<KontoZeile> offen, std::vector<KontoZeile> geschlossen) {
    // Both lists change within one reset, because the number of sections depends on whether the
    // closed list is empty. Indexes taken before it are invalid afterwards.
    beginResetModel();
    abschnitte_[0] = std::move(offen);
    abschnitte_[1] = std::move(geschlossen);
    endResetModel();
}

QModelIndex KontenListenModell::index(int zeile, int spalte, const QModelIndex& p) const {
    if (spalte < 0 || spalte >= spaltenAnzahl || zeile < 0) return {};
    if (!p.isValid()) return zeile < abschnittAnzahl() ? createIndex(zeile, spalte, abschnittKennung) : QModelIndex();
    if (p.internalId() != abschnittKennung) return {};
    const int a = p.row();
    if (zeile >= static_cast<int>(abschnitte_[a].size())) return {};
    // The third closed account gets row 2 and id 1; `parent` turns that id back into the section
    // in row 1.
    return createIndex(zeile, spalte, static_cast<quintptr>(a));
}

QModelIndex KontenListenModell::parent(const QModelIndex& i) const {
    if (!i.isValid() || i.internalId() == abschnittKennung) return {};
    // Parents are in column 0, as Qt expects; this matches `rowCount`, which reports children for
    // column 0 only.
    return createIndex(static_cast<int>(i.internalId()), 0, abschnittKennung);
}

int KontenListenModell::rowCount(const QModelIndex& p) const {
    if (!p.isValid()) return abschnittAnzahl();
    if (p.internalId() != abschnittKennung || p.column() != 0) return 0;
    return static_cast<int>(abschnitte_[p.row()].size());
}

int KontenListenModell::columnCount(const QModelIndex&) const { return spaltenAnzahl; }

Qt::ItemFlags KontenListenModell::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::NoItemFlags;
    if (i.internalId() == abschnittKennung) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant KontenListenModell::data(const QModelIndex& i, int rolle) const {
    if (!i.isValid()) return {};
    if (i.internalId() == abschnittKennung) {
        if (rolle == Qt::DisplayRole && i.column() == 0)
            return i.row() == 0 ? QStringLiteral("Offen") : QStringLiteral("Geschlossen");
        if (rolle == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    const KontoZeile& z = abschnitte_[i.internalId()][static_cast<std::size_t>(i.row())];
    const QColor grau(110, 110, 110);
    switch (rolle) {
        case Qt::DisplayRole:
            switch (i.column()) {
                case konto: return qt(z.name);
                case saldo: return KontenAnzeige::euro(z.saldo);
                case letzte: return z.letzte ? KontenAnzeige::datum(z.letzte) : QStringLiteral("–");
                case anzahl: return QLocale().toString(static_cast<qlonglong>(z.anzahl));
                default: return {};
            }
        case Qt::ForegroundRole:
            // The order of the checks matters: closed rows turn grey before the sign is looked at,
            // so a negative balance is red only for an open account.
            if (z.geschlossen || i.column() == letzte || i.column() == anzahl) return grau;
            if (i.column() == saldo && z.saldo.istNegativ()) return KontenAnzeige::rot();
            return {};
        case Qt::TextAlignmentRole:
            if (i.column() == saldo || i.column() == anzahl) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            if (i.column() == konto) return tooltipText(qt(z.id));
            return {};
        // Answered in every column, so a click on any cell of the row finds the account. Sections
        // return nothing for this role, and the click handler takes the empty text as "no
        // account".
        case idRolle: return qt(z.id);
        default: return {};
    }
}

QVariant KontenListenModell::headerData(int section, Qt::Orientation o, int rolle) const {
    if (o != Qt::Horizontal || rolle != Qt::DisplayRole) return {};
    switch (section) {
        case konto: return QStringLiteral("Konto");
        case saldo: return QStringLiteral("Saldo");
        case letzte: return QStringLiteral("Letzte Buchung");
        case anzahl: return QStringLiteral("Buchungen");
        default: return {};
    }
}

// Compares the stored values and not the displayed text: as text, "1.234,50 €" would come before
// "99,00 €". Names are compared byte by byte, so "Z" stands before "a".
int KontenListenModell::vergleichen(int spalte, int abschnitt, int a, int b) const {
    const KontoZeile& x = abschnitte_[abschnitt][static_cast<std::size_t>(a)];
    const KontoZeile& y = abschnitte_[abschnitt][static_cast<std::size_t>(b)];
    switch (spalte) {
        case konto: return x.name.compare(y.name);
        case saldo: return dreiwege(x.saldo, y.saldo);
        case letzte: return dreiwege(tagSchluessel(x.letzte), tagSchluessel(y.letzte));
        case anzahl: return dreiwege(x.anzahl, y.anzahl);
        default: return 0;
    }
}

// For descending order the proxy calls this with the two sides swapped, so sections and ties must
// answer the other way round to stay in place. For rows 0 and 1 it then asks whether 1 is less
// than 0; `links.row() > rechts.row()` says yes, and row 0 stays first.
bool KontenListenSortierung::lessThan(const QModelIndex& links, const QModelIndex& rechts) const {
    const bool aufsteigend = sortOrder() == Qt::AscendingOrder;
    // Sections keep their places; rows with equal keys keep the model's order.
    if (links.internalId() == abschnittKennung)
        return aufsteigend ? links.row() < rechts.row() : links.row() > rechts.row();
    const auto* m = static_cast<const KontenListenModell*>(sourceModel());
    // The proxy compares only rows under the same parent, so the left section number holds for
    // both. The indexes belong to the source model, so their rows fit its lists directly.
    const int c = m->vergleichen(sortColumn(), static_cast<int>(links.internalId()), links.row(), rechts.row());
    if (c != 0) return c < 0;
    return aufsteigend ? links.row() < rechts.row() : links.row() > rechts.row();
}

KontenListe::KontenListe(AppModell& modell, std::function<void(const std::string&)> auswahl, QWidget* eltern)
    : QWidget(eltern), modell_(modell), auswahl_(std::move(auswahl)) {
    setObjectName("KontenListe");
    zeilen_ = new KontenListenModell(this);
    sortierung_ = new KontenListenSortierung(this);
    sortierung_->setSourceModel(zeilen_);
    ansicht_ = new QTreeView(this);
    ansicht_->setModel(sortierung_);
    ansicht_->setRootIsDecorated(false);
    // Together with the missing root decoration this keeps the user from collapsing a section; the
    // rows are opened by `expandAll` alone.
    ansicht_->setItemsExpandable(false);
    ansicht_->setSelectionMode(QAbstractItemView::SingleSelection);
    ansicht_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ansicht_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ansicht_->setUniformRowHeights(true);
    ansicht_->setSortingEnabled(true);
    QHeaderView* kopf = ansicht_->header();
    kopf->setStretchLastSection(false);
    kopf->setSectionResizeMode(KontenListenModell::konto, QHeaderView::Stretch);
    ansicht_->setColumnWidth(KontenListenModell::saldo, 110);
    ansicht_->setColumnWidth(KontenListenModell::letzte, 110);
    ansicht_->setColumnWidth(KontenListenModell::anzahl, 80);
    // Must follow `setSortingEnabled`, which itself sorts by the header's current column. The list
    // starts with the newest booking on top.
    ansicht_->sortByColumn(KontenListenModell::letzte, Qt::DescendingOrder);
    connect(ansicht_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        const QString id = i.data(KontenListenModell::idRolle).toString();
        if (!id.isEmpty() && auswahl_) auswahl_(utf8(id));
    });

    stapel_ = new QStackedWidget(this);
    stapel_->addWidget(ansicht_);
    leer_ = new KeinInhalt(QStringLiteral("Keine Konten"), "building.columns",
                           QStringLiteral("Importiere einen Bank-Export oder lege ein Konto an."), stapel_);
    stapel_->addWidget(leer_);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(stapel_);

    connect(&modell_, &AppModell::kontenChanged, this, &KontenListe::aktualisieren);
    connect(&modell_, &AppModell::laedtChanged, this, &KontenListe::aktualisieren);
    // The signals report later changes only, so accounts that are already loaded need this first
    // call.
    aktualisieren();
}

QString KontenListe::titel() const { return QStringLiteral("Konten"); }

void KontenListe::aktualisieren() {
    std::vector<KontoZeile> offen, geschlossen;
    for (const Konto& k : modell_.konten()) {
        KontoZeile z{k.dateiname, k.name(), k.saldo(), k.letztesDatum(),
                     static_cast<std::int64_t>(k.buchungen.size()), k.geschlossen};
        (k.geschlossen ? geschlossen : offen).push_back(std::move(z));
    }
    zeilen_->zeilenSetzen(std::move(offen), std::move(geschlossen));
    sortierung_->sort(sortierung_->sortColumn(), sortierung_->sortOrder());
    ansicht_->expandAll();
    // A section has text in column 0 alone; spanning lets the heading use the width of the whole
    // row.
    for (int a = 0; a < sortierung_->rowCount(); ++a) ansicht_->setFirstColumnSpanned(a, {}, true);
    // While accounts are still loading, an empty list shows the bare table, so the invitation to
    // import does not appear before it is known that there are none.
    stapel_->setCurrentWidget(modell_.konten().empty() && !modell_.laedt() ? static_cast<QWidget*>(leer_) : ansicht_);
    const QString gesamt = KontenAnzeige::euro(modell_.gesamtSaldo());
    untertitel_ = QStringLiteral("Gesamt ") + gesamt;
    setAccessibleName(QStringLiteral("Konten, Gesamt ") + gesamt);
    Leiste::titelSetzen(this, titel(), untertitel_);
}

std::vector<std::string> KontenListe::angezeigt(int abschnitt) const {
    std::vector<std::string> r;
    // Asks the proxy and not the model, which gives the order on screen. The section number serves
    // as the proxy row because `lessThan` keeps the sections in place.
    const QModelIndex p = sortierung_->index(abschnitt, 0);
    for (int i = 0; i < sortierung_->rowCount(p); ++i)
        r.push_back(utf8(sortierung_->index(i, 0, p).data(KontenListenModell::idRolle).toString()));
    return r;
}

void KontenListe::sortieren(int spalte, Qt::SortOrder richtung) { ansicht_->sortByColumn(spalte, richtung); }

KeinInhalt* KontenListe::leerHinweis() const { return stapel_->currentWidget() == leer_ ? leer_ : nullptr; }
