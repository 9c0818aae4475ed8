// The walk through the task list and its editor: a task stays selected and
// edited while it and other tasks change.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QHelpEvent>
#include <QListView>
#include <QToolTip>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QTest>

#include "Brovane/aufgaben/AllesAnsicht.h"
#include "Brovane/aufgaben/AufgabeBlatt.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/aufgaben/Chip.h"
#include "Brovane/aufgaben/KalenderAnsicht.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "tests/hilfe/Rundgang.h"

namespace {

struct RundgangEditor : testhilfe::Rundgang {
    AufgabenAnsicht* liste() const { return sichtbar<AufgabenAnsicht>(); }
    QTableView* tabelle() const { return liste() ? liste()->tabelle() : nullptr; }
    AufgabeBlatt* blatt() const { return liste() ? liste()->seite()->blatt() : nullptr; }
    const Aufgabe* gespeichert(const std::string& id) {
        for (const Aufgabe& a : daten().aufgaben())
            if (a.id == id) return &a;
        return nullptr;
    }
    // The row of the task with that title, scrolled into view and clicked.
    ::testing::AssertionResult aufgabeKlicken(const QString& titelText) {
        QTableView* t = tabelle();
        if (!t) return ::testing::AssertionFailure() << "keine Aufgabenliste";
        for (int r = 0; r < t->model()->rowCount(); ++r) {
            const QModelIndex i = t->model()->index(r, AufgabenModell::titel);
            if (i.data().toString() != titelText) continue;
            t->scrollTo(i);
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
            aufraeumen();
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "keine Zeile „" << titelText.toStdString() << "“";
    }
    QStringList gewaehlteTitel() const {
        QStringList t;
        for (const QModelIndex& i : tabelle()->selectionModel()->selectedRows(AufgabenModell::titel)) t << i.data().toString();
        return t;
    }
};

}  // namespace

// "Morgen" in the editor of the list of all tasks writes the date; the row moves,
// but stays selected, the list keeps its scroll position and the editor stays open.
TEST_F(RundgangEditor, EditorBleibtNachMorgen) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    ASSERT_TRUE(liste());
    // With the done tasks the list is long: the undated task lies at its end.
    ASSERT_TRUE(knopfKlicken("Erledigte einblenden"));
    ASSERT_TRUE(aufgabeKlicken("Kellerregal aufbauen"));
    ASSERT_TRUE(blatt());
    const std::string id = blatt()->id();
    const int scroll = tabelle()->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    QTest::mouseClick(blatt()->chip("Morgen"), Qt::LeftButton);
    aufraeumen();
    ASSERT_TRUE(gespeichert(id));
    EXPECT_EQ(gespeichert(id)->datum, heute().plusTage(1));
    ASSERT_TRUE(blatt()) << "das Editorfenster ist zu";
    EXPECT_EQ(blatt()->id(), id);
    EXPECT_EQ(gewaehlteTitel(), QStringList{"Kellerregal aufbauen"});
    EXPECT_EQ(tabelle()->verticalScrollBar()->value(), scroll);

    // Another task's change, then everything read again from the folder (the tables too):
    // the task stays selected and edited.
    Aufgabe anders = *gespeichert("fotobuch");
    anders.details = "vom Telefon";
    daten().aufgabeSpeichern(anders);
    aufraeumen();
    ASSERT_TRUE(blatt());
    EXPECT_EQ(blatt()->id(), id);
    fenster().allesNeuLaden();
    ASSERT_TRUE(testhilfe::warteBis([&] { return !daten().laedt() && !app().konten().laedt(); }));
    aufraeumen();
    ASSERT_TRUE(blatt());
    EXPECT_EQ(blatt()->id(), id);
    EXPECT_EQ(gewaehlteTitel(), QStringList{"Kellerregal aufbauen"});
    EXPECT_EQ(tabelle()->verticalScrollBar()->value(), scroll);
}

// The working copy of the editor survives another task's change: a blank title is
// not written, nor the day picked meanwhile, and both stay in the editor.
TEST_F(RundgangEditor, ArbeitskopieUeberstehtAndereAenderung) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    ASSERT_TRUE(aufgabeKlicken("Fotobuch vom Sommer gestalten"));
    ASSERT_TRUE(blatt());
    const Aufgabe vorher = *gespeichert("fotobuch");

    QPlainTextEdit* titelFeld = blatt()->titelFeld();
    titelFeld->setFocus();
    QTest::keySequence(titelFeld, QKeySequence::SelectAll);
    QTest::keyClick(titelFeld, Qt::Key_Delete);
    tabelle()->setFocus();
    aufraeumen();
    QTest::mouseClick(blatt()->chip("Morgen"), Qt::LeftButton);
    aufraeumen();
    EXPECT_EQ(*gespeichert("fotobuch"), vorher) << "ein leerer Titel wird nicht geschrieben";

    Aufgabe andere = *gespeichert("bad");
    andere.titel = "Handwerker für das Bad anrufen";
    daten().aufgabeSpeichern(andere);
    aufraeumen();
    ASSERT_TRUE(blatt());
    EXPECT_EQ(blatt()->id(), "fotobuch");
    EXPECT_EQ(blatt()->titelFeld()->toPlainText(), "");
    EXPECT_EQ(blatt()->aufgabe().datum, heute().plusTage(1));
    EXPECT_EQ(*gespeichert("fotobuch"), vorher);
}

// The task calendar's details pane speaks of the calendar, and its row marks explain themselves.
TEST_F(RundgangEditor, KalenderHinweiseUndMarken) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    ASSERT_TRUE(modusKlicken("Kalender"));
    KalenderAnsicht* kalender = sichtbar<KalenderAnsicht>();
    ASSERT_TRUE(kalender);
    auto* leer = kalender->seite()->findChild<KeinInhalt*>();
    ASSERT_TRUE(leer);
    EXPECT_EQ(leer->beschreibung(),
              "Wähle einen Termin in der Liste, um ihn hier zu ändern. Zum Verschieben im Kalender auf einen Tag ziehen.");

    QListView* liste = kalender->liste();
    int zeile = -1;
    for (int r = 0; r < liste->model()->rowCount(); ++r)
        if (liste->model()->index(r, 0).data().toString() == "Küche bestellen") zeile = r;
    ASSERT_GE(zeile, 0);
    const QModelIndex i = liste->model()->index(zeile, 0);
    liste->scrollTo(i);
    const QRect r = liste->visualRect(i);
    auto hilfe = [&](int x) {
        QToolTip::hideText();
        const QPoint p(r.left() + x, r.center().y());
        QHelpEvent e(QEvent::ToolTip, p, liste->viewport()->mapToGlobal(p));
        QApplication::sendEvent(liste->viewport(), &e);
        return QToolTip::text();
    };
    EXPECT_EQ(hilfe(15), "Zur Auswahl hinzufügen oder herausnehmen");
    EXPECT_EQ(hilfe(36), "Folgt auf eine andere Aufgabe");
    EXPECT_EQ(hilfe(r.width() / 2), "Küche bestellen");
    QToolTip::hideText();

    // A failed holiday fetch is named below the legend on lines of its own, whole.
    const std::string grund = "Feiertage konnten nicht geladen werden (Es wurde kein Server mit dem angegebenen "
                              "Hostnamen gefunden.).";
    daten().feiertageFehlerSetzen(grund);
    aufraeumen();
    QLabel* fehler = kalender->feiertageFehler();
    ASSERT_TRUE(fehler->isVisible());
    EXPECT_EQ(fehler->text(), QString::fromStdString(grund));
    const QRect ganz = fehler->fontMetrics().boundingRect(QRect(0, 0, fehler->contentsRect().width(), 10000),
                                                          Qt::TextWordWrap, fehler->text());
    EXPECT_LE(ganz.height(), fehler->contentsRect().height()) << "Zeilen abgeschnitten";
    const QRect imFenster(fehler->mapTo(&fenster(), QPoint(0, 0)), fehler->size());
    EXPECT_TRUE(kalender->rect().contains(QRect(fehler->mapTo(kalender, QPoint(0, 0)), fehler->size())));
    EXPECT_LE(imFenster.right(), fenster().width());
    bild("KalenderFeiertagsfehler");
    daten().feiertageFehlerSetzen(std::nullopt);
}

// The pictures of the task views at the default size: whole titles in the list, the
// three calendars, the editor open after "Morgen", and the tab in "Wiederkehrend" and "Archiv".
TEST_F(RundgangEditor, Bilder) {
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(aufklappen("Aufgaben"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    bild("Aufgabenliste");
    ASSERT_TRUE(aufgabeKlicken("Kfz-Versicherung kündigen oder wechseln"));
    QTest::mouseClick(blatt()->chip("Morgen"), Qt::LeftButton);
    aufraeumen();
    ASSERT_TRUE(blatt());
    bild("EditorNachMorgen");
    ASSERT_TRUE(modusKlicken("Kalender"));
    bild("Jahreskalender");
    ASSERT_TRUE(modusKlicken("Liste"));

    ASSERT_TRUE(zeileKlicken("Diese Woche"));
    ASSERT_TRUE(modusKlicken("Kalender"));
    bild("Wochenkalender");
    ASSERT_TRUE(zeileKlicken("Nächste 30 Tage"));
    bild("Monatskalender");
    ASSERT_TRUE(modusKlicken("Liste"));

    ASSERT_TRUE(zeileKlicken("Wiederkehrend"));
    bild("Wiederkehrend");
    ASSERT_TRUE(modusKlicken("Archiv"));
    bild("Archiv");
    ASSERT_TRUE(modusKlicken("Offen"));
}

// At the window's minimum size the list, the editor and the toolbar still fit.
TEST_F(RundgangEditor, Mindestgroesse) {
    fenster().resize(fenster().minimumSize());
    aufraeumen();
    ASSERT_TRUE(aufklappen("Applikationen"));
    ASSERT_TRUE(zeileKlicken("Aufgaben"));
    ASSERT_TRUE(aufgabeKlicken("Vitamin D nehmen"));
    ASSERT_TRUE(blatt());
    EXPECT_EQ(fenster().size(), fenster().minimumSize());
    EXPECT_GE(fenster().minimumSize().width(), fenster().minimumSizeHint().width());
    bild("Mindestgroesse");
}
