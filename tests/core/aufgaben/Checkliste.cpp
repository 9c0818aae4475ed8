/*
 * Treats task details as plain text in which some lines are checklist items. zeileLesen decides
 * for a single line, items and stand collect over the whole text, and umschalten and hinzufuegen
 * return a changed text. The line index reported by items is the one umschalten expects.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Checkliste.h"

using Checkliste::Item;

TEST(Checkliste, ZeilenLesen) {
    struct Fall {
        const char* zeile;
        // Unset means ordinary text. The marker, the brackets and the blank after them must match
        // exactly, while the space around the whole line and before the text is forgiven.
        std::optional<Checkliste::Zeile> item;
    } faelle[] = {
        {"- [ ] Milch", Checkliste::Zeile{false, "Milch"}},
        {"  * [X] Brot  ", Checkliste::Zeile{true, "Brot"}},
        {"\t- [x]   Käse\t", Checkliste::Zeile{true, "Käse"}},
        {"- [x]", Checkliste::Zeile{true, ""}},
        {"- [ ] ", Checkliste::Zeile{false, ""}},
        {"-[ ] Eier", std::nullopt},
        {"- [x]Eier", std::nullopt},
        {"- [y] Eier", std::nullopt},
        {"+ [ ] Eier", std::nullopt},
        {"- [ ]\tEier", std::nullopt},
        {"- [ ", std::nullopt},
        {"", std::nullopt},
        {"Einkauf:", std::nullopt},
        {"- [x]\u0301 Eier", std::nullopt},  // a combining mark makes "]" another character
        {"- [ ] \u0301Eier", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(Checkliste::zeileLesen(f.zeile), f.item) << f.zeile;
}

TEST(Checkliste, ItemsUndStand) {
    const std::string details = "Einkauf:\n- [ ] Milch\n  * [X] Brot\n-[ ] Eier";
    // Indices count all lines from 0, so "Einkauf:" takes 0 and Milch gets 1. "-[ ] Eier" lacks
    // the blank and is not counted in the two.
    EXPECT_EQ(Checkliste::items(details), (std::vector<Item>{{1, false, "Milch"}, {2, true, "Brot"}}));
    EXPECT_EQ(Checkliste::stand(details), (Checkliste::Stand{1, 2}));
    // Empty lines count for the indices.
    EXPECT_EQ(Checkliste::items("\n\n- [x] a"), (std::vector<Item>{{2, true, "a"}}));
    // Text without items gives no value at all, not a count of 0 of 0.
    EXPECT_EQ(Checkliste::stand("nur Text\n"), std::nullopt);
    EXPECT_EQ(Checkliste::stand(std::nullopt), std::nullopt);
    EXPECT_TRUE(Checkliste::items(std::nullopt).empty());
}

TEST(Checkliste, Umschalten) {
    const std::string details = "Einkauf:\n- [ ] Milch\n  * [X] Brot  \n-[ ] Eier";
    // The toggled line is written anew: its indent stays, "*" becomes "-" and the trailing blanks
    // go. The other lines keep their exact text.
    EXPECT_EQ(Checkliste::umschalten(details, 2), "Einkauf:\n- [ ] Milch\n  - [ ] Brot\n-[ ] Eier");
    EXPECT_EQ(Checkliste::umschalten(details, 1), "Einkauf:\n- [x] Milch\n  * [X] Brot  \n-[ ] Eier");
    // 0 and 3 are lines but not items, 9 and -1 are outside the text; all four leave it unchanged.
    for (std::int64_t nichts : {0, 3, 9, -1}) EXPECT_EQ(Checkliste::umschalten(details, nichts), details) << nichts;
    EXPECT_EQ(Checkliste::umschalten("\t- [x]", 0), "\t- [ ] ");
    EXPECT_EQ(Checkliste::umschalten(Checkliste::umschalten(details, 1), 1), details);
}

TEST(Checkliste, Hinzufuegen) {
    // The new text is trimmed and the breaks at the end are removed first, so no empty line is
    // left between the items.
    EXPECT_EQ(Checkliste::hinzufuegen("  Butter ", std::string("- [ ] Milch\n\n")), "- [ ] Milch\n- [ ] Butter");
    EXPECT_EQ(Checkliste::hinzufuegen("Butter", std::string("")), "- [ ] Butter");
    EXPECT_EQ(Checkliste::hinzufuegen("Butter", std::nullopt), "- [ ] Butter");
    EXPECT_EQ(Checkliste::hinzufuegen("Butter", std::string("\r\n\n")), "- [ ] Butter");
    // Only line breaks go; blanks before the details stay.
    EXPECT_EQ(Checkliste::hinzufuegen("B", std::string("\n  Notiz \r\n")), "  Notiz \n- [ ] B");
}
