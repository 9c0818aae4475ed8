// One change in every area that writes a file of the shared folder, on a lived-in folder: files with
// a byte-order mark, the other line end, a column or key the program does not know and blank lines.
// After each change every other file keeps its bytes, and the changed file differs only in the lines
// of the change; what the program does not know is still there.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Kategoriefarben.h"
#include "core/aufgaben/Projektbaum.h"
#include "core/basis/Tabelle.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/budget/PlanEinstellungen.h"
#include "core/haushalt/UrlaubDaten.h"
#include "core/haushalt/ZaehlerEinstellungen.h"
#include "core/ordner/GeteilteDateien.h"
#include "core/basis/Dezimal.h"
#include "core/vermoegen/ZeitstrahlDatei.h"
#include "core/vermoegen/ZeitstrahlEinstellungen.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

namespace {

// Maps each regular file, at whatever depth, to its bytes, keyed by its path relative to `ordner`
// with forward slashes. The test takes one such snapshot before and one after a change and
// compares them entry by entry, so the keys must have the same form as `Bereich::datei`.
std::map<std::string, std::string> alleDateien(const fs::path& ordner) {
    std::map<std::string, std::string> d;
    for (const auto& e : fs::recursive_directory_iterator(ordner))
        if (e.is_regular_file()) d[fs::relative(e.path(), ordner).generic_string()] = dateiLesen(e.path());
    return d;
}

// Each piece keeps its '\n', and a '\r' before it, so a line whose end changed counts as a
// different line and the pieces joined give the input again. "a\nb" gives "a\n" and "b"; empty
// input gives no piece.
std::vector<std::string> zeilen(std::string_view b) {
    std::vector<std::string> z;
    std::size_t ab = 0;
    while (ab < b.size()) {
        std::size_t bis = b.find('\n', ab);
        bis = bis == std::string_view::npos ? b.size() : bis + 1;
        z.emplace_back(b.substr(ab, bis - ab));
        ab = bis;
    }
    return z;
}

// Lines of `a` that `b` lacks, counted as multisets (line ends included).
std::size_t fehlendeZeilen(const std::string& a, const std::string& b) {
    // `set_difference` needs both ranges sorted. It respects repeats: a line that stands twice in
    // `a` and once in `b` counts as one missing line. Order is not compared, so a line that merely
    // moved counts as none.
    auto x = zeilen(a), y = zeilen(b);
    std::sort(x.begin(), x.end());
    std::sort(y.begin(), y.end());
    std::vector<std::string> d;
    std::set_difference(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(d));
    return d.size();
}

// The file as another program keeps it: a CSV file gets a byte-order mark, the other line end, a
// column of its own with cells and a blank line before its last row; a JSON file the other line end
// and a key of its own.
std::string gelebt(const fs::path& datei, const std::string& b) {
    // A single CRLF anywhere makes the file count as CRLF, and the result then gets plain '\n';
    // otherwise it gets "\r\n".
    const bool crlf = b.find("\r\n") != std::string::npos;
    std::vector<std::string> z;
    for (std::string l : zeilen(b)) {
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        z.push_back(l);
    }
    // Only a file without bytes ends here. The code below reads `z[0]` and needs at least one
    // line.
    if (z.empty()) return b;
    const std::string nl = crlf ? "\n" : "\r\n";
    std::string aus;
    if (datei.extension() == ".csv") {
        const std::string bom = "\xEF\xBB\xBF";
        // A mark already there is taken off first, since `aus` starts with one; otherwise the file
        // would carry two.
        if (z[0].rfind(bom, 0) == 0) z[0].erase(0, bom.size());
        aus = bom;
        // With header and rows "A;B", "1;2", "3;4" and '\n' ends, the result is the mark,
        // "A;B;Fremd", "1;2;f1", a blank line and "3;4;f2", each ended by "\r\n". Blank lines
        // already present are dropped, though they still count in `i`.
        for (std::size_t i = 0; i < z.size(); ++i) {
            if (z[i].empty()) continue;
            // `i > 1` keeps the blank line between two data rows: a file with a header and a
            // single row gets none.
            if (i + 1 == z.size() && i > 1) aus += nl;
            aus += z[i] + (i == 0 ? ";Fremd" : ";f" + std::to_string(i)) + nl;
        }
    } else {
        // Whatever is not CSV comes here, the text file of folders included; without a lone "{" as
        // first line it only changes its line ends.
        for (std::size_t i = 0; i < z.size(); ++i) {
            // The last line gets an end only if the input had one, so a missing final line break
            // stays missing.
            aus += z[i] + (i + 1 < z.size() || b.ends_with('\n') ? nl : "");
            // The key goes in right after an opening brace that stands alone on the first line.
            // Its trailing comma needs a member to follow, hence more than two lines. JSON written
            // on one line gets no foreign key, which is why the check at the end first looks for
            // it in the old bytes.
            if (i == 0 && z[i] == "{" && z.size() > 2) aus += "  \"fremd\": {\"a\": 1.50},"+ nl;
        }
    }
    return aus;
}

// One row of the test's table. `anlegen` runs for all areas before the files are aged, `aendern`
// afterwards, one area at a time between two snapshots.
struct Bereich {
    std::string name;
    // The first write, which lays the file down in the program's own form.
    std::function<bool(TilomaDaten&)> anlegen;
    // The user's one change.
    std::function<bool(TilomaDaten&)> aendern;
    std::string datei;  // relative to the shared folder
};

}  // namespace

TEST(Bytetreue, EineAenderungJeBereichLaesstAllesAndereStehen) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner heim, tiloma;
    QSettings einstellungen(qt((heim / "einstellungen.ini").string()), QSettings::IniFormat);
    // Set before the store is built, because the store gets its shared folder through these
    // settings. The ini file lies in a temporary folder, so the user's own settings stay
    // untouched.
    einstellungen.setValue("TilomaOrdner", qt(tiloma.pfad().string()));
    TilomaDaten::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = heim / "Mervask";
    // An hour is far longer than the test runs, so no timed check falls between two snapshots. The
    // short quiet interval below is what the waits of 300 and 250 ms have to outlast.
    u.pruefIntervall = 3600s;
    u.ruheIntervall = 200ms;
    // A loopback address: requests for holidays do not leave the machine.
    u.feiertageBasis = "https://127.0.0.1:9";
    TilomaDaten daten(u);
    // Not loading alone could also hold before the first load has begun, so a finished read is
    // asked for as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daten.laedt() && daten.zuletztGelesen(); }, 10000));
    const TilomaOrdner ordner(tiloma.pfad());
    const auto relativ = [&](std::string_view name) { return fs::relative(ordner.url(std::string(name)), tiloma.pfad()).generic_string(); };

    std::vector<Aufgabe> aufgaben;
    // Five entries, a0 to a4, while the change hits a2: unchanged rows lie on both sides of it and
    // must keep their bytes.
    for (int i = 0; i < 5; ++i) aufgaben.push_back(Aufgabe{.id = "a" + std::to_string(i), .titel = "Aufgabe " + std::to_string(i)});
    Tabelle karten;
    karten.kopf = {"Name", "Nummer"};
    for (int i = 0; i < 5; ++i) karten.zeilen.push_back({"Karte " + std::to_string(i), std::to_string(1000 + i)});
    const UrlaubEintrag sommer(Tag{2026, 8, 1}, Tag{2026, 8, 14}, 10, std::nullopt, "Meer");
    const UrlaubEintrag ostern(Tag{2026, 4, 1}, Tag{2026, 4, 5}, 3, std::nullopt, "Berge");
    const UrlaubEintrag herbst(Tag{2026, 10, 1}, Tag{2026, 10, 5}, 3, std::nullopt, "See");

    const std::vector<Bereich> bereiche = {
        {"Aufgaben", [&](TilomaDaten& d) { return d.aufgabenSchreiben(aufgaben); },
         [&](TilomaDaten& d) {
             auto l = d.aufgaben();
             for (Aufgabe& a : l)
                 if (a.id == "a2") a.titel = "Neu";
             return d.aufgabenSchreiben(l);
         },
         relativ("Aufgaben.csv")},
        {"Karten", [&](TilomaDaten& d) { return d.tabelleSchreiben("Karten", karten); },
         [&](TilomaDaten& d) {
             Tabelle t = d.tabellen().at("Karten");
             // The number cell of "Karte 2" goes from 1002 to 4711; the other cells go back as
             // they were read.
             t.zeilen[2][1] = "4711";
             return d.tabelleSchreiben("Karten", t);
         },
         relativ("Karten.csv")},
        {"Kategorien",
         [&](TilomaDaten& d) {
             Kategoriefarben f;
             f.farbeSetzen({"Haus"}, 3);
             f.farbeSetzen({"Arbeit"}, 4);
             f.farbeSetzen({"Garten"}, 5);
             d.kategoriefarbenSchreiben(f);
             return true;
         },
         [&](TilomaDaten& d) {
             Kategoriefarben f = d.kategoriefarben();
             f.farbeSetzen({"Arbeit"}, 8);
             d.kategoriefarbenSchreiben(f);
             // No result of the write is passed on here. That it reached the file shows in the
             // comparison of old and new bytes further down.
             return true;
         },
         relativ("Kategorien.csv")},
        {"Plan",
         [&](TilomaDaten& d) {
             PlanEinstellungen p = d.plan();
             p.budget = 1800;
             return d.planSchreiben(p);
         },
         [&](TilomaDaten& d) {
             PlanEinstellungen p = d.plan();
             p.budget = 2500;
             return d.planSchreiben(p);
         },
         relativ("Plan.json")},
        {"Budget",
         [&](TilomaDaten& d) {
             BudgetEinstellungen b = d.budget();
             b.monate = 6;
             return d.budgetSchreiben(b);
         },
         [&](TilomaDaten& d) {
             BudgetEinstellungen b = d.budget();
             b.monate = 12;
             return d.budgetSchreiben(b);
         },
         relativ("Budget.json")},
        {"Projekte",
         [&](TilomaDaten& d) {
             Projektbaum p;
             p.pfade = {{"Haus"}, {"Haus", "Dach"}, {"Arbeit"}};
             return d.projekteSchreiben(p);
         },
         [&](TilomaDaten& d) {
             Projektbaum p = d.projekte();
             // An appended element can touch more than its own line: with one element per line,
             // the one before it gains a comma. The limits on differing lines leave room for that.
             p.pfade.push_back({"Garten"});
             return d.projekteSchreiben(p);
         },
         relativ("Projekte.json")},
        {"Zaehler",
         [&](TilomaDaten& d) {
             d.zaehlerSchreiben(ZaehlerEinstellungen(30, {}));
             return true;
         },
         [&](TilomaDaten& d) {
             d.zaehlerSchreiben(ZaehlerEinstellungen(14, {}));
             return true;
         },
         relativ("Zaehler.json")},
        {"Zeitstrahl", [&](TilomaDaten& d) { return d.zeitstrahlPlanungSchreiben(2050, 2026, 2.0, 25.0); },
         [&](TilomaDaten& d) { return d.zeitstrahlPlanungSchreiben(2053, 2026, 2.0, 25.0); },
         fs::relative(ZeitstrahlEinstellungen::pfad(ordner), tiloma.pfad()).generic_string()},
        {"Urlaub",
         [&](TilomaDaten& d) {
             return d.urlaubAendern(UrlaubAenderung::setzen(std::nullopt, ostern)) &&
                    d.urlaubAendern(UrlaubAenderung::setzen(std::nullopt, sommer)) &&
                    d.urlaubAendern(UrlaubAenderung::setzen(std::nullopt, herbst));
         },
         [&](TilomaDaten& d) {
             UrlaubEintrag neu = sommer;
             neu.name = "Nordsee";
             // The change names the old entry together with the new one, which is why `sommer` is
             // kept outside the table. The first writes pass `nullopt` instead, having no old
             // entry.
             return d.urlaubAendern(UrlaubAenderung::setzen(sommer, neu));
         },
         relativ("Urlaub.csv")},
        {"Zeitstrahl.csv",
         [&](TilomaDaten& d) {
             bool ok = true;
             for (int i = 0; i < 4; ++i) {
                 const ZeitstrahlEintrag e("Z" + std::to_string(i), ZeitstrahlSpalte::tagesgeld, "Posten " + std::to_string(i),
                                           *Dezimal::lesen(std::to_string(1000 * (i + 1))), Tag{2030 + i, 5, 1}, false, false);
                 // `ok &&` stops at the first failure: later entries are then not written, and the
                 // area's `false` ends the test.
                 ok = ok && d.zeitstrahlAendern(e.id, [e](const std::optional<ZeitstrahlEintrag>&) { return std::optional(e); });
             }
             return ok;
         },
         [&](TilomaDaten& d) {
             return d.zeitstrahlAendern("Z2", [](const std::optional<ZeitstrahlEintrag>& alt) {
                 std::optional<ZeitstrahlEintrag> neu = alt;
                 // An entry that is not there stays empty instead of being made up. For Z2 the
                 // amount goes from 3000 to 6900, the rest is kept.
                 if (neu) neu->betrag = *Dezimal::lesen("6900");
                 return neu;
             });
         },
         fs::relative(ZeitstrahlDatei::pfad(ordner), tiloma.pfad()).generic_string()},
        {"Git-Ordner",
         [&](TilomaDaten& d) {
             d.gitOrdnerSchreiben({tiloma / "Dokumente", tiloma / "Listen"});
             return true;
         },
         [&](TilomaDaten& d) {
             d.gitOrdnerSchreiben({tiloma / "Dokumente", tiloma / "Listen", tiloma / "Journal"});
             return true;
         },
         relativ("Git-Ordner.txt")},
    };

    for (const Bereich& b : bereiche) {
        ASSERT_TRUE(b.anlegen(daten)) << b.name << ": " << daten.fehler().value_or("");
        daten.aufgabenAbwarten();
    }
    // The phone's forms of every file, then a load, as the program finds a lived-in folder.
    std::map<std::string, std::string> vorher;
    // The snapshot is complete before the loop starts, so rewriting files does not disturb a
    // running directory walk.
    for (const auto& [name, bytes] : alleDateien(tiloma.pfad())) {
        const fs::path p = tiloma / name;
        // Files the registry does not know, and Ordner.json, keep the form the store gave them.
        if (!GeteilteDateien::zu(p.filename().string()) || p.filename() == "Ordner.json") continue;
        dateiSchreiben(p, gelebt(p, bytes));
        // Set back an hour, the file looks long finished rather than still being written.
        fs::last_write_time(p, fs::file_time_type::clock::now() - 1h);
    }
    // The store still holds what it wrote itself; this load makes it take in the aged forms before
    // the first change.
    daten.neuLaden();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daten.laedt(); }, 10000));
    QTest::qWait(300);  // the quiet interval of the files just laid down

    for (const Bereich& b : bereiche) {
        SCOPED_TRACE(b.name);
        // Taken anew for each area, so the changes of earlier areas belong to the state before and
        // are not counted again.
        const auto davor = alleDateien(tiloma.pfad());
        ASSERT_TRUE(davor.contains(b.datei));
        ASSERT_TRUE(b.aendern(daten)) << daten.fehler().value_or("");
        daten.aufgabenAbwarten();
        const auto danach = alleDateien(tiloma.pfad());
        for (const auto& [name, bytes] : davor) {
            // The name is the relative path, so this passes over entries whose top-level name
            // begins with a dot, not hidden files deeper down.
            if (name == b.datei || name.starts_with(".")) continue;
            // A file that vanished compares as "<fehlt>" and fails with its name, where `at` alone
            // would throw. Files new in `danach` are not looked at.
            EXPECT_EQ(danach.count(name) ? danach.at(name) : "<fehlt>", bytes) << name;
        }
        const std::string& alt = davor.at(b.datei);
        const std::string& neu = danach.at(b.datei);
        EXPECT_NE(alt, neu);
        // Counted in both directions: one replaced line gives 1 and 1, one added row 0 and 1. A
        // file rewritten with other line ends or without the foreign column would lose nearly all
        // its lines and exceed the limit.
        EXPECT_LE(fehlendeZeilen(alt, neu), 2u) << alt << "\n---\n" << neu;
        EXPECT_LE(fehlendeZeilen(neu, alt), 3u) << alt << "\n---\n" << neu;
        // What the program does not know is still there.
        if (b.datei.ends_with(".csv")) {
            EXPECT_TRUE(neu.starts_with("\xEF\xBB\xBF")) << neu;
            EXPECT_NE(neu.find(";Fremd"), std::string::npos) << neu;
            // Both must contain CRLF or both must not; a few lines with the wrong end in a CRLF
            // file show up only in the counts above.
            EXPECT_EQ(alt.find("\r\n") == std::string::npos, neu.find("\r\n") == std::string::npos) << neu;
        }
        if (b.datei.ends_with(".json") && alt.find("\"fremd\"") != std::string::npos)
            EXPECT_NE(neu.find("\"fremd\": {\"a\": 1.50}"), std::string::npos) << neu;
        // Longer than the quiet interval of 200 ms, so the file just written has come to rest
        // before the next area's change.
        QTest::qWait(250);
    }
    // Every file the program wrote is one the registry knows.
    for (const fs::path& p : Schreibweg::geschrieben())
        if (p.string().starts_with(tiloma.pfad().string()))
            EXPECT_TRUE(GeteilteDateien::zu(p.filename().string())) << p;
}
