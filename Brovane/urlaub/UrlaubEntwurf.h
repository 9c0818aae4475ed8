#pragma once
// The draft of one vacation that the year view hands to the vacation form, and the
// working-day count both use: built-in Baden-Württemberg holidays only, never the
// holidays loaded for the user's region.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/basis/Tag.h"
#include "core/haushalt/UrlaubDaten.h"

// A day is a holiday when it is among the built-in holidays of its own year.
bool istEingebauterFeiertag(const Tag& tag);
// Working days from the first to the last day, both included, with the built-in holidays.
std::int64_t urlaubArbeitstage(const Tag& von, const Tag& bis);

struct UrlaubEntwurf {
    using Zeitpunkt = std::chrono::system_clock::time_point;

    // The stored vacation being edited; none for a new one.
    std::optional<UrlaubEintrag> original;
    // First and last day, as noon of the day.
    Zeitpunkt von{};
    Zeitpunkt bis{};
    std::int64_t tage = 0;
    // The days were set by hand and differ from the computed working days.
    bool tageVonHand = false;
    std::int64_t jahr = 0;
    std::string name;

    // A new vacation from S to E, counted on the year of S.
    static UrlaubEntwurf neu(const Tag& s, const Tag& e);
    // A stored vacation.
    static UrlaubEntwurf aus(const UrlaubEintrag& e);

    Tag vonTag() const { return Tag::aus(von); }
    Tag bisTag() const { return Tag::aus(bis); }
    // The form's identity: the original's id or "neu", then both days as seconds since 1970.
    std::string schluessel() const;

    bool operator==(const UrlaubEntwurf&) const = default;
};
