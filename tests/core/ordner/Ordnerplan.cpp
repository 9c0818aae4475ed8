/*
 * Checks the folder plan on its own, mostly without touching the disk: a plan holds a format
 * number, a map from folder keys to folder names and a map from file names to folder keys. The
 * cases follow a plan from JSON bytes through lesen, then mitVorgaben, which fills gaps from the
 * standard plan, to pfad, which turns a file name into a relative path. What cannot be resolved
 * ends in the root folder and raises no error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ordner/Ordnerplan.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// The umlaut is a plain a followed by the combining mark U+0308, so these bytes differ from the
// single code point U+00E4 used in the cases below.
const std::string nfdVorschlaege = "AusgabenVorschla\u0308ge.csv";

}  // namespace

TEST(Ordnerplan, StandardplanGeschrieben) {
    const Ordnerplan& p = Ordnerplan::standard();
    EXPECT_EQ(p.format, 2);
    EXPECT_EQ(p.ordner.size(), 12u);
    EXPECT_EQ(p.dateien.size(), 31u);
    EXPECT_EQ(p.jsonDaten(), testhilfe::dateiLesen(testhilfe::testdaten("ordner/Ordner-standard.json")));
    EXPECT_EQ(Ordnerplan::lesen(p.jsonDaten()), p);
    // A plan without any entries, once completed, must equal the standard plan, so the defaults
    // have one source.
    EXPECT_EQ(Ordnerplan({}, {}).mitVorgaben(), p);
}

TEST(Ordnerplan, Lesen) {
    // The constructor takes only the two maps, so the format is set afterwards.
    auto plan = [](std::int64_t format, std::map<std::string, std::string> o, std::map<std::string, std::string> d) {
        Ordnerplan p(std::move(o), std::move(d));
        p.format = format;
        return p;
    };
    struct Fall {
        std::string bytes;
        std::optional<Ordnerplan> erwartet;
    };
    // The format must be a whole number of at least 1: 2.0 reads as 2, while 2.5, "2" and 0 are
    // refused, and a higher one such as 5 is kept. "ordner" is required, but "dateien" may be
    // missing or null, and unknown keys are ignored. In the last case the JSON is valid and
    // trailing blanks are allowed, so only the size limit can refuse it.
    const std::vector<Fall> faelle = {
        {R"({"format":1,"ordner":{"a":"A"},"dateien":{"x.csv":"a"}})", plan(1, {{"a", "A"}}, {{"x.csv", "a"}})},
        {R"({"format":5,"ordner":{}})", plan(5, {}, {})},
        {R"({"format":2.0,"ordner":{},"dateien":null,"andere":[1]})", plan(2, {}, {})},
        {R"({"format":0,"ordner":{}})", std::nullopt},
        {R"({"format":-3,"ordner":{}})", std::nullopt},
        {R"({"format":2})", std::nullopt},
        {R"({"format":2,"ordner":null})", std::nullopt},
        {R"({"ordner":{}})", std::nullopt},
        {R"({"format":"2","ordner":{}})", std::nullopt},
        {R"({"format":2.5,"ordner":{}})", std::nullopt},
        {R"({"format":2,"ordner":{"a":1}})", std::nullopt},
        {R"({"format":2,"ordner":["A"]})", std::nullopt},
        {R"({"format":2,"ordner":{},"dateien":[]})", std::nullopt},
        {R"({"format":2,"ordner":{},"dateien":{"x":null}})", std::nullopt},
        {R"([{"format":2,"ordner":{}}])", std::nullopt},
        {"kein Plan", std::nullopt},
        {"", std::nullopt},
        {R"({"format":2,"ordner":{}})" + std::string(Ordnerplan::maxBytes, ' '), std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(Ordnerplan::lesen(f.bytes), f.erwartet) << f.bytes.substr(0, 60);
}

TEST(Ordnerplan, MitVorgabenErgaenztNurFehlendes) {
    // One format below and one above the current 2: completing the plan brings both to 2.
    for (std::int64_t format : {1, 5}) {
        Ordnerplan alt({{"ausgaben", "Unsere Ausgaben"}, {"eigen", "Eigenes"}}, {{"Journal.csv", "eigen"}});
        alt.format = format;
        Ordnerplan p = alt.mitVorgaben();
        EXPECT_EQ(p.format, 2);
        // The 12 default keys include "ausgaben", which only gets another name, so "eigen" is the
        // one addition: 12 + 1 = 13. Journal.csv is likewise a default file, so its new folder
        // leaves the count of files at 31.
        EXPECT_EQ(p.ordner.size(), 13u);
        EXPECT_EQ(p.ordner.at("ausgaben"), "Unsere Ausgaben");
        EXPECT_EQ(p.ordner.at("eigen"), "Eigenes");
        EXPECT_EQ(p.ordner.at("konten"), "Konten");
        EXPECT_EQ(p.dateien.size(), 31u);
        EXPECT_EQ(p.dateien.at("Journal.csv"), "eigen");
        EXPECT_EQ(p.pfad("Ausgaben.csv"), "Unsere Ausgaben/Ausgaben.csv");
        // Completing a completed plan changes nothing, so callers may repeat it.
        EXPECT_EQ(p.mitVorgaben(), p);
    }
}

TEST(Ordnerplan, PfadEinerDatei) {
    Ordnerplan p = Ordnerplan({{"eigen", "Eigenes"}},
                              {{"Konto_Spezial.csv", "ausgaben"}, {"Verloren.csv", "fehlt"}, {"Notiz.md", "eigen"}})
                       .mitVorgaben();
    // An exact entry beats the prefix rule: Konto_Giro.csv goes to Konten by its prefix,
    // Konto_Spezial.csv to Ausgaben by its entry. Matching respects case, both spellings of the
    // umlaut find the same folder, and the path keeps the spelling it was given.
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"Aufgaben.csv", "Aufgaben/Aufgaben.csv"},
        {"Zaehler.json", "Nebenkosten/Zaehler.json"},
        {"AusgabenVorschl\u00e4ge.csv", "Ausgaben/AusgabenVorschl\u00e4ge.csv"},
        {nfdVorschlaege, "Ausgaben/" + nfdVorschlaege},
        {"Konto_Giro.csv", "Konten/Konto_Giro.csv"},
        {"Depot_ESPP.csv", "Depots/Depot_ESPP.csv"},
        {"konto_giro.csv", "konto_giro.csv"},
        {"Konto_Spezial.csv", "Ausgaben/Konto_Spezial.csv"},
        {"Notiz.md", "Eigenes/Notiz.md"},
        {"Verloren.csv", "Verloren.csv"},
        {"Ordner.json", "Ordner.json"},
        {"Tiloma.json", "Tiloma.json"},
        {"aufgaben.csv", "aufgaben.csv"},
    };
    for (const auto& [datei, pfad] : faelle) EXPECT_EQ(p.pfad(datei), pfad) << datei;
    // Its entry points to the key "fehlt", which no folder has: ordnerName reports nothing, while
    // pfad above still gives the bare file name.
    EXPECT_EQ(p.ordnerName("Verloren.csv"), std::nullopt);
    EXPECT_EQ(p.ordnerName("Journal.csv"), "Journal");
}

TEST(Ordnerplan, UngueltigeOrdnernamenVerlassenDieWurzelNie) {
    // The explicit length of 3 keeps the zero byte; without it the string would end after "a".
    const std::vector<std::string> schlecht = {"", "a/b", "/etc", ".versteckt", ".", "..", "../x", std::string("a\0b", 3)};
    for (const auto& name : schlecht) {
        EXPECT_FALSE(Ordnerplan::gueltigerOrdnername(name)) << name;
        Ordnerplan p = Ordnerplan({{"konten", name}, {"eigen", name}}, {{"Notiz.md", "eigen"}}).mitVorgaben();
        // A key with a default falls back to it; one without leaves the file in the root.
        EXPECT_EQ(p.pfad("Konto_Giro.csv"), "Konten/Konto_Giro.csv") << name;
        EXPECT_EQ(p.pfad("Notiz.md"), "Notiz.md") << name;
        auto g = p.gueltigeOrdner();
        // "konten" counts with its default name and "eigen" drops out, which leaves the 12 default
        // folders.
        EXPECT_EQ(g.size(), 12u) << name;
        EXPECT_EQ(std::count(g.begin(), g.end(), "Konten"), 1) << name;
        EXPECT_EQ(std::count(g.begin(), g.end(), name), 0) << name;
    }
    // Dots inside a name are fine, even two in a row, and so are blanks and umlauts.
    for (const std::string gut : {"Konten 2024", "K\u00e4sten", "a.b", "x..y"})
        EXPECT_TRUE(Ordnerplan::gueltigerOrdnername(gut)) << gut;
}

TEST(Ordnerplan, GueltigeOrdnerSortiert) {
    Ordnerplan p({{"a", "Zeta"}, {"b", "\u00c4pfel"}, {"c", "Alpha"}, {"d", "Alpha"}, {"e", "beta"}}, {});
    // The order is by bytes: capitals come before small letters, and the umlaut comes last because
    // its UTF-8 form starts with 0xC3. Two keys with the same name give two entries.
    EXPECT_EQ(p.gueltigeOrdner(), (std::vector<std::string>{"Alpha", "Alpha", "Zeta", "beta", "\u00c4pfel"}));
}
