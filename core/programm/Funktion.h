#pragma once
// The program's areas: each is a sidebar entry and a page of the detail pane.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class Funktion {
public:
    // Declaration order is the order of allCases().
    enum Fall : std::uint8_t {
        ausgaben,
        nebenkosten,
        gewohnheiten,
        journal,
        aufgaben,
        karten,
        passwoerter,
        kalender,
        urlaub,
        einnahmen,
        budget,
        nebenkostenAuswertung,
        fixeAusgaben,
        ausgabenPlan,
        vermoegen,
        essensVorschlaege,
        ausgabenVorschlaege,
        projekte,
        einnahmenArten,
        fixeAusgabenZuordnen,
        fixeAusgabenArten,
        fixeAusgabenWoerter,
        budgetPosten,
        einstellungenBereich,
        kontenUebersicht,
    };
    static constexpr std::size_t anzahl = 25;

    constexpr Funktion(Fall f) : fall_(f) {}  // NOLINT: implicit, so that Funktion::aufgaben is a Funktion
    constexpr operator Fall() const { return fall_; }

    // Exact, case-sensitive match of the key; nothing for any other text.
    static std::optional<Funktion> init(std::string_view rawValue);
    static const std::array<Funktion, anzahl>& allCases();

    // The key: the case name.
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    std::string_view titel() const;
    // Symbol name of the symbol set the icon mapping translates.
    std::string_view symbol() const;
    // The shared folder's table the area shows, if any.
    std::optional<std::string_view> tabelle() const;

private:
    Fall fall_;
};

template <>
struct std::hash<Funktion> {
    std::size_t operator()(Funktion f) const noexcept { return std::hash<std::string_view>()(f.rawValue()); }
};
