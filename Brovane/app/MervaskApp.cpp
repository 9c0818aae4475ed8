/*
 * Builds the shared models on first request, wires them to the main window and decides when that
 * window may close. An accessor creates its model once from the injected environment, and konten()
 * and dokumente() may create habit() on the way to learn its folder. fenster() is where the parts
 * meet: it creates the window, connects the store's signals and registers the views. The first
 * display queues startAufgabe(), which ends by handing the shared folder to the other models.
 * eventFilter() and the aufgabenFertig handler share the flags that hold a close back while a task
 * change is unwritten.
 */
#include "Brovane/app/MervaskApp.h"

#include <QEvent>
#include <QMessageBox>

#include <utility>

#include "Brovane/app/AktualisierungsPruefung.h"
#include "Brovane/app/Befehle.h"
#include "Brovane/app/Einstellungen.h"
#include "Brovane/ansicht/Wartefenster.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/AufgabenRouten.h"
#include "Brovane/aufgaben/KalenderRouten.h"
#include "Brovane/ausgaben/AusgabenRouten.h"
#include "Brovane/budget/ArtenAbleitung.h"
#include "Brovane/budget/BudgetRouten.h"
#include "Brovane/dokumente/DokumenteRouten.h"
#include "Brovane/haushalt/HaushaltRouten.h"
#include "Brovane/karten/KartenRouten.h"
#include "Brovane/konten/KontenRouten.h"
#include "Brovane/tresor/TresorRouten.h"
#include "Brovane/urlaub/UrlaubRouten.h"
#include "Brovane/vermoegen/VermoegenRouten.h"

MervaskApp::MervaskApp(QObject* eltern) : MervaskApp(Umgebung{}, eltern) {}

// After this constructor the outer optional is filled, so startAufgabe() may dereference it
// untested. The inner one says whether a series is wanted: with the variable unset it is empty and
// no series starts, with the variable set to an empty text it holds that text and one does.
MervaskApp::MervaskApp(Umgebung umgebung, QObject* eltern) : QObject(eltern), umgebung_(std::move(umgebung)) {
    if (!umgebung_.bildschirmfotos) {
        if (qEnvironmentVariableIsSet(bildschirmfotosVariable))
            umgebung_.bildschirmfotos = std::optional<QString>(qEnvironmentVariable(bildschirmfotosVariable));
        else
            umgebung_.bildschirmfotos = std::optional<QString>();
    }
}

// The windows go before the models they show.
MervaskApp::~MervaskApp() {
    // Created without a parent, so it is deleted by hand; the QPointer gives null if it is already
    // gone, and deleting null does nothing.
    delete einstellungen_.data();
    // reset() clears the pointer before it destroys the window, so handlers that test fenster_
    // meanwhile see null.
    fenster_.reset();
}

TilomaDaten& MervaskApp::habit() {
    if (!habit_) habit_ = std::make_unique<TilomaDaten>(umgebung_.tiloma);
    return *habit_;
}

AppModell& MervaskApp::konten() {
    if (!konten_) {
        // The gaps are filled in a copy: a value injected for this model wins over the
        // application-wide one, and umgebung_ keeps what was passed in.
        AppModell::Umgebung u = umgebung_.konten;
        if (!u.einstellungen) u.einstellungen = umgebung_.einstellungen;
        // Account backups lie beside the store's table backups.
        if (u.appOrdner.empty()) u.appOrdner = habit().appOrdner();
        konten_ = std::make_unique<AppModell>(std::move(u));
    }
    return *konten_;
}

DokumenteModell& MervaskApp::dokumente() {
    if (!dokumente_) {
        DokumenteModell::Umgebung u = umgebung_.dokumente;
        if (!u.einstellungen) u.einstellungen = umgebung_.einstellungen;
        // Unsaved copies lie beside the store's backups.
        if (u.appOrdner.empty()) u.appOrdner = habit().appOrdner();
        dokumente_ = std::make_unique<DokumenteModell>(std::move(u));
    }
    return *dokumente_;
}

// The sync is the context object of both connections, so they end with it, and it is destroyed
// before the store because it is declared later.
AppleKalender& MervaskApp::kalender() {
    if (!kalender_) {
        AppleKalender::Umgebung u;
        u.einstellungen = umgebung_.einstellungen;
        kalender_ = std::make_unique<AppleKalender>(std::move(u));
        // Every finished load and every change hands the tasks over while the sync is on; a
        // run follows 2 s later. Switching it on hands them over itself.
        auto uebergeben = [this] {
            // Tested at each signal and not when connecting, so switching the sync on or off needs
            // no rewiring.
            if (!kalender_->an()) return;
            kalender_->letzteAufgabenSetzen(habit().aufgaben());
            kalender_->abgleichStarten();
        };
        connect(&habit(), &TilomaDaten::aufgabenChanged, kalender_.get(), uebergeben);
        connect(&habit(), &TilomaDaten::geladen, kalender_.get(), uebergeben);
    }
    return *kalender_;
}

AktualisierungsPruefung& MervaskApp::update() {
    if (!update_) {
        update_ = std::make_unique<AktualisierungsPruefung>(umgebung_.einstellungen);
        // Without an injected Melder none is set here; fenster() supplies the standard one, which
        // is made for the main window.
        if (!umgebung_.updateCaDatei.isEmpty()) update_->setCaDatei(umgebung_.updateCaDatei);
        if (umgebung_.melder) update_->setMelder(umgebung_.melder);
    }
    return *update_;
}

AlteDatenModell& MervaskApp::alt() {
    if (!alt_) {
        AlteDatenModell::Umgebung u = umgebung_.alteDaten;
        if (!u.einstellungen) u.einstellungen = umgebung_.einstellungen;
        alt_ = std::make_unique<AlteDatenModell>(std::move(u));
    }
    return *alt_;
}

bool MervaskApp::eventFilter(QObject* objekt, QEvent* e) {
    if (objekt == fenster_.get() && e->type() == QEvent::Close) {
        // habit_ is tested directly, because habit() would create a store just to ask it for
        // pending changes. trotzdemBeenden_ lets the second close pass after the user chose to
        // quit anyway.
        if (!trotzdemBeenden_ && habit_ && habit_->aufgabenAusstehend() > 0) {
            e->ignore();
            // A further close while the question is open is ignored without asking twice.
            if (!beendenFrage_) {
                beendenFrage_ = true;
                Meldung m;
                m.text = QStringLiteral("Eine \u00c4nderung der Aufgaben ist noch nicht gespeichert.");
                // The last button is the default: waiting loses nothing.
                m.knoepfe = {QStringLiteral("Trotzdem beenden"), QStringLiteral("Warten")};
                const Melder melder = umgebung_.melder ? umgebung_.melder : standardMelder(fenster_.get());
                const int nummer = ++beendenFrageNummer_;
                melder(m, [this, nummer](int knopf) {
                    // If question 1 was closed by a finished write, the counter stands at 2, and a
                    // late answer carrying 1 ends here.
                    if (nummer != beendenFrageNummer_ || !beendenFrage_) return;
                    beendenFrage_ = false;
                    beendenBox_ = nullptr;
                    if (!fenster_) return;
                    if (knopf == 0) {
                        trotzdemBeenden_ = true;
                        habit().aufgabenAbbrechen();
                        // Queued: the answer may come while the window still handles this close.
                        QMetaObject::invokeMethod(
                            this, [this] { if (fenster_) fenster_->close(); }, Qt::QueuedConnection);
                        return;
                    }
                    // Any button but the first counts as waiting; the aufgabenFertig handler then
                    // closes the window.
                    beendenNachSpeichern_ = true;
                    // With nothing pending at the time of the answer there is no signal left to
                    // wait for, so the window closes at once.
                    if (habit().aufgabenAusstehend() == 0) {
                        beendenNachSpeichern_ = false;
                        fenster_->close();
                    }
                });
                // The answer may have come during the melder call, and then beendenFrage_ is
                // already false. The platform's box is found by its text among the window's direct
                // children, so that a finished write can close it.
                if (beendenFrage_ && !umgebung_.melder)
                    for (auto* b : fenster_->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
                        if (b->text() == m.text && b->isVisible()) beendenBox_ = b;
            }
            return true;
        }
        // Reached only when this filter lets the close through, so a refused close leaves the
        // settings open.
        if (einstellungen_) einstellungen_->close();
    }
    return QObject::eventFilter(objekt, e);
}

Einstellungen* MervaskApp::einstellungenFenster() const { return einstellungen_.data(); }

void MervaskApp::einstellungenZeigen() {
    if (!einstellungen_) {
        // fenster() comes first, because the settings need its listen() and hauptfensterHeben
        // dereferences fenster_.
        Hauptfenster& f = fenster();
        Einstellungen::Umgebung u;
        u.melder = umgebung_.melder;
        u.heute = umgebung_.heute;
        u.hauptfensterHeben = [this] {
            fenster_->raise();
            fenster_->activateWindow();
        };
        // A window of its own: searches through the main window's children never meet its widgets.
        einstellungen_ = new Einstellungen({konten(), habit(), kalender(), dokumente(), *f.listen()}, u);
    }
    // show() alone does not bring a window forward that is already visible, hence the two calls
    // after it.
    einstellungen_->show();
    einstellungen_->raise();
    einstellungen_->activateWindow();
}

Hauptfenster& MervaskApp::fenster() {
    if (fenster_) return *fenster_;
    Hauptfenster::Umgebung u;
    u.einstellungen = umgebung_.einstellungen;
    u.melder = umgebung_.melder;
    u.ordnerwaehler = umgebung_.ordnerwaehler;
    u.konten = &konten();
    u.dokumente = &dokumente();
    u.heute = umgebung_.heute;
    u.ableitung = ArtenAbleitung::fuerFenster();
    // Assigned before anything is registered, as the registrations and the standard Melder take
    // the finished window.
    fenster_ = std::make_unique<Hauptfenster>(habit(), u);
    fenster_->setObjectName("haupt");
    fenster_->installEventFilter(this);
    // Waiting to quit: the window closes once the task changes are written; a failed write keeps
    // it open with its message.
    // The question still open then has lost its cause: it closes, and a written change quits as
    // "Warten" would have.
    connect(&habit(), &TilomaDaten::aufgabenFertig, this, [this](bool gespeichert) {
        // Flag and counter change before the box is closed, so an answer set off by done() is
        // dropped by the check in eventFilter().
        const bool frageOffen = std::exchange(beendenFrage_, false);
        if (frageOffen) {
            ++beendenFrageNummer_;
            if (QPointer<QDialog> box = std::exchange(beendenBox_, nullptr)) box->done(QDialog::Rejected);
        }
        // The exchange stands first so that it runs in either case: the wish to quit is used up
        // even when the write failed, and the window then stays open.
        if ((!std::exchange(beendenNachSpeichern_, false) && !frageOffen) || !fenster_) return;
        // This close passes eventFilter() again, so a change made meanwhile brings up a new
        // question.
        if (gespeichert) fenster_->close();
    });
    // A table write waiting for a file another program is laying down: says so over every window and
    // lets the user give it up.
    auto* warten = new Wartefenster(fenster_.get());
    // A name shows the dialog or updates its text; without one the wait is over and an open dialog
    // closes.
    connect(&habit(), &TilomaDaten::tabelleWartetChanged, warten, [this, warten] {
        if (const auto& name = habit().tabelleWartet())
            warten->zeigen(QStringLiteral("Noch nicht gespeichert: ein anderes Programm schreibt gerade %1.\n"
                                          "Die \u00c4nderung wird gespeichert, sobald die Datei vollst\u00e4ndig ist.")
                               .arg(qt(*name)));
        else if (warten->isVisible())
            warten->done(QDialog::Accepted);
    });
    connect(warten, &Wartefenster::abgebrochen, &habit(), &TilomaDaten::tabelleWartenAbbrechen);
    // Created now, so the sync follows the store's task signals from the window's creation on.
    kalender();
    AufgabenRouten::registrieren(*fenster_, habit(), {nullptr, umgebung_.einstellungen, umgebung_.melder, umgebung_.heute});
    KalenderRouten::registrieren(*fenster_, habit(), kalender(),
                                 {nullptr, umgebung_.einstellungen, umgebung_.melder, umgebung_.heute});
    TresorRouten::registrieren(*fenster_, habit());
    KontenRouten::registrieren(*fenster_, konten(), {{}, umgebung_.heute});
    VermoegenRouten::registrieren(*fenster_, konten(), habit(), {umgebung_.einstellungen, umgebung_.heute});
    HaushaltRouten::registrieren(*fenster_, habit(), {umgebung_.uhr, umgebung_.einstellungen});
    BudgetRouten::registrieren(*fenster_, habit(), konten(), {umgebung_.einstellungen, {umgebung_.heute, {}, nullptr, umgebung_.melder}});
    UrlaubRouten::registrieren(*fenster_, habit(), {umgebung_.melder, umgebung_.heute});
    KartenRouten::registrieren(*fenster_, habit(), {umgebung_.melder});
    AusgabenRouten::registrieren(*fenster_, habit(), konten(), {umgebung_.einstellungen, umgebung_.heute});
    DokumenteRouten::registrieren(*fenster_, habit(),
                                  {umgebung_.einstellungen, umgebung_.tiloma.uhr,
                                   {.ruhe = umgebung_.tiloma.ruheIntervall, .frist = umgebung_.tiloma.aufgabenFrist}});
    if (!umgebung_.melder) update().setMelder(standardMelder(fenster_.get()));
    // The update check is passed as a function, so it need not exist yet.
    befehle_ = new Befehle(habit(), [this]() -> AktualisierungsPruefung& { return update(); }, *fenster_, umgebung_.heute);
    befehle_->kontenVerbinden(konten());
    befehle_->alteDatenVerbinden(alt());
    befehle_->einstellungenVerbinden([this] { einstellungenZeigen(); });
    new AlteDatenUebernahme(fenster_.get(), alt(), habit(), {umgebung_.melder, umgebung_.alteDatenWaehler});
    // Queued, so the start task runs from the event loop after the showing has returned.
    connect(fenster_.get(), &Hauptfenster::ersteAnzeige, this, &MervaskApp::startAufgabe, Qt::QueuedConnection);
    return *fenster_;
}

void MervaskApp::startAufgabe() {
    // The series runs beside the start task and is not awaited.
    if (*umgebung_.bildschirmfotos) {
        Bildschirmfotos::Optionen o = umgebung_.fotoOptionen;
        if (o.ausweichOrdner.isEmpty()) o.ausweichOrdner = qt((habit().appOrdner() / "Bildschirmfotos").string());
        if (!o.fenster) o.fenster = [this]() -> QWidget* { return fenster_.get(); };
        if (!o.besitzer) o.besitzer = this;
        if (!o.listen)
            o.listen = [this] {
                // Looked up when the series asks, as the folder may be chosen or changed after the
                // start; without one the list is empty.
                const auto ordner = habit().listenOrdner();
                return ordner ? Bildschirmfotos::listenIn(*ordner) : std::vector<std::string>{};
            };
        Bildschirmfotos::serieStarten(**umgebung_.bildschirmfotos, std::move(o));
    }
    alt().pruefen();
    // The folder goes to the accounts model only after the update check and its alert.
    update().automatischPruefen([this] { ordnerAbgleichen(); });
}

void MervaskApp::ordnerGeaendert() {
    DokumenteModell& d = dokumente();
    d.listenOrdnerSetzen(habit().listenOrdner());
    d.notizenOrdnerSetzen(habit().notizenOrdner());
    // The writer is set before gitOrdnerMelden(), so that the report finds it in place.
    d.gitOrdnerSchreiberSetzen([this](const std::vector<std::filesystem::path>& o) { habit().gitOrdnerSchreiben(o); });
    d.gitOrdnerMelden();
}

void MervaskApp::ordnerAbgleichen() {
    // Qt::UniqueConnection keeps a second run from connecting twice; it works here because the
    // slot is a member function and not a lambda.
    connect(&habit(), &TilomaDaten::ordnerURLChanged, this, &MervaskApp::ordnerGeaendert, Qt::UniqueConnection);
    // A folder the store already had would send no signal any more, so it is taken over directly.
    ordnerGeaendert();
    // The accounts model follows the store's folder from now on, and takes it now when it differs.
    habit().onOrdnerGewaehltSetzen([this](const std::filesystem::path& ordner) { konten().ordnerSetzen(ordner); });
    if (habit().ordnerURL() && habit().ordnerURL() != konten().ordnerURL()) konten().ordnerSetzen(*habit().ordnerURL());
    // Set before the signal, so a receiver that asks gestartet() gets true.
    gestartet_ = true;
    emit startAufgabeBeendet();
}
