/*
 * Keeps the settings as one JSON object and treats a bad file differently by direction: reading
 * falls back to the defaults, while changing refuses and throws. A change is not a plain
 * overwrite; the difference between the settings shown before and the present ones is applied to
 * what is on disk, so other keys edited meanwhile survive. The folder variants only work out the
 * path and forward.
 */
#include "core/vermoegen/ZeitstrahlEinstellungen.h"

#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ordner/Dateiablage.h"
#include "core/basis/Json.h"
#include "core/basis/JsonAenderung.h"
#include "plattform/Dateikoordinator.h"

namespace {

// A key present with the wrong type makes the whole file unusable, like a missing object.
struct Falsch {};

// An absent key and an explicit null both leave ziel at its default; only a value that lesen
// rejects throws.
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
        // A fresh object drops what was already read into e: with an ownStart of 100 and a
        // rejected horizont, ownStart comes back as 5400.
        return {};
    }
    return e;
}

nlohmann::json ZeitstrahlEinstellungen::json() const {
    // The key names must match those in ausJson. One renamed on a single side would be written but
    // read back as its default.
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

ZeitstrahlEinstellungen ZeitstrahlEinstellungen::aendern(const std::filesystem::path& datei,
                                                         const ZeitstrahlEinstellungen& vorher,
                                                         const Schreibweg::Auftrag& vorlage) const {
    // Both objects hold the same eight keys, so they can differ in values only, never by a missing
    // key.
    const nlohmann::json alt = vorher.json(), neu = json();
    // Encoded before anything is read: a number that is not finite throws here.
    const std::string ganz = jsonDaten();
    bool unlesbar = false;
    // The caller's template keeps its other members; target, form, size limit and callback are set
    // here.
    Schreibweg::Auftrag a = vorlage;
    a.ziel = datei;
    a.form = Schreibweg::Form::json;
    a.maxBytes = maxBytes;
    a.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        // No file means there is nothing to merge with, so all settings are written, not just the
        // changed ones.
        if (!platte) return ganz;
        const auto gelesen = Json::lesen(*platte, maxBytes);
        // Settings that do not read are never replaced by these.
        unlesbar = !gelesen || !gelesen->is_object();
        // Returning nothing gives no new bytes to write, and the flag carries the reason out to
        // the throw after Schreibweg::aendern.
        if (unlesbar) return std::nullopt;
        return Json::schreibenWie(JsonAenderung::anwenden(*gelesen, alt, neu), *platte);
    };
    const Schreibweg::Ergebnis e = Schreibweg::aendern(a);
    if (unlesbar) throw JsonFehler(JsonFehlerFall::nichtKodierbar, std::string(TilomaOrdner::unlesbareEinstellungen));
    // Parsed from the resulting bytes, so the caller also gets values changed elsewhere, which may
    // differ from this object.
    return ausJson(e.bytes.value_or(std::string()));
}

std::filesystem::path ZeitstrahlEinstellungen::pfad(const TilomaOrdner& ordner) {
    return Dateiablage::auswertungsPfad(ordner, dateiname);
}

ZeitstrahlEinstellungen ZeitstrahlEinstellungen::lesen(const TilomaOrdner& ordner) { return lesen(pfad(ordner)); }

ZeitstrahlEinstellungen ZeitstrahlEinstellungen::aendern(const TilomaOrdner& ordner, const ZeitstrahlEinstellungen& vorher,
                                                         const Schreibweg::Auftrag& vorlage) const {
    return aendern(pfad(ordner), vorher, vorlage);
}
