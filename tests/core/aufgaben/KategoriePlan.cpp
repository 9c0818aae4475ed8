/*
 * Checks the plain text form of the task list that a user can edit and hand back. schreiben()
 * turns tasks and category paths into headings and task lines, each line ending in a mark taken
 * from the id; lesen() takes such text apart. anwenden() matches the lines with the old tasks by
 * mark and returns both the new list and the changes, which zusammenfassung() puts into words.
 * Tasks and paths must be the ones the text was written from.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/KategoriePlan.h"
#include "core/aufgaben/Projekte.h"

namespace {

Aufgabe aufgabe(std::string id, std::string titel, std::vector<std::string> kategorien = {},
                std::optional<Tag> datum = {}) {
    return {.id = std::move(id), .titel = std::move(titel), .datum = datum, .kategorien = std::move(kategorien)};
}

// The counter sits behind a shared pointer, so copies of the function continue one sequence
// instead of each starting again at "neu-1".
std::function<std::string()> zaehler() {
    auto n = std::make_shared<int>(0);
    return [n] { return "neu-" + std::to_string(++*n); };
}

const std::vector<Aufgabe> liste = {
    aufgabe("1f0c9a42-0000", "Steuer"),
    aufgabe("7d3e0b11-0000", "Angebot", {"Arbeit"}),
    aufgabe("aaaa0000-1", "Später", {"Arbeit"}),
    aufgabe("bbbb0000-1", "Früher", {"Arbeit"}, Tag{2025, 3, 1}),
    aufgabe("cccc0000-1", "Fertig", {"Arbeit", "Kunden"}),
};

}  // namespace

TEST(KategoriePlan, SchreibenUndUnveraendertAnwenden) {
    std::vector<Aufgabe> a = liste;
    // A done task gets no line, yet its category keeps the heading "Kunden" because that comes
    // from the paths. Its absence from the text must not count as a deletion.
    a[4].erledigt = true;
    const auto pfade = Projekte::allePfade({}, a);
    const std::string text = KategoriePlan::schreiben(a, pfade, true);
    EXPECT_EQ(text,
              "# Ohne Kategorie\n- [ ] Steuer ^1f0c9a42\n\n# Arbeit\n- [ ] Früher ^bbbb0000\n- [ ] Angebot ^7d3e0b11\n"
              "- [ ] Später ^aaaa0000\n\n## Kunden");
    const auto e = KategoriePlan::anwenden(a, pfade, text, zaehler());
    EXPECT_TRUE(e.aenderungen.istLeer());
    EXPECT_EQ(e.aufgaben, a);
}

TEST(KategoriePlan, MarkenTeilenAchtZeichenUndNichtHex) {
    // Two tasks sharing their first eight characters, and ids that are no hexadecimal.
    const std::vector<Aufgabe> a = {aufgabe("ABCDEFGH-1", "Eins", {"X"}), aufgabe("abcdefgh-2", "Zwei", {"X"}),
                                    aufgabe("A", "Drei"), aufgabe("B", "Vier")};
    const auto pfade = Projekte::allePfade({}, a);
    const std::string text = KategoriePlan::schreiben(a, pfade, true);
    const auto e = KategoriePlan::anwenden(a, pfade, text, zaehler());
    // The form of the marks is left open here; what counts is that each one leads back to its own
    // task, even where the ids differ only in case within the first eight characters.
    EXPECT_TRUE(e.aenderungen.istLeer()) << KategoriePlan::zusammenfassung(e.aenderungen);
    EXPECT_EQ(e.aufgaben, a);
}

TEST(KategoriePlan, Lesen) {
    const auto g = KategoriePlan::lesen(
        "vorweg\n[ ] Neu\n* [ ] Stern\n-[ ] Strich\n#Arbeit\n###C\n- [x] Rechnung ^7D3E0B\n"
        "- [ ] Rechnung ^Nr. 5\n##### Tief\n#\n## Ohne Kategorie\n- [ ] ^abcdef12\n");
    EXPECT_EQ(g.pfade, (KategoriePlan::Pfade{{"Arbeit"}, {"Arbeit", "Ohne Kategorie"}}));
    // "[ ]" works without a dash, while the star and the dash without a space give no task line. A
    // mark may be shorter than eight characters and is put into lower case; "^Nr. 5" is no mark
    // and stays in the title, as does a mark with no title before it.
    ASSERT_EQ(g.zeilen.size(), 4u);
    EXPECT_EQ(g.zeilen[3].titel, "^abcdef12");
    EXPECT_EQ(g.zeilen[0].titel, "Neu");
    EXPECT_TRUE(g.zeilen[0].kategorie.empty());
    EXPECT_EQ(g.zeilen[1].kategorie, (KategoriePlan::Pfad{"Arbeit", "C"}));
    EXPECT_EQ(g.zeilen[1].kennung, "7d3e0b");
    EXPECT_TRUE(g.zeilen[1].erledigt);
    EXPECT_EQ(g.zeilen[2].titel, "Rechnung ^Nr. 5");
    EXPECT_FALSE(g.zeilen[2].kennung);
}

TEST(KategoriePlan, AenderungenUndZusammenfassung) {
    // "Leer" has no tasks and gets its heading from the extra path alone, so removing that heading
    // is a change of its own.
    const auto pfade = Projekte::allePfade({{"Leer"}}, liste);
    std::string text = KategoriePlan::schreiben(liste, pfade, true);
    // Angebot renamed and moved under Kunden, Später removed, Früher ticked, one new line,
    // the heading "Leer" removed, a mark damaged.
    auto ersetzen = [&](const std::string& von, const std::string& zu) {
        const auto p = text.find(von);
        ASSERT_NE(p, std::string::npos) << von;
        text.replace(p, von.size(), zu);
    };
    ersetzen("- [ ] Angebot ^7d3e0b11\n", "");
    ersetzen("- [ ] Später ^aaaa0000\n", "");
    ersetzen("- [ ] Früher", "- [x] Früher");
    ersetzen("## Kunden", "## Kunden\n- [ ] Offerte ^7d3e0b11\n- [ ] Brief");
    ersetzen("# Leer", "");
    // The damaged mark is the start of Angebot's id but does not claim that task. The line counts
    // as new, and the old Steuer, now without a line, as deleted.
    ersetzen("Steuer ^1f0c9a42", "Steuer ^7d3e0b");
    const auto e = KategoriePlan::anwenden(liste, pfade, text, zaehler());
    const auto& d = e.aenderungen;
    EXPECT_EQ(d.geloescht, (std::vector<std::string>{"Steuer", "Später"}));
    EXPECT_EQ(d.neueAufgaben, (std::vector<std::string>{"Steuer", "Brief"}));
    EXPECT_EQ(d.umbenannt, (std::vector<std::pair<std::string, std::string>>{{"Angebot", "Offerte"}}));
    ASSERT_EQ(d.verschoben.size(), 1u);
    EXPECT_EQ(d.verschoben[0].second, (KategoriePlan::Pfad{"Arbeit", "Kunden"}));
    EXPECT_EQ(d.erledigt, (std::vector<std::string>{"Früher"}));
    EXPECT_EQ(d.entfernteKategorien, (KategoriePlan::Pfade{{"Leer"}}));
    EXPECT_TRUE(d.entferntEtwas());
    // Done tasks stay, deleted open ones go, new ones follow in text order.
    std::vector<std::string> ids;
    for (const Aufgabe& a : e.aufgaben) ids.push_back(a.id);
    // Tasks that stay keep their order from the old list: Angebot comes before Früher although its
    // line now stands further down in the text.
    EXPECT_EQ(ids, (std::vector<std::string>{"7d3e0b11-0000", "bbbb0000-1", "cccc0000-1", "neu-1", "neu-2"}));
    EXPECT_EQ(KategoriePlan::zusammenfassung(d),
              "ACHTUNG: Es werden Dinge gelöscht.\nGelöschte Aufgaben (2): Steuer, Später\n"
              "Entfernte Kategorien (1): Leer\nNeue Aufgaben (2): Steuer, Brief\nUmbenannt (1): Angebot → Offerte\n"
              "Verschoben (1): Offerte → Arbeit › Kunden\nErledigt (1): Früher");
    EXPECT_EQ(KategoriePlan::aenderungsZeile("X", {"1", "2", "3", "4", "5", "6"}), "X (6): 1, 2, 3, 4, 5, 6");
    // Six names are written out and the rest become an ellipsis, while the number in brackets
    // still counts all seven.
    EXPECT_EQ(KategoriePlan::aenderungsZeile("X", {"1", "2", "3", "4", "5", "6", "7"}), "X (7): 1, 2, 3, 4, 5, 6 …");
}

TEST(KategoriePlan, LeererTextLoeschtAlles) {
    const auto pfade = Projekte::allePfade({}, liste);
    // The text holds neither a heading nor a task line, so it asks for an empty list: all five
    // open tasks and every category go.
    const auto e = KategoriePlan::anwenden(liste, pfade, "nichts\n", zaehler());
    std::vector<Aufgabe> a = liste;
    a[4].erledigt = true;
    const auto e2 = KategoriePlan::anwenden(a, pfade, "nichts\n", zaehler());
    EXPECT_EQ(e.aenderungen.geloescht.size(), 5u);
    EXPECT_EQ(e.aenderungen.entfernteKategorien, pfade);
    EXPECT_TRUE(e.aufgaben.empty());
    // Done tasks are never deleted by the plan.
    ASSERT_EQ(e2.aufgaben.size(), 1u);
    EXPECT_EQ(e2.aufgaben[0].id, "cccc0000-1");
}
