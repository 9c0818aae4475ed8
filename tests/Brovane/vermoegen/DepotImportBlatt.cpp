/*
 * Drives the sheet that previews a portfolio import and writes it into an account once it is
 * confirmed. Plans are made by hand in plan(); where the sheet is to write or cancel, the plan is
 * first put into the model with depotPlanSetzen and the sheet is built from the model's plan. The
 * tests then follow the click through the file in "Konten", the undo stack, the model's pending
 * plan and the callback. The callback counts in danach and runs when an import was really taken
 * over, not on cancelling or refusing.
 */
#include "Brovane/vermoegen/DepotImportBlatt.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include "core/basis/CSV.h"
#include "tests/Brovane/vermoegen/BlattHilfe.h"
#include "tests/hilfe/Testbild.h"

using blatthilfe::Umgebung;
namespace fs = std::filesystem;

namespace {

// The figures fit together: mantissa 18250 with 2 decimals is a rate of 182,50, ten pieces make
// the 1825 available, and two more the 365 locked. With neu false the plan also has the old table,
// whose 1500,00 equals wertVorher.
DepotPlan plan(bool neu) {
    DepotPlan p;
    p.dateiname = "Konto_SAP_Depot_Ulvard.csv";
    p.neuesKonto = neu;
    p.stand = Tag{2025, 3, 14};
    p.kurs = Dezimal::ausMantisse(18250, 2);
    p.wertVerfuegbar = Dezimal(1825);
    p.wertGesperrt = Dezimal(365);
    p.wertVorher = Dezimal(1500);
    p.gewachsen = {"Own 2024 · 10 Stück"};
    p.ergebnis = CSV::lesen("Konto;Datum;Betrag\r\nSAP Depot;14.03.2025;1825,00\r\n");
    if (!neu) p.alt = CSV::lesen("Konto;Datum;Betrag\r\nSAP Depot;01.01.2025;1500,00\r\n");
    return p;
}

}  // namespace

TEST(DepotImportBlatt, ZahlenUndAbschnitte) {
    Umgebung u;
    auto m = u.modell();
    struct Fall {
        bool neu;
        QStringList abschnitte;
        bool saldo;
    };
    // A new account gets an extra line saying so and no "Saldo bisher"; an existing one is the
    // other way round.
    for (const Fall& f : {Fall{true, {"Portfolio \u00B7 Stand 14.03.2025", "Das Depot-Konto wird neu angelegt.",
                                      "Menge gestiegen (1)"},
                               false},
                          Fall{false, {"Portfolio \u00B7 Stand 14.03.2025", "Menge gestiegen (1)"}, true}}) {
        // No undo stack and an empty callback are enough here, as nothing is taken over.
        DepotImportBlatt blatt(*m, nullptr, plan(f.neu), {});
        EXPECT_EQ(blatt.abschnitte(), f.abschnitte);
        QStringList titel;
        for (const auto& [t, w] : blatt.zahlen()) titel << t;
        QStringList erwartet{"Konto", "Positionen im Export", "Kurs", "Wert verf\u00FCgbar (verkaufbar)",
                             "Wert gesperrt (RSU, noch nicht zugeteilt)"};
        if (f.saldo) erwartet << "Saldo bisher";
        EXPECT_EQ(titel, erwartet);
        EXPECT_EQ(blatt.zahlen()[0].second, "Konto_SAP_Depot_Ulvard");
        // Checks the two ends of the text and leaves open which space stands before the euro sign.
        EXPECT_TRUE(blatt.zahlen()[2].second.startsWith("182,50")) << blatt.zahlen()[2].second.toStdString();
        EXPECT_TRUE(blatt.zahlen()[2].second.endsWith("\u20AC"));
        EXPECT_TRUE(blatt.uebernehmenKnopf()->isEnabled());
    }
    DepotPlan ohneKurs = plan(true);
    // A plan without a rate keeps its line at index 2 and shows a dash there, so the lines after
    // it do not move up.
    ohneKurs.kurs.reset();
    EXPECT_EQ(DepotImportBlatt(*m, nullptr, ohneKurs, {}).zahlen()[2].second, "\u2013");

    // The account holds the result already: nothing to take over.
    DepotPlan gleich = plan(false);
    // Old and new table are made equal and the list of grown positions is emptied, so the plan
    // holds no change at all.
    gleich.alt = gleich.ergebnis;
    gleich.gewachsen.clear();
    int danach = 0;
    DepotImportBlatt fertig(*m, nullptr, gleich, [&] { ++danach; });
    EXPECT_EQ(fertig.abschnitte().back(), "Das Konto ist schon auf diesem Stand.");
    EXPECT_FALSE(fertig.uebernehmenKnopf()->isEnabled());
    // Called directly, past the disabled button: the method itself has to refuse as well, and the
    // callback must not run.
    fertig.uebernehmen();
    EXPECT_EQ(danach, 0);
}

TEST(DepotImportBlatt, UebernehmenUndAbbrechen) {
    Umgebung u;
    auto m = u.modell();
    QUndoStack undo;
    // The plan has to be in the model first, because the sheet below is built from the model's
    // plan.
    m->depotPlanSetzen(plan(true));
    int danach = 0;
    DepotImportBlatt blatt(*m, &undo, *m->depotPlan(), [&] { ++danach; });
    blatt.resize(460, 560);
    blatt.show();
    QTest::qWait(50);
    testhilfe::testbild(&blatt, "blatt");
    // The checks follow without a wait: by the time click() returns, the file is written, the plan
    // is cleared and the callback has run.
    blatt.uebernehmenKnopf()->click();
    EXPECT_EQ(danach, 1);
    EXPECT_FALSE(m->depotPlan());
    EXPECT_TRUE(fs::exists(u.konten() / "Konto_SAP_Depot_Ulvard.csv"));
    EXPECT_EQ(undo.undoText(), "Portfolio-Import");

    // "Abbrechen" drops every pending import, the queue of exports too.
    m->depotPlanSetzen(plan(true));
    // One export in the queue gives the cancelling something to clear.
    m->importWarteschlangeSetzen({Export::lesen("a.csv", "Datum;Betrag\r\n01.03.2024;1,00\r\n")});
    DepotImportBlatt zweites(*m, &undo, *m->depotPlan(), [&] { ++danach; });
    zweites.abbrechenKnopf()->click();
    EXPECT_FALSE(m->depotPlan());
    EXPECT_TRUE(m->importWarteschlange().empty());
    // Still 1 from the first sheet: cancelling does not call back.
    EXPECT_EQ(danach, 1);
}

TEST(DepotImportBlatt, SchreibtNurUeberDenGeplantenStand) {
    Umgebung u;
    const std::string name = "Konto_SAP_Depot_Ulvard.csv";
    const fs::path pfad = u.konten() / name;
    const std::string vorher = "Konto;Datum;Betrag\r\nSAP Depot;01.01.2025;1500,00\r\n";
    // Written before the model is made, so that its first read of the folder already finds the
    // account.
    testhilfe::dateiSchreiben(pfad, vorher);
    auto m = u.modell();
    QUndoStack undo;
    // Reads bytes the way an account table is built. The plan's old table and the later comparison
    // both go through it, so a difference comes from the file and not from two ways of reading.
    auto lesen = [&](const std::string& bytes) { return *Konto::ausTabelle(name, CSV::lesen(bytes, Konto::kopfSpalten())).tabelle; };
    DepotPlan p = plan(false);
    p.alt = lesen(vorher);
    m->depotPlanSetzen(p);

    // Changed after the preview: nothing written, the plan made again over the file as it is.
    const std::string geaendert = vorher + "SAP Depot;02.01.2025;10,00\r\n";
    // The file now has one row more than the plan was made for, and the model's plan is not
    // touched. The click has to notice this by comparing with the file itself.
    testhilfe::dateiSchreiben(pfad, geaendert);
    int danach = 0;
    DepotImportBlatt blatt(*m, &undo, *m->depotPlan(), [&] { ++danach; });
    blatt.uebernehmenKnopf()->click();
    EXPECT_EQ(danach, 0);
    EXPECT_EQ(testhilfe::dateiLesen(pfad), geaendert);
    EXPECT_EQ(undo.count(), 0);
    ASSERT_TRUE(m->fehlermeldung());
    EXPECT_EQ(*m->fehlermeldung(), "\u201EKonto_SAP_Depot_Ulvard.csv\u201C wurde inzwischen ge\u00e4ndert. Die Vorschau "
                                   "ist jetzt aktualisiert, bitte noch einmal pr\u00fcfen.");
    ASSERT_TRUE(m->depotPlan());
    // The model's plan now rests on the changed file, so the next sheet can write over it.
    EXPECT_EQ(m->depotPlan()->alt, lesen(geaendert));

    // The new plan writes; undo puts the bytes back.
    DepotImportBlatt neu(*m, &undo, *m->depotPlan(), [&] { ++danach; });
    // This takes a second sheet, built from the remade plan; the first was built from the outdated
    // one.
    neu.uebernehmenKnopf()->click();
    EXPECT_EQ(danach, 1);
    EXPECT_NE(testhilfe::dateiLesen(pfad), geaendert);
    EXPECT_EQ(undo.undoText(), "Portfolio-Import");
    // Undo has to bring back the changed file byte for byte, including the row added from outside,
    // and not the state the first plan knew.
    undo.undo();
    EXPECT_EQ(testhilfe::dateiLesen(pfad), geaendert);

    // Already on this state: Return does nothing.
    DepotPlan gleich = plan(false);
    gleich.alt = gleich.ergebnis;
    gleich.gewachsen.clear();
    DepotImportBlatt fertig(*m, &undo, gleich, [&] { ++danach; });
    blatthilfe::bildSichern(fertig, "unveraendert");
    // The key goes to the sheet and then to its disabled button, two ways by which Return could
    // start the import. The count stays at 1 and the file as the undo left it.
    QTest::keyClick(&fertig, Qt::Key_Return);
    QTest::keyClick(fertig.uebernehmenKnopf(), Qt::Key_Return);
    EXPECT_EQ(danach, 1);
    EXPECT_EQ(testhilfe::dateiLesen(pfad), geaendert);
}
