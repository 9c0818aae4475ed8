#pragma once
// The plan of a full import: the whole new content of an account or depot file, compared
// row by row with what the file holds now. Full imports never merge; they rebuild the file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/Kontoart.h"

struct VollPlan {
    KontenOrdner::Bereich bereich = KontenOrdner::Bereich::depots;
    std::string dateiname;
    std::string titel;
    std::string quelle;
    bool neuesKonto = true;
    std::int64_t zeilenImport = 0;
    std::vector<std::string> neu;
    std::vector<std::string> geaendert;
    std::vector<std::string> entfallen;
    std::vector<std::string> hinweise;
    std::optional<Kontoart> vorgabeArt;
    Tabelle ergebnis;
    std::optional<Tabelle> alt;

    // The file already holds exactly these header cells and rows.
    bool unveraendert() const;

    bool operator==(const VollPlan&) const = default;
};

namespace VollImport {

using Zeilenfunktion = std::function<std::string(const Zeile&)>;

// Compares the new rows with the old table by key (base key plus running occurrence number).
VollPlan planen(std::string_view titel, std::string_view quelle, KontenOrdner::Bereich bereich,
                std::string_view dateiname, const Zeile& kopf, const std::vector<Zeile>& zeilen,
                const std::optional<Tabelle>& alt, const std::vector<std::string>& hinweise,
                std::optional<Kontoart> vorgabeArt, const Zeilenfunktion& schluessel,
                const Zeilenfunktion& beschreibung);

// "base#n", n counting the rows with the same base from 1.
std::vector<std::string> schluesselListe(const std::vector<Zeile>& zeilen, const Zeilenfunktion& schluessel);

// A number cell of the share plan's exports in German notation: "12.50" gives "12,5",
// "100.00" gives "100", "-" and empty give empty.
std::string zahlText(std::string_view zelle);

}  // namespace VollImport
