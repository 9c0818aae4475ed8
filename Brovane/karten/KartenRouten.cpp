#include "Brovane/karten/KartenRouten.h"

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Routenziel.h"
#include "Brovane/karten/KartenAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"

void KartenRouten::registrieren(Routenziel& fenster, TilomaDaten& daten, Umgebung umgebung) {
    fenster.bereichRouten().registrieren("KartenAnsicht", [&daten, umgebung](const BereichAnsicht::Eingaben& e) {
        return new KartenAnsicht(daten, e.suche, umgebung.melder);
    });
    // An area already shown was built before its view was known.
    fenster.bereichNeuLaden({QStringLiteral("KartenAnsicht")});
}
