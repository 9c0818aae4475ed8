#pragma once
// One meter of the household's meter table "Nebenkosten": one value column.
#include <cstdint>
#include <string>
#include <string_view>

struct Messpunkt {
    // Index of the meter's column in the table's header; the meter's identity.
    std::int64_t spalte = 0;
    std::string name{};
    // Empty when the column title gives none.
    std::string einheit{};
    // Decimal places for showing the values, 0 to 3.
    std::int64_t stellen = 0;

    bool operator==(const Messpunkt&) const = default;

    struct Kopf {
        std::string name;
        std::string einheit;
        bool operator==(const Kopf&) const = default;
    };
    // "Strom (kWh)" gives Strom and kWh; a parenthesis of more than four characters
    // ("Heizung (Einheiten)") belongs to the name.
    static Kopf kopfLesen(std::string_view titel);

    // Whether the meter counts production (solar panels) rather than consumption.
    bool istErzeuger() const;
    // The default symbol of the meter's kind, from its name.
    std::string emoji() const;
};
