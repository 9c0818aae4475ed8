// The walk to the vacation year: the sidebar row, the toolbar's "Neuer Urlaub", the
// form's "Speichern" (the vacation reaches "Urlaub.csv"), a click in a month grid and
// the year buttons, in the real main window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "Brovane/urlaub/UrlaubAnsicht.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/urlaub/UrlaubFormular.h"
#include "Brovane/urlaub/UrlaubMonatsKasten.h"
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
