#pragma once
// Hooks the vault window into the area switcher of the main window.
class Routenziel;
class TilomaDaten;

namespace TresorRouten {

void registrieren(Routenziel& fenster, TilomaDaten& daten);

}  // namespace TresorRouten
