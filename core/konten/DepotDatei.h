#pragma once
// A depot file read with the accounts: its name and its table.
#include <string>

#include "core/basis/Tabelle.h"

struct DepotDatei {
    std::string dateiname;  // identifies it
    Tabelle tabelle;

    bool operator==(const DepotDatei&) const = default;
};
