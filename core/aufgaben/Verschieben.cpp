#include "core/aufgaben/Verschieben.h"

#include <algorithm>

namespace Verschieben {

Tag tagVerschieben(const Tag& tag, std::int64_t n) {
    if (n == 0) return tag;
    // Day numbers are the proleptic Gregorian calendar at noon, so daylight-saving time
    // never shifts the result. Outside the years 1 to 9999, which the files write with
    // four digits, the day stays.
    const std::int64_t start = tag.tageszahl();
    if (Tag::ausTageszahl(start) != tag) return tag;  // a day number that saturated
    std::int64_t ziel = 0;
    if (__builtin_add_overflow(start, n, &ziel)) return tag;
    const Tag ergebnis = Tag::ausTageszahl(ziel);
    if (ergebnis.jahr < 1 || ergebnis.jahr > 9999) return tag;
    return Tag::init(ergebnis.jahr, ergebnis.monat, ergebnis.tag).value_or(tag);
}

std::vector<Aufgabe> umTage(const IdMenge& ids, std::int64_t n, const std::vector<Aufgabe>& liste) {
    std::vector<Aufgabe> aus = liste;
    if (n == 0 || ids.empty()) return aus;
    for (auto& a : aus) {
        if (!a.datum || !ids.contains(a.id)) continue;
        a.datum = tagVerschieben(*a.datum, n);
        if (a.bis) a.bis = tagVerschieben(*a.bis, n);
    }
    return aus;
}

std::optional<std::int64_t> tageBis(const IdMenge& ids, const Tag& ziel, const std::vector<Aufgabe>& liste) {
    std::optional<Tag> fruehestes;
    for (const auto& a : liste)
        if (a.datum && ids.contains(a.id) && (!fruehestes || *a.datum < *fruehestes)) fruehestes = a.datum;
    if (!fruehestes) return std::nullopt;
    return ziel.tageszahl() - fruehestes->tageszahl();
}

}  // namespace Verschieben
