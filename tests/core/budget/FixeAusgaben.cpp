/*
 * Feeds made-up account statements to FixeAusgaben::erkennen and checks which recurring debits
 * come out, with which rhythm, amount and kind. Payments are written as month offsets from one
 * reference month, turned into bookings, wrapped into accounts and evaluated for that same month.
 * The first tests vary months, amounts and days of a single payee. Later ones combine several
 * accounts, so that transfers between them drop out, and then add keyword rules and word lists,
 * which decide on kind, tax flag and rejection.
 */
#include "core/budget/FixeAusgaben.h"

#include <gtest/gtest.h>

#include "tests/core/budget/BudgetTestHilfe.h"
#include "core/budget/Einnahmenregel.h"

using namespace budgettest;

namespace {

// Must be the same month that erkennen below passes on, since the offsets in the tests count from
// it. The index is year × 12 + month − 1, here 24314, so dividing by 12 gives the year back.
const std::int64_t B = Einnahmenregel::monatsIndex(2026, 3);

// Debits of one payee in months B + offset, on the given day.
std::vector<Zahlung> abbuchungen(const std::string& text, const std::vector<std::pair<int, const char*>>& faelle,
                                       int t = 3) {
    // Amounts are written as positive numbers in the tests and become debits here through the
    // minus sign.
    std::vector<Zahlung> r;
    for (const auto& [versatz, betrag] : faelle) r.push_back({tagIm(B + versatz, t), text, -d(betrag)});
    return r;
}

// Leaving out the words selects the built-in list; passing an empty vector is a different case and
// assigns no kinds.
FixeAusgaben erkennen(const std::vector<Konto>& konten, const std::vector<FixArtRegel>& regeln = {},
                      const std::optional<std::vector<WortRegel>>& woerter = std::nullopt) {
    return FixeAusgaben::erkennen(konten, regeln, woerter, 2026, 3);
}

}  // namespace

TEST(Rhythmus, RohtexteUndMonate) {
    EXPECT_EQ(Rhythmus::allCases().size(), 3u);
    EXPECT_EQ(Rhythmus::init("Vierteljährlich"), Rhythmus(Rhythmus::vierteljaehrlich));
    // The raw text is matched exactly: the enumerator's lower-case name is not accepted.
    EXPECT_EQ(Rhythmus::init("monatlich"), std::nullopt);
    EXPECT_EQ(Rhythmus(Rhythmus::jaehrlich).rawValue(), "Jährlich");
    EXPECT_EQ(Rhythmus(Rhythmus::jaehrlich).monate(), 12);
    EXPECT_EQ(Rhythmus(Rhythmus::vierteljaehrlich).monate(), 3);
}

TEST(FixeAusgabenRhythmus, MonateUndLuecken) {
    struct Fall {
        std::vector<int> monate;
        std::optional<Rhythmus> rhythmus;
    };
    // The spacing must fit a rhythm, and the latest payment must be recent enough for it.
    // Quarterly payments ending at −3 pass, but the same spacing ending at −6 fails; monthly ones
    // ending at −4 fail. Two payments in one month spoil the first case. In the last case the
    // payments after the reference month count as well, and it is they that keep the series
    // current.
    const std::vector<Fall> faelle{
        {{-3, -2, -2, -1}, std::nullopt},
        {{-9, -6, -3}, Rhythmus::vierteljaehrlich},
        {{-12, -9, -6}, std::nullopt},
        {{-10, -7, -4, -1}, Rhythmus::vierteljaehrlich},  // the broadcasting fee
        {{-11, -8, -5, -2}, Rhythmus::vierteljaehrlich},
        {{-12, -9, -6, -3}, Rhythmus::vierteljaehrlich},
        {{-2, -1, 0}, Rhythmus::monatlich},
        {{-25, -13, -1}, Rhythmus::jaehrlich},
        {{-26, -14, -2}, Rhythmus::jaehrlich},
        {{-27, -15}, std::nullopt},
        {{-12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1}, Rhythmus::monatlich},
        {{-6, -5, -4}, std::nullopt},
        {{-1}, std::nullopt},
        {{-40, -39, -38}, std::nullopt},
        {{-5, -4, -3, 1, 2}, Rhythmus::monatlich},
    };
    for (const auto& f : faelle) {
        std::vector<std::pair<int, const char*>> zahlungen;
        // The amount is constant so that only the months decide the outcome.
        for (int m : f.monate) zahlungen.emplace_back(m, "55.08");
        const auto e = erkennen({konto("Konto_Bank_Giro_Kim.csv", abbuchungen("Beitragsservice", zahlungen))});
        std::string name;
        for (int m : f.monate) name += std::to_string(m) + " ";
        if (!f.rhythmus) {
            EXPECT_TRUE(e.posten.empty()) << name;
            continue;
        }
        ASSERT_EQ(e.posten.size(), 1u) << name;
        EXPECT_EQ(e.posten[0].rhythmus, *f.rhythmus) << name;
        // Relies on each list being in ascending order: its last entry has to be the latest month.
        EXPECT_EQ(e.posten[0].letzterMonat, B + f.monate.back()) << name;
    }
}

TEST(FixeAusgabenRhythmus, BetragUndTagesband) {
    // 100, 101, 120, 101: the upper middle 101; 120 lies outside 95.95 … 106.05.
    auto e = erkennen({konto("Konto_Bank_Giro_Kim.csv",
                             abbuchungen("Stadtwerke", {{-4, "100"}, {-3, "101"}, {-2, "120"}, {-1, "101"}}))});
    // Sorted, the amounts are 100, 101, 101, 120, and the third is taken. The band is 5 % to
    // either side. Without the 120 the months −4, −3 and −1 remain, which is still monthly despite
    // the gap.
    ASSERT_EQ(e.posten.size(), 1u);
    EXPECT_EQ(e.posten[0].betrag, d("101"));
    EXPECT_EQ(e.posten[0].rhythmus, Rhythmus::monatlich);
    // Two amounts 10 and 20 alternate: the upper middle 20, paid every other month.
    e = erkennen({konto("Konto_Bank_Giro_Kim.csv",
                        abbuchungen("Sportclub", {{-4, "10"}, {-3, "20"}, {-2, "10"}, {-1, "20"}}))});
    // The band around 20 runs from 19 to 21, so both payments of 10 drop out. The remaining months
    // −3 and −1 lie two apart, which already counts as quarterly.
    ASSERT_EQ(e.posten.size(), 1u);
    EXPECT_EQ(e.posten[0].betrag, d("20"));
    EXPECT_EQ(e.posten[0].rhythmus, Rhythmus::vierteljaehrlich);
    // Only the payments near the usual day count for the monthly test: those on the
    // 25th would make the latest payment recent enough.
    auto tage = abbuchungen("Netflix", {{-5, "12.99"}, {-4, "12.99"}, {-3, "12.99"}}, 3);
    // With these two dropped, the latest payment is in month −3, too old for a monthly entry.
    for (const auto& b : abbuchungen("Netflix", {{-2, "12.99"}, {-1, "12.99"}}, 25)) tage.push_back(b);
    e = erkennen({konto("Konto_Bank_Giro_Kim.csv", tage)});
    EXPECT_TRUE(e.posten.empty());
}

TEST(FixeAusgabenRhythmus, MindestBetrag) {
    // The limit is inclusive: 5.00 is reported, one cent less is not.
    for (const auto& [betrag, posten] : std::vector<std::pair<const char*, bool>>{{"4.99", false}, {"5.00", true}}) {
        const auto e = erkennen(
            {konto("Konto_Bank_Giro_Kim.csv", abbuchungen("Spotify", {{-3, betrag}, {-2, betrag}, {-1, betrag}}))});
        EXPECT_EQ(e.posten.size(), posten ? 1u : 0u) << betrag;
    }
}

TEST(FixeAusgabenBuchungen, UmbuchungenKartenUndInhaber) {
    const auto monatlich = [](const std::string& text, const char* betrag) {
        return abbuchungen(text, {{-3, betrag}, {-2, betrag}, {-1, betrag}});
    };
    // Six monthly debits on the 3rd, each regular enough to be reported; two survive. 500 and 300
    // are cancelled by equal credits in the other accounts. 50 and 812.40 have no such credit, so
    // these two are dropped because of their text. 200 stays because its credit comes six days
    // later, too late to be paired.
    auto giro = monatlich("Dauerauftrag Sparen", "500");
    for (const auto& b : monatlich("Kim Sommer Taschengeld", "50")) giro.push_back(b);
    for (const auto& b : monatlich("Kreditkarte Abrechnung", "812.40")) giro.push_back(b);
    for (const auto& b : monatlich("Tagesgeld Umbuchung", "300")) giro.push_back(b);
    for (const auto& b : monatlich("Tagesgeld Anlage", "200")) giro.push_back(b);
    for (const auto& b : monatlich("Stadtwerke Nord", "80")) giro.push_back(b);
    // Credits of 500 four days later in the savings account, of 300 three days later
    // in a closed account, of 200 six days later.
    std::vector<Zahlung> sparen, alt;
    for (int m : {-3, -2, -1}) {
        sparen.push_back({tagIm(B + m, 7), "Dauerauftrag", d("500")});
        sparen.push_back({tagIm(B + m, 9), "Anlage", d("200")});
        alt.push_back({tagIm(B + m, 6), "Eingang", d("300")});
        // A regular debit of the closed account that would otherwise qualify. It is missing from
        // the expected entries, although the credits of the same account still cancel the 300.
        alt.push_back({tagIm(B + m, 9), "Sparplan", d("-25")});
    }
    // This booking is what marks the account as closed; the assertion below makes sure the test
    // really covers that case.
    alt.push_back({tagIm(B, 1), "Konto geschlossen", d("0")});
    const auto k = konto("Konto_Bank_Alt_Kim.csv", alt);
    ASSERT_TRUE(k.geschlossen);
    const auto e = erkennen({konto("Konto_Bank_Giro_Kim.csv", giro), konto("Konto_Bank_Sparen_Kim.csv", sparen), k});
    ASSERT_EQ(e.posten.size(), 2u);
    EXPECT_EQ(e.posten[0].name, "Tagesgeld Anlage");
    EXPECT_EQ(e.posten[1].name, "Stadtwerke Nord");
}

TEST(FixeAusgabenBuchungen, KreditkartenVorzeichen) {
    // Card statements carry the reverse sign: positive amounts are debits.
    std::vector<Zahlung> karte;
    for (int m : {-3, -2, -1}) {
        karte.push_back({tagIm(B + m, 12), "NETFLIX.COM", d("12.99")});
        karte.push_back({tagIm(B + m, 20), "Gutschrift Händler", d("-40")});
    }
    const auto e = erkennen({konto("Konto_American-Express_Karte_Kim.csv", karte)});
    ASSERT_EQ(e.posten.size(), 1u);
    // The reported amount is positive, as for a current account, and the refunds of −40 produce no
    // entry. The account label comes from the file name: prefix and extension are removed, hyphen
    // and underscores become blanks.
    EXPECT_EQ(e.posten[0], (FixPosten{"NETFLIX.COM", Rhythmus::monatlich, d("12.99"), "American Express Karte Kim",
                                      B - 1, "Abos und Streaming", false}));
}

TEST(FixeAusgabenArten, RegelnWoerterUndJahre) {
    // Listed newest first, yet still recognised as yearly further down.
    auto giro = abbuchungen("Allianz Haftpflicht", {{-1, "89"}, {-13, "89"}, {-25, "89"}});
    for (const auto& b : abbuchungen("Netflix", {{-3, "12.99"}, {-2, "12.99"}, {-1, "12.99"}})) giro.push_back(b);
    for (const auto& b : abbuchungen("Fitnessstudio Nord", {{-3, "30"}, {-2, "30"}, {-1, "30"}})) giro.push_back(b);
    for (const auto& b : abbuchungen("Tkmaxx Filiale", {{-3, "30"}, {-2, "30"}, {-1, "30"}})) giro.push_back(b);
    // One large payment long ago still counts in the yearly sums.
    giro.push_back({tagIm(B - 40, 3), "Netflix", d("-150")});
    // Both fitness rules match "Fitnessstudio Nord". If the shorter one won, the entry would be
    // ignored and land in abgelehnte instead of posten.
    const std::vector<FixArtRegel> regeln{
        {"netflix", "Unterhaltung", false, false},
        {"fitness", "Sport", false, true},
        {"fitnessstudio", "Gesundheit", true, false},
    };
    const auto e = erkennen({konto("Konto_Bank_Giro_Kim.csv", giro)}, regeln);
    // The expected order follows the kinds alphabetically: Gesundheit, Unterhaltung, then the two
    // under Versicherungen. Changing a kind in the rules therefore shifts the indices below.
    ASSERT_EQ(e.posten.size(), 4u);
    EXPECT_EQ(e.posten[0].name, "Fitnessstudio Nord");  // the longer keyword decides
    EXPECT_EQ(e.posten[0].art, "Gesundheit");
    EXPECT_TRUE(e.posten[0].steuerlich);
    EXPECT_EQ(e.posten[1].name, "Netflix");
    EXPECT_EQ(e.posten[1].art, "Unterhaltung");
    EXPECT_EQ(e.posten[2].name, "Allianz Haftpflicht");
    EXPECT_EQ(e.posten[3].name, "Tkmaxx Filiale");  // "tk" inside a word
    EXPECT_EQ(e.posten[3].art, "Versicherungen");
    EXPECT_TRUE(e.abgelehnte.empty());
    // B − 40 is November 2022. The 150 lies far outside the band around 12.99, so it does not
    // disturb the monthly entry but is still added to its year.
    EXPECT_EQ(e.jahre.at(2022).at("Netflix"), d("150"));

    // The ignoring rule alone: set aside, no yearly sums.
    const auto f = erkennen({konto("Konto_Bank_Giro_Kim.csv", giro)}, {{"Fitness", "Sport", false, true}});
    // A rejected entry is kept apart, not discarded, so it can still be shown or given a rule.
    ASSERT_EQ(f.abgelehnte.size(), 1u);
    EXPECT_EQ(f.abgelehnte[0].name, "Fitnessstudio Nord");
    for (const auto& [jahr, namen] : f.jahre) EXPECT_EQ(namen.count("Fitnessstudio Nord"), 0u);
    ASSERT_EQ(f.posten.size(), 3u);
    EXPECT_EQ(f.posten[0].name, "Netflix");  // "Abos und Streaming"
    EXPECT_EQ(f.posten[1].name, "Allianz Haftpflicht");
    EXPECT_EQ(f.posten[1].rhythmus, Rhythmus::jaehrlich);

    // An empty word table assigns nothing.
    const auto g = erkennen({konto("Konto_Bank_Giro_Kim.csv", giro)}, {}, std::vector<WortRegel>{});
    // Even "Allianz Haftpflicht", which the built-in words place under insurance, stays
    // unassigned.
    for (const auto& p : g.posten) EXPECT_EQ(p.art, FixeAusgaben::nichtZugeordnet);
}

TEST(FixeAusgabenArten, PassendeRegelUndWortRegel) {
    const std::vector<FixArtRegel> regeln{{"abc", "A", false, false}, {"bcd", "B", false, false},
                                          {"abcde", "C", false, false}};
    // "abc" and "bcd" both occur in the text and are equally long; on a tie the rule listed first
    // wins.
    EXPECT_EQ(FixArtRegel::passendeRegel("xABCDx", regeln)->art, "A");
    // All three keywords occur here, and the longest wins although it is listed last.
    EXPECT_EQ(FixArtRegel::passendeRegel("ABCDE", regeln)->art, "C");
    EXPECT_EQ(FixArtRegel::passendeRegel("xyz", regeln), std::nullopt);
    EXPECT_EQ(WortRegel::artFuer("GEZ", std::nullopt), (std::pair<std::string, bool>{"Rundfunk", false}));
    // A word also matches at the start of a longer one: "gez" is found in "Gezeiten".
    EXPECT_EQ(WortRegel::artFuer("Gezeiten", std::nullopt).first, "Rundfunk");
    EXPECT_EQ(WortRegel::artFuer("Bäckerei", std::nullopt).first, FixeAusgaben::nichtZugeordnet);
    EXPECT_EQ(WortRegel::artFuer("Finanzamt", std::nullopt), (std::pair<std::string, bool>{"Steuern", true}));
}

TEST(FixeAusgabenBuchungen, LeereEingaben) {
    // No accounts, and an account without bookings, both give the default-constructed result.
    EXPECT_EQ(erkennen({}), FixeAusgaben{});
    EXPECT_EQ(erkennen({konto("Konto_Bank_Giro_Kim.csv", {})}), FixeAusgaben{});
}
