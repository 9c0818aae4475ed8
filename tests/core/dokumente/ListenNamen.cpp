/*
 * Checks how a name typed for a list becomes a usable file name, and how a number makes it unique
 * among existing names.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dokumente/ListenNamen.h"

TEST(ListenNamen, Bereinigen) {
    EXPECT_EQ(ListenNamen::bereinigen("  Einkauf / Ideen: Mai "), "Einkauf - Ideen- Mai");
    EXPECT_EQ(ListenNamen::bereinigen("/x"), "-x");
    EXPECT_EQ(ListenNamen::bereinigen("\tA\u00a0"), "A");
    // The explicit length keeps the zero byte inside the text; without it the view would end after
    // "a".
    for (std::string_view schlecht : std::vector<std::string_view>{".versteckt", "", "   ", "./x", "a\nb", "a\rb", std::string_view("a\0b", 3)})
        EXPECT_EQ(ListenNamen::bereinigen(schlecht), std::nullopt) << schlecht;
    EXPECT_TRUE(ListenNamen::endungen().contains("markdown"));
    EXPECT_EQ(ListenNamen::endungen().size(), 3u);
}

TEST(ListenNamen, Eindeutig) {
    // Case is ignored, counting starts at 2 and the first free number wins.
    EXPECT_EQ(ListenNamen::eindeutig("Einkauf", {"einkauf", "Einkauf 2"}), "Einkauf 3");
    EXPECT_EQ(ListenNamen::eindeutig("Neu", {}), "Neu");
    EXPECT_EQ(ListenNamen::eindeutig("Neu", {"NEU"}), "Neu 2");
    // Ignoring case also covers letters outside ASCII.
    EXPECT_EQ(ListenNamen::eindeutig("\u00c4pfel", {"\u00e4pfel"}), "\u00c4pfel 2");
}
