#pragma once
// Hooks the vacation year into the area switcher.
#include "Brovane/ansicht/Meldung.h"
#include "core/basis/Tag.h"

#include <functional>

class Routenziel;
class TilomaDaten;

namespace UrlaubRouten {

struct Umgebung {
    // Empty: window-modal message boxes.
    Melder melder;
    // Empty: the local calendar day.
    std::function<Tag()> heute;
};

void registrieren(Routenziel& fenster, TilomaDaten& daten, Umgebung umgebung = {});

}  // namespace UrlaubRouten
