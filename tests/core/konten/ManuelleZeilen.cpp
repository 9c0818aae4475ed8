/*
 * Checks the rows that are entered by hand into an account table. The account type comes from file
 * name, header and rows; builder functions then produce one row per kind of entry, and einfuegen
 * fits that row to the header and marks it in the column Quelle. That mark is what istManuell,
 * manuelleZeilen and entfernen go by later, so rows from other sources cannot be removed this way.
 * Tables are returned as new values and the account passed in stays as it was.
 */
#include <gtest/gtest.h>

#include "core/konten/ManuelleZeilen.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }
Tag tag(int j, int m, int t) { return *Tag::init(j, m, t); }

// An empty kopf selects the standard header, so a case gives its own header just when the columns
// matter.
Konto konto(std::string name, Zeile kopf, std::vector<Zeile> zeilen) {
    Tabelle t = Konto::neueTabelle();
    if (!kopf.empty()) t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return Konto::ausTabelle(std::move(name), std::move(t));
}

const Zeile standardKopf = Konto::neueTabelle().kopf;

}  // namespace

TEST(ManuelleZeilen, KontoTyp) {
    Zeile lvKopf = standardKopf;
    lvKopf.push_back("Garantierte Auszahlung");
    // The checks have a priority: a name holding depot, drv and sap together is a depot. Letter
    // case is ignored and drv matches even inside a word, but depot needs an underscore on both
    // sides, so Konto_Depot.csv has no type. sap counts together with betriebsrente. A guarantee
    // column or a Wertanpassung row marks life insurance without help from the name.
    struct Fall {
        const char* name;
        Konto konto;
        std::optional<ManuellerKontoTyp> typ;
    } faelle[] = {
        {"depot gewinnt", konto("Konto_DRV_DEPOT_sap_Betriebsrente.csv", {}, {}), ManuellerKontoTyp::depot},
        {"drv im Wort", konto("Konto_Bank_Andrvx.csv", {}, {}), ManuellerKontoTyp::drv},
        {"sap mit betriebsrente", konto("Konto_SAP_Betriebsrente_U.csv", {}, {}), ManuellerKontoTyp::sapBetriebsrente},
        {"sap ohne betriebsrente", konto("Konto_SAP_Rente_U.csv", {}, {}), std::nullopt},
        {"Kopf mit Garantie", konto("Konto_SAP_Vers.csv", lvKopf, {}), ManuellerKontoTyp::lebensversicherung},
        {"Wertanpassung", konto("Konto_V.csv", {}, {{"V", "", "", "Wertanpassung"}}), ManuellerKontoTyp::lebensversicherung},
        {"Depot ohne Unterstriche", konto("Konto_Depot.csv", {}, {}), std::nullopt},
        {"Giro", konto("Konto_Bank_Giro.csv", {}, {{"V", "", "", "Lastschrift"}}), std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(manuellerKontoTypAusDateiname(f.konto), f.typ) << f.name;
}

TEST(ManuelleZeilen, EinfuegenUndEntfernen) {
    // Without a marker column: added at the end, earlier rows padded and unmarked, the row fitted.
    const Konto ohne = konto("Konto_V.csv", {}, {{"V", "01.01.12024 (Mo)"}, Zeile(10, "x")});
    // Twelve cells against nine standard columns: the first nine are kept, the rest is cut, and
    // the marker lands in the new tenth column.
    const Zeile zwoelf = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    const Tabelle t = ManuelleZeilen::einfuegen(ohne, zwoelf, ManuelleZeilen::kennung);
    Zeile kopf = standardKopf;
    kopf.push_back("Quelle");
    EXPECT_EQ(t.kopf, kopf);
    ASSERT_EQ(t.zeilen.size(), 3u);
    EXPECT_EQ(t.zeilen[0], (Zeile{"V", "01.01.12024 (Mo)", "", "", "", "", "", "", "", ""}));
    // This row already had ten cells, one more than the old header, and still gains one, so its
    // own tenth cell is not overwritten.
    EXPECT_EQ(t.zeilen[1].size(), 11u);
    EXPECT_EQ(t.zeilen[2], (Zeile{"0", "1", "2", "3", "4", "5", "6", "7", "8", "manuell"}));
    EXPECT_EQ(t.bom, ohne.tabelle->bom);
    EXPECT_EQ(t.zeilenende, ohne.tabelle->zeilenende);

    const Konto danach = Konto::ausTabelle("Konto_V.csv", t);
    EXPECT_EQ(ManuelleZeilen::manuelleZeilen(danach), (std::vector<std::int64_t>{2}));
    // Positions outside the table, -1 and 3 with three rows, must answer false instead of reading
    // past the rows.
    for (std::int64_t p : {-1, 0, 1, 3}) EXPECT_FALSE(ManuelleZeilen::istManuell(t, p)) << p;
    EXPECT_EQ(ManuelleZeilen::entfernen(danach, 0), std::nullopt);
    const auto ohneZeile = ManuelleZeilen::entfernen(danach, 2);
    ASSERT_TRUE(ohneZeile);
    EXPECT_EQ(ohneZeile->zeilen, (std::vector<Zeile>(t.zeilen.begin(), t.zeilen.begin() + 2)));

    // A marker column in the middle: the marker overwrites the builder's cell there.
    const Konto mitte = konto("Konto_V.csv", {"Konto", "Quelle", "Datum"}, {{"a", "", "b"}, {"c"}});
    // The fourth cell is cut, and y gives way to the marker because Quelle is the second column.
    // As the column already exists, the short row c is not padded.
    const Tabelle m = ManuelleZeilen::einfuegen(mitte, {"x", "y", "z", "zu viel"}, "Sparplan");
    EXPECT_EQ(m.kopf, mitte.tabelle->kopf);
    EXPECT_EQ(m.zeilen, (std::vector<Zeile>{{"a", "", "b"}, {"c"}, {"x", "Sparplan", "z"}}));
    EXPECT_FALSE(ManuelleZeilen::istManuell(m, 2));  // another marker is no hand-entered row
    EXPECT_FALSE(ManuelleZeilen::istManuell(m, 1));  // row too short for the column
    // Without a column Quelle the word manuell in another cell means nothing.
    EXPECT_TRUE(ManuelleZeilen::manuelleZeilen(konto("Konto_V.csv", {}, {{"manuell"}})).empty());
}

TEST(ManuelleZeilen, ZeilenBauen) {
    const Konto leer = konto("Konto_Allianz_LV-Rente_Haushalt.csv", {}, {});
    EXPECT_EQ(ManuelleZeilen::kontoFelder(leer), (std::array<std::string, 3>{"Allianz LV Rente Haushalt", "", ""}));

    const Konto lv = konto("Konto_Allianz_LV_Haushalt.csv", {},
                           {{"Allianz", "01.01.12024 (Mo)", "", "Beitrag", "", "1.000,00 €", "EUR", "Allianz AG", "V-9"},
                            {"Allianz", "01.06.12024 (Sa)", "", "Beitrag", "", "500,00 €", "EUR", "Allianz AG", "V-9"},
                            {"Allianz LV", "01.09.12024 (So)", "", "Beitrag", "", "250,00 €", "EUR", "Allianz SE"}});
    // Name, counterparty and reference come from the last row. It has no ninth cell, so the
    // reference is empty and V-9 from the earlier rows is not used.
    EXPECT_EQ(ManuelleZeilen::kontoFelder(lv), (std::array<std::string, 3>{"Allianz LV", "Allianz SE", ""}));

    const Tag t = tag(2024, 7, 5);
    const std::string tagZelle = "05.07.12024 (Fr)";
    // A stand row books the difference to the balance up to its day. By 5 July that is 1000 + 500
    // = 1500, as the 250 of September is not counted, so 1600 gives 100, 1500 gives 0 and 1400
    // gives -100. Cells 9 to 11 hold the guaranteed amounts and the day they apply to; in the
    // first stand case, where no such day is given, the booking day is used. renteninformation
    // sets its own counterparty and the last day of the year.
    struct Fall {
        const char* name;
        Zeile ist, soll;
    } faelle[] = {
        {"Beitrag mit eigenem Text", ManuelleZeilen::beitrag(lv, t, d("50"), "Juli"),
         {"Allianz LV", tagZelle, tagZelle, "Beitrag", "Juli", "50,00 €", "EUR", "Allianz SE", "", "", "", ""}},
        {"Beitrag", ManuelleZeilen::beitrag(lv, t, d("-1234.5"), ""),
         {"Allianz LV", tagZelle, tagZelle, "Beitrag", "Beitrag 05.07.2024 (von Hand eingetragen)", "-1.234,50 €",
          "EUR", "Allianz SE", "", "", "", ""}},
        {"Stand über dem Saldo bis zum Tag", ManuelleZeilen::stand(lv, t, d("1600"), d("20000"), d("85.1"), std::nullopt, ""),
         {"Allianz LV", tagZelle, tagZelle, "Wertanpassung",
          "Stand 05.07.2024 laut Brief: 1.600,00 € (von Hand eingetragen)", "100,00 €", "EUR", "Allianz SE", "",
          "20.000,00 €", "85,10 €", tagZelle}},
        {"Stand gleich dem Saldo", ManuelleZeilen::stand(lv, t, d("1500"), std::nullopt, std::nullopt, tag(2025, 1, 1), "Brief"),
         {"Allianz LV", tagZelle, tagZelle, "Wertanpassung", "Brief", "0,00 €", "EUR", "Allianz SE", "", "", "",
          "01.01.12025 (Mi)"}},
        {"Stand darunter", {ManuelleZeilen::stand(lv, t, d("1400"), std::nullopt, std::nullopt, std::nullopt, "x")[5]},
         {"-100,00 €"}},
        {"Nachtrag", ManuelleZeilen::nachtrag(lv, t, std::nullopt, d("90"), tag(2030, 1, 1), ""),
         {"Allianz LV", tagZelle, tagZelle, "Nachtrag", "Nachtrag 05.07.2024 (von Hand eingetragen)", "0,00 €", "EUR",
          "Allianz SE", "", "", "90,00 €", "01.01.12030 (Di)"}},
        {"Renteninformation ohne Hochrechnung", ManuelleZeilen::renteninformation(lv, t, d("1234.56"), std::nullopt),
         {"Allianz LV", tagZelle, tagZelle, "Nachtrag",
          "Renteninformation vom 05.07.2024: bislang erreichte Regelaltersrente 1.234,56 € (von Hand eingetragen)",
          "0,00 €", "EUR", "Deutsche Rentenversicherung", "", "", "1.234,56 €", "31.12.12024 (Di)"}},
        {"Renteninformation mit Hochrechnung", {ManuelleZeilen::renteninformation(lv, t, d("1000"), d("2000"))[4]},
         {"Renteninformation vom 05.07.2024: bislang erreichte Regelaltersrente 1.000,00 €; Hochrechnung bei weiteren "
          "Beiträgen 2.000,00 € (von Hand eingetragen)"}},
    };
    for (const auto& f : faelle) EXPECT_EQ(f.ist, f.soll) << f.name;
}

TEST(ManuelleZeilen, Betriebsrente) {
    // The fields are filled by position. The three shares add up to the total, 20 + 10 + 57 = 87;
    // keep that when changing a number.
    const SapBetriebsrente::Zeitraum z{tag(2024, 1, 1), tag(2024, 12, 31), d("85000"), d("87"), d("5000"),
                                       "Max.",          d("20"),           d("100000"), "Min.", d("10"), d("57")};
    const Zeile zeile = SapBetriebsrente::kontoZeile(z);
    ASSERT_EQ(zeile.size(), 17u);

    // A file with the pension columns and the marker column: padded to its width.
    Zeile breit = standardKopf;
    // Eight filler titles bring the nine standard columns to the 17 cells of a period row; Quelle
    // makes 18, so the row needs one empty cell more.
    breit.resize(17, "Spalte");
    breit.push_back("Quelle");
    Zeile gepolstert = zeile;
    gepolstert.push_back("");
    EXPECT_EQ(ManuelleZeilen::betriebsrente(konto("Konto_SAP_Betriebsrente_U.csv", breit, {}), z), gepolstert);

    // A narrower file keeps the whole row; einfuegen cuts it to the header.
    const Konto schmal = konto("Konto_SAP_Betriebsrente_U.csv", {}, {});
    const Zeile ganz = ManuelleZeilen::betriebsrente(schmal, z);
    EXPECT_EQ(ganz, zeile);
    const Tabelle t = ManuelleZeilen::einfuegen(schmal, ganz, ManuelleZeilen::kennung);
    // The cut drops the eight period columns, so this file keeps the nine standard cells and the
    // marker.
    Zeile geschnitten(zeile.begin(), zeile.begin() + 9);
    geschnitten.push_back("manuell");
    EXPECT_EQ(t.zeilen.back(), geschnitten);
}
