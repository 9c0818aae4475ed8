/*
 * Builds the five toolbar controls of the task views once and connects them to whatever the owner
 * last handed over. The handlers look up eingaben_ at the moment of the click, so setzen can
 * exchange the functions without connecting anew. setzen also works the other way: it asks each
 * lesen for the current state and brings the controls in line with it, with signals blocked so
 * that this does not count as a click.
 */
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"

#include <QAction>
#include <QSignalBlocker>
#include <QWidget>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"

AufgabenWerkzeuge::AufgabenWerkzeuge(QWidget* besitzer) : QObject(besitzer) {
    neu_ = new QAction(Symbole::icon("plus"), QStringLiteral("Neue Aufgabe"), besitzer);
    // Ctrl+N belongs to "Neues Konto…".
    neu_->setToolTip(QStringLiteral("Neue Aufgabe"));
    connect(neu_, &QAction::triggered, this, [this] {
        if (eingaben_.neu) eingaben_.neu();
    });
    darstellung_ = new SegmentAuswahl(QStringLiteral("Darstellung"));
    darstellung_->segmenteSetzen({QStringLiteral("Liste"), QStringLiteral("Kalender")}, 0);
    darstellung_->setToolTip(QStringLiteral("Als Liste oder als Kalender zeigen"));
    // Segment 0 is the list and 1 the calendar, so schreiben receives true for the calendar.
    connect(darstellung_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        if (eingaben_.kalender && eingaben_.kalender->schreiben) eingaben_.kalender->schreiben(i == 1);
    });
    heute_ = new QAction(Symbole::icon("scope"), QStringLiteral("Heute"), besitzer);
    heute_->setToolTip(QStringLiteral("Zu heute springen"));
    connect(heute_, &QAction::triggered, this, [this] {
        if (eingaben_.heute) eingaben_.heute();
    });
    abgleich_ = new QAction(Symbole::icon("arrow.triangle.2.circlepath.circle"), QStringLiteral("Kalenderabgleich"),
                            besitzer);
    abgleich_->setCheckable(true);
    abgleich_->setToolTip(QStringLiteral("Aufgaben mit Datum in den Kalender übertragen (Seitenleiste rechts)"));
    connect(abgleich_, &QAction::toggled, this, [this](bool an) {
        if (eingaben_.abgleich && eingaben_.abgleich->schreiben) eingaben_.abgleich->schreiben(an);
    });
    details_ = new QAction(Symbole::icon("sidebar.right"), QStringLiteral("Details"), besitzer);
    details_->setCheckable(true);
    details_->setToolTip(QStringLiteral("Details der gewählten Aufgabe rechts zeigen oder ausblenden"));
    connect(details_, &QAction::toggled, this, [this](bool an) {
        if (eingaben_.details.schreiben) eingaben_.details.schreiben(an);
    });
    Leiste::hinzufuegen(besitzer, neu_, Leiste::Platz::primaer);
    // The picker is a widget, not an action; the action returned here stands for it in the
    // toolbar.
    darstellungAktion_ = Leiste::hinzufuegen(besitzer, darstellung_, Leiste::Platz::primaer);
    Leiste::hinzufuegen(besitzer, heute_, Leiste::Platz::primaer);
    Leiste::hinzufuegen(besitzer, abgleich_, Leiste::Platz::primaer);
    Leiste::hinzufuegen(besitzer, details_, Leiste::Platz::primaer);
    // Starts with nothing handed over: all but details are disabled, and picker and toggles stand
    // at off until the owner calls setzen.
    setzen({});
}

void AufgabenWerkzeuge::setzen(Eingaben eingaben) {
    eingaben_ = std::move(eingaben);
    neu_->setEnabled(static_cast<bool>(eingaben_.neu));
    heute_->setEnabled(static_cast<bool>(eingaben_.heute));
    {
        // Without the blocker a change of segment would run the handler above and write the value
        // just read back to the owner.
        const QSignalBlocker b(darstellung_);
        darstellung_->setEnabled(eingaben_.kalender.has_value());
        // An absent switch or an absent lesen counts as the list, segment 0.
        darstellung_->waehlen(eingaben_.kalender && eingaben_.kalender->lesen && eingaben_.kalender->lesen() ? 1 : 0);
    }
    {
        const QSignalBlocker b(abgleich_);
        abgleich_->setEnabled(eingaben_.abgleich.has_value());
        abgleich_->setChecked(eingaben_.abgleich && eingaben_.abgleich->lesen && eingaben_.abgleich->lesen());
    }
    {
        const QSignalBlocker b(details_);
        // details is a plain Schalter rather than an optional, so its check mark is set but its
        // enabled state is left alone.
        details_->setChecked(eingaben_.details.lesen && eingaben_.details.lesen());
    }
}
