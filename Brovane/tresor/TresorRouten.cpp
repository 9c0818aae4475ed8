/*
 * Registers a factory that builds the password view from the current folder and the search text,
 * then has the window reload that area.
 */
#include "Brovane/tresor/TresorRouten.h"

#include <QPointer>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/tresor/PasswoerterAnsicht.h"

void TresorRouten::registrieren(Routenziel& fenster, TilomaDaten& daten) {
    fenster.bereichRouten().registrieren("PasswoerterAnsicht", [&daten](const BereichAnsicht::Eingaben& e) {
        auto* a = new PasswoerterAnsicht(daten.ordnerURL(), e.suche, {});
        QPointer<PasswoerterAnsicht> ziel(a);
        // The view as context ends the connection with it; daten is captured by reference and must
        // outlive the factory.
        QObject::connect(&daten, &TilomaDaten::ordnerURLChanged, a, [&daten, ziel] {
            if (ziel) ziel->ordnerSetzen(daten.ordnerURL());
        });
        return a;
    });
    fenster.bereichNeuLaden({QStringLiteral("PasswoerterAnsicht")});
}
