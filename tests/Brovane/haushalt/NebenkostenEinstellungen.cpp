/*
 * Checks the settings pane for the meters: the threshold, the switches and symbol of each meter,
 * and the creation of a new one. Input goes through the real controls, and the effect is then
 * checked in up to three places: the widget, the store and the file on disk. Creating a meter
 * touches two files, a column in Nebenkosten.csv and an entry in Zaehler.json. The failure tests
 * make sure that neither the files nor the display claim a change that was not written.
 */
#include "Brovane/haushalt/NebenkostenEinstellungen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "tests/Brovane/haushalt/HaushaltLager.h"

using namespace haushaltshilfe;

namespace {

// Returns the raw text, because members unknown to the program and the spacing can be checked only
// there, not in the parsed settings.
std::string zaehlerDatei(const Lager& l) { return testhilfe::dateiLesen(l.ort("Zaehler.json")); }

}  // namespace

TEST(NebenkostenEinstellungen, SchwelleZwischenNullUndHundert) {
    Lager lager;
    NebenkostenEinstellungen s(*lager.tiloma);
    EXPECT_EQ(s.schwellenText()->text(), "Gelb bei ± 10 % vom Durchschnitt");
    s.schwelle()->setValue(100);
    EXPECT_EQ(lager.tiloma->zaehler().schwelle, 100);
    // At the upper limit a step has no effect; it neither wraps round nor exceeds 100.
    s.schwelle()->stepUp();
    EXPECT_EQ(s.schwelle()->value(), 100);
    s.schwelle()->setValue(1);
    // Two steps down from 1: the first reaches 0, the second has to stay there.
    s.schwelle()->stepDown();
    s.schwelle()->stepDown();
    EXPECT_EQ(s.schwelle()->value(), 0);
    // Zero is written as a value, not left out. The blanks around the colon are part of the match;
    // the compact file in the next test expects none.
    EXPECT_NE(zaehlerDatei(lager).find("\"schwelle\" : 0"), std::string::npos);
    EXPECT_EQ(s.schwellenText()->text(), "Gelb bei ± 0 % vom Durchschnitt");
    // Typed digits are no input: only stepping changes the threshold.
    QTest::keyClicks(s.schwelle(), "55");
    EXPECT_EQ(s.schwelle()->value(), 0);
    QTest::keyClick(s.schwelle(), Qt::Key_Up);
    EXPECT_EQ(s.schwelle()->value(), 1);
}

TEST(NebenkostenEinstellungen, ZaehlerZeilenSchreibenEineAenderung) {
    // The phone's member and entry that the program does not know stay.
    Lager lager({{"Nebenkosten/Zaehler.json",
                  R"({"format":1,"schwelle":10,"farbe":"blau","zaehler":[{"name":"Wasser","ziel":5},{"name":"Gas","ausgeblendet":true}]})"},
                 {"Nebenkosten/Nebenkosten.csv", "Datum;Solar Garage (kWh);Wasser (m³);Gas (m³)\r\n2026-12-01;1;2;3\r\n"}});
    NebenkostenEinstellungen s(*lager.tiloma);
    // The rows come from the columns of the table, not from the settings, which have no entry for
    // "Solar Garage".
    ASSERT_EQ(s.punkte().size(), 3u);
    ASSERT_TRUE(s.mehrIstGut("Solar Garage"));
    // Ticked without any entry, so the default follows from the name. Clicking therefore has to
    // store an explicit false; merely leaving the member out would bring the tick back.
    EXPECT_TRUE(s.mehrIstGut("Solar Garage")->isChecked());
    s.mehrIstGut("Solar Garage")->click();
    EXPECT_FALSE(s.mehrIstGut("Solar Garage")->isChecked());
    const auto* e = lager.tiloma->zaehler().eintrag("Solar Garage");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->umgedreht, false);
    std::string datei = zaehlerDatei(lager);
    EXPECT_NE(datei.find("\"umgedreht\":false"), std::string::npos);
    EXPECT_NE(datei.find("\"ziel\":5"), std::string::npos);
    EXPECT_NE(datei.find("\"farbe\":\"blau\""), std::string::npos);

    // Visible off and on: the member goes again, the phone's member stays.
    EXPECT_FALSE(s.sichtbar("Gas")->isChecked());
    s.sichtbar("Wasser")->click();
    EXPECT_EQ(lager.tiloma->zaehler().eintrag("Wasser")->ausgeblendet, true);
    s.sichtbar("Wasser")->click();
    datei = zaehlerDatei(lager);
    // Compared as a whole entry: switching back to visible removes the member instead of writing
    // false, and "ziel" is untouched.
    EXPECT_NE(datei.find("{\"name\":\"Wasser\",\"ziel\":5}"), std::string::npos) << datei;
    EXPECT_FALSE(lager.tiloma->zaehler().eintrag("Wasser")->ausgeblendet);
    EXPECT_NE(datei.find("\"ziel\":5"), std::string::npos);

    // The symbol keeps two characters (a joined emoji is one); empty shows the default.
    QLineEdit* symbol = s.symbolFeld("Wasser");
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->text(), "💧");
    symbol->selectAll();
    // Sent as one key press with the whole text, because keyClicks would send the joined emoji in
    // separate UTF-16 units. The family counts as one character and "a" as the second, so "b" is
    // cut.
    QTest::sendKeyEvent(QTest::Press, symbol, Qt::Key_unknown, QStringLiteral("👨‍👩‍👧ab"), Qt::NoModifier);
    EXPECT_EQ(symbol->text(), "👨‍👩‍👧a");
    EXPECT_EQ(lager.tiloma->zaehler().eintrag("Wasser")->emoji, "👨‍👩‍👧a");
    symbol->selectAll();
    QTest::keyClick(symbol, Qt::Key_Backspace);
    // The store keeps an empty symbol while the field shows the default again, so field text and
    // stored value differ on purpose.
    EXPECT_EQ(lager.tiloma->zaehler().eintrag("Wasser")->emoji, "");
    EXPECT_EQ(symbol->text(), "💧");
    s.resize(440, 700);
    s.show();
    testhilfe::testbild(&s, "zaehler");
}

TEST(NebenkostenEinstellungen, AnlegenSchreibtSpalteUndEintrag) {
    Lager lager;
    NebenkostenEinstellungen s(*lager.tiloma);
    EXPECT_FALSE(s.anlegenKnopf()->isEnabled());
    // Blanks and tabs alone are no name, so the button stays off.
    s.neuerName()->setText(" \t ");
    EXPECT_FALSE(s.anlegenKnopf()->isEnabled());
    s.neuerName()->setText(" Wasser Keller ");
    s.neueEinheit()->setText("m³");
    ASSERT_TRUE(s.anlegenKnopf()->isEnabled());
    s.anlegenKnopf()->click();
    // The name is trimmed before it is used, and success resets the fields for the next meter.
    EXPECT_EQ(s.meldung(), "„Wasser Keller“ ist angelegt.");
    EXPECT_TRUE(s.neuerName()->text().isEmpty());
    EXPECT_EQ(s.neuesEmoji()->text(), "📟");
    const std::string csv = testhilfe::dateiLesen(lager.ort("Nebenkosten.csv"));
    // The byte order mark and the CRLF line ends have to be there, and the new column comes last
    // with its unit in brackets. The literal is split because the "D" of "Datum" is a hex digit
    // and would otherwise be read as part of the escape \xBF.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF" "Datum;Uhrzeit;Strom (kWh);Netz (kWh);PV Dach (kWh);Wasser (m³);Gas (m³);Wasser Keller (m³)\r\n"));
    // Existing rows get an empty cell at the end, so every row matches the longer header.
    EXPECT_NE(csv.find("7396,2;\r\n"), std::string::npos);
    const auto* e = lager.tiloma->zaehler().eintrag("Wasser Keller");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->emoji, "📟");
    EXPECT_EQ(s.punkte().back().name, "Wasser Keller");

    // Once more: it is there; the fields keep their text.
    s.neuerName()->setText("wasser keller");
    s.neueEinheit()->setText("m³");
    s.anlegenKnopf()->click();
    EXPECT_EQ(s.meldung(), "Diesen Zähler gibt es schon.");
    EXPECT_EQ(s.neuerName()->text(), "wasser keller");
}

TEST(NebenkostenEinstellungen, NamenDieNichtZurueckgelesenWerden) {
    struct Fall {
        const char* name;
        const char* einheit;
        bool geht;
    };
    // A name has to come back unchanged from the header "name (unit)". The words for date and time
    // are reserved whatever their case, blanks or unit, but only as whole names, so "Zeitzone"
    // passes. "Wasser (alt)" fails alone, as its bracket would read as the unit, and passes with
    // "m³" behind it. Line breaks in the name and brackets in the unit are refused.
    for (const Fall& f : {Fall{"Wasser Keller", "m³", true}, Fall{"Datum", "", false}, Fall{" date ", "", false},
                          Fall{"UHRZEIT", "h", false}, Fall{"Time", "", false}, Fall{"Zeitzone", "", true},
                          Fall{"Wasser\nKeller", "", false}, Fall{"Wasser", "m(3)", false}, Fall{"Wasser (alt)", "", false},
                          Fall{"Wasser (alt)", "m³", true}, Fall{"Heizung", "Einheiten", false}, Fall{"Heizung", "kWhx", true}})
        EXPECT_EQ(NebenkostenEinstellungen::nameGeht(QString::fromUtf8(f.name), QString::fromUtf8(f.einheit)), f.geht) << f.name;
    // Each flag consists of two code points but counts as one character, so both stay and the "x"
    // goes.
    EXPECT_EQ(NebenkostenEinstellungen::symbolKuerzen("🇩🇪🇫🇷x"), "🇩🇪🇫🇷");

    Lager lager;
    NebenkostenEinstellungen s(*lager.tiloma);
    s.neuerName()->setText("Datum");
    // The button is enabled for a reserved name; the refusal comes with the click, as a message
    // that gives the reason.
    s.anlegenKnopf()->click();
    EXPECT_EQ(s.meldung(),
              "Dieser Name geht nicht: Datum und Uhrzeit sind eigene Spalten, Klammern trennen die Einheit ab.");
    EXPECT_EQ(s.neuerName()->text(), "Datum");
}

TEST(NebenkostenEinstellungen, FehlgeschlagenesSchreibenOhneEintrag) {
    Lager lager;
    NebenkostenEinstellungen s(*lager.tiloma);
    // A file that cannot be replaced, for root as well: a folder stands in its place.
    const auto datei = lager.ort("Nebenkosten.csv");
    std::filesystem::remove(datei);
    // The inner folder keeps the outer one from being empty, so it cannot simply be replaced by a
    // file.
    std::filesystem::create_directories(datei / "belegt");
    s.neuerName()->setText("Wasser Keller");
    s.anlegenKnopf()->click();
    ASSERT_TRUE(s.meldung());
    EXPECT_TRUE(s.meldung()->startsWith("Nebenkosten.csv konnte nicht geschrieben werden: ")) << s.meldung()->toStdString();
    EXPECT_EQ(s.meldung(), QString::fromStdString(lager.tiloma->fehler().value_or("")));
    // The column is written first: when that fails, no entry may remain for a meter without a
    // column.
    EXPECT_FALSE(lager.tiloma->zaehler().eintrag("Wasser Keller"));
    EXPECT_EQ(s.neuerName()->text(), "Wasser Keller");

    // A settings write that fails keeps the store's settings, and the box shows them again.
    const auto einstellungen = lager.ort("Zaehler.json");
    std::filesystem::remove(einstellungen);
    std::filesystem::create_directories(einstellungen / "belegt");
    ASSERT_TRUE(s.sichtbar("Strom")->isChecked());
    s.sichtbar("Strom")->click();
    // The click had already cleared the box; after the failed write it has to return to what the
    // store still holds.
    EXPECT_TRUE(s.sichtbar("Strom")->isChecked());
    EXPECT_FALSE(lager.tiloma->zaehler().eintrag("Strom"));
    EXPECT_TRUE(lager.tiloma->fehler().value_or("").starts_with("Zaehler.json konnte nicht geschrieben werden: "));

    // A store without a folder has no table to extend, so creating a meter ends with a message.
    Tabellen ohne;
    NebenkostenEinstellungen leer(*ohne.tiloma);
    EXPECT_TRUE(leer.punkte().empty());
    leer.neuerName()->setText("Wasser");
    leer.anlegenKnopf()->click();
    EXPECT_EQ(leer.meldung(), "Nebenkosten.csv wurde nicht gefunden.");
}

// A "Nebenkosten.csv" that is there but does not read is named with its reason, not as
// missing, and "Anlegen" stays off: a new column would replace the file.
TEST(NebenkostenEinstellungen, UnlesbareDateiWirdGenannt) {
    // The byte E4 is "ä" in Latin-1. In UTF-8 it would need continuation bytes, and the "l" after
    // it is none, so the whole file is rejected although the other rows are fine.
    const std::string inhalt = "Datum;Strom (kWh)\r\n2026-12-01;1\r\n2026-12-02;K\xe4lte\r\n";
    Lager lager({{"Nebenkosten/Nebenkosten.csv", inhalt}});
    NebenkostenEinstellungen s(*lager.tiloma);
    const QString text = "Nebenkosten.csv kann nicht gelesen werden: Die Datei ist nicht als UTF-8 lesbar.";
    // The reason is there as soon as the pane is built, before any click.
    EXPECT_EQ(s.meldung(), text);
    s.neuerName()->setText("Wasser");
    EXPECT_FALSE(s.anlegenKnopf()->isEnabled());
    // Called directly because a click on a disabled button does nothing: the method itself has to
    // refuse as well, and the file must stay the same byte for byte.
    s.anlegen();
    EXPECT_EQ(s.meldung(), text);
    EXPECT_EQ(testhilfe::dateiLesen(lager.ort("Nebenkosten.csv")), inhalt);
}
