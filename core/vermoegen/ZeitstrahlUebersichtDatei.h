#pragma once
// "ZeitstrahlUebersicht.csv": one row per projected year, for tools outside the program.
// The timeline never reads it back.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/vermoegen/ZeitstrahlAktien.h"
#include "core/vermoegen/ZeitstrahlDepotStand.h"
#include "core/vermoegen/ZeitstrahlJahr.h"

namespace ZeitstrahlUebersichtDatei {

inline constexpr std::string_view dateiname = "ZeitstrahlUebersicht.csv";
inline constexpr std::string_view meilensteinTrenner = " | ";
inline constexpr std::array<std::string_view, 23> spalten{
    "Jahr",          "Tagesgeld",       "Tagesgeld Zufluss",    "Kredite",        "Immobilien",
    "Lebensversicherung", "Depot Own",  "Depot Move",           "Depot Grow",     "Einmalig",
    "Renten",        "Kreditlücke",     "Aktien frei",          "Aktien gesperrt", "Aktien frei Wert",
    "Aktien gesperrt Wert", "SAP Own Stück", "SAP Move Stück",  "SAP gesperrt Stück", "SAP Kurs",
    "SAP Stand",     "Meilensteine",    "Berechnet"};

using AktienProJahr = std::map<std::int64_t, ZeitstrahlAktien>;

Zeile zeile(const ZeitstrahlJahr& jahr, Tag heute, const AktienProJahr& aktien,
            const std::optional<ZeitstrahlDepotStand>& depot);
// Header and one row per year; ";", byte-order mark, CR LF.
Tabelle tabelle(const std::vector<ZeitstrahlJahr>& jahre, Tag heute, const AktienProJahr& aktien,
                const std::optional<ZeitstrahlDepotStand>& depot);

// The years written the one way (Schreibweg) over the file as it is once it has settled: rows that
// stay keep their bytes. Writes only when the bytes change, creating the folder when needed.
// Returns whether it wrote. Throws DateiFehler; a file that does not read is never replaced.
bool schreiben(const std::vector<ZeitstrahlJahr>& jahre, Tag heute, const AktienProJahr& aktien,
               const std::optional<ZeitstrahlDepotStand>& depot, const std::filesystem::path& datei,
               const Schreibweg::Auftrag& vorlage = {});

// The same for the file in the shared folder's evaluations folder (never the root).
std::filesystem::path pfad(const TilomaOrdner& ordner);
bool schreiben(const std::vector<ZeitstrahlJahr>& jahre, Tag heute, const AktienProJahr& aktien,
               const std::optional<ZeitstrahlDepotStand>& depot, const TilomaOrdner& ordner,
               const Schreibweg::Auftrag& vorlage = {});

}  // namespace ZeitstrahlUebersichtDatei
