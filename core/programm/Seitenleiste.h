#pragma once
// What the sidebar shows and in which order: the stored keys of its lists,
// their default lists with titles and symbols, hidden sets, the order of
// category paths and the column lookup its readers share.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"

namespace Seitenleiste {

// Stored keys (user settings of this computer, not of the shared folder).
inline constexpr const char* gruppenReihenfolgeSchluessel = "gruppenReihenfolge";
inline constexpr const char* reihenfolgeTilomaSchluessel = "reihenfolgeTiloma";
inline constexpr const char* reihenfolgeAuswertungenSchluessel = "reihenfolgeAuswertungen";
inline constexpr const char* reihenfolgeEinstellungenSchluessel = "reihenfolgeEinstellungen";
inline constexpr const char* reihenfolgeApplikationenSchluessel = "reihenfolgeApplikationen";
inline constexpr const char* ausgeblendeteApplikationenSchluessel = "ausgeblendeteApplikationen";
inline constexpr const char* reihenfolgeAufgabenSchluessel = "reihenfolgeAufgabenEintraege";
inline constexpr const char* ausgeblendeteAufgabenSchluessel = "ausgeblendeteAufgabenEintraege";
inline constexpr const char* startSchluessel = "seitenleisteStart";

// Default lists.
const std::vector<std::string>& gruppenStandard();
// The first seven areas in declaration order, then "konten".
const std::vector<std::string>& tilomaStandard();
const std::vector<std::string>& auswertungenStandard();
const std::vector<std::string>& einstellungenStandard();
// The thirteen application keys sorted by their titles (the file manager's order).
std::vector<std::string> applikationenStandard();
// heute, woche, tage30, wichtig, wiederkehrend, kategorien.
const std::vector<std::string>& aufgabenEintraegeStandard();

// A hidden list: pieces between ",", empty ones dropped, untrimmed, duplicates merged.
std::set<std::string> kommaMenge(std::string_view text);
// Members in code-point order joined with ",".
std::string kommaText(const std::set<std::string>& menge);
// The hidden set with the key put in or taken out, as text; unknown keys stay.
std::string ausblenden(std::string_view versteckt, std::string_view schluessel, bool aus);

// The stored order merged with the default list, without the hidden keys.
std::vector<std::string> sichtbar(std::string_view gespeichert, const std::vector<std::string>& standard,
                                  std::string_view versteckt);

// "konten" gives "Konten"/"creditcard"; an area key its title and symbol; any
// other key itself and "circle".
std::string applikationTitel(std::string_view schluessel);
std::string applikationSymbol(std::string_view schluessel);
std::string funktionTitel(std::string_view schluessel);
std::string funktionSymbol(std::string_view schluessel);
// "wiederkehrend", "kategorien", then the band titles; any other key itself.
std::string aufgabenEintragTitel(std::string_view schluessel);

// Category paths, level by level in the file manager's order; names that order
// counts equal go by code points, and a parent precedes its children.
bool pfadVor(const std::vector<std::string>& a, const std::vector<std::string>& b);
// Stable.
void pfadeSortieren(std::vector<std::vector<std::string>>& pfade);

// The header column of that name (trimmed, case ignored), or nothing.
std::optional<std::size_t> spaltenIndex(const Tabelle& tabelle, std::string_view name);

}  // namespace Seitenleiste
