#pragma once
// Debits that recur every month, quarter or year in the account files.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/budget/FixArtRegel.h"
#include "core/budget/Rhythmus.h"
#include "core/budget/WortRegel.h"
#include "core/konten/Konto.h"

// One recognised recurring debit, identified by its payee name.
struct FixPosten {
    std::string name;
    Rhythmus rhythmus;
    Dezimal betrag;  // typical amount, positive
    std::string konto;  // display name of the paying account
    std::int64_t letzterMonat = 0;  // month index of the latest recent debit
    std::string art;
    bool steuerlich = false;

    bool operator==(const FixPosten&) const = default;
};

struct FixeAusgaben {
    static constexpr std::string_view nichtZugeordnet = "Nicht zugeordnet";

    std::vector<FixPosten> posten;
    std::vector<FixPosten> abgelehnte;  // matched by an ignoring kind rule
    // Year → item name → sum of all the item's debits in that year.
    std::map<std::int64_t, std::map<std::string, Dezimal>> jahre;

    // Never fails. Word rules: nothing means the built-in ones.
    static FixeAusgaben erkennen(const std::vector<Konto>& konten, const std::vector<FixArtRegel>& artRegeln,
                                 const std::optional<std::vector<WortRegel>>& wortRegeln, std::int64_t jahr,
                                 std::int64_t monat);

    bool operator==(const FixeAusgaben&) const = default;
};
