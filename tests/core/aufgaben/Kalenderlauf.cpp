/*
 * Runs the whole calendar synchronisation on real folders of .ics files and checks the outcome
 * through files, status texts and the separate program khal. A run finds or creates the calendar,
 * reads the events that carry a task mark, and carries out the planned actions. It hands back the
 * id of a newly chosen calendar, which the caller has to store for the next run; the fixture keeps
 * it in its settings. The tests cover repeated runs, renaming, removal, the user's own events,
 * failed writes and files that cannot be read.
 */
#include "core/aufgaben/Kalenderlauf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using testhilfe::befehlAusgabe;
using testhilfe::dateiLesen;

namespace {

// The title is a parameter of its own here because the tests look for it in khal's listing.
Aufgabe aufgabe(std::string id, std::string titel, std::optional<Tag> datum, std::string uhrzeit = {}) {
    Aufgabe a;
    a.id = std::move(id);
    a.titel = std::move(titel);
    a.datum = datum;
    a.uhrzeit = std::move(uhrzeit);
    return a;
}

// Names, bytes and modification times of every file below a folder.
std::map<std::string, std::pair<std::string, std::int64_t>> abbild(const fs::path& ordner) {
    std::map<std::string, std::pair<std::string, std::int64_t>> bild;
    for (const auto& e : fs::recursive_directory_iterator(ordner)) {
        // Folders are left out, so their own modification times play no part in a comparison; a
        // file added or left behind still shows up as an extra key.
        if (!e.is_regular_file()) continue;
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005.
        // The time is kept beside the bytes because a file rewritten with the same content would
        // otherwise look untouched.
        bild[e.path().string()] = {dateiLesen(e.path()), st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec};
    }
    return bild;
}

// The order of the members matters: the root path is built from the temporary folder and the store
// from the root path. Destruction runs the other way round, so the folder outlives the store.
struct KalenderlaufTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    fs::path wurzel = tmp / "kalender";
    Kalenderspeicher speicher{wurzel};
    Kalenderlauf::Einstellungen einstellungen{"Tiloma", false, std::nullopt};

    // A fatal failure here keeps the test body from running, so no test works on a store without
    // access.
    void SetUp() override { ASSERT_TRUE(speicher.zugriffAnfragen()); }

    Kalenderlauf::Ergebnis lauf(const std::vector<Aufgabe>& aufgaben) {
        auto e = Kalenderlauf::abgleichen(speicher, aufgaben, einstellungen);
        // Later runs must find the same calendar by its id. Without this step a run after a change
        // of name would search by the new title and miss the calendar already in use.
        if (e.neueKalenderID) einstellungen.kalenderID = e.neueKalenderID;
        return e;
    }

    // khal with a configuration of its own over this folder: ISO formats, Berlin time.
    std::string khal(const std::string& argumente) {
        fs::path cfg = tmp / "khal.conf";
        if (!fs::exists(cfg))
            testhilfe::dateiSchreiben(cfg, "[calendars]\n[[kal]]\npath = " + wurzel.string() +
                                               "/*\ntype = discover\n\n[locale]\ntimeformat = %H:%M\n"
                                               "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                               "datetimeformat = %Y-%m-%d %H:%M\n"
                                               "longdatetimeformat = %Y-%m-%d %H:%M\n"
                                               "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n\n"
                                               "[sqlite]\npath = " +
                                               (tmp / "khal.db").string() + "\n");
        // Error output is merged into the result, so a failing khal shows its message in the
        // comparison instead of an empty string.
        return befehlAusgabe("TZ=Europe/Berlin HOME=" + tmp.pfad().string() + " khal -c " + cfg.string() + " " +
                             argumente + " 2>&1");
    }
    std::string khalListe(const std::string& von, const std::string& bis) {
        // The empty day format suppresses the day headings, which leaves one line for each listed
        // event.
        return khal("list --day-format '' --format '{start} {end} {title}' " + von + " " + bis);
    }
};

// Three of the five tasks become events: one has no date and one is done. The tests rely on the
// order: erasing the first entry moves the dentist to index 0, and pop_back() removes the done
// task.
std::vector<Aufgabe> juniAufgaben() {
    Aufgabe urlaub = aufgabe("U-1", "Urlaub", Tag{2025, 6, 3});
    urlaub.bis = Tag{2025, 6, 5};
    Aufgabe zahnarzt = aufgabe("Z-2", "Zahnarzt", Tag{2025, 6, 10}, "09:30");
    zahnarzt.dauerMinuten = 90;
    Aufgabe geburtstag = aufgabe("G-3", "Geburtstag Oma", Tag{2025, 6, 20});
    geburtstag.jaehrlich = true;
    Aufgabe ohne = aufgabe("O-4", "Irgendwann", std::nullopt);
    Aufgabe fertig = aufgabe("F-5", "Erledigt", Tag{2025, 6, 12});
    fertig.erledigt = true;
    return {urlaub, zahnarzt, geburtstag, ohne, fertig};
}

}  // namespace

TEST(KalenderlaufTitel, OhneRaumAmRand) {
    EXPECT_EQ(Kalenderlauf::gewuenschterTitel(""), "Tiloma");
    // Unicode spaces such as the no-break and the ideographic space are trimmed as well, and a
    // name with nothing left falls back to the default. Line breaks are not trimmed, as the last
    // case shows.
    EXPECT_EQ(Kalenderlauf::gewuenschterTitel(" \t\u00A0\u3000"), "Tiloma");
    EXPECT_EQ(Kalenderlauf::gewuenschterTitel("  Familie\u2009 "), "Familie");
    EXPECT_EQ(Kalenderlauf::gewuenschterTitel("Zwei\nZeilen\n"), "Zwei\nZeilen\n");
}

TEST_F(KalenderlaufTest, KhalZeigtDieTermineDerAufgaben) {
    auto e = lauf(juniAufgaben());
    ASSERT_TRUE(e.kalenderGefunden);
    EXPECT_EQ(e.termine, 3);
    EXPECT_EQ(e.status, "Abgeglichen: 3 Termine im Kalender \u201ETiloma\u201C.");
    ASSERT_TRUE(einstellungen.kalenderID);
    EXPECT_EQ(dateiLesen(wurzel / *einstellungen.kalenderID / "displayname"), "Tiloma");

    // khal lists an event of several days under each of its days, with its whole span.
    EXPECT_EQ(khalListe("2025-06-01", "2025-06-30"),
              "2025-06-03 2025-06-05 Urlaub\n"
              "2025-06-03 2025-06-05 Urlaub\n"
              "2025-06-03 2025-06-05 Urlaub\n"
              "2025-06-10 09:30 2025-06-10 11:00 Zahnarzt\n"
              "2025-06-20 2025-06-20 Geburtstag Oma\n");
    // No task is dated 2026; the line comes from the yearly repetition of the event in 2025.
    EXPECT_EQ(khalListe("2026-06-01", "2026-06-30"), "2026-06-20 2026-06-20 Geburtstag Oma\n");

    std::string alles;
    const std::vector<Aufgabe> juni = juniAufgaben();
    // Rebuilds the wanted event from the task behind each event read, and expects its id and
    // fingerprint at the very end of the stored note. The search result is dereferenced unchecked,
    // which holds because this calendar was filled from the same list.
    for (const auto& g : Kalenderlauf::termineLesen(speicher, *einstellungen.kalenderID)) {
        alles += dateiLesen(wurzel / *einstellungen.kalenderID / g.vorhanden.ref);
        auto termin = *Kalenderabgleich::termin(*std::find_if(juni.begin(), juni.end(),
                                                              [&](const Aufgabe& a) { return a.id == g.vorhanden.id; }),
                                               false);
        EXPECT_TRUE(g.ereignis.notiz->ends_with("Mervask-ID: " + termin.id + "\nMervask-Stand: " + termin.stand()));
    }
    EXPECT_NE(alles.find("TRIGGER:-PT15M"), std::string::npos);
    // The all-day default of 4320 minutes is written as three whole days, 4320 / 1440 = 3.
    EXPECT_NE(alles.find("TRIGGER:-P3D"), std::string::npos);
}

TEST_F(KalenderlaufTest, ZweiterLaufSchreibtNichts) {
    auto aufgaben = juniAufgaben();
    // These three could come back from the file in another form than they went in: an hour of one
    // digit, a year before the other tasks, and 02:30 on the day Berlin's clocks jump from 02:00
    // to 03:00. A difference would make the second run write again.
    aufgaben.push_back(aufgabe("K-6", "Kurz", Tag{2025, 7, 1}, "9:30"));
    aufgaben.push_back(aufgabe("A-7", "Alt", Tag{2019, 5, 1}));
    aufgaben.push_back(aufgabe("L-8", "In der Luecke", Tag{2025, 3, 30}, "02:30"));
    auto erster = lauf(aufgaben);
    EXPECT_EQ(erster.termine, 6);
    auto vorher = abbild(wurzel);
    auto zweiter = lauf(aufgaben);
    EXPECT_EQ(zweiter.aktionen, 0u);
    EXPECT_EQ(zweiter.termine, 6);
    EXPECT_EQ(zweiter.status, erster.status);
    // Equal bytes are not enough here: the modification times must match too, so even a rewrite
    // with the same content fails.
    EXPECT_EQ(abbild(wurzel), vorher);
}

TEST_F(KalenderlaufTest, GeloeschtVerschobenUndUmbenannt) {
    auto aufgaben = juniAufgaben();
    lauf(aufgaben);
    std::string id = *einstellungen.kalenderID;
    // Removes the holiday, after which index 0 is the dentist appointment.
    aufgaben.erase(aufgaben.begin());
    aufgaben[0].datum = Tag{2025, 6, 11};
    einstellungen.name = "  Familie ";
    auto e = lauf(aufgaben);
    EXPECT_EQ(einstellungen.kalenderID, id);
    EXPECT_EQ(e.status, "Abgeglichen: 2 Termine im Kalender \u201EFamilie\u201C.");
    // The calendar was renamed in place: still one folder with the old id, now with the trimmed
    // name in its displayname file.
    EXPECT_EQ(speicher.kalender().size(), 1u);
    EXPECT_EQ(dateiLesen(wurzel / id / "displayname"), "Familie");
    EXPECT_EQ(khalListe("2025-06-01", "2025-06-30"),
              "2025-06-11 09:30 2025-06-11 11:00 Zahnarzt\n"
              "2025-06-20 2025-06-20 Geburtstag Oma\n");

    // A title changed in the calendar program is put back.
    auto zahnarzt = Kalenderlauf::termineLesen(speicher, id);
    std::string pfad = (wurzel / id / zahnarzt[0].vorhanden.ref).string();
    std::string text = dateiLesen(pfad);
    // Which of the two events is read first is left open, so both titles are tried and the one
    // present is replaced. Mark and fingerprint in the file stay as they were, so only the title
    // gives the edit away.
    for (const char* alt : {"SUMMARY:Zahnarzt", "SUMMARY:Geburtstag Oma"}) {
        auto p = text.find(alt);
        if (p != std::string::npos) text.replace(p, std::string(alt).size(), "SUMMARY:Von Hand");
    }
    testhilfe::dateiSchreiben(pfad, text);
    EXPECT_EQ(lauf(aufgaben).aktionen, 1u);
    EXPECT_EQ(khalListe("2025-06-01", "2025-06-30").find("Von Hand"), std::string::npos);
}

TEST_F(KalenderlaufTest, EigeneTermineUeberlebenAbgleichUndEntfernen) {
    auto aufgaben = juniAufgaben();
    lauf(aufgaben);
    std::string id = *einstellungen.kalenderID;
    khal("new -a Tiloma 2025-06-15 10:00 11:00 'Eigener Termin'");
    auto eigene = abbild(wurzel / id);
    // What remains after taking out the marked events and the displayname file is the user's own
    // event, which must therefore not appear among the events read.
    for (const auto& g : Kalenderlauf::termineLesen(speicher, id)) eigene.erase((wurzel / id / g.vorhanden.ref).string());
    eigene.erase((wurzel / id / "displayname").string());
    ASSERT_EQ(eigene.size(), 1u);

    // Drops the done task, which had no event, so the count stays at 3.
    aufgaben.pop_back();
    auto e = lauf(aufgaben);
    EXPECT_EQ(e.termine, 3);
    EXPECT_TRUE(Kalenderlauf::kalenderEntfernen(speicher, einstellungen));
    auto danach = abbild(wurzel / id);
    danach.erase((wurzel / id / "displayname").string());
    // The folder stays because it still holds a foreign event, and that file keeps its bytes and
    // its modification time.
    EXPECT_EQ(danach, eigene);
    EXPECT_EQ(khalListe("2025-06-01", "2026-06-30"), "2025-06-15 10:00 2025-06-15 11:00 Eigener Termin\n");

    // With the last foreign file gone, the same call now removes the folder itself.
    fs::remove(eigene.begin()->first);
    EXPECT_TRUE(Kalenderlauf::kalenderEntfernen(speicher, einstellungen));
    EXPECT_FALSE(fs::exists(wurzel / id));
}

TEST_F(KalenderlaufTest, KalenderSuche) {
    // A modifiable calendar of the user with the wanted title is taken.
    std::string eigener = speicher.kalenderAnlegen("Tiloma");
    auto e = lauf({});
    EXPECT_EQ(einstellungen.kalenderID, eigener);
    EXPECT_EQ(e.status, "Abgeglichen: 0 Termine im Kalender \u201ETiloma\u201C.");

    // A stored id that names no subfolder is passed over; nothing is made of it.
    einstellungen.kalenderID = "../" + eigener;
    // The unusable id leads back to the search by title, where the name is still "Tiloma". These
    // direct calls do not store what they find, so the bad id stays in the settings for the steps
    // below.
    EXPECT_EQ(Kalenderlauf::kalenderFinden(speicher, einstellungen, false).neueKalenderID, eigener);
    einstellungen.name = "Neu";
    // The last argument decides whether a missing calendar may be created: with false the search
    // ends empty, with true the next call makes one.
    EXPECT_FALSE(Kalenderlauf::kalenderFinden(speicher, einstellungen, false).kalender);
    auto neu = Kalenderlauf::kalenderFinden(speicher, einstellungen, true);
    ASSERT_TRUE(neu.kalender);
    EXPECT_NE(neu.kalender->id, eigener);
    EXPECT_EQ(neu.kalender->titel, "Neu");

    // Without a store folder no calendar can be made.
    Kalenderspeicher fehlt(tmp / "fehlt");
    auto ohne = Kalenderlauf::abgleichen(fehlt, juniAufgaben(), einstellungen);
    EXPECT_FALSE(ohne.kalenderGefunden);
    EXPECT_EQ(ohne.status, "Kein Kalenderkonto gefunden.");
}

TEST_F(KalenderlaufTest, FehlerLassenDieAnderenAktionenWeiterlaufen) {
    auto aufgaben = juniAufgaben();
    lauf(aufgaben);
    std::string id = *einstellungen.kalenderID;
    // A marked event whose name leaves no room for the temporary file of its rewrite.
    auto gelesen = Kalenderlauf::termineLesen(speicher, id);
    // 251 + 4 = 255 bytes, the longest file name common Linux file systems accept. The rename
    // succeeds, but a longer temporary name beside it cannot be created.
    std::string langerName = std::string(251, 'x') + ".ics";
    fs::rename(wurzel / id / gelesen[0].vorhanden.ref, wurzel / id / langerName);
    aufgaben[0].titel += " neu";
    aufgaben[1].titel += " neu";
    aufgaben[2].titel += " neu";
    auto e = lauf(aufgaben);
    // The failed action is counted too: three titles changed, so three actions were planned.
    EXPECT_EQ(e.aktionen, 3u);
    ASSERT_TRUE(e.status);
    // rfind() from position 0 tests for a prefix, because the system's own error text follows the
    // colon.
    EXPECT_EQ(e.status->rfind("Abgleich unvollst\u00E4ndig: " + langerName + " konnte nicht geschrieben werden: ", 0),
              0u)
        << *e.status;
    // The event that could not be rewritten is still there with its old title, so three remain and
    // only two carry the new one.
    EXPECT_EQ(e.termine, 3);
    int neu = 0;
    for (const auto& g : Kalenderlauf::termineLesen(speicher, id)) neu += g.vorhanden.titel.ends_with(" neu");
    EXPECT_EQ(neu, 2);
}

// Files another program left that are no calendar, or whose UID libical's writer cannot carry:
// each stays byte for byte, and the run says so instead of reporting success.
TEST_F(KalenderlaufTest, FremdeDateiOhneKalenderBleibtUnveraendert) {
    struct Fall {
        const char* datei;
        const char* meldung;
    };
    const Fall faelle[] = {
        {"falscherKopf.ics", "\u201Efremd.ics\u201C ist keine lesbare Kalenderdatei und bleibt unver\u00E4ndert."},
        {"nacktesEreignis.ics", "\u201Efremd.ics\u201C ist keine lesbare Kalenderdatei und bleibt unver\u00E4ndert."},
        {"leereUid.ics", "\u201Efremd.ics\u201C ist keine lesbare Kalenderdatei und bleibt unver\u00E4ndert."},
        {"uidMitCR.ics",
         "\u201Efremd.ics\u201C l\u00E4sst sich nicht verlustfrei schreiben und bleibt unver\u00E4ndert."},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.datei);
        testhilfe::TempOrdner eigen;
        Kalenderspeicher s(eigen / "kalender");
        ASSERT_TRUE(s.zugriffAnfragen());
        Kalenderlauf::Einstellungen e{"Tiloma", false, std::nullopt};
        // A first run without tasks creates the calendar folder, so that the foreign file can be
        // placed in it before the run under test.
        auto leer = Kalenderlauf::abgleichen(s, {}, e);
        ASSERT_TRUE(leer.neueKalenderID);
        e.kalenderID = leer.neueKalenderID;
        fs::path fremd = eigen / "kalender" / *e.kalenderID / "fremd.ics";
        fs::copy_file(testhilfe::testdaten(std::string("kalender/") + fall.datei), fremd);
        auto vorher = abbild(eigen / "kalender" / *e.kalenderID);

        auto r = Kalenderlauf::abgleichen(s, {aufgabe("T-1", "Neu", Tag{2025, 6, 10})}, e);
        EXPECT_EQ(r.status, std::string("Abgleich unvollst\u00E4ndig: ") + fall.meldung);
        auto nachher = abbild(eigen / "kalender" / *e.kalenderID);
        // Only the foreign file is compared, since the task may add a file of its own. Had the
        // file been deleted, the lookup would yield an empty entry and the comparison would fail.
        EXPECT_EQ(nachher[fremd.string()], vorher[fremd.string()]);
        // A second run reads the same folder and says the same.
        EXPECT_EQ(Kalenderlauf::abgleichen(s, {aufgabe("T-1", "Neu", Tag{2025, 6, 10})}, e).status, r.status);
    }
}

TEST_F(KalenderlaufTest, GeschriebenesLiestKhalUndLibicalGleich) {
    // Texts with the characters a writer must escape or fold.
    auto a = aufgabe("S-1", "Komma, Semikolon; Doppelpunkt: \u00E4\u00F6\u00FC \U0001F600", Tag{2025, 6, 10}, "08:15");
    // 120 characters without a break exceed the 75 octets iCalendar recommends for a line, which
    // forces folding; the line break and the backslash need escaping.
    a.details = std::string(120, 'x') + "\nZweite Zeile \\ Ende";
    auto e = lauf({a});
    EXPECT_EQ(e.status, "Abgeglichen: 1 Termine im Kalender \u201ETiloma\u201C.");
    EXPECT_EQ(khalListe("2025-06-01", "2025-06-30"),
              "2025-06-10 08:15 2025-06-10 09:15 Komma, Semikolon; Doppelpunkt: \u00E4\u00F6\u00FC \U0001F600\n");
    a.titel = "Ge\u00E4ndert";
    lauf({a});
    auto gelesen = Kalenderlauf::termineLesen(speicher, *einstellungen.kalenderID);
    ASSERT_EQ(gelesen.size(), 1u);
    EXPECT_EQ(gelesen[0].vorhanden.titel, "Ge\u00E4ndert");
    // The details must survive a second write as well, after the event was read from its file and
    // only the title changed.
    EXPECT_TRUE(gelesen[0].ereignis.notiz->starts_with(a.details));
    EXPECT_EQ(khalListe("2025-06-01", "2025-06-30"), "2025-06-10 08:15 2025-06-10 09:15 Ge\u00E4ndert\n");
}
