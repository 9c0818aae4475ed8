/*
 * Tests a calendar store that keeps each calendar as a folder and each event as one .ics file,
 * checking both the raw file text and what the store reads back. An all-day and a timed sample
 * event feed the tests, and a fixture supplies a fresh folder with one calendar. Events go in
 * through anlegen or aendern, are examined on disk and then listed with ereignisse. Other steps
 * alter the folder behind the store's back, to check that foreign, damaged or linked entries are
 * reported or refused but left untouched.
 */
#include "plattform/Kalenderspeicher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

namespace {

Kalenderspeicher::Eintrag ganztags() {
    Kalenderspeicher::Eintrag e;
    e.titel = "Urlaub";
    e.von = {2025, 6, 3};
    e.bis = {2025, 6, 5};
    e.alarmMinuten = 4320;
    return e;
}

// Title and note hold the characters that iCalendar text must escape: semicolon, comma, backslash
// and newline, with an empty line inside the note. The start is minute 570 of the day and the
// event lasts 90 minutes, so it ends at 11:00.
Kalenderspeicher::Eintrag mitUhrzeit() {
    Kalenderspeicher::Eintrag e;
    e.titel = "Zahnarzt; Termin, \"wichtig\" \\ mit Zeilen";
    e.notiz = "Erste Zeile\nZweite, mit Komma; und Semikolon\n\nMervask-ID: A1";
    e.url = "mervask://aufgabe/A1";
    e.von = {2025, 6, 10};
    e.bis = {2025, 6, 10};
    e.beginnMinuten = 9 * 60 + 30;
    e.dauerMinuten = 90;
    e.alarmMinuten = 15;
    return e;
}

struct KalenderspeicherTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    Kalenderspeicher speicher{tmp / "kalender"};
    std::string id;
    void SetUp() override {
        ASSERT_TRUE(speicher.zugriffAnfragen());
        id = speicher.kalenderAnlegen("Tiloma");
    }
    // ref is the file name with its .ics ending, and id doubles as the folder name, so a test can
    // reach an event's file without the store.
    fs::path datei(const std::string& ref) const { return tmp / "kalender" / id / ref; }
};

}  // namespace

TEST(KalenderspeicherZugriff, OrdnerZustaende) {
    testhilfe::TempOrdner tmp;
    // Two folder levels are missing here. Constructing the store creates neither, so the state
    // stays unbekannt until zugriffAnfragen makes them, the last one with mode 0700.
    Kalenderspeicher fehlt(tmp / "neu" / "kalender");
    EXPECT_EQ(fehlt.zugriff(), Kalenderspeicher::Zugriff::unbekannt);
    EXPECT_TRUE(fehlt.zugriffAnfragen());
    EXPECT_EQ(fehlt.zugriff(), Kalenderspeicher::Zugriff::erlaubt);
    EXPECT_EQ(fs::status(tmp / "neu" / "kalender").permissions() & fs::perms::all, fs::perms::owner_all);

    dateiSchreiben(tmp / "datei", "x");
    Kalenderspeicher keinOrdner(tmp / "datei");
    EXPECT_EQ(keinOrdner.zugriff(), Kalenderspeicher::Zugriff::verweigert);
    EXPECT_FALSE(keinOrdner.zugriffAnfragen());
    Kalenderspeicher darunter(tmp / "datei" / "kalender");
    EXPECT_FALSE(darunter.zugriffAnfragen());
}

TEST_F(KalenderspeicherTest, KalenderFindenUndUmbenennen) {
    auto k = speicher.kalenderMitId(id);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->titel, "Tiloma");
    EXPECT_TRUE(k->aenderbar);
    speicher.titelSetzen(id, "Familie");
    EXPECT_EQ(dateiLesen(tmp / "kalender" / id / "displayname"), "Familie");
    EXPECT_EQ(speicher.kalender(), std::vector<Kalenderspeicher::Kalender>{*speicher.kalenderMitId(id)});

    // Seen from the store's folder, ../aussen really exists, and link points to it. A refusal
    // therefore comes from the name or the link, not from a missing target.
    fs::create_directory(tmp / "aussen");
    fs::create_directory_symlink(tmp / "aussen", tmp / "kalender" / "link");
    for (const char* falsch : {"", "..", ".", ".versteckt", "a/b", "../kalender", "fehlt", "link"})
        EXPECT_FALSE(speicher.kalenderMitId(falsch)) << falsch;
    EXPECT_THROW(speicher.anlegen("../aussen", ganztags()), KalenderFehler);
    EXPECT_TRUE(fs::is_empty(tmp / "aussen"));
}

TEST_F(KalenderspeicherTest, GanztagsUndMitUhrzeitSchreibenUndLesen) {
    std::string a = speicher.anlegen(id, ganztags());
    std::string b = speicher.anlegen(id, mitUhrzeit());
    EXPECT_TRUE(a.ends_with(".ics"));
    std::string textA = dateiLesen(datei(a));
    EXPECT_NE(textA.find("UID:" + a.substr(0, a.size() - 4)), std::string::npos);
    EXPECT_NE(textA.find("DTSTART;VALUE=DATE:20250603"), std::string::npos);
    // DTEND is exclusive for whole days, so a last day of 5 June is written as 6 June.
    EXPECT_NE(textA.find("DTEND;VALUE=DATE:20250606"), std::string::npos);
    // The alarm of 4320 minutes is 3 * 24 * 60 and comes out in days, while 15 minutes use the
    // time form PT15M.
    EXPECT_NE(textA.find("TRIGGER:-P3D"), std::string::npos);
    EXPECT_NE(textA.find("ACTION:DISPLAY"), std::string::npos);
    EXPECT_EQ(fs::status(datei(a)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    std::string textB = dateiLesen(datei(b));
    EXPECT_NE(textB.find("DTSTART;TZID=Europe/Berlin:20250610T093000"), std::string::npos) << textB;
    EXPECT_NE(textB.find("DTEND;TZID=Europe/Berlin:20250610T110000"), std::string::npos);
    EXPECT_NE(textB.find("BEGIN:VTIMEZONE"), std::string::npos);
    EXPECT_NE(textB.find("TRIGGER:-PT15M"), std::string::npos);
    EXPECT_NE(textB.find("URL:mervask://aufgabe/A1"), std::string::npos);

    auto liste = speicher.ereignisse(id);
    ASSERT_EQ(liste.size(), 2u);
    for (const auto& e : liste) {
        if (e.ref == a) {
            EXPECT_EQ(e.beginn, (Kalenderspeicher::Datum{2025, 6, 3}));
            EXPECT_FALSE(e.stunde);
            EXPECT_FALSE(e.notiz);
        } else {
            EXPECT_EQ(e.titel, mitUhrzeit().titel);
            EXPECT_EQ(e.notiz, mitUhrzeit().notiz);
            EXPECT_EQ(e.stunde, 9);
            EXPECT_EQ(e.minute, 30);
        }
    }
}

TEST_F(KalenderspeicherTest, ZeitenAnGrenzen) {
    // 02:30 on the day of the spring change does not exist; it is written and read as given.
    auto e = mitUhrzeit();
    e.von = e.bis = {2025, 3, 30};
    e.beginnMinuten = 2 * 60 + 30;
    e.dauerMinuten = 60;
    std::string ref = speicher.anlegen(id, e);
    std::string text = dateiLesen(datei(ref));
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20250330T023000"), std::string::npos);
    // 02:30 taken at the winter offset is 01:30 UTC; 60 minutes later it is 02:30 UTC, which is
    // 04:30 in summer time. Adding the minutes to the wall clock would give 03:30 instead.
    EXPECT_NE(text.find("DTEND;TZID=Europe/Berlin:20250330T043000"), std::string::npos) << text;
    auto liste = speicher.ereignisse(id);
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].stunde, 2);
    EXPECT_EQ(liste[0].minute, 30);

    // 02:30 + 20 minutes on the autumn change: the clock goes back, the end may not.
    e.von = e.bis = {2025, 10, 26};
    // 02:30 occurs twice on this day. Start and end have to fall in the same pass of that hour to
    // give 02:50; beginnMinuten is still 150 from above.
    e.dauerMinuten = 20;
    ASSERT_TRUE(speicher.aendern(id, ref, e));
    text = dateiLesen(datei(ref));
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20251026T023000"), std::string::npos);
    EXPECT_NE(text.find("DTEND;TZID=Europe/Berlin:20251026T025000"), std::string::npos) << text;

    // Several days with a time, an hour past midnight and a negative duration.
    e.von = {2025, 6, 2};
    e.bis = {2025, 6, 4};
    // 1500 minutes run over into the next day, so 2 June becomes 3 June at 01:00 and the last day,
    // 4 June, becomes 5 June. The duration of -30 counts as 0; otherwise the end would be 00:30.
    e.beginnMinuten = 25 * 60;
    e.dauerMinuten = -30;
    ASSERT_TRUE(speicher.aendern(id, ref, e));
    text = dateiLesen(datei(ref));
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Berlin:20250603T010000"), std::string::npos) << text;
    EXPECT_NE(text.find("DTEND;TZID=Europe/Berlin:20250605T010000"), std::string::npos) << text;
}

TEST_F(KalenderspeicherTest, AendernBehaeltDateiUidUndFremdeEigenschaften) {
    auto e = mitUhrzeit();
    e.jaehrlich = true;
    std::string ref = speicher.anlegen(id, e);
    std::string text = dateiLesen(datei(ref));
    // The search starts at BEGIN:VEVENT because a VTIMEZONE block in front can carry RRULE lines
    // of its own. They could satisfy this check and break the later one that expects no RRULE.
    EXPECT_NE(text.substr(text.find("BEGIN:VEVENT")).find("RRULE:FREQ=YEARLY"), std::string::npos);
    // Someone adds a property of their own.
    auto pos = text.find("END:VEVENT");
    text.insert(pos, "CATEGORIES:Privat\r\nX-EIGEN:bleibt\r\n");
    dateiSchreiben(datei(ref), text);

    e.jaehrlich = false;
    // Emptied optionals must remove the lines written earlier. aendern replaces the properties
    // that come from the entry and keeps those it does not know.
    e.alarmMinuten.reset();
    e.url.reset();
    e.titel = "Neu";
    ASSERT_TRUE(speicher.aendern(id, ref, e));
    std::string datei_ = dateiLesen(datei(ref));
    std::string neu = datei_.substr(datei_.find("BEGIN:VEVENT"));
    EXPECT_NE(neu.find("UID:" + ref.substr(0, ref.size() - 4)), std::string::npos);
    EXPECT_NE(neu.find("X-EIGEN:bleibt"), std::string::npos);
    EXPECT_NE(neu.find("CATEGORIES:Privat"), std::string::npos);
    EXPECT_NE(neu.find("SEQUENCE:1"), std::string::npos);
    EXPECT_NE(neu.find("SUMMARY:Neu"), std::string::npos);
    for (const char* weg : {"RRULE", "VALARM", "URL:", "SUMMARY:Zahnarzt"})
        EXPECT_EQ(neu.find(weg), std::string::npos) << weg;
    // One zone, not one more per change.
    EXPECT_EQ(datei_.find("BEGIN:VTIMEZONE"), datei_.rfind("BEGIN:VTIMEZONE"));
    EXPECT_EQ(speicher.ereignisse(id).size(), 1u);

    EXPECT_TRUE(speicher.loeschen(id, ref));
    EXPECT_FALSE(fs::exists(datei(ref)));
    EXPECT_FALSE(speicher.loeschen(id, ref));
    EXPECT_FALSE(speicher.aendern(id, ref, e));
}

TEST_F(KalenderspeicherTest, FremdeUndKaputteDateienBleibenUnberuehrt) {
    std::string gut = speicher.anlegen(id, ganztags());
    std::string vorlage = dateiLesen(datei(gut));
    // The copies hold a valid event, so link.ics, notiz.txt and gross.ics can only be turned away
    // for being a link, for the ending or for the size, which passes the limit by the length of
    // the template.
    dateiSchreiben(tmp / "aussen.ics", vorlage);
    fs::create_symlink(tmp / "aussen.ics", datei("link.ics"));
    dateiSchreiben(datei("kaputt.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:nonsense");
    dateiSchreiben(datei("ohne-ereignis.ics"), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    dateiSchreiben(datei("notiz.txt"), vorlage);
    dateiSchreiben(datei("gross.ics"), vorlage + std::string(Kalenderspeicher::maxDateiGroesse, ' '));
    fs::create_directory(datei("ordner.ics"));

    std::vector<std::string> unlesbar;
    auto liste = speicher.ereignisse(id, &unlesbar);
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].ref, gut);
    // What cannot be read is named; a calendar without an event is no fault.
    EXPECT_EQ(unlesbar, (std::vector<std::string>{"gross.ics", "kaputt.ics", "link.ics", "ordner.ics"}));

    const std::string kaputt = dateiLesen(datei("kaputt.ics"));
    EXPECT_FALSE(speicher.loeschen(id, "link.ics"));
    for (const char* ref : {"link.ics", "kaputt.ics"}) {
        // An existing entry that cannot be read makes aendern throw ungueltig, unlike a missing
        // one, which returns false. Writing over it would destroy content the store could not
        // parse.
        try {
            speicher.aendern(id, ref, ganztags());
            ADD_FAILURE() << ref;
        } catch (const KalenderFehler& f) {
            EXPECT_EQ(f.fall(), KalenderFehlerFall::ungueltig);
        }
    }
    EXPECT_EQ(dateiLesen(datei("kaputt.ics")), kaputt);
    EXPECT_FALSE(speicher.loeschen(id, "../../aussen.ics"));
    EXPECT_FALSE(speicher.loeschen(id, "notiz.txt"));
    EXPECT_EQ(dateiLesen(tmp / "aussen.ics"), vorlage);
    EXPECT_TRUE(fs::exists(datei("notiz.txt")));
    EXPECT_TRUE(fs::is_symlink(datei("link.ics")));

    EXPECT_FALSE(speicher.kalenderEntfernenWennLeer(id));
}

// Events read before are kept for files whose state is unchanged: a file changed in place
// to the same size, a new and a removed file all show in the next listing, which matches
// one of a store that read everything afresh.
TEST_F(KalenderspeicherTest, GelesenesGiltBisZurAenderung) {
    const std::string a = speicher.anlegen(id, ganztags());
    const std::string b = speicher.anlegen(id, mitUhrzeit());
    dateiSchreiben(datei("kaputt.ics"), "BEGIN:VCALENDAR\r\nkaputt\r\n");
    // The pause puts over three seconds between these writes and the later ones, so the changed
    // file gets a clearly different timestamp from the one the first listing saw.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    ASSERT_EQ(speicher.ereignisse(id).size(), 2u);

    std::string text = dateiLesen(datei(a));
    const auto stelle = text.find("SUMMARY:Urlaub");
    ASSERT_NE(stelle, std::string::npos);
    // Both strings are 14 characters long, so the file size stays equal and cannot reveal the
    // change.
    text.replace(stelle, 14, "SUMMARY:Urlaum");
    dateiSchreiben(datei(a), text);
    fs::remove(datei(b));
    // c takes the place of b and leaves the count at 2, so only the ref comparison below shows
    // whether b is still served from an old copy.
    const std::string c = speicher.anlegen(id, mitUhrzeit());

    // geteilt is handed the read copies of speicher, while frisch starts without them; all three
    // must give the same listing.
    Kalenderspeicher geteilt(tmp / "kalender", speicher.lesekopien());
    Kalenderspeicher frisch(tmp / "kalender");
    for (const auto* s : {&speicher, &geteilt, &frisch}) {
        auto liste = s->ereignisse(id);
        ASSERT_EQ(liste.size(), 2u);
        for (const auto& e : liste) {
            if (e.ref == a) EXPECT_EQ(e.titel, "Urlaum");
            else EXPECT_EQ(e.ref, c);
        }
    }
}

TEST_F(KalenderspeicherTest, LeererKalenderGehtStandZeigtAenderungen) {
    auto vorher = speicher.stand();
    EXPECT_EQ(speicher.stand(), vorher);
    std::string ref = speicher.anlegen(id, ganztags());
    auto mitEreignis = speicher.stand();
    EXPECT_NE(mitEreignis, vorher);
    EXPECT_FALSE(speicher.kalenderEntfernenWennLeer(id));
    speicher.loeschen(id, ref);
    EXPECT_TRUE(speicher.kalenderEntfernenWennLeer(id));
    EXPECT_FALSE(fs::exists(tmp / "kalender" / id));
}

TEST_F(KalenderspeicherTest, SchreibfehlerNenntDieDatei) {
    // A name at the length limit leaves no room for the temporary file beside it.
    std::string ref = std::string(251, 'x') + ".ics";
    // The file is placed directly, as a copy of a stored event, so that aendern finds and reads it
    // and fails only when writing.
    dateiSchreiben(datei(ref), dateiLesen(datei(speicher.anlegen(id, ganztags()))));
    try {
        speicher.aendern(id, ref, mitUhrzeit());
        FAIL();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.datei(), ref);
        EXPECT_EQ(f.meldung(), ref + " konnte nicht geschrieben werden: " + f.grund());
    }
}
