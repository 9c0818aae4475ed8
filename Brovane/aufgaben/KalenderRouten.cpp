/*
 * Connects four views to the main window as factories, so a view is built when its area or detail
 * route is opened. The factories hold the data store and calendar by reference, so both must
 * outlive the window's routes, while the environment is copied into them. A final step refreshes
 * an area that is already on screen.
 */
#include "Brovane/aufgaben/KalenderRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/aufgaben/AllesAnsicht.h"
#include "Brovane/aufgaben/KalenderAnsicht.h"
#include "Brovane/aufgaben/KategoriePlanAnsicht.h"
#include "Brovane/aufgaben/ProjekteEinstellungen.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/kalender/AppleKalender.h"

void KalenderRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten, AppleKalender& apple,
                                  AufgabenUmgebung umgebung) {
    // Gaps are filled before the lambdas copy `umgebung`; a value set later would not reach them.
    if (!umgebung.undo) umgebung.undo = fenster.undoStapel();
    if (!umgebung.listen) umgebung.listen = fenster.listen();
    auto& routen = fenster.bereichRouten();
    routen.registrieren("AllesAnsicht", [&daten, &apple, umgebung](const BereichAnsicht::Eingaben& e) {
        return new AllesAnsicht(daten, e.suche, umgebung, &apple);
    });
    routen.registrieren("KalenderAnsicht", [&daten, &apple, umgebung](const BereichAnsicht::Eingaben&) {
        return new KalenderAnsicht(daten, &apple, umgebung);
    });
    routen.registrieren("ProjekteEinstellungen", [&daten, umgebung](const BereichAnsicht::Eingaben&) {
        return new ProjekteEinstellungen(daten, umgebung.melder);
    });
    fenster.detailSpalte()->fabrikSetzen(DetailRoute::Ansicht::kategoriePlan,
                                         [&daten, umgebung](const DetailRoute&) -> QWidget* {
                                             return new KategoriePlanAnsicht(daten, umgebung.melder);
                                         });
    // An area already shown was built before its view was known.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>()) {
        // Just the three area names registered above qualify; another area keeps the view it has.
        const QString a = bereich->aktuelleRoute().ansicht;
        if (a == QLatin1String("AllesAnsicht") || a == QLatin1String("KalenderAnsicht") ||
            a == QLatin1String("ProjekteEinstellungen"))
            bereich->datenGeaendert();
    }
}
