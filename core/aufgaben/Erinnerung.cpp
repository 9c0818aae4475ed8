/*
 * Parses, checks and labels reminder codes, which come in two forms: a fixed list of relative
 * codes and a day count with a time of day. lesen() is the single parser of the second form, and
 * validity, day count and label all build on it. A code is measured either in minutes or in days,
 * so for a valid code exactly one of minuten() and tage() gives a value.
 */
#include "core/aufgaben/Erinnerung.h"

#include <cstdio>

namespace Erinnerung {
namespace {

// Exactly two ASCII digits.
std::optional<std::int64_t> zweiZiffern(std::string_view s) {
    if (s.size() != 2) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

}  // namespace

const std::array<std::string_view, 8>& relativCodes() {
    static constexpr std::array<std::string_view, 8> codes{"5m", "15m", "30m", "45m", "1h", "2h", "1d", "2d"};
    return codes;
}

const std::array<std::string_view, 2>& ganztagsCodes() {
    static constexpr std::array<std::string_view, 2> codes{"1d", "2d"};
    return codes;
}

std::optional<TageVorher> lesen(std::string_view code) {
    auto at = code.find('@');
    // Exactly one "@" is allowed, and below exactly one ":" after it.
    if (at == std::string_view::npos || code.find('@', at + 1) != std::string_view::npos) return std::nullopt;
    std::string_view vorne = code.substr(0, at), hinten = code.substr(at + 1);
    // The day count is a single digit from 0 to 2, so "3d@09:00" is rejected; "1d@9:00" fails
    // later because the hour needs two digits.
    if (vorne.size() != 2 || vorne[1] != 'd' || vorne[0] < '0' || vorne[0] > '2') return std::nullopt;
    auto doppelpunkt = hinten.find(':');
    if (doppelpunkt == std::string_view::npos || hinten.find(':', doppelpunkt + 1) != std::string_view::npos)
        return std::nullopt;
    auto stunde = zweiZiffern(hinten.substr(0, doppelpunkt));
    auto minute = zweiZiffern(hinten.substr(doppelpunkt + 1));
    if (!stunde || !minute || *stunde > 23 || *minute > 59) return std::nullopt;
    return TageVorher{vorne[0] - '0', *stunde, *minute};
}

// The numbers are not range-checked here; lesen() reads the result back only for days 0 to 2,
// hours to 23 and minutes to 59.
std::string tageVorherText(std::int64_t tage, std::int64_t stunde, std::int64_t minute) {
    char puffer[80];
    std::snprintf(puffer, sizeof puffer, "%lldd@%02lld:%02lld", static_cast<long long>(tage),
                  static_cast<long long>(stunde), static_cast<long long>(minute));
    return puffer;
}

bool istGueltig(std::string_view code) {
    for (auto c : relativCodes())
        if (c == code) return true;
    return lesen(code).has_value();
}

std::optional<std::int64_t> minuten(std::string_view code) {
    if (code == "5m") return 5;
    if (code == "15m") return 15;
    if (code == "30m") return 30;
    if (code == "45m") return 45;
    if (code == "1h") return 60;
    if (code == "2h") return 120;
    return std::nullopt;
}

std::optional<std::int64_t> tage(std::string_view code) {
    if (code == "1d") return 1;
    if (code == "2d") return 2;
    if (auto t = lesen(code)) return t->tage;
    return std::nullopt;
}

std::string_view vorgabe(std::int64_t slot, bool mitUhrzeit) {
    // Without a time of day there is nothing to count minutes back from, so every slot gets the
    // day code.
    if (!mitUhrzeit) return "1d";
    static constexpr std::string_view mitZeit[] = {"15m", "1h", "1d"};
    // Slot -1 gives "15m" and slot 5 gives "1d", so the index stays inside the array.
    return mitZeit[slot < 0 ? 0 : (slot > 2 ? 2 : slot)];
}

std::string beschriftung(std::string_view code) {
    if (auto t = lesen(code)) {
        char zeit[32];
        std::snprintf(zeit, sizeof zeit, "%02lld:%02lld", static_cast<long long>(t->stunde),
                      static_cast<long long>(t->minute));
        if (t->tage == 0) return std::string("Am Tag um ") + zeit;
        if (t->tage == 1) return std::string("1 Tag vorher um ") + zeit;
        return std::to_string(t->tage) + " Tage vorher um " + zeit;
    }
    if (auto m = minuten(code)) {
        if (*m < 60) return std::to_string(*m) + " Min. vorher";
        // The hour codes are whole multiples of 60, so the division loses nothing: "2h" is 120
        // minutes and gives 2.
        return std::to_string(*m / 60) + " Std. vorher";
    }
    if (code == "1d") return "1 Tag vorher";
    if (code == "2d") return "2 Tage vorher";
    return "Keine";
}

}  // namespace Erinnerung
