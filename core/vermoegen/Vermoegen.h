#pragma once
// The asset register's records: kinds, dated rows, positions and the whole register.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

class VermoegenArt {
public:
    // Declaration order is the sort order of positions.
    enum Fall : std::uint8_t {
        sparkonto,
        depot,
        lebensversicherung,
        rente,
        betriebsrente,
        gesetzlicheRente,
        gold,
        immobilie,
        darlehen,
        sonstiges,
    };
    static constexpr std::size_t anzahl = 10;

    constexpr VermoegenArt(Fall f) : fall_(f) {}  // NOLINT: implicit, so that VermoegenArt::gold is a kind
    constexpr operator Fall() const { return fall_; }

    // Exact match of the stored text (case and blanks count); nothing for any other text.
    static std::optional<VermoegenArt> init(std::string_view rawValue);
    static const std::array<VermoegenArt, anzahl>& allCases();

    // The text stored in the register, also the label.
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string_view symbol() const;
    // The only kind that stands for a debt.
    bool istDarlehen() const { return fall_ == darlehen; }

private:
    Fall fall_;
};

template <>
struct std::hash<VermoegenArt> {
    std::size_t operator()(VermoegenArt a) const noexcept { return std::hash<std::string_view>()(a.rawValue()); }
};

// The tax status of a payout, as stated in a row's "Kennzahlen".
class Steuerart {
public:
    enum Fall : std::uint8_t { frei, steuerpflichtig, unbekannt };

    constexpr Steuerart(Fall f) : fall_(f) {}  // NOLINT: implicit
    constexpr operator Fall() const { return fall_; }

    static std::optional<Steuerart> init(std::string_view rawValue);
    std::string_view rawValue() const;
    // The first "steuer=" pair that names "frei" or "steuerpflichtig" decides.
    static Steuerart ausText(std::string_view kennzahlen);

private:
    Fall fall_;
};

// One row of the register: the state of one position on one day.
struct VermoegenStand {
    std::string id;
    std::string position;
    VermoegenArt art = VermoegenArt::sonstiges;
    std::string anbieter;
    std::string vertrag;
    std::string inhaber;
    std::optional<Tag> datum;
    std::optional<Dezimal> wert;  // for a loan: the amount owed
    std::optional<Dezimal> abfindung;
    std::optional<Dezimal> monatsrente;
    std::optional<Tag> ende;
    std::optional<Dezimal> beitrag;
    std::string sicherheit;  // the position that serves as collateral
    std::string beleg;
    std::string kennzahlen;  // "name=value|name=value"
    std::string notiz;

    // Position, contract and owner, trimmed and lower-cased, joined with "|".
    std::string schluessel() const;
    std::string positionsSchluessel() const { return schluessel(); }
    // The name and value pairs of `kennzahlen`.
    std::vector<std::pair<std::string, std::string>> kennzahlenPaare() const;
    // Days from `datum` to the given day; nothing without `datum`.
    std::optional<std::int64_t> tageBis(Tag tag) const;

    bool operator==(const VermoegenStand&) const = default;
};

// One position with its rows, newest first.
struct VermoegenPosition {
    std::string schluessel;
    std::vector<VermoegenStand> staende;  // never empty

    const VermoegenStand& aktuell() const { return staende.front(); }
    const std::string& name() const { return aktuell().position; }
    VermoegenArt art() const { return aktuell().art; }

    // One position per group, in the groups' order, each with its rows sorted newest first
    // (rows without a date last, rows of one day in their order).
    static std::vector<VermoegenPosition> ausGruppen(
        const std::vector<std::pair<std::string, std::vector<VermoegenStand>>>& gruppen);

    bool operator==(const VermoegenPosition&) const = default;
};

struct Vermoegen {
    std::vector<VermoegenStand> staende;  // in file order

    using ArtSumme = std::pair<VermoegenArt, Dezimal>;
    using TagGruppe = std::tuple<Tag, Dezimal, std::vector<std::string>>;
    using Gruppen = std::vector<std::pair<std::string, std::vector<VermoegenStand>>>;

    // The cover of a position by its collateral: both optional values are set or neither.
    struct Deckung {
        Dezimal wert;                       // the position's current value, 0 without one
        std::optional<Dezimal> sicherheit;  // the collateral's current value
        std::optional<Dezimal> quote;       // wert ÷ sicherheit, not rounded

        bool operator==(const Deckung&) const = default;
    };

    // The queries consider the rows of one owner (exact match) or, without one, all rows.
    // Values beyond ±10^12 (damaged files) count as missing, so that no sum overflows.

    // Rows grouped by position key, by kind in declaration order, then by name in the
    // file manager's order.
    std::vector<VermoegenPosition> positionen(const std::optional<std::string>& inhaber = std::nullopt) const;
    // The distinct non-empty owners in code-point order.
    std::vector<std::string> inhaberListe() const;
    // Current values of the positions that are not loans, negative ones included.
    Dezimal summe(const std::optional<std::string>& inhaber = std::nullopt) const;
    Dezimal darlehenSumme(const std::optional<std::string>& inhaber = std::nullopt) const;
    Dezimal netto(const std::optional<std::string>& inhaber = std::nullopt) const;
    // Per kind but loans, the positive current values; largest sum first.
    std::vector<ArtSumme> summenNachArt(const std::optional<std::string>& inhaber = std::nullopt) const;
    // Net worth on every recorded day, oldest first; loans count negative.
    std::vector<std::pair<Tag, Dezimal>> verlauf(const std::optional<std::string>& inhaber = std::nullopt) const;
    // Net worth on a day over rows grouped by position key.
    static Dezimal stichtagSumme(Tag tag, const Gruppen& gruppen);
    // Monthly pensions summed per end day of their positions, earliest first.
    std::vector<TagGruppe> rentenNachEnde(const std::optional<std::string>& inhaber = std::nullopt) const;
    // The position's value against the first position of the whole register, not a loan,
    // whose lower-cased name is the position's collateral text.
    Deckung sicherheit(const VermoegenPosition& position) const;
    // The considered rows grouped by position key, groups and rows in file order.
    Gruppen gruppen(const std::optional<std::string>& inhaber = std::nullopt) const;

    static std::vector<ArtSumme> artenListe(const std::map<VermoegenArt, Dezimal>& summen);
    // Largest amount first; equal amounts keep their order.
    static void nachBetragAbsteigend(std::vector<ArtSumme>& liste);
    static std::vector<TagGruppe> datumsListe(
        const std::map<Tag, std::pair<Dezimal, std::vector<std::string>>>& gruppen);

    bool operator==(const Vermoegen&) const = default;
};
