#pragma once
// Rows of a bank export converted into the nine cells of an account file.
#include <cstdint>
#include <vector>

#include "core/basis/Tabelle.h"

struct Umgewandelt {
    // Konto, Datum, Wertstellung, Art, Beschreibung, Betrag, Währung, Gegenpartei, Referenz.
    std::vector<Zeile> zeilen;
    // Pending rows left out (marked in Consorsbank's "Valuta" or a general export's status column).
    std::int64_t vorgemerkt = 0;

    bool operator==(const Umgewandelt&) const = default;
};
