/*
 * Turns rows of the budget table into items and back, and answers whether an item applies or falls
 * due on a date. Reading looks columns up by header name, so their order in the file is free,
 * while writing uses the fixed order of the header built here. The date questions work on the item
 * alone and share no state beyond that constant header.
 */
#include "core/budget/BudgetPosten.h"

#include <cstdio>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/Rechnen.h"

namespace {

// A missing date becomes an empty cell. The buffer holds three 64-bit numbers of 20 characters,
// two hyphens and the terminator (63 bytes), so even odd values are not cut.
std::string datumText(const std::optional<Tag>& tag) {
    if (!tag) return {};
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(tag->jahr),
                  static_cast<long long>(tag->monat), static_cast<long long>(tag->tag));
    return puffer;
}

}  // namespace

const Zeile& BudgetPosten::kopf() {
    static const Zeile k{"Name", "Betrag", "Rhythmus", "Gruppe", "Ab", "Bis", "Notiz", "Plan", "Stichwort"};
    return k;
}

std::string BudgetPosten::zelleInSpalte(const Zeile& zeile, std::string_view name, const Tabelle& tabelle) {
    return Tabelle::zelle(zeile, tabelle.spaltenIndex(name));
}

std::optional<BudgetPosten> BudgetPosten::ausZeile(const Zeile& zeile, const Tabelle& tabelle) {
    BudgetPosten p;
    p.name = zelleInSpalte(zeile, "Name", tabelle);
    // The name is the one required cell: a row without it yields nothing, and the table reader
    // then skips it.
    if (p.name.empty()) return std::nullopt;

    const std::string rhythmus = Unicode::klein(zelleInSpalte(zeile, "Rhythmus", tabelle));
    // Only the beginning of the lower-cased word counts, so "Jährlich" and "jaehrlich" both give
    // the yearly rhythm. Text that matches no prefix leaves the default rhythm in place.
    if (rhythmus.starts_with("viertel"))
        p.rhythmus = Rhythmus::vierteljaehrlich;
    else if (rhythmus.starts_with("jähr") || rhythmus.starts_with("jaehr"))
        p.rhythmus = Rhythmus::jaehrlich;

    const std::string gruppe = Unicode::klein(zelleInSpalte(zeile, "Gruppe", tabelle));
    if (gruppe.starts_with("want") || gruppe.starts_with("wuens") || gruppe.starts_with("wüns"))
        p.gruppe = BudgetGruppe::wants;
    else if (gruppe.starts_with("sav") || gruppe.starts_with("spar"))
        p.gruppe = BudgetGruppe::savings;

    // The sign is dropped, so an expense typed as "-50" is kept as 50. An amount that cannot be
    // read leaves the field at its initial value and still keeps the row.
    if (const auto n = Werte::betragNormalisieren(zelleInSpalte(zeile, "Betrag", tabelle)))
        if (const auto d = Werte::dezimal(*n)) p.betrag = d->betragswert();

    p.ab = Werte::datum(zelleInSpalte(zeile, "Ab", tabelle));
    p.bis = Werte::datum(zelleInSpalte(zeile, "Bis", tabelle));
    p.notiz = zelleInSpalte(zeile, "Notiz", tabelle);
    p.plan = EinnahmenArtRegel::istJa(zelleInSpalte(zeile, "Plan", tabelle));
    p.stichwort = zelleInSpalte(zeile, "Stichwort", tabelle);
    return p;
}

std::vector<BudgetPosten> BudgetPosten::ausTabelle(const std::optional<Tabelle>& tabelle) {
    std::vector<BudgetPosten> posten;
    if (!tabelle) return posten;
    for (const auto& z : tabelle->zeilen)
        if (auto p = ausZeile(z, *tabelle)) posten.push_back(std::move(*p));
    return posten;
}

Zeile BudgetPosten::zeile(const BudgetPosten& p) {
    // The cells must stay in the order of the header above, since nothing else ties a value to its
    // column.
    return {p.name,
            Einnahmenregel::betragText(p.betrag),
            std::string(p.rhythmus.rawValue()),
            std::string(p.gruppe.titel()),
            datumText(p.ab),
            datumText(p.bis),
            p.notiz,
            p.plan ? "x" : "",
            p.stichwort};
}

Tabelle BudgetPosten::tabelle(const std::vector<BudgetPosten>& posten) {
    Tabelle t;
    t.kopf = kopf();
    t.zeilen.reserve(posten.size());
    for (const auto& p : posten) t.zeilen.push_back(zeile(p));
    return t;
}

// Both ends are inclusive and a missing end is open: with an end of 31 March the item still
// applies on that day.
bool BudgetPosten::giltAm(const Tag& tag) const {
    if (ab && tag < *ab) return false;
    return !bis || tag <= *bis;
}

// An item whose end lies before the day is over, not upcoming, even if its start is later still.
bool BudgetPosten::beginntSpaeter(const Tag& tag) const { return ab && tag < *ab && (!bis || !(*bis < tag)); }

bool BudgetPosten::faelligIm(std::int64_t jahr, std::int64_t monat) const {
    // Without a start there is no month to count from, so only a monthly item is due.
    if (!ab) return rhythmus == Rhythmus::monatlich;
    const std::int64_t n = Einnahmenregel::monatsIndex(jahr, monat);
    const std::int64_t s = Einnahmenregel::monatsIndex(ab->jahr, ab->monat);
    // This must come before the remainder: three months before a quarterly start, -3 % 3 is also 0
    // and would count as due.
    if (n < s) return false;
    return (n - s) % rhythmus.monate() == 0;
}

Dezimal BudgetPosten::proMonat() const {
    // Spreads one payment over its interval, so 120 a year gives 10 a month. If the division
    // yields nothing, the full payment is returned.
    return Rechnen::durch(betrag, Dezimal(rhythmus.monate())).value_or(betrag);
}
