/*
 * Turns a series of (day, value) points into a verdict, a slope, a mean and a German sentence.
 * berechnen sorts the points, cuts out the recent window and computes the mean and a least-squares
 * slope over it. The direction then decides what is judged: "up" and "down" compare the latest
 * value and the slope with the goal, "max" and "min" the mean. Branches that set no verdict leave
 * it at keineAussage.
 */
#include "core/haushalt/Verlaufstrend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/haushalt/Zahltext.h"

namespace {

constexpr std::array<std::pair<Verlaufstrend::Urteil, std::string_view>, 3> rohwerte = {{
    {Verlaufstrend::Urteil::richtig, "richtig"},
    {Verlaufstrend::Urteil::falsch, "falsch"},
    {Verlaufstrend::Urteil::keineAussage, "keineAussage"},
}};

// Days until the goal at this pace, rounded up; none when the count has no 64-bit value.
std::optional<std::int64_t> tage(double abstand, double steigung) {
    // A distance of 10.25 at 0.5 per day gives 20.5, so 21 days. The bound below is 2^63, the
    // first double too large for the cast, which would be undefined from there on.
    double t = std::ceil(std::fabs(abstand / steigung));
    if (!std::isfinite(t) || t >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace

std::string Verlaufstrend::zahlText(double wert) { return Zahltext::deutsch(wert, 1); }

std::string_view Verlaufstrend::rohwert(Urteil urteil) {
    for (const auto& [u, text] : rohwerte)
        if (u == urteil) return text;
    return "keineAussage";
}

std::optional<Verlaufstrend::Urteil> Verlaufstrend::urteilAusRohwert(std::string_view text) {
    for (const auto& [u, roh] : rohwerte)
        if (roh == text) return u;
    return std::nullopt;
}

Verlaufstrend Verlaufstrend::berechnen(std::vector<std::pair<double, double>> punkte, std::string_view richtung,
                                       double ziel, double fenster) {
    Verlaufstrend t;
    if (punkte.empty()) {
        t.text = "Noch keine Werte.";
        return t;
    }
    // A day that is not a number sorts last, so that the order stays a strict one.
    auto schluessel = [](double tag) { return std::isnan(tag) ? INFINITY : tag; };
    std::stable_sort(punkte.begin(), punkte.end(),
                     [&](const auto& a, const auto& b) { return schluessel(a.first) < schluessel(b.first); });
    // The sort is stable, so among several points on the last day the one given last counts as the
    // current value.
    const double aktuell = punkte.back().second;
    // The lower edge belongs to the window: with the latest day 100 and a window of 30, a point on
    // day 70 still counts.
    const double grenze = punkte.back().first - fenster;
    auto anfang = std::find_if(punkte.begin(), punkte.end(), [&](const auto& p) { return p.first >= grenze; });
    // The latest point belongs to the window whatever the days are (a NaN day included).
    if (anfang == punkte.end()) anfang = punkte.end() - 1;
    const std::size_t n = static_cast<std::size_t>(punkte.end() - anfang);

    double summeTage = 0, summeWerte = 0;
    for (auto it = anfang; it != punkte.end(); ++it) {
        summeTage += it->first;
        summeWerte += it->second;
    }
    const double mittel = summeWerte / static_cast<double>(n);
    t.durchschnitt = mittel;
    if (n >= 2) {
        const double mittelTag = summeTage / static_cast<double>(n);
        double zaehler = 0, nenner = 0;
        for (auto it = anfang; it != punkte.end(); ++it) {
            zaehler += (it->first - mittelTag) * (it->second - mittel);
            nenner += (it->first - mittelTag) * (it->first - mittelTag);
        }
        // Points that all share one day give a denominator of 0, and a NaN day gives NaN; both
        // fail this test and leave the slope unset. For (0, 80), (10, 75), (20, 70) it is -100 /
        // 200 = -0.5 per day.
        if (nenner > 0) t.steigungProTag = zaehler / nenner;
    }

    const std::string z = zahlText(ziel);
    if (richtung == "down" || richtung == "up") {
        const bool runter = richtung == "down";
        // Checked before the slope, so a single point is enough to reach the goal, and a value
        // equal to the goal counts as reached.
        if (runter ? aktuell <= ziel : aktuell >= ziel) {
            t.urteil = Urteil::richtig;
            t.text = "Ziel " + z + " erreicht.";
            return t;
        }
        if (!t.steigungProTag) {
            t.text = "Zu wenige Werte für eine Tendenz.";
            return t;
        }
        const double s = *t.steigungProTag;
        const std::string woche = zahlText(7 * s);
        const std::string rest = zahlText(std::fabs(aktuell - ziel));
        // Slopes from -0.001 to 0.001 per day count as sideways and keep keineAussage. This also
        // keeps a zero slope out of the division in tage.
        if (runter ? s < -0.001 : s > 0.001) {
            t.urteil = Urteil::richtig;
            t.text = "Richtige Richtung: " + woche + " pro Woche, noch " + rest + " bis zum Ziel";
            // Without a day count that fits 64 bits, the sentence simply leaves the estimate out.
            if (auto d = tage(aktuell - ziel, s))
                t.text += " (etwa " + std::to_string(*d) + " Tage so weiter)";
            t.text += ".";
        } else if (runter ? s > 0.001 : s < -0.001) {
            t.urteil = Urteil::falsch;
            t.text = "Falsche Richtung: " + woche + " pro Woche, noch " + rest + " bis zum Ziel.";
        } else {
            t.text = "Seitwärts, noch " + rest + " bis zum Ziel.";
        }
        return t;
    }
    const std::string m = zahlText(mittel);
    if (richtung == "max") {
        // Here the window's mean is judged, not the latest value, so one outlier does not decide
        // alone; a mean equal to the goal still gets richtig.
        if (mittel > ziel) {
            t.urteil = Urteil::falsch;
            t.text = "Im Schnitt " + m + ", über dem Höchstwert " + z + " (" + zahlText(mittel - ziel) + " zu viel).";
        } else {
            t.urteil = Urteil::richtig;
            t.text = "Im Schnitt " + m + ", unter dem Höchstwert " + z + ".";
        }
        return t;
    }
    if (richtung == "min") {
        if (mittel < ziel) {
            t.urteil = Urteil::falsch;
            t.text = "Im Schnitt " + m + ", unter dem Mindestwert " + z + " (" + zahlText(ziel - mittel) + " zu wenig).";
        } else {
            t.urteil = Urteil::richtig;
            t.text = "Im Schnitt " + m + ", über dem Mindestwert " + z + ".";
        }
        return t;
    }
    // Reached for a direction other than the four known ones; the mean and, where there is one,
    // the slope are filled in all the same.
    t.text = "Kein Ziel mit Richtung hinterlegt.";
    return t;
}
