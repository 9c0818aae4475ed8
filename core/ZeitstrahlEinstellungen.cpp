/*
 * Reads the timeline settings from a JSON file and turns them back into JSON. lesen fetches the
 * bytes and ausJson fills a default object key by key, where a missing or null key keeps its
 * default. A value of the wrong type throws Falsch, and ausJson then returns plain defaults
 * instead of a half-filled object.
 */
#include "core/ZeitstrahlEinstellungen.h"

#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "plattform/Dateikoordinator.h"

namespace {

using nlohmann::json;

// A key present with the wrong type makes the whole file unusable, like a missing object.
struct Falsch {};

void lesenDouble(const json& o, const char* key, double& ziel) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return;
    // is_number also accepts whole numbers, so 3 is read as 3.0.
    if (!it->is_number()) throw Falsch{};
    ziel = it->get<double>();
}

void lesenBool(const json& o, const char* key, bool& ziel) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return;
    if (!it->is_boolean()) throw Falsch{};
    ziel = it->get<bool>();
}

void lesenGanz(const json& o, const char* key, std::int64_t& ziel) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return;
    if (it->is_number_integer()) {
        ziel = it->get<std::int64_t>();
        return;
    }
    if (it->is_number_unsigned() || !it->is_number()) throw Falsch{};  // unsigned here: beyond int64
    // 2040.5 is refused because trunc gives 2040. The bound of 9.0e18 lies below the int64 maximum
    // of about 9.22e18, which keeps the cast in range.
    const double d = it->get<double>();
    // A whole number written with a fraction part ("2040.0") is still that number.
    if (!(std::trunc(d) == d && std::fabs(d) < 9.0e18)) throw Falsch{};
    ziel = static_cast<std::int64_t>(d);
}

}  // namespace

ZeitstrahlEinstellungen ZeitstrahlEinstellungen::ausJson(std::string_view bytes) {
    // The final false turns parse exceptions off; malformed text yields a discarded value, tested
    // next.
    const auto o = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (o.is_discarded() || !o.is_object()) return {};
    ZeitstrahlEinstellungen e;
    try {
        lesenDouble(o, "ownStart", e.ownStart);
        lesenDouble(o, "ownMonatlich", e.ownMonatlich);
        lesenBool(o, "ownUebernommen", e.ownUebernommen);
        lesenBool(o, "ownMonatlichUebernommen", e.ownMonatlichUebernommen);
        lesenGanz(o, "horizont", e.horizont);
        lesenGanz(o, "startJahr", e.startJahr);
        lesenDouble(o, "inflation", e.inflation);
        lesenDouble(o, "steuersatz", e.steuersatz);
    } catch (const Falsch&) {
        return {};
    }
    return e;
}

nlohmann::json ZeitstrahlEinstellungen::json() const {
    // The keys must match those in ausJson, since a misspelt one would silently read back as its
    // default.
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
