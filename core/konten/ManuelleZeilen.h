#pragma once
// Hand-entered rows of pension, insurance and depot accounts: the row builders, the marker
// column "Quelle" and inserting and removing such rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/konten/Konto.h"
#include "core/konten/SapBetriebsrente.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

// The kind of account that takes hand-entered rows.
enum class ManuellerKontoTyp { drv, lebensversicherung, sapBetriebsrente, depot };

// From the file name (and, for life insurances, the table); none when the account takes no such rows.
std::optional<ManuellerKontoTyp> manuellerKontoTypAusDateiname(const Konto& konto);

namespace ManuelleZeilen {

inline constexpr std::string_view spalte = "Quelle";
inline constexpr std::string_view kennung = "manuell";

std::optional<std::size_t> quelleIndex(const Zeile& kopf);
bool istManuell(const Tabelle& tabelle, std::int64_t position);
std::vector<std::int64_t> manuelleZeilen(const Konto& konto);

// The table with the row appended last, fitted to the header's width and carrying the marker;
// the column "Quelle" is added first when the table has none.
Tabelle einfuegen(Tabelle tabelle, Zeile zeile, std::string_view markierung);
Tabelle einfuegen(const Konto& konto, Zeile zeile, std::string_view markierung);
// The table without the row, or none when the row is not hand-entered.
std::optional<Tabelle> entfernen(const Tabelle& tabelle, std::int64_t position);
std::optional<Tabelle> entfernen(const Konto& konto, std::int64_t position);

// Konto, Gegenpartei and Referenz for a new row, taken from the account's last row.
std::array<std::string, 3> kontoFelder(const Konto& konto);

Zeile beitrag(const Konto& konto, const Tag& tag, const Dezimal& betrag, std::string_view text);
Zeile stand(const Konto& konto, const Tag& tag, const Dezimal& wert, const std::optional<Dezimal>& auszahlung,
            const std::optional<Dezimal>& monatsrente, const std::optional<Tag>& garantieTag, std::string_view text);
Zeile nachtrag(const Konto& konto, const Tag& tag, const std::optional<Dezimal>& auszahlung,
               const std::optional<Dezimal>& monatsrente, const Tag& garantieTag, std::string_view text);
Zeile renteninformation(const Konto& konto, const Tag& tag, const Dezimal& erreicht,
                        const std::optional<Dezimal>& hochrechnung);
// The company-pension row of one period, padded to the account's header width; a longer row stays
// whole for einfuegen to cut.
Zeile betriebsrente(const Konto& konto, const SapBetriebsrente::Zeitraum& zeitraum);

}  // namespace ManuelleZeilen
