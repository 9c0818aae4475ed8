#pragma once
// Word rules that propose a kind for a recurring debit, table "FixeAusgabenWoerter",
// with the built-in words.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Tabelle.h"

struct WortRegel {
    std::string wort;
    std::string art;
    bool steuerlich = false;

    // The built-in rules, one per word, in table order.
    static const std::vector<WortRegel>& standard();
    // Kind and tax flag of the first rule whose word occurs in " name " (ignoring
    // case); "Nicht zugeordnet" when none does. Nothing means the built-in rules.
    static std::pair<std::string, bool> artFuer(std::string_view name,
                                                const std::optional<std::vector<WortRegel>>& regeln);
    static std::pair<std::string, bool> artFuer(std::string_view name, const std::vector<WortRegel>& regeln);

    // Rules in row order; no table gives the built-in rules.
    static std::vector<WortRegel> ausTabelle(const std::optional<Tabelle>& tabelle);
    // A new table "Wort;Art;Steuerlich" holding the rules.
    static Tabelle tabelle(const std::vector<WortRegel>& regeln);

    bool operator==(const WortRegel&) const = default;
};
