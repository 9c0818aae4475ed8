#pragma once
// The search over the bookings of one or all accounts, by text or by amount.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/konten/Buchung.h"
#include "core/basis/Dezimal.h"
#include "core/konten/Konto.h"

struct Treffer {
    std::string konto;      // file name of the account
    std::string kontoName;  // its display name
    Buchung buchung;
    Dezimal anzeigeBetrag;  // amount with the account's sign rule

    // "<file name>#<booking id>", unique within one search.
    std::string id() const;

    bool operator==(const Treffer&) const = default;
};

template <>
struct std::hash<Treffer> {
    std::size_t operator()(const Treffer& t) const noexcept;
};

namespace Suche {

// A query prepared once for many bookings.
class Anfrage {
public:
    explicit Anfrage(std::string_view text);
    bool passt(const Buchung& buchung) const;
    // A blank query: every booking matches.
    bool leer() const { return leer_; }

    // For bookings searched again and again: their searched cells folded once (gefalteteZellen),
    // then matched without folding; passtGefaltet(gefalteteZellen(b), b) == passt(b).
    static std::string gefalteteZellen(const Buchung& buchung);
    static void gefalteteZellenAnhaengen(const Buchung& buchung, std::string& aus);
    bool passtGefaltet(std::string_view gefalteteZellen, const Buchung& buchung) const;
    // Every booking this query matches is also matched by `frueher`, so its hits can be searched
    // instead of all bookings (a query typed on: "Mie" to "Miet"; never for amount queries).
    bool engerAls(const Anfrage& frueher) const;

private:
    bool leer_ = false;
    std::string gefaltet_;  // case and accent folded query
    bool gefaltetAscii_ = true;
    std::optional<Dezimal> betrag_;  // absolute amount when the query has the form of one
};

// Hits of every account in the given order, newest booking day first, undated last.
std::vector<Treffer> suchen(const std::vector<Konto>& konten, std::string_view anfrage);

}  // namespace Suche
