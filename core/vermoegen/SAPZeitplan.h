#pragma once
// The share plan's schedule of locked shares (CSV), rebuilt wholesale into the depot file
// "Depot_SAP-Zeitplan_Ulvard.csv".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/vermoegen/VollPlan.h"

namespace SAPZeitplan {

inline constexpr std::string_view dateiname = "Depot_SAP-Zeitplan_Ulvard.csv";
inline constexpr std::string_view titel = "SAP-Zeitplan (gesperrte RSU)";
const Zeile& spalten();
const std::vector<std::string>& hinweis();

// The header begins with "Allokationsdatum" and names "Verfügbar ab" and "Stückzahl".
bool erkennt(const Tabelle& tabelle);
// "1.3.2026" first; otherwise the account-file and the lenient date forms.
std::optional<Tag> datum(std::string_view text);
// The depot file's rows, sorted by allocation day.
std::vector<Zeile> zeilen(const Tabelle& tabelle);
// Throws DepotFehler::keinePositionen without rows.
VollPlan vollPlan(const Tabelle& tabelle, std::string_view quelle, const std::optional<Tabelle>& alt,
                  std::string_view dateiname);

std::string schluessel(const Zeile& zeile);
std::string zeilenText(const Zeile& zeile);

}  // namespace SAPZeitplan
