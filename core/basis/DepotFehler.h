/*
 * Ties an enum of cases to an error type: callers build one through the named factories, and text
 * gives a case's message without an error object.
 */
#pragma once
// Errors of the spreadsheet imports of the share plan.
#include "plattform/Fehler.h"

enum class DepotFehlerFall { keinXLSX, keinePositionen, kopfFehlt };

class DepotFehler : public FehlerMitFall<DepotFehlerFall> {
public:
    explicit DepotFehler(Fall fall);
    static DepotFehler keinXLSX() { return DepotFehler(Fall::keinXLSX); }
    static DepotFehler keinePositionen() { return DepotFehler(Fall::keinePositionen); }
    static DepotFehler kopfFehlt() { return DepotFehler(Fall::kopfFehlt); }

    static const char* text(Fall fall);
};
