// The walk through the main window: the sidebar, the tasks tab, the accounts
// and the vault, clicked as a user clicks them after the first load.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QStandardItem>
#include <filesystem>
#include <string>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/aufgaben/AllesAnsicht.h"
#include "Brovane/ansicht/DetailRoute.h"
#include "core/aufgaben/Aufgabe.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/TooltipText.h"

using testhilfe::Rundgang;

namespace {

// The view a routed entry shows: the pane's view or a visible view inside its wrapper.
::testing::AssertionResult zeigt(const QWidget* pane, const QString& name) {
    if (!pane) return ::testing::AssertionFailure() << "kein Bereich gezeigt";
    if (pane->objectName() == name) return ::testing::AssertionSuccess();
    for (const QWidget* w : pane->findChildren<QWidget*>(name))
        if (w->isVisibleTo(pane)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "gezeigt: " << pane->objectName().toStdString() << ", erwartet: " << name.toStdString();
}

// After the deferred deletes the pane holds exactly one view.
::testing::AssertionResult eineAnsicht(const QWidget* pane) {
    if (!pane || !pane->parentWidget()) return ::testing::AssertionFailure() << "kein Bereich gezeigt";
    int n = 0;
    for (const QWidget* w : pane->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) ++n;
    if (n == 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n << " Ansichten im Detailbereich";
}

// Clicks the disclosure arrow of one of the sidebar's sections.
::testing::AssertionResult abschnittAufklappen(Hauptfenster& f, Hauptfenster::Abschnitt a) {
    QStandardItem* kopf = f.abschnitt(a);
    if (!kopf) return ::testing::AssertionFailure() << "kein solcher Abschnitt";
    QTreeView* baum = f.seitenleiste();
    if (baum->isExpanded(kopf->index())) return ::testing::AssertionSuccess();
    baum->scrollTo(kopf->index());
    const QRect r = baum->visualRect(kopf->index());
    QTest::mouseClick(baum->viewport(), Qt::LeftButton, {}, QPoint(r.left() - baum->indentation() / 2, r.center().y()));
    QCoreApplication::processEvents();
    if (!baum->isExpanded(f.abschnitt(a)->index()))
        return ::testing::AssertionFailure() << "der Pfeil von „" << kopf->text().toStdString() << "“ schaltet nicht";
    return ::testing::AssertionSuccess();
}

// The row with that text directly under a section.
QModelIndex unter(Hauptfenster& f, Hauptfenster::Abschnitt a, const QString& text) {
    QStandardItem* kopf = f.abschnitt(a);
    for (int r = 0; kopf && r < kopf->rowCount(); ++r)
        if (kopf->child(r)->text() == text) return kopf->child(r)->index();
    return {};
}

}  // namespace

// After the first load a click, an arrow key and a double click on a row route
// the pane and store the selection.
TEST_F(Rundgang, SeitenleisteNavigiert) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(aufklappen("Aufgaben"));
    ASSERT_TRUE(aufklappen("Kategorien"));
    struct Fall {
        const char* zeile;
        const char* eintrag;
        const char* ansicht;
        const char* titel;
    };
    const Fall faelle[] = {
        {"Diese Woche", "a:woche", "AufgabenReiter", "Diese Woche"},
        {"Journal", "b:journal", "BereichAnsicht", "Journal"},
        {"Konten", "b:kontenUebersicht", "KontenListe", "Konten"},
        {"Ohne Kategorie", "a:andere", "AufgabenAnsicht", "Ohne Kategorie"},
        {"Aufgaben", "b:aufgaben", "AllesAnsicht", "Aufgaben"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        ASSERT_TRUE(zeileKlicken(f.zeile));
        EXPECT_EQ(eintrag(), f.eintrag);
        EXPECT_TRUE(zeigt(ansichtWidget(), f.ansicht));
        EXPECT_EQ(titel(), f.titel);
    }

    // The arrow key moves on to the next row, "Heute".
    seitenleiste()->setFocus();
    QTest::keyClick(seitenleiste(), Qt::Key_Down);
    aufraeumen();
    EXPECT_EQ(eintrag(), "a:heute");
    EXPECT_EQ(titel(), "Heute");

    // A double click selects as a click does.
    const QRect r = seitenleiste()->visualRect(zeile("Wichtig"));
    QTest::mouseDClick(seitenleiste()->viewport(), Qt::LeftButton, {}, r.center());
    aufraeumen();
    EXPECT_EQ(eintrag(), "a:wichtig");
    EXPECT_EQ(titel(), "Wichtig");
}

// Every selectable row and every mode of the area switcher, one after the other:
// each shows its view with a title, and no view is left behind in the pane.
TEST_F(Rundgang, JedeZeileUndJederModus) {
    for (const char* abschnitt : {"Applikationen", "Aufgaben", "Kategorien", "Haushalt", "Familie", "Kinder",
                                  "Finanzen", "Konten", "Giro", "Sparen", "Renten", "Kredite", "Depots", "Archiv", "Dokumente"})
        ASSERT_TRUE(aufklappen(abschnitt)) << abschnitt;
    ASSERT_TRUE(abschnittAufklappen(fenster(), Hauptfenster::Abschnitt::auswertungen));
    ASSERT_TRUE(abschnittAufklappen(fenster(), Hauptfenster::Abschnitt::einstellungen));

    SeitenleistenModell* m = fenster().seitenModell();
    const QModelIndexList alle =
        m->match(m->index(0, 0), Qt::DisplayRole, "*", -1, Qt::MatchWildcard | Qt::MatchRecursive);
    int geklickt = 0;
    for (const QModelIndex& i : alle) {
        const QString e = i.data(Hauptfenster::eintragRolle).toString();
        if (e.isEmpty()) continue;
        const QString text = i.data().toString();
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(zeileKlicken(i));
        ++geklickt;
        EXPECT_EQ(fenster().eintragRoh(), e);
        // The start selection is the default and stays unstored until another row is chosen.
        if (!(e.toStdString() == Eintrag::standard && eintrag().isEmpty())) EXPECT_EQ(eintrag(), e);
        const DetailRoute route = detailRoute(Eintrag::init(e.toStdString()), {}, true, true, {});
        EXPECT_TRUE(zeigt(ansichtWidget(), route.ansichtName()));
        EXPECT_FALSE(titel().isEmpty());
        EXPECT_TRUE(eineAnsicht(ansichtWidget()));

        auto* bereich = ansichtWidget()->findChild<BereichAnsicht*>();
        if (!bereich || !bereich->modusAuswahl() || !bereich->modusAuswahl()->isVisibleTo(&fenster())) continue;
        for (const QString& modus : bereich->modusAuswahl()->segmente()) {
            SCOPED_TRACE(modus.toStdString());
            ASSERT_TRUE(modusKlicken(modus));
            ASSERT_TRUE(bereich->inhalt());
            EXPECT_EQ(BereichAnsicht::modusTitel(bereich->funktion(), bereich->modus()), modus);
            EXPECT_FALSE(titel().isEmpty());
            EXPECT_TRUE(eineAnsicht(ansichtWidget()));
        }
    }
    EXPECT_GE(geklickt, 30);
}

// The functions that only the sections "Auswertungen" and "Einstellungen" list
// open with a click on their row.
TEST_F(Rundgang, AuswertungenUndEinstellungen) {
    using A = Hauptfenster::Abschnitt;
    ASSERT_TRUE(abschnittAufklappen(fenster(), A::auswertungen));
    ASSERT_TRUE(abschnittAufklappen(fenster(), A::einstellungen));
    struct Fall {
        A abschnitt;
        const char* zeile;
        const char* eintrag;
    };
    const Fall faelle[] = {
        {A::auswertungen, "Fixe Ausgaben", "b:fixeAusgaben"},
        {A::auswertungen, "Ausgaben Plan", "b:ausgabenPlan"},
        {A::einstellungen, "Einnahmen: Arten", "b:einnahmenArten"},
        {A::einstellungen, "Fixe Ausgaben: Zuordnen", "b:fixeAusgabenZuordnen"},
        {A::einstellungen, "Fixe Ausgaben: Arten", "b:fixeAusgabenArten"},
        {A::einstellungen, "Fixe Ausgaben: Wörter", "b:fixeAusgabenWoerter"},
        {A::einstellungen, "Budget: Eigene Posten", "b:budgetPosten"},
        {A::einstellungen, "Aufgaben: Projekte", "b:projekte"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        ASSERT_TRUE(zeileKlicken(unter(fenster(), f.abschnitt, QString::fromUtf8(f.zeile))));
        EXPECT_EQ(eintrag(), f.eintrag);
        const DetailRoute route = detailRoute(Eintrag::init(f.eintrag), {}, true, true, {});
        EXPECT_TRUE(zeigt(ansichtWidget(), route.ansichtName()));
        // The evaluations name themselves once the accounts are read, which the start's
        // background work may still be doing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !titel().isEmpty(); }, 10000));
        EXPECT_TRUE(eineAnsicht(ansichtWidget()));
    }
    bild("auswertungen-einstellungen");
}

// "Aufgaben: Projekte" is built anew by a reload of the store (an outside change): the list
// stays where the user scrolled it.
TEST_F(Rundgang, ProjekteBehaltenRollstandBeimNeuLaden) {
    // Projects enough to scroll, as in a lived-in folder, and one with "&" in its name, from the phone.
    const std::filesystem::path aufgaben = ordner() / "Aufgaben" / "Aufgaben.csv";
    std::string zeilen;
    for (int i = 10; i < 40; ++i)
        zeilen += "R80" + std::to_string(i) + ";Haushalt;Projekt " + std::to_string(i) + ";;;;;2026-12-20;;;;;;Schritt " +
                  std::to_string(i) + ";;;;;;;;;;\n";
    testhilfe::dateiSchreiben(aufgaben, testhilfe::dateiLesen(aufgaben) + zeilen);
    ASSERT_TRUE(aufgabeVonAussen("R9002", {"Familie", "Jonte", "Freizeit & Sport"}, "Schwimmkurs anmelden"));
    ASSERT_TRUE(abschnittAufklappen(fenster(), Hauptfenster::Abschnitt::einstellungen));
    ASSERT_TRUE(zeileKlicken(unter(fenster(), Hauptfenster::Abschnitt::einstellungen, "Aufgaben: Projekte")));
    auto* bereich = ansichtWidget()->findChild<BereichAnsicht*>();
    ASSERT_TRUE(bereich);
    // Its tooltip shows the path as written.
    auto* liste = bereich->inhalt()->findChild<QAbstractItemView*>();
    ASSERT_TRUE(liste);
    const QModelIndexList treffer = liste->model()->match(liste->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("Freizeit & Sport"), 1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(treffer.size(), 1);
    EXPECT_EQ(testhilfe::tooltipGezeigt(treffer.first().data(Qt::ToolTipRole).toString()),
              QStringLiteral("Familie › Jonte › Freizeit & Sport"));

    QPointer<QWidget> alt = bereich->inhalt();
    QScrollBar* rolle = rollbalken(alt);
    ASSERT_TRUE(rolle) << "nichts zu rollen";
    rolle->setValue(rolle->maximum() * 2 / 3);
    const int stand = rolle->value();
    ASSERT_GT(stand, 0);
    ASSERT_TRUE(vonAussenAendern());
    EXPECT_TRUE(alt.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    EXPECT_TRUE(testhilfe::warteBis([&] { return rollbalken(bereich->inhalt()) && rollbalken(bereich->inhalt())->value() == stand; }, 5000))
        << "gerollt " << (rollbalken(bereich->inhalt()) ? rollbalken(bereich->inhalt())->value() : -1) << " statt " << stand;
    bild("projekte-nach-neuladen");
}

// Opened sections stay open, and closed ones closed, when a task change rebuilds the rows;
// the rows still navigate afterwards.
TEST_F(Rundgang, AbschnitteBleibenNachAenderung) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(aufklappen("Aufgaben"));
    ASSERT_TRUE(aufklappen("Kategorien"));
    ASSERT_TRUE(aufklappen("Haushalt"));
    ASSERT_TRUE(aufklappen("Konten"));
    ASSERT_TRUE(aufklappen("Familie"));
    ASSERT_TRUE(zuklappen("Familie"));

    Aufgabe neu = daten().aufgaben().front();
    neu.id = "rundgang-neu";
    neu.titel = "Neue Kategorie im Rundgang";
    neu.kategorien = {"Rundgang"};
    neu.erledigt = false;
    neu.erledigtAm.reset();
    daten().aufgabeSpeichern(neu);
    aufraeumen();
    ASSERT_TRUE(zeile("Rundgang").isValid()) << "die Seitenleiste ist nicht neu aufgebaut";

    for (const char* auf : {"Applikationen", "Aufgaben", "Kategorien", "Haushalt", "Konten"})
        EXPECT_TRUE(offen(auf)) << auf;
    EXPECT_FALSE(offen("Familie"));
    EXPECT_FALSE(offen("Dokumente"));

    ASSERT_TRUE(zeileKlicken("Küche"));
    EXPECT_EQ(eintrag(), "c:Haushalt › Küche");
    EXPECT_EQ(titel(), "Haushalt › Küche");
}

// The tasks tab keeps its title, subtitle and toolbar from band to band and
// through its status and part segments.
TEST_F(Rundgang, ReiterBehaeltTitelUndLeiste) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(aufklappen("Aufgaben"));
    const QStringList werkzeuge = {"Neue Aufgabe", "Darstellung", "Heute", "Kalenderabgleich", "Details"};
    auto pruefen = [&](const QString& titelErwartet) {
        EXPECT_EQ(titel(), titelErwartet);
        EXPECT_TRUE(untertitel().endsWith(" offen")) << untertitel().toStdString();
        EXPECT_EQ(leiste(), werkzeuge);
        EXPECT_TRUE(eineAnsicht(ansichtWidget()));
    };
    ASSERT_TRUE(zeileKlicken("Heute"));
    pruefen("Heute");
    ASSERT_TRUE(zeileKlicken("Wiederkehrend"));
    pruefen("Wiederkehrend");
    auto* reiter = qobject_cast<AufgabenReiter*>(ansichtWidget());
    ASSERT_TRUE(reiter);

    ASSERT_TRUE(modusKlicken("Archiv"));
    EXPECT_TRUE(reiter->archiv());
    pruefen("Wiederkehrend");
    ASSERT_TRUE(modusKlicken("Offen"));
    pruefen("Wiederkehrend");
    for (const char* teil : {"Kategorien", "Ohne Kategorie", "Alle"}) {
        SCOPED_TRACE(teil);
        ASSERT_TRUE(modusKlicken(teil));
        EXPECT_EQ(reiter->teil(), teil);
        pruefen("Wiederkehrend");
    }
    ASSERT_TRUE(zeileKlicken("Diese Woche"));
    pruefen("Diese Woche");
}

// The bookings of one account, and the vault's create view for a folder without a vault.
TEST_F(Rundgang, KontoUndTresor) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(aufklappen("Konten"));
    ASSERT_TRUE(aufklappen("Giro"));
    ASSERT_TRUE(aufklappen("Sparen"));
    ASSERT_TRUE(zeileKlicken("Sparkasse Giro Haushalt"));
    EXPECT_EQ(eintrag(), "k:Konto_Sparkasse_Giro_Haushalt.csv");
    EXPECT_TRUE(zeigt(ansichtWidget(), "BuchungenAnsicht"));
    EXPECT_EQ(titel(), "Sparkasse Giro Haushalt");
    EXPECT_TRUE(untertitel().startsWith("Saldo ")) << untertitel().toStdString();

    // Newest first: the date column's arrow points down, its widest row on top.
    auto* tabelle = sichtbar<QTableView>();
    ASSERT_TRUE(tabelle);
    QHeaderView* kopf = tabelle->horizontalHeader();
    ASSERT_EQ(kopf->sortIndicatorOrder(), Qt::DescendingOrder);
    const int s = kopf->sortIndicatorSection();
    const QImage pfeil = kopf->grab(QRect(kopf->sectionViewportPosition(s), 0, kopf->sectionSize(s), kopf->height())).toImage();
    testhilfe::testbild(QPixmap::fromImage(pfeil), "Sortierpfeil");
    const int grund = pfeil.pixelColor(2, pfeil.height() / 2).lightness();
    std::vector<int> breiten;
    // The arrow sits at the right end of the section, inside its borders.
    for (int y = 2; y < pfeil.height() - 2; ++y) {
        int n = 0;
        for (int x = pfeil.width() * 3 / 4; x < pfeil.width() - 3; ++x)
            if (std::abs(pfeil.pixelColor(x, y).lightness() - grund) > 60) ++n;
        if (n > 0) breiten.push_back(n);
    }
    ASSERT_GE(breiten.size(), 2u) << "kein Sortierpfeil";
    EXPECT_GT(breiten.front(), breiten.back()) << "der Pfeil zeigt nach oben";

    ASSERT_TRUE(zeileKlicken("DKB Tagesgeld Haushalt"));
    EXPECT_EQ(titel(), "DKB Tagesgeld Haushalt");
    EXPECT_TRUE(eineAnsicht(ansichtWidget()));

    // The search over all accounts reads each account's name whole.
    ASSERT_TRUE(zeileKlicken("Konten"));
    fenster().suchfeld()->setText("Miete");
    aufraeumen();
    auto* alle = sichtbar<QTableView>();
    ASSERT_TRUE(alle);
    ASSERT_GT(alle->model()->rowCount(), 0);
    int kontoSpalte = -1;
    for (int c = 0; c < alle->model()->columnCount(); ++c)
        if (alle->model()->headerData(c, Qt::Horizontal).toString() == "Konto") kontoSpalte = c;
    ASSERT_GE(kontoSpalte, 0);
    EXPECT_FALSE(alle->isColumnHidden(kontoSpalte));
    EXPECT_GE(alle->columnWidth(kontoSpalte), alle->fontMetrics().horizontalAdvance("Sparkasse Giro Haushalt"));
    fenster().suchfeld()->clear();
    aufraeumen();

    ASSERT_TRUE(zeileKlicken("Passwörter"));
    EXPECT_EQ(eintrag(), "b:passwoerter");
    EXPECT_TRUE(zeigt(ansichtWidget(), "PasswoerterAnsicht"));
    ASSERT_TRUE(testhilfe::warteBis([&] { return sichtbar<QWidget>("TresorAnlegen") != nullptr; }));
}
