#pragma once
// One row of an account table read as a booking.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

struct Buchung {
    std::int64_t id = 0;                 // row index among the table's data rows
    Zeile zellen;                        // the row's cells as stored
    std::optional<Tag> datum;            // cell 1
    std::optional<Tag> wertstellung;     // cell 2
    Dezimal betrag;                      // cell 5, 0 when missing or unreadable

    static Buchung ausZeile(std::int64_t index, Zeile zellen);

    // The stored cell, or the empty text when the row is shorter.
    const std::string& zelle(std::size_t position) const;
    const std::string& konto() const { return zelle(0); }
    const std::string& art() const { return zelle(3); }
    const std::string& beschreibung() const { return zelle(4); }
    const std::string& waehrung() const { return zelle(6); }
    const std::string& gegenpartei() const { return zelle(7); }
    const std::string& referenz() const { return zelle(8); }

    // Does the booking match a search query (text or amount); see Suche.
    bool passt(std::string_view anfrage) const;

    // A date cell: the account-file form first, then the lenient forms.
    static std::optional<Tag> datumLesen(std::string_view zelle);
    // An amount cell as Werte::betragOderNull reads it, 0 when unreadable; quick for the
    // form this program writes ("-1.234,56 €").
    static Dezimal betragLesen(std::string_view zelle);

    bool operator==(const Buchung&) const = default;
};

template <>
struct std::hash<Buchung> {
    std::size_t operator()(const Buchung& b) const noexcept;
};
