#pragma once
// The Gregorian calendar of the process's time zone (TZ), for the household's
// meters and charges: local dates and times become moments and back.
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>

// Whole seconds, so that a typo year such as 0225 still has a moment.
using Zeitpunkt = std::chrono::sys_seconds;

struct Kalender {
    struct JahrMonat {
        std::int64_t jahr = 1970;
        std::int64_t monat = 1;  // 1 to 12
        auto operator<=>(const JahrMonat&) const = default;
        // Months are counted on, a negative n goes back.
        JahrMonat plusMonate(std::int64_t n) const;
    };

    // The moment of a local date and time; nothing for a day that does not exist
    // (30 February), an hour outside 0-23 or a minute outside 0-59. A time that a
    // clock change skips is moved on by the zone's rules.
    std::optional<Zeitpunkt> datum(std::int64_t jahr, std::int64_t monat, std::int64_t tag, std::int64_t stunde = 0,
                                   std::int64_t minute = 0) const;
    // Day 1 at 00:00; the end of the month is the start of the next one, so a month
    // with a clock change is an hour shorter or longer.
    std::optional<Zeitpunkt> monatsAnfang(JahrMonat monat) const;
    // The local year and month of a moment.
    JahrMonat jahrMonat(Zeitpunkt moment) const;

    static Zeitpunkt sekunden(std::chrono::system_clock::time_point moment) {
        return std::chrono::floor<std::chrono::seconds>(moment);
    }

    bool operator==(const Kalender&) const = default;
};
