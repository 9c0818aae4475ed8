#pragma once
// Hooks the accounts views into the main window: the bookings of an account or of the search
// over all accounts, and the accounts overview, in the detail pane.
#include <functional>

#include "Brovane/konten/KontenAnzeige.h"
#include "core/basis/Tag.h"

class AppModell;
class Routenziel;

namespace KontenRouten {

struct Umgebung {
    // Empty: window-modal message boxes.
    KontenAnzeige::Nachfrage nachfrage;
    // Empty: today.
    std::function<Tag()> heute;
};

// Registers the views and rebuilds the pane when it shows one of them already.
void registrieren(Routenziel& fenster, AppModell& modell, Umgebung umgebung = {});

}  // namespace KontenRouten
