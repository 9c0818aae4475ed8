// Three years of a household's accounts: recognised fixed costs and incomes, the
// written tables read by another CSV reader, and number texts under a German locale.
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "tests/core/budget/BudgetTestHilfe.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/FixeAusgaben.h"
#include "tests/hilfe/TestHilfe.h"

using namespace budgettest;
using Einnahmenregel::monatsIndex;

namespace {

// GoogleTest builds a new fixture object for each test, so the four account files are read again
// each time and no test sees another's data.
class Haushalt : public ::testing::Test {
protected:
    static Konto lesen(const char* name) { return Konto::ausDatei(testhilfe::testdaten(std::string("budget/") + name)); }

    const Konto giro = lesen("Konto_Sparkasse_Giro_Kim-Jo.csv");
    // The first element is a copy of giro, so giro must stay declared above this member: members
    // are initialised in declaration order.
    const std::vector<Konto> alle{giro, lesen("Konto_DKB_Tagesgeld_Kim.csv"), lesen("Konto_Postbank_Giro_Kim.csv"),
                                  lesen("Konto_American-Express_Karte_Kim.csv")};
};

// Cells joined by US, rows by RS, as python3's csv module reads the file.
std::string mitPythonGelesen(const std::filesystem::path& datei) {
    // The shell gets the program and the path in single quotes, so neither may contain one. The
    // doubled backslashes leave the separator escapes for Python to resolve. The encoding
    // utf-8-sig drops a byte order mark if there is one, and newline="" hands line breaks inside
    // quoted cells to the csv module unchanged. Writing through sys.stdout.write adds no final
    // line break, which would spoil the exact comparison.
    return testhilfe::befehlAusgabe(
        "python3 -c 'import csv,sys\n"
        "with open(sys.argv[1], encoding=\"utf-8-sig\", newline=\"\") as f:\n"
        "    sys.stdout.write(\"\\x1e\".join(\"\\x1f\".join(r) for r in csv.reader(f, delimiter=\";\")))' '" +
        datei.string() + "'");
}

// Builds the same text as the Python reader from the table in memory: the header first, then a
// separator before each further row, so nothing trails the last one.
std::string erwartet(const Tabelle& t) {
    std::string s;
    const auto zeile = [&](const Zeile& z) {
        for (std::size_t i = 0; i < z.size(); ++i) s += (i ? "\x1f" : "") + z[i];
    };
    zeile(t.kopf);
    for (const auto& z : t.zeilen) {
        s += "\x1e";
        zeile(z);
    }
    return s;
}

}  // namespace

TEST_F(Haushalt, FixeAusgabenDerDreiJahre) {
    const auto e = FixeAusgaben::erkennen(alle, {}, std::nullopt, 2026, 3);
    const std::string sparkasse = "Sparkasse Giro Kim Jo", amex = "American Express Karte Kim";
    // The comparison covers the order too: by category, and within "Abos und Streaming" by name.
    // The month index is that of the last booking, so the quarterly fee stands at January and the
    // yearly insurance at November 2025.
    const std::vector<FixPosten> posten{
        {"NETFLIX.COM", Rhythmus::monatlich, d("12.99"), sparkasse, monatsIndex(2026, 2), "Abos und Streaming", false},
        {"SPOTIFY AB", Rhythmus::monatlich, d("10.99"), amex, monatsIndex(2026, 2), "Abos und Streaming", false},
        {"Rundfunk ARD ZDF", Rhythmus::vierteljaehrlich, d("55.08"), sparkasse, monatsIndex(2026, 1), "Rundfunk", false},
        {"Stadtwerke Musterstadt", Rhythmus::monatlich, d("85"), sparkasse, monatsIndex(2026, 2), "Strom, Gas, Wasser",
         false},
        {"HUK-Coburg Kfz-Versicherung", Rhythmus::jaehrlich, d("389.40"), sparkasse, monatsIndex(2025, 11),
         "Versicherungen", true},
        {"Miete Wohnung Hauptstr", Rhythmus::monatlich, d("950"), sparkasse, monatsIndex(2026, 3), "Wohnen und Darlehen",
         false},
    };
    EXPECT_EQ(e.posten, posten);
    EXPECT_TRUE(e.abgelehnte.empty());
    // 9500 is ten rents of 950, 2850 is three, and 220.32 is four quarterly fees of 55.08.
    EXPECT_EQ(e.jahre.at(2023).at("Miete Wohnung Hauptstr"), d("9500"));
    EXPECT_EQ(e.jahre.at(2026).at("Miete Wohnung Hauptstr"), d("2850"));
    EXPECT_EQ(e.jahre.at(2024).at("Rundfunk ARD ZDF"), d("220.32"));
}

TEST_F(Haushalt, EinnahmenOhneUmbuchungenUndEigeneZahlungen) {
    const auto p = Einnahmenregel::posten({giro}, alle, {}, 2026, 3, false, {});
    std::map<std::string, int> anzahl;
    for (const auto& q : p) ++anzahl[q.art];
    EXPECT_EQ(anzahl, (std::map<std::string, int>{{"Kindergeld", 36}, {"Nordwind", 36}, {"Steuern", 2}}));
    for (const auto& q : p) {
        // March 2023 to February 2026 spans 36 months, matching the two counts of 36. The
        // reference month March 2026 must contribute nothing.
        EXPECT_GE(q.monat, monatsIndex(2023, 3));
        EXPECT_LE(q.monat, monatsIndex(2026, 2));
    }

    const auto t = Einnahmenregel::tabelleAktualisieren(einnahmenTabelle({}), {giro}, alle, {}, 2026, 3);
    ASSERT_TRUE(t);
    // 36 + 36 + 2 entries from the counts above make 74 rows. Front and back pin the order from
    // the oldest month to the newest, with years written 10000 higher.
    EXPECT_EQ(t->zeilen.size(), 74u);
    EXPECT_EQ(t->zeilen.front(), (Zeile{"12023 Mär", "Kindergeld", "255,00 €"}));
    EXPECT_EQ(t->zeilen.back(), (Zeile{"12026 Feb", "Nordwind", "3.200,00 €"}));
    EXPECT_NE(std::find(t->zeilen.begin(), t->zeilen.end(), Zeile{"12024 Jun", "Steuern", "640,00 €"}), t->zeilen.end());

    // The two tax payments do not count as recurring. The empty third value means that nothing has
    // been booked yet for the reference month.
    const auto w = Einnahmenregel::wiederkehrende({giro}, alle, *t, {}, 2026, 3);
    EXPECT_EQ(w, (std::vector<Einnahmenregel::Erwartung>{{"Nordwind", d("3200"), std::nullopt},
                                                          {"Kindergeld", d("255"), std::nullopt}}));
}

TEST_F(Haushalt, TabellenLesenSichMitPython) {
    testhilfe::TempOrdner ordner;
    const auto einnahmen = Einnahmenregel::tabelleAktualisieren(einnahmenTabelle({}), {giro}, alle, {}, 2026, 3);
    ASSERT_TRUE(einnahmen);
    std::vector<Tabelle> tabellen{*einnahmen, WortRegel::tabelle(WortRegel::standard())};
    // The cell holds the delimiter, quotes and a line break, so it only survives if the writer
    // quotes it properly. The row of empty cells must come back as three cells, since a blank line
    // would give Python a row with none.
    Tabelle sonder = einnahmenTabelle({{"12026 Jan", "Art; mit \"Zeichen\"\nund Zeile", "-0,12 €"}, {"", "", ""}});
    tabellen.push_back(sonder);
    for (std::size_t i = 0; i < tabellen.size(); ++i) {
        const auto pfad = ordner / ("t" + std::to_string(i) + ".csv");
        testhilfe::dateiSchreiben(pfad, CSV::schreiben(tabellen[i]));
        EXPECT_EQ(mitPythonGelesen(pfad), erwartet(tabellen[i])) << i;
    }
}

TEST_F(Haushalt, ZahlenTexteUnterDeutschemLocale) {
    // Computed before the locale changes, as the reference for the last comparison of this test.
    const auto vorher = Einnahmenregel::monatsZeilen({giro}, alle, einnahmenTabelle({}), {}, 2026, 3);
    // A German locale made from the package "locales" into the build folder.
    const auto ort = std::filesystem::absolute("locale");
    // The locale is built once and reused by later runs. A failing localedef is tolerated here
    // because the setlocale assertion below catches a missing locale.
    if (!std::filesystem::exists(ort / "de_DE.UTF-8" / "LC_NUMERIC")) {
        std::filesystem::create_directories(ort);
        testhilfe::befehlAusgabe("localedef -i de_DE -f UTF-8 '" + (ort / "de_DE.UTF-8").string() + "' || true");
    }
    const char* alterPfad = std::getenv("LOCPATH");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointer only tells whether the variable was set.
    const std::string alt = alterPfad ? alterPfad : "";
    ::setenv("LOCPATH", ort.c_str(), 1);
    // LOCPATH has to be set before this call, which is when the C library looks for the locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Without a decimal comma in force, the checks below would pass without proving anything about
    // the locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(Einnahmenregel::betragText(d("1234.5")), "1.234,50 €");
    // The tie at the third decimal place is not rounded up.
    EXPECT_EQ(Einnahmenregel::betragText(d("0.125")), "0,12 €");
    EXPECT_EQ(Einnahmenregel::datumsText(2026, 3), "12026 Mär");
    EXPECT_EQ(Einnahmenregel::monatLesen("12026 Mär"), monatsIndex(2026, 3));
    EXPECT_EQ(Einnahmenregel::monatsZeilen({giro}, alle, einnahmenTabelle({}), {}, 2026, 3), vorher);

    // The locale and the environment belong to the whole process, so both are put back for the
    // tests that follow.
    std::setlocale(LC_ALL, "C");
    if (alterPfad)
        ::setenv("LOCPATH", alt.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}
