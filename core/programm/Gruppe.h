#pragma once
// The movable groups of the sidebar, in their default order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class Gruppe {
public:
    // Declaration order is the order of allCases().
    enum Fall : std::uint8_t { tiloma, listen, auswertungen, einstellungen };
    static constexpr std::size_t anzahl = 4;

    constexpr Gruppe(Fall f) : fall_(f) {}  // NOLINT: implicit, so that Gruppe::listen is a Gruppe
    constexpr operator Fall() const { return fall_; }

    // Exact, case-sensitive match of the whole text; nothing for any other text.
    static std::optional<Gruppe> init(std::string_view rawValue);
    static const std::array<Gruppe, anzahl>& allCases();

    // The key: the case name.
    std::string_view rawValue() const;
    std::string_view titel() const;

private:
    Fall fall_;
};

template <>
struct std::hash<Gruppe> {
    std::size_t operator()(Gruppe g) const noexcept { return std::hash<std::string_view>()(g.rawValue()); }
};
