/*
 * Works on whole table values: the editing functions take a table by reference and return a
 * changed copy, or an unchanged one when the request does not apply. Copying the complete table
 * first is what carries the settings besides header and rows along. Rows may be shorter than the
 * header, so code that touches a column checks or pads the row first. Clipboard text passes
 * through one pair of functions, `textAusZeilen` for writing and `zeilenAusText` for reading,
 * which share the quoting rules.
 */
#include "core/dokumente/TabellenBearbeitung.h"

#include <algorithm>

#include "core/basis/Unicode.h"

namespace TabellenBearbeitung {

namespace {

bool istAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Folding every cell through Unicode is the cost of a search; plain ASCII needs only lower case.
std::string gefaltet(std::string_view s) {
    if (istAscii(s)) {
        std::string r(s);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return r;
    }
    return Unicode::falten(s);
}

// `suche` must already have gone through `gefaltet`, since only the cell is folded here. `puffer`
// belongs to the caller, so one string serves the whole search.
bool enthaelt(std::string_view zelle, const std::string& suche, std::string& puffer) {
    if (istAscii(zelle)) {
        // No allocation for the common case: compare lower-cased bytes in place.
        if (suche.size() > zelle.size()) return false;
        auto klein = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        const auto it = std::search(zelle.begin(), zelle.end(), suche.begin(), suche.end(),
                                    [&](char a, char b) { return klein(a) == b; });
        // An empty search is found at begin(), which in an empty cell is also end(); hence the
        // extra test.
        return it != zelle.end() || suche.empty();
    }
    puffer = Unicode::falten(zelle);
    return puffer.find(suche) != std::string::npos;
}

// With 3 rows, nothing or 5 gives 3 (append), -1 gives 0 and 2 stays 2. The result is a valid
// insert position in each case.
std::size_t geklemmt(std::optional<std::int64_t> position, std::size_t anzahl) {
    if (!position || *position > static_cast<std::int64_t>(anzahl)) return anzahl;
    if (*position < 0) return 0;
    return static_cast<std::size_t>(*position);
}

}  // namespace

std::vector<std::size_t> filtern(const Tabelle& tabelle, std::optional<std::size_t> spalte, std::string_view suche) {
    std::vector<std::size_t> r;
    const std::string_view s = Unicode::trimmen(suche);
    // Tested after trimming, so a search of blanks alone also returns all row indices.
    if (s.empty()) {
        r.resize(tabelle.zeilen.size());
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = i;
        return r;
    }
    const std::string gesucht = gefaltet(s);
    std::string puffer;
    for (std::size_t i = 0; i < tabelle.zeilen.size(); ++i) {
        const auto& zeile = tabelle.zeilen[i];
        bool treffer = false;
        // A row too short to have the chosen column is no hit.
        if (spalte) {
            treffer = *spalte < zeile.size() && enthaelt(zeile[*spalte], gesucht, puffer);
        } else {
            for (const auto& zelle : zeile)
                if (enthaelt(zelle, gesucht, puffer)) {
                    treffer = true;
                    break;
                }
        }
        if (treffer) r.push_back(i);
    }
    return r;
}

Tabelle zelleAendern(const Tabelle& tabelle, std::size_t zeile, std::size_t spalte, std::string_view text) {
    // The column is checked against the header, not the row: a cell missing from a short row can
    // still be edited, because the row is padded to header width first.
    if (zeile >= tabelle.zeilen.size() || spalte >= tabelle.kopf.size()) return tabelle;
    Tabelle t = tabelle;
    auto& z = t.zeilen[zeile];
    if (z.size() < t.kopf.size()) z.resize(t.kopf.size());
    z[spalte] = std::string(text);
    return t;
}

Tabelle leereZeile(const Tabelle& tabelle, std::optional<std::int64_t> position) {
    Tabelle t = tabelle;
    const auto p = geklemmt(position, t.zeilen.size());
    t.zeilen.insert(t.zeilen.begin() + static_cast<std::ptrdiff_t>(p), Zeile(t.kopf.size()));
    return t;
}

Tabelle zeilenLoeschen(const Tabelle& tabelle, const std::set<std::size_t>& zeilen) {
    // The rows are rebuilt from the unchanged input, so the given indices keep their meaning;
    // erasing one by one would shift those that follow. Indices beyond the end have no effect.
    Tabelle t = tabelle;
    t.zeilen.clear();
    for (std::size_t i = 0; i < tabelle.zeilen.size(); ++i)
        if (!zeilen.contains(i)) t.zeilen.push_back(tabelle.zeilen[i]);
    return t;
}

std::string kopierText(const Tabelle& tabelle, const std::set<std::size_t>& zeilen) {
    // The set iterates in ascending order, so the text follows the table and not the order of
    // selection.
    std::vector<Zeile> auswahl;
    for (std::size_t i : zeilen)
        if (i < tabelle.zeilen.size()) auswahl.push_back(tabelle.zeilen[i]);
    return textAusZeilen(auswahl);
}

Tabelle einfuegen(const Tabelle& tabelle, std::string_view text, std::optional<std::int64_t> position) {
    std::vector<Zeile> neu;
    for (auto& z : zeilenAusText(text)) {
        // Blank lines and lines of nothing but tabs are dropped before the row is fitted to the
        // table.
        if (std::all_of(z.begin(), z.end(), [](const std::string& c) { return c.empty(); })) continue;
        // Brings the row to header width: missing cells are added empty, surplus ones are cut off.
        z.resize(tabelle.kopf.size());
        neu.push_back(std::move(z));
    }
    if (neu.empty()) return tabelle;
    Tabelle t = tabelle;
    const auto p = geklemmt(position, t.zeilen.size());
    t.zeilen.insert(t.zeilen.begin() + static_cast<std::ptrdiff_t>(p), std::make_move_iterator(neu.begin()),
                    std::make_move_iterator(neu.end()));
    return t;
}

Tabelle spalteLoeschen(const Tabelle& tabelle, std::size_t spalte) {
    if (spalte >= tabelle.kopf.size() || tabelle.kopf.size() < 2) return tabelle;
    Tabelle t = tabelle;
    t.kopf.erase(t.kopf.begin() + static_cast<std::ptrdiff_t>(spalte));
    for (auto& z : t.zeilen)
        if (spalte < z.size()) z.erase(z.begin() + static_cast<std::ptrdiff_t>(spalte));
    return t;
}

std::optional<std::string> spalteText(const Tabelle& tabelle, std::size_t spalte) {
    if (spalte >= tabelle.kopf.size()) return std::nullopt;
    // The header cell forms the first line, which is where `spalteEinfuegen` expects the column
    // name. Short rows contribute an empty cell, so line and row numbers stay in step.
    std::vector<Zeile> zeilen{{tabelle.kopf[spalte]}};
    for (const auto& z : tabelle.zeilen) zeilen.push_back({spalte < z.size() ? z[spalte] : std::string()});
    return textAusZeilen(zeilen);
}

Tabelle spalteEinfuegen(const Tabelle& tabelle, std::string_view text, std::optional<std::int64_t> spalte) {
    std::vector<std::string> werte;
    // Only the first cell of each pasted row is used; further cells are ignored.
    for (const auto& z : zeilenAusText(text)) werte.push_back(z.empty() ? std::string() : z.front());
    if (werte.empty()) return tabelle;
    Tabelle t = tabelle;
    const std::size_t breite = t.kopf.size();
    // With 3 columns, column 1 gives position 2, nothing gives 3, -1 gives 0, and 7 becomes 8 and
    // is clamped to 3.
    std::int64_t p = spalte ? *spalte + 1 : static_cast<std::int64_t>(breite);
    p = std::clamp<std::int64_t>(p, 0, static_cast<std::int64_t>(breite));
    const auto pos = static_cast<std::size_t>(p);
    // The first value names the column, the others fill the rows from the top. If there are more
    // of them than rows, empty rows are added: 4 values on a table of 2 rows make it 3 rows long.
    t.kopf.insert(t.kopf.begin() + static_cast<std::ptrdiff_t>(pos), werte.front());
    while (t.zeilen.size() < werte.size() - 1) t.zeilen.emplace_back(breite);
    for (std::size_t i = 0; i < t.zeilen.size(); ++i) {
        auto& z = t.zeilen[i];
        // `breite` is the width before the insertion. Padding up to it keeps `pos` inside the row
        // and the new cell under its own header.
        if (z.size() < breite) z.resize(breite);
        // Row i takes value i + 1, because value 0 went to the header; rows beyond the values get
        // an empty cell.
        z.insert(z.begin() + static_cast<std::ptrdiff_t>(pos), i + 1 < werte.size() ? werte[i + 1] : std::string());
    }
    return t;
}

std::string textAusZeilen(const std::vector<Zeile>& zeilen) {
    std::string r;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        if (i) r += '\n';
        for (std::size_t k = 0; k < zeilen[i].size(); ++k) {
            if (k) r += '\t';
            const std::string& zelle = zeilen[i][k];
            if (zelle.find_first_of("\t\n\"\r") == std::string::npos) {
                r += zelle;
                continue;
            }
            // A quoted cell doubles its own quotes: 5" Rohr is written as "5"" Rohr". Tabs and
            // line breaks inside need no further escaping.
            r += '"';
            for (char c : zelle) {
                if (c == '"') r += '"';
                r += c;
            }
            r += '"';
        }
    }
    return r;
}

std::vector<Zeile> zeilenAusText(std::string_view text) {
    std::vector<Zeile> r;
    Zeile zeile;
    std::string zelle;
    // `begonnen` says whether the current cell already has content. A quote opens quoting only at
    // the start of a cell, so 5" Rohr typed without quoting keeps its quote as a plain character.
    // After a closing quote it remains true, and text up to the next tab is appended as it stands.
    bool inAnfuehrung = false, begonnen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inAnfuehrung) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    zelle += '"';
                    ++i;
                } else {
                    inAnfuehrung = false;
                }
            } else {
                zelle += c;
            }
        } else if (c == '"' && !begonnen) {
            inAnfuehrung = true;
            begonnen = true;
        } else if (c == '\t') {
            zeile.push_back(std::move(zelle));
            zelle.clear();
            begonnen = false;
        } else if (c == '\n' || c == '\r') {
            // CR LF ends one row; inside quotes it is the cell's own and stays.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            // A line break always closes a cell, so an empty line becomes a row with one empty
            // cell; a lone CR counts as a break too.
            zeile.push_back(std::move(zelle));
            zelle.clear();
            r.push_back(std::move(zeile));
            zeile.clear();
            begonnen = false;
        } else {
            zelle += c;
            begonnen = true;
        }
    }
    // Takes in a last row without a line break, including one whose quote was never closed. Text
    // ending in a break adds no extra row: "a" and LF is one row, while "a" and a tab is one row
    // of two cells.
    if (!zelle.empty() || !zeile.empty()) {
        zeile.push_back(std::move(zelle));
        r.push_back(std::move(zeile));
    }
    return r;
}

}  // namespace TabellenBearbeitung
