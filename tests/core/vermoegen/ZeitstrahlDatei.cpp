/*
 * Exercises a timeline stored as semicolon-separated text, first on byte strings and then on real
 * files in temporary folders. The byte tests pair ausDaten, which turns text into entries, with
 * daten, which turns entries back into text, so tolerant reading and strict writing can be checked
 * without a disk. The file tests go through lesen and listeAendern, where a missing file yields
 * nullopt and an unreadable one throws. The closing tests cover changes to existing content: cells
 * that were not changed keep their bytes, and a file caught halfway through a rewrite is waited
 * for, with a simulated clock in place of real sleeping.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/ordner/Schreibweg.h"
#include "core/vermoegen/ZeitstrahlDatei.h"
#include "tests/hilfe/TestHilfe.h"
#include "plattform/Dateikoordinator.h"

using testhilfe::TempOrdner;

namespace {

// Dereferences the parse result unchecked, so the literal must be a readable number. It takes a
// decimal point ("-1.5"), whereas the CSV cells in these tests use a decimal comma ("-1,5").
Dezimal d(const char* t) { return *Dezimal::lesen(t); }
const std::string kopf = "ID;Spalte;Titel;Betrag;Datum;Wiederholung;Bis;Ausnahmen;Erledigt\r\n";

// Turns the expected exception into a value that EXPECT_EQ can compare. Only ZeitstrahlFehler is
// caught; an exception of an unrelated type leaves the helper and fails the calling test.
ZeitstrahlFehlerFall fehlerFall(std::string_view bytes) {
    try {
        ZeitstrahlDatei::ausDaten(bytes);
    } catch (const ZeitstrahlFehler& f) {
        return f.fall();
    }
    // ADD_FAILURE does not leave the function, so a value must still be returned. The test is
    // already marked as failed by then, even if the caller happens to expect nichtLesbar.
    ADD_FAILURE() << "kein Fehler für " << bytes;
    return ZeitstrahlFehlerFall::nichtLesbar;
}

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup, which would not see it inside the
// unnamed namespace above. An entry prints as complete CSV text with its header, so amounts appear
// rounded to cents: two entries that differ by less than a cent can look alike in a failure
// message.
void PrintTo(const ZeitstrahlEintrag& e, std::ostream* os) {
    *os << ZeitstrahlDatei::daten({e});
}

TEST(ZeitstrahlDatei, ZeilenLesen) {
    // Seven rows go in and four come out: A, B, F and G. C falls out because "tagesgeld" is in
    // lower case, D because "Move " ends in a blank, and E because 31 February does not exist.
    // Values in Spalte must therefore match exactly, and a row that fails is skipped without
    // making the whole file an error. Years may be written as 12027 or 2027, both giving 2027.
    const std::string datei = "\xEF\xBB\xBF" + kopf +
                              "A;Tagesgeld;Bonus;15.000,00 €;31.03.12027 (Mi);jährlich;2046;2030=0|2031=1.200,00 €;2028=14.000,00 €\r\n"
                              "B;Own; Titel ;-1,5;05.01.2027;Monatlich;2046 ;2030-3=12,5;\r\n"
                              "C;tagesgeld;klein;1;01.01.2027;;;;\r\n"
                              "D;Move ;Blank;1;01.01.2027;;;;\r\n"
                              "E;Grow;Datum kaputt;1;31.02.2027;;;;\r\n"
                              "F;Immobilien;Kauf;abc;01.06.2030 (Sa);Jedes Jahr;x;;\r\n"
                              "G;Grow;Anders;1;01.06.2030;Quartal;;;\r\n";
    const auto e = ZeitstrahlDatei::ausDaten(datei);
    // Stops the test on a wrong count, since the lines below index up to e[3].
    ASSERT_EQ(e.size(), 4u);

    EXPECT_EQ(e[0], ZeitstrahlEintrag("A", ZeitstrahlSpalte::tagesgeld, "Bonus", d("15000"), Tag{2027, 3, 31}, true,
                                      false, 2046, {{2030, d("0")}, {2031, d("1200")}}, {{2028, d("14000")}}));
    // Title kept as written, monthly by its capital M, "Bis" with a blank is no year.
    EXPECT_EQ(e[1].titel, " Titel ");
    EXPECT_TRUE(e[1].monatlich);
    EXPECT_EQ(e[1].betrag, d("-1.5"));
    EXPECT_EQ(e[1].bisJahr, std::nullopt);
    // Exceptions of a monthly entry are keyed by year * 100 + month, so "2030-3" becomes 203003.
    // Yearly entries use the bare year, as in row A.
    EXPECT_EQ(e[1].ausnahmen, (ZeitstrahlEintrag::Zuordnung{{203003, d("12.5")}}));
    // Unreadable amount reads as 0; any text beginning with j is yearly, other texts one-time.
    EXPECT_EQ(e[2].id, "F");
    EXPECT_EQ(e[2].betrag, d("0"));
    EXPECT_TRUE(e[2].jaehrlich);
    EXPECT_FALSE(e[3].wiederkehrend());
}

TEST(ZeitstrahlDatei, KopfUndFehlendeSpalten) {
    // Header names in other case and with blanks around them; optional columns missing.
    const auto e = ZeitstrahlDatei::ausDaten("SPALTE; Titel ;betrag;Datum\nTagesgeld;T;1;01.01.2027\n");
    // The input also has no byte order mark, no ID column and bare \n line ends, and still gives
    // its one entry.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_FALSE(e[0].id.empty());
    EXPECT_FALSE(e[0].wiederkehrend());
    EXPECT_TRUE(e[0].ausnahmen.empty());
    // An empty id is made from the row: the same at every read while the row stays (an empty
    // cell at its end aside), another for equal rows and for a changed row.
    const auto zweimal = ZeitstrahlDatei::ausDaten("ID;Spalte;Titel;Betrag;Datum\n;Own;T;1;01.01.2027\n"
                                                   ";Own;T;1;01.01.2027;\n;Own;T;2;01.01.2027\n");
    ASSERT_EQ(zweimal.size(), 3u);
    // The first row read alone gets the id it had in the three-row file, so rows that follow have
    // no influence on it. Row two differs only by an empty last cell and counts as a repeat of row
    // one, which is why it needs an id of its own.
    EXPECT_EQ(ZeitstrahlDatei::ausDaten("ID;Spalte;Titel;Betrag;Datum\n;Own;T;1;01.01.2027\n")[0].id, zweimal[0].id);
    EXPECT_NE(zweimal[1].id, zweimal[0].id);
    EXPECT_NE(zweimal[2].id, zweimal[0].id);
    EXPECT_NE(ZeitstrahlDatei::ausDaten("Spalte;Titel;Betrag;Datum\nOwn;T;1;01.01.2027\n")[0].id, e[0].id);
    for (const auto& x : zweimal) EXPECT_EQ(x.id.size(), 36u);

    // A complete header without rows is a valid, empty timeline. This is the counterpart to the
    // errors below.
    EXPECT_TRUE(ZeitstrahlDatei::ausDaten("\xEF\xBB\xBF" + kopf).empty());

    // A file lacking a required column or not in UTF-8 is an error, never an empty timeline.
    EXPECT_EQ(fehlerFall("ID;Spalte;Titel;Betrag\r\nA;Own;T;1\r\n"), ZeitstrahlFehlerFall::spalteFehlt);
    EXPECT_EQ(fehlerFall("Spalte;Titel;Datum\r\n"), ZeitstrahlFehlerFall::spalteFehlt);
    // Empty input has no header at all and is reported as a missing column, not as unreadable.
    EXPECT_EQ(fehlerFall(""), ZeitstrahlFehlerFall::spalteFehlt);
    // The header is complete here; the invalid bytes in a single title are enough to reject the
    // whole file.
    EXPECT_EQ(fehlerFall(kopf + "A;Own;\xFF\xFE;1;01.01.2027\r\n"), ZeitstrahlFehlerFall::nichtLesbar);
    try {
        ZeitstrahlDatei::ausDaten("Spalte;Titel;Betrag\r\n");
    } catch (const ZeitstrahlFehler& f) {
        // The message has to name the missing column in its German quotation marks; Datum is the
        // one required header absent from this input.
        EXPECT_NE(std::string(f.what()).find("„Datum“"), std::string::npos) << f.what();
    }
}

TEST(ZeitstrahlDatei, Zuordnung) {
    // For a repeated key the later value wins, so 2030 ends at 5. "x=1" has no year as its key and
    // "2031" has no equals sign; both are dropped.
    EXPECT_EQ(ZeitstrahlDatei::zuordnungLesen("2030=0|2030=5|x=1|2031"),
              (ZeitstrahlEintrag::Zuordnung{{2030, d("5")}}));
    // An empty value and an unreadable one are treated differently: "2032=" is dropped, while
    // "2033=a=b" stays with amount 0. Blanks around the key are ignored, and parts that are empty
    // or lack a key are skipped.
    EXPECT_EQ(ZeitstrahlDatei::zuordnungLesen(" 2030-3 =12,5||=4|2032=|2033=a=b"),
              (ZeitstrahlEintrag::Zuordnung{{203003, d("12.5")}, {2033, d("0")}}));
    EXPECT_TRUE(ZeitstrahlDatei::zuordnungLesen("").empty());
    // Output is in ascending key order, whatever the order of insertion.
    EXPECT_EQ(ZeitstrahlDatei::zuordnungText({{2031, d("1200")}, {2030, d("0")}}), "2030=0,00 €|2031=1.200,00 €");
    // A six-digit key is split back into year and month, with the month padded to two digits:
    // 203003 gives "2030-03". Reading also accepts "2030-3", so rewriting a cell can change its
    // spelling but not its key.
    EXPECT_EQ(ZeitstrahlDatei::zuordnungText({{203003, d("500")}}), "2030-03=500,00 €");
    EXPECT_EQ(ZeitstrahlDatei::zuordnungText({}), "");
}

TEST(ZeitstrahlDatei, SchreibenUndZurueck) {
    // The values are picked for the edges of the format: a title with a semicolon and quotes, a
    // negative amount, amounts finer than a cent, an empty title, and entries with no end year or
    // exceptions.
    const std::vector<ZeitstrahlEintrag> liste{
        {"A", ZeitstrahlSpalte::tagesgeld, "Bonus; \"groß\"", d("-1234.5"), Tag{2027, 3, 31}, true, false, 2046,
         {{2030, d("0")}}, {{2028, d("100.004")}}},
        {"B", ZeitstrahlSpalte::own, "Own", d("1000"), Tag{2026, 2, 5}, false, true, std::nullopt, {{202605, d("7")}}},
        {"C", ZeitstrahlSpalte::immobilie, "", d("0.005"), Tag{2030, 1, 1}, false, false},
    };
    const auto bytes = ZeitstrahlDatei::daten(liste);
    // The first 3 bytes are the UTF-8 byte order mark, followed directly by the header.
    EXPECT_EQ(bytes.substr(0, 3 + kopf.size()), "\xEF\xBB\xBF" + kopf);
    // The title is quoted because it contains the separator, and each inner quote is doubled.
    // 100.004 is written as 100,00 €.
    EXPECT_NE(bytes.find("A;Tagesgeld;\"Bonus; \"\"groß\"\"\";-1.234,50 €;31.03.12027 (Mi);jährlich;2046;2030=0,00 €;"
                         "2028=100,00 €\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("B;Own;Own;1.000,00 €;05.02.12026 (Do);monatlich;;2026-05=7,00 €;\r\n"), std::string::npos);
    // Half a cent rounds up, so 0.005 becomes 0,01 €. An entry that is neither yearly nor monthly
    // is written as "einmalig".
    EXPECT_NE(bytes.find("C;Immobilien;;0,01 €;01.01.12030 (Di);einmalig;;;\r\n"), std::string::npos);

    // Back again equal, amounts rounded to cents.
    auto erwartet = liste;
    erwartet[0].betrag = d("-1234.50");
    erwartet[0].erledigt = {{2028, d("100")}};
    erwartet[2].betrag = d("0.01");
    EXPECT_EQ(ZeitstrahlDatei::ausDaten(bytes), erwartet);
    EXPECT_EQ(ZeitstrahlDatei::tabelle(liste).kopfZeile, 0);
}

TEST(ZeitstrahlDatei, Datei) {
    TempOrdner ordner;
    const auto datei = ordner / "Auswertungen" / "Zeitstrahl.csv";
    // A path that does not exist yet is no error; it gives nullopt.
    EXPECT_EQ(ZeitstrahlDatei::lesen(datei), std::nullopt);

    const std::vector<ZeitstrahlEintrag> liste{
        {"A", ZeitstrahlSpalte::move, "Move", d("2000"), Tag{2027, 3, 31}, true, false, 2046}};
    // The callback ignores the list it is handed and returns a new one, so this call creates the
    // file from nothing.
    ZeitstrahlDatei::listeAendern(datei, [&](auto&&) { return liste; });
    EXPECT_EQ(ZeitstrahlDatei::lesen(datei), liste);

    testhilfe::dateiSchreiben(datei, "Titel;Betrag\r\n");
    EXPECT_THROW(ZeitstrahlDatei::lesen(datei), ZeitstrahlFehler);
    // A folder in the file's place cannot be read: an error, not a missing file.
    std::filesystem::remove(datei);
    // The file had to be removed first, because a directory cannot take a name that is still in
    // use.
    std::filesystem::create_directory(datei);
    EXPECT_THROW(ZeitstrahlDatei::lesen(datei), ZeitstrahlFehler);
    // Changing reports the same obstacle as DateiFehler, while reading reports ZeitstrahlFehler,
    // so a caller doing both has to handle both.
    EXPECT_THROW(ZeitstrahlDatei::listeAendern(datei, [&](auto&&) { return liste; }), DateiFehler);
}

TEST(ZeitstrahlDatei, ImAuswertungsordner) {
    TempOrdner wurzel;
    const TilomaOrdner ordner(wurzel.pfad());
    const std::vector<ZeitstrahlEintrag> liste{
        {"A", ZeitstrahlSpalte::grow, "Grow", d("10"), Tag{2027, 1, 1}, false, false}};
    // A copy in the root is never taken for the timeline.
    ZeitstrahlDatei::listeAendern(wurzel / "Zeitstrahl.csv", [&](auto&&) { return liste; });
    EXPECT_EQ(ZeitstrahlDatei::lesen(ordner), std::nullopt);
    ZeitstrahlDatei::listeAendern(ordner, [&](auto&&) { return liste; });
    EXPECT_TRUE(std::filesystem::exists(wurzel / "Auswertungen" / "Zeitstrahl.csv"));

    // The folder plan names the folder.
    testhilfe::dateiSchreiben(wurzel / "Ordner.json", R"({"format": 2, "ordner": {"auswertungen": "Plan"}, "dateien": {}})");
    // ordner was constructed before Ordner.json was written and still follows it, so the plan
    // takes effect on an existing object.
    EXPECT_EQ(ZeitstrahlDatei::pfad(ordner), wurzel / "Plan" / "Zeitstrahl.csv");
    // The timeline written earlier to "Auswertungen" is not used as a fallback once the plan names
    // another folder.
    EXPECT_EQ(ZeitstrahlDatei::lesen(ordner), std::nullopt);
}

// One entry changed: the cells it left as they were keep their text (quotes, "6800", the date as
// written), its line keeps its end, and every other line keeps its bytes. The changed cell is
// written in this writer's form.
TEST(ZeitstrahlDatei, AenderungSchreibtNurGeaenderteZellen) {
    // Deliberately unlike this writer's own form: needless quotes, an amount without separators or
    // currency, a four-digit year and a bare \n, while the next row ends in \r\n.
    const std::string a1 = "A1;Tagesgeld;\"Bonus\";6800;31.03.2027;J\u00e4hrlich;2046;2028=3100;\n";
    const std::string b2 = "B2;Own;Own;1.000,00 \u20ac;05.02.12026 (Do);monatlich;;;\r\n";
    const std::string platte = kopf + a1 + b2;
    // One change to the entry with this id and the exact bytes expected afterwards. The function
    // receives the current entry and returns the new one; returning an empty optional deletes the
    // row, as the B2 case shows.
    struct Fall {
        std::string id;
        ZeitstrahlDatei::Aenderung f;
        std::string erwartet;
    };
    const Fall faelle[] = {
        {"A1",
         [](const std::optional<ZeitstrahlEintrag>& e) {
             auto neu = *e;
             neu.betrag = d("6900");
             return std::optional(neu);
         },
         kopf + "A1;Tagesgeld;\"Bonus\";6.900,00 \u20ac;31.03.2027;J\u00e4hrlich;2046;2028=3100;\n" + b2},
        {"A1",
         [](const std::optional<ZeitstrahlEintrag>& e) {
             auto neu = *e;
             // All exceptions share one cell, so adding 2029 also rewrites the untouched 2028 from
             // "3100" to "3.100,00 €". The amount "6800" is in another cell and stays.
             neu.ausnahmen[2029] = d("50");
             return std::optional(neu);
         },
         kopf + "A1;Tagesgeld;\"Bonus\";6800;31.03.2027;J\u00e4hrlich;2046;2028=3.100,00 \u20ac|2029=50,00 \u20ac;\n" + b2},
        {"B2", [](const std::optional<ZeitstrahlEintrag>&) { return std::optional<ZeitstrahlEintrag>(); }, kopf + a1},
    };
    for (const Fall& f : faelle) {
        // Two cases share the id A1, so the expected text is what identifies the failing one.
        SCOPED_TRACE(f.erwartet);
        EXPECT_EQ(ZeitstrahlDatei::aendern(platte, f.id, std::nullopt, f.f), f.erwartet);
    }
}

// "Zeitstrahl.csv" with 11 rows, rewritten in place by the phone, is cut after 2 rows for 1.5 s
// when the user changes row 8: the change waits for the whole file and lands on it.
TEST(ZeitstrahlDatei, AenderungWartetAufDieGanzeDatei) {
    using namespace std::chrono;
    TempOrdner ordner;
    const auto datei = ordner / "Zeitstrahl.csv";
    const auto zeile = [](int i, const std::string& betrag) {
        return "Z" + std::to_string(i) + ";Tagesgeld;Posten " + std::to_string(i) + ";" + betrag +
               ";01.01.12030 (Di);einmalig;;;\r\n";
    };
    std::string voll = kopf;
    for (int i = 1; i <= 11; ++i) voll += zeile(i, std::to_string(i) + "00");
    testhilfe::dateiSchreiben(datei, voll);
    // The cut falls exactly on a line end. What remains is a well-formed file with two rows, so
    // parsing alone cannot show that nine are missing.
    const std::size_t schnitt = kopf.size() + zeile(1, "100").size() + zeile(2, "200").size();
    // O_TRUNC empties the existing file in place, as opposed to swapping in a finished one by
    // renaming.
    const int fd = ::open(datei.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, voll.data(), schnitt), static_cast<ssize_t>(schnitt));
    ::close(fd);

    // The simulated clock starts an hour ahead of the system clock, so times the system stamps on
    // the file lie about an hour in its past.
    auto jetzt = system_clock::now() + hours(1);
    const auto beginn = jetzt;
    bool fertig = false;
    Schreibweg::Auftrag vorlage;
    vorlage.zeiten = {.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};
    // Waiting only moves jetzt forward, so the test takes no real seconds. Once 1500 ms have
    // passed the full file appears, well within the 10000 ms set as frist.
    vorlage.uhr = {[&] { return jetzt; }, [&](milliseconds dauer) {
                       jetzt += dauer;
                       // fertig limits this to one write; otherwise later waits would put the old
                       // content back again.
                       if (!fertig && jetzt - beginn >= 1500ms) {
                           testhilfe::dateiSchreiben(datei, voll);
                           fertig = true;
                       }
                       return true;
                   }};
    const auto liste = ZeitstrahlDatei::listeAendern(
        datei,
        [](std::vector<ZeitstrahlEintrag> l) {
            // Applied to the cut file, this loop would find no Z8 and the returned list would hold
            // two entries.
            for (auto& e : l)
                if (e.id == "Z8") e.betrag = d("850");
            return l;
        },
        vorlage);
    EXPECT_EQ(liste.size(), 11u);
    std::string erwartet = voll;
    // Only row 8 takes the writer's form "850,00 €"; the other rows keep amounts such as "700" as
    // they were.
    erwartet.replace(erwartet.find(zeile(8, "800")), zeile(8, "800").size(), zeile(8, "850,00 \u20ac"));
    EXPECT_EQ(testhilfe::dateiLesen(datei), erwartet);
}
