/*
 * Registers a factory for the vacation year view, then has that area reloaded. The factory holds
 * daten by reference, so the store has to outlive the routes, while umgebung is copied.
 */
#include "Brovane/urlaub/UrlaubRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/urlaub/UrlaubAnsicht.h"

void UrlaubRouten::registrieren(Routenziel& fenster, TilomaDaten& daten, Umgebung umgebung) {
    fenster.bereichRouten().registrieren("UrlaubAnsicht", [&daten, umgebung](const BereichAnsicht::Eingaben&) {
        return new UrlaubAnsicht(daten, {umgebung.melder, umgebung.heute});
    });
    // An area already shown was built before its view was known.
    fenster.bereichNeuLaden({QStringLiteral("UrlaubAnsicht")});
}
