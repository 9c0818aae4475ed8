/*
 * Groups the depot table's rows into grants by their reference, picks one price and then sorts
 * each grant's shares into free or locked for every year. The price applies to all years, so the
 * values change only as grants become free. Grouping must be finished before empty grants are
 * removed, because the index holds positions in the list.
 */
#include "core/vermoegen/ZeitstrahlAktien.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/basis/Werte.h"
#include "core/vermoegen/Zeitstrahl.h"

namespace {

constexpr std::size_t depotBreite = 15;
constexpr std::size_t spalteArt = 3, spalteReferenz = 8, spalteMenge = 9, spalteKurs = 10, spalteFrei = 11;

struct Zuteilung {
    Dezimal stueck;
    std::optional<Tag> frei;  // none: free in every year
};

// A count or price beyond the bound is left out like an unreadable one.
Dezimal betragImRahmen(const std::string& zelle) {
    const Dezimal wert = Werte::betragOderNull(zelle);
    return Zeitstrahl::imRahmen(wert) ? wert : Dezimal();
}

}  // namespace

std::map<std::int64_t, ZeitstrahlAktien> Zeitstrahl::aktienProJahr(const std::optional<Tabelle>& tabelle,
                                                                    std::int64_t erstesJahr, std::int64_t letztesJahr,
                                                                    const std::optional<Dezimal>& kurs) {
    std::map<std::int64_t, ZeitstrahlAktien> ergebnis;
    if (!tabelle || tabelle->kopf.size() < depotBreite) return ergebnis;

    // Grants in the order of their first row, so that sums do not depend on hashing.
    std::unordered_map<std::string, std::size_t> index;
    std::vector<Zuteilung> zuteilungen;
    for (const Zeile& z : tabelle->zeilen) {
        // Twelve cells reach up to the release date in column 11, the rightmost one read here.
        if (z.size() < 12 || z[spalteArt] == "Wertanpassung" || z[spalteReferenz].empty()) continue;
        // A new reference gets the position of the grant appended next; a known one keeps its own.
        auto [it, neu] = index.try_emplace(z[spalteReferenz], zuteilungen.size());
        if (neu) zuteilungen.emplace_back();
        Zuteilung& t = zuteilungen[it->second];
        t.stueck += betragImRahmen(z[spalteMenge]);
        // The last row of a grant decides its release date, while the share counts add up.
        t.frei = Werte::datum(z[spalteFrei]);
    }

    Dezimal preis;
    if (kurs) {
        // A given price outside the bound counts as 0 and does not fall back to the table.
        preis = imRahmen(*kurs) ? *kurs : Dezimal();
    } else {
        // A value adjustment too short to hold a price is passed over for an earlier one.
        for (auto it = tabelle->zeilen.rbegin(); it != tabelle->zeilen.rend(); ++it)
            if (it->size() >= 11 && (*it)[spalteArt] == "Wertanpassung") {
                preis = betragImRahmen((*it)[spalteKurs]);
                break;
            }
    }

    std::erase_if(zuteilungen, [](const Zuteilung& t) { return t.stueck <= Dezimal(); });
    if (zuteilungen.empty() || letztesJahr < erstesJahr) return ergebnis;
    // Starting in 2026, the last year is at most 2125. Near the top of the integer range the
    // addition would overflow, and the span is then already below maxJahre.
    const std::int64_t letzt =
        erstesJahr > std::numeric_limits<std::int64_t>::max() - (maxJahre - 1)
            ? letztesJahr
            : std::min(letztesJahr, erstesJahr + maxJahre - 1);

    for (std::int64_t j = erstesJahr;; ++j) {
        const Tag ende{j, 12, 31};
        ZeitstrahlAktien a;
        for (const auto& t : zuteilungen) {
            // A grant released on 31 December 2027 counts as free in 2027, one released a day
            // later only from 2028.
            if (!t.frei || *t.frei <= ende)
                a.frei += t.stueck;
            else
                a.gesperrt += t.stueck;
        }
        a.wertFrei = (a.frei * preis).gerundet(2);
        a.wertGesperrt = (a.gesperrt * preis).gerundet(2);
        ergebnis.emplace(j, a);
        // Leaving before the increment keeps j from overflowing when the last year is the largest
        // integer.
        if (j >= letzt) break;
    }
    return ergebnis;
}
