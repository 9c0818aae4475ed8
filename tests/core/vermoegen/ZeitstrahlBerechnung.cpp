#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/vermoegen/Zeitstrahl.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

const Tag heute{2027, 5, 15};

struct Eingaben {
    std::vector<ZeitstrahlEintrag> eintraege;
    std::vector<ZeitstrahlKredit> kredite;
    std::vector<ZeitstrahlVertrag> vertraege;
    std::vector<UrlaubEintrag> urlaube;
    std::optional<ZeitstrahlDepotStand> depot;
    ZeitstrahlEinstellungen einstellungen = [] {
        ZeitstrahlEinstellungen e;
        e.startJahr = 2025;
        e.horizont = 2036;
        return e;
    }();
};

std::map<std::int64_t, ZeitstrahlJahr> rechnen(const Eingaben& e, const Dezimal& tagesgeld = Dezimal(10000)) {
    std::map<std::int64_t, ZeitstrahlJahr> jahre;
    for (auto& j : Zeitstrahl::berechnen(heute, tagesgeld, e.eintraege, e.einstellungen, e.kredite, e.vertraege,
                                         e.urlaube, e.depot))
        jahre.emplace(j.jahr, std::move(j));
    return jahre;
}

ZeitstrahlEintrag einmalig(ZeitstrahlSpalte spalte, const char* titel, const char* betrag, Tag datum) {
    return ZeitstrahlEintrag(titel, spalte, titel, d(betrag), datum, false, false);
}

ZeitstrahlEintrag monatlich(ZeitstrahlSpalte spalte, const char* titel, const char* betrag, Tag datum) {
    return ZeitstrahlEintrag(titel, spalte, titel, d(betrag), datum, false, true);
}

ZeitstrahlVertrag rente(const char* name, Tag beginn, const char* betrag, Steuerart steuer = Steuerart::frei) {
    return {name, beginn, std::nullopt, d(betrag), Auszahlungsart::rente, steuer};
}

ZeitstrahlVertrag kapital(const char* name, Tag beginn, const char* betrag, Steuerart steuer = Steuerart::frei) {
    return {name, beginn, d(betrag), std::nullopt, Auszahlungsart::einmalig, steuer};
}

ZeitstrahlDepotStand depotStand(const char* own, const char* move, const char* gesperrt, const char* kurs, bool live,
                                std::optional<Tag> stand) {
    return {d(own), d(move), d(gesperrt), d(kurs), live, stand};
}

std::vector<std::string> titel(const std::vector<ZeitstrahlDetail>& details, std::string_view spalte) {
    std::vector<std::string> t;
    for (const auto& z : details)
        if (z.spalte == spalte) t.push_back(z.titel);
    return t;
}

using Jahre = std::map<std::int64_t, ZeitstrahlJahr>;

struct Fall {
    const char* name;
    std::function<void(Eingaben&)> eingaben;
    std::function<void(const Jahre&)> pruefen;
};

}  // namespace

TEST(ZeitstrahlBerechnung, Faelle) {
    const ZeitstrahlKredit haus{"Haus", Tag{2031, 6, 30}, d("50000"), {{2030, d("52000")}, {2031, d("50000")}}};
    const std::vector<Fall> faelle{
        {"Tagesgeld monatlich ab Januar",
         [](Eingaben& e) { e.eintraege = {monatlich(ZeitstrahlSpalte::tagesgeld, "Sparen", "100", {2027, 1, 15})}; },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2027).tagesgeldPlus, d("700"));
             EXPECT_EQ(j.at(2027).tagesgeldEnde, d("10700"));
             EXPECT_EQ(j.at(2028).tagesgeldPlus, d("1200"));
             EXPECT_EQ(j.at(2028).tagesgeldEnde, d("11900"));
             EXPECT_FALSE(j.at(2026).tagesgeldEnde);
             EXPECT_TRUE(j.at(2026).vergangen);
             EXPECT_FALSE(j.at(2027).vergangen);
             // Every occurrence is a line, also those up to today.
             EXPECT_EQ(titel(j.at(2027).details, "Tagesgeld").size(), 12u);
         }},
        {"Juni abgehakt",
         [](Eingaben& e) {
             auto m = monatlich(ZeitstrahlSpalte::tagesgeld, "Sparen", "100", {2027, 1, 15});
             m.erledigt[202706] = d("55");
             e.eintraege = {m};
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2027).tagesgeldPlus, d("600"));
             EXPECT_EQ(j.at(2028).tagesgeldEnde, d("11800"));
             int mitErledigt = 0;
             for (const auto& z : j.at(2027).details)
                 if (z.erledigt) {
                     ++mitErledigt;
                     EXPECT_EQ(z.datum, (Tag{2027, 6, 15}));
                     EXPECT_EQ(*z.erledigt, d("55"));
                     EXPECT_EQ(z.betrag, d("100"));
                     EXPECT_EQ(z.eintragID, "Sparen");
                 }
             EXPECT_EQ(mitErledigt, 1);
         }},
        {"Immobilien vor heute",
         [](Eingaben& e) {
             e.eintraege = {einmalig(ZeitstrahlSpalte::immobilie, "Wohnung", "-300000", {2027, 2, 1}),
                            einmalig(ZeitstrahlSpalte::immobilie, "Garage", "-20000", {2029, 2, 1})};
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2027).immobilienKauf, d("-300000"));
             EXPECT_EQ(j.at(2029).immobilienKauf, d("-20000"));
             EXPECT_EQ(j.at(2027).tagesgeldEnde, d("10000"));
         }},
        {"Kreditende mit Lebensversicherung und Depot",
         [&](Eingaben& e) {
             e.kredite = {haus};
             e.vertraege = {kapital("Lebensversicherung", {2030, 3, 1}, "30000", Steuerart::steuerpflichtig)};
             e.depot = depotStand("100", "0", "0", "100", false, Tag{2026, 12, 31});
         },
         [](const Jahre& j) {
             const auto& enden = j.at(2031).kreditEnden;
             ASSERT_EQ(enden.size(), 1u);
             EXPECT_EQ(enden[0].ausLV, d("30000"));
             EXPECT_EQ(enden[0].ausDepot, d("10000"));
             EXPECT_EQ(enden[0].rest, d("50000"));
             EXPECT_EQ(enden[0].offen(), d("10000"));
             EXPECT_EQ(j.at(2031).meilensteine, std::vector<std::string>{"Kreditende Haus"});
             EXPECT_EQ(titel(j.at(2031).details, "Immobilien"),
                       std::vector<std::string>{"Kreditende Haus: Restschuld 50.000,00 €, Lücke 10.000,00 € "
                                                "(Lebensversicherung 30.000,00 €, Depot 10.000,00 €)"});
             EXPECT_EQ(j.at(2031).details[0].betrag, d("-50000"));
             EXPECT_EQ(j.at(2030).depotOwn, d("10000"));
             EXPECT_EQ(j.at(2030).einmaligEnde, d("40000"));
             EXPECT_EQ(j.at(2030).lvAuszahlung, d("30000"));
             EXPECT_EQ(j.at(2031).depotOwn, d("0"));
             EXPECT_EQ(j.at(2031).einmaligEnde, d("0"));
             EXPECT_EQ(j.at(2030).kreditRest, d("52000"));
             EXPECT_EQ(j.at(2031).kreditRest, d("0"));
             EXPECT_EQ(j.at(2029).einmaligSteuerBis, d("0"));
             EXPECT_EQ(j.at(2030).einmaligSteuerBis, d("7500"));
             EXPECT_EQ(j.at(2035).einmaligSteuerBis, d("7500"));
         }},
        {"Auszahlung 2035 deckt 2031 nicht",
         [&](Eingaben& e) {
             e.kredite = {haus};
             e.vertraege = {kapital("LV spät", {2035, 1, 1}, "30000")};
         },
         [](const Jahre& j) {
             const auto& enden = j.at(2031).kreditEnden;
             ASSERT_EQ(enden.size(), 1u);
             EXPECT_EQ(enden[0].ausLV, d("0"));
             EXPECT_EQ(enden[0].ausDepot, d("0"));
             EXPECT_EQ(enden[0].offen(), d("50000"));
             EXPECT_EQ(j.at(2035).einmaligEnde, d("30000"));
         }},
        {"gedeckt",
         [&](Eingaben& e) {
             e.kredite = {haus};
             e.vertraege = {kapital("LV", {2029, 1, 1}, "80000")};
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2031).details[0].titel,
                       "Kreditende Haus: Restschuld 50.000,00 €, gedeckt (Lebensversicherung 50.000,00 €, Depot "
                       "0,00 €)");
             // What the loan did not take stays free capital.
             EXPECT_EQ(j.at(2031).einmaligEnde, d("30000"));
         }},
        {"zwei Kredite in einem Jahr",
         [](Eingaben& e) {
             e.kredite = {{"B", {2032, 11, 1}, d("1000"), {}}, {"A", {2032, 3, 1}, d("2000"), {}}};
         },
         [](const Jahre& j) {
             const auto& enden = j.at(2032).kreditEnden;
             ASSERT_EQ(enden.size(), 2u);
             EXPECT_EQ(enden[0].name, "A");
             EXPECT_EQ(enden[1].name, "B");
             EXPECT_EQ(j.at(2032).meilensteine, (std::vector<std::string>{"Kreditende A", "Kreditende B"}));
         }},
        {"Renten ab 15. und 1. März",
         [](Eingaben& e) {
             e.vertraege = {rente("R15", {2030, 3, 15}, "100"), rente("R1", {2030, 3, 1}, "1000")};
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2030).renten, d("10900"));  // 9 × 100 + 10 × 1000
             EXPECT_EQ(j.at(2031).renten, d("13200"));
             EXPECT_EQ(j.at(2029).renten, d("0"));
             EXPECT_EQ(j.at(2030).meilensteine, (std::vector<std::string>{"Rentenbeginn R15", "Rentenbeginn R1"}));
             // Sorted by day: the pension from the first comes first.
             EXPECT_EQ(titel(j.at(2030).details, "Renten"),
                       (std::vector<std::string>{"Rentenbeginn R1: 1.000,00 € im Monat",
                                                 "Rentenbeginn R15: 100,00 € im Monat"}));
             EXPECT_EQ(j.at(2030).rentenSteuer, d("0"));
         }},
        {"steuerpflichtige Rente",
         [](Eingaben& e) { e.vertraege = {rente("Betriebsrente", {2030, 1, 1}, "1000", Steuerart::steuerpflichtig)}; },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2031).renten, d("12000"));
             EXPECT_EQ(j.at(2031).rentenSteuer, d("3000"));
             EXPECT_EQ(j.at(2031).rentenNachSteuer(), d("9000"));
         }},
        {"einmaliger Own-Eintrag ohne Depotstand",
         [](Eingaben& e) {
             e.eintraege = {einmalig(ZeitstrahlSpalte::own, "Own Bestand", "500", {2027, 1, 1}),
                            monatlich(ZeitstrahlSpalte::move, "Move", "10", {2027, 1, 5})};
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2027).depotOwn, d("500"));
             EXPECT_EQ(j.at(2027).depotMove, d("70"));  // only from tomorrow on
             EXPECT_EQ(j.at(2028).depotMove, d("190"));
             EXPECT_EQ(j.at(2027).depotGrow, d("0"));
             EXPECT_FALSE(j.at(2026).depotOwn);
             EXPECT_FALSE(j.at(2026).einmaligEnde);
             EXPECT_TRUE(titel(j.at(2027).details, "Own") == std::vector<std::string>{"Own Bestand"});
         }},
        {"einmaliger Own-Eintrag mit Depotstand",
         [](Eingaben& e) {
             e.eintraege = {einmalig(ZeitstrahlSpalte::own, "Own Bestand", "500", {2027, 1, 1}),
                            einmalig(ZeitstrahlSpalte::grow, "ETF", "300", {2027, 1, 1}),
                            einmalig(ZeitstrahlSpalte::own, "Kauf", "40", {2027, 8, 1})};
             e.depot = depotStand("1.5", "2", "3", "231.4", true, Tag{2026, 12, 31});
         },
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2027).depotOwn, d("387.1"));  // 347,10 € in shares and the later purchase
             EXPECT_EQ(j.at(2027).depotMove, d("462.8"));
             EXPECT_EQ(j.at(2027).depotGrow, d("300"));
             EXPECT_EQ(j.at(2027).einmaligEnde, d("1149.9"));
         }},
        {"Depotzeilen nur in diesem Jahr",
         [](Eingaben& e) { e.depot = depotStand("1.5", "2", "3", "231.4", true, Tag{2026, 12, 31}); },
         [](const Jahre& j) {
             const auto& z = j.at(2027).details;
             ASSERT_EQ(z.size(), 2u);
             EXPECT_EQ(z[0].titel, "SAP-Depot (Stand 31.12.26): Own 1,5 Stück, Move 2 Stück zu 231,4 € (aktuell)");
             EXPECT_EQ(z[0].betrag, d("809.9"));  // 347,10 € + 462,80 €
             EXPECT_EQ(z[0].spalte, "Own");
             EXPECT_EQ(z[0].datum, heute);
             EXPECT_EQ(z[1].titel, "Gesperrte RSU: 3 Stück ≈ 694,20 €, zählen erst, wenn sie frei sind");
             EXPECT_FALSE(z[1].betrag);
             EXPECT_EQ(z[1].spalte, "Move");
             for (const auto& [jahr, werte] : j) {
                 if (jahr != 2027) {
                     EXPECT_TRUE(werte.details.empty()) << jahr;
                 }
             }
         }},
        {"Depot ohne Stand aus dem Portfolio-Export",
         [](Eingaben& e) { e.depot = depotStand("10", "0", "0", "100.123456", false, std::nullopt); },
         [](const Jahre& j) {
             ASSERT_EQ(j.at(2027).details.size(), 1u);
             EXPECT_EQ(j.at(2027).details[0].titel,
                       "SAP-Depot (Stand –): Own 10 Stück, Move 0 Stück zu 100,12346 € (Portfolio-Export)");
         }},
        {"Urlaub über Neujahr",
         [](Eingaben& e) {
             e.urlaube = {UrlaubEintrag({2029, 12, 28}, {2030, 1, 3}, 5, std::nullopt, "Skifahren"),
                          UrlaubEintrag({2030, 7, 1}, {2030, 7, 3}, 3, std::nullopt, "")};
         },
         [](const Jahre& j) {
             ASSERT_EQ(j.at(2029).details.size(), 1u);
             EXPECT_EQ(j.at(2029).details[0].datum, (Tag{2029, 12, 28}));
             EXPECT_EQ(j.at(2029).details[0].titel, "Urlaub Skifahren (5 Tage)");
             ASSERT_EQ(j.at(2030).details.size(), 2u);
             EXPECT_EQ(j.at(2030).details[0].datum, (Tag{2030, 1, 1}));
             EXPECT_EQ(j.at(2030).details[1].titel, "Urlaub (3 Tage)");
             EXPECT_EQ(j.at(2030).details[1].spalte, "Urlaub");
         }},
        {"Inflationsfaktor",
         [](Eingaben&) {},
         [](const Jahre& j) {
             EXPECT_EQ(j.at(2026).inflationsfaktor, d("1"));
             EXPECT_EQ(j.at(2027).inflationsfaktor, d("1"));
             EXPECT_EQ(j.at(2028).inflationsfaktor, *Dezimal::ausDouble(1.0 / 1.02));
             EXPECT_EQ(j.at(2029).inflationsfaktor, *Dezimal::ausDouble(1.0 / std::pow(1.02, 2.0)));
         }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Eingaben e;
        f.eingaben(e);
        const auto jahre = rechnen(e);
        ASSERT_EQ(jahre.size(), 12u);
        f.pruefen(jahre);
    }
}

TEST(ZeitstrahlBerechnung, LeereEingabenUndJahre) {
    Eingaben e;
    const auto jahre = Zeitstrahl::berechnen(heute, d("2500"), {}, e.einstellungen, {}, {}, {}, std::nullopt);
    ASSERT_EQ(jahre.size(), 12u);
    EXPECT_EQ(jahre.front().jahr, 2025);
    EXPECT_EQ(jahre.back().jahr, 2036);
    for (const auto& j : jahre) {
        EXPECT_EQ(j.tagesgeldEnde.has_value(), j.jahr >= 2027);
        if (j.jahr >= 2027) {
            EXPECT_EQ(*j.tagesgeldEnde, d("2500"));
            EXPECT_EQ(j.depotOwn, Dezimal());
        }
        EXPECT_TRUE(j.details.empty() && j.meilensteine.empty() && j.kreditEnden.empty());
    }

    struct Rahmen {
        std::int64_t start, horizont, anzahl;
    };
    for (const Rahmen r : {Rahmen{2030, 2020, 1}, Rahmen{2025, 20520, 100}, Rahmen{0, 9999, 100},
                           Rahmen{std::numeric_limits<std::int64_t>::max() - 5, std::numeric_limits<std::int64_t>::max(), 6}}) {
        e.einstellungen.startJahr = r.start;
        e.einstellungen.horizont = r.horizont;
        const auto liste = Zeitstrahl::berechnen(heute, d("1"), {}, e.einstellungen, {}, {}, {}, std::nullopt);
        ASSERT_EQ(static_cast<std::int64_t>(liste.size()), r.anzahl) << r.start << " " << r.horizont;
        EXPECT_EQ(liste.front().jahr, r.start);
    }
}

TEST(ZeitstrahlBerechnung, DetailIDsEindeutig) {
    Eingaben e;
    e.eintraege = {monatlich(ZeitstrahlSpalte::tagesgeld, "Sparen", "100", {2025, 1, 1})};
    e.urlaube = {UrlaubEintrag({2029, 12, 28}, {2030, 1, 3}, 5, std::nullopt, "Ski")};
    std::set<std::string> ids;
    std::size_t zeilen = 0;
    for (const auto& j : Zeitstrahl::berechnen(heute, d("0"), e.eintraege, e.einstellungen, {}, {}, e.urlaube,
                                               std::nullopt))
        for (const auto& z : j.details) {
            ++zeilen;
            EXPECT_EQ(z.id.size(), 36u);
            ids.insert(z.id);
        }
    EXPECT_EQ(zeilen, 12u * 12 + 2);
    EXPECT_EQ(ids.size(), zeilen);
}

TEST(ZeitstrahlBerechnung, FeindlicheEingaben) {
    Eingaben e;
    e.einstellungen.startJahr = 0;
    e.einstellungen.horizont = 9999;
    e.einstellungen.inflation = -1.0;
    e.einstellungen.steuersatz = std::numeric_limits<double>::quiet_NaN();
    e.eintraege = {monatlich(ZeitstrahlSpalte::own, "M", "1", {0, 1, 31}),
                   einmalig(ZeitstrahlSpalte::tagesgeld, "Riesig", "12345678901234567890123456789012345678", {45, 1, 1})};
    auto ausnahme = monatlich(ZeitstrahlSpalte::tagesgeld, "Ausnahme riesig", "1", {45, 1, 1});
    ausnahme.ausnahmen[4503] = d("99999999999999999999999999999999999999");
    e.eintraege.push_back(ausnahme);
    e.kredite = {{"Alt", {-5, 1, 1}, d("1000"), {{-5, d("1000")}}},
                 {"Riesig", {50, 1, 1}, d("99999999999999999999999999999999999999"), {}},
                 {"Normal", {50, 1, 1}, d("100"), {}}};
    e.vertraege = {rente("Null", {0, 0, 0}, "100", Steuerart::steuerpflichtig),
                   kapital("Riesig", {10, 1, 1}, "99999999999999999999999999999999999999")};
    e.depot = depotStand("99999999999999999999999999999999999999", "1", "1", "1", true, std::nullopt);

    const auto jahre = Zeitstrahl::berechnen(Tag{40, 6, 1}, d("100"), e.eintraege, e.einstellungen, e.kredite,
                                             e.vertraege, e.urlaube, e.depot);
    ASSERT_EQ(jahre.size(), 100u);
    EXPECT_TRUE(jahre[0].kreditEnden.empty());
    const auto& j50 = jahre[50];
    // Inflation -1 counts as 0, an unreadable tax rate as 0.
    EXPECT_EQ(j50.inflationsfaktor, d("1"));
    EXPECT_EQ(j50.rentenSteuer, d("0"));
    EXPECT_EQ(j50.renten, d("1200"));
    // The oversized loan, contract, depot state and entries are left out; the monthly Own
    // entry counts from tomorrow on (30 June of year 40 to December of year 50) and pays the loan.
    ASSERT_EQ(j50.kreditEnden.size(), 1u);
    EXPECT_EQ(j50.kreditEnden[0].name, "Normal");
    EXPECT_EQ(j50.kreditEnden[0].ausDepot, d("100"));
    EXPECT_EQ(j50.depotOwn, d("27"));
    EXPECT_EQ(j50.einmaligEnde, d("27"));
    EXPECT_EQ(jahre[45].tagesgeldEnde, d("100"));
    EXPECT_TRUE(titel(jahre[45].details, "Tagesgeld").empty());

    e.einstellungen.inflation = std::numeric_limits<double>::quiet_NaN();
    e.einstellungen.startJahr = 2025;
    e.einstellungen.horizont = 2026;
    e.eintraege.clear();
    for (int i = 0; i < 10000; ++i) e.eintraege.push_back(monatlich(ZeitstrahlSpalte::own, "M", "1", {2025, 1, 31}));
    const auto start = std::chrono::steady_clock::now();
    const auto viele = Zeitstrahl::berechnen(heute, d("0"), e.eintraege, e.einstellungen, {}, {}, {}, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ASSERT_EQ(viele.size(), 2u);
    EXPECT_EQ(viele[0].details.size(), 120000u);
    EXPECT_EQ(viele[1].inflationsfaktor, d("1"));
}
