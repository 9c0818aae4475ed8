#pragma once
// Hooks the loyalty cards into the area switcher.
#include "Brovane/ansicht/Meldung.h"

class Routenziel;
class TilomaDaten;

namespace KartenRouten {

struct Umgebung {
    // Empty: window-modal message boxes.
    Melder melder;
};

void registrieren(Routenziel& fenster, TilomaDaten& daten, Umgebung umgebung = {});

}  // namespace KartenRouten
