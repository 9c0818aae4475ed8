/*
 * Pins the exact strings that the display helpers give for dates, times and euro amounts, and the
 * conversion between the core's Tag and QDate. Amounts go in as decimals parsed from text and, in
 * a test of their own, as doubles; on both paths halves must round away from zero. Input with
 * nothing to display, such as an invalid date, NaN or infinity, must give the en dash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Brovane/ansicht/Anzeigetext.h"
#include "tests/hilfe/QtUmgebung.h"

namespace {

const QString nbsp(QChar(0x00A0));

// Dereferences the parse result unchecked, so the text must be a valid decimal with a point, as in
// "-1234.565".
Dezimal dez(const char* text) { return *Dezimal::lesen(text); }

}  // namespace

TEST(Anzeigetext, DatumTexte) {
    struct Fall {
        Tag tag;
        const char* text;
    };
    const Fall faelle[] = {
        {{2026, 12, 3}, "3. Dez. 2026"},  {{2026, 3, 1}, "1. März 2026"}, {{2026, 9, 30}, "30. Sept. 2026"},
        {{2025, 6, 15}, "15. Juni 2025"}, {{2025, 7, 4}, "4. Juli 2025"}, {{2024, 2, 29}, "29. Feb. 2024"},
        {{2024, 5, 1}, "1. Mai 2024"},    {{12026, 1, 9}, "9. Jan. 12026"},
    };
    // Each day goes through both overloads, as Tag and as the QDate made from it, so the two
    // cannot drift apart.
    for (const Fall& f : faelle) {
        EXPECT_EQ(datumText(f.tag), QString::fromUtf8(f.text));
        EXPECT_EQ(datumText(qDatum(f.tag)), QString::fromUtf8(f.text));
    }
    // A day that does not exist and an invalid date show the dash.
    EXPECT_EQ(datumText(Tag{2026, 2, 30}), QStringLiteral("\u2013"));
    EXPECT_EQ(datumText(QDate()), QStringLiteral("\u2013"));
}

TEST(Anzeigetext, DatumUndZeit) {
    const QDateTime moment(QDate(2026, 12, 3), QTime(14, 5, 9));
    EXPECT_EQ(datumZeitText(moment), QStringLiteral("3. Dez. 2026, 14:05"));
    EXPECT_EQ(datumZeitSekundenText(moment), QStringLiteral("3. Dez. 2026, 14:05:09"));
    const QDateTime mitternacht(QDate(2027, 1, 1), QTime(0, 0, 0));
    EXPECT_EQ(datumZeitSekundenText(mitternacht), QStringLiteral("1. Jan. 2027, 00:00:00"));
    EXPECT_EQ(datumZeitText(QDateTime()), QStringLiteral("\u2013"));
    EXPECT_EQ(datumZeitSekundenText(QDateTime()), QStringLiteral("\u2013"));
}

TEST(Anzeigetext, EuroTexte) {
    struct Fall {
        const char* betrag;
        QString zweiStellen;
        QString ganz;
    };
    // Both columns round from the full amount: -0.49 keeps its sign as -0,49 with two places but
    // becomes a bare 0 as a whole amount.
    const Fall faelle[] = {
        {"1234.567", "1.234,57" + nbsp + "€", "1.235" + nbsp + "€"},
        {"0", "0,00" + nbsp + "€", "0" + nbsp + "€"},
        {"-1234.565", "-1.234,57" + nbsp + "€", "-1.235" + nbsp + "€"},
        // Half away from zero on both sides.
        {"0.005", "0,01" + nbsp + "€", "0" + nbsp + "€"},
        {"-0.005", "-0,01" + nbsp + "€", "0" + nbsp + "€"},
        {"2.5", "2,50" + nbsp + "€", "3" + nbsp + "€"},
        {"-2.5", "-2,50" + nbsp + "€", "-3" + nbsp + "€"},
        {"999.5", "999,50" + nbsp + "€", "1.000" + nbsp + "€"},
        // What rounds to zero carries no sign.
        {"-0.004", "0,00" + nbsp + "€", "0" + nbsp + "€"},
        {"-0.49", "-0,49" + nbsp + "€", "0" + nbsp + "€"},
        {"1000000000000", "1.000.000.000.000,00" + nbsp + "€", "1.000.000.000.000" + nbsp + "€"},
        {"-1000000000000.5", "-1.000.000.000.000,50" + nbsp + "€", "-1.000.000.000.001" + nbsp + "€"},
        {"100", "100,00" + nbsp + "€", "100" + nbsp + "€"},
        {"1000", "1.000,00" + nbsp + "€", "1.000" + nbsp + "€"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.betrag);
        EXPECT_EQ(euroText(dez(f.betrag)), f.zweiStellen);
        EXPECT_EQ(euroGanzText(dez(f.betrag)), f.ganz);
    }
}

TEST(Anzeigetext, EuroAusGleitkomma) {
    EXPECT_EQ(euroText(1234.567), "1.234,57" + nbsp + "€");
    // The decimal value the double stands for, not its binary neighbour below.
    EXPECT_EQ(euroText(0.125), "0,13" + nbsp + "€");
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00.
    EXPECT_EQ(euroText(1.005), "1,01" + nbsp + "€");
    EXPECT_EQ(euroGanzText(-2.5), "-3" + nbsp + "€");
    EXPECT_EQ(euroGanzText(1e12), "1.000.000.000.000" + nbsp + "€");
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(euroText(d), QStringLiteral("\u2013"));
        EXPECT_EQ(euroGanzText(d), QStringLiteral("\u2013"));
    }
}

TEST(Anzeigetext, TagUndQDate) {
    // 10 Oct 1582 falls into the days skipped when the Gregorian calendar came in; QDate extends
    // that calendar backwards, so the day is valid.
    const Tag tage[] = {{2026, 12, 3}, {2024, 2, 29}, {1970, 1, 1}, {1, 1, 1}, {9999, 12, 31}, {1582, 10, 10}};
    for (const Tag& t : tage) {
        const QDate d = qDatum(t);
        ASSERT_TRUE(d.isValid()) << t.jahr;
        EXPECT_EQ(d.year(), t.jahr);
        EXPECT_EQ(d.month(), t.monat);
        EXPECT_EQ(d.day(), t.tag);
        EXPECT_EQ(tagAus(d), t);
    }
    // The core counts a year 0, QDate goes from 1 BC (-1) to AD 1.
    EXPECT_EQ(qDatum(Tag{0, 12, 31}).addDays(1), QDate(1, 1, 1));
    EXPECT_EQ(tagAus(QDate(-1, 12, 31)), (Tag{0, 12, 31}));
    // A day that does not exist has no QDate; an invalid QDate gives 1 Jan 2000.
    EXPECT_FALSE(qDatum(Tag{2026, 2, 30}).isValid());
    EXPECT_FALSE(qDatum(Tag{2026, 13, 1}).isValid());
    // The year does not fit into the int that QDate takes. Cut down to 32 bits it would be -1, a
    // year QDate accepts, so the range has to be checked before narrowing.
    EXPECT_FALSE(qDatum(Tag{INT64_MAX, 1, 1}).isValid());
    EXPECT_EQ(tagAus(QDate()), (Tag{2000, 1, 1}));
}

TEST(Anzeigetext, NegativFarbeIstRot) {
    testhilfe::qtAnwendung();
    const QColor c = negativFarbe();
    // The exact shade is left open; red has to be more than twice as strong as green and as blue.
    EXPECT_GT(c.red(), 2 * c.green());
    EXPECT_GT(c.red(), 2 * c.blue());
}
