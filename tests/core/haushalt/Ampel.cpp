/*
 * Tests the traffic-light rating of a value against its average, and the text form of the colours.
 * The threshold is a percentage of the average.
 */
#include "core/haushalt/Ampel.h"

#include <gtest/gtest.h>

namespace {

TEST(Ampel, Bewertung) {
    struct Fall {
        double wert, durchschnitt;
        std::int64_t schwelle;
        bool umgedreht;
        Ampel erwartet;
    };
    // Exactly on the threshold is still yellow: with 10 %, 110 against 100 is yellow and 111 red.
    // The flag swaps red and green. An average of zero gives yellow. For negative averages the
    // magnitude counts: -80 lies 20 % above -100.
    const Fall faelle[] = {
        {110, 100, 10, false, Ampel::gelb}, {111, 100, 10, false, Ampel::rot},  {89, 100, 10, false, Ampel::gruen},
        {90, 100, 10, false, Ampel::gelb},  {111, 100, 10, true, Ampel::gruen}, {89, 100, 10, true, Ampel::rot},
        {5, 0, 10, false, Ampel::gelb},     {-5, 0, 0, true, Ampel::gelb},     {-80, -100, 10, false, Ampel::rot},
        {-80, -100, 20, false, Ampel::gelb}, {101, 100, 0, false, Ampel::rot}, {100, 100, 0, false, Ampel::gelb},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(ampelBewertung(f.wert, f.durchschnitt, f.schwelle, f.umgedreht), f.erwartet)
            << f.wert << " " << f.durchschnitt << " " << f.schwelle << " " << f.umgedreht;
}

TEST(Ampel, Rohwerte) {
    for (Ampel a : {Ampel::rot, Ampel::gelb, Ampel::gruen}) EXPECT_EQ(ampelAusRohwert(rohwert(a)), a);
    EXPECT_EQ(rohwert(Ampel::gruen), "gruen");
    // Raw values match exactly, so neither a capital letter nor the umlaut spelling is accepted.
    EXPECT_EQ(ampelAusRohwert("Rot"), std::nullopt);
    EXPECT_EQ(ampelAusRohwert("grün"), std::nullopt);
}

}  // namespace
