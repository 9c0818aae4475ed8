/*
 * Checks the step between the task list and the calendar: which event a task wants, and which
 * actions bring the events already there into line with it. termin() builds the wanted event, or
 * none; its stand() is a fingerprint that notizText() writes into the note together with the task
 * id, and markeLesen() recovers both from a note. plan() pairs events with tasks by that id and
 * compares them. Apart from one test that lets Python compute a fingerprint, everything works on
 * values in memory.
 */
#include "core/aufgaben/Kalenderabgleich.h"

#include <gtest/gtest.h>

#include "tests/hilfe/TestHilfe.h"

using namespace Kalenderabgleich;

namespace {

Aufgabe aufgabe(std::string id, std::optional<Tag> datum, std::string uhrzeit = {}) {
    Aufgabe a;
    a.id = std::move(id);
    a.titel = "Titel " + a.id;
    a.datum = datum;
    a.uhrzeit = std::move(uhrzeit);
    return a;
}

// Describes the event as a calendar would return it untouched, so plan() finds nothing to do for
// it. The tests then spoil a single field and expect plan() to notice.
Vorhanden vorhandenFuer(const Termin& t, std::string ref) {
    return {std::move(ref), t.id, t.stand(), t.titel, t.von,
            t.uhrzeit ? std::optional<std::string>(*t.uhrzeit) : std::nullopt};
}

}  // namespace

TEST(KalenderabgleichTermin, FelderAusDerAufgabe) {
    Aufgabe a = aufgabe("A1", Tag{2025, 6, 10}, "09:30");
    a.bis = Tag{2025, 6, 12};
    a.details = "  Schlüssel mitnehmen \n";
    a.kategorien = {"Haus", "Garten"};
    a.jaehrlich = true;
    auto t = termin(a, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->von, (Tag{2025, 6, 10}));
    EXPECT_EQ(t->bis, (Tag{2025, 6, 12}));
    EXPECT_EQ(t->uhrzeit, "09:30");
    // The task sets neither a duration nor reminders, so the 60 minutes here and the 15 minutes
    // below are the defaults for an event with a time.
    EXPECT_EQ(t->dauerMinuten, 60);
    EXPECT_TRUE(t->jaehrlich);
    // The details lose their outer white space; a blank line then separates them from the category
    // path.
    EXPECT_EQ(t->notiz, "Schlüssel mitnehmen\n\nKategorie: Haus \u203A Garten");
    EXPECT_EQ(t->alarmMinuten, 15);
    EXPECT_FALSE(t->ganztags());
}

TEST(KalenderabgleichTermin, Faelle) {
    Aufgabe ohneDatum = aufgabe("U", std::nullopt);
    // Keeping done tasks does not help a task without a date: there is no day to put it on.
    EXPECT_FALSE(termin(ohneDatum, true));

    Aufgabe erledigt = aufgabe("E", Tag{2025, 1, 2});
    erledigt.erledigt = true;
    EXPECT_FALSE(termin(erledigt, false));
    ASSERT_TRUE(termin(erledigt, true));
    EXPECT_EQ(termin(erledigt, true)->titel, "\u2713 Titel E");

    Aufgabe rueckwaerts = aufgabe("R", Tag{2025, 6, 10});
    // An end before the start is raised to the start, so the 8th becomes the 10th.
    rueckwaerts.bis = Tag{2025, 6, 8};
    EXPECT_EQ(termin(rueckwaerts, false)->bis, (Tag{2025, 6, 10}));

    Aufgabe ganztags = aufgabe("G", Tag{2025, 6, 10});
    ganztags.dauerMinuten = 90;
    auto g = termin(ganztags, false);
    EXPECT_TRUE(g->ganztags());
    EXPECT_EQ(g->dauerMinuten, 90);
    // Without a time the default reminder comes three days ahead: 3 * 24 * 60 = 4320 minutes.
    EXPECT_EQ(g->alarmMinuten, 4320);

    Aufgabe still = aufgabe("S", Tag{2025, 6, 10}, "10:00");
    still.erinnerungen = {"off", "off", "off"};
    EXPECT_EQ(termin(still, false)->alarmMinuten, std::nullopt);

    Aufgabe leer = aufgabe("L", Tag{2025, 6, 10});
    // Details of nothing but blanks and line ends leave an empty note, so the mark lines open the
    // text without blank lines before them.
    leer.details = " \n\r\n ";
    auto l = termin(leer, false);
    EXPECT_EQ(l->notiz, "");
    EXPECT_TRUE(l->notizText().starts_with("Mervask-ID: L\nMervask-Stand: "));
}

TEST(KalenderabgleichStand, StimmtMitPythonUeberein) {
    // Python recomputes the 64-bit FNV-1a hash over the UTF-8 fields joined by the byte 0x1f.
    // Order and spelling of the fields are part of the result: the yearly flag goes last as "1",
    // and the time enters as written, "9:30", not "09:30". A change to either would make every
    // stored fingerprint look outdated.
    Termin t{"ID-ä", "Zahnarzt ✓", Tag{2025, 3, 4}, Tag{2025, 3, 5}, "9:30", 45, true, "Notiz\n\nZeile", 15};
    testhilfe::TempOrdner ordner;
    // The raw literal leaves \n and \x1f as escapes for Python to resolve; the empty end keeps a
    // line break out of the output compared below.
    testhilfe::dateiSchreiben(ordner / "fnv.py", R"(
felder = ["ID-ä", "Zahnarzt ✓", "2025-03-04", "2025-03-05", "9:30", "45", "Notiz\n\nZeile", "15", "1"]
h = 14695981039346656037
for b in "\x1f".join(felder).encode("utf-8"):
    h = ((h ^ b) * 1099511628211) % 2**64
print(format(h, "x"), end="")
)");
    EXPECT_EQ(t.stand(), testhilfe::befehlAusgabe("python3 " + (ordner / "fnv.py").string()));
    EXPECT_EQ(t.notizText(), "Notiz\n\nZeile\n\nMervask-ID: ID-ä\nMervask-Stand: " + t.stand());

    // Absent time and reminder must still give a fingerprint of lower-case hexadecimal digits, and
    // a different one.
    Termin ohne = t;
    ohne.uhrzeit.reset();
    ohne.alarmMinuten.reset();
    EXPECT_NE(ohne.stand(), t.stand());
    EXPECT_EQ(ohne.stand().find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(KalenderabgleichMarke, Lesen) {
    struct Fall {
        std::optional<std::string> notiz;
        std::optional<Marke> erwartet;
    };
    // A mark line must start at the line's beginning with a space after the colon, and a lone \r
    // ends a line just as \n does. Blanks around the id are dropped, an id of blanks alone is no
    // mark even if a fingerprint follows, and of two ids the last one wins.
    const Fall faelle[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"Mervask-ID: A\nMervask-Stand: ff", Marke{"A", "ff"}},
        {"Text davor\r\nMervask-ID:  B \t\rmehr Text\nMervask-Stand: 12\nnoch", Marke{"B", "12"}},
        {"Mervask-ID: C", Marke{"C", std::nullopt}},
        {"Mervask-ID:    \nMervask-Stand: 1", std::nullopt},
        {"Mervask-ID:D", std::nullopt},
        {" Mervask-ID: E", std::nullopt},
        {"Mervask-ID: F\nMervask-ID: G", Marke{"G", std::nullopt}},
    };
    for (const auto& f : faelle) EXPECT_EQ(markeLesen(f.notiz), f.erwartet) << f.notiz.value_or("<none>");
}

TEST(KalenderabgleichUhrzeit, Zerlegen) {
    struct Fall {
        const char* text;
        std::int64_t stunde, minute;
    };
    // Parts between colons that are not usable numbers are dropped before the first two are taken
    // as hour and minute. So in "99999999999:1" the oversized part vanishes and 1 becomes the
    // hour, while "abc" leaves nothing and falls back to 9:00. Signs are accepted and the range is
    // not checked: -1 stays -1.
    const Fall faelle[] = {{"14", 14, 0}, {"7:5", 7, 5}, {"abc", 9, 0}, {"09:30", 9, 30},
                           {"::10::x:20", 10, 20}, {"99999999999:1", 1, 0}, {"-1:+5", -1, 5}};
    for (const auto& f : faelle) {
        auto u = uhrzeitZerlegen(f.text);
        EXPECT_EQ(u.stunde, f.stunde) << f.text;
        EXPECT_EQ(u.minute, f.minute) << f.text;
    }
}

TEST(KalenderabgleichPlan, Faelle) {
    Aufgabe a = aufgabe("A", Tag{2025, 6, 1}, "9:30");
    Aufgabe b = aufgabe("B", Tag{2025, 6, 2});
    Aufgabe c = aufgabe("C", Tag{2025, 6, 3});
    Aufgabe ohne = aufgabe("D", std::nullopt);
    Termin ta = *termin(a, false), tb = *termin(b, false), tc = *termin(c, false);

    // Written "09:30" in the calendar, "9:30" in the task: one time, nothing to do.
    Vorhanden va = vorhandenFuer(ta, "a.ics");
    va.uhrzeit = "09:30";
    EXPECT_TRUE(plan({a}, {va}, false).empty());

    // Duplicate, deleted task, undated task, missing event.
    Vorhanden vd{"d.ics", "D", "1", "x", Tag{2025, 1, 1}, std::nullopt};
    Vorhanden vx{"x.ics", "X", "1", "x", Tag{2025, 1, 1}, std::nullopt};
    Vorhanden va2 = vorhandenFuer(ta, "a2.ics");
    // Deletions follow the order of the events passed in, and the creation comes after them. The
    // first event for A is kept and the later one goes as the duplicate; C matches and causes no
    // action.
    auto p = plan({a, b, ohne, c}, {va, vd, va2, vx, vorhandenFuer(tc, "c.ics")}, false);
    std::vector<Aktion> erwartet{Aktion::loeschen("d.ics"), Aktion::loeschen("a2.ics"), Aktion::loeschen("x.ics"),
                                 Aktion::anlegen(tb)};
    EXPECT_EQ(p, erwartet);

    // Title edited by hand, moved day, other time, no or old fingerprint: changed back.
    Vorhanden titel = vorhandenFuer(tb, "b.ics");
    // The fingerprint still matches here, so only a direct comparison of the title can reveal the
    // edit; the same holds for the day and the time below.
    titel.titel = "Von Hand";
    Vorhanden tag = vorhandenFuer(tb, "b.ics");
    tag.von = Tag{2025, 7, 1};
    Vorhanden zeit = vorhandenFuer(ta, "a.ics");
    zeit.uhrzeit = "10:30";
    Vorhanden ganztags = vorhandenFuer(ta, "a.ics");
    ganztags.uhrzeit.reset();
    Vorhanden ohneStand = vorhandenFuer(tb, "b.ics");
    ohneStand.stand.reset();
    for (const auto& v : {titel, tag, ohneStand})
        EXPECT_EQ(plan({b}, {v}, false), std::vector<Aktion>{Aktion::aendern("b.ics", tb)});
    for (const auto& v : {zeit, ganztags})
        EXPECT_EQ(plan({a}, {v}, false), std::vector<Aktion>{Aktion::aendern("a.ics", ta)});

    Aufgabe neueDetails = b;
    // Details are not among the fields read back, so the differing fingerprint alone shows this
    // change.
    neueDetails.details = "neu";
    EXPECT_EQ(plan({neueDetails}, {vorhandenFuer(tb, "b.ics")}, false),
              std::vector<Aktion>{Aktion::aendern("b.ics", *termin(neueDetails, false))});

    // A yearly event's day is not compared: the phone may show another occurrence.
    Aufgabe jaehrlich = b;
    jaehrlich.jaehrlich = true;
    Termin tj = *termin(jaehrlich, false);
    Vorhanden vj = vorhandenFuer(tj, "j.ics");
    vj.von = Tag{2026, 6, 2};
    EXPECT_TRUE(plan({jaehrlich}, {vj}, false).empty());

    // Several tasks with one id: the first with an event counts.
    Aufgabe zweitesB = aufgabe("B", Tag{2030, 1, 1});
    // The undated entry yields no event and is passed over, so b supplies the event and the 2030
    // entry is ignored.
    Aufgabe erstesOhne = aufgabe("B", std::nullopt);
    EXPECT_EQ(plan({erstesOhne, b, zweitesB}, {}, false), std::vector<Aktion>{Aktion::anlegen(tb)});

    // Done task: deleted unless kept, then changed to its checked title.
    Aufgabe fertig = c;
    fertig.erledigt = true;
    EXPECT_EQ(plan({fertig}, {vorhandenFuer(tc, "c.ics")}, false), std::vector<Aktion>{Aktion::loeschen("c.ics")});
    EXPECT_EQ(plan({fertig}, {vorhandenFuer(tc, "c.ics")}, true),
              std::vector<Aktion>{Aktion::aendern("c.ics", *termin(fertig, true))});
}

// A time past midnight ("24:30") is half past midnight of the next day; the event read
// back from the calendar is that event, so a second run changes nothing.
TEST(KalenderabgleichTermin, UhrzeitNachMitternacht) {
    Aufgabe spaet = aufgabe("S", Tag{2026, 12, 18}, "24:30");
    spaet.dauerMinuten = 30;
    const Termin t = *termin(spaet, false);
    EXPECT_EQ(t.von, (Tag{2026, 12, 19}));
    EXPECT_EQ(t.bis, (Tag{2026, 12, 19}));
    EXPECT_EQ(t.uhrzeit, "00:30");
    // Written out by hand with the shifted day and time. Were plan() to compare the task's own
    // 18th and "24:30" with these, each run would change the event again.
    Vorhanden gelesen{"s.ics", "S", t.stand(), t.titel, Tag{2026, 12, 19}, "00:30"};
    EXPECT_TRUE(plan({spaet}, {gelesen}, false).empty());

    // Within the day nothing moves.
    const Termin frueh = *termin(aufgabe("F", Tag{2026, 12, 18}, "23:59"), false);
    EXPECT_EQ(frueh.von, (Tag{2026, 12, 18}));
    EXPECT_EQ(frueh.uhrzeit, "23:59");
}
