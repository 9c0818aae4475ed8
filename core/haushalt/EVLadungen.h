#pragma once
// The household's electric cars and their charges, from the charging table
// "EVLadungen" or from the charging part of the phone application's "Tiloma.json".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/haushalt/Kalender.h"

struct EVAuto {
    // The key the charges name, compared exactly.
    std::string id{};
    std::string name{};
    // Usable capacity in kWh, 0 when not given.
    double kwh = 0;
    // Hidden in the lists only; every calculation still counts the car.
    bool ausgeblendet = false;

    bool operator==(const EVAuto&) const = default;
};

struct EVLadung {
    // The id of the charged car ("auto" is taken by the language).
    std::string autoId{};
    Zeitpunkt zeit{};
    // Points of battery charge added, 1 to 100.
    std::int64_t prozent = 0;
    // "ioniq|2025-03-14t18:30|60"
    std::string schluessel{};

    // kWh: the percent of the first listed car with this id; 0 for an unknown car.
    double energie(const std::vector<EVAuto>& autos) const;

    bool operator==(const EVLadung&) const = default;
};

struct EVLadungen {
    // Every car with at least one valid charge, in the order of its first valid row.
    std::vector<EVAuto> autos{};
    // Ascending by time; equal times keep the order of the rows.
    std::vector<EVLadung> ladungen{};

    // The charging table; no table or one without "car id", "date" and "percent"
    // gives the empty log.
    static EVLadungen ausTabelle(const std::optional<Tabelle>& tabelle, const Kalender& kalender);
    // The charging part of "Tiloma.json", read through the same row rules.
    static EVLadungen ausJSON(std::string_view daten, const Kalender& kalender);
    static EVLadungen zeilenLesen(const Tabelle* tabelle, const Kalender& kalender);
    // The cell trimmed, or "" for no index or a short row.
    static std::string zelle(std::optional<std::size_t> index, const Zeile& zeile);

    // No charges; the cars are not looked at.
    bool istLeer() const { return ladungen.empty(); }

    bool operator==(const EVLadungen&) const = default;
};
