/*
 * Checks what is derived from a meter's column title and name: the split into name and unit,
 * whether it produces energy, and its symbol. Each test is a table of titles or names with the
 * expected result.
 */
#include <gtest/gtest.h>

#include "core/haushalt/Messpunkt.h"

namespace {

Messpunkt zaehler(std::string name) { return Messpunkt{.spalte = 1, .name = std::move(name)}; }

}  // namespace

TEST(Messpunkt, KopfLesen) {
    // A closing parenthesis at the end is a unit only up to four characters: kWh counts, Liter
    // with five stays in the name. The inner space of " kWh" counts as well.
    struct Fall {
        const char* titel;
        Messpunkt::Kopf erwartet;
    } faelle[] = {
        {"Strom (kWh)", {"Strom", "kWh"}},
        {"Wasser (m\u00B3)", {"Wasser", "m\u00B3"}},
        {"Gas", {"Gas", ""}},
        {"Heizung (Einheiten)", {"Heizung (Einheiten)", ""}},
        {" \tStrom \t( kWh)\t ", {"Strom", " kWh"}},      // name trimmed, unit kept as written
        {"Zisterne (alt) (m\u00B3)", {"Zisterne (alt)", "m\u00B3"}},  // the last parenthesis
        {"Wasser (m3)x", {"Wasser (m3)x", ""}},
        {"Wasser m\u00B3)", {"Wasser m\u00B3)", ""}},
        {"Brunnen ()", {"Brunnen", ""}},
        {"(kWh)", {"", "kWh"}},
        {"Heizöl (Liter)", {"Heizöl (Liter)", ""}},
        {"Fernwärme (\u00C4\u00C4\u00C4\u00C4)", {"Fernwärme", "\u00C4\u00C4\u00C4\u00C4"}},
        // Four user-perceived characters, though more code points.
        {"Tank (A\u0308A\u0308A\u0308A\u0308)", {"Tank", "A\u0308A\u0308A\u0308A\u0308"}},
        {"", {"", ""}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Messpunkt::kopfLesen(f.titel), f.erwartet) << f.titel;
}

// "solar" counts anywhere, but "pv" only as a word of its own: digits, hyphens and underscores may
// touch it, while letters and combining marks may not.
TEST(Messpunkt, IstErzeuger) {
    struct Fall {
        const char* name;
        bool erzeuger;
    } faelle[] = {
        {"PV", true},          {"PV-Anlage", true},   {"pv2", true},        {"Solarstrom", true},
        {"Dach SOLAR", true},  {"Anlage (PV)", true}, {"Ost_pv_West", true}, {"PVA", false},
        {"Strom", false},      {"Netz", false},       {"", false},           {"Upv", false},
        {"p v", false},        {"PV\u0301", false},   {"\u00C4pv", false},  {"Wärme pv", true},
    };
    for (const Fall& f : faelle) EXPECT_EQ(zaehler(f.name).istErzeuger(), f.erzeuger) << f.name;
}

// Order matters when several words fit: Netzstrom contains "strom" too, yet gets the plug of
// "netz". Names without a known word, even the empty one, share a default symbol.
TEST(Messpunkt, Emoji) {
    struct Fall {
        const char* name;
        const char* symbol;
    } faelle[] = {
        {"PV", "\u2600\uFE0F"},
        {"PVA", "\u2600\uFE0F"},  // unlike the producer check: a plain substring
        {"Solarthermie", "\u2600\uFE0F"},
        {"Netzbezug", "\U0001F50C"},
        {"Netzstrom", "\U0001F50C"},
        {"Strom", "\u26A1"},
        {"WASSER kalt", "\U0001F4A7"},
        {"Erdgas", "\U0001F525"},
        {"Heizöl", "\U0001F4DF"},
        {"", "\U0001F4DF"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(zaehler(f.name).emoji(), f.symbol) << f.name;
}
