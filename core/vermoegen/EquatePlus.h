#pragma once
// The share plan service's export of completed transactions ("Abgeschlossene Transaktionen",
// XLSX), rebuilt wholesale into the depot file "Depot_EquatePlus_Ulvard.csv".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/konten/KontenOrdner.h"
#include "core/vermoegen/VollPlan.h"
#include "plattform/Fehler.h"

enum class EquatePlusFehlerFall { keineTransaktionen };

class EquatePlusFehler : public FehlerMitFall<EquatePlusFehlerFall> {
public:
    static EquatePlusFehler keineTransaktionen();

private:
    using FehlerMitFall::FehlerMitFall;
};

namespace EquatePlus {

inline constexpr std::string_view dateiname = "Depot_EquatePlus_Ulvard.csv";
inline constexpr std::string_view titel = "EquatePlus-Transaktionen";
// The depot file's 17 columns.
const Zeile& kopf();

// The bytes read as a workbook with the header row; never throws.
bool erkennt(std::string_view daten);
// The first row beginning with "Auftragsnummer" that has a cell "Auftragsart" (untrimmed).
std::optional<std::size_t> kopfZeile(const std::vector<std::vector<std::string>>& zeilen);
bool hatKopf(const std::vector<std::vector<std::string>>& zeilen);
// The depot file's rows sorted by time, then order number; throws EquatePlusFehler.
std::vector<Zeile> transaktionen(const std::vector<std::vector<std::string>>& zeilen);
// Against the current depot file of the accounts folder; throws DepotFehler or EquatePlusFehler.
VollPlan vollPlan(std::string_view daten, std::string_view quelle, const KontenOrdner& ordner);
// Against the table and file name the caller gives.
VollPlan neuPlanen(std::string_view daten, std::string_view quelle, const std::optional<Tabelle>& alt,
                   std::string_view dateiname);

std::string schluessel(const Zeile& zeile);
std::string zeilenText(const Zeile& zeile);

}  // namespace EquatePlus
