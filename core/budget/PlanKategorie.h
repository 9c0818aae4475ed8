#pragma once
// The category of a budget plan entry, shared with the phone application.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct PlanKategorie {
    enum Fall : std::uint8_t {
        housing, loans, savings, insurance, pensions, transport, utilities, communication, subscriptions, kids,
        donations, fun, household, clothing, care
    };
    static constexpr std::size_t anzahl = 15;
    Fall fall = utilities;

    constexpr PlanKategorie() = default;
    constexpr PlanKategorie(Fall f) : fall(f) {}  // NOLINT: a category is its case

    static std::optional<PlanKategorie> init(std::string_view rawValue);
    static const std::array<PlanKategorie, anzahl>& allCases();
    static const std::vector<PlanKategorie>& festeKategorien();
    static const std::vector<PlanKategorie>& variableKategorien();
    // A phone category id or raw value, trimmed and ignoring case; "utilities" for anything unknown.
    static PlanKategorie ausTelefonKategorie(std::string_view text);

    std::string_view rawValue() const;
    std::string_view titel() const;
    bool istVariabel() const { return fall >= fun; }

    bool operator==(const PlanKategorie&) const = default;
};
