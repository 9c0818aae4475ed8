// The household views as a user reaches them in the real window: sidebar rows,
// the area switcher's modes, the week and meter buttons and the meter settings.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QWheelEvent>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Brovane/ansicht/Ansichtsstand.h"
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

    // Two outside changes in a row, as while the phone works: the second one is loaded as soon as
    // the first has built the area's view anew, before that view has its content.
    ::testing::AssertionResult zweimalVonAussenAendern(BereichAnsicht* bereich) {
        const std::filesystem::path journal = ordner() / "Journal" / "Journal.csv";
        const QWidget* vorher = bereich->inhalt();
        testhilfe::dateiSchreiben(journal, testhilfe::dateiLesen(journal) + "2026-12-16;Sport;2;Laufen\r\n");
        fenster().allesNeuLaden();
        if (!testhilfe::warteBis([&] { return bereich->inhalt() != vorher; }))
            return ::testing::AssertionFailure() << "das erste Neuladen baut nichts neu";
        testhilfe::dateiSchreiben(journal, testhilfe::dateiLesen(journal) + "2026-12-16;Sport;3;Radeln\r\n");
        fenster().allesNeuLaden();
        if (!testhilfe::warteBis([this] { return !daten().laedt(); }))
            return ::testing::AssertionFailure() << "das Neuladen endet nicht";
        aufraeumen();
        return ::testing::AssertionSuccess();
    }

    // Scrolls as the user does, with the wheel over the list, down to at least `bis`.
    static void mitDemRadRollen(QScrollBar* rolle, int bis) {
        auto* flaeche = qobject_cast<QAbstractScrollArea*>(rolle->parentWidget()->parentWidget());
        ASSERT_TRUE(flaeche);
        QWidget* ziel = flaeche->viewport();
        const QPointF mitte = QRectF(ziel->rect()).center();
        for (int i = 0; i < 500 && rolle->value() < bis; ++i) {
            QWheelEvent rad(mitte, ziel->mapToGlobal(mitte), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
            QApplication::sendEvent(ziel, &rad);
        }
        ASSERT_GE(rolle->value(), bis) << "das Rad rollt nicht";
    }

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
    // Every title of the monthly table shows whole: as wide as its longest line, as tall as its lines,
    // measured in the font it is drawn in, before and with a month selected.
    {
        QTableView* t = ev->tabelle();
        QHeaderView* kopf = t->horizontalHeader();
        for (const bool gewaehlt : {false, true}) {
            SCOPED_TRACE(gewaehlt ? "mit gewähltem Monat" : "ohne Wahl");
            if (gewaehlt) {
                ASSERT_GT(t->model()->rowCount(), 1);
                QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(1, 0)).center());
                aufraeumen();
                ASSERT_TRUE(t->selectionModel()->isRowSelected(1, {}));
            }
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                // A highlighted section draws its title bold.
                QFont schrift = kopf->font();
                if (kopf->highlightSections() && t->selectionModel()->columnIntersectsSelection(c, {})) schrift.setBold(true);
                const QFontMetrics m(schrift);
                const QStringList zeilen = t->model()->headerData(c, Qt::Horizontal).toString().split(u'\n');
                int breite = 0;
                for (const QString& z : zeilen) breite = std::max(breite, m.horizontalAdvance(z));
                EXPECT_LE(breite + 8, t->columnWidth(c)) << zeilen.join(' ').toStdString();
                EXPECT_GE(kopf->height(), static_cast<int>(zeilen.size()) * m.height()) << zeilen.join(' ').toStdString();
            }
        }
        EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0);
        auto* seite = ev->findChild<QScrollArea*>("EVRollen");
        ASSERT_TRUE(seite);
        seite->ensureWidgetVisible(t);
        aufraeumen();
        testhilfe::testbild(&fenster(), "ev-tabelle");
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

    // A month of the table, chosen with the mouse, stays chosen; the phone's data arrive after the reload.
    const QPointer<NebenkostenEVAnsicht> evAlt = ev2;
    QTableView* t = ev2->tabelle();
    ASSERT_GT(t->model()->rowCount(), 2);
    ev2->findChild<QScrollArea*>("EVRollen")->ensureWidgetVisible(t);
    aufraeumen();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(2, 0)).center());
    aufraeumen();
    ASSERT_TRUE(t->selectionModel()->isRowSelected(2, {}));
    const QString monat = t->model()->index(2, 0).data().toString();
    telefon();
    auto* ev3 = sichtbar<NebenkostenEVAnsicht>();
    ASSERT_TRUE(ev3);
    EXPECT_TRUE(evAlt.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    ASSERT_TRUE(testhilfe::warteBis([&] { return ev3->stand().has_value() && ev3->jsonGeladen(); }));
    aufraeumen(200);
    const auto gewaehlt = [&] {
        const QModelIndexList zeilen = ev3->tabelle()->selectionModel()->selectedRows();
        return zeilen.size() == 1 ? zeilen.front().data().toString() : QString();
    };
    EXPECT_EQ(gewaehlt(), monat);
}

// A reload of the store (an outside change) builds the journal and the meter views anew;
// each stays where the user scrolled it.
TEST_F(HaushaltRundgang, NeuLadenBehaeltRollstand) {
    struct Fall {
        const char* zeile;
        const char* modus;
    };
    const Fall faelle[] = {{"Journal", nullptr}, {"Nebenkosten", "Ablesungen"}, {"Nebenkosten", "EV"}};
    // A journal long enough to scroll, as a lived-in one is.
    const std::filesystem::path journal = ordner() / "Journal" / "Journal.csv";
    std::string zeilen;
    for (int tag = 1; tag <= 30; ++tag) zeilen += "2026-11-" + std::string(tag < 10 ? "0" : "") + std::to_string(tag) + ";Sport;1;Dehnen\r\n";
    testhilfe::dateiSchreiben(journal, testhilfe::dateiLesen(journal) + zeilen);
    ASSERT_TRUE(vonAussenAendern());
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.zeile) + (f.modus ? std::string(" › ") + f.modus : std::string()));
        ASSERT_TRUE(klicken(f.zeile));
        if (f.modus) {
            ASSERT_TRUE(modusKlicken(f.modus));
        }
        auto* bereich = ansichtWidget()->findChild<BereichAnsicht*>();
        ASSERT_TRUE(bereich);
        QPointer<QWidget> alt = bereich->inhalt();
        // The content may arrive from a background evaluation.
        ASSERT_TRUE(testhilfe::warteBis([&] { return rollbalken(alt) != nullptr; }, 10000)) << "nichts zu rollen";
        QScrollBar* rolle = rollbalken(alt);
        mitDemRadRollen(rolle, rolle->maximum() * 2 / 3);
        const int stand = rolle->value();
        ASSERT_GT(stand, 0);
        // The journal: the entry at the top of the list and how far it is scrolled past its edge.
        const auto oben = [](QWidget* inhalt) -> std::pair<QString, int> {
            auto* j = inhalt ? inhalt->findChild<QTreeView*>("JournalListe") : nullptr;
            if (!j) return {};
            const QModelIndex i = j->indexAt(QPoint(1, 1));
            return {i.data(Ansichtsstand::schluesselRolle).toString(), j->visualRect(i).top()};
        };
        const auto journalOben = oben(alt);
        ASSERT_TRUE(zweimalVonAussenAendern(bereich));
        ASSERT_TRUE(bereich->inhalt());
        EXPECT_TRUE(alt.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
        if (!journalOben.first.isEmpty()) {
            // Two entries came in above it: the list moved down by them, the entry stayed at the top.
            EXPECT_TRUE(testhilfe::warteBis([&] { return oben(bereich->inhalt()) == journalOben; }, 10000))
                << oben(bereich->inhalt()).first.toStdString() << " statt " << journalOben.first.toStdString();
            EXPECT_GT(rollbalken(bereich->inhalt())->value(), stand);
        } else {
            EXPECT_TRUE(testhilfe::warteBis([&] { return rollbalken(bereich->inhalt()) && rollbalken(bereich->inhalt())->value() == stand; }, 10000))
                << "gerollt " << (rollbalken(bereich->inhalt()) ? rollbalken(bereich->inhalt())->value() : -1) << " statt " << stand;
        }
        testhilfe::testbild(&fenster(), QString("neuladen-%1").arg(f.modus ? f.modus : f.zeile));
    }
}

namespace {

// The phone added readings after the walk's last row: "Netz" typed 17.033,3 for 16.963,3 on
// 13 December; the water meter was replaced on 15 December, the new meter's row first.
class HaushaltZaehlerRundgang : public HaushaltRundgang {
protected:
    void vorbereiten(QSettings&) override {
        const std::filesystem::path datei = ordner() / "Nebenkosten" / "Nebenkosten.csv";
        testhilfe::dateiSchreiben(datei, testhilfe::dateiLesen(datei) +
                                             "2026-12-13;12:00;;17033,3;;;\r\n"
                                             "2026-12-15;10:00;;;;0,00;\r\n"
                                             "2026-12-15;10:00;;;;347,10;\r\n"
                                             "2026-12-15;12:00;;16993,3;;;\r\n"
                                             "2026-12-16;08:00;;;;0,45;\r\n");
    }

    static const KartenZeile* zeile(const Karte& k, const QString& anfang) {
        for (const KartenZeile& z : k.zeilen)
            if (z.links.startsWith(anfang)) return &z;
        return nullptr;
    }
};

}  // namespace

TEST_F(HaushaltZaehlerRundgang, TippfehlerUndWechselAmAblesetag) {
    ASSERT_TRUE(klicken("Nebenkosten"));
    auto* karten = sichtbar<NebenkostenAnsicht>();
    ASSERT_TRUE(karten && karten->liste());
    EXPECT_EQ(untertitel(), "30 Ablesungen");
    std::map<QString, Karte> nachName;
    for (const Karte& k : karten->liste()->modell()->karten())
        if (!k.zeilen.empty()) nachName[k.zeilen[0].links] = k;
    ASSERT_TRUE(nachName.count("🔌 Netz") && nachName.count("💧 Wasser"));
    const Karte& netz = nachName["🔌 Netz"];
    const Karte& wasser = nachName["💧 Wasser"];
    // The slip is a fall of 40 over two days, no new meter.
    ASSERT_GE(netz.zeilen.size(), 3u);
    EXPECT_EQ(netz.zeilen[0].rechts, "16.993,3 kWh");
    EXPECT_EQ(netz.zeilen[1].links, QString(QChar(0x2212)) + "40 kWh seit 13.12. · -20 pro Tag");
    EXPECT_EQ(netz.zeilen[1].farbe, haushaltStil::rot());
    // 16.753,1 on 1 December to 16.993,3 on 15 December noon: 240,2 over 348 of the 744 hours.
    const KartenZeile* dezember = zeile(netz, "Dezember bisher: ");
    ASSERT_TRUE(dezember);
    EXPECT_EQ(dezember->links, "Dezember bisher: 240");
    EXPECT_EQ(dezember->teile, std::vector<QString>{"· hochgerechnet 514"});
    // The new water meter shows its own reading and counts 0,45 since the change, 22 hours ago.
    ASSERT_GE(wasser.zeilen.size(), 3u);
    EXPECT_EQ(wasser.zeilen[0].rechts, "0,45 m³");
    EXPECT_EQ(wasser.zeilen[1].links, "+0,45 m³ seit 15.12. · 0,5 pro Tag");
    EXPECT_EQ(wasser.zeilen[1].farbe, haushaltStil::sekundaer());
    // 343,68 on 1 December, 347,10 on the old meter, then 0,45 on the new one: 3,87 over 368 hours.
    dezember = zeile(wasser, "Dezember bisher: ");
    ASSERT_TRUE(dezember);
    EXPECT_EQ(dezember->links, "Dezember bisher: 3,9");
    EXPECT_EQ(dezember->teile, std::vector<QString>{"· hochgerechnet 7,8"});
    testhilfe::testbild(&fenster(), "karten-wechsel");

    // In the readings the new meter's first row carries the mark and its own count.
    ASSERT_TRUE(modusKlicken("Ablesungen"));
    aufraeumen();
    auto* ablesungen = sichtbar<NebenkostenAnsicht>();
    ASSERT_TRUE(ablesungen && ablesungen->liste());
    const auto& liste = ablesungen->liste()->modell()->karten();
    std::map<QString, KartenZeile> wasserZeilen;
    for (const Karte& k : liste)
        for (const KartenZeile& z : k.zeilen)
            if (z.links.startsWith("💧 Wasser")) wasserZeilen[z.rechts] = z;
    ASSERT_TRUE(wasserZeilen.count("0") && wasserZeilen.count("347,1") && wasserZeilen.count("0,45"));
    EXPECT_EQ(wasserZeilen["0"].links, "💧 Wasser · Zählerwechsel");
    EXPECT_EQ(wasserZeilen["0"].rahmen, "+0");
    EXPECT_EQ(wasserZeilen["347,1"].links, "💧 Wasser");
    EXPECT_EQ(wasserZeilen["347,1"].rahmen, "+0,32");
    EXPECT_EQ(wasserZeilen["0,45"].rahmen, "+0,45");
    testhilfe::testbild(&fenster(), "ablesungen-wechsel");

    // The year table counts the slip as the drop it is.
    ASSERT_TRUE(modusKlicken("Jahre"));
    aufraeumen();
    auto* jahre = sichtbar<NebenkostenJahreAnsicht>();
    ASSERT_TRUE(jahre);
    ASSERT_TRUE(knopfKlicken("Nächster Zähler"));
    EXPECT_EQ(jahre->titel()->text(), "🔌 Netz (kWh)");
    testhilfe::testbild(&fenster(), "jahre-wechsel");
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
