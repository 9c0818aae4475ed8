/*
 * Checks the hints that send an export to an account: when one hint matches, which hint of a list
 * wins, and how the list is read from a table, renamed and written back. The exports are built
 * from CSV text, so a hint is matched against what Export::lesen makes of a file. Matching ignores
 * case, while renaming an account needs its exact file name.
 */
#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "core/konten/Importhinweise.h"

namespace {

using Art = Importhinweis::Art;

// The id is the same for every hint made here, so no expectation on matching or targets can rest
// on it.
Importhinweis hinweis(Art art, std::string muster, std::string konto = "Konto_A.csv") {
    return Importhinweis{"id", art, std::move(muster), std::move(konto)};
}

// An export with `n` rows, the IBAN in the first `mitIban` of them and a text in row `textZeile` (0-based).
Export exportMit(int n, int mitIban, int textZeile, std::string dateiname = "Umsaetze_AMEX_2024.csv") {
    std::string csv = "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;Währung;Belastete Kreditkarte\r\n";
    for (int i = 0; i < n; ++i)
        csv += "01.03.2024;01.03.2024;;" + std::string(i == textZeile ? "Karte 4711" : "Kauf") + ";1,00;EUR;" +
               (i < mitIban ? "DE89370400440532123456" : "") + "\r\n";
    return Export::lesen(dateiname, csv);
}

Konto konto(std::string name, bool geschlossen = false) {
    Tabelle t = Konto::neueTabelle();
    if (geschlossen) t.zeilen.push_back({"K", "01.01.12024 (Mo)", "", "", "Konto geschlossen"});
    return Konto::ausTabelle(std::move(name), t);
}

}  // namespace

TEST(Importhinweise, Passt) {
    // The IBAN stands in the column "Belastete Kreditkarte"; 6 of 10 rows with it are enough for a
    // match, 5 of 10 are not. A text row beyond the end, such as 50 of 10, means no row has the
    // text. In lang, index 50 is row 51, just past the 50 rows in which a card is looked for.
    const Export sechzig = exportMit(10, 6, 50), fuenfzig = exportMit(10, 5, 9), lang = exportMit(60, 0, 50);
    ASSERT_EQ(sechzig.format, Bankformat::mastercard);
    struct Fall {
        const char* name;
        Importhinweis h;
        // A reference, so the exports must live as long as the table. The unnamed exportMit(60, 0,
        // 49) does, because brace initialisation of an aggregate extends the life of a temporary
        // bound to its member.
        const Export& e;
        bool passt;
    } faelle[] = {
        {"Dateiname mit Blanks", hinweis(Art::dateiname, " Amex\t"), sechzig, true},
        {"nur Blanks", hinweis(Art::dateiname, "   "), sechzig, false},
        {"leer", hinweis(Art::kopf, ""), sechzig, false},
        {"IBAN-Teil mit Blank", hinweis(Art::iban, "1234 56"), sechzig, true},
        {"IBAN in zu wenigen Zeilen", hinweis(Art::iban, "123456"), fuenfzig, false},
        {"IBAN klein geschrieben", hinweis(Art::iban, "de89"), sechzig, true},
        {"Karte in Zeile 10", hinweis(Art::karte, "4711"), fuenfzig, true},
        {"Karte erst in Zeile 51", hinweis(Art::karte, "4711"), lang, false},
        {"Karte in Zeile 50", hinweis(Art::karte, "4711"), exportMit(60, 0, 49), true},
        {"Kopf", hinweis(Art::kopf, "belastete kreditkarte"), sechzig, true},
        {"Kopf über zwei Zellen", hinweis(Art::kopf, "betrag;währung"), sechzig, true},
        {"Kopf mit Blank statt Semikolon", hinweis(Art::kopf, "betrag währung"), sechzig, false},
    };
    for (const auto& f : faelle) EXPECT_EQ(f.h.passt(f.e), f.passt) << f.name;
}

TEST(Importhinweise, Ziel) {
    const Export e = exportMit(3, 0, 0);
    const std::vector<Konto> konten = {konto("Konto_Zu.csv", true), konto("Konto_B.csv"), konto("Konto_C.csv")};
    Importhinweise h;
    // The first hint does not match, the second leads to a closed account and the third to one not
    // in konten. The fourth matches because rows 2 and 3 have the text "Kauf", so it wins over the
    // fifth.
    h.liste = {hinweis(Art::kopf, "fehlt", "Konto_C.csv"), hinweis(Art::dateiname, "amex", "Konto_Zu.csv"),
               hinweis(Art::dateiname, "amex", "Konto_Weg.csv"), hinweis(Art::karte, "kauf", "Konto_B.csv"),
               hinweis(Art::dateiname, "umsaetze", "Konto_C.csv")};
    // The result points into konten and is not a copy, so the vector must outlive it.
    EXPECT_EQ(h.ziel(e, konten), &konten[1]);
    h.liste.erase(h.liste.begin() + 3);
    EXPECT_EQ(h.ziel(e, konten), &konten[2]);
    EXPECT_EQ(Importhinweise{}.ziel(e, konten), nullptr);
}

TEST(Importhinweise, LesenSchreibenUmbenennen) {
    Tabelle t;
    t.kopf = {"konto", "art", "muster", "Notiz"};
    // Two hints come out of seven rows. The second and third add nothing to the first, and rows
    // with an empty or absent Muster or an empty Konto are dropped. Header names match in any case
    // and order.
    t.zeilen = {{"Konto_A.csv", "IBAN", "1234", "x"},
                {"Konto_A.csv", "iban", "1234"},
                {"Konto_A.csv", " IBAN", "1234"},
                {"Konto_A.csv", "Kopf", ""},
                {"", "Kopf", "x"},
                {"Konto_B.csv", "Karte"},
                {"Konto_B.csv", "Karte", " 4711 "}};
    const Importhinweise h = Importhinweise::lesen(t);
    ASSERT_EQ(h.liste.size(), 2u);
    EXPECT_EQ(h.liste[0].art, Art::iban);
    EXPECT_EQ(h.liste[1].muster, " 4711 ");
    EXPECT_EQ(h.liste[1].konto, "Konto_B.csv");
    EXPECT_NE(h.liste[0].id, h.liste[1].id);
    // Ids are made anew on each reading, so they cannot identify a hint across two readings.
    EXPECT_NE(Importhinweise::lesen(t).liste[0].id, h.liste[0].id);
    t.kopf = {"Art", "Muster"};
    EXPECT_TRUE(Importhinweise::lesen(t).liste.empty());

    Importhinweise g = h;
    // This hint without a pattern and the next one without an account stay in the list but are
    // left out when it is written.
    g.liste.push_back(hinweis(Art::dateiname, "", "Konto_C.csv"));
    g.liste.push_back(hinweis(Art::dateiname, "x", ""));
    g.liste.push_back(hinweis(Art::kopf, "a;b", "Konto_A.csv"));
    g.kontoUmbenennen("Konto_A.csv", "Konto_Neu.csv");
    g.kontoUmbenennen("konto_b.csv", "Konto_Falsch.csv");
    EXPECT_EQ(CSV::schreiben(g.schreiben()), "\xEF\xBB\xBF"
                                             "Art;Muster;Konto\r\n"
                                             "IBAN;1234;Konto_Neu.csv\r\n"
                                             "Karte; 4711 ;Konto_B.csv\r\n"
                                             "Kopf;\"a;b\";Konto_Neu.csv\r\n");
    for (Art a : Importhinweis::alleArten) EXPECT_FALSE(Importhinweis::platzhalter(a).empty());
    EXPECT_EQ(Importhinweis::titel(Art::karte), "Karte");
}
