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

    static std::vector<ArtSumme> artenListe(const std::map<VermoegenArt, Dezimal>& summen);
    // Largest amount first; equal amounts keep their order.
    static void nachBetragAbsteigend(std::vector<ArtSumme>& liste);
    static std::vector<TagGruppe> datumsListe(
        const std::map<Tag, std::pair<Dezimal, std::vector<std::string>>>& gruppen);

    bool operator==(const Vermoegen&) const = default;
};
