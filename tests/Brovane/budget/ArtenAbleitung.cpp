#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <map>

#include "Brovane/budget/ArtenAbleitung.h"
#include "core/basis/CSV.h"
#include "core/basis/Tabelle.h"
#include "tests/Brovane/fenster/KontenFenster.h"

using namespace kontenfenster;

namespace {

// A giro account with a salary and a power bill every month for three years up to February 2024.
void buchungen(const fs::path& t) {
    std::vector<std::vector<std::string>> z;
    for (int m = 0; m < 38; ++m) {
        const int jahr = 2021 + (m / 12);
        const int monat = m % 12 + 1;
        char datum[16];
        std::snprintf(datum, sizeof datum, "%02d.%02d.%04d", 1, monat, jahr);
        z.push_back({datum, "Nordwind GmbH Gehalt", "3000,00"});
        std::snprintf(datum, sizeof datum, "%02d.%02d.%04d", 5, monat, jahr);
        z.push_back({datum, "Stadtwerke Strom Abschlag", "-80,00", "Stadtwerke"});
    }
    testhilfe::dateiSchreiben(t / "Konten" / "Konto_Bank_Giro_Kim.csv", konto(z));
    testhilfe::dateiSchreiben(t / "Konten" / "Konten.csv", "File;Type;Archived\r\nKonto_Bank_Giro_Kim.csv;Giro;\r\n");
    testhilfe::dateiSchreiben(t / "Auswertungen" / "Einnahmen.csv", "Datum;Art;Einnahmen\r\n");
}

std::map<std::string, std::string> stand(const fs::path& ordner) {
    std::map<std::string, std::string> s;
    for (const auto& e : fs::directory_iterator(ordner)) s[e.path().filename().string()] = testhilfe::dateiLesen(e.path());
    return s;
}

bool laufen(Fenster& f) {
    QSignalSpy lauf(f.fenster.get(), &Hauptfenster::startAufgabeGelaufen);
    if (!f.neuLaden()) return false;
    if (lauf.isEmpty() && !lauf.wait(20000)) return false;
    // Runs in the background; its writes start the next run until one changes nothing.
    while (lauf.wait(1500)) {
    }
    f.fertig();
    return true;
}

}  // namespace

TEST(ArtenAbleitung, KettenbisNichtsNeuIst) {
    const Tag heute{2024, 3, 20};
    Fenster f(buchungen, heute, false, false, ArtenAbleitung::fuerFenster());
    const fs::path aus = f.tiloma / "Auswertungen";
    // Step by step first: the word rules alone, without recognising anything yet.
    ArtenAbleitung::fixeAusgabenArtenErgaenzen(*f.daten, *f.konten, heute);
    const std::string woerter = f.lesen("Auswertungen/FixeAusgabenWoerter.csv");
    EXPECT_TRUE(woerter.starts_with("\xEF\xBB\xBFWort;Art;Steuerlich\r\n")) << woerter.substr(0, 40);
    EXPECT_FALSE(f.konten->fix());
    EXPECT_FALSE(fs::exists(aus / "FixeAusgabenArten.csv"));
    // The income table first, its kinds not in the same call.
    ArtenAbleitung::einnahmenArtenErgaenzen(*f.daten, *f.konten, heute, false, f.trocken);
    EXPECT_NE(f.lesen("Auswertungen/Einnahmen.csv"), "Datum;Art;Einnahmen\r\n");
    EXPECT_FALSE(fs::exists(aus / "EinnahmenArten.csv"));
    ArtenAbleitung::fixeAusgabenArtenErgaenzen(*f.daten, *f.konten, heute);
    EXPECT_TRUE(f.konten->fix());
    EXPECT_TRUE(fs::exists(aus / "FixeAusgabenArten.csv"));

    // Shown, the window runs on after every load until nothing is new.
    f.fenster->show();
    f.fertig();
    // Later runs append the kinds, then nothing changes any more.
    std::map<std::string, std::string> vorher = stand(aus);
    int laeufe = 0;
    for (; laeufe < 6; ++laeufe) {
        ASSERT_TRUE(laufen(f));
        const auto jetzt = stand(aus);
        if (jetzt == vorher) break;
        vorher = jetzt;
    }
    EXPECT_LT(laeufe, 6);
    const std::string arten = f.lesen("Auswertungen/EinnahmenArten.csv");
    EXPECT_TRUE(arten.starts_with("\xEF\xBB\xBFStichwort;Art;Ignorieren\r\n")) << arten;
    EXPECT_NE(arten.find("Nordwind;Nordwind;\r\n"), std::string::npos) << arten;
    const std::string fix = f.lesen("Auswertungen/FixeAusgabenArten.csv");
    EXPECT_TRUE(fix.starts_with("\xEF\xBB\xBFStichwort;Art;Steuerlich;Ignorieren\r\n")) << fix;
    EXPECT_TRUE(f.konten->fix().has_value());
    EXPECT_FALSE(f.konten->einnahmenErwartet().empty());
    // Two more loads write nothing.
    ASSERT_TRUE(laufen(f));
    ASSERT_TRUE(laufen(f));
    EXPECT_EQ(stand(aus), vorher);
}

TEST(ArtenAbleitung, TrockenlaufSchreibtDieEinnahmenNicht) {
    struct Trocken {
        Trocken() { qputenv("QK_EINNAHMEN_TROCKEN", "1"); }
        ~Trocken() { qunsetenv("QK_EINNAHMEN_TROCKEN"); }
    } trocken;
    Fenster f(buchungen, Tag{2024, 3, 20}, true, false, ArtenAbleitung::fuerFenster());
    ASSERT_TRUE(testhilfe::warteBis([&] { return !f.trocken.str().empty(); }));
    // The first runs follow each other (the word table written by one starts the next), so the
    // output may already hold several runs; one run's lines end where its first line comes again.
    const std::string bisher = f.trocken.str();
    const std::string ersteZeile = bisher.substr(0, bisher.find('\n') + 1);
    const std::string erste = bisher.substr(0, std::min(bisher.size(), bisher.find(ersteZeile, 1)));
    // Later runs stay dry and print the same lines again.
    ASSERT_TRUE(laufen(f));
    EXPECT_EQ(f.lesen("Auswertungen/Einnahmen.csv"), "Datum;Art;Einnahmen\r\n");
    // A run whose models changed under it prints nothing and runs again.
    ASSERT_TRUE(testhilfe::warteBis([&] { return f.trocken.str().size() > bisher.size(); }));
    const std::string zeilen = f.trocken.str();
    ASSERT_EQ(zeilen.size() % erste.size(), 0u) << zeilen;
    for (std::size_t i = 0; i < zeilen.size(); i += erste.size()) EXPECT_EQ(zeilen.substr(i, erste.size()), erste);
    EXPECT_TRUE(zeilen.starts_with("NEU ")) << zeilen;
    EXPECT_TRUE(zeilen.ends_with("\n"));
    EXPECT_NE(zeilen.find("Nordwind"), std::string::npos);
    EXPECT_FALSE(fs::exists(f.tiloma / "Auswertungen" / "EinnahmenArten.csv"));
}

TEST(ArtenAbleitung, NichtsOhneKontenUndZeilenSchluessel) {
    Fenster f(
        [](const fs::path& t) {
            testhilfe::dateiSchreiben(t / "Auswertungen" / "Einnahmen.csv", "Datum;Art;Einnahmen\r\n");
        },
        Tag{2024, 3, 20}, true, false, ArtenAbleitung::fuerFenster());
    f.fertig();
    EXPECT_FALSE(fs::exists(f.tiloma / "Auswertungen" / "FixeAusgabenWoerter.csv"));
    EXPECT_EQ(f.lesen("Auswertungen/Einnahmen.csv"), "Datum;Art;Einnahmen\r\n");
    EXPECT_EQ(ArtenAbleitung::zeilenSchluessel({"a"}), "a;;");
    EXPECT_EQ(ArtenAbleitung::zeilenSchluessel({"a", "b", "c", "d"}), "a;b;c");
}

TEST(ArtenAbleitung, UnlesbareArtenWerdenNichtAngehaengt) {
    // A kinds table without a keyword column: no row appended to it would ever read back.
    Fenster f(
        [](const fs::path& t) {
            buchungen(t);
            testhilfe::dateiSchreiben(t / "Auswertungen" / "EinnahmenArten.csv", "Wort;Typ\r\n");
        },
        Tag{2024, 3, 20}, true, false, ArtenAbleitung::fuerFenster());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(laufen(f));
    EXPECT_EQ(f.lesen("Auswertungen/EinnahmenArten.csv"), "Wort;Typ\r\n");
}

// The phone keeps the salary as "Gehalt" (December 2023 to February 2024, one month typed in
// whole euros): the start writes the rule "Nordwind;Gehalt;" and appends "Gehalt" only for March
// 2021 to November 2023, the months "Gehalt" lacks; "Nordwind" never appears in the table.
TEST(ArtenAbleitung, GehaltUnterEigenerArtWirdNichtDoppeltGezaehlt) {
    Fenster f(
        [](const fs::path& t) {
            buchungen(t);
            testhilfe::dateiSchreiben(t / "Auswertungen" / "Einnahmen.csv",
                                      "Datum;Art;Einnahmen\r\n12023 Dez;Gehalt;2.950,00 €\r\n"
                                      "12024 Jan;Gehalt;3.000,00 €\r\n12024 Feb;Gehalt;3.000,00 €\r\n");
        },
        Tag{2024, 3, 20}, true, false, ArtenAbleitung::fuerFenster());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(laufen(f));
    const std::string arten = f.lesen("Auswertungen/EinnahmenArten.csv");
    EXPECT_TRUE(arten.starts_with("\xEF\xBB\xBFStichwort;Art;Ignorieren\r\nNordwind;Gehalt;\r\n")) << arten;
    const Tabelle t = CSV::lesen(f.lesen("Auswertungen/Einnahmen.csv"));
    // 33 months from March 2021 to November 2023, then the three kept rows.
    ASSERT_EQ(t.zeilen.size(), 36u);
    EXPECT_EQ(t.zeilen.front(), (Zeile{"12021 Mär", "Gehalt", "3.000,00 €"}));
    EXPECT_EQ(t.zeilen[32], (Zeile{"12023 Nov", "Gehalt", "3.000,00 €"}));
    EXPECT_EQ(t.zeilen[33], (Zeile{"12023 Dez", "Gehalt", "2.950,00 €"}));
    for (const Zeile& z : t.zeilen) EXPECT_EQ(z[1], "Gehalt") << z[0];
}
