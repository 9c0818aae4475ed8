/*
 * Builds the sidebar's tree from the stored orders, the tasks and the categories, and turns drops
 * and menu actions into changes of that data. A drop or action does not rearrange the rows itself:
 * it hands the change to a store or a row helper, whose signal schedules neuAufbauen. Each rebuild
 * replaces the whole tree, so an index or item pointer must not be kept across one. Roles on the
 * rows say what they are and which key they stand for, and the drop code relies on them. What
 * nimmt accepts and what dropMimeData carries out have to be changed together.
 */
#include "Brovane/fenster/SeitenleistenModell.h"

#include <QFont>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/fenster/DokumenteZeilen.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/KontenZeilen.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/AufgabenBand.h"
#include "core/aufgaben/Projekte.h"
#include "core/aufgaben/Sammelaktion.h"
#include "core/programm/Eintrag.h"
#include "core/programm/Funktion.h"
#include "core/programm/Reihenfolge.h"
#include "core/programm/Seitenleiste.h"
#include "core/programm/Ziehdaten.h"

using Zeilenart = SeitenleistenModell::Zeilenart;

namespace {

QStandardItem* neueZeile(Zeilenart art, const QString& titel, std::string_view symbol = {}) {
    auto* z = new QStandardItem(titel);
    if (!symbol.empty()) z->setIcon(Symbole::icon(symbol));
    z->setData(static_cast<int>(art), SeitenleistenModell::artRolle);
    // Replaces the default flags of QStandardItem, which would allow selecting, editing, dragging
    // and dropping. Callers add back what their row needs.
    z->setFlags(Qt::ItemIsEnabled);
    return z;
}

// Makes a row selectable and stores the key of the entry it stands for, so a selectable row built
// here has an eintragRolle.
void waehlbar(QStandardItem* z, const Eintrag& e) {
    z->setData(qt(e.schluessel()), SeitenleistenModell::eintragRolle);
    z->setFlags(z->flags() | Qt::ItemIsSelectable);
}

void fett(QStandardItem* z) {
    QFont f = z->font();
    f.setBold(true);
    z->setFont(f);
}

// These two groups stand below the documents and change places only with each other, see
// gruppeAblegen.
bool istHintere(Gruppe g) { return g == Gruppe::auswertungen || g == Gruppe::einstellungen; }

// The documents header shares its kind with the other group headers, so only the key tells it
// apart. The literal has to match the raw value of Gruppe::listen that neuAufbauen stores.
bool istDokumente(const QModelIndex& i) {
    return SeitenleistenModell::art(i) == Zeilenart::gruppenKopf &&
           i.data(SeitenleistenModell::schluesselRolle).toString() == QLatin1String("listen");
}

// Returns one text or none. An account drag is turned away here, so it is not read as text even
// when konten_ is not set.
std::vector<std::string> texteAus(const QMimeData* daten) {
    if (!daten || !daten->hasText() || daten->hasFormat(SeitenleistenModell::kontoMime)) return {};
    return {utf8(daten->text())};
}

}  // namespace

SeitenleistenModell::SeitenleistenModell(TilomaDaten& tiloma, GespeicherteListen& listen, KategorieZeilen& kategorien,
                                         std::function<Tag()> heute, QObject* eltern)
    : QStandardItemModel(eltern), tiloma_(tiloma), listen_(listen), kategorien_(kategorien), heute_(std::move(heute)) {
    // Needed before the first build, because aufgabenGruppe asks for the day on every rebuild.
    if (!heute_) heute_ = [] { return Tag::aus(std::chrono::system_clock::now()); };
    for (auto signal : {&TilomaDaten::aufgabenChanged, &TilomaDaten::projekteChanged,
                        &TilomaDaten::kategoriefarbenChanged})
        connect(&tiloma_, signal, this, &SeitenleistenModell::spaeterNeuAufbauen);
    connect(&listen_, &GespeicherteListen::geschrieben, this, &SeitenleistenModell::spaeterNeuAufbauen);
    neuAufbauen();
}

// An invalid index or a row with neither role gives the enumerator with value 0, so callers that
// may hold an invalid index check it first.
SeitenleistenModell::Zeilenart SeitenleistenModell::art(const QModelIndex& i) {
    // KategorieZeilen marks its rows by their path alone.
    if (i.data(pfadRolle).isValid()) return Zeilenart::kategorie;
    return static_cast<Zeilenart>(i.data(artRolle).toInt());
}

// Either pointer may be null: the accounts then show only their title, and the documents header
// stays without rows and menu. The pointers are kept for later rebuilds and drops, so the objects
// must stay alive as long as the model uses them. The rebuild here is immediate, so the new rows
// exist on return.
void SeitenleistenModell::zeilenSetzen(KontenZeilen* konten, DokumenteZeilen* dokumente) {
    konten_ = konten;
    dokumenteZeilen_ = dokumente;
    if (konten_) connect(konten_, &KontenZeilen::geaendert, this, &SeitenleistenModell::spaeterNeuAufbauen);
    if (dokumenteZeilen_) connect(dokumenteZeilen_, &DokumenteZeilen::geaendert, this, &SeitenleistenModell::spaeterNeuAufbauen);
    neuAufbauen();
}

// --- stored orders -----------------------------------------------------------------

std::vector<Gruppe> SeitenleistenModell::gruppen() const {
    std::vector<Gruppe> g;
    for (const std::string& s : Reihenfolge::ordnen(utf8(listen_.lesen(Seitenleiste::gruppenReihenfolgeSchluessel)),
                                                    Seitenleiste::gruppenStandard()))
        if (auto gruppe = Gruppe::init(s)) g.push_back(*gruppe);
    return g;
}

std::vector<std::string> SeitenleistenModell::sichtbareApplikationen() const {
    return Seitenleiste::sichtbar(utf8(listen_.lesen(Seitenleiste::reihenfolgeApplikationenSchluessel)),
                                  Seitenleiste::applikationenStandard(),
                                  utf8(listen_.lesen(Seitenleiste::ausgeblendeteApplikationenSchluessel)));
}

// Returns the functions listed under one of the two rear groups, and nothing for other groups. A
// function that is already visible among the applications is left out, so it does not appear
// twice. With a stored order of a, b, c and b shown as an application, the result is a, c.
std::vector<std::string> SeitenleistenModell::gruppenEintraege(Gruppe g) const {
    const bool auswertungen = g == Gruppe::auswertungen;
    if (!auswertungen && g != Gruppe::einstellungen) return {};
    std::vector<std::string> liste =
        auswertungen ? Reihenfolge::ordnen(utf8(listen_.lesen(Seitenleiste::reihenfolgeAuswertungenSchluessel)),
                                           Seitenleiste::auswertungenStandard())
                     : Reihenfolge::ordnen(utf8(listen_.lesen(Seitenleiste::reihenfolgeEinstellungenSchluessel)),
                                           Seitenleiste::einstellungenStandard());
    // The projects' settings have no list of their own; they close the settings.
    if (!auswertungen) liste.emplace_back(Funktion(Funktion::projekte).rawValue());
    const std::vector<std::string> gezeigt = sichtbareApplikationen();
    // Unknown keys must go here too, because gruppenAbschnitt dereferences the result of
    // Funktion::init without checking it.
    std::erase_if(liste, [&](const std::string& s) {
        return std::find(gezeigt.begin(), gezeigt.end(), s) != gezeigt.end() || !Funktion::init(s);
    });
    return liste;
}

// Keeps the relative order from gruppen(), so the first element is the rear group shown higher up.
std::vector<Gruppe> SeitenleistenModell::hintereGruppen() const {
    std::vector<Gruppe> g = gruppen();
    std::erase_if(g, [](Gruppe x) { return x != Gruppe::auswertungen && x != Gruppe::einstellungen; });
    return g;
}

std::vector<std::string> SeitenleistenModell::aufgabenEintraege() const {
    return Seitenleiste::sichtbar(utf8(listen_.lesen(Seitenleiste::reihenfolgeAufgabenSchluessel)),
                                  Seitenleiste::aufgabenEintraegeStandard(),
                                  utf8(listen_.lesen(Seitenleiste::ausgeblendeteAufgabenSchluessel)));
}

// --- building ----------------------------------------------------------------------

void SeitenleistenModell::spaeterNeuAufbauen() {
    // Several signals in one go, such as a drop that writes both tasks and categories, lead to a
    // single rebuild. neuAufbauen clears the flag.
    if (geplant_) return;
    geplant_ = true;
    // Later, so that a drop handler that wrote returns before its rows go.
    QMetaObject::invokeMethod(this, [this] { neuAufbauen(); }, Qt::QueuedConnection);
}

// Builds the tasks header with one child for each visible entry, in the given order. The returned
// item has no parent yet; the caller must append it, which passes on ownership.
QStandardItem* SeitenleistenModell::aufgabenGruppe(const std::vector<std::string>& eintraege) const {
    const std::vector<Aufgabe>& aufgaben = tiloma_.aufgaben();
    const Tag heute = heute_();

    QStandardItem* kopf = neueZeile(Zeilenart::aufgabenKopf, QStringLiteral("Aufgaben"), "checklist");
    waehlbar(kopf, Eintrag::bereich(Funktion::aufgaben));
    kopf->setData(QStringLiteral("Aufgaben: Kategorien anlegen und ordnen, Einträge anpassen"), menueRolle);

    QList<QStandardItem*> zeilen;
    for (const std::string& schluessel : eintraege) {
        if (schluessel == "kategorien") {
            QStandardItem* k = neueZeile(Zeilenart::kategorienKopf, QStringLiteral("Kategorien"), "tag");
            waehlbar(k, Eintrag::aufgabenSicht("plan"));
            k->setFlags(k->flags() | Qt::ItemIsDropEnabled);
            // Has to be appended before kategorien_.fuellen adds the categories. dropMimeData
            // counts on this row being the first and subtracts 1 from the row numbers under this
            // header.
            QStandardItem* ohne = neueZeile(Zeilenart::ohneKategorie, QStringLiteral("Ohne Kategorie"), "tray");
            waehlbar(ohne, Eintrag::aufgabenBand(AufgabenBand::andere));
            ohne->setFlags(ohne->flags() | Qt::ItemIsDropEnabled);
            // Counts tasks that are not done and have no category at all.
            const auto offenOhne = std::count_if(aufgaben.begin(), aufgaben.end(),
                                                 [](const Aufgabe& a) { return !a.erledigt && a.kategorien.empty(); });
            ohne->setData(static_cast<qlonglong>(offenOhne), anzahlRolle);
            k->appendRow(ohne);
            kategorien_.fuellen(k, Projekte::kategorieKnoten(tiloma_.projekte().pfade, aufgaben));
            zeilen << k;
        } else if (schluessel == "wiederkehrend") {
            QStandardItem* w = neueZeile(Zeilenart::wiederkehrend, QStringLiteral("Wiederkehrend"),
                                         "arrow.triangle.2.circlepath");
            waehlbar(w, Eintrag::aufgabenSicht("wiederkehrend"));
            // A task that is both yearly and has a rhythm counts once; finished ones do not count.
            const auto n = std::count_if(aufgaben.begin(), aufgaben.end(), [](const Aufgabe& a) {
                return !a.erledigt && (a.jaehrlich || a.rhythmus.has_value());
            });
            w->setData(static_cast<qlonglong>(n), anzahlRolle);
            zeilen << w;
        } else {
            const auto& baender = AufgabenBand::terminBaender();
            const auto band = std::find_if(baender.begin(), baender.end(),
                                           [&](AufgabenBand b) { return b.rawValue() == schluessel; });
            // A stored key that is neither of the two special entries nor a known band gets no
            // row.
            if (band == baender.end()) continue;
            QStandardItem* b = neueZeile(Zeilenart::band, qt(band->titel()), band->symbol());
            waehlbar(b, Eintrag::aufgabenBand(*band));
            b->setData(qt(band->rawValue()), schluesselRolle);
            // Only these two bands have a drop action. nimmt and dropMimeData check the same two
            // keys, so a further band needs a change in all three places.
            if (*band == AufgabenBand::heute || *band == AufgabenBand::wichtig)
                b->setFlags(b->flags() | Qt::ItemIsDropEnabled);
            const auto n = AufgabenBand::zaehlen(aufgaben, heute, *band);
            b->setData(static_cast<qlonglong>(n), anzahlRolle);
            zeilen << b;
        }
    }
    kopf->appendRows(zeilen);
    return kopf;
}

QStandardItem* SeitenleistenModell::gruppenAbschnitt(Gruppe g) const {
    QStandardItem* kopf = neueZeile(Zeilenart::gruppenKopf, qt(g.titel()));
    fett(kopf);
    kopf->setData(qt(g.rawValue()), schluesselRolle);
    kopf->setToolTip(QStringLiteral("Zum Umsortieren auf eine andere Gruppe ziehen"));
    // Sets the flags anew without ItemIsSelectable: the header can be dragged and dropped on but
    // not selected.
    kopf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    QList<QStandardItem*> zeilen;
    for (const std::string& schluessel : gruppenEintraege(g)) {
        // Safe to dereference only because gruppenEintraege has removed every key Funktion::init
        // rejects.
        const Funktion f = *Funktion::init(schluessel);
        QStandardItem* z = neueZeile(Zeilenart::funktion, qt(f.titel()), f.symbol());
        waehlbar(z, Eintrag::bereich(f));
        z->setData(qt(f.rawValue()), schluesselRolle);
        zeilen << z;
    }
    kopf->appendRows(zeilen);
    return kopf;
}

// The applications header is row 0 and carries no key, so it is returned by position and the
// search for the others starts at row 1. A group without a row gives null.
QStandardItem* SeitenleistenModell::abschnitt(Gruppe g) const {
    if (g == Gruppe::tiloma) return rowCount() > 0 ? item(0) : nullptr;
    for (int r = 1; r < rowCount(); ++r)
        if (item(r)->data(schluesselRolle).toString() == qt(g.rawValue())) return item(r);
    return nullptr;
}

// Puts together the complete new tree first and swaps it in at the end. The top level is fixed:
// applications, then documents, then the rear groups in their stored order. Only those last ones
// follow the group order here.
void SeitenleistenModell::neuAufbauen() {
    geplant_ = false;
    QStandardItem* kopf = neueZeile(Zeilenart::applikationenKopf, QStringLiteral("Applikationen"));
    fett(kopf);
    kopf->setData(QStringLiteral("Applikationen: Reihenfolge, Ausblenden, Start auf oder zu"), menueRolle);
    QList<QStandardItem*> zeilen;
    for (const std::string& schluessel : sichtbareApplikationen()) {
        if (schluessel == "aufgaben") {
            zeilen << aufgabenGruppe(aufgabenEintraege());
        } else if (schluessel == "konten") {
            // The accounts group comes with its own model; until then its title stands here.
            QStandardItem* k = neueZeile(Zeilenart::konten, QStringLiteral("Konten"), "creditcard");
            k->setData(QStringLiteral("konten"), schluesselRolle);
            // Without the helper the row is neither selectable nor has a menu.
            if (konten_) {
                waehlbar(k, Eintrag::bereich(Funktion::kontenUebersicht));
                k->setData(QStringLiteral("Konten: importieren, ordnen, anlegen, entfernen"), menueRolle);
                konten_->fuellen(k);
            }
            zeilen << k;
        } else if (auto f = Funktion::init(schluessel)) {
            QStandardItem* z = neueZeile(Zeilenart::funktion, qt(f->titel()), f->symbol());
            waehlbar(z, Eintrag::bereich(*f));
            z->setData(qt(f->rawValue()), schluesselRolle);
            zeilen << z;
        }
    }
    kopf->appendRows(zeilen);

    QStandardItem* dokumente = neueZeile(Zeilenart::gruppenKopf, qt(Gruppe(Gruppe::listen).titel()));
    fett(dokumente);
    dokumente->setData(qt(Gruppe(Gruppe::listen).rawValue()), schluesselRolle);
    dokumente->setToolTip(QStringLiteral("Zum Umsortieren auf eine andere Gruppe ziehen"));
    dokumente->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    // The header gets its menu only together with the helper, and the tooltip set above is
    // replaced by one that also mentions dropping files.
    if (dokumenteZeilen_) {
        dokumente->setData(QStringLiteral("Dokumente: neue Datei, Ordner verknüpfen, ordnen. Entfernen: das Minus an der "
                                          "Zeile (beim Überfahren)"),
                           menueRolle);
        dokumente->setToolTip(QStringLiteral("Zum Umsortieren auf eine andere Gruppe ziehen\nMarkdown-Dateien hierher "
                                             "ziehen, um sie in „Dokumente“ zu übernehmen"));
        dokumenteZeilen_->fuellen(dokumente);
    }

    // The rows are built off the model: the views hear of two inserts, not one per row.
    QList<QStandardItem*> hintere;
    for (Gruppe g : hintereGruppen()) hintere << gruppenAbschnitt(g);

    // Deletes all old items, which ends every index and pointer taken before. The new rows are
    // already complete at this point, so nothing below reads the old ones.
    clear();
    appendRow(kopf);
    appendRow(dokumente);
    for (QStandardItem* h : hintere) appendRow(h);
    // Sent only once all rows are in, so a receiver can look up rows in the new tree.
    emit neuAufgebaut();
}

// Searches the whole tree for a row of the given kind; an empty key accepts the first one.
// Category rows are marked by their path and not by artRolle, so they are looked up with
// kategorieFinden instead.
QModelIndex SeitenleistenModell::finden(Zeilenart gesucht, const QString& schluessel) const {
    const QModelIndexList treffer = match(index(0, 0), artRolle, static_cast<int>(gesucht), -1,
                                          Qt::MatchExactly | Qt::MatchRecursive);
    for (const QModelIndex& i : treffer)
        if (schluessel.isEmpty() || i.data(schluesselRolle).toString() == schluessel) return i;
    return {};
}

// Walks down from the "Kategorien" header. For the path Haus, Garten it first looks for a child
// whose path has one part ending in Haus, then below that for one with two parts ending in Garten.
// An empty path, a hidden header or a missing level gives an invalid index.
QModelIndex SeitenleistenModell::kategorieFinden(const std::vector<std::string>& pfad) const {
    const QModelIndex kopf = finden(Zeilenart::kategorienKopf);
    if (!kopf.isValid() || pfad.empty()) return {};
    // Level by level: the rows of one level are siblings.
    QModelIndex eltern = kopf;
    for (std::size_t tiefe = 0; tiefe < pfad.size(); ++tiefe) {
        const QString name = qt(pfad[tiefe]);
        QModelIndex gefunden;
        for (int r = 0; r < rowCount(eltern) && !gefunden.isValid(); ++r) {
            const QModelIndex k = index(r, 0, eltern);
            const QStringList p = k.data(pfadRolle).toStringList();
            if (art(k) == Zeilenart::kategorie && p.size() == static_cast<qsizetype>(tiefe + 1) && p.back() == name)
                gefunden = k;
        }
        if (!gefunden.isValid()) return {};
        eltern = gefunden;
    }
    return eltern;
}

// --- drops and menu actions ----------------------------------------------------------

bool SeitenleistenModell::aufHeuteAblegen(const std::vector<std::string>& texte) {
    const auto ids = Ziehdaten::aufgaben(texte);
    if (!ids) return false;
    tiloma_.aufHeuteLegen(*ids);
    return true;
}

// Writes only if at least one dropped task has no importance or one of 2 or less. If all of them
// are at 3, nothing is stored, yet the drop still counts as accepted. Once a write is needed, the
// action is applied to all dropped ids.
bool SeitenleistenModell::wichtigAblegen(const std::vector<std::string>& texte) {
    const auto ids = Ziehdaten::aufgaben(texte);
    if (!ids) return false;
    const std::vector<Aufgabe>& liste = tiloma_.aufgaben();
    const bool noetig = std::any_of(liste.begin(), liste.end(), [&](const Aufgabe& a) {
        return ids->contains(a.id) && (!a.wichtigkeit || *a.wichtigkeit <= 2);
    });
    if (noetig) tiloma_.aufgabenSchreiben(Sammelaktion::wichtig(true).anwenden(*ids, liste, heute_()));
    return true;
}

bool SeitenleistenModell::ohneKategorieAblegen(const std::vector<std::string>& texte) {
    const auto ids = Ziehdaten::aufgaben(texte);
    if (!ids) return false;
    tiloma_.kategorieZuweisen(*ids, {});
    return true;
}

bool SeitenleistenModell::kategorienAblegen(const std::vector<std::string>& texte) {
    const auto pfad = Ziehdaten::kategorie(texte);
    // Dropping on the header moves a category to the top level. A path with one part, such as
    // Haus, is there already and is refused; Haus, Garten has two parts and is moved.
    if (!pfad || pfad->size() < 2) return false;
    const auto ergebnis = Projekte::verschieben(*pfad, {}, kategorien_.allePfade(), tiloma_.aufgaben());
    if (!ergebnis) return false;
    // The move returns the new paths first and the adjusted tasks second. The tasks are written
    // only if the move changed them.
    if (ergebnis->second != tiloma_.aufgaben()) tiloma_.aufgabenSchreiben(ergebnis->second);
    // The colours stay under the old paths: the category takes the colour of its new place.
    tiloma_.projekteSchreiben(Projektbaum{ergebnis->first});
    return true;
}

// Changes only the order of the paths; the tasks are not touched.
void SeitenleistenModell::kategorienOrdnen() {
    std::vector<std::vector<std::string>> pfade = kategorien_.allePfade();
    Seitenleiste::pfadeSortieren(pfade);
    tiloma_.projekteSchreiben(Projektbaum{pfade});
}

// A drop on the documents header moves the dragged group within the full order. On a rear group's
// header only the other rear group is accepted, and the two swap places. A text that names no
// group is refused.
bool SeitenleistenModell::gruppeAblegen(const std::vector<std::string>& texte, Gruppe ziel) {
    const auto gezogen = Ziehdaten::gruppe(texte);
    if (!gezogen) return false;
    if (ziel != Gruppe::listen) {
        if (!istHintere(*gezogen) || !istHintere(ziel)) return false;
        if (*gezogen != ziel) {
            const std::vector<Gruppe> h = hintereGruppen();
            // With only two rear groups, the upper one can go only down and the lower one only up.
            // Dropping the lower on the upper therefore gives an offset of -1.
            hintereGruppeVerschieben(*gezogen, h.front() == *gezogen ? 1 : -1);
        } else {
            // Dropped on itself: offset 0 swaps the group with itself, so the order is written
            // back unchanged.
            hintereGruppeVerschieben(ziel, 0);
        }
        return true;
    }
    std::vector<std::string> liste;
    for (Gruppe g : gruppen()) liste.emplace_back(g.rawValue());
    listen_.schreiben(Seitenleiste::gruppenReihenfolgeSchluessel,
                      qt(Reihenfolge::text(Reihenfolge::verschiebenAuf(gezogen->rawValue(), ziel.rawValue(), liste))));
    return true;
}

void SeitenleistenModell::gruppeVerschieben(Gruppe gruppe, int versatz) {
    std::vector<std::string> liste;
    for (Gruppe g : gruppen()) liste.emplace_back(g.rawValue());
    listen_.schreiben(Seitenleiste::gruppenReihenfolgeSchluessel,
                      qt(Reihenfolge::text(Reihenfolge::verschieben(gruppe.rawValue(), versatz, liste))));
}

// Moves a rear group past its neighbour among the rear groups, leaving the others where they are.
// With the order tiloma, auswertungen, listen, einstellungen, moving einstellungen by -1 gives
// tiloma, einstellungen, listen, auswertungen. gruppeVerschieben would count listen as a step.
void SeitenleistenModell::hintereGruppeVerschieben(Gruppe gruppe, int versatz) {
    std::vector<std::string> liste;
    for (Gruppe g : gruppen()) liste.emplace_back(g.rawValue());
    const std::vector<Gruppe> hintere = hintereGruppen();
    const auto pos = std::find(hintere.begin(), hintere.end(), gruppe);
    if (pos != hintere.end()) {
        const auto ziel = (pos - hintere.begin()) + versatz;
        // A target beyond either end swaps nothing, but the list is still written. Both searches
        // find their element, since liste and hintere come from the same stored order.
        if (ziel >= 0 && ziel < static_cast<std::ptrdiff_t>(hintere.size()))
            std::iter_swap(std::find(liste.begin(), liste.end(), gruppe.rawValue()),
                           std::find(liste.begin(), liste.end(), hintere[static_cast<std::size_t>(ziel)].rawValue()));
    }
    gruppenSchreiben(liste);
}

void SeitenleistenModell::gruppenSchreiben(const std::vector<std::string>& liste) {
    listen_.schreiben(Seitenleiste::gruppenReihenfolgeSchluessel, qt(Reihenfolge::text(liste)));
}

void SeitenleistenModell::gruppenStandard() { listen_.schreiben(Seitenleiste::gruppenReihenfolgeSchluessel, QString()); }

// --- item model ----------------------------------------------------------------------

QStringList SeitenleistenModell::mimeTypes() const {
    // The URL list is for incoming files only; mimeData does not produce one.
    return {QStringLiteral("text/plain"), QString::fromLatin1(kontoMime),
            QString::fromLatin1(DokumenteZeilen::verknuepfungMime), QStringLiteral("text/uri-list")};
}

QMimeData* SeitenleistenModell::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) return nullptr;
    // Only the first row is carried, even if several are passed in.
    const QModelIndex i = indexes.first();
    if (art(i) == Zeilenart::dokumentOrdner || art(i) == Zeilenart::dokumentFehlt) {
        auto* d = new QMimeData;
        // A link travels as its row number in decimal digits, so row 3 becomes "3", and
        // dropMimeData reads it back with toInt.
        d->setData(DokumenteZeilen::verknuepfungMime, QByteArray::number(i.row()));
        return d;
    }
    if (art(i) == Zeilenart::konto) {
        auto* d = new QMimeData;
        d->setData(kontoMime, i.data(dateiRolle).toString().toUtf8());
        return d;
    }
    QString text;
    if (art(i) == Zeilenart::kategorie)
        text = KategorieZeilen::ziehdaten(KategorieZeilen::pfadAus(i));
    else if (art(i) == Zeilenart::gruppenKopf)
        if (auto g = Gruppe::init(utf8(i.data(schluesselRolle).toString()))) text = qt(Ziehdaten::gruppeText(*g));
    // Rows of other kinds, and headers whose key names no group, leave the text empty and so
    // cannot be dragged.
    if (text.isEmpty()) return nullptr;
    auto* d = new QMimeData;
    d->setText(text);
    return d;
}

// Decides for text drags whether a place accepts them, without changing anything. The view passes
// a row of 0 or more for a place between rows and -1 for a drop directly on eltern.
bool SeitenleistenModell::nimmt(const std::vector<std::string>& texte, int zeile, const QModelIndex& eltern) const {
    if (texte.empty()) return false;
    if (zeile >= 0) {
        // Between rows: only a category among its siblings.
        const Zeilenart a = art(eltern);
        return eltern.isValid() && (a == Zeilenart::kategorienKopf || a == Zeilenart::kategorie) &&
               Ziehdaten::kategorie(texte).has_value();
    }
    switch (art(eltern)) {
        case Zeilenart::band: {
            const QString b = eltern.data(schluesselRolle).toString();
            return (b == QLatin1String("heute") || b == QLatin1String("wichtig")) && Ziehdaten::aufgaben(texte);
        }
        case Zeilenart::ohneKategorie: return Ziehdaten::aufgaben(texte).has_value();
        case Zeilenart::kategorienKopf: return Ziehdaten::kategorie(texte).has_value();
        case Zeilenart::kategorie: return Ziehdaten::kategorie(texte) || Ziehdaten::aufgaben(texte);
        case Zeilenart::gruppenKopf: {
            // The documents header takes any group, the other headers only the two rear ones, as
            // in gruppeAblegen.
            const auto g = Ziehdaten::gruppe(texte);
            return g && (istDokumente(eltern) || istHintere(*g));
        }
        default: return false;
    }
}

// Gives the row a dragged link should go to, or -1 for no valid place. Between the rows under the
// documents header it is that row number; directly on a link in row 4 it is 4. A drop on the
// header itself gives -1.
int SeitenleistenModell::linkZiel(const QModelIndex& eltern, int zeile) const {
    if (!eltern.isValid()) return -1;
    if (art(eltern) == Zeilenart::gruppenKopf && eltern == dokumente()->index()) return zeile < 0 ? -1 : zeile;
    const Zeilenart a = art(eltern);
    if ((a == Zeilenart::dokumentOrdner || a == Zeilenart::dokumentFehlt) && zeile < 0) return eltern.row();
    return -1;
}

bool SeitenleistenModell::canDropMimeData(const QMimeData* daten, Qt::DropAction, int zeile, int,
                                          const QModelIndex& eltern) const {
    if (konten_ && daten && daten->hasFormat(kontoMime))
        return KontenZeilen::ziel(eltern, zeile, QString::fromUtf8(daten->data(kontoMime))).has_value();
    if (dokumenteZeilen_ && daten && daten->hasFormat(DokumenteZeilen::verknuepfungMime))
        return linkZiel(eltern, zeile) >= 0;
    // A drag with URLs can offer text as well, so it is caught before the text is looked at. Only
    // the documents header takes files.
    if (dokumenteZeilen_ && daten && daten->hasUrls()) return eltern.isValid() && istDokumente(eltern);
    return eltern.isValid() && nimmt(texteAus(daten), zeile, eltern);
}

// Tests the formats in the same order as canDropMimeData, so a drag is carried out by the branch
// that accepted it. Text drags then go by place: between rows for sorting categories, on a row for
// everything else.
bool SeitenleistenModell::dropMimeData(const QMimeData* daten, Qt::DropAction, int zeile, int,
                                       const QModelIndex& eltern) {
    if (konten_ && daten && daten->hasFormat(kontoMime))
        return konten_->ablegen(eltern, zeile, QString::fromUtf8(daten->data(kontoMime)));
    if (dokumenteZeilen_ && daten && daten->hasFormat(DokumenteZeilen::verknuepfungMime)) {
        const int ziel = linkZiel(eltern, zeile);
        bool ok = false;
        const int quelle = daten->data(DokumenteZeilen::verknuepfungMime).toInt(&ok);
        // A payload that is not a number leaves ok false, and nothing is moved.
        if (ziel >= 0 && ok) dokumenteZeilen_->verschieben(quelle, ziel);
        // The rows follow the model; the view removes nothing itself.
        return false;
    }
    if (dokumenteZeilen_ && daten && daten->hasUrls()) {
        if (!eltern.isValid() || !istDokumente(eltern)) return false;
        return dokumenteZeilen_->abgelegt(daten->urls());
    }
    const std::vector<std::string> texte = texteAus(daten);
    if (!eltern.isValid() || texte.empty()) return false;
    if (zeile >= 0) {
        // Dragging a category among its siblings.
        const auto pfad = Ziehdaten::kategorie(texte);
        if (!pfad || !nimmt(texte, zeile, eltern)) return false;
        const bool oben = art(eltern) == Zeilenart::kategorienKopf;
        const std::vector<std::string> ebene = oben ? std::vector<std::string>{} : KategorieZeilen::pfadAus(eltern);
        // Sorting works only within one level, so the category's parent path must equal the path
        // of the row it is dropped into. For Haus, Garten the parent is Haus; directly under
        // "Kategorien" the level is the empty path.
        std::vector<std::string> pfadEltern = *pfad;
        pfadEltern.pop_back();
        if (pfadEltern != ebene) return false;
        // The drag carries a path and not a row, so the source is looked up in the current tree.
        // If the category is gone, the drop is refused.
        const QModelIndex quelle = kategorieFinden(*pfad);
        if (!quelle.isValid()) return false;
        // "Ohne Kategorie" is the first row under "Kategorien" and no category.
        const int versatz = oben ? 1 : 0;
        // With categories A, B and C in rows 1 to 3, dragging C to just above A gives zeile 1, so
        // source 2 and target 0. A drop above "Ohne Kategorie" would give -1, which max raises to
        // 0.
        kategorien_.geschwisterBewegen(ebene, {quelle.row() - versatz}, std::max(0, zeile - versatz));
        return true;
    }
    switch (art(eltern)) {
        case Zeilenart::band: {
            const QString b = eltern.data(schluesselRolle).toString();
            if (b == QLatin1String("heute")) return aufHeuteAblegen(texte);
            if (b == QLatin1String("wichtig")) return wichtigAblegen(texte);
            return false;
        }
        case Zeilenart::ohneKategorie: return ohneKategorieAblegen(texte);
        case Zeilenart::kategorienKopf: return kategorienAblegen(texte);
        case Zeilenart::kategorie: return kategorien_.ablegen(texte, KategorieZeilen::pfadAus(eltern));
        case Zeilenart::gruppenKopf: {
            const auto ziel = Gruppe::init(utf8(eltern.data(schluesselRolle).toString()));
            return ziel && gruppeAblegen(texte, *ziel);
        }
        default: return false;
    }
}

bool SeitenleistenModell::setData(const QModelIndex& index, const QVariant& wert, int rolle) {
    if (rolle == Qt::EditRole && art(index) == Zeilenart::kategorie) {
        // The row keeps its text; the rebuild after the write shows the new name.
        kategorien_.neuerNameSetzen(wert.toString());
        // Receives only the path, so the new name must have been set just before.
        kategorien_.umbenennenAbschliessen(KategorieZeilen::pfadAus(index));
        return false;
    }
    return QStandardItemModel::setData(index, wert, rolle);
}
