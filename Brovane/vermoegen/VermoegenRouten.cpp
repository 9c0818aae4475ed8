/*
 * Gives the window one factory for each asset view, then has the pane reload. Nothing is built at
 * registration except, where missing, the shared switch object; a view comes into being when its
 * factory is called. The factories keep references to the model and the data and pointers to the
 * window and the switches, so all of these must outlive them. The settings pointer and the clock
 * are copied along.
 */
#include "Brovane/vermoegen/VermoegenRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/DepotAnsicht.h"
#include "Brovane/vermoegen/DepotsUebersicht.h"
#include "Brovane/vermoegen/KreditAnsicht.h"
#include "Brovane/vermoegen/LVAuswertungAnsicht.h"
#include "Brovane/vermoegen/RenteAnsicht.h"
#include "Brovane/vermoegen/VermoegenSchalter.h"
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"

#include <QStandardPaths>

void VermoegenRouten::registrieren(Routenziel& fenster, AppModell& modell, TilomaDaten& daten, Umgebung umgebung) {
    fenster.bereichRouten().registrieren("KreditAnsicht", [&modell, umgebung](const BereichAnsicht::Eingaben&) {
        return new KreditAnsicht(modell, {umgebung.einstellungen, umgebung.heute});
    });
    // A plain pointer for the lambdas, which run long after this call; the undo stack is asked for
    // when a view is built, not at registration.
    Routenziel* f = &fenster;
    fenster.bereichRouten().registrieren("LVAuswertungAnsicht", [&modell, &daten, umgebung, f](const BereichAnsicht::Eingaben&) {
        LVAuswertungAnsicht::Umgebung u;
        u.heute = umgebung.heute;
        u.undo = f->undoStapel();
        return new LVAuswertungAnsicht(modell, daten, std::nullopt, u);
    });
    // One switch object for the window: the pension view's basis reaches the timeline at once.
    auto* schalter = fenster.zielFenster()->findChild<VermoegenSchalter*>();
    // The window owns the object, so a second registration finds it again and views from both
    // share it. In that case the settings passed now do not reach the switches; the object keeps
    // those it was made with.
    if (!schalter) schalter = new VermoegenSchalter(umgebung.einstellungen, fenster.zielFenster());
    fenster.bereichRouten().registrieren("ZeitstrahlAnsicht", [&modell, &daten, umgebung, schalter](const BereichAnsicht::Eingaben&) {
        ZeitstrahlAnsicht::Umgebung u;
        u.einstellungen = umgebung.einstellungen;
        u.schalter = schalter;
        u.heute = umgebung.heute;
        // Tests and picture runs never reach the public quote.
        if (QStandardPaths::isTestModeEnabled()) u.kursLaden = [] { return std::optional<SAPKurs::Kurs>(); };
        return new ZeitstrahlAnsicht(modell, daten, u);
    });
    fenster.bereichRouten().registrieren("RenteAnsicht", [&modell, umgebung, schalter, f](const BereichAnsicht::Eingaben&) {
        RenteAnsicht::Umgebung u;
        u.einstellungen = umgebung.einstellungen;
        u.schalter = schalter;
        u.heute = umgebung.heute;
        u.undo = f->undoStapel();
        return new RenteAnsicht(modell, u);
    });
    // The overview takes the same environment type as the life-insurance view, so clock and undo
    // stack are filled in alike.
    fenster.bereichRouten().registrieren("DepotsUebersicht", [&modell, &daten, umgebung, f](const BereichAnsicht::Eingaben&) {
        LVAuswertungAnsicht::Umgebung u;
        u.heute = umgebung.heute;
        u.undo = f->undoStapel();
        return new DepotsUebersicht(modell, daten, u);
    });
    // A depot entry of the sidebar: the view is made anew for each file.
    fenster.fabrikSetzen(DetailRoute::Ansicht::depot, [&modell](const DetailRoute& r) -> QWidget* {
        return new DepotAnsicht(modell, r.datei);
    });
    // Comes last, so that a pane already showing one of these areas is rebuilt with the factories
    // set above.
    fenster.bereichNeuLaden({QStringLiteral("KreditAnsicht"), QStringLiteral("LVAuswertungAnsicht"),
                             QStringLiteral("ZeitstrahlAnsicht"), QStringLiteral("RenteAnsicht"),
                             QStringLiteral("DepotsUebersicht")});
}
