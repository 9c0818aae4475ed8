/*
 * Exercises a table of category colours that is keyed by a folded form of the category path and
 * also keeps the spelling to show for each key. Entries arrive through the setter or through CSV
 * rows, and lookups climb from a path towards its first level. Renaming and pruning work on whole
 * path levels. Saving gets the state before the change as well as the new one, so the file tests
 * read, change, save and compare the bytes on disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/aufgaben/Aufgabenfarbe.h"
#include "core/basis/CSV.h"
#include "core/aufgaben/Kategoriefarben.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/TestHilfe.h"

using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::TempOrdner;

namespace {

using Pfad = std::vector<std::string>;
// Separator between levels in keys and spellings; in UTF-8 it is the three bytes E2 80 BA, which
// the file test below spells out.
const std::string pfeil = "\u203A";

// Entries go through farbeSetzen one after the other, so keys are folded and spellings recorded
// just as for a single choice.
Kategoriefarben mitEintraegen(std::initializer_list<std::pair<Pfad, std::int64_t>> eintraege) {
    Kategoriefarben k;
    for (const auto& [p, f] : eintraege) k.farbeSetzen(p, f);
    return k;
}

// The header row is put in front here, so a case lists data rows only and still passes through the
// real CSV reader.
Kategoriefarben ausCSV(std::string_view zeilen) {
    return Kategoriefarben(CSV::lesen("Kategorie;Farbe\r\n" + std::string(zeilen)));
}

}  // namespace

// A key is built by trimming each part, folding its case, composing its characters and joining the
// parts with a spaced arrow. A blank part in the middle is kept as empty text: {"Arbeit", " ",
// "BÜRO"} gives two arrows with two spaces between them. An empty path and a single blank part
// both give the empty key.
TEST(Kategoriefarben, Schluessel) {
    struct Fall {
        Pfad pfad;
        std::string schluessel;
    } faelle[] = {
        {{"Arbeit"}, "arbeit"},
        {{" Arbeit\t", " Kunden "}, "arbeit " + pfeil + " kunden"},
        {{"Arbeit", " ", "B\u00dcRO"}, "arbeit " + pfeil + "  " + pfeil + " b\u00fcro"},
        {{"Bu\u0308ro"}, "b\u00fcro"},
        {{}, ""},
        {{"  "}, ""},
    };
    for (const auto& f : faelle) EXPECT_EQ(Kategoriefarben::schluessel(f.pfad), f.schluessel);
}

// Colours 1 to 16 are stored. Values outside that range do not raise an error or get ignored; they
// delete the entry.
TEST(Kategoriefarben, SetzenUndEntfernen) {
    Kategoriefarben k;
    k.farbeSetzen({"Arbeit"}, 16);
    EXPECT_EQ(k.farbe({"arbeit"}), 16);
    // 17 and 0 lie just outside the range and the empty optional means no choice. Each run starts
    // from a copy, so there is an entry to delete, and the spelling has to go along with the
    // colour or the two maps would drift apart.
    for (std::optional<std::int64_t> weg : {std::optional<std::int64_t>(17), std::optional<std::int64_t>(0),
                                            std::optional<std::int64_t>()}) {
        Kategoriefarben kopie = k;
        kopie.farbeSetzen({"ARBEIT"}, weg);
        EXPECT_TRUE(kopie.istLeer());
        EXPECT_TRUE(kopie.schreibweise.empty());
    }

    // Trimming applies to the key and to the spelling, but only the key loses its capitals.
    k.farbeSetzen({" Arbeit ", "\tKunden "}, 3);
    EXPECT_EQ(k.wahl.at("arbeit " + pfeil + " kunden"), 3);
    EXPECT_EQ(k.schreibweise.at("arbeit " + pfeil + " kunden"), "Arbeit " + pfeil + " Kunden");

    Kategoriefarben vorher = k;
    // A path whose key is empty names no category, so setting a colour for it changes nothing.
    k.farbeSetzen({}, 5);
    k.farbeSetzen({" "}, 5);
    EXPECT_EQ(k, vorher);

    // Canonically equivalent spellings are one category.
    k.farbeSetzen({"Bu\u0308ro"}, 7);
    // The name was stored as u followed by the combining mark U+0308 and is looked up with the
    // single character U+00FC; both fold to one key.
    EXPECT_EQ(k.farbe({"B\u00fcro"}), 7);
}

// The colour of the path itself wins, then that of the nearest ancestor. With no stored colour on
// the way up, one is derived from the first level, so a whole branch shares it. A path without any
// non-blank part has no colour.
TEST(Kategoriefarben, FarbeFuerPfad) {
    const Kategoriefarben nurArbeit = mitEintraegen({{{"Arbeit"}, 4}});
    const Kategoriefarben mitKunden = mitEintraegen({{{"Arbeit"}, 4}, {{"Arbeit", "Kunden"}, 9}});
    const Kategoriefarben leer;
    struct Fall {
        const char* name;
        // The cases refer to the tables above instead of copying them, so those must be declared
        // first and outlive the array.
        const Kategoriefarben& farben;
        Pfad pfad;
        std::optional<std::int64_t> erwartet;
    } faelle[] = {
        {"vom Großelternteil", nurArbeit, {"Arbeit", "Kunden", "Alpha"}, 4},
        {"vom Elternteil", mitKunden, {"Arbeit", "Kunden", "Alpha"}, 9},
        {"eigene", mitKunden, {"arbeit"}, 4},
        {"abgeleitet", leer, {"Arbeit", "Kunden", "Alpha"}, Aufgabenfarbe::automatisch("Arbeit")},
        {"abgeleitet, gleich unterhalb", leer, {"Arbeit"}, Aufgabenfarbe::automatisch("Arbeit")},
        {"leerer Pfad", leer, {}, {}},
        {"nur Leerzeichen", mitKunden, {" ", "\t"}, {}},
        {"leere Teile fallen weg", mitKunden, {" ", "Arbeit", "", "Kunden"}, 9},
        {"leere erste Ebene", leer, {" ", "Kunden"}, Aufgabenfarbe::automatisch("Kunden")},
    };
    // Blank parts are dropped before the lookup, unlike in schluessel: {" ", "Arbeit", "",
    // "Kunden"} is looked up as Arbeit › Kunden and gives 9.
    for (const auto& f : faelle) EXPECT_EQ(f.farben.farbeFuerPfad(f.pfad), f.erwartet) << f.name;
}

TEST(Kategoriefarben, PfadUmbenennen) {
    Kategoriefarben k = mitEintraegen({{{"Arbeit"}, 4}, {{"Arbeit", "Kunden"}, 9}, {{"Arbeitszeit"}, 2}});
    // Matching is by whole levels, not by leading letters, so "Arbeitszeit" stays although it
    // begins with "Arbeit".
    k.pfadUmbenennen({"Arbeit"}, {"Beruf"});
    EXPECT_EQ(k, mitEintraegen({{{"Beruf"}, 4}, {{"Beruf", "Kunden"}, 9}, {{"Arbeitszeit"}, 2}}));
    EXPECT_EQ(k.schreibweise.at("beruf " + pfeil + " kunden"), "Beruf " + pfeil + " Kunden");

    // Only letter case changed: the old spelling stays.
    Kategoriefarben gleich = mitEintraegen({{{"Arbeit"}, 4}});
    gleich.pfadUmbenennen({"Arbeit"}, {" arbeit"});
    EXPECT_EQ(gleich.schreibweise.at("arbeit"), "Arbeit");

    // A move under another category; an entry at the target is replaced.
    Kategoriefarben verschoben = mitEintraegen({{{"Kunden"}, 5}, {{"Kunden", "Alt"}, 6}, {{"Arbeit", "Kunden"}, 1}});
    // The entry with 5 takes the place of the one with 1, and "Kunden › Alt" follows its parent to
    // the third level with its 6.
    verschoben.pfadUmbenennen({"Kunden"}, {"Arbeit", "Kunden"});
    EXPECT_EQ(verschoben, mitEintraegen({{{"Arbeit", "Kunden"}, 5}, {{"Arbeit", "Kunden", "Alt"}, 6}}));
}

TEST(Kategoriefarben, Bereinigen) {
    Kategoriefarben k = mitEintraegen({{{"Alt"}, 1}, {{"Alt", "X"}, 2}, {{"Neu"}, 3}, {{"Neu", "Y"}, 4}});
    // The list names the categories that still exist and is compared by key, so "neu" keeps "Neu".
    // "Sonst" has no colour and gains none.
    k.bereinigen({{"neu"}, {"Neu", "Y"}, {"Sonst"}});
    EXPECT_EQ(k, mitEintraegen({{{"Neu"}, 3}, {{"Neu", "Y"}, 4}}));
    // An empty list keeps nothing; it does not mean that pruning is skipped.
    k.bereinigen({});
    EXPECT_TRUE(k.istLeer());
    EXPECT_TRUE(k.schreibweise.empty());
}

// Rows take effect in file order, so a later row with the same key overrides an earlier one. A
// whole number that reads but lies outside the palette deletes the entry, as the smallest 64-bit
// value does to the 3 before it. Text that is no whole 64-bit number yields no entry.
TEST(Kategoriefarben, TabelleLesen) {
    struct Fall {
        const char* name;
        std::string zeilen;
        std::map<std::string, std::int64_t> wahl;
    } faelle[] = {
        {"spätere Zeile ersetzt", "Arbeit;4\r\narbeit; 7\r\n", {{"arbeit", 7}}},
        {"Farbe 0 entfernt", "Arbeit;4\r\nArbeit;0\r\n", {}},
        {"Kommazahl", "Arbeit;4.0\r\n", {}},
        {"eine Zelle", "Arbeit\r\n", {}},
        {"Pluszeichen", "Arbeit;+4\r\n", {{"arbeit", 4}}},
        {"leere Farbe", "Arbeit;\r\n", {}},
        {"zu groß für 64 Bit", "Arbeit;99999999999999999999\r\n", {}},
        {"kleinste Zahl entfernt", "Arbeit;3\r\nArbeit;-9223372036854775808\r\n", {}},
        {"Pfeil ohne Leerzeichen", "Arbeit" + pfeil + "Kunden;4\r\n", {{"arbeit" + pfeil + "kunden", 4}}},
        {"Pfad mit Pfeil", " Arbeit  " + pfeil + " Kunden;11\r\n", {{"arbeit " + pfeil + " kunden", 11}}},
        {"leerer Schlüssel", " ;5\r\n", {}},
    };
    for (const auto& f : faelle) EXPECT_EQ(ausCSV(f.zeilen).wahl, f.wahl) << f.name;
    // The spelling comes from the row that supplied the colour, here the second one.
    EXPECT_EQ(ausCSV("Arbeit;4\r\narbeit; 7\r\n").schreibweise.at("arbeit"), "arbeit");
    // Surplus blanks around a spaced arrow are reduced to one on each side. An arrow without
    // blanks is no separator and stays part of the name, as a case above shows.
    EXPECT_EQ(ausCSV(" Arbeit  " + pfeil + " Kunden;11\r\n").schreibweise.begin()->second,
              "Arbeit " + pfeil + " Kunden");

    // Header cells match in any case but are not trimmed; the columns may stand anywhere.
    EXPECT_EQ(Kategoriefarben(CSV::lesen("FARBE;x;KATEGORIE\r\n4;;Haus\r\n")).wahl,
              (std::map<std::string, std::int64_t>{{"haus", 4}}));
    EXPECT_TRUE(Kategoriefarben(CSV::lesen("Kategorie; Farbe\r\nHaus;4\r\n")).istLeer());
    // A table that is not there gives an empty set of colours, not an error.
    EXPECT_TRUE(Kategoriefarben(std::nullopt).istLeer());
}

TEST(Kategoriefarben, DateiSchreibenUndLesen) {
    TempOrdner t;
    Kategoriefarben k;
    // The entries are set out of order on purpose: the rows come out sorted by key, which puts a
    // parent directly before its child here.
    k.farbeSetzen({"Familie"}, 2);
    k.farbeSetzen({"Arbeit", "Kunden"}, 9);
    k.farbeSetzen({"Arbeit"}, 4);
    k.farbeSetzen({"Zeit;Raum"}, 1);
    // The empty second argument is the state before the change, so all four entries count as new.
    // Neither the folder nor the file exists yet.
    k.speichern(TilomaOrdner(t.pfad()), Kategoriefarben());
    // A new file starts with a byte-order mark and ends its rows with CR LF. The name with a
    // semicolon is quoted, or it would read back as two cells.
    const std::string erwartet = "\xEF\xBB\xBF" "Kategorie;Farbe\r\n"
                                 "Arbeit;4\r\n"
                                 "Arbeit \xE2\x80\xBA Kunden;9\r\n"
                                 "Familie;2\r\n"
                                 "\"Zeit;Raum\";1\r\n";
    EXPECT_EQ(dateiLesen(t / "Aufgaben/Kategorien.csv"), erwartet);
    EXPECT_EQ(Kategoriefarben::lesen(t.pfad()), k);

    // A missing key spelling is written as the key itself.
    Kategoriefarben ohne;
    // Writing to the map directly bypasses farbeSetzen, so no spelling is recorded for this key.
    ohne.wahl["haus"] = 3;
    EXPECT_EQ(CSV::schreiben(ohne.tabelle()), "\xEF\xBB\xBF" "Kategorie;Farbe\r\nhaus;3\r\n");
}

TEST(Kategoriefarben, LesenScheitertNie) {
    TempOrdner t;
    EXPECT_TRUE(Kategoriefarben::lesen(t.pfad()).istLeer());
    std::filesystem::create_directories(t / "Aufgaben");
    // In turn: a byte that cannot occur in UTF-8, a header without the needed columns, and a file
    // with no content. Each reads as no colours.
    for (std::string inhalt : {std::string("Kategorie;Farbe\r\nHaus;\xFF\r\n"), std::string("Name;Wert\r\nHaus;4\r\n"),
                               std::string()}) {
        dateiSchreiben(t / "Aufgaben/Kategorien.csv", inhalt);
        EXPECT_TRUE(Kategoriefarben::lesen(t.pfad()).istLeer()) << inhalt;
    }
    // While the planned copy is missing, a copy in the root is read.
    std::filesystem::remove(t / "Aufgaben/Kategorien.csv");
    dateiSchreiben(t / "Kategorien.csv", "Kategorie;Farbe\r\nHaus;4\r\n");
    EXPECT_EQ(Kategoriefarben::lesen(t.pfad()).farbe({"Haus"}), 4);
}

TEST(Kategoriefarben, SchreibfehlerWirdGemeldet) {
    TempOrdner t;
    // A plain file sits where the folder belongs, so the folder cannot be created. The save has to
    // throw, and it must not replace that file.
    dateiSchreiben(t / "Aufgaben", "eine Datei, kein Ordner");
    EXPECT_ANY_THROW(mitEintraegen({{{"Haus"}, 4}}).speichern(TilomaOrdner(t.pfad()), Kategoriefarben()));
    EXPECT_EQ(dateiLesen(t / "Aufgaben"), "eine Datei, kein Ordner");
}

// A colour change goes onto the file as it is: other rows, the unknown column, rows whose colour
// does not read and the line ends stay; of two rows with one key the one the reader takes changes.
TEST(Kategoriefarben, AenderungAufDerDateiWieSieIst) {
    TempOrdner t;
    const TilomaOrdner ordner(t.pfad());
    const auto datei = t / "Aufgaben/Kategorien.csv";
    std::filesystem::create_directories(datei.parent_path());
    // Both "Arbeit" rows have the same key, but "rot" is no number, so the reader takes the 4 from
    // the second.
    dateiSchreiben(datei, "Kategorie;Farbe;Notiz\nHaus;7;Dach\nArbeit;rot;\narbeit;4;\n");
    Schreibweg::Auftrag kurz;
    kurz.zeiten.ruhe = std::chrono::milliseconds(20);
    kurz.zeiten.pause = std::chrono::milliseconds(5);
    // Each call rereads the file and saves the difference between vorher and neu. The file carries
    // over from call to call, so the expectations below depend on their order.
    const auto aendern = [&](const std::function<void(Kategoriefarben&)>& was) {
        const Kategoriefarben vorher = Kategoriefarben::lesen(t.pfad());
        Kategoriefarben neu = vorher;
        was(neu);
        neu.speichern(ordner, vorher, kurz);
        return dateiLesen(datei);
    };
    EXPECT_EQ(aendern([](Kategoriefarben& k) { k.farbeSetzen({"Haus"}, 8); }),
              "Kategorie;Farbe;Notiz\nHaus;8;Dach\nArbeit;rot;\narbeit;4;\n");
    EXPECT_EQ(aendern([](Kategoriefarben& k) { k.farbeSetzen({"arbeit"}, 2); }),
              "Kategorie;Farbe;Notiz\nHaus;8;Dach\nArbeit;rot;\narbeit;2;\n");
    const std::string mitGarten = aendern([](Kategoriefarben& k) { k.farbeSetzen({"Garten"}, 5); });
    // Only the start of the new row is fixed; whether a cell for the third column follows the
    // colour is left open.
    EXPECT_TRUE(mitGarten.starts_with("Kategorie;Farbe;Notiz\nHaus;8;Dach\nArbeit;rot;\narbeit;2;\nGarten;5")) << mitGarten;
    EXPECT_TRUE(mitGarten.ends_with("\n") && mitGarten.find('\r') == std::string::npos) << mitGarten;
    // Removing a colour takes out the whole row, its note included.
    const std::string ohneHaus = aendern([](Kategoriefarben& k) { k.farbeSetzen({"Haus"}, std::nullopt); });
    EXPECT_EQ(ohneHaus.find("Haus"), std::string::npos) << ohneHaus;
    EXPECT_TRUE(ohneHaus.starts_with("Kategorie;Farbe;Notiz\nArbeit;rot;\narbeit;2;\nGarten;5")) << ohneHaus;
}
