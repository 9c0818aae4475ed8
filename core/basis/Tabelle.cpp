/*
 * Finds and edits cells of a CSV table whose columns are known by their header text. How strictly
 * a header must match depends on the operation: the index lookup trims and lower-cases it, setting
 * a cell lower-cases it, and removing a row wants "Id" exactly. Rows may be shorter than the
 * header, so a column index is checked against the row before use.
 */
#include "core/basis/Tabelle.h"

#include "core/basis/CSV.h"
#include "core/basis/Unicode.h"

Tabelle Tabelle::ausDaten(std::string_view bytes) { return CSV::lesen(bytes); }

std::optional<std::size_t> Tabelle::spaltenIndex(std::string_view name) const {
    const std::string gesucht = Unicode::klein(name);
    // The header " Datum " is found by "datum"; the name passed in is not trimmed.
    for (std::size_t i = 0; i < kopf.size(); ++i)
        if (Unicode::klein(Unicode::trimmen(kopf[i])) == gesucht) return i;
    return std::nullopt;
}

std::string Tabelle::zelle(const Zeile& zeile, std::optional<std::size_t> index) {
    // Takes the result of spaltenIndex unchecked: a missing column reads like an empty cell.
    if (!index || *index >= zeile.size()) return {};
    return std::string(Unicode::trimmen(zeile[*index]));
}

void Tabelle::zelleSetzen(std::string_view name, std::string_view wert, const Zeile& kopf, Zeile& zeile) {
    const std::string gesucht = Unicode::klein(name);
    for (std::size_t i = 0; i < kopf.size(); ++i) {
        // Without a matching header the row stays as it was.
        if (Unicode::klein(kopf[i]) != gesucht) continue;
        // A short row gets its missing cells rather than a write past its end.
        if (i >= zeile.size()) zeile.resize(kopf.size());
        zeile[i] = std::string(wert);
        return;
    }
}

bool Tabelle::zeileEntfernen(std::string_view id) {
    std::optional<std::size_t> spalte;
    for (std::size_t i = 0; i < kopf.size(); ++i)
        if (kopf[i] == "Id") {
            spalte = i;
            break;
        }
    if (!spalte) return false;
    for (auto it = zeilen.begin(); it != zeilen.end(); ++it) {
        if (*spalte < it->size() && (*it)[*spalte] == id) {
            // The erase invalidates the iterator, so the loop ends here.
            zeilen.erase(it);
            return true;
        }
    }
    return false;
}
