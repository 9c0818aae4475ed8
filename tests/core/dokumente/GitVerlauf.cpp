/*
 * Checks an exchange through files inside a repository's .git folder. A tool outside writes
 * brovane-verlauf.json, which laden() reads; festhalten() and wiederherstellen() put numbered
 * requests into brovane-anfrage, and antwort() reads the tool's reply to such a number. The
 * history file has to exist before requests are accepted. Here the tests play the tool, first with
 * handwritten JSON, then over a real repository. Unusable data leads to an empty result or skipped
 * entries, not to an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/dokumente/GitVerlauf.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using testhilfe::befehlAusgabe;

namespace {

// Builds the expected instants in UTC, so they do not depend on the time zone of the machine.
GitVerlauf::Zeitpunkt utc(int j, unsigned m, unsigned t, int h, int mi, int s) {
    return sys_days{year{j} / m / t} + hours{h} + minutes{mi} + seconds{s};
}

// Runs in the repository through the shell, so a second command after "&&" needs its own "git".
// Error output is mixed into the result, which means that a warning would also break a comparison
// with the empty string.
std::string git(const fs::path& repo, const std::string& befehl) {
    return befehlAusgabe("cd '" + repo.string() + "' && git " + befehl + " 2>&1");
}

// Directory order is unspecified, hence the sort. The names are millisecond counts of equal
// length, so their text order is the order of the requests.
std::vector<fs::path> anfragen(const fs::path& wurzel) {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(wurzel / ".git" / "brovane-anfrage")) r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
}

nlohmann::json jsonVon(const fs::path& p) { return nlohmann::json::parse(testhilfe::dateiLesen(p)); }

}  // namespace

TEST(GitVerlauf, Daten) {
    // One instant in three spellings: 14:05:09 minus one hour and 10:05:09 plus three hours are
    // both 13:05:09 UTC.
    EXPECT_EQ(GitVerlauf::internetDatum("2025-03-07T13:05:09Z"), utc(2025, 3, 7, 13, 5, 9));
    EXPECT_EQ(GitVerlauf::internetDatum("2025-03-07T14:05:09+01:00"), utc(2025, 3, 7, 13, 5, 9));
    EXPECT_EQ(GitVerlauf::internetDatum("2025-03-07T10:05:09-03:00"), utc(2025, 3, 7, 13, 5, 9));
    // The zone, the "T" and whole seconds are required, and the day must exist: 30 February is
    // refused.
    for (const char* schlecht : {"2025-03-07T13:05:09", "2025-03-07", "2025-02-30T13:05:09Z", "2025-03-07T13:05:09.5Z",
                                 "2025-03-07 13:05:09Z", "x"})
        EXPECT_FALSE(GitVerlauf::internetDatum(schlecht)) << schlecht;
    // Local time of the household's zone (tests run in Europe/Berlin).
    EXPECT_EQ(GitVerlauf::lokalesDatum("2025-03-07T14:05:09"), utc(2025, 3, 7, 13, 5, 9));
    // In July Berlin is two hours ahead of UTC, in March before the change just one.
    EXPECT_EQ(GitVerlauf::lokalesDatum("2025-07-07T14:05:09"), utc(2025, 7, 7, 12, 5, 9));
    EXPECT_FALSE(GitVerlauf::lokalesDatum("2025-03-07"));
    // The local form refuses a zone, so the two readers do not accept each other's input.
    EXPECT_FALSE(GitVerlauf::lokalesDatum("2025-03-07T14:05:09Z"));
}

TEST(GitVerlauf, WurzelUndVerlauf) {
    testhilfe::TempOrdner t;
    const fs::path r = t / "R";
    EXPECT_FALSE(GitVerlauf::laden(r / "Plan.md"));
    // An array at the top, or an object without "dateien", counts as no history at all.
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json", "[]");
    EXPECT_FALSE(GitVerlauf::laden(r / "Plan.md"));
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json", R"({"stand":"2025-03-07T14:05:09"})");
    EXPECT_FALSE(GitVerlauf::laden(r / "Plan.md"));

    // None of these folders exist on disk; the search works on the path alone. From the eleventh
    // folder below the root the root is still found, from the twelfth it is not.
    fs::path elf = r, zwoelf;
    for (int i = 0; i < 11; ++i) elf /= std::to_string(i);
    zwoelf = elf / "11";
    EXPECT_EQ(GitVerlauf::wurzel(r / "Plan.md"), r);
    EXPECT_EQ(GitVerlauf::wurzel(elf / "Plan.md"), r);
    EXPECT_FALSE(GitVerlauf::wurzel(zwoelf / "Plan.md"));
    EXPECT_FALSE(GitVerlauf::wurzel("/Plan.md"));
    // "a" does not exist either, so ".." and "." are resolved in the text of the path. The result
    // has to match the keys in the history file.
    EXPECT_EQ(GitVerlauf::relativerPfad(r / "a" / ".." / "Projekte" / "./Plan.md", r), "Projekte/Plan.md");

    // Of the four entries for Plan.md, b has no zone and c has a number as its date, so both are
    // dropped. Entry a stays with an empty message, and the date of d, midnight at +01:00, is
    // 23:00 UTC of the day before.
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json", R"({"stand":"2025-03-07T14:05:09","dateien":{
        "Projekte/Plan.md":[{"id":"a","datum":"2025-03-07T13:05:09Z"},
                            {"id":"b","datum":"2025-03-07T13:05:09"},
                            {"id":"c","datum":5},
                            {"id":"d","datum":"2025-03-08T00:00:00+01:00","nachricht":"drei"}],
        "Andere.md":[{"id":"x","datum":"2025-03-07T13:05:09Z"}, 7],
        "Text.md":{"id":"x"}}})");
    const auto jetzt = utc(2030, 1, 1, 0, 0, 0);
    auto v = GitVerlauf::laden(r / "Projekte" / "Plan.md", jetzt);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->stand, utc(2025, 3, 7, 13, 5, 9));
    EXPECT_EQ(v->eintraege, (std::vector<GitVerlauf::Eintrag>{{"a", utc(2025, 3, 7, 13, 5, 9), ""},
                                                              {"d", utc(2025, 3, 7, 23, 0, 0), "drei"}}));
    // A list with an element that is no object is dropped whole, its good entry included. That, a
    // value that is no list, and an unknown file give a history without entries, which differs
    // from no history.
    for (const char* ohne : {"Andere.md", "Text.md", "Fehlt.md"}) {
        v = GitVerlauf::laden(r / ohne, jetzt);
        ASSERT_TRUE(v) << ohne;
        EXPECT_TRUE(v->eintraege.empty()) << ohne;
    }
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json", R"({"stand":"2025-03-07","dateien":{}})");
    // A state without a time of day cannot be read, so the given current time takes its place.
    EXPECT_EQ(GitVerlauf::laden(r / "Plan.md", jetzt)->stand, jetzt);
    // Beyond the cap the history is not read at all.
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json",
                              R"({"dateien":{},"x":")" + std::string(GitVerlauf::maxVerlaufBytes, 'x') + "\"}");
    EXPECT_FALSE(GitVerlauf::laden(r / "Plan.md", jetzt));
}

TEST(GitVerlauf, AnfragenUndAntworten) {
    testhilfe::TempOrdner t;
    const fs::path r = t / "R";
    // The milliseconds matter: the request ids are milliseconds since 1970, here ending in 123.
    const auto jetzt = utc(2025, 3, 7, 13, 5, 9) + milliseconds{123};
    // Without a history file nobody would serve the requests, so both calls fail.
    EXPECT_FALSE(GitVerlauf::festhalten(r / "Plan.md", "x", jetzt));
    EXPECT_FALSE(GitVerlauf::wiederherstellen(r / "Plan.md", "abc", jetzt));
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json", "{}");

    // A blank message is replaced by "Stand festgehalten", as the first request file shows below.
    ASSERT_TRUE(GitVerlauf::festhalten(r / "Projekte" / "Plan.md", "  \n ", jetzt));
    // Two requests in one millisecond: the second takes the next id.
    ASSERT_TRUE(GitVerlauf::festhalten(r / "Projekte" / "Plan.md", "  Notiz\n", jetzt));
    // The third request with the same time finds 123 and 124 taken and gets 125. The id is the
    // file name without ".json", and the answer is looked up by it.
    const auto id = GitVerlauf::wiederherstellen(r / "Projekte" / "Plan.md", "c0ffee", jetzt);
    ASSERT_EQ(id, "1741352709125");
    const auto dateien = anfragen(r);
    ASSERT_EQ(dateien.size(), 3u);
    EXPECT_EQ(dateien[0].filename(), "1741352709123.json");
    EXPECT_EQ(jsonVon(dateien[0]), (nlohmann::json{{"datei", "Projekte/Plan.md"}, {"nachricht", "Stand festgehalten"}}));
    EXPECT_EQ(jsonVon(dateien[1]), (nlohmann::json{{"datei", "Projekte/Plan.md"}, {"nachricht", "Notiz"}}));
    EXPECT_EQ(jsonVon(dateien[2]),
              (nlohmann::json{{"art", "wiederherstellen"}, {"datei", "Projekte/Plan.md"}, {"version", "c0ffee"}}));

    const fs::path antwort = r / ".git" / "brovane-anfrage" / (*id + ".antwort.json");
    EXPECT_FALSE(GitVerlauf::antwort(r / "Projekte" / "Plan.md", *id));
    // Empty, incomplete or non-object JSON counts as no answer yet, so a reply that is still being
    // written is not mistaken for a result.
    for (const char* keine : {"", "[1]", "{kaputt"}) {
        testhilfe::dateiSchreiben(antwort, keine);
        EXPECT_FALSE(GitVerlauf::antwort(r / "Projekte" / "Plan.md", *id)) << keine;
    }
    // A missing "ok" means failure, and a text that is no string becomes empty while "ok" still
    // counts.
    testhilfe::dateiSchreiben(antwort, R"({"text":"Erledigt"})");
    EXPECT_EQ(GitVerlauf::antwort(r / "Projekte" / "Plan.md", *id), (GitVerlauf::Antwort{false, "Erledigt"}));
    testhilfe::dateiSchreiben(antwort, R"({"ok":true,"text":7})");
    EXPECT_EQ(GitVerlauf::antwort(r / "Projekte" / "Plan.md", *id), (GitVerlauf::Antwort{true, ""}));
    // The id becomes part of a file name, so one with path parts gets no answer.
    EXPECT_FALSE(GitVerlauf::antwort(r / "Projekte" / "Plan.md", "../../x"));
    testhilfe::dateiSchreiben(antwort, R"({"ok":true,"text":")" + std::string(GitVerlauf::maxAntwortBytes, 'x') + "\"}");
    EXPECT_FALSE(GitVerlauf::antwort(r / "Projekte" / "Plan.md", *id));
    // Reading leaves the answer in place, even one that is too large.
    EXPECT_TRUE(fs::exists(antwort));
}

// The test plays the backup tool over a real repository.
TEST(GitVerlauf, MitEchtemGit) {
    testhilfe::TempOrdner t;
    const fs::path r = t / "Notizen";
    fs::create_directories(r / "Projekte");
    git(r, "init -q");
    git(r, "config user.email test@example.invalid && git config user.name Test");
    const std::vector<std::pair<std::string, std::string>> staende{
        {"2025-03-01T10:00:00Z", "erste"}, {"2025-03-02T12:30:00+01:00", "zweite"}, {"2025-03-03T08:15:00Z", "dritte"}};
    // Both dates are fixed, so the committer date printed by the log is known. The second one,
    // 12:30 at +01:00, is 11:30 UTC.
    for (const auto& [datum, nachricht] : staende) {
        testhilfe::dateiSchreiben(r / "Projekte" / "Plan.md", "# Plan\n" + nachricht + "\n");
        git(r, "add Projekte/Plan.md && GIT_COMMITTER_DATE='" + datum + "' GIT_AUTHOR_DATE='" + datum +
                   "' git commit -q -m " + nachricht);
    }
    // One line per commit, newest first: hash, tab, committer date with offset, tab, subject.
    std::istringstream log(git(r, "log --format=%H%x09%cI%x09%s -- Projekte/Plan.md"));
    nlohmann::json eintraege = nlohmann::json::array();
    std::vector<std::string> ids;
    for (std::string zeile; std::getline(log, zeile);) {
        // Only the first two tabs separate fields; the rest of the line is the message.
        const auto a = zeile.find('\t'), b = zeile.find('\t', a + 1);
        ids.push_back(zeile.substr(0, a));
        eintraege.push_back({{"id", ids.back()}, {"datum", zeile.substr(a + 1, b - a - 1)}, {"nachricht", zeile.substr(b + 1)}});
    }
    ASSERT_EQ(ids.size(), 3u);
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json",
                              nlohmann::json{{"stand", "2025-03-03T09:20:00"}, {"dateien", {{"Projekte/Plan.md", eintraege}}}}.dump());

    const auto v = GitVerlauf::laden(r / "Projekte" / "Plan.md");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->eintraege, (std::vector<GitVerlauf::Eintrag>{{ids[0], utc(2025, 3, 3, 8, 15, 0), "dritte"},
                                                              {ids[1], utc(2025, 3, 2, 11, 30, 0), "zweite"},
                                                              {ids[2], utc(2025, 3, 1, 10, 0, 0), "erste"}}));

    ASSERT_TRUE(GitVerlauf::festhalten(r / "Projekte" / "Plan.md", "Jetzt"));
    // Index 2 is the oldest commit, "erste", since the entries keep the order of the log.
    const auto id = GitVerlauf::wiederherstellen(r / "Projekte" / "Plan.md", v->eintraege[2].id);
    ASSERT_TRUE(id);
    // The tool reads the request and answers it with the old version.
    const auto anfrage = jsonVon(r / ".git" / "brovane-anfrage" / (*id + ".json"));
    EXPECT_EQ(anfrage.at("art"), "wiederherstellen");
    // Git resolves "version:path" from the top of the repository, which is why the request must
    // hold the relative path.
    const std::string alt = git(r, "show " + anfrage.at("version").get<std::string>() + ":" +
                                       anfrage.at("datei").get<std::string>());
    EXPECT_EQ(alt, "# Plan\nerste\n");
    testhilfe::dateiSchreiben(r / "Projekte" / "Plan.md", alt);
    testhilfe::dateiSchreiben(r / ".git" / "brovane-anfrage" / (*id + ".antwort.json"),
                              nlohmann::json{{"ok", true}, {"text", "Wiederhergestellt"}}.dump());
    EXPECT_EQ(GitVerlauf::antwort(r / "Projekte" / "Plan.md", *id), (GitVerlauf::Antwort{true, "Wiederhergestellt"}));

    // Puts back the committed text, so a status that is still not empty could come just from the
    // exchange files. Inside .git they must show up neither as untracked nor as ignored.
    git(r, "checkout -q -- Projekte/Plan.md");
    EXPECT_EQ(git(r, "status --porcelain --untracked-files=all --ignored"), "");
    // The extra files must not disturb git's own check of the repository either.
    EXPECT_NO_THROW(git(r, "fsck --strict --no-progress"));
}
