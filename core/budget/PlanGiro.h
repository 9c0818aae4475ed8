#pragma once
// Budget plan amounts that follow the latest matching booking on the giro accounts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"

namespace PlanGiro {

// Lower-cased, every white-space character removed.
std::string normalisiert(std::string_view text);
// Cents (without sign) and date of the latest booking on an open giro account up to the
// day whose text contains the search word.
std::optional<std::pair<std::int64_t, Tag>> letzteBuchung(std::string_view stichwort, bool einnahme,
                                                         const std::vector<Konto>& konten, const Tag& tag);
// Writes the new amounts into the plan table; the names of the changed entries.
std::vector<std::string> betraegeAktualisieren(Tabelle& tabelle, const std::map<std::string, std::string>& stichwoerter,
                                               const std::vector<Konto>& konten, const Tag& tag);

}  // namespace PlanGiro
