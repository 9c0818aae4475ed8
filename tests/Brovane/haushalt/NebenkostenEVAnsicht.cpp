/*
 * Checks the view that splits electricity use between house and electric cars, from monthly
 * figures to key figures, table and layout. Totals are compared with an independent calculation in
 * a Python script over the same fixture. Car use comes from the charging table, else from the
 * charges in Tiloma.json, else from assumed full charges per month kept in the settings. That JSON
 * file is read asynchronously, so tests that depend on it wait for it before they look at the
 * figures.
 */
#include "Brovane/haushalt/NebenkostenEVAnsicht.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "tests/Brovane/haushalt/HaushaltLager.h"

using namespace haushaltshilfe;

namespace {

// Charges name their car by id, and "percent" is the share of that car's "kwh" that was charged.
const std::string tilomaJson = R"({"meters":{"cars":[{"id":"i3","name":"BMW i3","kwh":37.9},{"id":"ioniq","name":"Ioniq 6","kwh":77.4}],
"charges":[{"car":"ioniq","at":"2026-11-05T18:00","percent":90},{"car":"ioniq","at":"2026-11-15T18:00","percent":90},
{"car":"i3","at":"2026-11-20T18:00","percent":80}]}})";

// Returns null when the month is not there; otherwise the pointer is valid only as long as the
// vector it points into.
const EVMonat* monat(const std::vector<EVMonat>& v, std::int64_t j, std::int64_t m) {
    for (const EVMonat& x : v)
        if (x.jahr == j && x.monat == m) return &x;
    return nullptr;
}

}  // namespace

TEST(NebenkostenEVAnsicht, KennzahlenWieDieReferenz) {
    Lager lager;
    // Runs the script on the original fixture folder, since the store's copy has the script
    // removed. It needs python3 on the path; if the output is no JSON object, the assertion below
    // stops the test before figures are compared with zeros.
    const QString referenz = QString::fromStdString(testhilfe::befehlAusgabe(
        "python3 " + testhilfe::testdaten("haushalt/ev_referenz.py").string() + " " + testhilfe::testdaten("haushalt").string()));
    const QJsonObject r = QJsonDocument::fromJson(referenz.toUtf8()).object();
    ASSERT_FALSE(r.isEmpty()) << referenz.toStdString();

    // The settings file is new and empty, so the view works with its defaults, among them the 30
    // ct and 8 ct expected further down.
    NebenkostenEVAnsicht ansicht(*lager.tiloma, &lager.einstellungen, jetzt);
    ASSERT_TRUE(ansicht.stand());
    const auto& s = ansicht.stand()->summe;
    EXPECT_EQ(s.monate, r["monate"].toInt());
    for (const auto& [name, wert] : std::vector<std::pair<const char*, double>>{
             {"gesamt", s.gesamt}, {"netz", s.netz}, {"pv", s.pv}, {"ev", s.ev}, {"haus", s.haus}, {"evNetz", s.evNetz},
             {"ueberschuss", s.ueberschuss}, {"verschiebbar", s.verschiebbar}})
        EXPECT_NEAR(wert, r[name].toDouble(), 1e-6) << name;
    EXPECT_NEAR(ansicht.stand()->ersparnis, r["ersparnis"].toDouble(), 1e-6);

    // The texts of the blocks from the same figures.
    const auto k = ansicht.kennzahlen();
    ASSERT_EQ(k.size(), 5u);
    const double n = r["monate"].toDouble();
    // The monthly mean, rounded before formatting. QLocale() is the German default that the store
    // helper set, so thousands are grouped as in the view.
    EXPECT_EQ(k[0].wert, QLocale().toString(std::round(r["ev"].toDouble() / n), 'f', 0) + " kWh");
    EXPECT_EQ(k[2].darunter, "in 12 Monaten eingespeist");
    // A no-break space and the euro sign, written as code points because the space looks like an
    // ordinary one in the source.
    EXPECT_EQ(k[4].wert, QLocale().toString(std::round(r["ersparnis"].toDouble()), 'f', 0) + QChar(0xA0) + QChar(0x20AC) + " im Jahr");
    EXPECT_EQ(k[4].darunter, "bei 30 ct Bezug, 8 ct Einspeisung");
    EXPECT_TRUE(ansicht.hinweis()->isHidden());
}

TEST(NebenkostenEVAnsicht, LadetabelleVorTilomaJson) {
    // With a charging table that has records, the phone's file is not used.
    Lager mitTabelle({{"Tiloma.json", tilomaJson}});
    NebenkostenEVAnsicht a(*mitTabelle.tiloma, &mitTabelle.einstellungen, jetzt);
    // Waiting matters although the file must not count: only once it is loaded do the figures
    // prove that the table takes precedence.
    ASSERT_TRUE(testhilfe::warteBis([&] { return a.jsonGeladen(); }));
    ASSERT_TRUE(a.stand());
    EXPECT_TRUE(a.stand()->ausTabelle);
    const double mitLadetabelle = monat(a.stand()->monate, 2026, 11)->ev;
    // Each term is the charged share times the battery size: 1.05 * 37.9 + 1.65 * 77.4 = 167.505
    // kWh. The JSON charges give 169.64 for the same month, so the two sources cannot be mistaken
    // for each other.
    EXPECT_NEAR(mitLadetabelle, 0.60 * 37.9 + 0.55 * 77.4 + 0.40 * 77.4 + 0.45 * 37.9 + 0.70 * 77.4, 1e-6);

    // Without it, the file's charges count once they are read.
    Lager ohneTabelle({{"Tiloma.json", tilomaJson}, {"Nebenkosten/EVLadungen.csv", std::nullopt}});
    NebenkostenEVAnsicht b(*ohneTabelle.tiloma, &ohneTabelle.einstellungen, jetzt);
    ASSERT_TRUE(testhilfe::warteBis([&] { return b.jsonGeladen(); }));
    EXPECT_FALSE(b.stand()->ausTabelle);
    EXPECT_NEAR(monat(b.stand()->monate, 2026, 11)->ev, 0.9 * 77.4 * 2 + 0.8 * 37.9, 1e-6);
}

TEST(NebenkostenEVAnsicht, TabelleKursivHoeheUndJahr) {
    // 28 per row plus 36, capped at 620: 20 rows give 596, while 21 would give 624 and are cut, so
    // longer tables scroll.
    EXPECT_EQ(NebenkostenEVAnsicht::tabellenHoehe(0), 36);
    EXPECT_EQ(NebenkostenEVAnsicht::tabellenHoehe(20), 596);
    EXPECT_EQ(NebenkostenEVAnsicht::tabellenHoehe(21), 620);
    EXPECT_EQ(NebenkostenEVAnsicht::monatsLabel(2026, 3), "Mär 2026");
    // The year is printed without a thousands separator, even with five digits.
    EXPECT_EQ(NebenkostenEVAnsicht::monatsLabel(12026, 12), "Dez 12026");

    Lager lager;
    NebenkostenEVAnsicht a(*lager.tiloma, &lager.einstellungen, jetzt);
    ASSERT_TRUE(a.tabelle());
    // Newest first: December 2026 (running), November, October.
    const auto* m = a.modell();
    ASSERT_EQ(m->rowCount(), 24);
    EXPECT_EQ(a.tabelle()->height(), 620);
    EXPECT_EQ(m->index(0, 0).data().toString(), "Dez 2026");
    // Italics mark figures that are not final or rest on assumptions; here the month is still
    // running at the fixed clock.
    EXPECT_TRUE(m->index(0, 1).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(m->index(1, 0).data().toString(), "Nov 2026");
    EXPECT_FALSE(m->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(m->index(1, 7).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(m->index(2, 0).data().toString(), "Okt 2026");
    // October's car use follows the assumed charges, as the next test shows by changing them. Its
    // label is italic, while column 8 stays upright.
    EXPECT_TRUE(m->index(2, 0).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(m->index(2, 8).data(Qt::FontRole).value<QFont>().italic());

    // Choosing a year narrows the table, not the charts.
    ASSERT_EQ(a.jahrAuswahl()->segmente(), (QStringList{"Alle", "2025", "2026"}));
    a.jahrSetzen(2025);
    // The model pointer was taken before the year changed: the view has to refill the same model,
    // not replace it.
    EXPECT_EQ(m->rowCount(), 12);
    EXPECT_EQ(m->index(0, 0).data().toString(), "Dez 2025");
    // Twelve rows below a header of two title lines, none cut.
    const int kopf = a.tabelle()->horizontalHeader()->height();
    EXPECT_GE(kopf, 2 * a.tabelle()->horizontalHeader()->fontMetrics().height());
    EXPECT_EQ(a.tabelle()->height(), 12 * 28 + kopf + 8);
    EXPECT_EQ(a.stand()->monate.size(), 24u);

    // A feed-in tariff above the price makes the saving negative, still green.
    a.einstellungSetzen("evEinspeisungCent", 40);
    EXPECT_EQ(lager.einstellungen.value("evEinspeisungCent").toDouble(), 40);
    EXPECT_LT(a.stand()->ersparnis, 0);
    EXPECT_EQ(a.kennzahlen()[4].darunter, "bei 30 ct Bezug, 40 ct Einspeisung");
}

TEST(NebenkostenEVAnsicht, AnnahmeUndKeineDaten) {
    Lager lager;
    NebenkostenEVAnsicht a(*lager.tiloma, &lager.einstellungen, jetzt);
    const double vorher = monat(a.stand()->monate, 2026, 10)->ev;
    // One full charge of the i3 and two of the Ioniq by default: 37.9 + 154.8 = 192.7 kWh.
    EXPECT_NEAR(vorher, 37.9 + 2 * 77.4, 1e-9);
    // A stored zero is a real value and must not fall back to the default of one charge.
    a.einstellungSetzen("evI3", 0);
    EXPECT_NEAR(monat(a.stand()->monate, 2026, 10)->ev, 2 * 77.4, 1e-9);
    // Fractions of a charge count too: 1.5 * 77.4 = 116.1 kWh.
    a.einstellungSetzen("evIoniq", 1.5);
    EXPECT_NEAR(monat(a.stand()->monate, 2026, 10)->ev, 1.5 * 77.4, 1e-9);
    EXPECT_EQ(lager.einstellungen.value("evIoniq").toDouble(), 1.5);

    // The fields show what is stored, every decimal of it.
    struct Fall {
        const char* schluessel;
        double wert;
        const char* gezeigt;
    };
    // Small values must not be rounded away, and whole numbers get no decimals: 0.004 stays
    // "0,004" and 2 is shown as "2".
    for (const Fall& f : {Fall{"evBezugCent", 12.345, "12,345"}, Fall{"evEinspeisungCent", 0.004, "0,004"},
                          Fall{"evI3", 1.5, "1,5"}, Fall{"evIoniq", 2, "2"}}) {
        a.einstellungSetzen(f.schluessel, f.wert);
        const QLineEdit* feld = a.feld(QString::fromUtf8(f.schluessel));
        ASSERT_TRUE(feld) << f.schluessel;
        EXPECT_EQ(feld->text(), QString::fromUtf8(f.gezeigt)) << f.schluessel;
    }

    Tabellen ohne;
    NebenkostenEVAnsicht leer(*ohne.tiloma, &ohne.einstellungen, jetzt);
    EXPECT_TRUE(leer.keineDaten());
}

TEST(NebenkostenEVAnsicht, BildDerAufteilung) {
    Lager lager;
    NebenkostenEVAnsicht a(*lager.tiloma, &lager.einstellungen, jetzt);
    a.resize(1200, 760);
    a.show();
    // The result of the wait is not checked, since the test only needs a picture.
    testhilfe::warteBis([&] { return a.jsonGeladen(); }, 500);
    testhilfe::testbild(&a, "ev");
}

TEST(NebenkostenEVAnsicht, SchmaleSpalteRolltNichtSeitwaerts) {
    Lager lager;
    NebenkostenEVAnsicht a(*lager.tiloma, &lager.einstellungen, jetzt);
    a.resize(1200, 760);
    a.show();
    testhilfe::warteBis([&] { return a.jsonGeladen(); }, 500);
    auto* rollen = a.findChild<QScrollArea*>("EVRollen");
    ASSERT_TRUE(rollen);
    // Vertical position of a key figure in the coordinates of the scrolled content, so it does not
    // depend on the scroll position; -1 if the label is missing.
    auto zeile = [&](int k) {
        const QLabel* l = a.findChild<QLabel*>(QStringLiteral("Kennzahl %1").arg(k));
        return l ? l->mapTo(rollen->widget(), QPoint(0, 0)).y() : -1;
    };
    // Wide: the five figures in one row.
    QApplication::processEvents();
    EXPECT_EQ(zeile(0), zeile(4));

    // As wide as the view is beside the open meter settings, and narrower: rows, never sideways.
    for (int breite : {510, 320}) {
        a.resize(breite, 760);
        // A layout that reacts to the new width can post further events, so several passes let it
        // settle before positions are read.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_EQ(rollen->horizontalScrollBar()->maximum(), 0) << breite;
        EXPECT_LT(zeile(0), zeile(4)) << breite;
        for (const char* name : {"Kennzahlen", "Annahmefelder"}) {
            const QWidget* w = a.findChild<QWidget*>(name);
            ASSERT_TRUE(w) << name;
            // Compares the right edge of each direct child with the visible width. This also
            // catches content that is cut off, which the scroll bar range alone would not reveal.
            for (const QWidget* kind : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_LE(kind->mapTo(rollen->viewport(), QPoint(kind->width(), 0)).x(), rollen->viewport()->width())
                    << name << " " << breite;
        }
    }
    testhilfe::testbild(&a, "schmal");
}
