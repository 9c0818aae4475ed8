/*
 * Checks how journal rows become categories with day counts and average levels, and how the view
 * filters and shows them. The static functions for grouping, level parsing and date display are
 * tested on inline tables, the widget on a search text and on tables with missing parts. Each test
 * creates a store helper first, for the application and the German locale, even where the store
 * itself is not used.
 */
#include "Brovane/haushalt/JournalAnsicht.h"

#include <QTreeView>

#include "tests/Brovane/haushalt/HaushaltLager.h"

using namespace haushaltshilfe;

namespace {

// Reduces groups to their names, so one comparison covers both which groups exist and their order.
std::vector<std::string> namen(const std::vector<JournalAnsicht::Gruppe>& g) {
    std::vector<std::string> n;
    for (const auto& x : g) n.push_back(x.name);
    return n;
}

}  // namespace

TEST(JournalAnsicht, GruppenReihenfolgeUndSchnitt) {
    Tabellen qt;  // German locale for the averages
    // Headers are found despite case and blanks around them. The row without a category and the
    // row that ends after its category form no group.
    const Tabelle t = tabelle(
        " date ; CATEGORY ;level;Note;Extra\n"
        "2025-03-02;Sport;3;kurz;x\n"
        "2025-03-10;Sport;4;lang;x\n"
        "2025-03-01;sport;+2;;x\n"
        "10.03.2025;Zahnarzt;7;;x\n"
        "09.04.2025;Zahnarzt; 3;;x\n"
        "2025-01-01;arzt;4.5;;x\n"
        "2025-01-02;arzt;drei;;x\n"
        "2025-01-03;;5;leer;x\n"
        "2025-01-04;Kurz\n");
    const auto g = JournalAnsicht::gruppen(t, {});
    ASSERT_TRUE(g);
    // Two entries each: names in code-point order, capitals first; "Sport" and "sport" apart.
    EXPECT_EQ(namen(*g), (std::vector<std::string>{"Sport", "Zahnarzt", "arzt", "sport"}));
    // (3 + 4) / 2 = 3.5, shown with the decimal comma.
    EXPECT_EQ(JournalAnsicht::info((*g)[0]), "2 Tage · Ø 3,5");
    EXPECT_EQ((*g)[0].eintraege[0].tag, "2025-03-10");
    // Text order, not date order; " 3" reads as nothing, 7 counts as it is.
    EXPECT_EQ((*g)[1].eintraege[0].tag, "10.03.2025");
    EXPECT_EQ(JournalAnsicht::info((*g)[1]), "2 Tage · Ø 7,0");
    // Neither "4.5" nor "drei" is a level; the days still count, and the average is left out
    // rather than shown as zero.
    EXPECT_EQ(JournalAnsicht::info((*g)[2]), "2 Tage");
    EXPECT_EQ((*g)[3].eintraege[0].stufe, 2);
}

TEST(JournalAnsicht, StufenUndDaten) {
    Tabellen qt;
    struct Fall {
        const char* zelle;
        std::optional<std::int64_t> stufe;
    };
    // A level is a whole number with an optional sign and at least one digit. One above the 64-bit
    // maximum gives nothing; it is not clamped.
    for (const Fall& f : {Fall{"+2", 2}, Fall{"7", 7}, Fall{" 3", std::nullopt}, Fall{"4.5", std::nullopt}, Fall{"drei", std::nullopt},
                          Fall{"-1", -1}, Fall{"+", std::nullopt}, Fall{"9223372036854775807", INT64_MAX},
                          Fall{"-9223372036854775808", INT64_MIN}, Fall{"9223372036854775808", std::nullopt}})
        EXPECT_EQ(JournalAnsicht::stufeLesen(f.zelle), f.stufe) << f.zelle;
    // Levels at the 64-bit limits sum without overflow.
    JournalAnsicht::Gruppe gross{"x", {{"a", INT64_MAX, ""}, {"b", INT64_MAX, ""}}};
    // The average is a floating-point number: 9223372036854775807 has no exact double and becomes
    // 2^63, hence the final 8.
    EXPECT_EQ(JournalAnsicht::info(gross), "2 Tage · Ø 9.223.372.036.854.775.808,0");

    EXPECT_EQ(JournalAnsicht::datumAnzeige("03.03.2025"), JournalAnsicht::datumAnzeige("2025-03-03"));
    EXPECT_EQ(JournalAnsicht::datumAnzeige("2025-03-03"), "Mo., 3. März 2025");
    // Text that is no date is shown unchanged.
    EXPECT_EQ(JournalAnsicht::datumAnzeige("gestern"), "gestern");
}

TEST(JournalAnsicht, SucheLeereUndFehlendeSpalten) {
    Tabellen qt;
    const Tabelle t = tabelle("Date;Category;Level;Note;Ort\n2025-03-02;Sport;3;Lauf;Stadtpark\n2025-03-03;Schlaf;2;;\n");
    // The hit is in "Ort", a column outside the four the journal needs, and in different case.
    JournalAnsicht ansicht(t, "stadtpark");
    ASSERT_TRUE(ansicht.liste());
    EXPECT_EQ(namen(ansicht.angezeigt()), std::vector<std::string>{"Sport"});
    ansicht.sucheSetzen("nichts");
    EXPECT_TRUE(ansicht.angezeigt().empty());
    // A search without hits keeps the list with zero rows; that state differs from having no data.
    EXPECT_EQ(ansicht.liste()->model()->rowCount(), 0);
    EXPECT_EQ(untertitel(&ansicht), "0 Kategorien");
    EXPECT_EQ(titel(&ansicht), "Journal");

    // A missing "Note" column is treated like a missing table: no list is built.
    JournalAnsicht ohneNotiz(tabelle("Date;Category;Level\n2025-03-02;Sport;3\n"), {});
    EXPECT_TRUE(ohneNotiz.keineDaten());
    EXPECT_FALSE(ohneNotiz.liste());
    JournalAnsicht ohneTabelle(std::nullopt, {});
    EXPECT_TRUE(ohneTabelle.keineDaten());
}

TEST(JournalAnsicht, BildDerKategorien) {
    Lager lager;
    JournalAnsicht ansicht(lager.tabelle("Journal"), {});
    ansicht.resize(800, 500);
    ansicht.show();
    ASSERT_FALSE(ansicht.angezeigt().empty());
    EXPECT_EQ(ansicht.angezeigt()[0].name, "Sport");
    testhilfe::testbild(&ansicht, "journal");
}
