/*
 * Converts doubles to and from text through the charconv functions, which ignore the locale. The
 * three functions share no state and can be called in any order. One parses strictly and returns
 * an empty optional on failure; the other two write text and fall back to a fixed string if the
 * conversion fails. The German form rounds and groups on a string of decimal digits, so no binary
 * arithmetic disturbs the result.
 */
#include "core/haushalt/Zahltext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Zahltext {

std::optional<double> lesen(std::string_view text) {
    std::string_view rest = text;
    bool negativ = false;
    // from_chars accepts no leading plus, so the sign is taken off here; a second sign then fails
    // the digit check below.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negativ = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // from_chars would take "inf", "nan" and hexadecimal forms; only digits and one point may start a number.
    if (rest.empty() || !((rest.front() >= '0' && rest.front() <= '9') || rest.front() == '.')) return std::nullopt;
    double wert = 0;
    auto [ende, fehler] = std::from_chars(rest.data(), rest.data() + rest.size(), wert, std::chars_format::general);
    // Parsing must consume everything: "1.2.3" stops after "1.2" and is refused.
    if (fehler != std::errc() || ende != rest.data() + rest.size() || !std::isfinite(wert)) return std::nullopt;
    return negativ ? -wert : wert;
}

std::string kurz(double wert) {
    char puffer[64];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    if (fehler != std::errc()) return "0.0";
    std::string t(puffer, ende);
    // A whole number such as 3 comes out as "3" and gains ".0"; exponent forms, "inf" and "nan"
    // stay as they are.
    if (t.find_first_of(".eEni") == std::string::npos) t += ".0";
    return t;
}

std::string deutsch(double wert, int stellen) {
    if (std::isnan(wert)) return "NaN";
    if (std::isinf(wert)) return wert < 0 ? "-∞" : "∞";
    if (stellen < 0) stellen = 0;
    // The shortest scientific form gives the decimal digits the number stands for.
    char puffer[64];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, std::fabs(wert), std::chars_format::scientific);
    if (fehler != std::errc()) return "0";
    std::string_view sci(puffer, static_cast<std::size_t>(ende - puffer));
    auto e = sci.find('e');
    std::string ziffern;
    for (char c : sci.substr(0, e))
        if (c != '.') ziffern += c;
    // The copy supplies the terminating null that atoi needs and the view lacks.
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    // Digits before the point: exponent + 1 (may be 0 or negative for small numbers).
    int vorPunkt = exponent + 1;
    std::string ganz, bruch;
    if (vorPunkt <= 0) {
        ganz = "0";
        // 0.05 is 5e-02, so vorPunkt is -1 and one zero goes in front: "05".
        bruch = std::string(static_cast<std::size_t>(-vorPunkt), '0') + ziffern;
    } else if (static_cast<std::size_t>(vorPunkt) >= ziffern.size()) {
        ganz = ziffern + std::string(static_cast<std::size_t>(vorPunkt) - ziffern.size(), '0');
    } else {
        ganz = ziffern.substr(0, static_cast<std::size_t>(vorPunkt));
        bruch = ziffern.substr(static_cast<std::size_t>(vorPunkt));
    }
    // Half to even at the last kept digit.
    if (bruch.size() > static_cast<std::size_t>(stellen)) {
        std::string rest = bruch.substr(static_cast<std::size_t>(stellen));
        bruch.resize(static_cast<std::size_t>(stellen));
        bool aufrunden = false;
        if (rest[0] > '5') {
            aufrunden = true;
        } else if (rest[0] == '5') {
            // Only an exact tie looks at the last kept digit: with one place, 0.25 gives "0,2" and
            // 0.35 gives "0,4".
            bool mehr = rest.find_first_not_of('0', 1) != std::string::npos;
            char letzte = bruch.empty() ? ganz.back() : bruch.back();
            aufrunden = mehr || ((letzte - '0') % 2 == 1);
        }
        if (aufrunden) {
            // Joining both parts lets a carry cross the point: 9.96 to one place turns "99" into
            // "100".
            std::string alles = ganz + bruch;
            int i = static_cast<int>(alles.size()) - 1;
            while (i >= 0 && alles[static_cast<std::size_t>(i)] == '9') alles[static_cast<std::size_t>(i--)] = '0';
            if (i < 0)
                alles.insert(alles.begin(), '1');
            else
                ++alles[static_cast<std::size_t>(i)];
            // Split from the end, since a carry may have lengthened the whole part.
            ganz = alles.substr(0, alles.size() - bruch.size());
            bruch = alles.substr(alles.size() - bruch.size());
        }
    }
    while (!bruch.empty() && bruch.back() == '0') bruch.pop_back();
    std::string text;
    if (std::signbit(wert) && wert != 0) text += '-';
    for (std::size_t i = 0; i < ganz.size(); ++i) {
        if (i > 0 && (ganz.size() - i) % 3 == 0) text += '.';
        text += ganz[i];
    }
    if (!bruch.empty()) {
        text += ',';
        text += bruch;
    }
    return text;
}

}  // namespace Zahltext
