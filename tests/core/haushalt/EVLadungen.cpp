/*
 * Tests reading a car charging log from a table and from JSON. Both paths end in the same pair of
 * lists: the cars, and the charges sorted by time, which name their car by id and get its capacity
 * only when energy is computed. The two readers differ in strictness: the table drops single bad
 * rows, while JSON of the wrong shape empties the whole log. The tests run in two time zones,
 * because the entries hold local times.
 */
#include "core/haushalt/EVLadungen.h"

#include <gtest/gtest.h>

#include "tests/hilfe/Zeitzone.h"

namespace {

using namespace testhilfe;

// Noon is the default because a table row without a usable time is placed there.
Zeitpunkt um(std::int64_t j, std::int64_t m, std::int64_t t, std::int64_t h = 12, std::int64_t min = 0) {
    auto z = Kalender{}.datum(j, m, t, h, min);
    if (!z) throw std::runtime_error("kein Moment");
    return *z;
}

// Takes the same route as a real file, so separators and quoting are covered along with the log
// rules.
EVLadungen ausCsv(std::string_view csv) {
    return EVLadungen::ausTabelle(Tabelle::ausDaten(csv), Kalender{});
}

TEST(Ladelog, NurPflichtspalten) {
    inBerlinUndUtc([] {
        // Headings are matched without regard to case or outer spaces. Without the optional
        // columns the name is empty, the capacity 0, the car visible and the time noon.
        auto log = ausCsv(" Car ID ;DATE;Percent\nioniq;2025-03-14;60\n");
        EXPECT_EQ(log.autos, (std::vector<EVAuto>{{"ioniq", "", 0, false}}));
        // The key joins id, date, time and percent in lower case, with the noon default written
        // out.
        EXPECT_EQ(log.ladungen, (std::vector<EVLadung>{{"ioniq", um(2025, 3, 14), 60, "ioniq|2025-03-14t12:00|60"}}));
        // Percent is required; the other columns cannot make up for it.
        EXPECT_TRUE(ausCsv("Car ID;Car;Capacity kWh;Date;Time;Hidden\nioniq;I;77;2025-03-14;18:30;0\n").istLeer());
        EXPECT_TRUE(EVLadungen::ausTabelle(std::nullopt, Kalender{}).istLeer());
    // Re-saved by a spreadsheet: "," between cells, a quoted decimal comma, rows with missing cells.
    auto tabelle = ausCsv("Car ID,Capacity kWh,Date,Percent\r\nioniq,\"37,9\",2025-03-14,60\r\nioniq,77\r\n,,,\r\n");
    EXPECT_EQ(tabelle.autos, (std::vector<EVAuto>{{"ioniq", "", 37.9, false}}));
    EXPECT_EQ(tabelle.ladungen.size(), 1u);
    });
}

TEST(Ladelog, Zeilenregeln) {
    inBerlinUndUtc([] {
        struct Fall {
            const char* datum;
            const char* zeit;
            const char* prozent;
            std::optional<Zeitpunkt> erwartet;  // none: the row is dropped
            std::int64_t prozentWert = 50;
        };
        // Percent must be a whole number from 1 to 100; a plus sign is allowed. The date needs
        // year, month and day in that order and must exist, though empty pieces between hyphens
        // are skipped. A time that cannot be read as hour and minute falls back to noon, but a
        // readable impossible one such as 25:00 drops the row.
        const Fall faelle[] = {
            {"2025-03-14", "18:30", "50", um(2025, 3, 14, 18, 30)},
            {"2025-03-14", "18:30", "0", std::nullopt},
            {"2025-03-14", "18:30", "101", std::nullopt},
            {"2025-03-14", "18:30", "50%", std::nullopt},
            {"2025-03-14", "18:30", "50.5", std::nullopt},
            {"2025-03-14", "18:30", "", std::nullopt},
            {"2025-03-14", "18:30", "99999999999999999999", std::nullopt},
            {"2025-03-14", "18:30", "+50", um(2025, 3, 14, 18, 30)},
            {"2025-03-14", "18:30", "100", um(2025, 3, 14, 18, 30), 100},
            {"2025-3-7", "", "50", um(2025, 3, 7)},
            {"2025--03-07", "", "50", um(2025, 3, 7)},
            {"07.03.2025", "", "50", std::nullopt},
            {"2025-03", "", "50", std::nullopt},
            {"2025-02-30", "", "50", std::nullopt},
            {"2025-03-14", "8:5", "50", um(2025, 3, 14, 8, 5)},
            {"2025-03-14", "18:30:00.000", "50", um(2025, 3, 14, 18, 30)},
            {"2025-03-14", "abc", "50", um(2025, 3, 14)},
            {"2025-03-14", "18", "50", um(2025, 3, 14)},
            {"2025-03-14", "25:00", "50", std::nullopt},
        };
        for (const Fall& f : faelle) {
            std::string csv = std::string("Car ID;Date;Time;Percent\nioniq;") + f.datum + ";" + f.zeit + ";" + f.prozent + "\n";
            auto log = ausCsv(csv);
            SCOPED_TRACE(csv);
            if (!f.erwartet) {
                EXPECT_TRUE(log.istLeer());
                // A dropped row must not leave its car behind either.
                EXPECT_TRUE(log.autos.empty());
                continue;
            }
            ASSERT_EQ(log.ladungen.size(), 1u);
            EXPECT_EQ(log.ladungen[0].zeit, *f.erwartet);
            EXPECT_EQ(log.ladungen[0].prozent, f.prozentWert);
        }
    });
}

TEST(Ladelog, SchluesselKapazitaetUndAutos) {
    inBerlinUndUtc([] {
        // For a repeated id the first name and capacity stay, but one hidden row is enough to hide
        // the car. "37.9 kWh" is not a number and gives 0, which the later 40 does not replace.
        // The row without an id is dropped, leaving six charges from seven rows.
        auto log = ausCsv(
            "Car ID;Car;Capacity kWh;Date;Time;Percent;Hidden\n"
            "Ioniq;Ioniq 6;37,9;2025-03-14;18:30;60;0\n"
            "A;Erster;37.9;2025-03-15;;10;0\n"
            "A;Zweiter;50;2025-03-16;;10;1\n"
            "B;Bee;37.9 kWh;2025-03-17;;10;1\n"
            "B;Bee;40;2025-03-18;;10;0\n"
            ";Leer;40;2025-03-18;;10;0\n"
            "C;Nan;nan;2025-03-18;;10;\n");
        EXPECT_EQ(log.autos, (std::vector<EVAuto>{{"Ioniq", "Ioniq 6", 37.9, false},
                                                   {"A", "Erster", 37.9, true},
                                                   {"B", "Bee", 0, true},
                                                   {"C", "Nan", 0, false}}));
        ASSERT_EQ(log.ladungen.size(), 6u);
        // Only the key is in lower case; the car keeps its id as written.
        EXPECT_EQ(log.ladungen[0].schluessel, "ioniq|2025-03-14t18:30|60");
        EXPECT_NEAR(log.ladungen[0].energie(log.autos), 0.6 * 37.9, 1e-12);
    });
}

TEST(Ladelog, ReihenfolgeNachZeit) {
    inBerlinUndUtc([] {
        // The rows at the same moment must keep their order, so the sort has to be stable. The
        // repeated row stays in as a second charge.
        auto log = ausCsv(
            "Car ID;Date;Time;Percent\n"
            "a;2025-03-20;10:00;1\n"
            "b;2025-03-10;10:00;2\n"
            "c;2025-03-10;10:00;3\n"
            "c;2025-03-10;10:00;3\n"
            "d;2025-03-01;10:00;4\n");
        std::vector<std::int64_t> prozente;
        for (const auto& l : log.ladungen) prozente.push_back(l.prozent);
        EXPECT_EQ(prozente, (std::vector<std::int64_t>{4, 2, 3, 3, 1}));
        std::vector<std::string> autos;
        for (const auto& a : log.autos) autos.push_back(a.id);
        // Cars stay in the order of their first row and do not follow the sorted charges.
        EXPECT_EQ(autos, (std::vector<std::string>{"a", "b", "c", "d"}));
    });
}

TEST(EVLadung, EnergieNachErstemPassendenAuto) {
    EVLadung l{"x", {}, 50, ""};
    EXPECT_EQ(l.energie({{"y", "", 40, false}}), 0);
    // The first car with the id decides, even a hidden one: 50 % of 60 is 30, not 40 from the
    // later entry. An unknown id, or one in other case, gives 0.
    EXPECT_EQ(l.energie({{"y", "", 40, false}, {"x", "", 60, true}, {"x", "", 80, false}}), 30);
    EXPECT_EQ(l.energie({{"X", "", 60, false}}), 0);
}

TEST(Ladelog, AusJSON) {
    inBerlinUndUtc([] {
        // Of two cars with the same id the later entry wins completely, including the hidden flag,
        // unlike in a table. A charge needs a known car, a date and time split by "T", and a
        // numeric percent. 60.9 is cut to 60, and 0.5 to 0, which is too small. Here a missing
        // time drops the charge.
        auto log = EVLadungen::ausJSON(R"({
            "tasks": [1, 2],
            "meters": {
                "cars": [
                    {"id": "ioniq", "name": "Alt", "kwh": 10, "hidden": true},
                    {"id": "ioniq", "name": "Ioniq 6", "kwh": 77.4},
                    {"id": "i3", "name": "BMW i3"},
                    {"name": "ohne id"},
                    {}
                ],
                "charges": [
                    {"car": "ioniq", "at": "2025-03-14T18:30:00Z", "percent": 60.9},
                    {"car": "i3", "at": "2025-03-15T07:00T", "percent": 20},
                    {"car": "ioniq", "at": "2025-03-16", "percent": 20},
                    {"car": "ioniq", "at": "2025-03-16T07:00T00", "percent": 20},
                    {"car": "ioniq", "at": "2025-03-16T07:00", "percent": "20"},
                    {"car": "ioniq", "at": "2025-03-16T07:00", "percent": 1e300},
                    {"car": "ioniq", "at": "2025-03-16T07:00", "percent": 0.5},
                    {"car": "tesla", "at": "2025-03-16T07:00", "percent": 20},
                    {}
                ]
            }
        })",
                                       Kalender{});
        EXPECT_EQ(log.autos, (std::vector<EVAuto>{{"ioniq", "Ioniq 6", 77.4, false}, {"i3", "BMW i3", 0, false}}));
        ASSERT_EQ(log.ladungen.size(), 2u);
        // The trailing "Z" is not converted: 18:30 is taken as local time in both zones.
        EXPECT_EQ(log.ladungen[0], (EVLadung{"ioniq", um(2025, 3, 14, 18, 30), 60, "ioniq|2025-03-14t18:30|60"}));
        EXPECT_EQ(log.ladungen[1].zeit, um(2025, 3, 15, 7, 0));
        // The car without "kwh" is kept with capacity 0, so its charge is listed but has no
        // energy.
        EXPECT_EQ(log.ladungen[1].energie(log.autos), 0);
    });
}

TEST(Ladelog, JSONAndererFormLiefertLeeresLog) {
    inBerlinUndUtc([] {
        // One element of the wrong type, such as the 3 among the cars or the 7 among the charges,
        // discards the valid entries beside it. An object with missing fields, as in the test
        // above, costs only itself. The last text is broken by a byte that is not valid UTF-8.
        const char* faelle[] = {
            "kein json",
            "[1, 2]",
            "{}",
            R"({"meters": []})",
            R"({"meters": {"cars": [{"id": "a"}, 3], "charges": [{"car": "a", "at": "2025-03-14T10:00", "percent": 5}]}})",
            R"({"meters": {"cars": [{"id": "a"}], "charges": {"car": "a"}}})",
            R"({"meters": {"cars": [{"id": "a"}], "charges": [{"car": "a", "at": "2025-03-14T10:00", "percent": 5}, 7]}})",
            "{\"meters\": {\"cars\": [{\"id\": \"a\xff\"}]}}",
        };
        for (const char* f : faelle) {
            auto log = EVLadungen::ausJSON(f, Kalender{});
            EXPECT_TRUE(log.istLeer()) << f;
            // The cars must be gone as well, even where only the charges had the wrong form.
            EXPECT_TRUE(log.autos.empty()) << f;
        }
    });
}

}  // namespace
