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

#include "Brovane/dokumente/MarkdownAnsicht.h"
#include "Brovane/dokumente/NotizListeAnsicht.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/dokumente/TabellenAnsicht.h"
#include "Brovane/ansicht/Text.h"
#include "core/basis/CSV.h"
#include "core/basis/Tabelle.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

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
    ASSERT_TRUE(zelleTippen("71.500"));
    const Tabelle nachher = CSV::lesen(testhilfe::dateiLesen(ordner() / "Nebenkosten" / "Nebenkosten.csv"));
    ASSERT_FALSE(nachher.zeilen.empty());
    EXPECT_EQ(Tabelle::zelle(nachher.zeilen[0], 2), "71500,0");
    EXPECT_TRUE(knopf("Zeile hinzufügen")) << ansicht().toStdString() << " " << leiste().join("|").toStdString();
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
