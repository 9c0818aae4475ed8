#pragma once
// Hooks the budget page into the area switcher.
#include <functional>

#include "Brovane/budget/BudgetAnsicht.h"

class AppModell;
class Hauptfenster;
class QSettings;
class TilomaDaten;

namespace BudgetRouten {

struct Umgebung {
    // Not owned; null: the application's settings.
    QSettings* einstellungen = nullptr;
    BudgetAnsicht::Umgebung ansicht;
};

void registrieren(Hauptfenster& fenster, TilomaDaten& daten, AppModell& konten, Umgebung umgebung = {});

}  // namespace BudgetRouten
