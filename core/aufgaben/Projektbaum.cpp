#include "core/aufgaben/Projektbaum.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/aufgaben/Projekte.h"
#include "core/basis/Json.h"
#include "core/basis/JsonAenderung.h"

namespace {

using Pfade = std::vector<std::vector<std::string>>;

// The paths both lists hold, in the order of `a` (each as often as both have it).
Pfade gemeinsam(const Pfade& a, const Pfade& b) {
    Pfade rest = b;
    Pfade aus;
    for (const auto& p : a)
        if (auto it = std::find(rest.begin(), rest.end(), p); it != rest.end()) {
            rest.erase(it);
            aus.push_back(p);
        }
    return aus;
}

// The user's order: the paths of `neu` in its order; a path only the file has (another program
// added it meanwhile) stays behind the path it followed there.
Pfade inNeuerReihenfolge(const Pfade& platte, const Pfade& neu) {
    Pfade rest = neu;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> fremd;  // after how many of `neu`
    std::size_t vorne = 0;
    for (const auto& p : platte) {
        if (auto it = std::find(rest.begin(), rest.end(), p); it != rest.end()) {
            rest.erase(it);
            const auto stelle = std::find(neu.begin(), neu.end(), p) - neu.begin();
            vorne = static_cast<std::size_t>(stelle) + 1;
        } else {
            fremd.emplace_back(vorne, p);
        }
    }
    Pfade aus;
    auto f = fremd.begin();
    for (std::size_t i = 0; i <= neu.size(); ++i) {
        for (; f != fremd.end() && f->first == i; ++f) aus.push_back(f->second);
        if (i < neu.size()) aus.push_back(neu[i]);
    }
    for (; f != fremd.end(); ++f) aus.push_back(f->second);
    return aus;
}

}  // namespace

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
    const std::optional<std::string> bytes = daten();
    const std::optional<nlohmann::json> neu = bytes ? Json::lesen(*bytes) : std::nullopt;
    if (!neu) throw JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden.");
    const nlohmann::json alt = Json::lesen(vorher.daten().value_or("")).value_or(nlohmann::json::object());
    // The tree shows siblings in the file's order, so an order the user set (moving a category
    // among its siblings, sorting) is a change of its own; the same tree listed otherwise is not.
    const Pfade baumVorher = Projekte::allePfade(vorher.pfade, {});
    const Pfade baumNachher = Projekte::allePfade(pfade, {});
    const bool umgeordnet = gemeinsam(baumVorher, baumNachher) != gemeinsam(baumNachher, baumVorher);
    bool unlesbar = false;
    const auto geschrieben = ordner.jsonAendern(
        dateiname,
        [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
            unlesbar = false;
            if (!platte) return *bytes;
            const std::optional<nlohmann::json> gelesen = Json::lesen(*platte);
            // A file that does not read is never replaced.
            if (!gelesen) {
                unlesbar = true;
                return std::nullopt;
            }
            nlohmann::json wert = JsonAenderung::anwenden(*gelesen, alt, *neu);
            if (umgeordnet)
                if (auto baum = ausDaten(wert.dump()); baum) wert["pfade"] = inNeuerReihenfolge(baum->pfade, pfade);
            return Json::schreibenWie(wert, *platte);
        },
        vorlage);
    if (unlesbar) throw JsonFehler(JsonFehlerFall::nichtKodierbar, std::string(TilomaOrdner::unlesbareEinstellungen));
    return geschrieben;
}
