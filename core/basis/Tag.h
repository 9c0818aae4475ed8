#pragma once
// A calendar day without time of day (proleptic Gregorian).
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct Tag {
    std::int64_t jahr = 1970;
    std::int64_t monat = 1;
    std::int64_t tag = 1;

    // Validating constructor: nothing for a day that does not exist.
    static std::optional<Tag> init(std::int64_t jahr, std::int64_t monat, std::int64_t tag);

    static std::int64_t tageImMonat(std::int64_t jahr, std::int64_t monat);
    static bool istSchaltjahr(std::int64_t jahr);
    // 0 = Monday … 6 = Sunday.
    static int wochentag(std::int64_t jahr, std::int64_t monat, std::int64_t tag);
    // Days since 1 January 1970.
    static std::int64_t tageszahl(std::int64_t jahr, std::int64_t monat, std::int64_t tag);
    // Inverse of tageszahl.
    static Tag ausTageszahl(std::int64_t zahl);

    int wochentag() const { return wochentag(jahr, monat, tag); }
    std::int64_t tageszahl() const { return tageszahl(jahr, monat, tag); }
    // 12:00 of this day in the local time zone.
    std::chrono::system_clock::time_point datum() const;
    // "05.03.2024"
    std::string description() const;
    // n days later; n ≤ 0 gives the day itself.
    Tag plusTage(std::int64_t n) const;
    // The day after a valid day (the last representable day stays itself).
    Tag folgetag() const {
        if (tag < tageImMonat(jahr, monat)) return {jahr, monat, tag + 1};
        if (monat < 12) return {jahr, monat + 1, 1};
        if (jahr == INT64_MAX) return *this;
        return {jahr + 1, 1, 1};
    }

    // The local calendar day of a moment.
    static Tag aus(std::chrono::system_clock::time_point moment);

    auto operator<=>(const Tag&) const = default;
};

template <>
struct std::hash<Tag> {
    std::size_t operator()(const Tag& t) const noexcept {
        std::size_t h = std::hash<std::int64_t>()(t.jahr);
        h = h * 31 + std::hash<std::int64_t>()(t.monat);
        h = h * 31 + std::hash<std::int64_t>()(t.tag);
        return h;
    }
};
