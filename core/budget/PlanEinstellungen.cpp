/*
 * Converts the plan settings between memory and their JSON file. Reading is strict and gives
 * either complete settings or nothing; writing passes the earlier and the current state to the
 * folder object, so that only the differences reach the file.
 */
#include "core/budget/PlanEinstellungen.h"

#include <string>
#include <string_view>

#include "core/basis/Json.h"
#include "core/basis/JsonAenderung.h"

using nlohmann::json;

std::optional<PlanEinstellungen> PlanEinstellungen::ausJSON(std::string_view bytes) {
    std::optional<json> j = Json::lesen(bytes);
    if (!j || !j->is_object()) return std::nullopt;
    const json* hauptgiro = Json::feld(*j, "hauptgiro");
    const json* budget = Json::feld(*j, "budget");
    const json* abgehakt = Json::feld(*j, "abgehakt");
    if (!hauptgiro || !budget || !abgehakt || !abgehakt->is_object()) return std::nullopt;
    auto h = Json::text(*hauptgiro);
    auto b = Json::zahl(*budget);
    if (!h || !b) return std::nullopt;
    PlanEinstellungen p{std::move(*h), *b, {}};
    for (const auto& [monat, ids] : abgehakt->items()) {
        // One value of the wrong type among the ticks rejects the whole document, so no partly
        // read settings can be written back later.
        if (!ids.is_array()) return std::nullopt;
        // The entry is created before the ids are read, so a month with an empty list survives.
        std::vector<std::string>& liste = p.abgehakt[monat];
        for (const json& id : ids) {
            auto t = Json::text(id);
            if (!t) return std::nullopt;
            liste.push_back(std::move(*t));
        }
    }
    return p;
}

std::optional<std::string> PlanEinstellungen::jsonDaten() const {
    try {
        return Json::schreiben(json{{"abgehakt", abgehakt}, {"budget", budget}, {"hauptgiro", hauptgiro}});
    } catch (const JsonFehler&) {
        return std::nullopt;
    }
}

std::optional<PlanEinstellungen> PlanEinstellungen::ausOrdner(const TilomaOrdner& ordner) {
    auto bytes = ordner.jsonLesen(dateiname);
    return bytes ? ausJSON(*bytes) : std::nullopt;
}

std::optional<std::string> PlanEinstellungen::inOrdnerSchreiben(const TilomaOrdner& ordner, const PlanEinstellungen& vorher, const Schreibweg::Auftrag& vorlage) const {
    // The ticked ids of a month are kept sorted: one ticked later goes to its place.
    JsonAenderung::Optionen optionen;
    optionen.geordnet = [](const std::string& zeiger) {
        constexpr std::string_view monate = "/abgehakt/";
        // Accepts the list of a month, such as "/abgehakt/12026-03", but not "/abgehakt" itself or
        // an element like "/abgehakt/12026-03/0".
        return zeiger.starts_with(monate) && zeiger.find('/', monate.size()) == std::string::npos;
    };
    return ordner.wertAendern(dateiname, vorher.jsonDaten(), jsonDaten(), optionen, vorlage);
}
