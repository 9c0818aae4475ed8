/*
 * Registers the factories for the loan, evaluation and depot views with the area switcher and the
 * detail pane. The factories keep references to the models, which must outlive the window, and a
 * copy of umgebung.
 */
#include "Brovane/app/VermoegenRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/DepotAnsicht.h"
#include "Brovane/vermoegen/DepotsUebersicht.h"
#include "Brovane/vermoegen/KreditAnsicht.h"
#include "Brovane/vermoegen/LVAuswertungAnsicht.h"

void VermoegenRouten::registrieren(Hauptfenster& fenster, AppModell& modell, TilomaDaten& daten, Umgebung umgebung) {
    fenster.bereichRouten().registrieren("KreditAnsicht", [&modell, umgebung](const BereichAnsicht::Eingaben&) {
        return new KreditAnsicht(modell, {umgebung.einstellungen, umgebung.heute});
    });
    Hauptfenster* f = &fenster;
    fenster.bereichRouten().registrieren("LVAuswertungAnsicht", [&modell, &daten, umgebung, f](const BereichAnsicht::Eingaben&) {
        LVAuswertungAnsicht::Umgebung u;
        u.heute = umgebung.heute;
        // The undo stack is asked for when the view is built and not at registration, so the view
        // gets the one in force then.
        u.undo = f->undoStapel();
        return new LVAuswertungAnsicht(modell, daten, std::nullopt, u);
    });
    fenster.bereichRouten().registrieren("DepotsUebersicht", [&modell, &daten, umgebung, f](const BereichAnsicht::Eingaben&) {
        LVAuswertungAnsicht::Umgebung u;
        u.heute = umgebung.heute;
        u.undo = f->undoStapel();
        return new DepotsUebersicht(modell, daten, u);
    });
    // A depot entry of the sidebar: the view is made anew for each file.
    fenster.detailSpalte()->fabrikSetzen(DetailRoute::Ansicht::depot, [&modell](const DetailRoute& r) -> QWidget* {
        return new DepotAnsicht(modell, r.datei);
    });
    // An area shown before this call had no factory for these three routes and is refreshed now.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>()) {
        const QString a = bereich->aktuelleRoute().ansicht;
        if (a == QLatin1String("KreditAnsicht") || a == QLatin1String("LVAuswertungAnsicht") ||
            a == QLatin1String("DepotsUebersicht"))
            bereich->datenGeaendert();
    }
}
