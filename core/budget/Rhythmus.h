#pragma once
// How often a recurring payment falls due.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

struct Rhythmus {
    enum Fall : std::uint8_t { monatlich, vierteljaehrlich, jaehrlich };
    Fall fall = monatlich;

    constexpr Rhythmus() = default;
    constexpr Rhythmus(Fall f) : fall(f) {}  // NOLINT: a rhythm is its case

    // Exact raw text ("Monatlich"); nothing for any other text.
    static std::optional<Rhythmus> init(std::string_view rawValue);
    static const std::array<Rhythmus, 3>& allCases();
    std::string_view rawValue() const;
    // Months per payment: 1, 3, 12.
    int monate() const;

    bool operator==(const Rhythmus&) const = default;
};

template <>
struct std::hash<Rhythmus> {
    std::size_t operator()(const Rhythmus& r) const noexcept { return r.fall; }
};
