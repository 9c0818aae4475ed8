/*
 * Builds the error from its case: the constructor looks up the German message in text and hands
 * both to the base class.
 */
#include "core/basis/DepotFehler.h"

DepotFehler::DepotFehler(Fall fall) : FehlerMitFall(fall, text(fall)) {}

const char* DepotFehler::text(Fall fall) {
    switch (fall) {
        case Fall::keinXLSX: return "Die Datei ist keine gültige Excel-Datei (xlsx).";
        case Fall::keinePositionen: return "Im Portfolio stehen keine Positionen.";
        case Fall::kopfFehlt: return "Die Spalte „Allokationsdatum“ fehlt; das ist kein Portfolio-Export.";
    }
    return "";
}
