/*
 * Finds typed numbers that the German reading and the "." reading take for different values, and
 * writes and studies the plain number form of a column. mehrdeutig filters by shape first, then
 * compares the results of Zahleingabe::lesen and Dezimal::lesen. Both output paths build on
 * Zahleingabe::text without grouping.
 */
#include "core/basis/Zahlenzelle.h"

#include <algorithm>

#include "core/basis/Zahleingabe.h"

namespace Zahlenzelle {

namespace {

bool ziffer(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> mehrdeutig(std::string_view getippt, std::string_view einheit) {
    const std::string_view ganz = Zahleingabe::getrimmt(getippt);
    std::string_view t = ganz;
    if (!einheit.empty() && t.ends_with(einheit)) t = Zahleingabe::getrimmt(t.substr(0, t.size() - einheit.size()));
    // The sign is kept apart so that U+2212 reaches Dezimal::lesen as a plain "-"; a "+" is
    // dropped.
    std::string vorzeichen;
    if (t.starts_with("-") || t.starts_with("+")) {
        if (t.front() == '-') vorzeichen = "-";
        t.remove_prefix(1);
    } else if (t.starts_with("\xE2\x88\x92")) {
        vorzeichen = "-";
        t.remove_prefix(3);
    }
    const std::size_t punkt = t.find('.');
    // For "1.500" the dot is at 1 and 5 - 1 - 1 gives the three digits needed; "12.50" leaves
    // here.
    if (punkt == std::string_view::npos || punkt == 0 || t.size() - punkt - 1 != 3) return std::nullopt;
    if (!std::all_of(t.begin(), t.end(), [](char c) { return ziffer(c) || c == '.'; })) return std::nullopt;
    if (t.find('.', punkt + 1) != std::string_view::npos) return std::nullopt;
    const auto deutsch = Zahleingabe::lesen(getippt, einheit);
    const auto spalte = Dezimal::lesen(vorzeichen + std::string(t));
    // "0.125" is 0,125 to both readers.
    if (!deutsch || !spalte || *deutsch == *spalte) return std::nullopt;
    // Ungrouped, the suggestions for "1.500" are "1,5" and "1500", so neither brings back the
    // thousands dot.
    const std::string a = Zahleingabe::text(*spalte, -1, false), b = Zahleingabe::text(*deutsch, -1, false);
    return "\xE2\x80\x9E" + std::string(ganz) + "\xE2\x80\x9C ist hier mehrdeutig: " + a + " oder " + b + "? Bitte " + a +
           " oder " + b + " schreiben.";
}

std::string text(const Dezimal& wert, int stellen, char zeichen) {
    std::string t = Zahleingabe::text(wert, stellen, false);
    // Without grouping the only comma is the decimal one, so nothing else is replaced.
    std::replace(t.begin(), t.end(), ',', zeichen);
    return t;
}

Schreibweise schreibweise(const std::vector<std::string_view>& zellen) {
    Schreibweise s;
    std::size_t punkte = 0, kommas = 0;
    for (std::string_view z : zellen) {
        const std::size_t trenner = z.find_first_of(".,");
        if (trenner == std::string_view::npos) continue;
        (z[trenner] == '.' ? punkte : kommas) += 1;
        // "8,4550" shows four decimals and counts as 3; a mark at the end counts as 0.
        s.stellen = std::max(s.stellen, static_cast<int>(std::min<std::size_t>(3, z.size() - trenner - 1)));
    }
    s.zeichen = punkte > kommas ? '.' : ',';
    return s;
}

}  // namespace Zahlenzelle
