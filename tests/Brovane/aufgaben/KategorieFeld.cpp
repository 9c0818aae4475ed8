/*
 * Checks the field for choosing a task's category: typing a path, picking a suggestion, creating
 * and deleting categories. The field reads and writes the category tree in the store and hands
 * each chosen path to a callback, which the tests collect in gesetzt. Checks therefore compare
 * three places: the callback's paths, the stored tree and the tasks themselves.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "Brovane/aufgaben/Chip.h"
#include "Brovane/aufgaben/FlowChips.h"
#include "Brovane/aufgaben/KategorieFeld.h"
#include "tests/Brovane/aufgaben/BlattAufbau.h"

using blatthilfe::Aufbau;
using Pfad = std::vector<std::string>;

namespace {

// The title is the same for every task, as only the id and the path matter here.
Aufgabe mit(std::string id, Pfad pfad) {
    return Aufgabe::init(Aufgabe{.id = std::move(id), .titel = "T", .kategorien = std::move(pfad)}, std::nullopt);
}

// Reads item texts only. The "Neu anlegen" badge is a widget laid over its row and so does not
// appear in this list.
QStringList zeilen(const QListWidget* l) {
    QStringList s;
    for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
    return s;
}

}  // namespace

TEST(KategorieFeld, SuchenUndUebernehmen) {
    Aufbau a({mit("1", {"Garten"}), mit("2", {"Haus", "Keller"})}, {{"Haus"}, {"Haus", "Keller"}, {"Haus", "Dach"}});
    std::vector<Pfad> gesetzt;
    KategorieFeld f(*a.tiloma, {}, [&](const Pfad& p) { gesetzt.push_back(p); }, a.melder());
    EXPECT_FALSE(f.ohneKnopf()->isEnabled());
    ASSERT_TRUE(f.zuletzt());
    // One chip for each path a task uses, with the second task's path first. "Haus › Dach" is in
    // the tree but no task uses it, so it gets no chip.
    EXPECT_EQ(f.zuletzt()->chips().size(), 2u);
    EXPECT_EQ(f.zuletzt()->chips()[0]->anzeigeText(), "Haus › Keller");

    f.eingabe()->setText(QStringLiteral("haus > kel"));
    // Matching ignores case and accepts the start of a name. The offered new path takes the
    // existing spelling "Haus" for its parent and keeps "kel" as typed.
    EXPECT_EQ(zeilen(f.vorschlaege()), (QStringList{"Haus › Keller", "Haus › kel"}));
    EXPECT_FALSE(f.vorschlaege()->itemWidget(f.vorschlaege()->item(0)));
    QWidget* marke = f.vorschlaege()->itemWidget(f.vorschlaege()->item(1));
    ASSERT_TRUE(marke);
    ASSERT_TRUE(marke->findChild<QLabel*>("NeuAnlegen"));
    EXPECT_EQ(marke->findChild<QLabel*>("NeuAnlegen")->text(), "Neu anlegen");
    // Return takes the first suggestion, here the existing path, and clears the input.
    emit f.eingabe()->returnPressed();
    EXPECT_EQ(gesetzt, (std::vector<Pfad>{{"Haus", "Keller"}}));
    EXPECT_EQ(f.eingabe()->text(), "");

    // Five levels: the note, no new path, and Return does nothing.
    f.eingabe()->setText(QStringLiteral("a > b > c > d > e"));
    EXPECT_FALSE(f.ebenenHinweis()->isHidden());
    EXPECT_EQ(f.vorschlaege()->count(), 0);
    emit f.eingabe()->returnPressed();
    EXPECT_EQ(gesetzt.size(), 1u);

    // A new path goes into the tree before it is handed on.
    f.eingabe()->setText(QStringLiteral("Haus > Werkstatt"));
    // The offer to create a path is the last row, after any existing matches.
    f.vorschlaege()->itemClicked(f.vorschlaege()->item(f.vorschlaege()->count() - 1));
    EXPECT_EQ(gesetzt.back(), (Pfad{"Haus", "Werkstatt"}));
    // The tree is written in tree order: the new path under its parent.
    EXPECT_EQ(a.tiloma->projekte().pfade,
              (std::vector<Pfad>{{"Haus"}, {"Haus", "Keller"}, {"Haus", "Dach"}, {"Haus", "Werkstatt"}, {"Garten"}}));

    // A new subcategory with blanks around its name.
    f.neuUnterSetzen(Pfad{"Haus"});
    f.neuerName()->setText(QStringLiteral("  Vorrat "));
    EXPECT_TRUE(f.anlegenKnopf()->isEnabled());
    f.anlegen();
    EXPECT_EQ(gesetzt.back(), (Pfad{"Haus", "Vorrat"}));
    EXPECT_TRUE(f.ohneKnopf()->isEnabled());
    // With a category set the button is enabled, and it reports an empty path, which means no
    // category.
    f.ohneKnopf()->click();
    EXPECT_TRUE(gesetzt.back().empty());
}

TEST(KategorieFeld, LoeschenRuecktAufgabenHoch) {
    Aufbau a({mit("r", {"Haus", "Keller", "Regal"}), mit("g", {"Garten"})},
             {{"Haus"}, {"Haus", "Keller"}, {"Haus", "Keller", "Regal"}, {"Garten"}});
    std::vector<Pfad> gesetzt;
    KategorieFeld f(*a.tiloma, {"Haus", "Keller", "Regal"}, [&](const Pfad& p) { gesetzt.push_back(p); }, a.melder());
    f.loeschenFragen({"Haus", "Keller"});
    a.tiloma->aufgabenAbwarten();
    ASSERT_EQ(a.meldungen.size(), 1u);
    EXPECT_EQ(a.meldungen[0].text, "Kategorie „Keller“ löschen?");
    // The task sat two levels deep in the deleted branch, yet it goes to the parent of the deleted
    // category, not one level up to "Keller".
    EXPECT_EQ(a.finden("r")->kategorien, (Pfad{"Haus"}));
    EXPECT_EQ(a.tiloma->projekte().pfade, (std::vector<Pfad>{{"Haus"}, {"Garten"}}));
    // The field's own path lay in the deleted branch, so it moves up too and the callback hears of
    // it once.
    EXPECT_EQ(f.pfad(), (Pfad{"Haus"}));
    EXPECT_EQ(gesetzt, (std::vector<Pfad>{{"Haus"}}));
    // A top-level category leaves its tasks without one.
    f.kategorieLoeschen({"Garten"});
    a.tiloma->aufgabenAbwarten();
    EXPECT_TRUE(a.finden("g")->kategorien.empty());
}
