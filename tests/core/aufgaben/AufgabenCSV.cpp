/*
 * Pins how task lists are read from and written to CSV tables: the exact bytes of the current
 * form, the spellings accepted in headers and cells, the older form with its separate repeat file,
 * and columns the program does not know. Single-cell cases go through tabelle and lies, which put
 * a few cells under the writer's own header and read one task back. Round-trip tests run the full
 * path from text to table to tasks and back to text, so a change to reader or writer shows up as a
 * difference in bytes or tasks. The tests share no mutable state.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/aufgaben/WiederholungDatei.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

using Slots = std::vector<std::string>;
using Zellen = std::vector<std::pair<const char*, const char*>>;

// The year is taken literally: t(24, 1, 2) is the year 24, not 2024. The day must exist, since the
// result is dereferenced unchecked.
Tag t(std::int64_t j, std::int64_t m, std::int64_t d) { return *Tag::init(j, m, d); }

// A table of the current form with one row holding the given cells; "Text" defaults to "T".
Tabelle tabelle(Zellen zellen, bool mitText = true) {
    // Writing an empty list yields just the header, so these tests follow the writer's columns
    // without a second copy of the names.
    Tabelle tab = AufgabenCSV::schreiben({});
    Zeile zeile(tab.kopf.size());
    for (const auto& [name, wert] : zellen) {
        auto i = tab.spaltenIndex(name);
        // An unknown name gets a new column at the end. Header and row must grow together, or
        // later cells would be read under the wrong name.
        if (!i) {
            tab.kopf.push_back(name);
            zeile.push_back(wert);
        } else {
            zeile[*i] = wert;
        }
    }
    // The reader drops rows without a title, so a case about another cell would yield no task at
    // all. An explicitly empty "Text" is replaced too, unless mitText is false.
    if (mitText && zeile[*tab.spaltenIndex("Text")].empty()) zeile[*tab.spaltenIndex("Text")] = "T";
    tab.zeilen.push_back(zeile);
    return tab;
}

// Reads one row with no entries from the repeat file, so whatever rule comes out stems from the
// row itself.
Aufgabe lies(Zellen zellen) {
    auto aufgaben = AufgabenCSV::lesen(tabelle(zellen), {});
    // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a task. The empty task below keeps front() from being called on an
    // empty list.
    EXPECT_EQ(aufgaben.size(), 1u);
    return aufgaben.empty() ? Aufgabe{} : aufgaben.front();
}

// Checks the form only: 36 characters, dashes at 8, 13, 18 and 23, and digits or capital A to F
// elsewhere. Lower-case hex digits fail.
bool siehtAusWieUuid(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        char c = id[i];
        bool strich = i == 8 || i == 13 || i == 18 || i == 23;
        if (strich ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

// The test file must already be in the form the writer produces, down to line ends and quoting, as
// the comparison is byte for byte.
TEST(AufgabenCSV, AktuelleFormBleibtByteGleich) {
    const std::string bytes = testhilfe::dateiLesen(testhilfe::testdaten("aufgaben/Aufgaben.csv"));
    const auto aufgaben = AufgabenCSV::lesen(CSV::lesen(bytes), {});
    // ASSERT, because the lines below index up to 5 and must not run on a shorter list.
    ASSERT_EQ(aufgaben.size(), 7u);
    EXPECT_EQ(CSV::schreiben(AufgabenCSV::schreiben(aufgaben)), bytes);

    // A few fields, to see that the round trip did not pass the cells through blindly.
    const Aufgabe& rasen = aufgaben[0];
    // Line breaks inside a quoted cell stay as CRLF, and the separator within the text does not
    // split the cell.
    EXPECT_EQ(rasen.details, "Zuerst tanken; dann mähen\r\n- [ ] Benzin\r\n- [x] Messer");
    EXPECT_EQ(rasen.tags, (Slots{"Wochenende", "draußen"}));
    // The time keeps its one-digit hour. Padding it to "09:30" would break the byte comparison
    // above.
    EXPECT_EQ(rasen.uhrzeit, "9:30");
    EXPECT_EQ(rasen.erinnerungen, (Slots{"15m", "1h", "1d@09:00"}));
    EXPECT_EQ(rasen.rhythmus, Wiederholung::woechentlich);
    EXPECT_EQ(aufgaben[1].titel, "Bericht \"Q1\" abgeben");
    EXPECT_EQ(aufgaben[1].rhythmusTag, 31);
    // A yearly task has no repeat rule; its flag is separate, yet the remembered day 29 is kept in
    // rhythmusTag.
    EXPECT_TRUE(aufgaben[2].jaehrlich);
    EXPECT_EQ(aufgaben[2].rhythmus, std::nullopt);
    EXPECT_EQ(aufgaben[2].rhythmusTag, 29);
    // This value means done on an unknown day. It is kept as text, since it is not a calendar day.
    EXPECT_EQ(aufgaben[4].erledigtAm, "0000-00-00");
    EXPECT_EQ(aufgaben[5].kategorien, (Slots{"A", "B", "C", "D"}));
}

TEST(AufgabenCSV, AlteFormMitNebendatei) {
    const auto tab = CSV::lesen(testhilfe::dateiLesen(testhilfe::testdaten("aufgaben/alt/Aufgaben.csv")));
    // In the older form the repeat rules live in a second file and are matched to tasks by id, so
    // both files have to be read before the tasks are.
    const auto wdh = WiederholungDatei::lesen(testhilfe::dateiLesen(testhilfe::testdaten("aufgaben/alt/Wiederholung.csv")));
    const auto aufgaben = AufgabenCSV::lesen(tab, wdh);

    // A reminder's slot has a meaning of its own: {"off", "", "1d"} leaves the second slot blank
    // instead of moving "1d" forward.
    auto aufgabe = [](Aufgabe a, Slots slots) {
        a.erinnerungen = std::move(slots);
        return a;
    };
    const std::vector<Aufgabe> erwartet{
        aufgabe(Aufgabe{.id = "a1", .titel = "Zahnarzt", .wichtigkeit = 3, .datum = t(2024, 3, 5), .uhrzeit = "10:00",
                 .termin = true, .kategorien = {"Gesundheit"}},
                {"15m", "1h", ""}),
        aufgabe(Aufgabe{.id = "a2", .titel = "Miete", .datum = t(2024, 3, 1), .kategorien = {"Finanzen"},
                 .rhythmus = Wiederholung::monatlich, .rhythmusTag = 31},
                {"off", "", "1d"}),
        aufgabe(Aufgabe{.id = "a3", .titel = "Steuer", .wichtigkeit = 3, .datum = t(2024, 5, 31),
                 .rhythmus = Wiederholung::woechentlich},
                {"", "", "1d"}),
        aufgabe(Aufgabe{.id = "a4", .titel = "Notiz", .erledigt = true, .erledigtAm = "0000-00-00"}, {"", "", ""}),
        aufgabe(Aufgabe{.id = "a5", .titel = "Termin", .datum = t(2024, 6, 1), .uhrzeit = "9:00", .termin = true},
                {"off", "1h", ""}),
        aufgabe(Aufgabe{.id = "a6", .titel = "Geburtstag Opa", .datum = t(2024, 2, 29), .termin = true, .jaehrlich = true,
                 .rhythmusTag = 29},
                {"", "", ""}),
        aufgabe(Aufgabe{.id = "a7", .titel = "Jour fixe", .datum = t(2024, 1, 8), .rhythmus = Wiederholung::monat2},
                {"", "", ""}),
    };
    // Guards the loop, which indexes both lists with the same counter.
    ASSERT_EQ(aufgaben.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(aufgaben[i], erwartet[i]) << erwartet[i].id;
        EXPECT_EQ(aufgaben[i].uhrzeit, erwartet[i].uhrzeit);  // equality compares minutes only
    }

    // Written back, the file takes the current form and carries the rules itself.
    auto neu = CSV::lesen(CSV::schreiben(AufgabenCSV::schreiben(aufgaben)));
    EXPECT_EQ(neu.kopf.size(), 24u);
    // Read with no repeat entries this time: the rules can only come from the Repeat column just
    // written.
    EXPECT_EQ(AufgabenCSV::lesen(neu, {}), aufgaben);
}

// The presence of the column decides, not its content: an empty Repeat cell means no repetition
// even though the repeat file says daily for a1.
TEST(AufgabenCSV, RepeatSpalteSchlaegtNebendatei) {
    const Wiederholungseintraege wdh{{"a1", {Wiederholung::taeglich, {}}}};
    auto mit = AufgabenCSV::lesen(tabelle({{"ID", "a1"}, {"Repeat", ""}}), wdh);
    ASSERT_EQ(mit.size(), 1u);
    EXPECT_EQ(mit[0].rhythmus, std::nullopt);

    Tabelle ohne = tabelle({{"ID", "a1"}});
    auto repeat = *ohne.spaltenIndex("Repeat");
    // The column has to go from the header and from the row at the same index; otherwise the later
    // cells would slip under the wrong names.
    ohne.kopf.erase(ohne.kopf.begin() + static_cast<long>(repeat));
    ohne.zeilen[0].erase(ohne.zeilen[0].begin() + static_cast<long>(repeat));
    EXPECT_FALSE(AufgabenCSV::hatRepeatSpalte(ohne));
    // Without the column, the entry for a1 from the repeat file applies.
    EXPECT_EQ(AufgabenCSV::lesen(ohne, wdh)[0].rhythmus, Wiederholung::taeglich);

    // Only the header grows here, which is enough because hatRepeatSpalte is asked about nothing
    // else. Blanks, tab and capitals do not hinder the match.
    ohne.kopf.push_back(" REPEAT\t");
    EXPECT_TRUE(AufgabenCSV::hatRepeatSpalte(ohne));
}

TEST(AufgabenCSV, Kopfzeile) {
    // Names in any case and with blanks around them; of two equal names the first column counts.
    Tabelle tab;
    tab.kopf = {" text ", "DONE", "Text", "\tDate"};
    tab.zeilen = {{"Erste", "x", "Zweite", "5.3.2024"}};
    auto a = AufgabenCSV::aufgabenAusTabelle(tab);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].titel, "Erste");
    EXPECT_TRUE(a[0].erledigt);
    EXPECT_EQ(a[0].datum, t(2024, 3, 5));
    // Looks a cell up by name regardless of case. A name absent from the header gives an empty
    // string, not an error, as the next line shows.
    EXPECT_EQ(AufgabenCSV::zelle(tab.zeilen[0], AufgabenCSV::Spalten::aus(tab.kopf), "TEXT"), "Erste");
    EXPECT_EQ(AufgabenCSV::zelle(tab.zeilen[0], AufgabenCSV::Spalten::aus(tab.kopf), "Emoji"), "");

    // The former title column; rows without any title are dropped; short rows read as empty cells.
    tab.kopf = {"Aufgabe", "Text", "Color", "Emoji"};
    // In the first row "Text" is empty, so the title falls back to "Aufgabe". The second has only
    // blanks for a title and is dropped, which makes a[1] the third row.
    tab.zeilen = {{"Alt", "", "3", "x"}, {"", " ", "1"}, {"Nur alt"}};
    a = AufgabenCSV::aufgabenAusTabelle(tab);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].titel, "Alt");
    EXPECT_EQ(a[0].farbe, 3);
    EXPECT_EQ(a[1].titel, "Nur alt");
    EXPECT_EQ(a[1].farbe, std::nullopt);
    EXPECT_EQ(a[1].emoji, "");
}

TEST(AufgabenCSV, ErledigtUndMarken) {
    struct Fall {
        const char* done;
        // A day here is enough to make the task done even if the "Done" cell is empty.
        const char* doneOn;
        bool erledigt;
        // Empty if the task is not done; "0000-00-00" if it is done but no day is given.
        std::optional<std::string> am;
    } faelle[] = {
        {"X", "", true, "0000-00-00"}, {"ja", "", true, "0000-00-00"},  {"1", "", true, "0000-00-00"},
        {"[x]", "", true, "0000-00-00"}, {"TRUE", "", true, "0000-00-00"}, {"", "2024-03-01", true, "2024-03-01"},
        {"nein", "", false, {}},       {"", "", false, {}},               {"0", " ", false, {}},
    };
    for (const auto& f : faelle) {
        auto a = lies({{"Done", f.done}, {"Done on", f.doneOn}});
        EXPECT_EQ(a.erledigt, f.erledigt) << f.done << "|" << f.doneOn;
        EXPECT_EQ(a.erledigtAm, f.am) << f.done << "|" << f.doneOn;
    }

    struct Marke {
        const char* zelle;
        // A mark is either recognised, giving level 3, or not, giving nothing. The numbers 1, 2
        // and 4 are not levels here, and "3.0" is not taken as a whole number.
        std::optional<std::int64_t> wert;
    } marken[] = {{"x", 3}, {"X", 3}, {"yes", 3}, {"Ja", 3}, {"true", 3}, {"[X]", 3}, {"3", 3}, {"+3", 3},
                  {"1", {}}, {"2", {}}, {"4", {}}, {"", {}},  {"nein", {}}, {"3.0", {}}};
    for (const auto& m : marken) {
        EXPECT_EQ(AufgabenCSV::markeLesen(m.zelle), m.wert) << m.zelle;
        auto a = lies({{"Importance", m.zelle}, {"Urgency", m.zelle}});
        EXPECT_EQ(a.wichtigkeit, m.wert) << m.zelle;
        EXPECT_EQ(a.dringlichkeit, m.wert) << m.zelle;
        auto zeile = AufgabenCSV::zeileSchreiben(a);
        // Index 11 is "Importance". Whichever spelling was read, a mark is written as "x", so "+3"
        // or "Ja" does not survive a rewrite.
        EXPECT_EQ(zeile[11], m.wert ? "x" : "") << m.zelle;
    }
}

TEST(AufgabenCSV, DatumUhrzeitUndZahlen) {
    struct Datum {
        const char* zelle;
        // Days that do not exist, such as 30 February, read as no date instead of being shifted
        // into March. Text after a dotted date, such as a weekday, is ignored.
        std::optional<Tag> tag;
    } daten[] = {{"2024-03-05", t(2024, 3, 5)},       {"5.3.2024", t(2024, 3, 5)}, {"05.03.12024 (Di)", t(2024, 3, 5)},
                 {" 2024-3-5 ", t(2024, 3, 5)},       {"0000-00-00", {}},         {"", {}},
                 {"2024-02-30", {}},                  {"morgen", {}}};
    for (const auto& d : daten) {
        // The same cell goes into both date columns, which shows that they are parsed alike.
        auto a = lies({{"Date", d.zelle}, {"To", d.zelle}});
        EXPECT_EQ(a.datum, d.tag) << d.zelle;
        EXPECT_EQ(a.bis, d.tag) << d.zelle;
        // Index 7 is "Date". Whatever the input spelling, the cell is written in ISO order:
        // "5.3.2024" becomes "2024-03-05", and no date becomes whatever isoDatum gives for an
        // empty value.
        EXPECT_EQ(AufgabenCSV::zeileSchreiben(a)[7], AufgabenCSV::isoDatum(d.tag));
    }
    // The year is padded to four digits.
    EXPECT_EQ(AufgabenCSV::isoDatum(t(24, 1, 2)), "0024-01-02");

    // Whatever day the reader accepts, the written cell reads back as the same day.
    for (const char* zelle : {"1.3.20242", "29.2.2024", "1.1.0000", "31.12.99999", "10242-03-01", "999999999999-12-31"}) {
        const auto tag = lies({{"Date", zelle}}).datum;
        // Stops on an unreadable date. Otherwise two empty results would compare equal below and
        // the check would pass without testing anything.
        ASSERT_TRUE(tag) << zelle;
        const auto geschrieben = AufgabenCSV::zeileSchreiben(lies({{"Date", zelle}}))[7];
        // The cell list holds plain pointers, so geschrieben must outlive this call; it does, as a
        // named local.
        EXPECT_EQ(lies({{"Date", geschrieben.c_str()}}).datum, tag) << zelle << " -> " << geschrieben;
    }
    // A five-digit year in the dotted form loses 10000: 20242 becomes 10242, just as 12024 became
    // 2024 above. In ISO order the year 10242 is kept as it stands, which is why the written cell
    // reads back as the same day.
    EXPECT_EQ(lies({{"Date", "1.3.20242"}}).datum, t(10242, 3, 1));
    for (const char* kaputt : {"10242-3", "10242-03-01x", "1234567890123456789-01-01", "10242--01"})
        EXPECT_EQ(lies({{"Date", kaputt}}).datum, std::nullopt) << kaputt;

    struct Zeit {
        const char* zelle;
        // The hour keeps its spelling, while seconds and trailing text are cut off. Leading text,
        // a one-digit minute or a three-digit hour gives no time at all.
        const char* uhrzeit;
    } zeiten[] = {{"9:30", "9:30"},    {"09:30", "09:30"}, {"09:30:00", "09:30"}, {"9:30:00", "9:30"},
                  {"9:30 Uhr", "9:30"}, {" 9:30", "9:30"}, {"930", ""},           {"9:3", ""},
                  {"123:45", ""},       {"Uhr 9:30", ""},  {"", ""}};
    for (const auto& z : zeiten) EXPECT_EQ(lies({{"Time", z.zelle}}).uhrzeit, z.uhrzeit) << z.zelle;

    struct Zahl {
        const char* zelle;
        // The same cell is tried as both, which shows the different ranges: 0 is a colour but no
        // duration, 5 is both, and 6 is a duration but no colour. The twenty-digit number exceeds
        // 64 bits and gives neither.
        std::optional<std::int64_t> dauer, farbe;
    } zahlen[] = {{"45", 45, {}}, {"0", {}, 0}, {"5", 5, 5},   {"6", 6, {}},   {"-1", {}, {}},
                  {"+2", 2, 2},   {"abc", {}, {}}, {"2.0", {}, {}}, {"99999999999999999999", {}, {}}};
    for (const auto& z : zahlen) {
        auto a = lies({{"Duration", z.zelle}, {"Color", z.zelle}});
        EXPECT_EQ(a.dauerMinuten, z.dauer) << z.zelle;
        EXPECT_EQ(a.farbe, z.farbe) << z.zelle;
    }
}

TEST(AufgabenCSV, TerminWirdErschlossen) {
    struct Fall {
        Zellen zellen;
        // Without an "Appointment" cell, a date plus a time, a yearly mark or a later end makes an
        // appointment. An end on the same day does not count as a span, and time and yearly mark
        // without a date are not enough. An explicit "ja" works even undated.
        bool termin;
    } faelle[] = {
        {{{"Date", "2024-03-05"}, {"Time", "10:00"}}, true},
        {{{"Date", "2024-03-05"}, {"Yearly", "x"}}, true},
        {{{"Date", "2024-03-05"}, {"To", "2024-03-07"}}, true},
        {{{"Date", "2024-03-05"}, {"To", "2024-03-05"}}, false},
        {{{"Date", "2024-03-05"}}, false},
        {{{"Time", "10:00"}, {"Yearly", "x"}}, false},
        {{{"Appointment", "ja"}}, true},
        {{{"Date", "2024-03-05"}, {"Appointment", "nein"}}, false},
    };
    // These cases have no names, so the index is printed to find the failing row.
    for (std::size_t i = 0; i < std::size(faelle); ++i) EXPECT_EQ(lies(faelle[i].zellen).termin, faelle[i].termin) << i;
}

TEST(AufgabenCSV, WiederholungKategorienTagsErinnerungen) {
    struct Repeat {
        const char* zelle;
        std::optional<Wiederholung> regel;
        // Only a day that some months lack or that ends a short February is remembered: 28 to 31
        // are kept here, 15 is dropped. A day behind an unknown or missing rule is lost with it,
        // while "jaehrlich:29" keeps its day although it sets no rhythm.
        std::optional<std::int64_t> tag;
    } repeats[] = {
        {"Monatlich:31", Wiederholung::monatlich, 31},
        {"monatlich:15", Wiederholung::monatlich, {}},
        {"monatlich:+28", Wiederholung::monatlich, 28},
        {" monatLetzter : 30 ", Wiederholung::monatLetzter, 30},
        {"MONAT1", Wiederholung::monat1, {}},
        {"woechentlich::31", Wiederholung::woechentlich, {}},
        {"jaehrlich:29", {}, 29},
        {"jaehrlich", {}, {}},
        {"unsinn:30", {}, {}},
        {":30", {}, {}},
    };
    for (const auto& r : repeats) {
        auto a = lies({{"Repeat", r.zelle}});
        EXPECT_EQ(a.rhythmus, r.regel) << r.zelle;
        EXPECT_EQ(a.rhythmusTag, r.tag) << r.zelle;
    }

    // An empty level in the middle is closed up, so "Keller" moves from third to second place.
    // Tags are split at commas, trimmed, and blanks between commas are skipped.
    auto a = lies({{"#", "Haus"}, {"##", ""}, {"###", "Keller"}, {"Tags", " a ,, b ,  "}});
    EXPECT_EQ(a.kategorien, (Slots{"Haus", "Keller"}));
    EXPECT_EQ(a.tags, (Slots{"a", "b"}));

    // Reminders are lowered in case, and an unknown value such as "7m" becomes an empty slot
    // instead of being removed. Switching the first slot off leaves the others as they are.
    a = lies({{"Date", "2024-03-05"}, {"Remind", "15M"}, {"Remind 2", "1D@09:00"}, {"Remind 3", "7m"}});
    EXPECT_EQ(a.erinnerungen, (Slots{"15m", "1d@09:00", ""}));
    a = lies({{"Remind", "OFF"}, {"Remind 2", "2h"}, {"Remind 3", "off "}});
    EXPECT_EQ(a.erinnerungen, (Slots{"off", "2h", "off"}));
}

// Rows 0 and 1 are identical and row 2 differs only in its title. Reading the table twice must
// give the same ids, so they have to be derived from the table and cannot be random; otherwise a
// task would change identity at each load.
TEST(AufgabenCSV, ZeileOhneIdBekommtStabileId) {
    Tabelle tab = tabelle({{"Text", "Doppelt"}});
    tab.zeilen.push_back(tab.zeilen[0]);
    tab.zeilen.push_back(tab.zeilen[0]);
    tab.zeilen[2][*tab.spaltenIndex("Text")] = "Anders";

    auto erstes = AufgabenCSV::aufgabenAusTabelle(tab);
    auto zweites = AufgabenCSV::aufgabenAusTabelle(tab);
    ASSERT_EQ(erstes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(siehtAusWieUuid(erstes[i].id)) << erstes[i].id;
        EXPECT_EQ(erstes[i].id, zweites[i].id);
    }
    // Same content at another position, and other content, give other ids.
    EXPECT_NE(erstes[0].id, erstes[1].id);
    EXPECT_NE(erstes[1].id, erstes[2].id);

    // Written back with that id, which then reads as any other.
    auto geschrieben = AufgabenCSV::schreiben(erstes);
    // Index 0 is "ID". Once written, the id no longer depends on the row's position.
    EXPECT_EQ(geschrieben.zeilen[0][0], erstes[0].id);
    EXPECT_EQ(AufgabenCSV::aufgabenAusTabelle(CSV::lesen(CSV::schreiben(geschrieben))), erstes);
}

TEST(AufgabenCSV, Schreiben) {
    Aufgabe a{.id = "x1",
              .titel = "Fünf Ebenen",
              .wichtigkeit = 2,
              .dringlichkeit = 5,
              .datum = t(2024, 3, 5),
              .uhrzeit = "7:05",
              .dauerMinuten = 90,
              .kategorien = {"1", "2", "3", "4", "5"},
              .tags = {"a", "b c"},
              .rhythmus = Wiederholung::monat3,
              .rhythmusTag = 30,
              .vorgaenger = "x0",
              .farbe = 4,
              .erinnerungen = {"5m", "off", "1d", "2d"}};
    // Laid out in column order. Importance 2 leaves its cell empty, whereas urgency 5 is written
    // as "x" and would read back as 3. The fifth category, the predecessor and the fourth reminder
    // have no column. "Repeat" sits between the first and second reminder, hence "monat3:30" after
    // "5m".
    const Zeile erwartet{"x1", "1",  "2",  "3", "4",  "a, b c",        "", "2024-03-05", "7:05", "90", "",   "",
                         "x",  "Fünf Ebenen", "", "", "", "", "4", "", "5m", "monat3:30", "off", "1d"};
    EXPECT_EQ(AufgabenCSV::zeileSchreiben(a), erwartet);

    Aufgabe eine{.id = "y", .titel = "y", .kategorien = {"Haus"}, .jaehrlich = true};
    auto zeile = AufgabenCSV::zeileSchreiben(eine);
    // Indexes 1 to 4 are the four category columns; unused ones are filled with empty cells so
    // that the later columns stay in place.
    EXPECT_EQ(Zeile(zeile.begin() + 1, zeile.begin() + 5), (Zeile{"Haus", "", "", ""}));
    // The colon is written even when no day is remembered.
    EXPECT_EQ(AufgabenCSV::repeatText(eine), "jaehrlich:");
    eine.rhythmusTag = 29;
    EXPECT_EQ(AufgabenCSV::repeatText(eine), "jaehrlich:29");
    // Neither yearly nor with a rule: the remembered day alone is not written.
    eine.jaehrlich = false;
    EXPECT_EQ(AufgabenCSV::repeatText(eine), "");
    eine.rhythmus = Wiederholung::taeglich;
    EXPECT_EQ(AufgabenCSV::repeatText(eine), "taeglich:29");

    auto tab = AufgabenCSV::schreiben({a, eine});
    // The names the phone application looks for, spelled out rather than taken from the writer.
    EXPECT_EQ(tab.kopf, (Zeile{"ID", "#", "##", "###", "####", "Tags", "Done", "Date", "Time", "Duration",
                               "Appointment", "Importance", "Urgency", "Text", "Details", "Done on", "To", "Yearly",
                               "Color", "Emoji", "Remind", "Repeat", "Remind 2", "Remind 3"}));
    EXPECT_EQ(tab.zeilen.size(), 2u);
    // These settings decide the bytes of the saved file, so they are checked on the table itself,
    // before any text is made.
    EXPECT_EQ(tab.trenner, ';');
    EXPECT_TRUE(tab.bom);
    EXPECT_EQ(tab.zeilenende, "\r\n");
    EXPECT_EQ(tab.kopfZeile, 0);
}

// A column the phone added goes on with its cells after the 24, found by each task's id; an edit
// of another task leaves its row's bytes as they are.
TEST(AufgabenCSV, FremdeSpaltenBleiben) {
    // Has five known columns in an order of its own plus one unknown, "Notiz", and plain line
    // feeds.
    const std::string datei = "ID;Text;Done;Importance;Date;Notiz\na1;A;x;;2026-12-01;vom Handy\nb2;B;;;2026-12-20;\n";
    const auto& kopf = AufgabenCSV::kopfSpalten();
    Tabelle form = CSV::lesen(datei, kopf);
    auto liste = AufgabenCSV::lesen(form, {});
    ASSERT_EQ(liste.size(), 2u);
    liste[1].titel = "B neu";
    // schreiben takes the foreign columns from the table that was read, and schreibenWie compares
    // with the former text. Both need the state before the edit, so form and datei must belong
    // together.
    std::string neu = CSV::schreibenWie(AufgabenCSV::schreiben(liste, &form), datei, form, kopf);
    Tabelle gelesen = CSV::lesen(neu, kopf);
    // The 24 known columns plus "Notiz", which is at index 24 from now on.
    ASSERT_EQ(gelesen.kopf.size(), 25u);
    EXPECT_EQ(gelesen.kopf[24], "Notiz");
    EXPECT_EQ(gelesen.zeilen[0][24], "vom Handy");
    EXPECT_EQ(AufgabenCSV::lesen(gelesen, {})[1].titel, "B neu");

    // The next edit and a new task: a1's line keeps its bytes, the new task gets an empty cell.
    form = gelesen;
    // The reference moves on to the text just written; the tasks are read from it again before the
    // next edit.
    liste = AufgabenCSV::lesen(form, {});
    liste[1].titel = "B zwei";
    liste.push_back(Aufgabe{.id = "c3", .titel = "C"});
    const std::string weiter = CSV::schreibenWie(AufgabenCSV::schreiben(liste, &form), neu, form, kopf);
    // Cuts out the line of a1 including its line feed, so the search below also fails if the
    // line's ending changed.
    const std::string a1Zeile = neu.substr(neu.find("a1;"), neu.find('\n', neu.find("a1;")) - neu.find("a1;") + 1);
    EXPECT_NE(weiter.find(a1Zeile), std::string::npos) << weiter;
    gelesen = CSV::lesen(weiter, kopf);
    ASSERT_EQ(gelesen.zeilen.size(), 3u);
    EXPECT_EQ(gelesen.zeilen[2][0], "c3");
    EXPECT_EQ(gelesen.zeilen[2].size(), 25u);
    // A new task has no row in the old table, so its foreign cell is empty, but it must exist to
    // keep the row at full width.
    EXPECT_EQ(gelesen.zeilen[2][24], "");

    struct Fall {
        const char* name;
        std::string datei;
        Zeile fremd;                          // the header after the 24
        std::vector<std::vector<std::string>> zellen;  // per task in file order, then one new task
    };
    const Fall faelle[] = {
        {"ältere Spalte wird ersetzt", "ID;Aufgabe;Notiz\n1;A;n1\n", {"Notiz"}, {{"n1"}, {""}}},
        {"Name wie geschrieben, Reihenfolge der Datei", "Text; Zweite ;ID;erste\nA;z;1;e\n", {" Zweite ", "erste"},
         {{"z", "e"}, {"", ""}}},
        {"zweite Spalte eines bekannten Namens", "ID;Text;text\n1;A;alt\n", {"text"}, {{"alt"}, {""}}},
        {"Zeilen ohne Id", "Text;Notiz\nA;n1\nB;n2\n", {"Notiz"}, {{"n1"}, {"n2"}, {""}}},
        {"doppelte Id", "ID;Text;Notiz\nd;A;n1\nd;B;n2\n", {"Notiz"}, {{"n1"}, {"n2"}, {""}}},
        {"kurze Zeile", "ID;Text;Notiz\n1;A\n", {"Notiz"}, {{""}, {""}}},
        {"nur bekannte Spalten", "ID;Text;Done\n1;A;x\n", {}, {{}, {}}},
    };
    for (const auto& f : faelle) {
        const Tabelle platte = CSV::lesen(f.datei, kopf);
        auto aufgaben = AufgabenCSV::lesen(platte, {});
        // Its id occurs in none of the files, which accounts for the last, empty entry in each
        // expected list.
        aufgaben.push_back(Aufgabe{.id = "neu", .titel = "Neu"});
        // The expected cells include two hard cases: rows without an id are matched through their
        // derived ids, and two rows sharing one id still keep their own cells, "n1" and "n2", in
        // file order.
        const Tabelle t = AufgabenCSV::schreiben(aufgaben, &platte);
        EXPECT_EQ(Zeile(t.kopf.begin() + 24, t.kopf.end()), f.fremd) << f.name;
        // Both sides are indexed below, so the sizes must agree first.
        ASSERT_EQ(t.zeilen.size(), f.zellen.size()) << f.name;
        for (std::size_t i = 0; i < t.zeilen.size(); ++i)
            EXPECT_EQ(Zeile(t.zeilen[i].begin() + 24, t.zeilen[i].end()), Zeile(f.zellen[i])) << f.name << " " << i;
        // The columns after the 24 do not change what the reader takes.
        const auto zurueck = AufgabenCSV::lesen(CSV::lesen(CSV::schreiben(t), kopf), {});
        ASSERT_EQ(zurueck.size(), aufgaben.size()) << f.name;
        for (std::size_t i = 0; i < zurueck.size(); ++i)
            EXPECT_EQ(zurueck[i].id + zurueck[i].titel, aufgaben[i].id + aufgaben[i].titel) << f.name;
    }
    // Passing no former table explicitly is the same as leaving the argument out.
    EXPECT_EQ(AufgabenCSV::schreiben(liste, nullptr), AufgabenCSV::schreiben(liste));
}

TEST(AufgabenCSV, HinUndZurueck) {
    // What the file cannot carry: the predecessor, far-off remembered days, levels 1 and 2,
    // an appointment flag that its date, time, span or yearly flag implies, a fifth level.
    Aufgabe a{.id = "r1",
              .titel = "Rückweg",
              .details = "- [ ] eins\n- [x] zwei",
              .wichtigkeit = 2,
              .dringlichkeit = 3,
              .datum = t(2024, 3, 5),
              .uhrzeit = "10:00",
              .termin = false,
              .kategorien = {"1", "2", "3", "4", "5"},
              .rhythmus = Wiederholung::monatlich,
              .rhythmusTag = 12,
              .vorgaenger = "r0",
              .emoji = "🧪",
              .erinnerungen = {"15m", "1h", "1d"}};
    Aufgabe b{.id = "r2", .titel = "Zweite", .erledigt = true, .erledigtAm = "2024-03-05", .erinnerungen = {"", "", ""}};
    // No repeat entries are passed, so nothing can be restored from outside the written text.
    auto zurueck = AufgabenCSV::lesen(CSV::lesen(CSV::schreiben(AufgabenCSV::schreiben({a, b}))), {});
    ASSERT_EQ(zurueck.size(), 2u);
    // b uses only values that have a column and survive reading, so it must come back unchanged.
    EXPECT_EQ(zurueck[1], b);
    auto erwartet = a;
    erwartet.wichtigkeit.reset();
    // Date and time together make it an appointment on reading, although the flag was false when
    // written.
    erwartet.termin = true;
    erwartet.kategorien.pop_back();
    // 12 is not a day the Repeat cell brings back, unlike 28 to 31; the monthly rule itself
    // survives.
    erwartet.rhythmusTag.reset();
    erwartet.vorgaenger.reset();
    EXPECT_EQ(zurueck[0], erwartet);
}

TEST(AufgabenCSV, BankwoerterMachenKeineAufgabeZumKopf) {
    // One undated task whose title, tag and details are a bank header's words.
    const std::vector<Aufgabe> eine{
        Aufgabe{.id = "b1", .titel = "Buchung pruefen", .details = "Betrag?", .tags = {"Umsatz"}}};
    const std::string bytes = CSV::schreiben(AufgabenCSV::schreiben(eine));
    const auto gelesen = AufgabenCSV::lesen(CSV::lesen(bytes, AufgabenCSV::kopfSpalten()), {});
    // If the only data row were taken for the header, no task would be left.
    ASSERT_EQ(gelesen.size(), 1u);
    EXPECT_EQ(gelesen[0], eine[0]);
    // The former form with its "Aufgabe" column is its own header too.
    const auto alt = CSV::lesen("Aufgabe;Date;Kategorie\nBuchung;;Umsatz\nBetrag;;IBAN\n", AufgabenCSV::kopfSpalten());
    // Both lines below the header must arrive as tasks, even though the cells of the second are
    // bank words throughout.
    EXPECT_EQ(AufgabenCSV::lesen(alt, {}).size(), 2u);
}

TEST(AufgabenCSV, EigenschaftGeschriebenGelesenGleich) {
    // Random task lists, with bank words in every text field: what is written reads back as
    // the same tasks, and writing those again changes no byte. Seeded and bounded.
    const std::vector<std::string> woerter = {
        "Buchung", "Betrag", "Umsatz", "Datum", "Date", "Update", "IBAN", "Kategorie", "W\xC3\xA4hrung",
        "Haben", "a", "x;y", "\"q\"", "zwei\nZeilen", "\xEF\xBB\xBF", "1,5", " ", "05.03.2024"};
    // The seed must not be zero, since shifts and exclusive-ors would then yield zero forever. The
    // state runs on across cases, so an added or removed draw changes whatever follows, while an
    // unchanged test repeats the same lists.
    std::uint64_t z = 0x2545F4914F6CDD1DULL;
    auto zufall = [&z] {
        z ^= z << 13;
        z ^= z >> 7;
        z ^= z << 17;
        return z;
    };
    // Joins between zero and max words with blanks, so the text can be empty, start with a byte
    // order mark or contain separators, quotes and line breaks.
    auto text = [&](std::size_t max) {
        std::string t;
        const std::size_t n = zufall() % (max + 1);
        for (std::size_t i = 0; i < n; ++i) t += (i ? " " : "") + woerter[zufall() % woerter.size()];
        return t;
    };
    for (int fall = 0; fall < 300; ++fall) {
        std::vector<Aufgabe> liste;
        const std::size_t anzahl = 1 + zufall() % 4;
        for (std::size_t i = 0; i < anzahl; ++i) {
            // The "T " in front guarantees a title; a blank one would get the row dropped and
            // break the count. The numbered ids keep the tasks of a list apart.
            Aufgabe a{.id = "id" + std::to_string(i), .titel = "T " + text(3), .details = text(4)};
            // Only the first ten words are drawn, which have no comma or blank. A tag such as
            // "1,5" would be split in two on reading.
            for (std::size_t k = zufall() % 3; k > 0; --k) a.tags.push_back(woerter[zufall() % 10]);
            for (std::size_t k = zufall() % 3; k > 0; --k) a.kategorien.push_back(woerter[zufall() % 10]);
            // The first of the month exists in every month, so any month drawn gives a valid day.
            if (zufall() % 2) a.datum = t(2024, 1 + static_cast<std::int64_t>(zufall() % 12), 1);
            liste.push_back(std::move(a));
        }
        const std::string bytes = CSV::schreiben(AufgabenCSV::schreiben(liste));
        const auto gelesen = AufgabenCSV::lesen(CSV::lesen(bytes, AufgabenCSV::kopfSpalten()), {});
        // Compares only the count with the original list: a title of "T " without further words,
        // for instance, may lose its blank on reading. The text is printed to make a failing case
        // reproducible.
        ASSERT_EQ(gelesen.size(), liste.size()) << "Fall " << fall << "\n" << bytes;
        // The first read may trim cells; from then on nothing changes.
        const std::string nochmal = CSV::schreiben(AufgabenCSV::schreiben(gelesen));
        const auto wieder = AufgabenCSV::lesen(CSV::lesen(nochmal, AufgabenCSV::kopfSpalten()), {});
        ASSERT_EQ(wieder, gelesen) << "Fall " << fall << "\n" << nochmal;
        // Tasks that compare equal can still differ in how a time is spelled, for example, so the
        // bytes are checked as well.
        ASSERT_EQ(CSV::schreiben(AufgabenCSV::schreiben(wieder)), nochmal) << "Fall " << fall;
    }
}
