#include "core/aufgaben/Projektbaum.h"

#include "core/basis/Json.h"

std::optional<std::string> Projektbaum::daten() const {
    try {
        return Json::schreiben(nlohmann::json{{"pfade", pfade}});
    } catch (const JsonFehler&) {
        return std::nullopt;
    }
}

std::optional<Projektbaum> Projektbaum::ausDaten(std::string_view bytes) {
    std::optional<nlohmann::json> j = Json::lesen(bytes);
    if (!j) return std::nullopt;
    const nlohmann::json* liste = Json::feld(*j, "pfade");
    if (!liste || !liste->is_array()) return std::nullopt;
    Projektbaum baum;
    baum.pfade.reserve(liste->size());
    for (const nlohmann::json& pfad : *liste) {
        if (!pfad.is_array()) return std::nullopt;
        std::vector<std::string>& teile = baum.pfade.emplace_back();
        for (const nlohmann::json& teil : pfad) {
            std::optional<std::string> name = Json::text(teil);
            if (!name) return std::nullopt;
            teile.push_back(std::move(*name));
        }
    }
    return baum;
}

std::optional<Projektbaum> Projektbaum::ausOrdner(const TilomaOrdner& ordner) {
    auto bytes = ordner.jsonLesen(dateiname);
    return bytes ? ausDaten(*bytes) : std::nullopt;
}

std::optional<std::string> Projektbaum::inOrdnerSchreiben(const TilomaOrdner& ordner, const Projektbaum& vorher, const Schreibweg::Auftrag& vorlage) const {
    return ordner.wertAendern(dateiname, vorher.daten(), daten(), {}, vorlage);
}
