#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/basis/Zeile.h"

namespace {

using Modell = std::vector<std::string>;

void gleich(const Zeile& z, const Modell& m, int schritt) {
    ASSERT_EQ(z.size(), m.size()) << "Schritt " << schritt;
    for (std::size_t i = 0; i < m.size(); ++i) {
        ASSERT_EQ(std::string_view(z[i]), m[i]) << "Schritt " << schritt << ", Zelle " << i;
        ASSERT_EQ(z[i].c_str()[m[i].size()], '\0');
    }
    ASSERT_EQ(static_cast<Modell>(z), m);
}

std::string text(std::mt19937& zufall) {
    // Empty, short and long cells, some with NUL and multi-byte characters.
    static const std::vector<std::string> teile{"", "a", "Miete", "\xC3\xA4", std::string("x\0y", 3), ";", "\"",
                                                std::string(40, 'L')};
    std::string t;
    const int n = static_cast<int>(zufall() % 4);
    for (int i = 0; i < n; ++i) t += teile[zufall() % teile.size()];
    return t;
}

}  // namespace

// Every change of a row against the same change of a vector of strings, in random order,
// with values taken from the row's own cells as often as from outside; every other run with
// the row's blocks taken from a pool.
TEST(Zeile, VerhaeltSichWieEineListeVonTexten) {
    std::mt19937 zufall(7);
    for (int lauf = 0; lauf < 40; ++lauf) {
        Zeile::Vorrat vorrat;
        std::optional<Zeile::Vorrat::Nutzung> imVorrat;
        if (lauf % 2) imVorrat.emplace(vorrat);
        Zeile z;
        Modell m;
        for (int schritt = 0; schritt < 300; ++schritt) {
            const bool eigene = !m.empty() && zufall() % 2;
            const std::size_t quelle = m.empty() ? 0 : zufall() % m.size();
            const std::string wert = eigene ? m[quelle] : text(zufall);
            switch (zufall() % 9) {
                case 0:
                case 1:
                    if (eigene) z.push_back(std::as_const(z)[quelle]); else z.push_back(wert);
                    m.push_back(wert);
                    break;
                case 2:
                case 3:
                    if (m.empty()) break;
                    {
                        const std::size_t i = zufall() % m.size();
                        if (eigene) z[i] = std::as_const(z)[quelle]; else z[i] = wert;
                        m[i] = wert;
                    }
                    break;
                case 4: {
                    const std::size_t i = m.empty() ? 0 : zufall() % (m.size() + 1);
                    z.insert(z.begin() + static_cast<std::ptrdiff_t>(i), wert);
                    m.insert(m.begin() + static_cast<std::ptrdiff_t>(i), wert);
                    break;
                }
                case 5: {
                    if (m.empty()) break;
                    const std::size_t a = zufall() % m.size();
                    const std::size_t b = a + zufall() % (m.size() - a + 1);
                    z.erase(z.begin() + static_cast<std::ptrdiff_t>(a), z.begin() + static_cast<std::ptrdiff_t>(b));
                    m.erase(m.begin() + static_cast<std::ptrdiff_t>(a), m.begin() + static_cast<std::ptrdiff_t>(b));
                    break;
                }
                case 6: {
                    const std::size_t n = zufall() % 12;
                    z.resize(n, wert);
                    m.resize(n, wert);
                    break;
                }
                case 7:
                    if (!m.empty()) {
                        const std::size_t i = zufall() % m.size();
                        z[i] += wert;
                        m[i] += wert;
                    }
                    break;
                default: {
                    Zeile kopie = z;
                    Zeile bewegt = std::move(kopie);
                    z = bewegt;
                    if (zufall() % 8 == 0) {
                        z.clear();
                        m.clear();
                    }
                }
            }
            gleich(z, m, schritt);
            if (HasFatalFailure()) return;
        }
    }
}

// Rows made from a pool outlive it, go to other lists and threads, change and grow; every
// piece is let go with its last row (the leak and address checks of the test build watch).
TEST(Zeile, ZeilenAusDemVorrat) {
    std::mt19937 zufall(11);
    std::vector<Zeile> zeilen;
    std::vector<Modell> modelle;
    {
        Zeile::Vorrat vorrat;
        const Zeile::Vorrat::Nutzung imVorrat(vorrat);
        // Enough rows for several pieces, up to the largest; one row too large for a piece.
        for (int i = 0; i < 30000; ++i) {
            Modell m;
            const std::size_t n = i == 500 ? 2000 : 1 + zufall() % 9;
            for (std::size_t k = 0; k < n; ++k) m.push_back(text(zufall));
            zeilen.emplace_back(m);
            modelle.push_back(std::move(m));
        }
    }
    // Half of the rows let go on another thread while this one changes the rest.
    std::vector<Zeile> fremde;
    for (std::size_t i = 0; i < zeilen.size(); i += 2) fremde.push_back(std::move(zeilen[i]));
    std::thread faden([&fremde] { fremde.clear(); });
    for (std::size_t i = 1; i < zeilen.size(); i += 2) {
        if (i % 3 == 0) {
            zeilen[i].push_back("neu");
            modelle[i].push_back("neu");
        } else if (i % 3 == 1 && !modelle[i].empty()) {
            zeilen[i][0] = "gleich";
            modelle[i][0] = "gleich";
        }
        gleich(zeilen[i], modelle[i], static_cast<int>(i));
        if (HasFatalFailure()) break;
    }
    faden.join();
    zeilen.clear();
}

TEST(Zeile, VergleichOrdnungUndUmwandlung) {
    const std::vector<Modell> faelle{{}, {""}, {"", ""}, {"a"}, {"a", ""}, {"ab"}, {"a", "b"}, {"b"}, {"a", "b", "c"}};
    for (const auto& a : faelle)
        for (const auto& b : faelle) {
            const Zeile za(a), zb(b);
            EXPECT_EQ(za == zb, a == b);
            EXPECT_EQ(za < zb, a < b) << ::testing::PrintToString(a) << " " << ::testing::PrintToString(b);
            if (a == b) {
                EXPECT_EQ(std::hash<Zeile>()(za), std::hash<Zeile>()(zb));
            }
        }
    // A row with room left over equals one of exactly its size.
    Zeile gross;
    gross.reserve(20, 500);
    gross.push_back("a");
    EXPECT_EQ(gross, Zeile({"a"}));
}

TEST(Zeile, ZellenLesenUndSchreiben) {
    Zeile z{"Datum", "Betrag"};
    // Assigning one cell to another writes its text; it never rebinds the access.
    z[0] = z[1];
    EXPECT_EQ(z, Zeile({"Betrag", "Betrag"}));
    z.push_back("");
    z[2].clear();  // an empty cell emptied again
    z.pop_back();
    auto zugriff = z[1];
    zugriff = "1,00";
    EXPECT_EQ(z[1], "1,00");
    EXPECT_EQ(zugriff, "1,00");

    // A cell of a row about to go is a copy, never a view into it.
    static_assert(std::is_same_v<decltype(Zeile{"a"}[0]), std::string>);
    static_assert(std::is_same_v<decltype(std::as_const(z)[0]), Zelltext>);
    const std::string kopie = Zeile{"weg"}[0];
    EXPECT_EQ(kopie, "weg");

    // Cells serve where texts were used.
    const std::string s = z[0];
    EXPECT_EQ(s + "!", "Betrag!");
    EXPECT_EQ("<" + z[0] + ">", "<Betrag>");
    EXPECT_EQ(std::count(z.begin(), z.end(), "1,00"), 1);
    EXPECT_EQ(std::find(z.begin(), z.end(), "1,00") - z.begin(), 1);
    EXPECT_EQ(z[0].substr(0, 3), std::string("Bet"));
}
