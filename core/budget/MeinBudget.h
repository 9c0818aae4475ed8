#pragma once
// The phone application's own budget in "Tiloma.json", read only: categories,
// bookings and plan, month totals with carry-over and what is left of the month.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct MeinBudget {
    struct Kategorie {
        std::string emoji;
        std::string name;
        bool operator==(const Kategorie&) const = default;
    };

    struct Buchung {
        std::string id;
        std::string datum;      // "2026-03-05"; the first seven characters are the month key
        std::int64_t betrag = 0;  // cents; positive for an income
        std::string titel;
        std::int64_t kategorie = -1;

        std::string monat() const { return datum.substr(0, 7); }
        bool istEinnahme() const { return betrag > 0; }
        static std::optional<Buchung> ausJSON(const nlohmann::json& wert);
        bool operator==(const Buchung&) const = default;
    };

    struct PlanPosten {
        std::string id;
        std::string name;
        std::int64_t betrag = 0;  // cents per occurrence
        std::int64_t alle = 1;    // every this many months
        std::string kategorie;
        std::string start;
        std::string ende;

        // Cents per month, rounded half away from zero.
        std::int64_t proMonat() const;
        static PlanPosten ausJSON(const nlohmann::json& wert);
        bool operator==(const PlanPosten&) const = default;
    };

    struct Plan {
        std::vector<PlanPosten> einnahmen;
        std::vector<PlanPosten> ausgaben;

        bool istLeer() const { return einnahmen.empty() && ausgaben.empty(); }
        std::int64_t einnahmenProMonat() const;
        std::int64_t ausgabenProMonat() const;
        // The plan of a "budgetPlan" object; empty for anything else.
        static Plan ausJSON(const nlohmann::json* wert);
        static std::vector<PlanPosten> postenAusJSON(const nlohmann::json* liste);
        bool operator==(const Plan&) const = default;
    };

    struct Monat {
        std::int64_t uebertrag = 0;
        std::int64_t einnahmen = 0;
        std::int64_t ausgaben = 0;  // positive
        std::int64_t saldo() const;
        bool operator==(const Monat&) const = default;
    };

    struct Rest {
        std::int64_t resttage = 0;
        std::int64_t restwochen = 0;
        std::int64_t proWoche = 0;
        std::int64_t proTag = 0;
        bool operator==(const Rest&) const = default;
    };

    std::vector<Kategorie> ausgabenKategorien;
    std::vector<Kategorie> einnahmenKategorien;
    std::vector<Buchung> buchungen;
    Plan plan;

    // Nothing for bytes that are no JSON object or lack the object "budget".
    static std::optional<MeinBudget> ausJSON(std::string_view bytes);
    static MeinBudget budgetAusJSON(const nlohmann::json& budget);
    static std::vector<Kategorie> kategorienAusJSON(const nlohmann::json* liste);

    std::optional<std::string> ersterMonat() const;
    // "2026-01" moved by n months; a key without exactly two numbers comes back unchanged.
    static std::string monatVerschoben(std::string_view monat, std::int64_t n);
    Monat monatsSummen(std::string_view monat) const;
    std::vector<Buchung> buchungenImMonat(std::string_view monat) const;
    Rest restImMonat(std::int64_t jahr, std::int64_t monat, std::int64_t tag) const;
    // Spending (positive) of the days von … bis, compared as texts.
    std::int64_t ausgegebenZwischen(std::string_view von, std::string_view bis) const;

    bool operator==(const MeinBudget&) const = default;
};
