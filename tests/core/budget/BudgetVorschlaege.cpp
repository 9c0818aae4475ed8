/*
 * Checks the two suggestion tables that are built from income and expense rows, together with the
 * identifiers and amount texts that fill their cells. Identifiers are compared with an independent
 * calculation in Python, amounts with a list of rounding cases. The table test then mixes usable,
 * inactive and zero entries to show which survive, in what order, and how each cell is written.
 */
#include "core/budget/BudgetVorschlaege.h"

#include <gtest/gtest.h>

#include "tests/core/budget/BudgetTestHilfe.h"
#include "tests/hilfe/TestHilfe.h"

using namespace budgettest;

namespace {

// The group is always derived from the category, so a test cannot build a contradictory pair.
// Fields not set here keep their defaults until a test changes them.
BudgetAusgabe ausgabe(std::string name, const char* betrag, Rhythmus r, BudgetKategorie k, bool aktiv = true) {
    BudgetAusgabe a;
    a.name = std::move(name);
    a.betrag = d(betrag);
    a.rhythmus = r;
    a.kategorie = k;
    a.gruppe = k.gruppe();
    a.aktiv = aktiv;
    return a;
}

}  // namespace

TEST(BudgetVorschlaege, KennungWiePython) {
    // Needs python3 on the machine running the tests. The hash takes each byte of the lower-case
    // "kind:name" text, applies xor first and then multiplies, and is cut to 64 bits; swapping the
    // two steps would change every identifier. %X prints no leading zeros, and end="" keeps a
    // newline out of the comparison.
    const std::string python = testhilfe::befehlAusgabe(
        "python3 -c 'h=0xcbf29ce484222325\n"
        "for c in \"ausgabe:miete\".encode(): h=((h^c)*0x100000001b3)&0xFFFFFFFFFFFFFFFF\n"
        "print(\"de-%X\" % h, end=\"\")'");
    EXPECT_EQ(BudgetVorschlaege::kennung("ausgabe", "Miete"), python);
    // Case in the name does not matter, but the kind is part of the hashed text, so equal names in
    // the two tables get different identifiers.
    EXPECT_EQ(BudgetVorschlaege::kennung("ausgabe", "miete"), python);
    EXPECT_NE(BudgetVorschlaege::kennung("einnahme", "Miete"), python);
}

TEST(BudgetVorschlaege, BetragText) {
    // Exact halves go to the even cent: 0.125 gives 0.12, 0.135 gives 0.14, and 99.995 carries
    // over to 100.00. A negative amount that rounds to zero must lose its minus sign.
    const std::vector<std::pair<const char*, const char*>> faelle{
        {"1234.567", "1234.57"}, {"0.125", "0.12"}, {"0.135", "0.14"}, {"1234.5", "1234.50"},
        {"90", "90.00"},         {"-3.005", "-3.00"}, {"-0.001", "0.00"}, {"99.995", "100.00"}};
    for (const auto& [zahl, text] : faelle) EXPECT_EQ(BudgetVorschlaege::betragText(d(zahl)), text) << zahl;
}

TEST(BudgetVorschlaege, Tabellen) {
    // Only three of the five rows survive: "Aus" is switched off and "Null" has no amount. The
    // rest are ordered by descending amount, which moves Bonus (300) behind Zweitjob (1500).
    const std::vector<BudgetEinnahmeZeile> einnahmen{
        {"Gehalt", d("1500"), d("1500"), true, true, false}, {"Bonus", d("300"), d("300"), true, false, false},
        {"Zweitjob", std::nullopt, d("1500"), true, false, true}, {"Aus", d("900"), d("900"), false, true, false},
        {"Null", d("0"), d("0"), true, true, false}};
    auto eigen = ausgabe("Kita", "320", Rhythmus::monatlich, BudgetKategorie::kinder);
    eigen.ab = tag(2026, 3, 1);
    eigen.eigene = true;
    auto quartal = ausgabe("Rundfunk", "90", Rhythmus::vierteljaehrlich, BudgetKategorie::abgaben);
    quartal.konto = "Bank Giro Kim";
    // Unlike income, expenses keep their input order and a zero amount stays in; only the inactive
    // entry is removed, leaving four of five.
    const std::vector<BudgetAusgabe> ausgaben{quartal, ausgabe("Kfz", "400", Rhythmus::jaehrlich, BudgetKategorie::kredite),
                                              ausgabe("Jacke", "0", Rhythmus::monatlich, BudgetKategorie::kleidung),
                                              ausgabe("Aus", "10", Rhythmus::monatlich, BudgetKategorie::wohnen, false),
                                              eigen};
    const auto r = BudgetVorschlaege::erstellen(einnahmen, ausgaben, 2026, 3, 5);
    EXPECT_EQ(r.einnahmen.kopf, (Zeile{"ID", "Name", "Betrag", "Alle", "Start", "Ende", "Stand"}));
    ASSERT_EQ(r.einnahmen.zeilen.size(), 3u);
    EXPECT_EQ(r.einnahmen.zeilen[0][1], "Gehalt");
    EXPECT_EQ(r.einnahmen.zeilen[1][1], "Zweitjob");
    EXPECT_EQ(r.einnahmen.zeilen[2],
              (Zeile{BudgetVorschlaege::kennung("einnahme", "Bonus"), "Bonus", "300.00", "1", "", "", "2026-03-05"}));
    ASSERT_EQ(r.ausgaben.zeilen.size(), 4u);
    // The amount is the full 90.00 per payment, not the monthly 30, because the next cell carries
    // the interval of 3 months.
    EXPECT_EQ(r.ausgaben.zeilen[0], (Zeile{BudgetVorschlaege::kennung("ausgabe", "Rundfunk"), "Rundfunk", "90.00", "3",
                                           "other", "", "", "needs", "Bank Giro Kim", "2026-03-05"}));
    EXPECT_EQ(r.ausgaben.zeilen[1][3], "12");
    EXPECT_EQ(r.ausgaben.zeilen[2][4], "fun");
    EXPECT_EQ(r.ausgaben.zeilen[2][7], "wants");
    EXPECT_EQ(r.ausgaben.zeilen[3][5], "2026-03-01");
    EXPECT_EQ(r.ausgaben.zeilen[3][6], "");
    EXPECT_TRUE(r.ausgaben.bom);
    EXPECT_EQ(r.ausgaben.zeilenende, "\r\n");

    // Empty input still yields tables with their header, so the column count holds without any
    // rows.
    const auto leer = BudgetVorschlaege::erstellen({}, {}, 2026, 3, 5);
    EXPECT_TRUE(leer.einnahmen.zeilen.empty());
    EXPECT_EQ(leer.ausgaben.kopf.size(), 10u);
}
