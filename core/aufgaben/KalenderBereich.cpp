/*
 * Turns a calendar range into its day span, its title and an equality test. The year is not stored
 * in the range, so equal ranges can still cover different days when shown for different years.
 */
#include "core/aufgaben/KalenderBereich.h"

#include "core/aufgaben/Kalendertage.h"

bool KalenderBereich::operator==(const KalenderBereich& b) const {
    if (art != b.art) return false;
    switch (art) {
        case Art::monat: return monat == b.monat;
        case Art::woche:
        case Art::tag: return tag == b.tag;
        case Art::jahr: return true;
    }
    return false;
}

std::pair<Tag, Tag> KalenderBereich::spanne(std::int64_t jahr) const {
    switch (art) {
        case Art::monat: {
            // Month 0 is taken as January and 13 as December, so that the span has valid dates.
            const std::int64_t m = monat < 1 ? 1 : monat > 12 ? 12 : monat;
            return {Tag{jahr, m, 1}, Tag{jahr, m, Tag::tageImMonat(jahr, m)}};
        }
        // The passed year is ignored here, and a week may run into the next year.
        case Art::woche: return {tag, Kalendertage::verschoben(tag, 6)};
        case Art::tag: return {tag, tag};
        case Art::jahr: break;
    }
    return {Tag{jahr, 1, 1}, Tag{jahr, 12, 31}};
}

std::string KalenderBereich::titel(std::int64_t jahr) const {
    switch (art) {
        case Art::monat: return Kalendertage::monatJahr(jahr, monat);
        case Art::woche:
            return "KW " + std::to_string(Kalendertage::isoWoche(tag)) + " · " + Kalendertage::tagMonatKurz(tag) +
                   " – " + Kalendertage::tagMonatKurz(Kalendertage::verschoben(tag, 6));
        case Art::tag: return Kalendertage::tagLang(tag);
        case Art::jahr: break;
    }
    return "Termine " + std::to_string(jahr);
}
