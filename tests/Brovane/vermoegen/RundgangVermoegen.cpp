// The walk through "Vermögen": the loans and the life-insurance contracts, reached by
// clicks in the real window over the lived-in folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/vermoegen/DepotAnsicht.h"
#include "Brovane/vermoegen/DepotsUebersicht.h"
#include "Brovane/vermoegen/KreditAnsicht.h"
#include "Brovane/vermoegen/LVAuswertungAnsicht.h"
#include "Brovane/vermoegen/RenteAnsicht.h"
#include "Brovane/vermoegen/Zellen.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

namespace {

// The household's contract numbers are made up here.
class RundgangVermoegen : public testhilfe::Rundgang {
protected:
    // Both numbers go into one comma-separated string. KrediteUndLebensversicherung relies on the
    // first: it expects "WO-701" as the lower line of the loan table's first row.
    void vorbereiten(QSettings& s) override { s.setValue(KreditAnsicht::bekannteKrediteSchluessel, "WO-701,KFW-704"); }

    ::testing::AssertionResult vermoegenOeffnen() {
        // Handing the failed result on lets the caller's ASSERT_TRUE print which click went wrong;
        // "Vermögen" is only clicked once its parent row has opened.
        if (auto r = aufklappen("Applikationen"); !r) return r;
        return zeileKlicken("Vermögen");
    }
};

// At 1200x760 with the sidebar open every figure of a table shows whole: the table fits its
// pane without scrolling sideways, no figure column is narrower than its cells or title, and
// a figure with a chip below it has the height of both lines, none covering the other.
::testing::AssertionResult keineZahlGekuerzt(const ZellenTabelle* t) {
    // A null table becomes a failure with a message, so callers can pass a view's getter straight
    // in without checking it first.
    if (!t) return ::testing::AssertionFailure() << "keine Tabelle";
    const ZellenModell* m = t->modell();
    // Column widths are added up and held against the viewport, not the widget, because headers
    // and scroll bars take their share of the widget. Columns of 300, 200 and 120 px make 620 px:
    // too wide for a viewport of 600 px, while exactly 620 px still passes.
    int summe = 0;
    for (int c = 0; c < m->columnCount(); ++c) summe += t->columnWidth(c);
    if (summe > t->viewport()->width()) {
        // The message lists each column with its width, so a failing run shows which one takes the
        // room.
        auto f = ::testing::AssertionFailure() << "Spalten " << summe << " px, Platz " << t->viewport()->width() << " px:";
        for (int c = 0; c < m->columnCount(); ++c)
            f << " " << m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString() << " " << t->columnWidth(c);
        return f;
    }
    // Titles may be broken over several lines, so each line is measured by itself and the widest
    // one counts. With lines of 60 and 40 px the column needs 60 + 8 = 68 px. The text for
    // messages comes from the tooltip role instead.
    const QFontMetrics kopf(t->horizontalHeader()->font());
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString titel = m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
        int titelBreite = 0;
        for (const QString& z : m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(u'\n'))
            titelBreite = std::max(titelBreite, kopf.horizontalAdvance(z));
        if (titelBreite + 8 > t->columnWidth(c))
            return ::testing::AssertionFailure() << "Titel " << titel.toStdString() << " gekürzt";
        for (int r = 0; r < m->rowCount(); ++r) {
            const Zelle* z = m->zelle(r, c);
            // A figure with a chip or note below it: both lines inside the row, one under the other.
            if (z && (!z->unten.isEmpty() || !z->untenNotiz.isEmpty())) {
                QStyleOptionViewItem o;
                o.initFrom(t);
                // One line in the cell's font, one in the small font and 4 px of spare: with line
                // heights of 16 and 13 px the row has to be at least 33 px high.
                const int noetig = QFontMetrics(o.font).height() + QFontMetrics(kleineSchrift(o.font, 0.8)).height() + 4;
                const QRect zeile = t->visualRect(m->index(r, c));
                // The split comes from the delegate's own function rather than from numbers
                // repeated here, so a change to its layout is measured by this check too.
                const auto [oben, unten] = ZellenDelegat::zweiZeilen(zeile, o.font);
                if (zeile.height() < noetig || oben.intersects(unten) || !zeile.contains(oben) || !zeile.contains(unten))
                    return ::testing::AssertionFailure() << titel.toStdString() << ", Zeile " << r << ": zwei Zeilen in "
                                                         << zeile.height() << " px, nötig " << noetig;
                // Without a vertical scroll bar the table must show its rows in full height.
                // QRect::bottom() is the last pixel inside the rectangle, so in a viewport 200 px
                // high 199 still fits and 200 is already cut off. Tables that do scroll may have
                // rows below the edge.
                if (t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && zeile.bottom() >= t->viewport()->height())
                    return ::testing::AssertionFailure() << titel.toStdString() << ", Zeile " << r << " unten abgeschnitten";
            }
            // Cells marked "links" are exempt from the width check only; the two-line check above
            // has already covered them.
            if (!z || z->links) continue;
            QStyleOptionViewItem o;
            o.initFrom(t);
            // The weight has to be set before the size is asked for, since bold text usually runs
            // wider and a normal font would let a shortened bold figure pass.
            o.font.setBold(z->fett);
            const int noetig = t->itemDelegate()->sizeHint(o, m->index(r, c)).width();
            if (noetig > t->columnWidth(c))
                return ::testing::AssertionFailure() << titel.toStdString() << ", Zeile " << r << ": " << z->text.toStdString()
                                                     << " braucht " << noetig << " px, hat " << t->columnWidth(c);
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(RundgangVermoegen, KrediteUndLebensversicherung) {
    // The steps build on each other: the payout choice and the pension factor belong to the
    // contract clicked before them, and the later checks read "Konten.csv" as the earlier steps
    // left it.
    ASSERT_TRUE(vermoegenOeffnen());
    EXPECT_EQ(eintrag(), "b:vermoegen");

    // Loans: the three loan accounts, the known contract first by its debt.
    ASSERT_TRUE(modusKlicken("Kredite"));
    auto* kredite = sichtbar<KreditAnsicht>("KreditAnsicht");
    ASSERT_NE(kredite, nullptr) << ansicht().toStdString();
    EXPECT_EQ(titel(), "Vermögen");
    EXPECT_EQ(untertitel(), "Kredite");
    ASSERT_EQ(kredite->kredite().size(), 3u);
    EXPECT_EQ(kredite->kreditTabelle()->modell()->zelle(0, 0)->unten, "WO-701");
    // The second row, clicked, shows its schedule; "Monatlich" switches to months.
    const QRect r = kredite->kreditTabelle()->visualRect(kredite->kreditTabelle()->modell()->index(1, 0));
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the table widget, whose origin differs by the headers.
    QTest::mouseClick(kredite->kreditTabelle()->viewport(), Qt::LeftButton, {}, r.center());
    aufraeumen();
    // The choice is optional; it must hold a value before the next line dereferences it.
    ASSERT_TRUE(kredite->gewaehlt());
    EXPECT_EQ(*kredite->gewaehlt(), kredite->kredite()[1].dateiname);
    // The click aims at the indicator on the left, 6 px in and at half height. The middle of a
    // check box stretched wider than its label may lie outside the area that reacts.
    QTest::mouseClick(kredite->monatlichKnopf(), Qt::LeftButton, {}, QPoint(6, kredite->monatlichKnopf()->height() / 2));
    aufraeumen();
    EXPECT_TRUE(kredite->monatlich());
    EXPECT_EQ(kredite->planTabelle()->modell()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Monat");
    testhilfe::testbild(&fenster(), "kredite");
    EXPECT_TRUE(keineZahlGekuerzt(kredite->kreditTabelle()));

    // Life insurance: evaluated in the background, then the page.
    ASSERT_TRUE(modusKlicken("Lebensversicherung"));
    // A load that ends meanwhile may build the page anew: it is taken again while waiting.
    LVAuswertungAnsicht* lv = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lv = sichtbar<LVAuswertungAnsicht>("LVAuswertungAnsicht");
        return lv && lv->geladen();
    }, 20000)) << ansicht().toStdString();
    aufraeumen();
    // Looked up once more after aufraeumen(), because lv is a raw pointer and would dangle if the
    // page had been replaced in between.
    lv = sichtbar<LVAuswertungAnsicht>("LVAuswertungAnsicht");
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(untertitel(), "Lebensversicherung");
    EXPECT_EQ(lv->sichten().size(), 4u);
    // The sum row is last, the closed contract is chosen first.
    ASSERT_NE(lv->auswahl(), nullptr);
    EXPECT_TRUE(lv->auswahl()->geschlossen);
    testhilfe::testbild(&fenster(), "lebensversicherung");
    EXPECT_TRUE(keineZahlGekuerzt(lv->vertragsTabelle()));
    EXPECT_TRUE(keineZahlGekuerzt(lv->jahresTabelle()));

    // Choosing the classic contract, then "Einmalig" in its payout choice, writes "Konten.csv".
    const int zeile = lv->vertragsTabelle()->modell()->zeileVon("Konto_NeueLeben_LV_Ulvard.csv");
    // The row is found by file name, so the order of the contracts doesn't matter. A negative row
    // has to stop the test here: its index would be invalid, its rectangle empty, and the click
    // would land somewhere else.
    ASSERT_GE(zeile, 0);
    const QRect z = lv->vertragsTabelle()->visualRect(lv->vertragsTabelle()->modell()->index(zeile, 0));
    QTest::mouseClick(lv->vertragsTabelle()->viewport(), Qt::LeftButton, {}, z.center());
    aufraeumen();
    ASSERT_EQ(lv->auswahl()->dateiname, "Konto_NeueLeben_LV_Ulvard.csv");
    ASSERT_NE(lv->auszahlungWahl(), nullptr);
    // Its yearly table with the guaranteed pension and its chip, scrolled into view.
    for (QWidget* w = lv->jahresTabelle(); w; w = w->parentWidget())
        if (auto* rahmen = qobject_cast<QScrollArea*>(w)) {
            // The climb through the parents starts at the table itself, which is passed over: a
            // table view is a QAbstractScrollArea but no QScrollArea. The nearest real one is
            // scrolled, and the break keeps any outer one where it is.
            rahmen->ensureWidgetVisible(lv->jahresTabelle(), 0, 0);
            break;
        }
    aufraeumen();
    testhilfe::testbild(&fenster(), "lebensversicherung-jahre");
    // Checked a second time because the yearly table now belongs to another contract, with other
    // figures than the closed one had.
    EXPECT_TRUE(keineZahlGekuerzt(lv->jahresTabelle()));
    ASSERT_TRUE(knopfKlicken("Einmalig"));
    aufraeumen(100);
    const std::string konten = testhilfe::dateiLesen(ordner() / "Konten" / "Konten.csv");
    EXPECT_NE(konten.find("Payout"), std::string::npos) << konten;
    EXPECT_NE(konten.find("Konto_NeueLeben_LV_Ulvard.csv;"), std::string::npos) << konten;
    EXPECT_NE(konten.find("Einmalig"), std::string::npos) << konten;
    testhilfe::testbild(&fenster(), "lebensversicherung-einmalig");

    // The pension factor: "28,75" is stored; a typo afterwards is refused and destroys nothing.
    RentenfaktorFeld* faktor = lv->rentenfaktorFeld();
    ASSERT_NE(faktor, nullptr);
    QTest::mouseClick(faktor->feld(), Qt::LeftButton);
    QTest::keyClicks(faktor->feld(), "28,75");
    QTest::keyClick(faktor->feld(), Qt::Key_Return);
    aufraeumen(100);
    // Reads the file afresh on each call and cuts out this contract's row, from its file name up
    // to the line break. If the row is the last one and has no line break, substr() clamps the
    // huge length to the end of the text. Without such a row the result is empty, so the searches
    // below fail.
    const auto faktorZeile = [&] {
        const std::string k = testhilfe::dateiLesen(ordner() / "Konten" / "Konten.csv");
        const auto anfang = k.find("Konto_NeueLeben_LV_Ulvard.csv;");
        return anfang == std::string::npos ? std::string() : k.substr(anfang, k.find('\n', anfang) - anfang);
    };
    // The leading semicolon ties the match to the start of a field, so "128,75" would not pass,
    // and searching only this row keeps another contract's value from passing.
    EXPECT_NE(faktorZeile().find(";28,75"), std::string::npos) << faktorZeile();
    // The old text is selected so that typing replaces it; otherwise the letters would be added to
    // what the field already holds.
    faktor->feld()->selectAll();
    QTest::keyClicks(faktor->feld(), "abc");
    QTest::keyClick(faktor->feld(), Qt::Key_Return);
    aufraeumen(100);
    EXPECT_NE(faktorZeile().find(";28,75"), std::string::npos) << faktorZeile();
    // A property that was never set reads as an invalid QVariant, which toBool() turns into false,
    // so this fails as well if the refusal leaves no mark.
    EXPECT_TRUE(faktor->feld()->property("abgelehnt").toBool());
    EXPECT_EQ(faktor->feld()->text(), "abc") << "what was typed stays";
    testhilfe::testbild(&fenster(), "rentenfaktor-abgelehnt");
}

// A reload of the store (an outside change) builds the evaluations anew: the chosen contract,
// loan, person and depot stay, and so does where the page was scrolled to.
TEST_F(RundgangVermoegen, NeuLadenBehaeltWahlUndRollstand) {
    // Each section runs the same way: make a choice, note it by name, call vonAussenAendern(),
    // fetch the view again and wait until it shows what was noted. The old view is held in a
    // QPointer, which turns null when the view is destroyed.
    ASSERT_TRUE(vermoegenOeffnen());
    const auto klickeZeile = [&](ZellenTabelle* t, int zeile) {
        const QRect r = t->visualRect(t->modell()->index(zeile, 0));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        aufraeumen();
    };
    // The button is found by its object name, which has to equal the segment's label. An ASSERT in
    // this lambda leaves only the lambda, and it needs the void return type.
    const auto segmentKlicken = [&](SegmentAuswahl* a, int i) {
        ASSERT_GT(a->anzahl(), i);
        QAbstractButton* b = a->findChild<QAbstractButton*>(a->segmente()[i]);
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        aufraeumen();
        ASSERT_EQ(a->gewaehlt(), i);
    };

    // Life insurance: the classic contract, the page scrolled down to its yearly table.
    ASSERT_TRUE(modusKlicken("Lebensversicherung"));
    // A load that ends meanwhile may build the page anew: it is taken again while waiting.
    QPointer<LVAuswertungAnsicht> lv;
    // Each poll fetches the view again and stores it in lv, so after a successful wait lv points
    // to the loaded page, even if it was rebuilt meanwhile. The second wait below covers a rebuild
    // during aufraeumen().
    const auto lvGeladen = [&] {
        lv = sichtbar<LVAuswertungAnsicht>("LVAuswertungAnsicht");
        return lv && lv->geladen();
    };
    ASSERT_TRUE(QTest::qWaitFor(lvGeladen, 20000));
    aufraeumen();
    ASSERT_TRUE(QTest::qWaitFor(lvGeladen, 20000));
    const std::string klassisch = "Konto_NeueLeben_LV_Ulvard.csv";
    klickeZeile(lv->vertragsTabelle(), lv->vertragsTabelle()->modell()->zeileVon(QString::fromStdString(klassisch)));
    ASSERT_EQ(lv->auswahl()->dateiname, klassisch);
    QScrollBar* rolle = lv->findChild<QScrollArea*>("LVSeite")->verticalScrollBar();
    // The page must have real room to scroll, or the position compared later would hardly differ
    // from the top.
    ASSERT_GT(rolle->maximum(), 100);
    // Two thirds down is neither the top nor the end: with a maximum of 300 the bar stands at 200,
    // so a new page left at 0 or pushed to 300 is told apart.
    rolle->setValue(rolle->maximum() * 2 / 3);
    const int lvStand = rolle->value();
    ASSERT_TRUE(vonAussenAendern());
    auto* lv2 = sichtbar<LVAuswertungAnsicht>("LVAuswertungAnsicht");
    ASSERT_TRUE(lv2);
    // Had the old view simply stayed, choice and position would be unchanged anyway and the checks
    // below would pass without proving that anything was restored.
    EXPECT_TRUE(lv.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    QScrollBar* rolle2 = lv2->findChild<QScrollArea*>("LVSeite")->verticalScrollBar();
    // All conditions must hold at the same moment, as the contracts load in the background and a
    // scroll bar accepts no value beyond its current maximum. The order matters too: auswahl() is
    // tested for null before it is dereferenced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lv2->geladen() && lv2->auswahl() && lv2->auswahl()->dateiname == klassisch &&
                                             rolle2->value() == lvStand; }, 20000))
        << (lv2->auswahl() ? lv2->auswahl()->dateiname : "keine Wahl") << ", gerollt " << rolle2->value() << " statt " << lvStand;

    // Loans: the second loan, the page scrolled down to its schedule.
    ASSERT_TRUE(modusKlicken("Kredite"));
    QPointer<KreditAnsicht> kredite = sichtbar<KreditAnsicht>("KreditAnsicht");
    ASSERT_TRUE(kredite);
    ASSERT_EQ(kredite->kredite().size(), 3u);
    klickeZeile(kredite->kreditTabelle(), 1);
    const std::string kredit = kredite->kredite()[1].dateiname;
    // An empty choice compares unequal to any string, so this also fails when no loan is chosen.
    ASSERT_EQ(kredite->gewaehlt(), kredit);
    QScrollBar* kRolle = kredite->findChild<QScrollArea*>("KreditSeite")->verticalScrollBar();
    ASSERT_GT(kRolle->maximum(), 100);
    kRolle->setValue(kRolle->maximum() / 2);
    const int kStand = kRolle->value();
    ASSERT_TRUE(vonAussenAendern());
    auto* kredite2 = sichtbar<KreditAnsicht>("KreditAnsicht");
    ASSERT_TRUE(kredite2);
    EXPECT_TRUE(kredite.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    QScrollBar* kRolle2 = kredite2->findChild<QScrollArea*>("KreditSeite")->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return kredite2->gewaehlt() == kredit && kRolle2->value() == kStand; }, 5000))
        << kredite2->gewaehlt().value_or("keine Wahl") << ", gerollt " << kRolle2->value() << " statt " << kStand;

    // Pensions: the second person.
    ASSERT_TRUE(modusKlicken("Rente"));
    QPointer<RenteAnsicht> rente = sichtbar<RenteAnsicht>("RenteAnsicht");
    ASSERT_TRUE(rente);
    segmentKlicken(rente->vertragsWahl(), 1);
    const QString person = rente->vertragsWahl()->segmente()[1];
    ASSERT_TRUE(vonAussenAendern());
    auto* rente2 = sichtbar<RenteAnsicht>("RenteAnsicht");
    ASSERT_TRUE(rente2);
    EXPECT_TRUE(rente.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    // Compared by label, not by position, so the same person is meant even if the segments change
    // order. value() yields an empty string for an index out of range such as -1, where operator[]
    // must not be used.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rente2->vertragsWahl()->segmente().value(rente2->vertragsWahl()->gewaehlt()) == person; }, 5000))
        << rente2->vertragsWahl()->gewaehlt();

    // Depots: the second depot.
    ASSERT_TRUE(modusKlicken("Depots"));
    QPointer<DepotsUebersicht> depots = sichtbar<DepotsUebersicht>("DepotsUebersicht");
    ASSERT_TRUE(depots);
    segmentKlicken(depots->auswahl(), 1);
    const QString depot = depots->auswahl()->segmente()[1];
    ASSERT_TRUE(vonAussenAendern());
    auto* depots2 = sichtbar<DepotsUebersicht>("DepotsUebersicht");
    ASSERT_TRUE(depots2);
    EXPECT_TRUE(depots.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    EXPECT_TRUE(QTest::qWaitFor([&] { return depots2->auswahl()->segmente().value(depots2->auswahl()->gewaehlt()) == depot; }, 5000))
        << depots2->auswahl()->gewaehlt();
    testhilfe::testbild(&fenster(), "depot-nach-neuladen");
}

// The boxes of each evaluation that hold a choice of the view itself survive a reload: the loan's
// plan by month, the contract's oldest year first, the depot's kind of transaction.
TEST_F(RundgangVermoegen, NeuLadenBehaeltJedenSchalter) {
    ASSERT_TRUE(vermoegenOeffnen());
    // Half the height is used for both coordinates, which hits the square indicator at the left
    // edge: a box 20 px high is clicked at (10, 10), however wide it is.
    const auto haken = [&](QCheckBox* b) {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->height() / 2, b->height() / 2));
        aufraeumen();
    };

    ASSERT_TRUE(modusKlicken("Kredite"));
    QPointer<KreditAnsicht> kredite = sichtbar<KreditAnsicht>("KreditAnsicht");
    ASSERT_TRUE(kredite);
    ASSERT_FALSE(kredite->kredite().empty());
    const auto plan = kredite->gewaehlt();
    // The starting state is pinned down because the click toggles: from a monthly plan it would
    // switch back to years, and the later check needs a state that differs from the start.
    ASSERT_FALSE(kredite->monatlich());
    haken(kredite->monatlichKnopf());
    ASSERT_TRUE(kredite->monatlich());
    ASSERT_TRUE(vonAussenAendern());
    auto* kredite2 = sichtbar<KreditAnsicht>("KreditAnsicht");
    ASSERT_TRUE(kredite2);
    EXPECT_TRUE(kredite.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    // View and check box are both asked, so a box that shows something other than the plan it
    // controls is noticed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return kredite2->monatlich() && kredite2->monatlichKnopf()->isChecked(); }, 5000));
    EXPECT_EQ(kredite2->gewaehlt(), plan);

    ASSERT_TRUE(modusKlicken("Lebensversicherung"));
    QPointer<LVAuswertungAnsicht> lv;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lv = sichtbar<LVAuswertungAnsicht>("LVAuswertungAnsicht");
        return lv && lv->geladen();
    }, 20000));
    aufraeumen();
    lv = sichtbar<LVAuswertungAnsicht>("LVAuswertungAnsicht");
    ASSERT_TRUE(lv);
    auto* knopf = lv->findChild<QCheckBox*>("NeuesteZuerst");
    ASSERT_TRUE(knopf);
    // Only the difference from the starting state is tested, so the case holds whichever order the
    // page begins with.
    const bool vorher = lv->neueFirst();
    haken(knopf);
    ASSERT_NE(lv->neueFirst(), vorher);
    ASSERT_TRUE(vonAussenAendern());
    auto* lv2 = sichtbar<LVAuswertungAnsicht>("LVAuswertungAnsicht");
    ASSERT_TRUE(lv2);
    EXPECT_TRUE(lv.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    // The box is looked up in each poll and may be null while the new page is still being filled;
    // that counts as "not yet" instead of crashing.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* k = lv2->findChild<QCheckBox*>("NeuesteZuerst");
        return lv2->geladen() && lv2->neueFirst() != vorher && k && k->isChecked() != vorher;
    }, 20000));

    ASSERT_TRUE(modusKlicken("Depots"));
    QPointer<DepotsUebersicht> depots = sichtbar<DepotsUebersicht>("DepotsUebersicht");
    ASSERT_TRUE(depots);
    DepotAnsicht* depot = nullptr;
    // Clicks through the segments until one shows a DepotAnsicht. Another kind of page makes the
    // cast null and the loop goes on: in the lived-in folder the first segment shows an
    // LVAuswertungAnsicht, so the second one ends the search.
    for (int i = 0; i < depots->auswahl()->anzahl() && !depot; ++i) {
        QAbstractButton* b = depots->auswahl()->findChild<QAbstractButton*>(depots->auswahl()->segmente()[i]);
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        aufraeumen();
        depot = qobject_cast<DepotAnsicht*>(depots->seite());
    }
    ASSERT_TRUE(depot) << "keine Depotdatei";
    QComboBox* art = depot->artWahl();
    // At least three entries are required, so the last one, taken below, is neither the first nor
    // the second.
    ASSERT_GT(art->count(), 2);
    const int alle = depot->tabellenModell()->rowCount();
    // One kind, as a user narrows the list down.
    const int gewaehlt = art->count() - 1;
    art->setCurrentIndex(gewaehlt);
    // setCurrentIndex() called from code doesn't emit activated(), which Qt reserves for a choice
    // by the user, so the signal is sent by hand to stand for that choice.
    emit art->activated(gewaehlt);
    aufraeumen();
    const QString kind = art->currentText();
    const int gefiltert = depot->tabellenModell()->rowCount();
    // The kind must really drop rows. If 12 rows stayed 12, the row count after the reload
    // couldn't tell a kept filter from a lost one.
    ASSERT_LT(gefiltert, alle);
    ASSERT_TRUE(vonAussenAendern());
    auto* depots2 = sichtbar<DepotsUebersicht>("DepotsUebersicht");
    ASSERT_TRUE(depots2);
    EXPECT_TRUE(depots.isNull()) << "kein neuer Aufbau: der Fall prüft nichts";
    // Text and row count are checked together: the box alone could show the kind while the table
    // still lists everything. The page is cast anew in each poll, since the new overview may first
    // show another depot.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* d = qobject_cast<DepotAnsicht*>(depots2->seite());
        return d && d->artWahl()->currentText() == kind && d->tabellenModell()->rowCount() == gefiltert;
    }, 5000)) << kind.toStdString();
    testhilfe::testbild(&fenster(), "depot-art-nach-neuladen");
}
