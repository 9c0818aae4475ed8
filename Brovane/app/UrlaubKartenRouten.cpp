/*
 * Registers the factories for the vacation and card views, then refreshes an area that already
 * shows one of them. The factories run long after this call, so they hold umgebung by value, while
 * daten is held by reference and must outlive the window.
 */
#include "Brovane/app/UrlaubKartenRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/karten/KartenAnsicht.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/urlaub/UrlaubAnsicht.h"

void UrlaubKartenRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten, Umgebung umgebung) {
    auto& routen = fenster.bereichRouten();
    routen.registrieren("UrlaubAnsicht", [&daten, umgebung](const BereichAnsicht::Eingaben&) {
        return new UrlaubAnsicht(daten, {umgebung.melder, umgebung.heute});
    });
    routen.registrieren("KartenAnsicht", [&daten, umgebung](const BereichAnsicht::Eingaben& e) {
        return new KartenAnsicht(daten, e.suche, umgebung.melder);
    });
    // An area already shown was built before its view was known.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>()) {
        // Other routes are left alone, as nothing changed for them.
        const QString a = bereich->aktuelleRoute().ansicht;
        if (a == QLatin1String("UrlaubAnsicht") || a == QLatin1String("KartenAnsicht")) bereich->datenGeaendert();
    }
}
