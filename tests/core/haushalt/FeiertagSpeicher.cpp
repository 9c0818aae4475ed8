/*
 * Checks the stored holiday data: merging a year's answers into it, its JSON form and its file in
 * a folder. jahrEinfuegen keeps years and periods ascending and free of repeats, which lets the
 * same answer be merged again without effect. json() and ausJson() must be exact inverses, and
 * speichern() and laden() carry that same text to and from Feiertage.json. Whatever cannot be read
 * comes back as nullopt, with no partly filled result.
 */
#include <gtest/gtest.h>

#include "core/haushalt/FeiertagSpeicher.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// The dates stay plain text here, so the JSON cases can use "a" and "b" as dates.
FeiertagSpanne sp(std::string start, std::string ende, std::string name) {
    return {std::move(start), std::move(ende), std::move(name)};
}

}  // namespace

// Follows one object through several merges, so each expectation builds on the state the earlier
// calls left behind.
TEST(FeiertagSpeicher, JahrEinfuegen) {
    const auto neujahr = sp("2025-01-01", "2025-01-01", "Neujahr");
    const auto karfreitag = sp("2025-04-18", "2025-04-18", "Karfreitag");
    const auto weihnachten = sp("2024-12-23", "2025-01-04", "Weihnachtsferien");
    const auto ostern = sp("2025-04-14", "2025-04-26", "Osterferien");

    auto s = FeiertagSpeicher::leer(FeiertagRegion::standard());
    EXPECT_TRUE(s.jahre.empty() && s.feiertage.empty() && s.ferien.empty());
    EXPECT_EQ(s.ort, (FeiertagRegion{"DE", "DE-BW", "Baden-Württemberg"}));

    // Out of order, and one period listed twice in the answer.
    s.jahrEinfuegen(2025, {karfreitag, neujahr, karfreitag}, {ostern, weihnachten});
    EXPECT_EQ(s.jahre, std::vector<std::int64_t>{2025});
    // The doubled Karfreitag is stored once, and Neujahr moves ahead of it because its start date
    // is earlier.
    EXPECT_EQ(s.feiertage, (std::vector{neujahr, karfreitag}));
    // The Christmas period begins in 2024 but came with the 2025 answer; it is kept whole and
    // sorts by its start.
    EXPECT_EQ(s.ferien, (std::vector{weihnachten, ostern}));

    // The same answers again change nothing.
    const auto vorher = s;
    s.jahrEinfuegen(2025, {karfreitag, neujahr}, {ostern, weihnachten});
    EXPECT_EQ(s, vorher);

    // An earlier year merged later still leaves everything ascending; a period
    // that differs only in its name stays beside the other, in arrival order.
    const auto neujahr24 = sp("2024-01-01", "2024-01-01", "Neujahr");
    const auto umbenannt = sp("2025-01-01", "2025-01-01", "Neujahrstag");
    s.jahrEinfuegen(2024, {umbenannt, neujahr24}, {weihnachten});
    EXPECT_EQ(s.jahre, (std::vector<std::int64_t>{2024, 2025}));
    // Start dates decide first: 2024-01-01, then the two entries for 2025-01-01, then 2025-04-18.
    // Neujahr was stored before Neujahrstag, so it stays in front.
    EXPECT_EQ(s.feiertage, (std::vector{neujahr24, neujahr, umbenannt, karfreitag}));
    // The Christmas period comes in the answers for both years it touches and must still appear
    // only once.
    EXPECT_EQ(s.ferien, (std::vector{weihnachten, ostern}));

    // Merging a list into itself is harmless.
    s.jahrEinfuegen(2024, s.feiertage, s.ferien);
    // The arguments are the object's own lists; all four entries are already present, so none is
    // added.
    EXPECT_EQ(s.feiertage.size(), 4u);
}

TEST(FeiertagSpeicher, JsonKompaktUndZurueck) {
    auto s = FeiertagSpeicher::leer(FeiertagRegion::standard());
    s.jahrEinfuegen(2025, {sp("2025-01-01", "2025-01-01", "Neujahr")}, {sp("2025-04-14", "2025-04-26", "Oster/Frühling")});
    // The text is compared byte for byte: fixed key order, no spaces, umlauts as plain UTF-8 and
    // the slash escaped as \/.
    EXPECT_EQ(s.json(),
              R"({"ort":{"land":"DE","region":"DE-BW","name":"Baden-Württemberg"},"jahre":[2025],)"
              R"("feiertage":[{"start":"2025-01-01","ende":"2025-01-01","name":"Neujahr"}],)"
              R"("ferien":[{"start":"2025-04-14","ende":"2025-04-26","name":"Oster\/Frühling"}]})");
    EXPECT_EQ(FeiertagSpeicher::ausJson(s.json()), s);

    // Absent optional members of the region are left out.
    auto land = FeiertagSpeicher::leer({"DE", std::nullopt, std::nullopt});
    EXPECT_EQ(land.json(), R"({"ort":{"land":"DE"},"jahre":[],"feiertage":[],"ferien":[]})");
    EXPECT_EQ(FeiertagSpeicher::ausJson(land.json()), land);
}

TEST(FeiertagSpeicher, JsonLesen) {
    // Members are filled in order: region, years, public holidays, school holidays. The region
    // code is absent, which the first text expresses with null and the second by leaving the key
    // out.
    const FeiertagSpeicher erwartet{{"DE", std::nullopt, "Bund"}, {2024, 2025}, {sp("a", "b", "c")}, {}};
    // Each rejected text breaks one rule: a required key is missing, a value has the wrong type, a
    // year is not whole, or the text is no complete JSON object. One bad period is enough to
    // reject everything.
    const std::vector<std::pair<std::string, std::optional<FeiertagSpeicher>>> faelle = {
        // Any key order, foreign keys, null for an optional member, whole numbers written as decimals.
        {R"({"ferien":[],"x":1,"feiertage":[{"name":"c","ende":"b","start":"a","y":0}],"jahre":[2024,2025.0],)"
         R"("ort":{"name":"Bund","region":null,"land":"DE"}})",
         erwartet},
        {R"({"ort":{"land":"DE","name":"Bund"},"jahre":[2024,2025],"feiertage":[{"start":"a","ende":"b","name":"c"}],"ferien":[]})",
         erwartet},
        {R"({"jahre":[],"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":{"region":"DE-BW"},"jahre":[],"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":{"land":1},"jahre":[],"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":{"land":"DE","region":5},"jahre":[],"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":"DE","jahre":[],"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":{"land":"DE"},"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":{"land":"DE"},"jahre":["2025"],"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":{"land":"DE"},"jahre":[2025.5],"feiertage":[],"ferien":[]})", std::nullopt},
        {R"({"ort":{"land":"DE"},"jahre":[],"feiertage":[{"start":"a","ende":"b"}],"ferien":[]})", std::nullopt},
        {R"({"ort":{"land":"DE"},"jahre":[],"feiertage":[],"ferien":[{"start":"a","ende":null,"name":"c"}]})",
         std::nullopt},
        {R"({"ort":{"land":"DE"},"jahre":[],"feiertage":[]})", std::nullopt},
        {R"({"ort":{"land":"DE"},"jahre":[],"feiertage":{},"ferien":[]})", std::nullopt},
        {R"([])", std::nullopt},
        {"", std::nullopt},
        {R"({"ort":{"land":"DE"},"jahre":[])", std::nullopt},
    };
    for (const auto& [text, e] : faelle) EXPECT_EQ(FeiertagSpeicher::ausJson(text), e) << text;
}

TEST(FeiertagSpeicher, DateiImOrdner) {
    testhilfe::TempOrdner t;
    // A folder without the file is the normal first start and gives nullopt, not an exception.
    EXPECT_EQ(FeiertagSpeicher::laden(t.pfad()), std::nullopt);
    auto s = FeiertagSpeicher::leer(FeiertagRegion::standard());
    s.jahrEinfuegen(2026, {sp("2026-01-01", "2026-01-01", "Neujahr")}, {});
    s.speichern(t.pfad());
    EXPECT_EQ(testhilfe::dateiLesen(t / "Feiertage.json"), s.json());
    EXPECT_EQ(FeiertagSpeicher::laden(t.pfad()), s);
    // The JSON breaks off after the first key, as after an interrupted write, and must count as
    // having no stored data.
    testhilfe::dateiSchreiben(t / "Feiertage.json", "{\"ort\":");
    EXPECT_EQ(FeiertagSpeicher::laden(t.pfad()), std::nullopt);
    // A folder in the file's place is no cache either.
    std::filesystem::remove(t / "Feiertage.json");
    // The file has to be removed first, because a directory cannot be created where a file of that
    // name exists.
    std::filesystem::create_directory(t / "Feiertage.json");
    EXPECT_EQ(FeiertagSpeicher::laden(t.pfad()), std::nullopt);
}
