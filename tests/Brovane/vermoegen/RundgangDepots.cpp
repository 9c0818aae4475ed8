// The walk through the depots: "Vermögen" › "Depots", the sidebar's depot entry and a pending
// portfolio import, reached by clicks in the real window over the lived-in folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "Brovane/vermoegen/DepotAnsicht.h"
#include "Brovane/vermoegen/DepotImportBlatt.h"
#include "Brovane/vermoegen/DepotsUebersicht.h"
#include "core/vermoegen/DepotImport.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

namespace {

using RundgangDepots = testhilfe::Rundgang;

}  // namespace

TEST_F(RundgangDepots, UebersichtDateiUndImport) {
    // "Vermögen" › "Depots": the one depot file of the folder.
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Vermögen"));
    ASSERT_TRUE(modusKlicken("Depots"));
    auto* uebersicht = sichtbar<DepotsUebersicht>("DepotsUebersicht");
    ASSERT_NE(uebersicht, nullptr) << ansicht().toStdString();
    EXPECT_EQ(titel(), "Vermögen");
    EXPECT_EQ(untertitel(), "Depots");
    auto* seite = qobject_cast<DepotAnsicht*>(uebersicht->seite());
    ASSERT_NE(seite, nullptr);
    EXPECT_EQ(seite->kopfText(), "EquatePlus Ulvard");
    EXPECT_EQ(seite->unterzeileText(), "12 Transaktionen \u00B7 05.03.2021 bis 17.11.2024");
    testhilfe::testbild(&fenster(), "uebersicht");

    // The sidebar's depot entry: the same file on its own; typing in its search narrows the table.
    ASSERT_TRUE(aufklappen("Konten"));
    ASSERT_TRUE(aufklappen("Depots"));
    ASSERT_TRUE(zeileKlicken(zeile("EquatePlus Ulvard", "Depots")));
    EXPECT_EQ(eintrag(), "p:Depot_EquatePlus_Ulvard.csv");
    auto* depot = sichtbar<DepotAnsicht>("DepotAnsicht");
    ASSERT_NE(depot, nullptr) << ansicht().toStdString();
    EXPECT_EQ(depot->zeilenText(), "12 Zeilen");
    QTest::mouseClick(depot->suchFeld(), Qt::LeftButton);
    QTest::keyClicks(depot->suchFeld(), "verkauf sap");
    aufraeumen();
    EXPECT_EQ(depot->zeilenText(), "2 Zeilen");
    testhilfe::testbild(&fenster(), "depotdatei");

    // A portfolio export waiting: its sheet; "Übernehmen" writes the depot account.
    DepotPosition p;
    p.allokation = *Tag::init(2024, 3, 11);
    p.plan = "Own SAP 2024";
    p.typ = "Aktie";
    p.instrument = "SAP SE";
    p.beschreibung = "SAP SE Aktie";
    p.marktpreis = Dezimal(180);
    p.zugewiesen = Dezimal(10);
    p.verfuegbar = Dezimal(10);
    app().konten().depotPlanSetzen(
        DepotImport::planen({p}, nullptr, DepotImport::kontoDatei, testhilfe::Rundgang::heute()));
    aufraeumen(100);
    auto* blatt = fenster().findChild<DepotImportBlatt*>();
    ASSERT_NE(blatt, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blatt->isVisible(); }, 2000));
    testhilfe::testbild(&fenster(), "import");
    ASSERT_TRUE(knopfKlicken("Übernehmen"));
    aufraeumen(100);
    const std::string konto = testhilfe::dateiLesen(ordner() / "Konten" / "Konto_SAP_Depot_Ulvard.csv");
    EXPECT_NE(konto.find("SAP SE"), std::string::npos) << konto;
    EXPECT_EQ(eintrag(), "k:Konto_SAP_Depot_Ulvard.csv");
}
