/*
 * Checks the task list with its selection, search, sorting, bulk actions and detail pane, and also
 * the surrounding pages and the main window. Each test writes its tasks into a store, builds a
 * view for a certain section of them, mostly from the same seven tasks around a fixed day, and
 * compares the rows as plain texts. Changes go through the store, whose signals lead the view to
 * rebuild its rows, so the tests look up rows by id or title instead of keeping row numbers across
 * a change. Store, settings and undo stack belong to the Aufbau and must outlive the views built
 * on it.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTableView>
#include <QUndoStack>
#include <algorithm>
#include <iostream>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/AllesAnsicht.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/aufgaben/AufgabenRouten.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/programm/Eintrag.h"
#include "tests/Brovane/aufgaben/AufgabenLager.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;

namespace {

// A Saturday, so the current week has just one more day. The expectations for the week and for the
// next 30 days depend on this.
const Tag heute{2025, 12, 20};

Aufgabe aufgabe(std::string id, std::string titel, std::optional<Tag> datum, std::vector<std::string> kategorien = {}) {
    return Aufgabe::init(Aufgabe{.id = std::move(id), .titel = std::move(titel), .datum = datum,
                                 .kategorien = std::move(kategorien)},
                         std::nullopt);
}

// A store on a copy of the task fixture, with the tasks of the test written into it.
struct Aufbau : aufgabenhilfe::Lager {
    explicit Aufbau(const std::vector<Aufgabe>& aufgaben) : Lager(&aufgaben) {}

    // The result points into this object, so views made from it must be gone before the Aufbau is.
    AufgabenAnsicht::Umgebung umgebung() {
        AufgabenAnsicht::Umgebung u;
        u.undo = &undo;
        u.einstellungen = &einstellungen;
        u.heute = [] { return heute; };
        u.melder = melder();
        return u;
    }
};

// Fills in the section only. The search text and the other inputs keep their defaults.
AufgabenAnsicht::Eingaben eingaben(const AufgabenSicht& sicht) {
    AufgabenAnsicht::Eingaben e;
    e.sicht = sicht;
    return e;
}

// Writes headings in square brackets, so one comparison covers the order of rows and the place of
// each heading. aufgabe() is asked only for rows without a heading.
std::vector<std::string> texte(const AufgabenAnsicht& l) {
    std::vector<std::string> r;
    for (const AufgabeZeile& z : l.zeilen()) r.push_back(z.kopf ? "[" + *z.kopf + "]" : z.aufgabe().titel);
    return r;
}

void bild(QWidget& w, const QString& name) {
    w.resize(1100, 620);
    w.show();
    // Several rounds, because handling one event can post further ones, such as a layout followed
    // by a repaint.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QString stamm = name;
    // testbild is given the bare name, so the ending is cut off first.
    if (stamm.endsWith(QStringLiteral(".png"))) stamm.chop(4);
    const QString pfad = testhilfe::testbild(&w, stamm);
    std::cout << "Bild: " << pfad.toStdString() << "\n";
}

// The dates surround the fixed day: "e" is overdue, "s" falls on the last day of the current week,
// "a" on the Monday after, "w", "b" and "c" follow within 30 days, and "d" has no date. Only "w"
// and "b" have categories.
std::vector<Aufgabe> monat() {
    Aufgabe wichtig = aufgabe("w", "Steuer abgeben", Tag{2025, 12, 23}, {"Büro"});
    wichtig.wichtigkeit = 3;
    wichtig.dringlichkeit = 3;
    wichtig.details = "Belege sammeln\n- [x] Quittungen\n- [ ] Kontoauszüge";
    wichtig.farbe = 2;
    return {aufgabe("a", "Geschenke kaufen", Tag{2025, 12, 22}), wichtig,
            aufgabe("b", "Silvester planen", Tag{2025, 12, 30}, {"Haus", "Feier"}),
            aufgabe("c", "Zahnarzt", Tag{2026, 1, 8}), aufgabe("d", "Ohne Datum", std::nullopt),
            aufgabe("e", "Alt", Tag{2025, 12, 1}), aufgabe("s", "Sonntag", Tag{2025, 12, 21})};
}

}  // namespace

TEST(AufgabenAnsicht, NaechsteDreissigTageMitAbschnittenAuswahlUndBild) {
    Aufbau s(monat());
    AufgabenReiter reiter(*s.tiloma, {}, AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::tage30, {}}, s.umgebung());
    AufgabenAnsicht& l = *reiter.liste();
    // The band begins with the Monday after the current week, so "Sonntag" on the 21st is missing,
    // as are the overdue and the undated task. A week heading comes before its first day heading;
    // the week from 29 December is already week 1 of the new year.
    EXPECT_EQ(texte(l), (std::vector<std::string>{
                            "[KW 52 · 22. Dez. – 28. Dez.]", "[Montag, 22. Dezember]", "Geschenke kaufen",
                            "[Dienstag, 23. Dezember]", "Steuer abgeben", "[KW 1 · 29. Dez. – 4. Jan.]",
                            "[Dienstag, 30. Dezember]", "Silvester planen", "[KW 2 · 5. Jan. – 11. Jan.]",
                            "[Donnerstag, 8. Januar]", "Zahnarzt"}));
    EXPECT_EQ(l.titel(), "Nächste 30 Tage");
    EXPECT_EQ(l.untertitel(), "4 offen");
    EXPECT_EQ(reiter.status()->segmente(), (QStringList{"Offen", "Archiv"}));
    EXPECT_EQ(reiter.teilAuswahl()->segmente(), (QStringList{"Alle", "Kategorien", "Ohne Kategorie"}));

    // Clicking a column changes nothing in a sectioned band.
    l.tabelle()->horizontalHeader()->setSortIndicator(AufgabenModell::titel, Qt::DescendingOrder);
    // Headings count as rows: two weeks, three days and two tasks come before index 7. Sorting by
    // title would have moved this row.
    EXPECT_EQ(texte(l)[7], "Silvester planen");

    // A header in the selection never stays.
    l.auswahlSetzen({"b", "c", "kopf:ohne"});
    EXPECT_EQ(l.auswahl(), (IdMenge{"b", "c"}));
    // The window isn't shown yet, so the test asks whether the bar would be visible once its
    // parent is.
    EXPECT_TRUE(l.auswahlLeiste()->isVisibleTo(&reiter));
    EXPECT_EQ(l.auswahlText()->text(), "2 ausgewählt");
    EXPECT_EQ(l.seite()->anzeige(), "2 Aufgaben gewählt");
    bild(reiter, "aufgaben_naechste30.png");

    // The part picker builds a new list, kept in the settings.
    reiter.teilAuswahl()->waehlen(1);
    // The signal is emitted by hand, and the page then replaces its list. The reference l must not
    // be used from here on; the new list is fetched through reiter.
    emit reiter.teilAuswahl()->gewaehltGeaendert(1);
    EXPECT_EQ(s.einstellungen.value("aufgabenAllesReiter").toString(), "Kategorien");
    EXPECT_EQ(reiter.kennung(), "false|Kategorien");
    EXPECT_TRUE(reiter.liste()->auswahl().empty());
    // Only "w" and "b" have a category, which leaves two of the four open tasks.
    EXPECT_EQ(reiter.liste()->untertitel(), "2 offen");
}

TEST(AufgabenAnsicht, ErledigtHakenDurchDasModell) {
    // The box's tick reaches the model from the view; the store's change then rebuilds the rows.
    Aufbau s(monat());
    AufgabenAnsicht l(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::tage30, {}}), s.umgebung());
    l.resize(1100, 620);
    l.show();
    QApplication::processEvents();
    // Two passes, because the first one rebuilds the rows. The second shows that ticking still
    // works on the rebuilt model.
    for (const std::string titel : {"Silvester planen", "Geschenke kaufen"}) {
        SCOPED_TRACE(titel);
        QAbstractItemModel* m = l.tabelle()->model();
        // The row is searched by title, since headings take up rows too and the first tick shifts
        // those below.
        int r = 0;
        while (r < m->rowCount() && utf8(m->index(r, AufgabenModell::titel).data().toString()) != titel) ++r;
        ASSERT_LT(r, m->rowCount());
        l.tabelle()->selectRow(r);
        ASSERT_TRUE(m->setData(m->index(r, AufgabenModell::erledigt), Qt::Checked, Qt::CheckStateRole));
        // Waits for the store rather than the view, as the tick may arrive there later than
        // setData returns. Only after that are the remaining events handled and the rows read.
        ASSERT_TRUE(testhilfe::warteBis([&] {
            for (const Aufgabe& a : s.tiloma->aufgaben())
                if (a.titel == titel) return a.erledigt;
            return false;
        }));
        QApplication::processEvents();
        const auto t = texte(l);
        // The band lists open tasks, so a finished one has to disappear from it.
        EXPECT_EQ(std::find(t.begin(), t.end(), titel), t.end());
    }
}

TEST(AufgabenAnsicht, WocheUndUeberfaellig) {
    Aufbau s(monat());
    AufgabenAnsicht heuteListe(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::heute, {}}),
                               s.umgebung());
    // Nothing is due on the 20th itself. The overdue task is listed under today instead, and
    // without a heading.
    EXPECT_EQ(texte(heuteListe), (std::vector<std::string>{"Alt"}));
    AufgabenAnsicht woche(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::woche, {}}),
                          s.umgebung());
    // From Saturday on only Sunday is left of the week. The overdue task doesn't appear here, and
    // Monday the 22nd belongs to the next band.
    EXPECT_EQ(texte(woche), (std::vector<std::string>{"[Sonntag, 21. Dezember]", "Sonntag"}));
    EXPECT_EQ(woche.untertitel(), "1 offen");
    // Row look: overdue red, marks, check list, colour dot.
    AufgabenAnsicht alle(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}), s.umgebung());
    const AufgabenModell& m = *alle.modell();
    const int alt = m.zeileVon("e");
    const int steuer = m.zeileVon("w");
    EXPECT_EQ(m.index(alt, AufgabenModell::titel).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(m.index(alt, AufgabenModell::titel).data(AufgabenModell::ueberfaelligRolle).toBool());
    EXPECT_FALSE(m.index(steuer, AufgabenModell::titel).data(AufgabenModell::ueberfaelligRolle).toBool());
    // One of two check lines is ticked. The details role beside it gives only the first line of
    // the text, not the check list.
    EXPECT_EQ(m.index(steuer, AufgabenModell::titel).data(AufgabenModell::checklisteRolle).toString(), "1/2");
    EXPECT_EQ(m.index(steuer, AufgabenModell::titel).data(AufgabenModell::detailsRolle).toString(), "Belege sammeln");
    EXPECT_TRUE(m.index(steuer, AufgabenModell::titel).data(AufgabenModell::farbeRolle).value<QColor>().isValid());
    EXPECT_EQ(m.index(steuer, AufgabenModell::prioritaet).data(Qt::ToolTipRole).toString(), "Wichtig, Dringlich");
    // Without a level of 3 there is no tool tip at all, which is an invalid value and not an empty
    // text.
    EXPECT_FALSE(m.index(alt, AufgabenModell::prioritaet).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(alle.untertitel(), "7 von 7");
}

TEST(AufgabenAnsicht, SortierungUndSuche) {
    Aufbau s(monat());
    AufgabenAnsicht l(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}), s.umgebung());
    // Without a chosen column the rows are ordered by date, and the task without a date comes
    // last.
    EXPECT_EQ(texte(l), (std::vector<std::string>{"Alt", "Sonntag", "Geschenke kaufen", "Steuer abgeben",
                                                  "Silvester planen", "Zahnarzt", "Ohne Datum"}));
    l.tabelle()->horizontalHeader()->setSortIndicator(AufgabenModell::datum, Qt::DescendingOrder);
    // Descending order turns the whole list round, so the undated task moves from the end to the
    // front.
    EXPECT_EQ(texte(l).front(), "Ohne Datum");
    l.tabelle()->horizontalHeader()->setSortIndicator(AufgabenModell::titel, Qt::AscendingOrder);
    EXPECT_EQ(texte(l), (std::vector<std::string>{"Alt", "Geschenke kaufen", "Ohne Datum", "Silvester planen",
                                                  "Sonntag", "Steuer abgeben", "Zahnarzt"}));

    // Selected tasks the search hides leave the selection.
    l.auswahlSetzen({"a", "b"});
    // Blanks around the search text and its case don't matter. The match comes from the category
    // "Feier", as the title "Silvester planen" doesn't contain the word.
    l.sucheSetzen("  FEIER ");
    EXPECT_EQ(texte(l), (std::vector<std::string>{"Silvester planen"}));
    EXPECT_EQ(l.auswahl(), (IdMenge{"b"}));
    EXPECT_EQ(l.untertitel(), "1 von 7");
}

TEST(AufgabenAnsicht, SucheSchrittweiseUndAenderungWaehrendDerSuche) {
    Aufbau s(monat());
    const AufgabenSicht alleSicht{AufgabenSicht::Art::alle, std::nullopt, {}};
    const AufgabenSicht band{AufgabenSicht::Art::band, AufgabenBand::tage30, {}};
    AufgabenAnsicht l(*s.tiloma, eingaben(alleSicht), s.umgebung());
    AufgabenAnsicht b(*s.tiloma, eingaben(band), s.umgebung());
    l.tabelle()->horizontalHeader()->setSortIndicator(AufgabenModell::titel, Qt::AscendingOrder);
    // Typed, deleted and replaced: each step shows what a new list with that search shows.
    for (const char* suche : {"s", "st", "ste", "st", "", "E", "er", "a", "zahnarzt", "x", ""}) {
        l.sucheSetzen(suche);
        b.sucheSetzen(suche);
        // A list built afresh with the same search serves as the yardstick. The steps also shorten
        // the text, where a list that only filtered its previous result further would lack rows.
        AufgabenAnsicht::Eingaben e = eingaben(alleSicht);
        e.suche = suche;
        AufgabenAnsicht neu(*s.tiloma, e, s.umgebung());
        // The new list starts with the default order, so it needs the same sorting before the rows
        // can be compared.
        neu.tabelle()->horizontalHeader()->setSortIndicator(AufgabenModell::titel, Qt::AscendingOrder);
        EXPECT_EQ(texte(l), texte(neu)) << suche;
        EXPECT_EQ(l.untertitel(), neu.untertitel()) << suche;
        e = eingaben(band);
        e.suche = suche;
        AufgabenAnsicht neuBand(*s.tiloma, e, s.umgebung());
        EXPECT_EQ(texte(b), texte(neuBand)) << suche;
    }

    // A change of the tasks while a search is shown: the new title is searched and sorted.
    l.sucheSetzen("zahn");
    EXPECT_EQ(texte(l), (std::vector<std::string>{"Zahnarzt"}));
    // Works on a copy of all tasks and writes it back as a whole, with only the title of "e"
    // changed.
    std::vector<Aufgabe> neu = s.tiloma->aufgaben();
    for (Aufgabe& a : neu)
        if (a.id == "e") a.titel = "Zahnbürste kaufen";
    s.tiloma->aufgabenSchreiben(neu);
    EXPECT_EQ(texte(l), (std::vector<std::string>{"Zahnarzt", "Zahnbürste kaufen"}));
    l.sucheSetzen("zahnb");
    EXPECT_EQ(texte(l), (std::vector<std::string>{"Zahnbürste kaufen"}));
    l.sucheSetzen("");
    // Emptying the search brings back all seven rows, still sorted by title and with the renamed
    // task in its new place.
    EXPECT_EQ(texte(l), (std::vector<std::string>{"Geschenke kaufen", "Ohne Datum", "Silvester planen", "Sonntag",
                                                  "Steuer abgeben", "Zahnarzt", "Zahnbürste kaufen"}));
    // Its row texts follow too.
    EXPECT_EQ(l.modell()->index(l.modell()->zeileVon("e"), AufgabenModell::titel).data().toString(),
              "Zahnbürste kaufen");
}

TEST(AufgabenAnsicht, LoeschenMitRueckfrageUndUndo) {
    Aufbau s(monat());
    AufgabenAnsicht l(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}), s.umgebung());
    l.auswahlSetzen({"a", "b", "c"});
    s.antwort = 1;  // cancelled
    // Deleting asks first. With the answer 1 the question is recorded, but the tasks stay.
    l.sammelAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen));
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.meldungen[0].text, "3 Aufgaben löschen?");
    EXPECT_NE(s.finden("a"), nullptr);

    // Makes sure that the title is in the file at this point. Otherwise its absence after the
    // deletion would prove nothing.
    ASSERT_NE(s.datei().find("Geschenke kaufen"), std::string::npos);
    s.antwort = 0;
    l.loeschenFragen();
    EXPECT_EQ(s.finden("a"), nullptr);
    EXPECT_EQ(s.datei().find("Geschenke kaufen"), std::string::npos);
    EXPECT_TRUE(l.auswahl().empty());
    EXPECT_FALSE(l.auswahlLeiste()->isVisibleTo(&l));
    // Three deleted tasks make one undo step, and the cancelled attempt before left none.
    ASSERT_EQ(s.undo.count(), 1);
    EXPECT_EQ(s.undo.undoText(), "3 Aufgaben gelöscht");

    // A later edit of a fourth task survives the undo.
    Aufgabe vierte = *s.finden("e");
    vierte.titel = "Neuer Titel";
    s.tiloma->aufgabeSpeichern(vierte);
    // Undo puts the three tasks back and leaves the rest alone. Restoring the full list from
    // before the deletion would bring back the old title of "e".
    s.undo.undo();
    EXPECT_NE(s.finden("a"), nullptr);
    EXPECT_NE(s.finden("b"), nullptr);
    EXPECT_NE(s.finden("c"), nullptr);
    EXPECT_EQ(s.finden("e")->titel, "Neuer Titel");
    EXPECT_NE(s.datei().find("Geschenke kaufen"), std::string::npos);
}

TEST(AufgabenAnsicht, ZiehdatenKontextmenueUndNeueAufgabe) {
    Aufbau s(monat());
    AufgabenAnsicht l(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}), s.umgebung());
    l.auswahlSetzen({"a", "b", "c"});
    const AufgabenModell& m = *l.modell();
    // Dragging a selected row takes the whole selection along, here "a,b,c" although the drag
    // starts at "b". The row "e" below isn't selected and carries only itself. The caller owns the
    // returned data.
    std::unique_ptr<QMimeData> gewaehlt(m.mimeData({m.index(m.zeileVon("b"), 1)}));
    EXPECT_EQ(gewaehlt->text(), "mervask-aufgaben:a,b,c");
    std::unique_ptr<QMimeData> einzeln(m.mimeData({m.index(m.zeileVon("e"), 1)}));
    EXPECT_EQ(einzeln->text(), "mervask-aufgaben:e");

    // A header id gets no "Details zeigen", and its entries change no task.
    std::unique_ptr<QMenu> kopf(l.kontextMenue({"kopf:ohne"}, nullptr));
    EXPECT_NE(kopf->actions().front()->text(), "Details zeigen");
    // Kept for comparison, because an entry triggered for a heading must leave every task as it
    // was.
    const auto vorher = s.tiloma->aufgaben();
    for (QAction* a : kopf->actions())
        if (a->text() == "Wichtig") a->trigger();
    EXPECT_EQ(s.tiloma->aufgaben(), vorher);

    // The menu of a selected row acts on the whole selection.
    std::unique_ptr<QMenu> menue(l.kontextMenue(l.gereichteIds("a"), nullptr));
    for (QAction* a : menue->actions())
        if (a->text() == "Wichtig") a->trigger();
    for (const char* id : {"a", "b", "c"}) EXPECT_EQ(s.finden(id)->wichtigkeit, 3) << id;
    // The three changes share one undo step, named after their number and the action.
    EXPECT_EQ(s.undo.undoText(), "3 Aufgaben: Wichtig");

    // A new task in the band "Heute" has no date: not in the rows, yet selected.
    AufgabenAnsicht band(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::heute, {}}),
                         s.umgebung());
    // Switched off first, so that the check further down shows that creating a task opens the
    // pane.
    band.zeigeDetailsSetzen(false);
    band.neueAufgabe();
    // Guards the access to the first id in the next line.
    ASSERT_EQ(band.auswahl().size(), 1u);
    const std::string neu = *band.auswahl().begin();
    EXPECT_EQ(s.finden(neu)->titel, "Neue Aufgabe");
    // The row number is -1 when the task isn't among the rows. The selection keeps it all the
    // same, so the pane can show it.
    EXPECT_EQ(band.modell()->zeileVon(neu), -1);
    EXPECT_TRUE(band.zeigeDetails());
    EXPECT_EQ(band.seite()->anzeige(), "Neue Aufgabe");

    // "Heute" picks the first row on or after today.
    l.zuHeute();
    // No task is dated the 20th, so the one on the 21st is chosen. The step to the next row then
    // leads to "a" on the 22nd.
    EXPECT_EQ(l.auswahl(), (IdMenge{"s"}));
    l.naechsteWaehlen();
    EXPECT_EQ(l.auswahl(), (IdMenge{"a"}));
}

TEST(AufgabenAnsicht, LeererSpeicherZeigtHinweis) {
    Aufbau s({});
    AufgabenAnsicht l(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}), s.umgebung());
    l.show();
    // isVisible() is meaningful here because the view has been shown just before.
    EXPECT_TRUE(l.leerHinweis()->isVisible());
    EXPECT_EQ(l.leerHinweis()->titel(), "Keine Aufgaben");
    // A change that waits for a task file another program is still writing is marked unsaved.
    EXPECT_FALSE(l.wartenHinweis()->isVisible());
    s.tiloma->aufgabenWartenSetzen(true);
    EXPECT_TRUE(l.wartenHinweis()->isVisible());
    s.tiloma->aufgabenWartenSetzen(false);
    EXPECT_FALSE(l.wartenHinweis()->isVisible());
}

TEST(AufgabenAnsicht, BereichAufgabenZeigtAlleAufgaben) {
    Aufbau s(monat());
    Hauptfenster::Umgebung f;
    f.einstellungen = &s.einstellungen;
    // Answers each message at once with 0, so no dialog can hold up the test.
    f.melder = [](const Meldung&, std::function<void(int)> zu) { zu(0); };
    f.heute = [] { return heute; };
    Hauptfenster fenster(*s.tiloma, f);
    // The routes have to be known before an entry is chosen, since the entry decides which page
    // the window builds.
    AufgabenRouten::registrieren(fenster, *s.tiloma, s.umgebung());
    fenster.eintragRohSetzen("b:aufgaben");
    fenster.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The page is created by the route, so the test has to look for it among the children of the
    // detail column.
    auto* alles = fenster.detailSpalte()->findChild<AllesAnsicht*>();
    ASSERT_NE(alles, nullptr);
    EXPECT_EQ(alles->liste()->untertitel(), "7 von 7");
    EXPECT_EQ(fenster.ansichtLeiste()->titel(), "Aufgaben");
    // The search is set on the window and must reach the list inside the page, where only
    // "Zahnarzt" remains.
    fenster.sucheSetzen("zahn");
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(alles->liste()->untertitel(), "1 von 7");
    bild(fenster, "aufgaben_bereich.png");

    fenster.eintragRohSetzen("a:woche");
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_NE(fenster.detailSpalte()->findChild<AufgabenReiter*>(), nullptr);
}

TEST(AufgabenAnsicht, SammelPflegeDatumUndKategorie) {
    std::vector<Aufgabe> liste = monat();
    Aufgabe mai = aufgabe("m", "Urlaub", Tag{2026, 5, 10});
    // The span runs from 10 to 12 May, so the end lies two days after the start. The date change
    // below relies on this distance.
    mai.bis = Tag{2026, 5, 12};
    liste.push_back(mai);
    liste[0].kategorien = {"Haus", "Keller"};
    Aufbau s(liste);
    AufgabenAnsicht l(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}), s.umgebung());
    l.zeigeDetailsSetzen(true);
    l.auswahlSetzen({"m", "d"});
    SammelPflege* p = l.seite()->pflege();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kopf()->text(), "2 Aufgaben gewählt");

    p->datum()->setDate(QDate(2026, 6, 1));
    p->datumSetzen();
    EXPECT_EQ(s.finden("m")->datum, (Tag{2026, 6, 1}));
    // The end moves along with the start and the span keeps its length: 1 June plus two days is 3
    // June.
    EXPECT_EQ(s.finden("m")->bis, (Tag{2026, 6, 3}));
    EXPECT_EQ(s.undo.undoText(), "2 Aufgaben: Datum");
    // The panel stays and keeps the picked day.
    EXPECT_EQ(l.seite()->pflege(), p);
    EXPECT_EQ(p->datum()->date(), QDate(2026, 6, 1));

    // A known category in other case takes the stored spelling; nothing new is written.
    const fs::path projekte = s.ort("Projekte.json");
    s.tiloma->projekteSchreiben(Projektbaum{{{"Haus"}, {"Haus", "Keller"}}});
    // Read after the tree has been written, so that the comparison below finds any further write
    // that alters the file.
    const std::string gespeichert = testhilfe::dateiLesen(projekte);
    p->kategorie()->setText("haus › keller");
    p->kategorieSetzen();
    EXPECT_EQ(s.finden("m")->kategorien, (std::vector<std::string>{"Haus", "Keller"}));
    EXPECT_EQ(testhilfe::dateiLesen(projekte), gespeichert);
    // The field keeps what was typed, although the tasks received the stored spelling.
    EXPECT_EQ(p->kategorie()->text(), "haus › keller");

    // A new path is written to the project tree first.
    p->kategorie()->setText(">Garten>>Beet/");
    p->kategorieSetzen();
    // Leading and doubled separators and the slash at the end leave no empty parts, so two names
    // remain.
    EXPECT_EQ(s.finden("d")->kategorien, (std::vector<std::string>{"Garten", "Beet"}));
    EXPECT_NE(testhilfe::dateiLesen(projekte).find("Beet"), std::string::npos);

    // Blanks only: the button is off.
    p->kategorie()->setText("  \t");
    // The button follows the text directly; no events are handled between the two lines.
    EXPECT_FALSE(p->kategorieKnopf()->isEnabled());
}

TEST(AufgabenAnsicht, Werkzeuge) {
    Aufbau s(monat());
    AufgabenAnsicht l(*s.tiloma, eingaben(AufgabenSicht{AufgabenSicht::Art::alle, std::nullopt, {}}), s.umgebung());
    AufgabenWerkzeuge& w = *l.werkzeuge();
    EXPECT_TRUE(w.neu()->isEnabled());
    EXPECT_EQ(w.neu()->toolTip(), "Neue Aufgabe");
    EXPECT_FALSE(w.abgleich()->isEnabled());
    EXPECT_FALSE(w.abgleich()->isChecked());
    EXPECT_EQ(w.abgleich()->text(), "Kalenderabgleich");
    EXPECT_EQ(w.darstellung()->gewaehlt(), 0);
    EXPECT_TRUE(w.details()->isChecked());
    // Triggering the checked action switches it off, and the list has to hide its pane in
    // response.
    w.details()->trigger();
    EXPECT_FALSE(l.zeigeDetails());
    EXPECT_FALSE(l.seite()->isVisibleTo(&l));
    w.heute()->trigger();
    // The tool leads to the same choice as zuHeute: the first task on or after the fixed day.
    EXPECT_EQ(l.auswahl(), (IdMenge{"s"}));
}
