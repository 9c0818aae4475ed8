/*
 * Checks reading loyalty cards from a CSV table and writing edits back without disturbing the rest
 * of the file. lesen() turns rows into KartenEintrag values, eintragSetzen() finds a card's row by
 * id and replaces or appends it, and entfernen() deletes it. A row without an id of its own is
 * known by its index as "mac-" plus number, which holds only while the rows keep their places.
 * Later cases compare single cells and bytes, because a save may change only what the user edited.
 */
#include "core/haushalt/KartenDatei.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// Fills the fields that most cases do not care about with fixed values; the format and colour are
// already in the program's own lower-case form.
KartenEintrag karte(std::string id, std::string name, std::string nummer, bool qr = false) {
    return {std::move(id), std::move(name), "Anna", "2026-03-31", std::move(nummer), qr, "ean13", "blue"};
}

TEST(KartenDatei, LesenMitSynonymen) {
    auto karten = KartenDatei::lesen(Tabelle::ausDaten(" Karte ;NUMMER;Typ\nBäcker; 0042 ;QR-Code\n"));
    ASSERT_EQ(karten.size(), 1u);
    // Header names match regardless of case and surrounding spaces, and cell values are trimmed
    // too. With no id column the card takes its row index, 0, and with no format column it gets
    // code128.
    EXPECT_EQ(karten[0], (KartenEintrag{"mac-0", "Bäcker", "", "", "0042", true, "code128", ""}));
    // "Card" is preferred to "Name" wherever the columns stand.
    auto beide = KartenDatei::lesen(Tabelle::ausDaten("Name;Number;Card\nfalsch;1;richtig\n"));
    ASSERT_EQ(beide.size(), 1u);
    EXPECT_EQ(beide[0].karte, "richtig");
    EXPECT_TRUE(KartenDatei::lesen(std::nullopt).empty());
    // Without a number column no row can become a card.
    EXPECT_TRUE(KartenDatei::lesen(Tabelle::ausDaten("Card;Holder\nA;B\n")).empty());
}

TEST(KartenDatei, ZeilenUndFelder) {
    auto karten = KartenDatei::lesen(Tabelle::ausDaten(
        "Id;Card;Holder;Expires;Number;Type;Format;Color\n"
        "k1;Rewe;Anna;31.3.26;123;Barcode;EAN13;Blue\n"
        "k2;dm;Ben;;;QR;;\n"
        ";Aral;;2026-3-31;9;qr;qrcode;Teal\n"
        "k4;Lidl;;03/2026;5;;;magenta\n"));
    // Four rows give three cards: dm has no number and is skipped.
    ASSERT_EQ(karten.size(), 3u);
    EXPECT_EQ(karten[0], (KartenEintrag{"k1", "Rewe", "Anna", "2026-03-31", "123", false, "ean13", "blue"}));
    // The skipped row still counts, so Aral in row 2 becomes mac-2, not mac-1. Its expiry is in no
    // accepted form and reads as empty, the format qrcode falls back to code128, and Teal, the
    // first entry of farben, reads as an empty colour.
    EXPECT_EQ(karten[1], (KartenEintrag{"mac-2", "Aral", "", "", "9", true, "code128", ""}));
    EXPECT_EQ(karten[2], (KartenEintrag{"k4", "Lidl", "", "", "5", false, "code128", ""}));
}

TEST(KartenDatei, Ablaufdatum) {
    // An empty expected text means the input is not taken as a date.
    struct Fall {
        const char* text;
        const char* erwartet;
    };
    // The dotted form accepts single digits and a two-digit year, so 31.3.26 becomes 2026-03-31,
    // while the dashed form needs full width, so 2026-3-31 is refused. The year 1899 is refused
    // and 2200 accepted. The twenty-digit year must fail without overflowing.
    const Fall faelle[] = {
        {"2026-03-31", "2026-03-31"}, {" 31.03.2026 ", "2026-03-31"}, {"31.3.26", "2026-03-31"},
        {"2026-3-31", ""},            {"03/2026", ""},                {"31.02.2026", "2026-02-31"},
        {"01.01.1899", ""},           {"1.1.2200", "2200-01-01"},     {"32.01.2026", ""},
        {"31.13.2026", ""},           {"", ""},                       {"2026-03-3x", ""},
        {"1.1.99999999999999999999", ""},
    };
    for (const Fall& f : faelle) EXPECT_EQ(KartenDatei::datum(f.text), f.erwartet) << f.text;
}

// Writes into the standard table and reads the card back. The six bytes compared below are the
// three of the byte-order mark followed by "Id;".
TEST(KartenDatei, SchreibenUndZuruecklesen) {
    Tabelle t = KartenDatei::leereTabelle();
    auto qr = KartenDatei::eintragSetzen(t, karte("A1", "Rewe", "123", true));
    EXPECT_EQ(qr.id, "A1");
    ASSERT_EQ(t.zeilen.size(), 1u);
    // For a QR card the format cell stays empty although the card says ean13, which is why reading
    // it back gives the default code128.
    EXPECT_EQ(t.zeilen[0], (Zeile{"A1", "Rewe", "Anna", "2026-03-31", "123", "QR", "", "blue"}));
    auto gelesen = KartenDatei::lesen(t);
    ASSERT_EQ(gelesen.size(), 1u);
    EXPECT_TRUE(gelesen[0].qr);
    EXPECT_EQ(gelesen[0].format, "code128");
    // The standard table is written with a byte-order mark and CR LF.
    EXPECT_EQ(CSV::schreiben(t).substr(0, 6), "\xEF\xBB\xBFId;");
    EXPECT_NE(CSV::schreiben(t).find("\r\n"), std::string::npos);

    // A table without a header receives the standard one on the first save, but its own separator
    // is kept.
    Tabelle ohneKopf;
    ohneKopf.trenner = ',';
    KartenDatei::eintragSetzen(ohneKopf, karte("B", "dm", "7"));
    EXPECT_EQ(ohneKopf.kopf, Zeile(KartenDatei::kopf.begin(), KartenDatei::kopf.end()));
    EXPECT_EQ(ohneKopf.trenner, ',');
    EXPECT_EQ(ohneKopf.zeilen.size(), 1u);
}

// Saves run one after another on the same table, so the row positions checked later depend on the
// earlier calls.
TEST(KartenDatei, ErsetzenAnOrtUndStelle) {
    Tabelle t = Tabelle::ausDaten(
        "Id;Card;Number;Notiz;Type\n"
        "A;Rewe;1;vom Telefon;Barcode\n"
        "B;dm;2;;QR\n"
        "C;Aral;3;;\n");
    KartenDatei::eintragSetzen(t, karte("B", "dm neu", "22"));
    ASSERT_EQ(t.zeilen.size(), 3u);
    // Only columns present in the header are written; holder, expiry and the rest of the card have
    // no place here and are dropped. The type turns from QR to Barcode because karte() defaults to
    // no QR code.
    EXPECT_EQ(t.zeilen[1], (Zeile{"B", "dm neu", "22", "", "Barcode"}));
    // A column the phone added survives a save.
    KartenDatei::eintragSetzen(t, karte("A", "Rewe", "11"));
    EXPECT_EQ(t.zeilen[0], (Zeile{"A", "Rewe", "11", "vom Telefon", "Barcode"}));
    EXPECT_EQ(t.zeilen[2][0], "C");
    KartenDatei::eintragSetzen(t, karte("D", "Lidl", "4"));
    EXPECT_EQ(t.zeilen.size(), 4u);
    // The id D is not in the table, so the card is appended, and the unknown Notiz column gets an
    // empty cell.
    EXPECT_EQ(t.zeilen[3], (Zeile{"D", "Lidl", "4", "", "Barcode"}));

    // The id alone finds the row, as name and number are empty here. The second call finds nothing
    // and reports false.
    EXPECT_TRUE(KartenDatei::entfernen(t, karte("B", "", "")));
    EXPECT_FALSE(KartenDatei::entfernen(t, karte("B", "", "")));
    EXPECT_EQ(t.zeilen.size(), 3u);
}

TEST(KartenDatei, KarteOhneIdWirdGefunden) {
    Tabelle t = Tabelle::ausDaten(" ID ;Card;Number\nX;Rewe;1\n;dm;2\n");
    auto karten = KartenDatei::lesen(t);
    ASSERT_EQ(karten.size(), 2u);
    EXPECT_EQ(karten[0].id, "X");
    ASSERT_EQ(karten[1].id, "mac-1");
    // Saved in place with a new id; an id spelled " ID " is found like the reader finds it.
    KartenEintrag dm = karten[1];
    dm.nummer = "22";
    auto gespeichert = KartenDatei::eintragSetzen(t, dm);
    // The index id must not be stored, since it would point to the wrong card once rows move; a
    // fresh 36-character id goes into the file instead.
    EXPECT_NE(gespeichert.id, "mac-1");
    EXPECT_EQ(gespeichert.id.size(), 36u);
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(t.zeilen[1], (Zeile{gespeichert.id, "dm", "22"}));
    KartenEintrag rewe = karten[0];
    rewe.karte = "Rewe neu";
    KartenDatei::eintragSetzen(t, rewe);
    EXPECT_EQ(t.zeilen[0], (Zeile{"X", "Rewe neu", "1"}));

    Tabelle zwei = Tabelle::ausDaten("Id;Card;Number\n;Rewe;1\n;dm;2\n");
    auto ohne = KartenDatei::lesen(zwei);
    ASSERT_EQ(ohne.size(), 2u);
    // The id mac-1 means row 1, so dm goes and Rewe stays.
    EXPECT_TRUE(KartenDatei::entfernen(zwei, ohne[1]));
    ASSERT_EQ(zwei.zeilen.size(), 1u);
    EXPECT_EQ(zwei.zeilen[0][1], "Rewe");
    // The row index now points past the table: nothing is removed.
    EXPECT_FALSE(KartenDatei::entfernen(zwei, ohne[1]));
}

// Two cards with Id 7: saving one, changed or not, touches its own row only.
TEST(KartenDatei, DoppelteIdBleibtZweiKarten) {
    // The ids checked below show the rule: the first row keeps 7, the other two are known by their
    // index, so all three stay distinguishable.
    const Tabelle datei = CSV::lesen(testhilfe::dateiLesen(testhilfe::testdaten("haushalt/Karten_doppelteId.csv")));
    const auto karten = KartenDatei::lesen(datei);
    ASSERT_EQ(karten.size(), 3u);
    EXPECT_EQ(karten[0].id, "7");
    EXPECT_EQ(karten[1].id, "mac-1");
    EXPECT_EQ(karten[2].id, "mac-2");

    for (std::size_t n = 0; n < karten.size(); ++n) {
        SCOPED_TRACE(n);
        // An unchanged save has to hit the right row as well. Each pass starts from a fresh copy
        // of the file, so no save influences the next.
        for (bool geaendert : {false, true}) {
            Tabelle t = datei;
            KartenEintrag k = karten[n];
            if (geaendert) k.person = "Neu";
            const auto gespeichert = KartenDatei::eintragSetzen(t, k);
            ASSERT_EQ(t.zeilen.size(), datei.zeilen.size());
            for (std::size_t i = 0; i < t.zeilen.size(); ++i) {
                if (i != n) {
                    EXPECT_EQ(t.zeilen[i], datei.zeilen[i]) << i;
                }
            }
            auto zurueck = KartenDatei::lesen(t);
            ASSERT_EQ(zurueck.size(), 3u);
            EXPECT_EQ(zurueck[n].karte, karten[n].karte);
            EXPECT_EQ(zurueck[n].person, geaendert ? "Neu" : karten[n].person);
            EXPECT_EQ(zurueck[n].id, gespeichert.id);
            // The row known by its index gets an id of its own; the first Id 7 keeps its id.
            if (n == 0) {
                EXPECT_EQ(gespeichert.id, "7");
            } else {
                EXPECT_EQ(gespeichert.id.size(), 36u);
            }
        }
    }
    Tabelle t = datei;
    // Removes row 1 by its index, leaving the first card with Id 7 alone; the old row 2 moves up.
    EXPECT_TRUE(KartenDatei::entfernen(t, karten[1]));
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(t.zeilen[0], datei.zeilen[0]);
    EXPECT_EQ(t.zeilen[1], datei.zeilen[2]);
}

// Cells the user did not change keep their text, whatever the program would make of them;
// a changed cell is written in the program's form.
TEST(KartenDatei, UnveraenderteZellenBleiben) {
    const std::string kopf = "Id;Card;Holder;Expires;Number;Type;Format;Color;Notiz\n";
    struct Fall {
        const char* zeile;
        // What the edit changes: the holder, else the format, else the expiry.
        int feld;
        const char* erwartet;
    };
    // The odd spellings are deliberate: spaces around the number, barcode in lower case, 12/2027
    // as expiry, mint as colour. None of them is the form the program writes itself, so a needless
    // rewrite of an untouched cell would show up.
    const Fall faelle[] = {
        {"k1;Rewe;Anna;12/2027; 3088801234567 ;barcode;EAN13;mint;x", 0,
         "k1;Rewe;Ben;12/2027; 3088801234567 ;barcode;EAN13;mint;x"},
        {"k1;dm;Anna;;42;QR;qr;Teal;", 0, "k1;dm;Ben;;42;QR;qr;Teal;"},
        {"k1;Rewe;Anna;12/2027;1;barcode;EAN13;mint;x", 1, "k1;Rewe;Anna;12/2027;1;barcode;code39;mint;x"},
        {"k1;Rewe;Anna;12/2027;1;barcode;EAN13;mint;x", 2, "k1;Rewe;Anna;2027-12-31;1;barcode;EAN13;mint;x"},
        // QR to barcode: type and format are written, the format in its program form.
        {"k1;dm;Anna;;42;qr;;BLUE;", 3, "k1;dm;Anna;;42;Barcode;code128;BLUE;"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // Without the earlier card the outcome must be the same: the row still in the table then
        // has to tell which cells were changed.
        for (bool mitVorher : {true, false}) {
            Tabelle t = CSV::lesen(kopf + f.zeile + "\n");
            // Using at(0) makes the case fail with an exception if the row is not read as a card.
            const KartenEintrag geoeffnet = KartenDatei::lesen(t).at(0);
            KartenEintrag neu = geoeffnet;
            if (f.feld == 0) neu.person = "Ben";
            if (f.feld == 1) neu.format = "code39";
            if (f.feld == 2) neu.ablauf = "2027-12-31";
            if (f.feld == 3) neu.qr = false;
            KartenDatei::eintragSetzen(t, neu, mitVorher ? std::optional(geoeffnet) : std::nullopt);
            EXPECT_EQ(t.zeilen.at(0), CSV::lesen(kopf + f.erwartet + "\n").zeilen.at(0));
        }
    }
}

// What changed on disk since the form opened stays unless the user changed that cell too.
TEST(KartenDatei, AnderswoGeaendertBleibt) {
    Tabelle t = CSV::lesen("Id;Card;Holder;Number\nk1;Rewe;Anna;1\n");
    const KartenEintrag geoeffnet = KartenDatei::lesen(t).at(0);
    // Plays the part of another device writing the file while the form is open. Both geoeffnet and
    // neu still say Anna, so the holder counts as unchanged and Handy has to survive, while the
    // new card name is written.
    t.zeilen[0][2] = "Handy";
    KartenEintrag neu = geoeffnet;
    neu.karte = "Rewe Plus";
    KartenDatei::eintragSetzen(t, neu, geoeffnet);
    EXPECT_EQ(t.zeilen[0], (Zeile{"k1", "Rewe Plus", "Handy", "1"}));
}

// Random card files with unknown columns, odd cells and mixed line ends, and random edits
// of one card: what is written reads back as meant, the other cards and lines keep their
// bytes, and in the edited row every cell the edit did not change keeps its text.
TEST(KartenDatei, ZufaelligeDateienUndAenderungen) {
    const char* typen[] = {"Barcode", "barcode", "QR", "qr", "", "Art?"};
    const char* formate[] = {"ean13", "EAN13", "", "qr", "code39", "Code 128"};
    const char* farben[] = {"", "blue", "Teal", "mint", "RED"};
    const char* ablaeufe[] = {"", "2027-02-28", "12/2027", "31.3.26", "bald"};
    const char* enden[] = {"\n", "\r\n"};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The seed is fixed per round and named in the trace, so a failing file can be produced
        // again.
        std::mt19937 zufall(seed);
        // Returns std::string rather than the raw pointer, so the pieces can be joined with +.
        // Arrays arrive by reference, which std::size needs.
        auto eins = [&](const auto& liste) { return std::string(liste[zufall() % std::size(liste)]); };
        const std::string kopf = std::string(zufall() % 2 ? "\xEF\xBB\xBF" : "") + "Id;Card;Notiz;Holder;Expires;Number;Type;Format;Color" + eins(enden);
        std::string datei = kopf;
        std::vector<std::string> linien;
        const int anzahl = 1 + static_cast<int>(zufall() % 5);
        for (int i = 0; i < anzahl; ++i) {
            // About one row in five has no id and is found by index. The quoted "a;b" puts a
            // separator inside a cell. Card name and number are filled in each row, so each line
            // yields a card and index i means the same in linien, karten and the table's rows.
            std::string l = (zufall() % 5 ? "k" + std::to_string(i) : std::string()) + ";Karte " + std::to_string(i) +
                            ";" + (zufall() % 2 ? "\"a;b\"" : "") + ";" + (zufall() % 2 ? "Anna" : "") + ";" + eins(ablaeufe) +
                            ";" + (zufall() % 2 ? " 00" : "") + std::to_string(100 + i) + (zufall() % 2 ? " " : "") +
                            ";" + eins(typen) + ";" + eins(formate) + ";" + eins(farben);
            // About a third of the files end without a line break, which a save must not add or
            // trip over.
            l += (i + 1 == anzahl && zufall() % 3 == 0) ? "" : eins(enden);
            linien.push_back(l);
            datei += l;
        }
        const Tabelle vorher = CSV::lesen(datei);
        const std::vector<KartenEintrag> karten = KartenDatei::lesen(vorher);
        ASSERT_EQ(karten.size(), linien.size());
        const std::size_t n = zufall() % karten.size();
        const KartenEintrag geoeffnet = karten[n];
        KartenEintrag neu = geoeffnet;
        // Quotes here and the semicolon in the card name below force the writer to quote and
        // escape the cell.
        if (zufall() % 2) neu.person = "Ben \"B\"";
        if (zufall() % 3 == 0) neu.karte = "Neu;er Name";
        if (zufall() % 3 == 0) neu.ablauf = "2030-01-31";
        if (zufall() % 3 == 0) neu.qr = !neu.qr;
        if (zufall() % 3 == 0) neu.format = "itf";
        if (zufall() % 3 == 0) neu.farbe = "green";
        if (zufall() % 4 == 0) neu.nummer = "0042";

        Tabelle t = vorher;
        const KartenEintrag gespeichert = KartenDatei::eintragSetzen(t, neu, geoeffnet);
        // schreibenWie receives the old text and the old table besides the new one, so rows that
        // did not change can keep their original bytes, including mixed line ends.
        const std::string jetzt = CSV::schreibenWie(t, datei, vorher);
        const std::vector<KartenEintrag> zurueck = KartenDatei::lesen(CSV::lesen(jetzt));
        ASSERT_EQ(zurueck.size(), karten.size()) << ::testing::PrintToString(jetzt);
        for (std::size_t i = 0; i < karten.size(); ++i) {
            // The edited card is compared with what eintragSetzen returned, because its id may be
            // new. If it was a QR card before and still is, its format cell is untouched and reads
            // as it did.
            KartenEintrag erwartet = i == n ? gespeichert : karten[i];
            // A QR card's format cell is written empty, so it reads as the default then.
            if (i == n && erwartet.qr) erwartet.format = geoeffnet.qr ? geoeffnet.format : "code128";
            EXPECT_EQ(zurueck[i], erwartet) << i << "\n" << ::testing::PrintToString(jetzt);
        }
        // Splits the original text around the edited line; everything before and after it must
        // come back byte for byte.
        std::string vorn = kopf, hinten;
        for (std::size_t i = 0; i < n; ++i) vorn += linien[i];
        for (std::size_t i = n + 1; i < linien.size(); ++i) hinten += linien[i];
        EXPECT_TRUE(jetzt.starts_with(vorn) && jetzt.ends_with(hinten))
            << ::testing::PrintToString(datei) << "\n" << ::testing::PrintToString(jetzt);
        // The edited row: a cell changes only where the card's field did.
        const Zeile& alt = vorher.zeilen[n];
        const Zeile geschrieben = CSV::lesen(jetzt).zeilen.at(n);
        // Indices follow the random header, where Notiz at 2 shifts the later columns by one.
        // Column 0 is left out, since a row without an id receives one. The format changes when
        // the type switches, or when a barcode card's format was edited; for a QR card an edited
        // format is not written.
        const std::vector<std::pair<std::size_t, bool>> spalten = {
            {1, neu.karte != geoeffnet.karte},   {2, false},
            {3, neu.person != geoeffnet.person}, {4, neu.ablauf != geoeffnet.ablauf},
            {5, neu.nummer != geoeffnet.nummer}, {6, neu.qr != geoeffnet.qr},
            {7, neu.qr != geoeffnet.qr || (!neu.qr && neu.format != geoeffnet.format)},
            {8, neu.farbe != geoeffnet.farbe}};
        for (const auto& [spalte, geaendert] : spalten) {
            if (!geaendert) {
                EXPECT_EQ(Tabelle::zelle(geschrieben, spalte), Tabelle::zelle(alt, spalte)) << spalte;
            }
        }
    }
}

TEST(KartenDatei, NurSynonymKopf) {
    // The reader's columns are the writer's, so a card saved here can be read back.
    Tabelle t = Tabelle::ausDaten("Karte;Nummer\n");
    KartenDatei::eintragSetzen(t, karte("A", "Rewe", "1"));
    auto karten = KartenDatei::lesen(t);
    ASSERT_EQ(karten.size(), 1u);
    EXPECT_EQ(karten[0].karte, "Rewe");
    // On its own, zeile() fills only columns with the standard names, so Karte and Nummer stay
    // empty; the save above reached them through the reader's column search.
    EXPECT_EQ(KartenDatei::zeile(karte("A", "Rewe", "1"), t.kopf), (Zeile{"", ""}));
    // The cells follow the order of the given header, type matches despite its lower case, and the
    // unknown Extra stays empty.
    EXPECT_EQ(KartenDatei::zeile(karte("A", "Rewe", "1", true), Zeile{"Format", "type", "Id", "Extra"}),
              (Zeile{"", "QR", "A", ""}));
}

// Saves to the last row and removes one from the middle of a large table.
TEST(KartenDatei, ZehntausendKarten) {
    Tabelle t = KartenDatei::leereTabelle();
    for (int i = 0; i < 10000; ++i) t.zeilen.push_back({"id" + std::to_string(i), "Karte", "", "", std::to_string(i), "", "", ""});
    EXPECT_EQ(KartenDatei::lesen(t).size(), 10000u);
    KartenDatei::eintragSetzen(t, karte("id9999", "Letzte", "1"));
    EXPECT_EQ(t.zeilen.back()[1], "Letzte");
    EXPECT_TRUE(KartenDatei::entfernen(t, karte("id5000", "", "")));
    // This count also shows that the save replaced its row: an appended one would have left 10000.
    EXPECT_EQ(t.zeilen.size(), 9999u);
}

// The first format is the fallback the reading cases rely on, and the table settings decide how a
// newly created file is written.
TEST(KartenDatei, Konstanten) {
    EXPECT_EQ(KartenDatei::name, "Karten");
    EXPECT_EQ(KartenDatei::formate.front(), "code128");
    EXPECT_EQ(KartenDatei::farben.front(), "teal");
    Tabelle t = KartenDatei::leereTabelle();
    EXPECT_TRUE(t.zeilen.empty());
    EXPECT_EQ(t.trenner, ';');
    EXPECT_TRUE(t.bom);
    EXPECT_EQ(t.zeilenende, "\r\n");
    EXPECT_EQ(t.kopfZeile, 0);
    EXPECT_EQ(karte("a", "b", "c", true).typText(), "QR");
    EXPECT_EQ(karte("a", "b", "c").typText(), "Barcode");
}

}  // namespace
