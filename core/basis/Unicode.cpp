/*
 * Text functions for UTF-8 built on utf8proc: checking, trimming, splitting, case and normal
 * forms, grapheme counts and ordering. Much of it walks the text with naechster, which moves on by
 * at least one byte even over broken input, so those loops end. Broken bytes are kept where
 * possible rather than reported. Results given as string_view point into the caller's text and are
 * valid as long as it is.
 */
#include "core/basis/Unicode.h"

#include <cstdlib>
#include <utf8proc.h>

namespace Unicode {
namespace {

bool istLeerzeichen(char32_t c) {
    // A tab is a control character to Unicode, not a space separator, so it needs its own test.
    // The no-break space is covered by the category.
    if (c == '\t') return true;
    auto kat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return kat == UTF8PROC_CATEGORY_ZS;
}

bool istAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Moves both ends inwards while the predicate accepts the code point there. A broken byte reads as
// U+FFFD, which neither spaces nor line breaks include, so trimming stops at it. If everything is
// trimmed, the first loop reaches the end and the second does not run.
template <typename Praedikat>
std::string_view trimmenMit(std::string_view text, Praedikat weg) {
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        std::size_t p = anfang;
        char32_t c = naechster(text, p);
        if (!weg(c)) break;
        anfang = p;
    }
    std::size_t ende = text.size();
    while (ende > anfang) {
        // Step back to the start of the last code point.
        std::size_t s = ende - 1;
        while (s > anfang && (static_cast<unsigned char>(text[s]) & 0xC0) == 0x80) --s;
        std::size_t p = s;
        char32_t c = naechster(text, p);
        if (!weg(c)) break;
        ende = s;
    }
    return text.substr(anfang, ende - anfang);
}

// Runs utf8proc's mapping with the given options. The library allocates the result, so it is
// copied by its length and then released with free.
std::string abbilden(std::string_view text, int optionen) {
    if (text.empty()) return {};
    utf8proc_uint8_t* aus = nullptr;
    auto n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                          static_cast<utf8proc_ssize_t>(text.size()), &aus,
                          static_cast<utf8proc_option_t>(optionen));
    if (n < 0) return std::string(text);  // invalid UTF-8 stays as it is
    std::string r(reinterpret_cast<char*>(aus), static_cast<std::size_t>(n));
    std::free(aus);
    return r;
}

template <typename Fn>
std::string jeZeichen(std::string_view text, Fn f) {
    std::string r;
    r.reserve(text.size());
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t start = p;
        char32_t c = naechster(text, p);
        // U+FFFD can mean a broken byte or a real replacement character in the text. The real one
        // spans three bytes, a broken one advances by one; broken bytes are copied as they are,
        // without going through f.
        if (c == 0xFFFD && !(p - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            r.append(text.substr(start, p - start));
            continue;
        }
        anhaengen(r, f(c));
    }
    return r;
}

}  // namespace

bool istGueltigesUtf8(std::string_view text) {
    std::size_t i = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t laenge;
        char32_t cp;
        // The lead byte tells the length and carries the top bits of the code point.
        if ((c & 0xE0) == 0xC0) {
            laenge = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            laenge = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            laenge = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte without a lead byte, or 0xF8 and above.
            return false;
        }
        // The text ends in the middle of a sequence.
        if (i + laenge > n) return false;
        for (std::size_t k = 1; k < laenge; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Refuses longer spellings than needed: C0 AF would decode to 0x2F, which fits in one
        // byte.
        if ((laenge == 2 && cp < 0x80) || (laenge == 3 && cp < 0x800) || (laenge == 4 && cp < 0x10000)) return false;
        // Surrogates and values past the end of Unicode are not characters in UTF-8.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += laenge;
    }
    return true;
}

// Decodes the code point at pos and moves pos behind it. Callers make sure that pos is inside the
// text, since even a failed read advances it.
char32_t naechster(std::string_view text, std::size_t& pos) {
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                              static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
    if (n <= 0) {
        ++pos;
        return 0xFFFD;
    }
    pos += static_cast<std::size_t>(n);
    return static_cast<char32_t>(cp);
}

void anhaengen(std::string& ziel, char32_t zeichen) {
    utf8proc_uint8_t puffer[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(zeichen), puffer);
    ziel.append(reinterpret_cast<char*>(puffer), static_cast<std::size_t>(n));
}

// Empty parts are dropped: "a;;b;" split at ";" gives "a" and "b".
std::vector<std::string_view> teilen(std::string_view text, char trenner) {
    std::vector<std::string_view> teile;
    std::size_t start = 0;
    for (;;) {
        const auto pos = text.find(trenner, start);
        const auto teil = text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start);
        if (!teil.empty()) teile.push_back(teil);
        if (pos == std::string_view::npos) return teile;
        start = pos + 1;
    }
}

bool istZeilenumbruch(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::size_t zeilenumbruchLaenge(std::string_view text, std::size_t pos) {
    // Reads 0 past the end, so the tests below need no length checks.
    auto byte = [&](std::size_t i) { return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u; };
    const unsigned c = byte(0);
    // Tested before the single "\r", so that a CRLF pair counts as one break.
    if (c == '\r' && byte(1) == '\n') return 2;
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r') return 1;
    if (c == 0xC2 && byte(1) == 0x85) return 2;
    if (c == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) return 3;
    return 0;
}

// Empty lines are left out, unlike in zeilenBisLF.
std::vector<std::string_view> zeilen(std::string_view text) {
    std::vector<std::string_view> aus;
    std::size_t start = 0, p = 0;
    while (p < text.size()) {
        if (const std::size_t laenge = zeilenumbruchLaenge(text, p)) {
            if (p > start) aus.push_back(text.substr(start, p - start));
            p += laenge;
            start = p;
        } else {
            // Stepping by bytes is enough: in valid UTF-8 the first byte of a line break cannot
            // occur inside another character.
            ++p;
        }
    }
    if (p > start) aus.push_back(text.substr(start));
    return aus;
}

// Breaks at "\n" alone and drops one "\r" before it. Empty lines count, and what follows the last
// break is a line too: "a\r\nb\n" gives "a", "b" and "".
std::vector<std::string_view> zeilenBisLF(std::string_view text) {
    std::vector<std::string_view> r;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        const std::size_t ende = (i > start && text[i - 1] == '\r') ? i - 1 : i;
        r.push_back(text.substr(start, ende - start));
        start = i + 1;
    }
    r.push_back(text.substr(start));
    return r;
}

std::string_view trimmen(std::string_view text) { return trimmenMit(text, istLeerzeichen); }

std::string_view trimmenMitZeilen(std::string_view text) {
    return trimmenMit(text, [](char32_t c) { return istLeerzeichen(c) || istZeilenumbruch(c); });
}

std::string_view trimmenNurZeilen(std::string_view text) { return trimmenMit(text, istZeilenumbruch); }

std::string klein(std::string_view text) {
    // ASCII needs no decoding. Otherwise each code point maps to a single one, so no character
    // expands into several.
    if (istAscii(text)) {
        std::string r(text);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return r;
    }
    return jeZeichen(text, [](char32_t c) {
        return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
    });
}

std::string gross(std::string_view text) {
    return jeZeichen(text, [](char32_t c) {
        return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
    });
}

std::string nfc(std::string_view text) {
    // ASCII text is already in composed form.
    if (istAscii(text)) return std::string(text);
    return abbilden(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

std::string nfd(std::string_view text) { return abbilden(text, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE); }

// The loosest form, for searching and sorting: case and accents are removed, so "Ärger" and
// "arger" fold alike. Invalid UTF-8 comes back unfolded.
std::string falten(std::string_view text) {
    return abbilden(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK);
}

// Equal bytes spare the normalising; otherwise a composed "ä" equals an "a" followed by a
// combining diaeresis.
bool gleich(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

int vergleichen(std::string_view a, std::string_view b) {
    // UTF-8 byte order equals scalar value order.
    std::string x = nfc(a), y = nfc(b);
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::size_t graphemAnzahl(std::string_view text) {
    std::size_t anzahl = 0, p = 0;
    // Must be carried through the whole walk: flags and joined emoji are recognised by more than
    // the two neighbouring code points.
    utf8proc_int32_t zustand = 0;
    char32_t vorher = 0;
    bool erstes = true;
    while (p < text.size()) {
        char32_t c = naechster(text, p);
        if (erstes || utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(vorher),
                                                      static_cast<utf8proc_int32_t>(c), &zustand))
            ++anzahl;
        erstes = false;
        vorher = c;
    }
    return anzahl;
}

std::string graphemPraefix(std::string_view text, std::size_t n) {
    std::size_t anzahl = 0, p = 0;
    utf8proc_int32_t zustand = 0;
    char32_t vorher = 0;
    bool erstes = true;
    while (p < text.size()) {
        std::size_t start = p;
        char32_t c = naechster(text, p);
        if (erstes || utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(vorher),
                                                      static_cast<utf8proc_int32_t>(c), &zustand)) {
            // Cuts where cluster n + 1 begins, so a cluster is not split; n = 0 gives the empty
            // text, and a text with n clusters or fewer comes back whole.
            if (anzahl == n) return std::string(text.substr(0, start));
            ++anzahl;
        }
        erstes = false;
        vorher = c;
    }
    return std::string(text);
}

namespace {

bool ziffer(char c) { return c >= '0' && c <= '9'; }

// The next run of digits or of other characters.
std::string_view stueck(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    // Needs pos inside the text; the first character decides which kind of run is taken.
    const bool zahl = ziffer(text[pos]);
    while (pos < text.size() && ziffer(text[pos]) == zahl) ++pos;
    return text.substr(start, pos - start);
}

int zahlenVergleichen(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    // With leading zeros gone, the longer number is the larger, so numbers of any length compare
    // without conversion: "007" becomes "7" and comes before "12".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares run by run, digits by value and other text in the given form. "Seite 9" comes before
// "Seite 10": the first runs are equal, then 9 is less than 10.
int natuerlich(std::string_view a, std::string_view b, std::string (*form)(std::string_view)) {
    std::size_t pa = 0, pb = 0;
    while (pa < a.size() && pb < b.size()) {
        const auto sa = stueck(a, pa);
        const auto sb = stueck(b, pb);
        int c = 0;
        if (ziffer(sa.front()) && ziffer(sb.front())) {
            c = zahlenVergleichen(sa, sb);
        } else {
            c = form(sa).compare(form(sb));
        }
        if (c != 0) return c < 0 ? -1 : 1;
    }
    // One text has run out, and the one with something left comes later.
    if (pa < a.size()) return 1;
    if (pb < b.size()) return -1;
    return 0;
}

}  // namespace

// Each pass decides what the one before left equal: first without case and accents, then with
// accents ("a" before "ä"), last by bytes, which separates "A" from "a" and "a01" from "a1". So 0
// means identical bytes, and sorting gives a fixed order.
int natuerlichVergleichen(std::string_view a, std::string_view b) {
    if (int c = natuerlich(a, b, &falten); c != 0) return c;
    if (int c = natuerlich(a, b, &klein); c != 0) return c;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace Unicode
