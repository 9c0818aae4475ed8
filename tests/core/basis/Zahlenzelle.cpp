#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/basis/Zahlenzelle.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

}  // namespace

// One "." before exactly three digits and no ",": 1,5 to the column, 1500 to a German reader.
TEST(Zahlenzelle, MehrdeutigerPunkt) {
    struct Fall {
        const char* getippt;
        const char* grund;  // nullptr: not ambiguous
    };
    const Fall faelle[] = {
        {"1.500", "\xE2\x80\x9E" "1.500\xE2\x80\x9C ist hier mehrdeutig: 1,5 oder 1500? Bitte 1,5 oder 1500 schreiben."},
        {"-1.500", "\xE2\x80\x9E-1.500\xE2\x80\x9C ist hier mehrdeutig: -1,5 oder -1500? Bitte -1,5 oder -1500 schreiben."},
        {" 8.455 ", "\xE2\x80\x9E" "8.455\xE2\x80\x9C ist hier mehrdeutig: 8,455 oder 8455? Bitte 8,455 oder 8455 schreiben."},
        {"71.500", "\xE2\x80\x9E" "71.500\xE2\x80\x9C ist hier mehrdeutig: 71,5 oder 71500? Bitte 71,5 oder 71500 schreiben."},
        {"\xE2\x88\x92" "1.000 \xE2\x82\xAC",
         "\xE2\x80\x9E\xE2\x88\x92" "1.000 \xE2\x82\xAC\xE2\x80\x9C ist hier mehrdeutig: -1 oder -1000? Bitte -1 oder -1000 schreiben."},
        {"0.125", nullptr},      // 0,125 to both
        {"0.500", nullptr},
        {"12.50", nullptr},      // two decimals: a decimal point to both
        {"1.5", nullptr},
        {"1.500,00", nullptr},   // the comma decides
        {"1.500.000", nullptr},  // no decimals to the column
        {"1500", nullptr},
        {"1.2345", nullptr},     // no German number: refused as such
        {"1.50a", nullptr},
        {".500", nullptr},
        {"", nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.getippt);
        const auto grund = Zahlenzelle::mehrdeutig(f.getippt, "\xE2\x82\xAC");
        if (f.grund)
            EXPECT_EQ(grund, std::string(f.grund));
        else
            EXPECT_FALSE(grund) << *grund;
    }
}

TEST(Zahlenzelle, TextUndSchreibweise) {
    EXPECT_EQ(Zahlenzelle::text(d("-1500"), 2, '.'), "-1500.00");
    EXPECT_EQ(Zahlenzelle::text(d("8455"), 3, ','), "8455,000");
    EXPECT_EQ(Zahlenzelle::text(d("1234567.5"), -1, '.'), "1234567.5");
    EXPECT_EQ(Zahlenzelle::text(d("-0.001"), 2, '.'), "0.00");

    struct Fall {
        std::vector<std::string_view> zellen;
        char zeichen;
        int stellen;
    };
    const Fall faelle[] = {
        {{"161.288", "160.5", "159,25", ""}, '.', 3},
        {{"10000,0", "10806,9", "1.5"}, ',', 1},
        {{"1.5", "2,5"}, ',', 1},          // a tie: the German mark
        {{"12", "13", ""}, ',', 0},        // no mark shown
        {{"1,23456"}, ',', 3},             // at most three decimals
        {{"1.234,5"}, '.', 3},             // the first mark counts, as the reader sees it
    };
    for (const Fall& f : faelle) {
        const Zahlenzelle::Schreibweise s = Zahlenzelle::schreibweise(f.zellen);
        EXPECT_EQ(s.zeichen, f.zeichen) << f.zellen.front();
        EXPECT_EQ(s.stellen, f.stellen) << f.zellen.front();
    }
}
