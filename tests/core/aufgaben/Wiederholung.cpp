/*
 * Tests the rules by which a task repeats: their names and texts, the search for the next date,
 * and what completing a task yields. Completion has two sides: the task itself moves on to its
 * next date, open again, and a finished copy without a rule records the one just done. The thread
 * through the tests is the remembered day, which lets a task on the 31st or on 29 February return
 * to that day after a shorter month or year.
 */
#include <gtest/gtest.h>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Wiederholung.h"

namespace {

// Only for days that exist: the optional from Tag::init is dereferenced without a check.
Tag t(std::int64_t j, std::int64_t m, std::int64_t d) { return *Tag::init(j, m, d); }

Aufgabe wiederholend(std::optional<Wiederholung> regel, Tag datum, std::optional<std::int64_t> rhythmusTag = {}) {
    Aufgabe a{.id = "abc", .titel = "Miete", .datum = datum};
    a.wiederholungSetzen(regel);
    // Set after the rule, so the task ends up with exactly the argument, an empty one included.
    a.rhythmusTag = rhythmusTag;
    return a;
}

}  // namespace

TEST(Wiederholung, NamenUndReihenfolge) {
    const char* namen[] = {"taeglich", "woechentlich", "monatlich", "jaehrlich",   "monat1",
                           "monat2",   "monat3",       "monat4",    "monatLetzter"};
    // The loop indexes up to 8, so the count has to hold first. The order of the cases is checked
    // along with the names.
    ASSERT_EQ(Wiederholung::allCases().size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(Wiederholung::allCases()[i].name(), namen[i]);
        EXPECT_EQ(Wiederholung::init(namen[i]), Wiederholung::allCases()[i]);
    }
    // Names match exactly: a different case, a leading space or a number past 4 yields no rule.
    for (const char* falsch : {"Monatlich", "monatletzter", " monatlich", "", "monat5"})
        EXPECT_FALSE(Wiederholung::init(falsch)) << falsch;
}

TEST(Wiederholung, Texte) {
    const Tag freitag = t(2024, 3, 15);
    struct Fall {
        Wiederholung regel;
        const char* bezeichnung;
        const char* beschreibung;
    } faelle[] = {
        {Wiederholung::taeglich, "Täglich", "Täglich"},
        {Wiederholung::woechentlich, "Wöchentlich", "Wöchentlich"},
        {Wiederholung::monatlich, "Monatlich", "Monatlich"},
        {Wiederholung::jaehrlich, "Jährlich", "Jährlich"},
        {Wiederholung::monat1, "Monatlich, 1. Wochentag", "Jeden 1. Freitag im Monat"},
        {Wiederholung::monat3, "Monatlich, 3. Wochentag", "Jeden 3. Freitag im Monat"},
        {Wiederholung::monat4, "Monatlich, 4. Wochentag", "Jeden 4. Freitag im Monat"},
        {Wiederholung::monatLetzter, "Monatlich, letzter Wochentag", "Jeden letzten Freitag im Monat"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(f.regel.bezeichnung(), f.bezeichnung);
        EXPECT_EQ(f.regel.beschreibung(freitag), f.beschreibung);
        // Without a date there is no weekday to name, so the description falls back to the general
        // label.
        EXPECT_EQ(f.regel.beschreibung(std::nullopt), f.bezeichnung);
    }
    // The ordinal comes from the rule and only the weekday from the date: 17 March 2024 is the
    // third Sunday, yet the text says the second.
    EXPECT_EQ(Wiederholung(Wiederholung::monat2).beschreibung(t(2024, 3, 17)), "Jeden 2. Sonntag im Monat");
}

TEST(Wiederholung, SollTag) {
    struct Fall {
        Tag datum;
        std::optional<std::int64_t> gemerkt;
        std::int64_t soll;
    } faelle[] = {
        {t(2024, 4, 30), 31, 31}, {t(2024, 4, 30), 30, 30}, {t(2024, 4, 29), 31, 29}, {t(2024, 4, 30), {}, 30},
        {t(2023, 2, 28), 29, 29}, {t(2023, 2, 28), 31, 31}, {t(2024, 2, 28), 31, 28}, {t(2024, 2, 29), 30, 30},
        {t(2024, 2, 29), 29, 29}, {t(2024, 1, 31), 30, 31}, {t(2024, 5, 15), 31, 15},
    };
    // The remembered day counts only if the date is the last of its month and the remembered day
    // is later. So 30 April with 31 gives 31, 29 April with 31 stays 29, and 31 January with 30
    // stays 31. 28 February takes the remembered day in 2023 but not in the leap year 2024.
    for (const auto& f : faelle)
        EXPECT_EQ(Wiederholung::sollTag(f.datum, f.gemerkt), f.soll) << f.datum.description();
}

TEST(Wiederholung, NaechstesDatum) {
    struct Fall {
        Wiederholung regel;
        // The reference day itself may be the answer: for the first Monday, from 5 February gives
        // 5 February, while from 10 February gives 4 March.
        Tag datum, ab;
        std::optional<std::int64_t> gemerkt;
        Tag erwartet;
    } faelle[] = {
        {Wiederholung::monatlich, t(2024, 4, 30), t(2024, 5, 1), 31, t(2024, 5, 31)},
        {Wiederholung::monatlich, t(2024, 4, 30), t(2024, 5, 1), 30, t(2024, 5, 30)},
        {Wiederholung::monatlich, t(2024, 1, 15), t(2024, 12, 20), {}, t(2025, 1, 15)},
        {Wiederholung::monatlich, t(2024, 1, 31), t(2024, 2, 1), {}, t(2024, 2, 29)},
        {Wiederholung::jaehrlich, t(2020, 2, 29), t(2022, 1, 1), {}, t(2022, 2, 28)},
        {Wiederholung::jaehrlich, t(2020, 2, 29), t(2023, 3, 1), {}, t(2024, 2, 29)},
        {Wiederholung::jaehrlich, t(2023, 12, 31), t(2025, 1, 1), {}, t(2025, 12, 31)},
        {Wiederholung::monat1, t(2024, 1, 8), t(2024, 2, 10), {}, t(2024, 3, 4)},
        {Wiederholung::monat1, t(2024, 1, 8), t(2024, 2, 5), {}, t(2024, 2, 5)},
        {Wiederholung::monat4, t(2024, 1, 8), t(2024, 2, 27), {}, t(2024, 3, 25)},
        {Wiederholung::monatLetzter, t(2024, 1, 3), t(2024, 2, 1), {}, t(2024, 2, 28)},
        {Wiederholung::monatLetzter, t(2024, 1, 3), t(2024, 12, 26), {}, t(2025, 1, 29)},
        {Wiederholung::monat2, t(2024, 1, 8), t(2024, 12, 10), {}, t(2025, 1, 13)},
        {Wiederholung::woechentlich, t(2024, 1, 10), t(2024, 3, 5), {}, t(2024, 3, 6)},
        {Wiederholung::woechentlich, t(2024, 1, 10), t(2024, 3, 6), {}, t(2024, 3, 6)},
        {Wiederholung::taeglich, t(2024, 1, 10), t(2024, 3, 5), {}, t(2024, 3, 5)},
        // A date on or after the reference day is the answer whatever the rule.
        {Wiederholung::taeglich, t(2024, 6, 1), t(2024, 3, 5), {}, t(2024, 6, 1)},
        {Wiederholung::monat3, t(2024, 6, 1), t(2024, 6, 1), {}, t(2024, 6, 1)},
    };
    // Weekday rules take the weekday from the task's date. 8 January 2024 is a Monday; the fourth
    // Monday of February is the 26th, which is before the 27th, so the answer is 25 March. Monthly
    // rules pass the year end likewise: the 15th, sought from 20 December, is found in January
    // 2025.
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.regel.name()) + " " + f.datum.description() + " ab " + f.ab.description());
        auto n = f.regel.naechstesDatum(f.datum, f.ab, f.gemerkt);
        ASSERT_TRUE(n);
        EXPECT_EQ(*n, f.erwartet) << n->description();
    }
}

TEST(Wiederholung, MonatlichAmEinunddreissigstenKehrtZurueck) {
    // A leap year and a common one, so that February falls short to the 29th and to the 28th.
    for (std::int64_t jahr : {2024, 2025}) {
        SCOPED_TRACE(jahr);
        auto a = wiederholend(Wiederholung::monatlich, t(jahr, 1, 31), 31);
        auto feb = Wiederholung::naechsteFaelligkeit(a, t(jahr, 2, 1));
        ASSERT_TRUE(feb);
        EXPECT_EQ(feb->datum, t(jahr, 2, Tag::tageImMonat(jahr, 2)));
        // This memory is what brings March back to the 31st; from the February date alone the task
        // would stay on the 29th or 28th.
        EXPECT_EQ(feb->rhythmusTag, 31);
        // Completed on the very day it is due, the task must go on to March and not find February
        // again.
        auto maerz = Wiederholung::naechsteFaelligkeit(*feb, *feb->datum);
        ASSERT_TRUE(maerz);
        EXPECT_EQ(maerz->datum, t(jahr, 3, 31));
        EXPECT_EQ(maerz->rhythmusTag, 31);
    }
    // Without a remembered day the first completion remembers the 31st.
    auto ohne = Wiederholung::naechsteFaelligkeit(wiederholend(Wiederholung::monatlich, t(2024, 1, 31)), t(2024, 1, 31));
    ASSERT_TRUE(ohne);
    EXPECT_EQ(ohne->rhythmusTag, 31);
    EXPECT_EQ(Wiederholung::naechsteFaelligkeit(*ohne, t(2024, 2, 29))->datum, t(2024, 3, 31));
}

TEST(Wiederholung, NaechsteFaelligkeit) {
    // Daily: from today when the task is overdue, from its date when it lies ahead.
    auto taeglich = wiederholend(Wiederholung::taeglich, t(2024, 3, 1));
    // The search starts the day after the later of the task's date and today. Overdue since 1
    // March and done on the 10th gives the 11th; done early on 20 February gives 2 March.
    EXPECT_EQ(Wiederholung::naechsteFaelligkeit(taeglich, t(2024, 3, 10))->datum, t(2024, 3, 11));
    EXPECT_EQ(Wiederholung::naechsteFaelligkeit(taeglich, t(2024, 3, 1))->datum, t(2024, 3, 2));
    EXPECT_EQ(Wiederholung::naechsteFaelligkeit(taeglich, t(2024, 2, 20))->datum, t(2024, 3, 2));

    // The span to "bis" moves along; the done state is cleared; everything else stays.
    auto woche = wiederholend(Wiederholung::woechentlich, t(2024, 3, 1));
    woche.bis = t(2024, 3, 3);
    woche.erledigt = true;
    woche.erledigtAm = "2024-03-01";
    woche.uhrzeit = "9:30";
    auto naechste = Wiederholung::naechsteFaelligkeit(woche, t(2024, 3, 1));
    ASSERT_TRUE(naechste);
    // Starting from a copy makes the comparison cover every field: whatever is not reset below,
    // such as the time, must come through unchanged.
    auto erwartet = woche;
    erwartet.datum = t(2024, 3, 8);
    // The two days from 1 to 3 March are kept, so a start on the 8th ends on the 10th.
    erwartet.bis = t(2024, 3, 10);
    erwartet.erledigt = false;
    erwartet.erledigtAm.reset();
    EXPECT_EQ(*naechste, erwartet);

    // A "bis" before the date keeps no span.
    woche.bis = t(2024, 2, 20);
    // The end day is not dropped but set to the new date itself.
    EXPECT_EQ(Wiederholung::naechsteFaelligkeit(woche, t(2024, 3, 1))->bis, t(2024, 3, 8));

    // Yearly on 29 February remembers the day while it has to fall short.
    auto jaehrlich = wiederholend(Wiederholung::jaehrlich, t(2020, 2, 29));
    auto j2022 = Wiederholung::naechsteFaelligkeit(jaehrlich, t(2022, 1, 1));
    EXPECT_EQ(j2022->datum, t(2022, 2, 28));
    EXPECT_EQ(j2022->rhythmusTag, 29);
    EXPECT_TRUE(j2022->jaehrlich);
    // On 1 March 2023 that year's date has passed, so the next one is in 2024. As the 29th exists
    // there, the date alone holds the day again and the memory is cleared.
    auto j2024 = Wiederholung::naechsteFaelligkeit(*j2022, t(2023, 3, 1));
    EXPECT_EQ(j2024->datum, t(2024, 2, 29));
    EXPECT_EQ(j2024->rhythmusTag, std::nullopt);

    // Other rules leave the remembered day alone.
    EXPECT_EQ(Wiederholung::naechsteFaelligkeit(wiederholend(Wiederholung::monat2, t(2024, 1, 8), 30), t(2024, 1, 8))
                  ->rhythmusTag,
              30);

    // No rule or no date means no next task, and the result is empty.
    EXPECT_FALSE(Wiederholung::naechsteFaelligkeit(wiederholend(std::nullopt, t(2024, 1, 8)), t(2024, 1, 8)));
    Aufgabe ohneDatum{.id = "x", .titel = "y", .rhythmus = Wiederholung::taeglich};
    EXPECT_FALSE(Wiederholung::naechsteFaelligkeit(ohneDatum, t(2024, 1, 8)));
}

TEST(Wiederholung, ErledigteKopie) {
    auto a = wiederholend(Wiederholung::monatlich, t(2024, 3, 5), 31);
    a.vorgaenger = "vorher";
    a.farbe = 2;
    // The two days differ on purpose: the id takes the day the task was due, 5 March, and
    // erledigtAm the day it was completed, 7 March.
    auto kopie = Wiederholung::erledigteKopie(a, t(2024, 3, 7));
    auto erwartet = a;
    erwartet.id = "abc@2024-03-05";
    erwartet.erledigt = true;
    erwartet.erledigtAm = "2024-03-07";
    // The copy is a closed record: without rule, remembered day and predecessor it neither repeats
    // nor belongs to a chain. Other fields, such as the colour, stay.
    erwartet.rhythmus.reset();
    erwartet.rhythmusTag.reset();
    erwartet.vorgaenger.reset();
    EXPECT_EQ(kopie, erwartet);

    auto jaehrlich = wiederholend(Wiederholung::jaehrlich, t(2024, 3, 5), 30);
    jaehrlich.datum.reset();
    auto ohneDatum = Wiederholung::erledigteKopie(jaehrlich, t(2024, 3, 7));
    // Without a due day the id still gets its separator, with nothing after it.
    EXPECT_EQ(ohneDatum.id, "abc@");
    // The yearly rule also shows in a flag of its own, which has to be cleared for the copy to
    // stop repeating.
    EXPECT_FALSE(ohneDatum.jaehrlich);
    EXPECT_FALSE(ohneDatum.wiederholt());
}
