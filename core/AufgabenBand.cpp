/*
 * Keeps the key, title and symbol of the task bands in one constant table and answers lookups from
 * it, in both directions between key and band. The numeric value of a band is its row in that
 * table.
 */
#include "core/AufgabenBand.h"

#include <utility>

namespace {

struct Angaben {
    std::string_view schluessel;
    std::string_view titel;
    std::string_view symbol;
};

// The rows must stand in the order of the Fall values, because angaben and init convert between
// row number and case by a plain cast.
constexpr std::array<Angaben, AufgabenBand::anzahl> tabelle_{{
    {"heute", "Heute", "sun.max"},
    {"woche", "Diese Woche", "calendar"},
    {"tage30", "Nächste 30 Tage", "calendar.badge.clock"},
    {"wichtig", "Wichtig", "exclamationmark.circle"},
    {"projekte", "Projekte", "folder"},
    {"andere", "Ohne Kategorie", "tray"},
}};

const Angaben& angaben(AufgabenBand b) {
    return tabelle_[static_cast<std::size_t>(static_cast<AufgabenBand::Fall>(b))];
}

}  // namespace

// Compares the exact key: "heute" is found, while the title "Heute" gives nullopt.
std::optional<AufgabenBand> AufgabenBand::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < anzahl; ++i)
        if (tabelle_[i].schluessel == rawValue) return AufgabenBand(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<AufgabenBand, AufgabenBand::anzahl>& AufgabenBand::allCases() {
    // Expands the indices 0 to anzahl - 1 into bands at compile time, so the list follows the
    // table order.
    static constexpr auto alle = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<AufgabenBand, anzahl>{{AufgabenBand(static_cast<Fall>(I))...}};
    }(std::make_index_sequence<anzahl>());
    return alle;
}

const std::array<AufgabenBand, 4>& AufgabenBand::terminBaender() {
    static constexpr std::array<AufgabenBand, 4> baender{{heute, woche, tage30, wichtig}};
    return baender;
}

std::string_view AufgabenBand::rawValue() const { return angaben(*this).schluessel; }
std::string_view AufgabenBand::titel() const { return angaben(*this).titel; }
std::string_view AufgabenBand::symbol() const { return angaben(*this).symbol; }
