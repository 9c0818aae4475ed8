#pragma once
// The target the import sheet proposes for a bank export: the first fitting import hint that
// names an open account, else the only candidate, else the account sharing the most IBANs.
#include <string>
#include <vector>

#include "core/konten/Export.h"
#include "core/konten/Importhinweise.h"
#include "core/konten/Konto.h"

struct ImportVorschlag {
    std::vector<std::string> kandidaten;  // file names of the fitting open accounts, best first
    std::string ziel;                     // file name; empty when nothing is proposed

    // `offene`: the open accounts in the model's order.
    static ImportVorschlag machen(const Export& exportDatei, const std::vector<Konto>& offene,
                                  const Importhinweise& hinweise);

    bool operator==(const ImportVorschlag&) const = default;
};
