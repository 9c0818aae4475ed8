/*
 * Table rows are summed per year and month, and the forecast is then drawn from the two newest
 * adjacent years. Rows with fewer than three cells or an unreadable month are skipped, and a
 * missing basis for comparison gives no forecast.
 */
#include "core/budget/Einnahmenprognose.h"

#include "core/basis/Werte.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/Rechnen.h"

Dezimal Einnahmenprognose::erwartet() const { return Rechnen::plus(bisher, erwartungOffen); }

std::map<std::int64_t, Einnahmenprognose::MonatsSummen> Einnahmenprognose::monatsSummen(const Tabelle& einnahmen) {
    std::map<std::int64_t, MonatsSummen> summen;
    for (const auto& zeile : einnahmen.zeilen) {
        if (zeile.size() < 3) continue;
        const auto index = Einnahmenregel::monatLesen(zeile[0]);
        if (!index) continue;
        std::int64_t jahr = *index / 12, monat = *index % 12;
        // Division truncates toward zero, so a negative index is shifted back: -1 becomes December
        // of year -1.
        if (monat < 0) {
            monat += 12;
            --jahr;
        }
        // The entry arises even for a zero amount, so such a month can still become letzterMonat.
        auto& s = summen[jahr][monat + 1];
        s = Rechnen::plus(s, Werte::betragOderNull(zeile[2]));
    }
    return summen;
}

Dezimal Einnahmenprognose::summe(const MonatsSummen& monate, std::int64_t von, std::int64_t bis) {
    Dezimal s;
    if (von > bis) return s;
    for (auto it = monate.lower_bound(von); it != monate.end() && it->first <= bis; ++it)
        s = Rechnen::plus(s, it->second);
    return s;
}

std::optional<Einnahmenprognose> Einnahmenprognose::berechnen(const Tabelle& einnahmen) {
    const auto s = monatsSummen(einnahmen);
    if (s.empty()) return std::nullopt;
    // Each year is entered together with a month, so neither rbegin meets an empty map.
    const auto& [j, monate] = *s.rbegin();
    const std::int64_t l = monate.rbegin()->first;
    const auto vorjahr = s.find(j - 1);
    if (vorjahr == s.end()) return std::nullopt;
    const Dezimal p = summe(vorjahr->second, 1, l);
    // A positive base keeps the quotient meaningful; after December no month is open.
    if (p.vorzeichen() <= 0 || l > 11) return std::nullopt;
    Einnahmenprognose e;
    e.jahr = j;
    e.letzterMonat = l;
    e.bisher = summe(monate, 1, l);
    const auto quotient = Rechnen::durch(e.bisher, p);
    if (!quotient) return std::nullopt;
    e.faktor = quotient->alsDouble();
    const auto faktor = Dezimal::ausDouble(e.faktor);
    // With 3000 against 2000 the factor is 1.5, so 8000 still open last year gives 12000.
    const auto offen = faktor ? Rechnen::mal(summe(vorjahr->second, l + 1, 12), *faktor) : std::nullopt;
    if (!offen) return std::nullopt;
    e.erwartungOffen = *offen;
    return e;
}
