/*
 * Reads persons from a table, writes them back as one, and derives retirement age, pension start
 * and age from the birth day. lesen filters the rows, so the date arithmetic of Person works on
 * birth years from 1 to 9999 and set ages up to 150. Persons built elsewhere do not pass these
 * checks. tabelle writes the day in the form isoDatum reads.
 */
#include "core/vermoegen/PersonenDatei.h"

#include <algorithm>
#include <cstdio>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

// Birth years outside this range would let the pension start or the written date overflow.
constexpr std::int64_t kleinstesJahr = 1;
constexpr std::int64_t groesstesJahr = 9999;
constexpr std::int64_t hoechstesRentenalter = 150;

// Tries the formats in turn and the first that succeeds wins; the ISO form comes last.
std::optional<Tag> geburtLesen(std::string_view zelle) {
    const std::string_view t = Unicode::trimmen(zelle);
    if (auto d = Werte::datumLesen(t)) return d;
    if (auto d = Werte::datumErkennen(t)) return d;
    return PersonenDatei::isoDatum(t);
}

}  // namespace

// Whole years only: 1946 gives 65, 1947 to 1963 give 66, 1964 gives 67.
std::int64_t Person::regelRentenalter(std::int64_t geburtsjahr) {
    if (geburtsjahr < 1947) return 65;
    if (geburtsjahr <= 1963) return 66;
    return 67;
}

std::int64_t Person::effektivesRentenalter() const {
    return rentenalter ? *rentenalter : regelRentenalter(geburt.jahr);
}

Tag Person::rentenbeginn() const {
    const std::int64_t jahr = geburt.jahr + effektivesRentenalter();
    // Month 13 does not exist, so a December birth moves into the next year: born 1970-12-15 with
    // age 67, the pension starts on 2038-01-01.
    if (geburt.monat == 12) return {jahr + 1, 1, 1};
    return {jahr, geburt.monat + 1, 1};
}

std::int64_t Person::alter(const Tag& tag) const {
    std::int64_t a = tag.jahr - geburt.jahr;
    // The year counts only once the birthday is reached: born 1970-03-15, the result is 59 on
    // 2030-03-14 and 60 a day later.
    if (tag.monat < geburt.monat || (tag.monat == geburt.monat && tag.tag < geburt.tag)) --a;
    return a;
}

namespace PersonenDatei {

const std::vector<std::string>& spalten() {
    static const std::vector<std::string> s{"Name", "Geburt", "Rentenalter"};
    return s;
}

std::optional<Tag> isoDatum(std::string_view text) {
    const auto teile = Unicode::teilen(Unicode::trimmen(text), '-');
    if (teile.size() != 3) return std::nullopt;
    const auto j = Werte::ganzzahl(teile[0]);
    const auto m = Werte::ganzzahl(teile[1]);
    const auto d = Werte::ganzzahl(teile[2]);
    if (!j || !m || !d) return std::nullopt;
    return Tag::init(*j, *m, *d);
}

std::vector<Person> lesen(const std::optional<Tabelle>& tabelle) {
    std::vector<Person> personen;
    if (!tabelle) return personen;
    const auto name = tabelle->spaltenIndex("Name");
    const auto geburt = tabelle->spaltenIndex("Geburt");
    if (!name || !geburt) return personen;
    const auto alter = tabelle->spaltenIndex("Rentenalter");
    // Only name and birth day are required; a row ending before the age column is still read.
    const std::size_t noetig = std::max(*name, *geburt);
    for (const Zeile& z : tabelle->zeilen) {
        if (z.size() <= noetig) continue;
        const auto tag = geburtLesen(z[*geburt]);
        if (!tag || tag->jahr < kleinstesJahr || tag->jahr > groesstesJahr) continue;
        std::string n(Unicode::trimmen(z[*name]));
        if (n.empty()) continue;
        std::optional<std::int64_t> rente;
        if (alter && *alter < z.size()) {
            const auto wert = Werte::ganzzahl(Unicode::trimmen(z[*alter]));
            // An unreadable or out-of-range age does not cost the person the row: the field stays
            // empty and the regular age applies.
            if (wert && *wert >= 0 && *wert <= hoechstesRentenalter) rente = wert;
        }
        personen.push_back({std::move(n), *tag, rente});
    }
    return personen;
}

Tabelle tabelle(const std::vector<Person>& personen) {
    Tabelle t;
    t.kopf = spalten();
    t.trenner = ';';
    t.bom = true;
    t.zeilenende = "\r\n";
    t.kopfZeile = 0;
    t.zeilen.reserve(personen.size());
    for (const Person& p : personen) {
        char datum[64];
        // Three 64-bit numbers of at most 20 characters, two hyphens and the terminator need 63
        // bytes, so the buffer holds even unchecked values.
        std::snprintf(datum, sizeof datum, "%04lld-%02lld-%02lld", static_cast<long long>(p.geburt.jahr),
                      static_cast<long long>(p.geburt.monat), static_cast<long long>(p.geburt.tag));
        // An unset age becomes an empty cell; writing the regular age would turn it into a fixed
        // choice.
        t.zeilen.push_back({p.name, datum, p.rentenalter ? std::to_string(*p.rentenalter) : std::string()});
    }
    return t;
}

}  // namespace PersonenDatei
