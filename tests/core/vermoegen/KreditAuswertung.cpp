/*
 * Checks the evaluation of loan accounts from the repayment schedule up to the full result.
 * tilgungsplan is tested first, against worked figures, a separate computation in Python and a
 * closed formula. Then come the parts that feed it: the contract, found by its number or derived
 * from the payments, and the debt left on a given day. auswerten joins these into one result, and
 * the cases fix what it reports when a loan is paid off, cannot be paid off, or runs past the
 * limit of 600 months. Accounts with broken or extreme rows close the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/basis/Werte.h"
#include "core/vermoegen/KreditAuswertung.h"
#include "tests/hilfe/TestHilfe.h"

// Amounts in failure messages as numbers, not bytes.
inline void PrintTo(const Dezimal& d, std::ostream* os) { *os << d.text(); }

namespace {

Dezimal d(const char* text) { return *Dezimal::lesen(text); }

// One booking in short form. An empty date gives an undated row and an empty amount an empty cell;
// konto turns the others into the text form the table uses.
struct R {
    std::optional<Tag> datum;
    std::string art;
    std::string betrag;  // POSIX notation
    std::string beschreibung = "";
    std::string referenz = "";
};

// The file name matters: the loan's displayed name is taken from it, and for one card provider it
// also changes the sign of the debt.
Konto konto(const std::vector<R>& zeilen, std::string name = "Konto_Bank_Baudarlehen-Haus_Inhaber.csv") {
    Tabelle t = Konto::neueTabelle();
    for (const R& r : zeilen)
        t.zeilen.push_back({"Darlehen", Werte::datumText(r.datum), "", r.art, r.beschreibung,
                            r.betrag.empty() ? "" : Werte::euroText(d(r.betrag.c_str())), "EUR", "Bank", r.referenz});
    return Konto::ausTabelle(std::move(name), std::move(t));
}

// The numbers are matched by position to the four built-in contracts. The empty third one drops
// its contract, so "X9" belongs to the fourth contract but stands at index 2.
std::vector<KreditVertrag> bekannt() { return KreditAuswertung::bekannteVertraege({"DV-4711", "KFW-1", "", "X9"}); }

// Must keep the format of the print statement in pythonPlan, because the two texts are compared as
// they are.
std::string planText(const std::vector<KreditMonat>& plan) {
    std::string s;
    for (const KreditMonat& m : plan)
        s += std::to_string(m.jahr) + ";" + std::to_string(m.monat) + ";" + m.zinsen.text(2) + ";" + m.tilgung.text(2) +
             ";" + m.restschuld.text(2) + "\n";
    return s;
}

// The same schedule computed by python3's decimal module, monthly factor formed alike.
std::string pythonPlan(const char* schuld, const char* rate, const char* zins, int jahr, int monat) {
    // The script stands in double quotes for the shell, so the Python code inside may use single
    // quotes only. The month moves on before a line is printed, which makes the first line the
    // month after the one passed in. Interest is rounded half up to cents, and the last instalment
    // shrinks to what is left.
    std::ostringstream p;
    p << "python3 -c \"\n"
         "from decimal import Decimal as D, ROUND_HALF_UP, getcontext\n"
         "getcontext().prec = 60\n"
         "f = D('%.15g' % ("
      << zins << " / 12))\n"
      << "s = D('" << schuld << "'); r = D('" << rate << "'); j = " << jahr << "; m = " << monat << "; n = 0\n"
      << "while s > 0 and n < 600:\n"
         "    m += 1\n"
         "    if m > 12: m = 1; j += 1\n"
         "    z = (s * f).quantize(D('0.01'), rounding=ROUND_HALF_UP)\n"
         "    if z >= r: break\n"
         "    t = min(r - z, s); s -= t; n += 1\n"
         "    print('%d;%d;%s;%s;%s' % (j, m, z, t.quantize(D('0.01')), s.quantize(D('0.01'))))\n"
         "\"";
    return testhilfe::befehlAusgabe(p.str());
}

}  // namespace

TEST(KreditPlan, Tabelle) {
    using KreditAuswertung::tilgungsplan;
    // The worked case: two months, the second a smaller last instalment.
    const auto p = tilgungsplan(d("1000.00"), d("600"), 0.12, 2025, 12, 600);
    ASSERT_EQ(p.size(), 2u);
    // At 12 % a year a month costs 1 %: 1000 gives 10.00 interest, leaving 590.00 of the 600 to
    // repay. The second month needs 4.10 + 410.00 = 414.10, less than a full instalment. Starting
    // from December also tests the change of year.
    EXPECT_EQ(p[0], (KreditMonat{2026, 1, d("10.00"), d("590.00"), d("410.00")}));
    EXPECT_EQ(p[1], (KreditMonat{2026, 2, d("4.10"), d("410.00"), d("0")}));
    // Rate 0: no interest, the instalment repays.
    const auto null = tilgungsplan(d("1000"), d("300"), 0, 2026, 1, 600);
    EXPECT_EQ(planText(null), "2026;2;0.00;300.00;700.00\n2026;3;0.00;300.00;400.00\n2026;4;0.00;300.00;100.00\n"
                              "2026;5;0.00;100.00;0.00\n");
    // Interest equal to or above the instalment, no instalment at all: nothing.
    EXPECT_TRUE(tilgungsplan(d("1000"), d("10"), 0.12, 2026, 1, 600).empty());
    EXPECT_TRUE(tilgungsplan(d("1000"), d("9.99"), 0.12, 2026, 1, 600).empty());
    EXPECT_TRUE(tilgungsplan(d("1000"), d("0"), 0, 2026, 1, 600).empty());
    EXPECT_TRUE(tilgungsplan(d("0"), d("100"), 0.05, 2026, 1, 600).empty());
    EXPECT_TRUE(tilgungsplan(d("1000"), d("100"), std::nan(""), 2026, 1, 600).empty());
    // The limit cuts a schedule that barely covers the interest.
    const auto lang = tilgungsplan(d("100000"), d("1000.01"), 0.12, 2026, 1, 600);
    // The first interest is 1000.00, so a mere 0.01 is repaid in the first month. The schedule
    // starts in February 2026, and its 600th month is January 2076, hence the id 207601 (year
    // times 100 plus month).
    ASSERT_EQ(lang.size(), 600u);
    EXPECT_GT(lang.back().restschuld, d("90000"));
    EXPECT_EQ(lang.back().id(), 207601);
}

TEST(KreditPlan, GleichDemDezimalmodul) {
    struct Fall {
        const char* schuld;
        const char* rate;
        const char* zins;
        int jahr, monat;
    };
    for (const Fall& f : {Fall{"184720", "700.40", "0.0355", 2026, 2}, Fall{"250000", "810.69", "0.0133", 2025, 12}}) {
        const auto plan = KreditAuswertung::tilgungsplan(d(f.schuld), d(f.rate), std::stod(f.zins), f.jahr, f.monat, 600);
        ASSERT_FALSE(plan.empty());
        // After December the schedule must begin in January of the next year; the second case
        // starts there.
        EXPECT_EQ(plan.front().id(), f.monat == 12 ? (f.jahr + 1) * 100 + 1 : f.jahr * 100 + f.monat + 1);
        EXPECT_EQ(planText(plan), pythonPlan(f.schuld, f.rate, f.zins, f.jahr, f.monat)) << f.zins;
        EXPECT_TRUE(plan.back().restschuld.istNull());
        const double i = std::stod(f.zins) / 12;
        // The annuity formula gives the number of months without rounding, about 512.9 for the
        // first case. Whole months and interest rounded to cents shift the result a little, hence
        // the tolerance of one.
        const double n = -std::log(1 - i * std::stod(f.schuld) / std::stod(f.rate)) / std::log(1 + i);
        EXPECT_NEAR(static_cast<double>(plan.size()), n, 1.0) << f.zins;
    }
}

TEST(KreditVertraege, Tabelle) {
    const auto& e = KreditAuswertung::eingebauteVertraege();
    // The order of the built-in contracts is part of what is tested, since numbers are assigned to
    // them by position.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].rate, d("700.40"));
    EXPECT_EQ(e[1].zinsbindungBis, (Tag{2035, 4, 30}));
    EXPECT_FALSE(e[2].summe);
    EXPECT_EQ(e[3].rate, d("499.5"));
    const auto b = bekannt();
    ASSERT_EQ(b.size(), 3u);  // the entry without a number is left out
    EXPECT_EQ(b[0].nummer, "DV-4711");
    EXPECT_EQ(b[2].nummer, "X9");
    // A longer number is tried before one that it contains.
    const auto enthalten = KreditAuswertung::bekannteVertraege({"A1", "", "", "A12"});
    // "A1" comes first in the list and is also contained in "Vertrag A12", so a plain search in
    // list order would pick the wrong contract.
    const Konto k = konto({{Tag{2026, 1, 1}, "Zahlung", "100", "", "Vertrag A12"}});
    EXPECT_EQ(KreditAuswertung::vertrag(k, enthalten)->bezeichnung, e[3].bezeichnung);
}

TEST(KreditVertraege, Herkunft) {
    // A known number embedded in the reference, or in the description.
    const Konto ref = konto({{Tag{2026, 1, 1}, "Zahlung", "999", "", "Darlehen DV-4711/01"}});
    // The payment of 999 does not override the instalment of the known contract; the contract is
    // returned unchanged.
    EXPECT_EQ(KreditAuswertung::vertrag(ref, bekannt()), bekannt()[0]);
    const Konto besch = konto({{Tag{2026, 1, 1}, "Zinsen", "0", "Zinsen KFW-1 Sollzins 9,99 %"}});
    EXPECT_EQ(KreditAuswertung::vertrag(besch, bekannt())->nummer, "KFW-1");
    // Not known: derived only from positive payments.
    EXPECT_FALSE(KreditAuswertung::vertrag(konto({{Tag{2026, 1, 1}, "Zahlung", "-500"}}), bekannt()));
    EXPECT_FALSE(KreditAuswertung::vertrag(konto({}), bekannt()));
    EXPECT_FALSE(KreditAuswertung::vertrag(konto({{Tag{2026, 1, 1}, "zahlung", "500"}})));
    // Nothing here names a known contract, so it is derived. The undated 520 does not become the
    // instalment. The rate written "1.75" with a point is not read, which leaves 1,5 % from the
    // row before it, stored as the fraction 0.015.
    const Konto zahlungen = konto({{Tag{2026, 5, 1}, "Zahlung", "500"},
                                   {Tag{2026, 6, 1}, "Zahlung", "510"},
                                   {std::nullopt, "Zahlung", "520"},
                                   {Tag{2025, 1, 1}, "Zinsen", "0", "Sollzins 1,33 %"},
                                   {Tag{2025, 2, 1}, "Zinsen", "0", "Sollzins 1,5 %"},
                                   {Tag{2025, 3, 1}, "Zinsen", "0", "Sollzins 1.75 %"}});
    const auto v = KreditAuswertung::vertrag(zahlungen, bekannt());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->rate, d("510"));
    EXPECT_DOUBLE_EQ(v->sollzins, 0.015);
    // Taken from the file name, with underscores and hyphens turned into blanks and the "Konto"
    // prefix and the extension removed.
    EXPECT_EQ(v->bezeichnung, "Bank Baudarlehen Haus Inhaber");
    EXPECT_TRUE(v->nummer.empty());
    // These fields are known for a stored contract but cannot be derived from bookings, so they
    // stay empty.
    EXPECT_FALSE(v->ausVertrag || v->summe || v->zinsbindungBis || v->tilgung || v->tilgungsbeginn);
    const Konto punkt = konto({{Tag{2026, 5, 1}, "Zahlung", "500"},
                               {Tag{2025, 1, 1}, "Zinsen", "0", "Sollzins 1,33 %"},
                               {Tag{2025, 2, 1}, "Zinsen", "0", "Sollzins 1.5 %, 2,0%"}});
    // The later row has its rate with a point, and the "2,0%" behind it does not directly follow
    // "Sollzins"; both are passed over and 1,33 % from January stands.
    EXPECT_DOUBLE_EQ(KreditAuswertung::vertrag(punkt)->sollzins, 0.0133);
    EXPECT_EQ(KreditAuswertung::vertrag(konto({{Tag{2026, 5, 1}, "Zahlung", "500"}}))->sollzins, 0.0);
}

TEST(KreditVertraege, Restschuld) {
    const Tag tag{2026, 6, 15};
    using KreditAuswertung::restschuld;
    // Money paid out is negative in the account, so the sign is turned. A balance above zero reads
    // as no debt rather than as a negative one, and bookings after the given day are ignored.
    EXPECT_EQ(restschuld(konto({{Tag{2026, 1, 1}, "Auszahlung", "-100000.00"}}), tag), d("100000"));
    EXPECT_EQ(restschuld(konto({{Tag{2026, 1, 1}, "Zahlung", "50"}}), tag), d("0"));
    EXPECT_EQ(restschuld(konto({{Tag{2026, 7, 1}, "Auszahlung", "-1000"}}), tag), d("0"));
    EXPECT_EQ(restschuld(konto({}), tag), d("0"));
    // Same day: the balance after the later row; undated rows count as the day itself.
    const Konto gleich = konto({{Tag{2026, 6, 1}, "Auszahlung", "-1000"},
                                {Tag{2026, 6, 1}, "Zahlung", "100"},
                                {Tag{2026, 7, 1}, "Zahlung", "100"}});
    EXPECT_EQ(restschuld(gleich, tag), d("900"));
    const Konto ohne = konto({{Tag{2026, 6, 1}, "Auszahlung", "-1000"}, {std::nullopt, "Zahlung", "300"}});
    // 1,000 paid out, 300 paid back without a date: 700 are still owed. Taking the running balance
    // after the undated row (it counts as the day's latest, but the running balances put it first,
    // at +300) would read as no debt at all, and the loan would vanish from the timeline. So every
    // row up to the day is summed, the undated one included.
    EXPECT_EQ(restschuld(ohne, tag), d("700"));
    const Konto nurOhne = konto({{std::nullopt, "Auszahlung", "-500"}});
    EXPECT_EQ(restschuld(nurOhne, tag), d("500"));
    const Konto amex = konto({{Tag{2026, 1, 1}, "Zahlung", "100"}}, "Konto_American-Express_Karte_X.csv");
    EXPECT_EQ(restschuld(amex, tag), d("100"));  // the card's export carries the other sign
}

TEST(KreditAuswertung, Kapitalstand) {
    struct Fall {
        std::string beschreibung;
        std::optional<Dezimal> kapital;
    };
    // After "Stand zum" the amount needs grouping points, two decimals and a euro sign, so
    // "12345,6 €" is refused. After "laut Allianz:" points are simply dropped wherever they stand:
    // "1.2.3,45" is 123.45 and ".,00" is 0.
    for (const Fall& f : std::vector<Fall>{
             {"Kapitalstand laut Allianz: 950,00", d("950")},
             {"Stand zum 31.12.: 12.345,67 \u20AC", d("12345.67")},
             {"Stand zum 31.12.: 12345,6 \u20AC", std::nullopt},
             {"Stand: 12.345,67 EUR", std::nullopt},
             {"laut Allianz: 1.2.3,45", d("123.45")},
             {"laut Allianz: .,00", d("0")},
             {"Text: 1,00 \u20AC laut Allianz: 2,00", d("1")},
             {"", std::nullopt},
         }) {
        // The row stops after the description, which is the one cell that varies here.
        Buchung b = Buchung::ausZeile(0, {"", "", "", "Kapitalstand", f.beschreibung});
        EXPECT_EQ(KreditAuswertung::kapitalLautAuszug(b), f.kapital) << f.beschreibung;
    }
}

TEST(KreditAuswertung, Faelle) {
    const Tag heute{2026, 6, 15};
    const auto bk = bekannt();

    // 950 from a statement beside a debt of 900; without the statement 900.
    const std::vector<R> basis{{Tag{2025, 12, 1}, "Auszahlung", "-1000"}, {Tag{2026, 1, 15}, "Zahlung", "100"}};
    auto mitStand = basis;
    mitStand.push_back({Tag{2025, 12, 31}, "Kapitalstand", "0", "Kapitalstand laut Allianz: 950,00"});
    EXPECT_EQ(KreditAuswertung::auswerten(konto(mitStand), heute, bk)->kreditsumme, d("950"));
    const auto ohneStand = KreditAuswertung::auswerten(konto(basis), heute, bk);
    EXPECT_EQ(ohneStand->kreditsumme, d("900"));
    EXPECT_EQ(ohneStand->restschuldHeute, d("900"));
    EXPECT_EQ(ohneStand->bisherGezahlt, d("100"));
    EXPECT_EQ(ohneStand->monate.front().id(), 202602);
    // No interest is known, so 900 at 100 a month takes nine months. They are counted from the
    // last booking in January, not from today, and so run from February to October 2026.
    EXPECT_EQ(ohneStand->restMonate, 9);
    EXPECT_EQ(ohneStand->ende, (Tag{2026, 10, 31}));
    EXPECT_EQ(ohneStand->name, "Bank Baudarlehen Haus Inhaber");
    EXPECT_FALSE(ohneStand->restBeiZinsbindungsende);

    // A payment after today moves the schedule but is not yet paid.
    auto spaeter = basis;
    spaeter.push_back({Tag{2026, 8, 1}, "Zahlung", "100"});
    const auto sp = KreditAuswertung::auswerten(konto(spaeter), heute, bk);
    EXPECT_EQ(sp->bisherGezahlt, d("100"));
    EXPECT_EQ(sp->restschuldHeute, d("900"));
    EXPECT_EQ(sp->monate.front().id(), 202609);

    // Paid off today, known contract: empty schedule, 0 months, 0 at the end of the fixed rate.
    const auto bezahlt = KreditAuswertung::auswerten(
        konto({{Tag{2026, 1, 1}, "Auszahlung", "-700.40", "", "DV-4711"}, {Tag{2026, 6, 1}, "Zahlung", "700.40"}}), heute, bk);
    EXPECT_TRUE(bezahlt->monate.empty());
    // Zero months means paid off; a loan that cannot be paid off has no value here at all. There
    // is no end date because the schedule has no last month.
    EXPECT_EQ(bezahlt->restMonate, 0);
    EXPECT_EQ(bezahlt->rest5, d("0"));
    EXPECT_EQ(bezahlt->rest10, d("0"));
    EXPECT_FALSE(bezahlt->ende);
    EXPECT_EQ(bezahlt->restBeiZinsbindungsende, d("0"));
    // The loan amount comes from the contract, not from the 700.40 paid out in this account. The
    // contract likewise brings its own description, while the name of the result still follows the
    // file name.
    EXPECT_EQ(bezahlt->kreditsumme, d("184720"));
    EXPECT_EQ(bezahlt->vertrag.bezeichnung, "Kredit auf die Wohnung (Orsenfeld)");
    EXPECT_EQ(bezahlt->name, "Bank Baudarlehen Haus Inhaber");

    // 60 and 59 months at rate 0.
    for (auto [schuld, monate] : std::vector<std::pair<const char*, int>>{{"-6000", 60}, {"-5900", 59}}) {
        // The latest payment is 0.00 and must not become the instalment, so the 100 of 2020 does.
        // The -100 of the same day cancels it in the balance, which leaves 6000 / 100 = 60 and
        // 5900 / 100 = 59 months.
        const auto s = KreditAuswertung::auswerten(
            konto({{Tag{2026, 1, 1}, "Auszahlung", schuld}, {Tag{2026, 6, 1}, "Zahlung", "0.00"},
                   {Tag{2020, 1, 1}, "Zahlung", "100"}, {Tag{2020, 1, 1}, "Zahlung", "-100"}}),
            heute, bk);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->restMonate, monate);
        EXPECT_EQ(s->rest5, d("0"));
        EXPECT_EQ(s->rest7, d("0"));
        EXPECT_EQ(s->zinsenBisEnde, d("0"));
    }

    // The fixed-rate end 31 March 2045 of the known contract, three outcomes.
    const auto lang = KreditAuswertung::auswerten(konto({{Tag{2026, 2, 1}, "Auszahlung", "-184720", "DV-4711"}}), heute, bk);
    ASSERT_TRUE(lang);
    // The fixed rate ends on 31 March 2045, so the debt at that point is the one after the month
    // with id 204503.
    const auto maerz = std::find_if(lang->monate.begin(), lang->monate.end(), [](const KreditMonat& m) { return m.id() == 204503; });
    ASSERT_NE(maerz, lang->monate.end());
    EXPECT_EQ(lang->restBeiZinsbindungsende, maerz->restschuld);
    EXPECT_GT(maerz->restschuld, d("0"));
    // Five years are 60 months, counted from the start of the schedule, so the value stands at
    // index 59.
    EXPECT_EQ(lang->rest5, lang->monate[59].restschuld);
    const auto kurz = KreditAuswertung::auswerten(
        konto({{Tag{2026, 2, 1}, "Auszahlung", "-30000", "DV-4711"}}), heute, bk);
    EXPECT_LT(kurz->ende, (Tag{2045, 1, 1}));
    // This loan is repaid before the fixed rate ends, which is reported as 0 and not as a missing
    // value.
    EXPECT_EQ(kurz->restBeiZinsbindungsende, d("0"));
    const auto danach = KreditAuswertung::auswerten(
        konto({{Tag{2026, 2, 1}, "Auszahlung", "-30000", "DV-4711"}, {Tag{2045, 3, 1}, "Zahlung", "0"}}), heute, bk);
    // The booking of March 2045 moves the start of the schedule to April, past the end of the
    // fixed rate, so there is no month to read a debt from.
    EXPECT_EQ(danach->monate.front().id(), 204504);
    EXPECT_FALSE(danach->restBeiZinsbindungsende);

    // An instalment below the interest: no schedule, the debt stays.
    const auto zuKlein = KreditAuswertung::auswerten(
        konto({{Tag{2026, 1, 1}, "Auszahlung", "-100000"}, {Tag{2026, 2, 1}, "Zahlung", "10"},
               {Tag{2026, 2, 1}, "Zinsen", "-100", "Sollzins 5,0 %"}}),
        heute, bk);
    // The debt is 100,090, and 5 % a year on it is about 417 a month against an instalment of 10.
    // Both fields stay empty, which sets this case apart from a loan already paid off.
    EXPECT_FALSE(zuKlein->restMonate);
    EXPECT_FALSE(zuKlein->ende);
    EXPECT_EQ(zuKlein->rest10, zuKlein->restschuldHeute);
    EXPECT_TRUE(zuKlein->jahre.empty());
    EXPECT_EQ(zuKlein->zinsenBisEnde, d("0"));

    // Cut at 600 months with debt left: not paid off.
    const auto abgeschnitten = KreditAuswertung::auswerten(
        konto({{Tag{2026, 1, 1}, "Auszahlung", "-101000.01"}, {Tag{2026, 2, 1}, "Zahlung", "1000.01"},
               {Tag{2026, 2, 1}, "Zinsen", "0", "Sollzins 12,0 %"}}),
        heute, bk);
    // The two amounts leave exactly 100,000, on which 1 % a month is 1000.00, so the instalment of
    // 1000.01 repays 0.01 at first. The 600 months run from March 2026 to February 2076 and touch
    // 51 calendar years.
    EXPECT_EQ(abgeschnitten->monate.size(), 600u);
    EXPECT_FALSE(abgeschnitten->restMonate);
    EXPECT_FALSE(abgeschnitten->ende);
    EXPECT_EQ(abgeschnitten->jahre.size(), 51u);
}

TEST(KreditAuswertung, Jahre) {
    const auto monate = KreditAuswertung::tilgungsplan(d("1000"), d("100"), 0.12, 2026, 10, 600);
    const auto jahre = KreditAuswertung::jahresUebersicht(monate);
    ASSERT_EQ(jahre.size(), 2u);
    EXPECT_EQ(jahre[0].jahr, 2026);
    // The schedule starts in the month after October, so 2026 holds November and December. The
    // yearly debt is the one after the last month of that year.
    EXPECT_EQ(jahre[0].zinsen, monate[0].zinsen + monate[1].zinsen);
    EXPECT_EQ(jahre[0].restschuld, monate[1].restschuld);
    EXPECT_EQ(jahre[1].restschuld, d("0"));
    Dezimal tilgung;
    for (const auto& j : jahre) tilgung += j.tilgung;
    // The principal over the years must add up to the original debt, because the last instalment
    // repays exactly what is left.
    EXPECT_EQ(tilgung, d("1000"));
}

TEST(KreditAuswertung, FeindlicheKonten) {
    const Tag heute{2026, 6, 15};
    Tabelle kurz = Konto::neueTabelle();
    // Rows that are empty or too short, text in place of a date or an amount, a 29 February in a
    // year without one, the year 9999, and a stated balance with more digits than the other tests
    // use.
    kurz.zeilen = {{}, {"x"}, {"x", "kein Datum", "", "Zahlung", "", "abc"}, {"x", "01.01.2026", "", "Zahlung"},
                   {"x", "29.02.2025", "", "Zahlung", "", "100"}, {"x", "01.01.9999", "", "Zahlung", "", "100"},
                   {"x", "01.01.2026", "", "Kapitalstand", "laut Allianz: 99999999999999999999999999999999999999999,00"}};
    Tabelle riesig = Konto::neueTabelle();
    // Two huge amounts that cancel out, so the sum is small although the steps towards it are not.
    riesig.zeilen = {{"x", "01.01.2026", "", "Zahlung", "", "12345678901234567890123456789012345678"},
                     {"x", "01.01.2026", "", "Auszahlung", "", "-12345678901234567890123456789012345678"}};
    Tabelle viele = Konto::neueTabelle();
    // Ten thousand bookings on consecutive days, payments and interest in turn, to test a long
    // account.
    for (int i = 0; i < 10000; ++i)
        viele.zeilen.push_back({"x", Werte::datumText(Tag::ausTageszahl(15000 + i)), "", i % 2 ? "Zahlung" : "Zinsen",
                                "Sollzins 3,5 %", i % 2 ? "700,00" : "-1.000,00"});
    Tabelle zins = Konto::neueTabelle();
    // The percentage has 400 digits before the comma, more than a double can hold.
    zins.zeilen = {{"x", "01.01.2026", "", "Auszahlung", "", "-1000"},
                   {"x", "01.02.2026", "", "Zahlung", "", "1"},
                   {"x", "01.02.2026", "", "Zinsen", std::string(400, '9') + ",5 %", "0"}};
    for (const Tabelle& t : {kurz, riesig, viele, zins}) {
        // Built straight from the table and not through konto, whose conversion would fail on a
        // cell such as "abc".
        const Konto k = Konto::ausTabelle("Konto_X_Kredit_Y.csv", t);
        EXPECT_NO_THROW({
            const auto s = KreditAuswertung::auswerten(k, heute, bekannt());
            if (s) {
                // Whether a result exists is left open here. If there is one, the limit on the
                // schedule and a debt not below zero must still hold.
                EXPECT_LE(s->monate.size(), 600u);
                EXPECT_FALSE(s->restschuldHeute.istNegativ());
            }
        });
    }
    EXPECT_FALSE(KreditAuswertung::auswerten(Konto::ausTabelle("Konto_X.csv", riesig), heute));
}
