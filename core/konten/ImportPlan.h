#pragma once
// The preview and result of importing one bank export into one account file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/konten/Buchung.h"
#include "core/basis/Dezimal.h"
#include "core/konten/Export.h"
#include "core/basis/Geteilt.h"
#include "core/konten/ImportErgebnis.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

struct ImportPlan {
    // The export's and the account's own IBANs when they share none, each sorted and joined with ", ".
    struct IbanKonflikt {
        std::string export_;
        std::string konto;
        bool operator==(const IbanKonflikt&) const = default;
    };

    Export export_;
    std::string zielDateiname;
    bool neuesKonto = false;
    std::int64_t buchungen = 0;   // export rows with a day
    std::int64_t ohneDatum = 0;   // export rows without one; not imported
    std::int64_t vorgemerkt = 0;  // pending rows the conversion left out
    Tag von, bis;                 // first and last day of the export rows
    std::optional<Tag> fensterAb, fensterBis;  // the overwritten days, when there are any
    std::int64_t eingefuegt = 0;
    std::int64_t ersetzt = 0;        // account rows inside the window
    std::int64_t schonVorhanden = 0; // export rows outside the window the account already holds
    std::vector<Buchung> entfernt;   // replaced rows no export row matches; ids count 0, 1, 2, …
    Dezimal saldoVorher, saldoNachher;
    std::int64_t vorher = 0, nachher = 0;
    std::optional<IbanKonflikt> ibanKonflikt;
    bool zielGeschlossen = false;
    ImportErgebnis ergebnis;
    std::optional<Geteilt<Tabelle>> alt;  // shares the account's table

    // The account already holds this export exactly.
    bool ohneAenderung() const { return alt && **alt == ergebnis; }
    bool hatWarnung() const { return ibanKonflikt.has_value() || zielGeschlossen; }

    bool operator==(const ImportPlan&) const = default;
};
