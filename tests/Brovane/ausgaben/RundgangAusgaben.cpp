// The spending, income, fixed-cost and plan views as a user reaches them in the
// real window: sidebar rows, the area switcher's modes, the income view's own
// picker and sheet, the plan's ticks and its settings pane.
#include <algorithm>
#include <string>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ausgaben/AusgabenJahreAnsicht.h"
#include "Brovane/ausgaben/AusgabenMonateAnsicht.h"
#include "Brovane/ausgaben/AusgabenPlanAnsicht.h"
#include "Brovane/ausgaben/EinnahmenAnsicht.h"
#include "Brovane/ausgaben/EinnahmenNachArt.h"
#include "Brovane/ausgaben/FixeAusgabenAnsicht.h"
#include "Brovane/ausgaben/FixeAusgabenJahre.h"
#include "Brovane/fenster/RechteSeite.h"
#include "core/budget/PlanEinstellungen.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::Rundgang;

namespace {

class AusgabenRundgang : public Rundgang {
protected:
    ::testing::AssertionResult klicken(const QString& text, const QString& abschnitt) {
        if (!offen(abschnitt))
            if (auto r = aufklappen(abschnitt); !r) return r;
        return zeileKlicken(zeile(text, abschnitt));
    }

    // Clicks the check box of a row in column 0 of a table.
    static void hakenKlicken(QTableView* t, int zeile) {
        t->scrollTo(t->model()->index(zeile, 0));
        const QRect r = t->visualRect(t->model()->index(zeile, 0));
        QStyleOptionViewItem o;
        o.initFrom(t);
        o.rect = r;
        o.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect h = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, t);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, h.center());
    }

    std::string datei(const std::string& name) {
        return testhilfe::dateiLesen(TilomaOrdner(ordner()).csvUrl(name));
    }
};

}  // namespace

TEST_F(AusgabenRundgang, AusgabenMonatUndJahre) {
    ASSERT_TRUE(klicken("Ausgaben", "Applikationen"));
    auto* monat = sichtbar<AusgabenMonateAnsicht>();
    ASSERT_TRUE(monat);
    EXPECT_EQ(titel(), "Ausgaben");
    EXPECT_EQ(untertitel(), "Monat");
    ASSERT_EQ(monat->ergebnis().jahre.size(), 2u);
    EXPECT_EQ(monat->ergebnis().jahre.front().id, 2026);
    bild("monat");

    ASSERT_TRUE(modusKlicken("Jahre"));
    aufraeumen();
    auto* jahre = sichtbar<AusgabenJahreAnsicht>();
    ASSERT_TRUE(jahre);
    EXPECT_EQ(untertitel(), "Jahre");
    EXPECT_EQ(jahre->auswertung().jahre, (std::vector<std::int64_t>{2025, 2026}));
    bild("jahre");
}

TEST_F(AusgabenRundgang, EinnahmenJahreMonateNachArtUndBlatt) {
    ASSERT_TRUE(klicken("Einnahmen", "Applikationen"));
    auto* ein = sichtbar<EinnahmenAnsicht>();
    ASSERT_TRUE(ein);
    EXPECT_EQ(titel(), "Einnahmen");
    EXPECT_EQ(ein->sicht(), "Jahre");
    // The salary booked as "Gehalt MM/YYYY" from "Muster GmbH" lies within 0.9-1.1 of the table's
    // own "Gehalt" in all 23 months both hold: the start may not decide that it is that money. The
    // view asks; until then no rule row for "Muster" and no month of it is written.
    ASSERT_TRUE(testhilfe::warteBis([&] { return !ein->offeneAngebote().empty(); }));
    ASSERT_EQ(ein->offeneAngebote().size(), 1u);
    const EinnahmenAngebot angebot = ein->offeneAngebote()[0];
    EXPECT_EQ(angebot.stichwort, "Muster");
    EXPECT_EQ(angebot.arten, std::vector<std::string>{"Gehalt"});
    ASSERT_TRUE(ein->angeboteFeld()->isVisible());
    EXPECT_EQ(EinnahmenAnsicht::frage(angebot), QStringLiteral("\u201eMuster\u201c als \u201eGehalt\u201c z\u00e4hlen?"));
    EXPECT_EQ(ein->jahrZeilen().size(), 2u);
    EXPECT_EQ(datei("EinnahmenArten").find("Muster"), std::string::npos) << datei("EinnahmenArten");
    EXPECT_EQ(datei("Einnahmen").find("12024 "), std::string::npos);
    bild("angebot");

    // "Ja" writes the rule row; the next start appends only June to December 2024, which
    // "Gehalt" lacks.
    ASSERT_TRUE(knopfKlicken("Ja"));
    const std::string arten = datei("EinnahmenArten");
    EXPECT_NE(arten.find("\nMuster;Gehalt;"), std::string::npos) << arten;
    EXPECT_TRUE(ein->offeneAngebote().empty());
    ASSERT_TRUE(testhilfe::warteBis([&] { return ein->jahrZeilen().size() == 3u; }));
    EXPECT_FALSE(ein->angeboteFeld()->isVisible());
    EXPECT_EQ(ein->jahrZeilen()[0].jahr, "12024");
    const std::string einnahmen = datei("Einnahmen");
    for (const char* monat : {"Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"})
        EXPECT_NE(einnahmen.find(std::string("12024 ") + monat + ";Gehalt;"), std::string::npos) << monat << "\n" << einnahmen;
    EXPECT_EQ(einnahmen.find(";Muster;"), std::string::npos) << einnahmen;
    EXPECT_EQ(einnahmen.find("12024 Mai;"), std::string::npos) << einnahmen;
    // Answered once, not asked again.
    EXPECT_TRUE(ein->offeneAngebote().empty());
    EXPECT_TRUE(ein->prognose());
    EXPECT_TRUE(untertitel().startsWith(QStringLiteral("Prognose 12026: Jan\u2013Nov "))) << untertitel().toStdString();
    bild("jahre");

    ASSERT_TRUE(knopfKlicken("Monate"));
    aufraeumen();
    EXPECT_EQ(ein->sicht(), "Monate");
    ASSERT_TRUE(ein->monatTabelle());
    EXPECT_EQ(ein->aktuellerMonat()->key, "12026 Nov");
    ASSERT_EQ(ein->monatModell()->rowCount(), 2);
    // Unticking the salary takes it out of every sum and is kept in the settings.
    hakenKlicken(ein->monatTabelle(), 0);
    aufraeumen();
    EXPECT_EQ(einstellungen().value("einnahmenAusgeschlossen").toString(),
              QStringLiteral("12026 Nov|Gehalt|3.852,33 \u20ac"));
    EXPECT_EQ(ein->summeGewaehlt(), *Dezimal::lesen("255"));  // the child benefit alone: no second salary
    bild("monate");

    ASSERT_TRUE(knopfKlicken(QStringLiteral("Einnahme hinzuf\u00fcgen \u2026")));
    aufraeumen();
    auto* blatt = ein->blatt();
    ASSERT_TRUE(blatt && blatt->isVisible());
    blatt->monatFeld()->setDate(QDate(2026, 11, 20));
    QTest::keyClicks(blatt->artFeld(), "Steuererstattung");
    // "1.500" is fifteen hundred, as the prompt "1.234,56" shows it.
    QTest::keyClicks(blatt->betragFeld(), "1.500");
    testhilfe::testbild(blatt, "blatt");
    QTest::mouseClick(blatt->hinzufuegenKnopf(), Qt::LeftButton);
    aufraeumen();
    EXPECT_FALSE(blatt->isVisible());
    const std::string csv = datei("Einnahmen");
    EXPECT_NE(csv.find(QStringLiteral("12026 Nov;Steuererstattung;1.500,00 \u20ac").toStdString()), std::string::npos) << csv;
    EXPECT_EQ(ein->sicht(), "Monate");
    EXPECT_EQ(ein->monat(), "12026 Nov");

    ASSERT_TRUE(knopfKlicken("Nach Art"));
    aufraeumen();
    ASSERT_TRUE(sichtbar<EinnahmenNachArt>());
    bild("nach-art");
}

namespace {

// "Fixe Ausgaben" and "Ausgaben Plan" have no sidebar row: the window opens on them as stored.
class FixRundgang : public AusgabenRundgang {
protected:
    void vorbereiten(QSettings& s) override { s.setValue("haupt/eintrag", "b:fixeAusgaben"); }
};

class PlanRundgang : public AusgabenRundgang {
protected:
    void vorbereiten(QSettings& s) override { s.setValue("haupt/eintrag", "b:ausgabenPlan"); }
};

}  // namespace

TEST_F(FixRundgang, UebersichtUndJahre) {
    aufraeumen();
    ASSERT_TRUE(testhilfe::warteBis([this] { return sichtbar<FixeAusgabenAnsicht>() && app().konten().fix(); }));
    aufraeumen();
    auto* fix = sichtbar<FixeAusgabenAnsicht>();
    EXPECT_EQ(titel(), "Fixe Ausgaben");
    EXPECT_EQ(fix->zusammenfassung().value(2), "3");
    bild("uebersicht");
    ASSERT_TRUE(modusKlicken("Jahre"));
    aufraeumen();
    auto* jahre = sichtbar<FixeAusgabenJahre>();
    ASSERT_TRUE(jahre);
    EXPECT_EQ(untertitel(), QStringLiteral("\u00dcber die Jahre"));
    bild("jahre");
    ASSERT_TRUE(knopfKlicken("Nur steuerlich"));
    aufraeumen();
    EXPECT_TRUE(jahre->nurSteuerlich());
    EXPECT_EQ(jahre->modell()->item(jahre->modell()->rowCount() - 1, 0)->text(), "Summe (steuerlich)");
    bild("steuerlich");
}

TEST_F(PlanRundgang, AbhakenUndEinstellungen) {
    aufraeumen();
    ASSERT_TRUE(testhilfe::warteBis([this] { return sichtbar<AusgabenPlanAnsicht>() && app().konten().fix(); }));
    auto* plan = sichtbar<AusgabenPlanAnsicht>();
    aufraeumen();
    ASSERT_TRUE(plan->liste());
    EXPECT_EQ(titel(), "Ausgaben Plan");
    // Without "Plan.json" the household money is the default 2.200 €.
    const auto& zeilen = plan->plan()->zeilen;
    const auto budgetZeile = std::find_if(zeilen.begin(), zeilen.end(), [](const auto& z) { return z.id == "budget"; });
    ASSERT_NE(budgetZeile, zeilen.end());
    const int budget = static_cast<int>(budgetZeile - zeilen.begin());
    EXPECT_EQ(budgetZeile->betrag, Dezimal(-2200));
    const Dezimal vorher = plan->amMonatsende();

    bild("plan");
    hakenKlicken(plan->liste(), budget);
    aufraeumen();
    const auto gespeichert = PlanEinstellungen::ausOrdner(TilomaOrdner(ordner()));
    ASSERT_TRUE(gespeichert);
    EXPECT_EQ(gespeichert->abgehakt.at("12026-12"), std::vector<std::string>{"budget"});
    EXPECT_EQ(plan->amMonatsende(), vorher + Dezimal(2200));
    ASSERT_TRUE(knopfKlicken("Einstellungen"));
    aufraeumen();
    auto* blatt = sichtbar<PlanEinstellungenBlatt>();
    ASSERT_TRUE(blatt);
    bild("einstellungen");
    blatt->budgetFeld()->selectAll();
    QTest::keyClicks(blatt->budgetFeld(), "2.400");
    ASSERT_TRUE(knopfKlicken("Sichern"));
    aufraeumen();
    EXPECT_FALSE(sichtbar<PlanEinstellungenBlatt>());
    EXPECT_EQ(PlanEinstellungen::ausOrdner(TilomaOrdner(ordner()))->budget, 2400);
    const std::string json = testhilfe::dateiLesen(TilomaOrdner(ordner()).url("Plan.json"));
    EXPECT_NE(json.find("\"budget\" : 2400"), std::string::npos) << json;
}

namespace {

// The screenshot series over the walk's folder, with short pauses.
class AusgabenFotos : public Rundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        serie_.einstellen(u);
    }
    testhilfe::Fotoserie serie_;
};

}  // namespace

TEST_F(AusgabenFotos, SerieZeigtAusgabenEinnahmenFixkostenUndPlan) {
    ASSERT_TRUE(testhilfe::warteBis([this] { return serie_.fertig; }, 60000));
    const QDir serie(qt(serie_.pfad().string()));
    for (const char* name :
         {"ausgaben", "einnahmen", "einnahmen-nach-art", "fixe-ausgaben", "fixe-ausgaben-jahre", "ausgaben-plan"}) {
        const QString datei = serie.filePath(QString::fromUtf8(name) + ".png");
        ASSERT_TRUE(QFileInfo::exists(datei)) << name;
        // Kept with the test's pictures, to be looked at.
        QFile::copy(datei, testhilfe::testbildPfad(QStringLiteral("serie-") + QString::fromUtf8(name)));
    }
}
