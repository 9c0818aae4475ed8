/*
 * Turns the charging table or the phone application's JSON into one log of cars and time-sorted
 * charges. Both sources end in zeilenLesen: ausJSON first rebuilds its cars and charges as a table
 * with the same columns, so a single set of row rules decides what is valid. A bad row is skipped
 * by itself, while a missing required column or JSON section gives an empty log.
 */
#include "core/haushalt/EVLadungen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/basis/Json.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/haushalt/Zahltext.h"

namespace {

// The pieces between the separators that are whole numbers; other pieces are dropped.
std::vector<std::int64_t> zahlen(std::string_view text, char trenner) {
    std::vector<std::int64_t> ergebnis;
    for (std::string_view teil : Unicode::teilen(text, trenner))
        if (auto z = Werte::ganzzahl(teil)) ergebnis.push_back(*z);
    return ergebnis;
}

}  // namespace

// 60 percent on a 70 kWh car gives 42 kWh; a car without a capacity contributes 0.
double EVLadung::energie(const std::vector<EVAuto>& autos) const {
    for (const EVAuto& a : autos)
        if (a.id == autoId) return static_cast<double>(prozent) / 100.0 * a.kwh;
    return 0;
}

std::string EVLadungen::zelle(std::optional<std::size_t> index, const Zeile& zeile) {
    return Tabelle::zelle(zeile, index);
}

EVLadungen EVLadungen::ausTabelle(const std::optional<Tabelle>& tabelle, const Kalender& kalender) {
    return zeilenLesen(tabelle ? &*tabelle : nullptr, kalender);
}

EVLadungen EVLadungen::zeilenLesen(const Tabelle* tabelle, const Kalender& kalender) {
    if (!tabelle) return {};
    auto spalteAuto = tabelle->spaltenIndex("car id");
    auto spalteDatum = tabelle->spaltenIndex("date");
    auto spalteProzent = tabelle->spaltenIndex("percent");
    // The car name, capacity, time and hidden columns are optional: their index stays empty and
    // zelle then yields "" for every row.
    if (!spalteAuto || !spalteDatum || !spalteProzent) return {};
    auto spalteName = tabelle->spaltenIndex("car");
    auto spalteKwh = tabelle->spaltenIndex("capacity kwh");
    auto spalteZeit = tabelle->spaltenIndex("time");
    auto spalteVersteckt = tabelle->spaltenIndex("hidden");

    EVLadungen log;
    std::map<std::string, std::size_t> position;
    for (const Zeile& zeile : tabelle->zeilen) {
        std::string autoId = zelle(spalteAuto, zeile);
        if (autoId.empty()) continue;
        auto prozent = Werte::ganzzahl(zelle(spalteProzent, zeile));
        if (!prozent || *prozent < 1 || *prozent > 100) continue;
        auto datum = zahlen(zelle(spalteDatum, zeile), '-');
        // zahlen drops pieces that are not numbers, so the count shows whether year, month and day
        // could all be read, in that order.
        if (datum.size() != 3) continue;
        auto uhr = zahlen(zelle(spalteZeit, zeile), ':');
        // Without a readable hour and minute the charge is placed at noon of its day. Seconds, if
        // given, are ignored: "18:30:15" counts as 18:30.
        std::int64_t stunde = 12, minute = 0;
        if (uhr.size() >= 2) {
            stunde = uhr[0];
            minute = uhr[1];
        }
        // Rejects impossible days and times, so a row with hour 25 is skipped rather than moved to
        // noon.
        auto zeit = kalender.datum(datum[0], datum[1], datum[2], stunde, minute);
        if (!zeit) continue;

        // Large enough for five 64-bit numbers of up to 20 characters each plus the separators, so
        // the key is not cut off even for a typo year.
        char schluesselZeit[160];
        std::snprintf(schluesselZeit, sizeof schluesselZeit, "%04lld-%02lld-%02lldT%02lld:%02lld",
                      static_cast<long long>(datum[0]), static_cast<long long>(datum[1]),
                      static_cast<long long>(datum[2]), static_cast<long long>(stunde),
                      static_cast<long long>(minute));
        // The key is built from the parsed numbers, not from the cell texts, so differently padded
        // dates give the same key. Lower-casing also turns the "T" into "t". Rows with equal keys
        // are all kept.
        std::string schluessel =
            Unicode::klein(autoId + "|" + schluesselZeit + "|" + std::to_string(*prozent));

        std::string kwhText = zelle(spalteKwh, zeile);
        // Accepts a decimal comma: "64,5" is read as "64.5". An unreadable capacity becomes 0, and
        // the charge itself still counts.
        std::replace(kwhText.begin(), kwhText.end(), ',', '.');
        double kwh = Zahltext::lesen(kwhText).value_or(0.0);
        bool versteckt = zelle(spalteVersteckt, zeile) == "1";

        // Reached only after the row has passed every check, so a car with nothing but invalid
        // rows does not enter the list. The map holds indexes, which stay valid while the vector
        // grows.
        if (auto it = position.find(autoId); it == position.end()) {
            position.emplace(autoId, log.autos.size());
            log.autos.push_back({autoId, zelle(spalteName, zeile), kwh, versteckt});
        } else if (versteckt) {
            // One hidden row hides the car for good; its first name and capacity stay.
            log.autos[it->second].ausgeblendet = true;
        }
        log.ladungen.push_back({autoId, *zeit, *prozent, std::move(schluessel)});
    }
    std::stable_sort(log.ladungen.begin(), log.ladungen.end(),
                     [](const EVLadung& a, const EVLadung& b) { return a.zeit < b.zeit; });
    return log;
}

// Collects the cars by id first, because each charge names its car only by id and needs the name,
// capacity and hidden flag for its row.
EVLadungen EVLadungen::ausJSON(std::string_view daten, const Kalender& kalender) {
    auto json = Json::lesen(daten);
    if (!json || !json->is_object() || json->empty()) return {};
    const nlohmann::json* meters = Json::feld(*json, "meters");
    if (!meters || !meters->is_object()) return {};

    // A list counts only as a whole: a single element that is not an object makes it unusable.
    // Empty objects pass here and are skipped later.
    auto objektListe = [](const nlohmann::json* liste) {
        if (!liste || !liste->is_array()) return false;
        return std::all_of(liste->begin(), liste->end(), [](const nlohmann::json& e) { return e.is_object(); });
    };

    struct Auto {
        std::string name;
        double kwh = 0;
        bool versteckt = false;
    };
    std::map<std::string, Auto> autos;
    const nlohmann::json* cars = Json::feld(*meters, "cars");
    if (objektListe(cars)) {
        for (const nlohmann::json& car : *cars) {
            if (car.empty()) continue;
            const nlohmann::json* id = Json::feld(car, "id");
            auto idText = id ? Json::text(*id) : std::nullopt;
            if (!idText) continue;
            Auto a;
            if (const auto* n = Json::feld(car, "name")) a.name = Json::text(*n).value_or("");
            if (const auto* k = Json::feld(car, "kwh")) a.kwh = Json::zahl(*k).value_or(0.0);
            if (const auto* h = Json::feld(car, "hidden")) a.versteckt = Json::wahrheitswert(*h).value_or(false);
            // A later car with the same id replaces the earlier one completely.
            autos[*idText] = std::move(a);
        }
    }

    Tabelle tabelle;
    tabelle.kopf = {"Car ID", "Car", "Capacity kWh", "Date", "Time", "Percent", "Hidden"};
    tabelle.trenner = ';';
    tabelle.bom = false;
    tabelle.zeilenende = "\n";
    tabelle.kopfZeile = 0;
    const nlohmann::json* charges = Json::feld(*meters, "charges");
    if (objektListe(charges)) {
        for (const nlohmann::json& charge : *charges) {
            if (charge.empty()) continue;
            const auto* car = Json::feld(charge, "car");
            const auto* at = Json::feld(charge, "at");
            const auto* percent = Json::feld(charge, "percent");
            auto carText = car ? Json::text(*car) : std::nullopt;
            auto atText = at ? Json::text(*at) : std::nullopt;
            auto prozent = percent ? Json::zahl(*percent) : std::nullopt;
            if (!carText || !atText || !prozent) continue;
            auto autoIt = autos.find(*carText);
            // A charge whose car is not in the list is dropped, since there is no capacity to give
            // it.
            if (autoIt == autos.end()) continue;
            // Checked as a double first: 1e300 has no integer part that fits.
            double ganz = std::trunc(*prozent);
            // Only the conversion to an integer is guarded here; the range 1 to 100 is checked by
            // zeilenLesen. A value of 59.9 becomes 59.
            if (ganz < -1e15 || ganz > 1e15) continue;
            // "2025-03-14T18:30" splits into the date and time cells; a text without exactly one
            // "T" is dropped.
            auto teile = Unicode::teilen(*atText, 'T');
            if (teile.size() != 2) continue;
            const Auto& a = autoIt->second;
            // The cells must follow the order of the header above, because zeilenLesen finds them
            // by column index.
            tabelle.zeilen.push_back({*carText, a.name, Zahltext::kurz(a.kwh), std::string(teile[0]),
                                      std::string(teile[1]), std::to_string(static_cast<std::int64_t>(ganz)),
                                      a.versteckt ? "1" : "0"});
        }
    }
    return zeilenLesen(&tabelle, kalender);
}
