/*
 * Converts between local calendar time and moments through mktime and localtime_r, so the results
 * follow the process's time zone. Stepping through months is plain integer arithmetic and needs no
 * time zone.
 */
#include "core/haushalt/Kalender.h"

#include <climits>
#include <ctime>

#include "core/basis/Tag.h"

namespace {

// Rounds towards minus infinity, where the built-in division rounds towards zero: -1 by 12 gives
// -1, not 0. Expects a positive divisor.
std::int64_t abwaerts(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

Kalender::JahrMonat Kalender::JahrMonat::plusMonate(std::int64_t n) const {
    // Far outside any reading's range the year only needs to stay finite.
    constexpr std::int64_t grenze = std::int64_t{1} << 40;
    if (n > grenze) n = grenze;
    if (n < -grenze) n = -grenze;
    std::int64_t j = jahr;
    if (j > grenze) j = grenze;
    if (j < -grenze) j = -grenze;
    // Counts months from year 0: November 2025 plus 3 is 24313, which is year 2026 with remainder
    // 1, so February.
    std::int64_t index = j * 12 + (monat - 1) + n;
    return {abwaerts(index, 12), index - abwaerts(index, 12) * 12 + 1};
}

std::optional<Zeitpunkt> Kalender::datum(std::int64_t jahr, std::int64_t monat, std::int64_t tag, std::int64_t stunde,
                                         std::int64_t minute) const {
    if (!Tag::init(jahr, monat, tag)) return std::nullopt;
    if (stunde < 0 || stunde > 23 || minute < 0 || minute > 59) return std::nullopt;
    // tm_year is an int counted from 1900; a year outside this range would not survive the cast.
    if (jahr > std::int64_t{INT_MAX} + 1900 || jahr < std::int64_t{INT_MIN} + 1901) return std::nullopt;
    std::tm zeit{};
    zeit.tm_year = static_cast<int>(jahr - 1900);
    zeit.tm_mon = static_cast<int>(monat - 1);
    zeit.tm_mday = static_cast<int>(tag);
    zeit.tm_hour = static_cast<int>(stunde);
    zeit.tm_min = static_cast<int>(minute);
    // Lets mktime decide whether daylight saving time applies on that date.
    zeit.tm_isdst = -1;
    std::time_t t = std::mktime(&zeit);
    // -1 is also 23:59:59 on 31 December 1969 in UTC, which no minute-exact time hits.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return Zeitpunkt{std::chrono::seconds{static_cast<std::int64_t>(t)}};
}

std::optional<Zeitpunkt> Kalender::monatsAnfang(JahrMonat monat) const { return datum(monat.jahr, monat.monat, 1); }

Kalender::JahrMonat Kalender::jahrMonat(Zeitpunkt moment) const {
    std::time_t t = static_cast<std::time_t>(moment.time_since_epoch().count());
    std::tm zeit{};
    // If the local conversion fails, the month is taken from the UTC day number instead.
    if (!localtime_r(&t, &zeit)) {
        Tag tag = Tag::ausTageszahl(abwaerts(moment.time_since_epoch().count(), 86400));
        return {tag.jahr, tag.monat};
    }
    return {static_cast<std::int64_t>(zeit.tm_year) + 1900, zeit.tm_mon + 1};
}
