/*
 * Builds the menus in the constructor and connects their items to the window, the data store, the
 * focused task list and the update check. Some items need partners that arrive later:
 * kontenVerbinden, alteDatenVerbinden and einstellungenVerbinden hook those in once the
 * application has them. zustandAktualisieren derives the enabled state of the folder-dependent
 * items and is run again whenever one of the two folders changes. Items are also looked up by
 * their visible titles, so renaming one affects its callers.
 */
#include "Brovane/app/Befehle.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUndoStack>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/app/AktualisierungsPruefung.h"
#include "Brovane/app/AlteDatenModell.h"
#include "Brovane/app/Bildschirmfotos.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/aufgaben/SammelAktionZiel.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Verschieben.h"

Befehle::Befehle(TilomaDaten& habit, std::function<AktualisierungsPruefung&()> update, Hauptfenster& fenster,
                 std::function<Tag()> heute)
    : QObject(&fenster), habit_(habit), update_(std::move(update)), heute_(std::move(heute)), fenster_(fenster) {
    // Evaluated at each call and not stored, so a program left open past midnight sets the new
    // day.
    if (!heute_) heute_ = [] { return Tag::aus(std::chrono::system_clock::now()); };
    QMenuBar* leiste = fenster.menuBar();

    QMenu* datei = leiste->addMenu(QStringLiteral("Datei"));
    // Both act on the accounts model once it is joined (kontenVerbinden).
    neuesKonto_ = datei->addAction(QStringLiteral("Neues Konto…"));
    neuesKonto_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    importieren_ = datei->addAction(QStringLiteral("Importieren…"));
    importieren_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    datei->addSeparator();
    ordnerWaehlen_ = datei->addAction(QStringLiteral("Ordner wählen…"));
    connect(ordnerWaehlen_, &QAction::triggered, this, [this] { habit_.zeigeOrdnerwahlSetzen(true); });
    datei->addSeparator();
    // Enabled once the application hands over the window (einstellungenVerbinden).
    einstellungen_ = datei->addAction(QStringLiteral("Einstellungen…"));
    einstellungen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    einstellungen_->setMenuRole(QAction::PreferencesRole);
    // Without a handler the item would do nothing when chosen, so it stays off until there is one.
    einstellungen_->setEnabled(false);
    datei->addSeparator();
    QAction* beenden = datei->addAction(QStringLiteral("Beenden"));
    beenden->setShortcut(QKeySequence::Quit);
    beenden->setMenuRole(QAction::QuitRole);
    // Through the window's close, which first asks about a task change not yet written.
    connect(
        beenden, &QAction::triggered, this,
        [this] {
            // close() returns false when the window refuses, and then the program keeps running.
            // The queued connection lets the menu finish handling the click before the window goes
            // away.
            if (fenster_.close()) QCoreApplication::quit();
        },
        Qt::QueuedConnection);

    QMenu* bearbeiten = leiste->addMenu(QStringLiteral("Bearbeiten"));
    // The undo stack keeps this action's enabled state and text up to date. Qt appends the
    // command's text to the prefix, so aktion("Widerrufen") finds it only while that text is
    // empty. The redo action behaves alike.
    QAction* widerrufen = fenster_.undoStapel()->createUndoAction(this, QStringLiteral("Widerrufen"));
    widerrufen->setShortcut(QKeySequence::Undo);
    bearbeiten->addAction(widerrufen);
    QAction* wiederholen = fenster_.undoStapel()->createRedoAction(this, QStringLiteral("Wiederholen"));
    wiederholen->setShortcut(QKeySequence::Redo);
    bearbeiten->addAction(wiederholen);

    QMenu* ansicht = leiste->addMenu(QStringLiteral("Ansicht"));
    neuLaden_ = ansicht->addAction(QStringLiteral("Neu laden"));
    neuLaden_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(neuLaden_, &QAction::triggered, &fenster_, &Hauptfenster::allesNeuLaden);

    aufgabenMenue();

    QMenu* fensterMenue = leiste->addMenu(QStringLiteral("Fenster"));
    QAction* foto = fensterMenue->addAction(QStringLiteral("Bildschirmfoto sichern…"));
    foto->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(foto, &QAction::triggered, this, [] { Bildschirmfotos::fensterSichern(); });

    QMenu* hilfe = leiste->addMenu(QStringLiteral("Hilfe"));
    QAction* ueber = hilfe->addAction(QStringLiteral("Über Brovane"));
    ueber->setMenuRole(QAction::AboutRole);
    connect(ueber, &QAction::triggered, this, &Befehle::ueberPanel);
    // Calling update_ here and not in the constructor is what delays creating the update check
    // until someone asks for it.
    connect(hilfe->addAction(QStringLiteral("Nach Updates suchen …")), &QAction::triggered, this,
            [this] { update_().manuellPruefen(); });

    connect(&habit_, &TilomaDaten::ordnerURLChanged, this, &Befehle::zustandAktualisieren);
    // The signal reports only later changes, so the starting state is computed here. At this point
    // konten_ is still null and both account items turn off.
    zustandAktualisieren();
}

void Befehle::aufgabenMenue() {
    QMenu* m = fenster_.menuBar()->addMenu(QStringLiteral("Aufgaben"));
    // Each item hands its action to the task list that has the focus, read when
    // the item is chosen; without one nothing happens. The items are never disabled.
    auto eintrag = [this, m](const QString& titel, QKeySequence taste, std::function<Sammelaktion()> aktion) {
        QAction* a = m->addAction(titel);
        a->setShortcut(taste);
        // Captured by value because the parameters of eintrag are gone when the item is chosen.
        // The action is built only once a focused target is found, so the date items ask for today
        // at that moment.
        connect(a, &QAction::triggered, this, [aktion] {
            if (SammelAktionZiel* ziel = SammelAktionZiel::fokussiert()) ziel->sammelAktion(aktion());
        });
    };
    using F = Sammelaktion::Fall;
    eintrag(QStringLiteral("Erledigt"), QKeySequence(Qt::CTRL | Qt::Key_Return), [] { return Sammelaktion::erledigt(true); });
    eintrag(QStringLiteral("Wichtig"), QKeySequence(Qt::CTRL | Qt::Key_1), [] { return Sammelaktion::ohneWert(F::wichtigUmschalten); });
    eintrag(QStringLiteral("Dringlich"), QKeySequence(Qt::CTRL | Qt::Key_2), [] { return Sammelaktion::ohneWert(F::dringlichUmschalten); });
    m->addSeparator();
    eintrag(QStringLiteral("Datum: heute"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] { return Sammelaktion::datum(heute_()); });
    eintrag(QStringLiteral("Datum: morgen"), {}, [this] { return Sammelaktion::datum(Verschieben::tagVerschieben(heute_(), 1)); });
    eintrag(QStringLiteral("Datum: in einer Woche"), {},
            [this] { return Sammelaktion::datum(Verschieben::tagVerschieben(heute_(), 7)); });
    eintrag(QStringLiteral("Datum entfernen"), {}, [] { return Sammelaktion::datum(std::nullopt); });
    m->addSeparator();
    eintrag(QStringLiteral("Löschen…"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [] { return Sammelaktion::ohneWert(F::loeschen); });
}

void Befehle::zustandAktualisieren() {
    // No accounts model yet counts as no folder.
    const bool kontenOrdner = konten_ && konten_->ordnerURL().has_value();
    neuesKonto_->setEnabled(kontenOrdner);
    importieren_->setEnabled(kontenOrdner);
    // Either folder is enough for reloading. With only the data store's folder set, this item is
    // on while the two account items stay off.
    neuLaden_->setEnabled(kontenOrdner || habit_.ordnerURL().has_value());
}

// Meant to be called once, since a second call would connect the items again and run each command
// twice. The model is not owned and has to outlive this object, because konten_ is used on every
// state update.
void Befehle::kontenVerbinden(AppModell& konten) {
    konten_ = &konten;
    connect(neuesKonto_, &QAction::triggered, this, [this] { konten_->zeigeNeuesKontoSetzen(true); });
    connect(importieren_, &QAction::triggered, this, [this] { konten_->zeigeDateiwahlSetzen(true); });
    connect(&konten, &AppModell::ordnerURLChanged, this, &Befehle::zustandAktualisieren);
    zustandAktualisieren();
}

void Befehle::alteDatenVerbinden(AlteDatenModell& alt) {
    // Found by its title, so this string must match the one given to addMenu in the constructor.
    QMenu* datei = menue(QStringLiteral("Datei"));
    const QList<QAction*> eintraege = datei->actions();
    // The new item goes directly behind the folder item. That one has index 3 after two items and
    // a separator, so nach is 4 and the insertion happens before the separator there. Were it the
    // last entry, the null passed below would append.
    const auto nach = eintraege.indexOf(ordnerWaehlen_) + 1;
    alteDaten_ = new QAction(QStringLiteral("Alte Daten übernehmen …"), datei);
    datei->insertAction(nach < eintraege.size() ? eintraege[nach] : nullptr, alteDaten_);
    connect(alteDaten_, &QAction::triggered, &alt, &AlteDatenModell::waehlen);
    // Asked each time the menu opens, as the process's environment says.
    auto sichtbar = [this] { alteDaten_->setVisible(AlteDatenModell::imSandbox()); };
    connect(datei, &QMenu::aboutToShow, this, sichtbar);
    // aboutToShow fires only when the menu opens, so this call sets the visibility for anyone who
    // looks at the item earlier.
    sichtbar();
}

// Like the accounts connection this is for one call. The callback is copied into the handler and
// must stay callable as long as the menu lives.
void Befehle::einstellungenVerbinden(std::function<void()> oeffnen) {
    connect(einstellungen_, &QAction::triggered, this, [oeffnen] { oeffnen(); });
    einstellungen_->setEnabled(true);
}

// Searches one level deep and returns the first match in menu order. The comparison is exact down
// to the spacing: "Ordner wählen…" has no space before the ellipsis, "Nach Updates suchen …" has
// one.
QAction* Befehle::aktion(const QString& titel) const {
    for (QAction* m : fenster_.menuBar()->actions())
        if (m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == titel) return a;
    return nullptr;
}

QMenu* Befehle::menue(const QString& titel) const {
    for (QAction* m : fenster_.menuBar()->actions())
        if (m->menu() && m->text() == titel) return m->menu();
    return nullptr;
}

// The date of the last change stands in for the build date, so whatever rewrites the program file
// moves it. An empty path, an absent file or an invalid time gives nothing, and credits then drops
// the line.
std::optional<QDate> Befehle::baudatum(const QString& programmDatei) {
    if (programmDatei.isEmpty()) return std::nullopt;
    const QFileInfo i(programmDatei);
    if (!i.exists()) return std::nullopt;
    const QDateTime t = i.lastModified();
    if (!t.isValid()) return std::nullopt;
    return t.date();
}

QString Befehle::credits(std::optional<QDate> datum) {
    QString s = QStringLiteral("Die Desktop-App zu Tiloma (iOS)<br>");
    if (datum)
        s += QStringLiteral("Gebaut am ") + datumText(*datum) +
             QStringLiteral("<br>");
    // Both values go in with a single arg call, so a percent sign in the first could not be taken
    // for the second placeholder. In the line below, one value fills both places marked %1.
    s += QStringLiteral("Homepage: <a href=\"%1\">%2</a><br>").arg(QString::fromLatin1(homepageAdresse), QString::fromLatin1(homepageText));
    s += QStringLiteral("Kontakt: <a href=\"mailto:%1\">%1</a>").arg(QString::fromLatin1(kontakt));
    return s;
}

void Befehle::ueberPanel() {
    auto* box = new QMessageBox(&fenster_);
    // open() returns at once, so no local variable can own the box. It deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Über Brovane"));
    box->setIconPixmap(QIcon::fromTheme("help-about").pixmap(64, 64));
    box->setTextFormat(Qt::RichText);
    // The version is plain text inside rich text and is escaped for that reason. The credits are
    // HTML already and must go in unescaped, or their links would show as tags.
    box->setText(QStringLiteral("<p align=\"center\"><b>Brovane</b><br>Version %1</p><p align=\"center\"><small>%2</small></p>")
                     .arg(update_().installierteVersion().toHtmlEscaped(),
                          credits(baudatum(QCoreApplication::applicationFilePath()))));
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label is reached through the object name Qt gives it internally. If there is no such
    // label, the panel still opens.
    if (auto* l = box->findChild<QLabel*>("qt_msgbox_label")) l->setOpenExternalLinks(true);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}
