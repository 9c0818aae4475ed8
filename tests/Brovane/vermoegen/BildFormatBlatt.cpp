/*
 * Takes picture files through the app model, from the waiting queue over text recognition to the
 * written account file. Importing only queues a picture; reading takes the front one off the queue
 * and works in the background while ocrLaeuft() is true. A run ends with a plan, with an error
 * message or, when stopped, with neither, so the tests wait for its end before they look. The plan
 * then goes to a second sheet, whose replace button writes the file.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QUndoStack>

#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/BildFormatBlatt.h"
#include "Brovane/vermoegen/TexterkennungBanner.h"
#include "Brovane/vermoegen/VollImportBlatt.h"
#include "core/basis/CSV.h"
#include "core/konten/SapBetriebsrente.h"
#include "tests/Brovane/vermoegen/BlattHilfe.h"
#include "tests/hilfe/SapSeite.h"

using blatthilfe::Umgebung;
namespace fs = std::filesystem;

namespace {

const QString stand = QStringLiteral("Die Datei ist schon auf diesem Stand.");

// The bytes need not match the name: a text file called "kaputt.png" is queued as well and fails
// only when it is read.
fs::path bildDatei(Umgebung& u, const char* name, const std::string& daten) {
    const fs::path p = u.heim / name;
    testhilfe::dateiSchreiben(p, daten);
    return p;
}

// A recogniser that works until it is told to stop.
SapOCR::Erkenner wartender() {
    // Asks every 5 ms whether to stop, so the run stays open as long as a test needs it and still
    // ends soon after the cancel click.
    return [](const QImage&, const std::function<bool()>& abbrechen) -> std::vector<Texterkennung::Beobachtung> {
        while (!abbrechen()) QThread::msleep(5);
        // The cancelled case ends the run without an error message, which the cancel test checks.
        throw TexterkennungFehler(TexterkennungFehlerFall::abgebrochen);
    };
}

}  // namespace

// The counter shows how many pictures wait behind the front one: hidden for one picture, "2" for
// three.
TEST(BildFormatBlatt, EinUndDreiBilder) {
    Umgebung u;
    auto m = u.modell();
    const fs::path a = bildDatei(u, "SAP.PNG", testhilfe::bildBytes(testhilfe::sapSeite(1), "PNG"));
    m->dateienImportieren({a});
    ASSERT_EQ(m->wartendeBilder().size(), 1u);
    {
        BildFormatBlatt blatt(*m, m->wartendeBilder().front());
        blatthilfe::bildSichern(blatt, "BildFormatBlatt_eins");
        // isVisibleTo() asks relative to the sheet, so the answer does not depend on the sheet
        // itself being on screen.
        EXPECT_FALSE(blatt.weitere()->isVisibleTo(&blatt));
        EXPECT_TRUE(blatthilfe::zeigtText(blatt, QStringLiteral("SAP.PNG")));
        // Only the company pension can be chosen; the others are coming.
        auto* formate = qobject_cast<QStandardItemModel*>(blatt.formatWahl()->model());
        // Stops here on a null model, since the lines below dereference it.
        ASSERT_TRUE(formate);
        ASSERT_EQ(formate->rowCount(), 4);
        EXPECT_TRUE(formate->item(0)->flags() & Qt::ItemIsEnabled);
        for (int i = 1; i < 4; ++i) {
            EXPECT_TRUE(formate->item(i)->text().endsWith(QStringLiteral(" (kommt)")));
            EXPECT_FALSE(formate->item(i)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
        EXPECT_TRUE(blatt.lesenKnopf()->isEnabled());
    }
    // The same path twice more gives two more entries, 1 + 2 = 3: the queue does not merge
    // duplicates.
    m->dateienImportieren({a, a});
    ASSERT_EQ(m->wartendeBilder().size(), 3u);
    BildFormatBlatt blatt(*m, m->wartendeBilder().front());
    blatthilfe::bildSichern(blatt, "BildFormatBlatt_drei");
    EXPECT_TRUE(blatt.weitere()->isVisibleTo(&blatt));
    EXPECT_EQ(blatt.weitere()->text(), QStringLiteral("2"));
    // "Abbrechen" drops the first image only and keeps the kind.
    blatt.abbrechenKnopf()->click();
    EXPECT_EQ(m->wartendeBilder().size(), 2u);
    // The open sheet follows the queue: two pictures are left, so one waits behind the new front.
    EXPECT_EQ(blatt.weitere()->text(), QStringLiteral("1"));
    EXPECT_EQ(m->bildFormat(), BildFormat::sapBetriebsrente);
}

// Four inputs that lead to no plan: a wrong file type, unreadable bytes, a kind that cannot be
// read yet and a missing shared folder. The first is never queued, the second leaves the queue and
// reports an error, the last two stay queued.
TEST(BildFormatBlatt, WasNichtGelesenWird) {
    Umgebung u;
    // A GIF is not queued; a PNG in capitals is.
    auto m = u.modell();
    // A blank picture is enough, because this test never gets as far as recognising it.
    QImage klein(20, 20, QImage::Format_RGB32);
    klein.fill(Qt::white);
    m->dateienImportieren({bildDatei(u, "bild.gif", testhilfe::bildBytes(klein, "GIF")),
                           bildDatei(u, "KLEIN.PNG", testhilfe::bildBytes(klein, "PNG"))});
    ASSERT_EQ(m->wartendeBilder().size(), 1u);
    EXPECT_EQ(m->wartendeBilder()[0].name, "KLEIN.PNG");
    // Empties the queue and clears the message, so the next count starts at zero and the next
    // message can only come from the broken file.
    m->alleImporteAbbrechen();
    m->fehlermeldungSetzen(std::nullopt);

    // Text bytes as an image: the message names it, nothing is planned.
    m->dateienImportieren({bildDatei(u, "kaputt.png", "Konto;Datum\n")});
    ASSERT_EQ(m->wartendeBilder().size(), 1u);
    m->bilderLesen(BildFormat::sapBetriebsrente);
    // The picture leaves the queue as soon as reading starts, before the run finds out that it
    // cannot be opened.
    EXPECT_TRUE(m->wartendeBilder().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->ocrLaeuft(); }, 10000));
    EXPECT_EQ(m->fehlermeldung(), "\u201Ekaputt.png\u201C: Das Bild lie\u00df sich nicht \u00f6ffnen.");
    EXPECT_FALSE(m->vollPlan());

    // Another kind does nothing; the image stays.
    m->dateienImportieren({bildDatei(u, "KLEIN.PNG", testhilfe::bildBytes(klein, "PNG"))});
    // Calls the model directly, past the disabled rows of the chooser, to show that the model
    // refuses the kind by itself.
    m->bilderLesen(BildFormat::drv);
    EXPECT_EQ(m->wartendeBilder().size(), 1u);
    EXPECT_FALSE(m->ocrLaeuft());

    // Without a shared folder "Lesen" does nothing.
    Umgebung ohne;
    auto n = ohne.modell(false);
    n->dateienImportieren({bildDatei(ohne, "KLEIN.PNG", testhilfe::bildBytes(klein, "PNG"))});
    ASSERT_EQ(n->wartendeBilder().size(), 1u);
    n->bilderLesen(BildFormat::sapBetriebsrente);
    EXPECT_EQ(n->wartendeBilder().size(), 1u);
    EXPECT_FALSE(n->ocrLaeuft());
}

// With a recogniser that never finishes on its own, the state during a run can be checked without
// depending on timing.
TEST(BildFormatBlatt, AbbrechenWaehrendDesLesens) {
    Umgebung u;
    auto m = u.modell(true, wartender());
    const std::string png = testhilfe::bildBytes(testhilfe::sapSeite(1), "PNG");
    m->dateienImportieren({bildDatei(u, "A.png", png), bildDatei(u, "B.png", png)});
    BildFormatBlatt blatt(*m, m->wartendeBilder().front());
    TexterkennungBanner banner(*m);
    blatt.lesenKnopf()->click();
    EXPECT_TRUE(m->ocrLaeuft());
    // Two were queued and one run takes one picture, so "B.png" is still waiting.
    EXPECT_EQ(m->wartendeBilder().size(), 1u);
    // One run at a time.
    EXPECT_FALSE(blatt.lesenKnopf()->isEnabled());
    // The button is disabled, so the second start goes straight to the model; the count staying at
    // 1 shows that it was ignored.
    m->bilderLesen(BildFormat::sapBetriebsrente);
    EXPECT_EQ(m->wartendeBilder().size(), 1u);
    EXPECT_TRUE(banner.isVisible());
    banner.resize(640, banner.sizeHint().height());
    blatthilfe::bildSichern(banner, "TexterkennungBanner");

    banner.abbrechenKnopf()->click();
    // Cancelling is only a request: the run ends when the recogniser next asks, so wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->ocrLaeuft(); }, 10000));
    EXPECT_FALSE(m->vollPlan());
    EXPECT_FALSE(m->fehlermeldung());
    EXPECT_FALSE(banner.isVisible());
    // "B.png" is still queued and no run is active, so reading is possible again.
    EXPECT_TRUE(blatt.lesenKnopf()->isEnabled());
}

// Real Tesseract from the queue to the written file: the page at 1440 × 900, at 2× and as a JPEG.
TEST(BildFormatBlatt, EndeZuEnde) {
    Umgebung u;
    auto m = u.modell();
    QUndoStack undo;
    // All rounds share this one target file. The first creates it, and the later two must
    // recognise the same content in it.
    const fs::path ziel = u.konten() / std::string(SapBetriebsrente::dateiname);
    struct Fall {
        const char* name;
        std::string daten;
    };
    // The same page three times: plain, at double scale, and as a JPEG at quality 70, whose lossy
    // compression must not change the values read.
    const std::vector<Fall> faelle = {
        {"SAP.PNG", testhilfe::bildBytes(testhilfe::sapSeite(1), "PNG")},
        {"SAP-2x.png", testhilfe::bildBytes(testhilfe::sapSeite(2), "PNG")},
        {"SAP.jpg", testhilfe::bildBytes(testhilfe::sapSeite(1), "JPEG", 70)},
    };
    for (std::size_t i = 0; i < faelle.size(); ++i) {
        SCOPED_TRACE(faelle[i].name);
        m->dateienImportieren({bildDatei(u, faelle[i].name, faelle[i].daten)});
        ASSERT_EQ(m->wartendeBilder().size(), 1u);
        BildFormatBlatt bildBlatt(*m, m->wartendeBilder().front());
        bildBlatt.lesenKnopf()->click();
        // Up to five minutes, since real recognition can be slow; the wait ends as soon as the run
        // does.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m->ocrLaeuft(); }, 300000));
        ASSERT_FALSE(m->fehlermeldung()) << *m->fehlermeldung();
        ASSERT_TRUE(m->vollPlan());
        // A copy, because replacing clears the model's plan while the sheet and the checks still
        // use this one.
        const VollPlan plan = *m->vollPlan();
        EXPECT_EQ(plan.titel, "SAP Betriebsrente");
        ASSERT_FALSE(plan.hinweise.empty());
        EXPECT_EQ(plan.hinweise[0], SapBetriebsrente::summenHinweis);

        VollImportBlatt blatt(*m, &undo, plan, {});
        if (i == 0) {
            // Only the first round finds no file yet, so all three rows count as new.
            EXPECT_EQ(plan.neu.size(), 3u);
            const QStringList g = blatthilfe::gruppen(blatt);
            EXPECT_TRUE(g.contains(QStringLiteral("Neu (3)"))) << utf8(g.join('|'));
            EXPECT_TRUE(g.contains(QStringLiteral("Hinweise")));
            blatthilfe::bildSichern(blatt, "VollImportBlatt_SAP");
            EXPECT_EQ(blatt.art(), Kontoart::rente);
            blatt.ersetzenKnopf()->click();
            EXPECT_FALSE(m->vollPlan());
            // Reads the written file back from disk: 17 columns, three rows, and an amount with
            // its dot, comma and euro sign intact.
            const Tabelle t = CSV::lesen(testhilfe::dateiLesen(ziel));
            EXPECT_EQ(t.kopf.size(), 17u);
            ASSERT_EQ(t.zeilen.size(), 3u);
            EXPECT_EQ(t.zeilen[2][5], "1.250,00 \u20AC");
            EXPECT_TRUE(blatthilfe::Umgebung::ruhig(*m));
        } else {
            // Every value was read as in the first round; a single misread digit would show up
            // here as a change.
            EXPECT_TRUE(plan.unveraendert());
            EXPECT_TRUE(blatthilfe::zeigtText(blatt, stand));
            // The kind is recorded now: nothing left to confirm.
            EXPECT_FALSE(blatt.ersetzenKnopf()->isEnabled());
            if (i == 1) blatthilfe::bildSichern(blatt, "VollImportBlatt_SAP_unveraendert");
            // Nothing was written in this round, so the plan is still in the model and has to be
            // dropped before the next import.
            m->alleImporteAbbrechen();
        }
    }
}
