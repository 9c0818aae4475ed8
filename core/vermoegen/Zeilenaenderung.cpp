/*
 * Carries the difference between two lists of entries over into the table they were read from. It
 * maps the program's columns to those of the file, pairs new entries with old ones, writes changed
 * cells into the paired rows and then rebuilds the row list with removals and insertions. Row
 * numbers refer to the table as it was read until that last step, so nothing may be inserted or
 * erased earlier. The caller must supply one number in altZeilen per row of alt, and both lists in
 * the same columns.
 */
#include "core/vermoegen/Zeilenaenderung.h"

#include <functional>
#include <optional>

void Zeilenaenderung::anwenden(Tabelle& t, const std::vector<std::size_t>& altZeilen, const Tabelle& alt,
                               const Tabelle& neu) {
    std::vector<std::size_t> index;
    index.reserve(neu.kopf.size());
    for (std::size_t k = 0; k < neu.kopf.size(); ++k) {
        // A missing column is added to the header alone here; rows are widened later, when they
        // are written to.
        auto i = t.spaltenIndex(neu.kopf[k]);
        if (!i) {
            t.kopf.emplace_back(neu.kopf[k]);
            i = t.kopf.size() - 1;
        }
        index.push_back(*i);
    }
    const std::size_t na = alt.zeilen.size(), nn = neu.zeilen.size();
    std::vector<std::optional<std::size_t>> zuAlt(nn);
    std::vector<bool> belegt(na, false);
    // Each pass fills gaps left by the one before: a new entry takes the first free old one that
    // fits, and no old entry is given away twice.
    const auto paaren = [&](const std::function<bool(std::size_t j, std::size_t k)>& passt) {
        for (std::size_t k = 0; k < nn; ++k)
            for (std::size_t j = 0; j < na && !zuAlt[k]; ++j)
                if (!belegt[j] && passt(j, k)) {
                    zuAlt[k] = j;
                    belegt[j] = true;
                }
    };
    // Exact matches go first. If A, B, C becomes A, C without ids, A and C keep their rows and B
    // is left over; pairing by order alone would write C into the row of B.
    paaren([&](std::size_t j, std::size_t k) { return alt.zeilen[j] == neu.zeilen[k]; });
    const bool mitId = !neu.kopf.empty() && std::string_view(neu.kopf[0]) == "ID";
    if (mitId)
        paaren([&](std::size_t j, std::size_t k) {
            // Empty ids do not match each other, so an entry without one keeps its row only if it
            // is wholly equal.
            return neu.zeilen[k].size() > 0 && !std::string_view(neu.zeilen[k][0]).empty() &&
                   std::string_view(alt.zeilen[j][0]) == std::string_view(neu.zeilen[k][0]);
        });
    else
        paaren([](std::size_t, std::size_t) { return true; });

    // Changed cells of entries that keep their row.
    std::vector<bool> weg(t.zeilen.size(), false);
    // Only rows that gave an entry can be marked for removal; the others keep the initial false
    // and stay.
    for (std::size_t j = 0; j < na; ++j) weg[altZeilen[j]] = !belegt[j];
    for (std::size_t k = 0; k < nn; ++k) {
        if (!zuAlt[k]) continue;
        const std::size_t j = *zuAlt[k];
        Zeile& ziel = t.zeilen[altZeilen[j]];
        // Columns added above, or a short row in the file, would otherwise put index[c] past the
        // end.
        if (ziel.size() < t.kopf.size()) ziel.resize(t.kopf.size());
        // Compares old entry with new entry, not with the text in the file: a cell "7,50" that
        // both lists give as "7,5" keeps its spelling.
        for (std::size_t c = 0; c < index.size(); ++c)
            if (std::string_view(alt.zeilen[j][c]) != std::string_view(neu.zeilen[k][c])) ziel[index[c]] = neu.zeilen[k][c];
    }
    // A new entry goes after the row of the entry before it in the new list, else before the row
    // of the one after it, else at the end.
    std::vector<std::vector<std::size_t>> davor(t.zeilen.size()), danach(t.zeilen.size());
    std::vector<std::size_t> amEnde;
    for (std::size_t k = 0; k < nn; ++k) {
        if (zuAlt[k]) continue;
        std::optional<std::size_t> vorher, nachher;
        // Walks back to the nearest entry that has a row. Two new entries in a row after the same
        // old one share its list and keep their order.
        for (std::size_t p = k; p-- > 0 && !vorher;)
            if (zuAlt[p]) vorher = altZeilen[*zuAlt[p]];
        for (std::size_t q = k + 1; q < nn && !vorher && !nachher; ++q)
            if (zuAlt[q]) nachher = altZeilen[*zuAlt[q]];
        if (vorher)
            danach[*vorher].push_back(k);
        else if (nachher)
            davor[*nachher].push_back(k);
        else
            amEnde.push_back(k);
    }
    const auto neueZeile = [&](std::size_t k) {
        Zeile z;
        // Columns the program does not know stay empty in a new row.
        z.resize(t.kopf.size());
        for (std::size_t c = 0; c < index.size(); ++c) z[index[c]] = neu.zeilen[k][c];
        return z;
    };
    std::vector<Zeile> zeilen;
    zeilen.reserve(t.zeilen.size() + nn);
    for (std::size_t n = 0; n < t.zeilen.size(); ++n) {
        for (std::size_t k : davor[n]) zeilen.push_back(neueZeile(k));
        if (!weg[n]) zeilen.push_back(std::move(t.zeilen[n]));
        for (std::size_t k : danach[n]) zeilen.push_back(neueZeile(k));
    }
    for (std::size_t k : amEnde) zeilen.push_back(neueZeile(k));
    t.zeilen = std::move(zeilen);
}
