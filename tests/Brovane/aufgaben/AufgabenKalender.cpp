/*
 * Drives the week and month calendar widgets, and the task view that hosts them, through synthetic
 * mouse clicks and checks the cells they report. A `Quelle` holds tasks, today's date and
 * selection, and hands them to a calendar as callbacks. Tests read `zellen()` for dates, headings
 * and entries, then click at an entry's rectangle and look for the result in the selection. The
 * last test goes through the settings instead and checks when the view swaps its table for a
 * calendar.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTableView>

#include "Brovane/aufgaben/AufgabenKalender.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "tests/Brovane/aufgaben/KalenderAufbau.h"

using namespace kalenderhilfe;

namespace {

// The callbacks from `q()` capture `this`, so a `Quelle` must stay in place and outlive its
// calendar. In return, a later change to a field reaches a calendar that already exists.
struct Quelle {
    std::vector<Aufgabe> aufgaben;
    Tag heute;
    IdMenge auswahl;
    KalenderQuelle q() {
        // The spelled-out return type matters: without it the lambda would return a copy of the
        // vector.
        return {[this]() -> const std::vector<Aufgabe>& { return aufgaben; }, [this] { return heute; },
                [this] { return auswahl; }, [this](const IdMenge& ids) { auswahl = ids; }};
    }
};

// The result points into `zs`, so the vector must outlive it; a day without a cell gives nullptr.
const AufgabenKalenderFlaeche::TagZelle* zelle(const std::vector<AufgabenKalenderFlaeche::TagZelle>& zs, const Tag& t) {
    for (const auto& z : zs)
        if (z.tag == t) return &z;
    return nullptr;
}

std::vector<std::string> titel(const AufgabenKalenderFlaeche::TagZelle& z) {
    std::vector<std::string> r;
    for (const auto& e : z.eintraege) r.push_back(utf8(e.titel));
    return r;
}

// `p` is in the widget's own coordinates. `sendEvent` delivers synchronously, so the effect can be
// checked as soon as this returns.
void klick(QWidget& w, const QPoint& p, Qt::KeyboardModifiers mod = {}) {
    QMouseEvent d(QEvent::MouseButtonPress, p, w.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mod);
    QApplication::sendEvent(&w, &d);
    QMouseEvent u(QEvent::MouseButtonRelease, p, w.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mod);
    QApplication::sendEvent(&w, &u);
}

}  // namespace

TEST(WochenMonatsKalender, MonatZeilenUeberlaufUndUeberfaelligesUnterHeute) {
    testhilfe::qtAnwendung();
    Quelle q;
    const Tag montag{2026, 3, 16};
    q.heute = montag;
    // Five entries on Wednesday, times sorted by minutes; an overdue task from last Friday.
    Aufgabe a = aufgabe("a", "Zehn", Tag{2026, 3, 18});
    a.uhrzeit = "10:00";
    Aufgabe b = aufgabe("b", "Halb zehn", Tag{2026, 3, 18});
    // No leading zero on purpose: compared as text, "10:00" would come before "9:30".
    b.uhrzeit = "9:30";
    Aufgabe vier = aufgabe("d", "Vier", Tag{2026, 3, 18});
    vier.uhrzeit = "12:00";
    Aufgabe fuenf = aufgabe("e", "Fünf", Tag{2026, 3, 18});
    fuenf.uhrzeit = "11:00";
    q.aufgaben = {a, b, aufgabe("c", "ohne Zeit", Tag{2026, 3, 18}), vier, fuenf,
                  aufgabe("alt", "Überfällig", Tag{2026, 3, 13}), aufgabe("h", "Heute", montag)};
    Aufgabe fertig = aufgabe("f", "Fertig", montag);
    // Due today, so only the done flag can keep it out of today's cell.
    fertig.erledigt = true;
    q.aufgaben.push_back(fertig);
    MonatsKalender m(q.q());
    m.resize(1000, 700);
    EXPECT_EQ(m.zeilenAnzahl(), 5);
    const auto zs = m.zellen();
    ASSERT_EQ(zs.size(), 35u);
    EXPECT_EQ(zs.front().tag, montag);
    EXPECT_EQ(zs.back().tag, (Tag{2026, 4, 19}));
    EXPECT_FALSE(zs.back().imBereich);  // today + 34

    const auto* mi = zelle(zs, Tag{2026, 3, 18});
    ASSERT_TRUE(mi);
    // Untimed first, then 9:30, 10:00 and 11:00; the fifth entry, "Vier" at 12:00, is the one
    // counted in `mehr`.
    EXPECT_EQ(titel(*mi), (std::vector<std::string>{"ohne Zeit", "Halb zehn", "Zehn", "Fünf"}));
    EXPECT_EQ(mi->mehr, "+ 1 weitere");
    // Today: its own task, then the overdue one again at the end; the done one never.
    EXPECT_EQ(titel(*zelle(zs, montag)), (std::vector<std::string>{"Heute", "Überfällig"}));
    EXPECT_TRUE(zelle(zs, montag)->eintraege.back().ueberfaellig);
    EXPECT_TRUE(zelle(zs, Tag{2026, 4, 1})->kopf == "1. Apr.");

    // A Sunday gives six rows, the first holding the six days before today.
    q.heute = Tag{2026, 3, 22};
    // Rows start on Monday, 16 March; five of them would end on 19 April, only 28 days after
    // today.
    EXPECT_EQ(m.zeilenAnzahl(), 6);
    const auto zs6 = m.zellen();
    EXPECT_EQ(zs6.size(), 42u);
    EXPECT_FALSE(zs6.front().imBereich);
    EXPECT_TRUE(zs6[6].heute);
}

TEST(WochenMonatsKalender, KlickWaehltNurDiesenEintragUndBilder) {
    testhilfe::qtAnwendung();
    Quelle q;
    q.heute = Tag{2026, 3, 18};
    Aufgabe w = aufgabe("w", "Wichtige Sache mit einem langen Titel, der umbricht", Tag{2026, 3, 19});
    w.wichtigkeit = 3;
    Aufgabe t = aufgabe("t", "Zahnarzt", Tag{2026, 3, 18});
    t.uhrzeit = "9:30";
    q.aufgaben = {aufgabe("alt", "Überfällig", Tag{2026, 3, 16}), w, t, aufgabe("x", "Einkauf", Tag{2026, 3, 20}),
                  aufgabe("y", "Wochenende", Tag{2026, 3, 21})};
    // Three entries are selected beforehand, so the click has to replace the selection, not extend
    // it.
    q.auswahl = {"alt", "x", "y"};
    WochenKalender k(q.q());
    k.resize(1000, 420);
    const auto zs = k.zellen();
    ASSERT_EQ(zs.size(), 7u);
    EXPECT_EQ(zs[0].tag, (Tag{2026, 3, 16}));
    EXPECT_EQ(zs[0].kopf, "Mo.");
    // The overdue task stands on its own Monday and again under today.
    EXPECT_EQ(titel(zs[0]), (std::vector<std::string>{"Überfällig"}));
    EXPECT_EQ(titel(zs[2]), (std::vector<std::string>{"Zahnarzt", "Überfällig"}));
    EXPECT_TRUE(zs[3].eintraege[0].wichtig);
    kalenderhilfe::bild(k, "wochenkalender.png", {1000, 420});
    klick(k, zs[3].eintraege[0].rect.center());
    EXPECT_EQ(q.auswahl, (IdMenge{"w"}));
    // A second click on the selected entry must not toggle it off.
    klick(k, zs[3].eintraege[0].rect.center());
    EXPECT_EQ(q.auswahl, (IdMenge{"w"}));
    // A click beside every entry changes nothing.
    klick(k, QPoint(zs[6].rect.center().x(), zs[6].rect.bottom() - 5));
    EXPECT_EQ(q.auswahl, (IdMenge{"w"}));

    for (int i = 0; i < 6; ++i) q.aufgaben.push_back(aufgabe("m" + std::to_string(i), "Termin " + std::to_string(i), Tag{2026, 3, 25}));
    MonatsKalender m(q.q());
    kalenderhilfe::bild(m, "monatskalender.png", {1000, 640});
}

TEST(WochenMonatsKalender, AufgabenlisteZeigtKalenderStattTabelle) {
    Aufbau s({aufgabe("a", "Heute", Tag{2026, 3, 16}), aufgabe("b", "Morgen", Tag{2026, 3, 17})});
    // Set before the view is built, which then comes up with the calendar without a further call.
    s.einstellungen.setValue("aufgabenKalender", true);
    AufgabenAnsicht::Eingaben e;
    e.sicht = AufgabenSicht{AufgabenSicht::Art::band, AufgabenBand::woche, {}};
    AufgabenAnsicht l(*s.tiloma, e, s.umgebung());
    l.resize(1000, 500);
    // `isVisible()` is false for any child of a hidden window, so the table checks below mean
    // something only once the view is shown.
    l.show();
    ASSERT_TRUE(qobject_cast<WochenKalender*>(l.kalender()));
    EXPECT_FALSE(l.tabelle()->isVisible());
    EXPECT_TRUE(l.werkzeuge()->darstellung()->isEnabled());
    EXPECT_FALSE(l.werkzeuge()->heute()->isEnabled());
    // A click in the calendar is the list's selection.
    auto* k = static_cast<WochenKalender*>(l.kalender());
    klick(*k, k->zellen()[1].eintraege[0].rect.center());
    EXPECT_EQ(l.auswahl(), (IdMenge{"b"}));
    // Switching back also stores false in the settings, which is why the key is set to true again
    // below.
    l.alsKalenderSetzen(false);
    EXPECT_FALSE(l.kalender());
    EXPECT_TRUE(l.tabelle()->isVisible());
    EXPECT_FALSE(s.einstellungen.value("aufgabenKalender").toBool());

    // The band of 30 days gets the month calendar; other bands never a calendar.
    s.einstellungen.setValue("aufgabenKalender", true);
    e.sicht.band = AufgabenBand::tage30;
    AufgabenAnsicht m(*s.tiloma, e, s.umgebung());
    EXPECT_TRUE(qobject_cast<MonatsKalender*>(m.kalender()));
    e.sicht.band = AufgabenBand::heute;
    AufgabenAnsicht h(*s.tiloma, e, s.umgebung());
    EXPECT_FALSE(h.kalender());
    EXPECT_FALSE(h.werkzeuge()->darstellung()->isEnabled());
}
