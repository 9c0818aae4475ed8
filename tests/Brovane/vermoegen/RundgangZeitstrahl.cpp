// The walk through "Vermögen" › "Übersicht" and "Rente": the timeline over the lived-in folder
// and the three pension contracts, reached by clicks in the real window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/RenteAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlFormulare.h"
#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "Brovane/vermoegen/ZeitstrahlJahreModell.h"
#include "Brovane/vermoegen/Zellen.h"
#include "tests/Brovane/vermoegen/ZeitstrahlMessen.h"
#include "tests/hilfe/Rundgang.h"
#include "core/basis/CSV.h"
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
    // The walk's one pension pays 812,00 € a month from 1 May 2041. "Rente monatlich" of 2052
    // shows that month's 812 € (it showed the year's 9.744 €); the file keeps the year's
    // 12 × 812,00 = 9.744,00 € in "Renten".
    const ZeitJahrZeile* j52 = z->jahresModell()->jahrZeile(z->jahresModell()->zeileVon(2052));
    ASSERT_TRUE(j52);
    ASSERT_FALSE(j52->spalten[3].empty());
    EXPECT_EQ(j52->spalten[3][0].text, QString::fromUtf8("812\u00a0€"));
    {
        const std::string text = testhilfe::dateiLesen(datei);
        const auto zeile = text.find("\n2052;");
        ASSERT_NE(zeile, std::string::npos);
        const std::string jahr = text.substr(zeile, text.find('\n', zeile + 1) - zeile);
        EXPECT_NE(jahr.find(";9.744,00 €;"), std::string::npos) << jahr;
    }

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

// A row the phone wrote without an id, edited after the store loaded the file again: the edit
// lands in that row, which gets the form's id, and no second row appears.
TEST_F(RundgangZeitstrahl, ZeileOhneIdNachNeuemLaden) {
    const auto datei = ordner() / "Auswertungen" / "Zeitstrahl.csv";
    ASSERT_TRUE(std::filesystem::exists(datei));
    testhilfe::dateiSchreiben(datei, testhilfe::dateiLesen(datei) +
                                         ";Tagesgeld;Ohne ID;300,00 \u20AC;01.06.12028 (Do);einmalig;;;\r\n");
    daten().neuLaden();
    ASSERT_TRUE(testhilfe::warteBis([&] { return !daten().laedt(); }));

    ASSERT_TRUE(vermoegenOeffnen());
    ASSERT_TRUE(modusKlicken(QString::fromUtf8("\u00DCbersicht")));
    auto* z = sichtbar<ZeitstrahlAnsicht>("ZeitstrahlAnsicht");
    ASSERT_NE(z, nullptr) << ansicht().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return z->geladen(); }, 30000));
    QTreeView* liste = z->jahresListe();
    const QModelIndex jahr = z->jahresModell()->index(z->jahresModell()->zeileVon(2028), 0);
    liste->scrollTo(jahr);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(jahr).center());
    aufraeumen();
    QModelIndex zeile;
    for (int i = 0; i < z->jahresModell()->rowCount(jahr); ++i) {
        const QModelIndex k = z->jahresModell()->index(i, 0, jahr);
        if (const ZeitstrahlDetail* d = z->jahresModell()->detail(k); d && d->titel == "Ohne ID") zeile = k;
    }
    ASSERT_TRUE(zeile.isValid());
    liste->scrollTo(zeile);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, ZeitstrahlDelegat::stiftRect(liste->visualRect(zeile)).center());
    aufraeumen();
    ASSERT_TRUE(z->entwurf());
    const std::string id = z->entwurf()->id;

    // The store loads again, as after every change on the phone.
    daten().neuLaden();
    ASSERT_TRUE(testhilfe::warteBis([&] { return !daten().laedt(); }));
    aufraeumen();
    ASSERT_NE(z->rechterInhalt(), nullptr);
    auto* form = qobject_cast<ZeitstrahlFormular*>(z->rechterInhalt());
    if (!form) form = z->rechterInhalt()->findChild<ZeitstrahlFormular*>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    form->betragFeld()->selectAll();
    QTest::keyClicks(form->betragFeld(), "350,00");
    QTest::mouseClick(form->speichernKnopf(), Qt::LeftButton);
    aufraeumen();
    EXPECT_FALSE(z->entwurf());

    const Tabelle t = CSV::lesen(testhilfe::dateiLesen(datei));
    int gefunden = 0;
    for (const Zeile& r : t.zeilen) {
        if (Tabelle::zelle(r, t.spaltenIndex("Titel")) != "Ohne ID") continue;
        ++gefunden;
        EXPECT_EQ(Tabelle::zelle(r, t.spaltenIndex("Betrag")), "350,00 \u20AC");
        EXPECT_EQ(Tabelle::zelle(r, t.spaltenIndex("ID")), id);
    }
    EXPECT_EQ(gefunden, 1);
}

// "Neuer Eintrag" and "Planung" stand beside the years: Escape closes each, as "Abbrechen" does.
TEST_F(RundgangZeitstrahl, EscapeSchliesstFormulare) {
    ASSERT_TRUE(vermoegenOeffnen());
    ASSERT_TRUE(modusKlicken(QString::fromUtf8("Übersicht")));
    auto* z = sichtbar<ZeitstrahlAnsicht>("ZeitstrahlAnsicht");
    ASSERT_TRUE(z);
    ASSERT_TRUE(QTest::qWaitFor([&] { return z->geladen(); }, 30000));
    // The keys go to the window the user works in.
    fenster().activateWindow();
    (void)QTest::qWaitForWindowActive(&fenster(), 2000);
    aufraeumen();
    ASSERT_TRUE(knopfKlicken("Neuer Eintrag"));
    ASSERT_TRUE(z->entwurf());
    ASSERT_TRUE(z->rechteSpalte()->isVisible());
    taste(Qt::Key_Escape);
    EXPECT_FALSE(z->entwurf());
    EXPECT_FALSE(z->rechteSpalte()->isVisible());

    ASSERT_TRUE(knopfKlicken("Planung"));
    ASSERT_TRUE(z->planungOffen());
    ASSERT_TRUE(z->rechteSpalte()->isVisible());
    taste(Qt::Key_Escape);
    EXPECT_FALSE(z->planungOffen());
    EXPECT_FALSE(z->rechteSpalte()->isVisible());
}
