/*
 * Projects balances forward and converts amounts for interest, inflation and tax. Growth factors
 * are computed in double, and inCent brings those results back to decimal cents or reports that
 * there is none. berechnen walks year by year, carrying the balance and the queue of unpaid goals
 * along, while Fortschreibung works month by month. Values out of range end a timeline early or
 * give an empty result instead of an exception where the calculation catches them.
 */
#include "core/vermoegen/Zeitleiste.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>

namespace {

// A double result back to cents; nothing when it is not finite or the decimal cannot hold it.
std::optional<Dezimal> inCent(double wert) {
    if (!std::isfinite(wert)) return std::nullopt;
    try {
        const auto d = Dezimal::ausDouble(wert);
        if (!d) return std::nullopt;
        return d->gerundet(2);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool aktiv(const Sperre& s, std::int64_t jahr) {
    if (s.jahre <= 0) return false;
    // Computed in 128 bits because the difference of two extreme years may not fit in 64. With ab
    // 2025 and jahre 3 the years 2025 to 2027 count; 2028 gives 3 and is out.
    const __int128 seit = static_cast<__int128>(jahr) - s.ab;
    return seit >= 0 && seit < s.jahre;
}

}  // namespace

Entwicklung Entwicklung::zwischen(const Dezimal& frueher, const Dezimal& spaeter) {
    Entwicklung e;
    try {
        e.euro = spaeter - frueher;
        // From 200 to 250 gives 50 and 25 percent. An earlier value of zero has no percentage, so
        // the field stays empty.
        if (!frueher.istNull()) e.prozent = (e.euro / frueher * Dezimal(100)).gerundet(2);
    } catch (const std::exception&) {
        // Values at the decimal's limits have no difference it can hold.
        e.prozent.reset();
    }
    return e;
}

std::vector<ZeitleistenJahr> Zeitleiste::berechnen(const Dezimal& start, const Dezimal& sparen, double wachstum,
                                                   std::int64_t erstesJahr, std::int64_t letztesJahr,
                                                   const std::vector<Ziel>& ziele, const std::vector<Sperre>& sperren) {
    std::vector<ZeitleistenJahr> jahre;
    if (letztesJahr < erstesJahr) return jahre;
    // Limits the result to maxJahre rows. The test avoids an overflow in the sum; so close to the
    // largest year, the range is shorter than the limit anyway.
    const std::int64_t letzt = erstesJahr > std::numeric_limits<std::int64_t>::max() - (maxJahre - 1)
                                   ? letztesJahr
                                   : std::min(letztesJahr, erstesJahr + maxJahre - 1);
    Dezimal stand = start;
    // Points into ziele, whose order is the order of payment.
    std::deque<const Ziel*> offen;
    for (const auto& z : ziele) offen.push_back(&z);

    // The loop ends at the bottom, before j is raised, so a last year at the integer limit does
    // not overflow.
    for (std::int64_t j = erstesJahr;; ++j) {
        ZeitleistenJahr zeile;
        zeile.jahr = j;
        try {
            Dezimal gesperrt;
            for (const auto& s : sperren)
                if (aktiv(s, j)) gesperrt += s.betrag;
            // Growth applies to last year's balance alone; this year's savings and blocked amounts
            // come afterwards. With 1000, growth 0.05, savings 200 and 100 blocked, 1150 is
            // available; a goal of 1000 is then paid and 150 carries over.
            const auto gewachsen = inCent(stand.alsDouble() * (1.0 + wachstum));
            if (!gewachsen) break;
            Dezimal neu = *gewachsen + sparen - gesperrt;
            // A goal that cannot be paid blocks the later ones until a following year.
            while (!offen.empty() && neu >= offen.front()->betrag) {
                neu -= offen.front()->betrag;
                zeile.erreicht.push_back(offen.front()->name);
                offen.pop_front();
            }
            stand = neu;
        } catch (const std::exception&) {
            break;  // the balance left the decimal range
        }
        // Reached only when the whole year could be computed, so a year that breaks off leaves no
        // row.
        zeile.verfuegbar = stand;
        jahre.push_back(std::move(zeile));
        if (j >= letzt) break;
    }
    return jahre;
}

std::optional<Dezimal> Fortschreibung::wert(const Dezimal& start, const Dezimal& einzahlung, double zins,
                                            std::int64_t monate) {
    // Returns the start value as it is, without rounding to cents.
    if (monate < 1) return start;
    monate = std::min(monate, maxMonate);
    // The twelfth root turns the yearly rate into a monthly factor, so twelve months at 0.12 grow
    // by 1.12 in total. Subtracting and adding 1.0 can change the last bits, so removing it may
    // shift results. A rate below -1 gives no number, which inCent turns into nothing.
    const double faktor = std::pow(1.0 + zins, 0.08333333333333333) - 1.0 + 1.0;
    const double rate = einzahlung.alsDouble();
    double wert = start.alsDouble();
    // The payment is added after the month's growth, so the last one earns no interest.
    for (std::int64_t m = 0; m < monate; ++m) wert = wert * faktor + rate;
    return inCent(wert);
}

std::int64_t Fortschreibung::monateBisAchtzehn(Tag start, Tag referenz) {
    if (start.monat < 1 || start.monat > 12 || start.tag < 1) return 0;
    if (start.jahr > std::numeric_limits<std::int64_t>::max() - 18) return 0;
    const std::int64_t zielJahr = start.jahr + 18;
    // The day is capped at the length of the target month: 29 February 2008 leads to 28 February
    // 2026.
    const Tag ziel{zielJahr, start.monat, std::min(start.tag, Tag::tageImMonat(zielJahr, start.monat))};
    if (ziel <= referenz) return 0;
    __int128 monate = (static_cast<__int128>(ziel.jahr) - referenz.jahr) * 12 + (ziel.monat - referenz.monat);
    // Only full months count: from 20 January to 15 March is 2 by month number but 1 here.
    if (ziel.tag < referenz.tag) --monate;
    if (monate < 0) return 0;
    return monate > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                               : static_cast<std::int64_t>(monate);
}

std::optional<Dezimal> Fortschreibung::wertBisAchtzehn(const Dezimal& start, const Dezimal& einzahlung, double zins,
                                                       Tag startTag, Tag referenz) {
    // Once the target day is reached the month count is 0, and wert returns the start value
    // unchanged.
    return wert(start, einzahlung, zins, monateBisAchtzehn(startTag, referenz));
}

std::optional<Dezimal> Inflation::heutigerWert(const Dezimal& betrag, std::int64_t jahre, double rate) {
    if (jahre < 1) return betrag;
    // Divides by the compounded rate: 121 in 2 years at 0.1 is worth 100 today.
    return inCent(betrag.alsDouble() / std::pow(1.0 + rate, static_cast<double>(jahre)));
}

std::optional<Dezimal> Steuer::netto(const Dezimal& betrag, double satz) {
    const double rest = 1.0 - satz;
    if (!std::isfinite(rest)) return std::nullopt;
    try {
        // Only the factor passes through double; the amount stays decimal. 1000 at a rate of 0.25
        // leaves 750.
        const auto faktor = Dezimal::ausDouble(rest);
        if (!faktor) return std::nullopt;
        return (betrag * *faktor).gerundet(2);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
