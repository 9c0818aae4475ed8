#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vermoegen/ZeitstrahlEintrag.h"

namespace {

Dezimal d(const char* t) { return *Dezimal::lesen(t); }

ZeitstrahlEintrag eintrag(Tag datum, bool jaehrlich, bool monatlich, std::optional<std::int64_t> bis = std::nullopt,
                          ZeitstrahlEintrag::Zuordnung ausnahmen = {}) {
    return ZeitstrahlEintrag("id", ZeitstrahlSpalte::tagesgeld, "T", d("100"), datum, jaehrlich, monatlich, bis,
                             std::move(ausnahmen));
}

std::vector<Tag> tage(const ZeitstrahlEintrag& e, std::int64_t letztesJahr) {
    std::vector<Tag> t;
    for (const auto& [tag, betrag] : e.vorkommen(letztesJahr)) t.push_back(tag);
    return t;
}

}  // namespace

TEST(ZeitstrahlEintrag, Spalten) {
    const char* namen[] = {"Tagesgeld", "Own", "Move", "Grow", "Immobilien"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ZeitstrahlSpalte::allCases()[i].rawValue(), namen[i]);
        EXPECT_EQ(ZeitstrahlSpalte::init(namen[i]), ZeitstrahlSpalte::allCases()[i]);
    }
    for (const char* falsch : {"tagesgeld", "Own ", "Immobilie", ""}) EXPECT_FALSE(ZeitstrahlSpalte::init(falsch));
    EXPECT_TRUE(ZeitstrahlSpalte(ZeitstrahlSpalte::grow).istDepot());
    EXPECT_FALSE(ZeitstrahlSpalte(ZeitstrahlSpalte::immobilie).istDepot());
}

TEST(ZeitstrahlEintrag, MonatlichIstNieAuchJaehrlich) {
    const auto e = eintrag({2030, 1, 15}, true, true);
    EXPECT_TRUE(e.monatlich);
    EXPECT_FALSE(e.jaehrlich);
    EXPECT_TRUE(e.wiederkehrend());
    EXPECT_EQ(e.schluessel(2030, 3), 203003);
    EXPECT_EQ(eintrag({2030, 1, 15}, true, false).schluessel(2030, 3), 2030);
    EXPECT_FALSE(eintrag({2030, 1, 15}, false, false).wiederkehrend());
}

TEST(ZeitstrahlEintrag, Vorkommen) {
    // A one-time entry keeps its single occurrence whatever the horizon, the last year or the amount.
    auto einmal = eintrag({2060, 5, 1}, false, false, 2000, {{2060, d("0")}});
    einmal.betrag = d("0");
    EXPECT_EQ(einmal.vorkommen(2030), (std::vector<std::pair<Tag, Dezimal>>{{{2060, 5, 1}, d("0")}}));

    // 29 February in leap years only; the 31st shortened to the month's length.
    EXPECT_EQ(tage(eintrag({2024, 2, 29}, true, false), 2026),
              (std::vector<Tag>{{2024, 2, 29}, {2025, 2, 28}, {2026, 2, 28}}));
    EXPECT_EQ(tage(eintrag({2028, 1, 31}, false, true), 2028)[1], (Tag{2028, 2, 29}));
    EXPECT_EQ(tage(eintrag({2027, 1, 31}, false, true), 2027)[3], (Tag{2027, 4, 30}));

    // A monthly entry from October: three months, then every month of the later years.
    const auto oktober = tage(eintrag({2030, 10, 5}, false, true), 2031);
    ASSERT_EQ(oktober.size(), 15u);
    EXPECT_EQ(oktober.front(), (Tag{2030, 10, 5}));
    EXPECT_EQ(oktober[3], (Tag{2031, 1, 5}));
    EXPECT_EQ(oktober.back(), (Tag{2031, 12, 5}));

    // bisJahr limits, and one before the first year leaves nothing.
    EXPECT_EQ(tage(eintrag({2030, 3, 1}, true, false, 2032), 2050).size(), 3u);
    EXPECT_TRUE(eintrag({2030, 3, 1}, true, false, 2029).vorkommen(2050).empty());
    EXPECT_TRUE(eintrag({2030, 3, 1}, true, false).vorkommen(2029).empty());

    // Exceptions: 0 under the month key drops the month; a year key means nothing to a monthly entry.
    const auto monat = eintrag({2030, 1, 1}, false, true, 2030, {{203003, d("0")}, {203004, d("7.5")}, {2030, d("0")}});
    const auto v = monat.vorkommen(2030);
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[2].first, (Tag{2030, 4, 1}));
    EXPECT_EQ(v[2].second, d("7.5"));
    EXPECT_EQ(v[0].second, d("100"));
    const auto jahr = eintrag({2030, 6, 1}, true, false, 2032, {{2031, d("0")}});
    EXPECT_EQ(tage(jahr, 2040), (std::vector<Tag>{{2030, 6, 1}, {2032, 6, 1}}));

    // A hand-made date outside the calendar gives no occurrence of a repeating entry.
    EXPECT_TRUE(eintrag({2030, 13, 1}, true, false).vorkommen(2040).empty());
    EXPECT_TRUE(eintrag({2030, 1, 0}, false, true).vorkommen(2040).empty());
    // A far horizon from a hand-edited file does not expand without end.
    EXPECT_LE(eintrag({2030, 1, 1}, false, true).vorkommen(INT64_MAX).size(), 12u * 8000);
}

TEST(ZeitstrahlEintrag, VorkommenAbErstemJahr) {
    // Repeated occurrences before the first year are left out; a one-time entry keeps its one.
    const auto monatlich = eintrag({2020, 11, 30}, false, true, std::nullopt, {{202502, d("7")}});
    const auto liste = monatlich.vorkommen(2025, 2025);
    ASSERT_EQ(liste.size(), 12u);
    EXPECT_EQ(liste[0], (std::pair<Tag, Dezimal>{{2025, 1, 30}, d("100")}));
    EXPECT_EQ(liste[1], (std::pair<Tag, Dezimal>{{2025, 2, 28}, d("7")}));
    EXPECT_EQ(eintrag({2030, 5, 1}, false, false).vorkommen(2040, 2050).size(), 1u);
    EXPECT_TRUE(eintrag({2020, 5, 1}, true, false).vorkommen(2031, 2030).empty());
    EXPECT_EQ(eintrag({2020, 5, 1}, true, false).vorkommen(2000, 2021).size(), 2u);
}

TEST(ZeitstrahlEintrag, SchluesselText) {
    EXPECT_EQ(ZeitstrahlEintrag::schluesselText(2030), "2030");
    EXPECT_EQ(ZeitstrahlEintrag::schluesselText(203003), "2030-03");
    EXPECT_EQ(ZeitstrahlEintrag::schluesselText(203012), "2030-12");

    struct Fall {
        const char* text;
        std::optional<std::int64_t> schluessel;
    } faelle[] = {
        {"2030", 2030},   {"2030-03", 203003}, {" 2030-3\t", 203003}, {"2030-13", 203013}, {"+2031", 2031},
        {"-5", -5},       {"203003", 203003},  {"", std::nullopt},    {"  ", std::nullopt}, {"x", std::nullopt},
        {"2030-", std::nullopt}, {"2030-123", std::nullopt}, {"30-03", std::nullopt}, {"2030 03", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(ZeitstrahlEintrag::schluesselLesen(f.text), f.schluessel) << f.text;
}
