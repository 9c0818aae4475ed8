#include "core/vermoegen/ZeitstrahlEinstellungen.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "core/ordner/Dateiablage.h"
#include "core/basis/Json.h"
#include "plattform/Dateikoordinator.h"

namespace {

// A key present with the wrong type makes the whole file unusable, like a missing object.
struct Falsch {};

template <typename T, typename Lesen>
void feld(const nlohmann::json& objekt, const char* name, T& ziel, Lesen lesen) {
    const auto* wert = Json::feld(objekt, name);
    if (!wert || wert->is_null()) return;
    const auto gelesen = lesen(*wert);
    if (!gelesen) throw Falsch{};
    ziel = *gelesen;
}

}  // namespace

ZeitstrahlEinstellungen ZeitstrahlEinstellungen::ausJson(std::string_view bytes) {
    const auto o = Json::lesen(bytes, maxBytes);
    if (!o || !o->is_object()) return {};
    ZeitstrahlEinstellungen e;
    try {
        feld(*o, "ownStart", e.ownStart, Json::zahl);
        feld(*o, "ownMonatlich", e.ownMonatlich, Json::zahl);
        feld(*o, "ownUebernommen", e.ownUebernommen, Json::wahrheitswert);
        feld(*o, "ownMonatlichUebernommen", e.ownMonatlichUebernommen, Json::wahrheitswert);
        feld(*o, "horizont", e.horizont, Json::ganzzahl);
        feld(*o, "startJahr", e.startJahr, Json::ganzzahl);
        feld(*o, "inflation", e.inflation, Json::zahl);
        feld(*o, "steuersatz", e.steuersatz, Json::zahl);
    } catch (const Falsch&) {
        return {};
    }
    return e;
}

nlohmann::json ZeitstrahlEinstellungen::json() const {
    return nlohmann::json{
        {"ownStart", ownStart},     {"ownMonatlich", ownMonatlich}, {"ownUebernommen", ownUebernommen},
        {"ownMonatlichUebernommen", ownMonatlichUebernommen},        {"horizont", horizont},
        {"startJahr", startJahr},   {"inflation", inflation},       {"steuersatz", steuersatz},
    };
}

ZeitstrahlEinstellungen ZeitstrahlEinstellungen::lesen(const std::filesystem::path& datei) {
    try {
        const auto bytes = Dateikoordinator::lesenFallsVorhanden(datei, maxBytes);
        if (bytes) return ausJson(*bytes);
    } catch (const std::exception&) {
        // Unreadable counts as missing: the settings fall back to their defaults.
    }
    return {};
}

std::string ZeitstrahlEinstellungen::jsonDaten() const { return Json::schreiben(json()); }

void ZeitstrahlEinstellungen::schreiben(const std::filesystem::path& datei) const {
    Dateiablage::schreiben(datei, jsonDaten());
}

std::filesystem::path ZeitstrahlEinstellungen::pfad(const TilomaOrdner& ordner) {
    return Dateiablage::auswertungsPfad(ordner, dateiname);
}

ZeitstrahlEinstellungen ZeitstrahlEinstellungen::lesen(const TilomaOrdner& ordner) { return lesen(pfad(ordner)); }

void ZeitstrahlEinstellungen::schreiben(const TilomaOrdner& ordner) const { schreiben(pfad(ordner)); }
