/*
 * Builds the account rows of the sidebar and turns a drag within one account group into a new
 * stored order. fuellen() reads accounts, settings and depot files from the AppModell and tags
 * each row with a kind, a key and a file name as item data. ziel() later reads those tags back
 * from the model to find out what was dropped where. ablegen() hands that result to verschieben(),
 * which writes the settings and leaves the rows alone. The AppModell's change signals come out as
 * geaendert(), the request to build the rows again.
 */
#include "Brovane/fenster/KontenZeilen.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStandardItem>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/konten/AppModell.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/programm/Eintrag.h"
#include "core/programm/Funktion.h"
#include "core/programm/Reihenfolge.h"

using Zeilenart = SeitenleistenModell::Zeilenart;

namespace {

// Makes a row that is enabled but can be neither selected, dragged nor dropped on; callers add the
// flags their kind of row needs.
QStandardItem* zeile(Zeilenart art, const QString& titel, std::string_view symbol) {
    auto* z = new QStandardItem(titel);
    z->setIcon(Symbole::icon(symbol));
    z->setData(static_cast<int>(art), SeitenleistenModell::artRolle);
    z->setFlags(Qt::ItemIsEnabled);
    return z;
}

// Adds the selectable flag to the flags already set and stores the key of the entry that the row
// stands for.
void waehlbar(QStandardItem* z, const Eintrag& e) {
    z->setData(qt(e.schluessel()), SeitenleistenModell::eintragRolle);
    z->setFlags(z->flags() | Qt::ItemIsSelectable);
}

void blass(QStandardItem* z) { z->setForeground(QApplication::palette().brush(QPalette::PlaceholderText)); }

QStandardItem* depotZeile(const std::string& datei) {
    QStandardItem* z = zeile(Zeilenart::depot, qt(KontenZeilen::depotName(datei)), "chart.line.uptrend.xyaxis");
    waehlbar(z, Eintrag::depot(datei));
    z->setData(qt(datei), SeitenleistenModell::dateiRolle);
    return z;
}

// The search goes on behind the inserted text, so a replacement that contains `was` is not
// replaced again. `was` must not be empty, because an empty text is found at every position.
void ersetzenAlle(std::string& text, std::string_view was, std::string_view durch) {
    for (std::size_t p = 0; (p = text.find(was, p)) != std::string::npos; p += durch.size())
        text.replace(p, was.size(), durch);
}

}  // namespace

// The three signals share one signature, so a single loop over member pointers can connect them
// all to geaendert().
KontenZeilen::KontenZeilen(AppModell& konten, QObject* eltern) : QObject(eltern), konten_(konten) {
    for (auto signal : {&AppModell::kontenChanged, &AppModell::kontenEinstellungenChanged, &AppModell::depotsChanged})
        connect(&konten_, signal, this, &KontenZeilen::geaendert);
}

std::string KontenZeilen::depotName(std::string_view datei) {
    std::string n(datei);
    // The prefix has to go before underscores become spaces; afterwards "Depot_" would no longer
    // be found in the name.
    ersetzenAlle(n, "Depot_", "");
    ersetzenAlle(n, ".csv", "");
    for (char& c : n)
        if (c == '_' || c == '-') c = ' ';
    return n;
}

std::string_view KontenZeilen::gruppenSymbol(std::optional<Kontoart> art) {
    return art ? symbol(*art) : std::string_view("archivebox");
}

void KontenZeilen::fuellen(QStandardItem* kopf) const {
    QStandardItem* uebersicht = zeile(Zeilenart::kontoUebersicht, QStringLiteral("Übersicht"), "building.columns");
    waehlbar(uebersicht, Eintrag::bereich(Funktion::kontenUebersicht));
    QList<QStandardItem*> zeilen{uebersicht};

    const std::vector<DepotDatei>& depots = konten_.depots();
    // The rows need the accounts' names and states, not their bookings: grouping the
    // whole accounts would copy every booking at each rebuild of the sidebar.
    std::vector<Konto> koepfe;
    koepfe.reserve(konten_.konten().size());
    for (const Konto& k : konten_.konten()) {
        // Fields other than these two keep their defaults in the heads, so code below that needs
        // more of an account must copy it here first.
        Konto kopf;
        kopf.dateiname = k.dateiname;
        kopf.geschlossen = k.geschlossen;
        koepfe.push_back(std::move(kopf));
    }
    const auto gruppen = konten_.kontenEinstellungen().gruppen(koepfe);
    bool depotGruppe = false;
    for (const KontoGruppe& g : gruppen) {
        const bool archiv = !g.art.has_value();
        const bool istDepot = g.art == Kontoart::depot;
        depotGruppe = depotGruppe || istDepot;
        QStandardItem* gz = zeile(Zeilenart::kontoGruppe, qt(g.titel), gruppenSymbol(g.art));
        gz->setData(qt(g.titel), SeitenleistenModell::schluesselRolle);
        // Lets an account be dropped between the rows of the group; ziel() then receives the group
        // as parent and the row as position.
        gz->setFlags(gz->flags() | Qt::ItemIsDropEnabled);
        // The depot group counts its accounts and the depot files together: 2 accounts and 3 files
        // show 5.
        gz->setData(static_cast<qlonglong>(g.konten.size() + (istDepot ? depots.size() : 0)),
                    SeitenleistenModell::anzahlRolle);
        QList<QStandardItem*> kinder;
        for (const Konto& k : g.konten) {
            QStandardItem* kz = zeile(Zeilenart::konto, qt(k.name()), gruppenSymbol(g.art));
            waehlbar(kz, Eintrag::konto(k.dateiname));
            kz->setData(qt(k.dateiname), SeitenleistenModell::dateiRolle);
            kz->setFlags(kz->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
            // Rows of the archive group are pale whatever their own closed flag says; elsewhere
            // only closed accounts are.
            if (archiv || k.geschlossen) blass(kz);
            kinder << kz;
        }
        // Depot files must come after the accounts, since ziel() uses a row number within the
        // group directly as an offset among the accounts.
        if (istDepot)
            for (const DepotDatei& d : depots) kinder << depotZeile(d.dateiname);
        gz->appendRows(kinder);
        zeilen << gz;
    }
    // Without a depot group from the settings, the depot files get one built by hand, so they are
    // listed either way. It holds no accounts and therefore takes no drops.
    if (!depotGruppe) {
        QStandardItem* gz = zeile(Zeilenart::kontoGruppe, QStringLiteral("Depots"), "chart.line.uptrend.xyaxis");
        gz->setData(QStringLiteral("Depots"), SeitenleistenModell::schluesselRolle);
        gz->setData(static_cast<qlonglong>(depots.size()), SeitenleistenModell::anzahlRolle);
        if (depots.empty()) {
            auto* hinweis = new QStandardItem(QStringLiteral("Noch keins: EquatePlus-Datei über „Importieren …“"));
            hinweis->setData(static_cast<int>(Zeilenart::depotHinweis), SeitenleistenModell::artRolle);
            hinweis->setFlags(Qt::ItemIsEnabled);
            QFont f = hinweis->font();
            f.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
            hinweis->setFont(f);
            blass(hinweis);
            gz->appendRow(hinweis);
        }
        for (const DepotDatei& d : depots) gz->appendRow(depotZeile(d.dateiname));
        zeilen << gz;
    }
    // The groups are complete before they are attached, so a model that already holds `kopf`
    // reports them as one insertion.
    kopf->appendRows(zeilen);
}

// Works only on the rows' tags. In a group A, B, C, dropping A on C ignores `zeile` and takes C's
// row, giving quelle 0 and ziel 2. A drop on the group's own label arrives with row -1 and yields
// nothing.
std::optional<KontenZeilen::Ziel> KontenZeilen::ziel(const QModelIndex& eltern, int zeile, const QString& datei) {
    if (!eltern.isValid()) return std::nullopt;
    QModelIndex gruppe = eltern;
    std::int64_t stelle = zeile;
    // Dropped on an account: before it.
    if (SeitenleistenModell::art(eltern) == Zeilenart::konto) {
        gruppe = eltern.parent();
        stelle = eltern.row();
    }
    if (SeitenleistenModell::art(gruppe) != Zeilenart::kontoGruppe || stelle < 0) return std::nullopt;
    Ziel z;
    std::optional<std::int64_t> quelle;
    const QAbstractItemModel* m = gruppe.model();
    for (int r = 0; r < m->rowCount(gruppe); ++r) {
        const QModelIndex k = m->index(r, 0, gruppe);
        if (SeitenleistenModell::art(k) != Zeilenart::konto) continue;
        const QString d = k.data(SeitenleistenModell::dateiRolle).toString();
        // The size before the push is the account's offset, because rows of other kinds were
        // skipped and not counted.
        if (d == datei) quelle = static_cast<std::int64_t>(z.gruppe.size());
        z.gruppe.push_back(utf8(d));
    }
    // The dragged file is not among this group's accounts, so it came from another group and the
    // drop is refused.
    if (!quelle) return std::nullopt;
    z.quelle = *quelle;
    // Depot files follow the accounts and do not move: a drop among them ends the accounts.
    z.ziel = std::min<std::int64_t>(stelle, static_cast<std::int64_t>(z.gruppe.size()));
    return z;
}

bool KontenZeilen::ablegen(const QModelIndex& eltern, int zeile, const QString& datei) {
    const auto z = ziel(eltern, zeile, datei);
    if (!z) return false;
    verschieben(z->gruppe, {z->quelle}, z->ziel);
    // The rows are rebuilt from the new settings; the view removes nothing itself.
    return false;
}

void KontenZeilen::verschieben(const std::vector<std::string>& gruppe, const std::set<std::int64_t>& quellen,
                               std::int64_t ziel) {
    const std::vector<std::string> neu = Reihenfolge::bewegen(gruppe, quellen, ziel);
    // A drop that leaves the order as it was writes no settings.
    if (neu == gruppe) return;
    KontenEinstellungen e;
    // Only the group's files are in `neu`; the full account list goes along so that the new order
    // can be placed among all accounts.
    e.eintraege = konten_.kontenEinstellungen().neuOrdnen(neu, konten_.konten());
    konten_.kontenEinstellungenSchreiben(e);
}
