// The income view: year rows and forecast, exclusions, the month mode and its
// sheet, the grid by kind, and the orders of years, months and kinds.
#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLegend>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStandardItemModel>

#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ausgaben/EinnahmenAnsicht.h"
#include "Brovane/ausgaben/EinnahmenNachArt.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/Brovane/ausgaben/Hilfe.h"
#include "tests/hilfe/Testbild.h"

using ausgabenhilfe::tabelle;

namespace {

// Puts the header in front of rows of month, kind and amount, each ending with its own line break.
Tabelle einnahmen(const std::string& zeilen) { return tabelle("Monat;Art;Betrag\n" + zeilen); }

// Three months of salary in 12025 and 12026, so that 12026 has a forecast.
const char* dreiMonate = "12025 Jan;Gehalt;3.000,00 \xe2\x82\xac\n12025 Feb;Gehalt;3.000,00 \xe2\x82\xac\n"
                         "12025 M\xc3\xa4r;Gehalt;3.000,00 \xe2\x82\xac\n12025 Apr;Gehalt;3.000,00 \xe2\x82\xac\n"
                         "12026 Jan;Gehalt;3.000,00 \xe2\x82\xac\n12026 Feb;Gehalt;3.100,00 \xe2\x82\xac\n"
                         "12026 M\xc3\xa4r;Gehalt;3.200,00 \xe2\x82\xac\n12026 Jan;Kindergeld;250,00 \xe2\x82\xac\n";

// A fixed day, handed to the views as a function, so that forecasts and month choices do not
// depend on the day the tests run. The date exists, so the result can be dereferenced.
Tag maerz2026() { return *Tag::init(2026, 3, 20); }

// Takes the header texts in column order; each column must have a header item, since it is
// dereferenced unchecked.
QStringList kopf(QStandardItemModel* m) {
    QStringList k;
    for (int s = 0; s < m->columnCount(); ++s) k << m->horizontalHeaderItem(s)->text();
    return k;
}

// Gives the chart's first stacked bar series, or null if it has none.
QStackedBarSeries* balken(Diagramm* d) {
    for (auto* s : d->chart()->series())
        if (auto* b = qobject_cast<QStackedBarSeries*>(s)) return b;
    return nullptr;
}

}  // namespace

// Checks the wording of forecast and percentages. The year 2026 is written as 12026, and the
// trailing ",0" is dropped: 0.9 gives 10 and not 10,0.
TEST(EinnahmenTexte, PrognoseUntertitelUndProzent) {
    const struct {
        // The ratio to the year before: 1.053 reads as +5,3 %, and 1.0 as +0 %.
        double faktor;
        // The last month of the compared span, which starts in January: 3 gives "Jan–Mär".
        std::int64_t monat;
        const char* text;
    } faelle[] = {
        {1.053, 3, "Prognose 12026: Jan\u2013M\u00e4r +5,3 % gegen Vorjahr"},
        {0.9, 3, "Prognose 12026: Jan\u2013M\u00e4r \u221210 % gegen Vorjahr"},
        {1.0, 11, "Prognose 12026: Jan\u2013Nov +0 % gegen Vorjahr"},
    };
    for (const auto& f : faelle) {
        Einnahmenprognose p;
        p.jahr = 2026;
        p.letzterMonat = f.monat;
        p.faktor = f.faktor;
        EXPECT_EQ(EinnahmenAnsicht::prognoseText(p), QString::fromUtf8(f.text));
    }
    // Takes the change itself and not the ratio, so 0.053 here matches a factor of 1.053 above.
    // Its minus is the plain hyphen, while the forecast text uses the typographic minus sign.
    EXPECT_EQ(EinnahmenAnsicht::prozentText(0.053), QStringLiteral("+5,3\u00a0%"));
    EXPECT_EQ(EinnahmenAnsicht::prozentText(0), QStringLiteral("+0\u00a0%"));
    EXPECT_EQ(EinnahmenAnsicht::prozentText(-0.1), QStringLiteral("-10\u00a0%"));
}

// The year comes from the last four characters of the first word: "12026" and "x2026" both give
// 2026, while "026" is too short. Month names match in any case and with a composed or decomposed
// "ä", but "Mrz" and the English "March" are refused, and so is a third word.
TEST(EinnahmenTexte, JahrUndMonatAusText) {
    using JM = std::optional<std::pair<std::int64_t, int>>;
    const struct {
        const char* text;
        JM erwartet;
    } faelle[] = {
        {"12026 Jan", JM({2026, 1})},       {"2026 Jan", JM({2026, 1})},
        {"12026  M\u00e4r", JM({2026, 3})}, {"12026 Ma\u0308r", JM({2026, 3})},
        {"12026 m\u00e4rz", JM({2026, 3})}, {"12026 DEZ", JM({2026, 12})},
        {"12026 Mrz", std::nullopt},        {"12026 March", std::nullopt},
        {"026 Jan", std::nullopt},          {"12026 Jan x", std::nullopt},
        {"12026-01", std::nullopt},         {"x2026 Jan", JM({2026, 1})},
    };
    for (const auto& f : faelle) EXPECT_EQ(BereichAnsicht::jahrMonatAusText(f.text), f.erwartet) << f.text;
}

// Checks year table and chart with a forecast, then the same view without one.
TEST(EinnahmenAnsichtJahre, TabelleDiagrammUndPrognose) {
    ausgabenhilfe::Lager l;
    EinnahmenAnsicht v(*l.tiloma, einnahmen(dreiMonate), {&l.einstellungen, maerz2026});
    EXPECT_EQ(v.sicht(), "Jahre");
    ASSERT_TRUE(v.prognose());
    EXPECT_EQ(ausgabenhilfe::titel(&v), "Einnahmen");
    // Only the start is compared: the percentage itself is left to the forecast calculation.
    EXPECT_TRUE(ausgabenhilfe::untertitel(&v).startsWith(QStringLiteral("Prognose 12026: Jan\u2013M\u00e4r +")));
    auto* m = v.jahrModell();
    ASSERT_TRUE(m);
    EXPECT_EQ(kopf(m), (QStringList{"Jahr", "Einnahmen", "Prognose", QStringLiteral("Ver\u00e4nderung"), "%"}));
    // Two years, newest first, and the sum row below them.
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->item(0, 0)->text(), "12026");
    // 3.000 + 3.100 + 3.200 of salary and 250 of "Kindergeld" make 9.550.
    EXPECT_EQ(m->item(0, 1)->text(), QStringLiteral("9.550,00\u00a0\u20ac"));
    EXPECT_FALSE(m->item(0, 2)->text().isEmpty());
    EXPECT_FALSE(m->item(0, 2)->toolTip().isEmpty());
    // The latest year compares on its forecast.
    const Dezimal prognose = *v.jahrZeilen().back().prognose;
    // The rows behind the table run oldest first, so the last one is 12026. 12000 is the sum of
    // 12025, four months of 3.000. Comparing the income so far would give 9.550 - 12.000 = -2.450
    // and make a running year look like a loss.
    EXPECT_EQ(*v.jahrZeilen().back().aenderung, prognose - Dezimal(12000));
    EXPECT_EQ(m->item(1, 0)->text(), "12025");
    // 12025 is the oldest year and has nothing to be compared with.
    EXPECT_EQ(m->item(1, 3)->text(), "");
    EXPECT_EQ(m->item(2, 0)->text(), "Summe");
    // 9.550 + 12.000; the forecast is not part of the sum.
    EXPECT_EQ(m->item(2, 1)->text(), QStringLiteral("21.550,00\u00a0\u20ac"));
    EXPECT_EQ(m->item(2, 2)->text(), "");

    auto* serie = balken(v.diagramm());
    ASSERT_TRUE(serie);
    ASSERT_EQ(serie->barSets().size(), 2);
    EXPECT_EQ(serie->barSets()[1]->label(), "Prognose");
    // The bars run oldest first, so index 1 is 12026. The forecast set holds only the amount still
    // expected, because it is stacked on the income already there.
    EXPECT_DOUBLE_EQ(serie->barSets()[1]->at(1), v.prognose()->erwartungOffen.alsDouble());
    EXPECT_TRUE(v.diagramm()->chart()->legend()->isVisible());
    ausgabenhilfe::bild(&v, "jahre-prognose");

    // Without a forecast: no orange bar and no legend.
    EinnahmenAnsicht ohne(*l.tiloma, einnahmen("12025 Jan;Gehalt;100\n12024 Jan;Gehalt;0\n12023 Jan;Gehalt;50\n"),
                          {&l.einstellungen, maerz2026});
    ASSERT_FALSE(ohne.prognose());
    EXPECT_EQ(balken(ohne.diagramm())->barSets().size(), 1);
    EXPECT_FALSE(ohne.diagramm()->chart()->legend()->isVisible());
    // After a year summing to 0: a change but no per cent; the oldest has neither.
    auto* om = ohne.jahrModell();
    // 2025 has 100 after a year of 0, so the change is +100 but a percentage would divide by zero.
    EXPECT_EQ(om->item(0, 3)->text(), QStringLiteral("+100,00\u00a0\u20ac"));
    EXPECT_EQ(om->item(0, 4)->text(), "");
    // From 50 in 2023 to 0 in 2024: the whole amount is gone, which is -100 %.
    EXPECT_EQ(om->item(1, 4)->text(), QStringLiteral("-100\u00a0%"));
    EXPECT_EQ(om->item(2, 3)->text(), "");
}

// A missing amount column and a missing table both leave the view without year table and title; a
// valid header alone is enough to build it.
TEST(EinnahmenAnsichtJahre, LeereUndUngueltigeTabellen) {
    ausgabenhilfe::Lager l;
    EinnahmenAnsicht zwei(*l.tiloma, tabelle("Monat;Art\n12026 Jan;Gehalt\n"), {&l.einstellungen, maerz2026});
    EXPECT_FALSE(zwei.jahrModell());
    EXPECT_EQ(ausgabenhilfe::titel(&zwei), "");
    EinnahmenAnsicht keine(*l.tiloma, std::nullopt, {&l.einstellungen, maerz2026});
    EXPECT_FALSE(keine.jahrModell());
    // A valid header without rows: only "Summe" of 0.
    EinnahmenAnsicht leer(*l.tiloma, einnahmen(""), {&l.einstellungen, maerz2026});
    ASSERT_TRUE(leer.jahrModell());
    ASSERT_EQ(leer.jahrModell()->rowCount(), 1);
    EXPECT_EQ(leer.jahrModell()->item(0, 1)->text(), QStringLiteral("0,00\u00a0\u20ac"));
    EXPECT_FALSE(leer.diagramm()->chart()->legend()->isVisible());
}

// The year key is the first five characters of the month text, so "2025 Jan" gives "2025 " with a
// trailing space. Keys are ordered as text, and "2" sorts after "1", so this key ranks above
// "12025" although both mean the same year.
TEST(EinnahmenAnsichtOrdnung, VierstelligesJahrIstDasNeueste) {
    ausgabenhilfe::Lager l;
    const Tabelle t = einnahmen("2025 Jan;Gehalt;10\n12025 Jan;Gehalt;20\n12024 Jan;Gehalt;30\n");
    EinnahmenAnsicht v(*l.tiloma, t, {&l.einstellungen, maerz2026});
    // Rightmost bar, first row of the year table, first row of the grid.
    auto* achse = qobject_cast<QBarCategoryAxis*>(v.diagramm()->chart()->axes(Qt::Horizontal).value(0));
    if (achse) EXPECT_EQ(achse->categories().last(), "2025 ");
    EXPECT_EQ(v.jahrZeilen().back().jahr, "2025 ");
    EXPECT_EQ(v.jahrModell()->item(0, 0)->text(), "2025 ");
    // Row 2 is the last year, just above the sum row.
    EXPECT_EQ(v.jahrModell()->item(2, 0)->text(), "12024");
    v.sichtSetzen("Nach Art");
    auto* raster = static_cast<EinnahmenNachArt*>(v.nachArt());
    ASSERT_TRUE(raster);
    // The grid must use the same order as the year table, or the same data would be listed
    // differently in two modes.
    EXPECT_EQ(raster->auswertung().jahre, (std::vector<std::string>{"2025 ", "12025", "12024"}));
}

// Checks the month entries without a view: their order, the fallback for an unknown selection and
// what happens to the month when the year changes.
TEST(EinnahmenAnsichtOrdnung, MonateUndJahreswahl) {
    const Tabelle t = einnahmen("12025 Dez;A;1\n12026 Jan;A;2\n12026 M\xc3\xa4r;A;3\n2026 Jan;B;4\n12026 Mrz;C;5\n");
    const auto e = EinnahmenRechnung::monatsEintraege(t);
    std::vector<std::string> keys;
    for (const auto& x : e) keys.push_back(x.key);
    // "12026 Mrz" is no month; the two spellings of January stand side by side.
    EXPECT_EQ(keys, (std::vector<std::string>{"12026 M\xc3\xa4r", "12026 Jan", "2026 Jan", "12025 Dez"}));
    // "12026" and "2026" are one year here, unlike in the year table, where the text counts.
    EXPECT_EQ(EinnahmenRechnung::jahre(e), (std::vector<std::int64_t>{2026, 2025}));
    // An empty or unknown key falls back to the newest entry, so a selection whose month has
    // vanished still shows something.
    EXPECT_EQ(EinnahmenRechnung::aktueller(e, "")->key, "12026 M\xc3\xa4r");
    EXPECT_EQ(EinnahmenRechnung::aktueller(e, "weg")->key, "12026 M\xc3\xa4r");
    // March and both spellings of January.
    EXPECT_EQ(EinnahmenRechnung::monateDesJahres(e, 2026).size(), 3u);
    // Within a year the months run from January on, the reverse of the entry list.
    EXPECT_EQ(EinnahmenRechnung::monateDesJahres(e, 2026).front().monat, 1);
    const struct {
        const char* monat;
        std::int64_t jahr;
        const char* erwartet;
    } wahl[] = {
        {"12026 M\xc3\xa4r", 2025, "12025 Dez"},  // 2025 has no March: its newest month
        {"12025 Dez", 2026, "12026 M\xc3\xa4r"},  // 2026 has no December
        {"12026 Jan", 2026, "12026 Jan"},          // keeps January
        {"12026 Jan", 2024, "12026 Jan"},          // no entry of that year: unchanged
    };
    // The same month is kept if the chosen year has it, otherwise that year's newest is taken; a
    // year without entries changes nothing. "12026 Jan" stays as it is and does not jump to the
    // other spelling "2026 Jan".
    for (const auto& w : wahl) EXPECT_EQ(EinnahmenRechnung::jahrWaehlen(e, w.monat, w.jahr), w.erwartet) << w.monat;
    // A month without a year is no entry.
    EXPECT_TRUE(EinnahmenRechnung::monatsEintraege(einnahmen("Jan;A;1\n")).empty());
}

// Unticking a row must reach the month sum, year sum, forecast and grid by kind, and ticking it
// again must restore them all.
TEST(EinnahmenAnsichtMonate, AbhakenNimmtDieZeileAusAllenSummen) {
    ausgabenhilfe::Lager l;
    EinnahmenAnsicht v(*l.tiloma, einnahmen(dreiMonate), {&l.einstellungen, maerz2026});
    // A copy, so it still holds the old forecast after the view has recalculated.
    const auto vorher = *v.prognose();
    v.sichtSetzen("Monate");
    v.jahrWaehlen(2026);
    v.monatWaehlen("12026 Jan");
    ASSERT_TRUE(v.monatModell());
    ASSERT_EQ(v.monatModell()->rowCount(), 2);
    EXPECT_EQ(v.summeGewaehlt(), Dezimal(3250));
    // January to March of 2026; the four months of 2025 are not offered.
    EXPECT_EQ(v.monatAuswahl()->count(), 3);
    EXPECT_EQ(v.jahrAuswahl()->currentText(), "2026");

    // Row 0 is the January salary of 3.000.
    v.ausschliessenUmschalten(v.monatsZeilen()[0]);
    // An excluded row is remembered by month, kind and amount text joined with "|", not by its
    // position in the table.
    EXPECT_EQ(l.einstellungen.value("einnahmenAusgeschlossen").toString(),
              QStringLiteral("12026 Jan|Gehalt|3.000,00 \u20ac"));
    // 3.250 - 3.000 = 250. The row itself stays in the list, unticked and struck through, so it
    // can be ticked again.
    EXPECT_EQ(v.summeGewaehlt(), Dezimal(250));
    EXPECT_EQ(v.monatModell()->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(v.monatModell()->item(0, 2)->font().strikeOut());
    // The year loses the same amount: 9.550 - 3.000 = 6.550.
    EXPECT_EQ(v.jahrZeilen().back().summe, Dezimal(6550));
    EXPECT_NE(*v.prognose(), vorher);
    ausgabenhilfe::bild(&v, "monat-ohne-gehalt");
    v.sichtSetzen("Nach Art");
    // 3.100 + 3.200, the salaries of February and March.
    EXPECT_EQ(static_cast<EinnahmenNachArt*>(v.nachArt())->auswertung().summen.at("12026").at("Gehalt"), Dezimal(6300));

    // Ticked again: everything back, the setting empty.
    v.sichtSetzen("Monate");
    // The excluded row has kept its place, so index 0 is the salary again.
    v.ausschliessenUmschalten(v.monatsZeilen()[0]);
    EXPECT_EQ(l.einstellungen.value("einnahmenAusgeschlossen").toString(), "");
    EXPECT_EQ(*v.prognose(), vorher);
}

TEST(EinnahmenAnsichtMonate, ZeigeModusWechseltNurDieSicht) {
    ausgabenhilfe::Lager l;
    EinnahmenAnsicht v(*l.tiloma, einnahmen(dreiMonate), {&l.einstellungen, maerz2026});
    // The mode is requested through the shared notification object. "Tabelle" is no mode of this
    // view and must leave it on "Jahre".
    emit Benachrichtigungen::instanz().MervaskZeigeModus(QVariant(QStringLiteral("Tabelle")));
    EXPECT_EQ(v.sicht(), "Jahre");
    emit Benachrichtigungen::instanz().MervaskZeigeModus(QVariant(QStringLiteral("Monate")));
    EXPECT_EQ(v.sicht(), "Monate");
    emit Benachrichtigungen::instanz().MervaskZeigeModus(QVariant(QStringLiteral("Nach Art")));
    EXPECT_EQ(v.sicht(), "Nach Art");
    EXPECT_TRUE(v.nachArt());
}

// Adds a row through the sheet and reads the file back. The test enters no month: the row goes to
// March 2026, the month of the fixed day, which the file does not have yet.
TEST(EinnahmenAnsichtBlatt, HinzufuegenSchreibtAnDieStelleImJahr) {
    const std::string datei = "\xef\xbb\xbfMonat;Art;Betrag\r\n12026 Feb;Gehalt;3.000,00 \xe2\x82\xac\r\n"
                              "12026 Apr;Gehalt;3.000,00 \xe2\x82\xac\r\n";
    ausgabenhilfe::Lager l(std::map<std::string, std::string>{{"Auswertungen/Einnahmen.csv", datei}});
    const Tabelle t = l.tiloma->tabellen().at("Einnahmen");
    EinnahmenAnsicht v(*l.tiloma, t, {&l.einstellungen, maerz2026});
    v.sichtSetzen("Monate");
    v.blattOeffnen();
    auto* b = v.blatt();
    ASSERT_TRUE(b && b->isVisible());
    // A blank kind or an amount without digits keeps "Hinzufügen" off.
    const struct {
        const char* art;
        const char* betrag;
        bool an;
    } eingaben[] = {{"  ", "-50", false},         {"Steuern", "abc", false},    {"Steuern", "0", false},
                    {"Steuern", "1,5e3", false},   {"Steuern", "0,004", false},  {"Steuern", "2000000000000", false},
                    {"Steuern", "-50", true}};
    // "0,004" is refused although it is not zero, as it is less than a cent; exponents and very
    // large numbers are refused too, while negative amounts are allowed. The valid pair must stay
    // last, because its values are still in the fields when the button is clicked below.
    for (const auto& e : eingaben) {
        b->artFeld()->setText(e.art);
        b->betragFeld()->setText(e.betrag);
        EXPECT_EQ(b->hinzufuegenKnopf()->isEnabled(), e.an) << e.art << " " << e.betrag;
    }
    testhilfe::testbild(b, "blatt");
    b->hinzufuegenKnopf()->click();
    EXPECT_FALSE(b->isVisible());
    const std::string csv = testhilfe::dateiLesen(TilomaOrdner(l.ordner()).csvUrl("Einnahmen"));
    // One search checks three things: the new row stands between February and April, "-50" is
    // written out as "-50,00 €", and the CRLF line ends are kept.
    EXPECT_NE(csv.find("12026 Feb;Gehalt;3.000,00 \xe2\x82\xac\r\n12026 M\xc3\xa4r;Steuern;-50,00 \xe2\x82\xac\r\n12026 Apr"),
              std::string::npos)
        << csv;
    // The view moves on to the month just added.
    EXPECT_EQ(v.monat(), "12026 M\xc3\xa4r");
    EXPECT_EQ(v.aktuellerMonat()->key, "12026 M\xc3\xa4r");
    // After a successful write the stored input is empty, ready for the next entry.
    EXPECT_TRUE(v.neuArt.isEmpty());
    EXPECT_TRUE(v.neuBetrag.isEmpty());
}

TEST(EinnahmenAnsichtBlatt, OhneOrdnerOderBeiFehlerBleibtDieEingabe) {
    {
        // Without a shared folder nothing can be added.
        ausgabenhilfe::Lager l;
        EinnahmenAnsicht v(*l.tiloma, einnahmen(dreiMonate), {&l.einstellungen, maerz2026});
        v.blattOeffnen();
        v.blatt()->artFeld()->setText("Steuern");
        v.blatt()->betragFeld()->setText("-50");
        // Kind and amount are valid here, so only the missing folder can keep the button off.
        EXPECT_FALSE(v.blatt()->hinzufuegenKnopf()->isEnabled());
    }
    // The file's place is taken by a folder: the write fails and the sheet keeps its values.
    ausgabenhilfe::Lager l(std::map<std::string, std::string>{{"Auswertungen/Einnahmen.csv/besetzt", "x"}});
    EinnahmenAnsicht v(*l.tiloma, einnahmen(dreiMonate), {&l.einstellungen, maerz2026});
    v.blattOeffnen();
    v.blatt()->artFeld()->setText("Steuern");
    v.blatt()->betragFeld()->setText("-50");
    // The blocked file is not noticed beforehand; the failure only shows when the click tries to
    // write.
    ASSERT_TRUE(v.blatt()->hinzufuegenKnopf()->isEnabled());
    v.blatt()->hinzufuegenKnopf()->click();
    EXPECT_TRUE(v.blatt()->isVisible());
    EXPECT_EQ(v.blatt()->artFeld()->text(), "Steuern");
    // The input is kept as typed, not in the written form "-50,00 €", so the user can simply try
    // again.
    EXPECT_EQ(v.neuBetrag, "-50");
}

// Checks which kinds get a column of their own in the grid and in which order, first with ten
// plain kinds and then with the special cases added to the same rows.
TEST(EinnahmenNachArtRaster, SpaltenNachRangSteuernUndMiete) {
    ausgabenhilfe::Lager l;
    std::string zeilen;
    // Ten kinds, K01 smallest; K01 and K02 land in "Übrige".
    for (int i = 1; i <= 10; ++i) zeilen += "12026 Jan;K" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ";" + std::to_string(i * 100) + "\n";
    EinnahmenNachArt zehn(einnahmen(zeilen));
    // The amounts run from 100 for K01 to 1000 for K10, and the eight largest get columns, largest
    // first.
    EXPECT_EQ(zehn.auswertung().arten, (std::vector<std::string>{"K10", "K09", "K08", "K07", "K06", "K05", "K04", "K03"}));
    // Column 0 is the year and 1 to 8 are the kinds, so the two closing columns start at 9.
    EXPECT_EQ(kopf(zehn.modell()).mid(9), (QStringList{QStringLiteral("\u00dcbrige"), "Summe"}));
    // K01 and K02: 100 + 200.
    EXPECT_EQ(zehn.modell()->item(0, 9)->text(), QStringLiteral("300\u00a0\u20ac"));
    // 100 times the sum of 1 to 10; the total includes what is gathered under "Übrige".
    EXPECT_EQ(zehn.modell()->item(0, 10)->text(), QStringLiteral("5.500\u00a0\u20ac"));
    ausgabenhilfe::bild(&zehn, "zehn-arten");

    // Negative "Steuern" and "Miete" come after the eight; "Ohne Art" is a kind like any other;
    // a kind that cancels out to 0 is none; a kind only in old years lands in "Übrige".
    zeilen += "12026 Feb;Steuern;-50\n12026 Feb;Miete;-10\n12026 Feb;  ;2000\n12026 Mai;Null;5\n12026 Jun;Null;-5\n"
              "12019 Jan;Alt;70\n12020 Jan;X;1\n12021 Jan;X;1\n12022 Jan;X;1\n12023 Jan;X;1\n12024 Jan;X;1\n12025 Jan;X;1\n";
    EinnahmenNachArt v(einnahmen(zeilen));
    const auto& a = v.auswertung();
    // "Ohne Art" leads with 2000 and takes one of the eight places, which pushes K03 into
    // "Übrige". "Steuern" and "Miete" are added on top of the eight, so "Übrige" moves to column
    // 11.
    EXPECT_EQ(a.arten, (std::vector<std::string>{"Ohne Art", "K10", "K09", "K08", "K07", "K06", "K05", "K04", "Steuern",
                                                 "Miete"}));
    EXPECT_EQ(a.jahre.front(), "12026");
    EXPECT_EQ(a.jahre.back(), "12019");
    // The grid has no sum row, so its last row is the oldest year, 12019.
    const int zeile2019 = v.modell()->rowCount() - 1;
    EXPECT_EQ(v.modell()->item(zeile2019, 11)->text(), QStringLiteral("70\u00a0\u20ac"));
    // Column 9 is "Steuern", the first one after the eight ranked kinds.
    EXPECT_EQ(v.modell()->item(0, 9)->text(), QStringLiteral("-50\u00a0\u20ac"));
    // A table without usable rows: the header "Jahr", "Übrige", "Summe".
    EinnahmenNachArt leer(einnahmen("Jan;A;1\n"));
    EXPECT_EQ(kopf(leer.modell()), (QStringList{"Jahr", QStringLiteral("\u00dcbrige"), "Summe"}));
    EXPECT_EQ(leer.modell()->rowCount(), 0);
}
