/*
 * Reads a table of insured periods from the recognised words of a screenshot and turns each period
 * into an account row. lesen pairs the dates of the left column into periods, gathers the words at
 * the same height as cells, derives the column positions from the complete rows and sorts the
 * cells into nine slots. The contribution total and its three parts check each other, and one
 * missing value of the four is calculated. A single doubtful period makes the whole reading fail,
 * so callers get every paired period or an exception.
 */
#include "core/konten/SapBetriebsrente.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

// Positions as fractions of the image.
constexpr double datumsSpalte = 0.15;
constexpr double gleichesDatum = 0.008;
constexpr double zeitraumPaar = 0.035;
// Reach above and below the middle of a period's two dates within which a word belongs to its row.
constexpr double zeilenBand = 0.017;
// Two readings closer than this in x are taken for the same cell, even from different passes.
constexpr double gleicheZelle = 0.02;
// Largest distance from a column's position at which a cell is still assigned to it.
constexpr double spaltenFang = 0.03;
// An amount, not a position: the total may differ from its parts by this much.
constexpr double summenToleranz = 0.02;

bool ziffer(char c) { return c >= '0' && c <= '9'; }

std::string_view getrimmt(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool leerraum(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Whole digits at pos; moves pos past them.
bool ziffern(std::string_view t, std::size_t& pos, std::size_t anzahl) {
    // On failure pos stays at the offending character; datum gives up then, so nothing is read
    // from there.
    for (std::size_t i = 0; i < anzahl; ++i, ++pos)
        if (pos >= t.size() || !ziffer(t[pos])) return false;
    return true;
}

// Expects digits only and has no overflow check; its callers pass two or four digits.
int zahl(std::string_view t) {
    int n = 0;
    for (char c : t) n = n * 10 + (c - '0');
    return n;
}

// Recognised character upside down to the character meant.
char gedreht(char c) {
    // 6 and 9 change places, and letters stand for the digits they resemble when turned. The
    // default returns the zero byte as "no counterpart", which is not the character '0'.
    switch (c) {
        case 'Z': case 'z': case '2': return '2';
        case 'L': case '/': case '7': return '7';
        case 'E': case '3': return '3';
        case 'S': case '5': return '5';
        case '6': return '9';
        case '9': return '6';
        case '\'': case ',': case '.': return '.';
        case '0': return '0';
        case '1': case 'I': case 'l': return '1';
        case '8': return '8';
        case '4': case 'h': return '4';
        default: return 0;
    }
}

// Cyrillic letters that recognition gives for Latin ones.
std::string lateinisch(std::string_view text) {
    static const std::pair<char32_t, char> paare[] = {
        {U'\u041C', 'M'}, {U'\u043C', 'm'}, {U'\u0430', 'a'}, {U'\u0445', 'x'}, {U'\u0406', 'I'}, {U'\u0456', 'i'},
        {U'\u0422', 'T'}, {U'\u041E', 'O'}, {U'\u043E', 'o'}, {U'\u0435', 'e'}, {U'\u0441', 'c'}};
    std::string aus;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = Unicode::naechster(text, pos);
        // Ends the loop if the decoder does not advance, which would otherwise repeat for ever.
        if (pos <= start) break;
        auto it = std::find_if(std::begin(paare), std::end(paare), [c](const auto& p) { return p.first == c; });
        if (it != std::end(paare))
            aus += it->second;
        else
            aus.append(text.substr(start, pos - start));
    }
    return aus;
}

std::string ohneLeerzeichen(std::string_view t) {
    std::string aus;
    for (char c : t)
        if (c != ' ') aus += c;
    return aus;
}

// The extra columns carry plain figures: the euro text without its currency sign.
std::string ohneEuro(const Dezimal& betrag) {
    static constexpr std::string_view zeichen = " \xE2\x82\xAC";
    std::string text = Werte::euroText(betrag);
    // The search goes on at p because the text behind the erased sign has moved there.
    for (auto p = text.find(zeichen); p != std::string::npos; p = text.find(zeichen, p)) text.erase(p, zeichen.size());
    return text;
}

struct Datumswort {
    double y;
    std::string text;
};

// One table row while it is being read. The height halfway between the two dates decides which
// words belong to it, and the label names the period in hints and errors.
struct GelesenerZeitraum {
    Tag von, bis;
    double mitte;
    std::string label;
    std::vector<std::pair<double, SapBetriebsrente::Zelle>> zellen;  // x and cell
};

}  // namespace

namespace SapBetriebsrente {

// The order must match the 17 cells that kontoZeile writes.
const Zeile& kopf() {
    static const Zeile k = {"Konto", "Datum", "Wertstellung", "Art", "Beschreibung", "Betrag", "W\u00e4hrung",
                            "Gegenpartei", "Referenz", "Anrechenbare Bez\u00fcge", "Finanzierungsbeitrag gesamt",
                            "BU Jahresrente bis 60", "BU Stufe", "BU Beitrag", "Todesfallkapital",
                            "Hinterbliebene Stufe", "Hinterbliebene Beitrag"};
    return k;
}

// One white-space character may follow each dot, so "01. 02.2024" reads like "01.02.2024".
// Anything left over after the year makes the text no date.
std::optional<Tag> datum(std::string_view text) {
    const std::string_view t = getrimmt(text);
    std::size_t pos = 0;
    auto punkt = [&] {
        if (pos >= t.size() || t[pos] != '.') return false;
        ++pos;
        if (pos < t.size() && leerraum(t[pos])) ++pos;
        return true;
    };
    const std::size_t tagPos = pos;
    if (!ziffern(t, pos, 2) || !punkt()) return std::nullopt;
    const std::size_t monatPos = pos;
    if (!ziffern(t, pos, 2) || !punkt()) return std::nullopt;
    const std::size_t jahrPos = pos;
    if (!ziffern(t, pos, 4) || pos != t.size()) return std::nullopt;
    return Tag::init(zahl(t.substr(jahrPos, 4)), zahl(t.substr(monatPos, 2)), zahl(t.substr(tagPos, 2)));
}

// Takes digits, one comma or point and exactly two decimals. "1234,56" reads, while "1.234,56"
// fails because the first separator is not the third character from the end. A sign is refused as
// well.
std::optional<Dezimal> betrag(std::string_view text) {
    std::string t(getrimmt(text));
    std::replace(t.begin(), t.end(), ',', '.');
    const auto punkt = t.find('.');
    if (punkt == std::string::npos || punkt == 0 || t.size() - punkt != 3) return std::nullopt;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (i != punkt && !ziffer(t[i])) return std::nullopt;
    return Dezimal::lesen(t);
}

std::optional<std::string> stufe(std::string_view text) {
    std::string t = Unicode::klein(getrimmt(text));
    std::string s;
    // Recognition easily confuses "I" and "l", so "lnd." becomes "ind" and is still understood;
    // dots do not matter.
    for (char c : t)
        if (c != '.') s += c == 'l' ? 'i' : c;
    if (s == "max") return "Max.";
    if (s == "ind") return "Ind.";
    if (s == "min") return "Min.";
    return std::nullopt;
}

std::optional<std::string> zurueckdrehen(std::string_view text) {
    // Every character of the table is ASCII, so bytes count as characters here.
    if (text.size() <= 4) return std::nullopt;
    std::string aus;
    // Turning an image by 180 degrees also reverses the order of the characters, hence the walk
    // from the end: "00'SZL" gives "725.00".
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const char c = gedreht(*it);
        if (!c) return std::nullopt;
        aus += c;
    }
    // If the separator was lost, the last two digits are the cents: "00SZL" gives "72500" and then
    // "725.00".
    if (aus.find('.') == std::string::npos) {
        if (aus.size() < 3) return std::nullopt;
        aus.insert(aus.size() - 2, ".");
    }
    // Also refuses a point in the wrong place or more than one.
    if (!betrag(aus)) return std::nullopt;
    return aus;
}

std::optional<Zelle> zelle(std::string_view text) {
    const std::string_view t = getrimmt(text);
    // The upright reading has to be tried first, since many amounts also read upside down: "96.00"
    // would turn into "00.96".
    if (betrag(t)) {
        std::string s(t);
        std::replace(s.begin(), s.end(), ',', '.');
        return Zelle{s, false};
    }
    // Only the level words need the Latin letters; amounts are tested on the text as recognised.
    if (auto s = stufe(lateinisch(t))) return Zelle{*s, false};
    if (auto s = zurueckdrehen(t)) return Zelle{*s, true};
    return std::nullopt;
}

// The nine slots are the table's columns from left to right: 0 income, 1 total contribution, 2
// disability pension, 3 its level, 4 its contribution, 5 death benefit, 6 survivors' level, 7
// survivors' contribution, 8 old-age contribution. Checks 1 against 4, 7 and 8, and answers true
// if one of them is missing or unreadable, because then nothing contradicts the rest.
bool summeStimmt(const std::array<std::optional<std::string>, 9>& z) {
    std::optional<Dezimal> w[4];
    const int spalten[4] = {1, 4, 7, 8};
    for (int i = 0; i < 4; ++i) {
        if (!z[spalten[i]]) return true;
        w[i] = betrag(*z[spalten[i]]);
        if (!w[i]) return true;
    }
    return std::fabs((*w[0] - *w[1] - *w[2] - *w[3]).alsDouble()) <= summenToleranz;
}

Lesung lesen(const std::vector<OCRLesung>& durchgaenge) {
    // Period dates: the date column of every pass, a repetition within 0.008 counted once.
    std::vector<Datumswort> daten;
    for (const OCRLesung& d : durchgaenge)
        for (const OCRWort& w : d) {
            // The height must be finite, as sorting and distances depend on it; the negated
            // comparison also drops a word whose x is not a number.
            if (!std::isfinite(w.y) || !(w.x < datumsSpalte) || !datum(w.text)) continue;
            const bool schon = std::any_of(daten.begin(), daten.end(),
                                           [&](const Datumswort& g) { return std::fabs(g.y - w.y) < gleichesDatum; });
            if (!schon) daten.push_back({w.y, w.text});
        }
    std::stable_sort(daten.begin(), daten.end(), [](const Datumswort& a, const Datumswort& b) { return a.y < b.y; });
    // A period needs two dates.
    if (daten.size() < 2) throw SapFehler::keineTabelle();

    // Periods: start date above end date, less than 0.035 apart.
    std::vector<GelesenerZeitraum> perioden;
    // f is the possible start and i the date after it. A pair uses up both; otherwise the upper
    // date is dropped and the lower one becomes the next start. With heights 0.200, 0.300 and
    // 0.320, the first stays alone and the other two form a period with its middle at 0.310.
    for (std::size_t f = 0, i = 1; i < daten.size();) {
        const auto von = datum(daten[f].text), bis = datum(daten[i].text);
        if (daten[i].y - daten[f].y < zeitraumPaar && von && bis) {
            perioden.push_back({*von, *bis, (daten[f].y + daten[i].y) / 2,
                                ohneLeerzeichen(daten[f].text) + " bis " + ohneLeerzeichen(daten[i].text), {}});
            f += 2;
            i = f + 1;
        } else {
            f = i;
            i = i + 1;
        }
    }

    // Cells of each period: a plain reading beats one that had to be turned; otherwise the first wins.
    for (GelesenerZeitraum& p : perioden) {
        for (const OCRLesung& d : durchgaenge) {
            std::vector<const OCRWort*> sortiert;
            for (const OCRWort& w : d) sortiert.push_back(&w);
            // Goes through the words from left to right, so which of two close readings comes
            // first does not depend on the recogniser's order.
            std::stable_sort(sortiert.begin(), sortiert.end(), [](const OCRWort* a, const OCRWort* b) { return a->x < b->x; });
            for (const OCRWort* w : sortiert) {
                if (!(w->x >= datumsSpalte) || !(std::fabs(w->y - p.mitte) < zeilenBand)) continue;
                auto z = zelle(w->text);
                if (!z) continue;
                auto nah = std::find_if(p.zellen.begin(), p.zellen.end(),
                                        [&](const auto& c) { return std::fabs(c.first - w->x) < gleicheZelle; });
                if (nah == p.zellen.end())
                    p.zellen.emplace_back(w->x, std::move(*z));
                else if (nah->second.kopfstehend && !z->kopfstehend)
                    *nah = {w->x, std::move(*z)};
            }
        }
        // Needed for the column positions below, where the n-th cell of a complete row is taken
        // for the n-th column.
        std::stable_sort(p.zellen.begin(), p.zellen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    // Column positions: the median x of each cell over the complete rows.
    std::array<double, 9> spalten{};
    {
        // Only rows with exactly nine cells count, since a gap would shift the cells behind it
        // into wrong columns. For an even number of values the upper middle one is taken: of 0.30
        // and 0.32 it is 0.32.
        std::array<std::vector<double>, 9> xs;
        for (const GelesenerZeitraum& p : perioden)
            if (p.zellen.size() == 9)
                for (std::size_t c = 0; c < 9; ++c) xs[c].push_back(p.zellen[c].first);
        // Without one complete row no column can be located, so the reading stops even if periods
        // were found.
        if (xs[0].empty()) throw SapFehler::keineTabelle();
        for (std::size_t c = 0; c < 9; ++c) {
            std::sort(xs[c].begin(), xs[c].end());
            spalten[c] = xs[c][xs[c].size() / 2];
        }
    }

    Lesung lesung;
    std::vector<std::string> fehler;
    for (const GelesenerZeitraum& p : perioden) {
        std::array<std::optional<std::string>, 9> slot;
        std::array<bool, 9> gedrehtMarke{};
        for (const auto& [x, z] : p.zellen) {
            std::size_t beste = 0;
            for (std::size_t c = 1; c < 9; ++c)
                if (std::fabs(x - spalten[c]) < std::fabs(x - spalten[beste])) beste = c;
            // A cell too far from its nearest column is dropped. If two cells fall to the same
            // column, the left one stays, as the cells are sorted by x.
            if (!(std::fabs(x - spalten[beste]) < spaltenFang) || slot[beste]) continue;
            slot[beste] = z.text;
            if (z.kopfstehend) gedrehtMarke[beste] = true;
        }
        // If the sum is off, the contributions that had to be turned are the doubtful ones and are
        // cleared. A single cleared one is calculated below: a total of 300.00 with 40.00, 25.00
        // and a turned 325.00 drops the last and gets 235.00. With two or more cleared, the period
        // ends as an error.
        if (!summeStimmt(slot))
            for (std::size_t c : {1u, 4u, 7u, 8u})
                if (gedrehtMarke[c]) {
                    slot[c].reset();
                    gedrehtMarke[c] = false;
                }
        // Turned cells that are kept are reported, since a turned reading can look plausible and
        // still be wrong.
        for (std::size_t c = 0; c < 9; ++c)
            if (gedrehtMarke[c])
                lesung.hinweise.push_back(p.label + ": \u201E" + *slot[c] +
                                          "\u201C stand kopfstehend im Bild und wurde zur\u00fcckgedreht, bitte mit dem "
                                          "Bild vergleichen");

        auto wert = [&](std::size_t c) { return slot[c] ? betrag(*slot[c]) : std::nullopt; };
        std::optional<Dezimal> gesamt = wert(1), bu = wert(4), hb = wert(7), alter = wert(8);
        const int fehlen = !gesamt + !bu + !hb + !alter;
        // One unknown can be solved from the other three, which are certain to be present inside
        // this block. With two or more missing, the gaps stay and the period is reported as
        // incomplete.
        if (fehlen == 1) {
            std::string text;
            if (!alter) {
                alter = *gesamt - *bu - *hb;
                text = ": Beitrag Altersversorgung aus der Summe errechnet (nicht erkannt)";
            } else if (!hb) {
                hb = *gesamt - *bu - *alter;
                text = ": Beitrag Hinterbliebene aus der Summe errechnet (nicht erkannt)";
            } else if (!bu) {
                bu = *gesamt - *hb - *alter;
                text = ": Beitrag Berufsunf\u00e4higkeit aus der Summe errechnet (nicht erkannt)";
            } else {
                gesamt = *bu + *hb + *alter;
                text = ": Finanzierungsbeitrag gesamt aus der Summe der drei Teile errechnet (nicht erkannt)";
            }
            lesung.hinweise.push_back(p.label + text);
        }

        const auto bezuege = wert(0), buRente = wert(2), todesfall = wert(5);
        const auto buStufe = slot[3] ? stufe(*slot[3]) : std::nullopt;
        const auto hbStufe = slot[6] ? stufe(*slot[6]) : std::nullopt;
        // Only contributions can be calculated; a missing income, pension, death benefit or level
        // cannot be recovered from other cells.
        if (bezuege && gesamt && buRente && buStufe && bu && todesfall && hbStufe && hb && alter) {
            // A calculated value meets this test by its construction, so it mainly catches four
            // recognised amounts that contradict each other.
            if (std::fabs((*gesamt - *bu - *hb - *alter).alsDouble()) <= summenToleranz)
                lesung.zeitraeume.push_back(
                    {p.von, p.bis, *bezuege, *gesamt, *buRente, *buStufe, *bu, *todesfall, *hbStufe, *hb, *alter});
            else
                fehler.push_back(p.label + ": " + gesamt->text() + " ist nicht " + bu->text() + " + " + hb->text() +
                                 " + " + alter->text());
        } else {
            std::string text = p.label + ": Zellen fehlen oder sind nicht lesbar (";
            // Lists the slots in column order with "?" for a gap, so the user sees which cell is
            // missing.
            for (std::size_t c = 0; c < 9; ++c) text += (c ? " " : "") + slot[c].value_or("?");
            fehler.push_back(text + ")");
        }
    }
    // Thrown after all periods were examined, so the exception names every failed one; periods
    // that read well are withheld too.
    if (!fehler.empty()) throw SapFehler::unsicher(std::move(fehler));
    if (lesung.zeitraeume.empty()) throw SapFehler::keineTabelle();
    return lesung;
}

// Drops the hints about turned and calculated cells; a caller who has to show them must use lesen.
std::vector<Zeitraum> zeitraeume(const std::vector<OCRLesung>& durchgaenge) { return lesen(durchgaenge).zeitraeume; }

std::vector<Zeitraum> zeitraeume(const OCRLesung& woerter) { return lesen(std::vector<OCRLesung>{woerter}).zeitraeume; }

// The period's end goes into the booking date and its start into the value date. The amount is the
// old-age part alone, while the total and the other parts stand in the extra columns and do not
// enter the balance.
Zeile kontoZeile(const Zeitraum& z) {
    return {"SAP[Betriebsrente]",
            Werte::datumText(z.bis),
            Werte::datumText(z.von),
            "Beitrag",
            "Altersversorgung, Absicherungszeitraum " + z.von.description() + " bis " + z.bis.description(),
            Werte::euroText(z.altersversorgung),
            "EUR",
            "SAP-Versorgungssystem",
            "Wahlentscheidung",
            ohneEuro(z.bezuege),
            ohneEuro(z.beitragGesamt),
            ohneEuro(z.buRente),
            z.buStufe,
            ohneEuro(z.buBeitrag),
            ohneEuro(z.todesfall),
            z.hbStufe,
            ohneEuro(z.hbBeitrag)};
}

// Sorts its own copy by start day; periods with the same start keep their order.
std::vector<Zeile> kontoZeilen(std::vector<Zeitraum> zeitraeume) {
    std::stable_sort(zeitraeume.begin(), zeitraeume.end(),
                     [](const Zeitraum& a, const Zeitraum& b) { return a.von < b.von; });
    std::vector<Zeile> zeilen;
    zeilen.reserve(zeitraeume.size());
    for (const auto& z : zeitraeume) zeilen.push_back(kontoZeile(z));
    return zeilen;
}

// The key is the start of the period, which kontoZeile puts into cell 2. Rows with fewer than
// three cells share the empty key.
std::string schluessel(const Zeile& zeile) { return zeile.size() > 2 ? zeile[2] : std::string(); }

std::string zeilenText(const Zeile& zeile) {
    auto zelle = [&](std::size_t i) { return i < zeile.size() ? zeile[i] : std::string(); };
    // Cuts at the first blank to keep the date alone; a text without a blank stays whole, because
    // find then returns npos and substr takes everything.
    auto ohneWochentag = [](const std::string& t) { return t.substr(0, t.find(' ')); };
    return ohneWochentag(zelle(2)) + " bis " + ohneWochentag(zelle(1)) + ": " + zelle(5);
}

}  // namespace SapBetriebsrente
