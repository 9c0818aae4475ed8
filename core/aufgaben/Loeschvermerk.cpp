#include "core/aufgaben/Loeschvermerk.h"

#include <algorithm>

#include "core/basis/Json.h"

namespace Loeschvermerk {

// The phone's main file holds far more than the markers; a smaller cap would let deleted
// tasks come back once the file outgrew it.
constexpr std::size_t grenze = 64u * 1024 * 1024;

IdMenge geloeschteIds(std::string_view bytes) {
    IdMenge ids;
    const auto json = Json::lesen(bytes, grenze);
    if (!json || !json->is_object()) return ids;
    const auto* aufgaben = Json::feld(*json, "tasks");
    if (!aufgaben || !aufgaben->is_object()) return ids;
    const auto* geloescht = Json::feld(*aufgaben, "deletedIds");
    if (!geloescht || !geloescht->is_object()) return ids;
    for (auto it = geloescht->begin(); it != geloescht->end(); ++it) ids.insert(it.key());
    return ids;
}

std::vector<Aufgabe> entfernen(const IdMenge& ids, std::vector<Aufgabe> aufgaben) {
    if (ids.empty()) return aufgaben;
    std::erase_if(aufgaben, [&](const Aufgabe& a) { return ids.contains(a.id); });
    return aufgaben;
}

}  // namespace Loeschvermerk
