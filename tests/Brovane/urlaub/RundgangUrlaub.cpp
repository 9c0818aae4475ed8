// The walk to the vacation year: the sidebar row, the toolbar's "Neuer Urlaub", the
// form's "Speichern" (the vacation reaches "Urlaub.csv"), a click in a month grid and
// the year buttons, in the real main window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "Brovane/urlaub/UrlaubAnsicht.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/urlaub/UrlaubFormular.h"
#include "Brovane/urlaub/UrlaubMonatsKasten.h"
#include "Brovane/urlaub/UrlaubZeile.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

namespace {

class RundgangUrlaub : public testhilfe::Rundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        // The holidays come from the fixture's cache; tests fetch nothing.
        std::filesystem::create_directories(u.tiloma.appOrdner);
        std::filesystem::copy_file(testhilfe::testdaten("feiertage/Feiertage-DE-BW-2025-2026.json"),
                                   u.tiloma.appOrdner / "Feiertage.json");
    }
};

}  // namespace

TEST_F(RundgangUrlaub, JahrFormularUndGitter) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Urlaub"));
    EXPECT_EQ(eintrag(), "b:urlaub");
    auto* a = sichtbar<UrlaubAnsicht>("UrlaubAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    EXPECT_EQ(titel(), "Urlaub 2026");
    EXPECT_EQ(untertitel(), "Baden-Württemberg");
    EXPECT_TRUE(leiste().contains("Neuer Urlaub"));
    EXPECT_TRUE(leiste().contains("Heute"));
    EXPECT_EQ(a->verteiltWert()->text(), "25 Tage");
    EXPECT_EQ(a->zeilen().size(), 3u);

    // "Neuer Urlaub": a one-day draft for today, named and saved into the file.
    ASSERT_TRUE(knopfKlicken("Neuer Urlaub"));
    ASSERT_TRUE(a->formular());
    EXPECT_TRUE(a->formular()->isVisible());
    EXPECT_EQ(a->entwurf()->vonTag(), heute());
    QTest::keyClicks(a->formular()->nameFeld(), "Winterwandern");
    ASSERT_TRUE(knopfKlicken("Speichern"));
    EXPECT_FALSE(a->formular());
    const std::string datei = testhilfe::dateiLesen(ordner() / "Urlaub" / "Urlaub.csv");
    EXPECT_NE(datei.find("16.12.12026 (Mi);16.12.12026 (Mi);1;2026;Winterwandern\r\n"), std::string::npos) << datei;
    EXPECT_EQ(a->zeilen().size(), 4u);
    EXPECT_EQ(a->verteiltWert()->text(), "26 Tage");

    // Two clicks in the grids open a new draft beside the year.
    UrlaubMonatsKasten* maerz = a->kasten(3);
    QTest::mouseClick(maerz, Qt::LeftButton, {}, maerz->tagRect({2026, 3, 2}).center());
    EXPECT_FALSE(a->bannerZeile()->isHidden());
    EXPECT_EQ(a->banner()->text(), "Anfang 02.03.2026: jetzt das Ende anklicken");
    QTest::mouseClick(maerz, Qt::LeftButton, {}, maerz->tagRect({2026, 3, 6}).center());
    aufraeumen();
    ASSERT_TRUE(a->formular());
    EXPECT_EQ(a->entwurf()->tage, 5);
    EXPECT_EQ(a->formular()->gerechnetZeile()->isHidden(), true);
    testhilfe::testbild(&fenster(), "urlaub");

    ASSERT_TRUE(knopfKlicken("Vorheriges Jahr"));
    EXPECT_EQ(titel(), "Urlaub 2025");
    EXPECT_EQ(a->kontingentFeld()->text(), "28");
    ASSERT_TRUE(knopfKlicken("Heute"));
    EXPECT_EQ(titel(), "Urlaub 2026");
}

// The form beside the year closes on Escape without a change; Return in a date saves it.
TEST_F(RundgangUrlaub, EscapeUndReturnImFormular) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Urlaub"));
    auto* a = sichtbar<UrlaubAnsicht>("UrlaubAnsicht");
    ASSERT_TRUE(a);
    const std::string vorher = testhilfe::dateiLesen(ordner() / "Urlaub" / "Urlaub.csv");
    ASSERT_TRUE(knopfKlicken("Neuer Urlaub"));
    ASSERT_TRUE(a->formular());
    QTest::keyClicks(a->formular()->nameFeld(), "Nicht gespeichert");
    taste(Qt::Key_Escape);
    EXPECT_FALSE(a->formular());
    EXPECT_EQ(testhilfe::dateiLesen(ordner() / "Urlaub" / "Urlaub.csv"), vorher);

    ASSERT_TRUE(knopfKlicken("Neuer Urlaub"));
    ASSERT_TRUE(a->formular());
    QTest::keyClicks(a->formular()->nameFeld(), "Skifahren");
    QDateEdit* von = a->formular()->vonFeld();
    QTest::mouseClick(von, Qt::LeftButton, {}, QPoint(8, von->height() / 2));
    ASSERT_TRUE(von == QApplication::focusWidget() || von->isAncestorOf(QApplication::focusWidget()));
    taste(Qt::Key_Return);
    EXPECT_FALSE(a->formular());
    EXPECT_NE(testhilfe::dateiLesen(ordner() / "Urlaub" / "Urlaub.csv").find(";Skifahren\r\n"), std::string::npos);
}

namespace {

// No holiday service answers: the store's fetch fails and the legend says so.
class RundgangUrlaubOhneNetz : public RundgangUrlaub {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        RundgangUrlaub::umgebungAnpassen(u);
        u.tiloma.feiertageBasis = "https://127.0.0.1:9";
    }
};

QScrollArea* seiteVon(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* s = qobject_cast<QScrollArea*>(p)) return s;
    return nullptr;
}

}  // namespace

// A long failure message wraps below the legend instead of widening the page: the fourth month
// column and each row's pencil stay in view; the legend's capsules are drawn, not boxes.
TEST_F(RundgangUrlaubOhneNetz, LegendeOhneNetz) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Urlaub"));
    auto* a = sichtbar<UrlaubAnsicht>("UrlaubAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    ASSERT_TRUE(testhilfe::warteBis([&] { return !a->fehlerText()->text().isEmpty(); }));
    aufraeumen(100);
    EXPECT_TRUE(a->fehlerText()->text().startsWith("Feiertage konnten nicht geladen werden")) << a->fehlerText()->text().toStdString();
    EXPECT_TRUE(a->fehlerText()->isVisible());
    EXPECT_TRUE(a->fehlerText()->wordWrap());

    QScrollArea* seite = seiteVon(a->kasten(1));
    ASSERT_TRUE(seite);
    const QRect sicht = seite->viewport()->rect();
    // Sideways: the page scrolls down, never across.
    auto ganzZuSehen = [&](QWidget* w) {
        const int links = w->mapTo(seite->viewport(), QPoint(0, 0)).x();
        return links >= 0 && links + w->width() <= sicht.width();
    };
    EXPECT_EQ(seite->horizontalScrollBar()->maximum(), 0);
    for (int m : {4, 8, 12}) EXPECT_TRUE(ganzZuSehen(a->kasten(m))) << m;
    EXPECT_TRUE(ganzZuSehen(a->fehlerText()));
    for (UrlaubZeile* z : a->zeilen())
        for (QAbstractButton* b : z->findChildren<QAbstractButton*>())
            if (b->isVisible()) {
                EXPECT_LE(b->mapTo(seite->viewport(), QPoint(b->width(), 0)).x(), sicht.right() + 1);
            }

    int kapseln = 0;
    for (QLabel* l : a->findChildren<QLabel*>())
        if (l->accessibleName().contains("Kapsel")) {
            ++kapseln;
            EXPECT_FALSE(l->pixmap().isNull());
            EXPECT_TRUE(l->text().isEmpty());
        }
    EXPECT_EQ(kapseln, 2);
    seite->ensureWidgetVisible(a->fehlerText());
    aufraeumen();
    bild("legende-ohne-netz");

    ASSERT_TRUE(knopfKlicken("Neuer Urlaub"));
    ASSERT_TRUE(a->formular());
    aufraeumen(100);
    // Beside the form the four month columns still fit.
    EXPECT_EQ(seite->horizontalScrollBar()->maximum(), 0);
    for (int m : {4, 8, 12}) EXPECT_TRUE(ganzZuSehen(a->kasten(m))) << m;
    bild("formular-ohne-netz");
}

namespace {

// A vacation over New Year that counts for the year it ends in.
class RundgangUrlaubJahreswechsel : public RundgangUrlaub {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        RundgangUrlaub::umgebungAnpassen(u);
        const auto datei = ordner() / "Urlaub" / "Urlaub.csv";
        testhilfe::dateiSchreiben(datei, testhilfe::dateiLesen(datei) +
                                             "22.12.12025 (Mo);06.01.12026 (Di);6;2026;Weihnachten & Neujahr\r\n");
    }
};

}  // namespace

// Return in a date field the user did not change saves what "Speichern" saves: the file
// stays as it is, and the vacation keeps counting for 2026.
TEST_F(RundgangUrlaubJahreswechsel, ReturnImUnveraendertenDatum) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Urlaub"));
    auto* a = sichtbar<UrlaubAnsicht>("UrlaubAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    const auto datei = ordner() / "Urlaub" / "Urlaub.csv";
    const std::string vorher = testhilfe::dateiLesen(datei);
    const QString verteilt = a->verteiltWert()->text();
    UrlaubZeile* zeile = nullptr;
    for (UrlaubZeile* z : a->zeilen())
        if (z->eintrag().name == "Weihnachten & Neujahr") zeile = z;
    ASSERT_TRUE(zeile);
    QTest::mouseClick(zeile->nameKnopf(), Qt::LeftButton);
    aufraeumen();
    ASSERT_TRUE(a->formular());
    QDateEdit* bis = a->formular()->bisFeld();
    QTest::mouseClick(bis, Qt::LeftButton, {}, QPoint(12, bis->height() / 2));
    aufraeumen();
    EXPECT_EQ(bis->date(), QDate(2026, 1, 6));
    QTest::keyClick(bis, Qt::Key_Return);
    aufraeumen();
    EXPECT_FALSE(a->formular());
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);
    EXPECT_EQ(a->verteiltWert()->text(), verteilt);
}
