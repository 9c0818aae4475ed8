#pragma once
// Recurrence rules of a task and the completion of a repeating task.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/basis/Tag.h"

struct Aufgabe;

// One of nine rules; yearly repetition is the task's own flag and never kept as a rule.
struct Wiederholung {
    enum Fall : std::uint8_t { taeglich, woechentlich, monatlich, jaehrlich, monat1, monat2, monat3, monat4, monatLetzter };

    Fall fall = taeglich;

    constexpr Wiederholung() = default;
    constexpr Wiederholung(Fall f) : fall(f) {}  // NOLINT: a rule is its case

    // Exact, case-sensitive name ("monatLetzter").
    static std::optional<Wiederholung> init(std::string_view name);
    static const std::array<Wiederholung, 9>& allCases();

    // The name kept in both task files.
    std::string_view name() const;
    // "Monatlich, 2. Wochentag"
    std::string bezeichnung() const;
    // "Jeden 3. Freitag im Monat" for the weekday rules when the date is known, else the label.
    std::string beschreibung(const std::optional<Tag>& datum) const;

    // Target day of month: the remembered day when the date had to fall short of it.
    static std::int64_t sollTag(const Tag& datum, std::optional<std::int64_t> rhythmusTag);
    // First date of the rule on or after `ab`; `datum` itself when it is not before `ab`.
    std::optional<Tag> naechstesDatum(const Tag& datum, const Tag& ab, std::optional<std::int64_t> rhythmusTag) const;

    // The task moved to its next occurrence after max(datum, heute); nothing without date or rule.
    static std::optional<Aufgabe> naechsteFaelligkeit(const Aufgabe& aufgabe, const Tag& heute);
    // The done record of the task's current occurrence ("<id>@<date>").
    static Aufgabe erledigteKopie(const Aufgabe& aufgabe, const Tag& heute);

    bool operator==(const Wiederholung&) const = default;
};

// The recurrence of one task as kept in the side file.
struct Wiederholungseintrag {
    Wiederholung rhythmus{};
    std::optional<std::int64_t> tag{};
    bool operator==(const Wiederholungseintrag&) const = default;
};

// Recurrence entries of the side file by task id.
using Wiederholungseintraege = std::unordered_map<std::string, Wiederholungseintrag>;
