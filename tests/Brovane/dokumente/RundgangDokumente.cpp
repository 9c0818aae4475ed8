// The documents as a user reaches them in the real window: the linked folder unfolds
// in the sidebar, its files open in their viewers, "Details" shows the details panel,
// a new document is created through the folder question and the name sheet, renamed
// through the row's menu, and a subfolder is hidden with the row's button.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

#include <fstream>

#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/BildBetrachter.h"
#include "Brovane/dokumente/CsvBetrachter.h"
#include "Brovane/dokumente/NotizListeAnsicht.h"
#include "Brovane/dokumente/DokumentAnsicht.h"
#include "Brovane/dokumente/DokumentDetails.h"
#include "Brovane/dokumente/DokumentVorschau.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/dokumente/NamensAbfrageSeite.h"
#include "Brovane/dokumente/PdfBetrachter.h"
#include "Brovane/fenster/SeitenleistenDelegat.h"
#include "tests/hilfe/Rundgang.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using testhilfe::Rundgang;

namespace {

// Both tests share this fixture. It lays out the sample folder below "Listen" and reaches rows,
// context menus and open dialogs the way the tests need them; window, sidebar and clicking come
// from Rundgang.
class DokumenteRundgang : public Rundgang {
protected:
    fs::path listen() const { return ordner() / "Listen"; }

    // Folders listed only when opened: the files made here show on the first opening.
    void dateienAnlegen() {
        const fs::path u = listen() / "Unterlagen";
        fs::create_directories(u);
        std::ofstream(u / "Plan.md") << "# Plan\n\n- Keller\n";
        QImage foto(800, 600, QImage::Format_RGB32);
        foto.fill(QColor(90, 140, 200));
        // ASSERT_TRUE needs a method returning void. On failure it leaves just this method, and
        // the calling test runs on.
        ASSERT_TRUE(foto.save(qt((u / "Foto.jpg").string()), "JPG"));
        QPdfWriter pdf(qt((u / "Rechnung.pdf").string()));
        QPainter p(&pdf);
        for (int s = 1; s <= 3; ++s) {
            // The writer starts on its first page, so a page break comes before pages 2 and 3 but
            // not before page 1. That gives the three pages the viewer is later asked for.
            if (s > 1) pdf.newPage();
            p.drawText(QRect(0, 0, 4000, 1000), QStringLiteral("Seite %1").arg(s));
        }
        // Painting has to end while the writer still exists. The writer itself goes at the end of
        // this method, before a test opens the file.
        p.end();
        // The bytes look like the start of a ZIP container, but no book follows. The test needs
        // just a file with this ending.
        std::ofstream(u / "Buch.epub") << "PK\x03\x04 kein echtes Buch";
        // Semicolons separate the fields because the amounts use a decimal comma: "2026-11;12,50"
        // is two fields, not three.
        std::ofstream(u / "Kosten.csv") << "Monat;Betrag\n2026-11;12,50\n2026-12;8,00\n";
    }

    // The section and the linked folder inside it are both called "Dokumente", so the text alone
    // can't tell them apart; the parent's text can.
    QModelIndex unter(const QString& text, const QString& eltern) const { return zeile(text, eltern); }

    // Right-clicks the row and triggers the menu entry with that text.
    ::testing::AssertionResult menuePunkt(const QModelIndex& i, const QString& eintrag) {
        if (!i.isValid()) return ::testing::AssertionFailure() << "keine Zeile";
        const QRect r = seitenleiste()->visualRect(i);
        // The signal is emitted directly instead of sending a mouse event. The search below relies
        // on the menu being open when the emit returns, so a menu that blocks until it is closed
        // would hang here.
        emit seitenleiste()->customContextMenuRequested(r.center());
        QMenu* menue = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menue = m;
        if (!menue) return ::testing::AssertionFailure() << "kein Menü";
        QStringList texte;
        for (QAction* a : menue->actions()) {
            // Texts are gathered along the way so that a failed search can report what the menu
            // offered instead.
            texte << (a->isSeparator() ? QStringLiteral("—") : a->text());
            if (a->text() == eintrag) {
                // Triggering runs the connected handlers before the menu closes, so a dialog
                // opened by the entry can be looked up as soon as this method returns.
                a->trigger();
                menue->close();
                aufraeumen();
                return ::testing::AssertionSuccess();
            }
        }
        menue->close();
        return ::testing::AssertionFailure() << "kein Eintrag, nur: " << texte.join(", ").toStdString();
    }

    // Opens the row's menu, reads it and closes it without triggering anything. Separators become
    // "—", so comparing the list also checks order and grouping. If no menu opens, the list is
    // empty and the comparison fails.
    QStringList menueTexte(const QModelIndex& i) {
        const QRect r = seitenleiste()->visualRect(i);
        emit seitenleiste()->customContextMenuRequested(r.center());
        QStringList texte;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) {
                for (QAction* a : m->actions()) texte << (a->isSeparator() ? QStringLiteral("—") : a->text());
                m->close();
            }
        aufraeumen();
        return texte;
    }

    template <typename T>
    T* dialog(const QString& name) {
        // Type, visibility and object name must all match, since a closed dialog may still exist
        // as a hidden window. Gives null if none fits; the caller doesn't own the result.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->objectName() == name) return d;
        return nullptr;
    }
};

}  // namespace

TEST_F(DokumenteRundgang, OrdnerAufklappenBetrachterUndDetails) {
    dateienAnlegen();
    if (!offen("Dokumente")) {
        ASSERT_TRUE(aufklappen("Dokumente"));
    }
    const QModelIndex link = unter("Dokumente", "Dokumente");
    ASSERT_TRUE(link.isValid());
    // Collapsing the link first gives the click a known starting state, so that it has to expand
    // the row.
    seitenleiste()->setExpanded(link, false);
    const QRect r = seitenleiste()->visualRect(link);
    // The row's rectangle starts right of its branch arrow. Half an indentation to the left hits
    // the arrow: with a left edge of 40 and an indentation of 20, the click lands at x = 30.
    QTest::mouseClick(seitenleiste()->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - seitenleiste()->indentation() / 2, r.center().y()));
    aufraeumen(60);
    ASSERT_TRUE(zeile("Unterlagen").isValid()) << zeilenTexte().join(", ").toStdString();
    ASSERT_TRUE(aufklappen("Unterlagen"));
    aufraeumen(60);
    // "Plan" stands for Plan.md: the note is listed without its ending, the other files with
    // theirs.
    for (const char* name : {"Plan", "Foto.jpg", "Rechnung.pdf", "Buch.epub"})
        EXPECT_TRUE(zeile(name).isValid()) << name;
    EXPECT_TRUE(zeile("Einkaufsliste").isValid());
    // One symbol per kind, the hover button with its help text.
    EXPECT_EQ(menueTexte(zeile("Unterlagen")),
              (QStringList{"Neue Datei hier…", "Neuer Ordner hier…", "Umbenennen…", "—", "Im Finder zeigen",
                           "Ausblenden (der Ordner bleibt)"}));
    // The link's own row offers to remove the link, where a subfolder offers renaming and hiding.
    EXPECT_EQ(menueTexte(unter("Dokumente", "Dokumente")), (QStringList{"Verknüpfung entfernen (der Ordner bleibt)", "—", "Neue Datei hier…",
                                             "Neuer Ordner hier…", "—", "Im Finder zeigen"}));
    EXPECT_EQ(menueTexte(zeile("Foto.jpg")),
              (QStringList{"Umbenennen…", "Im Finder zeigen", "Ausblenden (die Datei bleibt)"}));
    bild("seitenleiste");

    ASSERT_TRUE(zeileKlicken("Rechnung.pdf"));
    EXPECT_EQ(ansicht(), "DokumentAnsicht");
    EXPECT_EQ(titel(), "Rechnung");
    // The selected entry is "d:" plus the full path with its ending, while the title above drops
    // the ending.
    EXPECT_EQ(eintrag(), qt("d:" + (listen() / "Unterlagen" / "Rechnung.pdf").string()));
    auto* pdf = sichtbar<PdfBetrachter>();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->seiten(), 3);
    EXPECT_TRUE(leiste().contains("Im Finder zeigen"));
    EXPECT_TRUE(leiste().contains("Mit Standardprogramm öffnen"));
    bild("pdf");

    ASSERT_TRUE(knopfKlicken("Details"));
    auto* details = sichtbar<DokumentDetails>();
    ASSERT_TRUE(details);
    EXPECT_FALSE(sichtbar<PdfBetrachter>());
    // The panel is visible before all its values are there, so the picture is taken once it
    // reports itself complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->vollstaendig(); }, 5000));
    bild("pdf-details");
    ASSERT_TRUE(knopfKlicken("Ansicht"));
    EXPECT_TRUE(sichtbar<PdfBetrachter>());

    ASSERT_TRUE(zeileKlicken("Foto.jpg"));
    auto* foto = sichtbar<BildBetrachter>();
    ASSERT_TRUE(foto);
    // The image is decoded after the click returns; zooming has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return foto->bereit(); }, 10000));
    // The toolbar takes the decoded picture's size and zoom items on its next turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return untertitel().startsWith("800 × 600 · "); }, 5000))
        << untertitel().toStdString();
    ASSERT_TRUE(knopfKlicken("Vergrößern"));
    // Zooming in by hand must end the fit-to-window mode.
    EXPECT_FALSE(foto->einpassen());
    bild("foto");

    ASSERT_TRUE(zeileKlicken("Plan"));
    EXPECT_TRUE(sichtbar<NotizListeAnsicht>());
    EXPECT_EQ(titel(), "Plan");
    bild("notiz");
    ASSERT_TRUE(zeileKlicken("Kosten.csv"));
    EXPECT_TRUE(sichtbar<CsvBetrachter>());
    EXPECT_TRUE(leiste().contains("Mit Standardprogramm öffnen"));
    bild("csv");

    ASSERT_TRUE(zeileKlicken("Buch.epub"));
    EXPECT_TRUE(sichtbar<DokumentVorschau>());
    EXPECT_TRUE(leiste().contains("Mit Standardprogramm öffnen"));
    bild("epub");

    // An area's mode "Details" shows the panel for its table file.
    if (!offen("Applikationen")) {
        ASSERT_TRUE(aufklappen("Applikationen"));
    }
    // Naming the parent makes sure the row below "Applikationen" is clicked, even if "Journal"
    // appears elsewhere.
    ASSERT_TRUE(zeileKlicken(zeile("Journal", "Applikationen")));
    if (knopf("Details")) {
        ASSERT_TRUE(modusKlicken("Details"));
        EXPECT_TRUE(sichtbar<DokumentDetails>());
    }
}

TEST_F(DokumenteRundgang, NeueDateiUmbenennenUndAusblenden) {
    dateienAnlegen();
    DokumenteModell& dok = app().dokumente();
    if (!offen("Dokumente")) {
        ASSERT_TRUE(aufklappen("Dokumente"));
    }

    // "Neue Datei …" from the section's menu asks for the folder first.
    QMenu* menue = fenster().dokumenteMenue(&fenster());
    ASSERT_TRUE(menue);
    QAction* neu = nullptr;
    for (QAction* a : menue->actions())
        if (a->text() == "Neue Datei …") neu = a;
    ASSERT_TRUE(neu);
    EXPECT_TRUE(neu->isEnabled());
    neu->trigger();
    // The menu is deleted by this test. The action found in it must be triggered before that, and
    // neu must not be used afterwards.
    delete menue;
    aufraeumen();
    auto* frage = dialog<DokumenteDialoge>("DokumenteDialoge");
    ASSERT_TRUE(frage);
    EXPECT_EQ(frage->knoepfe().back(), "Anderen Ordner verknüpfen…");
    EXPECT_TRUE(frage->knoepfe().contains("Dokumente"));
    testhilfe::testbild(frage, "ordnerfrage");
    QPushButton* dokumente = nullptr;
    for (QPushButton* k : frage->findChildren<QPushButton*>())
        if (k->text() == "Dokumente") dokumente = k;
    ASSERT_TRUE(dokumente);
    QTest::mouseClick(dokumente, Qt::LeftButton);
    aufraeumen();

    auto* seite = dialog<NamensAbfrageSeite>("NamensAbfrageSeite");
    ASSERT_TRUE(seite);
    EXPECT_EQ(seite->kopf(), "Neue Datei");
    EXPECT_TRUE(seite->fuss().startsWith("wird in „Listen“ angelegt"));
    // No name has been typed yet, so confirming must be impossible.
    EXPECT_FALSE(seite->bestaetigen()->isEnabled());
    testhilfe::testbild(seite, "neue-datei");
    // The name is typed without an ending. "Einkauf" becomes Einkauf.md, and its content starts
    // with the heading "# Einkauf" and an empty line.
    QTest::keyClicks(seite->feld(), "Einkauf");
    QTest::mouseClick(seite->bestaetigen(), Qt::LeftButton);
    aufraeumen(60);
    const fs::path einkauf = listen() / "Einkauf.md";
    ASSERT_TRUE(fs::exists(einkauf));
    std::ifstream ein(einkauf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ein), {}), "# Einkauf\n\n");
    EXPECT_EQ(eintrag(), qt("d:" + einkauf.string()));
    // Once the file is created, the model must hold no open question, and the new file is already
    // selected and shown.
    EXPECT_FALSE(dok.abfrage());
    EXPECT_EQ(ansicht(), "DokumentAnsicht");

    // Renaming the selected Plan.md moves the selection; a taken name keeps the sheet.
    ASSERT_TRUE(aufklappen("Unterlagen"));
    aufraeumen(60);
    ASSERT_TRUE(zeileKlicken("Plan"));
    const fs::path plan = listen() / "Unterlagen" / "Plan.md";
    EXPECT_EQ(eintrag(), qt("d:" + plan.string()));
    // The name is taken on disk before the sheet opens, so the first attempt below must be
    // refused.
    std::ofstream(listen() / "Unterlagen" / "Vergeben.md") << "x";
    ASSERT_TRUE(menuePunkt(zeile("Plan"), "Umbenennen…"));
    // Renaming opens a sheet of its own, so the pointer from the first one is replaced before
    // further use.
    seite = dialog<NamensAbfrageSeite>("NamensAbfrageSeite");
    ASSERT_TRUE(seite);
    EXPECT_EQ(seite->feld()->text(), "Plan");
    EXPECT_EQ(seite->fuss(), "„Plan.md“ in „Unterlagen“. Es wird nie eine vorhandene Datei überschrieben oder gelöscht.");
    seite->feld()->setText("Vergeben");
    QTest::mouseClick(seite->bestaetigen(), Qt::LeftButton);
    aufraeumen();
    // After the refusal the same sheet stays open with a message and Plan.md is untouched. The
    // second attempt goes on in this sheet with a free name.
    EXPECT_TRUE(seite->isVisible());
    EXPECT_FALSE(seite->meldung().isEmpty());
    EXPECT_TRUE(fs::exists(plan));
    testhilfe::testbild(seite, "umbenennen-vergeben");
    seite->feld()->setText("Plan 2027");
    QTest::mouseClick(seite->bestaetigen(), Qt::LeftButton);
    aufraeumen(60);
    EXPECT_FALSE(fs::exists(plan));
    EXPECT_TRUE(fs::exists(listen() / "Unterlagen" / "Plan 2027.md"));
    // The entry contains the path, so it has to change along with the file for the selection to
    // survive.
    EXPECT_EQ(eintrag(), qt("d:" + (listen() / "Unterlagen" / "Plan 2027.md").string()));

    // The hover button of a subfolder hides it with everything below it; "Neu einlesen" brings it back.
    const QModelIndex u = zeile("Unterlagen");
    ASSERT_TRUE(u.isValid());
    // visualRect() gives viewport coordinates, so the button's rectangle can be used directly for
    // mouse events on the viewport. The index is read before the click; after it, rows are looked
    // up afresh because the model may have changed.
    const QRect knopf = SeitenleistenDelegat::menueRechteck(seitenleiste()->visualRect(u));
    QTest::mouseMove(seitenleiste()->viewport(), knopf.center());
    bild("hover");
    QTest::mouseClick(seitenleiste()->viewport(), Qt::LeftButton, {}, knopf.center());
    aufraeumen(60);
    EXPECT_FALSE(zeile("Unterlagen").isValid());
    EXPECT_FALSE(zeile("Foto.jpg").isValid());
    // Hiding the folder stores one entry for the folder itself, not one for each file below it.
    EXPECT_EQ(dok.ausgeblendet().size(), 1u);
    // An empty set unhides everything. The row must come back with no further click in the
    // sidebar.
    dok.ausgeblendetSetzen({});
    dok.sichern();
    aufraeumen(60);
    EXPECT_TRUE(zeile("Unterlagen").isValid());
}
