#pragma once
// One-way copy of dated tasks into a calendar: the event each task wants, the mark
// that ties an event to its task, and the plan of what to create, change and delete.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Tag.h"

namespace Kalenderabgleich {

inline constexpr std::int64_t standardDauer = 60;
inline constexpr std::int64_t alarmMitUhrzeit = 15;
inline constexpr std::int64_t alarmGanztags = 4320;

struct Termin {
    std::string id{};
    std::string titel{};
    Tag von{};
    Tag bis{};
    std::optional<std::string> uhrzeit{};
    std::int64_t dauerMinuten = standardDauer;
    bool jaehrlich = false;
    std::string notiz{};
    std::optional<std::int64_t> alarmMinuten{};

    bool ganztags() const { return !uhrzeit.has_value(); }
    // 64-bit FNV-1a over the fields, lower-case hex.
    std::string stand() const;
    // The notes with the mark lines at their end.
    std::string notizText() const;

    bool operator==(const Termin&) const = default;
};

struct Vorhanden {
    std::string ref{};
    std::string id{};
    std::optional<std::string> stand{};
    std::string titel{};
    Tag von{};
    std::optional<std::string> uhrzeit{};  // "HH:MM"; nothing for an all-day event

    bool operator==(const Vorhanden&) const = default;
};

struct Aktion {
    enum class Fall { anlegen, aendern, loeschen };
    Fall fall = Fall::anlegen;
    std::string ref{};               // aendern, loeschen
    std::optional<Termin> termin{};  // anlegen, aendern

    static Aktion anlegen(Termin t) { return {Fall::anlegen, {}, std::move(t)}; }
    static Aktion aendern(std::string ref, Termin t) { return {Fall::aendern, std::move(ref), std::move(t)}; }
    static Aktion loeschen(std::string ref) { return {Fall::loeschen, std::move(ref), std::nullopt}; }

    bool operator==(const Aktion&) const = default;
};

struct Marke {
    std::string id;
    std::optional<std::string> stand;
    bool operator==(const Marke&) const = default;
};

// Hour and minute of a time text: the pieces between ":" that are whole numbers
// (sign allowed); hour 9 and minute 0 where a piece is missing.
struct Uhrzeit {
    std::int64_t stunde = 9;
    std::int64_t minute = 0;
    std::int64_t minuten() const { return stunde * 60 + minute; }
};
Uhrzeit uhrzeitZerlegen(std::string_view text);

// The event a task wants; nothing for an undated task, or a done one unless kept.
std::optional<Termin> termin(const Aufgabe& aufgabe, bool erledigteBehalten);
// The task id and fingerprint from an event's notes.
std::optional<Marke> markeLesen(const std::optional<std::string>& notiz);
std::vector<Aktion> plan(const std::vector<Aufgabe>& aufgaben, const std::vector<Vorhanden>& vorhanden,
                         bool erledigteBehalten);

}  // namespace Kalenderabgleich
