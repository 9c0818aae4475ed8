/*
 * Turns typed text into a Dezimal and a Dezimal back into German text, keeping no state between
 * calls. lesen strips blanks, unit and sign, decides from the comma and the dots which digits are
 * the fraction, and passes Dezimal::lesen a plain text with "." as its only mark. Grouped whole
 * parts go through gruppiert, which drops the dots or refuses the text. text works the other way
 * from the digits Dezimal prints.
 */
#include "core/basis/Zahleingabe.h"

#include <algorithm>

namespace Zahleingabe {

// Passes repeat until one removes nothing, because the kinds of blank may be mixed. The multi-byte
// blanks are compared as whole UTF-8 sequences, so no character is cut in half. The result is a
// view into s and lives no longer than its bytes.
std::string_view getrimmt(std::string_view s) {
    static constexpr std::string_view leer[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};
    for (bool weiter = true; weiter;) {
        weiter = false;
        for (std::string_view l : leer) {
            if (s.starts_with(l)) s.remove_prefix(l.size()), weiter = true;
            if (s.ends_with(l)) s.remove_suffix(l.size()), weiter = true;
        }
    }
    return s;
}

namespace {

bool istZiffer(char c) { return c >= '0' && c <= '9'; }
bool alleZiffern(std::string_view s) { return std::all_of(s.begin(), s.end(), istZiffer); }

// "1.234.567" -> "1234567"; nothing unless dots stand after the first 1-3
// digits and between groups of exactly three.
std::optional<std::string> gruppiert(std::string_view s) {
    const std::size_t erster = s.find('.');
    // Without a dot the digits pass unchanged; the test for empty is needed because all_of accepts
    // an empty text.
    if (erster == std::string_view::npos) return alleZiffern(s) && !s.empty() ? std::optional(std::string(s)) : std::nullopt;
    // A leading "0." is a decimal point, never a group: "0.500,00" and "0.125.000" read as nothing.
    if (erster == 0 || erster > 3 || s.front() == '0' || !alleZiffern(s.substr(0, erster))) return std::nullopt;
    std::string ziffern(s.substr(0, erster));
    // Each step covers a dot and three digits: in "1.234.567" the dots are at 1 and 5, and 9 ends
    // the loop. "1.23" fails because 1 + 4 passes its length of 4.
    for (std::size_t i = erster; i < s.size(); i += 4) {
        if (s[i] != '.' || i + 4 > s.size()) return std::nullopt;
        const std::string_view gruppe = s.substr(i + 1, 3);
        if (!alleZiffern(gruppe)) return std::nullopt;
        ziffern += gruppe;
    }
    return ziffern;
}

}  // namespace

std::optional<Dezimal> lesen(std::string_view t, std::string_view einheit) {
    t = getrimmt(t);
    // The second trim removes a blank between number and unit, as in "5 €".
    if (!einheit.empty() && t.ends_with(einheit)) t = getrimmt(t.substr(0, t.size() - einheit.size()));
    bool negativ = false;
    if (t.starts_with("-") || t.starts_with("+")) {
        negativ = t.front() == '-';
        t.remove_prefix(1);
    } else if (t.starts_with("\xE2\x88\x92")) {
        negativ = true;
        t.remove_prefix(3);
    }
    // A digit must follow the sign directly, so ",5", "--5" and "- 5" give nothing.
    if (t.empty() || !istZiffer(t.front())) return std::nullopt;
    if (!std::all_of(t.begin(), t.end(), [](char c) { return istZiffer(c) || c == '.' || c == ','; })) return std::nullopt;

    std::optional<std::string> ganz;
    std::string_view bruch;
    const std::size_t komma = t.find(',');
    if (komma != std::string_view::npos) {
        // A comma settles the reading: only digits may follow it, so a second comma or a later dot
        // is refused. "1.234,56" gives "1234" and "56".
        bruch = t.substr(komma + 1);
        if (bruch.empty() || !alleZiffern(bruch)) return std::nullopt;
        ganz = gruppiert(t.substr(0, komma));
    } else if (const std::size_t punkt = t.find('.');
               punkt != std::string_view::npos && t.find('.', punkt + 1) == std::string_view::npos &&
               (t.size() - punkt - 1 <= 2 || t.substr(0, punkt) == "0")) {
        // "2.5", "12.50", "0.125": a decimal point, never a thousands dot.
        bruch = t.substr(punkt + 1);
        if (bruch.empty()) return std::nullopt;
        // Only digits can stand before this single dot, so gruppiert is not needed and "1234.5" is
        // accepted.
        ganz = std::string(t.substr(0, punkt));
    } else {
        ganz = gruppiert(t);
    }
    if (!ganz) return std::nullopt;
    // Leading zeros count as digits too: "0.125" has four.
    if (ganz->size() + bruch.size() > static_cast<std::size_t>(hoechsteZiffern)) return std::nullopt;
    std::string zahl = negativ ? "-" : "";
    zahl += *ganz;
    if (!bruch.empty()) zahl.append(".").append(bruch);
    return Dezimal::lesen(zahl);
}

std::string text(const Dezimal& wert, int stellen, bool gruppieren) {
    // Rounding comes before the sign is asked for, so the sign belongs to the value shown.
    const Dezimal w = stellen >= 0 ? wert.gerundet(stellen) : wert;
    const std::string ziffern = stellen >= 0 ? w.betragswert().text(stellen) : w.betragswert().text();
    // Without a dot, find gives npos and min turns it into the length, so all digits count as
    // whole.
    const std::size_t punkt = std::min(ziffern.find('.'), ziffern.size());
    std::string r = w.istNegativ() ? "-" : "";
    for (std::size_t i = 0; i < punkt; ++i) {
        // A dot goes where the digits left are a multiple of three: for "1234567" before index 1
        // and index 4.
        if (gruppieren && i > 0 && (punkt - i) % 3 == 0) r += '.';
        r += ziffern[i];
    }
    if (punkt < ziffern.size()) r.append(",").append(ziffern.substr(punkt + 1));
    return r;
}

}  // namespace Zahleingabe
