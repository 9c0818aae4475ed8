#pragma once
// "Vermoegen.csv": the asset register as a table of the shared folder.
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/vermoegen/Vermoegen.h"

namespace VermoegenDatei {

inline constexpr std::string_view dateiname = "Vermoegen.csv";
inline constexpr std::size_t maxBytes = 16u * 1024 * 1024;
inline constexpr std::array<std::string_view, 16> spalten{
    "ID",   "Position",  "Art",         "Anbieter", "Vertrag", "Inhaber",    "Datum",      "Wert",
    "Abfindung", "Monatsrente", "Ende", "Beitrag",  "Sicherheit", "Beleg", "Kennzahlen", "Notiz"};

// Rows in file order; rows without a position are left out.
std::vector<VermoegenStand> ausTabelle(const Tabelle& tabelle);
Tabelle tabelle(const std::vector<VermoegenStand>& staende);
// The sixteen cells of one row.
Zeile zeile(const VermoegenStand& stand);
// One table row, or nothing when its position is empty. A missing id becomes a new UUID.
std::optional<VermoegenStand> zeileLesen(const Tabelle& tabelle, const Zeile& zeile);
// The trimmed cell under the column name; empty when the column or cell is missing.
std::string zelle(const Tabelle& tabelle, const Zeile& zeile, std::string_view spalte);

// Empty cell: nothing; unreadable amount: 0.
std::optional<Dezimal> betragLesen(std::string_view zelle);
// Empty cell or no valid day: nothing.
std::optional<Tag> datumLesen(std::string_view zelle);
// Rounded to cents, "," as decimal mark, no grouping, no trailing zeros; empty for nothing.
std::string betragText(const std::optional<Dezimal>& betrag);
// "2025-03-31"; empty for nothing.
std::string datumText(const std::optional<Tag>& tag);

// Empty when the file is missing, too large or unreadable. Never throws.
std::vector<VermoegenStand> lesen(const std::filesystem::path& datei);
// The register `f` makes of the register in the file, applied the one way (Schreibweg) to the file
// as it is once it has settled: rows of entries `f` keeps keep their bytes, an entry changed gets
// only its changed cells written, rows the reader leaves out and unknown columns stay. Creates the
// folder when needed. Returns the register the file holds afterwards. Throws DateiFehler; a file
// that does not read is never replaced.
using Aenderung = std::function<std::vector<VermoegenStand>(std::vector<VermoegenStand>)>;
std::vector<VermoegenStand> aendern(const std::filesystem::path& datei, const Aenderung& f,
                                    const Schreibweg::Auftrag& vorlage = {});

// The same for the file in the shared folder's evaluations folder (never the root).
std::filesystem::path pfad(const TilomaOrdner& ordner);
std::vector<VermoegenStand> lesen(const TilomaOrdner& ordner);
std::vector<VermoegenStand> aendern(const TilomaOrdner& ordner, const Aenderung& f,
                                    const Schreibweg::Auftrag& vorlage = {});

}  // namespace VermoegenDatei
