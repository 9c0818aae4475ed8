/*
 * Exercises KontenOrdner with GoogleTest against real files in a temporary folder: finding and
 * reading account and depot files, writing them with backups, renaming, and changing the settings
 * and import hints that sit beside them. Each test builds its own Umgebung, so nothing carries
 * over between tests, while the steps inside a test build on one another through the files on
 * disk. Most checks compare raw file bytes, because much of what is tested is what a write must
 * leave alone. The later tests play a second writer that changes a file between the moment the
 * user saw it and the moment the program replaces it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Importhinweise.h"
#include "tests/core/konten/Schreibuhr.h"
#include "tests/hilfe/TestHilfe.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using Bereich = KontenOrdner::Bereich;

namespace {

// 3 January 2025, 10:00:00 in Berlin.
const auto morgens = std::chrono::system_clock::from_time_t(1735894800);

// A throwaway folder tree for one test. The member order matters: ordner takes its paths from tmp,
// so tmp has to be constructed first, and it is destroyed last.
struct Umgebung {
    testhilfe::TempOrdner tmp;
    KontenOrdner ordner{tmp / "Tiloma", tmp / "Mervask" / "Sicherungen", schreibuhr::vorlage()};
    fs::path konten() const { return ordner.wurzel / "Konten"; }
    fs::path datei(std::string_view name) const { return konten() / std::string(name); }
    // Returns the bare file names in byte order. Backup names begin with a timestamp, so this
    // order is also oldest first, which the index checks in the tests rely on. A backup folder
    // that does not exist yet gives an empty list rather than an exception from
    // directory_iterator.
    std::vector<std::string> sicherungen() const {
        std::vector<std::string> r;
        if (fs::exists(ordner.sicherungen))
            for (const auto& e : fs::directory_iterator(ordner.sicherungen)) r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }
};

// Builds a one-row table whose only varying cell is the description, the fifth one. Two different
// texts therefore give two different files, and the text identifies which write a file or backup
// came from.
Tabelle tabelleMit(std::string text) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen.push_back({"K", "03.01.12025 (Fr)", "", "", std::move(text), "1,00 €"});
    return t;
}

std::string namen(const std::vector<fs::path>& pfade) {
    std::string r;
    for (const auto& p : pfade) r += p.filename().string() + " ";
    return r;
}

// Runs fn and returns the message of the expected exception type, so that a test can compare the
// exact wording. An exception of another type, unless derived from Fehler, passes through and
// fails the test.
template <typename Fehler, typename Fn>
std::string meldung(Fn fn) {
    try {
        fn();
    } catch (const Fehler& f) {
        return f.what();
    }
    // Reached when nothing was thrown; the text matches no expected message, so the comparison
    // fails and says why.
    return "kein Fehler";
}

}  // namespace

// Folder names come from the plan in Ordner.json and fall back to built-in names. The plan is
// written after the first queries, so the changed answer for the accounts folder shows that the
// paths are not fixed at construction.
TEST(KontenOrdner, OrdnerNachPlan) {
    Umgebung u;
    EXPECT_EQ(u.ordner.kontenUrl(), u.ordner.wurzel / "Konten");
    EXPECT_EQ(u.ordner.ordnerUrl(Bereich::depots), u.ordner.wurzel / "Depots");
    EXPECT_FALSE(u.ordner.ordnerVorhanden());
    // Only the plain name is taken over. The depots entry "../x" would lead out of the root
    // folder, so that one area keeps its default "Depots" while "Bank" still applies to the
    // accounts.
    dateiSchreiben(u.ordner.wurzel / "Ordner.json", R"({"format": 2, "ordner": {"konten": "Bank", "depots": "../x"}})");
    EXPECT_EQ(u.ordner.kontenUrl(), u.ordner.wurzel / "Bank");
    EXPECT_EQ(u.ordner.ordnerUrl(Bereich::depots), u.ordner.wurzel / "Depots");
    u.ordner.schreiben(tabelleMit("x"), "Konto_A.csv", Bereich::konten, morgens);
    EXPECT_TRUE(fs::exists(u.ordner.wurzel / "Bank" / "Konto_A.csv"));
    EXPECT_TRUE(u.ordner.ordnerVorhanden());
}

// The two areas treat trouble differently. A missing accounts folder is an error, since an empty
// list would look like having no accounts, while a missing depots folder is simply an empty list.
TEST(KontenOrdner, ListenUndLesen) {
    Umgebung u;
    EXPECT_THROW(u.ordner.kontoDateien(), DateiFehler);
    EXPECT_THROW(u.ordner.kontenLesen(), DateiFehler);
    EXPECT_TRUE(u.ordner.depotDateien().empty());

    const std::string inhalt = CSV::schreiben(tabelleMit("x"));
    // Four of the eight names count as account files. The prefix "Konto_" is matched with its
    // case, which drops konto_c.csv and Konten.csv, while the extension may be in capitals, as in
    // Konto_B.CSV.
    for (const char* name : {"Konto_a.csv", "Konto_B.CSV", "konto_c.csv", "Konto_d.txt", "Konto_e", "Konten.csv",
                             "Konto_\xC3\xA4.csv", "Konto_Z.csv"})
        dateiSchreiben(u.datei(name), inhalt);
    // The order is by bytes and not by alphabet: capitals come before small letters, and the
    // two-byte ä (C3 A4) comes after both.
    EXPECT_EQ(namen(u.ordner.kontoDateien()), "Konto_B.CSV Konto_Z.csv Konto_a.csv Konto_\xC3\xA4.csv ");
    const auto konten = u.ordner.kontenLesen();
    ASSERT_EQ(konten.size(), 4u);
    EXPECT_EQ(konten[0].dateiname, "Konto_B.CSV");
    EXPECT_EQ(konten[3].buchungen[0].beschreibung(), "x");

    // The bytes FF and FE cannot occur in UTF-8. One such file makes kontenLesen fail as a whole,
    // so no account goes missing from the list unnoticed, whereas tabelleLesen answers with an
    // empty optional, just as it does for a file that does not exist.
    dateiSchreiben(u.datei("Konto_Kaputt.csv"), "Konto;Datum\r\n\xFF\xFE;x\r\n");
    EXPECT_THROW(u.ordner.kontenLesen(), ImportFehler);
    EXPECT_FALSE(u.ordner.tabelleLesen("Konto_Kaputt.csv", Bereich::konten));
    EXPECT_TRUE(u.ordner.tabelleLesen("Konto_a.csv", Bereich::konten));
    EXPECT_FALSE(u.ordner.tabelleLesen("Konto_fehlt.csv", Bereich::konten));

    const fs::path depots = u.ordner.wurzel / "Depots";
    dateiSchreiben(depots / "Depot_B.csv", inhalt);
    dateiSchreiben(depots / "Depot_A.csv", "\xFF");
    dateiSchreiben(depots / "Konto_C.csv", inhalt);
    // Of the three files one remains: Depot_A.csv cannot be read and is skipped without an
    // exception, and Konto_C.csv has the wrong prefix for this area.
    const auto d = u.ordner.depotDateien();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].first, "Depot_B.csv");
    EXPECT_EQ(d[0].second, CSV::lesen(inhalt));

    // Beyond 50 MB a file is not read.
    fs::resize_file(u.datei("Konto_Z.csv"), KontenOrdner::maxDateiGroesse + 1);
    // One byte over the limit is enough. Again the strict reader reports the reason, and the
    // lenient one returns nothing.
    EXPECT_EQ(meldung<DateiFehler>([&] { u.ordner.kontoLesen(u.datei("Konto_Z.csv")); }),
              "Konto_Z.csv ist zu groß (mehr als 50 MB).");
    EXPECT_FALSE(u.ordner.tabelleLesen("Konto_Z.csv", Bereich::konten));
}

// Follows one file through write, backup and restore. The value returned by schreiben is the path
// of the backup, and wiederherstellen takes that same value to undo the write; an empty value
// after a write that created a file means that undoing it removes the file.
TEST(KontenOrdner, SchreibenSichernWiederherstellen) {
    Umgebung u;
    const auto fixture = testhilfe::testdaten("konten/Konto_Versicherung_LV_Haushalt.csv");
    const std::string original = dateiLesen(fixture);
    dateiSchreiben(u.datei("Konto_Versicherung_LV_Haushalt.csv"), original);

    // Reading and writing an account file keeps its bytes; what changes nothing is not written.
    const Konto k = u.ordner.kontoLesen(u.datei("Konto_Versicherung_LV_Haushalt.csv"));
    // An empty result here means that nothing was written, so no backup was made either. This
    // depends on the table reproducing the bytes it was read from; otherwise each save without a
    // change would use up one of the limited backups.
    EXPECT_FALSE(u.ordner.schreiben(k.tabelle, k.dateiname, Bereich::konten, morgens));
    EXPECT_EQ(dateiLesen(u.datei(k.dateiname)), original);
    EXPECT_TRUE(u.sicherungen().empty());

    // Two writes within the same second: each backup keeps its own content.
    const auto s2 = u.ordner.schreiben(tabelleMit("zwei"), k.dateiname, Bereich::konten, morgens);
    const std::string zwei = dateiLesen(u.datei(k.dateiname));
    EXPECT_EQ(CSV::lesen(zwei).zeilen, tabelleMit("zwei").zeilen);
    const auto s3 = u.ordner.schreiben(tabelleMit("drei"), k.dateiname, Bereich::konten, morgens);
    ASSERT_TRUE(s2 && s3);
    // The stamp is Berlin time: the instant is 09:00 UTC and the name says 10-00-00. The second
    // backup has the same stamp and so needs a different name, and that name must sort after the
    // first to keep the order of the writes.
    EXPECT_EQ(s2->filename(), "2025-01-03T10-00-00_Konto_Versicherung_LV_Haushalt.csv");
    EXPECT_EQ(dateiLesen(*s2), original);
    EXPECT_LT(s2->filename(), s3->filename());
    EXPECT_EQ(dateiLesen(*s3), zwei);
    struct stat st {};
    ASSERT_EQ(::stat(s3->c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries. Account data may be read by its
    // owner alone, so backups are 0600 and their folder is 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(u.ordner.sicherungen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    u.ordner.wiederherstellen(s2, k.dateiname, Bereich::konten);
    EXPECT_EQ(dateiLesen(u.datei(k.dateiname)), original);
    // The fixture is a readable file but lies outside the backup folder, and it is refused as a
    // source.
    EXPECT_THROW(u.ordner.wiederherstellen(fixture, k.dateiname, Bereich::konten), DateiFehler);
    EXPECT_EQ(dateiLesen(u.datei(k.dateiname)), original);

    // A new file has no backup; taking its write back removes it, and then does nothing.
    EXPECT_FALSE(u.ordner.sichern("Konto_Neu.csv", Bereich::depots, morgens));
    EXPECT_EQ(u.ordner.schreiben(tabelleMit("neu"), "Depot_Neu.csv", Bereich::depots, morgens), std::nullopt);
    EXPECT_TRUE(u.ordner.existiert("Depot_Neu.csv", Bereich::depots));
    u.ordner.wiederherstellen(std::nullopt, "Depot_Neu.csv", Bereich::depots);
    EXPECT_FALSE(u.ordner.existiert("Depot_Neu.csv", Bereich::depots));
    EXPECT_NO_THROW(u.ordner.wiederherstellen(std::nullopt, "Depot_Neu.csv", Bereich::depots));
}

// The limit of 50 counts account and depot backups together and leaves other files in the folder
// out of the count and in place.
TEST(KontenOrdner, AufraeumenBehaeltFuenfzigKontosicherungen) {
    Umgebung u;
    // Older than every account backup, so a count over the whole folder would remove them first.
    const std::vector<std::string> fremde = {"2020-01-01T00-00-00_Aufgaben-vor-Verlust.csv",
                                             "2020-01-01T00-00-00_Aufgaben.csv", "notiz.txt"};
    for (const auto& n : fremde) dateiSchreiben(u.ordner.sicherungen / n, "fremd");
    // Every third write goes to Depot_B.csv, the others to Konto_A.csv, one minute apart. Writes 0
    // and 1 create the two files, so writes 2 to 59 make 58 backups, and the oldest eight, from
    // writes 2 to 9, are removed.
    for (int i = 0; i < 60; ++i)
        u.ordner.schreiben(tabelleMit(std::to_string(i)), i % 3 ? "Konto_A.csv" : "Depot_B.csv",
                           i % 3 ? Bereich::konten : Bereich::depots, morgens + std::chrono::minutes(i));
    const auto liste = u.sicherungen();
    for (const auto& n : fremde) EXPECT_NE(std::find(liste.begin(), liste.end(), n), liste.end()) << n;
    ASSERT_EQ(liste.size(), 50u + fremde.size());
    // The two first writes of each file had nothing to back up; the oldest backups went.
    EXPECT_EQ(liste[2], "2025-01-03T10-10-00_Konto_A.csv");
    EXPECT_EQ(liste[51], "2025-01-03T10-59-00_Konto_A.csv");
    // A backup holds the state before its write. Write 59 replaced what write 58 had put into the
    // same file, since 58 % 3 is 1 and 59 % 3 is 2.
    EXPECT_EQ(dateiLesen(u.ordner.sicherungen / liste[51]), CSV::schreiben(tabelleMit("58")));
}

// The settings and the import hints are kept in the accounts folder beside the account files. A
// missing or undecodable Konten.csv reads as empty settings and does not throw.
TEST(KontenOrdner, Einstellungsdateien) {
    Umgebung u;
    EXPECT_TRUE(u.ordner.einstellungenLesen().eintraege.empty());
    KontenEinstellungen e;
    e = e.artSetzen("Konto_A.csv", Kontoart::sparen);
    u.ordner.einstellungenSchreiben(e);
    // The byte order mark is a literal of its own because a hex escape takes in all hex digits
    // that follow: joined up, the F of "File" would become part of \xBF. The A of "Art" below has
    // the same effect.
    EXPECT_EQ(dateiLesen(u.datei("Konten.csv")), "\xEF\xBB\xBF" "File;Type;Archived\r\nKonto_A.csv;Sparen;\r\n");
    EXPECT_EQ(u.ordner.einstellungenLesen(), e);
    // Unlike account files, a newly created Konten.csv leaves no trace in the backup folder.
    EXPECT_TRUE(u.ordner.sicherungen.empty() || !fs::exists(u.ordner.sicherungen));

    Importhinweise h;
    // The spaces around the pattern are part of it and must survive both writing and reading.
    h.liste.push_back({"id", Importhinweis::Art::iban, " 1234 ", "Konto_A.csv"});
    u.ordner.importhinweiseAendern({}, h);
    EXPECT_EQ(dateiLesen(u.datei("Importhinweise.csv")), "\xEF\xBB\xBF" "Art;Muster;Konto\r\nIBAN; 1234 ;Konto_A.csv\r\n");
    EXPECT_EQ(u.ordner.importhinweiseLesen().liste.at(0).muster, " 1234 ");

    dateiSchreiben(u.datei("Konten.csv"), "File;Type\r\n\xFF;Giro\r\n");
    EXPECT_TRUE(u.ordner.einstellungenLesen().eintraege.empty());
}

// Rows whose texts hold bank header words must never become the header of the program's
// own files: the file would read as empty and the next write would drop every row.
TEST(KontenOrdner, EigeneDateienBehaltenIhreKopfzeile) {
    Umgebung u;
    dateiSchreiben(u.datei("Konten.csv"),
                   "File;Type;Archived;Notiz;Bemerkung\r\n"
                   "Konto_Umsatz.csv;Giro;;Buchung;Betrag\r\n"
                   "Konto_B.csv;Sparen;;;\r\n");
    // Both rows must be counted. If the first one, with "Buchung" and "Betrag" in its extra
    // columns, were taken for the header, at most one would be left.
    EXPECT_EQ(u.ordner.einstellungenLesen().eintraege.size(), 2u);

    dateiSchreiben(u.datei("Importhinweise.csv"),
                   "Art;Muster;Konto;Notiz\r\n"
                   "IBAN;DE12 Umsatz;Konto_Buchung.csv;Betrag\r\n"
                   "IBAN;DE34;Konto_B.csv;\r\n");
    EXPECT_EQ(u.ordner.importhinweiseLesen().liste.size(), 2u);

    // A hand-entered row without a date, its texts full of bank words.
    const std::string konto =
        "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\r\n"
        "Umsatzkonto;;Valuta;Buchung;Betrag laut IBAN;Umsatz;EUR Währung;Empfänger;Kategorie\r\n"
        "K;03.01.2025 (Fr);;;x;1,00 €;EUR;;\r\n";
    dateiSchreiben(u.datei("Konto_A.csv"), konto);
    // The row without a date counts as a booking too, and both ways of reading an account file
    // must agree on that.
    EXPECT_EQ(u.ordner.kontoLesen(u.datei("Konto_A.csv")).buchungen.size(), 2u);
    EXPECT_EQ(Konto::ausDatei(u.datei("Konto_A.csv")).buchungen.size(), 2u);
    const auto tabelle = u.ordner.tabelleLesen("Konto_A.csv", Bereich::konten);
    ASSERT_TRUE(tabelle);
    EXPECT_EQ(CSV::schreiben(*tabelle), konto);
}

// A rename moves the file and carries the settings entry and the import hints along. Refused
// renames must leave the files as they were, which is why the files hold different contents.
TEST(KontenOrdner, Umbenennen) {
    Umgebung u;
    dateiSchreiben(u.datei("Konto_a.csv"), "klein");
    // This needs a file system that tells capitals from small letters; elsewhere the second write
    // would replace the first file.
    dateiSchreiben(u.datei("Konto_A.csv"), "gross");
    dateiSchreiben(u.datei("Konto_B.csv"), "b");
    u.ordner.einstellungenSchreiben(
        KontenEinstellungen{{{"Konto_B.csv", Kontoart::giro, true, std::nullopt, std::nullopt},
                             {"konto_b.csv", Kontoart::giro, false, std::nullopt, std::nullopt}}});
    Importhinweise h;
    h.liste = {{"1", Importhinweis::Art::dateiname, "b", "Konto_B.csv"},
               {"2", Importhinweis::Art::kopf, "c", "Konto_C.csv"},
               {"3", Importhinweis::Art::karte, "d", "Konto_B.csv"}};
    u.ordner.importhinweiseAendern({}, h);

    // The cases also fix the order of the checks. An empty new name is reported before a missing
    // file, and a missing file before a name already taken, as the first two rows show. Control
    // characters appear as "?" in the message, so a line break in a name cannot break up the text.
    struct Fall {
        const char *alt, *neu, *meldung;
    } faelle[] = {
        {"Konto_Fehlt.csv", "", "Der Name ist leer."},
        {"Konto_Fehlt.csv", "Konto_A.csv", "Die Datei „Konto_Fehlt.csv“ gibt es nicht mehr."},
        {"Konto_a.csv", "Konto_A.csv", "Das Konto „Konto_A.csv“ gibt es schon."},
        {"Konto_a.csv", "Konto_B.csv", "Das Konto „Konto_B.csv“ gibt es schon."},
        {"Konto_a.csv", "../Konto_X.csv", "Der Name „../Konto_X.csv“ ist als Dateiname nicht zulässig."},
        {"Konto_a.csv", "..", "Der Name „..“ ist als Dateiname nicht zulässig."},
        {"Konto_a.csv", "Konto_\\X.csv", "Der Name „Konto_\\X.csv“ ist als Dateiname nicht zulässig."},
        {"Konto_a.csv", "Konto_X\n.csv", "Der Name „Konto_X?.csv“ ist als Dateiname nicht zulässig."},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(meldung<UmbenennenFehler>([&] { u.ordner.umbenennen(f.alt, f.neu); }), f.meldung) << f.neu;
    // This case cannot go into the table, whose names are C strings and would end at the zero
    // byte. The explicit length of 11 is 6 for "Konto_", 1 for the zero byte and 4 for ".csv".
    EXPECT_EQ(meldung<UmbenennenFehler>([&] { u.ordner.umbenennen("Konto_a.csv", std::string("Konto_\0.csv", 11)); }),
              "Der Name „Konto_?.csv“ ist als Dateiname nicht zulässig.");
    EXPECT_EQ(dateiLesen(u.datei("Konto_a.csv")), "klein");
    EXPECT_EQ(dateiLesen(u.datei("Konto_A.csv")), "gross");
    // A rename to the same name succeeds without looking for the file, which does not exist here.
    EXPECT_EQ(u.ordner.umbenennen("Konto_Fehlt.csv", "Konto_Fehlt.csv"), "Konto_Fehlt.csv");

    // A change of case alone, where no other file has the new name.
    EXPECT_EQ(u.ordner.umbenennen("Konto_B.csv", "Konto_b.csv"), "Konto_b.csv");
    EXPECT_EQ(dateiLesen(u.datei("Konto_b.csv")), "b");
    EXPECT_FALSE(fs::exists(u.datei("Konto_B.csv")));
    const auto e = u.ordner.einstellungenLesen().eintraege;
    // The entry keeps its position and its archived flag. Names are compared exactly, so the entry
    // "konto_b.csv", which differs only in case, is not touched.
    EXPECT_EQ(e[0].datei, "Konto_b.csv");
    EXPECT_TRUE(e[0].archiviert);
    EXPECT_EQ(e[1].datei, "konto_b.csv");
    const auto hinweise = u.ordner.importhinweiseLesen().liste;
    EXPECT_EQ(hinweise[0].konto, "Konto_b.csv");
    EXPECT_EQ(hinweise[1].konto, "Konto_C.csv");
    EXPECT_EQ(hinweise[2].konto, "Konto_b.csv");

    // A decomposed name is found, and the new name is stored composed.
    dateiSchreiben(u.datei("Konto_Mu\xCC\x88ller.csv"), "m");
    EXPECT_EQ(u.ordner.umbenennen("Konto_M\xC3\xBCller.csv", "Konto_Mu\xCC\x88ller_Giro.csv"),
              "Konto_M\xC3\xBCller_Giro.csv");
    EXPECT_EQ(dateiLesen(u.datei("Konto_M\xC3\xBCller_Giro.csv")), "m");
    // The check for a name already taken has to come after composing, or this decomposed spelling
    // would slip past the existing file.
    EXPECT_EQ(meldung<UmbenennenFehler>([&] { u.ordner.umbenennen("Konto_a.csv", "Konto_Mu\xCC\x88ller_Giro.csv"); }),
              "Das Konto „Konto_M\xC3\xBCller_Giro.csv“ gibt es schon.");
}

// Creating a file refuses an existing target, where schreiben would replace it. The last check
// lists the folder to show that neither the refused attempts nor the successful one leaves a
// temporary file behind.
TEST(KontenOrdner, AnlegenErsetztNie) {
    Umgebung u;
    const Tabelle leer = Konto::neueTabelle();
    u.ordner.anlegen(leer, "Konto_N.csv", Bereich::konten);
    EXPECT_EQ(dateiLesen(u.datei("Konto_N.csv")), CSV::schreiben(leer));
    dateiSchreiben(u.datei("Konto_N.csv"), "Daten");
    EXPECT_EQ(meldung<UmbenennenFehler>([&] { u.ordner.anlegen(leer, "Konto_N.csv", Bereich::konten); }),
              "Das Konto „Konto_N.csv“ gibt es schon.");
    EXPECT_EQ(dateiLesen(u.datei("Konto_N.csv")), "Daten");
    EXPECT_THROW(u.ordner.anlegen(leer, ".Konto_N.csv", Bereich::konten), UmbenennenFehler);
    EXPECT_THROW(u.ordner.schreiben(leer, "a/b.csv", Bereich::konten, morgens), DateiFehler);
    // The entry ".." does exist in the file system, but it is not an acceptable file name and so
    // counts as absent.
    EXPECT_FALSE(u.ordner.existiert("..", Bereich::konten));
    std::vector<std::string> uebrig;
    for (const auto& e : fs::directory_iterator(u.konten())) uebrig.push_back(e.path().filename().string());
    EXPECT_EQ(uebrig, std::vector<std::string>{"Konto_N.csv"});
}

// Adding or deleting a row works on the file as it is on disk and not on the copy the user was
// looking at. The snapshot gesehen has one row and the file already has two when the third is
// added.
TEST(KontenOrdner, HandeintraegeGeltenFuerDieDateiAufDerPlatte) {
    Umgebung u;
    Tabelle t = Konto::neueTabelle();
    t.zeilen = {{"LV", "01.01.12024 (Mo)", "", "Beitrag", "Januar", "100,00 €"}};
    u.ordner.schreiben(t, "Konto_LV.csv", Bereich::konten, morgens);
    const Konto gesehen = u.ordner.kontoLesen(u.datei("Konto_LV.csv"));

    // Meanwhile another writer adds a row; the hand-entered row goes in after it.
    t.zeilen.push_back({"LV", "01.02.12024 (Do)", "", "Beitrag", "Februar", "100,00 €"});
    u.ordner.schreiben(t, "Konto_LV.csv", Bereich::konten, morgens);
    const Zeile zeile = ManuelleZeilen::beitrag(gesehen, *Tag::init(2024, 3, 1), Dezimal(50), "");
    const auto sicherung = u.ordner.zeileEintragen("Konto_LV.csv", zeile, ManuelleZeilen::kennung, morgens);
    const Konto danach = u.ordner.kontoLesen(u.datei("Konto_LV.csv"));
    ASSERT_EQ(danach.buchungen.size(), 3u);
    EXPECT_EQ(danach.buchungen[1].beschreibung(), "Februar");
    // Rows are numbered from zero. Only the added row is recognised as entered by hand; the two
    // from the other writer are not.
    EXPECT_EQ(ManuelleZeilen::manuelleZeilen(danach), (std::vector<std::int64_t>{2}));
    ASSERT_TRUE(sicherung);
    // The backup holds both rows of the other writer, so undoing the entry would not lose the
    // February row.
    EXPECT_EQ(dateiLesen(*sicherung), CSV::schreiben(t));

    // The row to delete is found by its cells, also after a row before it went.
    const Zeile manuell = danach.tabelle->zeilen[2];
    Tabelle ohneErste = danach.tabelle;
    ohneErste.zeilen.erase(ohneErste.zeilen.begin());
    u.ordner.schreiben(ohneErste, "Konto_LV.csv", Bereich::konten, morgens);
    // The February row is in the file unchanged, but it was not entered by hand, so it is refused
    // with the same message as a row that is gone.
    EXPECT_EQ(meldung<ZeilenFehler>([&] { u.ordner.zeileLoeschen("Konto_LV.csv", ohneErste.zeilen[0], morgens); }),
              "Die Zeile steht nicht mehr unverändert in „Konto_LV.csv“ und wurde nicht gelöscht.");
    // The row was at index 2 when it was read and is at index 1 now. Deleting by the old index
    // would miss it; comparing the cells finds it.
    u.ordner.zeileLoeschen("Konto_LV.csv", manuell, morgens);
    Tabelle erwartet = ohneErste;
    erwartet.zeilen.pop_back();
    EXPECT_EQ(dateiLesen(u.datei("Konto_LV.csv")), CSV::schreiben(erwartet));

    // A row changed on disk meanwhile is not deleted.
    u.ordner.zeileEintragen("Konto_LV.csv", zeile, ManuelleZeilen::kennung, morgens);
    Tabelle geaendert = CSV::lesen(dateiLesen(u.datei("Konto_LV.csv")));
    const Zeile vorher = geaendert.zeilen.back();
    // One differing cell, the description, is enough for the row to count as another one.
    geaendert.zeilen.back()[4] = "geändert";
    u.ordner.schreiben(geaendert, "Konto_LV.csv", Bereich::konten, morgens);
    EXPECT_THROW(u.ordner.zeileLoeschen("Konto_LV.csv", vorher, morgens), ZeilenFehler);
    EXPECT_EQ(dateiLesen(u.datei("Konto_LV.csv")), CSV::schreiben(geaendert));
    EXPECT_THROW(u.ordner.zeileEintragen("Konto_Fehlt.csv", zeile, ManuelleZeilen::kennung, morgens), DateiFehler);
}

// aendern passes the current bytes, or an empty optional if there is no file, to a callback whose
// Fassung says whether to leave, write or remove the file. It handles bytes and not tables, so the
// contents here need not be CSV.
TEST(KontenOrdner, AendernUnterDerSperre) {
    Umgebung u;
    using Fassung = KontenOrdner::Fassung;
    auto schreibe = [](std::string bytes, bool sichern = true) {
        // The values are captured by copy because the returned function is called after schreibe
        // has ended, when its parameters no longer exist.
        return [bytes, sichern](const std::optional<std::string>&) {
            Fassung f;
            f.art = Fassung::Art::schreiben;
            f.bytes = bytes;
            f.sichern = sichern;
            return f;
        };
    };
    // A new file: written, no backup.
    auto a = u.ordner.aendern("Konto_A.csv", Bereich::konten, schreibe("eins"), morgens);
    EXPECT_TRUE(a.geaendert);
    EXPECT_FALSE(a.sicherung);
    EXPECT_EQ(dateiLesen(u.datei("Konto_A.csv")), "eins");

    // The decision sees the file as it is; leaving it writes nothing and backs nothing up.
    std::optional<std::string> gesehen;
    a = u.ordner.aendern(
        "Konto_A.csv", Bereich::konten,
        [&](const std::optional<std::string>& jetzt) {
            gesehen = jetzt;
            // A default Fassung means leave the file alone.
            return Fassung{};
        },
        morgens);
    EXPECT_EQ(gesehen, "eins");
    EXPECT_FALSE(a.geaendert);
    EXPECT_TRUE(u.sicherungen().empty());

    a = u.ordner.aendern("Konto_A.csv", Bereich::konten, schreibe("zwei"), morgens);
    ASSERT_TRUE(a.sicherung);
    EXPECT_EQ(dateiLesen(*a.sicherung), "eins");
    a = u.ordner.aendern("Konto_A.csv", Bereich::konten, schreibe("drei", false), morgens);
    EXPECT_FALSE(a.sicherung);
    // The single backup is still the one holding "eins"; the state "zwei" was replaced without a
    // copy because sichern was false.
    EXPECT_EQ(u.sicherungen().size(), 1u);

    Fassung weg;
    weg.art = Fassung::Art::entfernen;
    weg.sichern = false;
    a = u.ordner.aendern("Konto_A.csv", Bereich::konten, [&](const auto&) { return weg; }, morgens);
    EXPECT_TRUE(a.geaendert);
    EXPECT_FALSE(fs::exists(u.datei("Konto_A.csv")));
    // Removing a file that is already gone is not an error, and it is reported as no change.
    EXPECT_FALSE(u.ordner.aendern("Konto_A.csv", Bereich::konten, [&](const auto&) { return weg; }, morgens).geaendert);
    EXPECT_THROW(u.ordner.aendern("../Konto_A.csv", Bereich::konten, schreibe("x"), morgens), DateiFehler);
}

// The move of the account file comes first and is not undone when a side file cannot be adapted.
// Without the third argument the trouble is thrown after the move; with it, the messages are
// collected and the call returns the new name.
TEST(KontenOrdner, UmbenennenStehtAuchWennEineNebendateiNichtFolgt) {
    Umgebung u;
    u.ordner.schreiben(tabelleMit("x"), "Konto_A.csv", Bereich::konten, morgens);
    dateiSchreiben(u.datei("Importhinweise.csv"), "Art;Muster;Konto\r\nDateiname;a;Konto_A.csv\r\n");
    // A side file that cannot be read or written: a folder in its place.
    fs::create_directories(u.datei("Sparplaene.csv"));
    EXPECT_THROW(u.ordner.umbenennen("Konto_A.csv", "Konto_B.csv"), DateiFehler);
    EXPECT_TRUE(fs::exists(u.datei("Konto_B.csv")));

    std::vector<std::string> nicht;
    EXPECT_EQ(u.ordner.umbenennen("Konto_B.csv", "Konto_C.csv", &nicht), "Konto_C.csv");
    EXPECT_TRUE(fs::exists(u.datei("Konto_C.csv")));
    ASSERT_EQ(nicht.size(), 1u);
    EXPECT_TRUE(nicht[0].starts_with("Sparplaene.csv ließ sich nicht anpassen: ")) << nicht[0];
    // The hint named Konto_A.csv at first. It can only have reached Konto_C.csv by way of
    // Konto_B.csv, so the first rename adapted it too, even though that call threw.
    EXPECT_NE(dateiLesen(u.datei("Importhinweise.csv")).find("Konto_C.csv"), std::string::npos);
}

// One account's kind changed: only that cell differs. Rows of accounts whose file is missing for
// now, columns the program does not know, cell spellings and line ends stay as they were.
TEST(KontenOrdner, KontenCsvAendertNurDieGeaenderteZelle) {
    Umgebung u;
    u.ordner.schreiben(tabelleMit("a"), "Konto_A.csv", Bereich::konten, morgens);
    u.ordner.schreiben(tabelleMit("b"), "Konto_B.csv", Bereich::konten, morgens);
    const std::string vorher =
        "File;Type;Archived;Payout;Rentenfaktor;Farbe2\n"
        "Konto_A.csv;Giro;ja;;31,2;blau\n"
        "Konto_N26_Giro_Ulvard.csv;Giro;x;;\n"
        "Konto_B.csv;Sparen;;;;\n";
    dateiSchreiben(u.datei("Konten.csv"), vorher);
    // Matching against the existing files leaves out the middle row, whose file is missing. The
    // user therefore sees two entries where the file has three rows, and the change must be merged
    // into the file instead of written over it.
    const KontenEinstellungen gezeigt{u.ordner.einstellungenLesen().abgleichen(u.ordner.kontenLesen())};
    ASSERT_EQ(gezeigt.eintraege.size(), 2u);

    struct Fall {
        const char* was;
        std::function<KontenEinstellungen(const KontenEinstellungen&)> aendern;
        std::string erwartet;
    } faelle[] = {
        {"Art", [](const KontenEinstellungen& e) { return e.artSetzen("Konto_B.csv", Kontoart::kredit); },
         "File;Type;Archived;Payout;Rentenfaktor;Farbe2\n"
         "Konto_A.csv;Giro;ja;;31,2;blau\n"
         "Konto_N26_Giro_Ulvard.csv;Giro;x;;\n"
         "Konto_B.csv;Kredit;;;;\n"},
        {"Archiv",
         [](KontenEinstellungen e) {
             e.eintraege[0].archiviert = false;
             return e;
         },
         "File;Type;Archived;Payout;Rentenfaktor;Farbe2\n"
         "Konto_A.csv;Giro;;;31,2;blau\n"
         "Konto_N26_Giro_Ulvard.csv;Giro;x;;\n"
         "Konto_B.csv;Sparen;;;;\n"},
        {"Reihenfolge",
         [](KontenEinstellungen e) {
             // Indexes 0 and 1 are Konto_A.csv and Konto_B.csv as shown to the user. In the file
             // they trade the first and third place, and the hidden row keeps the middle one.
             std::swap(e.eintraege[0], e.eintraege[1]);
             return e;
         },
         "File;Type;Archived;Payout;Rentenfaktor;Farbe2\n"
         "Konto_B.csv;Sparen;;;;\n"
         "Konto_N26_Giro_Ulvard.csv;Giro;x;;\n"
         "Konto_A.csv;Giro;ja;;31,2;blau\n"},
        {"neues Konto",
         [](KontenEinstellungen e) { return e.artSetzen("Konto_C.csv", Kontoart::depot); },
         vorher + "Konto_C.csv;Depot;\n"},
    };
    for (const Fall& f : faelle) {
        // Each case starts from the same bytes, since the previous one has changed the file.
        dateiSchreiben(u.datei("Konten.csv"), vorher);
        const auto g = u.ordner.einstellungenAendern(gezeigt, f.aendern(gezeigt));
        EXPECT_EQ(dateiLesen(u.datei("Konten.csv")), f.erwartet) << f.was;
        EXPECT_EQ(g.wert, KontenEinstellungen::lesen(CSV::lesen(f.erwartet, {"File", "Type"}))) << f.was;
        EXPECT_FALSE(g.warnung) << f.was;
    }

    // No file yet: the program's own form.
    fs::remove(u.datei("Konten.csv"));
    u.ordner.einstellungenAendern({}, KontenEinstellungen{}.artSetzen("Konto_A.csv", Kontoart::sparen));
    EXPECT_EQ(dateiLesen(u.datei("Konten.csv")), "\xEF\xBB\xBF" "File;Type;Archived\r\nKonto_A.csv;Sparen;\r\n");
}

// The phone replaced the file by rename with a row of its own a moment before the user's change;
// the change applies to that file, and the phone's row stays.
TEST(KontenOrdner, ImporthinweiseAufDieDateiWieSieIst) {
    Umgebung u;
    const std::string start = "Art;Muster;Konto\r\nIBAN;1234;Konto_A.csv\r\nKopf;x;Konto_B.csv\r\n";
    dateiSchreiben(u.datei("Importhinweise.csv"), start);
    const Importhinweise gezeigt = u.ordner.importhinweiseLesen();
    ASSERT_EQ(gezeigt.liste.size(), 2u);
    const fs::path neben = u.konten() / ".phone.tmp";
    dateiSchreiben(neben, start + "Dateiname;umsatz;Konto_B.csv\r\n");
    fs::rename(neben, u.datei("Importhinweise.csv"));

    struct Fall {
        const char* was;
        std::function<void(Importhinweise&)> aendern;
        std::string erwartet;
    } faelle[] = {
        {"neu", [](Importhinweise& h) { h.liste.push_back({"neu", Importhinweis::Art::karte, "9876", "Konto_A.csv"}); },
         start + "Dateiname;umsatz;Konto_B.csv\r\nKarte;9876;Konto_A.csv\r\n"},
        {"geaendert", [](Importhinweise& h) { h.liste[1].muster = "y"; },
         "Art;Muster;Konto\r\nIBAN;1234;Konto_A.csv\r\nKopf;y;Konto_B.csv\r\nDateiname;umsatz;Konto_B.csv\r\n"},
        {"entfernt", [](Importhinweise& h) { h.liste.erase(h.liste.begin()); },
         "Art;Muster;Konto\r\nKopf;x;Konto_B.csv\r\nDateiname;umsatz;Konto_B.csv\r\n"},
    };
    const std::string mitHandy = dateiLesen(u.datei("Importhinweise.csv"));
    for (const Fall& f : faelle) {
        dateiSchreiben(u.datei("Importhinweise.csv"), mitHandy);
        Importhinweise neu = gezeigt;
        f.aendern(neu);
        // Both the list as shown and the list as wanted are passed, so that the difference can be
        // worked out. From the new list alone, the phone's row would look like one the user had
        // deleted.
        const auto g = u.ordner.importhinweiseAendern(gezeigt, neu);
        EXPECT_EQ(dateiLesen(u.datei("Importhinweise.csv")), f.erwartet) << f.was;
        // The hints the user holds keep their ids; the phone's gets one of its own.
        for (const Importhinweis& h : neu.liste)
            EXPECT_TRUE(std::any_of(g.wert.liste.begin(), g.wert.liste.end(),
                                    [&](const Importhinweis& w) { return w == h; }))
                << f.was << " " << h.muster;
        // The extra one is the phone's row. For the three cases the sizes are 3 + 1, 2 + 1 and 1 +
        // 1.
        EXPECT_EQ(g.wert.liste.size(), neu.liste.size() + 1) << f.was;
    }
}

// Another program lays the file down in place and stalls: the write waits until it has settled,
// applies the change to the whole file, and the backup holds those settled bytes.
TEST(KontenOrdner, SchreibenWartetAufDieGanzeDatei) {
    Umgebung u;
    Tabelle t = Konto::neueTabelle();
    t.kopf.push_back("Quelle");
    for (int i = 1; i <= 6; ++i)
        t.zeilen.push_back({"LV", "01.01.12024 (Mo)", "", "Beitrag", "Monat " + std::to_string(i), "100,00 €"});
    const std::string ganz = CSV::schreiben(t);
    // The cut falls inside the third row, so the file on disk holds two whole rows and the
    // beginning of another.
    const std::string teil = ganz.substr(0, ganz.find("Monat 3"));
    dateiSchreiben(u.datei("Konto_LV.csv"), teil);
    int schritte = 0;
    // This hook plays the other program: its sixth call puts the whole file in place while the
    // write is already under way.
    u.ordner.vorlage = schreibuhr::vorlage([&](auto) {
        if (++schritte == 6) dateiSchreiben(u.datei("Konto_LV.csv"), ganz);
    });
    // Built from the table in memory, because the file on disk is still incomplete at this point.
    const Konto gesehen = Konto::ausTabelle("Konto_LV.csv", t);
    const Zeile zeile = ManuelleZeilen::beitrag(gesehen, *Tag::init(2024, 7, 1), Dezimal(50), "");
    const auto sicherung = u.ordner.zeileEintragen("Konto_LV.csv", zeile, ManuelleZeilen::kennung, morgens);
    const std::string danach = dateiLesen(u.datei("Konto_LV.csv"));
    // All six rows must still stand byte for byte in front of the new one. A write based on the
    // partial file would have lost rows 3 to 6.
    EXPECT_TRUE(danach.starts_with(ganz)) << danach;
    EXPECT_EQ(u.ordner.kontoLesen(u.datei("Konto_LV.csv")).buchungen.size(), 7u);
    ASSERT_TRUE(sicherung);
    EXPECT_EQ(dateiLesen(*sicherung), ganz);
}

// The file changes between the read and the replace: the change is decided again on the file as it
// is then, and only the backup of that state is kept.
TEST(KontenOrdner, AenderungGiltFuerDieDateiBeimErsetzen) {
    Umgebung u;
    using Fassung = KontenOrdner::Fassung;
    const std::string kopf = "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag\n";
    dateiSchreiben(u.datei("Konto_A.csv"), kopf + "A;01.01.2024;;;eins;1\n");
    std::vector<std::string> gesehen;
    const auto a = u.ordner.aendern(
        "Konto_A.csv", Bereich::konten,
        [&](const std::optional<std::string>& platte) {
            gesehen.push_back(platte.value_or(""));
            // Changes the file from inside the first decision, after its bytes were read and
            // before they are replaced. It must happen once only: a change on every attempt would
            // make each new decision outdated as well.
            if (gesehen.size() == 1) dateiSchreiben(u.datei("Konto_A.csv"), *platte + "A;02.01.2024;;;Handy;2\n");
            Fassung f;
            f.art = Fassung::Art::schreiben;
            f.bytes = *platte + "A;03.01.2024;;;Nutzer;3\n";
            return f;
        },
        morgens);
    // The callback can run more than once for one change, so it should compute its result from the
    // bytes it is given and not add up effects of its own. The bytes from the first run are
    // dropped; they lack the "Handy" row.
    ASSERT_EQ(gesehen.size(), 2u);
    EXPECT_EQ(dateiLesen(u.datei("Konto_A.csv")),
              kopf + "A;01.01.2024;;;eins;1\nA;02.01.2024;;;Handy;2\nA;03.01.2024;;;Nutzer;3\n");
    ASSERT_TRUE(a.sicherung);
    EXPECT_EQ(dateiLesen(*a.sicherung), gesehen[1]);
    EXPECT_EQ(u.sicherungen().size(), 1u);
}
