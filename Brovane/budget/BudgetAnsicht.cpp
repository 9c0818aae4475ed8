/*
 * Draws the budget wizard: seven steps with a step bar on top, navigation buttons below and a side
 * pane for entering own incomes and items. A change in the store or the accounts, and a change of
 * step, runs neuZeichnen, which builds the current step anew from the store, and then
 * schluesselPruefen, which compares the inputs of the analysis with the last key. A changed active
 * key drops the old result and starts a background computation on copies; its result comes back on
 * the GUI thread and steps 2 to 4 are drawn again. Edits in the steps do not touch widgets
 * elsewhere: they go through einstellungAendern into the store, whose change signal brings them
 * back. Only the overrides for the phone suggestions live in the user's settings, so those rows
 * are refreshed by hand.
 */
#include "Brovane/budget/BudgetAnsicht.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <cmath>
#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <set>

#include "Brovane/ansicht/Abschnitt.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/budget/MeinBudgetAnsicht.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Rollstand.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/budget/BudgetBlaetter.h"
#include "Brovane/budget/BudgetEinnahmenModell.h"
#include "Brovane/budget/BudgetPostenModell.h"
#include "Brovane/budget/BudgetRad.h"
#include "Brovane/budget/BudgetVorschlagModell.h"
#include "core/basis/Unicode.h"
#include "core/budget/BudgetVorschlaege.h"
#include "core/ordner/TilomaOrdner.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

// Must equal the number of titles in schrittTitel, because the loops below index that list up to
// schritte - 1. Steps are counted from 0 in the code and from 1 on screen.
constexpr int schritte = 7;

QFrame* trenner(QWidget* eltern) {
    auto* f = new QFrame(eltern);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A form in the grouped style that scrolls when the pane is low.
QScrollArea* formular(QVBoxLayout*& layout) {
    // The scroll area is returned without a parent and gets one when neuZeichnen adds it to the
    // layout. The inner widget belongs to the scroll area; callers fetch it with widget() and use
    // it as the parent of what they build, so a whole step goes away together with its form.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* innen = new QWidget;
    layout = new QVBoxLayout(innen);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(6);
    scroll->setWidget(innen);
    return scroll;
}

// "März 2025"
QString monatJahr(const Tag& t) {
    return QLocale(QLocale::German).standaloneMonthName(static_cast<int>(t.monat), QLocale::LongFormat) + " " +
           QString::number(t.jahr);
}

}  // namespace

// The position in this list is the value of schritt_, so a new title in the middle also moves the
// numbers in neuZeichnen, analyseSchritt and the tests for steps 2 to 4.
const QStringList& BudgetAnsicht::schrittTitel() {
    static const QStringList t = {"Konten", "Zeitraum", "Einnahmen", "Abbuchungen", "Ergebnis", "Budget", "Tabelle"};
    return t;
}

// Builds the parts that stay for the life of the view; the content of a step is not built here but
// by neuZeichnen. The first drawing is the last statement, since it uses the step bar, the
// buttons, the content layout and the pane.
BudgetAnsicht::BudgetAnsicht(TilomaDaten& daten, AppModell& konten, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), konten_(konten), umgebung_(std::move(umgebung)) {
    setObjectName("BudgetAnsicht");
    // A caller may pass its own computation; without one the real one is filled in here, so
    // analyseStarten can call it without a check.
    if (!umgebung_.rechner) umgebung_.rechner = &BudgetRechnung::berechnen;
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    leerAnsicht_ = new KeinInhalt("Keine Daten", "tray", "Konten und Einnahmen werden gelesen …", this);
    layout_->addWidget(leerAnsicht_);

    rahmen_ = new QWidget(this);
    auto* r = new QVBoxLayout(rahmen_);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    schrittAuswahl_ = new SegmentAuswahl("Schritt", rahmen_);
    QStringList segmente;
    for (int i = 0; i < schritte; ++i) segmente << QString::number(i + 1) + " · " + schrittTitel()[i];
    schrittAuswahl_->segmenteSetzen(segmente);
    // Measured while the bar still carries the long titles. schrittKoepfeAnpassen compares against
    // this width later, when the bar may already show bare numbers and its own size hint would be
    // too small to tell whether the titles fit again.
    volleKopfBreite_ = schrittAuswahl_->sizeHint().width();
    // The frame is watched and not this view, because the bar sits in the frame and the frame's
    // width can change while the view keeps its size, as when the pane beside it takes room.
    rahmen_->installEventFilter(this);
    auto* kopf = new QHBoxLayout;
    kopf->setContentsMargins(16, 12, 16, 8);
    kopf->addWidget(schrittAuswahl_);
    kopf->addStretch();
    r->addLayout(kopf);
    inhaltsLayout_ = new QVBoxLayout;
    inhaltsLayout_->setContentsMargins(0, 0, 0, 0);
    r->addLayout(inhaltsLayout_, 1);
    r->addWidget(trenner(rahmen_));
    auto* nav = new QHBoxLayout;
    nav->setContentsMargins(16, 10, 16, 10);
    zurueck_ = new QPushButton("Zurück", rahmen_);
    weiter_ = new QPushButton("Weiter", rahmen_);
    weiter_->setDefault(true);
    vonVorn_ = new QPushButton("Von vorn", rahmen_);
    nav->addWidget(zurueck_);
    nav->addStretch();
    nav->addWidget(vonVorn_);
    nav->addWidget(weiter_);
    r->addLayout(nav);
    // The pane keeps no decision of its own about what to show: the first function tells from the
    // two flags whether a form is wanted, the second clears them, the third gives a key and a
    // factory for the form. Whoever changes a flag must call aktualisieren afterwards.
    seite_ = new RechteSeite(
        rahmen_, [this] { return neuerPosten_ || neueEinnahme_; }, [this] { seiteSchliessen(); },
        [this] {
            // The item form is asked for first and wins when both flags are set. That happens when
            // the income form is open and neuenPostenZeigen is called, since it leaves
            // neueEinnahme_ as it is.
            if (neuerPosten_)
                return RechteSeite::Seite{"posten", [this]() -> QWidget* { return new BudgetPostenBlatt(daten_, heute()); }};
            return RechteSeite::Seite{"einnahme", [this]() -> QWidget* { return new BudgetEinnahmeBlatt(daten_); }};
        },
        this);
    layout_->addWidget(seite_);

    connect(schrittAuswahl_, &SegmentAuswahl::gewaehltGeaendert, this, &BudgetAnsicht::schrittSetzen);
    // No range check is needed here or for the next button: schrittSetzen clamps the number.
    connect(zurueck_, &QPushButton::clicked, this, [this] { schrittSetzen(schritt_ - 1); });
    connect(weiter_, &QPushButton::clicked, this, [this] { schrittSetzen(schritt_ + 1); });
    connect(vonVorn_, &QPushButton::clicked, this, [this] { schrittSetzen(0); });
    // Only the wizard's side: the forms in the pane take Return themselves.
    auto* eingabe = new QShortcut(QKeySequence(Qt::Key_Return), rahmen_);
    // Qt looks for a matching shortcut before the focused child gets the key, so the handler below
    // has to deal with text fields itself.
    eingabe->setContext(Qt::WidgetWithChildrenShortcut);
    connect(eingabe, &QShortcut::activated, this, [this] {
        // Return in an amount field commits the amount and stays on the step.
        if (auto* feld = qobject_cast<QLineEdit*>(QApplication::focusWidget()); feld && rahmen_->isAncestorOf(feld)) {
            // Losing the focus makes the field emit editingFinished, and that signal is what
            // stores the typed sum.
            feld->clearFocus();
            return;
        }
        // Going through the button keeps its rules for the keyboard too: nothing happens on the
        // last step, where it is hidden, or without a chosen account, where it is disabled.
        if (weiter_->isVisible() && weiter_->isEnabled()) weiter_->click();
    });

    // Redraws first and checks the key second. On an analysis step with changed inputs the first
    // drawing still shows the old result; the key check then discards it and draws the progress
    // view, all before control returns to the event loop. A change that leaves the key alone, such
    // as a new amount for an income, ends with the redraw.
    auto neu = [this] {
        neuZeichnen();
        schluesselPruefen();
    };
    connect(&daten_, &TilomaDaten::budgetChanged, this, neu);
    connect(&daten_, &TilomaDaten::tabellenChanged, this, neu);
    connect(&konten_, &AppModell::kontenChanged, this, neu);
    connect(&konten_, &AppModell::kontenEinstellungenChanged, this, neu);
    neu();
}

BudgetAnsicht::~BudgetAnsicht() = default;

bool BudgetAnsicht::eventFilter(QObject* o, QEvent* e) {
    // The event is only observed and still passed on, so the frame handles its own resize as
    // usual.
    if (o == rahmen_ && e->type() == QEvent::Resize) schrittKoepfeAnpassen();
    return QWidget::eventFilter(o, e);
}

void BudgetAnsicht::schrittKoepfeAnpassen() {
    // The 32 are the left and right margins of the header row, 16 each. With a full width of 700
    // the bar shows bare numbers as soon as the frame is narrower than 732.
    const bool kompakt = rahmen_->width() < volleKopfBreite_ + 32;
    QStringList segmente;
    for (int i = 0; i < schritte; ++i)
        segmente << (kompakt ? QString::number(i + 1) : QString::number(i + 1) + " · " + schrittTitel()[i]);
    // Resize events come in quick succession while a window is dragged. Only crossing the limit
    // changes the texts, so the buttons are not rebuilt for each event.
    if (segmente == schrittAuswahl_->segmente()) return;
    // The current step is handed over with the new texts so that the rebuilt bar still marks it.
    schrittAuswahl_->segmenteSetzen(segmente, schritt_);
    // The buttons are looked up again after the texts were set. The tooltips keep the full titles
    // readable when only numbers are shown; the double bound keeps the index inside both the
    // button list and the titles.
    const auto knoepfe = schrittAuswahl_->findChildren<QAbstractButton*>();
    for (int i = 0; i < knoepfe.size() && i < schritte; ++i)
        knoepfe[i]->setToolTip(QString::number(i + 1) + " · " + schrittTitel()[i]);
}

// The item flag has to be cleared here, because the pane would otherwise keep offering the item
// form, which it asks for first.
void BudgetAnsicht::neueEinnahmeZeigen() {
    neuerPosten_ = false;
    neueEinnahme_ = true;
    seite_->aktualisieren();
}

void BudgetAnsicht::neuenPostenZeigen() {
    neuerPosten_ = true;
    seite_->aktualisieren();
}

// Clears both flags, whichever form was open, since both can be set at the same time.
void BudgetAnsicht::seiteSchliessen() {
    neuerPosten_ = false;
    neueEinnahme_ = false;
    seite_->aktualisieren();
}

// The one source of today's date for the calculations in this view. A supplied clock wins over the
// system clock, which lets a caller fix the day; the budget step gets the same supplied clock.
Tag BudgetAnsicht::heute() const { return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now()); }

// The table only has to exist; one without rows does not count as empty here. Without accounts or
// without that table no step is drawn and no analysis is started.
bool BudgetAnsicht::leer() const {
    return konten_.konten().empty() || daten_.tabellen().find("Einnahmen") == daten_.tabellen().end();
}

std::vector<std::string> BudgetAnsicht::gewaehlteKonten() const {
    return BudgetRechnung::gewaehlteKonten(daten_.budget(), konten_.konten(), konten_.kontenEinstellungen());
}

BudgetZeitraum BudgetAnsicht::zeitraum() const { return BudgetRechnung::zeitraum(daten_.budget().monate, heute()); }

// The step is shown counted from 1: schritt_ 2 gives "3 von 7 · Einnahmen". Empty while there is
// nothing to analyse.
QString BudgetAnsicht::untertitel() const {
    if (leer()) return {};
    return QString::number(schritt_ + 1) + " von " + QString::number(schritte) + " · " + schrittTitel()[schritt_];
}

// The single way to change the step, used by the bar and the buttons. A number outside the range
// is clamped, so 7 becomes 6 and -1 becomes 0. If the bar reports the step that is already
// current, the equality test ends the call, so drawing and selecting cannot chase each other.
void BudgetAnsicht::schrittSetzen(int schritt) {
    schritt = std::clamp(schritt, 0, schritte - 1);
    if (schritt == schritt_) return;
    schritt_ = schritt;
    neuZeichnen();
    // The step itself goes into the key, so it is checked after each change of step; entering an
    // analysis step is what can start the computation.
    schluesselPruefen();
}

// Replaces the whole step widget instead of updating it, so a step only has to know how to build
// itself from the current state. Keeps the scroll position when the same step is drawn again.
void BudgetAnsicht::neuZeichnen() {
    const bool istLeer = leer();
    leerAnsicht_->setVisible(istLeer);
    seite_->setVisible(!istLeer);
    if (istLeer) {
        Leiste::titelSetzen(this, {}, {});
        if (inhalt_) inhalt_->deleteLater();
        // Marks that no step is on screen. When data arrives later, the drawing counts as a new
        // step and does not try to restore a scroll position.
        gezeichnet_ = -1;
        return;
    }
    Leiste::titelSetzen(this, "Budget", untertitel());
    schrittAuswahl_->waehlen(schritt_);
    zurueck_->setEnabled(schritt_ > 0);
    // True for index 6 only, the last of the seven steps: there the button to start over takes the
    // place of the one to go on.
    const bool letzter = schritt_ > 5;
    vonVorn_->setVisible(letzter);
    weiter_->setVisible(!letzter);
    // Without an account the later steps have nothing to work on, so the way forward stays closed
    // until one is chosen. The stored list can be empty on purpose, which is different from not
    // being set.
    weiter_->setEnabled(!gewaehlteKonten().empty());

    // Only a redraw of the same step keeps the scroll position; another step starts at the top.
    const bool gleich = inhalt_ && gezeichnet_ == schritt_;
    // Has to be read before the old widget is hidden and taken out of the layout below.
    const int rollstand = gleich ? Rollstand::lesen(inhalt_) : 0;
    // The old step may be the sender of the change: it goes later.
    if (inhalt_) {
        inhalt_->hide();
        inhaltsLayout_->removeWidget(inhalt_);
        inhalt_->deleteLater();
    }
    QWidget* neu = nullptr;
    // Steps 2 to 4 share one entry, because all three need the analysis; analyseSchritt decides
    // between the progress view and the real step.
    switch (schritt_) {
        case 0: neu = kontenSchritt(); break;
        case 1: neu = zeitraumSchritt(); break;
        case 2:
        case 3:
        case 4: neu = analyseSchritt(); break;
        case 5: neu = new MeinBudgetAnsicht(daten_, {umgebung_.heute}); break;
        default: neu = new MeinBudgetTabelle(daten_); break;
    }
    inhalt_ = neu;
    inhaltsLayout_->addWidget(neu);
    // A child added to a parent that is already on screen is not shown at once by itself. Showing
    // it here lets it be visible before the scroll position is set at the end.
    if (isVisible()) neu->show();
    gezeichnet_ = schritt_;
    // A one-time request from vorschlaegeAblegen: the confirmation label is found by its object
    // name and handed to the scroll logic. The flag is cleared right away, so later redraws of the
    // step leave the scrolling to the user.
    QWidget* meldung = meldungZeigen_ ? neu->findChild<QWidget*>("vorschlaegeMeldung") : nullptr;
    meldungZeigen_ = false;
    if (gleich) Rollstand::setzen(neu, rollstand, meldung);
}

// Decides whether the analysis must run again. The key holds what the result depends on, so a
// signal that changed none of it costs only a comparison. The order matters: remember the key,
// make running computations outdated, drop the old result, start the new run, draw.
void BudgetAnsicht::schluesselPruefen() {
    if (leer()) return;
    AnalyseSchluessel s = BudgetRechnung::schluessel(schritt_, daten_.budget(), konten_.konten(),
                                                      konten_.kontenEinstellungen(), daten_.tabellen());
    // The remembered key is empty before the first check, so the first call with data gets past
    // this line.
    if (schluessel_ && *schluessel_ == s) return;
    schluessel_ = s;
    // Counted up even when the new key is inactive, so a computation still running for the old
    // inputs can no longer deliver. If run 4 is under way and the key changes, lauf_ becomes 5 and
    // the result of run 4 is ignored.
    ++lauf_;
    // An inactive key starts nothing and leaves the last result in place. Since the flag is part
    // of the key, the next active key differs from it and leads to a fresh run.
    if (!s.aktiv) return;
    // Steps 2 to 4 take a missing result as the sign to show the progress view, so it must be gone
    // before the redraw below.
    analyse_.reset();
    analyseStarten(BudgetRechnung::eingaben(daten_.budget(), konten_.konten(), konten_.kontenEinstellungen(),
                                            daten_.tabellen(), heute()));
    if (schritt_ >= 2 && schritt_ <= 4) neuZeichnen();
}

// Runs the computation on a pool thread and takes the result back on the GUI thread, where the
// finished signal is handled. Therefore analyse_ and lauf_ are touched by one thread only and need
// no lock.
void BudgetAnsicht::analyseStarten(AnalyseEingaben eingaben) {
    // Copied, because the handler must compare the number this run was started with against the
    // counter at the time it ends.
    const quint64 lauf = lauf_;
    auto* beobachter = new QFutureWatcher<BudgetAnalyse>(this);
    connect(beobachter, &QFutureWatcher<BudgetAnalyse>::finished, this, [this, beobachter, lauf] {
        // Placed before the test so that the watcher of an outdated run is removed as well. The
        // deletion waits for the event loop, so reading the result two lines below is still valid.
        beobachter->deleteLater();
        if (lauf != lauf_) return;
        analyse_ = beobachter->result();
        // The user may have moved to another step meanwhile; then the result is just kept and the
        // next visit decides by the key.
        if (schritt_ >= 2 && schritt_ <= 4) neuZeichnen();
        emit analyseFertig();
    });
    // Set after the connection, so the end of a very short run is not missed. The worker owns
    // copies of the function and the inputs and does not capture this view, so it can finish even
    // if the view is destroyed first.
    beobachter->setFuture(
        QtConcurrent::run([rechner = umgebung_.rechner, eingaben = std::move(eingaben)] { return rechner(eingaben); }));
}

// Every change of the budget settings in this view takes this path: copy the stored settings, let
// the caller edit the copy, write it back. After a successful write nothing is drawn here, since
// the view already redraws on budgetChanged.
void BudgetAnsicht::einstellungAendern(const std::function<void(BudgetEinstellungen&)>& aendern) {
    BudgetEinstellungen b = daten_.budget();
    aendern(b);
    // An edit that ends where it began is not written, so clicking or leaving a field without a
    // change causes no file write.
    if (b == daten_.budget()) return;
    // A failed write leaves the store's settings: the control shows them again.
    if (!daten_.budgetSchreiben(b)) QTimer::singleShot(0, this, [this] { neuZeichnen(); });
}

// Builds one row per account, grouped as in the account settings. The switches show the effective
// selection, which is the suggestion as long as no list is stored.
QWidget* BudgetAnsicht::kontenSchritt() {
    QVBoxLayout* l = nullptr;
    QScrollArea* form = formular(l);
    QWidget* innen = form->widget();
    l->addWidget(abschnitt::gedaempft("Welche Konten sollen in die Analyse? Überweisungen zwischen den gewählten Konten zählen weder "
                      "als Einnahme noch als Ausgabe. Giro-Konten liefern die Einnahmen, Kreditkarten und Giro-Konten "
                      "die Abbuchungen, Sparen- und Depot-Konten das Sparen.",
                      innen));
    const auto gewaehlt = gewaehlteKonten();
    const std::set<std::string> an(gewaehlt.begin(), gewaehlt.end());
    for (const auto& g : konten_.kontenEinstellungen().gruppen(konten_.konten())) {
        // Groups without a kind get no rows. Their accounts cannot be switched here, but a stored
        // selection that names one keeps it, since a switch only adds or removes its own file
        // name.
        if (!g.art) continue;
        l->addSpacing(10);
        auto* kopf = abschnitt::kopf(qt(g.titel), innen);
        // The text comes from the user's data and is shown literally; a label would otherwise try
        // to recognise markup in it.
        kopf->setTextFormat(Qt::PlainText);
        l->addWidget(kopf);
        for (const auto& k : g.konten) {
            auto* zeile = new QWidget(innen);
            zeile->setObjectName("kontoZeile");
            auto* h = new QHBoxLayout(zeile);
            h->setContentsMargins(0, 2, 0, 2);
            auto* v = new QVBoxLayout;
            v->setSpacing(0);
            auto* name = new QLabel(qt(k.name()), zeile);
            name->setTextFormat(Qt::PlainText);
            v->addWidget(name);
            // An account without a last date, for example one with no bookings, shows only its
            // name.
            if (auto letzt = k.letztesDatum())
                v->addWidget(abschnitt::gedaempft(QString::number(k.buchungen.size()) + " Buchungen · letzte am " +
                                      qDatum(*letzt).toString("dd.MM.yyyy"),
                                  zeile, true));
            h->addLayout(v, 1);
            auto* schalter = new QCheckBox(zeile);
            schalter->setObjectName(qt(k.dateiname));
            schalter->setAccessibleName(qt(k.name()));
            // Set before the signal is connected further down, so building the row does not count
            // as a click and writes nothing.
            schalter->setChecked(an.count(k.dateiname) > 0);
            h->addWidget(schalter);
            l->addWidget(zeile);
            // Takes the selection anew at the moment of the click instead of the one from the
            // drawing. The set keeps names sorted and unique: with a and c selected, switching on
            // b stores a, b, c. From the first click on, the list is fixed and no longer follows
            // the suggestion.
            connect(schalter, &QCheckBox::toggled, this, [this, datei = k.dateiname](bool ein) {
                einstellungAendern([&](BudgetEinstellungen& b) {
                    const auto g = gewaehlteKonten();
                    std::set<std::string> menge(g.begin(), g.end());
                    if (ein)
                        menge.insert(datei);
                    else
                        menge.erase(datei);
                    b.konten = std::vector<std::string>(menge.begin(), menge.end());
                });
            });
        }
    }
    l->addSpacing(10);
    auto* knoepfe = new QHBoxLayout;
    auto* vorschlag = new QPushButton("Vorschlag", innen);
    auto* alle = new QPushButton("Alle", innen);
    auto* keine = new QPushButton("Keine", innen);
    for (auto* k : {vorschlag, alle, keine}) {
        k->setAutoDefault(false);
        knoepfe->addWidget(k);
    }
    knoepfe->addStretch();
    l->addLayout(knoepfe);
    l->addWidget(abschnitt::fuss(gewaehlt.empty() ? "Wähle mindestens ein Konto."
                                                  : "Vorschlag: alle Giro-, Kreditkarten-, Sparen- und Depot-Konten, "
                                                    "die nicht archiviert sind.",
                                 innen));
    l->addStretch();
    // Removes the stored list, which brings the suggestion back. That is not the same as the empty
    // list the third button stores.
    connect(vorschlag, &QPushButton::clicked, this,
            [this] { einstellungAendern([](BudgetEinstellungen& b) { b.konten.reset(); }); });
    // Takes the accounts that are not closed; a closed one can still be switched on by itself in
    // its row.
    connect(alle, &QPushButton::clicked, this, [this] {
        einstellungAendern([this](BudgetEinstellungen& b) {
            std::vector<std::string> namen;
            for (const auto& k : konten_.konten())
                if (!k.geschlossen) namen.push_back(k.dateiname);
            b.konten = namen;
        });
    });
    // An empty list is a valid choice and means no account. The step then asks for at least one
    // and the button to go on is disabled.
    connect(keine, &QPushButton::clicked, this,
            [this] { einstellungAendern([](BudgetEinstellungen& b) { b.konten = std::vector<std::string>{}; }); });
    return form;
}

// Shows the choice of months and warns when the chosen current accounts begin later than the
// period.
QWidget* BudgetAnsicht::zeitraumSchritt() {
    const BudgetEinstellungen& b = daten_.budget();
    const BudgetZeitraum z = zeitraum();
    const auto arten = BudgetRechnung::kontoArten(konten_.konten(), konten_.kontenEinstellungen());
    std::optional<Tag> beginn;
    for (const auto& k : BudgetRechnung::analyseKonten(gewaehlteKonten(), konten_.konten())) {
        auto it = arten.find(k.dateiname);
        if (it == arten.end() || it->second != Kontoart::giro) continue;
        // Finds the earliest first booking among the chosen current accounts. Accounts without
        // bookings have no first date and are passed over; if none has one, there is no warning.
        if (auto erst = k.erstesDatum(); erst && (!beginn || *erst < *beginn)) beginn = erst;
    }

    QVBoxLayout* l = nullptr;
    QScrollArea* form = formular(l);
    QWidget* innen = form->widget();
    l->addWidget(abschnitt::kopf("Welche Monate sollen zählen?", innen));
    auto* wahl = new QButtonGroup(innen);
    wahl->setObjectName("zeitraumWahl");
    for (const auto& [monate, titel] : Budget::zeitraeume()) {
        auto* knopf = new QRadioButton(qt(titel), innen);
        knopf->setChecked(b.monate == monate);
        // The number of months serves as the button's id, so the click handler gets the value to
        // store directly.
        wahl->addButton(knopf, static_cast<int>(monate));
        l->addWidget(knopf);
    }
    wahl->setExclusive(false);  // a stored count outside the list marks none
    connect(wahl, &QButtonGroup::idClicked, this, [this](int monate) {
        einstellungAendern([monate](BudgetEinstellungen& b) { b.monate = monate; });
        // The group is not exclusive, so a click only toggles the clicked button: the old mark
        // stays, and a click on the marked one clears it. Drawing again sets the marks from the
        // store, also when the count did not change and nothing was written.
        QTimer::singleShot(0, this, [this] { neuZeichnen(); });
    });
    l->addWidget(abschnitt::fuss(
        "Es zählen nur volle Monate, der laufende nicht: " + qt(Budget::zeitraumText(z)) + ".", innen));
    // Months are compared as one running number, year times 12 plus month minus 1. March 2025 is
    // 2025 * 12 + 3 - 1 = 24302; a period that starts in January 2025, at 24300, lies before it
    // and brings the warning.
    if (beginn && z.von < beginn->jahr * 12 + beginn->monat - 1) {
        auto* warnung = new QLabel(innen);
        warnung->setObjectName("startWarnung");
        warnung->setTextFormat(Qt::PlainText);
        warnung->setWordWrap(true);
        warnung->setText("⚠ Die gewählten Giro-Konten beginnen erst im " + monatJahr(*beginn) +
                         ". Die Durchschnitte vorher zählen als null.");
        QPalette p = warnung->palette();
        p.setColor(QPalette::WindowText, QColor(0xE0, 0x7B, 0x00));
        warnung->setPalette(p);
        l->addSpacing(8);
        l->addWidget(warnung);
    }
    l->addSpacing(10);
    l->addWidget(abschnitt::gedaempft("Aus dem Zeitraum werden die Einnahmen als Durchschnitt pro Monat gerechnet. Wiederkehrende "
                      "Abbuchungen werden immer aus der ganzen Kontohistorie erkannt (so findet man auch "
                      "vierteljährliche und jährliche); dabei zählen monatliche nur, wenn sie im Zeitraum noch "
                      "gebucht wurden.",
                      innen));
    l->addStretch();
    return form;
}

// Common entry of the three steps that need the analysis. As long as there is no result each of
// them shows the same progress view; the end of the run draws the step again and then gets past
// this test. The functions called below rely on the result being there.
QWidget* BudgetAnsicht::analyseSchritt() {
    if (!analyse_) {
        auto* w = new QWidget;
        w->setObjectName("analyseLaeuft");
        auto* v = new QVBoxLayout(w);
        v->addStretch();
        auto* balken = new QProgressBar(w);
        // A range from 0 to 0 turns the bar into a busy indicator, as the length of the run is not
        // known.
        balken->setRange(0, 0);
        balken->setMaximumWidth(240);
        v->addWidget(balken, 0, Qt::AlignHCenter);
        auto* l = new QLabel("Konten werden ausgewertet …", w);
        l->setAlignment(Qt::AlignHCenter);
        v->addWidget(l);
        v->addStretch();
        return w;
    }
    if (schritt_ == 2) return einnahmenSchritt();
    if (schritt_ == 3) return abbuchungenSchritt();
    if (schritt_ == 4) return ergebnisSchritt();
    return new KeinInhalt(schrittTitel()[schritt_], "chart.pie");
}

namespace {

QLabel* warnung(const QString& t, QWidget* eltern) {
    auto* w = new QLabel("⚠ " + t, eltern);
    w->setTextFormat(Qt::PlainText);
    w->setWordWrap(true);
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(0xE0, 0x7B, 0x00));
    w->setPalette(p);
    return w;
}

// A list as high as its rows, inside a scrolling form.
void hoeheAnpassen(QTableView* v) {
    // Needs the model to be set already. The lists have their scroll bars switched off, so a
    // height that is too small would cut rows off. Three rows of 30 with a frame of 1 give 92. An
    // empty list keeps 4 pixels plus its frame. A visible header is not included; the caller has
    // to add it.
    v->resizeRowsToContents();
    int h = 2 * v->frameWidth();
    for (int r = 0; r < v->model()->rowCount(); ++r) h += v->rowHeight(r);
    v->setFixedHeight(std::max(h, 2 * v->frameWidth() + 4));
}

QToolButton* symbolKnopf(std::string_view symbol, const QString& titel, const QString& hilfe, QWidget* eltern) {
    auto* k = new QToolButton(eltern);
    k->setIcon(Symbole::icon(symbol));
    k->setAutoRaise(true);
    k->setAccessibleName(titel);
    k->setToolTip(hilfe);
    return k;
}

}  // namespace

// Lists the incomes with switch, amount and buttons to reset or delete, and below them the monthly
// sum. Rows and sums are calculated from the analysis and the settings at each drawing, so an edit
// shows up through the next redraw.
QWidget* BudgetAnsicht::einnahmenSchritt() {
    const BudgetEinstellungen& b = daten_.budget();
    const auto zeilen = Budget::einnahmeZeilen(analyse_->einnahmen, b);
    // Calculated with the default settings, so a sum set by hand does not enter here. With rows of
    // 2000 and 300 and a hand-set sum of 2500 this line shows 2300, while the field below shows
    // 2500.
    const Dezimal ausZeilen = Budget::einkommen(zeilen, BudgetEinstellungen::standard());
    const Dezimal summe = Budget::einkommen(zeilen, b);
    const auto arten = BudgetRechnung::kontoArten(konten_.konten(), konten_.kontenEinstellungen());
    // Only decides about the warning: the step stays usable without a current account, because own
    // incomes can still be added.
    bool giro = false;
    for (const auto& k : BudgetRechnung::analyseKonten(gewaehlteKonten(), konten_.konten()))
        if (auto it = arten.find(k.dateiname); it != arten.end() && it->second == Kontoart::giro) giro = true;

    QVBoxLayout* l = nullptr;
    QScrollArea* form = formular(l);
    QWidget* innen = form->widget();
    auto* kopf = abschnitt::kopf("Wiederkehrende Einnahmen · " + qt(Budget::zeitraumText(zeitraum())), innen);
    kopf->setObjectName("einnahmenKopf");
    l->addWidget(kopf);
    if (!giro) l->addWidget(warnung("Kein Giro-Konto gewählt, darum gibt es keine erkannten Einnahmen.", innen));

    auto* modell = new BudgetEinnahmenModell(innen);
    modell->setzen(zeilen);
    auto* liste = new QTableView(innen);
    liste->setObjectName("einnahmenListe");
    liste->setModel(modell);
    // A view does not take ownership of its delegates, so the list is given as the parent.
    liste->setItemDelegateForColumn(BudgetEinnahmenModell::betrag, new BudgetBetragDelegat(liste));
    liste->horizontalHeader()->hide();
    liste->verticalHeader()->hide();
    liste->setShowGrid(false);
    liste->setSelectionMode(QAbstractItemView::NoSelection);
    liste->setEditTriggers(QAbstractItemView::AllEditTriggers);
    liste->setTextElideMode(Qt::ElideRight);
    liste->setWordWrap(false);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* h = liste->horizontalHeader();
    h->setSectionResizeMode(BudgetEinnahmenModell::art, QHeaderView::Stretch);
    h->setSectionResizeMode(BudgetEinnahmenModell::marke, QHeaderView::Fixed);
    h->resizeSection(BudgetEinnahmenModell::marke, 110);
    h->setSectionResizeMode(BudgetEinnahmenModell::betrag, QHeaderView::Fixed);
    h->resizeSection(BudgetEinnahmenModell::betrag, 90);
    h->setSectionResizeMode(BudgetEinnahmenModell::einheit, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(BudgetEinnahmenModell::zuruecksetzen, QHeaderView::Fixed);
    h->resizeSection(BudgetEinnahmenModell::zuruecksetzen, 30);
    h->setSectionResizeMode(BudgetEinnahmenModell::loeschen, QHeaderView::Fixed);
    h->resizeSection(BudgetEinnahmenModell::loeschen, 30);
    hoeheAnpassen(liste);
    l->addWidget(liste);
    // An empty list would still take up a few pixels, so it is hidden.
    liste->setVisible(!zeilen.empty());
    // The handlers keep their own copy of the rows the model was filled with, so a row number from
    // the model points at the matching entry. Both are replaced together at the next redraw.
    connect(modell, &BudgetEinnahmenModell::aktivGesetzt, this, [this, zeilen](int r, bool an) {
        einnahmeAktivSetzen(zeilen[static_cast<std::size_t>(r)], zeilen, an);
    });
    connect(modell, &BudgetEinnahmenModell::betragGesetzt, this,
            [this, zeilen](int r, double x) { einnahmeBetragSetzen(zeilen[static_cast<std::size_t>(r)], x); });
    // The two symbol columns are cells, not buttons, so the click is sorted out by column. The
    // conditions matter because the cell can be clicked in every row: only a changed amount can be
    // reset and only an own income can be deleted.
    connect(liste, &QTableView::clicked, this, [this, zeilen](const QModelIndex& i) {
        const BudgetEinnahmeZeile& z = zeilen[static_cast<std::size_t>(i.row())];
        if (i.column() == BudgetEinnahmenModell::zuruecksetzen && z.geaendert())
            einstellungAendern([&](BudgetEinstellungen& e) { e.einnahmenBetrag.erase(z.art); });
        if (i.column() == BudgetEinnahmenModell::loeschen && z.eigene)
            einstellungAendern([&](BudgetEinstellungen& e) {
                // The name is the only identity of an own income, so every entry with that name is
                // removed.
                std::erase_if(e.eigeneEinnahmen, [&](const EigeneEinnahme& x) { return x.name == z.art; });
            });
    });
    if (!b.unlesbareEinnahmen.empty()) {
        // They stay in the file untouched; the user learns why they do not count.
        QStringList namen;
        for (const auto& n : b.unlesbareEinnahmen) namen << "„" + qt(n) + "“";
        const bool eine = namen.size() == 1;
        auto* w = warnung(QString("Budget.json enthält ") + (eine ? "eine eigene Einnahme" : "eigene Einnahmen") +
                              ", die sich nicht lesen " + (eine ? "lässt" : "lassen") + ". Sie " +
                              (eine ? "bleibt" : "bleiben") + " in der Datei und " + (eine ? "zählt" : "zählen") +
                              " nicht: " + namen.join(", "),
                          innen);
        w->setObjectName("unlesbareEinnahmen");
        l->addWidget(w);
    }
    auto* neu = new QPushButton(Symbole::icon("plus"), "Einnahme hinzufügen …", innen);
    neu->setObjectName("einnahmeHinzufuegen");
    neu->setAutoDefault(false);
    auto* neuReihe = new QHBoxLayout;
    neuReihe->addWidget(neu);
    neuReihe->addStretch();
    l->addLayout(neuReihe);
    connect(neu, &QPushButton::clicked, this, &BudgetAnsicht::neueEinnahmeZeigen);
    l->addWidget(abschnitt::fuss(
        "Durchschnitt pro Monat im Zeitraum. Geld von jemandem, dessen Konto du nicht gewählt hast (z. B. der "
        "Partner), zählt als Einnahme; zwischen gewählten Konten ist es eine Umbuchung. Beträge kannst du ändern, "
        "Einmaliges wie Steuererstattung selbst dazunehmen.",
        innen));

    l->addSpacing(14);
    auto* summen = new QFormLayout;
    auto* ausZeilenText = new QLabel(euroGanzText(ausZeilen), innen);
    ausZeilenText->setObjectName("ausDenZeilen");
    summen->addRow("Aus den Zeilen", ausZeilenText);
    auto* summenReihe = new QHBoxLayout;
    auto* feld = new Betragsfeld(innen, false);
    feld->bereichSetzen(Zahlfeld::Bereich::nichtNegativ);
    // Filled before editingFinished is connected, so showing the amount does not store it.
    feld->setText(budgetBetragText(Budget::alsDouble(summe)));
    feld->setObjectName("summeFeld");
    feld->setAccessibleName("Summe");
    feld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    feld->setFixedWidth(110);
    QFont f = feld->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    f.setWeight(QFont::DemiBold);
    feld->setFont(f);
    summenReihe->addWidget(feld);
    summenReihe->addWidget(new QLabel("€", innen));
    // The reset button appears only with a sum set by hand. Removing the stored sum makes the rows
    // count again.
    if (b.summe) {
        auto* zurueck = symbolKnopf("arrow.uturn.backward", "Zurücksetzen", "Summe wieder aus den Zeilen rechnen", innen);
        summenReihe->addWidget(zurueck);
        connect(zurueck, &QToolButton::clicked, this,
                [this] { einstellungAendern([](BudgetEinstellungen& e) { e.summe.reset(); }); });
    }
    summenReihe->addStretch();
    summen->addRow("Summe pro Monat", summenReihe);
    l->addLayout(summen);
    l->addWidget(abschnitt::fuss(b.summe ? "Die Summe ist von Hand gesetzt und ersetzt die Zeilen oben."
                                         : "Die Summe lässt sich auch direkt ändern; sie ersetzt dann die Zeilen.",
                                 innen));
    l->addStretch();
    // Also arrives when the field merely loses the focus. Text without a readable amount is
    // ignored here, and an unchanged amount is caught in summeSetzen.
    connect(feld, &QLineEdit::editingFinished, this, [this, feld] {
        if (auto x = feld->wert()) summeSetzen(x->alsDouble());
    });
    return form;
}

// Own incomes carry their own switch. For recognised ones the settings hold the list of active
// names, so a single click stores the whole list as shown: with Gehalt and Miete on and Kindergeld
// off, switching off Miete stores only Gehalt.
void BudgetAnsicht::einnahmeAktivSetzen(const BudgetEinnahmeZeile& z, const std::vector<BudgetEinnahmeZeile>& alle,
                                        bool an) {
    einstellungAendern([&](BudgetEinstellungen& e) {
        if (z.eigene) {
            auto it = std::find_if(e.eigeneEinnahmen.begin(), e.eigeneEinnahmen.end(),
                                   [&](const EigeneEinnahme& x) { return x.name == z.art; });
            if (it != e.eigeneEinnahmen.end()) it->aktiv = an;
            return;
        }
        std::set<std::string> menge;
        for (const auto& r : alle)
            if (!r.eigene && r.aktiv) menge.insert(r.art);
        if (an)
            menge.insert(z.art);
        else
            menge.erase(z.art);
        e.einnahmen = std::vector<std::string>(menge.begin(), menge.end());
    });
}

void BudgetAnsicht::einnahmeBetragSetzen(const BudgetEinnahmeZeile& z, double x) {
    // Half a cent is the limit for a real change. The field works with double and the row with a
    // decimal, so an exact comparison could take a mere conversion for an edit.
    if (std::fabs(x - Budget::alsDouble(z.betrag)) < 0.005) return;
    einstellungAendern([&](BudgetEinstellungen& e) {
        if (z.eigene) {
            auto it = std::find_if(e.eigeneEinnahmen.begin(), e.eigeneEinnahmen.end(),
                                   [&](const EigeneEinnahme& y) { return y.name == z.art; });
            if (it != e.eigeneEinnahmen.end()) it->betrag = x;
            return;
        }
        // Typing the recognised amount removes the override instead of storing an equal one, so
        // the row follows the analysis again. With 1200 recognised and 1500 stored, entering 1200
        // erases the entry. A row without a recognised amount keeps what was typed.
        if (z.erkannt && std::fabs(x - Budget::alsDouble(*z.erkannt)) < 0.005)
            e.einnahmenBetrag.erase(z.art);
        else
            e.einnahmenBetrag[z.art] = x;
    });
}

// Compares with the sum as it is now, not as it was drawn. Without this test, just leaving the
// field would fix the calculated sum by hand, and later changes to the rows would no longer reach
// it.
void BudgetAnsicht::summeSetzen(double x) {
    if (!analyse_) return;
    const auto zeilen = Budget::einnahmeZeilen(analyse_->einnahmen, daten_.budget());
    const double jetzt = Budget::alsDouble(Budget::einkommen(zeilen, daten_.budget()));
    if (std::fabs(x - jetzt) < 0.005) return;
    einstellungAendern([x](BudgetEinstellungen& e) { e.summe = x; });
}

// Joins the recognised debits, the user's own items and the savings into one list. The debit step
// and the result step both take their items from here, so they work on the same ones. A missing
// table of own items is passed on as not present; without an analysis the list is empty.
std::vector<BudgetAusgabe> BudgetAnsicht::ausgaben() const {
    if (!analyse_) return {};
    std::optional<Tabelle> posten;
    if (auto it = daten_.tabellen().find("BudgetPosten"); it != daten_.tabellen().end()) posten = it->second;
    return Budget::ausgaben(analyse_->fix, BudgetPosten::ausTabelle(posten), analyse_->sparen, daten_.budget(),
                            zeitraum(), heute());
}

// Shows one table per group and a last one for items that begin later. An item marked as future is
// kept out of its group, so it is not listed twice.
QWidget* BudgetAnsicht::abbuchungenSchritt() {
    const auto zeilen = ausgaben();
    int ohneKategorie = 0;
    for (const auto& a : zeilen)
        if (a.kategorie == BudgetKategorie::sonstiges && a.aktiv && !a.kuenftig) ++ohneKategorie;
    // The income is given as zero because only the sums of the groups are used here.
    const BudgetErgebnis summen = Budget::ergebnis(Dezimal(), zeilen);

    QVBoxLayout* l = nullptr;
    QScrollArea* form = formular(l);
    QWidget* innen = form->widget();
    l->addWidget(abschnitt::gedaempft("Wiederkehrende Abbuchungen aus den gewählten Konten. Jede bekommt eine Kategorie und gehört zu "
                      "Notwendig, Wünschen oder Sparen. Die Gruppe folgt der Kategorie (Unterhaltung, Ausgehen, Reisen "
                      "und Kleidung sind Wünsche, Sparen ist Sparen, alles andere ist notwendig); pro Posten kannst du "
                      "sie ändern.",
                      innen));
    if (ohneKategorie > 0) {
        auto* w = new QLabel(QString::number(ohneKategorie) +
                                 " Posten haben noch keine passende Kategorie („Sonstiges“).",
                             innen);
        w->setObjectName("ohneKategorie");
        w->setTextFormat(Qt::PlainText);
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QColor(0xE0, 0x7B, 0x00));
        w->setPalette(p);
        l->addWidget(w);
    }

    QList<QTableView*> postenListen;
    // Builds one section. The name is the base of the object names, so "sparen" gives sparenKopf
    // and sparenSumme. The rows come in by value and each handler keeps a copy, because the
    // vectors of the caller are gone when a signal arrives.
    auto abschnittBauen = [&](const QString& titel, const QString& summe, std::vector<BudgetAusgabe> reihen,
                              const QString& name) {
        l->addSpacing(12);
        auto* kopfReihe = new QHBoxLayout;
        auto* kopf = abschnitt::kopf(titel, innen);
        kopf->setObjectName(name + "Kopf");
        kopfReihe->addWidget(kopf);
        kopfReihe->addStretch();
        if (!summe.isEmpty()) {
            auto* s = abschnitt::gedaempft(summe + " / Monat", innen);
            s->setWordWrap(false);
            s->setObjectName(name + "Summe");
            kopfReihe->addWidget(s);
        }
        l->addLayout(kopfReihe);
        auto* modell = new BudgetPostenModell(innen);
        modell->setzen(reihen);
        auto* liste = new QTableView(innen);
        liste->setObjectName(name);
        liste->setModel(modell);
        liste->setItemDelegateForColumn(BudgetPostenModell::name, new BudgetPostenNameDelegat(liste));
        liste->setItemDelegateForColumn(BudgetPostenModell::kategorie,
                                        new BudgetWahlDelegat(BudgetWahlDelegat::Art::kategorie, liste));
        liste->setItemDelegateForColumn(BudgetPostenModell::gruppe,
                                        new BudgetWahlDelegat(BudgetWahlDelegat::Art::gruppe, liste));
        liste->horizontalHeader()->hide();
        liste->verticalHeader()->hide();
        liste->setShowGrid(false);
        liste->setSelectionMode(QAbstractItemView::NoSelection);
        liste->setEditTriggers(QAbstractItemView::AllEditTriggers);
        liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* h = liste->horizontalHeader();
        h->setSectionResizeMode(BudgetPostenModell::name, QHeaderView::Stretch);
        h->setSectionResizeMode(BudgetPostenModell::proMonat, QHeaderView::Fixed);
        h->resizeSection(BudgetPostenModell::proMonat, 80);
        h->setSectionResizeMode(BudgetPostenModell::kategorie, QHeaderView::Fixed);
        // The category and group columns get no width here. The list is only collected below, and
        // budgetPostenSpaltenVerteilen handles all of them in one call once every section exists.
        h->setSectionResizeMode(BudgetPostenModell::gruppe, QHeaderView::Fixed);
        h->setSectionResizeMode(BudgetPostenModell::loeschen, QHeaderView::Fixed);
        h->resizeSection(BudgetPostenModell::loeschen, 30);
        liste->setWordWrap(false);
        postenListen << liste;
        hoeheAnpassen(liste);
        l->addWidget(liste);
        connect(modell, &BudgetPostenModell::aktivGesetzt, this,
                [this, reihen](int r, bool an) { postenAktivSetzen(reihen[static_cast<std::size_t>(r)], an); });
        connect(modell, &BudgetPostenModell::kategorieGesetzt, this, [this, reihen](int r, BudgetKategorie k) {
            postenKategorieSetzen(reihen[static_cast<std::size_t>(r)], k);
        });
        connect(modell, &BudgetPostenModell::gruppeGesetzt, this, [this, reihen](int r, BudgetGruppe g) {
            postenGruppeSetzen(reihen[static_cast<std::size_t>(r)], g);
        });
        connect(liste, &QTableView::clicked, this, [this, reihen](const QModelIndex& i) {
            const BudgetAusgabe& a = reihen[static_cast<std::size_t>(i.row())];
            // The delete column exists in every row, but only own items can be removed; recognised
            // debits come from the bookings and can just be switched off.
            if (i.column() == BudgetPostenModell::loeschen && a.eigene) postenLoeschen(a);
        });
    };

    // Indexed with the number of the group, so the order must match the group's values, and a
    // further group needs an entry here.
    const char* namen[] = {"notwendig", "wuensche", "sparen"};
    for (const auto& g : BudgetGruppe::allCases()) {
        std::vector<BudgetAusgabe> reihen;
        for (const auto& a : zeilen)
            if (a.gruppe == g && !a.kuenftig) reihen.push_back(a);
        if (reihen.empty()) continue;
        Dezimal summe;
        // Takes the sum from the result calculation that the last analysis step uses too, instead
        // of adding up the visible rows. If the result has no line for the group, the sum stays
        // zero.
        for (const auto& z : summen.zeilen)
            if (z.gruppe == g) summe = z.summe;
        abschnittBauen(qt(g.titel()), euroGanzText(summe), reihen, namen[g.fall]);
    }
    std::vector<BudgetAusgabe> spaeter;
    for (const auto& a : zeilen)
        if (a.kuenftig) spaeter.push_back(a);
    if (!spaeter.empty()) abschnittBauen("Beginnen später (zählen noch nicht)", {}, spaeter, "spaeter");
    budgetPostenSpaltenVerteilen(postenListen);

    l->addSpacing(12);
    auto* neu = new QPushButton(Symbole::icon("plus"), "Eigenen Posten hinzufügen …", innen);
    neu->setObjectName("postenHinzufuegen");
    neu->setAutoDefault(false);
    auto* neuReihe = new QHBoxLayout;
    neuReihe->addWidget(neu);
    neuReihe->addStretch();
    l->addLayout(neuReihe);
    connect(neu, &QPushButton::clicked, this, &BudgetAnsicht::neuenPostenZeigen);
    l->addWidget(abschnitt::fuss("Für alles, was in keinem Konto steht: vom Gehalt abgezogen, Vertrag beginnt erst "
                                 "später, Bargeld. Die Tabelle steht auch unter Einstellungen › Budget: Eigene Posten.",
                                 innen));
    l->addStretch();
    return form;
}

// Changes what the user assigned to one item, found by its name. Starts from the stored
// assignment, so setting the group keeps an existing category or switch. An assignment that says
// nothing any more is removed: switching an item off stores an entry, switching it on again erases
// it if no category or group is set.
void BudgetAnsicht::zuordnungAendern(const BudgetAusgabe& a, const std::function<void(BudgetZuordnung&)>& aendern) {
    einstellungAendern([&](BudgetEinstellungen& e) {
        BudgetZuordnung z;
        if (auto it = e.zuordnung.find(a.name); it != e.zuordnung.end()) z = it->second;
        aendern(z);
        if (!z.kategorie && !z.gruppe && !z.aus)
            e.zuordnung.erase(a.name);
        else
            e.zuordnung[a.name] = z;
    });
}

void BudgetAnsicht::postenAktivSetzen(const BudgetAusgabe& a, bool an) {
    // The settings store the exception, so the flag is the reverse of the switch.
    zuordnungAendern(a, [an](BudgetZuordnung& z) { z.aus = !an; });
}

void BudgetAnsicht::postenKategorieSetzen(const BudgetAusgabe& a, BudgetKategorie k) {
    // The group follows the category again.
    zuordnungAendern(a, [k](BudgetZuordnung& z) {
        z.kategorie = k;
        z.gruppe.reset();
    });
}

void BudgetAnsicht::postenGruppeSetzen(const BudgetAusgabe& a, BudgetGruppe g) {
    zuordnungAendern(a, [&](BudgetZuordnung& z) {
        // Choosing the group that the category already implies removes the override, so the item
        // follows its category again. An own item keeps the choice in any case. For a category
        // that belongs to Wünsche, picking Wünsche clears the entry and picking Notwendig stores
        // it.
        if (g == a.kategorie.gruppe() && !a.eigene)
            z.gruppe.reset();
        else
            z.gruppe = g;
    });
}

void BudgetAnsicht::postenLoeschen(const BudgetAusgabe& a) {
    std::optional<Tabelle> alt;
    if (auto it = daten_.tabellen().find("BudgetPosten"); it != daten_.tabellen().end()) alt = it->second;
    if (!alt) return;
    // Only that name's rows go: rejected rows and the phone's other columns stay.
    Tabelle neu = *alt;
    // Each row is read with the headers of the untouched old table while rows are taken out of the
    // copy. A row that cannot be read as an item yields nothing and therefore stays; several rows
    // with the same name all go.
    std::erase_if(neu.zeilen, [&](const Zeile& z) {
        auto p = BudgetPosten::ausZeile(z, *alt);
        return p && p->name == a.name;
    });
    daten_.tabelleSchreiben("BudgetPosten", neu);
}

// Reads the stored overrides as a JSON object from row id to amount text. It is all or nothing:
// one value that is not a string gives an empty map, so {"a":"12.5"} has one entry and {"a":12.5}
// has none. A missing setting arrives as empty text, fails to parse and also means no overrides.
std::map<std::string, std::string> BudgetAnsicht::vorschlagWerteLesen(const QString& roh) {
    std::map<std::string, std::string> werte;
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(roh.toUtf8(), &fehler);
    if (fehler.error != QJsonParseError::NoError || !d.isObject()) return {};
    const QJsonObject o = d.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString()) return {};
        werte[utf8(it.key())] = utf8(it.value().toString());
    }
    return werte;
}

// Read from the settings at every call and not cached, so what was just written is seen by the
// next reader. A supplied settings object takes the place of the application's own; reading and
// writing must choose the same way.
std::map<std::string, std::string> BudgetAnsicht::vorschlagWerte() const {
    const QVariant v = umgebung_.einstellungen ? umgebung_.einstellungen->value(vorschlagSchluessel)
                                               : QSettings().value(vorschlagSchluessel);
    return vorschlagWerteLesen(v.toString());
}

void BudgetAnsicht::vorschlagWerteSetzen(const std::map<std::string, std::string>& werte) {
    // The whole map is replaced. An empty one is written as an empty object, which reads back as
    // no overrides.
    QJsonObject o;
    for (const auto& [id, text] : werte) o.insert(qt(id), qt(text));
    const QString roh = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (umgebung_.einstellungen)
        umgebung_.einstellungen->setValue(vorschlagSchluessel, roh);
    else
        QSettings().setValue(vorschlagSchluessel, roh);
}

void BudgetAnsicht::vorschlagSetzen(const std::string& id, const std::string& errechnet, const QString& text) {
    auto werte = vorschlagWerte();
    // Read as the field shows amounts ("3.112" is 3112) and kept as a plain decimal
    // ("3112", "12.5"), the form the phone reads; a text the field refuses keeps the map.
    const Zahlregel::Ergebnis gelesen = BudgetVorschlagDelegat::regel().pruefen(text);
    if (!gelesen.gueltig()) return;
    // A valid text without a value, or the calculated amount itself, removes the override, so the
    // suggestion follows the calculation again. The comparison is between numbers, not texts:
    // typing "3.112" for a calculated "3112" counts as equal.
    if (!gelesen.wert || gelesen.wert == Dezimal::lesen(errechnet))
        werte.erase(id);
    else
        werte[id] = gelesen.wert->text();
    vorschlagWerteSetzen(werte);
}

Tabelle BudgetAnsicht::vorschlaegeAnwenden(Tabelle t, const std::map<std::string, std::string>& werte) {
    // Works on its own copy of the table. Column 0 holds the row id and column 2 the amount, hence
    // the size check. Overrides whose id no longer occurs are passed over and stay in the
    // settings; rows without an override keep the calculated amount.
    for (auto& z : t.zeilen)
        if (z.size() > 2)
            if (auto it = werte.find(z[0]); it != werte.end())
                // Read as the field shows it and handed on as a plain decimal: an override
                // stored as typed ("3.112") goes to the phone as 3112, never as 3,11 €. The row
                // shows this value, or says why an override is not handed over.
                if (const auto wert = BudgetVorschlagDelegat::gespeichert(it->second).wert) z[2] = wert->text();
    return t;
}

void BudgetAnsicht::vorschlaegeAblegen(const std::vector<BudgetEinnahmeZeile>& einnahmen,
                                       const std::vector<BudgetAusgabe>& ausgaben) {
    // Without a folder there is nowhere to write, so the click has no effect.
    if (!daten_.ordnerURL()) return;
    const TilomaOrdner ordner(*daten_.ordnerURL());
    // Built with the same call as the table on screen and from the lists captured when the step
    // was drawn, then overlaid with the overrides as they are stored now.
    const auto tabellen = BudgetVorschlaege::erstellen(einnahmen, ausgaben, heute().jahr, heute().monat, heute().tag);
    const auto werte = vorschlagWerte();
    const Tabelle ein = vorschlaegeAnwenden(tabellen.einnahmen, werte);
    const Tabelle aus = vorschlaegeAnwenden(tabellen.ausgaben, werte);
    // The confirmation is set only after both tables are written. If a write throws, the error
    // goes to the store's error text and the function ends without a redraw.
    try {
        ordner.tabelleSchreiben(ein, BudgetVorschlaege::einnahmenName);
        ordner.tabelleSchreiben(aus, BudgetVorschlaege::ausgabenName);
    } catch (const std::exception& f) {
        daten_.fehlerSetzen("Die Vorschläge ließen sich nicht ablegen: " + std::string(f.what()));
        return;
    }
    vorschlaegeMeldung_ = "Abgelegt: " + QString::number(ein.zeilen.size()) + " Einnahmen und " +
                          QString::number(aus.zeilen.size()) + " Abbuchungen (" +
                          datumZeitText(QDateTime::currentDateTime()) + ").";
    meldungZeigen_ = true;
    // Deferred, because this runs inside the click of a button that the redraw replaces.
    QTimer::singleShot(0, this, [this] { neuZeichnen(); });
}

void BudgetAnsicht::uebrigInPlan(const Dezimal& uebrig) {
    // The plan takes whole amounts and no negative ones: 412.5 becomes 413 and -80 becomes 0.
    const double x = std::round(std::max(Budget::alsDouble(uebrig), 0.0));
    PlanEinstellungen p = daten_.plan();
    p.budget = x;
    daten_.planSchreiben(p);
    // This view is not connected to a signal for the plan, so it redraws itself to show the new
    // amount.
    QTimer::singleShot(0, this, [this] { neuZeichnen(); });
}

// Calculates incomes, items and result once and uses them for the wheel, the figures, the
// suggestion table and the button that stores the tables, so these parts of the step agree with
// each other. The income respects a sum set by hand.
QWidget* BudgetAnsicht::ergebnisSchritt() {
    const BudgetEinstellungen& b = daten_.budget();
    const auto einnahmen = Budget::einnahmeZeilen(analyse_->einnahmen, b);
    const Dezimal einkommen = Budget::einkommen(einnahmen, b);
    const auto posten = ausgaben();
    const BudgetErgebnis e = Budget::ergebnis(einkommen, posten);

    QVBoxLayout* l = nullptr;
    QScrollArea* form = formular(l);
    QWidget* innen = form->widget();
    l->addWidget(new BudgetRad(e, innen));

    l->addSpacing(8);
    l->addWidget(abschnitt::kopf("Pro Monat · " + qt(Budget::zeitraumText(zeitraum())), innen));
    auto* zahlen = new QFormLayout;
    zahlen->setLabelAlignment(Qt::AlignLeft);
    auto gross = [&](const QString& t, const QString& name) {
        auto* w = new QLabel(t, innen);
        w->setObjectName(name);
        w->setTextFormat(Qt::PlainText);
        QFont f = w->font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        f.setWeight(QFont::DemiBold);
        w->setFont(f);
        return w;
    };
    zahlen->addRow("Einnahmen pro Monat", gross(euroGanzText(e.einkommen), "einnahmenProMonat"));
    for (const auto& z : e.zeilen) {
        auto* kopf = new QToolButton(innen);
        kopf->setObjectName(QString("gruppe-") + qt(z.gruppe.rawValue()));
        kopf->setAutoRaise(true);
        kopf->setCheckable(true);
        kopf->setArrowType(Qt::RightArrow);
        kopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        kopf->setText(qt(z.gruppe.titel()));
        auto* reihe = new QHBoxLayout;
        reihe->addWidget(kopf);
        reihe->addStretch();
        // The share is optional and its label is left out when there is none. It is a fraction:
        // 0.126 is shown as 13 %.
        if (z.anteil) {
            auto* anteil = abschnitt::gedaempft(QString::number(std::lround(*z.anteil * 100)) + " %", innen);
            anteil->setWordWrap(false);
            reihe->addWidget(anteil);
        }
        auto* summe = new QLabel(euroGanzText(z.summe), innen);
        summe->setMinimumWidth(80);
        summe->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        reihe->addWidget(summe);
        zahlen->addRow(reihe);
        auto* liste = new QWidget(innen);
        auto* lf = new QFormLayout(liste);
        lf->setContentsMargins(28, 0, 0, 0);
        for (const auto& k : z.kategorien) {
            auto* name = new QLabel(qt(k.kategorie.titel()), liste);
            name->setTextFormat(Qt::PlainText);
            lf->addRow(name, new QLabel(euroGanzText(k.summe), liste));
        }
        // The categories start folded. The state is not stored, so a redraw of the step closes
        // them again.
        liste->hide();
        zahlen->addRow(liste);
        // The list serves as the receiver, so the connection ends when it is destroyed.
        connect(kopf, &QToolButton::toggled, liste, [kopf, liste](bool auf) {
            kopf->setArrowType(auf ? Qt::DownArrow : Qt::RightArrow);
            liste->setVisible(auf);
        });
    }
    auto* uebrig = gross(euroGanzText(e.uebrig), "uebrigProMonat");
    QPalette p = uebrig->palette();
    // Exactly zero counts as not negative and gets the green colour, although the button below can
    // take over only an amount above zero.
    p.setColor(QPalette::WindowText, e.uebrig < Dezimal() ? negativFarbe() : QColor(0x1E, 0x9E, 0x48));
    uebrig->setPalette(p);
    zahlen->addRow("Übrig für Einkäufe und Alltag", uebrig);
    l->addLayout(zahlen);
    if (e.kuenftig > Dezimal())
        l->addWidget(abschnitt::gedaempft("Dazu kommen später " + euroText(e.kuenftig) + " pro Monat aus eigenen Posten mit Startdatum.",
                          innen));
    if (e.uebrig < Dezimal()) l->addWidget(warnung("Die Posten sind höher als die Einnahmen.", innen));
    l->addWidget(abschnitt::fuss(
        "Notwendig, Wünsche und Sparen sind die wiederkehrenden Abbuchungen aus den gewählten Konten, Sparen sind die "
        "Einzahlungen auf Sparen- und Depot-Konten. Was übrig bleibt, ist das Haushaltsgeld für Einkäufe und Alltag.",
        innen));

    vorschlaegeAbschnitt(einnahmen, posten, l, innen);

    l->addSpacing(12);
    l->addWidget(abschnitt::kopf("Für das iPhone", innen));
    auto* ablegen = new QPushButton(Symbole::icon("iphone.and.arrow.forward"), "Vorschläge für das iPhone ablegen", innen);
    ablegen->setAutoDefault(false);
    auto* ablegenReihe = new QHBoxLayout;
    ablegenReihe->addWidget(ablegen);
    ablegenReihe->addStretch();
    l->addLayout(ablegenReihe);
    // The text is kept in the view, not in the step, so it survives redraws. The object name is
    // what neuZeichnen searches for when it brings the message into view.
    if (vorschlaegeMeldung_) {
        auto* m = abschnitt::gedaempft(*vorschlaegeMeldung_, innen, true);
        m->setObjectName("vorschlaegeMeldung");
        l->addWidget(m);
    }
    l->addWidget(abschnitt::fuss("Legt die Einnahmen und Abbuchungen dieses Ergebnisses als zwei Tabellen in "
                                 "Auswertungen ab. Die iPhone-App fragt, ob sie die Vorschläge für ihr Budget "
                                 "übernehmen soll; danach pflegst du das Budget dort.",
                                 innen));
    // Captures copies, since the lists of this function are gone when the click comes.
    connect(ablegen, &QPushButton::clicked, this,
            [this, einnahmen, posten] { vorschlaegeAblegen(einnahmen, posten); });

    l->addSpacing(12);
    auto* plan = new QFormLayout;
    auto* planWert = new QLabel(euroGanzText(Budget::ausDouble(daten_.plan().budget)), innen);
    planWert->setObjectName("planBudget");
    plan->addRow("Haushaltsgeld im Ausgaben Plan", planWert);
    l->addLayout(plan);
    auto* uebernehmen = new QPushButton("Übrigen Betrag in den Plan übernehmen", innen);
    uebernehmen->setAutoDefault(false);
    uebernehmen->setEnabled(e.uebrig > Dezimal());
    auto* planReihe = new QHBoxLayout;
    planReihe->addWidget(uebernehmen);
    planReihe->addStretch();
    l->addLayout(planReihe);
    connect(uebernehmen, &QPushButton::clicked, this, [this, u = e.uebrig] { uebrigInPlan(u); });
    l->addStretch();
    return form;
}

// Shows the calculated amounts next to the amounts the phone gets. Edits here do not pass through
// the store and cause no redraw of the step; the table and the reset button are brought up to date
// on the spot.
void BudgetAnsicht::vorschlaegeAbschnitt(const std::vector<BudgetEinnahmeZeile>& einnahmen,
                                         const std::vector<BudgetAusgabe>& ausgaben, QVBoxLayout* l, QWidget* innen) {
    const auto h = heute();
    const auto tabellen = BudgetVorschlaege::erstellen(einnahmen, ausgaben, h.jahr, h.monat, h.tag);
    l->addSpacing(12);
    l->addWidget(abschnitt::kopf("Errechnet und Vorschlag", innen));
    auto* modell = new BudgetVorschlagModell(innen);
    modell->setzen(BudgetVorschlagModell::zeilenAus(tabellen.einnahmen, tabellen.ausgaben), vorschlagWerte());
    auto* liste = new QTableView(innen);
    liste->setObjectName("vorschlaege");
    liste->setModel(modell);
    liste->setItemDelegateForColumn(BudgetVorschlagModell::posten, new BudgetPostenNameDelegat(liste));
    liste->setItemDelegateForColumn(BudgetVorschlagModell::vorschlag, new BudgetVorschlagDelegat(liste));
    liste->verticalHeader()->hide();
    liste->setShowGrid(false);
    liste->setSelectionMode(QAbstractItemView::NoSelection);
    liste->setEditTriggers(QAbstractItemView::AllEditTriggers);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* kopf = liste->horizontalHeader();
    QFont f = kopf->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    kopf->setFont(f);
    kopf->setForegroundRole(QPalette::PlaceholderText);
    kopf->setSectionsClickable(false);
    kopf->setSectionResizeMode(BudgetVorschlagModell::posten, QHeaderView::Stretch);
    kopf->setSectionResizeMode(BudgetVorschlagModell::errechnet, QHeaderView::Fixed);
    kopf->resizeSection(BudgetVorschlagModell::errechnet, 90);
    kopf->setSectionResizeMode(BudgetVorschlagModell::vorschlag, QHeaderView::Fixed);
    kopf->resizeSection(BudgetVorschlagModell::vorschlag, 110);
    // One line per name, measured before the list has its width.
    liste->setWordWrap(false);
    hoeheAnpassen(liste);
    // This list shows its header, which hoeheAnpassen does not count. Rows and frame of 62 and a
    // header of 24 give 86; without the addition the last row would be cut off.
    liste->setFixedHeight(liste->height() + kopf->sizeHint().height());
    l->addWidget(liste);

    auto* zurueck = new QPushButton("Alle Vorschläge zurück auf Errechnet", innen);
    zurueck->setObjectName("vorschlaegeZuruecksetzen");
    zurueck->setAutoDefault(false);
    // Offered only while there is an override to undo.
    zurueck->setVisible(!vorschlagWerte().empty());
    auto* reihe = new QHBoxLayout;
    reihe->addWidget(zurueck);
    reihe->addStretch();
    l->addLayout(reihe);
    l->addWidget(abschnitt::fuss("Der Vorschlag ist zuerst der errechnete Betrag je Zahlung. Überschreibe ihn, wenn er "
                                 "nicht stimmt; zum iPhone geht der Vorschlag.",
                                 innen));
    // The overrides live in the user's settings, not in the store: the rows follow them here.
    auto nachziehen = [this, modell, zurueck] {
        // Reads back what was really stored instead of trusting the typed text, so rows and button
        // match the settings even after a refused entry.
        const auto werte = vorschlagWerte();
        zurueck->setVisible(!werte.empty());
        modell->werteSetzen(werte);
    };
    connect(modell, &BudgetVorschlagModell::vorschlagGesetzt, this, [this, modell, nachziehen](int r, const QString& t) {
        // The reference points into the model's rows, so it is used up by the storing call before
        // the refresh changes the model.
        const auto& z = modell->zeilen()[static_cast<std::size_t>(r)];
        vorschlagSetzen(z.id, z.errechnet, t);
        nachziehen();
    });
    connect(zurueck, &QPushButton::clicked, this, [this, nachziehen] {
        // Storing an empty map drops every override at once, including those for rows that are not
        // in the table at the moment.
        vorschlagWerteSetzen({});
        nachziehen();
    });
}
