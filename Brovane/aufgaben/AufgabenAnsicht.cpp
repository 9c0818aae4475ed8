/*
 * Shows the tasks of one view as a table or calendar with a details pane beside it. neuBerechnen
 * is the hub: it compares what the rows depend on with the last build and has the model either
 * filter its rows or take new ones. The model works in stages: grund_ holds the rows of the view,
 * treffer_ the positions that pass the search, zeilen_ and infos_ what is shown, headers included.
 * The selection lives as task ids in auswahl_, outlasts model resets and is copied from there to
 * table, action bar and pane. Edits go to the store, whose change signal leads back to
 * neuBerechnen and AufgabeSeite::aufbauen.
 */
#include "Brovane/aufgaben/AufgabenAnsicht.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <chrono>
#include <map>
#include <numeric>

#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Hinweisleiste.h"
#include "Brovane/ansicht/Teilung.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Aufgabenpalette.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/AufgabeBlatt.h"
#include "Brovane/aufgaben/AufgabeZeileDelegat.h"
#include "Brovane/aufgaben/AufgabenKalender.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabenfarbe.h"
#include "core/aufgaben/Checkliste.h"
#include "core/aufgaben/Kategoriefarben.h"
#include "core/aufgaben/Kategoriewahl.h"
#include "core/aufgaben/Projekte.h"
#include "core/aufgaben/Verschieben.h"
#include "core/basis/Unicode.h"

namespace {

constexpr const char* ziehPraefix = "mervask-aufgaben:";

QString anzahlText(std::size_t n) { return QString::number(static_cast<qlonglong>(n)); }

}  // namespace

QString aufgabenSichtTitel(const AufgabenSicht& sicht) {
    using Art = AufgabenSicht::Art;
    // A path of Haus and Keller becomes "Haus › Keller"; a band view without a band gets an empty
    // title.
    switch (sicht.art) {
        case Art::band: return sicht.band ? qt(sicht.band->titel()) : QString();
        case Art::kategorie: {
            QStringList teile;
            for (const std::string& p : sicht.pfad) teile << qt(p);
            return teile.join(QStringLiteral(" › "));
        }
        case Art::alle: return QStringLiteral("Aufgaben");
        case Art::wiederkehrend: return QStringLiteral("Wiederkehrend");
        case Art::erledigt: return QStringLiteral("Erledigt");
    }
    return {};
}

// The ids A1 and B2 give "mervask-aufgaben:A1,B2". Nothing is escaped, so an id must not hold a
// comma if the list is to be split again.
QString aufgabenZiehdaten(const std::vector<std::string>& ids) {
    QStringList teile;
    for (const std::string& id : ids) teile << qt(id);
    return QLatin1String(ziehPraefix) + teile.join(QLatin1Char(','));
}

// --- model ------------------------------------------------------------------------

AufgabenModell::AufgabenModell(TilomaDaten& daten, QObject* eltern) : QAbstractTableModel(eltern), daten_(daten) {
    // In numeric mode "Teil 2" sorts before "Teil 10". The sort keys made with these settings are
    // kept in Texte, so the settings have to stand before the first sort and stay as they are.
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

// A table has no child rows, so a valid parent gets 0, as Qt expects of a flat model.
int AufgabenModell::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(zeilen_.size()); }
int AufgabenModell::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : spaltenAnzahl; }

// Looks up texts without making them: null means they are made later, when a row is asked for its
// data or sorted by text. The round stamped here protects a reused entry from the purge in
// zeilenSetzen.
std::shared_ptr<AufgabenModell::Texte> AufgabenModell::gemachteTexte(const std::shared_ptr<const Aufgabe>& quelle) const {
    auto it = texte_.find(quelle.get());
    if (it == texte_.end() || it->second->quelle != quelle) return nullptr;
    it->second->runde = runde_;
    return it->second;
}

// Builds the texts of a row on its first request, so rows that are not looked at cost nothing.
// Header rows come from anzeigen with their texts already set and do not reach the cache.
const AufgabenModell::Texte& AufgabenModell::texteVon(std::size_t zeile) const {
    Info& info = infos_[zeile];
    if (!info.texte) info.texte = texte(zeilen_[zeile].zeiger);
    return *info.texte;
}

std::shared_ptr<AufgabenModell::Texte> AufgabenModell::texte(const std::shared_ptr<const Aufgabe>& quelle) const {
    std::shared_ptr<Texte>& t = texte_[quelle.get()];
    // The entry holds its task, so the address names this version while the entry lives.
    if (!t || t->quelle != quelle) {
        // A fresh object instead of a refilled one, since a row on show may still share the old
        // one.
        t = std::make_shared<Texte>();
        t->quelle = quelle;
        const Aufgabe& a = *quelle;
        t->titel = qt(a.titel);
        QString tip = t->titel;
        const auto zeilenListe = Unicode::zeilen(a.details);
        // The row has room for one line of details; the tooltip below takes the whole text.
        if (!a.details.empty() && !zeilenListe.empty()) t->details = qt(zeilenListe.front());
        // Two ticked entries out of five read "2/5".
        if (auto s = Checkliste::stand(a.details))
            t->checkliste = QString::number(static_cast<qlonglong>(s->erledigt)) + QLatin1Char('/') +
                            QString::number(static_cast<qlonglong>(s->gesamt));
        if (a.datum) {
            // Few distinct days: each is formatted once per rebuild.
            auto [it, neu] = tage_.try_emplace(a.datum->tageszahl());
            if (neu) it->second = datumText(*a.datum);
            t->datum = it->second;
            // The time is appended to the date, so a time without a date does not show in this
            // column.
            if (!a.uhrzeit.empty()) t->datum += QStringLiteral(", ") + qt(a.uhrzeit);
        }
        if (a.dauerMinuten) t->dauer = QString::number(static_cast<qlonglong>(*a.dauerMinuten)) + QStringLiteral(" min");
        const std::string k = AufgabeZeile(quelle).kategorieText();
        t->kategorie = k.empty() ? QString() : qt(k);
        if (!t->details.isEmpty()) tip += QLatin1Char('\n') + qt(a.details);
        t->tooltip = tooltipText(tip);
    }
    // Stamped on a cache hit too, otherwise an entry in use would look stale at the next purge.
    t->runde = runde_;
    return t;
}

// Takes over the rows of a view in a fixed order of steps: derive colour, overdue flag and date
// key, purge old texts, sort, filter, show. The texts themselves are left until they are needed.
void AufgabenModell::zeilenSetzen(std::vector<AufgabeZeile> zeilen, const Tag& heute, bool nachKategorie,
                                  const Ordnung& ordnung, const std::string& gefalteteSuche) {
    // Entries touched from here on carry the new number; the others may be purged. That happens
    // only above twice the rows plus 64, so with 100 rows above 264 entries, which spares the scan
    // on most small changes.
    ++runde_;
    tage_.clear();
    heute_ = heute;
    ordnung_ = ordnung;
    // Few distinct paths: the category colour is looked up once per path.
    std::map<std::vector<std::string>, std::optional<std::int64_t>> pfadFarben;
    const Kategoriefarben& farben = daten_.kategoriefarben();
    grund_.clear();
    grund_.reserve(zeilen.size());
    for (AufgabeZeile& z : zeilen) {
        const Aufgabe& a = z.aufgabe();
        Info info;
        // Null for a task version not seen before; texteVon or sortieren fills it in later.
        info.texte = gemachteTexte(z.zeiger);
        const auto w = a.wirksamesDatum(heute);
        // The comparison is strict: a task due today is not overdue, one due yesterday is. A done
        // task or one without an effective date does not count.
        info.ueberfaellig = !a.erledigt && w && *w < heute;
        std::optional<std::int64_t> farbe;
        if (a.farbe) {
            farbe = Aufgabenfarbe::farbe(a, nachKategorie, farben);
            // An index the palette has no colour for is dropped, so a set farbe in Info means that
            // there is something to paint.
            if (farbe && !Aufgabenpalette::farbe(*farbe)) farbe.reset();
        } else {
            // Without an own colour the index depends on the path alone.
            auto [it, neu] = pfadFarben.try_emplace(a.kategorien);
            if (neu) {
                it->second = Aufgabenfarbe::farbe(a, nachKategorie, farben);
                if (it->second && !Aufgabenpalette::farbe(*it->second)) it->second.reset();
            }
            farbe = it->second;
        }
        info.farbe = farbe;
        // Undated tasks get the largest key: they come last in ascending order and first in
        // descending order.
        info.datumSchluessel = a.datum ? a.datum->tageszahl() : std::numeric_limits<std::int64_t>::max();
        // a refers to the task of z, so z is moved only after its last use.
        grund_.push_back(Grundzeile{std::move(z), std::move(info)});
    }
    // Texts of versions no row holds any more go once they outnumber the rows.
    if (texte_.size() > 2 * grund_.size() + 64)
        std::erase_if(texte_, [this](const auto& paar) { return paar.second->runde != runde_; });
    // This has to come before the hits are gathered, because treffer_ holds positions in grund_
    // and sorting moves the rows. A list with sections keeps the order in which the rows arrived.
    if (ordnung_.abschnitte == AufgabenZeilen::Abschnitte::keine) sortieren(ordnung_.spalte, ordnung_.richtung);

    suche_ = gefalteteSuche;
    // Gathered in ascending position, so the filtered rows keep the order of grund_.
    treffer_.clear();
    treffer_.reserve(grund_.size());
    for (std::size_t i = 0; i < grund_.size(); ++i)
        if (vorrat_.passt(grund_[i].zeile.aufgabe(), suche_)) treffer_.push_back(i);
    anzeigen();
}

// Filters the rows at hand without building them again. Going from "kel" to "kell" tests only the
// current hits; going back to "kel" tests all of grund_, since rows dropped before may pass again.
void AufgabenModell::sucheSetzen(const std::string& gefalteteSuche) {
    // An unchanged search causes no model reset, which would clear the table's selection.
    if (gefalteteSuche == suche_) return;
    std::vector<std::size_t> neu;
    if (gefalteteSuche.find(suche_) != std::string::npos) {
        // Every text holding the longer search holds the shown one: only shown rows can pass.
        neu.reserve(treffer_.size());
        for (std::size_t i : treffer_)
            if (vorrat_.passt(grund_[i].zeile.aufgabe(), gefalteteSuche)) neu.push_back(i);
    } else {
        neu.reserve(grund_.size());
        for (std::size_t i = 0; i < grund_.size(); ++i)
            if (vorrat_.passt(grund_[i].zeile.aufgabe(), gefalteteSuche)) neu.push_back(i);
    }
    suche_ = gefalteteSuche;
    treffer_ = std::move(neu);
    anzeigen();
}

// Turns the hits into the rows on show, adds section headers where the order asks for them, and
// pairs every row with its Info.
void AufgabenModell::anzeigen() {
    std::vector<AufgabeZeile> z;
    z.reserve(treffer_.size());
    for (std::size_t i : treffer_) z.push_back(grund_[i].zeile);
    const auto art = ordnung_.abschnitte;
    if (art != AufgabenZeilen::Abschnitte::keine)
        z = AufgabenZeilen::abschnitte(std::move(z), heute_, art == AufgabenZeilen::Abschnitte::tageUndWochen);
    std::vector<Info> infos;
    infos.reserve(z.size());
    // Counts task rows only. For header, A, B, header, C the tasks take hits 0, 1 and 2. This
    // holds only while the sections neither drop nor reorder tasks; otherwise a row would show the
    // colour and texts of another one.
    std::size_t naechster = 0;
    for (const AufgabeZeile& zeile : z) {
        if (zeile.istKopf()) {
            Info info;
            info.texte = std::make_shared<Texte>();
            info.texte->titel = qt(zeile.aufgabe().titel);
            info.texte->tooltip = tooltipText(info.texte->titel);
            info.datumSchluessel = zeile.aufgabe().datum ? zeile.aufgabe().datum->tageszahl()
                                                         : std::numeric_limits<std::int64_t>::max();
            infos.push_back(std::move(info));
        } else {
            // Sections keep the order of the task rows.
            infos.push_back(grund_[treffer_[naechster++]].info);
        }
    }
    // Both vectors are finished before the reset begins and swapped together inside it, since data
    // reads them side by side with the same row number.
    beginResetModel();
    zeilen_ = std::move(z);
    infos_ = std::move(infos);
    endResetModel();
}

// Returns -1 for a task that is not on show, which includes one hidden by the search; callers use
// the sign as a test of visibility.
int AufgabenModell::zeileVon(const std::string& id) const {
    for (std::size_t i = 0; i < zeilen_.size(); ++i)
        if (zeilen_[i].id() == id) return static_cast<int>(i);
    return -1;
}

// Sorts grund_ by title, date or category; for other columns the order stays. It moves the rows,
// so positions held in treffer_ are void afterwards.
void AufgabenModell::sortieren(int spalte, Qt::SortOrder richtung) {
    if (spalte != titel && spalte != datum && spalte != kategorie) return;
    // Positions are sorted instead of the rows, so the keys can be looked up by the old position
    // throughout the sort.
    std::vector<std::size_t> reihe(grund_.size());
    std::iota(reihe.begin(), reihe.end(), 0);
    // Keys once per task version: a collator key per text, not a comparison per pair.
    std::vector<const QCollatorSortKey*> schluessel;
    if (spalte != datum) {
        schluessel.reserve(grund_.size());
        for (Grundzeile& g : grund_) {
            // Sorting by title or category needs the texts of all rows, including those the search
            // will hide.
            if (!g.info.texte) g.info.texte = texte(g.zeile.zeiger);
            Texte& t = *g.info.texte;
            auto& k = spalte == titel ? t.titelSchluessel : t.kategorieSchluessel;
            // The key is kept with the texts of the task version, so a later sort by the same
            // column finds it ready. The pointer collected next stays good because the row holds
            // the Texte.
            if (!k) k = collator_.sortKey(spalte == titel ? t.titel : t.kategorie);
            schluessel.push_back(&*k);
        }
    }
    const bool ab = richtung == Qt::DescendingOrder;
    // Stable, so rows with equal keys keep the order they came in. Descending tests c > 0 and does
    // not reverse the result, so ties stand the same way in both directions.
    std::stable_sort(reihe.begin(), reihe.end(), [&](std::size_t x, std::size_t y) {
        int c = 0;
        if (spalte == datum) {
            const std::int64_t dx = grund_[x].info.datumSchluessel, dy = grund_[y].info.datumSchluessel;
            c = dx < dy ? -1 : dx > dy ? 1 : 0;
        } else {
            c = schluessel[x]->compare(*schluessel[y]);
        }
        return ab ? c > 0 : c < 0;
    });
    std::vector<Grundzeile> g;
    g.reserve(reihe.size());
    // The order {2, 0, 1} puts old row 2 first. Each position occurs once, so no row is moved from
    // twice.
    for (std::size_t k : reihe) g.push_back(std::move(grund_[k]));
    grund_ = std::move(g);
}

// Answers the own roles first, without regard to the column, so the delegate can ask any cell of a
// row for them. Header rows are settled next, and only then do the roles of task cells follow.
QVariant AufgabenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(index.row())];
    const Info& info = infos_[static_cast<std::size_t>(index.row())];
    const Texte& tx = texteVon(static_cast<std::size_t>(index.row()));
    const int s = index.column();
    switch (rolle) {
        case idRolle: return qt(z.id());
        case kopfRolle: return z.istKopf();
        case wochenKopfRolle: return z.wochenKopf;
        case detailsRolle: return tx.details;
        case checklisteRolle: return tx.checkliste;
        case ueberfaelligRolle: return info.ueberfaellig;
        case farbeRolle: return info.farbe ? Aufgabenpalette::farbe(*info.farbe).value_or(QColor()) : QColor();
        case markenRolle:
            // Levels of 3 and above set a mark; a lower or absent level does not. Both marks may
            // be set at once, as separate bits.
            return z.istKopf() ? 0
                               : ((z.aufgabe().wichtigkeit && *z.aufgabe().wichtigkeit >= 3) ? wichtigMarke : 0) |
                                     ((z.aufgabe().dringlichkeit && *z.aufgabe().dringlichkeit >= 3) ? dringlichMarke : 0);
        default: break;
    }
    if (z.istKopf()) {
        // Headers have their text in the title column only; the other cells of such a row stay
        // empty.
        if (s != titel) return {};
        if (rolle == Qt::DisplayRole) return tx.titel;
        if (rolle == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            if (z.wochenKopf) f.setPointSizeF(f.pointSizeF() * 1.1);
            return f;
        }
        if (rolle == Qt::ForegroundRole)
            return z.wochenKopf ? QVariant(QPalette().color(QPalette::Highlight))
                                : QVariant(QPalette().color(QPalette::PlaceholderText));
        return {};
    }
    const Aufgabe& a = z.aufgabe();
    switch (rolle) {
        case Qt::DisplayRole:
            switch (s) {
                case titel: return tx.titel;
                case datum: return tx.datum;
                case dauer: return tx.dauer;
                case kategorie: return tx.kategorie;
                default: return {};
            }
        case Qt::CheckStateRole:
            // Only this column has a check state; the delegate reads it from here to strike the
            // title through.
            if (s == erledigt) return a.erledigt ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::AccessibleTextRole:
            // The check box column has no text of its own, so assistive technology gets this name
            // for it.
            if (s == erledigt) return QStringLiteral("Erledigt");
            return {};
        case Qt::ToolTipRole:
            if (s == titel) return tx.tooltip;
            // A narrow category column cuts the name; the tooltip holds it whole, as plain text.
            if (s == kategorie && !tx.kategorie.isEmpty())
                return tooltipText(tx.kategorie);
            if (s == prioritaet) {
                QStringList t;
                if (a.wichtigkeit && *a.wichtigkeit >= 3) t << QStringLiteral("Wichtig");
                if (a.dringlichkeit && *a.dringlichkeit >= 3) t << QStringLiteral("Dringlich");
                return t.isEmpty() ? QVariant() : QVariant(t.join(QStringLiteral(", ")));
            }
            return {};
        case Qt::FontRole:
            if (s == titel && a.erledigt) {
                QFont f;
                f.setStrikeOut(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            // The order of the tests matters: red for overdue comes first, then the default colour
            // for an open title, and grey for the remaining text, which includes the title of a
            // done task.
            if ((s == titel || s == datum) && info.ueberfaellig) return QColor(Qt::red);
            if (s == titel && !a.erledigt) return {};
            if (s != erledigt && s != prioritaet) return QPalette().color(QPalette::PlaceholderText);
            return {};
        // The row delegate clears the icon in the title and priority columns and paints its own
        // dot and marks, so these pixmaps are for a view that draws with the standard delegate.
        case Qt::DecorationRole:
            if (s == titel && info.farbe) {
                QPixmap p(8, 8);
                p.fill(Qt::transparent);
                QPainter m(&p);
                m.setRenderHint(QPainter::Antialiasing);
                m.setPen(Qt::NoPen);
                m.setBrush(Aufgabenpalette::farbe(*info.farbe).value_or(QColor()));
                m.drawEllipse(0, 0, 8, 8);
                return p;
            }
            if (s == prioritaet) {
                const bool w = a.wichtigkeit && *a.wichtigkeit >= 3;
                const bool d = a.dringlichkeit && *a.dringlichkeit >= 3;
                if (!w && !d) return {};
                // Two dots of 10 with a gap of 4 need 24 pixels, a single one 10.
                QPixmap p(w && d ? 24 : 10, 10);
                p.fill(Qt::transparent);
                QPainter m(&p);
                m.setRenderHint(QPainter::Antialiasing);
                m.setPen(Qt::NoPen);
                int x = 0;
                if (w) {
                    m.setBrush(QColor(255, 149, 0));
                    m.drawEllipse(x, 0, 10, 10);
                    x += 14;
                }
                if (d) {
                    m.setBrush(QColor(Qt::red));
                    m.drawEllipse(x, 0, 10, 10);
                }
                return p;
            }
            return {};
        default: return {};
    }
}

QVariant AufgabenModell::headerData(int section, Qt::Orientation o, int rolle) const {
    if (o != Qt::Horizontal || rolle != Qt::DisplayRole) return {};
    switch (section) {
        case titel: return QStringLiteral("Titel");
        case datum: return QStringLiteral("Datum");
        case dauer: return QStringLiteral("Dauer");
        case prioritaet: return QStringLiteral("Priorität");
        case kategorie: return QStringLiteral("Kategorie");
        // The column with the check boxes ends up here and has an empty heading.
        default: return QString();
    }
}

Qt::ItemFlags AufgabenModell::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::NoItemFlags;
    const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(i.row())];
    // Headers can be clicked and selected but not dragged; AufgabenAnsicht::auswahlSetzen takes
    // them out of the selection again.
    if (z.istKopf()) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Without this flag the standard delegate would not pass a click on the box to setData.
    if (i.column() == erledigt) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool AufgabenModell::setData(const QModelIndex& i, const QVariant& wert, int rolle) {
    if (!i.isValid() || i.column() != erledigt || rolle != Qt::CheckStateRole) return false;
    const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(i.row())];
    if (z.istKopf()) return false;
    // The store's change rebuilds these rows: the write waits until the view's call has returned.
    const Aufgabe a = z.aufgabe();
    const bool an = wert.toInt() == Qt::Checked;
    // Task and state are captured by value, since z refers to a row that may be gone by then. With
    // this as context the call is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this, a, an] { daten_.erledigen(a, an); });
    // True although nothing has changed yet: the box shows its new state once the store reports
    // the change and the rows are rebuilt.
    return true;
}

QStringList AufgabenModell::mimeTypes() const { return {QStringLiteral("text/plain")}; }

// Qt passes an index for every selected cell. The first one on a task row decides: ziehIds_ widens
// its id to the ids to be dragged, and the rest are ignored. The caller owns the result; null,
// when only headers were passed, means there is nothing to drag.
QMimeData* AufgabenModell::mimeData(const QModelIndexList& indizes) const {
    for (const QModelIndex& i : indizes) {
        if (!i.isValid()) continue;
        const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(i.row())];
        if (z.istKopf()) continue;
        auto* m = new QMimeData;
        m->setText(aufgabenZiehdaten(ziehIds_ ? ziehIds_(z.id()) : std::vector<std::string>{z.id()}));
        return m;
    }
    return nullptr;
}

// --- details pane -------------------------------------------------------------------

SammelPflege::SammelPflege(TilomaDaten& daten, AufgabenUmgebung umgebung, const IdMenge& auswahl, QWidget* eltern)
    : QWidget(eltern), daten_(daten), umgebung_(std::move(umgebung)) {
    setObjectName("SammelPflege");
    auto* v = new QVBoxLayout(this);
    kopf_ = new QLabel(this);
    // AufgabeSeite::anzeige finds the heading by this object name.
    kopf_->setObjectName("seitenTitel");
    QFont f = kopf_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    kopf_->setFont(f);
    v->addWidget(kopf_);
    auto reihe = [&] {
        auto* h = new QHBoxLayout;
        v->addLayout(h);
        return h;
    };
    auto knopf = [&](QHBoxLayout* h, const QString& text, std::string_view symbol, std::function<void()> tun) {
        auto* b = new QPushButton(symbol.empty() ? QIcon() : Symbole::icon(symbol), text, this);
        connect(b, &QPushButton::clicked, this, std::move(tun));
        h->addWidget(b);
        return b;
    };
    using F = Sammelaktion::Fall;
    QHBoxLayout* r1 = reihe();
    knopf(r1, QStringLiteral("Erledigt"), "checkmark.circle", [this] { ausfuehren(Sammelaktion::erledigt(true)); });
    knopf(r1, QStringLiteral("Wieder offen"), "circle", [this] { ausfuehren(Sammelaktion::erledigt(false)); });
    QHBoxLayout* r2 = reihe();
    knopf(r2, QStringLiteral("Wichtig"), "exclamationmark.circle",
          [this] { ausfuehren(Sammelaktion::ohneWert(F::wichtigUmschalten)); });
    knopf(r2, QStringLiteral("Dringlich"), "clock.badge.exclamationmark",
          [this] { ausfuehren(Sammelaktion::ohneWert(F::dringlichUmschalten)); });

    auto* datumKopf = new QLabel(QStringLiteral("Datum"), this);
    datumKopf->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(datumKopf);
    datum_ = new QDateEdit(QDate::currentDate(), this);
    datum_->setAccessibleName(QStringLiteral("Datum"));
    datum_->setCalendarPopup(true);
    v->addWidget(datum_);
    QHBoxLayout* r3 = reihe();
    knopf(r3, QStringLiteral("Datum setzen"), {}, [this] { datumSetzen(); });
    knopf(r3, QStringLiteral("Datum entfernen"), {}, [this] { ausfuehren(Sammelaktion::datum(std::nullopt)); });

    auto* kategorieKopf = new QLabel(QStringLiteral("Kategorie"), this);
    kategorieKopf->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(kategorieKopf);
    kategorie_ = new QLineEdit(this);
    kategorie_->setAccessibleName(QStringLiteral("Kategorie"));
    kategorie_->setPlaceholderText(QStringLiteral("z. B. Haus > Keller"));
    v->addWidget(kategorie_);
    QHBoxLayout* r4 = reihe();
    kategorieKnopf_ = knopf(r4, QStringLiteral("Kategorie setzen"), {}, [this] { kategorieSetzen(); });
    knopf(r4, QStringLiteral("Kategorie entfernen"), {}, [this] { ausfuehren(Sammelaktion::kategorie({})); });
    auto* fuss = new QLabel(QStringLiteral("Mit „>“ Unterkategorien trennen. Neue Kategorien werden angelegt."), this);
    fuss->setWordWrap(true);
    fuss->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(fuss);
    auto knopfAn = [this] {
        const std::string t = utf8(kategorie_->text());
        kategorieKnopf_->setEnabled(t.find_first_not_of(" \t") != std::string::npos);
    };
    connect(kategorie_, &QLineEdit::textChanged, this, knopfAn);
    // textChanged does not fire for the initial text, so the button is set once by hand; it starts
    // disabled because the field is empty.
    knopfAn();
    // Return counts blanks as text, unlike the button.
    connect(kategorie_, &QLineEdit::returnPressed, this, [this] {
        if (!kategorie_->text().isEmpty()) kategorieSetzen();
    });

    QHBoxLayout* r5 = reihe();
    knopf(r5, QStringLiteral("Löschen…"), "trash", [this] { loeschenFragen(); });
    v->addStretch(1);
    auswahlSetzen(auswahl);
}

// Changes only the ids and the heading, so the picked day and the typed category survive a change
// from three selected tasks to four.
void SammelPflege::auswahlSetzen(const IdMenge& auswahl) {
    auswahl_ = auswahl;
    kopf_->setText(anzahlText(auswahl_.size()) + QStringLiteral(" Aufgaben gewählt"));
}

void SammelPflege::ausfuehren(const Sammelaktion& aktion) {
    // The store's change may come back through AufgabeSeite::aufbauen and replace auswahl_ while
    // the action is still running, so it works on a copy.
    const IdMenge ids = auswahl_;
    daten_.sammelaktionAusfuehren(aktion, ids, umgebung_.undo);
}

void SammelPflege::datumSetzen() {
    const QDate d = datum_->date();
    const auto tag = Tag::init(d.year(), d.month(), d.day());
    // A date that does not make a valid Tag changes nothing.
    if (!tag) return;
    ausfuehren(Sammelaktion::datum(*tag));
}

// Reads the typed path, aligns it with the known paths, files it in the project tree if it is new,
// and then assigns it to the selected tasks.
void SammelPflege::kategorieSetzen() {
    const Projekte::Pfade gespeichert = daten_.projekte().pfade;
    Kategoriewahl::Pfad pfad = Kategoriewahl::schreibweiseAufloesen(
        Kategoriewahl::pfadAusText(utf8(kategorie_->text())), Projekte::allePfade(gespeichert, daten_.aufgaben()));
    // Levels beyond the limit are cut off at the end; the upper levels stay.
    if (pfad.size() > Projekte::maxEbenen) pfad.resize(Projekte::maxEbenen);
    // The tree is written before the tasks, so a new category already exists there when the first
    // task points to it.
    if (Kategoriewahl::istNeu(pfad, gespeichert)) {
        Projekte::Pfade neu = gespeichert;
        neu.push_back(pfad);
        daten_.projekteSchreiben(Projektbaum{Projekte::allePfade(neu, daten_.aufgaben())});
    }
    ausfuehren(Sammelaktion::kategorie(pfad));
}

void SammelPflege::loeschenFragen() {
    // The flag keeps a second question from opening while the first is unanswered.
    if (auswahl_.empty() || fragt_) return;
    fragt_ = true;
    Meldung m;
    m.text = anzahlText(auswahl_.size()) + QStringLiteral(" Aufgaben löschen?");
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    const Melder melder = umgebung_.melder ? umgebung_.melder : standardMelder(this);
    // The answer may arrive after the panel has been replaced; the pointer is null then and
    // nothing happens.
    QPointer<SammelPflege> selbst(this);
    melder(m, [selbst](int knopf) {
        if (!selbst) return;
        selbst->fragt_ = false;
        // The answer is the position in knoepfe, so 0 means the first text listed above. Swapping
        // the two texts would swap their meaning.
        if (knopf == 0) selbst->ausfuehren(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen));
    });
}

QString AufgabeSeite::listenHinweis() {
    return QStringLiteral("Wähle eine Aufgabe, um Details zu sehen und zu ändern.");
}

// The first aufbauen runs with an empty selection and shows the hint, so the page has content from
// the start.
AufgabeSeite::AufgabeSeite(TilomaDaten& daten, AufgabenUmgebung umgebung, QString hinweis, QWidget* eltern)
    : QWidget(eltern), daten_(daten), umgebung_(std::move(umgebung)), hinweis_(std::move(hinweis)),
      layout_(new QVBoxLayout(this)) {
    setObjectName("AufgabeSeite");
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &AufgabeSeite::aufbauen);
    aufbauen();
}

void AufgabeSeite::auswahlSetzen(const IdMenge& auswahl) {
    // The test of inhalt_ lets a page without content be built even if the selection is the same.
    if (auswahl == auswahl_ && inhalt_) return;
    // Set before aufbauen, because that may save the old editor, and the write can lead the list
    // back here with the same selection. Such a call then ends at the test above.
    auswahl_ = auswahl;
    aufbauen();
}

AufgabeSeite::~AufgabeSeite() {
    // The editor's own destructor saves later; nothing here may react to that write.
    disconnect(&daten_, nullptr, this, nullptr);
}

AufgabeBlatt* AufgabeSeite::blatt() const { return qobject_cast<AufgabeBlatt*>(inhalt_.data()); }

QString AufgabeSeite::anzeige() const {
    if (auto* k = qobject_cast<KeinInhalt*>(inhalt_.data())) return k->titel();
    if (auto* b = blatt()) return qt(b->aufgabe().titel);
    if (auto* l = inhalt_ ? inhalt_->findChild<QLabel*>("seitenTitel") : nullptr) return l->text();
    return {};
}

// Decides what the page shows: the editor for one task, the panel for several, a hint for none. It
// runs after a change of the selection and of the store, and keeps the present widget where it
// still fits.
void AufgabeSeite::aufbauen() {
    // Saving the editor below makes the store report a change, which calls this method again; that
    // inner call must not build anything.
    if (baut_) return;
    // The pointer leads into the store's list and is good only until the store changes. That is
    // why the search is done again after the editor has saved.
    auto finden = [this]() -> const Aufgabe* {
        if (auswahl_.size() != 1) return nullptr;
        for (const Aufgabe& a : daten_.aufgaben())
            if (a.id == *auswahl_.begin()) return &a;
        return nullptr;
    };
    // The editor of the same task stays: it takes changes of its task over by itself.
    if (auto* b = blatt()) {
        if (const Aufgabe* a = finden(); a && b->id() == a->id) return;
        // Leaving the editor saves it before anything else is shown; its write calls back here.
        baut_ = true;
        b->speichern();
        baut_ = false;
    }
    const Aufgabe* eine = finden();
    // The panel keeps its picked day and typed text while the selection stays several.
    if (auswahl_.size() >= 2) {
        if (auto* p = pflege()) {
            p->auswahlSetzen(auswahl_);
            return;
        }
    }
    if (inhalt_) {
        // deleteLater waits for the event loop, so without hide the old and the new widget would
        // share the layout for a moment. Deleting at once is no option, as the call may come from
        // a signal of the old widget.
        inhalt_->hide();
        inhalt_->deleteLater();
    }
    QWidget* neu = nullptr;
    if (auswahl_.size() >= 2) {
        neu = new SammelPflege(daten_, umgebung_, auswahl_);
    } else if (eine) {
        AufgabeBlatt::Umgebung u;
        u.undo = umgebung_.undo;
        u.heute = umgebung_.heute;
        u.melder = umgebung_.melder;
        // The editor takes the task by value, so it does not depend on the pointer into the
        // store's list.
        neu = new AufgabeBlatt(daten_, *eine, std::move(u), weiter_);
    } else {
        neu = new KeinInhalt(QStringLiteral("Keine Aufgabe gewählt"), "checklist", hinweis_);
    }
    inhalt_ = neu;
    // The new widget has no parent so far; adding it to the layout makes it a child of this page,
    // which then owns it.
    layout_->addWidget(neu);
}

// --- list ---------------------------------------------------------------------------

AufgabenAnsicht::AufgabenAnsicht(TilomaDaten& daten, Eingaben eingaben, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), eingaben_(std::move(eingaben)), umgebung_(std::move(umgebung)) {
    setObjectName("AufgabenAnsicht");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setChildrenCollapsible(false);
    aussen->addWidget(split_);

    auto* haupt = new QWidget(split_);
    haupt_ = haupt;
    haupt->setMinimumWidth(420);
    auto* hv = new QVBoxLayout(haupt);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(0);

    modell_ = new AufgabenModell(daten_, this);
    // Dragging a selected row takes the whole selection along; dragging another row takes only
    // that one and leaves the selection out of it.
    modell_->ziehquelleSetzen([this](const std::string& id) {
        if (auswahl_.contains(id)) return auswahlListe();
        return std::vector<std::string>{id};
    });
    tabelle_ = new QTableView(haupt);
    tabelle_->setObjectName("Aufgabentabelle");
    tabelle_->setModel(modell_);
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setShowGrid(false);
    tabelle_->setWordWrap(false);
    tabelle_->verticalHeader()->hide();
    // setItemDelegate does not take ownership, so the table is given as parent and frees the
    // delegate.
    tabelle_->setItemDelegate(new AufgabeZeileDelegat(tabelle_));
    // One fixed height: the rows are never measured, however many there are.
    tabelle_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->verticalHeader()->setDefaultSectionSize(AufgabeZeileDelegat::zeilenHoehe(tabelle_->font()));
    tabelle_->setDragEnabled(true);
    tabelle_->setDragDropMode(QAbstractItemView::DragOnly);
    tabelle_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* kopf = tabelle_->horizontalHeader();
    kopf->setSectionResizeMode(AufgabenModell::erledigt, QHeaderView::Fixed);
    kopf->resizeSection(AufgabenModell::erledigt, 24);
    kopf->setSectionResizeMode(AufgabenModell::titel, QHeaderView::Stretch);
    // The check box column is 24 wide, so the minimum for all sections must not be larger.
    kopf->setMinimumSectionSize(24);
    // The longest date with a time ("30. Sept. 2026, 23:59"), at least 110: a date is never cut.
    const QFontMetrics fm(tabelle_->font());
    const int datumBreite = fm.horizontalAdvance(QStringLiteral("30. Sept. 2026, 23:59")) + 16;
    kopf->resizeSection(AufgabenModell::datum, std::max(datumBreite, 110));
    kopf->resizeSection(AufgabenModell::dauer, std::max(60, fm.horizontalAdvance(QStringLiteral("999 min")) + 8));
    kopf->resizeSection(AufgabenModell::prioritaet, 60);
    // The title takes what is left; the category keeps a width the user can drag, and gives
    // it up first when the list gets narrow (spaltenVerteilen).
    kopf->setSectionResizeMode(AufgabenModell::kategorie, QHeaderView::Interactive);
    kopf->resizeSection(AufgabenModell::kategorie, kategorieWunsch_);
    kopf->setStretchLastSection(false);
    kopf->setSortIndicatorShown(true);
    kopf->setSectionsClickable(true);
    // sortIndicatorChanged is connected further down, so this does not start neuBerechnen while
    // the widgets it needs are still missing.
    kopf->setSortIndicator(AufgabenModell::datum, Qt::AscendingOrder);
    warten_ = new Hinweisleiste(QStringLiteral("Noch nicht gespeichert: ein anderes Programm schreibt gerade Aufgaben.csv."),
                                "clock.arrow.circlepath", haupt);
    warten_->setVisible(daten_.aufgabenWarten());
    connect(&daten_, &TilomaDaten::aufgabenWartenChanged, warten_, [this] { warten_->setVisible(daten_.aufgabenWarten()); });
    hv->addWidget(warten_);
    hv->addWidget(tabelle_, 1);

    // Shares its place with the table; neuBerechnen shows one of the two, and the calendar hides
    // both.
    leer_ = new KeinInhalt(QStringLiteral("Keine Aufgaben"), "checklist", QStringLiteral("Lege eine Aufgabe an."), haupt);
    hv->addWidget(leer_, 1);

    leiste_ = new QWidget(haupt);
    leiste_->setObjectName("Auswahlleiste");
    auto* lh = new QHBoxLayout(leiste_);
    lh->setContentsMargins(12, 6, 12, 6);
    leisteText_ = new QLabel(leiste_);
    leisteText_->setForegroundRole(QPalette::PlaceholderText);
    lh->addWidget(leisteText_);
    lh->addStretch(1);
    auto knopf = [&](const QString& text, std::string_view symbol, std::function<void()> f) {
        auto* b = new QPushButton(Symbole::icon(symbol), text, leiste_);
        connect(b, &QPushButton::clicked, this, std::move(f));
        lh->addWidget(b);
        return b;
    };
    knopf(QStringLiteral("Erledigt"), "checkmark.circle", [this] { auswahlAktion(Sammelaktion::erledigt(true)); });
    knopf(QStringLiteral("Wichtig"), "exclamationmark.circle",
          [this] { auswahlAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::wichtigUmschalten)); });
    knopf(QStringLiteral("Dringlich"), "clock.badge.exclamationmark",
          [this] { auswahlAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::dringlichUmschalten)); });
    auto* datumKnopf = new QToolButton(leiste_);
    datumKnopf->setText(QStringLiteral("Datum"));
    datumKnopf->setIcon(Symbole::icon("calendar"));
    datumKnopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    datumKnopf->setPopupMode(QToolButton::InstantPopup);
    auto* datumMenue = new QMenu(datumKnopf);
    // heute() is asked when the entry is chosen, not when the menu is built, so a window left open
    // past midnight uses the new day.
    datumMenue->addAction(QStringLiteral("Heute"), this, [this] { auswahlAktion(Sammelaktion::datum(heute())); });
    datumMenue->addAction(QStringLiteral("Morgen"), this,
                          [this] { auswahlAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 1))); });
    datumMenue->addAction(QStringLiteral("In einer Woche"), this,
                          [this] { auswahlAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 7))); });
    datumMenue->addAction(QStringLiteral("Datum entfernen"), this,
                          [this] { auswahlAktion(Sammelaktion::datum(std::nullopt)); });
    datumKnopf->setMenu(datumMenue);
    lh->addWidget(datumKnopf);
    knopf(QStringLiteral("Löschen…"), "trash", [this] { loeschenFragen(); });
    hv->addWidget(leiste_);

    seite_ = new AufgabeSeite(daten_, umgebung_, AufgabeSeite::listenHinweis(), split_);
    // The page hands this step to every editor it creates, so it is set before the first selection
    // can create one.
    seite_->weiterSetzen([this] { naechsteWaehlen(); });
    seite_->setMinimumWidth(320);
    seite_->setMaximumWidth(600);
    // Both widgets already have the splitter as parent. Adding them in this order fixes the list
    // at position 0 and the pane at 1, which the stretch factors and sizes rely on.
    split_->addWidget(haupt);
    split_->addWidget(seite_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    // The list first: the details pane starts at its narrowest, the user's width is kept.
    split_->setSizes({760, 320});
    Teilung::merken(split_, einstellungen(), QStringLiteral("AufgabenAnsicht"));
    seite_->setVisible(zeigeDetails());

    // Only a width dragged by the user becomes the wish. Without the verteilt_ test a narrow
    // window would shrink the wish itself, and the column would not grow back later.
    connect(kopf, &QHeaderView::sectionResized, this, [this](int spalte, int, int neu) {
        if (spalte == AufgabenModell::kategorie && !verteilt_) kategorieWunsch_ = std::max(neu, kategorieMindestens);
    });
    // The viewport is watched and not the table, because a scroll bar that comes or goes changes
    // the room for the columns too.
    tabelle_->viewport()->installEventFilter(this);
    connect(kopf, &QHeaderView::sortIndicatorChanged, this, [this](int spalte, Qt::SortOrder richtung) {
        if (spalte != AufgabenModell::titel && spalte != AufgabenModell::datum && spalte != AufgabenModell::kategorie) {
            // Not sortable: keep the indicator where the order is.
            QSignalBlocker b(tabelle_->horizontalHeader());
            // The signal is blocked because setting the indicator back would emit it again and
            // call neuBerechnen for an unchanged order.
            tabelle_->horizontalHeader()->setSortIndicator(sortSpalte_, sortRichtung_);
            return;
        }
        sortSpalte_ = spalte;
        sortRichtung_ = richtung;
        neuBerechnen();
    });
    // setModel created this selection model, so the connection has to follow it.
    connect(tabelle_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AufgabenAnsicht::ansichtAuswahlGeaendert);
    connect(tabelle_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        primaerAktion(gereichteIds(utf8(i.data(AufgabenModell::idRolle).toString())));
    });
    connect(tabelle_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = tabelle_->indexAt(p);
        if (!i.isValid()) return;
        QMenu* m = kontextMenue(gereichteIds(utf8(i.data(AufgabenModell::idRolle).toString())), this);
        // popup returns at once while the menu is still open, so the menu lives on the heap and
        // deletes itself when it closes.
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(tabelle_->viewport()->mapToGlobal(p));
    });
    // Escape works wherever the focus is inside this view. Return is bound to the table alone, so
    // it keeps its normal meaning in the text fields of the details pane.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { auswahlSetzen({}); });
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), tabelle_);
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, [this] { primaerAktion(auswahl_); });

    if (eingaben_.sicht.art == AufgabenSicht::Art::kategorie || eingaben_.sicht.art == AufgabenSicht::Art::alle) {
        erledigteAktion_ = new QAction(Symbole::icon("checkmark.circle"), QStringLiteral("Erledigte einblenden"), this);
        erledigteAktion_->setCheckable(true);
        // Restored before toggled is connected, so reading the setting neither writes it back nor
        // rebuilds the list too early.
        erledigteAktion_->setChecked(einstellungen().value("aufgabenErledigteZeigen", false).toBool());
        auto hilfe = [this] {
            erledigteAktion_->setToolTip(erledigteAktion_->isChecked() ? QStringLiteral("Erledigte Aufgaben ausblenden")
                                                                       : QStringLiteral("Erledigte Aufgaben einblenden"));
        };
        hilfe();
        connect(erledigteAktion_, &QAction::toggled, this, [this, hilfe](bool an) {
            einstellungen().setValue("aufgabenErledigteZeigen", an);
            hilfe();
            neuBerechnen();
        });
        Leiste::hinzufuegen(this, erledigteAktion_, Leiste::Platz::standard);
    }

    werkzeuge_ = new AufgabenWerkzeuge(this);
    werkzeugeSetzen();

    auto neuAufbauen = [this] {
        // A task can change while the list keeps its address and its length. The Grundlage would
        // then compare equal and the old rows would stay, so it is thrown away first.
        grundlage_.reset();
        neuBerechnen();
    };
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, neuAufbauen);
    connect(&daten_, &TilomaDaten::kategoriefarbenChanged, this, neuAufbauen);
    if (umgebung_.listen)
        connect(umgebung_.listen, &GespeicherteListen::geschrieben, this, [this](const QString& schluessel) {
            // No reset is needed here: the switch is part of the Grundlage, so a changed value
            // leads to a rebuild by itself.
            if (schluessel == QLatin1String(farbeNachKategorieSchluessel)) neuBerechnen();
        });
    neuBerechnen();
}

bool AufgabenAnsicht::eventFilter(QObject* o, QEvent* e) {
    // Only reacts to the event and does not consume it; the viewport still gets its resize.
    if (o == tabelle_->viewport() && e->type() == QEvent::Resize) spaltenVerteilen();
    return QWidget::eventFilter(o, e);
}

// Shares the width left beside the other visible columns between title and category. With 600 left
// the title claims at least 600 * 11 / 20 = 330, or titelWunsch if that is more; the category gets
// the remaining 270, or less if the wish is smaller.
void AufgabenAnsicht::spaltenVerteilen() {
    QHeaderView* kopf = tabelle_->horizontalHeader();
    int fest = 0;
    for (int c = 0; c < kopf->count(); ++c)
        if (c != AufgabenModell::titel && c != AufgabenModell::kategorie && !kopf->isSectionHidden(c))
            fest += kopf->sectionSize(c);
    // The title gets its room before the category; a name may end in "…", a figure never.
    const int rest = tabelle_->viewport()->width() - fest;
    const int titelMindestens = std::max(titelWunsch, rest * 11 / 20);
    // clamp needs a lower bound that does not exceed the upper one; the handler of sectionResized
    // ensures this by not letting the wish fall below kategorieMindestens.
    const int k = std::clamp(rest - titelMindestens, kategorieMindestens, kategorieWunsch_);
    if (k == kopf->sectionSize(AufgabenModell::kategorie)) return;
    // Tells the handler of sectionResized that this width is not the user's choice.
    verteilt_ = true;
    kopf->resizeSection(AufgabenModell::kategorie, k);
    verteilt_ = false;
}

Tag AufgabenAnsicht::heute() const {
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}

QSettings& AufgabenAnsicht::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    // Created on first use when none was passed in, and then kept, so the returned reference stays
    // good as long as this view lives.
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

bool AufgabenAnsicht::zeigeDetails() const { return einstellungen().value("aufgabenDetails", true).toBool(); }

void AufgabenAnsicht::zeigeDetailsSetzen(bool an) {
    einstellungen().setValue("aufgabenDetails", an);
    seite_->setVisible(an);
    if (werkzeuge_) werkzeugeSetzen();
}

// Hands the toolbar the actions that fit the present state. Since that depends on the calendar and
// on the details pane, both of their switches call it again.
void AufgabenAnsicht::werkzeugeSetzen() {
    AufgabenWerkzeuge::Eingaben e;
    e.neu = [this] { neueAufgabe(); };
    const auto& sicht = eingaben_.sicht;
    // The week and 30-day bands switch their own calendar; the view of all tasks passes on a
    // switch it was given from outside. Other views leave it unset.
    if (sicht.art == AufgabenSicht::Art::band && (sicht.band == AufgabenBand::woche || sicht.band == AufgabenBand::tage30))
        e.kalender = AufgabenWerkzeuge::Schalter{[this] { return kalenderGezeigt(); }, [this](bool an) { alsKalenderSetzen(an); }};
    else if (sicht.art == AufgabenSicht::Art::alle)
        e.kalender = eingaben_.jahrKalender;
    // zuHeute selects and scrolls in the table, which is hidden while the calendar is shown.
    if (!kalenderGezeigt()) e.heute = [this] { zuHeute(); };
    e.details = {[this] { return zeigeDetails(); }, [this](bool an) { zeigeDetailsSetzen(an); }};
    werkzeuge_->setzen(std::move(e));
}

AufgabenZeilen::Auswahl AufgabenAnsicht::zeilenAuswahl() const {
    AufgabenZeilen::Auswahl a;
    using S = AufgabenSicht::Art;
    using Z = AufgabenZeilen::Auswahl::Art;
    // Translated case by case, so the two enums need not list their values in the same order.
    switch (eingaben_.sicht.art) {
        case S::band: a.art = Z::band; break;
        case S::kategorie: a.art = Z::kategorie; break;
        case S::alle: a.art = Z::alle; break;
        case S::wiederkehrend: a.art = Z::wiederkehrend; break;
        case S::erledigt: a.art = Z::erledigt; break;
    }
    a.band = eingaben_.sicht.band;
    a.pfad = eingaben_.sicht.pfad;
    a.archiv = eingaben_.archiv;
    a.mitKategorie = eingaben_.mitKategorie;
    a.erledigteZeigen = einstellungen().value("aufgabenErledigteZeigen", false).toBool();
    return a;
}

// Brings the list up to date after any change of store, sort order, search or setting. An
// unchanged Grundlage means that only the search can differ, which the model handles by filtering.
void AufgabenAnsicht::neuBerechnen() {
    Grundlage g;
    // Address and length stand in for the content, which is not compared; the handlers of the
    // store's signals reset grundlage_ for that reason.
    g.liste = daten_.aufgaben().data();
    g.anzahl = daten_.aufgaben().size();
    // The day is part of the comparison, so the first call after midnight builds the rows anew and
    // overdue marks and sections follow.
    g.heute = heute();
    g.auswahl = zeilenAuswahl();
    g.nachKategorie = umgebung_.listen ? umgebung_.listen->schalter(farbeNachKategorieSchluessel, true)
                                       : einstellungen().value(farbeNachKategorieSchluessel, true).toBool();
    g.spalte = sortSpalte_;
    g.richtung = sortRichtung_;
    // Kept out of the Grundlage and given to the model separately, so a keystroke in the search
    // does not force a rebuild.
    const std::string suche = AufgabenZeilen::gefalteteSuche(utf8(eingaben_.suche));
    // On the first call and after a reset grundlage_ is empty, which compares unequal to any value
    // and leads to a full build.
    if (grundlage_ == g) {
        // Only the search changed: the rows are filtered, not built again.
        modell_->sucheSetzen(suche);
    } else {
        AufgabenModell::Ordnung o;
        o.abschnitte = AufgabenZeilen::abschnitteArt(g.auswahl);
        o.spalte = sortSpalte_;
        o.richtung = sortRichtung_;
        modell_->zeilenSetzen(AufgabenZeilen::zeilen(daten_.aufgaben(), g.heute, g.auswahl, {}, &modell_->vorrat()),
                              g.heute, g.nachKategorie, o, suche);
        grundlage_ = std::move(g);
    }

    // Looks at the whole store, not at this view: a search without hits shows an empty table, not
    // the hint to create a task.
    const bool leer = daten_.aufgaben().empty();
    leer_->setVisible(leer);
    tabelle_->setVisible(!leer);
    QString unter = anzahlText(modell_->aufgabenAnzahl());
    if (eingaben_.sicht.art == AufgabenSicht::Art::alle)
        unter += QStringLiteral(" von ") + anzahlText(daten_.aufgaben().size());
    else
        unter += QStringLiteral(" offen");
    Leiste::titelSetzen(this, titel(), unter);
    // The model reset has cleared the table's selection, so it is put back from auswahl_.
    auswahlZeigen();
    // Comes last because it hides the table that may have been made visible above.
    kalenderZeigen();
}

bool AufgabenAnsicht::kalenderGezeigt() const {
    const auto& s = eingaben_.sicht;
    // The setting is shared by all views, so a calendar switched on in one band also shows in the
    // other, while the remaining views ignore it.
    return s.art == AufgabenSicht::Art::band && (s.band == AufgabenBand::woche || s.band == AufgabenBand::tage30) &&
           einstellungen().value("aufgabenKalender", false).toBool();
}

void AufgabenAnsicht::alsKalenderSetzen(bool an) {
    einstellungen().setValue("aufgabenKalender", an);
    kalenderZeigen();
    if (werkzeuge_) werkzeugeSetzen();
}

// Creates the calendar when it is first needed, removes it when it is switched off, and otherwise
// redraws it. The table stays in place underneath, merely hidden.
void AufgabenAnsicht::kalenderZeigen() {
    const bool an = kalenderGezeigt();
    if (an && !kalender_) {
        // The calendar gets functions instead of copies, so each redraw reads the current tasks,
        // day and selection.
        KalenderQuelle q;
        q.aufgaben = [this]() -> const std::vector<Aufgabe>& { return daten_.aufgaben(); };
        q.heute = [this] { return heute(); };
        q.auswahl = [this] { return auswahl_; };
        q.waehlen = [this](const IdMenge& ids) { auswahlSetzen(ids); };
        if (eingaben_.sicht.band == AufgabenBand::woche)
            kalender_ = new WochenKalender(std::move(q), haupt_);
        else
            kalender_ = new MonatsKalender(std::move(q), haupt_);
        static_cast<QVBoxLayout*>(haupt_->layout())->insertWidget(0, kalender_, 1);
    } else if (!an && kalender_) {
        kalender_->hide();
        kalender_->deleteLater();
        // Cleared before neuBerechnen, which calls this method again: with a null pointer and the
        // switch off the inner call ends at the test below and does not remove the calendar twice.
        // neuBerechnen also makes the table visible again.
        kalender_ = nullptr;
        neuBerechnen();
        return;
    }
    if (!kalender_) return;
    tabelle_->hide();
    leer_->hide();
    kalender_->show();
    kalender_->update();
}

QString AufgabenAnsicht::titel() const { return aufgabenSichtTitel(eingaben_.sicht); }
QString AufgabenAnsicht::untertitel() const {
    std::size_t n = 0;
    for (const AufgabeZeile& z : zeilen()) n += z.istKopf() ? 0 : 1;
    if (eingaben_.sicht.art == AufgabenSicht::Art::alle)
        return anzahlText(n) + QStringLiteral(" von ") + anzahlText(daten_.aufgaben().size());
    return anzahlText(n) + QStringLiteral(" offen");
}

void AufgabenAnsicht::sucheSetzen(const QString& suche) {
    if (suche == eingaben_.suche) return;
    eingaben_.suche = suche;
    // The model must hold the new hits before zeileVon is asked below.
    neuBerechnen();
    // Selected tasks the search hides leave the selection, so no action reaches unseen tasks.
    IdMenge sichtbar;
    for (const std::string& id : auswahl_)
        if (modell_->zeileVon(id) >= 0) sichtbar.insert(id);
    if (sichtbar != auswahl_) auswahlSetzen(sichtbar);
}

// Lists the selected ids in the order of the rows, followed by those not on show, sorted by id so
// that the result is repeatable. With C and A on show and A, B and C selected it gives C, A, B.
std::vector<std::string> AufgabenAnsicht::auswahlListe() const {
    std::vector<std::string> r;
    for (const AufgabeZeile& z : zeilen())
        if (auswahl_.contains(z.id())) r.push_back(z.id());
    std::vector<std::string> rest;
    for (const std::string& id : auswahl_)
        if (modell_->zeileVon(id) < 0) rest.push_back(id);
    std::sort(rest.begin(), rest.end());
    r.insert(r.end(), rest.begin(), rest.end());
    return r;
}

// The one place that changes the selection from user input or code. Header ids are dropped, then
// table, bar, pane and calendar follow.
void AufgabenAnsicht::auswahlSetzen(const IdMenge& ids) {
    IdMenge ohneKopf;
    for (const std::string& id : ids)
        if (!AufgabeZeile::istKopfId(id)) ohneKopf.insert(id);
    auswahl_ = std::move(ohneKopf);
    auswahlZeigen();
    if (kalender_) kalender_->update();
}

void AufgabenAnsicht::auswahlZeigen() {
    // While the table is being set, its selectionChanged must not be read back: ids without a row,
    // hidden by the search, would be lost from auswahl_.
    synchron_ = true;
    QItemSelection s;
    // Whole rows are selected, from the first column to the last, because selectedRows reports
    // only rows in which all columns are selected.
    for (int r = 0; r < modell_->rowCount(); ++r)
        if (auswahl_.contains(modell_->zeilen()[static_cast<std::size_t>(r)].id()))
            s.select(modell_->index(r, 0), modell_->index(r, AufgabenModell::spaltenAnzahl - 1));
    tabelle_->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    synchron_ = false;
    leiste_->setVisible(!auswahl_.empty());
    leisteText_->setText(anzahlText(auswahl_.size()) + QStringLiteral(" ausgewählt"));
    // May save the editor of the task being left, and thus start a rebuild from within this call;
    // synchron_ is already back to false by then.
    seite_->auswahlSetzen(auswahl_);
}

void AufgabenAnsicht::ansichtAuswahlGeaendert() {
    if (synchron_) return;
    IdMenge ids;
    for (const QModelIndex& i : tabelle_->selectionModel()->selectedRows())
        ids.insert(utf8(i.data(AufgabenModell::idRolle).toString()));
    // Header rows never stay selected: auswahlSetzen drops them and shows the rest.
    auswahlSetzen(ids);
}

// Entry for actions from outside: deleting goes through the question, the others run at once.
void AufgabenAnsicht::sammelAktion(const Sammelaktion& aktion) {
    if (auswahl_.empty()) return;
    if (aktion.fall == Sammelaktion::Fall::loeschen)
        loeschenFragen();
    else
        auswahlAktion(aktion);
}

void AufgabenAnsicht::auswahlAktion(const Sammelaktion& aktion) { zeilenAktion(aktion, auswahl_); }

void AufgabenAnsicht::zeilenAktion(const Sammelaktion& aktion, const IdMenge& ids) {
    const IdMenge kopie = ids;  // the store's change may touch the selection
    daten_.sammelaktionAusfuehren(aktion, kopie, umgebung_.undo);
}

void AufgabenAnsicht::loeschenFragen() {
    if (auswahl_.empty() || fragtLoeschen_) return;
    fragtLoeschen_ = true;
    Meldung m;
    m.text = anzahlText(auswahl_.size()) + QStringLiteral(" Aufgaben löschen?");
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    const Melder melder = umgebung_.melder ? umgebung_.melder : standardMelder(this);
    QPointer<AufgabenAnsicht> selbst(this);
    // The ids are fixed when the question is asked, so exactly the tasks counted in its text are
    // deleted, even if the selection changes before the answer.
    const IdMenge ids = auswahl_;
    melder(m, [selbst, ids](int knopf) {
        if (!selbst) return;
        // Released before the answer is looked at, so the question can be asked again after
        // "Abbrechen".
        selbst->fragtLoeschen_ = false;
        if (knopf != 0) return;
        selbst->zeilenAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen), ids);
        selbst->auswahlSetzen({});
    });
}

void AufgabenAnsicht::neueAufgabe() {
    Aufgabe a;
    a.id = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    a.titel = "Neue Aufgabe";
    // In a category view the new task takes the path of the view; elsewhere it starts without one.
    if (eingaben_.sicht.art == AufgabenSicht::Art::kategorie) a.kategorien = eingaben_.sicht.pfad;
    a = Aufgabe::init(std::move(a), std::nullopt);
    const std::string id = a.id;
    // Saved before it is selected, since the details pane looks the id up in the store and would
    // show the hint if it were missing.
    daten_.aufgabeSpeichern(a);
    auswahlSetzen({id});
    zeigeDetailsSetzen(true);
}

// Takes the first row, in the order shown, whose effective date is today or later. With today the
// 10th and rows for the 8th, 10th and 12th it selects the 10th. Undated and earlier tasks are
// skipped; without a match the selection stays as it is.
void AufgabenAnsicht::zuHeute() {
    const Tag h = heute();
    for (const AufgabeZeile& z : zeilen()) {
        if (z.istKopf()) continue;
        const auto d = z.aufgabe().wirksamesDatum(h);
        if (d && !(*d < h)) {
            auswahlSetzen({z.id()});
            tabelle_->scrollTo(modell_->index(modell_->zeileVon(z.id()), 0));
            return;
        }
    }
}

// Moves on from the first id of the selection to the next task row, passing over headers. At the
// last row, or if the task is not on show, nothing happens; it does not start again at the top.
void AufgabenAnsicht::naechsteWaehlen() {
    if (auswahl_.empty()) return;
    const std::string erste = *auswahl_.begin();
    std::vector<std::string> ids;
    for (const AufgabeZeile& z : zeilen())
        if (!z.istKopf()) ids.push_back(z.id());
    auto it = std::find(ids.begin(), ids.end(), erste);
    if (it == ids.end() || std::next(it) == ids.end()) return;
    auswahlSetzen({*std::next(it)});
}

// An action on a selected row is meant for the whole selection, on any other row for that row
// alone; the selection itself is not changed here.
IdMenge AufgabenAnsicht::gereichteIds(const std::string& id) const {
    if (auswahl_.contains(id)) return auswahl_;
    return {id};
}

void AufgabenAnsicht::primaerAktion(const IdMenge& ids) {
    if (ids.empty()) return;
    // Copied, because ids may be auswahl_ itself, as with the Return key, and auswahlSetzen
    // replaces that.
    const std::string erste = *ids.begin();
    if (AufgabeZeile::istKopfId(erste)) return;
    auswahlSetzen({erste});
    zeigeDetailsSetzen(true);
}

// The entries carry their own copy of the ids, since the menu stays open after this call and the
// selection may change meanwhile. Without ids the menu stays empty.
QMenu* AufgabenAnsicht::kontextMenue(const IdMenge& ids, QWidget* eltern) {
    auto* m = new QMenu(eltern);
    if (!ids.empty()) {
        const std::string erste = *ids.begin();
        const auto& liste = daten_.aufgaben();
        // Details are offered only for a task the store still holds; the id of a header row finds
        // none.
        if (std::any_of(liste.begin(), liste.end(), [&](const Aufgabe& a) { return a.id == erste; }))
            m->addAction(QStringLiteral("Details zeigen"), this, [this, erste] {
                auswahlSetzen({erste});
                zeigeDetailsSetzen(true);
            });
        m->addSeparator();
        m->addAction(QStringLiteral("Erledigt"), this, [this, ids] { zeilenAktion(Sammelaktion::erledigt(true), ids); });
        m->addAction(QStringLiteral("Wichtig"), this, [this, ids] {
            zeilenAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::wichtigUmschalten), ids);
        });
        m->addAction(QStringLiteral("Dringlich"), this, [this, ids] {
            zeilenAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::dringlichUmschalten), ids);
        });
        QMenu* datum = m->addMenu(QStringLiteral("Datum"));
        datum->addAction(QStringLiteral("Heute"), this, [this, ids] { zeilenAktion(Sammelaktion::datum(heute()), ids); });
        datum->addAction(QStringLiteral("Morgen"), this, [this, ids] {
            zeilenAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 1)), ids);
        });
        datum->addAction(QStringLiteral("In einer Woche"), this, [this, ids] {
            zeilenAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 7)), ids);
        });
        datum->addAction(QStringLiteral("Datum entfernen"), this,
                         [this, ids] { zeilenAktion(Sammelaktion::datum(std::nullopt), ids); });
        m->addSeparator();
        m->addAction(QStringLiteral("Löschen…"), this, [this, ids] {
            // loeschenFragen works on auswahl_, so the ids of the menu become the selection first;
            // the user then also sees which rows the question is about.
            auswahlSetzen(ids);
            loeschenFragen();
        });
    }
    return m;
}
