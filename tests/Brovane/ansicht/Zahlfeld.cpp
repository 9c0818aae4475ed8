/*
 * Types texts into the amount field and the plain number field and compares what they read, refuse
 * or show with fixed expectations. `gelesen` folds a field's state into one string, so a number, a
 * refusal and an allowed empty field can stand in the same table column. No window is shown and no
 * key is pressed: `setText` stands for typing, and emitting `editingFinished` by hand stands for
 * leaving the field. The fields are reused from text to text, so a result must not depend on what
 * was read before.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <string>

#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "tests/hilfe/QtUmgebung.h"

namespace {

// The value a field read, as plain decimal text, or "-" for a refusal.
std::string gelesen(Zahlfeld& f, const char* getippt) {
    // The state is asked for right after this call without running the event loop, so the field
    // has to read its text synchronously.
    f.setText(QString::fromUtf8(getippt));
    // A refusal has two further duties that are checked for each refused text here: no value may
    // be left over from an earlier text, and there must be a reason to show.
    if (!f.gueltig()) {
        EXPECT_FALSE(f.wert()) << getippt;
        EXPECT_FALSE(f.fehler().isEmpty()) << getippt;
        return "-";
    }
    // Valid without a value is a state of its own, reached when an empty field is allowed.
    return f.wert() ? f.wert()->text() : "leer";
}

}  // namespace

// What a German user types, and what the amount field (cents, half away from
// zero, up to 10^12) and the plain number field read from it.
TEST(Zahlfeld, GetippteTexteWerdenGelesenOderAbgelehnt) {
    testhilfe::qtAnwendung();
    struct Fall {
        const char* getippt;
        const char* betrag;
        const char* zahl;
    };
    // A dot counts as grouping only where full groups of three follow: "2.400" is 2400, "2.5" is
    // 2.5 and "1.2345" is refused. The amount column also rounds: "0.125" is 12.5 cents and
    // becomes 0.13, while the plain field keeps 0.125. Fourteen decimals are still read, fifteen
    // are refused by both fields.
    const Fall faelle[] = {
        {"1.234,56", "1234.56", "1234.56"},
        {"1.234,56 €", "1234.56", "-"},
        {"1.234,56€", "1234.56", "-"},
        {"1234,56", "1234.56", "1234.56"},
        {"2.400", "2400", "2400"},
        {"1.234.567", "1234567", "1234567"},
        {"2,5", "2.5", "2.5"},
        {"2.5", "2.5", "2.5"},
        {"12.50", "12.5", "12.5"},
        {"0.125", "0.13", "0.125"},
        {"\u221250", "-50", "-50"},
        {"-50", "-50", "-50"},
        {"+7", "7", "7"},
        {" 12,50\u00A0", "12.5", "12.5"},
        {"-0", "0", "0"},
        {"\u22120,00", "0", "0"},
        {"0,005", "0.01", "0.005"},
        {"-0,005", "-0.01", "-0.005"},
        {"0,0049", "0", "0.0049"},
        {"1.000.000.000.000", "1000000000000", "1000000000000"},
        {"1.000.000.000.000,01", "-", "-"},
        {"-1.000.000.000.001", "-", "-"},
        {"0,12345678901234", "0.12", "0.12345678901234"},
        {"0,123456789012345", "-", "-"},
        {"123456789012345", "-", "-"},
        {"1234567890123456", "-", "-"},
        {"viel", "-", "-"},
        {"1,5e3", "-", "-"},
        {"12abc", "-", "-"},
        {"inf", "-", "-"},
        {"", "-", "-"},
        {"1234.567", "-", "-"},
        {"1.2345", "-", "-"},
        {"12.34.567", "-", "-"},
        {"1.234,5.6", "-", "-"},
        {"1,2,3", "-", "-"},
        {"2,", "-", "-"},
        {",5", "-", "-"},
        {"1 234", "-", "-"},
        {"--5", "-", "-"},
        {"€", "-", "-"},
        // The dot of a leading "0." is a decimal point, so these read as nothing at all.
        {"0.500,00", "-", "-"},
        {"0.125.000", "-", "-"},
        {"00.500", "-", "-"},
        {"0.5", "0.5", "0.5"},
        {"0,500", "0.5", "0.5"},
    };
    Betragsfeld betrag;
    Zahlfeld zahl;
    for (const Fall& f : faelle) {
        EXPECT_EQ(gelesen(betrag, f.getippt), f.betrag) << "Betrag: " << f.getippt;
        EXPECT_EQ(gelesen(zahl, f.getippt), f.zahl) << "Zahl: " << f.getippt;
    }
}

TEST(Zahlfeld, BereichLeerUndGanzeZahlen) {
    testhilfe::qtAnwendung();
    Betragsfeld positiv;
    // The range applies to the rounded amount: "0,01" passes as the smallest cent, while "0,004"
    // is above zero as typed but not after rounding.
    positiv.bereichSetzen(Zahlfeld::Bereich::positiv);
    EXPECT_EQ(gelesen(positiv, "0,01"), "0.01");
    EXPECT_EQ(gelesen(positiv, "0"), "-");
    EXPECT_EQ(gelesen(positiv, "-3"), "-");
    // Rounds to 0 cents: refused, and the reason says so.
    EXPECT_EQ(gelesen(positiv, "0,004"), "-");
    EXPECT_EQ(positiv.fehler(), QStringLiteral("Der Betrag ist gerundet 0"));

    Zahlfeld ab0;
    ab0.bereichSetzen(Zahlfeld::Bereich::nichtNegativ);
    EXPECT_EQ(gelesen(ab0, "0"), "0");
    // The sign of a negative zero is dropped before the range is checked, so "-0" passes where
    // "-0,5" does not.
    EXPECT_EQ(gelesen(ab0, "-0"), "0");
    EXPECT_EQ(gelesen(ab0, "-0,5"), "-");
    EXPECT_TRUE(ab0.toolTip().contains("negativ"));

    Zahlfeld leer;
    EXPECT_EQ(gelesen(leer, "  "), "-");
    // Blanks count as empty. Allowing that does not loosen anything else: "x" is still refused.
    leer.leerErlaubtSetzen(true);
    EXPECT_EQ(gelesen(leer, "  "), "leer");
    EXPECT_EQ(gelesen(leer, "x"), "-");

    Zahlfeld ganz;
    // With no decimal places and `ablehnen`, "2,5" is refused instead of being rounded. The
    // maximum itself is allowed: 366 passes, 367 does not.
    ganz.stellenSetzen(0, Zahlfeld::Rest::ablehnen);
    ganz.hoechstwertSetzen(Dezimal(366));
    EXPECT_EQ(gelesen(ganz, "30"), "30");
    EXPECT_EQ(gelesen(ganz, "2,5"), "-");
    EXPECT_EQ(gelesen(ganz, "366"), "366");
    EXPECT_EQ(gelesen(ganz, "367"), "-");

    Zahlfeld prozent;
    prozent.einheitSetzen("%", true);
    EXPECT_EQ(gelesen(prozent, "2.5 %"), "2.5");
}

// A refused text is marked and reported once per change of state; a read one
// is shown back in display form when editing ends.
TEST(Zahlfeld, MarkiertUndZeigtDenGelesenenWert) {
    testhilfe::qtAnwendung();
    Betragsfeld f;
    // The spy must exist before the first text. A new field counts as not valid, so "12" is
    // already a change and gives the first signal.
    QSignalSpy gueltig(&f, &Zahlfeld::gueltigGeaendert);
    f.setText("12");
    ASSERT_EQ(gueltig.count(), 1);
    EXPECT_TRUE(gueltig.last().at(0).toBool());
    EXPECT_TRUE(f.styleSheet().isEmpty());
    f.setText("12x");
    ASSERT_EQ(gueltig.count(), 2);
    EXPECT_FALSE(gueltig.last().at(0).toBool());
    EXPECT_TRUE(f.property("abgelehnt").toBool());
    EXPECT_FALSE(f.styleSheet().isEmpty());
    EXPECT_EQ(f.toolTip(), f.fehler());
    f.setText("");
    EXPECT_TRUE(f.styleSheet().isEmpty()) << "an empty field only keeps its action disabled";

    const struct {
        const char* getippt;
        QString betrag;
        QString ohneEuro;
        QString zahl;
    } anzeigen[] = {
        {"2.400", "2.400,00\u00A0€", "2.400,00", "2.400"},
        {"-0", "0,00\u00A0€", "0,00", "0"},
        {"\u22121234567,5", "-1.234.567,50\u00A0€", "-1.234.567,50", "-1.234.567,5"},
        {"0.125", "0,13\u00A0€", "0,13", "0,125"},
        {"viel", "viel", "viel", "viel"},
    };
    Betragsfeld ohneEuro(nullptr, false);
    Zahlfeld zahl;
    for (const auto& a : anzeigen) {
        // The casts give the braced list one element type; without them `auto` could not deduce it
        // from two different pointer types.
        for (auto* feld : {static_cast<Zahlfeld*>(&f), static_cast<Zahlfeld*>(&ohneEuro), &zahl}) {
            feld->setText(QString::fromUtf8(a.getippt));
            // `setText` does not emit this signal, and the display form is put in only when
            // editing ends.
            emit feld->editingFinished();
        }
        EXPECT_EQ(f.text(), a.betrag);
        EXPECT_EQ(ohneEuro.text(), a.ohneEuro);
        EXPECT_EQ(zahl.text(), a.zahl);
        // What is shown reads back as the same value.
        EXPECT_EQ(f.wert(), ohneEuro.wert());
    }
    // A value set by the program appears in display form at once, with no end of editing needed,
    // and no value empties the field.
    f.wertSetzen(Dezimal::lesen("28.75"));
    EXPECT_EQ(f.text(), "28,75\u00A0€");
    f.wertSetzen(std::nullopt);
    EXPECT_EQ(f.text(), "");
}
