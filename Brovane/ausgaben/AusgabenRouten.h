#pragma once
// Hooks the spending, income, fixed-cost and plan views into the area switcher.
#include <functional>

#include "core/basis/Tag.h"

class AppModell;
class Hauptfenster;
class QSettings;
class TilomaDaten;

namespace AusgabenRouten {

struct Umgebung {
    // Not owned; null: the application's settings.
    QSettings* einstellungen = nullptr;
    // Empty: today.
    std::function<Tag()> heute;
};

// Registers the views and rebuilds the pane when it shows one of them already.
void registrieren(Hauptfenster& fenster, TilomaDaten& daten, AppModell& konten, Umgebung umgebung = {});

}  // namespace AusgabenRouten
