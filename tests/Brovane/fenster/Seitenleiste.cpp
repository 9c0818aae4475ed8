/*
 * Drives the main window's sidebar against a copied data folder and checks three results: the rows
 * the model shows, the settings keys it rewrites and the task files on disk. The struct builds
 * settings, store and window in that order, waits for the first load and replaces dialogs and
 * today's date with fixed answers, so the tests run without a user. A test then drops text
 * payloads on the model, calls the category editor or triggers menu actions, lets the event queue
 * drain and looks at rows and files again. Changes can rebuild the model, so indexes are mostly
 * looked up afresh after a step instead of being kept.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QAction>
#include <QMimeData>
#include <QSettings>
#include <QTreeView>

#include <chrono>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/fenster/BereichSeite.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/fenster/KategorieZeilen.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using Art = SeitenleistenModell::Zeilenart;
using Pfad = std::vector<std::string>;

namespace {

// The fixture folder copied into a temporary home, a store on it and a window.
struct Seitenleiste {
    // Members are initialised in declaration order and destroyed in reverse. The application
    // therefore exists before the window, the folder before the settings file inside it, and the
    // window goes before the store it was given by reference. Reordering these members breaks
    // that.
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> tiloma;
    std::unique_ptr<Hauptfenster> fenster;
    std::vector<Meldung> meldungen;
    // Passed straight to the callback of a message. In the delete tests 0 confirms and 1 cancels.
    int meldungAntwort = 0;
    // Passed to the callback of the name prompt: a text is the entered name, and nullopt is a
    // prompt that ends without one.
    std::optional<QString> nameAntwort;

    // The hook runs after the data folder is set but before the store and window exist, so keys
    // written in it are already there when both are built.
    explicit Seitenleiste(std::function<void(QSettings&)> vorher = {}) {
        Symbole::themaEinrichten();
        fs::copy(testhilfe::testdaten("seitenleiste"), tmp / "Tiloma", fs::copy_options::recursive);
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        if (vorher) vorher(einstellungen);
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.ruheIntervall = std::chrono::milliseconds(300);  // fixtures are written just before
        // Points at the local machine, so a request for holidays built on this base does not leave
        // it.
        u.feiertageBasis = "https://127.0.0.1:9";
        tiloma = std::make_unique<TilomaDaten>(u);
        // Both conditions are needed: not loading could also be true before a read has started, so
        // a completed read is required too. It is EXPECT because the ASSERT macros return from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(testhilfe::warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen(); }));
        Hauptfenster::Umgebung f;
        f.einstellungen = &einstellungen;
        // Answers within the call instead of opening a dialog, so code that asks a question has
        // its answer before it returns. The message is recorded first, so a test can check its
        // wording afterwards.
        f.melder = [this](const Meldung& m, std::function<void(int)> zu) {
            meldungen.push_back(m);
            zu(meldungAntwort);
        };
        // A fixed day keeps date-dependent rows, such as the count on "Heute", the same on
        // whatever day the tests run.
        f.heute = [] { return Tag{2025, 6, 16}; };
        f.namensfrage = [this](QWidget*, const QString&, std::function<void(std::optional<QString>)> fertig) {
            fertig(nameAntwort);
        };
        fenster = std::make_unique<Hauptfenster>(*tiloma, f);
        fenster->show();
        fertig();
    }

    SeitenleistenModell& modell() const { return *fenster->seitenModell(); }
    // Runs several rounds because work handled in one may queue more for the next. Call it after a
    // change and before reading rows or view state.
    void fertig() const {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    fs::path datei(std::string_view relativ) const { return tmp / "Tiloma" / relativ; }
    // A file of the folder once the store's task writes asked for so far are on disk.
    std::string lesen(std::string_view relativ) const {
        tiloma->aufgabenAbwarten();
        return testhilfe::dateiLesen(datei(relativ));
    }

    // The titles (with badge) of the rows below an index, depth first.
    std::vector<std::string> zeilen(const QModelIndex& eltern) const {
        // Reads the direct children of the index and does not descend. A count above zero is
        // appended, so "Heute" with 1 becomes "Heute (1)", while a count of zero leaves the bare
        // title, as in "Teil 10".
        std::vector<std::string> v;
        for (int i = 0; i < modell().rowCount(eltern); ++i) {
            const QModelIndex k = modell().index(i, 0, eltern);
            std::string t = utf8(k.data().toString());
            if (const auto n = k.data(SeitenleistenModell::anzahlRolle).toLongLong(); n > 0) t += " (" + std::to_string(n) + ")";
            v.push_back(t);
        }
        return v;
    }
    // Feeds the payload to the model as a drop and returns the model's own verdict. Row -1 is Qt's
    // way of saying "onto the target itself"; a row from 0 up means between its children. An
    // accepted drop may rebuild the rows while the events run, so look indexes up again
    // afterwards.
    bool ablegen(const QString& text, const QModelIndex& ziel, int zeile = -1) {
        QMimeData d;
        d.setText(text);
        const bool ok = modell().dropMimeData(&d, Qt::CopyAction, zeile, 0, ziel);
        fertig();
        return ok;
    }
    // The reference comes from the store's list, so use it at once and do not hold it across a
    // change. An unknown id throws, which gtest reports as a failure of the running test.
    const Aufgabe& aufgabe(std::string_view id) const {
        for (const Aufgabe& a : tiloma->aufgaben())
            if (a.id == id) return a;
        throw std::runtime_error("keine Aufgabe");
    }
};

// Cuts the three bytes of a UTF-8 byte order mark if the text starts with them and returns other
// text unchanged.
std::string ohneBom(std::string s) { return s.starts_with("\xEF\xBB\xBF") ? s.substr(3) : s; }

}  // namespace

// With no order or hidden lists stored, this pins the default rows and the raw entry behind them.
// The later tests are variations of this state.
TEST(Seitenleiste, AufbauInStandardreihenfolge) {
    Seitenleiste s;
    const SeitenleistenModell& m = s.modell();
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.index(0, 0).data().toString(), "Applikationen");
    EXPECT_EQ(m.index(1, 0).data().toString(), "Dokumente");
    EXPECT_EQ(m.index(2, 0).data().toString(), "Auswertungen");
    EXPECT_EQ(m.index(3, 0).data().toString(), "Einstellungen");
    // Einnahmen, Budget and Vermögen stand under "Applikationen" already.
    EXPECT_EQ(s.zeilen(m.index(2, 0)), (std::vector<std::string>{"Fixe Ausgaben", "Ausgaben Plan"}));
    EXPECT_EQ(s.zeilen(m.index(3, 0)),
              (std::vector<std::string>{"Essen-Vorschläge", "Ausgaben-Vorschläge", "Einnahmen: Arten",
                                        "Fixe Ausgaben: Zuordnen", "Fixe Ausgaben: Arten", "Fixe Ausgaben: Wörter",
                                        "Budget: Eigene Posten", "Aufgaben: Projekte"}));
    // The raw entry carries its kind as a prefix: "b:" for an area, "a:" for a task list, "v:" for
    // the plan view and "c:" for a category, whose path is joined with " › ".
    EXPECT_EQ(m.index(1, 0, m.index(2, 0)).data(SeitenleistenModell::eintragRolle).toString(), "b:ausgabenPlan");
    EXPECT_EQ(m.index(7, 0, m.index(3, 0)).data(SeitenleistenModell::eintragRolle).toString(), "b:projekte");
    // The thirteen applications stand in alphabetical order of their titles when no order is
    // stored.
    EXPECT_EQ(s.zeilen(m.index(0, 0)),
              (std::vector<std::string>{"Aufgaben", "Ausgaben", "Budget", "Einnahmen", "Einstellungen", "Gewohnheiten",
                                        "Journal", "Karten", "Konten", "Nebenkosten", "Passwörter", "Urlaub", "Vermögen"}));
    const QModelIndex aufgaben = m.finden(Art::aufgabenKopf);
    EXPECT_EQ(aufgaben.data(SeitenleistenModell::eintragRolle).toString(), "b:aufgaben");
    EXPECT_EQ(s.zeilen(aufgaben), (std::vector<std::string>{"Heute (1)", "Diese Woche (2)", "Nächste 30 Tage (1)",
                                                            "Wichtig (1)", "Wiederkehrend (2)", "Kategorien"}));
    const QModelIndex kategorien = m.finden(Art::kategorienKopf);
    EXPECT_EQ(kategorien.data(SeitenleistenModell::eintragRolle).toString(), "v:plan");
    // The badge includes tasks in sub-categories: "Haus (2)" is task a in Haus › Garten plus task
    // b in Haus › Keller.
    EXPECT_EQ(s.zeilen(kategorien), (std::vector<std::string>{"Ohne Kategorie (2)", "Haus (2)", "Arbeit (1)",
                                                              "Familie (1)", "Teil 10", "Teil 9"}));
    EXPECT_EQ(m.finden(Art::ohneKategorie).data(SeitenleistenModell::eintragRolle).toString(), "a:andere");
    EXPECT_EQ(m.finden(Art::band, "woche").data(SeitenleistenModell::eintragRolle).toString(), "a:woche");
    EXPECT_EQ(m.kategorieFinden({"Haus", "Keller"}).data(SeitenleistenModell::eintragRolle).toString(),
              QString::fromUtf8("c:Haus \u203A Keller"));
    // Choosing a row selects its entry.
    s.fenster->seitenleiste()->setCurrentIndex(m.finden(Art::funktion, "journal"));
    EXPECT_EQ(s.fenster->eintragRoh(), "b:journal");
}

// A stored order puts the keys it names first and lets the rest follow in default order; a hidden
// list takes rows out. Here "vermoegen,budget" moves two rows to the front, and Aufgaben leads the
// remainder.
TEST(Seitenleiste, GespeicherteListenOrdnenUndBlendenAus) {
    Seitenleiste s([](QSettings& e) {
        e.setValue("reihenfolgeApplikationen", "vermoegen,budget");
        e.setValue("ausgeblendeteApplikationen", "konten,journal");
        // The keys projekte and andere produce no row of their own directly under the tasks
        // header, so apart from kategorien the default order stays.
        e.setValue("reihenfolgeAufgabenEintraege", "kategorien,projekte,andere");
        e.setValue("ausgeblendeteAufgabenEintraege", "wiederkehrend");
    });
    const auto apps = s.zeilen(s.modell().index(0, 0));
    EXPECT_EQ(std::vector<std::string>(apps.begin(), apps.begin() + 3),
              (std::vector<std::string>{"Vermögen", "Budget", "Aufgaben"}));
    // Thirteen applications less the hidden konten and journal.
    EXPECT_EQ(apps.size(), 11u);
    EXPECT_EQ(s.zeilen(s.modell().finden(Art::aufgabenKopf)),
              (std::vector<std::string>{"Kategorien", "Heute (1)", "Diese Woche (2)", "Nächste 30 Tage (1)", "Wichtig (1)"}));
    // A write through the lists shows at once.
    s.fenster->listen()->schreiben("ausgeblendeteApplikationen",
                                   "aufgaben,ausgaben,budget,einnahmen,einstellungenBereich,gewohnheiten,journal,karten,"
                                   "konten,nebenkosten,passwoerter,urlaub,vermoegen");
    // The rows are rebuilt through the event loop, so they are read only after it has run.
    s.fertig();
    // Hiding all thirteen empties the section but does not remove it: the top level still has four
    // rows.
    EXPECT_TRUE(s.zeilen(s.modell().index(0, 0)).empty());
    EXPECT_EQ(s.modell().rowCount(), 4);
    // What the applications no longer show, the evaluations list in their own order.
    EXPECT_EQ(s.zeilen(s.modell().abschnitt(Gruppe::auswertungen)->index()),
              (std::vector<std::string>{"Einnahmen", "Budget", "Fixe Ausgaben", "Ausgaben Plan", "Vermögen"}));
}

// The evaluations and settings follow the orders of the settings tab and move
// past each other only; the first two sections keep their places.
TEST(Seitenleiste, AuswertungenUndEinstellungen) {
    Seitenleiste s([](QSettings& e) {
        e.setValue("reihenfolgeAuswertungen", "vermoegen,ausgabenPlan");
        // Two keys out of eight are named, so they take the first two places and the other six
        // keep their default sequence behind them.
        e.setValue("reihenfolgeEinstellungen", "budgetPosten,fixeAusgabenWoerter");
        // listen stands before tiloma here, yet the documents still come second on screen. Of this
        // order, the sidebar uses just the relative position of auswertungen and einstellungen.
        e.setValue("gruppenReihenfolge", "einstellungen,listen,tiloma,auswertungen");
    });
    SeitenleistenModell& m = s.modell();
    auto titel = [&] {
        std::vector<std::string> t;
        for (int r = 0; r < m.rowCount(); ++r) t.push_back(utf8(m.index(r, 0).data().toString()));
        return t;
    };
    EXPECT_EQ(titel(), (std::vector<std::string>{"Applikationen", "Dokumente", "Einstellungen", "Auswertungen"}));
    // vermoegen is named first in the order but gets no row, because Vermögen is still shown among
    // the applications.
    EXPECT_EQ(s.zeilen(m.abschnitt(Gruppe::auswertungen)->index()),
              (std::vector<std::string>{"Ausgaben Plan", "Fixe Ausgaben"}));
    const auto einstellungen = s.zeilen(m.abschnitt(Gruppe::einstellungen)->index());
    ASSERT_EQ(einstellungen.size(), 8u);
    EXPECT_EQ(einstellungen[0], "Budget: Eigene Posten");
    EXPECT_EQ(einstellungen[1], "Fixe Ausgaben: Wörter");
    EXPECT_EQ(einstellungen[2], "Essen-Vorschläge");
    EXPECT_EQ(einstellungen.back(), "Aufgaben: Projekte");

    // A change in the settings tab shows at once.
    s.fenster->listen()->schreiben("reihenfolgeAuswertungen", "fixeAusgaben");
    s.fertig();
    EXPECT_EQ(s.zeilen(m.abschnitt(Gruppe::auswertungen)->index()),
              (std::vector<std::string>{"Fixe Ausgaben", "Ausgaben Plan"}));

    // Returns whether "up" and "down", the first two actions, are enabled. The menu is created
    // without a parent, so the unique_ptr has to delete it.
    auto menue = [&](Gruppe g) {
        std::unique_ptr<QMenu> mm(s.fenster->gruppenMenue(g, nullptr));
        return std::make_pair(mm->actions()[0]->isEnabled(), mm->actions()[1]->isEnabled());
    };
    // Einstellungen is the third section on screen, but "up" is off because it is the first of the
    // two movable ones.
    EXPECT_EQ(menue(Gruppe::einstellungen), std::make_pair(false, true));
    EXPECT_EQ(menue(Gruppe::auswertungen), std::make_pair(true, false));
    // "Gruppe nach unten" on the settings swaps the two and leaves tiloma and listen where they were.
    std::unique_ptr<QMenu> mm(s.fenster->gruppenMenue(Gruppe::einstellungen, nullptr));
    mm->actions()[1]->trigger();
    s.fertig();
    EXPECT_EQ(s.einstellungen.value("gruppenReihenfolge").toString(), "auswertungen,listen,tiloma,einstellungen");
    EXPECT_EQ(titel(), (std::vector<std::string>{"Applikationen", "Dokumente", "Auswertungen", "Einstellungen"}));
    // Invoked anyway at the end, it changes nothing.
    m.hintereGruppeVerschieben(Gruppe::einstellungen, 1);
    EXPECT_EQ(s.einstellungen.value("gruppenReihenfolge").toString(), "auswertungen,listen,tiloma,einstellungen");

    // Dragging: the other of the two is taken, the documents and applications are not.
    const QModelIndex auswertungen = m.abschnitt(Gruppe::auswertungen)->index();
    // mimeData() hands over a new object, which the caller must delete.
    std::unique_ptr<QMimeData> gezogen(m.mimeData({auswertungen}));
    EXPECT_EQ(gezogen->text(), "mervask-gruppe:auswertungen");
    EXPECT_FALSE(s.ablegen("mervask-gruppe:listen", auswertungen));
    EXPECT_FALSE(s.ablegen("mervask-gruppe:tiloma", m.abschnitt(Gruppe::auswertungen)->index()));
    EXPECT_TRUE(s.ablegen("mervask-gruppe:einstellungen", m.abschnitt(Gruppe::auswertungen)->index()));
    // The drop exchanges the two keys' places. From "auswertungen,listen,tiloma,einstellungen" a
    // plain insert before the target would have pulled listen and tiloma along; here they stay
    // second and third.
    EXPECT_EQ(s.einstellungen.value("gruppenReihenfolge").toString(), "einstellungen,listen,tiloma,auswertungen");
    EXPECT_EQ(titel(), (std::vector<std::string>{"Applikationen", "Dokumente", "Einstellungen", "Auswertungen"}));

    // They fold like the others, and a rebuild keeps that.
    QTreeView* baum = s.fenster->seitenleiste();
    baum->expand(m.abschnitt(Gruppe::auswertungen)->index());
    EXPECT_TRUE(s.fenster->abschnittOffen(Hauptfenster::Abschnitt::auswertungen));
    EXPECT_FALSE(s.fenster->abschnittOffen(Hauptfenster::Abschnitt::einstellungen));
    // Writing an empty colour set serves to cause a rebuild. The expansion is then checked on
    // indexes fetched anew, as the earlier ones may no longer fit.
    s.tiloma->kategoriefarbenSchreiben(Kategoriefarben());
    s.fertig();
    EXPECT_TRUE(baum->isExpanded(m.abschnitt(Gruppe::auswertungen)->index()));
    EXPECT_FALSE(baum->isExpanded(m.abschnitt(Gruppe::einstellungen)->index()));
    // A row selects its function.
    baum->setCurrentIndex(m.finden(Art::funktion, "fixeAusgabenZuordnen"));
    EXPECT_EQ(s.fenster->eintragRoh(), "b:fixeAusgabenZuordnen");
}

// A drop on "Wichtig" sets the importance to 3 and one on "Ohne Kategorie" clears the category
// path, while "Diese Woche" refuses. The payload is a prefix followed by task ids separated by
// commas.
TEST(Seitenleiste, AufgabenAufBaenderZiehen) {
    Seitenleiste s;
    const QModelIndex wichtig = s.modell().finden(Art::band, "wichtig");
    EXPECT_TRUE(s.ablegen("mervask-aufgaben:a,b", wichtig));
    EXPECT_EQ(s.aufgabe("a").wichtigkeit, 3);
    EXPECT_EQ(s.aufgabe("b").wichtigkeit, 3);
    EXPECT_NE(s.lesen("Aufgaben/Aufgaben.csv").find("a;Haus;Garten;;;;;2025-06-16;;;;x;"), std::string::npos);
    // All important already: accepted, nothing written.
    const auto vorher = fs::last_write_time(s.datei("Aufgaben/Aufgaben.csv"));
    const std::string inhalt = s.lesen("Aufgaben/Aufgaben.csv");
    EXPECT_TRUE(s.ablegen("mervask-aufgaben:a,x", s.modell().finden(Art::band, "wichtig")));
    // The read comes before the time check on purpose: lesen() waits for pending writes, so a late
    // write would be caught. The time is compared as well because rewriting identical content
    // would not show in the text.
    EXPECT_EQ(s.lesen("Aufgaben/Aufgaben.csv"), inhalt);
    EXPECT_EQ(fs::last_write_time(s.datei("Aufgaben/Aufgaben.csv")), vorher);

    // Without a payload every target refuses.
    for (const QModelIndex& ziel : {s.modell().finden(Art::band, "heute"), s.modell().finden(Art::band, "wichtig"),
                                    s.modell().finden(Art::ohneKategorie), s.modell().finden(Art::band, "woche")}) {
        // Plain text has no prefix and the second payload has a prefix but no ids; both have to be
        // refused, even by targets that accept real tasks.
        EXPECT_FALSE(s.ablegen("Rasen mähen", ziel));
        EXPECT_FALSE(s.ablegen("mervask-aufgaben:", ziel));
    }
    // The id is valid here, so the refusal comes from the target.
    EXPECT_FALSE(s.ablegen("mervask-aufgaben:d", s.modell().finden(Art::band, "woche")));
    EXPECT_EQ(s.lesen("Aufgaben/Aufgaben.csv"), inhalt);

    EXPECT_TRUE(s.ablegen("mervask-aufgaben:a,b", s.modell().finden(Art::ohneKategorie)));
    EXPECT_TRUE(s.aufgabe("a").kategorien.empty());
    EXPECT_TRUE(s.aufgabe("b").kategorien.empty());
    // The leading line break pins the match to the start of a row, so "a" is the id column. Both
    // category columns are empty and the date is still there.
    EXPECT_NE(s.lesen("Aufgaben/Aufgaben.csv").find("\na;;;;;;;2025-06-16;"), std::string::npos);
    // The two tasks already without a category plus a and b give 4.
    EXPECT_EQ(s.zeilen(s.modell().finden(Art::kategorienKopf)).front(), "Ohne Kategorie (4)");

    EXPECT_TRUE(s.ablegen("mervask-aufgaben:d", s.modell().kategorieFinden({"Familie", "Ärzte"})));
    EXPECT_EQ(s.aufgabe("d").kategorien, (Pfad{"Familie", "Ärzte"}));
}

// A category payload is its path with the levels joined by the control character 0x1F. A move
// takes the tasks along by rewriting their paths, and a move that would change nothing or create a
// loop is refused.
TEST(Seitenleiste, KategorienZiehen) {
    Seitenleiste s;
    const std::string projekte = s.lesen("Aufgaben/Projekte.json");
    // Onto its own child, onto itself, onto its parent, a top level onto "Kategorien": refused, nothing written.
    EXPECT_FALSE(s.ablegen("mervask-kategorie:Haus", s.modell().kategorieFinden({"Haus", "Garten"})));
    EXPECT_FALSE(s.ablegen("mervask-kategorie:Haus", s.modell().kategorieFinden({"Haus"})));
    // A hex escape in a C++ literal runs on as long as hex digits follow. It ends here because G
    // is not one; a name starting with A to F would have to go into a separate literal.
    EXPECT_FALSE(s.ablegen("mervask-kategorie:Haus\x1FGarten", s.modell().kategorieFinden({"Haus"})));
    EXPECT_FALSE(s.ablegen("mervask-kategorie:Haus", s.modell().finden(Art::kategorienKopf)));
    EXPECT_FALSE(s.ablegen("mervask-aufgaben:a", s.modell().finden(Art::kategorienKopf)));
    EXPECT_EQ(s.lesen("Aufgaben/Projekte.json"), projekte);

    // A second level to the top, with its tasks.
    EXPECT_TRUE(s.ablegen("mervask-kategorie:Haus\x1FGarten", s.modell().finden(Art::kategorienKopf)));
    // The task's path follows its category: Haus › Garten becomes Garten here, and Arbeit › Garten
    // after the next move.
    EXPECT_EQ(s.aufgabe("a").kategorien, (Pfad{"Garten"}));
    EXPECT_TRUE(s.modell().kategorieFinden({"Garten"}).isValid());
    // A category under another one.
    EXPECT_TRUE(s.ablegen("mervask-kategorie:Garten", s.modell().kategorieFinden({"Arbeit"})));
    EXPECT_EQ(s.aufgabe("a").kategorien, (Pfad{"Arbeit", "Garten"}));
    // Among its siblings: Teil 9 before Arbeit.
    EXPECT_TRUE(s.ablegen("mervask-kategorie:Teil 9", s.modell().finden(Art::kategorienKopf), 1));
    // Row 0 is "Ohne Kategorie", so 1 is the first place a category can take.
    EXPECT_EQ(s.zeilen(s.modell().finden(Art::kategorienKopf))[1], "Teil 9");
}

// A rename runs in steps: begin fills the field with the current name, the field is changed, and
// finishing trims the text and applies it. It must reach three places, namely the tasks' paths,
// the category tree and the colour table, or tasks and colours would be left under the old name.
TEST(Seitenleiste, KategorieUmbenennenTraegtAllesMit) {
    Seitenleiste s;
    KategorieZeilen& k = *s.fenster->kategorieZeilen();
    k.umbenennenBeginnen({"Haus"});
    EXPECT_EQ(k.neuerName(), "Haus");
    k.neuerNameSetzen("  Heim ");
    k.umbenennenAbschliessen({"Haus"});
    s.fertig();
    EXPECT_EQ(s.aufgabe("a").kategorien, (Pfad{"Heim", "Garten"}));
    const std::string projekte = s.lesen("Aufgaben/Projekte.json");
    // The quotes are part of the search, so only a whole name matches and not a longer one that
    // contains it.
    EXPECT_EQ(projekte.find("\"Haus\""), std::string::npos);
    EXPECT_NE(projekte.find("\"Heim\""), std::string::npos);
    EXPECT_NE(s.lesen("Aufgaben/Aufgaben.csv").find("a;Heim;Garten;"), std::string::npos);
    // The colour of a sub-category is stored under its full path, so renaming the parent has to
    // rewrite this key while the colour index 6 stays.
    EXPECT_NE(ohneBom(s.lesen("Aufgaben/Kategorien.csv")).find("Heim \u203A Keller;6"), std::string::npos);
    EXPECT_TRUE(s.modell().kategorieFinden({"Heim", "Keller"}).isValid());

    // Same name, blanks, Escape: nothing written.
    const std::string vorher = s.lesen("Aufgaben/Projekte.json");
    for (const QString& name : {QString("Heim"), QString("   "), QString()}) {
        k.umbenennenBeginnen({"Heim"});
        k.neuerNameSetzen(name);
        k.umbenennenAbschliessen({"Heim"});
    }
    k.umbenennenBeginnen({"Heim"});
    k.neuerNameSetzen("Anders");
    // Aborting ends the rename, so the finishing call that still follows has nothing to apply and
    // "Anders" is dropped.
    k.umbenennenAbbrechen();
    k.umbenennenAbschliessen({"Heim"});
    s.fertig();
    EXPECT_EQ(s.lesen("Aufgaben/Projekte.json"), vorher);

    // Through the item model, as the name field ends.
    EXPECT_FALSE(s.modell().setData(s.modell().kategorieFinden({"Arbeit"}), "Büro"));
    // The model takes a new name just while a rename of that category is running, so the same
    // setData() that was refused above now goes through.
    k.umbenennenBeginnen({"Arbeit"});
    s.modell().setData(s.modell().kategorieFinden({"Arbeit"}), "Büro");
    s.fertig();
    EXPECT_EQ(s.aufgabe("c").kategorien, (Pfad{"Büro"}));
}

TEST(Seitenleiste, KategorieBearbeiten) {
    Seitenleiste s;
    KategorieZeilen& k = *s.fenster->kategorieZeilen();

    // Delete, confirmed: tasks move up one level, colours of the deleted paths go.
    k.loeschenFragen({"Haus", "Keller"});
    // The answer is 0 by default, so the deletion has been confirmed by the time the call returns.
    // ASSERT stops the test before an empty list is indexed.
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.meldungen[0].text, "Kategorie „Keller“ löschen?");
    EXPECT_EQ(s.meldungen[0].informativ, "Die Aufgaben darin und darunter rutschen eine Ebene nach oben.");
    s.fertig();
    // Task b was in Haus › Keller and moves to the parent, so it does not lose its category
    // altogether.
    EXPECT_EQ(s.aufgabe("b").kategorien, (Pfad{"Haus"}));
    EXPECT_EQ(ohneBom(s.lesen("Aufgaben/Kategorien.csv")).find("Keller"), std::string::npos);
    // No path is left waiting for an answer once the question has been dealt with.
    EXPECT_FALSE(k.loeschenPfad());

    // Delete, cancelled.
    s.meldungAntwort = 1;
    // The tree is read after the first deletion, so this comparison covers the cancelled one
    // alone.
    const std::string projekte = s.lesen("Aufgaben/Projekte.json");
    k.loeschenFragen({"Arbeit"});
    EXPECT_EQ(s.lesen("Aufgaben/Projekte.json"), projekte);

    // New sub-category; a name equal to an existing one merges.
    s.nameAntwort = " Beet ";
    // The blanks around " Beet " are trimmed, and the new category becomes a third level under
    // Haus › Garten.
    k.unterkategorieFragen({"Haus", "Garten"});
    s.fertig();
    EXPECT_TRUE(s.modell().kategorieFinden({"Haus", "Garten", "Beet"}).isValid());
    // An empty name and a prompt that returns nothing both have to end without a pending parent
    // path.
    s.nameAntwort = QString();
    k.unterkategorieFragen({"Haus"});
    s.nameAntwort = std::nullopt;
    k.unterkategorieFragen({"Haus"});
    EXPECT_FALSE(k.unterPfad());

    // Colours: chosen, then automatic again.
    k.farbeSetzen({"Familie"}, 13);
    EXPECT_NE(ohneBom(s.lesen("Aufgaben/Kategorien.csv")).find("Familie;13"), std::string::npos);
    // Going back to automatic removes the row from the table instead of storing a special index,
    // so the name no longer occurs in the file.
    k.farbeSetzen({"Familie"}, std::nullopt);
    EXPECT_EQ(ohneBom(s.lesen("Aufgaben/Kategorien.csv")).find("Familie"), std::string::npos);
    // An index outside the palette shows the accent colour.
    Kategoriefarben fremd;
    // The choice is keyed by the lower-case path; the spelling to show is kept in a second map
    // under the same key.
    fremd.wahl["teil 10"] = 99;
    fremd.schreibweise["teil 10"] = "Teil 10";
    s.tiloma->kategoriefarbenSetzen(fremd);
    EXPECT_EQ(k.farbe({"Teil 10"}), QApplication::palette().color(QPalette::Highlight));
    // Replaces the set with index 99 by the one read from the folder, so the next check sees
    // stored colours again.
    s.tiloma->kategoriefarbenSetzen(Kategoriefarben::lesen(s.tmp / "Tiloma"));
    EXPECT_EQ(k.farbe({"Arbeit"}), QColor(224, 138, 30));

    // The menu: levels only below the top, no fifth level.
    auto titel = [&](const Pfad& p) {
        std::unique_ptr<QMenu> m(k.kontextMenue(p, nullptr));
        std::vector<std::pair<QString, bool>> v;
        for (QAction* a : m->actions())
            if (!a->isSeparator()) v.emplace_back(a->text(), a->isEnabled());
        return v;
    };
    // The entries depend on the depth of the path: one level gives 6, while four levels give 8,
    // because the two entries for moving up are added.
    EXPECT_EQ(titel({"Haus"}).size(), 6u);
    const auto tief = titel({"A", "B", "C", "D"});
    EXPECT_EQ(tief.size(), 8u);
    EXPECT_EQ(tief[4].first, "Eine Ebene höher");
    EXPECT_EQ(tief[5].first, "Auf oberste Ebene");
    // The path already has four levels, so the entry for a sub-category is still listed but
    // disabled.
    EXPECT_EQ(tief[6], (std::pair<QString, bool>{"Neue Unterkategorie …", false}));

    // "Nach oben" on the first still writes the tree.
    fs::remove(s.datei("Aufgaben/Projekte.json"));
    // Haus is the first category, so the order itself does not change. The file was deleted
    // beforehand, so its return proves that the tree was written, and it must be there as soon as
    // the call returns.
    k.reihenfolgeAendern({"Haus"}, -1);
    EXPECT_TRUE(fs::exists(s.datei("Aufgaben/Projekte.json")));

    // Numbers within names sort by value, so Teil 9 comes before Teil 10, where a plain text
    // comparison would turn them round. "Ohne Kategorie" stays in front and is not sorted.
    s.modell().kategorienOrdnen();
    s.fertig();
    EXPECT_EQ(s.zeilen(s.modell().finden(Art::kategorienKopf)),
              (std::vector<std::string>{"Ohne Kategorie (2)", "Arbeit (1)", "Familie (1)", "Haus (2)", "Teil 9", "Teil 10"}));
}

// Covers the full order of the four groups as stored, with drags, single steps and the header's
// menu all ending in the same settings key.
TEST(Seitenleiste, Gruppenkopf) {
    Seitenleiste s;
    const QModelIndex dokumente = s.modell().dokumente()->index();
    std::unique_ptr<QMimeData> gezogen(s.modell().mimeData({dokumente}));
    ASSERT_TRUE(gezogen);
    EXPECT_EQ(gezogen->text(), "mervask-gruppe:listen");
    // tiloma stood just before listen and takes its place, so the two swap: "tiloma,listen,…"
    // becomes "listen,tiloma,…".
    EXPECT_TRUE(s.ablegen("mervask-gruppe:tiloma", dokumente));
    EXPECT_EQ(s.einstellungen.value("gruppenReihenfolge").toString(), "listen,tiloma,auswertungen,einstellungen");
    // Group keys are matched with their case, so "Listen" is unknown and refused.
    EXPECT_FALSE(s.ablegen("mervask-gruppe:Listen", s.modell().dokumente()->index()));
    s.modell().gruppenStandard();
    // Dropping a group on itself is accepted and stores the default order written out in full.
    EXPECT_TRUE(s.ablegen("mervask-gruppe:listen", s.modell().dokumente()->index()));
    EXPECT_EQ(s.einstellungen.value("gruppenReihenfolge").toString(), "tiloma,listen,auswertungen,einstellungen");
    // This step moves past any neighbour in the stored order, here auswertungen, unlike
    // hintereGruppeVerschieben(), which keeps to the last two sections.
    s.modell().gruppeVerschieben(Gruppe::listen, 1);
    EXPECT_EQ(s.einstellungen.value("gruppenReihenfolge").toString(), "tiloma,auswertungen,listen,einstellungen");
    // The header's menu: "Gruppe nach oben" is off for the first group, and "Standardreihenfolge" empties the key.
    s.modell().gruppeVerschieben(Gruppe::listen, -1);
    // Two steps up take listen from the third place to the first, which is the position that must
    // switch off "Gruppe nach oben".
    s.modell().gruppeVerschieben(Gruppe::listen, -1);
    std::unique_ptr<QMenu> menue(s.fenster->gruppenMenue(Gruppe::listen, nullptr));
    const QList<QAction*> eintraege = menue->actions();
    ASSERT_EQ(eintraege.size(), 4);
    EXPECT_EQ(eintraege[0]->text(), "Gruppe nach oben");
    EXPECT_FALSE(eintraege[0]->isEnabled());
    EXPECT_TRUE(eintraege[1]->isEnabled());
    EXPECT_TRUE(eintraege[2]->isSeparator());
    eintraege[3]->trigger();
    EXPECT_EQ(s.einstellungen.value("gruppenReihenfolge").toString(), "");

    std::unique_ptr<QMimeData> kategorie(s.modell().mimeData({s.modell().kategorieFinden({"Haus", "Keller"})}));
    EXPECT_EQ(kategorie->text(), "mervask-kategorie:Haus\x1FKeller");
}

// The separator counts as an action, so "Aufgaben anpassen …" is number 3 and not 2. Adding an
// entry shifts the positions used below.
TEST(Seitenleiste, AufgabenMenue) {
    Seitenleiste s;
    std::unique_ptr<QMenu> m(s.fenster->aufgabenMenue(nullptr));
    QStringList titel;
    for (QAction* a : m->actions()) titel << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(titel, (QStringList{"Neue Kategorie …", "Kategorien nach Namen ordnen (A–Z)", "-", "Aufgaben anpassen …"}));
    // The entry just opens the input: an empty name and an empty parent path, meaning the top
    // level. No category is created yet.
    m->actions()[0]->trigger();
    EXPECT_EQ(s.fenster->kategorieName(), "");
    EXPECT_EQ(s.fenster->neueKategorie(), Pfad{});
    m->actions()[3]->trigger();
    EXPECT_EQ(s.fenster->seitenleisteAnpassen(), SeitenleisteBereich::aufgaben);
}

// The sidebar of a fresh window on the fixture with "seitenleisteStart=auf".
TEST(Seitenleiste, Bild) {
    // The start entry is stored as a raw entry string, so the window must select the category's
    // row when it opens, with the tasks and categories headers unfolded.
    Seitenleiste s([](QSettings& e) {
        e.setValue("seitenleisteStart", "auf");
        e.setValue("haupt/eintrag", QString::fromUtf8("c:Haus \u203A Garten"));
    });
    s.fenster->resize(1100, 900);
    s.fertig();
    QTreeView* baum = s.fenster->seitenleiste();
    EXPECT_TRUE(baum->isExpanded(s.modell().finden(Art::aufgabenKopf)));
    EXPECT_TRUE(baum->isExpanded(s.modell().finden(Art::kategorienKopf)));
    EXPECT_EQ(baum->currentIndex(), s.modell().kategorieFinden({"Haus", "Garten"}));
    // A rebuild keeps expansion and selection.
    baum->expand(s.modell().kategorieFinden({"Haus"}));
    s.tiloma->kategoriefarbenSchreiben(Kategoriefarben());
    s.fertig();
    EXPECT_TRUE(baum->isExpanded(s.modell().kategorieFinden({"Haus"})));
    EXPECT_EQ(baum->currentIndex(), s.modell().kategorieFinden({"Haus", "Garten"}));
    // Index 99 lies outside the palette, so the picture also shows the accent colour used in that
    // case, next to two ordinary colours.
    s.tiloma->kategoriefarbenSchreiben(Kategoriefarben(Tabelle::ausDaten("Kategorie;Farbe\nArbeit;2\nHaus \u203A Keller;6\nTeil 10;99\n")));
    s.fertig();
    // The picture is saved and its path printed for someone to look at; this test does not compare
    // it.
    const QString datei = testhilfe::testbild(s.fenster.get(), QStringLiteral("seitenleiste"));
    std::printf("Bild: %s\n", qPrintable(datei));
}

// The area page stays while the user moves between areas: the meter pane stays
// open, the mode starts again, and a change of the tables builds the view anew.
TEST(Seitenleiste, BereichSeiteZwischenBereichen) {
    Seitenleiste s;
    int gebaut = 0;
    // Registers a small view under a route name and counts how often it is built. The count tells
    // a view that is kept from one that is built again. It must be registered before the expenses
    // area is opened.
    s.fenster->bereichRouten().registrieren("AusgabenMonateAnsicht", [&](const BereichAnsicht::Eingaben& e) {
        ++gebaut;
        auto* w = new QWidget;
        w->setObjectName("AusgabenMonateAnsicht");
        Leiste::titelSetzen(w, e.titel, QStringLiteral("Juni 2025"));
        return w;
    });
    s.fenster->eintragSetzen(Eintrag::bereich(Funktion::nebenkosten));
    s.fertig();
    // The cast gives null if the detail column shows another kind of widget, and ASSERT ends the
    // test before the pointer is used.
    auto* seite = qobject_cast<BereichSeite*>(s.fenster->detailSpalte()->ansicht());
    ASSERT_NE(seite, nullptr);
    // Moves the mode away from its default and opens the meter pane, so the change of area has one
    // state to reset and one to keep.
    seite->bereich()->modusSetzen(BereichAnsicht::Modus::jahre);
    seite->bereich()->zaehlerKnopf()->trigger();
    s.fertig();
    ASSERT_NE(seite->seite()->form(), nullptr);
    EXPECT_EQ(seite->seite()->form()->objectName(), "NebenkostenEinstellungen");

    s.fenster->eintragSetzen(Eintrag::bereich(Funktion::ausgaben));
    s.fertig();
    // The same page object must still be there. A new one would lose the open pane.
    EXPECT_EQ(s.fenster->detailSpalte()->ansicht(), seite);
    EXPECT_EQ(seite->bereich()->modus(), BereichAnsicht::Modus::ansicht);
    EXPECT_NE(seite->seite()->form(), nullptr);
    EXPECT_EQ(gebaut, 1);
    EXPECT_EQ(s.fenster->ansichtLeiste()->titel(), "Ausgaben");
    EXPECT_EQ(s.fenster->ansichtLeiste()->untertitel(), "Juni 2025");
    // New tables, even empty ones, make the shown view out of date, so it is built a second time
    // while the area stays the same.
    s.tiloma->tabellenSetzen({});
    s.fertig();
    EXPECT_EQ(gebaut, 2);

    const QString datei = testhilfe::testbild(s.fenster.get(), QStringLiteral("bereich-zaehler-offen"));
    std::printf("Bild: %s\n", qPrintable(datei));

    // Runs the close action attached to the form itself. The area's flag and the page's form must
    // both be cleared, or the two would disagree about whether the pane is open.
    SeiteSchliessen::fuer(seite->seite()->form()).aktion();
    s.fertig();
    EXPECT_FALSE(seite->bereich()->zaehlerEinstellungen());
    EXPECT_EQ(seite->seite()->form(), nullptr);
    // Leaving the areas removes the page; the next one starts afresh.
    s.fenster->eintragSetzen(Eintrag::aufgabenBand(AufgabenBand::heute));
    s.fertig();
    // The subtitle "Juni 2025" was set by the area's view and must not linger over a task list.
    EXPECT_EQ(s.fenster->ansichtLeiste()->untertitel(), "");
}
