/*
 * Registers how the vault view is built and keeps a built view on the store's current folder.
 */
#include "Brovane/app/TresorRouten.h"

#include <QPointer>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/tresor/PasswoerterAnsicht.h"

void TresorRouten::registrieren(Hauptfenster& fenster, TilomaDaten& daten) {
    fenster.bereichRouten().registrieren("PasswoerterAnsicht", [&daten](const BereichAnsicht::Eingaben& e) {
        auto* a = new PasswoerterAnsicht(daten.ordnerURL(), e.suche, {});
        QPointer<PasswoerterAnsicht> ziel(a);
        // The view is the context object, so the connection ends with it.
        QObject::connect(&daten, &TilomaDaten::ordnerURLChanged, a, [&daten, ziel] {
            if (ziel) ziel->ordnerSetzen(daten.ordnerURL());
        });
        return a;
    });
    // An area already showing this route was built before the factory existed and is refreshed.
    if (auto* bereich = fenster.detailSpalte()->findChild<BereichAnsicht*>())
        if (bereich->aktuelleRoute().ansicht == QLatin1String("PasswoerterAnsicht")) bereich->datenGeaendert();
}
