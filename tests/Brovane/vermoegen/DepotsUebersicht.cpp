/*
 * Checks the page that gathers depot accounts and depot files into one row of segments and shows
 * the page of the chosen entry. The first test calls the static functions that build the list and
 * pick the current entry. The second keeps one overview alive while the model changes under it, so
 * each step starts from the state the last one left. What it shows depends on the entry: an empty
 * view, a DepotAnsicht for a file or an LVAuswertungAnsicht for an account.
 */
#include "Brovane/vermoegen/DepotsUebersicht.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/DepotAnsicht.h"
#include "core/basis/CSV.h"
#include "tests/Brovane/vermoegen/BlattHilfe.h"
#include "tests/hilfe/Testbild.h"

using blatthilfe::Umgebung;

namespace {

// One executed sale is enough here, as these tests look at names and pages and not at sums.
DepotDatei depot(std::string name) {
    return {std::move(name), CSV::lesen("Auftragsnummer;Datum;Auftragsart;Status;Nettoerlös\r\n"
                                        "A1;05.03.2024;Verkauf;Ausgeführt;100,00\r\n")};
}

// The base is built first, so the settings exist when modell(false) runs, and they are destroyed
// after m and daten, which both use them. daten gets an app folder of its own, apart from the
// model's.
struct Ordner : Umgebung {
    std::unique_ptr<AppModell> m = modell(false);
    std::unique_ptr<TilomaDaten> daten;
    Ordner() {
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "app";
        daten = std::make_unique<TilomaDaten>(u);
    }
};

}  // namespace

TEST(DepotsUebersicht, EintraegeUndWahl) {
    // An account counts when its lower-cased name contains "_depot_", in whatever place:
    // "Konto_Depot_Giro" is in, while "Konto_Depotbank_Giro" is out for want of the second
    // underscore. Zeta stands before Bank to show that the given order is kept and not sorted.
    const std::vector<Konto> konten = {Konto::neu("Konto_Sparkasse_Giro_Haushalt.csv"),
                                       Konto::neu("Konto_Zeta_Depot_Haushalt.csv"),
                                       Konto::neu("Konto_Bank_DEPOT_Ostrelle.csv"),
                                       Konto::neu("Konto_Depot_Giro_Ulvard.csv"),
                                       Konto::neu("Konto_Depotbank_Giro_Ulvard.csv")};
    const std::vector<DepotDatei> depots = {depot("Depot_Aa.csv"), depot("Depot_SAP-Zeitplan_Ulvard.csv")};
    const auto e = DepotsUebersicht::eintraege(konten, depots);
    // Accounts first (by the lower-cased "_depot_"), whatever the names; then the files.
    const std::vector<DepotsUebersicht::Eintrag> erwartet = {
        {"Konto_Zeta_Depot_Haushalt.csv", "Zeta Depot Haushalt", false},
        {"Konto_Bank_DEPOT_Ostrelle.csv", "Bank DEPOT Ostrelle", false},
        {"Konto_Depot_Giro_Ulvard.csv", "Depot Giro Ulvard", false},
        {"Depot_Aa.csv", "Aa", true},
        {"Depot_SAP-Zeitplan_Ulvard.csv", "SAP Zeitplan Ulvard", true},
    };
    ASSERT_EQ(e.size(), erwartet.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].id, erwartet[i].id);
        EXPECT_EQ(e[i].name, erwartet[i].name);
        EXPECT_EQ(e[i].istDatei, erwartet[i].istDatei);
    }
    struct Fall {
        std::optional<std::string> wahl;
        std::string id;
    };
    // Without a choice the first entry is current, and so it is when the chosen one no longer
    // exists.
    for (const Fall& f : {Fall{std::nullopt, "Konto_Zeta_Depot_Haushalt.csv"}, Fall{"Depot_Aa.csv", "Depot_Aa.csv"},
                          Fall{"Depot_Weg.csv", "Konto_Zeta_Depot_Haushalt.csv"}})
        EXPECT_EQ(DepotsUebersicht::aktuell(e, f.wahl)->id, f.id);
    // An empty list has no current entry, so the result has to be checked for null before use.
    EXPECT_EQ(DepotsUebersicht::aktuell({}, std::nullopt), nullptr);
}

TEST(DepotsUebersicht, SeitenJeDepot) {
    Ordner o;
    DepotsUebersicht v(*o.m, *o.daten, {});
    v.resize(1200, 760);
    // Nothing: only the content-unavailable view.
    auto* leer = qobject_cast<KeinInhalt*>(v.seite());
    // qobject_cast gives null for another class, so each cast in this test also checks which kind
    // of page is up.
    ASSERT_NE(leer, nullptr);
    EXPECT_EQ(leer->titel(), "Noch kein Depot");
    EXPECT_EQ(leer->beschreibung(), "Importiere den EquatePlus-Export oder lege unter Konten ein Konto der Art "
                                    "\u201EDepot\u201C an.");
    // isVisibleTo gives an answer before the overview itself is shown.
    EXPECT_FALSE(v.auswahl()->isVisibleTo(&v));

    // One depot file: its page without a picker.
    o.m->depotsSetzen({depot("Depot_EquatePlus_Ulvard.csv")});
    auto* eins = qobject_cast<DepotAnsicht*>(v.seite());
    ASSERT_NE(eins, nullptr);
    EXPECT_EQ(eins->gezeigteDatei(), "Depot_EquatePlus_Ulvard.csv");
    EXPECT_FALSE(v.auswahl()->isVisibleTo(&v));
    v.show();
    QTest::qWait(50);
    testhilfe::testbild(&v, "ein-depot");

    // An account and a file: the account first; a click on the file shows it.
    o.m->kontenSetzen({Konto::neu("Konto_Bank_DEPOT_Ostrelle.csv")});
    EXPECT_TRUE(v.auswahl()->isVisibleTo(&v));
    EXPECT_EQ(v.auswahl()->segmente(), (QStringList{"Bank DEPOT Ostrelle", "EquatePlus Ulvard"}));
    // The file's page was up until now, but nobody had chosen it. With no choice made, the first
    // entry wins, and accounts stand before files.
    EXPECT_NE(qobject_cast<LVAuswertungAnsicht*>(v.seite()), nullptr);
    auto knoepfe = v.auswahl()->findChildren<QAbstractButton*>();
    // Secures index 1 below, the button of the file's segment.
    ASSERT_EQ(knoepfe.size(), 2);
    QTest::mouseClick(knoepfe[1], Qt::LeftButton);
    auto* datei = qobject_cast<DepotAnsicht*>(v.seite());
    ASSERT_NE(datei, nullptr);
    EXPECT_EQ(v.gezeigt(), "Depot_EquatePlus_Ulvard.csv");
    QTest::qWait(50);
    testhilfe::testbild(&v, "zwei-depots");

    // The same entry after a reload keeps its page; gone, the first entry shows again.
    o.m->depotsSetzen({depot("Depot_EquatePlus_Ulvard.csv"), depot("Depot_B.csv")});
    // Compares pointers: the reload must keep the very same page object, not build an equal one.
    // This also keeps datei usable for the check of its menu below.
    EXPECT_EQ(v.seite(), datei);
    // Two files: the overview's segment is the one picker, the page brings none.
    EXPECT_EQ(v.auswahl()->segmente(), (QStringList{"Bank DEPOT Ostrelle", "EquatePlus Ulvard", "B"}));
    EXPECT_FALSE(datei->depotWahlAktion()->isVisible());
    // The same page opened by itself keeps its picker.
    DepotAnsicht allein(*o.m, std::string("Depot_B.csv"));
    EXPECT_TRUE(allein.depotWahlAktion()->isVisible());
    o.m->depotsSetzen({depot("Depot_B.csv")});
    // The chosen file is gone, so the first entry takes over, in the shown page and in the marked
    // segment alike. datei is not used any more from here on, since its page has been replaced.
    EXPECT_EQ(v.gezeigt(), "Konto_Bank_DEPOT_Ostrelle.csv");
    EXPECT_EQ(v.auswahl()->gewaehlt(), 0);
    EXPECT_NE(qobject_cast<LVAuswertungAnsicht*>(v.seite()), nullptr);
}
