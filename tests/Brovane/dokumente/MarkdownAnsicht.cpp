/*
 * Drives the Markdown view with mouse and key events and checks the texts it hands back and the
 * document it draws. A tick or a finished edit reaches the host as the whole new text, and the
 * host sets that text into the view again, so later steps work on the changed text. Places to
 * click are asked of the view by source line, counted from 0, or by link target. Other tests check
 * column widths, sums and the drawing of long notes in steps.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextTable>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "Brovane/dokumente/MarkdownAnsicht.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/Testbild.h"

namespace {

// The view with a host that keeps the handed-back texts and passes each one back.
struct Gastgeber {
    std::vector<QString> erhalten;
    std::unique_ptr<MarkdownAnsicht> ansicht;

    // With aendern false the view gets an empty callback, which makes it read-only. Otherwise the
    // lambda holds this, so a host must stay where it was built, and it uses ansicht, which is set
    // only once the view's constructor has returned.
    explicit Gastgeber(const QString& text, bool aendern = true) {
        testhilfe::qtAnwendung();
        ansicht = std::make_unique<MarkdownAnsicht>(
            text, aendern ? MarkdownAnsicht::Aendern([this](const QString& neu) {
                erhalten.push_back(neu);
                ansicht->textSetzen(neu);
            })
                          : MarkdownAnsicht::Aendern());
        // A fixed size and a shown window give the layout that the rectangles for the clicks and
        // the viewport height depend on.
        ansicht->resize(800, 600);
        ansicht->show();
    }
};

// Looks only at direct children of the root frame, so a table nested in another would not be
// found. Frames of other kinds are skipped.
std::vector<QTextTable*> tabellen(QTextDocument* d) {
    std::vector<QTextTable*> r;
    for (QTextFrame* f : d->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) r.push_back(t);
    return r;
}

}  // namespace

TEST(MarkdownAnsicht, HaekchenUndPunktBearbeitung) {
    Gastgeber g("# Liste\n- [ ] Milch\n- [x] Brot\n1) Erstens\n");
    MarkdownAnsicht& a = *g.ansicht;
    // The view shows "1." for the source's "1)", but the texts handed back below still have "1)":
    // the source is edited, not rebuilt from what is shown.
    EXPECT_TRUE(a.toPlainText().contains("1. Erstens"));
    QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, a.kastenRechteck(1).center());
    ASSERT_EQ(g.erhalten.size(), 1u);
    EXPECT_EQ(g.erhalten.back(), "# Liste\n- [x] Milch\n- [x] Brot\n1) Erstens\n");
    QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, a.kastenRechteck(2).center());
    EXPECT_EQ(g.erhalten.back(), "# Liste\n- [x] Milch\n- [ ] Brot\n1) Erstens\n");

    // Double-click opens the field with the item text; Escape drops what was typed.
    QTest::mouseDClick(a.viewport(), Qt::LeftButton, {}, a.punktRechteck(2).center());
    ASSERT_EQ(a.bearbeiteteZeile(), 2);
    EXPECT_EQ(a.feld()->text(), "Brot");
    QTest::keyClicks(a.feld(), "chen");
    QTest::keyClick(a.feld(), Qt::Key_Escape);
    EXPECT_FALSE(a.bearbeiteteZeile());
    EXPECT_EQ(g.erhalten.size(), 2u);

    // Return hands the whole text back once.
    QTest::mouseDClick(a.viewport(), Qt::LeftButton, {}, a.punktRechteck(2).center());
    a.feld()->setText("Vollkornbrot");
    QTest::keyClick(a.feld(), Qt::Key_Return);
    ASSERT_EQ(g.erhalten.size(), 3u);
    EXPECT_EQ(g.erhalten.back(), "# Liste\n- [x] Milch\n- [ ] Vollkornbrot\n1) Erstens\n");
    EXPECT_FALSE(a.bearbeiteteZeile());
}

TEST(MarkdownAnsicht, OffenesFeldFolgtSeinerZeile) {
    Gastgeber g("- a\n- b\n- c\n");
    MarkdownAnsicht& a = *g.ansicht;
    a.bearbeitenBeginnen(1);
    a.textSetzen("# neu\n- a\n- b\n- c\n");
    EXPECT_EQ(a.bearbeiteteZeile(), 2);
    a.textSetzen("# neu\n- a\n- b\n- c\n- d\n");
    EXPECT_EQ(a.bearbeiteteZeile(), 2);
    // The line is gone: the field closes without writing.
    a.textSetzen("# neu\n- a\n- c\n");
    EXPECT_FALSE(a.bearbeiteteZeile());
    EXPECT_TRUE(g.erhalten.empty());
}

TEST(MarkdownAnsicht, OhneAendernNurAnsehen) {
    Gastgeber g("- [ ] Milch\n- Brot\n", false);
    MarkdownAnsicht& a = *g.ansicht;
    // Neither the click on the box nor the double-click on the item has an effect without a
    // callback: no field opens and the text stays.
    QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, a.kastenRechteck(0).center());
    QTest::mouseDClick(a.viewport(), Qt::LeftButton, {}, a.punktRechteck(1).center());
    EXPECT_FALSE(a.bearbeiteteZeile());
    EXPECT_EQ(a.text(), "- [ ] Milch\n- Brot\n");
}

TEST(MarkdownAnsicht, FremdesBleibtTextUndNurWebLinksOeffnen) {
    Gastgeber g(
        "- <b>x</b>\n- [a](file:///etc/passwd)\n- [b](javascript:x)\n- ![i](/etc/hosts)\n- [c](https://example.org/c)\n"
        "- siehe www.example.com und post@example.org\n");
    MarkdownAnsicht& a = *g.ansicht;
    // The test's URL handler in place of the system's.
    QStringList geoeffnet;
    a.oeffnenSetzen([&](const QUrl& u) { geoeffnet << u.toString(); });
    const QString gezeigt = a.toPlainText();
    for (const char* literal : {"<b>x</b>", "[a](file:///etc/passwd)", "[b](javascript:x)", "![i](/etc/hosts)"})
        EXPECT_TRUE(gezeigt.contains(literal)) << literal;
    // An empty rectangle means that the document has no link with this target.
    EXPECT_TRUE(a.linkRechteck("file:///etc/passwd").isEmpty());
    EXPECT_TRUE(a.linkRechteck("javascript:x").isEmpty());
    EXPECT_FALSE(a.linkRechteck("https://www.example.com").isEmpty());
    EXPECT_FALSE(a.linkRechteck("mailto:post@example.org").isEmpty());

    // Clicks on the literal texts open nothing; the https link opens.
    for (std::int64_t zeile : {0, 1, 2, 3}) QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, a.punktRechteck(zeile).center());
    EXPECT_TRUE(geoeffnet.isEmpty());
    QTest::mouseClick(a.viewport(), Qt::LeftButton, {}, a.linkRechteck("https://example.org/c").center());
    EXPECT_EQ(geoeffnet, QStringList{"https://example.org/c"});
    // Called directly, past the drawn links, the opening step still refuses these schemes: the
    // count stays at the one https link.
    a.linkOeffnen("javascript:alert(1)");
    a.linkOeffnen("file:///etc/passwd");
    EXPECT_EQ(geoeffnet.size(), 1);
    testhilfe::testbild(&a, "literal");
}

TEST(MarkdownAnsicht, SummenZeileUndSpaltenbreiten) {
    struct Fall {
        const char* kopf;
        std::map<std::int64_t, Dezimal> summen;
        int label;
    };
    const Dezimal eins(1);
    // The label goes in the column just left of the first one with a sum: sums in 1 and 3 give 0.
    // It is -1 if there is no sum or the first sum stands in column 0.
    const std::vector<Fall> faelle = {
        {"Name|Menge|Preis", {{2, eins}}, 1},
        {"Preis|Name|Menge", {{0, eins}}, -1},
        {"Name|Menge", {}, -1},
        {"A|B|C|D", {{1, eins}, {3, eins}}, 0},
    };
    for (const Fall& f : faelle) {
        Markdown::Tabelle t;
        for (const QString& k : QString(f.kopf).split('|')) t.kopf.push_back(k.toStdString());
        t.summen = f.summen;
        EXPECT_EQ(MarkdownAnsicht::summenSpalte(t), f.label) << f.kopf;
    }
    // The pairs fit 7.5 per character, held between 60 and 420: 20 give 150, 56 just reach 420, 4
    // would give 30 and are raised to 60, and 100 would give 750 and are cut to 420.
    for (const auto& [zeichen, breite] : std::vector<std::pair<int, int>>{{4, 60}, {20, 150}, {100, 420}, {0, 60}, {56, 420}})
        EXPECT_EQ(MarkdownAnsicht::spaltenBreite(zeichen), breite) << zeichen;
}

TEST(MarkdownAnsicht, GrosseTabellenFesteBreiten) {
    auto tabelle = [](int zeilen) {
        QString t = "| Artikel | Betrag |\n|---|--:|\n";
        for (int i = 0; i < zeilen; ++i) t += QString("| Posten %1 | 1,00 € |\n").arg(i);
        return t;
    };
    // The two sides of the limit: up to 150 rows the columns size themselves, from 151 on they
    // have fixed widths.
    for (const int n : {150, 151}) {
        Gastgeber g(tabelle(n), false);
        const auto ts = tabellen(g.ansicht->document());
        ASSERT_EQ(ts.size(), 1u);
        // Header, rows and the sums row.
        EXPECT_EQ(ts[0]->rows(), n + 2);
        const bool fest = !ts[0]->format().columnWidthConstraints().isEmpty();
        EXPECT_EQ(fest, n == 151) << n;
        // The raw text keeps the no-break space before the euro sign, which toPlainText would turn
        // into a plain space.
        const QString gezeigt = g.ansicht->document()->toRawText();
        EXPECT_EQ(gezeigt.contains("Summe"), n == 150) << n;
        // Every row holds 1,00 €, so the sum equals the number of rows. The amount is there on
        // both sides of the limit, the word "Summe" only below it.
        EXPECT_TRUE(gezeigt.contains(QString::fromUtf8(n == 150 ? "150,00\u00A0€" : "151,00\u00A0€"))) << n;
        if (n == 151) {
            g.ansicht->resize(1200, 760);
            testhilfe::testbild(g.ansicht.get(), "151-zeilen");
        }
    }
}

TEST(MarkdownAnsicht, GesamtsummenNurFuerGleicheNamen) {
    // Both tables have a column "Betrag", so the totals add across them: 1,50 + 2,00 + 3,00 = 6,50
    // in three rows.
    Gastgeber zwei("| A | Betrag |\n|---|---|\n| x | 1,50 € |\n\n| B | Betrag |\n|---|---|\n| y | 2,00 € |\n| z | 3,00 € |\n", false);
    EXPECT_TRUE(zwei.ansicht->toPlainText().contains("Gesamt Betrag"));
    EXPECT_TRUE(zwei.ansicht->toPlainText().contains("3 Positionen"));
    EXPECT_TRUE(zwei.ansicht->document()->toRawText().contains(QString::fromUtf8("6,50\u00A0€")));
    // Two summed columns with different names in a single table give no total.
    Gastgeber eine("| A | Preis | Kosten |\n|---|---|---|\n| x | 1,50 € | 2,00 € |\n", false);
    EXPECT_FALSE(eine.ansicht->toPlainText().contains("Gesamt"));
    Gastgeber leer("", false);
    EXPECT_TRUE(leer.ansicht->toPlainText().isEmpty());
}

TEST(MarkdownAnsicht, LangeNotizErstAnfangDannVollstaendig) {
    // Far more than one screen: a table, a long check list, another table with a like-named column.
    QString text = "# Einkauf\n\n| Artikel | Betrag |\n|---|--:|\n| Milch | 1,50 € |\n\n";
    for (int i = 0; i < 3000; ++i) text += QString("- [%1] Posten %2 **fett**\n").arg(i % 2 ? "x" : " ").arg(i);
    text += "\n| Artikel | Betrag |\n|---|--:|\n| Brot | 2,00 € |\n";
    Gastgeber schritte(text);
    QTextDocument* d = schritte.ansicht->document();
    EXPECT_TRUE(d->toPlainText().contains("Posten 0"));
    EXPECT_FALSE(d->toPlainText().contains("Posten 2999"));
    // Yet the first piece fills the window.
    EXPECT_GT(d->documentLayout()->blockBoundingRect(d->lastBlock()).bottom(), schritte.ansicht->viewport()->height());
    // The rest is drawn only while the event loop runs, so the test waits in steps of 5 ms, at
    // most 4000 of them. The total stands at the end and so shows that the document is complete.
    for (int i = 0; i < 4000 && !d->toPlainText().contains("Gesamt Betrag"); ++i) QTest::qWait(5);
    ASSERT_TRUE(d->toPlainText().contains("Gesamt Betrag"));
    testhilfe::testbild(schritte.ansicht.get(), "lang");

    // A query on the drawn document completes it at once; both ways give the same document.
    Gastgeber sofort(text);
    // The link does not occur in the text; the question alone makes the view finish, as it can
    // answer only from the whole document.
    sofort.ansicht->linkRechteck("https://example.org");
    QTextDocument* e = sofort.ansicht->document();
    EXPECT_EQ(d->toRawText(), e->toRawText());
    ASSERT_EQ(d->blockCount(), e->blockCount());
    // Equal raw text says nothing about formats, so both documents are walked in step, block by
    // block and fragment by fragment.
    for (QTextBlock a = d->begin(), b = e->begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
        ASSERT_EQ(a.blockFormat(), b.blockFormat()) << a.text().toStdString();
        auto fa = a.begin(), fb = b.begin();
        for (; !fa.atEnd() && !fb.atEnd(); ++fa, ++fb) EXPECT_EQ(fa.fragment().charFormat(), fb.fragment().charFormat());
        // The inner loop stops at the shorter block; both iterators must be at the end, or one
        // block has fragments that the other lacks.
        EXPECT_TRUE(fa.atEnd() && fb.atEnd()) << a.text().toStdString();
    }
    // Two tables come from the text, the third holds the totals.
    EXPECT_EQ(tabellen(d).size(), 3u);
}
