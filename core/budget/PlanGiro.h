#pragma once
// Budget plan amounts that follow the latest matching booking on the giro accounts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/konten/Konto.h"

namespace PlanGiro {

// Lower-cased, every white-space character removed.
std::string normalisiert(std::string_view text);
// Cents (without sign) and date of the latest bookings on open giro accounts up to the day
// whose text contains the search word; several of that day are summed, cash withdrawals skipped.
std::optional<std::pair<std::int64_t, Tag>> letzteBuchung(std::string_view stichwort, bool einnahme,
                                                         const std::vector<Konto>& konten, const Tag& tag);
// A cash withdrawal: the rates of a bank's loan and its ATM share the bank's name, so a withdrawal
// never sets an amount. Known by a compound cash word in Art, Beschreibung, Gegenpartei or
// Referenz ("Bargeldauszahlung", "Geldautomat", "GA//"), an ATM's number "GA NR1234" at a cell's
// start or after a label, the Art "Bargeld" as a whole, or "ATM" as the last word of Beschreibung
// or Gegenpartei. The words elsewhere name firms ("GA Versicherung AG", "ATM Autoteile").
bool istBargeld(const Buchung& buchung);

// An automatic amount that changed, with the bookings of the day it follows.
struct Aenderung {
    std::string id;
    std::string name;
    std::int64_t vorher = 0;   // cents
    std::int64_t nachher = 0;  // cents
    Tag datum;
    std::vector<std::string> texte;  // "Beschreibung" of each booking, else its "Gegenpartei"

    // Up or down by more than half of the old amount: not written by itself; the plan shows it
    // with its booking and the user takes it.
    bool auffaellig() const;
    bool operator==(const Aenderung&) const = default;
};

// Writes the new amounts into the plan table, jumps left out; all changes in table order.
std::vector<Aenderung> aenderungen(Tabelle& tabelle, const std::map<std::string, std::string>& stichwoerter,
                                   const std::vector<Konto>& konten, const Tag& tag);
// Writes the new amounts into the plan table, jumps left out; the names of the written entries.
std::vector<std::string> betraegeAktualisieren(Tabelle& tabelle, const std::map<std::string, std::string>& stichwoerter,
                                               const std::vector<Konto>& konten, const Tag& tag);
// The user takes a jump: its new amount into the entry, while that still holds the old one.
bool uebernehmen(Tabelle& tabelle, const Aenderung& aenderung);

}  // namespace PlanGiro
