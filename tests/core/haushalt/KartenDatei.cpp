#include "core/haushalt/KartenDatei.h"

#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

KartenEintrag karte(std::string id, std::string name, std::string nummer, bool qr = false) {
    return {std::move(id), std::move(name), "Anna", "2026-03-31", std::move(nummer), qr, "ean13", "blue"};
}

TEST(KartenDatei, LesenMitSynonymen) {
    auto karten = KartenDatei::lesen(Tabelle::ausDaten(" Karte ;NUMMER;Typ\nBäcker; 0042 ;QR-Code\n"));
    ASSERT_EQ(karten.size(), 1u);
    EXPECT_EQ(karten[0], (KartenEintrag{"mac-0", "Bäcker", "", "", "0042", true, "code128", ""}));
    // "Card" is preferred to "Name" wherever the columns stand.
    auto beide = KartenDatei::lesen(Tabelle::ausDaten("Name;Number;Card\nfalsch;1;richtig\n"));
    ASSERT_EQ(beide.size(), 1u);
    EXPECT_EQ(beide[0].karte, "richtig");
    EXPECT_TRUE(KartenDatei::lesen(std::nullopt).empty());
    EXPECT_TRUE(KartenDatei::lesen(Tabelle::ausDaten("Card;Holder\nA;B\n")).empty());
}

TEST(KartenDatei, ZeilenUndFelder) {
    auto karten = KartenDatei::lesen(Tabelle::ausDaten(
        "Id;Card;Holder;Expires;Number;Type;Format;Color\n"
        "k1;Rewe;Anna;31.3.26;123;Barcode;EAN13;Blue\n"
        "k2;dm;Ben;;;QR;;\n"
        ";Aral;;2026-3-31;9;qr;qrcode;Teal\n"
        "k4;Lidl;;03/2026;5;;;magenta\n"));
    ASSERT_EQ(karten.size(), 3u);
    EXPECT_EQ(karten[0], (KartenEintrag{"k1", "Rewe", "Anna", "2026-03-31", "123", false, "ean13", "blue"}));
    EXPECT_EQ(karten[1], (KartenEintrag{"mac-2", "Aral", "", "", "9", true, "code128", ""}));
    EXPECT_EQ(karten[2], (KartenEintrag{"k4", "Lidl", "", "", "5", false, "code128", ""}));
}

TEST(KartenDatei, Ablaufdatum) {
    struct Fall {
        const char* text;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {"2026-03-31", "2026-03-31"}, {" 31.03.2026 ", "2026-03-31"}, {"31.3.26", "2026-03-31"},
        {"2026-3-31", ""},            {"03/2026", ""},                {"31.02.2026", "2026-02-31"},
        {"01.01.1899", ""},           {"1.1.2200", "2200-01-01"},     {"32.01.2026", ""},
        {"31.13.2026", ""},           {"", ""},                       {"2026-03-3x", ""},
        {"1.1.99999999999999999999", ""},
    };
    for (const Fall& f : faelle) EXPECT_EQ(KartenDatei::datum(f.text), f.erwartet) << f.text;
}

TEST(KartenDatei, SchreibenUndZuruecklesen) {
    Tabelle t = KartenDatei::leereTabelle();
    auto qr = KartenDatei::eintragSetzen(t, karte("A1", "Rewe", "123", true));
    EXPECT_EQ(qr.id, "A1");
    ASSERT_EQ(t.zeilen.size(), 1u);
    EXPECT_EQ(t.zeilen[0], (Zeile{"A1", "Rewe", "Anna", "2026-03-31", "123", "QR", "", "blue"}));
    auto gelesen = KartenDatei::lesen(t);
    ASSERT_EQ(gelesen.size(), 1u);
    EXPECT_TRUE(gelesen[0].qr);
    EXPECT_EQ(gelesen[0].format, "code128");
    // The standard table is written with a byte-order mark and CR LF.
    EXPECT_EQ(CSV::schreiben(t).substr(0, 6), "\xEF\xBB\xBFId;");
    EXPECT_NE(CSV::schreiben(t).find("\r\n"), std::string::npos);

    Tabelle ohneKopf;
    ohneKopf.trenner = ',';
    KartenDatei::eintragSetzen(ohneKopf, karte("B", "dm", "7"));
    EXPECT_EQ(ohneKopf.kopf, Zeile(KartenDatei::kopf.begin(), KartenDatei::kopf.end()));
    EXPECT_EQ(ohneKopf.trenner, ',');
    EXPECT_EQ(ohneKopf.zeilen.size(), 1u);
}

TEST(KartenDatei, ErsetzenAnOrtUndStelle) {
    Tabelle t = Tabelle::ausDaten(
        "Id;Card;Number;Notiz;Type\n"
        "A;Rewe;1;vom Telefon;Barcode\n"
        "B;dm;2;;QR\n"
        "C;Aral;3;;\n");
    KartenDatei::eintragSetzen(t, karte("B", "dm neu", "22"));
    ASSERT_EQ(t.zeilen.size(), 3u);
    EXPECT_EQ(t.zeilen[1], (Zeile{"B", "dm neu", "22", "", "Barcode"}));
    // A column the phone added survives a save.
    KartenDatei::eintragSetzen(t, karte("A", "Rewe", "11"));
    EXPECT_EQ(t.zeilen[0], (Zeile{"A", "Rewe", "11", "vom Telefon", "Barcode"}));
    EXPECT_EQ(t.zeilen[2][0], "C");
    KartenDatei::eintragSetzen(t, karte("D", "Lidl", "4"));
    EXPECT_EQ(t.zeilen.size(), 4u);
    EXPECT_EQ(t.zeilen[3], (Zeile{"D", "Lidl", "4", "", "Barcode"}));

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
    EXPECT_TRUE(KartenDatei::entfernen(zwei, ohne[1]));
    ASSERT_EQ(zwei.zeilen.size(), 1u);
    EXPECT_EQ(zwei.zeilen[0][1], "Rewe");
    // The row index now points past the table: nothing is removed.
    EXPECT_FALSE(KartenDatei::entfernen(zwei, ohne[1]));
}

// Two cards with Id 7: saving one, changed or not, touches its own row only.
TEST(KartenDatei, DoppelteIdBleibtZweiKarten) {
    const Tabelle datei = CSV::lesen(testhilfe::dateiLesen(testhilfe::testdaten("haushalt/Karten_doppelteId.csv")));
    const auto karten = KartenDatei::lesen(datei);
    ASSERT_EQ(karten.size(), 3u);
    EXPECT_EQ(karten[0].id, "7");
    EXPECT_EQ(karten[1].id, "mac-1");
    EXPECT_EQ(karten[2].id, "mac-2");

    for (std::size_t n = 0; n < karten.size(); ++n) {
        SCOPED_TRACE(n);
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
    EXPECT_TRUE(KartenDatei::entfernen(t, karten[1]));
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(t.zeilen[0], datei.zeilen[0]);
    EXPECT_EQ(t.zeilen[1], datei.zeilen[2]);
}

TEST(KartenDatei, NurSynonymKopf) {
    // The reader's columns are the writer's, so a card saved here can be read back.
    Tabelle t = Tabelle::ausDaten("Karte;Nummer\n");
    KartenDatei::eintragSetzen(t, karte("A", "Rewe", "1"));
    auto karten = KartenDatei::lesen(t);
    ASSERT_EQ(karten.size(), 1u);
    EXPECT_EQ(karten[0].karte, "Rewe");
    EXPECT_EQ(KartenDatei::zeile(karte("A", "Rewe", "1"), t.kopf), (Zeile{"", ""}));
    EXPECT_EQ(KartenDatei::zeile(karte("A", "Rewe", "1", true), Zeile{"Format", "type", "Id", "Extra"}),
              (Zeile{"", "QR", "A", ""}));
}

TEST(KartenDatei, ZehntausendKarten) {
    Tabelle t = KartenDatei::leereTabelle();
    for (int i = 0; i < 10000; ++i) t.zeilen.push_back({"id" + std::to_string(i), "Karte", "", "", std::to_string(i), "", "", ""});
    EXPECT_EQ(KartenDatei::lesen(t).size(), 10000u);
    KartenDatei::eintragSetzen(t, karte("id9999", "Letzte", "1"));
    EXPECT_EQ(t.zeilen.back()[1], "Letzte");
    EXPECT_TRUE(KartenDatei::entfernen(t, karte("id5000", "", "")));
    EXPECT_EQ(t.zeilen.size(), 9999u);
}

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
