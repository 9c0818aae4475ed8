#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Brovane/urlaub/UrlaubZeile.h"
#include "tests/Brovane/urlaub/UrlaubAufbau.h"

using namespace urlaubhilfe;

namespace {

UrlaubEintrag august(std::string name) { return UrlaubEintrag({2025, 8, 3}, {2025, 8, 17}, 10, 2025, std::move(name)); }

}  // namespace

// Dates and days of the row: without the first year inside one year, with both across
// New Year, and the year a vacation counts on when it is not the shown one.
TEST(UrlaubZeile, Texte) {
    EXPECT_EQ(UrlaubZeile::zeitraumText(august("")), "3.08. \u2013 17.08.2025");
    EXPECT_EQ(UrlaubZeile::zeitraumText(UrlaubEintrag({2025, 12, 28}, {2026, 1, 3}, 4, 2025, "")),
              "28.12.2025 \u2013 3.01.2026");
    Aufbau s(std::nullopt, std::nullopt);
    const UrlaubEintrag ueber({2025, 12, 28}, {2026, 1, 3}, 4, 2025, "Silvester & <b>");
    UrlaubZeile in2026(*s.tiloma, ueber, 2026, {}, {});
    EXPECT_EQ(in2026.tageText()->text(), "4 Tage · zählt 2025");
    UrlaubZeile in2025(*s.tiloma, ueber, 2025, {}, {});
    EXPECT_EQ(in2025.tageText()->text(), "4 Tage");
    EXPECT_EQ(in2025.nameKnopf()->text(), "Silvester && <b>");
    UrlaubZeile ohne(*s.tiloma, august(""), 2025, {}, {});
    EXPECT_EQ(ohne.nameKnopf()->text(), "Urlaub ohne Namen");
}

// New tasks: title with the vacation's name or dates, dated today or the first day,
// category "Urlaub" and the vacation's tag; blanks and tabs trimmed, empty titles ignored.
TEST(UrlaubZeile, AufgabenAnlegen) {
    Aufbau s(std::nullopt, std::nullopt);
    s.heute = {2025, 6, 1};
    const auto heute = [&s] { return s.heute; };
    UrlaubZeile ohne(*s.tiloma, august(""), 2025, {}, heute);
    const auto packen = ohne.aufgabeFuer("Packen");
    ASSERT_TRUE(packen);
    EXPECT_EQ(packen->titel, "Packen (3.08. – 17.08.2025)");
    EXPECT_EQ(packen->datum, (Tag{2025, 6, 1}));
    EXPECT_EQ(packen->kategorien, (std::vector<std::string>{"Urlaub"}));
    EXPECT_EQ(packen->tags, (std::vector<std::string>{"urlaub-2025-08-03"}));
    EXPECT_EQ(packen->id.size(), 36u);
    EXPECT_FALSE(packen->erledigt);
    EXPECT_FALSE(ohne.aufgabeFuer(" \t "));

    UrlaubZeile sommer(*s.tiloma, august("Sommer"), 2025, {}, heute);
    s.heute = {2025, 8, 10};
    EXPECT_EQ(sommer.aufgabeFuer("\t Visum  prüfen ")->titel, "Visum  prüfen (Sommer)");
    EXPECT_EQ(sommer.aufgabeFuer("x")->datum, (Tag{2025, 8, 3}));

    // A suggestion creates its task and empties the field; Return on an empty field does nothing.
    QTest::keyClicks(sommer.neueAufgabe(), "halb getippt");
    sommer.anlegenMenue()->menu()->actions().last()->trigger();
    EXPECT_EQ(sommer.neueAufgabe()->text(), "");
    QTest::keyClick(sommer.neueAufgabe(), Qt::Key_Return);
    QTest::keyClicks(sommer.neueAufgabe(), "Zug buchen");
    QTest::keyClick(sommer.neueAufgabe(), Qt::Key_Return);
    const auto liste = sommer.aufgaben();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].titel, "Packen (Sommer)");
    EXPECT_EQ(liste[1].titel, "Zug buchen (Sommer)");
    EXPECT_NE(s.aufgabenDatei().find("Zug buchen (Sommer)"), std::string::npos);
}

// The tasks with the vacation's tag, by title in code-point order; the check mark
// toggles done.
TEST(UrlaubZeile, AufgabenListe) {
    Aufbau s(std::nullopt, std::nullopt,
             {aufgabe("1", "zelt", {"urlaub-2025-08-03"}), aufgabe("2", "Äpfel", {"a", "urlaub-2025-08-03"}),
              aufgabe("3", "apfel", {"urlaub-2025-08-03"}), aufgabe("4", "Bus", {"urlaub-2025-08-03"}),
              aufgabe("5", "Fremd", {"urlaub-2025-08-04"}), aufgabe("6", "Bus", {"urlaub-2025-08-03"}, true)});
    UrlaubZeile z(*s.tiloma, august("Sommer"), 2025, {}, {});
    std::vector<std::string> titel, ids;
    for (const auto& a : z.aufgaben()) {
        titel.push_back(a.titel);
        ids.push_back(a.id);
    }
    EXPECT_EQ(titel, (std::vector<std::string>{"Bus", "Bus", "apfel", "zelt", "Äpfel"}));
    EXPECT_EQ(ids[0], "4");
    ASSERT_EQ(z.hakenKnoepfe().size(), 5u);
    z.hakenKnoepfe()[0]->click();
    ereignisse();
    EXPECT_TRUE(z.aufgaben()[0].erledigt);
    z.hakenKnoepfe()[0]->click();
    ereignisse();
    EXPECT_FALSE(z.aufgaben()[0].erledigt);
    // The row opens its vacation through the name, the pencil and the context menu.
    int geoeffnet = 0;
    UrlaubZeile offen(*s.tiloma, august("Sommer"), 2025, [&](const UrlaubEintrag& e) {
        EXPECT_EQ(e.name, "Sommer");
        ++geoeffnet;
    }, {});
    offen.nameKnopf()->click();
    offen.findChild<QToolButton*>("Umbenennen oder ändern")->click();
    offen.actions().first()->trigger();
    EXPECT_EQ(offen.actions().first()->text(), "Umbenennen …");
    EXPECT_EQ(geoeffnet, 3);
}
