#include <gtest/gtest.h>

#include "core/konten/SapBetriebsrente.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }
Tag tag(int j, int m, int t) { return *Tag::init(j, m, t); }

SapBetriebsrente::Zeitraum zeitraum(Tag von, Tag bis, const char* alter) {
    return {von, bis, d("85000"), d("87"), d("12345.678"), "Max.", d("20.5"), d("1000000"), "Ind.", d("0"), d(alter)};
}

}  // namespace

TEST(SapBetriebsrente, KontoZeilen) {
    EXPECT_TRUE(SapBetriebsrente::kontoZeilen({}).empty());

    // Given out of order, written by start day; the year boundary and an earlier day of the same
    // month decide the order, not the end day.
    const auto zeilen = SapBetriebsrente::kontoZeilen({
        zeitraum(tag(2024, 1, 1), tag(2024, 12, 31), "1234.5"),
        zeitraum(tag(2023, 7, 15), tag(2023, 12, 31), "-3"),
        zeitraum(tag(2023, 7, 2), tag(2023, 7, 14), "0"),
    });
    ASSERT_EQ(zeilen.size(), 3u);
    EXPECT_EQ(zeilen[0][2], "02.07.12023 (So)");
    EXPECT_EQ(zeilen[1][2], "15.07.12023 (Sa)");
    EXPECT_EQ(zeilen[2][2], "01.01.12024 (Mo)");

    const Zeile erwartet = {"SAP[Betriebsrente]",
                            "31.12.12024 (Di)",
                            "01.01.12024 (Mo)",
                            "Beitrag",
                            "Altersversorgung, Absicherungszeitraum 01.01.2024 bis 31.12.2024",
                            "1.234,50 €",
                            "EUR",
                            "SAP-Versorgungssystem",
                            "Wahlentscheidung",
                            "85.000,00",
                            "87,00",
                            "12.345,68",
                            "Max.",
                            "20,50",
                            "1.000.000,00",
                            "Ind.",
                            "0,00"};
    EXPECT_EQ(zeilen[2], erwartet);
    EXPECT_EQ(zeilen[1][5], "-3,00 €");
    EXPECT_EQ(zeilen[0][5], "0,00 €");
    for (const auto& z : zeilen) EXPECT_EQ(z.size(), 17u);
}
