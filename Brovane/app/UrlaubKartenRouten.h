#pragma once
// Hooks the vacation year and the loyalty cards into the area switcher.
#include "Brovane/ansicht/Meldung.h"
#include "core/basis/Tag.h"

#include <functional>

class Hauptfenster;
class TilomaDaten;

namespace UrlaubKartenRouten {

struct Umgebung {
    // Empty: window-modal message boxes.
    Melder melder;
    // Empty: the local calendar day.
    std::function<Tag()> heute;
};

void registrieren(Hauptfenster& fenster, TilomaDaten& daten, Umgebung umgebung = {});

}  // namespace UrlaubKartenRouten
