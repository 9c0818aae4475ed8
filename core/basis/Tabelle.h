#pragma once
// A CSV file in memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Zeile.h"


struct Tabelle {
    Zeile kopf;
    std::vector<Zeile> zeilen;
    char trenner = ';';
    bool bom = true;
    std::string zeilenende = "\r\n";
    std::int64_t kopfZeile = 0;

    // Same as CSV::lesen.
    static Tabelle ausDaten(std::string_view bytes);

    // First header cell that, trimmed of white space and lower-cased, equals the name lower-cased.
    std::optional<std::size_t> spaltenIndex(std::string_view name) const;
    std::optional<std::size_t> spalteSuchen(std::string_view name) const { return spaltenIndex(name); }
    // The trimmed cell, or the empty text.
    static std::string zelle(const Zeile& zeile, std::optional<std::size_t> index);
    // Sets the cell of the named column (exact lower-cased match, untrimmed).
    static void zelleSetzen(std::string_view name, std::string_view wert, const Zeile& kopf, Zeile& zeile);
    // Removes the first row whose "Id" cell equals the id.
    bool zeileEntfernen(std::string_view id);

    bool operator==(const Tabelle&) const = default;
};
