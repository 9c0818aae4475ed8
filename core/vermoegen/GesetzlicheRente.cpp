/*
 * Reads a pension account's bookings in a single pass, adding up contributions and picking amounts
 * and dates out of free text by searching for fixed German phrases. auswerten passes each dated
 * "Nachtrag" description to informationLesen, which cuts the figures out with zahlDanach. The
 * statements are sorted by day at the end, and letzteInformation and beitragJeEuroRente rely on
 * that order. Text without the phrase or the figure gives nothing instead of an error.
 */
#include "core/vermoegen/GesetzlicheRente.h"

#include <algorithm>
#include <cmath>

#include "core/konten/Konto.h"

namespace {

// The trailing blank is part of each phrase: the helpers look at the very next character, and a
// space there would end the number or fail the date pattern.
constexpr std::string_view erreichtPhrase = "bislang erreichte Regelaltersrente ";
constexpr std::string_view hochrechnungPhrase = "Hochrechnung bei weiteren Beitr\u00e4gen ";
constexpr std::string_view beginnPhrase = "Regelaltersrente ab ";

bool ziffer(char c) { return c >= '0' && c <= '9'; }

// The amount right after a phrase: digits, points and commas, points as thousands separators and
// the comma as decimal point ("1.234,56 €" gives 1234.56).
std::optional<Dezimal> zahlDanach(std::string_view text) {
    std::string zahl;
    for (char c : text) {
        if (ziffer(c) || c == ',')
            zahl += c == ',' ? '.' : c;
        else if (c != '.')
            break;
    }
    // Read as far as it is a number: digits, then a decimal point with digits.
    std::size_t i = 0;
    while (i < zahl.size() && ziffer(zahl[i])) ++i;
    std::string ganz = zahl.substr(0, i), bruch;
    // "812," leaves the fraction empty, so the text handed on is "812" without a dangling point;
    // ",50" becomes "0.50".
    if (i < zahl.size() && zahl[i] == '.') {
        std::size_t j = i + 1;
        while (j < zahl.size() && ziffer(zahl[j])) ++j;
        bruch = zahl.substr(i + 1, j - i - 1);
    }
    if (ganz.empty() && bruch.empty()) return std::nullopt;
    return Dezimal::lesen((ganz.empty() ? "0" : ganz) + (bruch.empty() ? "" : "." + bruch));
}

// "dd.mm.yyyy" at the start of the text.
bool datumsMuster(std::string_view t) {
    if (t.size() < 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const bool punkt = i == 2 || i == 5;
        if (punkt ? t[i] != '.' : !ziffer(t[i])) return false;
    }
    return true;
}

// A phrase not followed by a date does not end the search; it goes on from the next occurrence.
// Only the shape is checked, and the date is kept as text.
std::optional<std::string> rentenbeginnIn(std::string_view referenz) {
    for (auto p = referenz.find(beginnPhrase); p != std::string_view::npos; p = referenz.find(beginnPhrase, p + 1)) {
        const std::string_view rest = referenz.substr(p + beginnPhrase.size());
        if (datumsMuster(rest)) return std::string(rest.substr(0, 10));
    }
    return std::nullopt;
}

}  // namespace

std::optional<GesetzlicheRente::Information> GesetzlicheRente::informationLesen(std::string_view text,
                                                                                const Tag& datum) {
    const auto p = text.find(erreichtPhrase);
    if (p == std::string_view::npos) return std::nullopt;
    const auto erreicht = zahlDanach(text.substr(p + erreichtPhrase.size()));
    if (!erreicht) return std::nullopt;
    Information info{datum, *erreicht, std::nullopt};
    if (const auto h = text.find(hochrechnungPhrase); h != std::string_view::npos)
        info.hochrechnung = zahlDanach(text.substr(h + hochrechnungPhrase.size()));
    return info;
}

std::optional<GesetzlicheRente> GesetzlicheRente::auswerten(const Konto& konto) {
    GesetzlicheRente r;
    for (const Buchung& b : konto.buchungen) {
        // The first booking that names the start decides, whatever its kind or day.
        if (!r.rentenbeginn) r.rentenbeginn = rentenbeginnIn(b.referenz());
        // Undated rows can still supply the start of the pension above, but they count neither as
        // contribution nor as statement.
        if (!b.datum) continue;
        const std::string& art = b.art();
        if (art == "Beitrag") {
            r.beitraege += b.betrag;
            ++r.anzahl;
            if (!r.beginn || *b.datum < *r.beginn) r.beginn = b.datum;
            if (!r.ende || *b.datum > *r.ende) r.ende = b.datum;
        } else if (art == "Nachtrag") {
            if (auto info = informationLesen(b.beschreibung(), *b.datum)) r.informationen.push_back(std::move(*info));
        }
    }
    // A start of the pension alone does not make a result.
    if (r.anzahl == 0 && r.informationen.empty()) return std::nullopt;
    // Stable, so among statements of the same day the one booked last in the account stays last
    // and is what letzteInformation returns.
    std::stable_sort(r.informationen.begin(), r.informationen.end(),
                     [](const Information& a, const Information& b) { return a.datum < b.datum; });
    return r;
}

std::optional<GesetzlicheRente::Information> GesetzlicheRente::letzteInformation() const {
    if (informationen.empty()) return std::nullopt;
    return informationen.back();
}

std::optional<double> GesetzlicheRente::beitragJeEuroRente() const {
    const auto letzte = letzteInformation();
    // Keeps the division below from meeting zero; 36000 paid in for 1200 reached gives 30.
    if (!letzte || !(letzte->erreicht > Dezimal(0))) return std::nullopt;
    const double wert = (beitraege / letzte->erreicht).alsDouble();
    if (!std::isfinite(wert)) return std::nullopt;
    return wert;
}
