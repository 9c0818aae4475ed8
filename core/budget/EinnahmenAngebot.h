#pragma once
// A kind of the bookings whose months fit an income that the phone keeps under a kind of its own
// ("Nordwind" beside the phone's "Gehalt"). The program cannot tell whether both are the same
// money: the start holds the kind back, the income view asks, and only the answer is written.
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/budget/EinnahmenArtRegel.h"

struct EinnahmenAngebot {
    std::string stichwort;            // the kind of the bookings, the keyword of the answer's rule row
    std::vector<std::string> mit;     // further kinds of the bookings that this keyword takes
    std::vector<std::string> arten;   // the kept kinds whose months it fits, the closest first

    // Answered: a rule of the user's decides on the keyword (either answer, or a rule of their own).
    bool beantwortet(const std::vector<EinnahmenArtRegel>& regeln) const;
    // The rule row of an answer: "Ja" with a kept kind counts the keyword as that kind; "Nein"
    // (an empty kind) keeps every kind it takes as it is.
    EinnahmenArtRegel antwort(const std::string& art) const { return {stichwort, art, false}; }
    // The rule table "EinnahmenArten" with the answer's row appended in the table's column order
    // (a missing table as the start creates it); nothing when the table could not say it, as when
    // it has no column "Art" for a kind.
    std::optional<Tabelle> mitAntwort(const std::optional<Tabelle>& arten, const std::string& art) const;

    bool operator==(const EinnahmenAngebot&) const = default;
};
