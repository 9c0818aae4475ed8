/*
 * Builds the request addresses for the holiday service and turns its JSON answers into spans and
 * region pairs. Both readers demand an array at the top and then walk its entries; the helpers
 * throw at the first entry of the wrong shape, so a caller gets a complete list or an error.
 * jahreLaden joins the two halves: it builds an address, passes it to the caller's fetch function,
 * decodes the body and merges the result into the cache. No state is kept between calls.
 */
#include "core/haushalt/OpenHolidays.h"

#include <nlohmann/json.hpp>

#include "core/basis/DekodierFehler.h"
#include "core/basis/Json.h"
#include "core/basis/Unicode.h"
#include "plattform/Netz.h"

using nlohmann::json;

namespace {

// Answers arrive capped by the request; this only guards direct callers.
constexpr std::size_t maxAntwortBytes = 16u * 1024 * 1024;

json antwortArray(std::string_view bytes) {
    auto j = Json::lesen(bytes, maxAntwortBytes);
    if (!j) throw DekodierFehler(DekodierFehlerFall::keinJson);
    if (!j->is_array()) throw DekodierFehler(DekodierFehlerFall::typFalsch);
    // The move takes the parsed document out of its holder; a plain return of *j would copy the
    // whole tree.
    return std::move(*j);
}

// Hands back the same reference, so the callers here can use it as a bare check; `stelle` goes
// into the error to tell which part had the wrong type.
const json& objekt(const json& wert, const char* stelle) {
    if (!wert.is_object()) throw DekodierFehler(DekodierFehlerFall::typFalsch, stelle);
    return wert;
}

// A null counts as a missing key, while a value of another type gets its own error case.
std::string pflichtText(const json& o, const char* schluessel) {
    const json* w = Json::feld(o, schluessel);
    if (!w || w->is_null()) throw DekodierFehler(DekodierFehlerFall::schluesselFehlt, schluessel);
    auto t = Json::text(*w);
    if (!t) throw DekodierFehler(DekodierFehlerFall::typFalsch, schluessel);
    return std::move(*t);
}

// Missing or null is absent; another type than a string fails.
std::optional<std::string> kannText(const json& o, const char* schluessel) {
    const json* w = Json::feld(o, schluessel);
    if (!w || w->is_null()) return std::nullopt;
    auto t = Json::text(*w);
    if (!t) throw DekodierFehler(DekodierFehlerFall::typFalsch, schluessel);
    return t;
}

// The key must be there, but an empty array passes and ends as an empty name in nameWaehlen.
std::vector<OpenHolidays::Name> namen(const json& o) {
    const json* w = Json::feld(o, "name");
    if (!w || w->is_null()) throw DekodierFehler(DekodierFehlerFall::schluesselFehlt, "name");
    if (!w->is_array()) throw DekodierFehler(DekodierFehlerFall::typFalsch, "name");
    std::vector<OpenHolidays::Name> liste;
    liste.reserve(w->size());
    for (const auto& n : *w) {
        objekt(n, "name");
        liste.push_back({pflichtText(n, "language"), pflichtText(n, "text")});
    }
    return liste;
}

// Callers add their own "/", so "host//" is cut to "host" first and the path gets a single slash.
// The result views the caller's text.
std::string_view ohneSchraegstrich(std::string_view basis) {
    while (!basis.empty() && basis.back() == '/') basis.remove_suffix(1);
    return basis;
}

}  // namespace

namespace OpenHolidays {

std::string_view rohwert(Art art) { return art == Art::feiertage ? "PublicHolidays" : "SchoolHolidays"; }

std::optional<Art> artAus(std::string_view rohwert) {
    if (rohwert == "PublicHolidays") return Art::feiertage;
    if (rohwert == "SchoolHolidays") return Art::ferien;
    return std::nullopt;
}

std::string adresse(Art art, const FeiertagRegion& region, std::int64_t jahr, std::string_view sprache,
                    std::string_view basis) {
    std::vector<std::pair<std::string, std::string>> abfrage{{"countryIsoCode", region.land}};
    // Without a region the parameter is left out and the request names only the country.
    if (region.region) abfrage.emplace_back("subdivisionCode", *region.region);
    const std::string j = std::to_string(jahr);
    // Both ends lie within the year: 2025 asks for 2025-01-01 to 2025-12-31.
    abfrage.emplace_back("validFrom", j + "-01-01");
    abfrage.emplace_back("validTo", j + "-12-31");
    abfrage.emplace_back("languageIsoCode", Unicode::gross(sprache));
    return std::string(ohneSchraegstrich(basis)) + "/" + std::string(rohwert(art)) + Netz::abfrage(abfrage);
}

std::vector<FeiertagSpanne> spannenLesen(std::string_view bytes, std::string_view sprache) {
    const json antwort = antwortArray(bytes);
    std::vector<FeiertagSpanne> liste;
    liste.reserve(antwort.size());
    for (const auto& e : antwort) {
        objekt(e, "Eintrag");
        std::string start = pflichtText(e, "startDate");
        std::string ende = pflichtText(e, "endDate");
        std::string name = nameWaehlen(namen(e), sprache);
        liste.push_back({std::move(start), std::move(ende), std::move(name)});
    }
    return liste;
}

// Both sides are folded before comparing, so "de" finds "DE"; with duplicates the first match
// wins.
std::string nameWaehlen(const std::vector<Name>& namen, std::string_view sprache) {
    const std::string gesucht = Unicode::gross(sprache);
    for (const auto& n : namen)
        if (Unicode::gross(n.language) == gesucht) return n.text;
    return namen.empty() ? std::string() : namen.front().text;
}

std::string regionenAdresse(std::string_view land, std::string_view sprache, std::string_view basis) {
    return std::string(ohneSchraegstrich(basis)) + "/Subdivisions" +
           Netz::abfrage({{"countryIsoCode", std::string(land)}, {"languageIsoCode", Unicode::gross(sprache)}});
}

std::vector<std::pair<std::string, std::string>> regionenLesen(std::string_view bytes, std::string_view sprache) {
    const json antwort = antwortArray(bytes);
    std::vector<std::pair<std::string, std::string>> liste;
    for (const auto& e : antwort) {
        objekt(e, "Ort");
        auto code = kannText(e, "code");
        auto isoCode = kannText(e, "isoCode");
        // Read before the code is checked, so a malformed name fails the whole answer even for an
        // entry that would be dropped.
        auto name = nameWaehlen(namen(e), sprache);
        // "code" wins over "isoCode"; an entry with neither is skipped.
        if (!code) code = std::move(isoCode);
        if (code) liste.emplace_back(std::move(*code), std::move(name));
    }
    return liste;
}

FeiertagSpeicher jahreLaden(FeiertagSpeicher speicher, const std::vector<std::int64_t>& jahre, const Abruf& abrufen,
                            std::string_view basis) {
    for (std::int64_t jahr : jahre) {
        auto feiertage = spannenLesen(abrufen(adresse(Art::feiertage, speicher.ort, jahr, "DE", basis)), "DE");
        auto ferien = spannenLesen(abrufen(adresse(Art::ferien, speicher.ort, jahr, "DE", basis)), "DE");
        // Reached only once both lists have decoded, so no year is merged with one list missing.
        // If the second of two years fails, the first is lost too, as it was merged only into this
        // function's own copy.
        speicher.jahrEinfuegen(jahr, feiertage, ferien);
    }
    return speicher;
}

}  // namespace OpenHolidays
