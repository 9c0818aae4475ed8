/*
 * Builds the two suggestion tables from the incomes and expenses of an analysis. Inactive entries
 * are left out of both; incomes must also be positive and are sorted by amount, while expenses
 * keep their given order. Each row gets an id derived from its kind and name, and the same date
 * stamp in its last cell.
 */
#include "core/budget/BudgetVorschlaege.h"

#include <algorithm>
#include <cstdio>

#include "core/basis/Unicode.h"
#include "core/budget/Rechnen.h"

namespace BudgetVorschlaege {

namespace {

std::string datumText(std::int64_t jahr, std::int64_t monat, std::int64_t tag) {
    char puffer[80];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(jahr),
                  static_cast<long long>(monat), static_cast<long long>(tag));
    return puffer;
}

std::string datumText(const std::optional<Tag>& t) { return t ? datumText(t->jahr, t->monat, t->tag) : ""; }

}  // namespace

// The id depends on nothing but kind and name, so a changed amount keeps it, and "Miete" and
// "miete" share one. Two entries with the same kind and name also get the same id.
std::string kennung(std::string_view art, std::string_view name) {
    const std::string text = std::string(art) + ":" + Unicode::klein(name);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // Bytes are taken as unsigned: a signed char would sign-extend the bytes of an umlaut and give
    // other ids. The multiplication wraps modulo 2^64, as the hash requires.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char puffer[24];
    // No zero padding, so a hash with leading zeros gives fewer than 16 digits.
    std::snprintf(puffer, sizeof puffer, "%llX", static_cast<unsigned long long>(h));
    return "de-" + std::string(puffer);
}

std::string_view kategorieId(BudgetKategorie k) {
    // Several categories share one id, so the mapping cannot be reversed. A category without a
    // case of its own ends up as "other".
    switch (k.fall) {
        case BudgetKategorie::wohnen:
        case BudgetKategorie::nebenkosten:
            return "housing";
        case BudgetKategorie::versicherungen:
            return "insurance";
        case BudgetKategorie::transport:
            return "transport";
        case BudgetKategorie::sport:
        case BudgetKategorie::unterhaltung:
            return "subscriptions";
        case BudgetKategorie::sparen:
            return "savings";
        case BudgetKategorie::ausgehen:
        case BudgetKategorie::kleidung:
            return "fun";
        case BudgetKategorie::reisen:
            return "vacation";
        default:
            return "other";
    }
}

std::string betragText(const Dezimal& betrag) { return Rechnen::zweiStellenHalbGerade(betrag); }

Ergebnis erstellen(const std::vector<BudgetEinnahmeZeile>& einnahmen, const std::vector<BudgetAusgabe>& ausgaben,
                   std::int64_t jahr, std::int64_t monat, std::int64_t tag) {
    const std::string stand = datumText(jahr, monat, tag);
    Ergebnis r;
    r.einnahmen.kopf = {"ID", "Name", "Betrag", "Alle", "Start", "Ende", "Stand"};
    // Pointers into the caller's list avoid copying the entries for sorting; they are used only
    // within this call.
    std::vector<const BudgetEinnahmeZeile*> gewaehlt;
    for (const auto& e : einnahmen)
        if (e.aktiv && e.betrag.vorzeichen() > 0) gewaehlt.push_back(&e);
    // Largest amount first; the stable sort keeps entries of equal amount in their given order, so
    // the same input gives the same table.
    std::stable_sort(gewaehlt.begin(), gewaehlt.end(),
                     [](const BudgetEinnahmeZeile* a, const BudgetEinnahmeZeile* b) { return a->betrag > b->betrag; });
    for (const auto* e : gewaehlt)
        r.einnahmen.zeilen.push_back({kennung("einnahme", e->art), e->art, betragText(e->betrag), "1", "", "", stand});

    r.ausgaben.kopf = {"ID", "Name", "Betrag", "Alle", "Kategorie", "Start", "Ende", "Gruppe", "Konto", "Stand"};
    for (const auto& a : ausgaben) {
        if (!a.aktiv) continue;
        // The cells follow the header order above. "Alle" holds the interval in months, where
        // incomes have a fixed "1", and a missing start or end becomes an empty cell.
        r.ausgaben.zeilen.push_back({kennung("ausgabe", a.name), a.name, betragText(a.betrag),
                                     std::to_string(a.rhythmus.monate()), std::string(kategorieId(a.kategorie)),
                                     datumText(a.ab), datumText(a.bis), std::string(a.gruppe.rawValue()), a.konto,
                                     stand});
    }
    return r;
}

}  // namespace BudgetVorschlaege
