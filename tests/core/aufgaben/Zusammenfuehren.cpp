#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/aufgaben/Zusammenfuehren.h"

namespace {

// "a1" is the task with id "a" in version 1 (its title).
std::vector<Aufgabe> liste(std::initializer_list<std::string> kurz) {
    std::vector<Aufgabe> aus;
    for (const auto& k : kurz) aus.push_back(Aufgabe{.id = k.substr(0, 1), .titel = k.substr(1)});
    return aus;
}

std::vector<std::string> kurz(const std::vector<Aufgabe>& l) {
    std::vector<std::string> aus;
    for (const auto& a : l) aus.push_back(a.id + a.titel);
    return aus;
}

std::vector<Zeile> zeilen(std::initializer_list<std::string> inhalt) {
    std::vector<Zeile> aus;
    for (const auto& z : inhalt) aus.push_back(Zeile{z, "x"});
    return aus;
}

std::vector<std::string> ersteZellen(const std::vector<Zeile>& z) {
    std::vector<std::string> aus;
    for (const auto& zeile : z) aus.push_back(zeile.at(0));
    return aus;
}

}  // namespace

TEST(Zusammenfuehren, Aufgaben) {
    struct Fall {
        const char* name;
        std::vector<Aufgabe> basis, neu, platte;
        std::vector<std::string> erwartet;
    };
    const Fall faelle[] = {
        {"nur auf dem Telefon geändert", liste({"a1"}), liste({"a1"}), liste({"a2"}), {"a2"}},
        {"nur hier geändert", liste({"a1"}), liste({"a2"}), liste({"a1"}), {"a2"}},
        {"auf beiden Seiten geändert", liste({"a1"}), liste({"a2"}), liste({"a3"}), {"a2"}},
        {"hier gelöscht, dort geändert", liste({"a1", "b1"}), liste({"b1"}), liste({"a2", "b1"}), {"a2", "b1"}},
        {"hier gelöscht, dort unverändert", liste({"a1", "b1"}), liste({"b1"}), liste({"a1", "b1"}), {"b1"}},
        {"dort gelöscht, hier unverändert", liste({"a1", "b1"}), liste({"a1", "b1"}), liste({"b1"}), {"b1"}},
        {"dort gelöscht, hier geändert", liste({"a1", "b1"}), liste({"a2", "b1"}), liste({"b1"}), {"b1", "a2"}},
        {"auf beiden Seiten gelöscht", liste({"a1", "b1"}), liste({"b1"}), liste({"b1"}), {"b1"}},
        {"auf beiden Seiten hinzugefügt", liste({"x1"}), liste({"x1", "a2"}), liste({"a3", "x1"}), {"a2", "x1"}},
        {"neue hinter denen der Platte", liste({"x1"}), liste({"c1", "x1", "b1"}), liste({"x1", "d1"}),
         {"x1", "d1", "c1", "b1"}},
        {"Reihenfolge der Platte", liste({"a1", "b1"}), liste({"b1", "a1"}), liste({"a1", "b1"}), {"a1", "b1"}},
        {"doppelte Id auf der Platte", liste({}), liste({}), liste({"a1", "a2"}), {"a1"}},
        {"doppelte Id hier", liste({}), liste({"a1", "a2"}), liste({}), {"a1"}},
        {"doppelte Id in der Basis zählt die erste", liste({"a1", "a2"}), liste({"a2"}), liste({"a1"}), {"a2"}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(kurz(Zusammenfuehren::aufgaben(f.basis, f.neu, f.platte)), f.erwartet) << f.name;
}

TEST(Zusammenfuehren, AufgabenVergleichtJedesFeld) {
    Aufgabe basis{.id = "a", .titel = "t", .kategorien = {"Haus"}};
    Aufgabe telefon = basis;
    telefon.vorgaenger = "b";
    Aufgabe hier = basis;
    hier.kategorien = {"Garten"};
    // A change in any field decides, here the predecessor on the phone and the category here.
    EXPECT_EQ(Zusammenfuehren::aufgaben({basis}, {basis}, {telefon}), std::vector<Aufgabe>{telefon});
    EXPECT_EQ(Zusammenfuehren::aufgaben({basis}, {hier}, {telefon}), std::vector<Aufgabe>{hier});
    // Canonically equal texts are no change, so the phone's version stands.
    Aufgabe umlaut = basis;
    umlaut.titel = "M\u00fcll";
    Aufgabe umlautNfd = basis;
    umlautNfd.titel = "Mu\u0308ll";
    EXPECT_EQ(Zusammenfuehren::aufgaben({umlaut}, {umlautNfd}, {telefon}), std::vector<Aufgabe>{telefon});

    const auto doppelt = liste({"a1", "b1", "a2"});
    const auto karte = Zusammenfuehren::nachId(doppelt);
    EXPECT_EQ(karte.size(), 2u);
    EXPECT_EQ(karte.at("a")->titel, "1");
}

TEST(Zusammenfuehren, Zeilen) {
    struct Fall {
        const char* name;
        std::vector<Zeile> basis, neu, platte;
        std::vector<std::string> erwartet;
    };
    const Fall faelle[] = {
        {"hier hinzugefügt", zeilen({"A", "B"}), zeilen({"A", "B", "D"}), zeilen({"A", "B", "C"}), {"A", "B", "C", "D"}},
        {"hier entfernt", zeilen({"A", "B"}), zeilen({"A"}), zeilen({"A", "B", "C"}), {"A", "C"}},
        {"auf beiden Seiten geändert", zeilen({"A", "B"}), zeilen({"A", "B2"}), zeilen({"A", "B3", "C"}),
         {"A", "B3", "C", "B2"}},
        {"eine von zwei gleichen entfernt", zeilen({"A", "A"}), zeilen({"A"}), zeilen({"A", "A", "C"}), {"A", "C"}},
        {"auf beiden Seiten hinzugefügt", zeilen({"A"}), zeilen({"A", "X"}), zeilen({"A", "X"}), {"A", "X"}},
        {"zweimal hier, einmal dort hinzugefügt", zeilen({}), zeilen({"X", "X"}), zeilen({"X"}), {"X", "X"}},
        {"dort entfernt", zeilen({"A", "B"}), zeilen({"A", "B"}), zeilen({"A"}), {"A"}},
        {"auf beiden Seiten entfernt", zeilen({"A", "B"}), zeilen({"A"}), zeilen({"A"}), {"A"}},
        {"hier entfernt, dort verdoppelt", zeilen({"A", "B"}), zeilen({"A"}), zeilen({"A", "B", "B"}), {"A", "B"}},
        {"kanonisch gleich", zeilen({"Mu\u0308ll"}), zeilen({}), zeilen({"M\u00fcll", "C"}), {"C"}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(ersteZellen(Zusammenfuehren::zeilen(f.basis, f.neu, f.platte)), f.erwartet) << f.name;

    // Rows are whole: a change in a later cell is a different row.
    const std::vector<Zeile> basis{{"A", "1"}}, neu{{"A", "2"}}, platte{{"A", "1"}, {"A", "3"}};
    EXPECT_EQ(Zusammenfuehren::zeilen(basis, neu, platte), (std::vector<Zeile>{{"A", "3"}, {"A", "2"}}));
    EXPECT_EQ(Zusammenfuehren::zaehlen(zeilen({"A", "B", "A"})).at(Zeile{"A", "x"}), 2);
}

TEST(Zusammenfuehren, Tabelle) {
    const Tabelle basis{.kopf = {"Datum", "Betrag"}, .zeilen = {{"1", "A"}, {"2", "B"}}};
    Tabelle neu = basis;
    neu.zeilen.push_back({"3", "D"});
    Tabelle platte{.kopf = {"Datum", "Betrag"}, .zeilen = {{"1", "A"}, {"2", "B"}, {"4", "C"}}, .trenner = ',',
                   .bom = false, .zeilenende = "\n", .kopfZeile = 2};

    Tabelle erwartet = platte;
    erwartet.zeilen.push_back({"3", "D"});
    EXPECT_EQ(Zusammenfuehren::tabelle(basis, neu, platte), erwartet);

    // A header that changed on any side: the new table goes over the file as it is.
    Tabelle breiter = platte;
    breiter.kopf.push_back("Notiz");
    EXPECT_EQ(Zusammenfuehren::tabelle(basis, neu, breiter), neu);
    Tabelle neuerKopf = neu;
    neuerKopf.kopf[1] = "Summe";
    EXPECT_EQ(Zusammenfuehren::tabelle(basis, neuerKopf, platte), neuerKopf);
}
