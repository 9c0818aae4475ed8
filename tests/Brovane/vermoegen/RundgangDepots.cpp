// The walk through the depots ("Vermögen" › "Depots", the sidebar's depot entry, a pending
// portfolio import) and the timeline's form, panel and check-off sheet, reached by clicks in the
// real window over the lived-in folder.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QAbstractButton>
#include <QTest>
#include <QTreeView>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/vermoegen/DepotAnsicht.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/vermoegen/DepotImportBlatt.h"
#include "Brovane/vermoegen/DepotsUebersicht.h"
#include "Brovane/vermoegen/LVAuswertungAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlFormulare.h"
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"
#include "core/vermoegen/DepotImport.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

namespace {

using RundgangDepots = testhilfe::Rundgang;

void tippen(QLineEdit* feld, const QString& text) {
    QTest::mouseClick(feld, Qt::LeftButton);
    feld->selectAll();
    QTest::keyClicks(feld, text);
}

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
    // The depot account first, then the share plan's file; a click on the file shows it.
    EXPECT_EQ(uebersicht->auswahl()->segmente(), (QStringList{"SAP Depot Ulvard", "EquatePlus Ulvard"}));
    // Each segment's label shows whole (or shortened with "…"), never cut at its ends.
    for (QAbstractButton* b : uebersicht->auswahl()->findChildren<QAbstractButton*>())
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
    EXPECT_NE(qobject_cast<LVAuswertungAnsicht*>(uebersicht->seite()), nullptr);
    ASSERT_TRUE(modusKlicken("EquatePlus Ulvard"));
    // A reload while the walk waited may have built the view anew.
    uebersicht = sichtbar<DepotsUebersicht>("DepotsUebersicht");
    ASSERT_NE(uebersicht, nullptr) << ansicht().toStdString();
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
    const auto vorher = testhilfe::dateiLesen(ordner() / "Konten" / "Konto_SAP_Depot_Ulvard.csv");
    const auto konto = app().konten().konto(DepotImport::kontoDatei);
    ASSERT_TRUE(konto);
    app().konten().depotPlanSetzen(DepotImport::planen({p}, &*konto, DepotImport::kontoDatei, heute()));
    aufraeumen(100);
    auto* blatt = fenster().findChild<DepotImportBlatt*>();
    ASSERT_NE(blatt, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blatt->isVisible(); }, 2000));
    testhilfe::testbild(&fenster(), "import");
    // Beside the sheet the depot page shows its figures whole and scrolls only downwards.
    {
        auto* depot = sichtbar<DepotAnsicht>();
        ASSERT_NE(depot, nullptr);
        auto* seite = depot->findChild<QScrollArea*>("DepotSeite");
        ASSERT_NE(seite, nullptr);
        EXPECT_EQ(seite->horizontalScrollBar()->maximum(), 0);
        QTableView* t = depot->tabelle();
        ASSERT_GT(t->model()->rowCount(), 0);
        int summe = 0;
        for (int c = 0; c < t->model()->columnCount(); ++c) summe += t->columnWidth(c);
        EXPECT_LE(summe, t->viewport()->width());
        // The figures' titles stay whole (those of kind and instrument may end in "…").
        const QFontMetrics kopf(t->horizontalHeader()->font());
        for (int c : {0, 2, 3, 5, 6, 7}) {
            const QString titel = t->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(t->columnWidth(c), kopf.horizontalAdvance(titel) + 8) << titel.toStdString();
        }
        for (int r = 0; r < t->model()->rowCount(); ++r)
            for (int c : {0, 2, 3, 5, 6, 7}) {
                const QModelIndex i = t->model()->index(r, c);
                QStyleOptionViewItem o;
                o.initFrom(t->viewport());
                o.font = t->font();
                EXPECT_GE(t->columnWidth(c), t->itemDelegate()->sizeHint(o, i).width()) << i.data().toString().toStdString();
            }
    }
    ASSERT_TRUE(knopfKlicken("Übernehmen"));
    aufraeumen(100);
    const std::string nachher = testhilfe::dateiLesen(ordner() / "Konten" / "Konto_SAP_Depot_Ulvard.csv");
    EXPECT_NE(nachher, vorher);
    EXPECT_NE(nachher.find("SAP SE"), std::string::npos) << nachher;
    EXPECT_EQ(eintrag(), "k:Konto_SAP_Depot_Ulvard.csv");
}

TEST_F(RundgangDepots, ZeitstrahlEintragPlanungUndHaken) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Vermögen"));
    ASSERT_TRUE(modusKlicken("Übersicht"));
    auto* zeit = sichtbar<ZeitstrahlAnsicht>("ZeitstrahlAnsicht");
    ASSERT_NE(zeit, nullptr) << ansicht().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return zeit->geladen(); }, 20000));
    const auto csv = ordner() / "Auswertungen" / "Zeitstrahl.csv";

    // "Neuer Eintrag": the form beside the years; "Speichern" appends the entry.
    ASSERT_TRUE(knopfKlicken("Neuer Eintrag"));
    aufraeumen();
    auto* form = qobject_cast<ZeitstrahlFormular*>(zeit->rechterInhalt());
    ASSERT_NE(form, nullptr);
    tippen(form->titelFeld(), "Reise");
    tippen(form->betragFeld(), "-3.500,00");
    bild("formular");
    QTest::mouseClick(form->speichernKnopf(), Qt::LeftButton);
    aufraeumen(100);
    EXPECT_NE(testhilfe::dateiLesen(csv).find(";Reise;-3.500,00 €;"), std::string::npos) << testhilfe::dateiLesen(csv);
    EXPECT_FALSE(qobject_cast<ZeitstrahlFormular*>(zeit->rechterInhalt()));

    // "Planung": the panel; an inflation of 3 % reaches "Zeitstrahl.json".
    ASSERT_TRUE(knopfKlicken("Planung"));
    aufraeumen();
    auto* planung = qobject_cast<ZeitstrahlPlanung*>(zeit->rechterInhalt());
    ASSERT_NE(planung, nullptr);
    // "2.5" is 2,5 %, never 25 %.
    tippen(planung->inflationFeld(), "2.5");
    bild("planung");
    QTest::mouseClick(planung->speichernKnopf(), Qt::LeftButton);
    aufraeumen(100);
    const std::string json = testhilfe::dateiLesen(ordner() / "Auswertungen" / "Zeitstrahl.json");
    EXPECT_NE(json.find("0.025"), std::string::npos) << json;

    // The year of the new entry, opened; its circle opens the check-off sheet.
    ZeitstrahlJahreModell* m = zeit->jahresModell();
    QTreeView* liste = zeit->jahresListe();
    QModelIndex reise;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->zeileVon(heute().jahr) >= 0; }, 20000));
    const QModelIndex jahr = m->index(m->zeileVon(heute().jahr), 0);
    liste->scrollTo(jahr);
    aufraeumen();
    if (!zeit->offen().count(heute().jahr)) {
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(jahr).center());
        aufraeumen();
    }
    ASSERT_TRUE(zeit->offen().count(heute().jahr));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex j = m->index(m->zeileVon(heute().jahr), 0);
            for (int r = 0; r < m->rowCount(j); ++r)
                if (const ZeitstrahlDetail* d = m->detail(m->index(r, 0, j)); d && d->titel == "Reise") {
                    reise = m->index(r, 0, j);
                    return true;
                }
            return false;
        },
        20000));
    liste->scrollTo(reise);
    aufraeumen();
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, ZeitstrahlDelegat::hakenRect(liste->visualRect(reise)).center());
    aufraeumen();
    auto* blatt = qobject_cast<ZeitstrahlAbhakenBlatt*>(zeit->blatt());
    ASSERT_NE(blatt, nullptr);
    EXPECT_EQ(blatt->betragFeld()->text(), "-3.500,00 €");
    tippen(blatt->betragFeld(), "-3.100,00");
    bild("abhaken");
    QTest::mouseClick(blatt->abhakenKnopf(), Qt::LeftButton);
    aufraeumen(100);
    EXPECT_NE(testhilfe::dateiLesen(csv).find("2026=-3.100,00 €"), std::string::npos) << testhilfe::dateiLesen(csv);
}
