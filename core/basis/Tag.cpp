/*
 * Converts between calendar dates and a running count of days, and derives weekdays, day steps and
 * clock times from that. The count is worked out in 128 bits, since a 64-bit year times 365 would
 * overflow, and is narrowed at the end. Validity is checked in init and datum; the plain
 * arithmetic takes its month and day as given.
 */
#include "core/basis/Tag.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

using i128 = __int128;

// Floor division for a positive divisor.
i128 abwaerts(i128 a, i128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Saturates at the int64 limits instead of wrapping round in the cast.
std::int64_t begrenzt(i128 wert) {
    if (wert > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (wert < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(wert);
}

// Days since 1970-01-01 of a civil date, exact for every int64 year.
i128 tageszahlGenau(i128 jahr, i128 monat, i128 tag) {
    // The year is taken to begin in March, which puts the leap day at its end; January and
    // February belong to the year before.
    i128 y = monat <= 2 ? jahr - 1 : jahr;
    i128 era = abwaerts(y, 400);
    i128 yoe = y - era * 400;
    // Months from March on repeat in groups of five with 153 days. For 1 January 1970 the month
    // index is 10, so doy is 306; with era 4 and yoe 369 the sum is 584388 + 135080 - 719468 = 0.
    i128 doy = (153 * (monat + (monat > 2 ? -3 : 9)) + 2) / 5 + tag - 1;
    i128 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

// A remainder of zero has no sign, so the test holds for negative years too.
bool Tag::istSchaltjahr(std::int64_t jahr) { return (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0; }

std::int64_t Tag::tageImMonat(std::int64_t jahr, std::int64_t monat) {
    switch (monat) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return istSchaltjahr(jahr) ? 29 : 28;
        // Also reached by month numbers outside 1 to 12, which is why init tests the month first.
        default:
            return 31;
    }
}

std::optional<Tag> Tag::init(std::int64_t jahr, std::int64_t monat, std::int64_t tag) {
    if (monat < 1 || monat > 12 || tag < 1) return std::nullopt;
    if (tag > tageImMonat(jahr, monat)) return std::nullopt;
    return Tag{jahr, monat, tag};
}

int Tag::wochentag(std::int64_t jahr, std::int64_t monat, std::int64_t tag) {
    // From the day count with floor division, so that years before 1 are right too
    // (the truncating short form goes wrong there). 1 January 1970 was a Thursday.
    i128 r = (tageszahlGenau(jahr, monat, tag) + 3) % 7;
    // The remainder takes the sign of the dividend: 28 December 1969 is day -4, (-4 + 3) % 7 is
    // -1, and adding 7 gives 6, a Sunday.
    return static_cast<int>(r < 0 ? r + 7 : r);
}

std::int64_t Tag::tageszahl(std::int64_t jahr, std::int64_t monat, std::int64_t tag) {
    return begrenzt(tageszahlGenau(jahr, monat, tag));
}

Tag Tag::ausTageszahl(std::int64_t zahl) {
    // Moves the origin to 1 March of year 0, where a 400-year cycle begins.
    i128 z = static_cast<i128>(zahl) + 719468;
    i128 era = abwaerts(z, 146097);
    i128 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of a cycle, 146096 - 100 + 4
    // - 1 = 145999 gives year 399, where the plain division would give 400.
    i128 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    i128 y = yoe + era * 400;
    i128 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index from March = 0, the inverse of the 153-day formula above.
    i128 mp = (5 * doy + 2) / 153;
    i128 d = doy - (153 * mp + 2) / 5 + 1;
    i128 m = mp < 10 ? mp + 3 : mp - 9;
    // January and February fall in the next calendar year, undoing the shift to March.
    if (m <= 2) ++y;
    return Tag{begrenzt(y), static_cast<std::int64_t>(m), static_cast<std::int64_t>(d)};
}

Tag Tag::plusTage(std::int64_t n) const {
    if (n <= 0) return *this;
    i128 ziel = tageszahlGenau(jahr, monat, tag) + n;
    if (ziel > std::numeric_limits<std::int64_t>::max()) {
        // Beyond the last representable day count: step by whole 400-year cycles.
        i128 zyklen = (ziel - std::numeric_limits<std::int64_t>::max()) / 146097 + 1;
        // A cycle has exactly 146097 days, so month and day come out unchanged and the year alone
        // is moved on by 400 per cycle.
        Tag t = ausTageszahl(static_cast<std::int64_t>(ziel - zyklen * 146097));
        t.jahr = begrenzt(static_cast<i128>(t.jahr) + zyklen * 400);
        return t;
    }
    return ausTageszahl(static_cast<std::int64_t>(ziel));
}

std::chrono::system_clock::time_point Tag::datum() const {
    using namespace std::chrono;
    // Stands for every day that cannot be expressed as a clock time.
    const auto fern = system_clock::time_point::min();
    // Compared before subtracting: the year may be any int64.
    if (jahr > static_cast<std::int64_t>(INT_MAX) + 1900 || jahr < static_cast<std::int64_t>(INT_MIN) + 1900)
        return fern;
    std::tm zeit{};
    zeit.tm_year = static_cast<int>(jahr - 1900);
    zeit.tm_mon = static_cast<int>(monat - 1);
    zeit.tm_mday = static_cast<int>(tag);
    // At noon an hour's shift of the clock cannot move the result to another day; tm_isdst = -1
    // leaves daylight saving to mktime.
    zeit.tm_hour = 12;
    zeit.tm_isdst = -1;
    // mktime would quietly turn 31 February into a day in March, so such a date is refused first.
    if (!init(jahr, monat, tag)) return fern;
    std::time_t t = std::mktime(&zeit);
    if (t == static_cast<std::time_t>(-1)) return fern;
    // The clock's range is narrower than time_t's.
    const auto grenze = duration_cast<seconds>(system_clock::duration::max()).count() - 1;
    // Beyond this the conversion to the clock's finer ticks would overflow.
    if (t > grenze || t < -grenze) return fern;
    return system_clock::from_time_t(t);
}

std::string Tag::description() const {
    char puffer[96];
    // The widths are minimums, not limits; three 64-bit numbers of at most 20 characters each fit
    // the buffer.
    std::snprintf(puffer, sizeof puffer, "%02lld.%02lld.%04lld", static_cast<long long>(tag),
                  static_cast<long long>(monat), static_cast<long long>(jahr));
    return puffer;
}

Tag Tag::aus(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    // Rounds down, not towards zero: half a second before 1970 is second -1 and so still the day
    // before.
    auto sekunden = floor<seconds>(moment).time_since_epoch().count();
    std::time_t t = static_cast<std::time_t>(sekunden);
    std::tm zeit{};
    // When the local time cannot be worked out, the UTC day is given.
    if (!localtime_r(&t, &zeit)) return ausTageszahl(static_cast<std::int64_t>(abwaerts(sekunden, 86400)));
    return Tag{static_cast<std::int64_t>(zeit.tm_year) + 1900, zeit.tm_mon + 1, zeit.tm_mday};
}
