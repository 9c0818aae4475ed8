// The budget page as a user reaches it in the real window: the sidebar row, the
// wizard's first two steps and the switch to "Manuell".
#include <QRadioButton>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "Brovane/budget/BudgetAnsicht.h"
#include "Brovane/budget/BudgetWurzel.h"
#include "Brovane/ansicht/Text.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::Rundgang;

namespace {

class BudgetRundgang : public Rundgang {
protected:
    ::testing::AssertionResult budgetOeffnen() {
        if (!offen("Applikationen"))
            if (auto r = aufklappen("Applikationen"); !r) return r;
        return zeileKlicken(zeile("Budget", "Applikationen"));
    }
};

}  // namespace

TEST_F(BudgetRundgang, AssistentKontenZeitraumUndManuell) {
    ASSERT_TRUE(budgetOeffnen());
    ASSERT_TRUE(sichtbar<BudgetWurzel>());
    auto* wizard = sichtbar<BudgetAnsicht>();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(titel(), "Budget");
    EXPECT_EQ(untertitel(), "1 von 7 · Konten");
    EXPECT_EQ(eintrag(), "b:budget");
    testhilfe::testbild(&fenster(), "konten");

    ASSERT_TRUE(knopfKlicken("Weiter"));
    EXPECT_EQ(untertitel(), "2 von 7 · Zeitraum");
    QRadioButton* sechs = nullptr;
    for (auto* r : wizard->findChildren<QRadioButton*>())
        if (r->text() == "Letzte 6 Monate" && r->isVisible()) sechs = r;
    ASSERT_TRUE(sechs);
    QTest::mouseClick(sechs, Qt::LeftButton, {}, QPoint(8, sechs->height() / 2));
    aufraeumen();
    const auto gespeichert = BudgetEinstellungen::ausOrdner(TilomaOrdner(ordner()));
    ASSERT_TRUE(gespeichert);
    EXPECT_EQ(gespeichert->monate, 6);
    testhilfe::testbild(&fenster(), "zeitraum");

    ASSERT_TRUE(knopfKlicken("Weiter"));
    EXPECT_EQ(untertitel(), "3 von 7 · Einnahmen");

    ASSERT_TRUE(modusKlicken("Manuell"));
    EXPECT_EQ(einstellungen().value("budgetModus").toString(), "manuell");
    EXPECT_FALSE(sichtbar<BudgetAnsicht>());
    EXPECT_EQ(untertitel(), "Manuell");
    ASSERT_TRUE(modusKlicken("Automatik"));
    EXPECT_EQ(einstellungen().value("budgetModus").toString(), "automatik");
    ASSERT_TRUE(sichtbar<BudgetAnsicht>());
    EXPECT_EQ(untertitel(), "1 von 7 · Konten");
}

namespace {

// The screenshot series on the walk's folder, with short pauses.
class BudgetFotoRundgang : public Rundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        u.bildschirmfotos = std::optional<QString>(qt((fotos.pfad()).string()));
        u.fotoOptionen.anfang = std::chrono::milliseconds(200);
        u.fotoOptionen.nachEintrag = std::chrono::milliseconds(400);
        u.fotoOptionen.nachModus = std::chrono::milliseconds(200);
        u.fotoOptionen.beenden = [this] { fertig = true; };
    }
    testhilfe::TempOrdner fotos;
    bool fertig = false;
};

}  // namespace

TEST_F(BudgetFotoRundgang, SerieZeigtDenAssistenten) {
    ASSERT_TRUE(testhilfe::warteBis([this] { return fertig; }, 60000));
    const QImage bild(qt((fotos.pfad() / "budget.png").string()));
    ASSERT_FALSE(bild.isNull());
    testhilfe::testbild(QPixmap::fromImage(bild), "budget");
}
