/*
 * Checks the text form of a selection, a letter, a colon and a payload, in both directions.
 * Eintrag::init turns text into a value or nothing, and schluessel writes the value back. One test
 * starts from text, one starts from values, and the last covers category paths for which the round
 * trip does not return the same value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/programm/Eintrag.h"

namespace {
using Pfad = std::vector<std::string>;
// Separates the levels of a category path. The spaces belong to it: the bare character without
// them stays part of a level's name.
const std::string T = " \u203A ";
}  // namespace

TEST(Eintrag, SchluesselLesen) {
    struct Fall {
        std::string text;
        std::optional<Eintrag> erwartet;
    };
    // Only the first colon splits, so "k:b:aufgaben" is an account named "b:aufgaben". Free-text
    // kinds such as "k:" accept an empty payload, whereas "b:" and "a:" need a known name in exact
    // case. Doubled or trailing separators keep their empty levels.
    const std::vector<Fall> faelle{
        {"b:aufgaben", Eintrag::bereich(Funktion::aufgaben)},
        {"b:kontenUebersicht", Eintrag::bereich(Funktion::kontenUebersicht)},
        {"a:heute", Eintrag::aufgabenBand(AufgabenBand::heute)},
        {"a:tage30", Eintrag::aufgabenBand(AufgabenBand::tage30)},
        {"k:", Eintrag::konto("")},
        {"k:b:aufgaben", Eintrag::konto("b:aufgaben")},
        {"k:Konto_DKB_Giro_A.csv", Eintrag::konto("Konto_DKB_Giro_A.csv")},
        {"p:Depot_OwnSAP_Ulvard.csv", Eintrag::depot("Depot_OwnSAP_Ulvard.csv")},
        {"v:plan", Eintrag::aufgabenSicht("plan")},
        {"l:Einkauf: Mai", Eintrag::liste("Einkauf: Mai")},
        {"d:/home/a/Dokumente/x.md", Eintrag::dokument("/home/a/Dokumente/x.md")},
        {"d:zeile\nzwei", Eintrag::dokument("zeile\nzwei")},
        {"c:", Eintrag::aufgabenKategorie(Pfad{""})},
        {"c:Haus" + T + "Garten", Eintrag::aufgabenKategorie(Pfad{"Haus", "Garten"})},
        {"c:Haus\u203AGarten", Eintrag::aufgabenKategorie(Pfad{"Haus\u203AGarten"})},
        {"c:Haus" + T + T + "Beet", Eintrag::aufgabenKategorie(Pfad{"Haus", "", "Beet"})},
        {"c:Haus" + T, Eintrag::aufgabenKategorie(Pfad{"Haus", ""})},
        // Malformed strings select nothing.
        {"", std::nullopt},
        {"b", std::nullopt},
        {" b:aufgaben", std::nullopt},
        {"B:aufgaben", std::nullopt},
        {"K:x", std::nullopt},
        {"b:Aufgaben", std::nullopt},
        {"b:", std::nullopt},
        {"b:unbekannt", std::nullopt},
        {"a:", std::nullopt},
        {"a:Heute", std::nullopt},
        {"a:morgen", std::nullopt},
        {"x:aufgaben", std::nullopt},
        {"aufgaben", std::nullopt},
    };
    for (const auto& f : faelle) {
        const auto e = Eintrag::init(f.text);
        EXPECT_EQ(e, f.erwartet) << f.text;
        // Every selection that parses is written back as the same string.
        if (e) {
            EXPECT_EQ(e->schluessel(), f.text);
        }
    }
}

TEST(Eintrag, JederEintragKommtZurueck) {
    std::vector<Eintrag> alle;
    // Walking allCases covers a newly added case without touching this test; the kinds with free
    // payloads are listed by hand.
    for (Funktion f : Funktion::allCases()) alle.push_back(Eintrag::bereich(f));
    for (AufgabenBand b : AufgabenBand::allCases()) alle.push_back(Eintrag::aufgabenBand(b));
    alle.push_back(Eintrag::konto("Konto_x;y.csv"));
    alle.push_back(Eintrag::depot(""));
    alle.push_back(Eintrag::aufgabenKategorie(Pfad{"Büro", "Steuer 2025", "Belege"}));
    alle.push_back(Eintrag::aufgabenKategorie(Pfad{"Ebene"}));
    alle.push_back(Eintrag::aufgabenSicht("erledigt"));
    alle.push_back(Eintrag::liste("Einkauf"));
    alle.push_back(Eintrag::dokument("/tmp/ä b/c.pdf"));

    std::unordered_set<Eintrag> menge;
    for (const auto& e : alle) {
        const auto s = e.schluessel();
        const auto wieder = Eintrag::init(s);
        // ASSERT stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(wieder) << s;
        EXPECT_EQ(*wieder, e) << s;
        // Equal values must hash alike, or an unordered_set could miss an entry it already holds.
        EXPECT_EQ(std::hash<Eintrag>()(*wieder), std::hash<Eintrag>()(e)) << s;
        menge.insert(e);
    }
    // Holds only if all entries differ from each other, so anything added to the list above must
    // be distinct.
    EXPECT_EQ(menge.size(), alle.size());

    // Fixed strings catch a change of format that writer and reader share, which the round trip
    // above would not notice.
    EXPECT_EQ(Eintrag::aufgabenKategorie(Pfad{"A", "B"}).schluessel(), "c:A" + T + "B");
    EXPECT_EQ(Eintrag::aufgabenBand(AufgabenBand::tage30).schluessel(), "a:tage30");
    EXPECT_EQ(Eintrag::init(Eintrag::standard), Eintrag::bereich(Funktion::aufgaben));
}

TEST(Eintrag, GrenzenDerSchreibweise) {
    // Same payload text under different alternatives is a different selection.
    EXPECT_NE(Eintrag::konto("x"), Eintrag::depot("x"));
    EXPECT_NE(Eintrag::liste("x"), Eintrag::dokument("x"));
    EXPECT_EQ(Eintrag::konto("x").text(), "x");
    // Accessors that do not fit the kind come back empty: an account has no function and no path.
    EXPECT_FALSE(Eintrag::konto("x").funktion());
    EXPECT_TRUE(Eintrag::konto("x").pfad().empty());

    // An empty path is written as the bare prefix and comes back as one empty level.
    EXPECT_EQ(Eintrag::aufgabenKategorie({}).schluessel(), "c:");
    // Zero levels go in and one comes out, so the value read back differs from the one written.
    EXPECT_EQ(Eintrag::init("c:")->pfad(), Pfad{""});
    // A level that holds the separator comes back split.
    const auto geteilt = Eintrag::aufgabenKategorie(Pfad{"A" + T + "B"});
    EXPECT_EQ(geteilt.schluessel(), Eintrag::aufgabenKategorie(Pfad{"A", "B"}).schluessel());
    EXPECT_EQ(Eintrag::init(geteilt.schluessel())->pfad(), (Pfad{"A", "B"}));
}
