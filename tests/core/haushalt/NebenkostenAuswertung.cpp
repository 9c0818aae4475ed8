#include "core/haushalt/NebenkostenAuswertung.h"

#include <gtest/gtest.h>

#include "tests/hilfe/Zeitzone.h"

namespace {

using namespace testhilfe;

using namespace std::chrono;

Zeitpunkt um(std::int64_t j, std::int64_t m, std::int64_t t, std::int64_t h = 0, std::int64_t min = 0) {
    auto z = Kalender{}.datum(j, m, t, h, min);
    if (!z) throw std::runtime_error("kein Moment");
    return *z;
}

using Werte = std::vector<std::optional<double>>;

// Meters in columns 2, 3, ... as behind "Datum;Uhrzeit".
NebenkostenAuswertung zaehler(const std::vector<std::string>& namen,
                              const std::vector<std::pair<Zeitpunkt, Werte>>& zeilen, Zeitpunkt jetzt) {
    NebenkostenAuswertung a;
    for (std::size_t i = 0; i < namen.size(); ++i) a.punkte.push_back({static_cast<std::int64_t>(i + 2), namen[i], "", 0});
    std::int64_t id = 0;
    for (const auto& [zeit, werte] : zeilen) {
        Ablesung ab{id++, zeit, {}};
        for (std::size_t i = 0; i < werte.size(); ++i)
            if (werte[i]) ab.werte[static_cast<std::int64_t>(i + 2)] = *werte[i];
        a.ablesungen.push_back(ab);
    }
    a.jetzt = jetzt;
    return a;
}

NebenkostenAuswertung ausCsv(std::string_view csv, Zeitpunkt jetzt) {
    auto a = NebenkostenAuswertung::ausTabelle(Tabelle::ausDaten(csv), Kalender{}, system_clock::time_point(jetzt));
    if (!a) throw std::runtime_error("keine Auswertung");
    return *a;
}

constexpr double tag = 86400;

TEST(Zaehler, TabelleWirdGelesen) {
    inBerlinUndUtc([] {
        auto a = ausCsv(
            "Datum;Uhrzeit;Strom (kWh);Wasser (m³)\n"
            "14.03.2025;;1234,5;\n"
            "x;12:00;1;2\n"
            "15.03.2025\n"
            "2025-03-16;7:05;1234,56;0,12345\n"
            "17.03.2025;8:00;nan;inf\n",
            um(2025, 4, 1));
        ASSERT_EQ(a.punkte.size(), 2u);
        EXPECT_EQ(a.punkte[0], (Messpunkt{2, "Strom", "kWh", 2}));
        EXPECT_EQ(a.punkte[1], (Messpunkt{3, "Wasser", "m³", 3}));
        ASSERT_EQ(a.ablesungen.size(), 4u);
        EXPECT_EQ(a.ablesungen[0], (Ablesung{0, um(2025, 3, 14, 12), {{2, 1234.5}}}));
        // The row "x" is skipped but keeps its index.
        EXPECT_EQ(a.ablesungen[1], (Ablesung{2, um(2025, 3, 15, 12), {}}));
        EXPECT_EQ(a.ablesungen[2], (Ablesung{3, um(2025, 3, 16, 7, 5), {{2, 1234.56}, {3, 0.12345}}}));
        // Not-a-number and infinity are no meter values.
        EXPECT_TRUE(a.ablesungen[3].werte.empty());
        EXPECT_EQ(a.jetzt, um(2025, 4, 1));
    });
}

TEST(Zaehler, SpaltenUndKopfzeilen) {
    inBerlinUndUtc([] {
        EXPECT_TRUE(NebenkostenAuswertung::ausTabelle(Tabelle::ausDaten("DATE;Gas\n01.01.2025;1\n"), Kalender{},
                                                      system_clock::now()));
        EXPECT_FALSE(NebenkostenAuswertung::ausTabelle(Tabelle::ausDaten("Tag;Gas\n01.01.2025;1\n"), Kalender{},
                                                       system_clock::now()));
        EXPECT_EQ(Messpunkt::kopfLesen("PV-Ertrag ( kWh)"), (Messpunkt::Kopf{"PV-Ertrag", " kWh"}));
        EXPECT_EQ(Messpunkt::kopfLesen("PV-Ertrag ( kWh )"), (Messpunkt::Kopf{"PV-Ertrag ( kWh )", ""}));
        // A sheet re-saved by a spreadsheet: "," between cells, quoted decimal commas, no byte-order mark.
        auto a = ausCsv("Datum,Strom (kWh),Gas\r\n01.06.2024,\"1234,5\"\r\n", um(2024, 7, 1));
        ASSERT_EQ(a.ablesungen.size(), 1u);
        EXPECT_EQ(a.ablesungen[0].werte, (std::map<std::int64_t, double>{{1, 1234.5}}));
    });
}

TEST(Zaehler, Uhrzeiten) {
    inBerlinUndUtc([] {
        struct Fall {
            const char* zelle;
            std::optional<std::pair<int, int>> zeit;  // none: the row is skipped
        };
        const Fall faelle[] = {
            {"7:05", std::pair{7, 5}}, {"7", std::pair{12, 0}},   {"7: 05", std::pair{12, 0}},
            {"", std::pair{12, 0}},    {"18:30:59", std::pair{18, 30}}, {"25:00", std::nullopt},
            {"7:75", std::nullopt},    {"-1:00", std::nullopt},
        };
        for (const Fall& f : faelle) {
            auto a = ausCsv(std::string("Datum;Uhrzeit;Gas\n14.03.2025;") + f.zelle + ";1\n", um(2025, 4, 1));
            if (!f.zeit) {
                EXPECT_TRUE(a.ablesungen.empty()) << f.zelle;
                continue;
            }
            ASSERT_EQ(a.ablesungen.size(), 1u) << f.zelle;
            EXPECT_EQ(a.ablesungen[0].zeitpunkt, um(2025, 3, 14, f.zeit->first, f.zeit->second)) << f.zelle;
        }
    });
}

TEST(Zaehler, AblesungenNachZeitGeordnet) {
    inBerlinUndUtc([] {
        auto a = ausCsv("Datum;Gas\n03.01.2025;3\n01.01.2025;1\n03.01.2025;4\n02.01.2025;2\n", um(2025, 2, 1));
        std::vector<std::int64_t> ids;
        for (const auto& ab : a.ablesungen) ids.push_back(ab.id);
        EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 0, 2}));
        auto reihe = a.reihe(1);
        ASSERT_EQ(reihe.size(), 4u);
        EXPECT_EQ(a.letzterWert(1), (Reihenpunkt{um(2025, 1, 3, 12), 4}));
        // A reading at the same moment is not the predecessor.
        EXPECT_EQ(a.differenz(a.ablesungen[3], 1), 2.0);
        EXPECT_EQ(a.differenz(a.ablesungen[2], 1), 1.0);
        EXPECT_EQ(a.differenz(a.ablesungen[0], 1), std::nullopt);
    });
}

TEST(Zaehler, VerbrauchZwischenAblesungen) {
    inBerlinUndUtc([] {
        auto a = zaehler({"Gas"}, {{um(2024, 6, 1), {100}}, {um(2024, 7, 1), {130}}}, um(2024, 8, 15));
        EXPECT_EQ(a.monatsVerbrauch(2, 2024, 6), (MonatsVerbrauch{30, 1}));
        auto zehn = a.verbrauchImZeitraum(2, um(2024, 6, 1), um(2024, 6, 11));
        EXPECT_DOUBLE_EQ(zehn.wert, 10);
        EXPECT_EQ(zehn.sekunden, 10 * tag);
        // Before the first and after the last reading nothing is covered.
        EXPECT_EQ(a.verbrauchImZeitraum(2, um(2024, 7, 1), um(2024, 8, 1)), (Verbrauch{0, 0}));
        EXPECT_EQ(a.verbrauchImZeitraum(2, um(2024, 6, 11), um(2024, 6, 1)), (Verbrauch{0, 0}));
        auto halb = zaehler({"Gas"}, {{um(2024, 6, 16), {100}}, {um(2024, 7, 16), {130}}}, um(2024, 8, 15));
        auto juni = halb.monatsVerbrauch(2, 2024, 6);
        EXPECT_DOUBLE_EQ(juni.abgedeckt, 0.5);
        EXPECT_DOUBLE_EQ(juni.wert, 15);
        EXPECT_FALSE(juni.vollstaendig());
        EXPECT_DOUBLE_EQ(*juni.hochgerechnet(), 30);
        EXPECT_EQ(MonatsVerbrauch{}.hochgerechnet(), std::nullopt);
    });
}

TEST(Zaehler, GleicheMomenteUndFallendeWerte) {
    inBerlinUndUtc([] {
        auto a = zaehler({"Gas"},
                         {{um(2024, 6, 1), {100}}, {um(2024, 6, 10), {190}}, {um(2024, 6, 10), {500}},
                          {um(2024, 6, 20), {20}}},
                         um(2024, 8, 15));
        // The jump at 10 June is no consumption; the fall afterwards, with no reading climbing
        // back, is a new meter whose 20 are the interval's consumption.
        auto v = a.verbrauchImZeitraum(2, um(2024, 6, 1), um(2024, 6, 20));
        EXPECT_DOUBLE_EQ(v.wert, 90 + 20);
        EXPECT_EQ(v.sekunden, 19 * tag);
    });
}

TEST(Zaehler, MonatsvergleichUndDurchschnitt) {
    inBerlinUndUtc([] {
        std::vector<std::pair<Zeitpunkt, Werte>> z;
        // Six fully covered months of 100 each in the past year: September 2024 to February 2025.
        Kalender::JahrMonat m{2024, 9};
        for (int i = 0; i <= 6; ++i, m = m.plusMonate(1)) z.push_back({um(m.jahr, m.monat, 1), {100.0 * i}});
        auto a = zaehler({"Gas"}, z, um(2025, 6, 15, 10));
        EXPECT_DOUBLE_EQ(*a.monatsDurchschnitt(2), 100);
        auto vergleich = a.monatsVergleich(2);
        EXPECT_EQ(vergleich.aktuell, (MonatsVerbrauch{}));
        EXPECT_EQ(vergleich.vormonat, (MonatsVerbrauch{}));
        EXPECT_DOUBLE_EQ(vergleich.vorjahr.wert, 0);
        auto maerzJetzt = zaehler({"Gas"}, z, um(2025, 3, 20));
        auto v = maerzJetzt.monatsVergleich(2);
        EXPECT_EQ(v.vormonat, (MonatsVerbrauch{100, 1}));
        EXPECT_EQ(v.aktuell, (MonatsVerbrauch{}));
        // Twelve days covered in the whole past year give no average.
        auto kurz = zaehler({"Gas"}, {{um(2025, 2, 1), {1}}, {um(2025, 2, 13), {2}}}, um(2025, 6, 15));
        EXPECT_EQ(kurz.monatsDurchschnitt(2), std::nullopt);
    });
}

TEST(Zaehler, TippfehlerJahrZaehltNurInSeinenFenstern) {
    inBerlinUndUtc([] {
        auto a = ausCsv("Datum;Gas\n14.03.0225;0\n01.01.2024;1000\n01.01.2025;1365\n", um(2026, 3, 10));
        ASSERT_EQ(a.ablesungen.size(), 3u);
        EXPECT_GT(a.verbrauchImZeitraum(1, um(2000, 1, 1), um(2001, 1, 1)).sekunden, 0);
        auto j = a.jahresuebersicht(a.punkte[0]);
        EXPECT_EQ(j.jahre, (std::vector<std::int64_t>{2024, 2025, 2026}));
    });
}

TEST(ZaehlerSpalte, NeueSpalteOderNichts) {
    Tabelle t = Tabelle::ausDaten("Datum;Strom (kWh)\n01.01.2025;1\n02.01.2025\n03.01.2025;3;frei;mehr\n");
    EXPECT_FALSE(NebenkostenAuswertung::zaehlerSpalteAnlegen(t, "strom", "KWH"));
    EXPECT_FALSE(NebenkostenAuswertung::zaehlerSpalteAnlegen(t, " \t", "kWh"));
    auto neu = NebenkostenAuswertung::zaehlerSpalteAnlegen(t, " strom ", "");
    ASSERT_TRUE(neu);
    EXPECT_EQ(neu->kopf, (Zeile{"Datum", "Strom (kWh)", "strom"}));
    auto gas = NebenkostenAuswertung::zaehlerSpalteAnlegen(t, "Gas", " m³ ");
    ASSERT_TRUE(gas);
    EXPECT_EQ(gas->kopf.back(), "Gas (m³)");
    // The short row is filled up first; the long row keeps its extra cells behind the new one.
    EXPECT_EQ(gas->zeilen[0], (Zeile{"01.01.2025", "1", ""}));
    EXPECT_EQ(gas->zeilen[1], (Zeile{"02.01.2025", "", ""}));
    EXPECT_EQ(gas->zeilen[2], (Zeile{"03.01.2025", "3", "", "frei", "mehr"}));
    EXPECT_EQ(gas->trenner, t.trenner);
    EXPECT_EQ(gas->bom, t.bom);
    EXPECT_EQ(gas->zeilenende, t.zeilenende);
}

// Electricity split between cars and house.

EVLadungen ladungen(double kwh, const std::vector<std::pair<Zeitpunkt, std::int64_t>>& liste) {
    EVLadungen ev;
    ev.autos.push_back({"ioniq", "Ioniq", kwh, false});
    for (const auto& [zeit, prozent] : liste) ev.ladungen.push_back({"ioniq", zeit, prozent, ""});
    return ev;
}

TEST(Zaehler, StromAufteilungEinesFensters) {
    inBerlinUndUtc([] {
        auto a = zaehler({"Gas", "Strom Haus"}, {{um(2024, 3, 1), {std::nullopt, 100}}, {um(2024, 3, 31), {7, 400}}},
                         um(2024, 5, 1));
        a.ev = ladungen(50, {{um(2024, 3, 10, 18), 60}, {um(2024, 3, 20, 7), 40}});
        EXPECT_EQ(a.strompunkt()->spalte, 3);
        auto s = a.evImZeitraum(um(2024, 3, 1), um(2024, 3, 16));
        EXPECT_DOUBLE_EQ(s.gesamt, 150);
        EXPECT_DOUBLE_EQ(s.ev, 25);
        EXPECT_EQ(s.sekunden, 15 * tag);
        EXPECT_DOUBLE_EQ(s.haus(), 125);
        // Charges worth 500 kWh take no more than the meter counted.
        a.ev = ladungen(500, {{um(2024, 3, 10, 18), 100}});
        EXPECT_DOUBLE_EQ(a.evImZeitraum(um(2024, 3, 1), um(2024, 3, 31)).ev, 300);
        EXPECT_EQ(a.evImZeitraum(um(2024, 4, 1), um(2024, 4, 30)), (StromAufteilung{}));
        auto maerz = a.stromAufteilung(2024, 3);
        EXPECT_DOUBLE_EQ(maerz.aufteilung.gesamt, 300);
        EXPECT_NEAR(maerz.anteil, 30 * tag / ((Kalender{}.monatsAnfang({2024, 4}).value() - um(2024, 3, 1)).count()), 1e-12);
    });
}

TEST(Zaehler, LadungenAnDenRaendernDerAblesungen) {
    inBerlinUndUtc([] {
        auto a = zaehler({"Strom"}, {{um(2024, 3, 1), {100}}, {um(2024, 3, 11), {200}}, {um(2024, 3, 21), {300}}},
                         um(2024, 5, 1));
        // At a reading's moment the charge belongs to the interval ending there; before the
        // first and after the last reading it counts nowhere.
        a.ev = ladungen(10, {{um(2024, 2, 1), 100}, {um(2024, 3, 11), 50}, {um(2024, 3, 21), 20}, {um(2024, 4, 1), 100}});
        EXPECT_DOUBLE_EQ(a.evImZeitraum(um(2024, 3, 1), um(2024, 3, 11)).ev, 5);
        EXPECT_DOUBLE_EQ(a.evImZeitraum(um(2024, 3, 11), um(2024, 3, 21)).ev, 2);
        EXPECT_DOUBLE_EQ(a.evImZeitraum(um(2024, 1, 1), um(2024, 6, 1)).ev, 7);
    });
}

TEST(Zaehler, OhneStromzaehlerKeineAufteilung) {
    inBerlinUndUtc([] {
        auto a = zaehler({"Hausstrom"}, {{um(2024, 1, 1), {0}}, {um(2024, 6, 1), {1000}}}, um(2024, 7, 15));
        a.ev = ladungen(50, {{um(2024, 3, 10), 60}});
        EXPECT_FALSE(a.strompunkt());
        EXPECT_EQ(a.evImZeitraum(um(2024, 1, 1), um(2024, 6, 1)), (StromAufteilung{}));
        EXPECT_EQ(a.stromAufteilung(2024, 3), (MonatsAufteilung{}));
        EXPECT_EQ(a.evMonatsDurchschnitt(), std::nullopt);
        auto gefaltet = zaehler({"STRÖM"}, {}, um(2024, 7, 15));
        EXPECT_TRUE(gefaltet.strompunkt());
    });
}

TEST(Zaehler, ZwoelfMonatsDurchschnittDerAufteilung) {
    inBerlinUndUtc([] {
        std::vector<std::pair<Zeitpunkt, Werte>> z;
        Kalender::JahrMonat m{2024, 1};
        for (int i = 0; i <= 6; ++i, m = m.plusMonate(1)) z.push_back({um(m.jahr, m.monat, 1), {300.0 * i}});
        auto a = zaehler({"Strom"}, z, um(2024, 12, 5));
        a.ev = ladungen(100, {{um(2024, 2, 10), 60}, {um(2024, 5, 3), 60}});
        auto d = a.evMonatsDurchschnitt();
        ASSERT_TRUE(d);
        EXPECT_NEAR(d->gesamt, 300, 1e-9);
        EXPECT_NEAR(d->ev, 20, 1e-9);
        EXPECT_NEAR(d->haus, 280, 1e-9);
        // Exactly half a month covered in all gives nothing.
        auto halb = zaehler({"Strom"}, {{um(2024, 6, 1), {0}}, {um(2024, 6, 16), {50}}}, um(2024, 12, 5));
        EXPECT_NEAR(halb.stromAufteilung(2024, 6).anteil, 0.5, 1e-12);
        EXPECT_EQ(halb.evMonatsDurchschnitt(), std::nullopt);
    });
}

// Year table of a meter.

TEST(Zaehler, JahresuebersichtMitJahrenBisJetzt) {
    inBerlinUndUtc([] {
        auto a = ausCsv("Datum;Uhrzeit;Gas\n01.01.2024;00:00;0\n01.01.2025;0:00;366\n", um(2026, 3, 10));
        auto j = a.jahresuebersicht(a.punkte[0]);
        EXPECT_EQ(j.jahre, (std::vector<std::int64_t>{2024, 2025, 2026}));
        ASSERT_EQ(j.werte.size(), 12u);
        for (int m = 0; m < 12; ++m) {
            ASSERT_EQ(j.werte[m].size(), 3u);
            ASSERT_TRUE(j.werte[m][0]) << m;
            EXPECT_TRUE(j.werte[m][0]->vollstaendig) << m;
            EXPECT_FALSE(j.werte[m][1]) << m;
            EXPECT_FALSE(j.werte[m][2]) << m;
        }
        // Berlin's January has 31 days of 24 hours.
        EXPECT_NEAR(j.werte[0][0]->wert, 31, 1e-9);
        EXPECT_NEAR(j.summe[0], 366, 1e-9);
        EXPECT_EQ(j.summe[1], 0);
        EXPECT_NEAR(*j.durchschnitt[0], 31, 1e-9);
        // Without a time the readings are at noon: January 2024 is extrapolated.
        auto mittag = ausCsv("Datum;Gas\n01.01.2024;0\n01.01.2025;366\n", um(2026, 3, 10));
        auto jm = mittag.jahresuebersicht(mittag.punkte[0]);
        ASSERT_TRUE(jm.werte[0][0]);
        EXPECT_FALSE(jm.werte[0][0]->vollstaendig);
        EXPECT_EQ(jm.durchschnitt[0], std::nullopt);
    });
}

TEST(Zaehler, JahresuebersichtTeilweiseMonate) {
    inBerlinUndUtc([] {
        struct Fall {
            int tage;
            std::optional<double> wert;
            bool vollstaendig;
        };
        for (Fall f : {Fall{10, 60.0, false}, Fall{5, std::nullopt, false}}) {
            auto a = zaehler({"Gas"}, {{um(2024, 6, 1), {0}}, {um(2024, 6, 1 + f.tage), {20}}}, um(2024, 8, 1));
            auto j = a.jahresuebersicht(a.punkte[0]);
            ASSERT_EQ(j.jahre, (std::vector<std::int64_t>{2024}));
            auto zelle = j.werte[5][0];
            ASSERT_EQ(zelle.has_value(), f.wert.has_value()) << f.tage;
            if (zelle) {
                EXPECT_NEAR(zelle->wert, *f.wert, 1e-9);
                EXPECT_EQ(zelle->vollstaendig, f.vollstaendig);
            }
            EXPECT_EQ(j.summe[0], 0);
        }
        // Covered to 99.95 %: complete, with its interpolated value, not extrapolated.
        const double juni = 30 * tag;
        auto fast = zaehler({"Gas"}, {{um(2024, 6, 1) + seconds(static_cast<long>(juni * 0.0005)), {0}}, {um(2024, 7, 1), {100}}},
                            um(2024, 8, 1));
        auto zelle = fast.jahresuebersicht(fast.punkte[0]).werte[5][0];
        ASSERT_TRUE(zelle);
        EXPECT_TRUE(zelle->vollstaendig);
        EXPECT_NEAR(zelle->wert, 100, 1e-9);
    });
}

TEST(Zaehler, JahresuebersichtDurchschnittNurAusVollenMonaten) {
    inBerlinUndUtc([] {
        // January complete in 2022 (100) and 2023 (120); 2024 only half covered with 150.
        auto a = zaehler({"Gas"},
                         {{um(2022, 1, 1), {0}}, {um(2022, 2, 1), {100}}, {um(2023, 1, 1), {100}}, {um(2023, 2, 1), {220}},
                          {um(2024, 1, 1), {220}}, {um(2024, 1, 16, 12), {370}}},
                         um(2024, 3, 1));
        auto j = a.jahresuebersicht(a.punkte[0]);
        EXPECT_EQ(j.jahre, (std::vector<std::int64_t>{2022, 2023, 2024}));
        ASSERT_TRUE(j.werte[0][2]);
        EXPECT_NEAR(j.werte[0][2]->wert, 300, 1e-9);
        EXPECT_FALSE(j.werte[0][2]->vollstaendig);
        EXPECT_NEAR(*j.durchschnitt[0], 110, 1e-9);
        EXPECT_NEAR(j.summe[2], 0, 1e-9);
        auto leer = zaehler({"Gas"}, {}, um(2024, 3, 1)).jahresuebersicht({2, "Gas", "", 0});
        EXPECT_TRUE(leer.jahre.empty());
        EXPECT_EQ(leer.werte.size(), 12u);
        EXPECT_EQ(leer.durchschnitt, std::vector<std::optional<double>>(12));
    });
}

}  // namespace

// A replaced meter starts anew when the reading after the drop stays below the one before it;
// a single slip that the next reading climbs back over stays a drop.
TEST(Zaehler, ZaehlerwechselUndTippfehler) {
    inBerlinUndUtc([] {
        struct Fall {
            const char* name;
            std::vector<double> werte;  // readings on the 1st, 11th and 21st from September 2025
            double verbrauch;
            std::vector<bool> wechsel;
        };
        const std::vector<Fall> faelle = {
            {"Tausch", {1380, 1387.878, 0.840, 5}, 7.878 + 0.840 + 4.16, {false, false, true, false}},
            {"Tippfehler", {1000, 100, 1010}, -900 + 910, {false, false, false}},
            {"zurueck auf gleich", {1000, 100, 1000}, -900 + 900, {false, false, false}},
            {"Tausch zuletzt", {500, 20}, 20, {false, true}},
            {"zwei Tausche", {100, 200, 10, 20, 5, 8}, 100 + 10 + 10 + 5 + 3, {false, false, true, false, true, false}},
            // 1.175 typed for 1.125: the fall to 1.135 stays above 1.115, so no new meter; the
            // drop counts and the year keeps its 30.
            {"zu hoch getippt", {1115, 1175, 1135, 1145}, 60 - 40 + 10, {false, false, false, false}},
            {"zu hoch getippt, zuletzt", {1115, 1175, 1135}, 60 - 40, {false, false, false}},
            // Below both readings before it: a new meter, also after a slip upwards.
            {"Tausch nach Tippfehler", {1115, 1175, 3, 8}, 60 + 3 + 5, {false, false, true, false}},
        };
        for (const Fall& f : faelle) {
            std::vector<std::pair<Zeitpunkt, Werte>> z;
            for (std::size_t i = 0; i < f.werte.size(); ++i)
                z.push_back({um(2025, 9 + static_cast<std::int64_t>(i / 3), 1 + 10 * static_cast<std::int64_t>(i % 3)),
                             {f.werte[i]}});
            // Solar panels count the same way; only their colours differ.
            for (const char* name : {"Wasser", "Solar"}) {
                auto a = zaehler({name}, z, um(2026, 1, 1));
                EXPECT_NEAR(a.verbrauchImZeitraum(2, um(2025, 1, 1), um(2026, 1, 1)).wert, f.verbrauch, 1e-9) << f.name;
                for (std::size_t i = 0; i < a.ablesungen.size(); ++i)
                    EXPECT_EQ(a.zaehlerwechsel(a.ablesungen[i], 2), f.wechsel[i]) << f.name << " " << i;
            }
        }
        // The readings view's change: the new meter's reading, never a negative one.
        auto a = zaehler({"Wasser"},
                         {{um(2025, 9, 1), {1380}}, {um(2025, 9, 22), {1387.878}}, {um(2025, 9, 23), {0.840}},
                          {um(2025, 10, 1), {5}}},
                         um(2026, 1, 1));
        EXPECT_NEAR(*a.differenz(a.ablesungen[2], 2), 0.840, 1e-9);
        EXPECT_NEAR(*a.differenz(a.ablesungen[3], 2), 4.16, 1e-9);
        // September, covered from its first to its last moment: 7.878 up to the change, 0.840
        // across it, 4.16 from 23 September to 1 October.
        EXPECT_NEAR(a.monatsVerbrauch(2, 2025, 9).wert, 7.878 + 0.840 + 4.16, 1e-9);
        EXPECT_DOUBLE_EQ(a.monatsVerbrauch(2, 2025, 9).abgedeckt, 1);

        // Read at noon on the first of April to July: May holds half a day of April's 60 over
        // 30 days and 30.5 of the 31 days of the fall by 40 (the new-meter reading gave 1.117,7).
        const auto hoch = ausCsv("Datum;Wasser (m³)\n01.04.2025;1115\n01.05.2025;1175\n01.06.2025;1135\n"
                                 "01.07.2025;1145\n",
                                 um(2025, 8, 1));
        EXPECT_NEAR(hoch.monatsVerbrauch(1, 2025, 5).wert, 60 * 0.5 / 30 - 40 * 30.5 / 31, 1e-9);
        EXPECT_NEAR(hoch.verbrauchImZeitraum(1, um(2025, 1, 1), um(2026, 1, 1)).wert, 30, 1e-9);
        EXPECT_EQ(hoch.differenz(hoch.ablesungen[2], 1), -40.0);
    });
}

// The new meter's row written before the old meter's last one on the day of the change: within
// the series the reading nearer the one before comes first, so both orders count alike.
TEST(Zaehler, ZaehlerwechselAmAblesetag) {
    inBerlinUndUtc([] {
        struct Fall {
            const char* name;
            const char* csv;
            std::int64_t neuerZaehler;  // row of the new meter's 0
        };
        const std::vector<Fall> faelle = {
            {"neuer zuerst", "Datum;Strom (kWh)\n01.09.2025;25000\n01.10.2025;0,000\n01.10.2025;26300\n01.11.2025;150\n", 1},
            {"alter zuerst", "Datum;Strom (kWh)\n01.09.2025;25000\n01.10.2025;26300\n01.10.2025;0,000\n01.11.2025;150\n", 2},
        };
        for (const Fall& f : faelle) {
            SCOPED_TRACE(f.name);
            const auto a = ausCsv(f.csv, um(2025, 12, 1));
            std::vector<double> werte;
            for (const Reihenpunkt& p : a.reihe(1)) werte.push_back(p.wert);
            EXPECT_EQ(werte, (std::vector<double>{25000, 26300, 0, 150}));
            EXPECT_EQ(a.letzterWert(1), (Reihenpunkt{um(2025, 11, 1, 12), 150}));
            // Noon to noon: 1.300 on the old meter, 150 on the new one.
            EXPECT_NEAR(a.verbrauchImZeitraum(1, um(2025, 9, 1, 12), um(2025, 11, 1, 12)).wert, 1300 + 150, 1e-9);
            // September covers 29.5 of the 30 days from 1 September noon to 1 October noon.
            EXPECT_NEAR(a.monatsVerbrauch(1, 2025, 9).wert, 1300 * 29.5 / 30, 1e-9);
            // October: its first half day on the old meter, the rest of its 31 days on the new one
            // (the hour the clocks go back only shifts the split by a hundredth).
            EXPECT_NEAR(a.monatsVerbrauch(1, 2025, 10).wert, 1300 * 0.5 / 30 + 150 * 30.5 / 31, 0.05);
            for (const Ablesung& ab : a.ablesungen) {
                const bool neu = ab.id == f.neuerZaehler;
                EXPECT_EQ(a.zaehlerwechsel(ab, 1), neu) << ab.id;
                const std::optional<double> d = ab.id == 0 ? std::nullopt
                                                : neu       ? std::optional(0.0)
                                                : ab.id == 3 ? std::optional(150.0)
                                                             : std::optional(1300.0);
                EXPECT_EQ(a.differenz(ab, 1), d) << ab.id;
            }
        }
    });
}

// A reading typed too high at the start of a series, or a slip at its last reading: a drop to more
// than half of the reading before is no new meter but counts as it stands, unclamped, until the
// reading is corrected. Readings at noon on the first of each month.
TEST(Zaehler, TippfehlerBeiDerErstenUndDerLetztenAblesung) {
    inBerlinUndUtc([] {
        struct Fall {
            const char* name;
            const char* csv;
            std::vector<std::optional<double>> differenzen;
            double jahr;  // 2025
        };
        const std::vector<Fall> faelle = {
            // 1175 typed for 1125: −40, then 10 a month; the year −40 + 3 × 10 = −10 (before: a new
            // meter at 1135, so 1135 + 30 = 1165).
            {"zuerst", "Datum;Wasser (m³)\n01.03.2025;1175\n01.04.2025;1135\n01.05.2025;1145\n01.06.2025;1155\n"
                       "01.07.2025;1165\n",
             {std::nullopt, -40.0, 10.0, 10.0, 10.0}, -10},
            // 1045 for 1145 last: 10 + 10 − 90 = −70 (before: a new meter, "+1.045").
            {"zuletzt", "Datum;Wasser (m³)\n01.03.2025;1115\n01.04.2025;1125\n01.05.2025;1135\n01.06.2025;1045\n",
             {std::nullopt, 10.0, 10.0, -90.0}, -70},
            // A new meter starting above half of the old reading counts as a slip: 1000 → 600 is −400.
            {"hoher neuer Zaehler", "Datum;Wasser (m³)\n01.03.2025;1000\n01.04.2025;600\n01.05.2025;610\n",
             {std::nullopt, -400.0, 10.0}, -390},
            // At most half: a new meter, counted from zero: 500, then 10; the year 510.
            {"Tausch bei der Haelfte", "Datum;Wasser (m³)\n01.03.2025;1000\n01.04.2025;500\n01.05.2025;510\n",
             {std::nullopt, 500.0, 10.0}, 510},
        };
        for (const Fall& f : faelle) {
            SCOPED_TRACE(f.name);
            const auto a = ausCsv(f.csv, um(2025, 8, 1));
            ASSERT_EQ(a.ablesungen.size(), f.differenzen.size());
            for (std::size_t i = 0; i < a.ablesungen.size(); ++i) {
                EXPECT_EQ(a.differenz(a.ablesungen[i], 1), f.differenzen[i]) << i;
                EXPECT_EQ(a.zaehlerwechsel(a.ablesungen[i], 1), std::string_view(f.name) == "Tausch bei der Haelfte" && i == 1)
                    << i;
            }
            EXPECT_NEAR(a.verbrauchImZeitraum(1, um(2025, 1, 1), um(2026, 1, 1)).wert, f.jahr, 1e-9);
        }
        // March of the first case: 30,5 of the 31 days from 1 March noon to 1 April noon fall
        // into March, −40 × 30,5 / 31 ≈ −39,35 m³ (the clock change moves it by 0,001).
        const auto zuerst = ausCsv(faelle[0].csv, um(2025, 8, 1));
        EXPECT_NEAR(zuerst.monatsVerbrauch(1, 2025, 3).wert, -40 * 30.5 / 31, 0.01);
        EXPECT_NEAR(zuerst.monatsVerbrauch(1, 2025, 5).wert, 10, 0.01);
    });
}
