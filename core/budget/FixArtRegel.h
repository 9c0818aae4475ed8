#pragma once
// The user's kind rules for recurring debits, table "FixeAusgabenArten".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/budget/WortRegel.h"

struct FixeAusgaben;

struct FixArtRegel {
    std::string stichwort;
    std::string art;
    bool steuerlich = false;
    bool ignorieren = false;  // matched items are set aside

    // The rule with the longest keyword contained in the name (ignoring case); the
    // earliest of equally long ones.
    static std::optional<FixArtRegel> passendeRegel(std::string_view name, const std::vector<FixArtRegel>& regeln);

    // Rules in row order; no table gives none.
    static std::vector<FixArtRegel> ausTabelle(const std::optional<Tabelle>& tabelle);
    // The table with the column "Ignorieren"; a new one when there is none.
    static Tabelle tabelleVorbereiten(const std::optional<Tabelle>& tabelle);
    // The table with the keyword's rule set, in its row or a new one.
    static Tabelle inTabelleSetzen(std::string_view stichwort, const std::optional<Tabelle>& tabelle,
                                   std::string_view art, bool steuerlich, bool ignorieren);
    // Rows "Stichwort;Art;Steuerlich;Ignorieren" for the recognised items no rule covers.
    static std::vector<Zeile> neueZeilen(const std::vector<FixArtRegel>& regeln,
                                         const std::optional<std::vector<WortRegel>>& woerter,
                                         const FixeAusgaben& ausgaben);

    bool operator==(const FixArtRegel&) const = default;
};
