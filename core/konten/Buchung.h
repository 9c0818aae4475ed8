#pragma once
// One row of an account table read as a booking.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

// The cells of a booking, read-only. A booking read from an account table points at the table's
// row instead of holding a copy, so that a large account keeps each cell once in memory.
class Zellen {
public:
    using value_type = std::string;
    using size_type = std::size_t;
    using const_iterator = Zeile::const_iterator;
    using iterator = const_iterator;

    Zellen() = default;
    Zellen(Zeile zeile) : zeile_(std::make_shared<const Zeile>(std::move(zeile))) {}
    // A row that lives as long as its owner does (an aliasing pointer into a shared table).
    explicit Zellen(std::shared_ptr<const Zeile> zeile) : zeile_(std::move(zeile)) {}

    const Zeile& zeile() const { return zeile_ ? *zeile_ : leer(); }
    operator const Zeile&() const { return zeile(); }

    std::size_t size() const { return zeile().size(); }
    bool empty() const { return zeile().empty(); }
    Zelltext operator[](std::size_t i) const { return zeile()[i]; }
    Zelltext at(std::size_t i) const { return zeile().at(i); }
    Zelltext front() const { return zeile().front(); }
    Zelltext back() const { return zeile().back(); }
    const_iterator begin() const { return zeile().begin(); }
    const_iterator end() const { return zeile().end(); }

    friend bool operator==(const Zellen& a, const Zellen& b) { return a.zeile_ == b.zeile_ || a.zeile() == b.zeile(); }
    friend bool operator==(const Zellen& a, const Zeile& b) { return a.zeile() == b; }

private:
    static const Zeile& leer() {
        static const Zeile wert;
        return wert;
    }
    std::shared_ptr<const Zeile> zeile_;
};

struct Buchung {
    std::int64_t id = 0;                 // row index among the table's data rows
    Zellen zellen;                       // the row's cells as stored
    std::optional<Tag> datum;            // cell 1
    std::optional<Tag> wertstellung;     // cell 2
    Dezimal betrag;                      // cell 5, 0 when missing or unreadable

    static Buchung ausZeile(std::int64_t index, Zeile zellen);
    static Buchung ausZeile(std::int64_t index, Zellen zellen);

    // The stored cell, or the empty text when the row is shorter.
    Zelltext zelle(std::size_t position) const;
    Zelltext konto() const { return zelle(0); }
    Zelltext art() const { return zelle(3); }
    Zelltext beschreibung() const { return zelle(4); }
    Zelltext waehrung() const { return zelle(6); }
    Zelltext gegenpartei() const { return zelle(7); }
    Zelltext referenz() const { return zelle(8); }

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
