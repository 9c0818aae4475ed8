/*
 * Maps the sidebar groups to their keys and titles through one small table indexed by the case
 * number, so its rows must keep the declaration order of Gruppe::Fall.
 */
#include "core/programm/Gruppe.h"

namespace {

// Key and title are separate: the group with the key "listen" is titled "Dokumente".
struct Zeile {
    std::string_view schluessel;
    std::string_view titel;
};

constexpr std::array<Zeile, Gruppe::anzahl> tabelle{{
    {"tiloma", "Applikationen"},
    {"listen", "Dokumente"},
    {"auswertungen", "Auswertungen"},
    {"einstellungen", "Einstellungen"},
}};

}  // namespace

std::optional<Gruppe> Gruppe::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < tabelle.size(); ++i)
        if (tabelle[i].schluessel == rawValue) return Gruppe(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<Gruppe, Gruppe::anzahl>& Gruppe::allCases() {
    // Written out by hand, so a new case must be added here, in the table and in anzahl.
    static constexpr std::array<Gruppe, anzahl> alle{tiloma, listen, auswertungen, einstellungen};
    return alle;
}

std::string_view Gruppe::rawValue() const { return tabelle[fall_].schluessel; }

std::string_view Gruppe::titel() const { return tabelle[fall_].titel; }
