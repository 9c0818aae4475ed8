/*
 * Checks whether a rule already settles an offer, and appends the user's answer to a copy of the
 * rule table. The extended copy is read back with the rule reader and returned only if the answer
 * comes out unchanged.
 */
#include "core/budget/EinnahmenAngebot.h"

#include <algorithm>

bool EinnahmenAngebot::beantwortet(const std::vector<EinnahmenArtRegel>& regeln) const {
    return EinnahmenArtRegel::passendeRegel(stichwort, regeln).has_value();
}

std::optional<Tabelle> EinnahmenAngebot::mitAntwort(const std::optional<Tabelle>& arten, const std::string& art) const {
    Tabelle t;
    if (arten) {
        t = *arten;
    } else {
        t.kopf = EinnahmenArtRegel::kopf();
    }
    // Counts rules, not rows, because the reader skips rows without a keyword.
    const std::size_t vorher = EinnahmenArtRegel::ausTabelle(t).size();
    auto wort = t.spaltenIndex("Stichwort"), spalteArt = t.spaltenIndex("Art");
    if (!wort) {
        wort = 0;
        spalteArt = 1;
    }
    Zeile z(std::max<std::size_t>({t.kopf.size(), *wort + 1, spalteArt ? *spalteArt + 1 : 0}));
    z[*wort] = stichwort;
    if (spalteArt) z[*spalteArt] = art;
    t.zeilen.push_back(std::move(z));
    // Only a row the rule reader finds again as this answer: anything else would ask once more.
    const auto gelesen = EinnahmenArtRegel::ausTabelle(t);
    // The count is compared first, which also ensures that back() has an element. Without an "Art"
    // column, a chosen kind reads back empty and differs, so nothing is returned.
    if (gelesen.size() != vorher + 1 || !(gelesen.back() == antwort(art))) return std::nullopt;
    return t;
}
