#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Brovane/ausgaben/EinnahmenAngebote.h"
#include "Brovane/budget/ArtenAbleitung.h"
#include "core/basis/CSV.h"
#include "core/basis/Geteilt.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/budget/EinnahmenAngebot.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/Einnahmenregel.h"
#include "core/konten/Konto.h"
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
// whole euros): the start may not decide that the bank's "Nordwind" is that money. It offers it,
// writes no rule for it and appends no month of it, also after any number of runs. Only the
// user's answer "Nordwind;Gehalt;" is written; the next start appends "Gehalt" for March 2021 to
// November 2023, the months "Gehalt" lacks, and "Nordwind" never appears in the table.
TEST(ArtenAbleitung, GehaltUnterEigenerArtWirdNichtDoppeltGezaehlt) {
    const std::string vorher = "Datum;Art;Einnahmen\r\n12023 Dez;Gehalt;2.950,00 €\r\n"
                               "12024 Jan;Gehalt;3.000,00 €\r\n12024 Feb;Gehalt;3.000,00 €\r\n";
    Fenster f(
        [&](const fs::path& t) {
            buchungen(t);
            testhilfe::dateiSchreiben(t / "Auswertungen" / "Einnahmen.csv", vorher);
        },
        Tag{2024, 3, 20}, true, false, ArtenAbleitung::fuerFenster());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(laufen(f));
    EXPECT_EQ(f.lesen("Auswertungen/Einnahmen.csv"), vorher);
    // The table's own kind gets its plain row; nothing maps "Nordwind".
    EXPECT_EQ(f.lesen("Auswertungen/EinnahmenArten.csv"), "\xEF\xBB\xBFStichwort;Art;Ignorieren\r\nGehalt;Gehalt;\r\n");
    const std::vector<EinnahmenAngebot> angebote{{"Nordwind", {}, {"Gehalt"}}};
    EXPECT_EQ(EinnahmenAngebote::von(*f.konten).liste(), angebote);

    // The user's "Ja", as the income view writes it.
    const auto antwort = angebote[0].mitAntwort(f.daten->tabellen().at("EinnahmenArten"), "Gehalt");
    ASSERT_TRUE(antwort);
    ASSERT_TRUE(f.daten->tabelleSchreiben("EinnahmenArten", *antwort));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(laufen(f));
    EXPECT_EQ(f.lesen("Auswertungen/EinnahmenArten.csv"),
              "\xEF\xBB\xBFStichwort;Art;Ignorieren\r\nGehalt;Gehalt;\r\nNordwind;Gehalt;\r\n");
    EXPECT_TRUE(EinnahmenAngebote::von(*f.konten).liste().empty());
    const Tabelle t = CSV::lesen(f.lesen("Auswertungen/Einnahmen.csv"));
    // 33 months from March 2021 to November 2023, then the three kept rows.
    ASSERT_EQ(t.zeilen.size(), 36u);
    EXPECT_EQ(t.zeilen.front(), (Zeile{"12021 Mär", "Gehalt", "3.000,00 €"}));
    EXPECT_EQ(t.zeilen[32], (Zeile{"12023 Nov", "Gehalt", "3.000,00 €"}));
    EXPECT_EQ(t.zeilen[33], (Zeile{"12023 Dez", "Gehalt", "2.950,00 €"}));
    for (const Zeile& z : t.zeilen) EXPECT_EQ(z[1], "Gehalt") << z[0];
}

// A dry run writes no rule for an offered kind and prints no month of it.
TEST(ArtenAbleitung, TrockenlaufSchreibtKeineZuordnung) {
    struct Trocken {
        Trocken() { qputenv("QK_EINNAHMEN_TROCKEN", "1"); }
        ~Trocken() { qunsetenv("QK_EINNAHMEN_TROCKEN"); }
    } trocken;
    Fenster f(
        [](const fs::path& t) {
            buchungen(t);
            testhilfe::dateiSchreiben(t / "Auswertungen" / "Einnahmen.csv",
                                      "Datum;Art;Einnahmen\r\n12023 Dez;Gehalt;3.000,00 €\r\n"
                                      "12024 Jan;Gehalt;3.000,00 €\r\n12024 Feb;Gehalt;3.000,00 €\r\n");
        },
        Tag{2024, 3, 20}, true, false, ArtenAbleitung::fuerFenster());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(laufen(f));
    EXPECT_EQ(f.trocken.str().find("Nordwind"), std::string::npos) << f.trocken.str();
    const std::string arten = fs::exists(f.tiloma / "Auswertungen" / "EinnahmenArten.csv")
                                  ? f.lesen("Auswertungen/EinnahmenArten.csv")
                                  : std::string();
    EXPECT_EQ(arten.find("Nordwind"), std::string::npos) << arten;
    EXPECT_EQ(EinnahmenAngebote::von(*f.konten).liste(), (std::vector<EinnahmenAngebot>{{"Nordwind", {}, {"Gehalt"}}}));
}

namespace {

// One household for the run below: incomes the phone keeps under names of its own, bank kinds
// of the same money (in the band) or of other money (outside it), refunds and built-in payers.
struct Haushalt {
    Tabelle konto = Konto::neueTabelle();
    Tabelle einnahmen;
    // Bank kind → the kept kind that is the same money.
    std::map<std::string, std::string> gleich;
    std::set<std::int64_t> kindergeld;  // months with child benefit
};

Haushalt zufallsHaushalt(std::mt19937& zufall) {
    const auto zahl = [&](int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); };
    const std::int64_t nov26 = Einnahmenregel::monatsIndex(2026, 11);
    Haushalt h;
    h.einnahmen.kopf = {"Datum", "Art", "Einnahmen"};
    const auto buchen = [&](std::int64_t m, int tag, const std::string& text, const std::string& gegen,
                            const std::string& zweck, const Dezimal& betrag) {
        h.konto.zeilen.push_back({"Bank", Werte::datumText(*Tag::init(m / 12, m % 12 + 1, tag)), "", "", text,
                                  Werte::euroText(betrag), "EUR", gegen, zweck});
    };
    const auto behalten = [&](std::int64_t m, const std::string& art, const Dezimal& betrag) {
        h.einnahmen.zeilen.push_back({Einnahmenregel::datumsText(m / 12, m % 12 + 1), art, Einnahmenregel::betragText(betrag)});
    };
    static const std::vector<std::string> zahler{"Nordwind", "Suedwind", "Mueller Catering", "Ostwind Logistik",
                                                 "Klinikum Sued", "Landesamt fuer Besoldung"};
    static const std::vector<std::string> eigene{"Gehalt", "Gehalt Maren", "Gehalt Ulvard", "Nebenjob", "Rente",
                                                 "Miete Einlieger", "Unterhalt"};
    std::vector<std::string> z = zahler, e = eigene;
    std::shuffle(z.begin(), z.end(), zufall);
    std::shuffle(e.begin(), e.end(), zufall);
    const int paare = zahl(1, 3);
    for (int i = 0; i < paare; ++i) {
        const int betrag = zahl(3, 40) * 100;
        const std::int64_t bankAb = nov26 - zahl(8, 40), behaltenAb = nov26 - zahl(3, 24);
        // Same money (the phone types it in whole euros, within the band) or other money.
        const bool gleicheArt = zahl(0, 2) > 0;
        const Dezimal bank = Werte::dezimal(std::to_string(betrag) + "." + std::to_string(zahl(10, 99))).value();
        const Dezimal kept = gleicheArt ? Dezimal(betrag) : Dezimal(zahl(0, 1) ? betrag * 2 : betrag / 2);
        for (std::int64_t m = bankAb; m <= nov26; ++m)
            buchen(m, 27, zahl(0, 1) ? "Gehalt" : "BEZUEGE", z[static_cast<std::size_t>(i)] + " GmbH",
                   "Verwendungszweck=LOHN " + std::to_string(m % 12 + 1), bank);
        for (std::int64_t m = behaltenAb; m <= nov26; ++m) behalten(m, e[static_cast<std::size_t>(i)], kept);
        if (gleicheArt) h.gleich[z[static_cast<std::size_t>(i)]] = e[static_cast<std::size_t>(i)];
    }
    // Built-in payers: child benefit every month, a tax refund in two years.
    if (zahl(0, 1))
        for (std::int64_t m = nov26 - zahl(3, 40); m <= nov26; ++m) {
            buchen(m, 5, "GUTSCHR. UEBERWEISUNG", "Familienkasse Nord", "KG 4711", Dezimal(zahl(250, 259)));
            h.kindergeld.insert(m);
        }
    if (zahl(0, 1))
        for (int jahr : {2024, 2025}) buchen(Einnahmenregel::monatsIndex(jahr, 7), 10, "Finanzamt Nord", "", "", Dezimal(900));
    // Refunds of a shop, four a year.
    if (zahl(0, 1))
        for (std::int64_t m = nov26 - 35; m <= nov26; m += 3)
            buchen(m, 12, "Zalando SE", "Zalando SE", zahl(0, 1) ? "Rueckerstattung 4711" : "Retoure 4711", Dezimal(120));
    std::sort(h.einnahmen.zeilen.begin(), h.einnahmen.zeilen.end(), [](const Zeile& a, const Zeile& b) {
        return *Einnahmenregel::monatLesen(a[0]) < *Einnahmenregel::monatLesen(b[0]);
    });
    return h;
}

}  // namespace

// Random households through the start and an honest user who answers some offers: the start
// writes only rule rows "t;t;" of the table's own kinds, the same money never stands twice in a
// month, an offer never names a built-in kind, and every month of child benefit is appended.
TEST(ArtenAbleitung, ZufaelligeHaushalteZaehlenJedeEinnahmeEinmal) {
    // BROVANE_SAAT repeats a run.
    const char* gegeben = std::getenv("BROVANE_SAAT");
    const unsigned saat = gegeben ? static_cast<unsigned>(std::strtoul(gegeben, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("Saat " + std::to_string(saat));
    std::mt19937 zufall(saat);
    for (int runde = 0; runde < 40; ++runde) {
        SCOPED_TRACE("Haushalt " + std::to_string(runde));
        const Haushalt h = zufallsHaushalt(zufall);
        ArtenAbleitung::Eingaben e;
        e.bereit = true;
        e.konten = {{"Konto_Bank_Giro_Haushalt.csv", Geteilt<Tabelle>(h.konto), false}};
        e.einnahmen = h.einnahmen;
        e.heute = Tag{2026, 12, 20};
        std::set<std::string> vomNutzer;  // the rule rows the user wrote, "Stichwort;Art"
        std::vector<EinnahmenAngebot> offen;
        for (int start = 0; start < 12; ++start) {
            const ArtenAbleitung::Ergebnis r = ArtenAbleitung::rechnen(e);
            ASSERT_TRUE(r.angebote);
            offen = *r.angebote;
            for (const EinnahmenAngebot& a : offen) {
                for (const char* eingebaut : {"Kindergeld", "Elterngeld", "Steuern"}) {
                    EXPECT_NE(a.stichwort, eingebaut);
                    EXPECT_EQ(std::count(a.mit.begin(), a.mit.end(), eingebaut), 0);
                }
            }
            if (r.einnahmenArten) {
                const std::size_t alt = e.einnahmenArten ? e.einnahmenArten->zeilen.size() : 0;
                for (std::size_t i = alt; i < r.einnahmenArten->zeilen.size(); ++i) {
                    const Zeile& z = r.einnahmenArten->zeilen[i];
                    ASSERT_EQ(z.size(), 3u);
                    EXPECT_FALSE(z[0].empty());
                    EXPECT_EQ(z[1], z[0]) << "the start wrote " << z[0] << ";" << z[1];
                }
                e.einnahmenArten = r.einnahmenArten;
            }
            if (r.einnahmen) e.einnahmen = r.einnahmen;
            if (r.einnahmen || r.einnahmenArten) continue;
            // Nothing more to write: the user answers one offer, or lets them be.
            if (offen.empty() || std::uniform_int_distribution<int>(0, 3)(zufall) == 0) break;
            const EinnahmenAngebot& a = offen.front();
            std::string art;
            for (const auto& [bank, kept] : h.gleich)
                if (Unicode::klein(a.stichwort).find(Unicode::klein(bank)) != std::string::npos &&
                    std::count(a.arten.begin(), a.arten.end(), kept))
                    art = kept;
            const auto neu = a.mitAntwort(e.einnahmenArten, art);
            ASSERT_TRUE(neu);
            vomNutzer.insert(a.stichwort + ";" + art);
            e.einnahmenArten = neu;
        }
        const auto regeln = EinnahmenArtRegel::ausTabelle(e.einnahmenArten);
        for (const EinnahmenArtRegel& g : regeln) {
            if (g.art != g.stichwort) {
                EXPECT_TRUE(vomNutzer.count(g.stichwort + ";" + g.art)) << g.stichwort << ";" << g.art;
            }
        }
        // The table as the views count it.
        const Tabelle gezaehlt = EinnahmenArtRegel::anwenden(*e.einnahmen, regeln);
        std::map<std::pair<std::int64_t, std::string>, int> zeilen;
        for (const Zeile& z : gezaehlt.zeilen) ++zeilen[{*Einnahmenregel::monatLesen(z[0]), z[1]}];
        for (const auto& [schluessel, n] : zeilen) EXPECT_EQ(n, 1) << schluessel.second << " " << schluessel.first;
        for (const auto& [bank, kept] : h.gleich) {
            for (const auto& [schluessel, n] : zeilen) {
                if (schluessel.second == bank) {
                    EXPECT_FALSE(zeilen.count({schluessel.first, kept})) << bank << " and " << kept << " in " << schluessel.first;
                }
            }
        }
        // Child benefit: every month of the window, under its own kind; refunds never.
        for (std::int64_t m : h.kindergeld) {
            if (m >= Einnahmenregel::monatsIndex(2023, 12)) {
                EXPECT_TRUE(zeilen.count({m, "Kindergeld"})) << m;
            }
        }
        for (const auto& [schluessel, n] : zeilen) EXPECT_EQ(schluessel.second.find("Zalando"), std::string::npos);
        if (HasFailure()) return;
    }
}
