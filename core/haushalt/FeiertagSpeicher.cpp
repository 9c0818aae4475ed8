/*
 * Keeps the fetched holiday periods and moves them between memory and a JSON cache file.
 * jahrEinfuegen merges a fetched year into the sorted lists, json and speichern write the whole
 * state, and laden and ausJson read it back. Reading is all or nothing: one missing or mistyped
 * required value discards the entire cache instead of yielding a partial one.
 */
#include "core/haushalt/FeiertagSpeicher.h"

#include <algorithm>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "core/basis/Json.h"
#include "plattform/Dateikoordinator.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The cache holds a few dozen periods per year; anything near this is not ours.
constexpr std::size_t maxDateiBytes = 16u * 1024 * 1024;

// Two periods are the same only if start, end and name all agree, so two names for the same days
// both stay. Each accepted period joins the set at once, which also removes duplicates within the
// new list.
void einfuegen(std::vector<FeiertagSpanne>& liste, const std::vector<FeiertagSpanne>& neu) {
    // A set keeps a long answer from costing a comparison with every known period.
    using Schluessel = std::tuple<std::string, std::string, std::string>;
    std::set<Schluessel> bekannt;
    for (const auto& s : liste) bekannt.emplace(s.start, s.ende, s.name);
    const std::size_t alt = liste.size();
    for (const auto& s : neu)
        if (bekannt.emplace(s.start, s.ende, s.name).second) liste.push_back(s);
    // Comparing the texts orders by date because year, month and day are written with fixed width,
    // largest unit first. The stable sort leaves equal starts in the order they were added.
    if (liste.size() != alt)
        std::stable_sort(liste.begin(), liste.end(),
                         [](const FeiertagSpanne& a, const FeiertagSpanne& b) { return a.start < b.start; });
}

// The ordered JSON type keeps the keys as inserted; the plain type would sort them by name.
ordered_json spannenJson(const std::vector<FeiertagSpanne>& liste) {
    ordered_json a = ordered_json::array();
    for (const auto& s : liste) {
        ordered_json o;
        o["start"] = s.start;
        o["ende"] = s.ende;
        o["name"] = s.name;
        a.push_back(std::move(o));
    }
    return a;
}

std::optional<std::string> pflichtText(const json& objekt, std::string_view schluessel) {
    const json* w = Json::feld(objekt, schluessel);
    return w ? Json::text(*w) : std::nullopt;
}

// Absent and null give an empty value; another type fails (outer nothing).
std::optional<std::optional<std::string>> kannText(const json& objekt, std::string_view schluessel) {
    const json* w = Json::feld(objekt, schluessel);
    if (!w || w->is_null()) return std::optional<std::string>();
    auto t = Json::text(*w);
    if (!t) return std::nullopt;
    return std::optional<std::string>(std::move(*t));
}

// One entry that is not an object or lacks a text rejects the whole list. An empty array is valid
// and differs from a missing one.
std::optional<std::vector<FeiertagSpanne>> spannenAus(const json* wert) {
    if (!wert || !wert->is_array()) return std::nullopt;
    std::vector<FeiertagSpanne> liste;
    liste.reserve(wert->size());
    for (const auto& e : *wert) {
        if (!e.is_object()) return std::nullopt;
        auto start = pflichtText(e, "start"), ende = pflichtText(e, "ende"), name = pflichtText(e, "name");
        if (!start || !ende || !name) return std::nullopt;
        liste.push_back({std::move(*start), std::move(*ende), std::move(*name)});
    }
    return liste;
}

}  // namespace

FeiertagRegion FeiertagRegion::standard() { return {"DE", "DE-BW", "Baden-Württemberg"}; }

FeiertagSpeicher FeiertagSpeicher::leer(const FeiertagRegion& ort) { return FeiertagSpeicher{ort, {}, {}, {}}; }

void FeiertagSpeicher::jahrEinfuegen(std::int64_t jahr, const std::vector<FeiertagSpanne>& neueFeiertage,
                                     const std::vector<FeiertagSpanne>& neueFerien) {
    einfuegen(feiertage, neueFeiertage);
    einfuegen(ferien, neueFerien);
    // The year is recorded even when both lists are empty, so a year without any periods still
    // counts as merged.
    if (std::find(jahre.begin(), jahre.end(), jahr) == jahre.end()) {
        jahre.push_back(jahr);
        std::sort(jahre.begin(), jahre.end());
    }
}

std::string FeiertagSpeicher::json() const {
    ordered_json o;
    ordered_json region;
    region["land"] = ort.land;
    // An absent value is left out rather than written as null; kannText reads both forms as empty.
    if (ort.region) region["region"] = *ort.region;
    if (ort.name) region["name"] = *ort.name;
    o["ort"] = std::move(region);
    o["jahre"] = jahre;
    o["feiertage"] = spannenJson(feiertage);
    o["ferien"] = spannenJson(ferien);
    // An indent of -1 gives the compact form. The replace handler substitutes invalid UTF-8, where
    // the default one would make dump throw.
    std::string text = o.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
    // The encoder this file first came from writes "/" as "\/"; outside strings
    // compact JSON has no "/", so every one belongs to a string.
    std::string aus;
    aus.reserve(text.size());
    for (char z : text) {
        if (z == '/') aus += '\\';
        aus += z;
    }
    return aus;
}

// Years and periods are taken over in the file's order without sorting, relying on json having
// written them ascending.
std::optional<FeiertagSpeicher> FeiertagSpeicher::ausJson(std::string_view bytes) {
    auto gelesen = Json::lesen(bytes, maxDateiBytes);
    if (!gelesen || !gelesen->is_object()) return std::nullopt;
    const nlohmann::json& wurzel = *gelesen;

    const nlohmann::json* ortWert = Json::feld(wurzel, "ort");
    if (!ortWert || !ortWert->is_object()) return std::nullopt;
    auto land = pflichtText(*ortWert, "land");
    auto region = kannText(*ortWert, "region");
    auto name = kannText(*ortWert, "name");
    // For region and name this tests only the outer optional: a wrong type fails, while an absent
    // value passes as an empty inner one.
    if (!land || !region || !name) return std::nullopt;

    const nlohmann::json* jahreWert = Json::feld(wurzel, "jahre");
    if (!jahreWert || !jahreWert->is_array()) return std::nullopt;
    FeiertagSpeicher s;
    s.ort = FeiertagRegion{std::move(*land), std::move(*region), std::move(*name)};
    for (const auto& w : *jahreWert) {
        auto jahr = Json::ganzzahl(w);
        if (!jahr) return std::nullopt;
        s.jahre.push_back(*jahr);
    }
    auto feiertageListe = spannenAus(Json::feld(wurzel, "feiertage"));
    auto ferienListe = spannenAus(Json::feld(wurzel, "ferien"));
    if (!feiertageListe || !ferienListe) return std::nullopt;
    s.feiertage = std::move(*feiertageListe);
    s.ferien = std::move(*ferienListe);
    return s;
}

std::optional<FeiertagSpeicher> FeiertagSpeicher::laden(const std::filesystem::path& ordner) {
    // Only file errors are turned into "no cache"; other exceptions reach the caller.
    try {
        auto bytes = Dateikoordinator::lesenFallsVorhanden(ordner / dateiname, maxDateiBytes);
        if (!bytes) return std::nullopt;
        return ausJson(*bytes);
    } catch (const DateiFehler&) {
        // An unreadable cache counts as none: the years are fetched again.
        return std::nullopt;
    }
}

void FeiertagSpeicher::speichern(const std::filesystem::path& ordner) const {
    Dateikoordinator::schreiben(ordner / dateiname, json());
}
