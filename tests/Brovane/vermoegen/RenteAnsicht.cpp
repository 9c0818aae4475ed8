// The pension view: payback figures, the company pension's periods and sums on a given day,
// and the page over a folder (statutory section, company-pension section, empty states,
// the basis shared with the timeline).
#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QChart>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/konten/ManuelleEintraegeBlock.h"
#include "Brovane/vermoegen/RenteAnsicht.h"
#include "Brovane/vermoegen/VermoegenSchalter.h"
#include "Brovane/vermoegen/Zellen.h"
#include "tests/Brovane/konten/KontenHilfe.h"

namespace {

const QString nb(QChar(0x00A0));
QString euro(const char* zahl) { return QString::fromUtf8(zahl) + nb + QChar(0x20AC); }
// For literals that parse, with a decimal point; the result is dereferenced without a check.
Dezimal d(const char* t) { return *Dezimal::lesen(t); }

// "Bis" stands before "Von" in this format, and the rows below are filled by position in this
// order.
const Zeile sapKopf{"Konto", "Bis", "Von", "Art", "Beschreibung", "Betrag", "Währung", "Gegenpartei", "Referenz",
                    "Anrechenbare Bezüge", "Finanzierungsbeitrag", "BU-Rente", "BU-Stufe", "BU-Beitrag",
                    "Todesfallleistung", "HB-Stufe", "HB-Beitrag"};

// The caller gives the start first and the row stores the end first. alter goes into "Betrag" and
// gesamt into "Finanzierungsbeitrag"; the other amounts are equal in all rows, so that sums differ
// through these two alone.
Zeile periode(const char* von, const char* bis, const char* alter, const char* gesamt) {
    return {"SAP", bis, von, "Absicherungszeitraum", "", alter, "EUR", "SAP", "", "80.000,00", gesamt, "1.000,00",
            "Stufe 2", "300,00", "50.000,00", "Stufe 1", "200,00"};
}

// Three calendar years in ascending order. Most dates carry a five-digit year and a weekday,
// "12022" for 2022; the last end date has four digits, to cover both spellings.
Konto sapKonto() {
    Tabelle t;
    t.kopf = sapKopf;
    t.zeilen = {periode("01.01.12022 (Sa)", "31.12.12022 (Sa)", "1.000,00", "1.500,00"),
                periode("01.01.12023 (So)", "31.12.12023 (So)", "2.000,00", "2.500,00"),
                periode("01.01.12024 (Mo)", "31.12.2024 (Di)", "3.000,00", "3.500,00")};
    return Konto::ausTabelle("Konto_SAP_Betriebsrente_Ulvard.csv", std::move(t));
}

// Collects the labels of nested children too; the widget must not be null.
QStringList labelTexte(QWidget* w) {
    QStringList t;
    for (QLabel* l : w->findChildren<QLabel*>()) t << l->text();
    return t;
}

}  // namespace

TEST(RenteRechnung, RueckzahlungUndZeitraeume) {
    testhilfe::qtAnwendung();
    struct Fall {
        const char* beitraege;
        const char* rente;
        const char* jahre;
        std::int64_t monate;
    };
    // Months are rounded to the nearest whole: 10000 ÷ 300 = 33.3 gives 33, and 1000 ÷ 80 = 12.5
    // gives 13. The years come from the unrounded quotient: 12.5 ÷ 12 = 1.04 gives "1.0", whereas
    // 13 ÷ 12 = 1.08 would give "1.1".
    for (const Fall& f : std::vector<Fall>{{"12000", "500", "2.0", 24},
                                           {"10000", "300", "2.8", 33},
                                           {"10000", "400", "2.1", 25},
                                           {"1000", "80", "1.0", 13}}) {
        SCOPED_TRACE(f.beitraege + std::string("/") + f.rente);
        EXPECT_EQ(RenteAnsicht::rueckzahlJahre(d(f.beitraege), d(f.rente)), QString::fromLatin1(f.jahre));
        EXPECT_EQ(RenteAnsicht::rueckzahlMonate(d(f.beitraege), d(f.rente)), f.monate);
    }

    const Konto k = sapKonto();
    const auto zeilen = RenteAnsicht::sapZeilen(k);
    ASSERT_EQ(zeilen.size(), 3u);
    EXPECT_EQ(zeilen[0].von, "01.01.2024");  // the file's last row first
    EXPECT_EQ(zeilen[0].bis, "31.12.2024");  // an old file's four-digit year reads the same
    EXPECT_EQ(zeilen[2].bis, "31.12.2022");
    EXPECT_EQ(zeilen[0].bezuege, d("80000"));
    // This is the contribution of 300 from "BU-Beitrag", not the pension of 1.000 from "BU-Rente"
    // two columns before it.
    EXPECT_EQ(zeilen[0].bu, d("300"));
    EXPECT_EQ(zeilen[0].hbStufe, "Stufe 1");
    struct Tagfall {
        Tag heute;
        const char* bisher;
        std::optional<QString> laufend;
    };
    // On 15.06.2023 only 2022 has ended: 1000. On 31.12.2023 that period already counts as ended,
    // 1000 + 2000 = 3000, and is still the running one. A day later than the last end leaves no
    // running period.
    for (const Tagfall& f : std::vector<Tagfall>{{Tag{2023, 6, 15}, "1000", QString("01.01.2023")},
                                                 {Tag{2023, 12, 31}, "3000", QString("01.01.2023")},
                                                 {Tag{2025, 1, 1}, "6000", std::nullopt}}) {
        SCOPED_TRACE(f.heute.description());
        const auto s = RenteAnsicht::summen(zeilen, f.heute);
        EXPECT_EQ(s.bisher, d(f.bisher));
        // The totals do not depend on the day: 1000 + 2000 + 3000 = 6000, and 1500 + 2500 + 3500 =
        // 7500 for the financing.
        EXPECT_EQ(s.gesamt, d("6000"));
        EXPECT_EQ(s.finanzierung, d("7500"));
        EXPECT_EQ(s.laufend ? std::optional<QString>(s.laufend->von) : std::nullopt, f.laufend);
    }
    // Short rows: empty dates, amounts 0, in no period.
    Buchung kurz = Buchung::ausZeile(0, Zeile{"SAP", "31.12.12023 (So)"});
    // The row breaks off after "Bis", so the start has no field at all and reads as empty.
    const auto z = RenteAnsicht::Zeile::ausBuchung(kurz, 0, k);
    EXPECT_EQ(z.von, "");
    EXPECT_EQ(z.bis, "31.12.2023");
    const auto leer = RenteAnsicht::Zeile::ausBuchung(Buchung::ausZeile(0, Zeile{"SAP"}), 0, k);
    EXPECT_EQ(leer.bis, "");
    // An empty date must not compare as an early or late day, or the row would count as running or
    // as ended.
    EXPECT_FALSE(RenteAnsicht::summen({leer}, Tag{2023, 6, 15}).laufend);
    EXPECT_EQ(RenteAnsicht::summen({leer}, Tag{2023, 6, 15}).bisher, Dezimal());
}

namespace {

struct RentenOrdner : kontenhilfe::Ordner {
    RentenOrdner() {
        // Two contributions make 12.000 €. The pension figures stand inside the description text,
        // and the first notice has no projection, so the reader has to cope with both forms.
        konto("Konto_DRV_Rente_Ulvard.csv",
              {{"DRV", "01.03.12010 (Mo)", "", "Beitrag", "", "6.000,00 €", "EUR", "", "Regelaltersrente ab 01.05.2041"},
               {"DRV", "01.03.12020 (So)", "", "Beitrag", "", "6.000,00 €", "EUR", "", ""},
               {"DRV", "01.07.12020 (Mi)", "", "Nachtrag", "bislang erreichte Regelaltersrente 300,00 €", "", "EUR", "", ""},
               {"DRV", "01.07.12022 (Fr)", "", "Nachtrag",
                "bislang erreichte Regelaltersrente 420,00 €; Hochrechnung bei weiteren Beitr\u00e4gen 1.300,00 €", "", "EUR",
                "", ""},
               {"DRV", "01.07.12024 (Mo)", "", "Nachtrag",
                "bislang erreichte Regelaltersrente 500,00 €; Hochrechnung bei weiteren Beitr\u00e4gen 1.400,00 €", "", "EUR",
                "", ""}});
    }
    RenteAnsicht::Umgebung umgebung() {
        RenteAnsicht::Umgebung u;
        u.einstellungen = einstellungen.get();
        // This day falls into the 2023 period of the company pension, which makes 2022 the closed
        // one on the page.
        u.heute = [] { return Tag{2023, 6, 15}; };
        u.undo = &undo;
        return u;
    }
};

}  // namespace

TEST(RenteSeite, GesetzlichBetriebsrenteUndLeer) {
    RentenOrdner o;
    AppModell& m = o.laden();
    auto* ansicht = new RenteAnsicht(m, o.umgebung());
    kontenhilfe::Rahmen rahmen(ansicht);
    RenteAnsicht& a = *ansicht;
    QCoreApplication::processEvents();
    EXPECT_EQ(rahmen.titel->untertitel(), "Rente");
    // The choices do not depend on the files: just one of the three has an account so far, and the
    // others lead to an empty state.
    EXPECT_EQ(a.vertragsWahl()->segmente(), (QStringList{"DRV Ulvard", "DRV Ostrelle", "SAP Betriebsrente"}));
    ASSERT_EQ(a.leer(), nullptr);
    QStringList t = labelTexte(a.inhalt());
    EXPECT_TRUE(t.contains("2.0 Jahren Rente")) << t.join("|").toStdString();
    // 12.000 ÷ 500 = 24 months, from the latest notice. The 420 € of the notice before it would
    // give 29.
    EXPECT_TRUE(t.contains("gerechnet mit der bislang erreichten Rente (24 Monate)"));
    EXPECT_TRUE(t.contains(euro("12.000,00")));
    EXPECT_TRUE(t.contains("Hochrechnung"));  // the third figure
    ASSERT_NE(a.diagramm(), nullptr);
    kontenhilfe::bild(rahmen.fenster, "drv-ulvard", 1200, 760);

    // The projection as basis: written to the shared setting, the page follows.
    VermoegenSchalter andere(o.einstellungen.get());
    // The signal is emitted in the test itself, so the page's handler runs as it would after a
    // click.
    a.basisWahl()->waehlen(1);
    emit a.basisWahl()->gewaehltGeaendert(1);
    EXPECT_EQ(o.einstellungen->value("drvRenteBasis").toString(), "hochrechnung");
    // This second object existed before the change and still reports the new basis, so it reads
    // the shared setting and keeps no copy of its own.
    EXPECT_EQ(andere.drvBasis(), "hochrechnung");
    // The texts are collected again, because the earlier list still holds those of the old basis.
    t = labelTexte(a.inhalt());
    EXPECT_TRUE(t.contains("Bislang erreicht"));
    EXPECT_TRUE(t.contains(QString::fromUtf8("Rente bei weiteren Beiträgen bis zur Regelaltersgrenze")));
    // 12.000 ÷ 1.400 = 8.57, rounded to 9 months.
    EXPECT_TRUE(t.contains("gerechnet mit der Hochrechnung (9 Monate)")) << t.join("|").toStdString();
    // The projection's axis title stands whole beside the plot.
    ASSERT_NE(a.diagramm(), nullptr);
    kontenhilfe::bild(rahmen.fenster, "drv-hochrechnung", 1200, 760);
    // value(0) gives null for an empty list, so a chart without a vertical axis fails the next
    // check instead of crashing.
    QAbstractAxis* achse = a.diagramm()->chart()->axes(Qt::Vertical).value(0);
    ASSERT_NE(achse, nullptr);
    EXPECT_EQ(achse->titleText(), QString::fromUtf8("Hochrechnung der Monatsrente in €"));
    // The title runs along the vertical axis, so its length as text has to fit into the height of
    // the plot, or it would be cut off.
    EXPECT_GE(a.diagramm()->chart()->plotArea().height(),
              QFontMetrics(achse->titleFont()).horizontalAdvance(achse->titleText()));

    a.auswahlSetzen("drv-ostrelle");
    // leer() is null while there is content, so it has to be checked before its title is read.
    ASSERT_NE(a.leer(), nullptr);
    EXPECT_EQ(a.leer()->titel(), "Kein abgeschlossener Rentenvertrag");
    kontenhilfe::bild(rahmen.fenster, "leer-drv", 1200, 760);
    a.auswahlSetzen("sap");
    ASSERT_NE(a.leer(), nullptr);
    EXPECT_EQ(a.leer()->titel(), "Noch keine SAP Betriebsrente");
    kontenhilfe::bild(rahmen.fenster, "leer-sap", 1200, 760);

    // The company pension arrives with the next read: one row entered by hand.
    Tabelle t2;
    t2.kopf = sapKopf;
    t2.kopf.push_back("Quelle");
    t2.zeilen = {periode("01.01.12022 (Sa)", "31.12.12022 (Sa)", "1.000,00", "1.500,00"),
                 periode("01.01.12023 (So)", "31.12.12023 (So)", "2.000,00", "2.500,00"),
                 periode("01.01.12024 (Mo)", "31.12.12024 (Di)", "3.000,00", "3.500,00")};
    // The added "Quelle" column needs a field in each row, even an empty one, so that the last
    // field can then be overwritten for the row entered by hand.
    for (auto& z : t2.zeilen) z.push_back("");
    t2.zeilen[2].back() = "manuell";
    testhilfe::dateiSchreiben(o.datei("Konto_SAP_Betriebsrente_Ulvard.csv"), CSV::schreiben(t2));
    // Reading again finishes later, so the test waits for it before it looks at the page.
    m.laden();
    ASSERT_TRUE(o.neuGeladen());
    QCoreApplication::processEvents();
    ASSERT_EQ(a.leer(), nullptr);
    ASSERT_NE(a.tabelle(), nullptr);
    EXPECT_EQ(a.tabelle()->modell()->rowCount(), 3);
    // The last row of the file comes first in the table, so the row marked "manuell" is row 0.
    EXPECT_TRUE(a.tabelle()->modell()->zelle(0, 0)->hand);
    EXPECT_EQ(a.tabelle()->modell()->zelle(0, 0)->text, QString::fromUtf8("01.01.2024 – 31.12.2024"));
    EXPECT_EQ(a.tabelle()->modell()->zelle(0, 1)->text, euro("80.000"));
    EXPECT_EQ(a.tabelle()->modell()->zelle(0, 3)->text, euro("300,00") + QString::fromUtf8(" · Stufe 2"));
    t = labelTexte(a.inhalt());
    EXPECT_TRUE(t.contains("Laufender Zeitraum"));
    // The period containing 15.06.2023, although the table also lists the later one for 2024.
    EXPECT_TRUE(t.contains("01.01.2023 bis 31.12.2023"));
    EXPECT_TRUE(t.contains(euro("1.000")));  // closed periods only
    // The total over the three periods, 1.000 + 2.000 + 3.000, including the running and the
    // future one.
    EXPECT_TRUE(t.contains(euro("6.000")));
    kontenhilfe::bild(rahmen.fenster, "sap", 1200, 760);
}
