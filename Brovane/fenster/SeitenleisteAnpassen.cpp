/*
 * Lets the user arrange the sidebar entries of one area, either the applications or the task
 * entries, the latter together with the category tree. Each control writes its change straight to
 * the stored lists or the project data and does not touch the display. The stores' signals then
 * trigger the rebuild: aufbauen() for the entry list, queued through spaeterAufbauen(), and
 * kategorienAufbauen() for the tree. OK therefore only closes the pane, since nothing is left to
 * save.
 */
#include "Brovane/fenster/SeitenleisteAnpassen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "Brovane/ansicht/Abschnitt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/KategorieZeilen.h"
#include "Brovane/fenster/ReihenfolgeListe.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Projekte.h"
#include "core/programm/Reihenfolge.h"
#include "core/programm/Seitenleiste.h"

using abschnitt::fuss;
using abschnitt::kopf;

namespace {

// Strips spaces and tabs at both ends: "  Haus " starts at 2, ends at 5 and gives the 4 characters
// "Haus". Text of blanks alone returns early, because there would be no start to cut from.
std::string getrimmt(const QString& text) {
    const std::string s = utf8(text);
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

}  // namespace

// The three data objects are kept by reference and must outlive this widget. `bereich` is fixed
// for its lifetime and decides which controls are built: the start choice for the applications,
// the category controls for the tasks.
SeitenleisteAnpassen::SeitenleisteAnpassen(SeitenleisteBereich bereich, TilomaDaten& tiloma, GespeicherteListen& listen,
                                           KategorieZeilen& kategorien, QWidget* eltern)
    : QWidget(eltern), bereich_(bereich), tiloma_(tiloma), gespeichert_(listen), kategorien_(kategorien) {
    setMinimumWidth(380);
    // Fills the pane's height; the bottom bar stays at the pane's foot.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(0);
    // Everything above the bottom bar lies in this scroll area, so the list and the tree can grow
    // while the bar stays visible.
    auto* rollen = new QScrollArea(this);
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    auto* inhalt = new QWidget(rollen);
    auto* lay = new QVBoxLayout(inhalt);
    lay->setContentsMargins(16, 16, 16, 16);

    const bool apps = bereich_ == SeitenleisteBereich::applikationen;
    if (apps) {
        start_ = new SegmentAuswahl(QStringLiteral("Beim Start"), inhalt);
        start_->setObjectName("Start");
        start_->segmenteSetzen({QStringLiteral("Zugeklappt"), QStringLiteral("Aufgeklappt")});
        auto* reihe = new QHBoxLayout;
        reihe->addWidget(new QLabel(QStringLiteral("Beim Start"), inhalt));
        reihe->addStretch(1);
        reihe->addWidget(start_);
        lay->addLayout(reihe);
        lay->addWidget(fuss(QStringLiteral("Gilt ab dem nächsten Start der App."), inhalt));
        // Segment 1 is stored as "auf" and the other as "zu"; aufbauen() maps the text back the
        // same way, so both places must change together.
        connect(start_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
            gespeichert_.schreiben(Seitenleiste::startSchluessel, i == 1 ? QStringLiteral("auf") : QStringLiteral("zu"));
        });
        lay->addSpacing(12);
        lay->addWidget(kopf(QStringLiteral("Applikationen"), inhalt));
    } else {
        lay->addWidget(kopf(QStringLiteral("Einträge unter Aufgaben"), inhalt));
    }
    // The arrows show icons only, and each row has the hide toggle.
    liste_ = new ReihenfolgeListe(false, true, inhalt);
    liste_->setObjectName("Eintraege");
    lay->addWidget(liste_);
    // The step is applied to the order on show, as eintraege() computes it, and the complete
    // result is stored. Two quick clicks thus build on each other even if the rows are not redrawn
    // in between.
    connect(liste_, &ReihenfolgeListe::pfeil, this, [this](const std::string& s, int versatz) {
        gespeichert_.schreiben(reihenfolgeSchluessel(),
                               qt(Reihenfolge::text(Reihenfolge::verschieben(s, versatz, eintraege()))));
    });
    // A drag already delivers the whole new order, so it is stored as it comes.
    connect(liste_, &ReihenfolgeListe::gezogen, this, [this](const std::vector<std::string>& neu) {
        gespeichert_.schreiben(reihenfolgeSchluessel(), qt(Reihenfolge::text(neu)));
    });
    // The hidden set is read again at the moment of the click, so the change applies to what is
    // stored now and not to what was shown when the row was built.
    connect(liste_, &ReihenfolgeListe::ausblenden, this, [this](const std::string& s, bool aus) {
        gespeichert_.schreiben(ausSchluessel(),
                               qt(Seitenleiste::ausblenden(utf8(gespeichert_.lesen(ausSchluessel())), s, aus)));
    });
    lay->addWidget(fuss(apps ? QStringLiteral("Die Pfeile ändern die Reihenfolge. Ausgeblendete Applikationen "
                                              "verschwinden aus der Seitenleiste; hier lassen sie sich wieder einblenden.")
                             : QStringLiteral("Die Pfeile ändern die Reihenfolge, Ausblenden nimmt den Eintrag aus der "
                                              "Seitenleiste."),
                        inhalt));

    if (!apps) {
        lay->addSpacing(12);
        lay->addWidget(kopf(QStringLiteral("Kategorien"), inhalt));
        auto* reihe = new QHBoxLayout;
        neueKategorie_ = new QLineEdit(inhalt);
        neueKategorie_->setObjectName("NeueKategorie");
        neueKategorie_->setPlaceholderText(QStringLiteral("Neue Kategorie oben"));
        neueKategorie_->setAccessibleName(QStringLiteral("Neue Kategorie"));
        anlegen_ = new QPushButton(QStringLiteral("Anlegen"), inhalt);
        anlegen_->setObjectName("Anlegen");
        // Keeps this button from taking over Return; OK is meant to stay the default button.
        anlegen_->setAutoDefault(false);
        // Matches the empty field at the start; from then on each text change decides, and a name
        // of blanks alone does not enable the button.
        anlegen_->setEnabled(false);
        auto* az = new QToolButton(inhalt);
        az->setObjectName("AZ");
        az->setText(QStringLiteral("A–Z"));
        az->setIcon(Symbole::icon("textformat"));
        az->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        az->setToolTip(QStringLiteral("Alle Kategorien von A bis Z ordnen"));
        reihe->addWidget(neueKategorie_, 1);
        reihe->addWidget(anlegen_);
        reihe->addWidget(az);
        lay->addLayout(reihe);
        connect(neueKategorie_, &QLineEdit::textChanged, this,
                [this] { anlegen_->setEnabled(!getrimmt(neueKategorie_->text()).empty()); });
        // Return in the field reaches kategorieAnlegen() even while the button is disabled, which
        // is why that method checks the name again.
        connect(neueKategorie_, &QLineEdit::returnPressed, this, &SeitenleisteAnpassen::kategorieAnlegen);
        connect(anlegen_, &QPushButton::clicked, this, &SeitenleisteAnpassen::kategorieAnlegen);
        connect(az, &QToolButton::clicked, this, &SeitenleisteAnpassen::kategorienOrdnen);

        kategorienModell_ = new QStandardItemModel(this);
        kategorienBaum_ = new QTreeView(inhalt);
        kategorienBaum_->setObjectName("Kategorien");
        kategorienBaum_->setHeaderHidden(true);
        kategorienBaum_->setModel(kategorienModell_);
        kategorienBaum_->setMinimumHeight(260);
        // Names are not edited in place; the context menu is the way to rename a category.
        kategorienBaum_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        kategorienBaum_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(kategorienBaum_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& p) {
            const QModelIndex i = kategorienBaum_->indexAt(p);
            if (!i.isValid()) return;
            QMenu* m = kategorien_.kontextMenue(KategorieZeilen::pfadAus(i), kategorienBaum_);
            // There may be no menu for the category, in which case nothing opens.
            if (!m) return;
            // popup() returns at once, so the menu has to delete itself when it closes; otherwise
            // each right click would leave one behind until the tree is destroyed.
            m->setAttribute(Qt::WA_DeleteOnClose);
            // The position comes in viewport coordinates, so it is mapped from the viewport and
            // not from the tree.
            m->popup(kategorienBaum_->viewport()->mapToGlobal(p));
        });
        lay->addWidget(kategorienBaum_, 1);
        lay->addWidget(fuss(QStringLiteral("Rechtsklick auf eine Kategorie: Unterkategorie anlegen, umbenennen, nach "
                                           "oben/unten, löschen. Ziehen ordnet um."),
                            inhalt));
        // The tree is computed from the stored paths and the tasks together, so a change in either
        // one rebuilds it.
        connect(&tiloma_, &TilomaDaten::projekteChanged, this, &SeitenleisteAnpassen::kategorienAufbauen);
        connect(&tiloma_, &TilomaDaten::aufgabenChanged, this, &SeitenleisteAnpassen::kategorienAufbauen);
        // The signals only cover later changes; the first filling has to be asked for.
        kategorienAufbauen();
    }
    lay->addStretch(1);
    rollen->setWidget(inhalt);
    stapel->addWidget(rollen, 1);

    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    stapel->addWidget(linie);
    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(12, 10, 12, 10);
    auto* standardKnopf = new QPushButton(QStringLiteral("Standard wiederherstellen"), this);
    standardKnopf->setObjectName("Standard");
    standardKnopf->setAutoDefault(false);
    connect(standardKnopf, &QPushButton::clicked, this, &SeitenleisteAnpassen::standardWiederherstellen);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    // The closing action is looked up at the click, not here: RechteSeite places the form in its
    // pane only after the constructor has returned, and before that the lookup would find no pane.
    connect(ok, &QPushButton::clicked, this, [this] { SeiteSchliessen::fuer(this).aktion(); });
    leiste->addWidget(standardKnopf);
    leiste->addStretch(1);
    leiste->addWidget(ok);
    stapel->addLayout(leiste);

    // Follows every write to the stored lists, including those made elsewhere, so the rows show
    // what is stored.
    connect(&gespeichert_, &GespeicherteListen::geschrieben, this, &SeitenleisteAnpassen::spaeterAufbauen);
    aufbauen();
}

// Each area has its own key for the order, as ausSchluessel() has for the hidden entries; a change
// to one area leaves the other's settings alone.
const char* SeitenleisteAnpassen::reihenfolgeSchluessel() const {
    return bereich_ == SeitenleisteBereich::applikationen ? Seitenleiste::reihenfolgeApplikationenSchluessel
                                                          : Seitenleiste::reihenfolgeAufgabenSchluessel;
}

const char* SeitenleisteAnpassen::ausSchluessel() const {
    return bereich_ == SeitenleisteBereich::applikationen ? Seitenleiste::ausgeblendeteApplikationenSchluessel
                                                          : Seitenleiste::ausgeblendeteAufgabenSchluessel;
}

std::vector<std::string> SeitenleisteAnpassen::standard() const {
    return bereich_ == SeitenleisteBereich::applikationen ? Seitenleiste::applikationenStandard()
                                                          : Seitenleiste::aufgabenEintraegeStandard();
}

// Applies the stored order to the area's standard entries. This is the one source of the order for
// both the display and the arrow steps, so an arrow moves a row relative to the neighbours the
// user sees.
std::vector<std::string> SeitenleisteAnpassen::eintraege() const {
    return Reihenfolge::ordnen(utf8(gespeichert_.lesen(reihenfolgeSchluessel())), standard());
}

// Merges several writes into one rebuild: restoring the standard for the applications writes three
// values, but only the first queues a call.
void SeitenleisteAnpassen::spaeterAufbauen() {
    if (geplant_) return;
    geplant_ = true;
    // Later: the button or toggle that wrote must not lose its row while its click runs.
    QMetaObject::invokeMethod(this, [this] { aufbauen(); }, Qt::QueuedConnection);
}

void SeitenleisteAnpassen::aufbauen() {
    // Cleared first, so a write that happens during the rebuild can queue another one.
    geplant_ = false;
    const std::set<std::string> aus = Seitenleiste::kommaMenge(utf8(gespeichert_.lesen(ausSchluessel())));
    std::vector<ReihenfolgeListe::Zeile> zeilen;
    const bool apps = bereich_ == SeitenleisteBereich::applikationen;
    // Hidden entries stay in this list with their toggle set, since this is where they are shown
    // again. Task entries get an empty symbol, which makes the row show its title alone.
    for (const std::string& s : eintraege()) {
        if (apps)
            zeilen.push_back({s, qt(Seitenleiste::applikationTitel(s)), Seitenleiste::applikationSymbol(s), aus.contains(s)});
        else
            zeilen.push_back({s, qt(Seitenleiste::aufgabenEintragTitel(s)), {}, aus.contains(s)});
    }
    liste_->setzen(zeilen);
    // The start choice exists only for the applications. Any stored text other than "auf",
    // including none, selects the first segment.
    if (start_) {
        const QString start = gespeichert_.lesen(Seitenleiste::startSchluessel);
        start_->waehlen(start == QLatin1String("auf") ? 1 : 0);
    }
}

void SeitenleisteAnpassen::kategorienAufbauen() {
    kategorienModell_->clear();
    // The root item must be fetched after clear(), which replaces it along with all rows.
    kategorien_.fuellen(kategorienModell_->invisibleRootItem(),
                        Projekte::kategorieKnoten(tiloma_.projekte().pfade, tiloma_.aufgaben()));
    // Clearing also loses which branches were open, so the whole tree is opened after each
    // rebuild.
    kategorienBaum_->expandAll();
}

// Adds the name as a path with one element, which makes it a top-level category. The paths are
// merged with those from the tasks before writing, so categories that so far only occur on tasks
// are stored as well. The tree is not touched here; it follows from the change signal of the data.
void SeitenleisteAnpassen::kategorieAnlegen() {
    const std::string name = getrimmt(neueKategorie_->text());
    if (name.empty()) return;
    std::vector<std::vector<std::string>> pfade = tiloma_.projekte().pfade;
    pfade.push_back({name});
    tiloma_.projekteSchreiben(Projektbaum{Projekte::allePfade(pfade, tiloma_.aufgaben())});
    // Emptying the field also disables the button again through textChanged.
    neueKategorie_->clear();
}

void SeitenleisteAnpassen::kategorienOrdnen() {
    // Starts from the merged paths, so categories known only from tasks are sorted and stored
    // along with the rest.
    std::vector<std::vector<std::string>> pfade = Projekte::allePfade(tiloma_.projekte().pfade, tiloma_.aufgaben());
    Seitenleiste::pfadeSortieren(pfade);
    tiloma_.projekteSchreiben(Projektbaum{pfade});
}

// Resets only the current area's order and hidden entries, plus the start choice for the
// applications; categories stay as they are. The rows follow through the queued rebuild.
void SeitenleisteAnpassen::standardWiederherstellen() {
    gespeichert_.schreiben(reihenfolgeSchluessel(), QString());
    gespeichert_.schreiben(ausSchluessel(), QString());
    if (bereich_ == SeitenleisteBereich::applikationen)
        gespeichert_.schreiben(Seitenleiste::startSchluessel, QStringLiteral("zu"));
}
