/*
 * Builds a settings window of fixed width from six tabs, two of which are implemented here. Those
 * two keep no copy of a model's values: change signals lead into one refresh method per tab that
 * reads everything anew, while user input is written straight to the model or the stored switches.
 * The folder choice and questions leave through callbacks, which the window completes before it
 * creates the tabs that need them. The window's height is computed again whenever the tab changes
 * or a layout request arrives, bounded by the screen.
 */
#include "Brovane/app/Einstellungen.h"

#include "Brovane/dokumente/DokumenteEinstellungen.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Brovane/ansicht/Abschnitt.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/PfadWert.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/SeitenleisteEinstellungen.h"
#include "Brovane/kalender/AppleKalenderEinstellungen.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ImportHinweiseEinstellungen.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Sammelaktion.h"

namespace {

// Goes through whole milliseconds since the epoch, the finest step QDateTime holds; finer parts of
// the time point are cut off. The result is in local time.
QDateTime qZeit(std::chrono::system_clock::time_point t) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

const QString keinOrdner = QStringLiteral("nicht gewählt");
// A short tab (the documents' note) still gets a window of some height.
constexpr int mindestHoehe = 220;
const QString keineZeit = QStringLiteral("–");

// A shown value: secondary text style, plain text.
QLabel* wert(QWidget* eltern) {
    auto* l = new QLabel(eltern);
    // Plain text keeps Qt from reading a value that contains markup characters as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

PfadWert* pfadWert(QWidget* eltern) {
    auto* p = new PfadWert(eltern);
    return p;
}

void pfadZeigen(PfadWert* p, const std::optional<std::filesystem::path>& ordner) {
    if (ordner)
        p->pfadSetzen(qt(ordner->string()));
    else
        p->pfadSetzen(keinOrdner, false);
}

// One section of a grouped form: an optional head, the framed rows and an optional foot.
QFormLayout* abschnittBauen(QVBoxLayout* spalte, QWidget* eltern, const QString& kopf) {
    // An empty heading adds no widget at all, so the frame starts the section. Heading, frame and
    // foot are appended to the same column, so a section's foot has to be added before the next
    // section is begun.
    if (!kopf.isEmpty()) spalte->addWidget(abschnitt::kopf(kopf, eltern));
    auto* gruppe = new QGroupBox(eltern);
    auto* form = new QFormLayout(gruppe);
    // Lets fields such as a path use the free width. Buttons from knopf() are exempt because their
    // size policy is fixed.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft);
    spalte->addWidget(gruppe);
    return form;
}

// A button of a form row at its own width, as the platform's forms show it.
QPushButton* knopf(const QString& text, QWidget* eltern) {
    auto* k = new QPushButton(text, eltern);
    k->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return k;
}

void fussSetzen(QVBoxLayout* spalte, QWidget* eltern, const QString& text) {
    QLabel* f = abschnitt::fuss(text, eltern);
    f->setTextFormat(Qt::PlainText);
    spalte->addWidget(f);
    spalte->addSpacing(10);
}

// Installs the layout on the widget, which therefore must not have one yet. The margins count
// towards the height that the window later measures.
QVBoxLayout* formSpalte(QWidget* w) {
    auto* spalte = new QVBoxLayout(w);
    spalte->setContentsMargins(20, 16, 20, 16);
    spalte->setSpacing(6);
    return spalte;
}

// Tabs with less space beside their titles than the style's default.
class SchmaleReiter : public QProxyStyle {
public:
    int pixelMetric(PixelMetric m, const QStyleOption* o = nullptr, const QWidget* w = nullptr) const override {
        // Only the space beside tab titles is overridden; other metrics come from the underlying
        // style, so the tabs keep the platform's look.
        if (m == PM_TabBarTabHSpace) return 4;
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

}  // namespace

QString zeitMitSekunden(const std::optional<std::chrono::system_clock::time_point>& t) {
    return t ? datumZeitSekundenText(qZeit(*t)) : keineZeit;
}

QString zeitOhneSekunden(const std::optional<std::chrono::system_clock::time_point>& t) {
    return t ? datumZeitText(qZeit(*t)) : keineZeit;
}

// --- Allgemein ----------------------------------------------------------------

Allgemein::Allgemein(AppModell& konten, std::function<void()> ordnerWaehlen, QWidget* eltern)
    : QWidget(eltern), konten_(konten) {
    setObjectName("Allgemein");
    QVBoxLayout* spalte = formSpalte(this);

    QFormLayout* erster = abschnittBauen(spalte, this, {});
    ordner_ = pfadWert(this);
    ordner_->setObjectName("OrdnerTiloma");
    erster->addRow(QStringLiteral("Ordner „Tiloma“"), ordner_);
    knopf_ = knopf(QStringLiteral("Ordner wählen…"), this);
    // The callback is copied into the connection and may be empty, in which case the click does
    // nothing.
    connect(knopf_, &QPushButton::clicked, this, [ordnerWaehlen] {
        if (ordnerWaehlen) ordnerWaehlen();
    });
    erster->addRow(knopf_);
    fussSetzen(spalte, this,
               QStringLiteral("Derselbe Ordner wie in Tiloma (iCloud Drive › Tiloma). Die Konten liegen in "
                              "„Konten/Konto_*.csv“, die Einnahmen in „Einnahmen/“. Welche Ordner es gibt, steht in "
                              "„Ordner.json“; Tiloma kennt sie ebenfalls."));

    QFormLayout* zweiter = abschnittBauen(spalte, this, {});
    gelesen_ = wert(this);
    gelesen_->setObjectName("ZuletztGelesen");
    zweiter->addRow(QStringLiteral("Zuletzt gelesen"), gelesen_);
    fussSetzen(spalte, this,
               QStringLiteral("Den letzten Import macht Strg+Z rückgängig. Frühere Stände einer Datei stehen unter "
                              "„Details“ im Git-Verlauf."));
    spalte->addStretch(1);

    // Both signals lead to the same refresh. The direct call afterwards is needed because signals
    // report only later changes, and the labels would stay blank until then.
    connect(&konten_, &AppModell::ordnerURLChanged, this, &Allgemein::aktualisieren);
    connect(&konten_, &AppModell::zuletztGelesenChanged, this, &Allgemein::aktualisieren);
    aktualisieren();
}

void Allgemein::aktualisieren() {
    pfadZeigen(ordner_, konten_.ordnerURL());
    gelesen_->setText(zeitMitSekunden(konten_.zuletztGelesen()));
}

// --- Tiloma -------------------------------------------------------------------

TilomaEinstellungen::TilomaEinstellungen(TilomaDaten& habit, GespeicherteListen& listen, Umgebung umgebung,
                                         QWidget* eltern)
    : QWidget(eltern), habit_(habit), listen_(listen), umgebung_(std::move(umgebung)) {
    setObjectName("TilomaEinstellungen");
    // Has to happen before a question can be asked, since farbenFragen() calls the callback
    // without testing it.
    if (!umgebung_.melder) umgebung_.melder = standardMelder(this);
    QVBoxLayout* spalte = formSpalte(this);

    QFormLayout* erster = abschnittBauen(spalte, this, {});
    ordner_ = pfadWert(this);
    ordner_->setObjectName("TilomaOrdner");
    erster->addRow(QStringLiteral("Tiloma-Ordner"), ordner_);
    ordnerKnopf_ = knopf(QStringLiteral("Ordner wählen…"), this);
    connect(ordnerKnopf_, &QPushButton::clicked, this, [this] {
        if (umgebung_.ordnerWaehlen) umgebung_.ordnerWaehlen();
    });
    erster->addRow(ordnerKnopf_);
    fussSetzen(spalte, this,
               QStringLiteral("Der Ordner mit Aufgaben.csv, Gewohnheiten.csv, Ausgaben.csv … (iCloud Drive › Tiloma)."));

    QFormLayout* farben = abschnittBauen(spalte, this, QStringLiteral("Farben"));
    farbSchalter_ = new QCheckBox(QStringLiteral("Aufgaben nach Kategorie einfärben"), this);
    farbSchalter_->setObjectName("FarbeNachKategorie");
    // Listens to clicked, not toggled: setChecked() in aktualisieren() emits only toggled, so
    // showing the stored value never writes it back.
    connect(farbSchalter_, &QCheckBox::clicked, this,
            [this](bool an) { listen_.schalterSchreiben(farbeNachKategorieSchluessel, an); });
    farben->addRow(farbSchalter_);
    farbKnopf_ = knopf(QStringLiteral("Kategoriefarben für alle Aufgaben übernehmen…"), this);
    connect(farbKnopf_, &QPushButton::clicked, this, &TilomaEinstellungen::farbenFragen);
    farben->addRow(farbKnopf_);
    fussSetzen(spalte, this,
               QStringLiteral("Aufgaben ohne eigene Farbe übernehmen die Farbe ihrer Kategorie, auf dem iPhone und hier "
                              "gleich. Eine von Hand gewählte Farbe bleibt. Der Knopf entfernt einmalig alle von Hand "
                              "gewählten Farben."));

    QFormLayout* feiertage = abschnittBauen(spalte, this, QStringLiteral("Feiertage und Schulferien"));
    bundesland_ = new QComboBox(this);
    bundesland_->setObjectName("Bundesland");
    // The name is what the user sees, the code travels as item data. Reading and selecting both go
    // by the code, so the order of the entries doesn't matter.
    for (const auto& [code, name] : TilomaDaten::bundeslaender()) bundesland_->addItem(qt(name), qt(code));
    // The same region picked again changes nothing, as with any picker.
    connect(bundesland_, &QComboBox::activated, this, [this](int i) {
        // The activated signal comes only from a user's choice, so the setCurrentIndex() call in
        // aktualisieren() doesn't end up here and write the region again.
        const std::string code = utf8(bundesland_->itemData(i).toString());
        if (code != habit_.bundesland()) habit_.bundeslandSetzen(code);
    });
    feiertage->addRow(QStringLiteral("Bundesland"), bundesland_);
    geladen_ = wert(this);
    geladen_->setObjectName("ZuletztGeladen");
    feiertage->addRow(QStringLiteral("Zuletzt geladen"), geladen_);
    fehler_ = new QLabel(this);
    fehler_->setObjectName("FeiertageFehler");
    fehler_->setTextFormat(Qt::PlainText);
    fehler_->setWordWrap(true);
    QPalette rot = fehler_->palette();
    // Colours only this label, by changing a copy of its own palette and setting it back.
    rot.setColor(QPalette::WindowText, negativFarbe());
    fehler_->setPalette(rot);
    feiertage->addRow(fehler_);
    fussSetzen(spalte, this,
               QStringLiteral("Quelle: OpenHolidays API. Gesendet werden nur Land, Bundesland und Jahr. Standard ist "
                              "Baden-Württemberg."));
    spalte->addStretch(1);

    connect(&habit_, &TilomaDaten::ordnerURLChanged, this, &TilomaEinstellungen::aktualisieren);
    connect(&habit_, &TilomaDaten::bundeslandChanged, this, &TilomaEinstellungen::aktualisieren);
    connect(&habit_, &TilomaDaten::feiertageGeladenChanged, this, &TilomaEinstellungen::aktualisieren);
    connect(&habit_, &TilomaDaten::feiertageFehlerChanged, this, &TilomaEinstellungen::aktualisieren);
    // This signal names the key that was written; the other keys of the stored lists don't concern
    // this tab and are skipped.
    connect(&listen_, &GespeicherteListen::geschrieben, this, [this](const QString& schluessel) {
        if (schluessel == QLatin1String(farbeNachKategorieSchluessel)) aktualisieren();
    });
    aktualisieren();
}

// Reads every shown value again whichever signal arrived, so it can run at any time and in any
// order. It must not write to the models, since their signals call it.
void TilomaEinstellungen::aktualisieren() {
    pfadZeigen(ordner_, habit_.ordnerURL());
    farbSchalter_->setChecked(listen_.schalter(farbeNachKategorieSchluessel, true));
    // A code missing from the list gives index -1, which leaves the box without a selection
    // instead of showing a wrong region.
    bundesland_->setCurrentIndex(bundesland_->findData(qt(habit_.bundesland())));
    geladen_->setText(zeitOhneSekunden(habit_.feiertageGeladen()));
    const auto& f = habit_.feiertageFehler();
    fehler_->setText(f ? qt(*f) : QString());
    // The row takes up room only while there is an error. Showing or hiding it makes the layout
    // ask for a new size, which the window answers by adapting its height.
    fehler_->setVisible(f.has_value());
}

void TilomaEinstellungen::farbenFragen() {
    // The flag stays set from the question until its answer, so further clicks in between open no
    // second question.
    if (farbenFragen_) return;
    farbenFragen_ = true;
    Meldung frage;
    frage.text = QStringLiteral("Alle von Hand gewählten Farben entfernen?");
    // The order matters: the answer is the button's index, so 0 removes the colours and 1 cancels.
    // A new button placed in front would shift the check below.
    frage.knoepfe = {QStringLiteral("Handfarben entfernen"), QStringLiteral("Abbrechen")};
    // The answer may arrive after the tab is gone, for example because the settings window was
    // closed and deleted itself. The guarded pointer is then null and the answer is dropped.
    QPointer<TilomaEinstellungen> selbst(this);
    umgebung_.melder(frage, [selbst](int knopf) {
        if (!selbst) return;
        selbst->farbenFragen_ = false;
        if (knopf == 0) selbst->handfarbenEntfernen();
    });
}

void TilomaEinstellungen::handfarbenEntfernen() {
    // The bulk action works on a set of ids, so all tasks are selected first. Without tasks
    // nothing is written. The changed list then goes to the store in one call rather than task by
    // task.
    IdMenge ids;
    for (const Aufgabe& a : habit_.aufgaben()) ids.insert(a.id);
    if (ids.empty()) return;
    const Tag heute = umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
    habit_.aufgabenSchreiben(
        Sammelaktion::ohneWert(Sammelaktion::Fall::farbeAuto).anwenden(ids, habit_.aufgaben(), heute));
}

// --- the window ---------------------------------------------------------------

Einstellungen::Einstellungen(Modelle modelle, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern, Qt::Window), modelle_(modelle) {
    setObjectName("Einstellungen");
    // Requires a window created with new. Pointers to it or its tabs are invalid after closing, so
    // holders should guard them.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Einstellungen"));
    // The platform's close-window key (Ctrl+W).
    new QShortcut(QKeySequence::Close, this, this, &QWidget::close);
    // Filled in before the tabs are built, so the tabs that receive it below share one callback
    // that belongs to this window.
    if (!umgebung.melder) umgebung.melder = standardMelder(this);
    // Takes the address of the model itself, not of the constructor's parameter, so the callback
    // stays valid after the constructor returns. It first sets the chooser flag in the store and
    // then raises the main window, if a way to do so was given.
    std::function<void()> ordnerWaehlen = [habit = &modelle.habit, heben = umgebung.hauptfensterHeben] {
        habit->zeigeOrdnerwahlSetzen(true);
        if (heben) heben();
    };

    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 4, 0, 0);
    reiter_ = new QTabWidget(this);
    reiter_->setObjectName("Reiter");
    reiter_->setDocumentMode(true);
    // Six titles with symbols fit the window's width side by side.
    auto* stil = new SchmaleReiter;
    // A widget doesn't take ownership of a style set on it; the parent makes sure it is deleted
    // along with the tab bar.
    stil->setParent(reiter_->tabBar());
    reiter_->tabBar()->setStyle(stil);
    reiter_->tabBar()->setUsesScrollButtons(false);
    spalte->addWidget(reiter_);

    allgemein_ = new Allgemein(modelle.konten, ordnerWaehlen, reiter_);
    reiter_->addTab(allgemein_, Symbole::icon("gearshape"), QStringLiteral("Allgemein"));
    // The braces fill the tab's environment in the order of its fields: message callback, current
    // day, folder choice.
    tiloma_ = new TilomaEinstellungen(modelle.habit, modelle.listen, {umgebung.melder, umgebung.heute, ordnerWaehlen},
                                      reiter_);
    reiter_->addTab(tiloma_, Symbole::icon("iphone"), QStringLiteral("Tiloma"));
    reiter_->addTab(new SeitenleisteEinstellungen(modelle.listen, reiter_), Symbole::icon("sidebar.left"),
                    QStringLiteral("Seitenleiste"));
    // Many hints scroll inside the tab rather than make the window taller than the screen.
    auto* importRollen = new QScrollArea(reiter_);
    importRollen->setObjectName("ImportRollen");
    // Makes the content follow the width of the scroll area, so its texts wrap there instead of
    // keeping a width of their own.
    importRollen->setWidgetResizable(true);
    importRollen->setFrameShape(QFrame::NoFrame);
    importRollen->setWidget(new ImportHinweiseEinstellungen(modelle.konten, importRollen));
    reiter_->addTab(importRollen, Symbole::icon("square.and.arrow.down"), QStringLiteral("Import"));
    reiter_->addTab(new DokumenteEinstellungen(modelle.dokumente, {}, reiter_), Symbole::icon("folder"),
                    QStringLiteral("Dokumente"));
    reiter_->addTab(new AppleKalenderEinstellungen(modelle.habit, modelle.kalender, umgebung.melder, reiter_),
                    Symbole::icon("calendar"), QStringLiteral("Kalender"));

    setFixedWidth(breite);
    // Connected after the tabs are added, because adding the first one already changes the current
    // index. The explicit call then measures once with everything in place.
    connect(reiter_, &QTabWidget::currentChanged, this, &Einstellungen::hoeheAnpassen);
    hoeheAnpassen();
}

bool Einstellungen::event(QEvent* e) {
    // Escape that no field answers closes the window, as it closes a sheet.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Escape counts only without modifiers, though one from the keypad is accepted too.
        // Shift+Escape, for instance, goes on to the base class.
        if (k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            k->accept();
            close();
            return true;
        }
    }
    const bool r = QWidget::event(e);
    // A row that appears or wraps anew (a holiday error, the calendar's status) changes the height.
    if (e->type() == QEvent::LayoutRequest) hoeheAnpassen();
    return r;
}

void Einstellungen::hoeheAnpassen() {
    // Only the tab shown counts for the height.
    QWidget* seite = reiter_->currentWidget();
    if (!seite) return;
    const QMargins m = layout()->contentsMargins();
    // Uses the fixed width rather than the current one, so the measurement is right even before
    // the window is shown. With side margins of 0 this is 520.
    const int innenBreite = breite - m.left() - m.right();
    // A scrolling tab asks its content, so that it scrolls only when the screen is too small.
    QWidget* inhalt = seite;
    if (auto* rollen = qobject_cast<QScrollArea*>(seite); rollen && rollen->widget()) inhalt = rollen->widget();
    // Wrapped text needs more lines the narrower it is, so such content is asked for its height at
    // the real width; other content gives its preferred height.
    int innen = inhalt->hasHeightForWidth() ? inhalt->heightForWidth(innenBreite) : inhalt->sizeHint().height();
    // The largest demand wins: content that wants 150 and has smaller minimums still gets 220.
    // With a top margin of 4 and a tab bar of 30, the window becomes 4 + 30 + 220 + 2 = 256 high.
    innen = std::max({innen, inhalt->minimumSizeHint().height(), inhalt->minimumHeight(), mindestHoehe});
    int hoehe = m.top() + m.bottom() + reiter_->tabBar()->sizeHint().height() + innen + 2;
    // At most nine tenths of the usable screen height: 1000 allows 900. Multiplying first matters,
    // as 9 / 10 alone is 0 in integers.
    if (const QScreen* s = screen()) hoehe = std::min(hoehe, s->availableGeometry().height() * 9 / 10);
    // Setting the height can trigger another layout request, which leads back here; the comparison
    // ends that circle once the value is settled. The minimum is checked as well, because a height
    // that happens to match may not be fixed yet.
    if (hoehe != height() || minimumHeight() != hoehe) setFixedHeight(hoehe);
}
