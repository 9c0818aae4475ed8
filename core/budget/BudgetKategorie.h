#pragma once
// The groups and categories of the household budget.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct BudgetGruppe {
    enum Fall : std::uint8_t { needs, wants, savings };
    Fall fall = needs;

    constexpr BudgetGruppe() = default;
    constexpr BudgetGruppe(Fall f) : fall(f) {}  // NOLINT: a group is its case

    // Exact raw value ("needs"); nothing for any other text.
    static std::optional<BudgetGruppe> init(std::string_view rawValue);
    static const std::array<BudgetGruppe, 3>& allCases();
    std::string_view rawValue() const;
    // "Notwendig", "Wünsche", "Sparen"
    std::string_view titel() const;

    bool operator==(const BudgetGruppe&) const = default;
};

struct BudgetKategorie {
    enum Fall : std::uint8_t {
        wohnen, nebenkosten, kredite, versicherungen, steuern, abgaben, transport, wartung, gesundheit,
        kinder, tiere, sport, sonstiges, sparen, unterhaltung, ausgehen, reisen, kleidung
    };
    static constexpr std::size_t anzahl = 18;
    Fall fall = sonstiges;

    constexpr BudgetKategorie() = default;
    constexpr BudgetKategorie(Fall f) : fall(f) {}  // NOLINT: a category is its case

    // Exact title ("Wohnen"); nothing for any other text.
    static std::optional<BudgetKategorie> init(std::string_view rawValue);
    static const std::array<BudgetKategorie, anzahl>& allCases();
    // The raw value is the title.
    std::string_view rawValue() const { return titel(); }
    std::string_view titel() const;
    std::string_view symbol() const;
    BudgetGruppe gruppe() const;

    // The seventeen keyword lists in their fixed order (none for "Sonstiges").
    static const std::vector<std::pair<BudgetKategorie, std::vector<std::string_view>>>& stichwoerter();
    // The category of the first keyword in " name " (lower-cased), else in " art ",
    // else "Sonstiges".
    static BudgetKategorie raten(std::string_view name, std::string_view art);

    bool operator==(const BudgetKategorie&) const = default;
};
