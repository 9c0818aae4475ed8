/*
 * Covers the text form of drag and drop. Tasks, a category path or a group are written as a string
 * with a prefix for its kind, and the matching reader searches a list of dropped strings for that
 * prefix. Readers give an empty optional when nothing usable is found. A length limit applies to
 * the dropped strings before the prefix search.
 */
#include <gtest/gtest.h>

#include "core/programm/Ziehdaten.h"

using Texte = std::vector<std::string>;
using Pfad = std::vector<std::string>;

namespace {

// Copies the result into an ordered set, so the comparison and its failure output do not depend on
// the container that aufgaben returns. An empty optional is passed on, which keeps "nothing found"
// distinct from an empty set.
std::optional<std::set<std::string>> ids(const Texte& t) {
    auto m = Ziehdaten::aufgaben(t);
    if (!m) return std::nullopt;
    return std::set<std::string>(m->begin(), m->end());
}

}  // namespace

TEST(Ziehdaten, Aufgaben) {
    using Menge = std::set<std::string>;
    // The prefix must match exactly from the first character. Ids are split at commas, empty parts
    // are dropped and blanks are kept; if no id is left, the result is an empty optional, never an
    // empty set.
    struct Fall {
        Texte texte;
        std::optional<Menge> erwartet;
    } faelle[] = {
        {{"mervask-aufgaben:a,,b,"}, Menge{"a", "b"}},
        {{"mervask-aufgaben:"}, std::nullopt},
        {{"mervask-aufgaben:,,,"}, std::nullopt},
        {{"mervask-aufgaben:a, b"}, Menge{"a", " b"}},
        {{"mervask-aufgaben:a,a"}, Menge{"a"}},
        // The first prefixed string decides, even when it yields nothing.
        {{"Einkaufen", "mervask-aufgaben:", "mervask-aufgaben:x"}, std::nullopt},
        {{"Einkaufen", "mervask-aufgaben:x"}, Menge{"x"}},
        {{"Mervask-aufgaben:x"}, std::nullopt},
        {{" mervask-aufgaben:x"}, std::nullopt},
        {{"mervask-kategorie:Haus"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(ids(f.texte), f.erwartet) << ::testing::PrintToString(f.texte);
    EXPECT_EQ(Ziehdaten::aufgabenText({"a1", "b2"}), "mervask-aufgaben:a1,b2");
}

TEST(Ziehdaten, Kategorie) {
    // Path parts are separated by the control character 0x1F, and empty parts are dropped.
    // Repeated names stay, since A below A is a valid path. The literal for that case is split in
    // two because the hex escape would otherwise swallow the following A.
    struct Fall {
        Texte texte;
        std::optional<Pfad> erwartet;
    } faelle[] = {
        {{"mervask-kategorie:Haus\x1F\x1FKeller"}, Pfad{"Haus", "Keller"}},
        {{"mervask-kategorie:"}, std::nullopt},
        {{"mervask-kategorie:\x1F"}, std::nullopt},
        {{"mervask-kategorie:Haus"}, Pfad{"Haus"}},
        {{"mervask-kategorie:A\x1F" "A"}, Pfad{"A", "A"}},
        {{"x", "mervask-kategorie:", "mervask-kategorie:Haus"}, std::nullopt},
        {{"mervask-aufgaben:a", "mervask-kategorie:Haus"}, Pfad{"Haus"}},
    };
    for (const auto& f : faelle) EXPECT_EQ(Ziehdaten::kategorie(f.texte), f.erwartet);
    EXPECT_EQ(Ziehdaten::kategorieText({"Haus", "Keller"}), "mervask-kategorie:Haus\x1FKeller");
    // Round trip: blanks and commas inside a name survive, as the comma does not separate anything
    // here.
    EXPECT_EQ(Ziehdaten::kategorie({Ziehdaten::kategorieText({"Ä b", "c,d"})}), (Pfad{"Ä b", "c,d"}));
}

TEST(Ziehdaten, Gruppe) {
    // Unlike the two readers above, this one goes on after a prefixed string it cannot use: foo is
    // no group, so the next string decides.
    struct Fall {
        Texte texte;
        std::optional<Gruppe> erwartet;
    } faelle[] = {
        {{"mervask-gruppe:foo", "mervask-gruppe:listen"}, Gruppe::listen},
        {{"Text", "mervask-gruppe:einstellungen"}, Gruppe::einstellungen},
        {{"mervask-gruppe:Listen"}, std::nullopt},
        {{"mervask-gruppe:listen "}, std::nullopt},
        {{"mervask-gruppe:"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(Ziehdaten::gruppe(f.texte), f.erwartet);
    // Each group must survive the trip through its dragged text and through its key.
    for (Gruppe g : Gruppe::allCases()) {
        EXPECT_EQ(Ziehdaten::gruppe({Ziehdaten::gruppeText(g)}), g);
        EXPECT_EQ(Gruppe::init(g.rawValue()), g);
    }
    EXPECT_EQ(Ziehdaten::gruppeText(Gruppe::listen), "mervask-gruppe:listen");
    EXPECT_EQ(Gruppe(Gruppe::tiloma).titel(), "Applikationen");
    EXPECT_EQ(Gruppe(Gruppe::listen).titel(), "Dokumente");
}

// A huge dropped text refuses the whole drop before any parsing.
TEST(Ziehdaten, UebergrosseTexteWerdenAbgewiesen) {
    // The prefix comes on top of maxLaenge characters, so the whole string is over the limit.
    std::string gross = "mervask-aufgaben:" + std::string(Ziehdaten::maxLaenge, 'a');
    EXPECT_EQ(Ziehdaten::aufgaben({gross}), std::nullopt);
    // A valid first string does not help: one oversized string anywhere in the list refuses the
    // drop.
    EXPECT_EQ(Ziehdaten::aufgaben({"mervask-aufgaben:a", gross}), std::nullopt);
    EXPECT_EQ(Ziehdaten::kategorie({"mervask-kategorie:" + std::string(Ziehdaten::maxLaenge, 'k')}), std::nullopt);
    // The limit counts for strings without a prefix too; this one is a single character too long.
    EXPECT_EQ(Ziehdaten::gruppe({std::string(Ziehdaten::maxLaenge + 1, ' '), "mervask-gruppe:listen"}), std::nullopt);
    // Exactly the limit is still read.
    std::string grenze = "mervask-aufgaben:";
    // The prefix length is subtracted, so the string is exactly maxLaenge long.
    grenze += std::string(Ziehdaten::maxLaenge - grenze.size(), 'b');
    EXPECT_TRUE(Ziehdaten::aufgaben({grenze}).has_value());
}
