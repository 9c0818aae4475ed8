#pragma once
// The fixed bands into which the task views group open tasks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

struct Aufgabe;
struct Tag;

class AufgabenBand {
public:
    // Declaration order is the order of allCases().
    enum Fall : std::uint8_t { heute, woche, tage30, wichtig, projekte, andere };
    static constexpr std::size_t anzahl = 6;

    constexpr AufgabenBand(Fall f) : fall_(f) {}  // NOLINT: implicit, so that AufgabenBand::heute is a band
    constexpr operator Fall() const { return fall_; }

    // Exact, case-sensitive match of the key; nothing for any other text.
    static std::optional<AufgabenBand> init(std::string_view rawValue);
    static const std::array<AufgabenBand, anzahl>& allCases();
    // The bands the sidebar shows as its first group.
    static const std::array<AufgabenBand, 4>& terminBaender();

    // The open tasks of the band, sorted by AufgabenSortierung.
    static std::vector<Aufgabe> aufgaben(const std::vector<Aufgabe>& liste, const Tag& heute, AufgabenBand band);
    // The same as positions in the list, for views that keep the list and need no copies.
    static std::vector<std::size_t> positionen(const std::vector<Aufgabe>& liste, const Tag& heute, AufgabenBand band);
    // How many tasks the band holds, without sorting them (the sidebar's badges).
    static std::size_t zaehlen(const std::vector<Aufgabe>& liste, const Tag& heute, AufgabenBand band);
    // Whether an open task belongs to the band; done tasks belong to none.
    bool enthaelt(const Aufgabe& aufgabe, const Tag& heute) const;

    // The key: the case name.
    std::string_view rawValue() const;
    std::string_view titel() const;
    std::string_view symbol() const;

private:
    Fall fall_;
};

template <>
struct std::hash<AufgabenBand> {
    std::size_t operator()(AufgabenBand b) const noexcept { return std::hash<std::string_view>()(b.rawValue()); }
};
