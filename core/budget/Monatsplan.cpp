/*
 * Builds the plan of one month as signed lines and projects the account balance to the month's
 * end. erstellen chooses the main account, sums the debits already booked per payer, adds lines
 * from the various sources and sorts them. A line is done once it has a booked amount or its id is
 * among the ticked ones; the sums at the end take only the others. The line ids therefore link a
 * plan to the ticks kept by the caller and must stay the same between runs.
 */
#include "core/budget/Monatsplan.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/budget/Budget.h"
#include "core/budget/Rechnen.h"

namespace {

std::string_view buchungsText(const Buchung& b) {
    // Cell 4 is preferred and cell 7 serves when it is empty; the sizes are tested first because
    // rows may be shorter. The result is a view, so it must not outlive the booking.
    if (b.zellen.size() >= 5 && !b.zellen[4].empty()) return b.zellen[4];
    if (b.zellen.size() >= 8) return b.zellen[7];
    return {};
}

}  // namespace

std::string_view PlanZeile::rawValue(Art art) {
    switch (art) {
        case Art::ausgabe:
            return "ausgabe";
        case Art::einnahme:
            return "einnahme";
        case Art::budget:
            return "budget";
    }
    return "ausgabe";
}

bool PlanZeile::erledigt(const std::set<std::string>& abgehakt) const {
    // Having a booked amount is what counts, not its size: a partial one also settles the line.
    return gebucht.has_value() || abgehakt.count(id) > 0;
}

std::optional<Konto> Monatsplan::hauptgiroKonto(const std::vector<Konto>& giroKonten,
                                                const PlanEinstellungen& einstellungen, std::int64_t jahr,
                                                std::int64_t monat) {
    for (const auto& k : giroKonten)
        if (k.dateiname == einstellungen.hauptgiro) return k;
    if (giroKonten.empty()) return std::nullopt;
    // The window has no upper end, so bookings dated after the given month count as well.
    const std::int64_t ab = Einnahmenregel::monatsIndex(jahr, monat) - 12;
    const auto imFenster = [&](const Konto& k) {
        return std::count_if(k.buchungen.begin(), k.buchungen.end(), [&](const Buchung& b) {
            return b.datum && Einnahmenregel::monatsIndex(b.datum->jahr, b.datum->monat) >= ab;
        });
    };
    std::size_t wahl = 0;
    auto meiste = imFenster(giroKonten[0]);
    for (std::size_t i = 1; i < giroKonten.size(); ++i) {
        const auto n = imFenster(giroKonten[i]);
        if (n > meiste) {
            wahl = i;
            meiste = n;
        }
    }
    return giroKonten[wahl];
}

Monatsplan Monatsplan::erstellen(const std::vector<Konto>& konten, const std::vector<Konto>& giroKonten,
                                 const FixeAusgaben& fixeAusgaben,
                                 const std::vector<Einnahmenregel::Erwartung>& einnahmen,
                                 const PlanEinstellungen& einstellungen, const std::vector<BudgetPosten>& posten,
                                 const Tag& heute) {
    Monatsplan plan;
    const std::int64_t n = Einnahmenregel::monatsIndex(heute.jahr, heute.monat);
    char puffer[64];
    // Adding 10000 keeps the year at five digits without a sign for years from -10000 to 89999, so
    // the keys sort by time.
    std::snprintf(puffer, sizeof puffer, "%05lld-%02lld", static_cast<long long>(heute.jahr + 10000),
                  static_cast<long long>(heute.monat));
    plan.monatsSchluessel = puffer;

    const auto haupt = hauptgiroKonto(giroKonten, einstellungen, heute.jahr, heute.monat);
    // Without a main account the balance keeps its default and no recurring debits are listed; the
    // other lines are still made.
    if (haupt) {
        plan.hauptgiro = haupt->dateiname;
        Dezimal s;
        for (const auto& b : haupt->buchungen) s = Rechnen::plus(s, b.betrag);
        plan.saldo = haupt->vorzeichenUmgekehrt() ? -s : s;
    }

    // Debits of the running month by payer, over all open accounts.
    std::unordered_map<std::string, Dezimal> gebucht;
    for (const auto& k : konten) {
        if (k.geschlossen) continue;
        const bool umgekehrt = k.vorzeichenUmgekehrt();
        for (const auto& b : k.buchungen) {
            if (!b.datum || Einnahmenregel::monatsIndex(b.datum->jahr, b.datum->monat) != n) continue;
            // Accounts with reversed signs are flipped first, so that a debit is negative
            // everywhere and the sums match the signs of the plan lines.
            const Dezimal betrag = umgekehrt ? -b.betrag : b.betrag;
            if (!betrag.istNegativ()) continue;
            if (auto zahler = Einnahmenregel::zahlerName(buchungsText(b))) {
                auto& summe = gebucht[*zahler];
                summe = Rechnen::plus(summe, betrag);
            }
        }
    }

    for (const auto& e : einnahmen)
        plan.zeilen.push_back({"e|" + e.art, e.art, "Einnahmen", PlanZeile::Art::einnahme, e.betrag, e.gebucht, ""});

    if (haupt) {
        const std::string etikett = haupt->name();
        for (const auto& f : fixeAusgaben.posten) {
            // Only debits paid from the main account affect its balance; they are matched by
            // display name, not by file name.
            if (f.konto != etikett) continue;
            const std::int64_t d = n - f.letzterMonat;
            // Due when a whole number of intervals has passed since the latest debit: for a
            // quarterly one, 0, 3 or 6 months later, but not 2. A difference of 0 keeps an item
            // already debited this month in the plan. The interval must not be 0.
            if (d < 0 || d % f.rhythmus.monate() != 0) continue;
            std::optional<Dezimal> summe;
            // This finds a sum only if the item's name is spelled exactly as zahlerName returns
            // it.
            if (const auto it = gebucht.find(f.name); it != gebucht.end()) summe = it->second;
            plan.zeilen.push_back({"a|" + f.name, f.name, f.art, PlanZeile::Art::ausgabe, -f.betrag, summe, f.konto});
        }
    }

    for (const auto& p : posten) {
        if (!p.plan || !p.giltAm(heute) || !p.faelligIm(heute.jahr, heute.monat)) continue;
        // Own items carry no booked amount, so they are settled only by ticking. The same holds
        // for the allowance line below.
        plan.zeilen.push_back({"p|" + p.name, p.name, "Eigener Posten", PlanZeile::Art::ausgabe, -p.betrag,
                               std::nullopt, ""});
    }

    plan.zeilen.push_back({"budget", "Haushaltsgeld (Budget)", "Budget", PlanZeile::Art::budget,
                           -Budget::ausDouble(einstellungen.budget), std::nullopt, ""});

    // Incomes come first, then lines by category and name; equal ones keep the order in which they
    // were added.
    std::stable_sort(plan.zeilen.begin(), plan.zeilen.end(), [](const PlanZeile& a, const PlanZeile& b) {
        const bool ea = a.art == PlanZeile::Art::einnahme, eb = b.art == PlanZeile::Art::einnahme;
        if (ea != eb) return ea;
        if (a.kategorie != b.kategorie) return a.kategorie < b.kategorie;
        return a.name < b.name;
    });
    return plan;
}

Dezimal Monatsplan::offenSumme(const std::set<std::string>& abgehakt) const {
    Dezimal s;
    // An open line counts with its full planned amount, a settled one not at all, even if the
    // booked sum differs from the plan.
    for (const auto& z : zeilen)
        if (!z.erledigt(abgehakt)) s = Rechnen::plus(s, z.betrag);
    return s;
}

Dezimal Monatsplan::saldoAmMonatsende(const std::set<std::string>& abgehakt) const {
    // The balance already holds the main account's bookings, so only open lines are added: 1000
    // with an open income of 500 and an open debit of 300 gives 1200.
    return Rechnen::plus(saldo, offenSumme(abgehakt));
}
