/*
 * Fills the whole widget with one content-unavailable view, whose title, symbol and sentence are
 * derived from the given area.
 */
#include "Brovane/ansicht/KommtAnsicht.h"

#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"

KommtAnsicht::KommtAnsicht(Funktion funktion, QWidget* eltern) : QWidget(eltern), funktion_(funktion) {
    setObjectName("KommtAnsicht");
    const QString titel = qt(funktion.titel());
    auto* l = new QVBoxLayout(this);
    // The inner view brings its own layout margins, so a second set here would add up.
    l->setContentsMargins(0, 0, 0, 0);
    inhalt_ = new KeinInhalt(titel, funktion.symbol(),
                             QStringLiteral("Kommt. Die Auswertung „") + titel + QStringLiteral("“ ist geplant."), this);
    l->addWidget(inhalt_);
    Leiste::titelSetzen(this, titel);
}
