// The walk through "Vermögen" › "Übersicht" and "Rente": the timeline over the lived-in folder
// and the three pension contracts, reached by clicks in the real window.
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/vermoegen/RenteAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"
#include "Brovane/vermoegen/Zellen.h"
#include "tests/Brovane/vermoegen/ZeitstrahlMessen.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

namespace {

class RundgangZeitstrahl : public testhilfe::Rundgang {
protected:
    ::testing::AssertionResult vermoegenOeffnen() {
        if (auto r = aufklappen("Applikationen"); !r) return r;
        return zeileKlicken("Vermögen");
    }
};

}  // namespace

TEST_F(RundgangZeitstrahl, UebersichtUndRente) {
    ASSERT_TRUE(vermoegenOeffnen());
    ASSERT_TRUE(modusKlicken(QString::fromUtf8("Übersicht")));
    auto* z = sichtbar<ZeitstrahlAnsicht>("ZeitstrahlAnsicht");
    ASSERT_NE(z, nullptr) << ansicht().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return z->geladen(); }, 30000));
    aufraeumen(100);
    EXPECT_EQ(titel(), QString::fromUtf8("Vermögen"));
    EXPECT_EQ(untertitel(), QString::fromUtf8("Zeitstrahl bis 2052 · SAP 231,4\u00a0€ (Export)"));
    // The overview file follows the run.
    const auto datei = ordner() / "Auswertungen" / "ZeitstrahlUebersicht.csv";
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(datei); }, 5000));
    EXPECT_NE(testhilfe::dateiLesen(datei).find("2052"), std::string::npos);

    // A click on the year 2027 opens its details.
    QTreeView* liste = z->jahresListe();
    const QModelIndex i = z->jahresModell()->index(z->jahresModell()->zeileVon(2027), 0);
    liste->scrollTo(i);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(i).center());
    aufraeumen();
    EXPECT_TRUE(z->offen().count(2027));
    EXPECT_TRUE(liste->isExpanded(i));
    // "Nach Steuer" is stored and starts no run.
    const auto laeufe = z->gestarteteLaeufe();
    ASSERT_TRUE(knopfKlicken("Nach Steuer"));
    aufraeumen(100);
    EXPECT_TRUE(einstellungen().value("zeitstrahlNachSteuer").toBool());
    EXPECT_EQ(z->gestarteteLaeufe(), laeufe);
    testhilfe::testbild(&fenster(), "zeitstrahl");

    // Room at the default size: column 4 holds Own, Move and Grow on one line, every figure whole.
    EXPECT_TRUE(zeitmessen::zahlenGanz(z));
    int ownZeilen = 0;
    EXPECT_TRUE(zeitmessen::spalteVier(z, true, &ownZeilen));
    EXPECT_GT(ownZeilen, 20);

    // With the form open the years keep "Jahr" and "Tagesgeld" in view: nothing scrolls sideways.
    ASSERT_TRUE(knopfKlicken("Neuer Eintrag"));
    aufraeumen(100);
    ASSERT_TRUE(z->rechteSpalte()->isVisible());
    EXPECT_EQ(zeitmessen::seitwaerts(z), 0);
    EXPECT_TRUE(zeitmessen::zahlenGanz(z));
    {
        const QModelIndex i = z->jahresModell()->index(z->jahresModell()->zeileVon(2052), 0);
        liste->scrollTo(i);
        aufraeumen();
        const auto vorne = ZeitstrahlDelegat::spalten(liste->visualRect(i), z->delegat()->aktuelleBreiten());
        const QRect jahrUndTagesgeld = vorne[0].united(vorne[1]);
        EXPECT_TRUE(liste->viewport()->visibleRegion().boundingRect().contains(jahrUndTagesgeld));
        EXPECT_TRUE(zeitmessen::spalteVier(z, false));
    }
    testhilfe::testbild(&fenster(), "zeitstrahl-formular");
    ASSERT_TRUE(knopfKlicken("Abbrechen"));
    EXPECT_FALSE(z->rechteSpalte()->isVisible());

    // The pension page: the statutory pension, then the projection as basis.
    ASSERT_TRUE(modusKlicken("Rente"));
    auto* r = sichtbar<RenteAnsicht>("RenteAnsicht");
    ASSERT_NE(r, nullptr) << ansicht().toStdString();
    EXPECT_EQ(untertitel(), "Rente");
    EXPECT_EQ(r->leer(), nullptr);
    ASSERT_TRUE(knopfKlicken("Hochrechnung"));
    aufraeumen();
    EXPECT_EQ(einstellungen().value("drvRenteBasis").toString(), "hochrechnung");
    testhilfe::testbild(&fenster(), "rente-drv");
    ASSERT_TRUE(knopfKlicken("SAP Betriebsrente"));
    aufraeumen();
    ASSERT_NE(r->tabelle(), nullptr);
    EXPECT_EQ(r->tabelle()->modell()->rowCount(), 3);
    testhilfe::testbild(&fenster(), "rente-sap");

    // Back on the timeline, the changed basis is a new input: a fresh view runs with it.
    ASSERT_TRUE(modusKlicken(QString::fromUtf8("Übersicht")));
    z = sichtbar<ZeitstrahlAnsicht>("ZeitstrahlAnsicht");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->drvBasis(), "hochrechnung");
    ASSERT_TRUE(QTest::qWaitFor([&] { return z->geladen(); }, 30000));
}
