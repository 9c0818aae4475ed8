#pragma once
// Hooks the asset views into the area switcher: "Vermögen" › "Kredite" shows the loans,
// "Vermögen" › "Lebensversicherung" the life-insurance contracts, "Übersicht" the timeline,
// "Rente" the pensions, "Depots" the depots; a depot entry of the sidebar shows that depot
// file's transactions.
#include <QSettings>
#include <functional>

#include "core/basis/Tag.h"

class AppModell;
class Routenziel;
class TilomaDaten;

namespace VermoegenRouten {

struct Umgebung {
    // Not owned; null: the application's settings.
    QSettings* einstellungen = nullptr;
    // Empty: today.
    std::function<Tag()> heute;
};

// Registers the views and rebuilds the pane when it shows one of them already.
void registrieren(Routenziel& fenster, AppModell& modell, TilomaDaten& daten, Umgebung umgebung);

}  // namespace VermoegenRouten
