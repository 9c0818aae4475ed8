/*
 * Checks the yearly projection Zeitstrahl::berechnen in two ways: against values worked out by
 * hand, and against a second, plain computation over random registers. In the case table each Fall
 * fills an Eingaben, rechnen projects it with a fixed today, and the check reads the years it
 * needs. Further tests cover the limits of the year range, unique ids and amounts out of bounds.
 * einfachRechnen goes through all occurrences again for every year, and its years must equal the
 * projected ones in everything but the ids of the detail lines. A changed rule in the projection
 * therefore has to be changed in einfachRechnen as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/basis/Werte.h"
#include "core/vermoegen/Zeitstrahl.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// Many cases rest on this date. A monthly entry on the 15th has its May occurrence on today
// itself, which doesn't count as future, so seven occurrences remain in 2027, June to December.
const Tag heute{2027, 5, 15};

struct Eingaben {
    std::vector<ZeitstrahlEintrag> eintraege;
    std::vector<ZeitstrahlKredit> kredite;
    std::vector<ZeitstrahlVertrag> vertraege;
    std::vector<UrlaubEintrag> urlaube;
    std::optional<ZeitstrahlDepotStand> depot;
    // 2025 to 2036 makes twelve years, two of them before today's year. The other settings keep
    // their defaults, and expected values below depend on them: a tax rate of 25 % and an
    // inflation of 2 %.
    ZeitstrahlEinstellungen einstellungen = [] {
        ZeitstrahlEinstellungen e;
        e.startJahr = 2025;
        e.horizont = 2036;
        return e;
    }();
};

// Keys the years so that the checks can name them. The key is an integer, so moving the year out
// can't spoil it. A year delivered twice would be dropped by emplace and show up as a wrong size.
std::map<std::int64_t, ZeitstrahlJahr> rechnen(const Eingaben& e, const Dezimal& tagesgeld = Dezimal(10000)) {
    std::map<std::int64_t, ZeitstrahlJahr> jahre;
    for (auto& j : Zeitstrahl::berechnen(heute, tagesgeld, e.eintraege, e.einstellungen, e.kredite, e.vertraege,
                                         e.urlaube, e.depot))
        jahre.emplace(j.jahr, std::move(j));
    return jahre;
}

// The title is also the id, which lets a check find the entry behind a detail line by its title.
ZeitstrahlEintrag einmalig(ZeitstrahlSpalte spalte, const char* titel, const char* betrag, Tag datum) {
    return ZeitstrahlEintrag(titel, spalte, titel, d(betrag), datum, false, false);
}

ZeitstrahlEintrag monatlich(ZeitstrahlSpalte spalte, const char* titel, const char* betrag, Tag datum) {
    return ZeitstrahlEintrag(titel, spalte, titel, d(betrag), datum, false, true);
}

// A pension fills only the monthly amount, a lump sum only the one before it. Both have the same
// type, so swapping the two positions would still compile.
ZeitstrahlVertrag rente(const char* name, Tag beginn, const char* betrag, Steuerart steuer = Steuerart::frei) {
    return {name, beginn, std::nullopt, d(betrag), Auszahlungsart::rente, steuer};
}

ZeitstrahlVertrag kapital(const char* name, Tag beginn, const char* betrag, Steuerart steuer = Steuerart::frei) {
    return {name, beginn, d(betrag), std::nullopt, Auszahlungsart::einmalig, steuer};
}

ZeitstrahlDepotStand depotStand(const char* own, const char* move, const char* gesperrt, const char* kurs, bool live,
                                std::optional<Tag> stand) {
    return {d(own), d(move), d(gesperrt), d(kurs), live, stand};
}

// Keeps the order of the lines, so the checks on titles also check the sorting.
std::vector<std::string> titel(const std::vector<ZeitstrahlDetail>& details, std::string_view spalte) {
    std::vector<std::string> t;
    for (const auto& z : details)
        if (z.spalte == spalte) t.push_back(z.titel);
    return t;
}

using Jahre = std::map<std::int64_t, ZeitstrahlJahr>;

// One row of the case table: eingaben changes a fresh Eingaben, pruefen checks the projected
// years.
struct Fall {
    const char* name;
    std::function<void(Eingaben&)> eingaben;
    std::function<void(const Jahre&)> pruefen;
};

}  // namespace

TEST(ZeitstrahlBerechnung, Faelle) {
    // The balance for 2031 is there although the loan ends in that year. It must not show up as
    // kreditRest, since a loan counts there only in the years before its end.
    const ZeitstrahlKredit haus{"Haus", Tag{2031, 6, 30}, d("50000"), {{2030, d("52000")}, {2031, d("50000")}}};
    const std::vector<Fall> faelle{
        {"Tagesgeld monatlich ab Januar",
         [](Eingaben& e) { e.eintraege = {monatlich(ZeitstrahlSpalte::tagesgeld, "Sparen", "100", {2027, 1, 15})}; },
         [](const Jahre& j) {
             // June to December give 7 × 100 = 700 on top of 10000. 2028 adds twelve more, so
             // 10700 + 1200 = 11900.
             EXPECT_EQ(j.at(2027).tagesgeldPlus, d("700"));
             EXPECT_EQ(j.at(2027).tagesgeldEnde, d("10700"));
             EXPECT_EQ(j.at(2028).tagesgeldPlus, d("1200"));
             EXPECT_EQ(j.at(2028).tagesgeldEnde, d("11900"));
             // Balances exist only from today's year on; past years leave them unset instead of
             // zero.
             EXPECT_FALSE(j.at(2026).tagesgeldEnde);
             EXPECT_TRUE(j.at(2026).vergangen);
             EXPECT_FALSE(j.at(2027).vergangen);
             // Every occurrence is a line, also those up to today.
             EXPECT_EQ(titel(j.at(2027).details, "Tagesgeld").size(), 12u);
         }},
        {"Juni abgehakt",
         [](Eingaben& e) {
             auto m = monatlich(ZeitstrahlSpalte::tagesgeld, "Sparen", "100", {2027, 1, 15});
             // Monthly entries use year × 100 + month as key, so 202706 is June 2027. A ticked
             // occurrence leaves the sums altogether: neither the planned 100 nor the entered 55
             // counts, and 700 becomes 600. Its line stays and shows both amounts.
             m.erledigt[202706] = d("55");
             e.eintraege = {m};
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2027).tagesgeldPlus, d("600"));
             EXPECT_EQ(j.at(2028).tagesgeldEnde, d("11800"));
             int mitErledigt = 0;
             for (const auto& z : j.at(2027).details)
                 if (z.erledigt) {
                     ++mitErledigt;
                     EXPECT_EQ(z.datum, (Tag{2027, 6, 15}));
                     EXPECT_EQ(*z.erledigt, d("55"));
                     EXPECT_EQ(z.betrag, d("100"));
                     EXPECT_EQ(z.eintragID, "Sparen");
                 }
             EXPECT_EQ(mitErledigt, 1);
         }},
        {"Immobilien vor heute",
         [](Eingaben& e) {
             e.eintraege = {einmalig(ZeitstrahlSpalte::immobilie, "Wohnung", "-300000", {2027, 2, 1}),
                            einmalig(ZeitstrahlSpalte::immobilie, "Garage", "-20000", {2029, 2, 1})};
         },
         [](const Jahre& j) {
             // Purchases count in their year even when they lie before today, and they leave the
             // cash balance alone.
             EXPECT_EQ(j.at(2027).immobilienKauf, d("-300000"));
             EXPECT_EQ(j.at(2029).immobilienKauf, d("-20000"));
             EXPECT_EQ(j.at(2027).tagesgeldEnde, d("10000"));
         }},
        {"Kreditende mit Lebensversicherung und Depot",
         [&](Eingaben& e) {
             e.kredite = {haus};
             e.vertraege = {kapital("Lebensversicherung", {2030, 3, 1}, "30000", Steuerart::steuerpflichtig)};
             e.depot = depotStand("100", "0", "0", "100", false, Tag{2026, 12, 31});
         },
         [](const Jahre& j) {
             const auto& enden = j.at(2031).kreditEnden;
             ASSERT_EQ(enden.size(), 1u);
             // The payout goes first, then the depot: 50000 - 30000 = 20000, of which 100 shares
             // at 100 cover 10000, so 10000 stay open. The field rest keeps the debt before both
             // payments.
             EXPECT_EQ(enden[0].ausLV, d("30000"));
             EXPECT_EQ(enden[0].ausDepot, d("10000"));
             EXPECT_EQ(enden[0].rest, d("50000"));
             EXPECT_EQ(enden[0].offen(), d("10000"));
             EXPECT_EQ(j.at(2031).meilensteine, std::vector<std::string>{"Kreditende Haus"});
             EXPECT_EQ(titel(j.at(2031).details, "Immobilien"),
                       std::vector<std::string>{"Kreditende Haus: Restschuld 50.000,00 €, Lücke 10.000,00 € "
                                                "(Lebensversicherung 30.000,00 €, Depot 10.000,00 €)"});
             EXPECT_EQ(j.at(2031).details[0].betrag, d("-50000"));
             EXPECT_EQ(j.at(2030).depotOwn, d("10000"));
             // In 2030 the depot of 10000 and the payout of 30000 are both still there. The loan
             // uses them up in 2031, so both the depot and the free capital fall to zero.
             EXPECT_EQ(j.at(2030).einmaligEnde, d("40000"));
             EXPECT_EQ(j.at(2030).lvAuszahlung, d("30000"));
             EXPECT_EQ(j.at(2031).depotOwn, d("0"));
             EXPECT_EQ(j.at(2031).einmaligEnde, d("0"));
             EXPECT_EQ(j.at(2030).kreditRest, d("52000"));
             EXPECT_EQ(j.at(2031).kreditRest, d("0"));
             EXPECT_EQ(j.at(2029).einmaligSteuerBis, d("0"));
             // Tax is 25 % of the full 30000 and adds up over the years. It stays at 7500 after
             // 2031, although the payout itself went into the loan.
             EXPECT_EQ(j.at(2030).einmaligSteuerBis, d("7500"));
             EXPECT_EQ(j.at(2035).einmaligSteuerBis, d("7500"));
         }},
        {"Auszahlung 2035 deckt 2031 nicht",
         [&](Eingaben& e) {
             e.kredite = {haus};
             e.vertraege = {kapital("LV spät", {2035, 1, 1}, "30000")};
         },
         [](const Jahre& j) {
             const auto& enden = j.at(2031).kreditEnden;
             ASSERT_EQ(enden.size(), 1u);
             // A payout that starts after the loan ends can't help to pay it, so it remains whole
             // as free capital in 2035.
             EXPECT_EQ(enden[0].ausLV, d("0"));
             EXPECT_EQ(enden[0].ausDepot, d("0"));
             EXPECT_EQ(enden[0].offen(), d("50000"));
             EXPECT_EQ(j.at(2035).einmaligEnde, d("30000"));
         }},
        {"gedeckt",
         [&](Eingaben& e) {
             e.kredite = {haus};
             e.vertraege = {kapital("LV", {2029, 1, 1}, "80000")};
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2031).details[0].titel,
                       "Kreditende Haus: Restschuld 50.000,00 €, gedeckt (Lebensversicherung 50.000,00 €, Depot "
                       "0,00 €)");
             // What the loan did not take stays free capital.
             EXPECT_EQ(j.at(2031).einmaligEnde, d("30000"));
         }},
        {"zwei Kredite in einem Jahr",
         [](Eingaben& e) {
             // The later loan is given first; the result must be ordered by end date.
             e.kredite = {{"B", {2032, 11, 1}, d("1000"), {}}, {"A", {2032, 3, 1}, d("2000"), {}}};
         },
         [](const Jahre& j) {
             const auto& enden = j.at(2032).kreditEnden;
             ASSERT_EQ(enden.size(), 2u);
             EXPECT_EQ(enden[0].name, "A");
             EXPECT_EQ(enden[1].name, "B");
             EXPECT_EQ(j.at(2032).meilensteine, (std::vector<std::string>{"Kreditende A", "Kreditende B"}));
         }},
        {"Renten ab 15. und 1. März",
         [](Eingaben& e) {
             e.vertraege = {rente("R15", {2030, 3, 15}, "100"), rente("R1", {2030, 3, 1}, "1000")};
         },
         [](const Jahre& j) {
             // A pension starting on the first pays from that month on, any other day from the
             // next month on.
             EXPECT_EQ(j.at(2030).renten, d("10900"));  // 9 × 100 + 10 × 1000
             EXPECT_EQ(j.at(2031).renten, d("13200"));
             EXPECT_EQ(j.at(2029).renten, d("0"));
             // Milestones keep the order of the contracts and, unlike the detail lines, are not
             // sorted by day.
             EXPECT_EQ(j.at(2030).meilensteine, (std::vector<std::string>{"Rentenbeginn R15", "Rentenbeginn R1"}));
             // Sorted by day: the pension from the first comes first.
             EXPECT_EQ(titel(j.at(2030).details, "Renten"),
                       (std::vector<std::string>{"Rentenbeginn R1: 1.000,00 € im Monat",
                                                 "Rentenbeginn R15: 100,00 € im Monat"}));
             EXPECT_EQ(j.at(2030).rentenSteuer, d("0"));
         }},
        // The year's last month: A pays 1.317,72 (taxed 25 %: 329,43) from 1 May 2030, B 648,00
        // from 1 October 2030, C 95,49 from 15 December 2030, so from January 2031 on.
        {"Rente monatlich im letzten Monat des Jahres",
         [](Eingaben& e) {
             e.einstellungen.steuersatz = 0.25;
             e.vertraege = {rente("A", {2030, 5, 1}, "1317.72", Steuerart::steuerpflichtig), rente("B", {2030, 10, 1}, "648"),
                            rente("C", {2030, 12, 15}, "95.49")};
         },
         [](const Jahre& j) {
             struct Monat {
                 std::int64_t jahr;
                 const char *monatlich, *steuer, *summe;
             };
             for (const Monat& m : {Monat{2029, "0", "0", "0"},
                                    Monat{2030, "1965.72", "329.43", "12485.76"},  // 8 × 1.317,72 + 3 × 648
                                    Monat{2031, "2061.21", "329.43", "24734.52"}}) {  // 12 × 2.061,21
                 EXPECT_EQ(j.at(m.jahr).renteMonatlich, d(m.monatlich)) << m.jahr;
                 EXPECT_EQ(j.at(m.jahr).renteMonatlichSteuer, d(m.steuer)) << m.jahr;
                 EXPECT_EQ(j.at(m.jahr).renten, d(m.summe)) << m.jahr;
             }
             EXPECT_EQ(j.at(2031).rentenSteuer, d("3953.16"));  // 12 × 329,43
         }},
        {"steuerpflichtige Rente",
         [](Eingaben& e) { e.vertraege = {rente("Betriebsrente", {2030, 1, 1}, "1000", Steuerart::steuerpflichtig)}; },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2031).renten, d("12000"));
             EXPECT_EQ(j.at(2031).rentenSteuer, d("3000"));
             EXPECT_EQ(j.at(2031).rentenNachSteuer(), d("9000"));
         }},
        {"einmaliger Own-Eintrag ohne Depotstand",
         [](Eingaben& e) {
             e.eintraege = {einmalig(ZeitstrahlSpalte::own, "Own Bestand", "500", {2027, 1, 1}),
                            monatlich(ZeitstrahlSpalte::move, "Move", "10", {2027, 1, 5})};
         },
         [](const Jahre& j) {
             // Without a depot state, the one-time entry stands for the shares already held and
             // counts although it lies before today. The monthly Move entry is recurring, so its
             // past occurrences are ignored: 7 × 10 = 70.
             EXPECT_EQ(j.at(2027).depotOwn, d("500"));
             EXPECT_EQ(j.at(2027).depotMove, d("70"));  // only from tomorrow on
             EXPECT_EQ(j.at(2028).depotMove, d("190"));
             EXPECT_EQ(j.at(2027).depotGrow, d("0"));
             EXPECT_FALSE(j.at(2026).depotOwn);
             EXPECT_FALSE(j.at(2026).einmaligEnde);
             EXPECT_TRUE(titel(j.at(2027).details, "Own") == std::vector<std::string>{"Own Bestand"});
         }},
        {"einmaliger Own-Eintrag mit Depotstand",
         [](Eingaben& e) {
             e.eintraege = {einmalig(ZeitstrahlSpalte::own, "Own Bestand", "500", {2027, 1, 1}),
                            einmalig(ZeitstrahlSpalte::grow, "ETF", "300", {2027, 1, 1}),
                            einmalig(ZeitstrahlSpalte::own, "Kauf", "40", {2027, 8, 1})};
             // With a depot state, past one-time entries in Own and Move no longer count, as the
             // shares would otherwise be counted twice. Grow is not part of that state, so the 300
             // remain. Own is 1.5 × 231.4 + 40 = 387.10, and the three locked shares add nothing.
             e.depot = depotStand("1.5", "2", "3", "231.4", true, Tag{2026, 12, 31});
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2027).depotOwn, d("387.1"));  // 347,10 € in shares and the later purchase
             EXPECT_EQ(j.at(2027).depotMove, d("462.8"));
             EXPECT_EQ(j.at(2027).depotGrow, d("300"));
             EXPECT_EQ(j.at(2027).einmaligEnde, d("1149.9"));
         }},
        {"Depotzeilen nur in diesem Jahr",
         [](Eingaben& e) { e.depot = depotStand("1.5", "2", "3", "231.4", true, Tag{2026, 12, 31}); },
         [](const Jahre& j) {
             const auto& z = j.at(2027).details;
             ASSERT_EQ(z.size(), 2u);
             EXPECT_EQ(z[0].titel, "SAP-Depot (Stand 31.12.26): Own 1,5 Stück, Move 2 Stück zu 231,4 € (aktuell)");
             // One line carries the value of both columns but is filed under Own.
             EXPECT_EQ(z[0].betrag, d("809.9"));  // 347,10 € + 462,80 €
             EXPECT_EQ(z[0].spalte, "Own");
             EXPECT_EQ(z[0].datum, heute);
             EXPECT_EQ(z[1].titel, "Gesperrte RSU: 3 Stück ≈ 694,20 €, zählen erst, wenn sie frei sind");
             // The locked shares are worth 694.20 but have no amount in the line, because they
             // don't count yet.
             EXPECT_FALSE(z[1].betrag);
             EXPECT_EQ(z[1].spalte, "Move");
             for (const auto& [jahr, werte] : j) {
                 if (jahr != 2027) {
                     EXPECT_TRUE(werte.details.empty()) << jahr;
                 }
             }
         }},
        {"Depot ohne Stand aus dem Portfolio-Export",
         [](Eingaben& e) { e.depot = depotStand("10", "0", "0", "100.123456", false, std::nullopt); },
         [](const Jahre& j) {
             // With no locked shares the second line is left out. The price is shown with at most
             // five decimals, so 100.123456 becomes 100,12346.
             ASSERT_EQ(j.at(2027).details.size(), 1u);
             EXPECT_EQ(j.at(2027).details[0].titel,
                       "SAP-Depot (Stand –): Own 10 Stück, Move 0 Stück zu 100,12346 € (Portfolio-Export)");
         }},
        {"Urlaub über Neujahr",
         [](Eingaben& e) {
             // A holiday across New Year gets a line in both years, the second one dated 1
             // January. With an empty name the text must not contain a double space.
             e.urlaube = {UrlaubEintrag({2029, 12, 28}, {2030, 1, 3}, 5, std::nullopt, "Skifahren"),
                          UrlaubEintrag({2030, 7, 1}, {2030, 7, 3}, 3, std::nullopt, "")};
         },
         [](const Jahre& j) {
             ASSERT_EQ(j.at(2029).details.size(), 1u);
             EXPECT_EQ(j.at(2029).details[0].datum, (Tag{2029, 12, 28}));
             EXPECT_EQ(j.at(2029).details[0].titel, "Urlaub Skifahren (5 Tage)");
             ASSERT_EQ(j.at(2030).details.size(), 2u);
             EXPECT_EQ(j.at(2030).details[0].datum, (Tag{2030, 1, 1}));
             EXPECT_EQ(j.at(2030).details[1].titel, "Urlaub (3 Tage)");
             EXPECT_EQ(j.at(2030).details[1].spalte, "Urlaub");
         }},
        {"Inflationsfaktor",
         [](Eingaben&) {},
         [](const Jahre& j) {
             // Past years and the current one are not discounted. Later years divide by 1.02 once
             // per year after today's, and the result must equal the decimal made from the same
             // double.
             EXPECT_EQ(j.at(2026).inflationsfaktor, d("1"));
             EXPECT_EQ(j.at(2027).inflationsfaktor, d("1"));
             EXPECT_EQ(j.at(2028).inflationsfaktor, *Dezimal::ausDouble(1.0 / 1.02));
             EXPECT_EQ(j.at(2029).inflationsfaktor, *Dezimal::ausDouble(1.0 / std::pow(1.02, 2.0)));
         }},
    };
    // Each case starts from fresh inputs. A failed ASSERT inside a check leaves only that lambda
    // and the next case still runs, while the one on the size here ends the whole test.
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Eingaben e;
        f.eingaben(e);
        const auto jahre = rechnen(e);
        ASSERT_EQ(jahre.size(), 12u);
        f.pruefen(jahre);
    }
}

TEST(ZeitstrahlBerechnung, LeereEingabenUndJahre) {
    Eingaben e;
    const auto jahre = Zeitstrahl::berechnen(heute, d("2500"), {}, e.einstellungen, {}, {}, {}, std::nullopt);
    ASSERT_EQ(jahre.size(), 12u);
    EXPECT_EQ(jahre.front().jahr, 2025);
    EXPECT_EQ(jahre.back().jahr, 2036);
    for (const auto& j : jahre) {
        // From today's year on, the balances are present even with nothing entered: cash stays at
        // 2500 and the depot is zero, not unset.
        EXPECT_EQ(j.tagesgeldEnde.has_value(), j.jahr >= 2027);
        if (j.jahr >= 2027) {
            EXPECT_EQ(*j.tagesgeldEnde, d("2500"));
            EXPECT_EQ(j.depotOwn, Dezimal());
        }
        EXPECT_TRUE(j.details.empty() && j.meilensteine.empty() && j.kreditEnden.empty());
    }

    struct Rahmen {
        std::int64_t start, horizont, anzahl;
    };
    // A horizon before the start gives the start year alone, and long ranges are cut to 100 years.
    // The last range ends at the largest 64-bit number, so a loop that steps past its last year
    // would overflow.
    for (const Rahmen r : {Rahmen{2030, 2020, 1}, Rahmen{2025, 20520, 100}, Rahmen{0, 9999, 100},
                           Rahmen{std::numeric_limits<std::int64_t>::max() - 5, std::numeric_limits<std::int64_t>::max(), 6}}) {
        e.einstellungen.startJahr = r.start;
        e.einstellungen.horizont = r.horizont;
        const auto liste = Zeitstrahl::berechnen(heute, d("1"), {}, e.einstellungen, {}, {}, {}, std::nullopt);
        ASSERT_EQ(static_cast<std::int64_t>(liste.size()), r.anzahl) << r.start << " " << r.horizont;
        EXPECT_EQ(liste.front().jahr, r.start);
    }
}

// The horizon before the first year: that year alone, and the occurrences end at the
// horizon, not at the first year.
TEST(ZeitstrahlBerechnung, HorizontVorDemStartjahr) {
    Eingaben e;
    e.einstellungen.startJahr = 2027;
    e.einstellungen.horizont = 2026;
    e.eintraege = {monatlich(ZeitstrahlSpalte::tagesgeld, "Sparen", "100", {2026, 1, 1}),
                   monatlich(ZeitstrahlSpalte::grow, "Wachsen", "10", {2026, 1, 1})};
    const auto liste = Zeitstrahl::berechnen(Tag{2026, 5, 15}, d("1000"), e.eintraege, e.einstellungen, {}, {}, {},
                                             std::nullopt);
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].jahr, 2027);
    // The single year 2027 lies beyond the horizon and has no occurrences of its own. Its closing
    // balances still carry what was added in 2026.
    EXPECT_TRUE(liste[0].details.empty());
    EXPECT_EQ(liste[0].tagesgeldPlus, Dezimal());
    // The seven 2026 occurrences after today (June to December) count, none of 2027.
    EXPECT_EQ(liste[0].depotGrow, d("70"));
    EXPECT_EQ(liste[0].tagesgeldEnde, d("1700"));
}

TEST(ZeitstrahlBerechnung, DetailIDsEindeutig) {
    Eingaben e;
    e.eintraege = {monatlich(ZeitstrahlSpalte::tagesgeld, "Sparen", "100", {2025, 1, 1})};
    e.urlaube = {UrlaubEintrag({2029, 12, 28}, {2030, 1, 3}, 5, std::nullopt, "Ski")};
    std::set<std::string> ids;
    std::size_t zeilen = 0;
    for (const auto& j : Zeitstrahl::berechnen(heute, d("0"), e.eintraege, e.einstellungen, {}, {}, e.urlaube,
                                               std::nullopt))
        for (const auto& z : j.details) {
            ++zeilen;
            // 36 characters is the length of a UUID in text form.
            EXPECT_EQ(z.id.size(), 36u);
            ids.insert(z.id);
        }
    // The monthly entry runs through all twelve years with twelve lines each, 144 in total. The
    // holiday adds two, as it crosses New Year.
    EXPECT_EQ(zeilen, 12u * 12 + 2);
    EXPECT_EQ(ids.size(), zeilen);
}

TEST(ZeitstrahlBerechnung, FeindlicheEingaben) {
    Eingaben e;
    e.einstellungen.startJahr = 0;
    e.einstellungen.horizont = 9999;
    e.einstellungen.inflation = -1.0;
    e.einstellungen.steuersatz = std::numeric_limits<double>::quiet_NaN();
    e.eintraege = {monatlich(ZeitstrahlSpalte::own, "M", "1", {0, 1, 31}),
                   einmalig(ZeitstrahlSpalte::tagesgeld, "Riesig", "12345678901234567890123456789012345678", {45, 1, 1})};
    auto ausnahme = monatlich(ZeitstrahlSpalte::tagesgeld, "Ausnahme riesig", "1", {45, 1, 1});
    // The key 4503 is March of year 45. One exception out of bounds removes the whole entry, not
    // just that month, so year 45 has no cash line and the balance stays at 100.
    ausnahme.ausnahmen[4503] = d("99999999999999999999999999999999999999");
    e.eintraege.push_back(ausnahme);
    // The first loan ended before the first year shown, so no year lists its end.
    e.kredite = {{"Alt", {-5, 1, 1}, d("1000"), {{-5, d("1000")}}},
                 {"Riesig", {50, 1, 1}, d("99999999999999999999999999999999999999"), {}},
                 {"Normal", {50, 1, 1}, d("100"), {}}};
    // A start date of zeros is not a real date, yet the pension is paid: 12 × 100 = 1200 in year
    // 50.
    e.vertraege = {rente("Null", {0, 0, 0}, "100", Steuerart::steuerpflichtig),
                   kapital("Riesig", {10, 1, 1}, "99999999999999999999999999999999999999")};
    // One count out of bounds discards the whole depot state, including the fields that are fine.
    e.depot = depotStand("99999999999999999999999999999999999999", "1", "1", "1", true, std::nullopt);

    const auto jahre = Zeitstrahl::berechnen(Tag{40, 6, 1}, d("100"), e.eintraege, e.einstellungen, e.kredite,
                                             e.vertraege, e.urlaube, e.depot);
    ASSERT_EQ(jahre.size(), 100u);
    EXPECT_TRUE(jahre[0].kreditEnden.empty());
    const auto& j50 = jahre[50];
    // Inflation -1 counts as 0, an unreadable tax rate as 0.
    EXPECT_EQ(j50.inflationsfaktor, d("1"));
    EXPECT_EQ(j50.rentenSteuer, d("0"));
    EXPECT_EQ(j50.renten, d("1200"));
    // The oversized loan, contract, depot state and entries are left out; the monthly Own
    // entry counts from tomorrow on (30 June of year 40 to December of year 50) and pays the loan.
    ASSERT_EQ(j50.kreditEnden.size(), 1u);
    EXPECT_EQ(j50.kreditEnden[0].name, "Normal");
    EXPECT_EQ(j50.kreditEnden[0].ausDepot, d("100"));
    // Seven occurrences in year 40 and 120 in the ten years up to year 50 make 127. The loan takes
    // 100 of them.
    EXPECT_EQ(j50.depotOwn, d("27"));
    EXPECT_EQ(j50.einmaligEnde, d("27"));
    EXPECT_EQ(jahre[45].tagesgeldEnde, d("100"));
    EXPECT_TRUE(titel(jahre[45].details, "Tagesgeld").empty());

    e.einstellungen.inflation = std::numeric_limits<double>::quiet_NaN();
    e.einstellungen.startJahr = 2025;
    e.einstellungen.horizont = 2026;
    e.eintraege.clear();
    // 10,000 entries with 24 occurrences each, of which 120,000 fall into 2025. The time limit
    // keeps the projection from working through all occurrences once per occurrence.
    for (int i = 0; i < 10000; ++i) e.eintraege.push_back(monatlich(ZeitstrahlSpalte::own, "M", "1", {2025, 1, 31}));
    const auto start = std::chrono::steady_clock::now();
    const auto viele = Zeitstrahl::berechnen(heute, d("0"), e.eintraege, e.einstellungen, {}, {}, {}, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ASSERT_EQ(viele.size(), 2u);
    EXPECT_EQ(viele[0].details.size(), 120000u);
    EXPECT_EQ(viele[1].inflationsfaktor, d("1"));
}

namespace {

// The projection computed the plain way, year by year over all occurrences, for comparing
// with the running sums of the real one. Slow on purpose; only for small registers.
std::vector<ZeitstrahlJahr> einfachRechnen(Tag heute, Dezimal tagesgeld, std::vector<ZeitstrahlEintrag> eintraege,
                                           const ZeitstrahlEinstellungen& einstellungen,
                                           std::vector<ZeitstrahlKredit> kredite,
                                           std::vector<ZeitstrahlVertrag> vertraege,
                                           const std::vector<UrlaubEintrag>& urlaube,
                                           std::optional<ZeitstrahlDepotStand> depot) {
    // Amounts out of bounds must go before anything is added up. The register lists are taken by
    // value, so the caller's copies stay as they are.
    const auto imRahmen = [](const Dezimal& b) { return Zeitstrahl::imRahmen(b); };
    // One exception out of bounds is enough to drop the entry. Ticked amounts are not looked at,
    // since they enter no sum.
    std::erase_if(eintraege, [&](const ZeitstrahlEintrag& e) {
        return !imRahmen(e.betrag) ||
               std::any_of(e.ausnahmen.begin(), e.ausnahmen.end(), [&](const auto& p) { return !imRahmen(p.second); });
    });
    std::erase_if(kredite, [&](const ZeitstrahlKredit& k) {
        return !imRahmen(k.restAmEnde) ||
               std::any_of(k.restProJahr.begin(), k.restProJahr.end(), [&](const auto& p) { return !imRahmen(p.second); });
    });
    // Either amount can exclude the contract, even the one its kind of payout doesn't use.
    std::erase_if(vertraege, [&](const ZeitstrahlVertrag& v) {
        return (v.einmalig && !imRahmen(*v.einmalig)) || (v.monatsrente && !imRahmen(*v.monatsrente));
    });
    // Once the state is dropped, past one-time entries in Own and Move count again, as if no depot
    // had been given.
    if (depot && !(imRahmen(depot->ownStueck) && imRahmen(depot->moveStueck) && imRahmen(depot->gesperrtStueck) &&
                   imRahmen(depot->kurs)))
        depot.reset();
    if (!imRahmen(tagesgeld)) tagesgeld = Dezimal();
    const Dezimal satz = *Dezimal::ausDouble(einstellungen.steuersatz);
    const std::int64_t start = einstellungen.startJahr;
    // Only the list of years is stretched to include the start year. The occurrences below still
    // end at the horizon itself.
    const std::int64_t letzt = std::max(start, einstellungen.horizont);

    // One occurrence of an entry. The pointer goes into eintraege, so that list must not change
    // from here on.
    struct V {
        const ZeitstrahlEintrag* e;
        Tag tag;
        Dezimal betrag;
        std::optional<Dezimal> erledigt;
    };
    std::vector<V> alle;
    for (const auto& e : eintraege)
        for (const auto& [tag, betrag] : e.vorkommen(einstellungen.horizont)) {
            // An occurrence is ticked as soon as its key is present, even with an amount of zero,
            // so the checks below ask whether there is a value and not what it is.
            const auto it = e.erledigt.find(e.schluessel(tag.jahr, tag.monat));
            alle.push_back({&e, tag, betrag, it == e.erledigt.end() ? std::nullopt : std::optional(it->second)});
        }
    // Stable, so occurrences on the same day keep the order of their entries, which shows in the
    // detail lines.
    std::stable_sort(alle.begin(), alle.end(), [](const V& a, const V& b) { return a.tag < b.tag; });

    // Value of one column on a day, without the shares of the depot state. After today every
    // unticked occurrence counts. Up to today only one-time entries do, and for Own and Move only
    // without a depot state. An Own entry of 500 on 1 January 2027, seen on 15 May 2027, counts as
    // 500 without a state and as 0 with one.
    const auto spaltenWert = [&](ZeitstrahlSpalte s, Tag tag) {
        Dezimal summe;
        for (const auto& v : alle)
            if (!v.erledigt && v.e->spalte == s && v.tag <= tag &&
                (v.tag > heute || (!v.e->wiederkehrend() && (!depot || s == ZeitstrahlSpalte::grow))))
                summe += v.betrag;
        return summe;
    };
    // Own, Move and Grow together, before anything is taken out for loans. The caller has to
    // subtract earlier withdrawals itself.
    const auto depotWert = [&](Tag tag) {
        return spaltenWert(ZeitstrahlSpalte::own, tag) + (depot ? depot->ownWert() : Dezimal()) +
               spaltenWert(ZeitstrahlSpalte::move, tag) + (depot ? depot->moveWert() : Dezimal()) +
               spaltenWert(ZeitstrahlSpalte::grow, tag);
    };

    // What is left of a lump sum. It shrinks as loans use it and carries over from one loan to the
    // next.
    struct Pool {
        const ZeitstrahlVertrag* v;
        Dezimal rest;
    };
    std::vector<Pool> pool;
    for (const auto& v : vertraege)
        if (v.art == Auszahlungsart::einmalig && v.einmalig && *v.einmalig > Dezimal()) pool.push_back({&v, *v.einmalig});
    // The earliest payout is used up first.
    std::stable_sort(pool.begin(), pool.end(), [](const Pool& a, const Pool& b) { return a.v->beginn < b.v->beginn; });
    // Loans are served by end date, because an earlier one reduces what the payouts and the depot
    // can give to a later one. The same order then appears in the results.
    std::stable_sort(kredite.begin(), kredite.end(),
                     [](const ZeitstrahlKredit& a, const ZeitstrahlKredit& b) { return a.ende < b.ende; });
    std::vector<ZeitstrahlKreditEnde> enden;
    for (const auto& k : kredite) {
        Dezimal rest = k.restAmEnde, ausLV;
        for (auto& p : pool)
            if (p.v->beginn <= k.ende && rest > Dezimal() && p.rest > Dezimal()) {
                // Takes no more than the loan still needs. With 80000 paid out and a debt of
                // 50000, 30000 stay in the pool for later loans.
                const Dezimal nimm = std::min(rest, p.rest);
                p.rest -= nimm;
                rest -= nimm;
                ausLV += nimm;
            }
        // Withdrawals by the loans already served. Without this, two loans could spend the same
        // depot value.
        Dezimal frueher;
        for (const auto& e : enden)
            if (e.ende <= k.ende && e.ausDepot > Dezimal()) frueher += e.ausDepot;
        // At least nothing and at most the open rest. A loan with a negative balance makes the
        // result negative, which is why the sums over withdrawals take only positive ones.
        const Dezimal ausDepot = std::min(std::max(Dezimal(), depotWert(k.ende) - frueher), rest);
        enden.push_back({k.name, k.ende, k.restAmEnde, ausLV, ausDepot});
    }

    std::vector<ZeitstrahlJahr> jahre;
    for (std::int64_t j = start; j <= letzt; ++j) {
        ZeitstrahlJahr jahr;
        jahr.jahr = j;
        jahr.vergangen = j < heute.jahr;
        const Tag ende{j, 12, 31};
        // Starts again from today's balance in each year and adds everything up to the year's end.
        Dezimal laufend = tagesgeld;
        for (const auto& v : alle) {
            // This has to come before the year filter below, since the running balance also needs
            // the occurrences of earlier years.
            if (!v.erledigt && v.e->spalte == ZeitstrahlSpalte::tagesgeld && v.tag > heute && v.tag <= ende)
                laufend += v.betrag;
            if (v.tag.jahr != j) continue;
            jahr.details.push_back({"", v.tag, v.e->titel, v.betrag, std::string(v.e->spalte.rawValue()), v.e->id,
                                    v.erledigt});
            // The line is already listed at this point; ticked occurrences appear in the year but
            // enter none of its sums.
            if (v.erledigt) continue;
            // Property counts whether or not its day has passed, cash only from tomorrow on,
            // because today's balance already holds the rest.
            if (v.e->spalte == ZeitstrahlSpalte::immobilie) jahr.immobilienKauf += v.betrag;
            if (v.e->spalte == ZeitstrahlSpalte::tagesgeld && v.tag > heute) jahr.tagesgeldPlus += v.betrag;
        }
        for (const auto& e : enden) {
            if (e.ende.jahr != j) continue;
            jahr.kreditEnden.push_back(e);
            jahr.meilensteine.push_back("Kreditende " + e.name);
            jahr.details.push_back(
                {"", e.ende,
                 "Kreditende " + e.name + ": Restschuld " + Werte::euroText(e.rest) + ", " +
                     (e.offen().istNull() ? std::string("gedeckt") : "Lücke " + Werte::euroText(e.offen())) +
                     " (Lebensversicherung " + Werte::euroText(e.ausLV) + ", Depot " + Werte::euroText(e.ausDepot) + ")",
                 -e.rest, "Immobilien", std::nullopt, std::nullopt});
        }
        for (const auto& k : kredite)
            if (k.ende.jahr > j && k.restProJahr.contains(j)) jahr.kreditRest += k.restProJahr.at(j);
        // These sums reach from the beginning up to the end of year j, not just over the year
        // itself.
        Dezimal einmalBis, ausLVBis, ausDepotBis;
        for (const auto& v : vertraege) {
            if (v.art == Auszahlungsart::rente && v.monatsrente && j >= v.beginn.jahr) {
                std::int64_t monate = 12;
                // Months paid in the first year: 1 March gives 13 - 3 = 10, 15 March one less, and
                // 15 December 0. The lower bound only matters for a month number above 12.
                if (j == v.beginn.jahr) monate = std::max<std::int64_t>(0, 13 - v.beginn.monat - (v.beginn.tag != 1));
                jahr.renten += *v.monatsrente * Dezimal(monate);
                // Tax is rounded per contract before adding; rounding the total instead could
                // differ by a cent.
                if (v.steuer == Steuerart::steuerpflichtig)
                    jahr.rentenSteuer += (*v.monatsrente * Dezimal(monate) * satz).gerundet(2);
                // Paid in December of j when it began before December, or on 1 December.
                if (v.beginn.jahr < j || v.beginn.monat < 12 || v.beginn.tag == 1) {
                    jahr.renteMonatlich += *v.monatsrente;
                    if (v.steuer == Steuerart::steuerpflichtig)
                        jahr.renteMonatlichSteuer += (*v.monatsrente * satz).gerundet(2);
                }
                // The start is announced even when the first payment falls into the next year.
                if (j == v.beginn.jahr) {
                    jahr.meilensteine.push_back("Rentenbeginn " + v.name);
                    jahr.details.push_back({"", v.beginn,
                                            "Rentenbeginn " + v.name + ": " + Werte::euroText(*v.monatsrente) + " im Monat",
                                            *v.monatsrente, "Renten", std::nullopt, std::nullopt});
                }
            }
            // Zero and negative payouts are listed here too, although they never enter the pool
            // for the loans.
            if (v.art == Auszahlungsart::einmalig && v.einmalig && j == v.beginn.jahr) {
                jahr.lvAuszahlung += *v.einmalig;
                jahr.meilensteine.push_back("Auszahlung " + v.name);
                jahr.details.push_back({"", v.beginn, "Auszahlung " + v.name + " (einmalig)", *v.einmalig,
                                        "Lebensversicherung", std::nullopt, std::nullopt});
            }
            // Counts the payout from its start year on, whether or not a loan has used it. The
            // part spent is taken off only when the year is closed.
            if (v.art == Auszahlungsart::einmalig && v.beginn <= ende) {
                einmalBis += v.einmalig.value_or(Dezimal());
                if (v.steuer == Steuerart::steuerpflichtig)
                    jahr.einmaligSteuerBis += (v.einmalig.value_or(Dezimal()) * satz).gerundet(2);
            }
        }
        for (const auto& u : urlaube) {
            const std::string text = "Urlaub " + (u.name.empty() ? std::string() : u.name + " ") + "(" +
                                     std::to_string(u.tage) + " Tage)";
            // Only the first and the last year of a holiday get a line. One from 2022 to 2024
            // leaves 2023 without any.
            if (u.von.jahr == j) jahr.details.push_back({"", u.von, text, std::nullopt, "Urlaub", std::nullopt, std::nullopt});
            else if (u.von.jahr < j && u.bis.jahr == j)
                jahr.details.push_back({"", Tag{j, 1, 1}, text, std::nullopt, "Urlaub", std::nullopt, std::nullopt});
        }
        // The depot state describes today, so it appears in today's year only.
        if (depot && j == heute.jahr) {
            std::string stand = "–";
            if (depot->stand) {
                char puffer[32];
                std::snprintf(puffer, sizeof puffer, "%02d.%02d.%02d", static_cast<int>(depot->stand->tag),
                              static_cast<int>(depot->stand->monat), static_cast<int>(depot->stand->jahr % 100));
                stand = puffer;
            }
            jahr.details.push_back({"", heute,
                                    "SAP-Depot (Stand " + stand + "): Own " + Zeitstrahl::stueckText(depot->ownStueck) +
                                        " Stück, Move " + Zeitstrahl::stueckText(depot->moveStueck) + " Stück zu " +
                                        Zeitstrahl::stueckText(depot->kurs) + " € " +
                                        (depot->kursLive ? "(aktuell)" : "(Portfolio-Export)"),
                                    depot->ownWert() + depot->moveWert(), "Own", std::nullopt, std::nullopt});
            if (depot->gesperrtStueck > Dezimal())
                jahr.details.push_back({"", heute,
                                        "Gesperrte RSU: " + Zeitstrahl::stueckText(depot->gesperrtStueck) + " Stück ≈ " +
                                            Werte::euroText(depot->gesperrtWert()) + ", zählen erst, wenn sie frei sind",
                                        std::nullopt, "Move", std::nullopt, std::nullopt});
        }
        // Loans that end up to the close of the year have drawn their money by then, and later
        // ones have not.
        for (const auto& e : enden)
            if (e.ende <= ende) {
                ausLVBis += e.ausLV;
                if (e.ausDepot > Dezimal()) ausDepotBis += e.ausDepot;
            }
        const double inflation = einstellungen.inflation;
        // Needs an inflation above -1, since the base of the power would otherwise be zero or
        // negative. The random registers stay between 0 and 3 %.
        jahr.inflationsfaktor =
            j > heute.jahr ? *Dezimal::ausDouble(1.0 / std::pow(1.0 + inflation, static_cast<double>(j - heute.jahr)))
                           : Dezimal(1);
        if (j >= heute.jahr) {
            Dezimal own = spaltenWert(ZeitstrahlSpalte::own, ende) + (depot ? depot->ownWert() : Dezimal());
            Dezimal move = spaltenWert(ZeitstrahlSpalte::move, ende) + (depot ? depot->moveWert() : Dezimal());
            Dezimal grow = spaltenWert(ZeitstrahlSpalte::grow, ende);
            // Withdrawals come out of Own first, then Move, then Grow, each only down to zero.
            // With 100 to take, Own at 60 and Move at 70 end at 0 and 30. A negative column gives
            // nothing, and whatever no column can cover is dropped.
            for (Dezimal* spalte : {&own, &move, &grow}) {
                const Dezimal nimm = std::max(Dezimal(), std::min(*spalte, ausDepotBis));
                *spalte -= nimm;
                ausDepotBis -= nimm;
            }
            jahr.depotOwn = own;
            jahr.depotMove = move;
            jahr.depotGrow = grow;
            jahr.tagesgeldEnde = laufend;
            // Free capital: the three columns after withdrawals, plus what the loans left of the
            // lump sums, which is never below zero.
            jahr.einmaligEnde = own + move + grow + std::max(Dezimal(), einmalBis - ausLVBis);
        }
        // Lines of the same day keep the order in which they were added: occurrences, loan ends,
        // contracts, holidays, depot. The order of the blocks above is therefore part of the
        // result.
        std::stable_sort(jahr.details.begin(), jahr.details.end(),
                         [](const ZeitstrahlDetail& a, const ZeitstrahlDetail& b) { return a.datum < b.datum; });
        jahre.push_back(std::move(jahr));
    }
    return jahre;
}

}  // namespace

TEST(ZeitstrahlBerechnung, WieEinfachGerechnet) {
    // The fixed seed repeats the same registers on each run of one build. Another standard library
    // or compiler may draw different ones, as neither the distribution nor the order of the draws
    // inside a call is prescribed.
    std::mt19937 zufall(20270515);
    const auto zahl = [&](int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); };
    // One draw in twelve is zero and one is out of bounds; the others can have either sign.
    const auto betrag = [&] {
        switch (zahl(0, 11)) {
        case 0: return Dezimal();
        case 1: return d("2000000000000");  // beyond the bound: its entry, loan or contract is left out
        default: return Dezimal::ausMantisse(zahl(-5'000'000, 5'000'000), 2);
        }
    };
    // Days go up to 31 in any month, so dates such as 31 February turn up and both computations
    // have to treat them alike.
    const auto tag = [&](int vonJahr, int bisJahr) { return Tag{zahl(vonJahr, bisJahr), zahl(1, 12), zahl(1, 31)}; };
    const auto& spalten = ZeitstrahlSpalte::allCases();
    for (int lauf = 0; lauf < 150; ++lauf) {
        SCOPED_TRACE(lauf);
        const Tag jetzt{zahl(2022, 2032), zahl(1, 12), zahl(1, 28)};
        ZeitstrahlEinstellungen einstellungen;
        einstellungen.startJahr = zahl(2024, 2028);
        // The horizon can lie one year before the start, which leaves the start year alone.
        einstellungen.horizont = einstellungen.startJahr + zahl(-1, 20);
        // Multiples of 0.125 are exact in binary, so the tax rate itself brings no rounding error
        // into the comparison.
        einstellungen.steuersatz = zahl(0, 4) * 0.125;
        einstellungen.inflation = zahl(0, 3) * 0.01;
        std::vector<ZeitstrahlEintrag> eintraege;
        for (int i = zahl(0, 25); i > 0; --i) {
            const int art = zahl(0, 2);  // one-time, yearly, monthly
            ZeitstrahlEintrag e("E" + std::to_string(i), spalten[static_cast<std::size_t>(zahl(0, 4))],
                                "Eintrag " + std::to_string(i), betrag(), tag(2018, 2050), art == 1, art == 2);
            // The last year may even lie before the entry's own date.
            if (zahl(0, 3) == 0) e.bisJahr = e.datum.jahr + zahl(-1, 12);
            for (int k = zahl(0, 5); k > 0; --k) {
                const std::int64_t jahr = e.datum.jahr + zahl(0, 15);
                // Monthly entries need a key with the month, the others just the year. A key can
                // end up in both maps, so an occurrence may be changed and ticked at once.
                const std::int64_t schluessel = e.monatlich ? jahr * 100 + zahl(1, 12) : jahr;
                (zahl(0, 1) ? e.ausnahmen : e.erledigt)[schluessel] = zahl(0, 9) ? betrag() : Dezimal();
            }
            eintraege.push_back(std::move(e));
        }
        std::vector<ZeitstrahlKredit> kredite;
        for (int i = zahl(0, 4); i > 0; --i) {
            // Nine loans in ten get a balance of zero or more; the tenth keeps its sign and can
            // reach the negative case.
            ZeitstrahlKredit k{"Kredit " + std::to_string(i), tag(2020, 2050), zahl(0, 9) ? betrag().betragswert() : betrag(), {}};
            // The steps of one to three years leave gaps, so some years have no recorded balance.
            for (int jahr = 2020; jahr < 2050; jahr += zahl(1, 3)) k.restProJahr[jahr] = betrag();
            kredite.push_back(std::move(k));
        }
        std::vector<ZeitstrahlVertrag> vertraege;
        // Both amounts are drawn independently of the kind of payout, so a contract can lack the
        // very amount it would pay, or carry one it doesn't use.
        for (int i = zahl(0, 6); i > 0; --i)
            vertraege.push_back({"Vertrag " + std::to_string(i), tag(2020, 2045),
                                 zahl(0, 5) ? std::optional(betrag()) : std::nullopt,
                                 zahl(0, 5) ? std::optional(betrag()) : std::nullopt,
                                 zahl(0, 1) ? Auszahlungsart::einmalig : Auszahlungsart::rente,
                                 zahl(0, 1) ? Steuerart::steuerpflichtig : Steuerart::frei});
        std::vector<UrlaubEintrag> urlaube;
        for (int i = zahl(0, 3); i > 0; --i) {
            const Tag von = tag(2022, 2045);
            // Within the same year the end can fall before the start.
            urlaube.emplace_back(von, Tag{von.jahr + zahl(0, 2), zahl(1, 12), zahl(1, 28)}, zahl(1, 30), std::nullopt,
                                 zahl(0, 1) ? "Reise" : "");
        }
        std::optional<ZeitstrahlDepotStand> depot;
        if (zahl(0, 1))
            depot = ZeitstrahlDepotStand{Dezimal(zahl(0, 300)), Dezimal(zahl(0, 300)), Dezimal(zahl(0, 50)),
                                         Dezimal::ausMantisse(zahl(1000, 40000), 2), zahl(0, 1) == 1,
                                         zahl(0, 1) ? std::optional(tag(2020, 2030)) : std::nullopt};
        const Dezimal tagesgeld = betrag();

        auto schnell = Zeitstrahl::berechnen(jetzt, tagesgeld, eintraege, einstellungen, kredite, vertraege, urlaube, depot);
        for (auto& jahr : schnell)
            for (auto& zeile : jahr.details) zeile.id.clear();
        const auto einfach =
            einfachRechnen(jetzt, tagesgeld, eintraege, einstellungen, kredite, vertraege, urlaube, depot);
        // Stops here on different lengths, because the loop uses one index for both lists.
        ASSERT_EQ(schnell.size(), einfach.size());
        for (std::size_t i = 0; i < schnell.size(); ++i) {
            SCOPED_TRACE(schnell[i].jahr);
            // The lines are compared on their own first, so a failure shows whether they or the
            // sums differ.
            EXPECT_EQ(schnell[i].details, einfach[i].details);
            EXPECT_EQ(schnell[i], einfach[i]);
        }
    }
}
