/*
 * Turns the JSON text of the budget into bookings, categories and a plan, then answers questions
 * about months, carry-over and what may still be spent. ausJSON checks the root, lets
 * budgetAusJSON fill the lists and adds the plan itself. The queries keep no cached totals: they
 * walk the bookings afresh, so a changed booking shows up in the next call. Amounts are whole
 * cents and are added with saturation. Months appear as text keys, compared character by
 * character, and as an index of year times 12 plus month minus 1, which is used for arithmetic.
 */
#include "core/budget/MeinBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>

#include "core/basis/Json.h"
#include "core/basis/Tag.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Uuid.h"

namespace {

using json = nlohmann::json;

// Sums of cents from a file saturate instead of overflowing.
std::int64_t plus(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // Addition overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// The smallest 64-bit value has no positive counterpart; negating it would be undefined, so it
// becomes the largest value.
std::int64_t minus(std::int64_t a) { return a == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -a; }

// A JSON number as whole cents, a fraction cut off; nothing for other types and for
// numbers that are not finite or do not fit 64 bits.
std::optional<std::int64_t> ganzeZahl(const json* wert) {
    if (!wert) return std::nullopt;
    if (wert->is_number_integer()) {
        // nlohmann counts unsigned numbers as integers too; one above INT64_MAX would turn
        // negative in the signed read below.
        if (wert->is_number_unsigned() && wert->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return wert->get<std::int64_t>();
    }
    if (wert->is_number_float()) {
        const double d = std::trunc(wert->get<double>());
        // The upper limit is 2^63 itself and is excluded, since a double cannot hold 2^63 - 1. The
        // lower limit -2^63 is exact and fits. Outside this range the cast would be undefined.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::string textOder(const json& objekt, std::string_view name, std::string standard = {}) {
    if (const auto* f = Json::feld(objekt, name))
        if (auto t = Json::text(*f)) return *t;
    return standard;
}

// An array whose elements are all objects; nullptr otherwise.
const json* objektListe(const json* wert) {
    // One element of another type discards the whole list, not just that element. An empty array
    // passes.
    if (!wert || !wert->is_array()) return nullptr;
    for (const auto& e : *wert)
        if (!e.is_object()) return nullptr;
    return wert;
}

// Division truncates towards zero, so a negative index needs its remainder moved into 0 to 11 and
// a year borrowed. 24311 gives year 2025 and remainder 11, hence "2025-12"; -1 gives year -1,
// month 12.
std::string monatsSchluessel(std::int64_t index) {
    std::int64_t j = index / 12, m = index % 12;
    if (m < 0) {
        m += 12;
        --j;
    }
    char puffer[48];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld", static_cast<long long>(j), static_cast<long long>(m + 1));
    return puffer;
}

// The month index of a key "dddd-dd" with a month of 1 to 12.
std::optional<std::int64_t> monatsIndex(std::string_view k) {
    if (k.size() != 7 || k[4] != '-') return std::nullopt;
    std::int64_t j = 0, m = 0;
    for (int i = 0; i < 4; ++i) {
        if (k[i] < '0' || k[i] > '9') return std::nullopt;
        j = j * 10 + (k[i] - '0');
    }
    for (int i = 5; i < 7; ++i) {
        if (k[i] < '0' || k[i] > '9') return std::nullopt;
        m = m * 10 + (k[i] - '0');
    }
    if (m < 1 || m > 12) return std::nullopt;
    // "2026-03" gives 2026 * 12 + 2 = 24314, which monatsSchluessel turns back into the same key.
    return j * 12 + m - 1;
}

// Division rounded towards minus infinity, so a shortfall is never made to look smaller: -100 / 3
// gives -34, not -33. b must not be 0.
std::int64_t abrunden(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

// Date and amount are required, and a booking without them is dropped by the caller. The date only
// has to be a string; its form is tested later, where a month index is needed.
std::optional<MeinBudget::Buchung> MeinBudget::Buchung::ausJSON(const json& wert) {
    const auto* datum = Json::feld(wert, "date");
    if (!datum || !datum->is_string()) return std::nullopt;
    const auto betrag = ganzeZahl(Json::feld(wert, "amount"));
    if (!betrag) return std::nullopt;
    Buchung b;
    b.datum = datum->get<std::string>();
    b.betrag = *betrag;
    b.id = textOder(wert, "id");
    // Only a string counts as an id. Otherwise a fresh one is made, so decoding the same bytes
    // twice gives bookings that compare unequal. An empty string is kept as it is.
    if (!Json::feld(wert, "id") || !Json::feld(wert, "id")->is_string()) b.id = Uuid::neu();
    b.titel = textOder(wert, "title");
    b.kategorie = ganzeZahl(Json::feld(wert, "cat")).value_or(-1);
    return b;
}

// Unlike a booking, a plan item is never rejected: missing or unusable members fall back to
// defaults.
MeinBudget::PlanPosten MeinBudget::PlanPosten::ausJSON(const json& wert) {
    PlanPosten p;
    const auto* id = Json::feld(wert, "id");
    p.id = id && id->is_string() ? id->get<std::string>() : Uuid::neu();
    p.name = textOder(wert, "name");
    p.kategorie = textOder(wert, "category");
    p.start = textOder(wert, "start");
    p.ende = textOder(wert, "end");
    p.betrag = ganzeZahl(Json::feld(wert, "amount")).value_or(0);
    // An interval of 0 or less becomes 1, as proMonat divides by it.
    p.alle = std::max<std::int64_t>(1, ganzeZahl(Json::feld(wert, "every")).value_or(1));
    return p;
}

// 10000 cents every 3 months give 3333; -250 every 4 months give -62.5 and so -63. The interval is
// limited again here because the field can be set without going through ausJSON.
std::int64_t MeinBudget::PlanPosten::proMonat() const {
    const double anteil = static_cast<double>(betrag) / static_cast<double>(std::max<std::int64_t>(alle, 1));
    const double gerundet = std::round(anteil);
    // As a double this constant is 2^63, the first value that no longer fits, so the comparison
    // must include equality to keep the cast below defined.
    if (gerundet >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (gerundet <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(gerundet);
}

std::int64_t MeinBudget::Plan::einnahmenProMonat() const {
    std::int64_t s = 0;
    // Each item is rounded before it is added: three items of 100 cents every 3 months give 99,
    // not 100.
    for (const auto& p : einnahmen) s = plus(s, p.proMonat());
    return s;
}

std::int64_t MeinBudget::Plan::ausgabenProMonat() const {
    std::int64_t s = 0;
    for (const auto& p : ausgaben) s = plus(s, p.proMonat());
    return s;
}

std::vector<MeinBudget::PlanPosten> MeinBudget::Plan::postenAusJSON(const json* liste) {
    std::vector<PlanPosten> posten;
    if (const auto* l = objektListe(liste))
        for (const auto& e : *l) posten.push_back(PlanPosten::ausJSON(e));
    return posten;
}

MeinBudget::Plan MeinBudget::Plan::ausJSON(const json* wert) {
    Plan p;
    if (!wert || !wert->is_object()) return p;
    p.einnahmen = postenAusJSON(Json::feld(*wert, "incomes"));
    p.ausgaben = postenAusJSON(Json::feld(*wert, "items"));
    return p;
}

std::int64_t MeinBudget::Monat::saldo() const { return plus(plus(uebertrag, einnahmen), minus(ausgaben)); }

std::vector<MeinBudget::Kategorie> MeinBudget::kategorienAusJSON(const json* liste) {
    std::vector<Kategorie> k;
    if (const auto* l = objektListe(liste))
        for (const auto& e : *l) k.push_back({textOder(e, "emoji"), textOder(e, "name")});
    return k;
}

// Fills categories and bookings but leaves the plan empty, because that lies beside "budget" in
// the root object. An undecodable booking is skipped singly, while a list holding a non-object is
// ignored entirely.
MeinBudget MeinBudget::budgetAusJSON(const json& budget) {
    MeinBudget b;
    const json* cats = Json::feld(budget, "cats");
    if (cats && cats->is_object()) {
        b.ausgabenKategorien = kategorienAusJSON(Json::feld(*cats, "out"));
        b.einnahmenKategorien = kategorienAusJSON(Json::feld(*cats, "in"));
    }
    if (const auto* tx = objektListe(Json::feld(budget, "tx"))) {
        b.buchungen.reserve(tx->size());
        for (const auto& e : *tx)
            if (auto buchung = Buchung::ausJSON(e)) b.buchungen.push_back(std::move(*buchung));
    }
    return b;
}

std::optional<MeinBudget> MeinBudget::ausJSON(std::string_view bytes) {
    const auto wurzel = Json::lesen(bytes, TilomaOrdner::maxTilomaJsonBytes);
    if (!wurzel || !wurzel->is_object()) return std::nullopt;
    const json* budget = Json::feld(*wurzel, "budget");
    if (!budget || !budget->is_object()) return std::nullopt;
    MeinBudget b = budgetAusJSON(*budget);
    // A missing "budgetPlan" is no failure and leaves an empty plan, whereas "budget" is required.
    b.plan = Plan::ausJSON(Json::feld(*wurzel, "budgetPlan"));
    return b;
}

std::optional<std::string> MeinBudget::ersterMonat() const {
    std::optional<std::string> erster;
    for (const auto& b : buchungen) {
        std::string m = b.monat();
        // Text order equals time order as long as the keys are zero-padded "yyyy-mm".
        if (!erster || m < *erster) erster = std::move(m);
    }
    return erster;
}

// Splits the key at hyphens, ignoring empty pieces and those that are not plain digits, then
// calculates on the month index. "2026-01" moved by -1 goes from 24312 to 24311 and comes back as
// "2025-12". A result that would overflow also returns the key unchanged.
std::string MeinBudget::monatVerschoben(std::string_view monat, std::int64_t n) {
    std::vector<std::int64_t> zahlen;
    std::size_t i = 0;
    while (i <= monat.size()) {
        const std::size_t j = std::min(monat.find('-', i), monat.size());
        const std::string_view stueck = monat.substr(i, j - i);
        if (!stueck.empty()) {
            // Up to 18 digits always fit 64 bits, so the multiplication below needs no overflow
            // check.
            bool ziffern = stueck.size() <= 18;
            std::int64_t wert = 0;
            for (char c : stueck) {
                if (c < '0' || c > '9') ziffern = false;
                if (ziffern) wert = wert * 10 + (c - '0');
            }
            if (ziffern) zahlen.push_back(wert);
        }
        i = j + 1;
    }
    if (zahlen.size() != 2) return std::string(monat);
    std::int64_t index = 0;
    if (__builtin_mul_overflow(zahlen[0], 12, &index) || __builtin_add_overflow(index, zahlen[1] - 1, &index) ||
        __builtin_add_overflow(index, n, &index))
        return std::string(monat);
    return monatsSchluessel(index);
}

// Totals are collected per month index first; earlier months then flow into the carry-over and the
// requested one is reported separately. With +1000 and -300 in January and -200 in February,
// February has a carry-over of 700 and spending of 200. A month before the first booking, or an
// unreadable key, gives zeros.
MeinBudget::Monat MeinBudget::monatsSummen(std::string_view monat) const {
    Monat ergebnis;
    const auto erster = ersterMonat();
    if (!erster || monat < *erster) return ergebnis;
    // Totals per readable month; a booking without a month key counts nowhere.
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> jeMonat;
    for (const auto& b : buchungen) {
        const auto m = monatsIndex(b.monat());
        if (!m) continue;
        auto& [ein, aus] = jeMonat[*m];
        if (b.betrag > 0)
            ein = plus(ein, b.betrag);
        else
            aus = plus(aus, minus(b.betrag));
    }
    const auto k = monatsIndex(monat);
    if (!k) return ergebnis;
    for (const auto& [m, summen] : jeMonat) {
        if (m < *k) {
            ergebnis.uebertrag = plus(ergebnis.uebertrag, plus(summen.first, minus(summen.second)));
        } else if (m == *k) {
            ergebnis.einnahmen = summen.first;
            ergebnis.ausgaben = summen.second;
        }
    }
    return ergebnis;
}

std::vector<MeinBudget::Buchung> MeinBudget::buchungenImMonat(std::string_view monat) const {
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < buchungen.size(); ++i)
        if (buchungen[i].monat() == monat) index.push_back(i);
    // Newest date first; on the same date the booking later in the list comes first. Sorting
    // positions instead of bookings keeps that position available for the tie.
    std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
        if (buchungen[a].datum != buchungen[b].datum) return buchungen[a].datum > buchungen[b].datum;
        return a > b;
    });
    std::vector<Buchung> r;
    r.reserve(index.size());
    for (auto i : index) r.push_back(buchungen[i]);
    return r;
}

std::int64_t MeinBudget::ausgegebenZwischen(std::string_view von, std::string_view bis) const {
    std::int64_t s = 0;
    // Both ends are included, so passing the same day twice gives that day's spending.
    for (const auto& b : buchungen)
        if (b.betrag < 0 && !(b.datum < von) && !(b.datum > bis)) s = plus(s, minus(b.betrag));
    return s;
}

// Splits the month into four weeks starting on days 1, 8, 15 and 22, the last one reaching to the
// month's end. On day 17 with 80000 cents available, two weeks remain and each gets 40000. If 5000
// were spent since day 15, 1000 of it today, 35000 is left for the week and 40000 / 7 - 1000 =
// 4714 for today. Overspending makes the results negative.
MeinBudget::Rest MeinBudget::restImMonat(std::int64_t jahr, std::int64_t monat, std::int64_t tag) const {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld", static_cast<long long>(jahr), static_cast<long long>(monat));
    const std::string k = puffer;
    const std::int64_t l = Tag::tageImMonat(jahr, monat);
    std::snprintf(puffer, sizeof puffer, "-%02lld", static_cast<long long>(tag));
    const std::string heute = k + puffer;
    // Days 29 to 31 would give 4; the clamp keeps them in the last week and the divisor 4 - w
    // between 1 and 4.
    const std::int64_t w = std::clamp<std::int64_t>((tag - 1) / 7, 0, 3);
    std::snprintf(puffer, sizeof puffer, "-%02lld", static_cast<long long>(7 * w + 1));
    const std::string wochenStart = k + puffer;
    const std::int64_t wochenLaenge = tag <= 21 ? 7 : std::max<std::int64_t>(l - 21, 1);

    std::int64_t e = 0, a = 0;
    for (const auto& b : buchungen) {
        if (b.monat() != k) continue;
        if (b.betrag > 0 && !(b.datum > heute)) e = plus(e, b.betrag);
        // Spending of the current week is left out here because it is subtracted from the week's
        // share below; counting it here too would deduct it twice.
        if (b.betrag < 0 && b.datum < wochenStart) a = plus(a, minus(b.betrag));
    }
    // Only the carry-over is taken from monatsSummen, since its income for the month also includes
    // bookings dated after today.
    const std::int64_t geld = plus(plus(monatsSummen(k).uebertrag, e), minus(a));
    const std::int64_t wochenbudget = abrunden(geld, 4 - w);
    Rest r;
    // Today counts as a remaining day, so the last day of the month gives 1.
    r.resttage = l - tag + 1;
    r.restwochen = 4 - w;
    r.proWoche = plus(wochenbudget, minus(ausgegebenZwischen(wochenStart, heute)));
    r.proTag = plus(abrunden(wochenbudget, wochenLaenge), minus(ausgegebenZwischen(heute, heute)));
    return r;
}
