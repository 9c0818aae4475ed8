/*
 * Checks which colour number a task gets. automatisch derives a number from a name, and farbe uses
 * it as the last resort, after the task's own colour and the one set for its category.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Aufgabenfarbe.h"
#include "core/aufgaben/Kategoriefarben.h"

TEST(Aufgabenfarbe, Automatisch) {
    struct Fall {
        const char* name;
        std::int64_t farbe;
    } faelle[] = {
        {"", 3}, {"abc", 2}, {"Auto", 5}, {"auto", 5}, {"AUTO", 5}, {"Finanzen", 1}, {"Familie", 3},
    };
    // The numbers are fixed here because a different calculation would recolour categories that
    // have no colour of their own.
    for (const auto& f : faelle) EXPECT_EQ(Aufgabenfarbe::automatisch(f.name), f.farbe) << f.name;
    // Upper and lower case must give the same number beyond ASCII letters too.
    EXPECT_EQ(Aufgabenfarbe::automatisch("\u00dcBUNG"), Aufgabenfarbe::automatisch("\u00fcbung"));
}

TEST(Aufgabenfarbe, FarbeEinerAufgabe) {
    Kategoriefarben farben;
    farben.farbeSetzen({"Arbeit"}, 9);
    auto aufgabe = [](std::optional<std::int64_t> eigene, std::vector<std::string> kategorien) {
        return Aufgabe{.id = "a", .kategorien = std::move(kategorien), .farbe = eigene};
    };
    // The task's own colour wins even with the switch off. Otherwise the first category level
    // decides: "Arbeit" has 9 set, "Familie" falls back to its automatic 3. A blank first level
    // gives none, and "Kunden" below it is not tried.
    struct Fall {
        const char* name;
        Aufgabe aufgabe;
        bool nachKategorie;
        std::optional<std::int64_t> erwartet;
    } faelle[] = {
        {"eigene Farbe", aufgabe(4, {"Arbeit"}), true, 4},
        {"eigene Farbe, Schalter aus", aufgabe(4, {}), false, 4},
        {"ohne Kategorie", aufgabe({}, {}), true, {}},
        {"Schalter aus", aufgabe({}, {"Arbeit"}), false, {}},
        {"leere erste Ebene", aufgabe({}, {" \t", "Kunden"}), true, {}},
        {"geerbt", aufgabe({}, {"Arbeit", "Kunden"}), true, 9},
        {"abgeleitet", aufgabe({}, {"Familie", "Urlaub"}), true, 3},
    };
    for (const auto& f : faelle) EXPECT_EQ(Aufgabenfarbe::farbe(f.aufgabe, f.nachKategorie, farben), f.erwartet) << f.name;
}
