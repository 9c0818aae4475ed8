/*
 * Builds the main window and keeps it in step with its data models: a sidebar tree, a page column
 * with a form pane, and a toolbar. The selection is one text, eintragRoh_; a change is stored and
 * emits eintragChanged, from which page route, highlighted row, search prompt and buttons are
 * worked out anew. The models' requests for alerts and choosers arrive as signals and are served
 * once at a time, guarded by a flag per kind. The accounts model may be absent; kontenVerbinden
 * tests for it before it connects the methods that use it unchecked.
 */
#include "Brovane/fenster/Hauptfenster.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/OrdnerDialog.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/OrdnerFehlt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Teilung.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/fenster/DokumenteZeilen.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Werte.h"
#include "core/ordner/TilomaOrdner.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KommtAnsicht.h"
#include "Brovane/fenster/BereichSeite.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/SeitenleistenDelegat.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ImportBlatt.h"
#include "Brovane/konten/KontenEinstellungenBlatt.h"
#include "Brovane/konten/NeuesKontoBlatt.h"
#include "Brovane/vermoegen/BildFormatBlatt.h"
#include "Brovane/vermoegen/DepotImportBlatt.h"
#include "core/basis/CSV.h"
#include "Brovane/vermoegen/TexterkennungBanner.h"
#include "Brovane/vermoegen/VollImportBlatt.h"
#include "core/programm/Seitenleiste.h"

namespace {

// Spells a shortcut the way the platform does, for the tooltips: on macOS Ctrl+R appears with the
// command sign, elsewhere in words.
QString tastenText(const QKeySequence& k) { return k.toString(QKeySequence::NativeText); }

// The folder chooser used when umgebung_ brings none. It hands `fertig` on to OrdnerDialog; the
// callers here read an empty optional as no folder chosen.
Hauptfenster::Ordnerwaehler standardOrdnerwaehler() {
    return [](QWidget* eltern, const QString& start, std::function<void(std::optional<QString>)> fertig) {
        OrdnerDialog::oeffnen(eltern, QStringLiteral("Ordner wählen"), start, {}, std::move(fertig));
    };
}

}  // namespace

Hauptfenster::Hauptfenster(TilomaDaten& tiloma, QWidget* eltern) : Hauptfenster(tiloma, Umgebung{}, eltern) {}

// The steps build on each other. rahmenBauen already shows the stored selection and the sections'
// state, so both are read before it; modelleVerbinden may open an alert or a chooser at once, so
// the defaults for melder and ordnerwaehler come first. The updates at the end need tree, pages
// and toolbar to exist.
Hauptfenster::Hauptfenster(TilomaDaten& tiloma, Umgebung umgebung, QWidget* eltern)
    : QMainWindow(eltern), tiloma_(tiloma), umgebung_(std::move(umgebung)) {
    if (!umgebung_.melder) umgebung_.melder = standardMelder(this);
    if (!umgebung_.ordnerwaehler) umgebung_.ordnerwaehler = standardOrdnerwaehler();
    setWindowTitle(QStringLiteral("Brovane"));
    resize(1200, 760);
    // Below this the panes' own minimums would cut the toolbar and the task editor.
    setMinimumSize(mindestBreite, mindestHoehe);
    undo_ = new QUndoStack(this);

    QSettings& s = einstellungen();
    eintragRoh_ = s.value(eintragSchluessel, qt(Eintrag::standard)).toString();
    // Read once: changing "seitenleisteStart" later affects only new windows.
    const bool offen = s.value("seitenleisteStart").toString() == QLatin1String("auf");
    // A value other than "auf", or an absent key, starts the sections closed. One value sets seven
    // flags, which from then on change separately.
    doneOffen_ = listenOffen_ = auswertungenOffen_ = einstellungenOffen_ = kontenOffen_ = aufgabenOffen_ = projekteOffen_ =
        offen;

    rahmenBauen();
    modelleVerbinden();
    routeAktualisieren();
    seitenleisteAuswahlZeigen();
    suchPromptAktualisieren();
    knoepfeAktualisieren();
}

Hauptfenster::~Hauptfenster() = default;

// Returns the settings passed in through umgebung_, otherwise a QSettings of the window's own,
// created on first use and kept so that later calls give the same object. bereichQuelle hands out
// its address, so it must stay in place while a page uses it.
QSettings& Hauptfenster::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

// --- frame --------------------------------------------------------------------------

void Hauptfenster::rahmenBauen() {
    // The split view over the note of a running text recognition, which hides itself.
    auto* mitte = new QWidget(this);
    auto* spalte = new QVBoxLayout(mitte);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    split_ = new QSplitter(Qt::Horizontal, mitte);
    split_->setChildrenCollapsible(false);
    spalte->addWidget(split_, 1);
    // Creates liste_, so it has to run before the list is added to the splitter. The list goes in
    // before detail_ because the stretch factors and sizes below address the panes by position: 0
    // is the sidebar, 1 the pages.
    seitenleisteBauen();
    split_->addWidget(liste_);

    // The callbacks tell the column whether a form is open, how to close it and which one to show.
    // Without a data folder no form counts as open, whatever blattOffen says.
    detail_ = new DetailSpalte([this] { return tiloma_.ordnerURL().has_value() && blattOffen(); },
                               [this] { blattOffenSetzen(false); }, [this] { return blaetter(); }, split_);
    // The page does not open the chooser itself. It sets the request in tiloma_, and
    // zeigeOrdnerwahlChanged then leads to ordnerwahlZeigen, which guards against a second
    // chooser.
    detail_->fabrikSetzen(DetailRoute::Ansicht::ordnerFehlt, [this](const DetailRoute&) {
        return new OrdnerFehlt([this] { tiloma_.zeigeOrdnerwahlSetzen(true); });
    });
    detail_->fabrikSetzen(DetailRoute::Ansicht::bereich, [this](const DetailRoute& r) {
        return new BereichSeite(bereichRouten_, bereichQuelle(), r);
    });
    detail_->fabrikSetzen(DetailRoute::Ansicht::kommt, [](const DetailRoute& r) {
        return new KommtAnsicht(r.funktion.value_or(Funktion::nebenkostenAuswertung));
    });
    split_->addWidget(detail_);
    // With factor 0 against 1, extra width goes to the pages when the window grows.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({seitenleisteIdealBreite, 1200 - seitenleisteIdealBreite});
    Teilung::merken(split_, einstellungen(), QStringLiteral("Hauptfenster"));
    setCentralWidget(mitte);

    // Runs last because the toolbar's AnsichtLeiste is given detail_.
    werkzeugleisteBauen();
}

// Builds the sidebar from the inside out: the stored lists and the category rows first, then the
// model that takes both, then the tree on top of it. The connections follow once model, delegate
// and selection model exist; the selection model is the one setModel creates, so a later setModel
// would leave its connection behind.
void Hauptfenster::seitenleisteBauen() {
    listen_ = new GespeicherteListen([this]() -> QSettings& { return einstellungen(); }, this);
    kategorien_ = new KategorieZeilen(tiloma_, KategorieZeilen::Umgebung{umgebung_.melder, umgebung_.namensfrage, this}, this);
    listenModell_ = new SeitenleistenModell(tiloma_, *listen_, *kategorien_, umgebung_.heute, this);
    seitenleisteZeilenBauen();
    liste_ = new QTreeView(split_);
    liste_->setObjectName("Seitenleiste");
    liste_->setModel(listenModell_);
    auto* delegat = new SeitenleistenDelegat(liste_);
    liste_->setItemDelegate(delegat);
    liste_->setHeaderHidden(true);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view starts no editor by itself. Renaming begins in code, through the explicit edit()
    // call that answers umbenennenGestartet.
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click on a category starts renaming it, so it must not open or close the row as
    // well.
    liste_->setExpandsOnDoubleClick(false);
    liste_->setIndentation(14);
    // Scrolling to the current row would open the closed sections above it.
    liste_->setAutoScroll(false);
    liste_->setMinimumWidth(seitenleisteMinBreite);
    liste_->setDragEnabled(true);
    liste_->setAcceptDrops(true);
    liste_->setDropIndicatorShown(true);
    liste_->setDragDropMode(QAbstractItemView::DragDrop);
    // After a drag that ends as a move, the view would remove the dragged rows from the model
    // itself; with a copy the rows stay.
    liste_->setDefaultDropAction(Qt::CopyAction);
    liste_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The document rows show their button only under the pointer.
    liste_->setMouseTracking(true);
    liste_->viewport()->setAttribute(Qt::WA_Hover);

    // Expanding and collapsing changes only this window's copy.
    auto gruppeOffen = [this](const QModelIndex& i) -> bool& {
        const QString g = i.data(SeitenleistenModell::schluesselRolle).toString();
        if (g == QLatin1String("auswertungen")) return auswertungenOffen_;
        if (g == QLatin1String("einstellungen")) return einstellungenOffen_;
        // A key other than the two above stands for the documents header. The flag is returned by
        // reference so that offenSetzen can assign through the call.
        return listenOffen_;
    };
    // Notes what the user opened or closed. While aufbauLaeuft_ is set, the rows are being rebuilt
    // or ausklappen is expanding them, and the signals from that must not overwrite the remembered
    // state.
    auto offenSetzen = [this, gruppeOffen](const QModelIndex& i, bool offen) {
        if (aufbauLaeuft_) return;
        switch (SeitenleistenModell::art(i)) {
            case SeitenleistenModell::Zeilenart::applikationenKopf: doneOffen_ = offen; break;
            case SeitenleistenModell::Zeilenart::gruppenKopf: gruppeOffen(i) = offen; break;
            case SeitenleistenModell::Zeilenart::aufgabenKopf: aufgabenOffen_ = offen; break;
            case SeitenleistenModell::Zeilenart::kategorienKopf: projekteOffen_ = offen; break;
            case SeitenleistenModell::Zeilenart::konten: kontenOffen_ = offen; break;
            case SeitenleistenModell::Zeilenart::kontoGruppe: {
                const QString titel = i.data(SeitenleistenModell::schluesselRolle).toString();
                if (offen)
                    offeneKontoGruppen_.insert(titel);
                else
                    offeneKontoGruppen_.erase(titel);
                break;
            }
            case SeitenleistenModell::Zeilenart::dokumentOrdner:
            case SeitenleistenModell::Zeilenart::dokumentUnterordner:
                // Opening a folder has its rows built anew, which can invalidate the index, so the
                // path is taken from the row first and the index is not read after this call.
                if (dokumenteZeilen_)
                    dokumenteZeilen_->offenSetzen(
                        std::filesystem::path(utf8(i.data(SeitenleistenModell::ortRolle).toString())), offen);
                break;
            case SeitenleistenModell::Zeilenart::kategorie: {
                // The whole path identifies a category, since a name can occur under different
                // parents. The parts "A" and "B" become one text with the control character 0x1F
                // between them; ausklappen must join them the same way to find the entry again.
                const QString id = i.data(SeitenleistenModell::pfadRolle).toStringList().join(QChar(0x1F));
                if (offen)
                    offeneKategorien_.insert(id);
                else
                    offeneKategorien_.erase(id);
                break;
            }
            default: break;
        }
    };
    connect(liste_, &QTreeView::expanded, this, [offenSetzen](const QModelIndex& i) { offenSetzen(i, true); });
    connect(liste_, &QTreeView::collapsed, this, [offenSetzen](const QModelIndex& i) { offenSetzen(i, false); });

    // Turns a click or an arrow key into a new selection. Changes made by
    // seitenleisteAuswahlZeigen or by a rebuild are ignored, otherwise a reset that clears the
    // tree would count as a choice. Rows without an entry, such as headers that carry none, leave
    // the selection text as it is.
    connect(liste_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auswahlSetzen_ || aufbauLaeuft_) return;
        const QModelIndexList gewaehlt = liste_->selectionModel()->selectedIndexes();
        if (gewaehlt.isEmpty()) return;
        const QVariant e = gewaehlt.first().data(eintragRolle);
        if (e.isValid()) eintragRohSetzen(e.toString());
    });
    // The scroll position is taken before the rows vanish. If a second reset starts before the
    // first rebuild has ended, the position saved first is kept, because the bar no longer shows
    // where the user was.
    connect(listenModell_, &SeitenleistenModell::modelAboutToBeReset, this, [this] {
        if (!aufbauLaeuft_) seitenleisteScroll_ = liste_->verticalScrollBar()->value();
        aufbauLaeuft_ = true;
    });
    // The rebuild ends once selection, sections and scroll position are restored: from then on
    // clicks and arrows count again.
    connect(listenModell_, &SeitenleistenModell::neuAufgebaut, this, [this] {
        // Reselects the row and restores the open sections first, because both decide how tall the
        // content is and so how far the bar can go.
        seitenleisteOeffnen();
        // Laid out now, or the old position would not fit the range yet.
        liste_->doItemsLayout();
        liste_->verticalScrollBar()->setValue(seitenleisteScroll_);
        aufbauLaeuft_ = false;
    });
    connect(liste_, &QTreeView::customContextMenuRequested, this, &Hauptfenster::seitenleisteKontextmenue);
    connect(delegat, &SeitenleistenDelegat::menueGeklickt, this, &Hauptfenster::seitenleisteMenue);
    connect(liste_, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
        if (SeitenleistenModell::art(i) == SeitenleistenModell::Zeilenart::kategorie)
            kategorien_->umbenennenBeginnen(KategorieZeilen::pfadAus(i));
    });
    // The category model names the path to rename, also for a category that was just created; the
    // row is looked up by that path, as an index kept from earlier may be gone after a rebuild.
    connect(kategorien_, &KategorieZeilen::umbenennenGestartet, this, [this](const std::vector<std::string>& pfad) {
        const QModelIndex i = listenModell_->kategorieFinden(pfad);
        if (i.isValid()) liste_->edit(i);
    });
    // Escape ends the rename without a change; Return and a click elsewhere have written already.
    connect(delegat, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint h) {
        if (h == QAbstractItemDelegate::RevertModelCache) kategorien_->umbenennenAbbrechen();
    });
    seitenleisteOeffnen();
}

void Hauptfenster::seitenleisteOeffnen() { seitenleisteAuswahlZeigen(); }

// Brings the tree's open rows in line with the window's flags and sets. aufbauLaeuft_ is raised
// meanwhile so that the expanded and collapsed signals are not recorded as the user's doing, and
// then put back to its earlier value rather than to false, because this also runs in the middle of
// a rebuild.
void Hauptfenster::ausklappen() {
    const bool vorher = aufbauLaeuft_;
    aufbauLaeuft_ = true;
    using Art = SeitenleistenModell::Zeilenart;
    // The first two top rows are fixed: row 0 holds the applications, row 1 the documents. The
    // other sections are looked up, since their place can change or they can be absent.
    liste_->setExpanded(listenModell_->index(0, 0), doneOffen_);
    liste_->setExpanded(listenModell_->index(1, 0), listenOffen_);
    if (QStandardItem* a = listenModell_->abschnitt(Gruppe::auswertungen)) liste_->setExpanded(a->index(), auswertungenOffen_);
    if (QStandardItem* e = listenModell_->abschnitt(Gruppe::einstellungen))
        liste_->setExpanded(e->index(), einstellungenOffen_);
    liste_->setExpanded(listenModell_->finden(Art::aufgabenKopf), aufgabenOffen_);
    const QModelIndex konten = listenModell_->finden(Art::konten);
    liste_->setExpanded(konten, kontenOffen_);
    // Account groups are remembered by their title, so a renamed group comes back closed. The
    // validity test matters because an invalid index would make the loop walk the top rows.
    for (int r = 0; konten.isValid() && r < listenModell_->rowCount(konten); ++r) {
        const QModelIndex g = listenModell_->index(r, 0, konten);
        if (SeitenleistenModell::art(g) == Art::kontoGruppe)
            liste_->setExpanded(g, offeneKontoGruppen_.contains(g.data(SeitenleistenModell::schluesselRolle).toString()));
    }
    const QModelIndex kategorien = listenModell_->finden(Art::kategorienKopf);
    liste_->setExpanded(kategorien, projekteOffen_);
    if (kategorien.isValid()) {
        // Goes down into closed categories too, so that their subcategories already have the right
        // state when the parent is opened later. Rows without children have nothing to expand and
        // are skipped.
        std::function<void(const QModelIndex&)> oeffnen = [&](const QModelIndex& eltern) {
            for (int r = 0; r < listenModell_->rowCount(eltern); ++r) {
                const QModelIndex k = listenModell_->index(r, 0, eltern);
                if (!listenModell_->hasChildren(k)) continue;
                const QString id = k.data(SeitenleistenModell::pfadRolle).toStringList().join(QChar(0x1F));
                liste_->setExpanded(k, offeneKategorien_.contains(id));
                oeffnen(k);
            }
        };
        oeffnen(kategorien);
    }
    if (dokumenteZeilen_) {
        // Unlike the categories, this stops at a closed folder: its content is listed only while
        // it is open, so there are no rows below it to restore.
        std::function<void(const QModelIndex&)> ordner = [&](const QModelIndex& eltern) {
            for (int r = 0; r < listenModell_->rowCount(eltern); ++r) {
                const QModelIndex k = listenModell_->index(r, 0, eltern);
                const Art a = SeitenleistenModell::art(k);
                if (a != Art::dokumentOrdner && a != Art::dokumentUnterordner) continue;
                const bool offen = dokumenteZeilen_->istOffen(
                    std::filesystem::path(utf8(k.data(SeitenleistenModell::ortRolle).toString())));
                liste_->setExpanded(k, offen);
                if (offen) ordner(k);
            }
        };
        ordner(listenModell_->index(1, 0));
    }
    aufbauLaeuft_ = vorher;
}

QMenu* Hauptfenster::aufgabenMenue(QWidget* eltern) {
    auto* m = new QMenu(eltern);
    m->addAction(Symbole::icon("folder.badge.plus"), QStringLiteral("Neue Kategorie …"), this, [this] {
        // The name is emptied before neueKategorieChanged goes out, so that whoever reacts to the
        // signal finds no leftover text. The empty path that follows means a category without a
        // parent, which is different from nullopt, no new category at all.
        kategorieName_.clear();
        neueKategorieSetzen(std::vector<std::string>{});
    });
    m->addAction(Symbole::icon("textformat"), QStringLiteral("Kategorien nach Namen ordnen (A–Z)"), this,
                 [this] { listenModell_->kategorienOrdnen(); });
    m->addSeparator();
    m->addAction(Symbole::icon("slider.horizontal.3"), QStringLiteral("Aufgaben anpassen …"), this,
                 [this] { seitenleisteAnpassenSetzen(SeitenleisteBereich::aufgaben); });
    return m;
}

// Builds the menu for moving a group header. The list that decides which arrows are enabled must
// be the one the move works on, so `hinten` picks both the list and the moving method.
QMenu* Hauptfenster::gruppenMenue(Gruppe gruppe, QWidget* eltern) {
    auto* m = new QMenu(eltern);
    // The documents header moves its group among all four; the two sections below it only past each other.
    const bool hinten = gruppe == Gruppe::auswertungen || gruppe == Gruppe::einstellungen;
    const std::vector<Gruppe> g = hinten ? listenModell_->hintereGruppen() : listenModell_->gruppen();
    auto verschieben = [this, gruppe, hinten](int versatz) {
        if (hinten)
            listenModell_->hintereGruppeVerschieben(gruppe, versatz);
        else
            listenModell_->gruppeVerschieben(gruppe, versatz);
    };
    QAction* hoch = m->addAction(Symbole::icon("arrow.up"), QStringLiteral("Gruppe nach oben"), this,
                                 [verschieben] { verschieben(-1); });
    // The first group cannot go up and the last cannot go down. Of two rear groups, the first
    // therefore offers down alone and the second up alone; with an empty list both are disabled.
    hoch->setEnabled(!g.empty() && g.front() != gruppe);
    QAction* runter = m->addAction(Symbole::icon("arrow.down"), QStringLiteral("Gruppe nach unten"), this,
                                   [verschieben] { verschieben(1); });
    runter->setEnabled(!g.empty() && g.back() != gruppe);
    m->addSeparator();
    m->addAction(QStringLiteral("Standardreihenfolge"), this, [this] { listenModell_->gruppenStandard(); });
    return m;
}

// Holds the parent path of the category being created, or nullopt for none. An unchanged value
// sends no signal, so calling it twice with the same path has no further effect.
void Hauptfenster::neueKategorieSetzen(std::optional<std::vector<std::string>> eltern) {
    if (eltern == neueKategorie_) return;
    neueKategorie_ = std::move(eltern);
    emit neueKategorieChanged();
}

// Picks the menu by the kind of row under the pointer. Rows of other kinds get none, and the
// functions that build a menu may return null for the same result.
void Hauptfenster::seitenleisteKontextmenue(const QPoint& punkt) {
    const QModelIndex i = liste_->indexAt(punkt);
    QMenu* m = nullptr;
    switch (SeitenleistenModell::art(i)) {
        case SeitenleistenModell::Zeilenart::kategorie:
            if (i.isValid()) m = kategorien_->kontextMenue(KategorieZeilen::pfadAus(i), liste_);
            break;
        case SeitenleistenModell::Zeilenart::gruppenKopf:
            // A key that Gruppe does not know yields an empty optional, and the row stays without
            // a menu.
            if (auto g = Gruppe::init(utf8(i.data(SeitenleistenModell::schluesselRolle).toString())))
                m = gruppenMenue(*g, liste_);
            break;
        case SeitenleistenModell::Zeilenart::dokumentFehlt: m = linkMenue(i, liste_); break;
        case SeitenleistenModell::Zeilenart::dokumentOrdner:
        case SeitenleistenModell::Zeilenart::dokumentUnterordner:
        case SeitenleistenModell::Zeilenart::dokumentDatei:
            if (dokumenteZeilen_) m = dokumenteZeilen_->zeilenMenue(i, liste_);
            break;
        default: break;
    }
    if (!m) return;
    // popup returns at once while the menu is still showing, so the menu lives on the heap and
    // deletes itself when closed. Without this, menus would pile up as children of the list.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(liste_->viewport()->mapToGlobal(punkt));
}

// Answers a click on a row's button. Headers open a form or a menu at the given screen position,
// while document rows act at once: a folder that cannot be reached is unlinked, the others go to
// knopfGeklickt.
void Hauptfenster::seitenleisteMenue(const QModelIndex& index, const QPoint& global) {
    switch (SeitenleistenModell::art(index)) {
        case SeitenleistenModell::Zeilenart::applikationenKopf:
            seitenleisteAnpassenSetzen(SeitenleisteBereich::applikationen);
            break;
        case SeitenleistenModell::Zeilenart::aufgabenKopf: {
            QMenu* m = aufgabenMenue(liste_);
            m->setAttribute(Qt::WA_DeleteOnClose);
            m->popup(global);
            break;
        }
        case SeitenleistenModell::Zeilenart::konten:
        case SeitenleistenModell::Zeilenart::gruppenKopf: {
            const bool konten = SeitenleistenModell::art(index) == SeitenleistenModell::Zeilenart::konten;
            // Of the group headers only the documents carry a menu.
            if (!konten && index != listenModell_->dokumente()->index()) break;
            // Accounts and documents share this branch, as they differ just in the menu they
            // build. That menu may be null, in which case nothing opens.
            QMenu* m = konten ? kontenMenue(liste_) : dokumenteMenue(liste_);
            if (!m) break;
            m->setAttribute(Qt::WA_DeleteOnClose);
            m->popup(global);
            break;
        }
        case SeitenleistenModell::Zeilenart::dokumentFehlt: linkEntfernen(index); break;
        case SeitenleistenModell::Zeilenart::dokumentOrdner:
        case SeitenleistenModell::Zeilenart::dokumentUnterordner:
        case SeitenleistenModell::Zeilenart::dokumentDatei:
            if (dokumenteZeilen_) dokumenteZeilen_->knopfGeklickt(index);
            break;
        default: break;
    }
}

// Gives an area's view its access to the data. The folder, the tables and the read errors are
// callbacks, so the view sees the state at the time it asks and not that of its creation. They
// capture the window, so a view must not use them after the window is gone.
BereichAnsicht::Quelle Hauptfenster::bereichQuelle() {
    BereichAnsicht::Quelle q;
    q.ordner = [this] { return tiloma_.ordnerURL(); };
    q.tabelle = [this](const std::string& name) -> std::optional<Tabelle> {
        const auto& t = tiloma_.tabellen();
        auto it = t.find(name);
        if (it == t.end()) return std::nullopt;
        // The table goes out as a copy, so a reload that replaces the tables does not pull it away
        // from a view that is still working with it.
        return it->second;
    };
    q.lesefehler = [this](const std::string& name) { return tiloma_.lesefehlerText(name); };
    q.einstellungen = &einstellungen();
    return q;
}

// The cast gives null when the page shown is not an area, and then there is nothing to refresh;
// such a page reads the data when it is built.
void Hauptfenster::bereichDatenGeaendert() {
    if (auto* b = qobject_cast<BereichSeite*>(detail_->ansicht())) b->bereich()->datenGeaendert();
}

// Lays out the toolbar from left to right: the sidebar button, the page's title, the stretch, then
// reload, import and search. The pages' own elements are placed by AnsichtLeiste relative to the
// stretch and the reload button, so both must exist before it does.
void Hauptfenster::werkzeugleisteBauen() {
    auto* leiste = addToolBar(QStringLiteral("Werkzeugleiste"));
    leiste->setObjectName("Werkzeugleiste");
    leiste->setMovable(false);
    leiste->setFloatable(false);
    leiste->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Main windows offer this action in their context menu; disabled, it cannot hide the toolbar
    // and the search field with it.
    leiste->toggleViewAction()->setEnabled(false);

    const QKeySequence seitenTaste(Qt::CTRL | Qt::ALT | Qt::Key_S);
    seitenleisteKnopf_ = leiste->addAction(Symbole::icon("sidebar.left"), QStringLiteral("Seitenleiste"));
    seitenleisteKnopf_->setShortcut(seitenTaste);
    seitenleisteKnopf_->setToolTip(QStringLiteral("Seitenleiste ein- oder ausklappen (") + tastenText(seitenTaste) + ")");
    connect(seitenleisteKnopf_, &QAction::triggered, this, &Hauptfenster::seitenleisteUmschalten);

    // An empty widget that takes the spare width and so pushes what is added later to the right.
    // Its action also serves as the anchor before which the title is inserted.
    auto* abstand = new QWidget(leiste);
    abstand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QAction* mitte = leiste->addWidget(abstand);

    // The shortcuts named in the help texts belong to the menu commands.
    neuLadenKnopf_ = leiste->addAction(Symbole::icon("arrow.clockwise"), QStringLiteral("Neu laden"));
    neuLadenKnopf_->setToolTip(QStringLiteral("Alle Tabellen neu einlesen (") +
                               tastenText(QKeySequence(Qt::CTRL | Qt::Key_R)) + ")");
    connect(neuLadenKnopf_, &QAction::triggered, this, &Hauptfenster::allesNeuLaden);
    ansichtLeiste_ = new AnsichtLeiste(detail_, leiste, mitte, neuLadenKnopf_);
    leiste->insertWidget(mitte, ansichtLeiste_->titelElement());

    // Its click is connected in kontenVerbinden, as importing needs the accounts model; without
    // one knoepfeAktualisieren keeps the button disabled.
    importierenKnopf_ = leiste->addAction(Symbole::icon("square.and.arrow.down"), QStringLiteral("Importieren"));
    importierenKnopf_->setToolTip(QStringLiteral("Bank-Export importieren (") +
                                  tastenText(QKeySequence(Qt::CTRL | Qt::Key_I)) + ")");

    suchfeld_ = new QLineEdit(leiste);
    suchfeld_->setObjectName("Suchfeld");
    suchfeld_->setClearButtonEnabled(true);
    suchfeld_->setMaximumWidth(260);
    suchfeld_->setMinimumWidth(180);
    suchfeld_->addAction(QIcon::fromTheme("edit-find"), QLineEdit::LeadingPosition);
    leiste->addWidget(suchfeld_);
    connect(suchfeld_, &QLineEdit::textChanged, this, &Hauptfenster::sucheSetzen);
}

// Connects the signals of the data, the notifications and the window itself to the methods that
// redraw. It runs after rahmenBauen because the slots use the pages, the tree and the buttons, and
// some of them are called here directly.
void Hauptfenster::modelleVerbinden() {
    connect(&Benachrichtigungen::instanz(), &Benachrichtigungen::MervaskZeigeEintrag, this, [this](const QVariant& o) {
        // Only a text is a selection; it is stored as it comes.
        if (o.metaType().id() == QMetaType::QString) eintragRohSetzen(o.toString());
    });
    // The folder decides the route, the reload button and whether a form may be shown. Slots run
    // in the order they were connected, so the area's view is refreshed below after the route has
    // followed the new folder.
    connect(&tiloma_, &TilomaDaten::ordnerURLChanged, this, [this] {
        routeAktualisieren();
        knoepfeAktualisieren();
        detail_->rechteSeite()->aktualisieren();
    });
    connect(&tiloma_, &TilomaDaten::ordnerURLChanged, this, &Hauptfenster::bereichDatenGeaendert);
    connect(&tiloma_, &TilomaDaten::tabellenChanged, this, &Hauptfenster::bereichDatenGeaendert);
    connect(&tiloma_, &TilomaDaten::fehlerChanged, this, &Hauptfenster::fehlerZeigen);
    connect(&tiloma_, &TilomaDaten::zeigeOrdnerwahlChanged, this, &Hauptfenster::ordnerwahlZeigen);
    // The one place where a new selection takes effect, whether it came from the tree, a
    // notification or a finished import. Code that changes the selection goes through
    // eintragRohSetzen and needs no update calls of its own.
    connect(this, &Hauptfenster::eintragChanged, this, [this] {
        routeAktualisieren();
        seitenleisteAuswahlZeigen();
        suchPromptAktualisieren();
        knoepfeAktualisieren();
    });
    connect(this, &Hauptfenster::sucheChanged, this, &Hauptfenster::routeAktualisieren);
    connect(this, &Hauptfenster::seitenleisteAnpassenChanged, this, [this] { detail_->rechteSeite()->aktualisieren(); });
    seitenleisteDialogeVerbinden();
    // A message or a chooser request that was there before the window.
    fehlerZeigen();
    ordnerwahlZeigen();
    kontenVerbinden();
}

// Attaches the accounts model, if there is one. kontenSperreAktualisieren, kontenFehlerZeigen and
// kontenWahlZeigen use the model without a null check, which holds because they are connected and
// called from here, after the test.
void Hauptfenster::kontenVerbinden() {
    AppModell* k = umgebung_.konten;
    if (!k) return;
    connect(k, &AppModell::ordnerURLChanged, this, [this] {
        routeAktualisieren();
        knoepfeAktualisieren();
    });
    connect(k, &AppModell::fehlermeldungChanged, this, &Hauptfenster::kontenFehlerZeigen);
    connect(k, &AppModell::zeigeDateiwahlChanged, this, &Hauptfenster::kontenWahlZeigen);
    connect(k, &AppModell::zeigeOrdnerwahlChanged, this, &Hauptfenster::kontenWahlZeigen);
    connect(k, &AppModell::laedtChanged, this, &Hauptfenster::kontenSperreAktualisieren);
    connect(k, &AppModell::kontenChanged, this, &Hauptfenster::kontenSperreAktualisieren);
    // The button just sets the request; the signal it causes brings up the chooser in
    // kontenWahlZeigen, the same way as a request from elsewhere.
    connect(importierenKnopf_, &QAction::triggered, k, [k] { k->zeigeDateiwahlSetzen(true); });
    // The form pane follows the accounts' requests and the import queue.
    for (auto signal : {&AppModell::importExportChanged, &AppModell::importWarteschlangeChanged,
                        &AppModell::zeigeKontenEinstellungenChanged, &AppModell::zeigeNeuesKontoChanged,
                        &AppModell::vollPlanChanged, &AppModell::wartendeBilderChanged, &AppModell::depotPlanChanged})
        connect(k, signal, this, [this] { detail_->rechteSeite()->aktualisieren(); });
    // Goes below the splitter in the column that rahmenBauen made. The splitter has the stretch
    // factor 1, so the banner takes just the height it needs.
    if (auto* spalte = qobject_cast<QVBoxLayout*>(centralWidget()->layout()))
        spalte->addWidget(new TexterkennungBanner(*k, centralWidget()));
    // The model may have been loaded, be loading or hold a message before the window existed. Its
    // signals for that are past, so the state is read once here.
    routeAktualisieren();
    knoepfeAktualisieren();
    kontenSperreAktualisieren();
    kontenFehlerZeigen();
    kontenWahlZeigen();
}

// While the first accounts load, nothing of the window is usable; a reload with accounts shown blocks nothing.
void Hauptfenster::kontenSperreAktualisieren() {
    // Loading with no accounts yet locks the window, loading with three on show does not. Both
    // laedtChanged and kontenChanged lead here, so the lock also ends when the first accounts
    // arrive while loading goes on.
    const bool gesperrt = umgebung_.konten->laedt() && umgebung_.konten->konten().empty();
    centralWidget()->setEnabled(!gesperrt);
    // The toolbar belongs to the main window and not to the central widget, so it has to be
    // disabled separately.
    if (auto* leiste = findChild<QToolBar*>("Werkzeugleiste")) leiste->setEnabled(!gesperrt);
}

// ersteAnzeige is sent the first time the window is shown; hiding it and showing it again, or
// restoring it, does not send it again.
void Hauptfenster::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (angezeigt_) return;
    angezeigt_ = true;
    emit ersteAnzeige();
}

// --- selection ----------------------------------------------------------------------

void Hauptfenster::eintragRohSetzen(const QString& roh) {
    // The text is kept as it came, even if eintrag() cannot read it. Setting the same text again
    // stops here, which also ends the circle from signal to tree and back. The settings are
    // written before the signal, so listeners find the stored value up to date.
    if (roh == eintragRoh_) return;
    eintragRoh_ = roh;
    einstellungen().setValue(eintragSchluessel, roh);
    emit eintragChanged();
}

// Parsed from the text on each call, so there is no second copy of the selection that could fall
// out of step. A text that is no known entry gives an empty optional.
std::optional<Eintrag> Hauptfenster::eintrag() const { return Eintrag::init(utf8(eintragRoh_)); }

// An empty optional selects the standard entry and not nothing.
void Hauptfenster::eintragSetzen(const std::optional<Eintrag>& e) {
    eintragRohSetzen(qt(e ? e->schluessel() : std::string(Eintrag::standard)));
}

// True for a single account and for the overview of accounts. It decides whether the import button
// is visible and which prompt the search field shows; an unreadable selection counts as no account
// page.
bool Hauptfenster::zeigtKonten() const {
    const auto e = eintrag();
    if (!e) return false;
    return e->art() == Eintrag::Art::konto || e->funktion() == Funktion(Funktion::kontenUebersicht);
}

// Serves both the search field and callers that set a search in code. The new text is stored
// before the field is touched: setText fires textChanged, which calls this method again, and that
// call then finds the text unchanged and returns.
void Hauptfenster::sucheSetzen(const QString& text) {
    if (text == suche_) return;
    suche_ = text;
    if (suchfeld_->text() != text) suchfeld_->setText(text);
    emit sucheChanged();
}

// Switches between both panes and the pages alone. The list is hidden rather than removed, so its
// rows, selection and scroll position are still there when it returns.
void Hauptfenster::seitenleisteUmschalten() {
    spalten_ = spalten_ == Spalten::nurDetail ? Spalten::alle : Spalten::nurDetail;
    liste_->setVisible(spalten_ == Spalten::alle);
    emit spaltenChanged();
}

bool Hauptfenster::abschnittOffen(Abschnitt a) const {
    switch (a) {
        case Abschnitt::applikationen: return doneOffen_;
        case Abschnitt::dokumente: return listenOffen_;
        case Abschnitt::auswertungen: return auswertungenOffen_;
        case Abschnitt::einstellungen: return einstellungenOffen_;
    }
    return false;
}

QStandardItem* Hauptfenster::abschnitt(Abschnitt a) const {
    switch (a) {
        case Abschnitt::applikationen: return listenModell_->applikationen();
        case Abschnitt::dokumente: return listenModell_->dokumente();
        case Abschnitt::auswertungen: return listenModell_->abschnitt(Gruppe::auswertungen);
        case Abschnitt::einstellungen: return listenModell_->abschnitt(Gruppe::einstellungen);
    }
    return nullptr;
}

// Turns a list's name into its file path: "Einkauf" becomes Einkauf.md in the lists folder. Names
// such as "../x" or ".x" give nullopt, as does a missing data folder. The result does not say
// whether the file exists.
std::optional<std::string> Hauptfenster::listenOrt(const std::string& name) const {
    const auto& ordner = tiloma_.ordnerURL();
    // The name comes from a selection string: it must stay a file inside the lists folder.
    if (!ordner || name.empty() || name.front() == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    // Finding the folder or building the path can throw; the route then sees no location instead
    // of the exception reaching the event loop.
    try {
        return (TilomaOrdner(*ordner).ordnerUrl("listen") / (name + ".md")).string();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Works out the page anew from the selection, the search text and the two folders. It keeps no
// state of its own, so it can be called after a change to one of these as often as needed.
void Hauptfenster::routeAktualisieren() {
    // Account routes wait for the accounts model's folder.
    const bool kontenOrdner = umgebung_.konten && umgebung_.konten->kontenOrdner().has_value();
    detail_->routeSetzen(detailRoute(eintrag(), suche_, tiloma_.ordnerURL().has_value(), kontenOrdner,
                                     [this](const std::string& n) { return listenOrt(n); }));
}

// Marks the row whose entry equals the selection text exactly, case included, searching below
// closed sections too. If no row has it, the tree shows no selection but eintragRoh_ stays, so the
// row is marked again once a rebuild brings it back. auswahlSetzen_ keeps the change from being
// taken for a click.
void Hauptfenster::seitenleisteAuswahlZeigen() {
    const QModelIndexList treffer =
        listenModell_->match(listenModell_->index(0, 0), eintragRolle, eintragRoh_, 1,
                             Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
    auswahlSetzen_ = true;
    if (treffer.isEmpty())
        liste_->selectionModel()->clearSelection();
    else
        liste_->selectionModel()->setCurrentIndex(treffer.first(), QItemSelectionModel::ClearAndSelect);
    auswahlSetzen_ = false;
    // Showing the selected row would open the sections above it; they keep their state.
    ausklappen();
}

// The single account is tested first, because zeigtKonten is true for it as well and would give it
// the prompt for all accounts.
void Hauptfenster::suchPromptAktualisieren() {
    const auto e = eintrag();
    QString prompt = QStringLiteral("Suchen");
    if (e && e->art() == Eintrag::Art::konto)
        prompt = QStringLiteral("Konto durchsuchen");
    else if (zeigtKonten())
        prompt = QStringLiteral("Alle Konten durchsuchen");
    suchfeld_->setPlaceholderText(prompt);
}

// Reload is possible as soon as one of the two folders is set, since allesNeuLaden covers both
// models. Import needs the accounts folder and is shown on account pages alone.
void Hauptfenster::knoepfeAktualisieren() {
    const bool kontenOrdner = umgebung_.konten && umgebung_.konten->ordnerURL().has_value();
    neuLadenKnopf_->setEnabled(kontenOrdner || tiloma_.ordnerURL().has_value());
    importierenKnopf_->setVisible(zeigtKonten());
    importierenKnopf_->setEnabled(kontenOrdner);
}

void Hauptfenster::allesNeuLaden() {
    if (umgebung_.konten) umgebung_.konten->laden();
    tiloma_.neuLaden();
}

// --- form pane ----------------------------------------------------------------------

void Hauptfenster::seitenleisteAnpassenSetzen(std::optional<SeitenleisteBereich> b) {
    // An unchanged value sends no signal. A change reaches the form pane through
    // seitenleisteAnpassenChanged, which makes it ask blaetter() again; nullopt closes this form.
    if (b == seitenleisteAnpassen_) return;
    seitenleisteAnpassen_ = b;
    emit seitenleisteAnpassenChanged();
}

// Must name the same conditions as blaetter(). A form known there but not here would not count as
// open, and one known here alone would open an empty pane.
bool Hauptfenster::blattOffen() const {
    if (const AppModell* k = umgebung_.konten)
        if (k->importExport() || k->depotPlan() || k->vollPlan() || !k->wartendeBilder().empty() ||
            k->zeigeKontenEinstellungen() || k->zeigeNeuesKonto())
            return true;
    return seitenleisteAnpassen_.has_value();
}

// Handles closing; a form opens through its own request in the model or the window, so true does
// nothing. Closing withdraws the requests of all kinds, not just that of the form on view, because
// otherwise the next one in line would appear at once.
void Hauptfenster::blattOffenSetzen(bool offen) {
    if (offen) return;
    if (AppModell* k = umgebung_.konten) {
        if (k->importExport() || k->depotPlan() || k->vollPlan() || !k->wartendeBilder().empty())
            k->alleImporteAbbrechen();
        k->zeigeKontenEinstellungenSetzen(false);
        k->zeigeNeuesKontoSetzen(false);
    }
    seitenleisteAnpassenSetzen(std::nullopt);
}

// Gives the form to show as a key and a function that builds it. The key describes the content: as
// long as it stays the same the form is the same, and a new key stands for a new form. The order
// of the tests is the order of precedence, so imports come before the sidebar, account settings
// and new account forms.
RechteSeite::Seite Hauptfenster::blaetter() {
    AppModell* k = umgebung_.konten;
    // The first pending import in this order is shown: a full import, a waiting image, a
    // portfolio, then the bank exports of the queue.
    if (k && k->vollPlan()) {
        const VollPlan& plan = *k->vollPlan();
        // The key is made from the plan now, but the function reads the plan again when it runs,
        // so it has to run while the plan is still set.
        return {"voll|" + qt(plan.quelle) + "|" + qt(plan.dateiname), [this, k] {
                    // After the import the pane shows the file the sheet wrote, under the name typed there.
                    auto blatt = std::make_shared<QPointer<VollImportBlatt>>();
                    *blatt = new VollImportBlatt(*k, undo_, *k->vollPlan(), [this, blatt] {
                        if (!*blatt) return;
                        const std::string datei = (*blatt)->zielDatei();
                        eintragSetzen((*blatt)->plan().bereich == KontenOrdner::Bereich::depots ? Eintrag::depot(datei)
                                                                                                 : Eintrag::konto(datei));
                    });
                    return blatt->data();
                }};
    }
    if (k && !k->wartendeBilder().empty()) {
        // Copied, because the function and the sheet may outlast the entry at the front of the
        // queue. The image's id is the key, so the next image gets its own sheet.
        const WartendesBild bild = k->wartendeBilder().front();
        return {"bild|" + qt(bild.id), [k, bild] { return new BildFormatBlatt(*k, bild); }};
    }
    if (k && k->depotPlan()) {
        const DepotPlan& plan = *k->depotPlan();
        // A later portfolio of the same account replaces the plan: a new sheet for it.
        const QString kennung = "depot|" + qt(plan.dateiname) + "|" + qt(Werte::datumText(plan.stand)) + "|" +
                                QString::number(plan.positionen.size()) + "|" + QString::number(plan.wertVerfuegbar.alsDouble()) +
                                // planned again over an account changed since the preview
                                "|" + QString::number(plan.alt ? qHash(qt(CSV::schreiben(*plan.alt))) : 0);
        return {kennung, [this, k] {
                    // The name is copied before the sheet exists: once the import is done the plan
                    // may be cleared, and the callback still has to know which account to select.
                    const std::string datei = k->depotPlan()->dateiname;
                    return new DepotImportBlatt(*k, undo_, *k->depotPlan(),
                                                [this, datei] { eintragSetzen(Eintrag::konto(datei)); });
                }};
    }
    if (k && k->importExport()) {
        const Export& e = *k->importExport();
        // The number tells apart exports with the same file name. With importGesamt() at 3 and two
        // entries in the queue it is 1, with one entry left it is 2. The cast keeps the
        // subtraction signed.
        const QString kennung = QString::number(k->importGesamt() - static_cast<std::int64_t>(k->importWarteschlange().size())) +
                                "|" + qt(e.dateiname);
        return {kennung, [this, k, e] {
                    // An import that ends without a file leaves the selection where it was.
                    return new ImportBlatt(*k, undo_, e, [this](const std::optional<std::string>& datei) {
                        if (datei) eintragSetzen(Eintrag::konto(*datei));
                    });
                }};
    }
    if (seitenleisteAnpassen_) {
        const QString kennung = *seitenleisteAnpassen_ == SeitenleisteBereich::applikationen ? "a" : "t";
        // The area is captured by value, as seitenleisteAnpassen_ may already be reset when the
        // function runs.
        return {kennung, [this, b = *seitenleisteAnpassen_] { return anpassenForm(b); }};
    }
    if (k && k->zeigeKontenEinstellungen())
        return {"kontenEinstellungen", [this, k] {
                    return new KontenEinstellungenBlatt(*k, [this] { blattOffenSetzen(false); });
                }};
    if (k && k->zeigeNeuesKonto())
        return {"neuesKonto", [this, k] {
                    return new NeuesKontoBlatt(
                        *k, undo_, [this](const std::string& datei) { eintragSetzen(Eintrag::konto(datei)); },
                        [this] { blattOffenSetzen(false); });
                }};
    // No request is pending: an empty key and no function.
    return {};
}

// --- alerts and chooser -------------------------------------------------------------

void Hauptfenster::fehlerZeigen() {
    // Shows one message at a time. If "B" arrives while "A" is open, this returns at once; closing
    // "A" finds "B" in the model and shows it, and closing "B" clears the message. The flag is set
    // before melder is called, so the callback finds it even if it runs immediately.
    const auto& fehler = tiloma_.fehler();
    if (!fehler || fehlerOffen_) return;
    fehlerOffen_ = qt(*fehler);
    umgebung_.melder(Meldung{QStringLiteral("Brovane"), *fehlerOffen_, QString(), {QStringLiteral("OK")}}, [this](int) {
        // Copied before the reset, since the comparison below still needs the text that was shown.
        const QString gezeigt = *fehlerOffen_;
        fehlerOffen_.reset();
        // A message that arrived while the alert was open is shown next; the
        // shown one is dismissed.
        if (tiloma_.fehler() && qt(*tiloma_.fehler()) != gezeigt)
            fehlerZeigen();
        else
            tiloma_.fehlerSetzen(std::nullopt);
    });
}

// The same sequence as fehlerZeigen for the accounts model. It has its own flag, so a message from
// one model does not hold back one from the other.
void Hauptfenster::kontenFehlerZeigen() {
    AppModell* k = umgebung_.konten;
    if (!k->fehlermeldung() || kontenFehlerOffen_) return;
    kontenFehlerOffen_ = qt(*k->fehlermeldung());
    umgebung_.melder(Meldung{QStringLiteral("Brovane"), *kontenFehlerOffen_, QString(), {QStringLiteral("OK")}},
                     [this, k](int) {
                         const QString gezeigt = *kontenFehlerOffen_;
                         kontenFehlerOffen_.reset();
                         if (k->fehlermeldung() && qt(*k->fehlermeldung()) != gezeigt)
                             kontenFehlerZeigen();
                         else
                             k->fehlermeldungSetzen(std::nullopt);
                     });
}

// Serves the accounts' requests for a folder and for files. Each has its own flag, because several
// signals lead here and a request stays set while its chooser is open; without the flags a second
// chooser would open on top.
void Hauptfenster::kontenWahlZeigen() {
    AppModell* k = umgebung_.konten;
    const std::filesystem::path vorschlag = TilomaDaten::iCloudOrdnerVorschlag();
    // With the error code, a folder that is absent or cannot be read gives false instead of an
    // exception, and the chooser starts at home.
    std::error_code f;
    const QString start = std::filesystem::is_directory(vorschlag, f) ? qt(vorschlag.string()) : QDir::homePath();
    if (k->zeigeOrdnerwahl() && !kontenOrdnerwahlOffen_) {
        kontenOrdnerwahlOffen_ = true;
        umgebung_.ordnerwaehler(this, start, [this, k](std::optional<QString> gewaehlt) {
            // Flag and request are cleared before the folder is handed over, so a new request that
            // ordnerSetzen might raise is neither blocked nor wiped out. Cancelling clears them
            // too, otherwise the chooser could not be asked for again.
            kontenOrdnerwahlOffen_ = false;
            k->zeigeOrdnerwahlSetzen(false);
            if (gewaehlt) k->ordnerSetzen(std::filesystem::path(utf8(*gewaehlt)));
        });
    }
    if (k->zeigeDateiwahl() && !dateiwahlOffen_) {
        dateiwahlOffen_ = true;
        // The shared ending for a chooser passed in and for the built-in dialog. An empty
        // selection means cancelled: the request is withdrawn and nothing is imported.
        auto fertig = [this, k](std::vector<QString> gewaehlt) {
            dateiwahlOffen_ = false;
            k->zeigeDateiwahlSetzen(false);
            if (gewaehlt.empty()) return;
            std::vector<std::filesystem::path> pfade;
            for (const QString& g : gewaehlt) pfade.emplace_back(utf8(g));
            k->dateienImportieren(pfade);
        };
        if (umgebung_.dateiwaehler) {
            umgebung_.dateiwaehler(this, start, fertig);
        } else {
            auto* dialog = new QFileDialog(this, QStringLiteral("Importieren"), start);
            dialog->setFileMode(QFileDialog::ExistingFiles);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // finished also comes when the dialog is rejected, which is needed to withdraw the
            // request. In that case the list stays empty, whatever files were marked.
            connect(dialog, &QFileDialog::finished, this, [dialog, fertig](int ergebnis) {
                std::vector<QString> gewaehlt;
                if (ergebnis == QDialog::Accepted)
                    for (const QString& d : dialog->selectedFiles()) gewaehlt.push_back(d);
                fertig(gewaehlt);
            });
            // Opens without waiting, so this method returns while the dialog is still up. That is
            // why `fertig` is captured by value above.
            dialog->open();
        }
    }
}

void Hauptfenster::ordnerwahlZeigen() {
    if (!tiloma_.zeigeOrdnerwahl() || ordnerwahlOffen_) return;
    ordnerwahlOffen_ = true;
    // The chooser starts in the cloud folder where there is one, else at home.
    const std::filesystem::path vorschlag = TilomaDaten::iCloudOrdnerVorschlag();
    std::error_code f;
    const QString start = std::filesystem::is_directory(vorschlag, f) ? qt(vorschlag.string()) : QDir::homePath();
    // The request is withdrawn first, with or without a choice, and the folder is taken over after
    // that; ordnerURLChanged then brings route, buttons and form pane up to date.
    umgebung_.ordnerwaehler(this, start, [this](std::optional<QString> gewaehlt) {
        ordnerwahlOffen_ = false;
        tiloma_.zeigeOrdnerwahlSetzen(false);
        if (gewaehlt) tiloma_.ordnerUebernehmen(std::filesystem::path(utf8(*gewaehlt)));
    });
}

// --- the areas' views ----------------------------------------------------------------------------

void Hauptfenster::fabrikSetzen(DetailRoute::Ansicht ansicht, Fabrik fabrik) {
    // Lets other code supply the page for a kind of route, in the same way as rahmenBauen does for
    // its own.
    detailSpalte()->fabrikSetzen(ansicht, std::move(fabrik));
}

// Refreshes the area's view in place if it is showing one of the named views; with another view or
// no area on show nothing happens. Unlike detailNeuBauen it keeps the page and just tells it that
// its data changed.
void Hauptfenster::bereichNeuLaden(const std::vector<QString>& ansichten) {
    auto* bereich = detailSpalte()->findChild<BereichAnsicht*>();
    if (!bereich) return;
    const QString a = bereich->aktuelleRoute().ansicht;
    if (std::find(ansichten.begin(), ansichten.end(), a) != ansichten.end()) bereich->datenGeaendert();
}

void Hauptfenster::detailNeuBauen(DetailRoute::Ansicht ansicht) {
    if (detailSpalte()->route().ansicht != ansicht) return;
    // A copy is needed, because the next line replaces the column's current route. Going by way of
    // the empty route makes setting the same route again a real change, so the page is built anew,
    // and what the old page held in its widgets is lost.
    const DetailRoute r = detailSpalte()->route();
    detailSpalte()->routeSetzen(DetailRoute{});
    detailSpalte()->routeSetzen(r);
}
