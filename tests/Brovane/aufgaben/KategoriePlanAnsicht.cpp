/*
 * Checks the plan view, which shows open tasks grouped under category headings and also offers
 * them as editable text. In edit mode the text is changed with textSetzen() and compared with the
 * store by pruefen(), which reports that nothing changed or asks before it writes. The eight id
 * characters behind "^" tie a line to its task, so a changed title can be told from a deletion and
 * a new line. Refused or failed changes must leave both the typed text and the store as they were.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/aufgaben/KategoriePlanAnsicht.h"
#include "tests/Brovane/aufgaben/KalenderAufbau.h"

using namespace kalenderhilfe;

namespace {

// Covers the cases the plan has to tell apart: no category, one and two levels, dated and undated,
// done, and two equal titles with nearly equal ids.
std::vector<Aufgabe> plan() {
    Aufgabe steuer = aufgabe("1F0C9A42-0000-4000-8000-000000000001", "Steuer", Tag{2026, 3, 2});
    Aufgabe angebot = aufgabe("7D3E0B11-0000-4000-8000-000000000002", "Angebot", Tag{2026, 3, 1}, {"Arbeit"});
    Aufgabe kunde = aufgabe("2A2A2A2A-0000-4000-8000-000000000003", "Kunde anrufen", std::nullopt, {"Arbeit", "Kunden"});
    Aufgabe fertig = aufgabe("3B3B3B3B-0000-4000-8000-000000000004", "Erledigt", std::nullopt, {"Haus"});
    fertig.erledigt = true;
    // Two tasks whose ids share their first eight characters.
    Aufgabe zwilling1 = aufgabe("ABCDEF12-1111-4000-8000-000000000005", "Fenster", std::nullopt, {"Haus"});
    Aufgabe zwilling2 = aufgabe("ABCDEF12-2222-4000-8000-000000000006", "Fenster", std::nullopt, {"Haus"});
    return {steuer, angebot, kunde, fertig, zwilling1, zwilling2};
}

}  // namespace

TEST(KategoriePlanAnsicht, PlanZeilenUndBilder) {
    Aufbau s(plan());
    // The stored tree is empty, so every heading below comes from the tasks' own paths.
    s.tiloma->projekteSchreiben(Projektbaum{});
    KategoriePlanAnsicht v(*s.tiloma, s.umgebung().melder);
    const auto zs = v.planZeilen();
    std::vector<std::string> texte;
    // Puts each row into one string, a heading with its level and a task with a dash, so order and
    // nesting are compared in one go.
    for (const auto& z : zs) texte.push_back((z.kopf ? "#" + std::to_string(z.ebene) + " " : "- ") + utf8(z.text));
    // Tasks without a category come first, and a category's own tasks stand before its
    // subcategories. The done task is left out.
    EXPECT_EQ(texte, (std::vector<std::string>{"#1 Ohne Kategorie", "- Steuer", "#1 Arbeit", "- Angebot", "#2 Kunden",
                                               "- Kunde anrufen", "#1 Haus", "- Fenster", "- Fenster"}));
    EXPECT_EQ(zs[1].datum, "2. März");
    // A task row carries the level of its heading: row 5 stands under "Kunden", which is level 2.
    EXPECT_EQ(zs[5].ebene, 2);
    bild(v, "kategorieplan-ansicht.png", {700, 520});

    // Ticking a row's box marks the task done, and it leaves the plan.
    const QRect r = v.plan()->visualRect(v.planModell()->index(1));
    v.erledigen(zs[1].id);
    EXPECT_TRUE(s.finden(zs[1].id)->erledigt);
    // Two rows go, not one: "Steuer" was the only task without a category, so its heading
    // disappears with it and nine rows become seven.
    EXPECT_EQ(v.planZeilen().size(), zs.size() - 2);
    (void)r;

    v.bearbeitenSetzen(true);
    EXPECT_EQ(v.modus()->gewaehlt(), 1);
    // "Steuer" is done by now, so the text starts with "Arbeit". The id is cut to eight characters
    // and written in lower case.
    EXPECT_TRUE(v.text().startsWith("# Arbeit\n- [ ] Angebot ^7d3e0b11"));
    bild(v, "kategorieplan-bearbeiten.png", {700, 520});
}

TEST(KategoriePlanAnsicht, PruefenZusammenfassungUndUebernehmen) {
    Aufbau s(plan());
    s.tiloma->projekteSchreiben(Projektbaum{});
    KategoriePlanAnsicht v(*s.tiloma, s.umgebung().melder);
    v.bearbeitenSetzen(true);
    const QString original = v.text();

    // Unchanged: nothing to do, also for the two tasks sharing eight id characters.
    v.pruefen();
    s.tiloma->aufgabenAbwarten();
    EXPECT_EQ(v.hinweis(), "Keine Änderungen.");
    EXPECT_TRUE(s.meldungen.empty());

    // Removing a line: the warning first, the deleted task named.
    QString ohne = original;
    ohne.replace("- [ ] Kunde anrufen ^2a2a2a2a\n", "");
    v.textSetzen(ohne);
    s.antwort = 1;  // "Nicht umsetzen"
    v.pruefen();
    s.tiloma->aufgabenAbwarten();
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.meldungen[0].text, "Änderungen am Plan übernehmen?");
    EXPECT_TRUE(s.meldungen[0].informativ.startsWith("ACHTUNG: Es werden Dinge gelöscht.\nGelöschte Aufgaben (1): Kunde anrufen"))
        << s.meldungen[0].informativ.toStdString();
    EXPECT_EQ(s.meldungen[0].knoepfe, (QStringList{"Änderungen übernehmen", "Nicht umsetzen"}));
    EXPECT_FALSE(v.ergebnis());
    // A refusal keeps the edited text, so the work can go on from there, and all six tasks stay in
    // the store.
    EXPECT_EQ(v.text(), ohne);
    EXPECT_EQ(s.tiloma->aufgaben().size(), 6u);

    // Confirmed: a new task under Arbeit, the deleted one gone, the text rebuilt.
    v.textSetzen(ohne + "\n- [ ] Neu geplant");
    s.antwort = 0;
    v.pruefen();
    s.tiloma->aufgabenAbwarten();
    EXPECT_EQ(v.hinweis(), "Übernommen.");
    EXPECT_FALSE(s.finden("2A2A2A2A-0000-4000-8000-000000000003"));
    // Six tasks less the deleted one plus the new one make six again, so the count alone proves
    // little; the lookup above and the last task below settle it.
    ASSERT_EQ(s.tiloma->aufgaben().size(), 6u);
    EXPECT_EQ(s.tiloma->aufgaben().back().titel, "Neu geplant");
    EXPECT_EQ(s.tiloma->aufgaben().back().kategorien, (std::vector<std::string>{"Haus"}));
    // The new line was typed without an id. The mark behind it shows that the text was rebuilt
    // from the store.
    EXPECT_TRUE(v.text().contains("- [ ] Neu geplant ^"));

    // "Zurücksetzen" brings the store's text back and clears the note.
    v.textSetzen("kaputt");
    v.zuruecksetzen();
    EXPECT_FALSE(v.hinweis());
    EXPECT_TRUE(v.text().contains("Neu geplant"));
}

TEST(KategoriePlanAnsicht, FehlgeschlagenesSchreibenBehaeltTextUndBaum) {
    Aufbau s(plan());
    s.tiloma->projekteSchreiben(Projektbaum{});
    KategoriePlanAnsicht v(*s.tiloma, s.umgebung().melder);
    v.bearbeitenSetzen(true);
    const std::filesystem::path projekte = s.ort("Projekte.json");
    // The tree file may or may not exist at this point, so both its presence and its content are
    // compared afterwards.
    const bool gabProjekte = std::filesystem::exists(projekte);
    const std::string projekteVorher = gabProjekte ? testhilfe::dateiLesen(projekte) : "";
    // The task file becomes a folder: every write of it fails.
    const std::filesystem::path datei = s.ort("Aufgaben.csv");
    std::filesystem::remove(datei);
    // The subfolder keeps the folder from being empty, so it cannot simply be replaced by a file.
    std::filesystem::create_directories(datei / "gesperrt");
    const QString text = v.text() + "\n# Garten\n- [ ] Hecke schneiden";
    v.textSetzen(text);
    s.antwort = 0;
    v.pruefen();
    s.tiloma->aufgabenAbwarten();
    ASSERT_TRUE(v.hinweis());
    EXPECT_NE(*v.hinweis(), "Übernommen.");
    EXPECT_TRUE(v.hinweis()->contains("Aufgaben.csv")) << v.hinweis()->toStdString();
    EXPECT_EQ(v.text(), text);
    // "Garten" would be a new category, but the tree must not get it when the tasks could not be
    // written.
    EXPECT_EQ(std::filesystem::exists(projekte), gabProjekte);
    if (gabProjekte) {
        EXPECT_EQ(testhilfe::dateiLesen(projekte), projekteVorher);
    }
}

TEST(KategoriePlanAnsicht, BestaetigungAlsFensterBild) {
    Aufbau s(plan());
    s.tiloma->projekteSchreiben(Projektbaum{});
    QWidget fenster;
    // No presenter is passed, so a real message box appears. The window is the parent and deletes
    // the view.
    auto* v = new KategoriePlanAnsicht(*s.tiloma, {}, &fenster);
    fenster.resize(700, 520);
    v->resize(700, 520);
    fenster.show();
    v->bearbeitenSetzen(true);
    // The "Angebot" line is removed while "Steuer" only changes its title and keeps its id, so it
    // must be reported as renamed and not as deleted and new.
    v->textSetzen(v->text().replace("- [ ] Angebot ^7d3e0b11\n", "").replace("Steuer", "Steuererklärung"));
    v->pruefen();
    QMessageBox* box = nullptr;
    // The box may appear only after some events have run, so the test waits up to 3000 ms; the
    // lambda also stores the pointer used below.
    ASSERT_TRUE(testhilfe::warteBis([&] { return (box = fenster.findChild<QMessageBox*>()) && box->isVisible(); }, 3000));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(box->informativeText().contains("Umbenannt (1): Steuer → Steuererklärung"));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    std::cout << "Bild: " << testhilfe::testbild(box, QStringLiteral("kategorieplan-dialog")).toStdString() << "\n";
    // Closing the box this way counts as a refusal, so no result note appears.
    box->reject();
    QApplication::processEvents();
    EXPECT_FALSE(v->ergebnis());
}
