/*
 * Checks the built-in starting entries, the takeover of the Own amounts from the settings into an
 * entry list, and the proposal for extra income read from a CSV table. The takeover receives a
 * list, the settings and today, and returns a new list, or std::nullopt when there is nothing to
 * do, so an empty list and no list mean different things. The proposal compares the income booked
 * in one month with the expected amounts per kind. In the table, 2027 is written with five digits
 * as 12027.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/basis/CSV.h"
#include "core/vermoegen/Zeitstrahl.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// The title doubles as the id; amount and date are fixed because the takeover cases look only at
// titles.
ZeitstrahlEintrag eintrag(ZeitstrahlSpalte spalte, const char* titel, bool jaehrlich, bool monatlich) {
    return ZeitstrahlEintrag(titel, spalte, titel, d("1"), Tag{2027, 1, 1}, jaehrlich, monatlich);
}

std::vector<std::string> titel(const std::vector<ZeitstrahlEintrag>& liste) {
    std::vector<std::string> t;
    for (const auto& e : liste) t.push_back(e.titel);
    return t;
}

}  // namespace

TEST(Zeitstrahl, StartEintraege) {
    const auto start = Zeitstrahl::startEintraege();
    ASSERT_EQ(start.size(), 9u);
    EXPECT_EQ(start[0].titel, "Bonus");
    EXPECT_EQ(start[0].datum, (Tag{2027, 3, 31}));
    EXPECT_EQ(start[1].bisJahr, 2036);
    EXPECT_EQ(start[2].datum, (Tag{2037, 7, 31}));
    EXPECT_EQ(start[3].spalte, ZeitstrahlSpalte::move);
    std::set<std::string> ids;
    // The first four entries are yearly, with an amount and a last year. The other five are
    // one-time, without a positive amount or a last year.
    for (std::size_t i = 0; i < start.size(); ++i) {
        ids.insert(start[i].id);
        EXPECT_EQ(start[i].jaehrlich, i < 4);
        EXPECT_FALSE(start[i].monatlich);
        EXPECT_EQ(start[i].betrag > Dezimal(), i < 4) << start[i].titel;
        EXPECT_EQ(start[i].bisJahr.has_value(), i < 4);
        EXPECT_TRUE(start[i].ausnahmen.empty() && start[i].erledigt.empty());
    }
    EXPECT_EQ(ids.size(), 9u);
    // Ids are made anew on each call, so two calls must not be matched by id.
    EXPECT_NE(Zeitstrahl::startEintraege()[0].id, start[0].id);
}

TEST(Zeitstrahl, OwnUebernehmen) {
    const Tag heute{2026, 5, 20};
    const ZeitstrahlEinstellungen standard;

    const auto erste = Zeitstrahl::ownUebernehmen(Zeitstrahl::startEintraege(), standard, heute);
    ASSERT_TRUE(erste);
    ASSERT_EQ(erste->size(), 11u);
    // The nine given entries keep their places; the new ones follow at index 9 and 10.
    const auto& bestand = (*erste)[9];
    EXPECT_EQ(bestand.titel, "Own Bestand");
    EXPECT_EQ(bestand.spalte, ZeitstrahlSpalte::own);
    EXPECT_EQ(bestand.betrag, d("5400"));
    EXPECT_EQ(bestand.datum, heute);
    EXPECT_FALSE(bestand.wiederkehrend());
    const auto& monatlich = (*erste)[10];
    EXPECT_EQ(monatlich.titel, "Own");
    EXPECT_TRUE(monatlich.monatlich);
    EXPECT_EQ(monatlich.betrag, d("1000"));
    // The monthly entry starts on the fifth of the month after today.
    EXPECT_EQ(monatlich.datum, (Tag{2026, 6, 5}));

    // Once taken over, or with a monthly Own entry planned, nothing more.
    ZeitstrahlEinstellungen erledigt;
    erledigt.ownMonatlichUebernommen = true;
    EXPECT_FALSE(Zeitstrahl::ownUebernehmen({}, erledigt, heute));
    // The result already holds a monthly Own entry, so a second run changes nothing even though
    // the settings still say it is open.
    EXPECT_FALSE(Zeitstrahl::ownUebernehmen(*erste, standard, heute));

    // December rolls over to 5 January.
    const auto dezember = Zeitstrahl::ownUebernehmen({}, standard, Tag{2026, 12, 20});
    EXPECT_EQ(dezember->back().datum, (Tag{2027, 1, 5}));

    // A yearly "Own" entry in column Own goes; "Own SAP" stays and keeps "Own Bestand" out.
    const std::vector<ZeitstrahlEintrag> alt{eintrag(ZeitstrahlSpalte::own, "Own", true, false),
                                             eintrag(ZeitstrahlSpalte::own, "Own SAP", true, false),
                                             eintrag(ZeitstrahlSpalte::move, "Own", true, false)};
    // The first "Own" left is the one in column Move, the last is the new monthly entry.
    EXPECT_EQ(titel(*Zeitstrahl::ownUebernehmen(alt, standard, heute)),
              (std::vector<std::string>{"Own SAP", "Own", "Own"}));

    ZeitstrahlEinstellungen ohneStart;
    ohneStart.ownStart = 0;
    EXPECT_EQ(titel(*Zeitstrahl::ownUebernehmen({}, ohneStart, heute)), std::vector<std::string>{"Own"});
    ohneStart.ownMonatlich = 0;
    // The yearly Own entry is removed and nothing is added, so the result is a list without
    // entries, not std::nullopt.
    const auto leer = Zeitstrahl::ownUebernehmen({alt[0]}, ohneStart, heute);
    ASSERT_TRUE(leer);
    EXPECT_TRUE(leer->empty());
    ZeitstrahlEinstellungen bestandDa;
    // This flag holds back only the opening amount; the monthly entry is still added.
    bestandDa.ownUebernommen = true;
    EXPECT_EQ(titel(*Zeitstrahl::ownUebernehmen({}, bestandDa, heute)), std::vector<std::string>{"Own"});
}

TEST(Zeitstrahl, EinnahmenVorschlag) {
    const auto tabelle = CSV::lesen(
        "Datum;Art;Einnahmen;Notiz\n"
        "12027 Mär;Gehalt;3.000,00 €;\n"
        "12027 Mär;GEHALT;2.500,00 €;Bonus\n"
        "12027 Mär;Miete;900,00 €;\n"
        "12027 Apr;Gehalt;3.000,00 €;\n"
        "2027 Mai;Gehalt;9.000,00 €;\n"
        "12027 Jun;Gehalt\n");
    const std::map<std::string, double> erwartet{{"Gehalt", 3000.0}, {"Miete", 900.0}};

    // Kinds match regardless of case: Gehalt brings 3000 + 2500 = 5500, which is 2500 above the
    // expected 3000. Miete is exactly as expected and adds nothing.
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(tabelle, erwartet, 2027, 3), d("2500"));
    // Income no higher than expected, four-digit years, rows too short: no proposal.
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(tabelle, erwartet, 2027, 4), std::nullopt);
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(tabelle, erwartet, 2027, 5), std::nullopt);
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(tabelle, erwartet, 2027, 6), std::nullopt);
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(std::nullopt, erwartet, 2027, 3), std::nullopt);
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(tabelle, {}, 2027, 3), std::nullopt);
    // Without the column Einnahmen there is no proposal.
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(CSV::lesen("Datum;Art\n12027 Mär;Gehalt\n"), erwartet, 2027, 3),
              std::nullopt);
    // Miete has no expected amount here and is left out. 5500 - 2999.995 = 2500.005 is rounded up
    // to the cent.
    EXPECT_EQ(Zeitstrahl::einnahmenVorschlag(tabelle, {{"Gehalt", 2999.995}}, 2027, 3), d("2500.01"));
}
