/*
 * Checks the groups that sort plan expenses into built-in categories and groups of the user's own.
 * An assignment is stored in two maps, the chosen group and the category the entry had at that
 * time, and it holds only while the entry still has that category. Reading restores missing
 * built-in groups, so a deletion has to be remembered through the assignments. The tests cover
 * reading, writing, assigning, renaming and deleting.
 */
#include "core/budget/PlanGruppen.h"

#include <gtest/gtest.h>

#include "core/basis/Json.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// The false marks an expense; the same call with true makes an income, which belongs to no group.
PlanEintrag ausgabe(std::string id, PlanKategorie k) {
    return PlanEintrag::init(std::move(id), false, "Posten", 1000, 1, k, "", "");
}

std::vector<std::string> ids(const PlanGruppen& g) {
    std::vector<std::string> r;
    for (const auto& x : g.gruppen) r.push_back(x.id);
    return r;
}

}  // namespace

TEST(PlanGruppen, LesenUndNormalisieren) {
    const auto g = PlanGruppen::ausJSON(R"({
      "gruppen": [{"id": "g-1", "name": "Urlaub", "variabel": true},
                  {"id": "fun", "name": "Freizeit", "variabel": false},
                  {"id": "dining", "name": "Essen", "variabel": true},
                  {"id": "g-0", "name": "Garten", "variabel": false}],
      "zuordnung": {"a": "dining", "b": "g-1"},
      "stand": {"a": "dining", "b": "care"}
    })");
    ASSERT_TRUE(g);
    std::vector<std::string> erwartet;
    for (const auto k : PlanKategorie::allCases()) erwartet.emplace_back(k.rawValue());
    erwartet.push_back("g-1");
    erwartet.push_back("g-0");
    // Built-in groups come first in their fixed order, whatever the file holds, followed by the
    // own groups in file order, so g-1 stays before g-0.
    EXPECT_EQ(ids(*g), erwartet);
    // Name and flag of a built-in group come from the program, not from the file. The old id
    // "dining" is turned into "fun" in both maps; changing only one would make the assignment
    // lapse.
    EXPECT_EQ(*g->gruppeMitId("fun"), (PlanGruppe{"fun", "Spaß", true}));
    EXPECT_EQ(g->zuordnung.at("a"), "fun");
    EXPECT_EQ(g->stand.at("a"), "fun");

    // All three keys are required, and so is the flag of each group, but empty lists are valid and
    // give the standard groups.
    EXPECT_EQ(PlanGruppen::ausJSON(R"({"gruppen": [], "zuordnung": {}})"), std::nullopt);
    EXPECT_EQ(PlanGruppen::ausJSON(R"({"gruppen": [{"id": "x", "name": "y"}], "zuordnung": {}, "stand": {}})"),
              std::nullopt);
    EXPECT_EQ(PlanGruppen::ausJSON("[]"), std::nullopt);
    EXPECT_EQ(PlanGruppen::ausJSON(R"({"gruppen": [], "zuordnung": {}, "stand": {}})"), PlanGruppen::standard());
}

TEST(PlanGruppen, SchreibenMitSortiertenSchluesseln) {
    PlanGruppen g;
    g.gruppen = {{"housing", "Wohnen", false}};
    g.zuordnung = {{"b", "-"}, {"a", "housing"}};
    g.stand = {{"a", "housing"}};
    const std::string daten = g.jsonDaten();
    const auto gruppen = daten.find("\"gruppen\""), stand = daten.find("\"stand\""), zu = daten.find("\"zuordnung\"");
    EXPECT_LT(gruppen, stand);
    EXPECT_LT(stand, zu);
    EXPECT_LT(daten.find("\"id\""), daten.find("\"name\""));
    EXPECT_LT(daten.find("\"name\""), daten.find("\"variabel\""));
    // The marker "-" for an entry without a group must survive writing and reading.
    EXPECT_EQ(PlanGruppen::ausJSON(daten)->zuordnung, g.zuordnung);

    testhilfe::TempOrdner ordner;
    const TilomaOrdner tiloma(ordner.pfad());
    // Before the first write there is no file, which reads as no value and not as the standard
    // groups.
    EXPECT_EQ(PlanGruppen::lesen(tiloma), std::nullopt);
    PlanGruppen::standard().schreiben(tiloma, PlanGruppen());
    EXPECT_TRUE(std::filesystem::exists(tiloma.zielUrl("PlanGruppen.json")));
    EXPECT_NE(tiloma.zielUrl("PlanGruppen.json").parent_path(), ordner.pfad());
    EXPECT_EQ(PlanGruppen::lesen(tiloma), PlanGruppen::standard());
}

TEST(PlanGruppen, ZuordnenUndVerfallen) {
    PlanGruppen g = PlanGruppen::standard();
    const auto urlaub = g.gruppeAnlegen("  Urlaub ", true);
    ASSERT_TRUE(urlaub);
    EXPECT_EQ(urlaub->name, "Urlaub");
    EXPECT_TRUE(urlaub->id.starts_with("g-"));
    // The prefix "g-" plus 36 characters makes 38.
    EXPECT_EQ(urlaub->id.size(), 38u);
    // Names are compared without regard to case, but only among groups with the same flag, so a
    // fixed "Urlaub" may stand beside the variable one. Blank names are refused.
    EXPECT_EQ(g.gruppeAnlegen("urlaub", true), std::nullopt);
    EXPECT_TRUE(g.gruppeAnlegen("Urlaub", false));
    EXPECT_EQ(g.gruppeAnlegen(" ", false), std::nullopt);

    auto e = ausgabe("e", PlanKategorie::housing);
    // The caller must store the returned category, because the assignment is checked against it.
    // Housing is a fixed category and the chosen group is variable, so the entry moves to
    // household.
    e.kategorie = g.zuordnen(e, urlaub, std::nullopt);
    EXPECT_EQ(e.kategorie, PlanKategorie(PlanKategorie::household));
    EXPECT_EQ(g.gruppeFuer(e)->id, urlaub->id);
    EXPECT_TRUE(g.istVariabel(e));
    // The phone application moves it to "care": the assignment lapses.
    e.kategorie = PlanKategorie::care;
    EXPECT_EQ(g.gruppeFuer(e)->id, "care");

    auto ohne = ausgabe("o", PlanKategorie::housing);
    // With no group and no flag given the category stays, but the entry is recorded as having no
    // group and does not fall back to "housing".
    ohne.kategorie = g.zuordnen(ohne, std::nullopt, std::nullopt);
    EXPECT_EQ(ohne.kategorie, PlanKategorie(PlanKategorie::housing));
    EXPECT_EQ(g.gruppeFuer(ohne), std::nullopt);
    EXPECT_FALSE(g.istVariabel(ohne));
    auto variabel = ausgabe("v", PlanKategorie::housing);
    // The flag alone, without a group, is enough to move a fixed category to household.
    EXPECT_EQ(g.zuordnen(variabel, std::nullopt, true), PlanKategorie(PlanKategorie::household));
    EXPECT_EQ(g.gruppeFuer(PlanEintrag::init("i", true, "x", 1, 1, PlanKategorie::housing, "", "")), std::nullopt);

    EXPECT_FALSE(g.umbenennen(urlaub->id, "  "));
    EXPECT_FALSE(g.umbenennen("g-unbekannt", "Neu"));
    EXPECT_TRUE(g.umbenennen(urlaub->id, " Reisen "));
    EXPECT_EQ(g.gruppeMitId(urlaub->id)->name, "Reisen");
}

TEST(PlanGruppen, Loeschen) {
    PlanGruppen g = PlanGruppen::standard();
    const auto wohnen = ausgabe("w", PlanKategorie::housing);
    const auto zugeordnet = ausgabe("z", PlanKategorie::housing);
    const auto garten = g.gruppeAnlegen("Garten", false);
    g.zuordnen(zugeordnet, garten, std::nullopt);
    const auto vorher = g.gruppen.size();
    // Entry "w" was in housing only through its category, so deleting the group must record "-"
    // for it along with that category. Entry "z" is passed in with the category utilities and
    // keeps its stored assignment to the garden group.
    g.gruppeLoeschen("housing", {wohnen, PlanEintrag::init("z", false, "x", 1, 1, PlanKategorie::utilities, "", "")});
    EXPECT_EQ(g.gruppen.size(), vorher - 1);
    EXPECT_EQ(g.zuordnung.at("w"), "-");
    EXPECT_EQ(g.stand.at("w"), "housing");
    EXPECT_EQ(g.zuordnung.at("z"), garten->id);
    // The next read brings the group back, but the entry stays without one.
    const auto wieder = PlanGruppen::ausJSON(g.jsonDaten());
    ASSERT_TRUE(wieder->gruppeMitId("housing"));
    EXPECT_EQ(wieder->gruppeFuer(wohnen), std::nullopt);
    // An unknown id changes nothing, even if entries are passed along.
    g.gruppeLoeschen("nicht da", {wohnen});
    EXPECT_EQ(g.gruppen.size(), vorher - 1);
}
