/*
 * Checks the yearly overview table made from a timeline projection, and the CSV file it is saved
 * to. A helper computes the projection for a fixed day, so the expected cells do not depend on the
 * clock. The first test looks at cells by row and column number; the second writes the file and
 * checks its bytes and when it is rewritten.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/basis/CSV.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/vermoegen/Zeitstrahl.h"
#include "core/vermoegen/ZeitstrahlUebersichtDatei.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// Dereferences the parse result unchecked, so the text must be a valid number.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// Lies inside the projected span: 2026 is a past year, 2027 the current one.
const Tag heute{2027, 5, 15};

// The span 2026 to 2032 gives seven rows, so row i holds the year 2026 + i.
std::vector<ZeitstrahlJahr> projektion(const std::optional<ZeitstrahlDepotStand>& depot) {
    ZeitstrahlEinstellungen e;
    e.startJahr = 2026;
    e.horizont = 2032;
    const std::vector<ZeitstrahlKredit> kredite{{"Haus", {2030, 6, 30}, d("1000"), {}},
                                                {"Auto", {2031, 6, 30}, d("50000"), {}}};
    const std::vector<ZeitstrahlVertrag> vertraege{
        {"LV", {2029, 1, 1}, d("1000"), std::nullopt, Auszahlungsart::einmalig, Steuerart::frei},
        {"Rente", {2031, 1, 1}, std::nullopt, d("100"), Auszahlungsart::rente, Steuerart::frei}};
    return Zeitstrahl::berechnen(heute, d("5000"), {}, e, kredite, vertraege, {}, depot);
}

}  // namespace

TEST(ZeitstrahlUebersichtDatei, Tabelle) {
    const ZeitstrahlDepotStand depot{d("1.5"), d("2"), d("3"), d("231.4"), true, Tag{2026, 12, 31}};
    const auto jahre = projektion(depot);
    const std::map<std::int64_t, ZeitstrahlAktien> aktien{{2027, {d("12.5"), d("3"), d("2500"), d("600")}}};
    const auto t = ZeitstrahlUebersichtDatei::tabelle(jahre, heute, aktien, depot);
    ASSERT_EQ(t.kopf.size(), 23u);
    EXPECT_EQ(t.kopf[11], "Kreditlücke");
    ASSERT_EQ(t.zeilen.size(), 7u);

    const Zeile& vergangen = t.zeilen[0];
    EXPECT_EQ(vergangen[0], "2026");
    // For the past year the Tagesgeld balance in column 1 stays blank, while its inflow in column
    // 2 reads as zero. Columns 12 to 15 are blank because the share data has an entry for 2027
    // only.
    for (std::size_t i : {1u, 6u, 7u, 8u, 9u, 11u, 12u, 13u, 14u, 15u}) EXPECT_EQ(vergangen[i], "") << i;
    EXPECT_EQ(vergangen[2], "0,00 €");
    EXPECT_EQ(vergangen[16], "1,5");
    EXPECT_EQ(vergangen[19], "231,4");
    // Dates are shown with 10000 added to the year, unlike the plain year in column 0; the weekday
    // is that of 31 December 2026.
    EXPECT_EQ(vergangen[20], "31.12.12026 (Do)");
    EXPECT_EQ(vergangen[22], "15.05.12027 (Sa)");

    const Zeile& diesesJahr = t.zeilen[1];
    EXPECT_EQ(diesesJahr[1], "5.000,00 €");
    // 1.5 units at a price of 231.4 make 347.10.
    EXPECT_EQ(diesesJahr[6], "347,10 €");
    EXPECT_EQ(diesesJahr[12], "12,5");
    EXPECT_EQ(diesesJahr[13], "3");
    EXPECT_EQ(diesesJahr[14], "2.500,00 €");
    EXPECT_EQ(diesesJahr[15], "600,00 €");

    // 2030: the loan is covered by the lump sum; 2031: a gap and two milestones.
    EXPECT_EQ(t.zeilen[4][11], "0,00 €");
    // 50000 less 809.90, which is what the first two depot amounts, 1.5 and 2, are worth at 231.4.
    EXPECT_EQ(t.zeilen[5][11], "49.190,10 €");
    EXPECT_EQ(t.zeilen[5][21], "Kreditende Auto | Rentenbeginn Rente");
    // The pension of 100 a month starts on 1 January, so 2031 counts twelve payments.
    EXPECT_EQ(t.zeilen[5][10], "1.200,00 €");

    const auto ohneDepot = ZeitstrahlUebersichtDatei::tabelle(projektion(std::nullopt), heute, {}, std::nullopt);
    for (std::size_t i = 16; i <= 20; ++i) EXPECT_EQ(ohneDepot.zeilen[1][i], "") << i;
}

TEST(ZeitstrahlUebersichtDatei, SchreibtNurBeiAenderung) {
    testhilfe::TempOrdner ordner;
    const TilomaOrdner tiloma(ordner.pfad());
    const auto jahre = projektion(std::nullopt);
    EXPECT_TRUE(ZeitstrahlUebersichtDatei::schreiben(jahre, heute, {}, std::nullopt, tiloma));
    const auto pfad = ZeitstrahlUebersichtDatei::pfad(tiloma);
    EXPECT_EQ(pfad, ordner.pfad() / "Auswertungen" / "ZeitstrahlUebersicht.csv");
    const std::string bytes = testhilfe::dateiLesen(pfad);
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBFJahr;Tagesgeld;Tagesgeld Zufluss;"));
    EXPECT_NE(bytes.find("\r\n2026;;"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    EXPECT_EQ(CSV::lesen(bytes).zeilen.size(), jahre.size());

    const auto vorher = std::filesystem::last_write_time(pfad);
    // Without the pause a rewrite could get the same time stamp as the first write and go
    // unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ZeitstrahlUebersichtDatei::schreiben(jahre, heute, {}, std::nullopt, tiloma));
    EXPECT_EQ(std::filesystem::last_write_time(pfad), vorher);
    // Only the day differs, but the table carries it in its last column, so the content changes
    // and the file is written again.
    EXPECT_TRUE(ZeitstrahlUebersichtDatei::schreiben(jahre, Tag{2027, 5, 16}, {}, std::nullopt, tiloma));
    EXPECT_NE(testhilfe::dateiLesen(pfad), bytes);
}
