// The walk to the list notes: a list reopened from the stored selection, the modes
// "Ansicht" and "Bearbeiten", a tick in the formatted view that reaches the file; an area's
// table mode and a cell edited there that reaches its file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <set>

#include "Brovane/dokumente/MarkdownAnsicht.h"
#include "Brovane/dokumente/NotizListeAnsicht.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/ansicht/Text.h"
#include "core/basis/CSV.h"
#include "core/basis/Tabelle.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;

namespace {
// The document folders of the sidebar do not unfold into their files yet, so the walk
// starts on the list as a window reopened on it does: from the stored selection.
class RundgangListen : public testhilfe::Rundgang {
    void vorbereiten(QSettings& s) override { s.setValue(Hauptfenster::eintragSchluessel, "l:Einkaufsliste"); }
};
}  // namespace

TEST_F(RundgangListen, ListeAbhakenUndBearbeiten) {
    EXPECT_EQ(eintrag(), "l:Einkaufsliste");
    auto* a = sichtbar<NotizListeAnsicht>("NotizListeAnsicht");
    ASSERT_TRUE(a) << ansicht().toStdString();
    EXPECT_EQ(titel(), "Einkaufsliste");
    EXPECT_EQ(untertitel(), "");
    EXPECT_EQ(a->modus(), NotizListeAnsicht::Modus::ansicht);
    bild("ansicht");

    // A tick in the formatted view is written 0.8 s later.
    MarkdownAnsicht* m = a->markdownAnsicht();
    QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->kastenRechteck(2).center());
    EXPECT_EQ(a->untertitel(), "nicht gesichert");
    aufraeumen();
    EXPECT_EQ(untertitel(), "nicht gesichert");
    const auto datei = ordner() / "Listen" / "Einkaufsliste.md";
    EXPECT_TRUE(testhilfe::warteBis([&] { return testhilfe::dateiLesen(datei).find("- [x] Milch") != std::string::npos; }, 5000));
    aufraeumen();
    EXPECT_EQ(untertitel(), "");
    // Only the box changed: the note's mixed line ends keep their bytes.
    EXPECT_EQ(testhilfe::dateiLesen(datei), "# Einkaufsliste\r\n\r\n- [x] Milch\n- [ ] Brot\r\n- [x] \xc3\x84pfel\n");

    ASSERT_TRUE(modusKlicken("Bearbeiten"));
    EXPECT_EQ(a->modus(), NotizListeAnsicht::Modus::bearbeiten);
    EXPECT_TRUE(a->editor()->isVisible());
    EXPECT_TRUE(a->editor()->toPlainText().contains("- [x] Milch"));
    bild("bearbeiten");
    // A line typed at the end: every other line end keeps its bytes, the new one is the file's first.
    QTest::mouseClick(a->editor()->viewport(), Qt::LeftButton, {}, a->editor()->viewport()->rect().bottomRight() - QPoint(4, 4));
    QTest::keyClick(a->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(a->editor(), "- [ ] Tee");
    QTest::keyClick(a->editor(), Qt::Key_Return);
    EXPECT_TRUE(testhilfe::warteBis([&] { return testhilfe::dateiLesen(datei).find("Tee") != std::string::npos; }, 5000));
    EXPECT_EQ(testhilfe::dateiLesen(datei),
              "# Einkaufsliste\r\n\r\n- [x] Milch\n- [ ] Brot\r\n- [x] \xc3\x84pfel\n- [ ] Tee\r\n");
    ASSERT_TRUE(modusKlicken("Ansicht"));
}

TEST_F(RundgangListen, TabelleBearbeiten) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Nebenkosten"));
    ASSERT_TRUE(modusKlicken("Tabelle"));
    auto* t = sichtbar<TabellenAnsicht>("TabellenAnsicht");
    ASSERT_TRUE(t) << ansicht().toStdString();
    EXPECT_EQ(titel(), "Nebenkosten");
    EXPECT_TRUE(untertitel().endsWith(" Zeilen"));
    EXPECT_TRUE(leiste().contains("Zeile hinzufügen"));
    bild("tabelle");

    // A cell typed into and confirmed reaches the file.
    QTableView* v = t->tabellenAnsicht();
    const QModelIndex i = v->model()->index(0, 1);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    auto* feld = v->findChild<QLineEdit*>();
    ASSERT_TRUE(feld);
    feld->selectAll();
    QTest::keyClicks(feld, "Rundgangwert");
    QTest::keyClick(feld, Qt::Key_Return);
    aufraeumen();
    EXPECT_NE(testhilfe::dateiLesen(ordner() / "Nebenkosten" / "Nebenkosten.csv").find("Rundgangwert"), std::string::npos);

    // A meter value is read as the number field reads it and written as the column holds its
    // values; a text the field refuses keeps the editor open with the reason.
    const QModelIndex strom = v->model()->index(0, 2);
    ASSERT_EQ(v->model()->headerData(2, Qt::Horizontal).toString(), "Strom (kWh)");
    auto zelleTippen = [&](const char* text) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(strom).center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(strom).center());
        auto* f = v->findChild<Zahlfeld*>();
        if (!f) return f;
        f->selectAll();
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Return);
        aufraeumen();
        return f;
    };
    auto* zahl = zelleTippen("viel");
    ASSERT_TRUE(zahl);
    EXPECT_EQ(v->findChild<Zahlfeld*>(), zahl);
    EXPECT_EQ(zahl->toolTip(), "Keine Zahl, zum Beispiel 2,5");
    QTest::keyClick(zahl, Qt::Key_Escape);
    aufraeumen();
    // "71.500" is 71,5 to the meter and 71500 to a German reader: refused, naming both.
    zahl = zelleTippen("71.500");
    ASSERT_TRUE(zahl);
    EXPECT_EQ(v->findChild<Zahlfeld*>(), zahl);
    EXPECT_EQ(zahl->toolTip(), "„71.500“ ist hier mehrdeutig: 71,5 oder 71500? Bitte 71,5 oder 71500 schreiben.");
    QTest::keyClick(zahl, Qt::Key_Escape);
    aufraeumen();
    ASSERT_TRUE(zelleTippen("71500"));
    const fs::path datei = ordner() / "Nebenkosten" / "Nebenkosten.csv";
    const Tabelle nachher = CSV::lesen(testhilfe::dateiLesen(datei));
    ASSERT_FALSE(nachher.zeilen.empty());
    EXPECT_EQ(Tabelle::zelle(nachher.zeilen[0], 2), "71500,0");
    EXPECT_TRUE(knopf("Zeile hinzufügen")) << ansicht().toStdString() << " " << leiste().join("|").toStdString();

    // The phone appends a reading: the filter and the selected row stay, "Zeile löschen" with them.
    t->filterSetzen(std::nullopt, "2025");
    const QModelIndex zweite = v->model()->index(1, 0);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(zweite).center());
    aufraeumen();
    const std::set<std::size_t> gewaehlt = t->auswahl();
    ASSERT_EQ(gewaehlt.size(), 1u);
    ASSERT_TRUE(knopf("Zeile löschen") && knopf("Zeile löschen")->isEnabled());
    testhilfe::dateiSchreiben(datei, testhilfe::dateiLesen(datei) + "2025-12-31;00:00;;;;;\r\n");
    fenster().allesNeuLaden();
    ASSERT_TRUE(testhilfe::warteBis([&] { return t->tabelle() && t->tabelle()->zeilen.size() == nachher.zeilen.size() + 1; }));
    aufraeumen();
    EXPECT_EQ(sichtbar<TabellenAnsicht>("TabellenAnsicht"), t);
    EXPECT_EQ(t->filterFeld()->text(), "2025");
    EXPECT_EQ(t->auswahl(), gewaehlt);
    EXPECT_EQ(v->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(knopf("Zeile löschen") && knopf("Zeile löschen")->isEnabled());
}

namespace {

// A copy of a lived-in folder: the incomes under "Datum;Art;Einnahmen", the spending's amounts
// with "." before two decimals, the water meter with "." before three.
class RundgangZahlenzellen : public testhilfe::Rundgang {
    void vorbereiten(QSettings&) override {
        testhilfe::dateiSchreiben(ordner() / "Auswertungen" / "Einnahmen.csv",
                                  "Datum;Art;Einnahmen\r\n12024 Aug;Bonus;900,00 \u20ac\r\n12025 Jan;Gehalt;3.700,00 \u20ac\r\n");
        testhilfe::dateiSchreiben(ordner() / "Ausgaben" / "Ausgaben.csv",
                                  "Date;Amount;Category;Note\r\n2025-01-04;-9.42;Lebensmittel;REWE\r\n");
        testhilfe::dateiSchreiben(ordner() / "Nebenkosten" / "Nebenkosten.csv",
                                  "Datum;Strom (kWh);Wasser (m\u00b3)\r\n2024-12-31;8123,4;161.288\r\n2025-06-30;8400,1;170.5\r\n");
    }
};

}  // namespace

// Numbers typed into the cells of the three tables, with real clicks and keys: each is written in
// its column's form, and what one column reads otherwise than a German reader is refused.
TEST_F(RundgangZahlenzellen, ZahlenInDerSpaltenForm) {
    struct Fall {
        const char* funktion;
        const char* datei;
        const char* zeilenAnfang;  // the row typed into: the first that starts with this
        int spalte;
        const char* getippt;
        const char* danach;  // nullptr: refused with this reason
        const char* grund;
    };
    const Fall faelle[] = {
        {"Einnahmen", "Auswertungen/Einnahmen.csv", "12024 Aug", 2, "abc", nullptr, "Kein Betrag, zum Beispiel 1.234,56"},
        {"Einnahmen", "Auswertungen/Einnahmen.csv", "12024 Aug", 2, "1.500", "1.500,00 \u20ac", nullptr},
        {"Ausgaben", "Ausgaben/Ausgaben.csv", "2025-01-04", 1, "-1.500", nullptr,
         "\u201e-1.500\u201c ist hier mehrdeutig: -1,5 oder -1500? Bitte -1,5 oder -1500 schreiben."},
        {"Ausgaben", "Ausgaben/Ausgaben.csv", "2025-01-04", 1, "-1500", "-1500.00", nullptr},
        {"Nebenkosten", "Nebenkosten/Nebenkosten.csv", "2025-06-30", 2, "161.288", nullptr,
         "\u201e161.288\u201c ist hier mehrdeutig: 161,288 oder 161288? Bitte 161,288 oder 161288 schreiben."},
        {"Nebenkosten", "Nebenkosten/Nebenkosten.csv", "2025-06-30", 1, "8.455", nullptr,
         "\u201e8.455\u201c ist hier mehrdeutig: 8,455 oder 8455? Bitte 8,455 oder 8455 schreiben."},
        {"Nebenkosten", "Nebenkosten/Nebenkosten.csv", "2025-06-30", 2, "171,25", "171.250", nullptr},
    };
    ASSERT_TRUE(aufklappen("Applikationen"));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.funktion) + " " + f.getippt);
        ASSERT_TRUE(zeileKlicken(f.funktion));
        ASSERT_TRUE(modusKlicken("Tabelle"));
        auto* t = sichtbar<TabellenAnsicht>("TabellenAnsicht");
        ASSERT_TRUE(t) << ansicht().toStdString();
        QTableView* v = t->tabellenAnsicht();
        int zeile = -1;
        for (int r = 0; r < v->model()->rowCount() && zeile < 0; ++r)
            if (v->model()->index(r, 0).data().toString().startsWith(QString::fromUtf8(f.zeilenAnfang))) zeile = r;
        ASSERT_GE(zeile, 0);
        const QModelIndex i = v->model()->index(zeile, f.spalte);
        const fs::path datei = ordner() / f.datei;
        const std::string vorher = testhilfe::dateiLesen(datei);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
        auto* feld = v->findChild<Zahlfeld*>();
        ASSERT_TRUE(feld);
        feld->selectAll();
        QTest::keyClicks(feld, QString::fromUtf8(f.getippt));
        QTest::keyClick(feld, Qt::Key_Return);
        aufraeumen();
        if (!f.danach) {
            EXPECT_EQ(v->findChild<Zahlfeld*>(), feld);
            EXPECT_EQ(feld->toolTip(), QString::fromUtf8(f.grund));
            QTest::keyClick(feld, Qt::Key_Escape);
            aufraeumen();
            EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);
            continue;
        }
        ASSERT_TRUE(testhilfe::warteBis([&] { return testhilfe::dateiLesen(datei) != vorher; }, 5000));
        const Tabelle nachher = CSV::lesen(testhilfe::dateiLesen(datei));
        std::string zelle;
        for (const Zeile& z : nachher.zeilen)
            if (!z.empty() && z[0].starts_with(f.zeilenAnfang)) {
                zelle = Tabelle::zelle(z, static_cast<std::size_t>(f.spalte));
                break;
            }
        EXPECT_EQ(zelle, f.danach);
        bild(QString::fromUtf8(f.funktion).toLower());
    }
}

namespace {

// The screenshot series over the walk's folder, with short pauses.
class RundgangListenFotos : public testhilfe::Rundgang {
protected:
    void umgebungAnpassen(MervaskApp::Umgebung& u) override {
        serie_.einstellen(u);
    }
    testhilfe::Fotoserie serie_;
};

}  // namespace

TEST_F(RundgangListenFotos, SerieZeigtListeUndTabelle) {
    ASSERT_TRUE(testhilfe::warteBis([this] { return serie_.fertig; }, 60000));
    const QDir serie(qt(serie_.pfad().string()));
    for (const char* name : {"liste", "essen-vorschlaege"}) {
        const QString datei = serie.filePath(QString::fromUtf8(name) + ".png");
        ASSERT_TRUE(QFileInfo::exists(datei)) << name;
        QFile::copy(datei, testhilfe::testbildPfad(QStringLiteral("serie-") + QString::fromUtf8(name)));
    }
}
