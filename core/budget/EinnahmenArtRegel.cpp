/*
 * Reads the user's rules for income kinds and applies them to an income table. A rule matches when
 * its lower-cased keyword occurs anywhere in the lower-cased text, and the longest keyword wins.
 * The rule set prepares the keywords once and serves single lookups, the rewriting of whole tables
 * and the search for kinds that no rule covers yet.
 */
#include "core/budget/EinnahmenArtRegel.h"

#include <algorithm>
#include <set>

#include "core/basis/Unicode.h"

namespace {

std::string getrimmt(std::string_view s) { return std::string(Unicode::trimmen(s)); }

}  // namespace

const Zeile& EinnahmenArtRegel::kopf() {
    static const Zeile k{"Stichwort", "Art", "Ignorieren"};
    return k;
}

// The whole lower-cased cell must equal one of the words; a longer text that contains one does not
// count.
bool EinnahmenArtRegel::istJa(std::string_view zelle) {
    // Short cells only: the words are at most four letters long.
    if (zelle.size() > 16) return false;
    const std::string k = Unicode::klein(zelle);
    return std::find(jaWoerter.begin(), jaWoerter.end(), k) != jaWoerter.end();
}

std::vector<EinnahmenArtRegel> EinnahmenArtRegel::ausTabelle(const std::optional<Tabelle>& tabelle) {
    std::vector<EinnahmenArtRegel> regeln;
    if (!tabelle) return regeln;
    const auto spStichwort = tabelle->spaltenIndex("Stichwort");
    // Without a keyword column there are no rules, whereas the other two columns may be missing
    // and leave their fields at the defaults.
    if (!spStichwort) return regeln;
    const auto spArt = tabelle->spaltenIndex("Art");
    const auto spIgnorieren = tabelle->spaltenIndex("Ignorieren");
    for (const auto& zeile : tabelle->zeilen) {
        // Rows can be shorter than the header, so each cell is checked against the row's own
        // length before it is read.
        if (zeile.size() <= *spStichwort) continue;
        std::string stichwort = getrimmt(zeile[*spStichwort]);
        if (stichwort.empty()) continue;
        EinnahmenArtRegel r;
        r.stichwort = std::move(stichwort);
        if (spArt && zeile.size() > *spArt) r.art = getrimmt(zeile[*spArt]);
        if (spIgnorieren && zeile.size() > *spIgnorieren) r.ignorieren = istJa(zeile[*spIgnorieren]);
        regeln.push_back(std::move(r));
    }
    return regeln;
}

// Both lists run parallel to the rules: index i in each belongs to rule i. Length is counted in
// visible characters, so an "ä" counts once despite its two bytes.
EinnahmenRegelSatz::EinnahmenRegelSatz(const std::vector<EinnahmenArtRegel>& regeln) : regeln_(regeln) {
    klein_.reserve(regeln_.size());
    laengen_.reserve(regeln_.size());
    for (const auto& r : regeln_) {
        klein_.push_back(Unicode::klein(r.stichwort));
        laengen_.push_back(Unicode::graphemAnzahl(r.stichwort));
    }
}

// The caller must pass text that is already lower-cased. With the keywords "Bonus" and "Bonus
// Nordwind", the text "bonus nordwind mai" takes the second, 14 characters against 5; on equal
// length the earlier rule stays. The result points into this set and must not outlive it.
const EinnahmenArtRegel* EinnahmenRegelSatz::passend(std::string_view kleinText) const {
    const EinnahmenArtRegel* beste = nullptr;
    std::size_t besteLaenge = 0;
    for (std::size_t i = 0; i < regeln_.size(); ++i) {
        // An empty keyword never comes from the reader; it would match every text.
        if (klein_[i].empty() || kleinText.find(klein_[i]) == std::string_view::npos) continue;
        if (!beste || laengen_[i] > besteLaenge) {
            beste = &regeln_[i];
            besteLaenge = laengen_[i];
        }
    }
    return beste;
}

std::optional<EinnahmenArtRegel> EinnahmenArtRegel::passendeRegel(std::string_view text,
                                                                  const std::vector<EinnahmenArtRegel>& regeln) {
    if (regeln.empty()) return std::nullopt;
    const EinnahmenRegelSatz satz(regeln);
    // Returned as a copy, because the set is local to this call.
    if (const auto* r = satz.passend(Unicode::klein(text))) return *r;
    return std::nullopt;
}

Tabelle EinnahmenArtRegel::anwenden(const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln) {
    if (regeln.empty()) return einnahmen;
    const EinnahmenRegelSatz satz(regeln);
    Tabelle t = einnahmen;
    // Copying the table first keeps its header; only the rows are built anew.
    t.zeilen.clear();
    t.zeilen.reserve(einnahmen.zeilen.size());
    for (const auto& zeile : einnahmen.zeilen) {
        // The kind is expected in the second cell, whatever the header says; shorter rows pass
        // through unchanged.
        if (zeile.size() < 2) {
            t.zeilen.push_back(zeile);
            continue;
        }
        const auto* r = satz.passend(Unicode::klein(Unicode::trimmen(zeile[1])));
        // Ignoring takes precedence over renaming: the row is dropped even if the rule names a
        // kind.
        if (r && r->ignorieren) continue;
        t.zeilen.push_back(zeile);
        // A rule with an empty kind still wins over shorter keywords and so protects the original
        // kind from being renamed by them.
        if (r && !r->art.empty()) t.zeilen.back()[1] = r->art;
    }
    return t;
}

// Proposes one row for each distinct text that no existing rule matches. Texts are not checked
// against the rows just proposed, so "Bonus" and "bonus" both get one.
std::vector<Zeile> EinnahmenArtRegel::neueZeilen(const std::vector<std::string>& texte,
                                                 const std::vector<EinnahmenArtRegel>& regeln) {
    // std::set of UTF-8 texts orders by bytes, which is code-point order.
    const std::set<std::string> verschieden(texte.begin(), texte.end());
    const EinnahmenRegelSatz satz(regeln);
    std::vector<Zeile> zeilen;
    for (const auto& t : verschieden) {
        if (satz.passend(Unicode::klein(t))) continue;
        // Keyword and kind are the same text, so the new rule maps that text to itself until the
        // user edits it.
        zeilen.push_back({t, t, ""});
    }
    return zeilen;
}
