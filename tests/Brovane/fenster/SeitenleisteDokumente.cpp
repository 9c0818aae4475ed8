/*
 * Exercises the documents section of the sidebar: dropping folders and files on its header, the
 * menu, links whose folder has vanished, reordering by drag and the scroll position. Folders
 * become links while Markdown files are copied into Listen, so the tests look at the link list,
 * the disk and the model rows. Rebuilding the rows invalidates model indexes, which is why the
 * header index is fetched again after such a step.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <algorithm>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "Brovane/fenster/DokumenteZeilen.h"
#include "Brovane/fenster/SeitenleistenDelegat.h"
#include "tests/Brovane/fenster/KontenFenster.h"

using namespace kontenfenster;
using Art = SeitenleistenModell::Zeilenart;
using Namen = std::vector<std::string>;

namespace {

// Separators become "-" instead of being skipped, so a position in the result is also the index
// into actions().
QStringList eintraege(QMenu& m) {
    QStringList t;
    for (QAction* a : m.actions()) t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

// Row -1 with the header as parent is how Qt describes a drop onto an item itself, not between its
// children. canDropMimeData is asked first, as a view does during a drag; the result is that of
// dropMimeData, so a drop can be admitted here and still return false.
bool ablegen(Fenster& f, const QList<QUrl>& urls) {
    QMimeData d;
    d.setUrls(urls);
    SeitenleistenModell& m = f.modell();
    const QModelIndex kopf = m.dokumente()->index();
    EXPECT_TRUE(m.canDropMimeData(&d, Qt::CopyAction, -1, 0, kopf));
    const bool ok = m.dropMimeData(&d, Qt::CopyAction, -1, 0, kopf);
    f.fertig();
    return ok;
}

QUrl url(const fs::path& p) { return QUrl::fromLocalFile(qt(p.string())); }

}  // namespace

TEST(SeitenleisteDokumente, OrdnerUndMarkdownAblegen) {
    Fenster f;
    testhilfe::TempOrdner quelle;
    fs::create_directories(quelle / "Rechnungen");
    fs::create_directories(quelle / "Archiv");
    testhilfe::dateiSchreiben(quelle / "Einkauf Küche.md", "- Salz\n");
    // Built from encoded text so that %20 and %C3%BC must be turned back into a space and ü before
    // the file name fits the one on disk.
    const QUrl md = QUrl::fromEncoded("file://" + QByteArray::fromStdString(quelle.pfad().string()) + "/Einkauf%20K%C3%BCche.md");
    ASSERT_TRUE(ablegen(f, {url(quelle / "Rechnungen"), url(quelle / "Archiv"), md}));
    const auto& v = f.dokumente->verknuepfungen();
    // Guards the index below: size() is unsigned, so with fewer than two links size() - 2 would
    // wrap around to a huge number. New links go to the end in the order of the dropped URLs.
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[v.size() - 2].name, "Rechnungen");
    EXPECT_EQ(v.back().name, "Archiv");
    EXPECT_EQ(f.lesen("Listen/Einkauf Küche.md"), "- Salz\n");
    EXPECT_EQ(f.fenster->eintragRoh(), "l:Einkauf Küche");
    EXPECT_TRUE(f.fenster->abschnittOffen(Hauptfenster::Abschnitt::dokumente));
    EXPECT_TRUE(f.fenster->seitenleiste()->isExpanded(f.modell().dokumente()->index()));
    const std::size_t vorher = v.size();
    // The same folder again is taken but not linked twice.
    EXPECT_TRUE(ablegen(f, {url(quelle / "Archiv")}));
    EXPECT_EQ(f.dokumente->verknuepfungen().size(), vorher);

    // An image alone is refused, named, and changes nothing.
    testhilfe::dateiSchreiben(quelle / "bild.png", "\x89PNG");
    // Emptied so that back() can only be a message caused by the refused drop.
    f.meldungen.clear();
    EXPECT_FALSE(ablegen(f, {url(quelle / "bild.png")}));
    EXPECT_EQ(f.fenster->eintragRoh(), "l:Einkauf Küche");
    ASSERT_FALSE(f.meldungen.empty());
    EXPECT_EQ(f.meldungen.back().text, "Nicht übernommen (nur Markdown-Text): bild.png");
    // Files that are not local are refused by name too.
    EXPECT_FALSE(ablegen(f, {QUrl("https://example.invalid/liste.md")}));
    EXPECT_EQ(f.meldungen.back().text, "Nicht übernommen (nur Markdown-Text): liste.md");
    EXPECT_FALSE(fs::exists(f.tiloma / "Listen" / "liste.md"));
}

TEST(SeitenleisteDokumente, UnerreichbareVerknuepfungUndMenue) {
    Fenster f(Fenster::standardKontenOhneArg, {2024, 3, 20}, true, true);
    testhilfe::TempOrdner quelle;
    fs::create_directories(quelle / "Archiv");
    testhilfe::dateiSchreiben(quelle / "Archiv" / "a.txt", "bleibt");
    f.dokumente->verknuepfen(quelle / "Archiv");
    f.fertig();
    std::unique_ptr<QMenu> m(f.fenster->dokumenteMenue(nullptr));
    EXPECT_EQ(eintraege(*m), (QStringList{"Neue Datei …", "Ordner verknüpfen …", "-", "Ordner nach Namen ordnen (A–Z)",
                                          "Neu einlesen (ausgeblendete Dateien kommen zurück)"}));
    EXPECT_TRUE(m->actions()[0]->isEnabled());

    // Renaming takes the target away from under the link, with a.txt still inside. The link stays
    // in the list, and its row changes to the unreachable kind.
    fs::rename(quelle / "Archiv", quelle / "Weg");
    f.dokumente->sichern();
    f.modell().neuAufbauen();
    f.fertig();
    QModelIndex kopf = f.modell().dokumente()->index();
    const Namen z = f.zeilen(kopf);
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(z.back(), "Archiv (nicht erreichbar)");
    const QModelIndex fehlt = f.modell().index(f.modell().rowCount(kopf) - 1, 0, kopf);
    EXPECT_EQ(SeitenleistenModell::art(fehlt), Art::dokumentFehlt);
    f.fenster->seitenleiste()->expand(kopf);
    f.fenster->resize(1000, 700);
    f.fertig();
    speichern(*f.fenster, "SeitenleisteDokumente.png");

    // The minus unlinks; the folder stays.
    auto* delegat = qobject_cast<SeitenleistenDelegat*>(f.fenster->seitenleiste()->itemDelegate());
    ASSERT_TRUE(delegat);
    // Sends the delegate's signal directly in place of a mouse click on the row's button. For a
    // missing folder this unlinks at once.
    emit delegat->menueGeklickt(fehlt, QPoint());
    f.fertig();
    // The rows were built anew: the header's old index is gone.
    kopf = f.modell().dokumente()->index();
    EXPECT_EQ(testhilfe::dateiLesen(quelle / "Weg" / "a.txt"), "bleibt");
    EXPECT_NE(f.zeilen(kopf).empty() ? "" : f.zeilen(kopf).back(), "Archiv (nicht erreichbar)");
    m.reset(f.fenster->dokumenteMenue(nullptr));
    // The menu had five actions counting the separator. Unlinking adds a sixth at the end, which
    // offers to restore removed links.
    EXPECT_EQ(m->actions().size(), 6);
    EXPECT_EQ(m->actions().back()->text(), "Entfernte Verknüpfungen wiederherstellen");

    // The folder chooser links the chosen folder.
    fs::create_directories(quelle / "Neu");
    // The answer must be in place before the menu action asks for a folder.
    f.ordnerAntwort = qt((quelle / "Neu").string());
    m->actions()[1]->trigger();
    f.fertig();
    EXPECT_FALSE(f.fenster->ordnerWaehlen());
    EXPECT_EQ(f.dokumente->verknuepfungen().back().name, "Neu");
}

TEST(SeitenleisteDokumente, VerknuepfungenZiehen) {
    Fenster f;
    testhilfe::TempOrdner quelle;
    for (const char* n : {"A", "B"}) {
        fs::create_directories(quelle / n);
        f.dokumente->verknuepfen(quelle / n);
    }
    f.fertig();
    const auto namen = [&] {
        Namen v;
        for (const auto& l : f.dokumente->verknuepfungen()) v.push_back(l.name);
        return v;
    };
    const Namen vorher = namen();
    ASSERT_GE(vorher.size(), 2u);
    SeitenleistenModell& m = f.modell();
    const QModelIndex kopf = m.dokumente()->index();
    const int letzte = m.rowCount(kopf) - 1;
    // mimeData returns a new object that belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> d(m.mimeData({m.index(letzte, 0, kopf)}));
    ASSERT_TRUE(d);
    // Only within the documents section.
    EXPECT_FALSE(m.canDropMimeData(d.get(), Qt::MoveAction, 0, 0, m.finden(Art::konten)));
    ASSERT_TRUE(m.canDropMimeData(d.get(), Qt::MoveAction, 0, 0, kopf));
    m.dropMimeData(d.get(), Qt::MoveAction, 0, 0, kopf);
    f.fertig();
    Namen erwartet = vorher;
    // Makes the last element the new first and shifts the others back by one, so A,B becomes B,A.
    // That is the dragged last row landing before row 0.
    std::rotate(erwartet.begin(), erwartet.end() - 1, erwartet.end());
    EXPECT_EQ(namen(), erwartet);
    EXPECT_EQ(f.zeilen(f.modell().dokumente()->index()).front(), erwartet.front());
}

// A click on a folder row low in a long sidebar, and the rebuild of the rows that
// follows when the folder's contents arrive, leave the sidebar where it was scrolled.
TEST(SeitenleisteDokumente, OrdnerKlickBehaeltRollstand) {
    Fenster f(Fenster::standardKontenOhneArg, {2024, 3, 20}, true, true);
    testhilfe::TempOrdner quelle;
    for (const char* o : {"Archiv", "Belege", "Rechnungen"}) {
        fs::create_directories(quelle / o / "Unterordner");
        testhilfe::dateiSchreiben(quelle / o / "liesmich.md", "x");
        f.dokumente->verknuepfen(quelle / o);
    }
    f.fertig();
    QTreeView* baum = f.fenster->seitenleiste();
    baum->expand(f.modell().dokumente()->index());
    f.fertig();
    QScrollBar* rollen = baum->verticalScrollBar();
    // If all rows fitted into the view, the scroll value would be 0 throughout and the checks
    // below would prove nothing.
    ASSERT_GT(rollen->maximum(), 0);
    rollen->setValue(rollen->maximum());
    f.fertig();
    const int unten = rollen->value();
    const QModelIndex kopf = f.modell().dokumente()->index();
    QModelIndex ordner;
    // Walks up from the last row and stops at the first folder found, so the click goes to the
    // lowest one, near the scrolled end.
    for (int r = f.modell().rowCount(kopf) - 1; r >= 0 && !ordner.isValid(); --r)
        if (SeitenleistenModell::art(f.modell().index(r, 0, kopf)) == Art::dokumentOrdner) ordner = f.modell().index(r, 0, kopf);
    ASSERT_TRUE(ordner.isValid());
    const QRect r = baum->visualRect(ordner);
    ASSERT_TRUE(baum->viewport()->rect().contains(r.center()));
    // Viewport coordinates are needed, as visualRect gives them. The row was checked to be in
    // view, since a click outside would not reach it.
    QTest::mouseClick(baum->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 20, r.center().y()));
    f.fertig();
    EXPECT_EQ(rollen->value(), unten);
    f.modell().neuAufbauen();
    f.fertig();
    EXPECT_EQ(rollen->value(), unten);
}
