/*
 * Drives the calendar view of a year's tasks through clicks, drops and direct calls, and checks
 * lists, tooltips, dates, the undo stack and the task file. Most tests build an Aufbau, write
 * tasks into its store and only then put the view on top, so that the view starts from known data
 * with today fixed at 16 March 2026. Questions go to a recording presenter that answers with the
 * button index in s.antwort, which has to be set before the call that asks. Store writes may still
 * be running when a call returns, so aufgabenAbwarten() comes before checks that depend on them.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/aufgaben/AllesAnsicht.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/aufgaben/KalenderAnsicht.h"
#include "Brovane/aufgaben/MonatsKasten.h"
#include "Brovane/kalender/AppleKalender.h"
#include "core/haushalt/FeiertagSpeicher.h"
#include "tests/Brovane/aufgaben/KalenderAufbau.h"
#include "tests/hilfe/TooltipText.h"

using namespace kalenderhilfe;

namespace {

// Sends press and release straight to the widget, without a real pointer. sendEvent delivers at
// once, so the effect can be checked on the next line. The release reports no button as held, as
// Qt does for a real one.
void klick(QWidget& w, const QPoint& p, Qt::KeyboardModifiers mod = {}) {
    QMouseEvent d(QEvent::MouseButtonPress, p, w.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mod);
    QApplication::sendEvent(&w, &d);
    QMouseEvent u(QEvent::MouseButtonRelease, p, w.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mod);
    QApplication::sendEvent(&w, &u);
}

// Titles in row order, so one comparison checks both which tasks are listed and how they are
// sorted.
std::vector<std::string> liste(const KalenderAnsicht& k) {
    std::vector<std::string> r;
    for (const auto& z : k.termine()->zeilen()) r.push_back(utf8(z.titel));
    return r;
}

// A holiday cache of North Rhine-Westphalia for 2026, as the store keeps it in its folder.
void feiertageAblegen(Aufbau& s) {
    FeiertagSpeicher f = FeiertagSpeicher::leer(FeiertagRegion{"DE", "DE-NW", "Nordrhein-Westfalen"});
    f.jahrEinfuegen(2026,
                    {{"2026-01-01", "2026-01-01", "Neujahr"}, {"2026-04-03", "2026-04-03", "Karfreitag"},
                     {"2026-04-06", "2026-04-06", "Ostermontag"}, {"2026-05-01", "2026-05-01", "Tag der Arbeit"},
                     {"2026-10-03", "2026-10-03", "Tag der <b>Deutschen</b> Einheit & mehr"},
                     {"2026-12-25", "2026-12-26", "Weihnachten"}},
                    {{"2026-03-30", "2026-04-11", "Osterferien"}, {"2026-07-20", "2026-09-01", "Sommerferien"},
                     {"2026-10-17", "2026-10-31", "Herbstferien"}, {"2026-12-23", "2027-01-06", "Weihnachtsferien"}});
    // The years around this one are there too, so that nothing is fetched.
    for (std::int64_t j : {2025, 2027})
        f.jahrEinfuegen(j, {}, {{std::to_string(j) + "-02-02", std::to_string(j) + "-02-06", "Winterferien"}});
    // The folder has to exist before the file is written, and the file before
    // feiertageCacheLesen() looks for it. The state chosen below is the same DE-NW as in the
    // cache.
    std::filesystem::create_directories(s.tmp / "app");
    testhilfe::dateiSchreiben(s.tmp / "app" / "Feiertage.json", f.json());
    s.tiloma->bundeslandSetzen("DE-NW");
    s.tiloma->feiertageCacheLesen();
}

}  // namespace

// A month box needs only its month, the year data and callbacks, so no store is built here. The
// three months cover the shortest grid, a first week belonging to the old year, and the longest
// grid.
TEST(KalenderAnsicht, MonatsKaestenWieNcal) {
    testhilfe::qtAnwendung();
    MonatsKasten::Daten d;
    d.jahr = 2027;
    MonatsKasten feb(2, d, {});
    // February 2027 starts on a Monday and has 28 days, so it fills exactly four rows with no
    // empty cell.
    EXPECT_EQ(feb.wochen().size(), 4u);
    EXPECT_EQ(feb.wochen()[0].tage[0], 1);
    MonatsKasten jan(1, d, {});
    // 1 January 2027 is a Friday: four zeros stand for the days of December, and the row carries
    // week 53 of 2026.
    ASSERT_EQ(jan.wochen()[0].kw, 53);
    EXPECT_EQ(jan.wochen()[0].tage, (std::array<int, 7>{0, 0, 0, 0, 1, 2, 3}));
    d.jahr = 2026;
    MonatsKasten mar(3, d, {});
    // 1 March 2026 is a Sunday, alone in its row. The other 30 days take four full weeks and two
    // days more, which makes six rows.
    ASSERT_EQ(mar.wochen().size(), 6u);
    EXPECT_EQ(mar.wochen()[0].tage, (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));

    // The week cell of January 2027's first row chooses the week from Monday 28 December 2026.
    d.jahr = 2027;
    // Stays empty until the first click reports a range; each later click overwrites it, so every
    // check sees the latest choice.
    std::optional<KalenderBereich> gewaehlt;
    MonatsKasten k(1, d, {[&](const KalenderBereich& b) { gewaehlt = b; }, {}});
    // The box is never shown, so it gets its size by hand before the cell rectangles are asked
    // for.
    k.resize(240, k.sizeHint().height());
    klick(k, k.wochenRect(0).center());
    ASSERT_TRUE(gewaehlt);
    EXPECT_EQ(*gewaehlt, KalenderBereich::woche(Tag{2026, 12, 28}));
    klick(k, k.tagRect(Tag{2027, 1, 13}).center());
    EXPECT_EQ(*gewaehlt, KalenderBereich::einTag(Tag{2027, 1, 13}));
    klick(k, k.kopfRect().center());
    EXPECT_EQ(*gewaehlt, KalenderBereich::imMonat(1));
}

TEST(KalenderAnsicht, JahrFeiertageListeUndBild) {
    Aufbau s({});
    Aufgabe a = aufgabe("A", "Zahnarzt", Tag{2026, 3, 18});
    a.uhrzeit = "10:00";
    Aufgabe b = aufgabe("B", "Bäcker", Tag{2026, 3, 18});
    // As text "10:00" would sort before "9:30"; this pair on one day shows that the list compares
    // minutes.
    b.uhrzeit = "9:30";
    Aufgabe urlaub = aufgabe("U", "Urlaub <Nordsee> & Meer", Tag{2026, 7, 27});
    urlaub.bis = Tag{2026, 8, 7};
    Aufgabe fertig = aufgabe("F", "Erledigt", Tag{2026, 3, 20});
    fertig.erledigt = true;
    Aufgabe wende = aufgabe("W", "Jahreswende", Tag{2026, 12, 30});
    // Ends in 2027 but must still be listed in 2026, and also in the week that spans both years.
    wende.bis = Tag{2027, 1, 2};
    Aufgabe folgt = aufgabe("K", "Folgetermin", Tag{2026, 3, 19});
    // A predecessor alone is enough for the row to be flagged as part of a chain, checked below
    // through kette.
    folgt.vorgaenger = "A";
    s.tiloma->aufgabenSchreiben({a, b, urlaub, fertig, wende, folgt, aufgabe("O", "Ohne Datum", std::nullopt),
                                 aufgabe("S", "Steuer", Tag{2026, 5, 31})});
    feiertageAblegen(s);
    KalenderAnsicht k(*s.tiloma, nullptr, s.umgebung());
    EXPECT_EQ(k.jahr(), 2026);
    EXPECT_EQ(k.bereichTitel()->text(), "Termine 2026");
    // By day, time as minutes (9:30 before 10:00), then title; done and undated never.
    EXPECT_EQ(liste(k), (std::vector<std::string>{"Bäcker", "Zahnarzt", "Folgetermin", "Steuer",
                                                  "Urlaub <Nordsee> & Meer", "Jahreswende"}));
    // Eight tasks were written; the done one and the undated one drop out, which leaves six.
    EXPECT_EQ(k.anzahl()->text(), "6 Termine");
    EXPECT_EQ(k.termine()->zeilen()[0].datum, "Mi., 18. März, 9:30");
    EXPECT_TRUE(k.termine()->zeilen()[2].kette);
    EXPECT_EQ(k.termine()->zeilen()[4].datum, "Mo., 27. Juli – Fr., 7. Aug.");
    // Done tasks still mark their day; tooltips show names and titles as written, lines kept.
    EXPECT_TRUE(k.kastenDaten().eintraege.contains(Tag{2026, 3, 20}));
    // The name holds markup characters. The check is on the text as displayed, so an unescaped
    // name would lose its <b> and fail.
    const QString hilfe = testhilfe::tooltipGezeigt(k.kasten(10)->hilfe(Tag{2026, 10, 3}));
    EXPECT_TRUE(hilfe.contains("Tag der <b>Deutschen</b> Einheit & mehr")) << hilfe.toStdString();
    // 28 July lies inside both the school holidays and the task's range. The holiday comes first
    // and the task follows on its own line.
    const QString ferien = testhilfe::tooltipGezeigt(k.kasten(7)->hilfe(Tag{2026, 7, 28}));
    EXPECT_TRUE(ferien.contains("Sommerferien\nUrlaub <Nordsee> & Meer")) << ferien.toStdString();
    EXPECT_TRUE(k.kasten(3)->hilfe(Tag{2026, 3, 17}).isEmpty());

    // A month, a week over the turn of the year, a day.
    k.kasten(3)->update();
    k.bereichSetzen(KalenderBereich::imMonat(3));
    EXPECT_EQ(k.bereichTitel()->text(), "März 2026");
    EXPECT_EQ(liste(k).size(), 3u);
    // The task from 30 December to 2 January overlaps this week, which is enough to be listed; it
    // need not start on the Monday.
    k.bereichSetzen(KalenderBereich::woche(Tag{2026, 12, 28}));
    EXPECT_EQ(k.bereichTitel()->text(), "KW 53 · 28. Dez. – 3. Jan.");
    EXPECT_EQ(liste(k), (std::vector<std::string>{"Jahreswende"}));
    k.bereichSetzen(KalenderBereich::einTag(Tag{2026, 3, 17}));
    EXPECT_EQ(k.anzahl()->text(), "0 Termine");
    // The view has not been shown yet, so isVisible() would be false either way. isHidden() tells
    // whether the label itself was hidden.
    EXPECT_FALSE(k.leerText()->isHidden());

    // Row clicks: plain selects only this one, the mark and modifier clicks toggle.
    k.bereichSetzen(KalenderBereich::imMonat(3));
    k.resize(1300, 900);
    k.show();
    // Row rectangles are only reliable once the list has been shown and laid out, so pending
    // events run before visualRect() is asked.
    QApplication::processEvents();
    // visualRect() is in viewport coordinates and the viewport takes the mouse events, so clicks
    // go there and not to the list itself.
    QWidget* vp = k.liste()->viewport();
    const QRect r0 = k.liste()->visualRect(k.termine()->index(0));
    const QRect r1 = k.liste()->visualRect(k.termine()->index(1));
    klick(*vp, QPoint(r0.center().x(), r0.center().y()));
    EXPECT_EQ(k.auswahl(), (IdMenge{"B"}));
    // Twelve pixels from the left edge lies on the row's mark, so this click adds A to the
    // selection where a click in the middle would replace B.
    klick(*vp, QPoint(r1.left() + 12, r1.center().y()));
    EXPECT_EQ(k.auswahl(), (IdMenge{"A", "B"}));
    EXPECT_TRUE(k.gewaehltText()->isVisible());
    EXPECT_EQ(k.gewaehltText()->text(), "2 gewählt");
    EXPECT_TRUE(k.kastenDaten().markiert.contains(Tag{2026, 3, 18}));
    // Dragging a selected row carries the whole selection, an unselected one only itself.
    EXPECT_EQ(k.ziehdaten("B"), "mervask-aufgaben:B,A");
    EXPECT_EQ(k.ziehdaten("K"), "mervask-aufgaben:K");
    // B is already selected, so the modifier click takes it out again and leaves A.
    klick(*vp, QPoint(r0.center().x(), r0.center().y()), Qt::ControlModifier);
    EXPECT_EQ(k.auswahl(), (IdMenge{"A"}));

    // The March range does not contain the July task U, so the range goes back to the whole year
    // before U is selected for the picture.
    k.bereichSetzen(KalenderBereich::ganzesJahr());
    k.nurDieseWaehlen("U");
    bild(k, "kalenderansicht-2026.png", {1400, 1000});
}

TEST(KalenderAnsicht, VerschiebenMitKetteFrageUndRueckgaengig) {
    Aufbau s({});
    Aufgabe a = aufgabe("A", "Streichen", Tag{2026, 3, 3});
    Aufgabe b = aufgabe("B", "Einräumen", Tag{2026, 3, 4});
    b.vorgaenger = "A";
    s.tiloma->aufgabenSchreiben({a, b, aufgabe("C", "Anderes", Tag{2026, 3, 20})});
    KalenderAnsicht k(*s.tiloma, nullptr, s.umgebung());
    // The file's text before any drop; comparing it whole shows that a refused drop writes nothing
    // at all.
    const std::string vorher = s.datei();

    // A drop on A's own day, a text without the prefix and unknown ids change nothing.
    EXPECT_FALSE(k.kasten(3)->ablegen({"mervask-aufgaben:A"}, Tag{2026, 3, 3}));
    EXPECT_FALSE(k.kasten(3)->ablegen({"A"}, Tag{2026, 3, 10}));
    EXPECT_FALSE(k.kasten(3)->ablegen({"mervask-aufgaben:X,Y"}, Tag{2026, 3, 10}));
    // One id of 1 << 20, that is 1,048,576, letters: it matches no task and is refused like the
    // other unknown ids.
    EXPECT_FALSE(k.kasten(3)->ablegen({"mervask-aufgaben:" + QString(1 << 20, 'A')}, Tag{2026, 3, 10}));
    EXPECT_TRUE(s.meldungen.empty());
    EXPECT_EQ(s.undo.count(), 0);
    EXPECT_EQ(s.datei(), vorher);

    // B follows A the next day: the question; "Nur wenn nötig" moves B along.
    s.antwort = 1;
    EXPECT_TRUE(k.kasten(3)->ablegen({"mervask-aufgaben:A"}, Tag{2026, 3, 10}));
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.meldungen[0].text, "Auf diese Termine folgen weitere Aufgaben. Mitverschieben?");
    EXPECT_EQ(s.meldungen[0].knoepfe,
              (QStringList{"Alle gleich weit", "Nur wenn nötig", "Nur diese", "Abbrechen"}));
    EXPECT_FALSE(k.offeneVerschiebung());
    EXPECT_EQ(s.finden("A")->datum, (Tag{2026, 3, 10}));
    // Left on the 4th, B would come before A on the 10th. It goes to the 11th, the day after A, as
    // before the move.
    EXPECT_EQ(s.finden("B")->datum, (Tag{2026, 3, 11}));
    EXPECT_NE(s.datei().find("2026-03-11"), std::string::npos);
    ASSERT_EQ(s.undo.count(), 1);
    EXPECT_EQ(s.undo.undoText(), "Termin verschieben");

    // A title changed after the move stays through the undo; both days come back.
    Aufgabe neu = *s.finden("B");
    neu.titel = "Einräumen und putzen";
    s.tiloma->aufgabeSpeichern(neu);
    s.undo.undo();
    EXPECT_EQ(s.finden("A")->datum, (Tag{2026, 3, 3}));
    EXPECT_EQ(s.finden("B")->datum, (Tag{2026, 3, 4}));
    EXPECT_EQ(s.finden("B")->titel, "Einräumen und putzen");
    EXPECT_FALSE(s.undo.canRedo());

    // "Abbrechen" writes nothing.
    s.antwort = 3;
    const std::string danach = s.datei();
    // True means that the drop was taken up, not that a date changed: the question was asked and
    // then cancelled.
    EXPECT_TRUE(k.kasten(3)->ablegen({"mervask-aufgaben:A"}, Tag{2026, 3, 12}));
    EXPECT_EQ(s.datei(), danach);
    EXPECT_FALSE(k.offeneVerschiebung());

    // A selection moves together; no follower outside it, no question.
    s.meldungen.clear();
    // nurDieseWaehlen() drops any earlier selection; the two toggles then add to it. The order
    // matters, as a toggle on a selected task would remove it.
    k.nurDieseWaehlen("A");
    k.auswahlUmschalten("B");
    k.auswahlUmschalten("C");
    // The selection's earliest day lands on the target: A goes from the 3rd to the 5th, so all
    // move by two days, B from the 4th to the 6th and C from the 20th to the 22nd. Though B is the
    // one dropped, its own day is not the measure.
    EXPECT_TRUE(k.kasten(3)->ablegen({"mervask-aufgaben:B"}, Tag{2026, 3, 5}));
    s.tiloma->aufgabenAbwarten();
    EXPECT_TRUE(s.meldungen.empty());
    EXPECT_EQ(s.finden("A")->datum, (Tag{2026, 3, 5}));
    EXPECT_EQ(s.finden("B")->datum, (Tag{2026, 3, 6}));
    EXPECT_EQ(s.finden("C")->datum, (Tag{2026, 3, 22}));
    EXPECT_EQ(s.undo.undoText(), "Termine verschieben");
}

TEST(KalenderAnsicht, NeueAufgabeJahrwechselUndSchalter) {
    Aufbau s({});
    AppleKalender::Umgebung au;
    au.einstellungen = &s.einstellungen;
    AppleKalender apple(std::move(au));
    bool schalter = true;
    // Both tools depend on what is passed in: the calendar object for the sync, the getter and
    // setter pair for switching the display.
    KalenderAnsicht k(*s.tiloma, &apple, s.umgebung(),
                      AufgabenWerkzeuge::Schalter{[&] { return schalter; }, [&](bool an) { schalter = an; }});
    EXPECT_TRUE(k.werkzeuge()->abgleich()->isEnabled());
    EXPECT_TRUE(k.werkzeuge()->darstellung()->isEnabled());
    k.neueAufgabe();
    ASSERT_EQ(k.auswahl().size(), 1u);
    // The shown year is the current one, so a new task gets today's date. It is also selected,
    // which is how the test finds its id.
    EXPECT_EQ(s.finden(*k.auswahl().begin())->datum, s.heute);
    EXPECT_EQ(s.finden(*k.auswahl().begin())->titel, "Neue Aufgabe");
    k.bereichSetzen(KalenderBereich::woche(Tag{2026, 3, 9}));
    k.jahrVor();
    EXPECT_EQ(k.jahr(), 2027);
    // A week belongs to one year, so changing the year drops it and shows the whole new year.
    EXPECT_EQ(k.bereich(), KalenderBereich::ganzesJahr());
    k.neueAufgabe();
    // Today is not in 2027, so the new task falls on the first day of the shown year.
    EXPECT_EQ(s.finden(*k.auswahl().begin())->datum, (Tag{2027, 1, 1}));
    k.diesesJahr();
    EXPECT_EQ(k.jahr(), 2026);

    // The sync pane takes the place of the details; "Fertig" closes it.
    k.show();
    // The view is shown first, since isVisible() is true only when the parents are visible too.
    k.zeigeAbgleichSetzen(true);
    EXPECT_TRUE(k.rechts()->isVisible());
    bild(k, "kalenderansicht-abgleich.png", {1400, 900});
    k.zeigeAbgleichSetzen(false);
    // The right side stays open as long as the details are wanted, so it closes only after both
    // panes are off. The choice is kept in the settings.
    k.zeigeDetailsSetzen(false);
    EXPECT_FALSE(k.rechts()->isVisible());
    EXPECT_FALSE(s.einstellungen.value("aufgabenDetails").toBool());

    // The view of all tasks flips between list and calendar through the switch.
    AllesAnsicht alles(*s.tiloma, {}, s.umgebung(), &apple);
    // The view of all tasks starts with the list; the assertion guards the pointer used next.
    ASSERT_TRUE(alles.liste());
    EXPECT_TRUE(alles.liste()->werkzeuge()->darstellung()->isEnabled());
    alles.kalenderSetzen(true);
    EXPECT_TRUE(alles.kalender());
    EXPECT_TRUE(s.einstellungen.value("aufgabenAllesKalender").toBool());
}

TEST(KalenderAnsicht, FeiertagsjahrWaehrendEinesLadensFolgtDanach) {
    Aufbau s({});
    // A load is running: the store takes no request now.
    s.tiloma->feiertageLaedtSetzen(true);
    KalenderAnsicht k(*s.tiloma, nullptr, s.umgebung());
    k.show();
    QApplication::processEvents();
    // Two steps while the load runs: 2027 is passed over and only 2028 is still wanted when it
    // ends.
    k.jahrVor();
    k.jahrVor();
    EXPECT_EQ(k.jahr(), 2028);
    // When it ends, the last year asked for is asked for at once (a new load starts).
    s.tiloma->feiertageLaedtSetzen(false);
    // The setter itself starts the next load, so the flag is true again right after being set to
    // false. The wait below then lets that load finish.
    EXPECT_TRUE(s.tiloma->feiertageLaedt());
    EXPECT_TRUE(testhilfe::warteBis([&] { return !s.tiloma->feiertageLaedt(); }));
    // The failed fetch is named in the legend.
    EXPECT_FALSE(k.feiertageFehler()->text().isEmpty());
}
