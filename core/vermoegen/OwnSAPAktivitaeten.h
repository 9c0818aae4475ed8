#pragma once
// The share plan's export of purchases and sales of own shares (XLSX), rebuilt wholesale
// into the depot file "Depot_OwnSAP_Ulvard.csv".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/vermoegen/VollPlan.h"

namespace OwnSAPAktivitaeten {

inline constexpr std::string_view dateiname = "Depot_OwnSAP_Ulvard.csv";
inline constexpr std::string_view titel = "Own SAP \xE2\x80\x93 K\xC3\xA4ufe und Verk\xC3\xA4ufe";
const Zeile& spalten();

// The bytes read as a workbook whose sheet has the header row; never throws.
bool erkennt(std::string_view daten);
// The first row that begins with "Datum" and has "Aktivität" and "Menge" (untrimmed, exact).
std::optional<std::size_t> kopfZeile(const std::vector<std::vector<std::string>>& zeilen);
bool hatKopf(const std::vector<std::vector<std::string>>& zeilen);
// The depot file's rows, sorted by day; empty without a header row.
std::vector<Zeile> zeilen(const std::vector<std::vector<std::string>>& blatt);
// Throws DepotFehler (keinXLSX, or keinePositionen without rows).
VollPlan vollPlan(std::string_view daten, std::string_view quelle, const std::optional<Tabelle>& alt,
                  std::string_view dateiname);

std::string schluessel(const Zeile& zeile);
std::string zeilenText(const Zeile& zeile);

}  // namespace OwnSAPAktivitaeten
