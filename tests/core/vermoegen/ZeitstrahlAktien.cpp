/*
 * Checks how many shares are free and how many still locked in each year, and what they are worth,
 * from a depot table. The helpers build the table: allotment rows carry a reference, a count and a
 * release date, valuation rows carry a price. The counts are then multiplied by the given price
 * or, without one, by the last price in the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vermoegen/Zeitstrahl.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// The row helpers fill cells by position, so their order must follow this header.
Tabelle depotTabelle(std::vector<Zeile> zeilen) {
    Tabelle t;
    t.kopf = {"Konto", "Datum", "Wertstellung", "Art", "Beschreibung", "Betrag", "Währung", "Gegenpartei",
              "Referenz", "Menge", "Einstandskurs", "Verfügbar ab", "Ablaufdatum", "Status", "Instrument"};
    t.zeilen = std::move(zeilen);
    return t;
}

Zeile zuteilung(const char* referenz, const char* menge, const char* frei) {
    return {"SAP", "01.01.12026 (Do)", "", "Kauf", "", "", "EUR", "Own", referenz, menge, "", frei, "", "Verfügbar", "SAP"};
}

Zeile bewertung(const char* kurs) {
    return {"SAP", "31.12.12026 (Do)", "", "Wertanpassung", "", "", "EUR", "", "", "", kurs, "", "", "", "SAP"};
}

}  // namespace

TEST(ZeitstrahlAktien, ProJahr) {
    // At the last price of 150.5, the 2.5 shares of G2 are free in 2027 and the 10 of G1 are
    // locked. From 2028 on, 12.5 are free, worth 1881.25. The two G3 rows cancel out.
    const auto tabelle = depotTabelle({zuteilung("G1", "10", "15.03.12028 (Mi)"), zuteilung("G2", "2,5", ""),
                                       zuteilung("G3", "10", "01.01.2027"), zuteilung("G3", "-10", "01.01.2027"),
                                       bewertung("300"), bewertung("150,5"),
                                       Zeile{"SAP", "", "", "Wertanpassung", "", "", "", "", "", "kurz"}});
    const auto aktien = Zeitstrahl::aktienProJahr(tabelle, 2026, 2052, std::nullopt);
    ASSERT_EQ(aktien.size(), 27u);
    EXPECT_EQ(aktien.begin()->first, 2026);
    EXPECT_EQ(aktien.rbegin()->first, 2052);
    // The last value adjustment gives the price even when an earlier one was higher; the
    // short row after it is passed over.
    EXPECT_EQ(aktien.at(2027), (ZeitstrahlAktien{d("2.5"), d("10"), d("376.25"), d("1505")}));
    EXPECT_EQ(aktien.at(2028), (ZeitstrahlAktien{d("12.5"), d("0"), d("1881.25"), d("0")}));

    const auto live = Zeitstrahl::aktienProJahr(depotTabelle({zuteilung("G", "12,5", "")}), 2026, 2030, d("200"));
    EXPECT_EQ(live.at(2026).wertFrei, d("2500"));
    EXPECT_EQ(live.size(), 5u);
}

TEST(ZeitstrahlAktien, LeerUndBegrenzt) {
    EXPECT_TRUE(Zeitstrahl::aktienProJahr(std::nullopt, 2026, 2052, d("1")).empty());
    auto schmal = depotTabelle({zuteilung("G", "1", "")});
    // This drops the column Instrument; a table lacking it gives no years at all.
    schmal.kopf.pop_back();
    EXPECT_TRUE(Zeitstrahl::aktienProJahr(schmal, 2026, 2052, d("1")).empty());
    // Counts under one reference that add up to zero give nothing, and neither does a row without
    // a reference.
    const auto nurNull = depotTabelle({zuteilung("G", "10", ""), zuteilung("G", "-10", ""), zuteilung("", "5", "")});
    EXPECT_TRUE(Zeitstrahl::aktienProJahr(nurNull, 2026, 2052, d("1")).empty());
    // A release date that can't be read counts the share as free from the start.
    const auto eine = depotTabelle({zuteilung("G", "1", "kein Datum"),
                                    zuteilung("R", "99999999999999999999999999999999999999", "")});
    EXPECT_TRUE(Zeitstrahl::aktienProJahr(eine, 2030, 2029, d("1")).empty());
    // The range is cut to 100 years.
    const auto lang = Zeitstrahl::aktienProJahr(eine, 2026, 20520, std::nullopt);
    ASSERT_EQ(lang.size(), 100u);
    // Without price the value is 0; the oversized count is left out.
    EXPECT_EQ(lang.at(2026), (ZeitstrahlAktien{d("1"), d("0"), d("0"), d("0")}));
}
