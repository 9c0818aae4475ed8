/*
 * Fixes the short text codes in which reminders are stored. A code is either a length such as
 * "15m" or "1d", or a number of days with a clock time such as "1d@09:00". istGueltig, minuten,
 * tage and lesen must agree on each code, tageVorherText writes what lesen reads back, and vorgabe
 * and beschriftung supply the default codes and the German labels.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "core/aufgaben/Erinnerung.h"

using Erinnerung::TageVorher;

// A valid code has either minutes or days, not both, and vorher is set only for the form with a
// time. "1d" and "1d@09:00" thus share 1 day but differ in vorher. Hours and minutes need exactly
// two digits within the range of a clock, and nothing may stand before or after the code.
TEST(Erinnerung, CodesUndIhreWerte) {
    struct Fall {
        const char* code;
        bool gueltig;
        std::optional<std::int64_t> minuten, tage;
        std::optional<TageVorher> vorher;
    } faelle[] = {
        {"5m", true, 5, {}, {}},
        {"15m", true, 15, {}, {}},
        {"30m", true, 30, {}, {}},
        {"45m", true, 45, {}, {}},
        {"1h", true, 60, {}, {}},
        {"2h", true, 120, {}, {}},
        {"1d", true, {}, 1, {}},
        {"2d", true, {}, 2, {}},
        {"1d@09:00", true, {}, 1, TageVorher{1, 9, 0}},
        {"0d@00:00", true, {}, 0, TageVorher{0, 0, 0}},
        {"2d@23:59", true, {}, 2, TageVorher{2, 23, 59}},
        // Not codes: switched off, empty, unknown lengths, the wrong case, broken day-before codes.
        {"off", false, {}, {}, {}},
        {"", false, {}, {}, {}},
        {"10m", false, {}, {}, {}},
        {"3d", false, {}, {}, {}},
        {"15M", false, {}, {}, {}},
        {"1d@9:00", false, {}, {}, {}},
        {"3d@09:00", false, {}, {}, {}},
        {"1d@24:00", false, {}, {}, {}},
        {"1d@09:60", false, {}, {}, {}},
        {"2d@07:5", false, {}, {}, {}},
        {"1x@09:00", false, {}, {}, {}},
        {"1d@09:00@", false, {}, {}, {}},
        {"1d@09:00:00", false, {}, {}, {}},
        {"d@09:00", false, {}, {}, {}},
        {"1d@+9:00", false, {}, {}, {}},
        {" 1d@09:00", false, {}, {}, {}},
    };
    for (const auto& f : faelle) {
        // All four functions see the same code, so a broken one must be refused by each of them
        // and not just by istGueltig.
        SCOPED_TRACE(f.code);
        EXPECT_EQ(Erinnerung::istGueltig(f.code), f.gueltig);
        EXPECT_EQ(Erinnerung::minuten(f.code), f.minuten);
        EXPECT_EQ(Erinnerung::tage(f.code), f.tage);
        EXPECT_EQ(Erinnerung::lesen(f.code), f.vorher);
    }
}

TEST(Erinnerung, TageVorherTextWirdZurueckgelesen) {
    EXPECT_EQ(Erinnerung::tageVorherText(1, 9, 0), "1d@09:00");
    EXPECT_EQ(Erinnerung::tageVorherText(0, 18, 30), "0d@18:30");
    // Runs through 27 combinations with the edges of each range. One-digit values matter most: 5
    // has to be written as "05", because lesen refuses "2d@07:5".
    for (std::int64_t tage : {0, 1, 2})
        for (std::int64_t stunde : {0, 7, 23})
            for (std::int64_t minute : {0, 5, 59}) {
                auto code = Erinnerung::tageVorherText(tage, stunde, minute);
                EXPECT_EQ(Erinnerung::lesen(code), (TageVorher{tage, stunde, minute})) << code;
            }
}

TEST(Erinnerung, VorgabenUndAngebote) {
    // Slots outside 0 to 2 take the nearest one: -3 acts like 0 and 7 like 2. Without a time of
    // day the default is one day for each slot tested, since minutes before an all-day task mean
    // little.
    struct Fall {
        std::int64_t slot;
        bool mitUhrzeit;
        const char* vorgabe;
    } faelle[] = {{0, true, "15m"}, {1, true, "1h"},  {2, true, "1d"},   {7, true, "1d"},
                  {-3, true, "15m"}, {0, false, "1d"}, {1, false, "1d"}, {9, false, "1d"}};
    for (const auto& f : faelle)
        EXPECT_EQ(Erinnerung::vorgabe(f.slot, f.mitUhrzeit), f.vorgabe) << f.slot << " " << f.mitUhrzeit;

    const std::array<std::string_view, 8> relativ{"5m", "15m", "30m", "45m", "1h", "2h", "1d", "2d"};
    // The arrays are compared element by element, so the order of the codes is checked along with
    // their values.
    EXPECT_EQ(Erinnerung::relativCodes(), relativ);
    const std::array<std::string_view, 2> ganztags{"1d", "2d"};
    EXPECT_EQ(Erinnerung::ganztagsCodes(), ganztags);
}

TEST(Erinnerung, Beschriftung) {
    // The singular is used for one day and the time keeps its leading zero. A code that cannot be
    // read, such as "3d@08:00", gets the same label as a reminder that is switched off.
    const std::pair<const char*, const char*> faelle[] = {
        {"5m", "5 Min. vorher"},   {"15m", "15 Min. vorher"}, {"30m", "30 Min. vorher"},
        {"45m", "45 Min. vorher"}, {"1h", "1 Std. vorher"},   {"2h", "2 Std. vorher"},
        {"1d", "1 Tag vorher"},    {"2d", "2 Tage vorher"},   {"0d@08:00", "Am Tag um 08:00"},
        {"1d@08:00", "1 Tag vorher um 08:00"}, {"2d@07:05", "2 Tage vorher um 07:05"},
        {"off", "Keine"},          {"", "Keine"},             {"3d@08:00", "Keine"},
    };
    for (auto [code, text] : faelle) EXPECT_EQ(Erinnerung::beschriftung(code), text) << code;
}
