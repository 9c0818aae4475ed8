#pragma once
// Hooks the document viewer into the detail pane (document rows and lists) and the
// details panel into the areas' mode "Details".
#include "Brovane/dokumente/DokumentAnsicht.h"

class Hauptfenster;

namespace DokumenteRouten {

void registrieren(Hauptfenster& fenster, DokumentAnsicht::Umgebung umgebung = {});

}  // namespace DokumenteRouten
