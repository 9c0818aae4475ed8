#pragma once
// Free and locked shares of the share-plan depot at the end of one year.
#include "core/basis/Dezimal.h"

struct ZeitstrahlAktien {
    Dezimal frei;
    Dezimal gesperrt;
    Dezimal wertFrei;      // frei × price, rounded to cents
    Dezimal wertGesperrt;  // gesperrt × price, rounded to cents

    bool operator==(const ZeitstrahlAktien&) const = default;
};
