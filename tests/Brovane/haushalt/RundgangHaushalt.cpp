// The household views as a user reaches them in the real window: sidebar rows,
// the area switcher's modes, the week and meter buttons and the meter settings.
#include <QCheckBox>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/haushalt/GewohnheitenAnsicht.h"
#include "Brovane/haushalt/GewohnheitenEntwicklung.h"
#include "Brovane/haushalt/JournalAnsicht.h"
#include "Brovane/haushalt/NebenkostenAnsicht.h"
#include "Brovane/haushalt/NebenkostenEVAnsicht.h"
#include "Brovane/haushalt/NebenkostenEinstellungen.h"
#include "Brovane/haushalt/NebenkostenJahreAnsicht.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

using testhilfe::Rundgang;

namespace {

// The walk's "now": 16 December 2026, 9:00, as the store's clock.
std::chrono::system_clock::time_point rundgangJetzt() {
    return std::chrono::system_clock::time_point(std::chrono::sys_days(std::chrono::year(2026) / 12 / 16)) +
           std::chrono::hours(9);
}

class HaushaltRundgang : public Rundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override { u.uhr = rundgangJetzt; }

    // The household rows lie in the section "Applikationen".
    ::testing::AssertionResult klicken(const QString& zeile) {
        if (!offen("Applikationen"))
            if (auto r = aufklappen("Applikationen"); !r) return r;
        return zeileKlicken(zeile);
    }
};

}  // namespace

TEST_F(HaushaltRundgang, GewohnheitenWocheUndEntwicklung) {
    ASSERT_TRUE(klicken("Gewohnheiten"));
    auto* woche = sichtbar<GewohnheitenAnsicht>();
    ASSERT_TRUE(woche);
    EXPECT_EQ(titel(), "Gewohnheiten");
    EXPECT_EQ(woche->woche(), QDate(2026, 12, 14));
    EXPECT_EQ(woche->modell()->rowCount(), 5);
    ASSERT_TRUE(knopfKlicken("Vorige Woche"));
    EXPECT_EQ(woche->woche(), QDate(2026, 12, 7));
    ASSERT_TRUE(knopfKlicken("Diese Woche"));
    EXPECT_EQ(woche->woche(), QDate(2026, 12, 14));
    testhilfe::testbild(&fenster(), "gewohnheiten");

    ASSERT_TRUE(modusKlicken("Entwicklung"));
    aufraeumen();
    auto* entwicklung = sichtbar<GewohnheitenEntwicklung>();
    ASSERT_TRUE(entwicklung);
    EXPECT_TRUE(entwicklung->diagramm("Gewicht"));
    EXPECT_EQ(untertitel(), "Entwicklung");
    testhilfe::testbild(&fenster(), "entwicklung");
}

TEST_F(HaushaltRundgang, Journal) {
    ASSERT_TRUE(klicken("Journal"));
    auto* journal = sichtbar<JournalAnsicht>();
    ASSERT_TRUE(journal);
    ASSERT_TRUE(journal->liste());
    EXPECT_EQ(titel(), "Journal");
    EXPECT_EQ(untertitel(), "4 Kategorien");
    EXPECT_EQ(journal->angezeigt().front().name, "Sport");
    EXPECT_EQ(eintrag(), "b:journal");
    testhilfe::testbild(&fenster(), "journal");
}

TEST_F(HaushaltRundgang, NebenkostenModiUndZaehler) {
    ASSERT_TRUE(klicken("Nebenkosten"));
    auto* karten = sichtbar<NebenkostenAnsicht>();
    ASSERT_TRUE(karten);
    ASSERT_TRUE(karten->liste());
    EXPECT_EQ(karten->liste()->modell()->rowCount(), 4);
    EXPECT_EQ(titel(), "Nebenkosten");
    EXPECT_EQ(untertitel(), "25 Ablesungen");
    testhilfe::testbild(&fenster(), "karten");

    ASSERT_TRUE(modusKlicken("Ablesungen"));
    aufraeumen();
    auto* ablesungen = sichtbar<NebenkostenAnsicht>();
    ASSERT_TRUE(ablesungen && ablesungen->liste());
    EXPECT_EQ(ablesungen->liste()->modell()->rowCount(), 25);
    testhilfe::testbild(&fenster(), "ablesungen");

    ASSERT_TRUE(modusKlicken("Jahre"));
    aufraeumen();
    auto* jahre = sichtbar<NebenkostenJahreAnsicht>();
    ASSERT_TRUE(jahre);
    EXPECT_EQ(jahre->titel()->text(), "⚡ Strom (kWh)");
    ASSERT_TRUE(knopfKlicken("Nächster Zähler"));
    EXPECT_EQ(jahre->titel()->text(), "🔌 Netz (kWh)");
    testhilfe::testbild(&fenster(), "jahre");

    ASSERT_TRUE(modusKlicken("EV"));
    aufraeumen();
    auto* ev = sichtbar<NebenkostenEVAnsicht>();
    ASSERT_TRUE(ev);
    ASSERT_TRUE(ev->stand());
    EXPECT_EQ(ev->stand()->summe.monate, 12);
    EXPECT_EQ(untertitel(), "EV und PV");
    testhilfe::testbild(&fenster(), "ev");
    // Every title of the monthly table shows whole: as wide as its longest line, as tall as its lines.
    {
        QTableView* t = ev->tabelle();
        QHeaderView* kopf = t->horizontalHeader();
        const QFontMetrics m(kopf->font());
        for (int c = 0; c < t->model()->columnCount(); ++c) {
            const QStringList zeilen = t->model()->headerData(c, Qt::Horizontal).toString().split(u'\n');
            int breite = 0;
            for (const QString& z : zeilen) breite = std::max(breite, m.horizontalAdvance(z));
            EXPECT_LE(breite + 8, t->columnWidth(c)) << zeilen.join(' ').toStdString();
            EXPECT_GE(kopf->height(), static_cast<int>(zeilen.size()) * m.height()) << zeilen.join(' ').toStdString();
        }
        EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0);
    }

    // The gear opens the settings beside the view; hiding a meter reaches "Zaehler.json".
    ASSERT_TRUE(knopfKlicken("Zähler"));
    aufraeumen();
    auto* einstellungen = sichtbar<NebenkostenEinstellungen>();
    ASSERT_TRUE(einstellungen);
    QCheckBox* wasser = einstellungen->sichtbar("Wasser");
    ASSERT_TRUE(wasser);
    ASSERT_TRUE(wasser->isChecked());
    testhilfe::testbild(&fenster(), "zaehler");
    QTest::mouseClick(wasser, Qt::LeftButton, {}, QPoint(8, wasser->height() / 2));
    EXPECT_FALSE(wasser->isChecked());
    const std::string datei = testhilfe::dateiLesen(TilomaOrdner(ordner()).zielUrl("Zaehler.json"));
    EXPECT_NE(datei.find("\"ausgeblendet\" : true,\n      \"name\" : \"Wasser\""), std::string::npos) << datei;
    // The cards follow at once.
    ASSERT_TRUE(modusKlicken("Ansicht"));
    aufraeumen();
    ASSERT_TRUE(sichtbar<NebenkostenAnsicht>());
    EXPECT_EQ(sichtbar<NebenkostenAnsicht>()->liste()->modell()->rowCount(), 3);
    ASSERT_TRUE(knopfKlicken("Fertig"));
    aufraeumen();
    EXPECT_FALSE(sichtbar<NebenkostenEinstellungen>());
}

// A phone's change to another table reloads the store and builds the meter views anew:
// the meter and the year chosen stay.
TEST_F(HaushaltRundgang, NebenkostenBehaeltWahlBeimNeuLaden) {
    auto telefon = [&] {
        const std::filesystem::path journal = ordner() / "Journal" / "Journal.csv";
        testhilfe::dateiSchreiben(journal, testhilfe::dateiLesen(journal) + "2026-12-16;Sport;2;Laufen\r\n");
        fenster().allesNeuLaden();
        ASSERT_TRUE(testhilfe::warteBis([&] { return !daten().laedt(); }));
        aufraeumen();
    };
    ASSERT_TRUE(klicken("Nebenkosten"));
    ASSERT_TRUE(modusKlicken("Jahre"));
    aufraeumen();
    auto* jahre = sichtbar<NebenkostenJahreAnsicht>();
    ASSERT_TRUE(jahre);
    ASSERT_TRUE(knopfKlicken("Nächster Zähler"));
    telefon();
    auto* neu = sichtbar<NebenkostenJahreAnsicht>();
    ASSERT_TRUE(neu);
    EXPECT_NE(neu, jahre) << "kein neuer Aufbau: der Fall prüft nichts";
    EXPECT_EQ(neu->titel()->text(), "🔌 Netz (kWh)");

    ASSERT_TRUE(modusKlicken("EV"));
    aufraeumen();
    auto* ev = sichtbar<NebenkostenEVAnsicht>();
    ASSERT_TRUE(ev);
    ASSERT_TRUE(testhilfe::warteBis([&] { return ev->stand().has_value(); }));
    ASSERT_GE(ev->jahrAuswahl()->segmente().size(), 2);
    const QString jahr = ev->jahrAuswahl()->segmente().last();
    ASSERT_TRUE(knopfKlicken(jahr));
    EXPECT_EQ(QString::number(ev->jahr()), jahr);
    telefon();
    auto* ev2 = sichtbar<NebenkostenEVAnsicht>();
    ASSERT_TRUE(ev2);
    ASSERT_TRUE(testhilfe::warteBis([&] { return ev2->stand().has_value(); }));
    aufraeumen();
    EXPECT_EQ(QString::number(ev2->jahr()), jahr);
    EXPECT_EQ(ev2->jahrAuswahl()->segmente().value(ev2->jahrAuswahl()->gewaehlt()), jahr);
}

namespace {

// The screenshot series over the walk's folder, with short pauses.
class HaushaltFotos : public HaushaltRundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        HaushaltRundgang::umgebungAnpassen(u);
        serie_.einstellen(u);
    }
    testhilfe::Fotoserie serie_;
};

}  // namespace

TEST_F(HaushaltFotos, SerieZeigtDieHaushaltsansichten) {
    ASSERT_TRUE(testhilfe::warteBis([this] { return serie_.fertig; }, 60000));
    const QDir serie(qt(serie_.pfad().string()));
    for (const char* name : {"nebenkosten", "nebenkosten-jahre", "gewohnheiten", "journal"}) {
        const QString datei = serie.filePath(QString::fromUtf8(name) + ".png");
        ASSERT_TRUE(QFileInfo::exists(datei)) << name;
        // Kept with the test's pictures, to be looked at.
        QFile::copy(datei, testhilfe::testbildPfad(QStringLiteral("serie-") + QString::fromUtf8(name)));
    }
}
