/*
 * Checks the CSV viewer from file to screen: small files are written to a temporary folder,
 * opened, and read back through the table's model as a user would see them. The cases cover the
 * row limit, uneven rows, quoted cells with line breaks, copying, tooltips and unreadable files.
 * Loading runs on after construction, so the tests open files through geoeffnet, which waits for
 * its end before anything is compared.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <filesystem>
#include <memory>
#include <string>

#include "Brovane/dokumente/CsvBetrachter.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;

namespace {

// Gives one header line and the asked number of data rows. The days run from 1 to 28 and start
// again. Each row ends in a semicolon, so its fourth cell is empty but still there.
std::string csv(int zeilen, const std::string& kopf = "Datum;Ort;Betrag;Notiz") {
    std::string t = kopf + "\n";
    for (int i = 0; i < zeilen; ++i) t += "2026-01-" + std::to_string(i % 28 + 1) + ";Laden " + std::to_string(i) + ";1,00;\n";
    return t;
}

std::unique_ptr<CsvBetrachter> geoeffnet(const fs::path& datei) {
    testhilfe::qtAnwendung();
    auto b = std::make_unique<CsvBetrachter>(datei);
    b->resize(1200, 760);
    // EXPECT is used because a fatal assertion of GoogleTest cannot stand in a function that
    // returns a value. After a timeout the viewer is returned all the same.
    EXPECT_TRUE(testhilfe::warteBis([&] { return !b->laedt(); }));
    return b;
}

QString zelle(const CsvBetrachter& b, int z, int s) {
    const QAbstractItemModel* m = b.tabellenAnsicht()->model();
    return m->data(m->index(z, s)).toString();
}

}  // namespace

TEST(CsvBetrachter, ZeilenGrenzeUndUntertitel) {
    testhilfe::TempOrdner tmp;
    struct Fall {
        int zeilen;
        int gezeigt;
        QString untertitel;
        QString fuss;
    };
    // The table shows at most 3000 rows. With 3001 the subtitle still counts all of them, and the
    // footnote appears; at exactly 3000 it stays empty.
    for (const Fall& f : {Fall{12, 12, "12 Zeilen · 4 Spalten", ""}, Fall{3000, 3000, "3000 Zeilen · 4 Spalten", ""},
                          Fall{3001, 3000, "3001 Zeilen · 4 Spalten",
                               "Die ersten 3000 von 3001 Zeilen. Zum Bearbeiten „Mit Standardprogramm öffnen“."}}) {
        const fs::path datei = tmp / ("t" + std::to_string(f.zeilen) + ".csv");
        testhilfe::dateiSchreiben(datei, csv(f.zeilen));
        auto b = geoeffnet(datei);
        ASSERT_TRUE(b->tabelle()) << f.zeilen;
        EXPECT_EQ(b->tabellenAnsicht()->model()->rowCount(), f.gezeigt);
        EXPECT_EQ(b->untertitel(), f.untertitel);
        EXPECT_EQ(b->fussnote(), f.fuss);
        if (f.zeilen == 3001) {
            b->show();
            testhilfe::testbild(b.get(), "3001-zeilen");
        }
    }
}

TEST(CsvBetrachter, ZellenUnterDemKopf) {
    testhilfe::TempOrdner tmp;
    const fs::path datei = tmp / "z.csv";
    // The header sets the width of four columns. The row x;y is filled with empty cells, and of
    // the row with six values only the first four are shown.
    testhilfe::dateiSchreiben(datei, "A;B;C;D\nx;y\n1;2;3;4;5;6\n\"eins\nzwei\ndrei\";<b>fett</b>;;\n");
    auto b = geoeffnet(datei);
    ASSERT_TRUE(b->tabelle());
    EXPECT_EQ(b->tabellenAnsicht()->model()->columnCount(), 4);
    EXPECT_EQ(zelle(*b, 0, 2), "");
    EXPECT_EQ(zelle(*b, 0, 3), "");
    EXPECT_EQ(zelle(*b, 1, 3), "4");
    // A paragraph is cut after its second line.
    EXPECT_EQ(zelle(*b, 2, 0), "eins\nzwei …");
    EXPECT_EQ(zelle(*b, 2, 1), "<b>fett</b>");
}

// The title is the file's name without extension; Ctrl+C copies the whole cell; a cell's
// tooltip shows its characters, never markup.
TEST(CsvBetrachter, TitelKopierenUndTooltip) {
    testhilfe::TempOrdner tmp;
    const fs::path datei = tmp / "Kosten.csv";
    const std::string bild = "<img src=\"file://" + (tmp / "geheim.png").string() + "\"> und noch viel mehr Text dazu";
    std::string zelleImText = bild;
    // Doubles each quote, as CSV demands inside a quoted cell. The step of 2 passes both quotes; a
    // step of 1 would find the same one again and not end.
    for (std::size_t i = 0; (i = zelleImText.find('"', i)) != std::string::npos; i += 2) zelleImText.insert(i, 1, '"');
    testhilfe::dateiSchreiben(datei, "A;B\n\"eins\nzwei\ndrei\";\"" + zelleImText + "\"\n");
    auto b = geoeffnet(datei);
    ASSERT_TRUE(b->tabelle());
    EXPECT_EQ(b->property("brovaneLeisteTitel").toString(), "Kosten");
    EXPECT_EQ(b->property("brovaneLeisteUntertitel").toString(), "1 Zeilen · 2 Spalten");

    b->show();
    QTableView* t = b->tabellenAnsicht();
    t->setCurrentIndex(t->model()->index(0, 0));
    // The copy holds all three lines although the table shows a shortened text.
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "eins\nzwei\ndrei");

    const QString tipp = t->model()->data(t->model()->index(0, 1), Qt::ToolTipRole).toString();
    QTextDocument gezeigt;
    // The tooltip is rendered as HTML, and its plain text must equal the cell. That holds only if
    // the markup characters were escaped.
    gezeigt.setHtml(tipp);
    EXPECT_EQ(gezeigt.toPlainText(), QString::fromStdString(bild));
    EXPECT_FALSE(tipp.contains("<img"));
}

TEST(CsvBetrachter, NichtLesbar) {
    testhilfe::TempOrdner tmp;
    // The bytes FC and F6 are ü and ö in Latin-1 and not valid UTF-8 at these places.
    testhilfe::dateiSchreiben(tmp / "latin.csv", "Name;Ort\nM\xFC" "ller;K\xF6ln\n");
    testhilfe::dateiSchreiben(tmp / "daten.tsv", "A\tB\n1\t2\n");
    struct Fall {
        const char* datei;
        std::optional<QString> fehler;
    };
    for (const Fall& f : {Fall{"latin.csv", "Die Datei ist nicht als UTF-8 lesbar."},
                          Fall{"fehlt.csv", "Die Datei lässt sich nicht lesen."}, Fall{"daten.tsv", std::nullopt}}) {
        auto b = geoeffnet(tmp / f.datei);
        EXPECT_EQ(b->fehler(), f.fehler) << f.datei;
        // The subtitle is empty exactly when there is an error. fehlt.csv is not written at all,
        // which gives the second message.
        EXPECT_EQ(b->untertitel().isEmpty(), f.fehler.has_value());
    }
    // The reader knows only ";" and ",": a tab-separated line is one cell.
    auto tsv = geoeffnet(tmp / "daten.tsv");
    EXPECT_EQ(tsv->untertitel(), "1 Zeilen · 1 Spalten");
}
