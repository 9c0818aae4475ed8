/*
 * Checks the settings page for the category tree: its menu, the name dialog, moving, deleting, and
 * editing the whole tree as indented text. The page shows the stored tree together with paths that
 * only tasks use. Changes to a category must reach both the tree and the tasks filed under it, so
 * most steps wait for the task writes and then compare both. The text pane is the exception, as it
 * changes the tree alone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "Brovane/aufgaben/ProjekteEinstellungen.h"
#include "Brovane/fenster/RechteSeite.h"
#include "tests/Brovane/aufgaben/KalenderAufbau.h"

using namespace kalenderhilfe;

namespace {

using Pfade = std::vector<std::vector<std::string>>;

// "Haus" has no task of its own, only tasks below it, and one name holds an "&", which menus treat
// as a shortcut mark.
std::vector<Aufgabe> baum() {
    return {aufgabe("r", "Regal bauen", std::nullopt, {"Haus", "Keller", "Regal"}),
            aufgabe("k", "Keller fegen", std::nullopt, {"Haus", "Keller"}),
            aufgabe("g", "Rasen", std::nullopt, {"Haus", "Garten"}),
            aufgabe("b", "Bericht", std::nullopt, {"Arbeit & Büro"})};
}

// Separators are skipped, so positions in this list can differ from those in actions().
QStringList eintraege(QMenu* m) {
    QStringList r;
    for (QAction* a : m->actions())
        if (!a->isSeparator()) r << a->text();
    return r;
}

}  // namespace

TEST(ProjekteEinstellungen, LoeschenUmbenennenVerschiebenUndMenue) {
    Aufbau s(baum());
    s.tiloma->projekteSchreiben(Projektbaum{{{"Haus"}, {"Haus", "Keller"}, {"Leer"}}});
    ProjekteEinstellungen p(*s.tiloma, s.umgebung().melder);
    // Paths known only from tasks are placed below their stored parent, such as "Regal" under
    // "Keller"; new top-level ones go to the end. "Leer" stays although no task uses it.
    EXPECT_EQ(p.alle(), (Pfade{{"Haus"}, {"Haus", "Keller"}, {"Haus", "Keller", "Regal"}, {"Haus", "Garten"}, {"Leer"},
                               {"Arbeit & Büro"}}));
    // Counts the open tasks of the whole branch: the three filed under "Keller", "Regal" and
    // "Garten".
    EXPECT_EQ(p.modell()->zeilen()[0].offen, 3);

    QMenu* m = p.menue({"Haus", "Keller"}, &p);
    EXPECT_EQ(eintraege(m), (QStringList{"Unterkategorie hinzufügen …", "Umbenennen …", "Nach oben", "Nach unten",
                                         "Verschieben unter …", "Löschen …"}));
    // "Verschieben unter …" is the fifth text above but index 5 here, because a separator before
    // it counts as an action.
    QMenu* ziel = m->actions()[5]->menu();
    ASSERT_TRUE(ziel);
    // Its own parent, itself and what lies below are never targets; "&" is doubled.
    EXPECT_EQ(eintraege(ziel), (QStringList{"Oberste Ebene", "Haus › Garten", "Leer", "Arbeit && Büro"}));

    // Deleting "Haus › Keller" files the task of "Haus › Keller › Regal" under "Haus".
    s.antwort = 0;
    p.loeschenFragen({"Haus", "Keller"});
    s.tiloma->aufgabenAbwarten();
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.meldungen[0].text, "Kategorie „Haus › Keller“ löschen?");
    EXPECT_EQ(s.finden("r")->kategorien, (std::vector<std::string>{"Haus"}));
    EXPECT_EQ(s.finden("k")->kategorien, (std::vector<std::string>{"Haus"}));
    // The file keeps its order, new paths go at its end; the tree still shows them in place.
    EXPECT_EQ(s.tiloma->projekte().pfade, (Pfade{{"Haus"}, {"Leer"}, {"Haus", "Garten"}, {"Arbeit & Büro"}}));
    EXPECT_EQ(p.alle(), (Pfade{{"Haus"}, {"Haus", "Garten"}, {"Leer"}, {"Arbeit & Büro"}}));
    EXPECT_EQ(p.modell()->rowCount(), 4);

    // Renaming through the dialog carries the tasks along.
    p.aktionSetzen({ProjekteEinstellungen::Aktion::Art::umbenennen, {"Haus", "Garten"}});
    EXPECT_EQ(p.namenDialog()->windowTitle(), "Kategorie umbenennen");
    EXPECT_EQ(p.namenFeld()->text(), "Garten");
    p.namenFeld()->setText("Hof");
    // Accepting the dialog saves the name; the action is cleared afterwards, which also marks the
    // dialog as done.
    p.namenDialog()->accept();
    s.tiloma->aufgabenAbwarten();
    EXPECT_EQ(s.finden("g")->kategorien, (std::vector<std::string>{"Haus", "Hof"}));
    EXPECT_FALSE(p.aktion());

    // A new subcategory; on the fourth level none can be added.
    p.aktionSetzen({ProjekteEinstellungen::Aktion::Art::neu, {"Leer"}});
    EXPECT_EQ(p.namenDialog()->windowTitle(), "Neue Unterkategorie");
    // Saves the name directly, without the input field; the dialog is then closed by hand.
    p.sichern("Kind");
    s.tiloma->aufgabenAbwarten();
    p.namenDialog()->reject();
    EXPECT_EQ(p.alle().back(), (std::vector<std::string>{"Arbeit & Büro"}));
    EXPECT_NE(std::find(p.alle().begin(), p.alle().end(), std::vector<std::string>{"Leer", "Kind"}), p.alle().end());
    // The path need not exist in the tree: its four parts alone decide that no deeper level can be
    // added.
    QMenu* tief = p.menue({"a", "b", "c", "d"}, &p);
    EXPECT_FALSE(tief->actions()[0]->isEnabled());

    // An empty target means the top level, so "Haus › Hof" becomes "Hof" and its task follows.
    p.verschiebeNach({"Haus", "Hof"}, {});
    s.tiloma->aufgabenAbwarten();
    EXPECT_EQ(s.finden("g")->kategorien, (std::vector<std::string>{"Hof"}));
}

TEST(ProjekteEinstellungen, TextBlattUndBild) {
    Aufbau s(baum());
    s.tiloma->projekteSchreiben(Projektbaum{});
    ProjekteEinstellungen p(*s.tiloma, s.umgebung().melder);
    p.textBlattSetzen(true);
    auto* blatt = qobject_cast<ProjekteTextBlatt*>(p.seite()->form());
    ASSERT_TRUE(blatt);
    // Two blanks for each level. The stored tree is empty, so these lines come from the tasks'
    // paths.
    EXPECT_EQ(blatt->editor()->toPlainText(), "Haus\n  Keller\n    Regal\n  Garten\nArbeit & Büro");
    bild(p, "projekte-einstellungen.png", {1000, 560});

    // A tab-indented line becomes a child; a fifth level is dropped; categories with tasks stay.
    blatt->editor()->setPlainText("Neu\n\tKind\n\t\t\tTiefer\n- Eins\n  Zwei\n    Drei\n      Vier\n        Fünf");
    blatt->uebernehmen();
    QApplication::processEvents();
    const Pfade pf = s.tiloma->projekte().pfade;
    EXPECT_NE(std::find(pf.begin(), pf.end(), std::vector<std::string>{"Neu", "Kind"}), pf.end());
    EXPECT_NE(std::find(pf.begin(), pf.end(), std::vector<std::string>{"Eins", "Zwei", "Drei", "Vier"}), pf.end());
    for (const auto& x : pf) EXPECT_LE(x.size(), 4u);
    // The new text does not mention this path, but a task is filed there, so it is kept in the
    // tree.
    EXPECT_NE(std::find(pf.begin(), pf.end(), std::vector<std::string>{"Haus", "Keller", "Regal"}), pf.end());
    EXPECT_FALSE(p.textBlatt());
    // The tasks are never touched by the text pane.
    EXPECT_EQ(s.finden("r")->kategorien, (std::vector<std::string>{"Haus", "Keller", "Regal"}));
}

TEST(ProjekteEinstellungen, FehlgeschlagenesAufgabenSchreibenLaesstBaum) {
    Aufbau s(baum());
    s.tiloma->projekteSchreiben(Projektbaum{{{"Haus"}, {"Haus", "Keller"}}});
    ProjekteEinstellungen p(*s.tiloma, s.umgebung().melder);
    // Read before the failing deletion, as the reference for the comparison at the end.
    const std::string vorher = testhilfe::dateiLesen(s.ort("Projekte.json"));
    const std::filesystem::path datei = s.ort("Aufgaben.csv");
    std::filesystem::remove(datei);
    // A folder with something in it now stands where the task file belongs, so writing the tasks
    // fails.
    std::filesystem::create_directories(datei / "gesperrt");
    // Deletes without asking first. Since the tasks cannot be moved up to "Haus", the tree has to
    // keep "Keller"; otherwise tasks would point to a category that is gone from the file.
    p.loeschenBestaetigen({"Haus", "Keller"});
    s.tiloma->aufgabenAbwarten();
    EXPECT_EQ(testhilfe::dateiLesen(s.ort("Projekte.json")), vorher);
    EXPECT_TRUE(s.tiloma->fehler());
}
