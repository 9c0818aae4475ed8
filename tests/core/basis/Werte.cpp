/*
 * Covers the reading and writing of dates and money amounts for an import, and the errors it
 * raises. Dates go first through a strict reader for account cells and then through a lenient one;
 * amounts are first normalised to a plain point notation and then parsed strictly. The text
 * functions are the way back, and datumText must produce what datumLesen accepts.
 */
#include <gtest/gtest.h>

#include "core/basis/ImportFehler.h"
#include "core/basis/Werte.h"

namespace {

// The optional is dereferenced unchecked, so t must be text that Dezimal::lesen accepts.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

struct DatumFall {
    const char* text;
    std::optional<Tag> erwartet;
};

}  // namespace

TEST(Werte, DatumLesenKontozelle) {
    const DatumFall faelle[] = {
        {"05.03.12024 (Di)", Tag{2024, 3, 5}},
        {"05.03.2024", Tag{2024, 3, 5}},
        {" \t5.3.2024\xC2\xA0 ", Tag{2024, 3, 5}},
        {"31.12.12023 (So)", Tag{2023, 12, 31}},
        {"1.1.02024", Tag{2024, 1, 1}},
        {"29.02.12024 (Do)", Tag{2024, 2, 29}},
        {"29.02.12023 (Mi)", std::nullopt},
        {"01.13.12024", std::nullopt},
        {"07.08.09999 (Mi)", Tag{9999, 8, 7}},
        {"05.03.12024x(Di)", std::nullopt},
        {"2023-12-31", std::nullopt},
        {"05.03.24", std::nullopt},
        {"005.03.2024", std::nullopt},
        {"05.03.202412", std::nullopt},
        {"5.3.2024\n", std::nullopt},
        {"\xEF\xBC\x95.3.2024", std::nullopt},  // full-width digit
        {"", std::nullopt},
    };
    // A year has four digits, or five of which the first is ignored: 12024 and 02024 both mean
    // 2024. The weekday in brackets is not compared with the date, for 7 August 9999 is a Saturday
    // and still passes with (Mi). Blanks around the date are trimmed, a line break is not.
    for (const auto& f : faelle) EXPECT_EQ(Werte::datumLesen(f.text), f.erwartet) << f.text;
}

TEST(Werte, DatumErkennenUeblicheSchreibweisen) {
    const DatumFall faelle[] = {
        {"25.12.2024", Tag{2024, 12, 25}},
        {"25/12/2024", Tag{2024, 12, 25}},
        {"12/25/2024", Tag{2024, 12, 25}},
        {"02/13/2024", Tag{2024, 2, 13}},
        {"03/04/2024", Tag{2024, 4, 3}},
        {"2024-3-5", Tag{2024, 3, 5}},
        {"\n 2024-03-05\r\n", Tag{2024, 3, 5}},
        {"01.02.68", Tag{2068, 2, 1}},
        {"01.02.69", Tag{1969, 2, 1}},
        {"3-May-2024", Tag{2024, 5, 3}},
        {"5 mar-2024", Tag{2024, 3, 5}},
        {"5 September 2024", Tag{2024, 9, 5}},
        {"3 Mai 2024", std::nullopt},
        {"31.02.2024", std::nullopt},
        {"31 feb 2024", std::nullopt},
        {"2024/03/05", std::nullopt},
        {"5.3.2024 12:00", std::nullopt},
        {"", std::nullopt},
    };
    // With slashes the day comes first, so 03/04/2024 is 3 April; only when that gives no real
    // date, as for 12/25/2024, are the two swapped. Two-digit years turn at 69: 68 is 2068, 69 is
    // 1969. Month names are English, in either case, so "3 Mai 2024" is refused.
    for (const auto& f : faelle) EXPECT_EQ(Werte::datumErkennen(f.text), f.erwartet) << f.text;
}

TEST(Werte, DatumErstKontozelleDannNachsichtig) {
    EXPECT_EQ(Werte::datum("05.03.12024 (Di)"), (Tag{2024, 3, 5}));
    // The strict reader refuses this form, so the result can only come from the lenient one.
    EXPECT_EQ(Werte::datum("2024-03-05"), (Tag{2024, 3, 5}));
    EXPECT_EQ(Werte::datum(""), std::nullopt);
    EXPECT_EQ(Werte::datum("morgen"), std::nullopt);
}

TEST(Werte, BetragNormalisieren) {
    // Some literals are split after a hex escape because the escape would otherwise swallow the
    // hex digits that follow it, such as the 234 after \xA0.
    struct Fall {
        const char* text;
        std::optional<std::string> erwartet;
    } faelle[] = {
        {"1.234,56 \xE2\x82\xAC", "1234.56"},
        {"1,234.56", "1234.56"},  // the later mark separates the decimals
        {"1.234.567,89", "1234567.89"},
        {"1,234,567.89", "1234567.89"},
        {"-12,5", "-12.5"},
        {"EUR 7", "7"},
        {"1\xC2\xA0" "234,00", "1234.00"},
        {"\xE2\x88\x92" "5", "-5"},  // typographic minus sign
        {"abc", ""},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\xC2\xA0\t\n", std::nullopt},
    };
    // Blank text gives nullopt, but text without any digits gives an empty string. Werte::betrag
    // needs that difference: a blank cell counts as 0, while "abc" is an error.
    for (const auto& f : faelle) EXPECT_EQ(Werte::betragNormalisieren(f.text), f.erwartet) << f.text;
}

TEST(Werte, Dezimal) {
    EXPECT_EQ(Werte::dezimal("1234.56"), d("1234.56"));
    EXPECT_EQ(Werte::dezimal("+5"), d("5"));
    EXPECT_EQ(Werte::dezimal("-.5"), d("-0.5"));
    EXPECT_EQ(Werte::dezimal("5."), d("5"));
    for (const char* schlecht : {"", ".", "-", "+-5", "1.2.3", "12.50-", "1e5", "--5", "1 2"})
        EXPECT_EQ(Werte::dezimal(schlecht), std::nullopt) << schlecht;
    // More digits than the decimal type holds read as nothing, not as an overflow.
    EXPECT_EQ(Werte::dezimal(std::string(39, '9')), std::nullopt);
    EXPECT_EQ(Werte::dezimal(std::string(38, '9')), Dezimal::lesen(std::string(38, '9')));
}

TEST(Werte, Betrag) {
    struct Fall {
        const char* text;
        const char* erwartet;
    } faelle[] = {
        {"", "0"},           {"   ", "0"},         {"+5", "5"},  {"\xE2\x88\x92" "5", "-5"},
        {"1.234,56", "1234.56"}, {"1,234.56", "1234.56"}, {"-0,01 \xE2\x82\xAC", "-0.01"},
    };
    for (const auto& f : faelle) EXPECT_EQ(Werte::betrag(f.text), d(f.erwartet)) << f.text;

    // These fail after normalising: "12,50-" keeps its trailing minus, "1.234.567" has two points
    // and no comma to mark the decimals, and the last one has more than 38 digits.
    for (const char* schlecht : {"12,50-", "abc", ".", "1.234.567", "99999999999999999999999999999999999999999"}) {
        try {
            Werte::betrag(schlecht);
            ADD_FAILURE() << schlecht;
        } catch (const ImportFehler& f) {
            // The error carries the cell's text as it was read, not the normalised form, so the
            // message shows what stands in the file.
            EXPECT_EQ(f, ImportFehler::betrag(schlecht));
            EXPECT_EQ(f.text(), schlecht);
        }
        EXPECT_EQ(Werte::betragOderNull(schlecht), Dezimal()) << schlecht;
    }
    EXPECT_STREQ(ImportFehler::betrag("12,50-").what(),
                 "Unbekanntes Betragsformat: \xE2\x80\x9E" "12,50-\xE2\x80\x9C");
    EXPECT_EQ(Werte::betragOderNull("7,5"), d("7.5"));
}

TEST(Werte, Gerundet) {
    // Halves round away from zero in both signs; rounding to the even digit would give 2.34 here.
    EXPECT_EQ(Werte::gerundet(d("2.345")), d("2.35"));
    EXPECT_EQ(Werte::gerundet(d("-2.345")), d("-2.35"));
    EXPECT_EQ(Werte::gerundet(d("2.344")), d("2.34"));
    EXPECT_EQ(Werte::gerundet(d("7")), d("7"));
}

TEST(Werte, DatumText) {
    EXPECT_EQ(Werte::datumText(std::nullopt), "");
    // A 1 is written in front of the four-digit year, so 2024 becomes 12024 and 99 becomes 10099.
    // datumLesen drops that digit again, which makes the round trip below work.
    EXPECT_EQ(Werte::datumText(Tag{2024, 3, 5}), "05.03.12024 (Di)");
    EXPECT_EQ(Werte::datumText(Tag{2024, 2, 29}), "29.02.12024 (Do)");
    EXPECT_EQ(Werte::datumText(Tag{2024, 3, 3}), "03.03.12024 (So)");
    EXPECT_EQ(Werte::datumText(Tag{2024, 1, 1}), "01.01.12024 (Mo)");
    EXPECT_EQ(Werte::datumText(Tag{99, 12, 31}), "31.12.10099 (Do)");
    // Written and read back gives the same day.
    for (Tag t : {Tag{2024, 3, 5}, Tag{1999, 12, 31}, Tag{2000, 2, 29}})
        EXPECT_EQ(Werte::datumLesen(Werte::datumText(t)), t);
}

TEST(Werte, EuroText) {
    struct Fall {
        const char* wert;
        const char* text;
    } faelle[] = {
        {"1234.5", "1.234,50 \xE2\x82\xAC"},       {"-1234.5", "-1.234,50 \xE2\x82\xAC"},
        {"-0.05", "-0,05 \xE2\x82\xAC"},           {"0", "0,00 \xE2\x82\xAC"},
        {"-0.001", "0,00 \xE2\x82\xAC"},           {"12345678", "12.345.678,00 \xE2\x82\xAC"},
        {"999.995", "1.000,00 \xE2\x82\xAC"},      {"999.994", "999,99 \xE2\x82\xAC"},
        {"0.5", "0,50 \xE2\x82\xAC"},              {"100", "100,00 \xE2\x82\xAC"},
        {"-100000.004", "-100.000,00 \xE2\x82\xAC"},
    };
    // Rounding comes before sign and grouping: 999.995 becomes 1000.00 and only then needs its
    // dot, and -0.001 becomes zero and must lose its minus.
    for (const auto& f : faelle) EXPECT_EQ(Werte::euroText(d(f.wert)), f.text) << f.wert;
}

TEST(ImportFehler, MeldungenUndGleichheit) {
    EXPECT_STREQ(ImportFehler::keineBetragsspalte({"Datum", "Text"}).what(),
                 "Keine Betragsspalte gefunden (Spalten: Datum, Text)");
    EXPECT_STREQ(ImportFehler::leer().what(), "Die Datei enth\xC3\xA4lt keine Buchungen.");
    EXPECT_STREQ(ImportFehler::budgetExport().what(),
                 "Das ist ein Budget-Export (Ausgaben), kein Bank-Export. Ausgaben kommen in einer sp\xC3\xA4teren "
                 "Version.");
    EXPECT_EQ(ImportFehler::unbekannteKodierung().errorDescription(), "Die Datei ist nicht als UTF-8 lesbar.");
    EXPECT_EQ(ImportFehler::leer().fall(), ImportFehlerFall::leer);

    EXPECT_EQ(ImportFehler::betrag("x"), ImportFehler::betrag("x"));
    // Equality covers the case and its details, here the text and below the list of columns.
    EXPECT_FALSE(ImportFehler::betrag("x") == ImportFehler::betrag("y"));
    EXPECT_FALSE(ImportFehler::keineBetragsspalte({"a"}) == ImportFehler::keineBetragsspalte({"a", "b"}));
    EXPECT_EQ(ImportFehler::keineBetragsspalte({"a"}), ImportFehler::keineBetragsspalte({"a"}));
    EXPECT_FALSE(ImportFehler::leer() == ImportFehler::budgetExport());
}
