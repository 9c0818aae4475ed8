#pragma once
// The range the task calendar lists: a month of the shown year, a week from its
// Monday, one day, or the whole shown year.
#include <cstdint>
#include <string>
#include <utility>

#include "core/basis/Tag.h"

struct KalenderBereich {
    enum class Art { monat, woche, tag, jahr };
    Art art = Art::jahr;
    // monat: 1 … 12
    int monat = 0;
    // woche: its Monday; tag: the day
    Tag tag{};

    static KalenderBereich ganzesJahr() { return {}; }
    static KalenderBereich imMonat(int m) { return {Art::monat, m, {}}; }
    static KalenderBereich woche(const Tag& montag) { return {Art::woche, 0, montag}; }
    static KalenderBereich einTag(const Tag& t) { return {Art::tag, 0, t}; }

    // Same case and payload: months by number, weeks and days by their day.
    bool operator==(const KalenderBereich& b) const;

    // First and last day, for the shown year.
    std::pair<Tag, Tag> spanne(std::int64_t jahr) const;
    // "Termine 2026", "März 2026", "KW 10 · 2. März – 8. März", "Montag, 2. März 2026"
    std::string titel(std::int64_t jahr) const;
};
