#pragma once
// Spending per category and calendar year from the phone application's table "Ausgaben".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"

struct AusgabenJahre {
    struct Zeile {
        std::string kategorie;  // "Ohne Kategorie" for bookings without one
        std::map<std::int64_t, Dezimal> summen;  // year → positive sum

        Dezimal betrag(std::int64_t jahr) const;
        // This year's sum minus the year before's.
        Dezimal differenz(std::int64_t jahr) const;
        // Nothing when the year before had no spending.
        std::optional<double> aenderungProzent(std::int64_t jahr) const;

        bool operator==(const Zeile&) const = default;
    };

    std::vector<std::int64_t> jahre;  // ascending
    std::vector<Zeile> zeilen;        // largest sum of the latest year first

    static AusgabenJahre ausTabelle(const std::optional<Tabelle>& tabelle);
    Dezimal jahresSumme(std::int64_t jahr) const;

    bool operator==(const AusgabenJahre&) const = default;
};
