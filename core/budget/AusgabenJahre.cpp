/*
 * Sums the negative amounts of a table by category and year and answers questions on the result.
 * ausTabelle makes one pass over the rows and then sorts; the other methods only read the sums,
 * and a year without an entry counts as zero.
 */
#include "core/budget/AusgabenJahre.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/basis/Werte.h"
#include "core/budget/Rechnen.h"

Dezimal AusgabenJahre::Zeile::betrag(std::int64_t jahr) const {
    const auto it = summen.find(jahr);
    return it == summen.end() ? Dezimal() : it->second;
}

Dezimal AusgabenJahre::Zeile::differenz(std::int64_t jahr) const {
    return Rechnen::plus(betrag(jahr), -betrag(jahr - 1));
}

std::optional<double> AusgabenJahre::Zeile::aenderungProzent(std::int64_t jahr) const {
    const Dezimal v = betrag(jahr - 1), w = betrag(jahr);
    // Without a sum for the year before there is nothing to divide by; otherwise 200 followed by
    // 250 gives 50 / 200 = 0.25, so 25.
    if (v.istNull()) return std::nullopt;
    const auto anteil = Rechnen::durch(Rechnen::plus(w, -v), v);
    if (!anteil) return std::nullopt;
    const auto prozent = Rechnen::mal(*anteil, Dezimal(100));
    if (!prozent) return std::nullopt;
    return prozent->alsDouble();
}

AusgabenJahre AusgabenJahre::ausTabelle(const std::optional<Tabelle>& tabelle) {
    AusgabenJahre ergebnis;
    if (!tabelle) return ergebnis;
    const auto spDatum = tabelle->spalteSuchen("Date");
    const auto spBetrag = tabelle->spalteSuchen("Amount");
    const auto spKategorie = tabelle->spalteSuchen("Category");
    if (!spDatum || !spBetrag || !spKategorie) return ergebnis;
    const std::size_t breite = std::max({*spDatum, *spBetrag, *spKategorie});

    std::set<std::int64_t> jahre;
    std::unordered_map<std::string, std::size_t> position;
    for (const auto& z : tabelle->zeilen) {
        // breite is the largest of the three column indexes, so a row that passes can be read at
        // each of them.
        if (z.size() <= breite) continue;
        const auto tag = Werte::datum(z[*spDatum]);
        if (!tag) continue;
        const Dezimal betrag = Werte::betragOderNull(z[*spBetrag]);
        if (!betrag.istNegativ()) continue;
        std::string kategorie = Tabelle::zelle(z, spKategorie);
        if (kategorie.empty()) kategorie = "Ohne Kategorie";
        // position holds indexes into zeilen, which stay right while rows are only appended; the
        // sort comes after the last lookup.
        auto [it, neu] = position.try_emplace(kategorie, ergebnis.zeilen.size());
        if (neu) ergebnis.zeilen.push_back({std::move(kategorie), {}});
        auto& summe = ergebnis.zeilen[it->second].summen[tag->jahr];
        summe = Rechnen::plus(summe, -betrag);
        jahre.insert(tag->jahr);
    }
    ergebnis.jahre.assign(jahre.begin(), jahre.end());
    const std::int64_t letztes = ergebnis.jahre.empty() ? 0 : ergebnis.jahre.back();
    // Each category has one row, so comparing names on a tie fixes the order whatever order the
    // table had.
    std::sort(ergebnis.zeilen.begin(), ergebnis.zeilen.end(), [&](const Zeile& a, const Zeile& b) {
        const Dezimal x = a.betrag(letztes), y = b.betrag(letztes);
        if (x != y) return x > y;
        return a.kategorie < b.kategorie;
    });
    return ergebnis;
}

Dezimal AusgabenJahre::jahresSumme(std::int64_t jahr) const {
    Dezimal s;
    for (const auto& z : zeilen) s = Rechnen::plus(s, z.betrag(jahr));
    return s;
}
