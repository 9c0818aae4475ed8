// Spending by month (search, dates, amounts) and by year (chart, table, changes).
#include <gtest/gtest.h>

#include <QBarSet>
#include <QChart>
#include <QStackedBarSeries>
#include <QStandardItemModel>

#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ausgaben/AusgabenJahreAnsicht.h"
#include "Brovane/ausgaben/AusgabenMonateAnsicht.h"
#include "tests/Brovane/ausgaben/Hilfe.h"
#include "tests/hilfe/Testbild.h"

using ausgabenhilfe::tabelle;

namespace {

// Puts the header row in front of the given rows, so a case only spells out its bookings in the
// order date, amount, category, note. The rows are joined as text, so each one brings its own line
// break.
Tabelle ausgaben(const std::string& zeilen) { return tabelle("Date;Amount;Category;Note\n" + zeilen); }

// Reads one model row as texts over all columns, so comparing the result with a list also checks
// the column count. A cell without an item becomes an empty text: an expected "" matches both a
// missing item and an empty one.
std::vector<QString> zeile(QStandardItemModel* m, int r) {
    std::vector<QString> z;
    for (int s = 0; s < m->columnCount(); ++s) z.push_back(m->item(r, s) ? m->item(r, s)->text() : QString());
    return z;
}

}  // namespace

// Feeds small tables to the static evaluation, without building a view, and checks which date and
// amount spellings count. Each case leaves at most one month, so the whole result can be checked
// through the first year and its first month.
TEST(AusgabenMonatsAnsicht, DatumBetragUndSucheJeZeile) {
    ausgabenhilfe::Lager l;
    struct Fall {
        const char* name;
        std::string zeilen;
        QString suche;
        // Year, month, income, spending of the one month listed; year 0: nothing counts.
        std::int64_t jahr;
        int monat;
        // The spending keeps its sign: a booking of -5 is expected as -5, not as 5.
        Dezimal ein, aus;
    };
    // A default Dezimal is zero and stands for "no income" or "no spending" in the cases below.
    const Dezimal null;
    const std::vector<Fall> faelle = {
        {"Jahr und Monat", "2024-01;-5;A;x\n", "", 2024, 1, null, Dezimal(-5)},
        {"ganzes Datum", "2024-01-31;-5;A;x\n", "", 2024, 1, null, Dezimal(-5)},
        {"einstelliger Monat", "2024-3-5;7;A;x\n", "", 2024, 3, Dezimal(7), null},
        {"deutsches Datum", "31.01.2024;-5;A;x\n", "", 0, 0, null, null},
        {"Schrägstriche", "2024/01/31;-5;A;x\n", "", 0, 0, null, null},
        {"null ist Einnahme", "2024-02-02;0;A;x\n", "", 2024, 2, null, null},
        {"Komma", "2024-02-02;-12,50;A;x\n", "", 2024, 2, null, *Dezimal::lesen("-12.5")},
        {"unlesbar", "2024-02-02;zwölf;A;x\n", "", 0, 0, null, null},
        {"kurze Zeile", "2024-02-02\n", "", 0, 0, null, null},
        {"Suche ohne Fall", "2024-02-02;-3;A;REWE Markt\n2024-03-02;-4;A;Kino\n", "rewe", 2024, 2, null, Dezimal(-3)},
        {"Suche nur Leerzeichen", "2024-02-02;-3;A;REWE\n", "   ", 2024, 2, null, Dezimal(-3)},
        {"Suche trifft nichts", "2024-02-02;-3;A;REWE\n", "Aldi", 0, 0, null, null},
    };
    // The amount 0 and an unreadable amount both give sums of zero. What tells them apart is the
    // month: "0" still lists February 2024, while "zwölf" lists no year at all.
    for (const auto& f : faelle) {
        const auto a = AusgabenMonateAnsicht::auswertung(ausgaben(f.zeilen), f.suche);
        // The evaluation must be empty here, so the loop goes on before the checks below reach for
        // a first year that does not exist.
        if (f.jahr == 0) {
            EXPECT_TRUE(a.jahre.empty()) << f.name;
            continue;
        }
        // Both sizes are asserted before the indexing. In the case "Suche ohne Fall" this also
        // proves the filter: March with "Kino" is gone and only February with "REWE Markt" is
        // left.
        ASSERT_EQ(a.jahre.size(), 1u) << f.name;
        ASSERT_EQ(a.jahre[0].monate.size(), 1u) << f.name;
        EXPECT_EQ(a.jahre[0].id, f.jahr) << f.name;
        EXPECT_EQ(a.jahre[0].monate[0].monat, f.monat) << f.name;
        EXPECT_EQ(a.jahre[0].monate[0].summe, (AusgabenMonateAnsicht::Summe{f.ein, f.aus})) << f.name;
    }
    // Without the date or amount column nothing counts.
    EXPECT_TRUE(AusgabenMonateAnsicht::auswertung(tabelle("Datum;Amount\n2024-01;-5\n"), "").jahre.empty());
    // No table at all gives an empty result, just like a table without the needed columns.
    EXPECT_TRUE(AusgabenMonateAnsicht::auswertung(std::nullopt, "").jahre.empty());
}

// Builds the month view from five bookings over two years, compares the whole table, then narrows
// it by search until nothing is left.
TEST(AusgabenMonatsAnsicht, JahreNeuesteZuerstMitSummenUndSuche) {
    ausgabenhilfe::Lager l;
    const Tabelle t = ausgaben("2023-11-02;100;Lohn;x\n2023-12-24;-40;Geschenke;REWE\n2024-01-05;-12,50;Lebensmittel;REWE\n"
                               "2024-01-20;50;Lohn;y\n2024-03-01;-8;Kino;z\n");
    AusgabenMonateAnsicht v(t, "");
    auto* m = v.modell();
    EXPECT_EQ(ausgabenhilfe::titel(&v), "Ausgaben");
    EXPECT_EQ(ausgabenhilfe::untertitel(&v), "Monat");
    // The grand total comes first, then each year from the newest down: its sum row, followed by
    // its months, also newest first. The columns are year, month, income, spending and balance.
    // For 2024 that is 50 income and -12.50 - 8 = -20.50 spending, so a balance of 29.50. February
    // 2024 has no booking and gets no row.
    const std::vector<std::vector<QString>> erwartet = {
        {"Gesamt", QStringLiteral("\u00fcber alles"), QStringLiteral("150,00\u00a0\u20ac"), QStringLiteral("-60,50\u00a0\u20ac"),
         QStringLiteral("89,50\u00a0\u20ac")},
        {"2024", "Summe 2024", QStringLiteral("50,00\u00a0\u20ac"), QStringLiteral("-20,50\u00a0\u20ac"),
         QStringLiteral("29,50\u00a0\u20ac")},
        {"2024", QStringLiteral("M\u00e4rz"), QStringLiteral("0,00\u00a0\u20ac"), QStringLiteral("-8,00\u00a0\u20ac"),
         QStringLiteral("-8,00\u00a0\u20ac")},
        {"2024", "Januar", QStringLiteral("50,00\u00a0\u20ac"), QStringLiteral("-12,50\u00a0\u20ac"),
         QStringLiteral("37,50\u00a0\u20ac")},
        {"2023", "Summe 2023", QStringLiteral("100,00\u00a0\u20ac"), QStringLiteral("-40,00\u00a0\u20ac"),
         QStringLiteral("60,00\u00a0\u20ac")},
        {"2023", "Dezember", QStringLiteral("0,00\u00a0\u20ac"), QStringLiteral("-40,00\u00a0\u20ac"),
         QStringLiteral("-40,00\u00a0\u20ac")},
        {"2023", "November", QStringLiteral("100,00\u00a0\u20ac"), QStringLiteral("0,00\u00a0\u20ac"),
         QStringLiteral("100,00\u00a0\u20ac")},
    };
    // Asserted, because the loop below uses the model's row number as index into the expected
    // rows.
    ASSERT_EQ(m->rowCount(), static_cast<int>(erwartet.size()));
    for (int r = 0; r < m->rowCount(); ++r) EXPECT_EQ(zeile(m, r), erwartet[static_cast<std::size_t>(r)]) << r;
    // A month with only spending: its balance red like the spending.
    EXPECT_EQ(m->item(2, 4)->foreground().color(), m->item(2, 3)->foreground().color());
    ausgabenhilfe::bild(&v, "monate");

    // The search follows without a rebuild; a search that finds nothing is the empty state.
    v.sucheSetzen("rewe");
    // "rewe" matches the notes of 24 December 2023 and 5 January 2024, so both years stay, each
    // with one booking.
    ASSERT_EQ(v.ergebnis().jahre.size(), 2u);
    // -40 and -12.50 make -52.50; the two salary rows are filtered out, so the income is zero.
    EXPECT_EQ(v.ergebnis().gesamt, (AusgabenMonateAnsicht::Summe{Dezimal(), *Dezimal::lesen("-52.5")}));
    v.sucheSetzen("Tankstelle");
    // The placeholder is asserted before the cast below, which does not check the type itself.
    ASSERT_TRUE(v.platzhalter());
    EXPECT_EQ(static_cast<KeinInhalt*>(v.platzhalter())->titel(), "Keine Buchungen");
    // The empty state takes the place of the whole view, including the title "Ausgaben" that was
    // checked above.
    EXPECT_EQ(ausgabenhilfe::titel(&v), "");
    ausgabenhilfe::bild(&v, "keine-buchungen");
}

// Checks the year view with a gap between the years: headers, rows, change against the year before
// and the bars of the chart.
TEST(AusgabenJahresAnsicht, BalkenTabelleUndVeraenderung) {
    ausgabenhilfe::Lager l;
    // 2021 and 2023: the comparison is with 2022, which has nothing.
    AusgabenJahreAnsicht v(ausgaben("2021-05-01;-100;Urlaub;x\n2023-02-01;-250;Urlaub;y\n2023-03-01;-40;Kino;z\n"
                                    "2023-04-01;30;Lohn;w\n"));
    EXPECT_EQ(ausgabenhilfe::untertitel(&v), "Jahre");
    auto* m = v.modell();
    // Collects the header texts on the spot. 2022 has no bookings and so no column, though the
    // change is still measured against it.
    const QStringList kopf = [&] {
        QStringList k;
        for (int s = 0; s < m->columnCount(); ++s) k << m->horizontalHeaderItem(s)->text();
        return k;
    }();
    EXPECT_EQ(kopf, (QStringList{"Kategorie", "2021", "2023", QStringLiteral("Ver\u00e4nderung"), "%"}));
    // The change is +250 and not +150, because 2022 counts as nothing spent and 2021 is not used
    // in its place. With a base of zero there is no percentage, so that cell stays empty.
    EXPECT_EQ(zeile(m, 0), (std::vector<QString>{"Urlaub", QStringLiteral("100\u00a0\u20ac"), QStringLiteral("250\u00a0\u20ac"),
                                                 QStringLiteral("+250\u00a0\u20ac"), ""}));
    // A year without spending in a category shows an empty cell, not "0 €".
    EXPECT_EQ(zeile(m, 1), (std::vector<QString>{"Kino", "", QStringLiteral("40\u00a0\u20ac"),
                                                 QStringLiteral("+40\u00a0\u20ac"), ""}));
    // 250 + 40 = 290. The 30 of "Lohn" is income: it neither lowers the sum nor gets a row of its
    // own.
    EXPECT_EQ(zeile(m, 2), (std::vector<QString>{"Summe", QStringLiteral("100\u00a0\u20ac"), QStringLiteral("290\u00a0\u20ac"),
                                                 QStringLiteral("+290\u00a0\u20ac"), ""}));
    EXPECT_EQ(m->item(0, 3)->foreground().color(), AusgabenJahreAnsicht::aenderungFarbe(Dezimal(1)));
    EXPECT_TRUE(v.erklaerung()->text().contains("2023 ist das laufende oder letzte Jahr"));

    // One bar per year; the current year is its own set.
    QStackedBarSeries* serie = nullptr;
    // Keeps the first stacked bar series and passes over series of other kinds, for which the cast
    // gives null.
    for (auto* s : v.diagramm()->chart()->series()) serie = serie ? serie : qobject_cast<QStackedBarSeries*>(s);
    ASSERT_TRUE(serie);
    ASSERT_EQ(serie->barSets().size(), 2);
    // Both sets are indexed by year, 0 for 2021 and 1 for 2023. The past years' set therefore
    // holds a 0 at 2023, where the current year's set has its 290.
    EXPECT_EQ(serie->barSets()[0]->at(0), 100);
    EXPECT_EQ(serie->barSets()[0]->at(1), 0);
    EXPECT_EQ(serie->barSets()[1]->at(1), 290);
    ausgabenhilfe::bild(&v, "jahre");
}

// Covers the change column where the comparison is missing, zero or negative, and the order of
// rows with equal amounts.
TEST(AusgabenJahresAnsicht, RandfaelleDerVeraenderung) {
    ausgabenhilfe::Lager l;
    {
        // Spent the year before, nothing this year: "-100 %", the negative amount green.
        AusgabenJahreAnsicht v(ausgaben("2022-01-01;-50;Kino;x\n2023-01-01;-10;Urlaub;y\n2020-01-01;-7;Alt;z\n"));
        // The years are 2020, 2022 and 2023, so a row has six cells. "Urlaub" is in row 0 as the
        // only category with spending in 2023.
        auto* m = v.modell();
        // Both without spending this year: after it, in text order.
        EXPECT_EQ(zeile(m, 2), (std::vector<QString>{"Kino", "", QStringLiteral("50\u00a0\u20ac"), "",
                                                     QStringLiteral("-50\u00a0\u20ac"), "-100 %"}));
        EXPECT_EQ(m->item(2, 4)->foreground().color(), AusgabenJahreAnsicht::aenderungFarbe(Dezimal(-1)));
        // Only before the year before: a zero change with a plus, no per cent.
        EXPECT_EQ(zeile(m, 1), (std::vector<QString>{"Alt", QStringLiteral("7\u00a0\u20ac"), "", "",
                                                     QStringLiteral("+0\u00a0\u20ac"), ""}));
        // Zero has its colour looked up like a positive or negative change, so the cell must match
        // what the function gives for zero.
        EXPECT_EQ(m->item(1, 4)->foreground().color(), AusgabenJahreAnsicht::aenderungFarbe(Dezimal()));
    }
    {
        // One year: the change is the whole amount.
        AusgabenJahreAnsicht v(ausgaben("2023-01-01;-10;B;y\n2023-02-01;-10;A;y\n2023-03-01;-5;;y\n"));
        auto* m = v.modell();
        // Category, 2023, change and per cent: with a single year there is one amount column.
        EXPECT_EQ(m->columnCount(), 4);
        // A and B both cost 10, so the text order decides and A comes first although B was booked
        // earlier.
        EXPECT_EQ(zeile(m, 0), (std::vector<QString>{"A", QStringLiteral("10\u00a0\u20ac"), QStringLiteral("+10\u00a0\u20ac"), ""}));
        EXPECT_EQ(zeile(m, 1)[0], "B");
        // The booking with an empty category is kept under a name of its own; with 5 it is the
        // smallest and comes last.
        EXPECT_EQ(zeile(m, 2)[0], "Ohne Kategorie");
    }
    // Positive amounts only: "Keine Ausgaben", no title.
    AusgabenJahreAnsicht leer(ausgaben("2023-01-01;10;Lohn;x\n"));
    // Without spending no chart is made, so the accessor gives null and the empty state is looked
    // up among the view's children instead.
    EXPECT_FALSE(leer.diagramm());
    auto* k = leer.findChild<KeinInhalt*>();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->titel(), "Keine Ausgaben");
    EXPECT_EQ(k->beschreibung(), "Es gibt noch keine Buchungen mit negativem Betrag.");
    EXPECT_EQ(ausgabenhilfe::titel(&leer), "");
    ausgabenhilfe::bild(&leer, "keine-ausgaben");
}

// The decimal comma must be read alike by both views. They differ only in sign: -12,50 is 12.5 in
// the year view and -12.5 in the month view.
TEST(AusgabenJahresAnsicht, KommaBetragZaehltWieImMonat) {
    ausgabenhilfe::Lager l;
    const Tabelle t = ausgaben("2024-01-05;-12,50;Lebensmittel;x\n");
    AusgabenJahreAnsicht jahre(t);
    EXPECT_EQ(jahre.auswertung().jahresSumme(2024), *Dezimal::lesen("12.5"));
    EXPECT_EQ(AusgabenMonateAnsicht::auswertung(t, "").gesamt.aus, *Dezimal::lesen("-12.5"));
}
