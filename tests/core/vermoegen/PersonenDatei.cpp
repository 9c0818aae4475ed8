/*
 * Tests how persons are read from a table, written back, and asked for their age and start of
 * pension. Reading goes through PersonenDatei::lesen, which finds its columns by heading and
 * leaves out rows it cannot use. Writing goes through tabelle and CSV::schreiben, and the bytes
 * must give the same persons again, both here and in a foreign CSV reader. The last test needs no
 * table and checks the date arithmetic of Person on its boundary days.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/vermoegen/PersonenDatei.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

Tabelle mitKopf(Zeile kopf, std::vector<Zeile> zeilen) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return t;
}

}  // namespace

TEST(PersonenDatei, KopfUndPflichtspalten) {
    EXPECT_TRUE(PersonenDatei::lesen(std::nullopt).empty());
    // Headings match regardless of case and of blanks or tabs around them.
    const auto p = PersonenDatei::lesen(mitKopf({" NAME ", "\tgeburt", "Rentenalter "}, {{"Anna", "15.03.1970", "66"}}));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], (Person{"Anna", {1970, 3, 15}, 66}));
    // Without a Geburt heading nothing is read, even though a cell holds a valid date: columns are
    // found by heading, not by content.
    EXPECT_TRUE(PersonenDatei::lesen(mitKopf({"Name", "Rentenalter", "Sonst"}, {{"Anna", "66", "15.03.1970"}})).empty());
    // Other order, no age column: the age is nil.
    const auto ohne = PersonenDatei::lesen(mitKopf({"Geburt", "Name"}, {{"1970-03-15", "Bert"}}));
    ASSERT_EQ(ohne.size(), 1u);
    EXPECT_EQ(ohne[0], (Person{"Bert", {1970, 3, 15}, std::nullopt}));
}

TEST(PersonenDatei, Geburtstage) {
    struct Fall {
        std::string zelle;
        std::optional<Tag> tag;
    };
    // The year may carry a leading 1, so 11970 means 1970, and the weekday behind it does not
    // matter. An empty piece between two hyphens is skipped. Days that do not exist, year 0 and
    // years of five or more digits in ISO form give no date; the largest 64-bit number as a year
    // must not overflow into a valid one.
    const std::vector<Fall> faelle{
        {"15.03.1970", Tag{1970, 3, 15}},          {"15.03.11970 (So)", Tag{1970, 3, 15}},
        {"1970-03-15", Tag{1970, 3, 15}},          {"3/15/1970", Tag{1970, 3, 15}},
        {"  1970-3-15\t", Tag{1970, 3, 15}},       {"1970--03-15", Tag{1970, 3, 15}},
        {"1970-02-30", std::nullopt},              {"1970-03", std::nullopt},
        {"", std::nullopt},                        {"gestern", std::nullopt},
        {"0-01-01", std::nullopt},                 {"99999-01-01", std::nullopt},
        {"9223372036854775807-01-01", std::nullopt},
    };
    for (const Fall& f : faelle) {
        const auto p = PersonenDatei::lesen(mitKopf({"Name", "Geburt"}, {{"X", f.zelle}}));
        // An unreadable birthday drops the whole row, unlike an unreadable age.
        if (!f.tag) {
            EXPECT_TRUE(p.empty()) << f.zelle;
            continue;
        }
        ASSERT_EQ(p.size(), 1u) << f.zelle;
        EXPECT_EQ(p[0].geburt, *f.tag) << f.zelle;
    }
    // Called directly, isoDatum takes a plus sign in front of a number but refuses trailing
    // characters.
    EXPECT_EQ(PersonenDatei::isoDatum("+1970-+3-15"), (Tag{1970, 3, 15}));
    EXPECT_FALSE(PersonenDatei::isoDatum("1970-03-15x"));
}

TEST(PersonenDatei, Rentenalter) {
    struct Fall {
        Zeile zeile;
        std::optional<std::int64_t> alter;
    };
    // An age that is missing, not a plain number or out of range (151, -1, too many digits)
    // becomes nullopt. A sign and a leading zero are accepted: " 067 " gives 67.
    const std::vector<Fall> faelle{
        {{"A", "1.1.1970", ""}, std::nullopt},         {{"A", "1.1.1970", "   "}, std::nullopt},
        {{"A", "1.1.1970", "66 Jahre"}, std::nullopt}, {{"A", "1.1.1970", "x"}, std::nullopt},
        {{"A", "1.1.1970", "+66"}, 66},                {{"A", "1.1.1970", " 067 "}, 67},
        {{"A", "1.1.1970"}, std::nullopt},             {{"A", "1.1.1970", "151"}, std::nullopt},
        {{"A", "1.1.1970", "-1"}, std::nullopt},       {{"A", "1.1.1970", "99999999999999999999"}, std::nullopt},
    };
    for (const Fall& f : faelle) {
        const auto p = PersonenDatei::lesen(mitKopf({"Name", "Geburt", "Rentenalter"}, {f.zeile}));
        // The person stays in the list whatever the age cell holds.
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].rentenalter, f.alter) << (f.zeile.size() > 2 ? f.zeile[2] : "(kurz)");
    }
    // Rows without a name or too short for the required columns are left out; equal names stay twice.
    const auto p = PersonenDatei::lesen(
        mitKopf({"Name", "Geburt"}, {{"  "}, {" ", "1.1.1970"}, {"C"}, {"D", "1.1.1970"}, {"D", "2.1.1970"}}));
    ASSERT_EQ(p.size(), 2u);
    // The two rows differ in their birthday, yet id() is equal, so it cannot serve to tell them
    // apart.
    EXPECT_EQ(p[0].id(), p[1].id());
}

TEST(PersonenDatei, Schreiben) {
    // Year 980 forces padding to four digits, and the ";" in the second name forces quoting, as it
    // is also the separator.
    const std::vector<Person> personen{{"Alt", {980, 1, 5}, std::nullopt}, {"Müller; Anna", {1970, 3, 15}, 63}};
    const Tabelle t = PersonenDatei::tabelle(personen);
    EXPECT_EQ(t.kopf, PersonenDatei::spalten());
    EXPECT_EQ(t.zeilen[0], (Zeile{"Alt", "0980-01-05", ""}));
    EXPECT_EQ(t.zeilen[1], (Zeile{"Müller; Anna", "1970-03-15", "63"}));
    const std::string bytes = CSV::schreiben(t);
    // The file starts with the UTF-8 byte order mark, and its last line ends in CRLF.
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    EXPECT_NE(bytes.find("0980-01-05"), std::string::npos);
    EXPECT_EQ(PersonenDatei::lesen(CSV::lesen(bytes)), personen);

    // Another reader gets the name with ";" back.
    testhilfe::TempOrdner ordner;
    testhilfe::dateiSchreiben(ordner / "Personen.csv", bytes);
    // utf-8-sig strips the byte order mark, which would otherwise stick to the first heading, and
    // newline='' leaves the line ends to the csv module. Row 0 is the heading, so r[2][0] is the
    // second person's name and r[1][1] the first one's birthday.
    const std::string gelesen = testhilfe::befehlAusgabe(
        "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), "
        "delimiter=';')); print(r[0]); print(r[2][0]); print(r[1][1])\" '" +
        (ordner / "Personen.csv").string() + "'");
    EXPECT_EQ(gelesen, "['Name', 'Geburt', 'Rentenalter']\nMüller; Anna\n0980-01-05\n");
}

TEST(PersonenDatei, RenteUndAlter) {
    // The pairs sit on both sides of each step: 1946 to 1947 and 1963 to 1964.
    for (auto [jahr, alter] : std::vector<std::pair<int, int>>{{1946, 65}, {1947, 66}, {1963, 66}, {1964, 67}})
        EXPECT_EQ(Person::regelRentenalter(jahr), alter) << jahr;
    // The pension starts on the first of the month after the birthday: 15 March 1970 plus 67 years
    // is 15 March 2037, so 1 April 2037.
    EXPECT_EQ((Person{"A", {1970, 3, 15}, std::nullopt}).rentenbeginn(), (Tag{2037, 4, 1}));
    // A December birthday rolls over into the next year: 9 December 2031 leads to 1 January 2032.
    EXPECT_EQ((Person{"A", {1964, 12, 9}, std::nullopt}).rentenbeginn(), (Tag{2032, 1, 1}));
    EXPECT_EQ((Person{"A", {1970, 3, 15}, 63}).rentenbeginn(), (Tag{2033, 4, 1}));
    // An age of 0 is a set value and must not fall back to the standard age.
    EXPECT_EQ((Person{"A", {1970, 3, 15}, 0}).effektivesRentenalter(), 0);
    const Person p{"A", {1966, 7, 10}, std::nullopt};
    // 2026 - 1966 is 60, but the day before the birthday still counts 59.
    EXPECT_EQ(p.alter({2026, 7, 9}), 59);
    EXPECT_EQ(p.alter({2026, 7, 10}), 60);
    const Person schalt{"B", {2000, 2, 29}, std::nullopt};
    // Born on 29 February, the person turns a year older on 1 March in a year without that day.
    EXPECT_EQ(schalt.alter({2021, 2, 28}), 20);
    EXPECT_EQ(schalt.alter({2021, 3, 1}), 21);
}
