/*
 * Reads delimited text into a Tabelle and writes one back. On reading, lesen takes off a byte
 * order mark, notes the line ending, rejects text that is not UTF-8, picks the separator from the
 * first line and lets zeileLesen cut the bytes into rows. kopfZeileFinden then rates the leading
 * rows with kopfWertung, and the rows with content below the chosen header become the data. On
 * writing, schreiben sizes the buffer and appends row after row through zeileSchreiben, with
 * semicolons whatever separator was read.
 */
#include "core/CSV.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/ImportFehler.h"
#include "core/Unicode.h"
#include "core/Werte.h"
#include "plattform/Speicher.h"

namespace CSV {
namespace {

constexpr std::string_view bomBytes = "\xEF\xBB\xBF";

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF),
// with a fast path over runs of ASCII.
bool istUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        while (i + 16 <= n) {
            std::uint64_t a, b;
            std::memcpy(&a, s + i, 8);
            std::memcpy(&b, s + i + 8, 8);
            // A set top bit in any of the 16 bytes means non-ASCII, and the byte-wise checks below
            // take over from i.
            if ((a | b) & 0x8080808080808080ULL) break;
            i += 16;
        }
        if (i >= n) break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
        } else if (c < 0xC2) {
            // 80 to BF are continuation bytes and cannot start a character; C0 and C1 could only
            // begin overlong forms.
            return false;
        } else if (c < 0xE0) {
            if (i + 1 >= n || (s[i + 1] & 0xC0) != 0x80) return false;
            i += 2;
        } else if (c < 0xF0) {
            if (i + 2 >= n) return false;
            const unsigned char c1 = s[i + 1], c2 = s[i + 2];
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return false;
            if (c == 0xE0 && c1 < 0xA0) return false;   // overlong
            if (c == 0xED && c1 >= 0xA0) return false;  // surrogate
            i += 3;
        } else if (c < 0xF5) {
            if (i + 3 >= n) return false;
            const unsigned char c1 = s[i + 1], c2 = s[i + 2], c3 = s[i + 3];
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80) return false;
            if (c == 0xF0 && c1 < 0x90) return false;   // overlong
            if (c == 0xF4 && c1 >= 0x90) return false;  // above U+10FFFF
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// A single CR LF anywhere is enough. A lone CR is passed over and the search goes on behind it.
bool enthaeltCrLf(std::string_view text) {
    const char* p = text.data();
    const char* ende = p + text.size();
    while (p < ende) {
        const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(ende - p));
        if (!cr) return false;
        p = static_cast<const char*>(cr) + 1;
        if (p < ende && *p == '\n') return true;
    }
    return false;
}

bool istLeer(std::string_view zelle) {
    if (zelle.empty()) return true;
    const auto c = static_cast<unsigned char>(zelle.front());
    // Fast path: a visible ASCII character in front settles it. Bytes from 0x80 up may belong to a
    // Unicode space and need the full trim.
    if (c > 0x20 && c < 0x80) return false;
    return Unicode::trimmenMitZeilen(zelle).empty();
}

bool hatInhalt(const Zeile& zeile) {
    return std::any_of(zeile.begin(), zeile.end(), [](const std::string& z) { return !istLeer(z); });
}

// Compared as substrings of lower-cased cells, so entries must be lower case. Umlauts are spelled
// as UTF-8 bytes.
constexpr std::array<std::string_view, 24> kopfWoerter = {
    "buchung",          "buchungstag",  "datum",        "date",           "valuta",     "wertstellung",
    "betrag",           "amount",       "soll",         "haben",          "umsatz",     "w\xC3\xA4hrung",
    "waehrung",         "currency",     "verwendungszweck", "buchungstext", "beschreibung", "empf\xC3\xA4nger",
    "empfaenger",       "auftraggeber", "iban",         "karteninhaber",  "kategorie",  "umsatzart"};

// Whether a cell must be quoted when written.
struct Sonderzeichen {
    std::array<bool, 256> tabelle{};
    constexpr Sonderzeichen() {
        // The comma is not listed because rows are written with semicolons.
        tabelle[';'] = tabelle['"'] = tabelle['\n'] = tabelle['\r'] = true;
    }
};
constexpr Sonderzeichen sonderzeichen;

bool mussQuotiert(std::string_view zelle) {
    for (char c : zelle)
        if (sonderzeichen.tabelle[static_cast<unsigned char>(c)]) return true;
    return false;
}

}  // namespace

// A break at the end yields a last empty line: "a\r\nb\n" gives "a", "b" and "", and an empty text
// gives one empty line.
std::vector<std::string> zeilenTeilen(std::string_view text) {
    std::vector<std::string> zeilen;
    std::size_t anfang = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        zeilen.emplace_back(text.substr(anfang, i - anfang));
        // Steps over the LF of a CR LF pair, which would otherwise count as a second line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        anfang = i + 1;
    }
    zeilen.emplace_back(text.substr(anfang));
    return zeilen;
}

std::vector<Zeile> zeileLesen(std::string_view text, char trenner) {
    // The bytes that end an unquoted field. The quote is not among them, so a quote inside such a
    // field is ordinary text.
    std::array<bool, 256> halt{};
    halt[static_cast<unsigned char>(trenner)] = halt['\r'] = halt['\n'] = true;

    std::vector<Zeile> zeilen;
    {
        // Reserve for the rows up front so that the list never holds two copies
        // of itself while growing; capped against texts made of line breaks.
        std::size_t umbrueche = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // Without any LF the text may use bare CR as its line break.
        if (umbrueche == 0) umbrueche = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
        zeilen.reserve(std::min(umbrueche + 1, text.size() / 16 + 16));
    }

    const char* p = text.data();
    const char* const ende = p + text.size();
    std::size_t breite = 0;  // cells of the last row, so the next row is sized once
    Zeile zeile;
    std::string feld;  // scratch for fields that are not one plain run of bytes

    auto zeileFertig = [&] {
        // An empty line becomes a row without cells rather than vanishing, so row numbers still
        // match the text.
        if (zeile.size() == 1 && zeile.front().empty()) zeile.clear();  // an empty line
        if (!zeile.empty()) breite = zeile.size();
        zeilen.push_back(std::move(zeile));
        // A moved-from vector has no guaranteed content, so the next row starts from a fresh one.
        zeile = Zeile();
        zeile.reserve(breite);
    };
    auto weiterBisHalt = [&](const char* q) {
        while (q < ende && !halt[static_cast<unsigned char>(*q)]) ++q;
        return q;
    };

    zeile.reserve(breite);
    for (;;) {
        // At the start of a field: empty and not started.
        if (p == ende) {
            // The text ended right after a separator, so one empty cell is still due: "a;" gives
            // "a" and "". After a line break the row is empty and nothing is added.
            if (!zeile.empty()) {
                zeile.emplace_back();
                zeileFertig();
            }
            break;
        }
        if (*p == '"') {
            ++p;
            feld.clear();
            const char* stueck = p;
            // While this holds, the cell is built straight from the source bytes; otherwise it
            // comes from feld.
            bool einfach = true;  // the field is exactly the bytes between the quotes
            const char* schluss = nullptr;
            for (;;) {
                const void* q = std::memchr(p, '"', static_cast<std::size_t>(ende - p));
                if (!q) {
                    // Unbalanced quote: the rest of the text belongs to the field.
                    feld.append(p, static_cast<std::size_t>(ende - p));
                    schluss = ende;
                    p = ende;
                    break;
                }
                const char* anf = static_cast<const char*>(q);
                if (anf + 1 < ende && anf[1] == '"') {
                    // Copies up to and including the first of two quotes and skips the second, so
                    // "a""b" in quotes reads as a"b.
                    feld.append(p, static_cast<std::size_t>(anf + 1 - p));
                    einfach = false;
                    p = anf + 2;
                    continue;
                }
                feld.append(p, static_cast<std::size_t>(anf - p));
                schluss = anf;
                p = anf + 1;
                break;
            }
            // Text after the closing quote belongs to the field as well.
            const char* rest = weiterBisHalt(p);
            // For example "ab"cd before a separator becomes abcd.
            if (rest != p) {
                feld.append(p, static_cast<std::size_t>(rest - p));
                einfach = false;
                p = rest;
            }
            if (einfach)
                zeile.emplace_back(stueck, static_cast<std::size_t>(schluss - stueck));
            else
                zeile.emplace_back(feld);
        } else {
            const char* q = weiterBisHalt(p);
            zeile.emplace_back(p, static_cast<std::size_t>(q - p));
            p = q;
        }
        // The last row has no line break behind it and must be closed here.
        if (p == ende) {
            zeileFertig();
            break;
        }
        if (*p == trenner) {
            // Back at the start of a field with the row still open, so a separator at the very end
            // of the text is noticed there.
            ++p;
            continue;
        }
        // A line break: LF, CR or CR LF.
        if (*p == '\r' && p + 1 < ende && p[1] == '\n') ++p;
        ++p;
        zeileFertig();
    }
    return zeilen;
}

// Rates how much a row looks like a header: one point per cell containing a known word. Fewer than
// three filled cells, or a cell that is a date, give 0, since that speaks for a title line or a
// booking.
std::int64_t kopfWertung(const Zeile& zeile) {
    std::vector<std::string> zellen;
    zellen.reserve(zeile.size());
    std::size_t nichtLeer = 0;
    for (const auto& z : zeile) {
        zellen.push_back(Unicode::klein(Unicode::trimmenMitZeilen(z)));
        if (!zellen.back().empty()) ++nichtLeer;
    }
    if (nichtLeer < 3) return 0;
    for (const auto& z : zellen)
        if (!z.empty() && Werte::datum(z)) return 0;
    std::int64_t wertung = 0;
    for (const auto& z : zellen) {
        if (z.empty()) continue;
        for (auto wort : kopfWoerter)
            if (z.find(wort) != std::string::npos) {
                // Counted once per cell: "Buchungstag" contains both "buchung" and "buchungstag"
                // but earns one point.
                ++wertung;
                break;
            }
    }
    return wertung;
}

// Returns the index of the header row, or 0 if no row reaches three points or the list is empty.
std::int64_t kopfZeileFinden(const std::vector<Zeile>& zeilen) {
    if (zeilen.empty()) return 0;
    std::size_t beste = 0;
    std::int64_t besteWertung = kopfWertung(zeilen[0]);
    // Banks may put lines with account details above the header, so the first 40 rows are tried.
    const std::size_t grenze = std::min<std::size_t>(zeilen.size(), 40);
    for (std::size_t i = 0; i < grenze; ++i) {
        const std::int64_t wertung = kopfWertung(zeilen[i]);
        bool folgtPassend = false;
        // A candidate needs a filled row of the same width among the next three, as a real header
        // has data below it.
        for (std::size_t j = i + 1; j <= i + 3 && j < zeilen.size(); ++j)
            if (zeilen[j].size() == zeilen[i].size() && hatInhalt(zeilen[j])) {
                folgtPassend = true;
                break;
            }
        // Strictly greater, so the earlier row wins a tie. The first row set the starting mark
        // without needing a matching successor.
        if (folgtPassend && wertung > besteWertung) {
            beste = i;
            besteWertung = wertung;
        }
    }
    return besteWertung < 3 ? 0 : static_cast<std::int64_t>(beste);
}

Tabelle lesen(std::string_view bytes) {
    Tabelle t;
    t.bom = bytes.substr(0, 3) == bomBytes;
    if (t.bom) bytes.remove_prefix(3);
    t.zeilenende = enthaeltCrLf(bytes) ? "\r\n" : "\n";
    // Must come before the parsing, which copies bytes into cells without looking at their
    // encoding.
    if (!istUtf8(bytes)) throw ImportFehler::unbekannteKodierung();

    const std::string_view ersteZeile = bytes.substr(0, bytes.find_first_of("\r\n"));
    // Commas must outnumber semicolons; a tie, including none of either, chooses the semicolon.
    // Separators inside quotes count too.
    const auto kommas = std::count(ersteZeile.begin(), ersteZeile.end(), ',');
    const auto semikolons = std::count(ersteZeile.begin(), ersteZeile.end(), ';');
    t.trenner = kommas > semikolons ? ',' : ';';

    std::vector<Zeile> zeilen = zeileLesen(bytes, t.trenner);
    t.kopfZeile = kopfZeileFinden(zeilen);
    // An empty text gives no rows, and taking the header below would then index past the end.
    if (zeilen.empty()) return t;

    const auto kopf = static_cast<std::size_t>(t.kopfZeile);
    t.kopf = std::move(zeilen[kopf]);
    // Move the data rows to the front in place: no second list of rows.
    std::size_t ziel = 0;
    // Starts behind the header, so rows above it are dropped. ziel stays below i, so no row is
    // moved onto itself or overwritten before it was looked at.
    for (std::size_t i = kopf + 1; i < zeilen.size(); ++i)
        if (hatInhalt(zeilen[i])) zeilen[ziel++] = std::move(zeilen[i]);
    zeilen.resize(ziel);
    t.zeilen = std::move(zeilen);
    return t;
}

void zeileSchreiben(const Zeile& zeile, std::string& aus, const Tabelle& tabelle) {
    if (zeile.size() == 1 && zeile.front().empty()) {
        // Sets a row of one empty cell apart from a row without cells, which is written as a bare
        // line end.
        aus += "\"\"";
        aus += tabelle.zeilenende;
        return;
    }
    for (std::size_t i = 0; i < zeile.size(); ++i) {
        if (i > 0) aus += ';';
        const std::string_view z = zeile[i];
        if (!mussQuotiert(z)) {
            aus += z;
            continue;
        }
        aus += '"';
        std::size_t anfang = 0;
        // Doubles each quote by copying up to and including it and adding another: a"b is written
        // as "a""b".
        for (std::size_t q = z.find('"'); q != std::string_view::npos; q = z.find('"', anfang)) {
            aus.append(z.substr(anfang, q + 1 - anfang));
            aus += '"';
            anfang = q + 1;
        }
        aus.append(z.substr(anfang));
        aus += '"';
    }
    aus += tabelle.zeilenende;
}

std::string schreiben(const Tabelle& tabelle) {
    // One allocation in the usual case: every cell plus a separator and two quotes.
    std::size_t groesse = bomBytes.size();
    auto zaehlen = [&](const Zeile& z) {
        // The two extra bytes also cover rows without cells. Doubled quotes are not counted, so a
        // text full of them may still make the string grow.
        groesse += tabelle.zeilenende.size() + 2;
        for (const auto& zelle : z) groesse += zelle.size() + 3;
    };
    zaehlen(tabelle.kopf);
    for (const auto& z : tabelle.zeilen) zaehlen(z);

    std::string aus;
    aus.reserve(groesse);
    // Placed after reserve, which fixes the buffer, and before the first bytes are written into
    // it.
    Speicher::grosseSeiten(aus.data(), aus.capacity());
    // The mark is written back only if the table has it set, as lesen does for files that began
    // with one.
    if (tabelle.bom) aus += bomBytes;
    zeileSchreiben(tabelle.kopf, aus, tabelle);
    for (const auto& z : tabelle.zeilen) zeileSchreiben(z, aus, tabelle);
    return aus;
}

}  // namespace CSV
