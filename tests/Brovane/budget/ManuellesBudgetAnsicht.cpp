// The plan editor and its item form: where the plan comes from, monthly sums,
// collapsed sections, drops, category changes, saving and its failures, and the
// loads that must not undo a change made meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <atomic>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/budget/ManuellesBudgetAnsicht.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/konten/Konto.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;

namespace {

// Runs the plan editor and its item form on a temporary shared folder and compares three things:
// the view's model, the sums it reports and the files on disk. Editor is the common setup: a test
// first writes the files it wants, then calls starten(), then waits with geladen() because the
// editor loads asynchronously. Clicks and drops finish their work later in the event loop, so
// spaeter() follows them before anything is checked. The tests of the form alone use Formular,
// which needs neither folder nor store and just catches the draft handed over on saving.
Tag planHeute() { return *Tag::init(2026, 12, 16); }

// The tests' rows follow this column order. Amounts in the file use a decimal point, unlike the
// German input in the form.
constexpr const char* planKopf = "Id;Type;Name;Amount;Every;Category;Start;End\r\n";

// A shared folder with the given plan files and the editor on it.
struct Editor {
    // Destroyed in reverse order, so the editor goes before the store and the account model it was
    // given by reference, and the folder goes after all of them.
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    std::unique_ptr<AppModell> konten;
    std::unique_ptr<ManuellesBudgetAnsicht> ansicht;
    std::vector<Meldung> meldungen;
    int antwort = 1;  // the button the alerts get: "Abbrechen"
    // Counts finished loads since starten(), so a test can wait for a particular one.
    int ladungen = 0;

    fs::path wurzel() const { return tmp / "Tiloma"; }
    fs::path planDatei() const { return wurzel() / "Ausgaben" / "BudgetPlan.csv"; }
    fs::path gruppenDatei() const { return wurzel() / "Auswertungen" / "PlanGruppen.json"; }

    // Creates missing parent folders. Files for the first load must be written before starten();
    // later changes need a reload to be seen.
    void datei(const std::string& relativ, const std::string& inhalt) {
        fs::create_directories((wurzel() / relativ).parent_path());
        testhilfe::dateiSchreiben(wurzel() / relativ, inhalt);
    }

    void starten(std::function<void()> haken = {}) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        datei("Auswertungen/Einnahmen.csv", "Monat;Art;Betrag\r\n2026-11;Gehalt;3000\r\n");
        einstellungen.setValue("TilomaOrdner", qt(wurzel().string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        ASSERT_TRUE(testhilfe::warteBis([&] { return !daten->laedt() && daten->zuletztGelesen(); }));
        AppModell::Umgebung ku;
        ku.einstellungen = &einstellungen;
        ku.appOrdner = tmp / "app";
        konten = std::make_unique<AppModell>(ku);
        ManuellesBudgetAnsicht::Umgebung e;
        e.heute = planHeute;
        e.einstellungen = &einstellungen;
        // Stands in for the real alert: it records the message and answers at once, so no dialog
        // waits for a user. With the default answer a question is declined; tests that confirm set
        // antwort to 0 first.
        e.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(antwort);
        };
        e.ladeHaken = std::move(haken);
        ansicht = std::make_unique<ManuellesBudgetAnsicht>(*daten, *konten, e);
        // Connected after construction, so only loads that finish later are counted, the first one
        // included.
        QObject::connect(ansicht.get(), &ManuellesBudgetAnsicht::geladen, [this] { ++ladungen; });
        ansicht->resize(1000, 760);
        ansicht->show();
    }
    // n is a total and not a number of further loads. To wait for the next one, pass the current
    // count plus one.
    bool geladen(int n = 1) {
        return testhilfe::warteBis([&] { return ladungen >= n; });
    }
    // Lets the later work of a click run (a drop's move, the form's save).
    void spaeter() {
        // Several rounds, because work deferred to the event loop may itself defer more. Each
        // round is limited to 20 ms.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::optional<PlanEintrag> aufPlatte(const std::string& id) {
        // Parses the table anew from disk, so it shows what was written and not what the editor
        // holds in memory.
        for (const auto& e : BudgetPlanDatei::eintraege(TilomaOrdner(wurzel()).tabelleLesen(BudgetPlanDatei::name)))
            if (e.id == id) return e;
        return std::nullopt;
    }
    std::optional<PlanGruppen> gruppenAufPlatte() { return PlanGruppen::lesen(TilomaOrdner(wurzel())); }

    // Drops the text as a drag from a row does.
    bool ablegen(const QString& text, const QModelIndex& ziel) {
        QMimeData m;
        m.setText(text);
        // Row and column -1 are Qt's way of saying that the drop landed on the item itself. The
        // return value only tells whether the drop was accepted; the move follows in the event
        // loop, hence the wait.
        const bool ok = ansicht->modell()->dropMimeData(&m, Qt::CopyAction, -1, -1, ziel);
        spaeter();
        return ok;
    }
};

QModelIndex blockIndex(Editor& e, const char* titel) {
    return e.ansicht->indexVon(PlanBaumModell::block, QString("block-") + titel);
}

void planKlick(QAbstractButton* b) {
    // Reports a missing button as a test failure instead of dereferencing null.
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

}  // namespace

TEST(ManuellesBudget, MonatsbetragRundetJedenPostenFuerSich) {
    struct Fall {
        std::int64_t cent, alle, erwartet;
    };
    // Halves round up: 50 cents every 4 months are 12.5 and give 13, while 1000 every 3 months are
    // 333.3 and give 333. A rhythm of 0 leaves the amount as it is instead of dividing by it.
    for (const Fall f : {Fall{120000, 12, 10000}, Fall{1000, 3, 333}, Fall{50, 4, 13}, Fall{1, 2, 1}, Fall{200, 3, 67},
                         Fall{1000, 0, 1000}}) {
        PlanEintrag e;
        e.cent = f.cent;
        e.alle = f.alle;
        EXPECT_EQ(ManuellesBudgetAnsicht::monatsCent(e), f.erwartet) << f.cent << " alle " << f.alle;
    }

    // Two items of 0,01 € every 2 months: each rounded to 0,01 € before adding.
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv",
            std::string(planKopf) + "a;Fixed;Zins A;0.01;2;utilities;;\r\nb;Fixed;Zins B;0.01;2;utilities;;\r\n");
    e.starten();
    ASSERT_TRUE(e.geladen());
    // Each item is 0.5 cents a month and rounds to 1, so the sum is 2. Adding first and rounding
    // afterwards would give 1.
    EXPECT_EQ(e.ansicht->summen().fix, 2);
    EXPECT_EQ(e.ansicht->kachel(1)->text(), QString("-0,02\u00a0€"));
    EXPECT_EQ(e.ansicht->kachel(3)->text(), QString("-0,02\u00a0€"));
}

TEST(ManuellesBudget, ZugeklappteBloeckeStehenSortiert) {
    Editor e;
    e.starten();
    ASSERT_TRUE(e.geladen());
    for (const char* b : {"Einnahmen", "Ausgaben (variabel)", "Ausgaben (fix)"}) e.ansicht->baum()->collapse(blockIndex(e, b));
    // The keys are joined with line breaks in sorted order, not in the order of collapsing, which
    // was income first.
    EXPECT_EQ(e.einstellungen.value("budgetEingeklappt").toString(),
              "block-Ausgaben (fix)\nblock-Ausgaben (variabel)\nblock-Einnahmen");
    // A redraw keeps them collapsed; opening one takes only its key away.
    e.daten->tabelleSchreiben(BudgetPlanDatei::name, BudgetPlanDatei::leereTabelle());
    // The index is looked up again after the redraw, since an index from before a model was
    // rebuilt must not be used.
    EXPECT_FALSE(e.ansicht->baum()->isExpanded(blockIndex(e, "Einnahmen")));
    e.ansicht->baum()->expand(blockIndex(e, "Einnahmen"));
    EXPECT_EQ(e.einstellungen.value("budgetEingeklappt").toString(), "block-Ausgaben (fix)\nblock-Ausgaben (variabel)");
}

TEST(ManuellesBudget, OhnePlanDateiGiltDerTelefonplanBisZurErstenAenderung) {
    Editor e;
    // Amounts here are whole cents: 300000 less 90000 leaves the 210000 expected below.
    e.datei("Tiloma.json", R"({"budget": {"tx": []}, "budgetPlan": {
        "incomes": [{"id": "p1", "name": "Gehalt", "amount": 300000, "every": 1}],
        "items": [{"id": "p2", "name": "Miete", "amount": 90000, "every": 1, "category": "housing"}]}})");
    e.starten();
    ASSERT_TRUE(e.geladen());
    ASSERT_EQ(e.ansicht->eintraege().size(), 2u);
    EXPECT_EQ(e.ansicht->summen().rest(), 210000);
    // Loading alone must not create files. The phone's plan stays the valid one until something is
    // really changed.
    EXPECT_FALSE(fs::exists(e.planDatei()));
    EXPECT_FALSE(fs::exists(e.gruppenDatei()));

    e.ansicht->neuerEntwurf(false, "household");
    PlanFormular* f = e.ansicht->formular();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->hauptKnopf()->text(), "Sichern");
    QTest::keyClicks(f->nameFeld(), "Kino");
    QTest::keyClicks(f->betragFeld(), "25");
    testhilfe::testbild(e.ansicht.get(), "neue-ausgabe");
    planKlick(f->hauptKnopf());
    e.spaeter();
    EXPECT_FALSE(e.ansicht->formular());
    // The first save takes over the phone's items together with the new one. Writing only "Kino"
    // would create a plan file that hides the two others from then on.
    EXPECT_TRUE(e.aufPlatte("p1"));
    EXPECT_TRUE(e.aufPlatte("p2"));
    const auto alle = BudgetPlanDatei::eintraege(TilomaOrdner(e.wurzel()).tabelleLesen(BudgetPlanDatei::name));
    ASSERT_EQ(alle.size(), 3u);
    EXPECT_EQ(alle[2].name, "Kino");
    EXPECT_EQ(alle[2].cent, 2500);
    EXPECT_EQ(alle[2].kategorie, PlanKategorie::household);
    // A new item starts on the editor's current day, which the setup fixes.
    EXPECT_EQ(alle[2].start, "2026-12-16");
}

TEST(ManuellesBudget, ZiehenInEigeneKategorieUndAufDenKopfDesFixblocks) {
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv", std::string(planKopf) + "e1;Income;Gehalt;3000.00;1;utilities;;\r\n"
                                                              "v1;Variable;Kino;30.00;1;fun;;\r\n");
    // The category of the household's own is marked variable. That decides which of the file's
    // fixed category names its items get.
    PlanGruppen g = PlanGruppen::standard();
    g.gruppen.push_back({"g-kinder", "Kinder", true});
    e.datei("Auswertungen/PlanGruppen.json", g.jsonDaten());
    e.starten();
    ASSERT_TRUE(e.geladen());
    const std::string planVorher = testhilfe::dateiLesen(e.planDatei());

    // Refused: the income block's header, a drop over 1 MiB; accepted without change: no expense named.
    EXPECT_FALSE(e.ablegen("v1", blockIndex(e, "Einnahmen")));
    // The text is two characters longer than the limit, so the valid id at its start must not help
    // it through.
    EXPECT_FALSE(e.ablegen("v1" + QString(PlanBaumModell::maxAblage, 'x'), e.ansicht->indexVon(PlanBaumModell::abschnitt, "g-kinder")));
    EXPECT_TRUE(e.ablegen("", e.ansicht->indexVon(PlanBaumModell::abschnitt, "g-kinder")));
    // "e1" exists but is an income, so it cannot move into an expense category. Like the empty
    // text it is accepted without effect, which the unchanged plan file confirms.
    EXPECT_TRUE(e.ablegen("e1", e.ansicht->indexVon(PlanBaumModell::abschnitt, "g-kinder")));
    EXPECT_EQ(testhilfe::dateiLesen(e.planDatei()), planVorher);
    EXPECT_FALSE(fs::exists(e.gruppenDatei()) && e.gruppenAufPlatte()->zuordnung.count("v1"));

    ASSERT_TRUE(e.ablegen("v1", e.ansicht->indexVon(PlanBaumModell::abschnitt, "g-kinder")));
    ASSERT_TRUE(e.aufPlatte("v1"));
    // The plan file has no word for an own category, so a variable one is stored as household, and
    // the real assignment is kept under the item's id in the groups file. Both files must change
    // together.
    EXPECT_EQ(e.aufPlatte("v1")->kategorie, PlanKategorie::household);
    ASSERT_TRUE(e.gruppenAufPlatte());
    EXPECT_EQ(e.gruppenAufPlatte()->zuordnung.at("v1"), "g-kinder");
    EXPECT_EQ(e.ansicht->modell()->index(0, 0, e.ansicht->indexVon(PlanBaumModell::abschnitt, "g-kinder")).data().toString(),
              "Kino");

    // Dropping on the block's header means fixed but without a category: the plan gets utilities
    // and the assignment becomes "-". The item then appears in the section "ohne-false", false
    // standing for not variable.
    ASSERT_TRUE(e.ablegen("v1", blockIndex(e, "Ausgaben (fix)")));
    EXPECT_EQ(e.aufPlatte("v1")->kategorie, PlanKategorie::utilities);
    EXPECT_EQ(e.gruppenAufPlatte()->zuordnung.at("v1"), "-");
    EXPECT_TRUE(e.ansicht->indexVon(PlanBaumModell::abschnitt, "ohne-false").isValid());
}

TEST(ManuellesBudget, KategorieLoeschenLaesstDenPlanUnberuehrt) {
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv", std::string(planKopf) + "f1;Fixed;Miete;900.00;1;housing;2026-01-03;\r\n");
    e.starten();
    ASSERT_TRUE(e.geladen());
    const std::string vorher = testhilfe::dateiLesen(e.planDatei());
    // Button 0 confirms the question. The default of 1 would cancel it and leave the category in
    // place.
    e.antwort = 0;
    e.ansicht->kategorieLoeschenFragen(*e.ansicht->gruppen().gruppeMitId("housing"));
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_EQ(e.meldungen[0].text, "Kategorie „Wohnen“ löschen?");
    EXPECT_EQ(testhilfe::dateiLesen(e.planDatei()), vorher);
    EXPECT_FALSE(e.ansicht->gruppen().gruppeMitId("housing"));
    // Only the assignment changes. The plan row still says housing, so without the "-" the item
    // would keep pointing to a category that no longer exists.
    EXPECT_EQ(e.gruppenAufPlatte()->zuordnung.at("f1"), "-");
    // The item stays, under "Ohne Kategorie" of its block.
    const QModelIndex ohne = e.ansicht->indexVon(PlanBaumModell::abschnitt, "ohne-false");
    ASSERT_TRUE(ohne.isValid());
    EXPECT_EQ(e.ansicht->modell()->index(0, 0, ohne).data().toString(), "Miete");
}

// "Spaß" keeps its name whatever the file holds, so its menu offers no rename;
// a category of the household's own does.
TEST(ManuellesBudget, SpassOhneUmbenennen) {
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv", std::string(planKopf) + "v1;Variable;Kino;30.00;1;fun;;\r\n"
                                                              "v2;Variable;Verein;20.00;1;household;;\r\n");
    PlanGruppen g = PlanGruppen::standard();
    g.gruppen.push_back({"g-hobby", "Hobby", true});
    // The assignment outweighs the plan's column: "v2" is stored as household but belongs to
    // "g-hobby".
    g.zuordnung["v2"] = "g-hobby";
    e.datei("Auswertungen/PlanGruppen.json", g.jsonDaten());
    e.starten();
    ASSERT_TRUE(e.geladen());
    // The menu is requested at a row's position, and visualRect only gives one for rows whose
    // parents are expanded and laid out.
    e.ansicht->baum()->expandAll();
    QCoreApplication::processEvents();
    auto menue = [&](const char* id) {
        const QModelIndex i = e.ansicht->indexVon(PlanBaumModell::abschnitt, id);
        EXPECT_TRUE(i.isValid()) << id;
        emit e.ansicht->baum()->customContextMenuRequested(e.ansicht->baum()->visualRect(i).center());
        QStringList texte;
        if (e.ansicht->menue())
            for (QAction* a : e.ansicht->menue()->actions()) texte << a->text();
        // The texts are copied before the menu closes, and the events processed afterwards let it
        // go away, so the next call does not meet the old one.
        if (e.ansicht->menue()) e.ansicht->menue()->close();
        e.spaeter();
        return texte;
    };
    EXPECT_EQ(menue("fun"), QStringList{"Löschen …"});
    EXPECT_EQ(menue("g-hobby"), (QStringList{"Umbenennen …", "Löschen …"}));
}

// A save draws the tree anew where the user had scrolled it.
TEST(ManuellesBudget, SichernBehaeltDenRollstand) {
    Editor e;
    std::string plan = planKopf;
    // Forty rows are more than the window can show. The check on the maximum below makes sure
    // there is something to scroll, since otherwise the comparison would hold trivially at 0.
    for (int i = 0; i < 40; ++i)
        plan += "f" + std::to_string(i) + ";Fixed;Posten " + std::to_string(i) + ";10.00;1;housing;2026-01-03;\r\n";
    e.datei("Ausgaben/BudgetPlan.csv", plan);
    PlanGruppen g = PlanGruppen::standard();
    g.gruppen.push_back({"g-hobby", "Hobby", true});
    e.datei("Auswertungen/PlanGruppen.json", g.jsonDaten());
    e.starten();
    ASSERT_TRUE(e.geladen());
    e.spaeter();
    QScrollBar* b = e.ansicht->baum()->verticalScrollBar();
    ASSERT_GT(b->maximum(), 0);
    b->setValue(b->maximum());
    const int unten = b->value();
    // A rename leaves the number of rows unchanged, so the old scroll value is still valid and
    // must come back exactly.
    e.ansicht->dialogSichern(true, *e.ansicht->gruppen().gruppeMitId("g-hobby"), "Sport");
    e.spaeter();
    EXPECT_EQ(e.ansicht->indexVon(PlanBaumModell::abschnitt, "g-hobby").data().toString(), "Sport");
    EXPECT_EQ(b->value(), unten);
}

TEST(ManuellesBudget, PruefenSchreibtNurWasSichAendert) {
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv", std::string(planKopf) + "f1;Fixed;Miete;900.00;1;housing;2026-01-03;\r\n"
                                                              "f2;Fixed;Strom;80.00;1;utilities;2026-01-05;\r\n");
    e.starten();
    ASSERT_TRUE(e.geladen());
    const fs::path pruefen = e.wurzel() / "Ausgaben" / "BudgetPlanPruefen.csv";
    // The draft is saved just as the form delivers it. With no mark before and none now, even the
    // check list must not be created.
    e.ansicht->bearbeiten(*e.aufPlatte("f1"));
    PlanEntwurf ent = e.ansicht->formular()->entwurf();
    ASSERT_TRUE(e.ansicht->entwurfSichern(ent));
    EXPECT_FALSE(fs::exists(pruefen));
    // "Weiter" went on to the next item of the order.
    ASSERT_TRUE(e.ansicht->entwurf());
    // Saving moves on to the following item by itself, so the form read next already belongs to
    // "f2".
    EXPECT_EQ(e.ansicht->entwurf()->original->id, "f2");

    ent = e.ansicht->formular()->entwurf();
    ent.pruefen = true;
    ASSERT_TRUE(e.ansicht->entwurfSichern(ent));
    EXPECT_NE(testhilfe::dateiLesen(pruefen).find("Id"), std::string::npos);
    EXPECT_NE(testhilfe::dateiLesen(pruefen).find("f2"), std::string::npos);
    // The last item closes the form.
    EXPECT_FALSE(e.ansicht->entwurf());
}

// The phone's check list keeps its note column, its order and its line ends: a tick adds the
// one row at the end, an untick takes away that row only.
TEST(ManuellesBudget, PruefenAendertNurDieZeileDesPostens) {
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv", std::string(planKopf) + "a-1;Fixed;Miete;900.00;1;housing;2026-01-03;\r\n"
                                                              "b-2;Fixed;Telefon;40.00;1;utilities;2026-01-05;\r\n"
                                                              "c-3;Fixed;Strom;80.00;1;utilities;2026-01-07;\r\n");
    // Differs on purpose from what the program would write itself: line feeds only, a second
    // column, and an order other than the plan's.
    const std::string telefon = "Id;Notiz\nb-2;Telefon: Betrag pruefen\na-1;seit Mai\n";
    e.datei("Ausgaben/BudgetPlanPruefen.csv", telefon);
    e.starten();
    ASSERT_TRUE(e.geladen());
    const fs::path pruefen = e.wurzel() / "Ausgaben" / "BudgetPlanPruefen.csv";
    // Saving opens the next item, so each call picks its own item explicitly and changes nothing
    // but the check mark.
    auto haken = [&](const char* id, bool an) {
        e.ansicht->bearbeiten(*e.aufPlatte(id));
        PlanEntwurf ent = e.ansicht->formular()->entwurf();
        ent.pruefen = an;
        ASSERT_TRUE(e.ansicht->entwurfSichern(ent)) << id;
    };
    haken("c-3", true);
    // The new row gets an empty cell for the note column, so it has as many cells as the header,
    // and it ends in a line feed like the others. The comparison is byte for byte.
    EXPECT_EQ(testhilfe::dateiLesen(pruefen), telefon + "c-3;\n");
    haken("b-2", false);
    EXPECT_EQ(testhilfe::dateiLesen(pruefen), "Id;Notiz\na-1;seit Mai\nc-3;\n");
}

TEST(ManuellesBudget, UnschreibbarerPlanHaeltDasFormular) {
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv", std::string(planKopf) + "f1;Fixed;Miete;900.00;1;housing;2026-01-03;\r\n");
    e.starten();
    ASSERT_TRUE(e.geladen());
    e.ansicht->neuerEntwurf(false, "housing");
    PlanFormular* f = e.ansicht->formular();
    QTest::keyClicks(f->nameFeld(), "Garage");
    QTest::keyClicks(f->betragFeld(), "60");
    // This choice would also need an entry in the groups file. That file must still be missing
    // after the failure, so that no assignment is left behind for an item that was never saved.
    f->kategorie()->setCurrentIndex(f->kategorie()->findData("-var"));
    // The plan's folder turns into a file: no table can be written there.
    fs::remove_all(e.wurzel() / "Ausgaben");
    testhilfe::dateiSchreiben(e.wurzel() / "Ausgaben", "kein Ordner");
    planKlick(f->hauptKnopf());
    e.spaeter();
    // The form is fetched again because saving may have replaced it. What counts is that a form is
    // open and still holds the input.
    ASSERT_TRUE(e.ansicht->formular());
    EXPECT_EQ(e.ansicht->formular()->nameFeld()->text(), "Garage");
    EXPECT_EQ(e.ansicht->formular()->betragFeld()->text(), "60");
    EXPECT_FALSE(fs::exists(e.gruppenDatei()));
    ASSERT_TRUE(e.daten->fehler());
    EXPECT_NE(e.daten->fehler()->find("BudgetPlan.csv konnte nicht geschrieben werden"), std::string::npos);
}

// A column the program does not know ("Notiz") keeps its cells: through "Weiter" on an
// unchanged item, a changed amount and the automatic amount from the giro.
TEST(ManuellesBudget, UnbekannteSpalteUeberlebtJedesSchreiben) {
    Editor e;
    // "350" has no decimals although the program itself writes "90.00" further down. Rewriting a
    // row that did not change would show up in this cell.
    e.datei("Ausgaben/BudgetPlan.csv", "Id;Type;Name;Amount;Every;Category;Start;End;Notiz\r\n"
                                       "h1;Fixed;Hausgeld Lindenzeile;350;1;housing;2026-01-01;;WEG-Konto\r\n"
                                       "s1;Fixed;Strom EnBW;85.00;1;utilities;2026-01-05;;Abschlag lt. Vertrag 4711\r\n");
    // Ties "s1" to a word looked for in the giro bookings. "h1" has no such row and must not be
    // touched by the automatic amount.
    e.datei("Ausgaben/BudgetPlanGiro.csv", "Id;Stichwort\r\ns1;EnBW\r\n");
    e.starten();
    ASSERT_TRUE(e.geladen());
    const std::string vorher = testhilfe::dateiLesen(e.planDatei());

    e.ansicht->bearbeiten(*e.aufPlatte("h1"));
    ASSERT_TRUE(e.ansicht->entwurfSichern(e.ansicht->formular()->entwurf()));
    ASSERT_TRUE(e.ansicht->entwurf());
    EXPECT_EQ(e.ansicht->entwurf()->original->id, "s1");
    // Nothing was edited, so not even the spelling of the amount may change. The saving still
    // moved on to "s1".
    EXPECT_EQ(testhilfe::dateiLesen(e.planDatei()), vorher);

    PlanEntwurf ent = e.ansicht->formular()->entwurf();
    ent.betrag = "90";
    ASSERT_TRUE(e.ansicht->entwurfSichern(ent));
    EXPECT_NE(testhilfe::dateiLesen(e.planDatei()).find("s1;Fixed;Strom EnBW;90.00;1;utilities;2026-01-05;;Abschlag lt. Vertrag 4711\r\n"),
              std::string::npos)
        << testhilfe::dateiLesen(e.planDatei());

    bool fertig = false;
    // Connected before the accounts are set, so the signal cannot be missed.
    QObject::connect(e.ansicht.get(), &ManuellesBudgetAnsicht::giroFertig, [&] { fertig = true; });
    // The keyword stands in the counterparty, not in the description. Going from 90 to 92 is a
    // small step, so the amount is written without asking.
    e.konten->kontenSetzen({Konto::ausTabelle(
        "Konto_Bank_Giro_Anna.csv",
        CSV::lesen("Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\n"
                   "Giro Anna;01.12.2026;01.12.2026;Lastschrift;Abschlag;-92,00 €;EUR;EnBW Energie;R1\n"))});
    ASSERT_TRUE(testhilfe::warteBis([&] { return fertig; }));
    const std::string nachher = testhilfe::dateiLesen(e.planDatei());
    EXPECT_NE(nachher.find("s1;Fixed;Strom EnBW;92.00;1;utilities;2026-01-05;;Abschlag lt. Vertrag 4711\r\n"), std::string::npos)
        << nachher;
    EXPECT_NE(nachher.find("h1;Fixed;Hausgeld Lindenzeile;350;1;housing;2026-01-01;;WEG-Konto\r\n"), std::string::npos) << nachher;
}

// "Tiloma.json" cut off mid-sync and no "BudgetPlan.csv": the editor says so and writes
// nothing, so the phone's plan is not replaced by the one new item.
TEST(ManuellesBudget, UnlesbarerTelefonplanWirdGemeldetUndNichtUeberschrieben) {
    Editor e;
    const std::string ganz = R"({"budget": {"tx": []}, "budgetPlan": {
        "incomes": [{"id": "p1", "name": "Gehalt", "amount": 300000, "every": 1}], "items": []}})";
    // The cut lies inside the first income: the plan's key is already there, but the brackets are
    // never closed. The text is clearly a plan that cannot be read, not a folder without one.
    e.datei("Tiloma.json", ganz.substr(0, 70));
    e.starten();
    ASSERT_TRUE(e.geladen());
    auto* hinweis = e.ansicht->findChild<QLabel*>("telefonplanUnlesbar");
    ASSERT_TRUE(hinweis);
    EXPECT_TRUE(hinweis->isVisible());
    EXPECT_TRUE(hinweis->text().contains("Tiloma.json"));

    e.ansicht->neuerEntwurf(true, "-fix");
    PlanFormular* f = e.ansicht->formular();
    QTest::keyClicks(f->nameFeld(), "Nebenjob");
    QTest::keyClicks(f->betragFeld(), "200");
    testhilfe::testbild(e.ansicht.get(), "telefonplan-unlesbar");
    planKlick(f->hauptKnopf());
    e.spaeter();
    EXPECT_FALSE(fs::exists(e.planDatei()));
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_EQ(e.meldungen[0].text, "Der Plan der iPhone-App lässt sich nicht lesen.");
    // The refused save keeps the form and its input, so the same entry can be saved once the plan
    // is readable.
    ASSERT_TRUE(e.ansicht->formular());
    EXPECT_EQ(e.ansicht->formular()->nameFeld()->text(), "Nebenjob");

    // Whole again: the income goes in beside the phone's plan.
    e.datei("Tiloma.json", ganz);
    // Loads are counted from the start, so the next one is awaited relative to the current count.
    const int bisher = e.ladungen;
    e.ansicht->laden();
    ASSERT_TRUE(e.geladen(bisher + 1));
    EXPECT_FALSE(hinweis->isVisible());
    // The form opened before the reload is saved without typing again, so a load must neither
    // close nor empty it.
    planKlick(e.ansicht->formular()->hauptKnopf());
    e.spaeter();
    EXPECT_TRUE(e.aufPlatte("p1"));
    const auto alle = BudgetPlanDatei::eintraege(TilomaOrdner(e.wurzel()).tabelleLesen(BudgetPlanDatei::name));
    // The phone's income and the new one. Had the unreadable plan been taken for an empty one,
    // "p1" would be gone.
    ASSERT_EQ(alle.size(), 2u);
    EXPECT_EQ(alle[1].name, "Nebenjob");
}

// Rows without an id are known by their position: "Löschen", confirmed, removes that row.
TEST(ManuellesBudget, LoeschenEinerZeileOhneId) {
    Editor e;
    e.datei("Ausgaben/BudgetPlan.csv", std::string(planKopf) + "f1;Fixed;Miete;900.00;1;housing;;\r\n"
                                                              ";Fixed;Garage;60.00;1;housing;;\r\n"
                                                              ";Fixed;Stellplatz;40.00;1;housing;;\r\n");
    e.starten();
    ASSERT_TRUE(e.geladen());
    // The key holds the row's position counted from 0 over all rows, including those with an id:
    // "Garage" is the second row and therefore "mac-1".
    const QModelIndex knopf = e.ansicht->indexVon(PlanBaumModell::posten, "mac-1", PlanBaumModell::loeschenSpalte);
    ASSERT_TRUE(knopf.isValid());
    EXPECT_EQ(knopf.siblingAtColumn(0).data().toString(), "Garage");
    e.antwort = 0;
    // The row must be scrolled into view first, because the click goes to viewport coordinates.
    e.ansicht->baum()->scrollTo(knopf);
    QTest::mouseClick(e.ansicht->baum()->viewport(), Qt::LeftButton, {}, e.ansicht->baum()->visualRect(knopf).center());
    e.spaeter();
    ASSERT_EQ(e.meldungen.size(), 1u);
    EXPECT_EQ(testhilfe::dateiLesen(e.planDatei()), std::string(planKopf) + "f1;Fixed;Miete;900.00;1;housing;;\r\n"
                                                                           ";Fixed;Stellplatz;40.00;1;housing;;\r\n");
    // Positions close up after the deletion: "Stellplatz" moves from "mac-2" to "mac-1". A key
    // remembered from before would now mean another row.
    EXPECT_FALSE(e.ansicht->indexVon(PlanBaumModell::posten, "mac-2").isValid());
    EXPECT_EQ(e.ansicht->indexVon(PlanBaumModell::posten, "mac-1").data().toString(), "Stellplatz");
}

TEST(ManuellesBudget, SpaeteLadungBehaeltDenNeuenNamen) {
    // Shared between the test and the load's hook, which sleeps while the test goes on and so must
    // run on another thread. Both are declared before the editor, because the hook refers to them
    // and they have to outlive it.
    std::atomic<bool> halten{false};
    std::atomic<int> gelesen{0};
    Editor e;
    PlanGruppen g = PlanGruppen::standard();
    g.gruppen.push_back({"g-hobby", "Hobby", true});
    e.datei("Auswertungen/PlanGruppen.json", g.jsonDaten());
    e.starten([&] {
        // Counts before it waits, so the test can see that the load has reached the hook while it
        // is still held there.
        ++gelesen;
        while (halten) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(e.geladen());
    // A second load reads the old name and waits; the category gets its new name meanwhile.
    halten = true;
    const int vorher = gelesen;
    e.ansicht->laden();
    ASSERT_TRUE(testhilfe::warteBis([&] { return gelesen > vorher; }));
    e.ansicht->dialogSichern(true, *e.ansicht->gruppen().gruppeMitId("g-hobby"), "Sport");
    // Must come before the wait for the second load, which cannot finish while it is held.
    halten = false;
    ASSERT_TRUE(e.geladen(2));
    // The late load brings the old "Hobby" along. Both the editor and the file have to keep the
    // name given in the meantime.
    EXPECT_EQ(e.ansicht->gruppen().gruppeMitId("g-hobby")->name, "Sport");
    EXPECT_EQ(e.gruppenAufPlatte()->gruppeMitId("g-hobby")->name, "Sport");
}

TEST(ManuellesBudget, NamensdialogLegtKategorieAn) {
    Editor e;
    e.starten();
    ASSERT_TRUE(e.geladen());
    // Without an existing category the dialog creates one. The first argument makes it a fixed
    // category, which shows in variabel being false below.
    e.ansicht->namenDialog(false, std::nullopt);
    auto* d = e.ansicht->findChild<QInputDialog*>("planKategorieDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Neue Kategorie");
    d->setTextValue("  Garten  ");
    testhilfe::testbild(d, "name");
    d->accept();
    e.spaeter();
    const auto& liste = e.ansicht->gruppen().gruppen;
    ASSERT_FALSE(liste.empty());
    EXPECT_EQ(liste.back().name, "Garten");
    EXPECT_FALSE(liste.back().variabel);
    // The prefix marks ids of the household's own categories; the rest is generated and not
    // compared.
    EXPECT_EQ(liste.back().id.rfind("g-", 0), 0u);
    // The same name again in another case creates nothing.
    e.ansicht->dialogSichern(false, std::nullopt, "GARTEN");
    EXPECT_EQ(e.ansicht->gruppen().gruppen.size(), liste.size());
}

// --- the form -------------------------------------------------------------------------------------

namespace {

// Runs the form without an editor. gesichert stays empty until the form accepts its input, so an
// empty value after confirming means it was refused. The callback for cancelling does nothing.
struct Formular {
    QApplication& app = testhilfe::qtAnwendung();
    std::optional<PlanEntwurf> gesichert;
    std::unique_ptr<PlanFormular> f;

    explicit Formular(PlanEntwurf e, PlanGruppen g = PlanGruppen::standard(), bool weiter = false) {
        f = std::make_unique<PlanFormular>(std::move(e), g, weiter, [] {},
                                           [this](const PlanEntwurf& x) { gesichert = x; });
    }
    void tippen(const QString& name, const QString& betrag) {
        f->nameFeld()->setText(name);
        f->betragFeld()->setText(betrag);
        // Confirms directly instead of clicking the button, so the form need not be shown.
        f->bestaetigen();
    }
};

}  // namespace

TEST(PlanFormular, BetraegeUndMeldungen) {
    const struct {
        const char* betrag;
        std::int64_t cent;
    } gute[] = {{"12,50", 1250}, {"12.50", 1250}, {" 12,5 ", 1250}, {"12,50 €", 1250},
                {"1.234,56", 123456}, {"2.400", 240000}, {"0,005", 1}};
    for (const auto& gut : gute) {
        Formular t(PlanEntwurf::neu(false, "housing", planHeute()));
        t.tippen("Strom", gut.betrag);
        ASSERT_TRUE(t.gesichert) << gut.betrag;
        EXPECT_EQ(t.gesichert->zuEintrag(PlanGruppen::standard(), [] { return std::string("x"); }).eintrag.cent, gut.cent)
            << gut.betrag;
        EXPECT_FALSE(t.f->fehler());
    }
    struct Fall {
        const char *name, *betrag, *meldung;
    };
    // The message depends on the reason: 0,004 is above 0 but rounds to 0 cents and gets a text of
    // its own, while the blank name is refused despite a valid amount.
    for (const Fall fall : {Fall{"Strom", "abc", "Bitte einen Betrag über 0 eingeben."},
                            Fall{"Strom", "1,5e3", "Bitte einen Betrag über 0 eingeben."},
                            Fall{"Strom", "-12", "Bitte einen Betrag über 0 eingeben."},
                            Fall{"Strom", "0", "Bitte einen Betrag über 0 eingeben."},
                            // Rounds to 0 cents: the form stays open and says so.
                            Fall{"Strom", "0,004", "Auf Cent gerundet ist der Betrag 0. Bitte einen Betrag über 0 eingeben."},
                            Fall{"  ", "12 €", "Bitte einen Namen eingeben."}}) {
        Formular t(PlanEntwurf::neu(false, "housing", planHeute()));
        t.tippen(fall.name, fall.betrag);
        EXPECT_FALSE(t.gesichert) << fall.betrag;
        ASSERT_TRUE(t.f->fehler());
        EXPECT_EQ(*t.f->fehler(), QString(fall.meldung)) << fall.betrag;
    }
}

TEST(PlanFormular, WerteEinesPostens) {
    // Two values are unusual on purpose: a rhythm of 4 months, which the choices do not offer, and
    // a start without a day.
    PlanEintrag p = PlanEintrag::init("p", false, "Versicherung", 123456, 4, PlanKategorie::insurance, "2026-05", "");
    const PlanEntwurf e = PlanEntwurf::ausEintrag(p, PlanGruppen::standard(), true, planHeute());
    // Put into the field without a thousands point and without a currency sign.
    EXPECT_EQ(e.betrag, "1234,56");
    EXPECT_EQ(e.alle, 4);
    EXPECT_EQ(e.gruppe, "insurance");
    EXPECT_EQ(e.start, planHeute());  // only a year and a month: today
    EXPECT_FALSE(e.hatEnde);
    EXPECT_TRUE(e.pruefen);
    Formular t(e, PlanGruppen::standard(), true);
    EXPECT_EQ(t.f->hauptKnopf()->text(), "Weiter");
    t.f->bestaetigen();
    ASSERT_TRUE(t.gesichert);
    // A rhythm none of the choices names stays.
    EXPECT_EQ(t.gesichert->alle, 4);
    const PlanEintrag neu = t.gesichert->zuEintrag(PlanGruppen::standard(), [] { return std::string("x"); }).eintrag;
    EXPECT_EQ(neu.start, "2026-12-16");
    EXPECT_EQ(neu.alle, 4);
    testhilfe::testbild(t.f.get(), "posten-aendern");
}

TEST(PlanFormular, TelefonkategorieNachGewaehlterKategorie) {
    PlanGruppen g = PlanGruppen::standard();
    g.gruppen.push_back({"g-eigen", "Eigen", true});
    g.gruppen.push_back({"g-fest", "Fest", false});
    const PlanEintrag miete = PlanEintrag::init("m", false, "Miete", 100, 1, PlanKategorie::housing, "", "");
    struct Fall {
        std::optional<PlanEintrag> original;
        const char* gruppe;
        PlanKategorie erwartet;
    };
    // The file's category follows the chosen one: a standard category keeps its own, an own
    // category becomes household or utilities depending on whether it is variable. "-fix" gives a
    // new item utilities, but "Miete" already has a fixed category and keeps housing.
    for (const Fall& f : {Fall{std::nullopt, "-fix", PlanKategorie::utilities}, Fall{std::nullopt, "-var", PlanKategorie::household},
                          Fall{std::nullopt, "housing", PlanKategorie::housing}, Fall{std::nullopt, "household", PlanKategorie::household},
                          Fall{miete, "g-eigen", PlanKategorie::household}, Fall{miete, "g-fest", PlanKategorie::utilities},
                          Fall{miete, "-fix", PlanKategorie::housing}}) {
        PlanEntwurf e = f.original ? PlanEntwurf::ausEintrag(*f.original, g, false, planHeute()) : PlanEntwurf::neu(false, "", planHeute());
        e.name = "X";
        e.betrag = "1";
        e.gruppe = f.gruppe;
        const auto r = e.zuEintrag(g, [] { return std::string("neu"); });
        EXPECT_EQ(r.eintrag.kategorie, f.erwartet) << f.gruppe;
        ASSERT_TRUE(r.gruppen);
    }
}

TEST(ManuellesBudget, TabellenkalkulationsdateiUndKaputteGruppendatei) {
    Editor e;
    // Re-saved by a spreadsheet: no BOM, commas; one row no reader takes.
    e.datei("Ausgaben/BudgetPlan.csv", "Id,Type,Name,Amount,Every,Category,Start,End\n"
                                       "f1,Fixed,Miete,900.00,1,housing,2026-01-03,\n"
                                       "kaputt,Fixed,Ohne Betrag,,1,housing,,\n");
    e.datei("Auswertungen/PlanGruppen.json", "{kaputt");
    e.starten();
    ASSERT_TRUE(e.geladen());
    // The row without an amount is left out of the items, though it stays in the table as the end
    // of the test shows.
    ASSERT_EQ(e.ansicht->eintraege().size(), 1u);
    EXPECT_EQ(e.ansicht->eintraege()[0].name, "Miete");

    e.ansicht->dialogSichern(true, std::nullopt, "Urlaub");
    // The file that did not decode is kept before it is replaced.
    bool gesichert = false;
    // The copy's name is only searched for the original file name, since it may carry more than
    // that. The content must be exactly the broken text.
    for (const auto& d : fs::directory_iterator(e.tmp / "app" / "Sicherungen"))
        gesichert |= d.path().filename().string().find("PlanGruppen.json") != std::string::npos &&
                     testhilfe::dateiLesen(d.path()) == "{kaputt";
    EXPECT_TRUE(gesichert);
    // The replacement has to be readable again, otherwise the new category would be lost at the
    // next load.
    ASSERT_TRUE(e.gruppenAufPlatte());

    e.ansicht->bearbeiten(e.ansicht->eintraege()[0]);
    PlanEntwurf ent = e.ansicht->formular()->entwurf();
    ent.betrag = "950";
    ASSERT_TRUE(e.ansicht->entwurfSichern(ent));
    EXPECT_EQ(e.aufPlatte("f1")->cent, 95000);
    // Saving changes the edited row within the existing table. Writing out just the items that
    // were read would drop this one.
    EXPECT_NE(testhilfe::dateiLesen(e.planDatei()).find("Ohne Betrag"), std::string::npos);
}

// An automatic amount that would jump by more than half is not written by itself: the row
// offers it with the booking it follows, and one click takes it. A cash withdrawal at the same
// bank's ATM never sets it.
TEST(ManuellesBudget, SprungDesAutomatischenBetragsWartetAufDenKlick) {
    Editor e;
    const std::string plan = std::string(planKopf) + "d;Fixed;Darlehen (beide);100.00;1;loans;;\r\n";
    e.datei("Ausgaben/BudgetPlan.csv", plan);
    e.datei("Ausgaben/BudgetPlanGiro.csv", "Id;Stichwort\r\nd;Volksbank Kraichgau\r\n");
    // The two debits of 30.11. belong together: 810,69 plus 499,50 gives 1.310,19. The later
    // withdrawals match the keyword too, one in the counterparty and one in the description, and
    // are exactly the plan's 100,00. Taking the latest match would therefore hide the jump.
    e.datei("Konten/Konto_Commerzbank_Giro_Haushalt.csv",
            "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\r\n"
            "Giro;30.11.2026;;Lastschrift;Darlehen 4711 Rate;-810,69 €;EUR;Volksbank Kraichgau;\r\n"
            "Giro;30.11.2026;;Lastschrift;Darlehen 4712 Rate;-499,50 €;EUR;Volksbank Kraichgau;\r\n"
            "Giro;01.12.2026;;Bargeld;Volksbank Kraichgau ATM;-100,00 €;EUR;Volksbank Kraichgau ATM;\r\n"
            "Giro;02.12.2026;;Lastschrift;GA//Volksbank Kraichgau//Bargeldauszahlung;-100,00 €;EUR;;\r\n");
    e.starten();
    ASSERT_TRUE(e.geladen());
    // Set up before the folder is handed over, so the end of the giro comparison is recorded even
    // if it comes while the test still waits for the row.
    QSignalSpy fertig(e.ansicht.get(), &ManuellesBudgetAnsicht::giroFertig);
    e.konten->ordnerSetzen(e.wurzel());
    // The index is fetched anew in every round, because the tree may be rebuilt while waiting.
    ASSERT_TRUE(testhilfe::warteBis([&] {
        const QModelIndex i = e.ansicht->indexVon(PlanBaumModell::posten, "d", PlanBaumModell::infoSpalte);
        return i.isValid() && i.data().toString().startsWith("Übernehmen: 1.310,19");
    }));
    ASSERT_TRUE(testhilfe::warteBis([&] { return fertig.count() > 0; }));
    // Nothing written: the plan and the sums still say 100,00.
    EXPECT_EQ(testhilfe::dateiLesen(e.planDatei()), plan);
    // The offer is display only: the sum still counts 10000 cents until the click.
    EXPECT_EQ(e.ansicht->summen().fix, 10000);
    const QModelIndex info = e.ansicht->indexVon(PlanBaumModell::posten, "d", PlanBaumModell::infoSpalte);
    EXPECT_TRUE(info.data().toString().contains("Buchung vom 30.11.2026: Darlehen 4711 Rate + Darlehen 4712 Rate"))
        << info.data().toString().toStdString();
    e.ansicht->resize(1200, 760);
    testhilfe::testbild(e.ansicht.get(), "giro-sprung");

    // One click on the offer takes it.
    e.ansicht->baum()->scrollTo(info);
    QTest::mouseClick(e.ansicht->baum()->viewport(), Qt::LeftButton, {}, e.ansicht->baum()->visualRect(info).center());
    e.spaeter();
    ASSERT_TRUE(e.aufPlatte("d"));
    // 1.310,19 as cents. Plan file and sum must agree after the click, and the offer disappears
    // because plan and bookings no longer differ.
    EXPECT_EQ(e.aufPlatte("d")->cent, 131019);
    EXPECT_EQ(e.ansicht->summen().fix, 131019);
    EXPECT_FALSE(e.ansicht->entwurf().has_value()) << "the click takes the amount, it opens no form";
    EXPECT_FALSE(e.ansicht->indexVon(PlanBaumModell::posten, "d", PlanBaumModell::infoSpalte)
                     .data().toString().contains("Übernehmen"));
}
