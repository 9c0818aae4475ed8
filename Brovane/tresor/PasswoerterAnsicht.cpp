/*
 * Shows the password vault of the current folder, or a busy bar while there is no folder. The
 * outer view builds one content widget per folder and hands the search text on to it. The content
 * derives its state from the session (open, locked or not yet created), shows the matching child
 * view and checks again whenever the session signals a change. Its show and hide events keep the
 * session's count of visible contents and run the inactivity timer, while an event filter on the
 * application records input as activity. Everything here runs on the GUI thread.
 */
#include "Brovane/tresor/PasswoerterAnsicht.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/TresorAnlegen.h"
#include "Brovane/tresor/TresorEinstellungen.h"
#include "Brovane/tresor/TresorEntsperren.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorListe.h"
#include "Brovane/tresor/TresorSicherungen.h"

namespace {

void imHauptfaden() { Q_ASSERT(QThread::currentThread() == qApp->thread()); }

// The widget or one of its parents, across window borders (the sheets are windows of their own).
bool gehoertZu(const QWidget* w, const QWidget* wurzel) {
    // Walks up from the widget itself, so the root belongs to itself and a null widget to nothing.
    // A sheet created with the content as parent is found this way.
    for (; w; w = w->parentWidget())
        if (w == wurzel) return true;
    return false;
}

}  // namespace

// ---- PasswoerterInhalt

PasswoerterInhalt::PasswoerterInhalt(PasswoerterModell& session, const QString& suche, TresorUmgebung umgebung,
                                     std::chrono::milliseconds takt, QWidget* eltern)
    : QWidget(eltern), session_(session), umgebung_(TresorUmgebung::vervollstaendigt(std::move(umgebung))), suche_(suche) {
    setObjectName("PasswoerterInhalt");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    QPalette p = palette();
    p.setColor(QPalette::Highlight, tresorFarbe());
    p.setColor(QPalette::Link, tresorFarbe());
    setPalette(p);

    // Created stopped: gesehen starts it and verlassen stops it, so a content that was not shown
    // yet does no inactivity checks.
    idle_ = new QTimer(this);
    idle_->setInterval(static_cast<int>(takt.count()));
    connect(idle_, &QTimer::timeout, this, [this] {
        imHauptfaden();
        session_.inaktivitaetPruefen();
    });

    menue_ = new QMenu(this);
    einstellungen_ = menue_->addAction(QStringLiteral("Einstellungen…"), this, &PasswoerterInhalt::einstellungenOeffnen);
    aufraeumen_ = menue_->addAction(QStringLiteral("Import aufräumen…"), this, &PasswoerterInhalt::importAufraeumen);
    aufraeumen_->setToolTip(QStringLiteral(
        "Lose Verlaufsfelder (hitems…) entfernen, Ordner „null“ auflösen, Unvollständiges zum Prüfen markieren"));
    wiederherstellen_ =
        menue_->addAction(QStringLiteral("Sicherung wiederherstellen…"), this, &PasswoerterInhalt::sicherungenOeffnen);
    menue_->addSeparator();
    loeschen_ = menue_->addAction(QStringLiteral("Tresor löschen…"), this, &PasswoerterInhalt::tresorLoeschen);
    menue_->setToolTipsVisible(true);
    // zustandPruefen returns early while the state stays the same and then leaves the menu as it
    // was, so the entries are brought up to date just before they are seen.
    connect(menue_, &QMenu::aboutToShow, this, &PasswoerterInhalt::menueAktualisieren);
    auto* mehr = new QToolButton;
    mehr->setObjectName("Mehr");
    mehr->setText(QStringLiteral("Mehr"));
    mehr->setIcon(TresorStil::symbol("ellipsis.circle"));
    mehr->setToolTip(QStringLiteral("Einstellungen, Sicherungen, Tresor löschen"));
    mehr->setAutoRaise(true);
    mehr->setPopupMode(QToolButton::InstantPopup);
    mehr->setMenu(menue_);
    Leiste::hinzufuegen(this, mehr, Leiste::Platz::primaer);

    toast_ = new QLabel(this);
    toast_->setObjectName("Toast");
    toast_->setTextFormat(Qt::PlainText);
    QFont f = toast_->font();
    f.setWeight(QFont::Medium);
    toast_->setFont(f);
    toast_->setStyleSheet(QStringLiteral(
        "QLabel#Toast { background: rgba(246, 246, 248, 235); color: #1d1d1f; border: 1px solid rgba(0,0,0,40);"
        " border-radius: 15px; padding: 8px 14px; }"));
    toast_->hide();
    toast_->installEventFilter(this);

    connect(&session_, &PasswoerterModell::tresorChanged, this, &PasswoerterInhalt::zustandPruefen);
    connect(&session_, &PasswoerterModell::revisionChanged, this, &PasswoerterInhalt::zustandPruefen);
    connect(&session_, &PasswoerterModell::standChanged, this, &PasswoerterInhalt::zustandPruefen);
    connect(&session_, &PasswoerterModell::toastChanged, this, &PasswoerterInhalt::toastZeigen);
    // On the application, because keys and clicks go to the child widgets and sheets; a filter on
    // this widget alone would miss them.
    qApp->installEventFilter(this);
    // The signals report later changes, so the current state is fetched once by hand. This has to
    // follow the creation of the menu actions and the toast, which these calls use.
    zustandPruefen();
    menueAktualisieren();
    toastZeigen();
}

// The session is held by reference and must outlive this widget, because leaving still writes to
// it. A hide event sent by the QWidget destructor would come too late: the override here no longer
// runs by then.
PasswoerterInhalt::~PasswoerterInhalt() {
    // Deleted while counted (the area switcher drops its view): the same as leaving the screen.
    if (gezaehlt_) verlassen();
}

// The cast gives null while one of the other views is shown, so callers have to test the result.
TresorListe* PasswoerterInhalt::liste() const { return qobject_cast<TresorListe*>(ansicht_.data()); }
TresorEntsperren* PasswoerterInhalt::entsperrenAnsicht() const { return qobject_cast<TresorEntsperren*>(ansicht_.data()); }
TresorAnlegen* PasswoerterInhalt::anlegenAnsicht() const { return qobject_cast<TresorAnlegen*>(ansicht_.data()); }

void PasswoerterInhalt::sucheSetzen(const QString& suche) {
    // Kept even when no list is shown: the next list that zustandPruefen builds starts with this
    // text.
    suche_ = suche;
    if (TresorListe* l = liste()) l->sucheSetzen(suche);
}

void PasswoerterInhalt::zustandPruefen() {
    // An open vault wins, whether or not its file exists. Without one, an existing file leads to
    // unlocking and a missing file to creating.
    const Zustand neu = session_.vault()                 ? Zustand::liste
                        : session_.store().exists()       ? Zustand::entsperren
                                                          : Zustand::anlegen;
    // Several signals end here without a change of state; keeping the view then preserves its
    // typed input and scroll position.
    if (gebaut_ && neu == zustand_ && ansicht_) return;
    gebaut_ = true;
    zustand_ = neu;
    if (ansicht_) {
        // Hidden at once so that it takes no room in the layout beside its successor. Deletion
        // waits for the event loop, since the signal that led here may have been raised from
        // within the old view.
        ansicht_->hide();
        ansicht_->deleteLater();
    }
    QWidget* w = nullptr;
    switch (neu) {
        case Zustand::liste: {
            auto* l = new TresorListe(session_, suche_, umgebung_);
            connect(l, &TresorListe::sicherungenOeffnen, this, &PasswoerterInhalt::sicherungenOeffnen);
            w = l;
            break;
        }
        case Zustand::entsperren: w = new TresorEntsperren(session_); break;
        case Zustand::anlegen: w = new TresorAnlegen(session_, umgebung_); break;
    }
    ansicht_ = w;
    layout_->addWidget(w);
    w->show();
    // The new view became a child after the toast and so lies above it; without this it would
    // cover a message that is showing.
    toast_->raise();
    menueAktualisieren();
    Leiste::geaendert(this);
}

void PasswoerterInhalt::menueAktualisieren() {
    const bool offen = session_.vault() != nullptr;
    einstellungen_->setVisible(offen);
    aufraeumen_->setEnabled(offen);
    // Restoring needs a backup but no open vault, and deleting also works on a locked vault as
    // long as its file exists.
    wiederherstellen_->setEnabled(!session_.sicherungen().empty());
    loeschen_->setEnabled(offen || session_.store().exists());
}

void PasswoerterInhalt::einstellungenOeffnen() {
    imHauptfaden();
    if (!session_.vault()) return;
    if (einstellungenBlatt_) return;
    einstellungenBlatt_ = new TresorEinstellungen(session_, this);
    // open() returns at once and the sheet lives on by itself, so closing it has to delete it.
    einstellungenBlatt_->setAttribute(Qt::WA_DeleteOnClose);
    einstellungenBlatt_->open();
}

// Reached from the menu and from the list's signal. Unlike the settings it does not ask for an
// open vault.
void PasswoerterInhalt::sicherungenOeffnen() {
    imHauptfaden();
    if (sicherungenBlatt_) return;
    sicherungenBlatt_ = new TresorSicherungen(session_, this);
    sicherungenBlatt_->setAttribute(Qt::WA_DeleteOnClose);
    sicherungenBlatt_->open();
}

void PasswoerterInhalt::importAufraeumen() {
    imHauptfaden();
    if (!session_.vault()) return;
    TresorUmgebung::Frage f;
    f.titel = QStringLiteral("Import aufräumen");
    f.text = QStringLiteral("Import aufräumen?");
    f.informativ = QStringLiteral(
        "Entfernt aus allen Einträgen die losen Felder „hitems.…“ (Reste des ersten Password-Depot-Imports), löst den "
        "Ordner „null“ auf und markiert Einträge ohne Passwort oder ohne Benutzer mit „Prüfen“. Vorher wird wie bei "
        "jedem Speichern eine Sicherung angelegt.");
    f.handeln = QStringLiteral("Aufräumen");
    if (!umgebung_.nachfrage(this, f)) return;
    const Vault::Cleanup c = session_.importAufraeumen();
    // Equality with a fresh Cleanup means that nothing was changed. Otherwise counts of 12, 5, 1
    // and 3 read: 12 fields from 5 entries removed, 1 folder dissolved, 3 marked for checking.
    if (c == Vault::Cleanup{})
        session_.setToast(QStringLiteral("Nichts aufzuräumen"));
    else
        session_.setToast(QString::number(c.fieldsRemoved) + QStringLiteral(" Felder aus ") +
                          QString::number(c.entriesCleaned) + QStringLiteral(" Einträgen entfernt, ") +
                          QString::number(c.placeholderGroups) + QStringLiteral(" Ordner „null“ aufgelöst, ") +
                          QString::number(c.markedForReview) + QStringLiteral(" zum Prüfen markiert"));
}

void PasswoerterInhalt::tresorLoeschen() {
    imHauptfaden();
    if (!session_.vault() && !session_.store().exists()) return;
    TresorUmgebung::Frage f;
    f.titel = QStringLiteral("Tresor löschen");
    f.text = QStringLiteral("Tresor löschen?");
    f.informativ = QStringLiteral(
        "Tresor.tmv und alle Sicherungen kommen in den Papierkorb (iCloud: „Zuletzt gelöscht“). Solange sie dort "
        "liegen, lassen sie sich zurücklegen. Danach sind die Passwörter weg – außer du hast eine Kopie (z. B. "
        "Offline-Sicherung).");
    f.handeln = QStringLiteral("In den Papierkorb");
    f.kritisch = true;
    if (!umgebung_.nachfrage(this, f)) return;
    if (session_.tresorLoeschen()) session_.setToast(QStringLiteral("Tresor liegt im Papierkorb"));
    // Called directly as well as through the signals; when they have already switched the view,
    // this second call finds the same state and returns.
    zustandPruefen();
}

void PasswoerterInhalt::toastZeigen() {
    const auto& t = session_.toast();
    if (!t) {
        toast_->hide();
        return;
    }
    // Read before show(): a toast already on screen just changes its text, while a newly appearing
    // one fades in.
    const bool neu = !toast_->isVisible();
    toast_->setText(*t);
    // The size must fit the new text first, because toastPlatzieren centres by the label's width
    // and height.
    toast_->adjustSize();
    toastPlatzieren();
    toast_->raise();
    toast_->show();
    if (neu) {
        auto* effekt = new QGraphicsOpacityEffect(toast_);
        toast_->setGraphicsEffect(effekt);
        // The animation is a child of the effect. If the toast reappears during a fade, setting
        // the new effect deletes the old one together with its animation, whose end can then not
        // remove the new effect.
        auto* anim = new QPropertyAnimation(effekt, "opacity", effekt);
        anim->setDuration(200);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setEasingCurve(QEasingCurve::InOutQuad);
        connect(anim, &QPropertyAnimation::finished, toast_, [this] { toast_->setGraphicsEffect(nullptr); });
        anim->start();
    }
}

void PasswoerterInhalt::toastPlatzieren() {
    // Centred, 18 pixels above the lower edge: a toast of 200 by 40 in a content of 800 by 600
    // goes to x 300, y 542.
    toast_->move((width() - toast_->width()) / 2, height() - toast_->height() - 18);
}

void PasswoerterInhalt::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    toastPlatzieren();
}

void PasswoerterInhalt::gesehen() {
    // The flag lets this widget add at most one to the session's count, and verlassen takes away
    // just what was added. Two visible contents of one session make 2, and hiding one leaves 1.
    if (gezaehlt_) return;
    gezaehlt_ = true;
    session_.setSichtbar(session_.sichtbar() + 1);
    idle_->start();
}

void PasswoerterInhalt::verlassen() {
    if (!gezaehlt_) return;
    gezaehlt_ = false;
    idle_->stop();
    session_.setSichtbar(session_.sichtbar() - 1);
    // Has to follow the lowered count, or the session would still take this content for visible.
    session_.sperrenWennUnsichtbar();
}

void PasswoerterInhalt::showEvent(QShowEvent* e) {
    imHauptfaden();
    QWidget::showEvent(e);
    // A spontaneous show is the return from a minimised window, which was not counted as leaving.
    if (!e->spontaneous()) gesehen();
}

void PasswoerterInhalt::hideEvent(QHideEvent* e) {
    imHauptfaden();
    // Minimising hides spontaneously and keeps the vault open; a change of area or a closed window does not.
    if (!e->spontaneous()) verlassen();
    QWidget::hideEvent(e);
}

bool PasswoerterInhalt::eventFilter(QObject* o, QEvent* e) {
    // A click on the toast dismisses it and ends here, so it is not recorded as activity.
    if (o == toast_ && e->type() == QEvent::MouseButtonPress) {
        session_.setToast(std::nullopt);
        return true;
    }
    // The application filter also sees events for objects that are not widgets, such as windows;
    // the type test has to come before the cast. The event itself travels on unchanged.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) && o->isWidgetType() &&
        gehoertZu(static_cast<QWidget*>(o), this))
        session_.setLastActivity(session_.jetzt());
    return false;
}

// ---- PasswoerterAnsicht

PasswoerterAnsicht::PasswoerterAnsicht(std::optional<std::filesystem::path> ordner, const QString& suche,
                                       Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), umgebung_(std::move(umgebung)), suche_(suche) {
    setObjectName("PasswoerterAnsicht");
    if (!umgebung_.modellFuer) umgebung_.modellFuer = &PasswoerterModell::fuerOrdner;
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    warten_ = new QProgressBar;
    // An empty range turns the bar into a busy indicator without a percentage.
    warten_->setRange(0, 0);
    warten_->setMaximumWidth(120);
    warten_->setTextVisible(false);
    layout_->addWidget(warten_, 0, Qt::AlignCenter);
    Leiste::titelSetzen(this, QStringLiteral("Passwörter"));
    // Comes last because it uses the layout, the busy bar and the model source set above.
    ordnerSetzen(std::move(ordner));
}

void PasswoerterAnsicht::ordnerSetzen(std::optional<std::filesystem::path> ordner) {
    // The same folder keeps its content and thereby the open sheets and input. On the first call
    // there is no content yet, so even an empty folder goes on and shows the busy bar.
    if (inhalt_ && ordner == ordner_) return;
    ordner_ = std::move(ordner);
    if (inhalt_) {
        // For a visible content, hiding runs verlassen right away, so the old session is left
        // before the new content counts itself; the later deletion finds nothing more to count
        // down.
        inhalt_->hide();
        inhalt_->deleteLater();
        inhalt_ = nullptr;
    }
    warten_->setVisible(!ordner_);
    if (!ordner_) return;
    // The model source must not return null. The content keeps a reference to the model, and this
    // view does not delete it.
    PasswoerterModell* m = umgebung_.modellFuer(*ordner_);
    inhalt_ = new PasswoerterInhalt(*m, suche_, umgebung_.tresor, umgebung_.takt);
    layout_->addWidget(inhalt_, 1);
    inhalt_->show();
}

void PasswoerterAnsicht::sucheSetzen(const QString& suche) {
    // Remembered for the content of the next folder, which receives it in ordnerSetzen.
    suche_ = suche;
    if (inhalt_) inhalt_->sucheSetzen(suche);
}
