/*
 * Checks the arithmetic of the yearly plan and how tasks turn into plan items. Amounts and due
 * dates are first tested as plain text searches, then postenAusAufgabe combines them: it needs a
 * fitting title, an amount with a currency and a date, and returns a negative item linked to its
 * task. ausAufgaben applies this to a list and skips tasks the existing plan already links to.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/vermoegen/Jahresplan.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// The default day, 1 July 2025, is what an item falls back to when the title names no valid due
// date.
Aufgabe aufgabe(std::string id, std::string titel, std::optional<Tag> datum = Tag{2025, 7, 1}, bool erledigt = false) {
    Aufgabe a;
    a.id = std::move(id);
    a.titel = std::move(titel);
    a.datum = datum;
    a.erledigt = erledigt;
    return a;
}

// Id and name are fixed because the sums do not depend on them; the last argument is the id of the
// task the item came from.
PlanPosten posten(const char* betrag, const char* gruppe, const char* aufgabe = "") {
    PlanPosten p;
    p.id = "p";
    p.name = "n";
    p.betrag = d(betrag);
    p.gruppe = gruppe;
    p.aufgabe = aufgabe;
    return p;
}

}  // namespace

TEST(Jahresplan, Summen) {
    const std::vector<PlanPosten> liste{posten("-100", "Haus"), posten("250", "haus"), posten("-50", "Haus"),
                                        posten("99999999999999999999999999999999999999", "Haus")};
    // The last amount is too large to be added, so the total stays at 100 instead of failing. The
    // group total skips it as well: -100 - 50 = -150, without "haus", since case counts.
    EXPECT_EQ(Jahresplan::laufendeSummen(liste), (std::vector<Dezimal>{d("-100"), d("150"), d("100"), d("100")}));
    EXPECT_EQ(Jahresplan::gruppenSumme(liste, "Haus"), d("-150"));
    EXPECT_EQ(Jahresplan::gruppenSumme(liste, "Auto"), d("0"));
    EXPECT_TRUE(Jahresplan::laufendeSummen({}).empty());
}

TEST(Jahresplan, Betraege) {
    struct Fall {
        const char* text;
        std::vector<const char*> betraege;
    };
    // An amount needs "€", "EUR" or "Euro" beside it; a bare 100, a lower-case "euro" and the
    // digits of a date do not count. Amounts that are too large are skipped one by one, so the 2 €
    // after 1000000000001 € is still found.
    const std::vector<Fall> faelle{
        {"Rechnung Zahnarzt: 120,50 € fällig am 15.07.2025", {"120.5"}},
        {"Zahlung Kita 100 € und 50 €", {"100", "50"}},
        {"Zahlung Kita EUR 75", {"75"}},
        {"Zahlung Kita 100", {}},
        {"Zahlung Kita 100 euro", {}},
        {"Zahlung 1.234,56 €", {"1234.56"}},
        {"Zahlung 12,5 EUR", {"12.5"}},
        {"Zahlung 120,50\u00A0€", {"120.5"}},
        {"Zahlung 3 Euro und EUR 4,99", {"3", "4.99"}},
        {"Zahlung 12345678901234567890123456789012345678 €", {}},
        {"Zahlung 1000000000001 € und 2 €", {"2"}},
    };
    for (const auto& f : faelle) {
        std::vector<Dezimal> erwartet;
        for (const char* b : f.betraege) erwartet.push_back(d(b));
        EXPECT_EQ(Jahresplan::betraege(f.text), erwartet) << f.text;
    }
}

TEST(Jahresplan, FaelligAm) {
    EXPECT_EQ(Jahresplan::faelligAm("Rechnung fällig am 15.07.2025"), (Tag{2025, 7, 15}));
    // Case is ignored for the umlaut too, and day and month may have one digit. An impossible day
    // or a missing "am" gives no date.
    EXPECT_EQ(Jahresplan::faelligAm("FÄLLIG AM 1.2.2026"), (Tag{2026, 2, 1}));
    EXPECT_EQ(Jahresplan::faelligAm("Fällig am 31.02.2025"), std::nullopt);
    EXPECT_EQ(Jahresplan::faelligAm("fällig 15.07.2025"), std::nullopt);
}

TEST(Jahresplan, PostenAusAufgabe) {
    const auto zahnarzt = aufgabe("A1", "Rechnung Zahnarzt: 120,50 € fällig am 15.07.2025");
    const auto p = Jahresplan::postenAusAufgabe(zahnarzt, {});
    ASSERT_TRUE(p);
    // The name ends at the colon, the date in the title beats the task's own 1 July, and the
    // amount is negated because it is money to be paid.
    EXPECT_EQ(*p, (PlanPosten{"aufgabe-A1", "Rechnung Zahnarzt", Tag{2025, 7, 15}, d("-120.5"), "Aus Aufgaben", "A1"}));

    struct Fall {
        Aufgabe aufgabe;
        std::optional<const char*> betrag;
        // Null marks the one case whose expected name is cut to length and so is computed in the
        // loop.
        const char* name = "";
        std::optional<Tag> datum = Tag{2025, 7, 1};
    };
    const std::string achtzig(80, 'x');
    // Several amounts add up, so 100 € and 50 € give -150. "Restschuld" and "Dauerauftrag" rule a
    // task out even beside "Zahlung" or "Rechnung". The impossible 31.02.2025 falls back to the
    // task's date, and leading colons are skipped before the name is cut. Case 14 is a very long
    // run of digits and commas that must simply yield nothing.
    const std::vector<Fall> faelle{
        {aufgabe("1", "Zahlung Kita 100 € und 50 €"), "-150", "Zahlung Kita 100 € und 50 €"},
        {aufgabe("2", "Zahlung Kita EUR 75"), "-75", "Zahlung Kita EUR 75"},
        {aufgabe("3", "Zahlung Kita 100"), std::nullopt},
        {aufgabe("4", "Zahlung Kita 100 euro"), std::nullopt},
        {aufgabe("5", "Restschuld Zahlung 5.000 €"), std::nullopt},
        {aufgabe("6", "Dauerauftrag Rechnung 20 €"), std::nullopt},
        {aufgabe("7", "Fällig am 31.02.2025: Rechnung 30 €"), "-30", "Fällig am 31.02.2025"},
        {aufgabe("8", "FÄLLIG AM 02.03.2026: 5 €"), "-5", "FÄLLIG AM 02.03.2026", Tag{2026, 3, 2}},
        {aufgabe("9", "Rechnung 10 €", std::nullopt), std::nullopt},
        {aufgabe("10", "Rechnung 10 €", Tag{2025, 1, 1}, true), std::nullopt},
        {aufgabe("11", "Einkauf 10 €"), std::nullopt},
        {aufgabe("12", "Rechnung " + achtzig + " 1 €"), "-1", nullptr},
        {aufgabe("13", ":: Rechnung Strom : 9 €"), "-9", "Rechnung Strom"},
        {aufgabe("14", "Rechnung (" + std::string(20000, '1') + std::string(20000, ',') + ")"), std::nullopt},
    };
    for (const auto& f : faelle) {
        // Cut short because the title of case 14 has more than 40,000 characters.
        SCOPED_TRACE(f.aufgabe.titel.substr(0, 60));
        const auto r = Jahresplan::postenAusAufgabe(f.aufgabe, {});
        ASSERT_EQ(r.has_value(), f.betrag.has_value());
        if (!r) continue;
        EXPECT_EQ(r->betrag, d(*f.betrag));
        if (f.name)
            EXPECT_EQ(r->name, f.name);
        else
            EXPECT_EQ(r->name, ("Rechnung " + achtzig).substr(0, 60));
        EXPECT_EQ(r->datum, f.datum);
    }
    // The same task again, now with its id among those already used: no second item.
    EXPECT_FALSE(Jahresplan::postenAusAufgabe(zahnarzt, {"A1"}));
}

TEST(Jahresplan, AusAufgaben) {
    const std::vector<Aufgabe> aufgaben{aufgabe("A", "Rechnung 1 €"), aufgabe("B", "Rechnung 2 €"),
                                        aufgabe("C", "Einkauf 3 €"), aufgabe("B", "Rechnung 4 €")};
    // Task A is already linked from the plan and C has no word that marks a payment, which leaves
    // the two tasks named B.
    const auto neu = Jahresplan::ausAufgaben(aufgaben, {posten("-1", "Aus Aufgaben", "A"), posten("5", "x")});
    ASSERT_EQ(neu.size(), 2u);
    // Items of this run do not block later tasks with the same id.
    EXPECT_EQ(neu[0].betrag, d("-2"));
    EXPECT_EQ(neu[1].betrag, d("-4"));
    EXPECT_EQ(neu[1].id, "aufgabe-B");
}
