/*
 * Checks what a sidebar shows and in which order. Default lists supply the keys, Reihenfolge
 * applies the stored order to them, sichtbar also takes out the hidden keys, and ausblenden
 * maintains the comma-separated text of hidden keys. Titles and symbols are looked up by key, with
 * a fallback for unknown ones. Category paths have an ordering of their own, pfadVor, which is
 * tested as a relation first and then through pfadeSortieren.
 */
#include <gtest/gtest.h>

#include "core/programm/Reihenfolge.h"
#include "core/programm/Seitenleiste.h"

using Liste = std::vector<std::string>;
using Pfad = std::vector<std::string>;
using namespace Seitenleiste;

TEST(Seitenleiste, StandardListen) {
    // This default is in alphabetical order of the keys, while the tilomaStandard list below has
    // an order of its own.
    EXPECT_EQ(applikationenStandard(), (Liste{"aufgaben", "ausgaben", "budget", "einnahmen", "einstellungenBereich",
                                              "gewohnheiten", "journal", "karten", "konten", "nebenkosten",
                                              "passwoerter", "urlaub", "vermoegen"}));
    EXPECT_EQ(tilomaStandard(),
              (Liste{"ausgaben", "nebenkosten", "gewohnheiten", "journal", "aufgaben", "karten", "passwoerter", "konten"}));
    EXPECT_EQ(gruppenStandard(), (Liste{"tiloma", "listen", "auswertungen", "einstellungen"}));
    // An unknown key is shown as its own title with the symbol circle. "Konten" with a capital is
    // such a key: its title looks right, but the symbol shows that the lookup failed.
    struct Fall {
        const char* schluessel;
        const char* titel;
        const char* symbol;
    } faelle[] = {
        {"konten", "Konten", "creditcard"},       {"einstellungenBereich", "Einstellungen", "gearshape"},
        {"vermoegen", "Vermögen", "scalemass"},   {"passwoerter", "Passwörter", "key.horizontal"},
        {"budgetPosten", "Budget: Eigene Posten", "square.and.pencil"},
        {"Konten", "Konten", "circle"},           {"xyz", "xyz", "circle"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(applikationTitel(f.schluessel), f.titel) << f.schluessel;
        EXPECT_EQ(applikationSymbol(f.schluessel), f.symbol) << f.schluessel;
    }
    // Without the accounts case.
    EXPECT_EQ(funktionTitel("konten"), "konten");
    EXPECT_EQ(funktionSymbol("konten"), "circle");
    // Covers the six band keys plus wiederkehrend and kategorien. The last two pairs are unknown
    // keys that come back unchanged, so "Heute" passes through the fallback and not through a
    // match with heute.
    for (const auto& [k, t] : std::vector<std::pair<const char*, const char*>>{
             {"heute", "Heute"}, {"woche", "Diese Woche"}, {"tage30", "Nächste 30 Tage"}, {"wichtig", "Wichtig"},
             {"wiederkehrend", "Wiederkehrend"}, {"kategorien", "Kategorien"}, {"projekte", "Projekte"},
             {"andere", "Ohne Kategorie"}, {"Heute", "Heute"}, {"morgen", "morgen"}})
        EXPECT_EQ(aufgabenEintragTitel(k), t) << k;
}

TEST(Seitenleiste, SichtbareEintraege) {
    const Liste& aufgaben = aufgabenEintraegeStandard();
    // The stored order is applied as in Reihenfolge::ordnen, then the hidden keys drop out.
    // projekte and andere are not in the default list, so storing them has no effect. An unknown
    // hidden key such as x does no harm, and hiding every default key leaves an empty list.
    struct Fall {
        const char* gespeichert;
        const char* versteckt;
        Liste erwartet;
    } faelle[] = {
        {"", "", {"heute", "woche", "tage30", "wichtig", "wiederkehrend", "kategorien"}},
        {"wichtig,heute,wichtig,morgen", "", {"wichtig", "heute", "woche", "tage30", "wiederkehrend", "kategorien"}},
        {",,,", "", aufgaben},
        {" heute,woche", "", {"woche", "heute", "tage30", "wichtig", "wiederkehrend", "kategorien"}},
        {"kategorien", "wiederkehrend", {"kategorien", "heute", "woche", "tage30", "wichtig"}},
        {"projekte,andere", "", aufgaben},
        {"", "heute,woche,tage30,wichtig,wiederkehrend,kategorien,x", {}},
    };
    for (const auto& f : faelle) EXPECT_EQ(sichtbar(f.gespeichert, aufgaben, f.versteckt), f.erwartet) << f.gespeichert;

    EXPECT_EQ(sichtbar("konten,aufgaben", applikationenStandard(), ""),
              (Liste{"konten", "aufgaben", "ausgaben", "budget", "einnahmen", "einstellungenBereich", "gewohnheiten",
                     "journal", "karten", "nebenkosten", "passwoerter", "urlaub", "vermoegen"}));
    // Hiding konten must not disturb the stored order of the others.
    EXPECT_EQ(sichtbar("vermoegen,budget", applikationenStandard(), "konten").front(), "vermoegen");
}

TEST(Seitenleiste, Ausblenden) {
    // Empty parts vanish and repeats collapse, but blanks belong to the key: " a" and "a" are
    // different entries.
    EXPECT_EQ(kommaMenge(",b,a,,b,"), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(kommaMenge(" a"), (std::set<std::string>{" a"}));
    // Keys of no list stay; the text is in code-point order.
    const std::string mit = ausblenden("zzz", "heute", true);
    EXPECT_EQ(mit, "heute,zzz");
    // The last argument chooses between adding the key (true) and removing it (false). zzz
    // survives both calls although no list knows it.
    EXPECT_EQ(ausblenden(mit, "heute", false), "zzz");
    EXPECT_EQ(ausblenden("", "b", true), "b");
    // Shows the sorting of the text: capital B comes before the small letters, and ä comes after c
    // because its code point lies beyond ASCII.
    EXPECT_EQ(ausblenden("b,B,ä,a", "c", true), "B,a,b,c,ä");
    // Hiding a key twice leaves a single entry.
    EXPECT_EQ(ausblenden("a", "a", true), "a");
}

TEST(Seitenleiste, Gruppenreihenfolge) {
    const Liste& g = gruppenStandard();
    EXPECT_EQ(Reihenfolge::ordnen("einstellungen,foo,listen,listen", g),
              (Liste{"einstellungen", "listen", "tiloma", "auswertungen"}));
    // A dropped group takes the index of its target. tiloma goes from 0 to 1 and so ends up behind
    // listen; einstellungen below goes from 3 to 1 and ends up before it.
    EXPECT_EQ(Reihenfolge::text(Reihenfolge::verschiebenAuf("tiloma", "listen", g)), "listen,tiloma,auswertungen,einstellungen");
    EXPECT_EQ(Reihenfolge::text(Reihenfolge::verschiebenAuf("einstellungen", "listen", g)),
              "tiloma,einstellungen,listen,auswertungen");
    EXPECT_EQ(Reihenfolge::text(Reihenfolge::verschiebenAuf("listen", "listen", g)), "tiloma,listen,auswertungen,einstellungen");
    EXPECT_EQ(Reihenfolge::text(Reihenfolge::verschieben("listen", 1, g)), "tiloma,auswertungen,listen,einstellungen");
    EXPECT_EQ(Reihenfolge::text(Reihenfolge::verschieben("listen", -1, g)), "listen,tiloma,auswertungen,einstellungen");
}

// Sorting with an inconsistent comparison is undefined behaviour in C++, so the rules are checked
// over all triples of twelve paths: no path precedes itself, no pair precedes each other, and the
// order is transitive. The samples hold near ties on purpose: spellings that differ just in case,
// or in which letter carries the combining mark.
TEST(Seitenleiste, PfadOrdnungIstStriktUndSchwach) {
    const std::vector<Pfad> pfade = {{"Haus"},         {"haus"},          {"Teil 9"},   {"Teil 10"},
                                     {"Ärzte"},        {"Apotheke"},      {"Haus", "b"}, {"haus", "a"},
                                     {"Teil 9", "x"},  {"Ärzte", "Zahn"}, {"Hau\u0308s"}, {"Ha\u0308us"}};
    for (const Pfad& a : pfade) {
        EXPECT_FALSE(pfadVor(a, a));
        for (const Pfad& b : pfade) {
            if (pfadVor(a, b)) {
                EXPECT_FALSE(pfadVor(b, a));
            }
            // Incomparable means equal here: every distinct path is ordered.
            if (a != b) {
                EXPECT_TRUE(pfadVor(a, b) || pfadVor(b, a)) << a[0] << " / " << b[0];
            }
            for (const Pfad& c : pfade) {
                if (pfadVor(a, b) && pfadVor(b, c)) {
                    EXPECT_TRUE(pfadVor(a, c));
                }
            }
        }
    }
    // Digits compare as a number: 9 comes before 10, although the character 1 sorts before 9.
    EXPECT_TRUE(pfadVor({"Teil 9"}, {"Teil 10"}));
    EXPECT_TRUE(pfadVor({"Apotheke"}, {"Ärzte"}));
    // A parent precedes its children, which puts a category directly above its subtree.
    EXPECT_TRUE(pfadVor({"A"}, {"A", "B"}));
    EXPECT_FALSE(pfadVor({"A", "B"}, {"A"}));

    // The subtree of one spelling stays together.
    std::vector<Pfad> s = {{"haus", "a"}, {"Haus"}, {"haus"}, {"Haus", "b"}};
    pfadeSortieren(s);
    // Which spelling leads is left open, so both results pass. An interleaved one such as Haus,
    // haus, haus/a, Haus/b would fail, as it tears the child b away from its parent.
    EXPECT_TRUE((s == std::vector<Pfad>{{"Haus"}, {"Haus", "b"}, {"haus"}, {"haus", "a"}}) ||
                (s == std::vector<Pfad>{{"haus"}, {"haus", "a"}, {"Haus"}, {"Haus", "b"}}));

    std::vector<Pfad> z = {{"Zeta"}, {"Alpha", "b"}, {"Alpha"}};
    pfadeSortieren(z);
    EXPECT_EQ(z, (std::vector<Pfad>{{"Alpha"}, {"Alpha", "b"}, {"Zeta"}}));
    std::vector<Pfad> t = {{"Teil 10"}, {"Teil 9"}};
    pfadeSortieren(t);
    EXPECT_EQ(t, (std::vector<Pfad>{{"Teil 9"}, {"Teil 10"}}));
}

TEST(Seitenleiste, SpaltenIndex) {
    Tabelle t;
    // Header cells are trimmed and compared without regard to case, but the name asked for is not
    // trimmed. That is why "datum" finds " Datum " and " datum" finds nothing.
    t.kopf = {" Datum ", "Betrag"};
    EXPECT_EQ(spaltenIndex(t, "datum"), 0u);
    EXPECT_EQ(spaltenIndex(t, " datum"), std::nullopt);
    EXPECT_EQ(spaltenIndex(t, "BETRAG"), 1u);
    EXPECT_EQ(spaltenIndex(t, "x"), std::nullopt);
}
