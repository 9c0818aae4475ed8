/*
 * Counts the working days between two dates and builds the public holidays of a year. arbeitstage
 * walks the range day by day and asks istArbeitstag, which takes the holidays as a passed-in test.
 * eingebauteFeiertage supplies such a test from feiertage, whose movable days are offsets from
 * ostersonntag. The only state kept between calls is the one-year list inside that test.
 */
#include "core/haushalt/UrlaubRechnung.h"

#include <limits>
#include <memory>
#include <utility>

namespace {
constexpr std::int64_t hoechstensTage = 800;
}

bool UrlaubRechnung::istArbeitstag(const Tag& tag, const FeiertagTest& feiertag) {
    if (tag.wochentag() >= 5) return false;
    if (tag.monat == 12 && (tag.tag == 24 || tag.tag == 31)) return false;
    return !(feiertag && feiertag(tag));
}

std::int64_t UrlaubRechnung::arbeitstage(const Tag& von, const Tag& bis, const FeiertagTest& feiertag) {
    std::int64_t anzahl = 0;
    Tag tag = von;
    // The limit counts calendar days, not working days, and bounds the loop for a distant `bis`; a
    // `bis` before `von` gives 0. With the built-in holidays, Monday 2025-12-22 to 2025-12-28
    // gives 2: the 22nd and the 23rd.
    for (std::int64_t gesehen = 0; tag <= bis && gesehen < hoechstensTage; ++gesehen) {
        if (istArbeitstag(tag, feiertag)) ++anzahl;
        tag = tag.folgetag();
    }
    return anzahl;
}

Tag UrlaubRechnung::ostersonntag(std::int64_t jahr) {
    // For 2025: a = 11, h = 23, l = 6 and m = 0, so n = 143; 143 / 31 = 4 is the month and 143 %
    // 31 + 1 = 20 the day.
    const std::int64_t a = jahr % 19, b = jahr / 100, c = jahr % 100, d = b / 4, e = b % 4;
    const std::int64_t f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const std::int64_t i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    const std::int64_t n = h + l - 7 * m + 114;
    return Tag{jahr, n / 31, n % 31 + 1};
}

std::map<Tag, std::string> UrlaubRechnung::feiertage(std::int64_t jahr) {
    const Tag ostern = ostersonntag(jahr);
    std::map<Tag, std::string> liste;
    // When Ascension Day falls on 1 May (Easter on 23 March), the day keeps "Tag der Arbeit".
    liste.emplace(Tag{jahr, 1, 1}, "Neujahr");
    liste.emplace(Tag{jahr, 1, 6}, "Heilige Drei Könige");
    liste.emplace(vortag(vortag(ostern)), "Karfreitag");
    liste.emplace(tagePlus(ostern, 1), "Ostermontag");
    liste.emplace(Tag{jahr, 5, 1}, "Tag der Arbeit");
    liste.emplace(tagePlus(ostern, 39), "Christi Himmelfahrt");
    liste.emplace(tagePlus(ostern, 50), "Pfingstmontag");
    liste.emplace(tagePlus(ostern, 60), "Fronleichnam");
    liste.emplace(Tag{jahr, 10, 3}, "Tag der Deutschen Einheit");
    liste.emplace(Tag{jahr, 11, 1}, "Allerheiligen");
    liste.emplace(Tag{jahr, 12, 25}, "1. Weihnachtstag");
    liste.emplace(Tag{jahr, 12, 26}, "2. Weihnachtstag");
    return liste;
}

UrlaubRechnung::FeiertagTest UrlaubRechnung::eingebauteFeiertage() {
    // The list of the year last asked for is kept, since a count walks day by day.
    auto letzte = std::make_shared<std::pair<std::int64_t, std::map<Tag, std::string>>>();
    // Marks that no list is loaded; with the pair's initial year 0, a day of year 0 would be
    // looked up in the empty list.
    letzte->first = std::numeric_limits<std::int64_t>::min();
    return [letzte](const Tag& tag) {
        if (letzte->first != tag.jahr) *letzte = {tag.jahr, feiertage(tag.jahr)};
        return letzte->second.count(tag) > 0;
    };
}

Tag UrlaubRechnung::vortag(const Tag& tag) {
    if (tag.tag - 1 >= 1) return Tag{tag.jahr, tag.monat, tag.tag - 1};
    if (tag.monat <= 1) return Tag{tag.jahr - 1, 12, 31};
    return Tag{tag.jahr, tag.monat - 1, Tag::tageImMonat(tag.jahr, tag.monat - 1)};
}

Tag UrlaubRechnung::tagePlus(const Tag& tag, std::int64_t n) {
    if (n == 0) return tag;
    return Tag::ausTageszahl(tag.tageszahl() + n);
}
