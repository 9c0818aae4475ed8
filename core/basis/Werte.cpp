/*
 * Turns the text of date and amount cells into days and decimal numbers, and writes both back as
 * German text. Dates are tried notation by notation: small helpers consume digits and separators
 * at a shared position, the text has to be used up, and Tag::init has the last word on the day.
 * Amounts pass through a lenient step, which strips decoration and settles on "." as decimal mark,
 * and a strict one that accepts only a plain number. Dates are written with the year raised by
 * 10000, so 2024 appears as 12024.
 */
#include "core/basis/Werte.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "core/basis/ImportFehler.h"
#include "core/basis/Unicode.h"

namespace Werte {
namespace {

bool ziffer(char c) { return c >= '0' && c <= '9'; }

// Reads a run of min..max ASCII digits at pos; nothing when the run is shorter
// or longer.
std::optional<std::int64_t> zahl(std::string_view t, std::size_t& pos, std::size_t min, std::size_t max) {
    // pos ends up behind the run even when nothing is returned, so a caller has to start over
    // instead of trying another length from there. The whole run is measured first: "123" with max
    // 2 fails and is not read as 12.
    std::size_t anfang = pos;
    while (pos < t.size() && ziffer(t[pos])) ++pos;
    std::size_t n = pos - anfang;
    if (n < min || n > max) return std::nullopt;
    std::int64_t wert = 0;
    std::from_chars(t.data() + anfang, t.data() + pos, wert);
    return wert;
}

bool zeichen(std::string_view t, std::size_t& pos, char c) {
    if (pos < t.size() && t[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// The numbers in the order of the text. Callers map them by notation: a is the day in "5.3.2024"
// but the year in "2024-03-05".
struct Drei {
    std::int64_t a, b, c;
};

// Three numbers of the given digit counts, joined by the separator, filling the
// whole text.
std::optional<Drei> dreiTeile(std::string_view t, char trenner, std::size_t min1, std::size_t max1, std::size_t min2,
                              std::size_t max2, std::size_t min3, std::size_t max3) {
    std::size_t p = 0;
    auto a = zahl(t, p, min1, max1);
    if (!a || !zeichen(t, p, trenner)) return std::nullopt;
    auto b = zahl(t, p, min2, max2);
    if (!b || !zeichen(t, p, trenner)) return std::nullopt;
    auto c = zahl(t, p, min3, max3);
    if (!c || p != t.size()) return std::nullopt;
    return Drei{*a, *b, *c};
}

// Knows English months in full or as three letters, nothing between: "sep" and "September" give 9,
// "sept" gives nothing.
std::optional<std::int64_t> monatAusWort(std::string_view wort) {
    static constexpr std::array<std::string_view, 12> kurz = {"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    static constexpr std::array<std::string_view, 12> lang = {
        "january", "february", "march", "april", "may", "june", "july", "august", "september", "october", "november",
        "december"};
    std::string klein(wort);
    for (char& c : klein)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    for (std::size_t i = 0; i < kurz.size(); ++i)
        if (klein == kurz[i]) return static_cast<std::int64_t>(i + 1);
    for (std::size_t i = 0; i < lang.size(); ++i)
        if (klein == lang[i]) return static_cast<std::int64_t>(i + 1);
    return std::nullopt;
}

// "5 mar-2024": day, blank or "-", letters, blank or "-", four-digit year.
std::optional<Tag> mitMonatswort(std::string_view t) {
    std::size_t p = 0;
    auto tag = zahl(t, p, 1, 2);
    if (!tag || p >= t.size() || (t[p] != ' ' && t[p] != '-')) return std::nullopt;
    ++p;
    std::size_t anfang = p;
    while (p < t.size() && ((t[p] >= 'A' && t[p] <= 'Z') || (t[p] >= 'a' && t[p] <= 'z'))) ++p;
    if (p == anfang) return std::nullopt;
    std::string_view wort = t.substr(anfang, p - anfang);
    if (p >= t.size() || (t[p] != ' ' && t[p] != '-')) return std::nullopt;
    ++p;
    auto jahr = zahl(t, p, 4, 4);
    if (!jahr || p != t.size()) return std::nullopt;
    auto monat = monatAusWort(wort);
    if (!monat) return std::nullopt;
    return Tag::init(*jahr, *monat, *tag);
}

}  // namespace

std::optional<Tag> datumLesen(std::string_view text) {
    // The form this program writes, "05.03.12024" with or without " (Di)", is read directly:
    // account files hold it in every row.
    if (text.size() == 11 || (text.size() > 12 && text[11] == ' ' && text[12] == '(')) {
        // The length test above guarantees the eleven characters read here.
        const char* c = text.data();
        auto z = [c](std::size_t i) { return c[i] - '0'; };
        if (ziffer(c[0]) && ziffer(c[1]) && c[2] == '.' && ziffer(c[3]) && ziffer(c[4]) && c[5] == '.' &&
            ziffer(c[6]) && ziffer(c[7]) && ziffer(c[8]) && ziffer(c[9]) && ziffer(c[10])) {
            const std::int64_t jahr = z(6) * 10000 + z(7) * 1000 + z(8) * 100 + z(9) * 10 + z(10);
            // Once the shape fits, the result of Tag::init is final; the slower way below is only
            // for texts of another shape.
            return Tag::init(jahr >= 10000 ? jahr - 10000 : jahr, z(3) * 10 + z(4), z(0) * 10 + z(1));
        }
    }
    // Everything from the first parenthesis on is dropped, so the weekday is not compared with the
    // date.
    auto klammer = text.find('(');
    if (klammer != std::string_view::npos) text = text.substr(0, klammer);
    text = Unicode::trimmen(text);
    auto teile = dreiTeile(text, '.', 1, 2, 1, 2, 4, 5);
    if (!teile) return std::nullopt;
    std::int64_t jahr = teile->c >= 10000 ? teile->c - 10000 : teile->c;
    return Tag::init(jahr, teile->b, teile->a);
}

// The order of attempts settles ambiguous texts, and a refusal by Tag::init moves on to the next
// one. "03/04/2024" is 3 April because the day is tried first; "03/14/2024" has no fourteenth
// month and is read as 14 March further down.
std::optional<Tag> datumErkennen(std::string_view text) {
    text = Unicode::trimmenMitZeilen(text);
    if (auto t = dreiTeile(text, '.', 1, 2, 1, 2, 4, 4))
        if (auto tag = Tag::init(t->c, t->b, t->a)) return tag;
    auto schraeg = dreiTeile(text, '/', 1, 2, 1, 2, 4, 4);
    if (schraeg)
        if (auto tag = Tag::init(schraeg->c, schraeg->b, schraeg->a)) return tag;
    if (auto t = dreiTeile(text, '-', 4, 4, 1, 2, 1, 2))
        if (auto tag = Tag::init(t->a, t->b, t->c)) return tag;
    if (auto t = dreiTeile(text, '.', 1, 2, 1, 2, 2, 2)) {
        // Two-digit years from 69 belong to the 1900s: 69 becomes 1969, 68 becomes 2068.
        std::int64_t jahr = t->c >= 69 ? 1900 + t->c : 2000 + t->c;
        if (auto tag = Tag::init(jahr, t->b, t->a)) return tag;
    }
    if (schraeg)
        if (auto tag = Tag::init(schraeg->c, schraeg->a, schraeg->b)) return tag;
    return mitMonatswort(text);
}

std::optional<Tag> datum(std::string_view text) {
    // The account files' form goes first because datumErkennen takes neither five-digit years nor
    // a weekday in parentheses.
    if (auto t = datumLesen(text)) return t;
    return datumErkennen(text);
}

// Reduces the text to digits, signs and marks, with "." as the only decimal mark. It does not
// check that a number results: "EUR" gives an empty text rather than nothing, which dezimal then
// refuses.
std::optional<std::string> betragNormalisieren(std::string_view text) {
    std::string ohneLeer;
    ohneLeer.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        ohneLeer += text[i];
    }
    if (Unicode::trimmenMitZeilen(ohneLeer).empty()) return std::nullopt;

    std::string behalten;
    std::size_t letztesKomma = std::string::npos, letzterPunkt = std::string::npos;
    for (std::size_t i = 0; i < ohneLeer.size(); ++i) {
        char c = ohneLeer[i];
        // The typographic minus sign U+2212 means "-".
        if (c == '\xE2' && ohneLeer.compare(i, 3, "\xE2\x88\x92") == 0) {
            behalten += '-';
            i += 2;
            continue;
        }
        if (ziffer(c) || c == '-' || c == '+') {
            behalten += c;
        } else if (c == ',') {
            letztesKomma = behalten.size();
            behalten += c;
        } else if (c == '.') {
            letzterPunkt = behalten.size();
            behalten += c;
        }
    }
    // Without a comma the points stay as they are: "1234.50" is ready, "1.234" means one and a
    // fraction, and "1.234.567" fails in dezimal at its second point.
    if (letztesKomma == std::string::npos) return behalten;
    // With both marks present, the later one separates the decimals and the
    // other groups thousands: "1.234,56" and "1,234.56" are the same amount.
    char dezimalzeichen = ',';
    char gruppenzeichen = '.';
    if (letzterPunkt != std::string::npos && letzterPunkt > letztesKomma) std::swap(dezimalzeichen, gruppenzeichen);
    std::string ergebnis;
    ergebnis.reserve(behalten.size());
    for (char c : behalten) {
        // For "1.234,56" the point is dropped and the comma becomes the point, giving "1234.56".
        // With commas alone each of them becomes a point, so "1,5" turns into "1.5".
        if (c == gruppenzeichen && letzterPunkt != std::string::npos) continue;
        ergebnis += c == dezimalzeichen ? '.' : c;
    }
    return ergebnis;
}

// Accepts one optional sign, digits and at most one point, and leaves the conversion to
// Dezimal::lesen. The sign is taken off first, so a second one as in "--5" or a trailing one fails
// the digit test.
std::optional<Dezimal> dezimal(std::string_view t) {
    bool negativ = false;
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
    } else if (!t.empty() && t[0] == '-') {
        t.remove_prefix(1);
        negativ = true;
    }
    if (t.empty() || t == ".") return std::nullopt;
    bool punkt = false;
    for (char c : t) {
        if (c == '.' && !punkt) {
            punkt = true;
        } else if (!ziffer(c)) {
            return std::nullopt;
        }
    }
    auto wert = Dezimal::lesen(t);
    if (!wert) return std::nullopt;
    return negativ ? -*wert : *wert;
}

// Blank text counts as zero; text that is not blank but holds no readable number throws.
Dezimal betrag(std::string_view text) {
    auto normal = betragNormalisieren(text);
    if (!normal) return Dezimal();
    auto wert = dezimal(*normal);
    if (!wert) throw ImportFehler::betrag(std::string(text));
    return *wert;
}

// Like betrag, but unreadable text also gives zero, so the caller cannot tell it from a real zero.
Dezimal betragOderNull(std::string_view text) {
    auto normal = betragNormalisieren(text);
    if (!normal) return Dezimal();
    return dezimal(*normal).value_or(Dezimal());
}

Dezimal gerundet(const Dezimal& wert) { return wert.gerundet(2); }

std::string datumText(const std::optional<Tag>& tag) {
    if (!tag) return {};
    static constexpr std::array<const char*, 7> kuerzel = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    // Every real booking's year: written digit by digit, as each account row carries two days.
    if (tag->jahr >= 0 && tag->jahr <= 89999 && tag->tag >= 1 && tag->tag <= 31 && tag->monat >= 1 &&
        tag->monat <= 12) {
        // Adding 10000 to 0..89999 gives 10000..99999, five digits in each case; the fixed layout
        // below relies on it.
        const auto jahr = static_cast<int>(tag->jahr + 10000);
        const auto t = static_cast<int>(tag->tag), m = static_cast<int>(tag->monat);
        const char* w = kuerzel[static_cast<std::size_t>(tag->wochentag())];
        const char text[] = {static_cast<char>('0' + t / 10), static_cast<char>('0' + t % 10), '.',
                             static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), '.',
                             static_cast<char>('0' + jahr / 10000), static_cast<char>('0' + jahr / 1000 % 10),
                             static_cast<char>('0' + jahr / 100 % 10), static_cast<char>('0' + jahr / 10 % 10),
                             static_cast<char>('0' + jahr % 10), ' ', '(', w[0], w[1], ')'};
        return std::string(text, sizeof text);
    }
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%02lld.%02lld.", static_cast<long long>(tag->tag),
                  static_cast<long long>(tag->monat));
    std::string r = puffer;
    // Wide sum: the year itself may be any int64.
    r += (Dezimal(tag->jahr) + Dezimal(10000)).text();
    r += " (";
    r += kuerzel[static_cast<std::size_t>(tag->wochentag())];
    r += ')';
    return r;
}

std::string euroText(const Dezimal& betrag) {
    Dezimal rund = gerundet(betrag);
    bool negativ = rund.istNegativ();
    // Fixed two places of the absolute value: "1234.50".
    std::string ziffern = rund.betragswert().text(2);
    auto punkt = ziffern.find('.');
    std::string_view ganz(ziffern.data(), punkt);
    std::string_view cent(ziffern.data() + punkt + 1, 2);

    std::string r;
    r.reserve(ganz.size() + ganz.size() / 3 + 10);
    if (negativ) r += '-';
    for (std::size_t i = 0; i < ganz.size(); ++i) {
        // A point goes in wherever the number of digits still to come is a multiple of three: in
        // "1234567" before the 2 and the 5, giving "1.234.567". The test i > 0 prevents a leading
        // point, as for "123".
        if (i > 0 && (ganz.size() - i) % 3 == 0) r += '.';
        r += ganz[i];
    }
    r += ',';
    r += cent;
    r += " \xE2\x82\xAC";
    return r;
}

std::optional<std::int64_t> ganzzahl(std::string_view s) {
    bool negativ = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negativ = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    // The magnitude is read unsigned because that of INT64_MIN, 9223372036854775808, does not fit
    // into int64. Negating it below wraps in unsigned arithmetic, and the cast then yields the
    // negative value.
    std::uint64_t betrag = 0;
    auto [ende, fehler] = std::from_chars(s.data(), s.data() + s.size(), betrag);
    if (fehler != std::errc() || ende != s.data() + s.size()) return std::nullopt;
    if (negativ) {
        if (betrag > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
        return static_cast<std::int64_t>(0 - betrag);
    }
    if (betrag > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(betrag);
}

std::string zeitstempel(std::chrono::system_clock::time_point moment) {
    const std::time_t t = std::chrono::system_clock::to_time_t(moment);
    std::tm lokal{};
    ::localtime_r(&t, &lokal);
    char text[64];
    // Fields run from year to second with fixed widths, so sorting the texts sorts them by local
    // time. tm_year counts from 1900 and tm_mon from 0: March 2026 arrives as 126 and 2.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d-%02d-%02d", lokal.tm_year + 1900, lokal.tm_mon + 1,
                  lokal.tm_mday, lokal.tm_hour, lokal.tm_min, lokal.tm_sec);
    return text;
}

}  // namespace Werte
