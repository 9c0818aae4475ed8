// The loans view over a folder of loan accounts: which accounts count, their order,
// sums, cells, the chosen loan and its schedule tables.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "Brovane/ansicht/Diagramm.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/vermoegen/KreditAnsicht.h"
#include "Brovane/vermoegen/Zellen.h"
#include "tests/Brovane/konten/KontenHilfe.h"
#include "tests/hilfe/Testbild.h"

using kontenhilfe::zeile;

namespace {

const QString nb(QChar(0x00A0));

// Takes the number already in German format and adds the no-break space and the euro sign that the
// cells use.
QString euro(const char* zahl) { return QString::fromUtf8(zahl) + nb + QChar(0x20AC); }

// A fixed day handed to the view as its clock, so that schedules and end years do not change with
// the real date. All bookings of 2026 lie before it.
Tag heute() { return *Tag::init(2026, 12, 16); }

// A loan account: the balance at the end of 2025, monthly payments in 2026 and the year's interest.
std::vector<Zeile> darlehen(const std::string& name, const std::string& kapital, const std::string& rate,
                            const std::string& zins, const std::string& ref) {
    std::vector<Zeile> z;
    // Debt is a negative balance, and the monthly payments below are positive amounts that reduce
    // it.
    z.push_back(zeile(name, "31.12.2025", "Kapitalstand laut Allianz: " + kapital + " €", "-" + kapital, "Bank",
                      "Kapitalstand", ref));
    for (int m = 1; m <= 12; ++m) {
        char d[16];
        std::snprintf(d, sizeof d, "01.%02d.2026", m);
        z.push_back(zeile(name, d, "Rate " + ref, rate, "Giro", "Zahlung", ref));
    }
    // The rate stands in the text, while the booked 100,00 is the same for each loan. It could not
    // be worked out from the amount: 100 on 95.000 would be about 0,11 %, but the test expects
    // 1,33 %.
    z.push_back(zeile(name, "30.11.2026", "Zinsen 2026 " + zins, "-100,00", "Bank", "Zinsen", ref));
    return z;
}

struct KreditOrdner : kontenhilfe::Ordner {
    KreditOrdner() {
        // Known contract (number from the setting), derived terms, one that never pays off.
        konto("Konto_Allianz_Baudarlehen-Orsenfeld-701_Ulvard.csv",
              darlehen("Wohnung", "184.720,00", "700,40", "3,55 %", "WO-701"));
        konto("Konto_Volksbank_Baudarlehen-Lindenzeile_Haushalt.csv",
              darlehen("Lindenzeile", "95.000,00", "499,50", "1,33 %", "LZ-9"));
        // At 6 % a debt of nearly 49.000 costs over 240 a month in interest, more than the
        // instalment of 100, so the debt would grow.
        konto("Konto_Bank_Privatkredit_Haushalt.csv", darlehen("Privat", "50.000,00", "100,00", "6,00 %", "PK-1"));
        // Not loans for this view: a giro account, a closed loan.
        konto("Konto_Bank_Giro_Haushalt.csv", {zeile("Giro", "01.01.2026", "Gehalt", "100,00")});
        konto("Konto_Bank_Altkredit_Haushalt.csv",
              {zeile("Alt", "01.01.2020", "Konto geschlossen", "-10,00", "", "Zahlung")});
        // WO-701 is the reference in the Allianz bookings. KFW-704 has no account in this folder
        // and must not add a row.
        einstellungen->setValue(KreditAnsicht::bekannteKrediteSchluessel, "WO-701, KFW-704");
    }
    // Passes on the settings pointer, so the folder object has to outlive the view.
    KreditAnsicht::Umgebung umgebungAnsicht() { return {einstellungen.get(), [] { return heute(); }}; }
};

QString zellText(ZellenTabelle* t, int r, int c) {
    // A missing cell gives a marker text, so a wrong row or column fails the comparison instead of
    // dereferencing null.
    const Zelle* z = t->modell()->zelle(r, c);
    return z ? z->text : QString("<keine>");
}

}  // namespace

TEST(KreditAnsichtText, LaufzeitUndProzent) {
    struct Fall {
        std::optional<std::int64_t> monate;
        std::optional<Tag> ende;
        const char* text;
    };
    // Months divided by 12 with one decimal: 150 give 12,5, and 7 give 0,58, shown as 0,6. No
    // month count means the loan does not pay off, which is different from 0 months left. The year
    // in brackets appears only with a known end.
    const Fall faelle[] = {
        {std::nullopt, std::nullopt, "tilgt nicht"},
        {150, Tag{2038, 6, 30}, "12,5 Jahre (bis 2038)"},
        {7, std::nullopt, "0,6 Jahre"},
        {24, Tag{2027, 12, 31}, "2,0 Jahre (bis 2027)"},
        {0, std::nullopt, "0,0 Jahre"},
    };
    for (const Fall& f : faelle) {
        KreditSicht k;
        k.restMonate = f.monate;
        k.ende = f.ende;
        EXPECT_EQ(KreditAnsicht::laufzeitText(k), QString::fromUtf8(f.text));
    }
    EXPECT_EQ(prozentText(0.0294, 2), "2,94" + nb + "%");
    EXPECT_EQ(prozentText(0.0355, 2), "3,55" + nb + "%");
    EXPECT_EQ(prozentText(0.03, 2), "3,00" + nb + "%");
    EXPECT_EQ(prozentText(0.05, 0), "5" + nb + "%");
    // Values that are not finite become a dash instead of a number.
    EXPECT_EQ(prozentText(std::nan(""), 2), QString::fromUtf8("\u2013"));
    EXPECT_EQ(prozentText(std::numeric_limits<double>::infinity(), 1), QString::fromUtf8("\u2013"));
    EXPECT_EQ(vorzeichenProzent(0.123, 1), "+12,3" + nb + "%");
    EXPECT_EQ(vorzeichenProzent(-0.05, 1), "-5,0" + nb + "%");
    EXPECT_EQ(vorzeichenProzent(0, 1), "0,0" + nb + "%");
    // -0,001 % rounds to zero, and the sign has to follow the rounded value, or "-0,0" would
    // appear.
    EXPECT_EQ(vorzeichenProzent(-0.00001, 1), "0,0" + nb + "%");
}

TEST(KreditAnsichtText, Plantabellen) {
    KreditSicht k;
    // Column 3 is the sum of the two middle amounts: 1234.56 + 2000.44 = 3235.00. The last amount
    // goes into column 4.
    k.jahre = {{2026, *Dezimal::lesen("1234.56"), *Dezimal::lesen("2000.44"), *Dezimal::lesen("50000")}};
    k.monate = {{2026, 3, *Dezimal::lesen("12.5"), *Dezimal::lesen("300"), *Dezimal::lesen("4000")},
                {2026, 12, *Dezimal::lesen("1"), *Dezimal::lesen("2"), *Dezimal::lesen("3")}};
    const auto jahre = KreditAnsicht::jahresZeilen(k);
    ASSERT_EQ(jahre.size(), 1u);
    EXPECT_EQ(jahre[0][0].text, "2026");  // no grouping
    EXPECT_EQ(jahre[0][3].text, euro("3.235"));
    EXPECT_EQ(jahre[0][4].text, euro("50.000"));
    EXPECT_TRUE(jahre[0][4].fett);
    const auto monate = KreditAnsicht::monatsZeilen(k);
    EXPECT_EQ(monate[0][0].text, "03/2026");
    EXPECT_EQ(monate[1][0].text, "12/2026");
    // The months keep their cents, while the yearly table shows whole euros.
    EXPECT_EQ(monate[0][1].text, euro("12,50"));
    // 40 + 28 * n, capped at 640: 10 years give 320, while 30 would give 880 and are cut.
    EXPECT_EQ(KreditAnsicht::jahresHoehe(30), 640);
    EXPECT_EQ(KreditAnsicht::jahresHoehe(10), 320);
    EXPECT_EQ(KreditAnsicht::jahresHoehe(0), 40);
}

TEST(KreditAnsichtSeite, KrediteSummenUndAuswahl) {
    KreditOrdner o;
    AppModell& m = o.laden();
    KreditAnsicht a(m, o.umgebungAnsicht());
    a.resize(1200, 760);
    a.show();
    QTest::qWait(50);

    ASSERT_FALSE(a.leerGezeigt());
    ASSERT_EQ(a.kredite().size(), 3u);
    // Largest debt first; the known contract by its number, the others derived.
    EXPECT_EQ(a.kredite()[0].dateiname, "Konto_Allianz_Baudarlehen-Orsenfeld-701_Ulvard.csv");
    // By file name the "Konto_Bank" loan would come before this one; its smaller debt puts it
    // last.
    EXPECT_EQ(a.kredite()[1].dateiname, "Konto_Volksbank_Baudarlehen-Lindenzeile_Haushalt.csv");
    EXPECT_EQ(a.kredite()[2].dateiname, "Konto_Bank_Privatkredit_Haushalt.csv");
    ZellenTabelle* t = a.kreditTabelle();
    EXPECT_EQ(t->modell()->zelle(0, 0)->unten, "WO-701");
    EXPECT_EQ(t->modell()->zelle(1, 0)->unten, "Zinssatz abgeleitet");
    EXPECT_EQ(zellText(t, 0, 2), "3,55" + nb + "%");
    EXPECT_EQ(zellText(t, 1, 2), "1,33" + nb + "%");
    EXPECT_EQ(zellText(t, 0, 3), euro("700,40"));
    EXPECT_EQ(zellText(t, 2, 9), "tilgt nicht");
    EXPECT_TRUE(zellText(t, 0, 9).endsWith(")")) << zellText(t, 0, 9).toStdString();
    // 40 for each of the three rows and 40 on top, 160 in all.
    EXPECT_EQ(t->sollHoehe(), 3 * 40 + 40);

    // The sums: the count says "3 Kredite", instalments with cents.
    QStringList kennTexte;
    for (QLabel* l : a.kennzahlen()->findChildren<QLabel*>()) kennTexte << l->text();
    EXPECT_TRUE(kennTexte.contains("3 Kredite")) << kennTexte.join("|").toStdString();
    // 700,40 + 499,50 + 100,00, so the loan that never pays off is part of the sum.
    EXPECT_TRUE(kennTexte.contains(euro("1.299,90"))) << kennTexte.join("|").toStdString();

    // Nothing chosen: the first row is selected and shown, with the contract's own figures.
    EXPECT_FALSE(a.gewaehlt());
    ASSERT_EQ(t->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(t->selectionModel()->selectedRows().first().row(), 0);
    QStringList vertrag;
    for (QLabel* l : a.vertragsDaten()->findChildren<QLabel*>()) vertrag << l->text();
    EXPECT_TRUE(vertrag.contains("Vertragsdaten laut Darlehensvertrag"));
    EXPECT_TRUE(vertrag.contains("Zinsbindung bis"));
    // This day occurs in no booking above, so it belongs to the known contract and not to the
    // account.
    EXPECT_TRUE(vertrag.contains("31.03.2045"));
    EXPECT_TRUE(vertrag.contains("Tilgung ab 01.03.2026"));
    EXPECT_TRUE(vertrag.contains("Tilgung anfangs 1,00" + nb + "% p. a."));
    EXPECT_EQ(a.planTabelle()->modell()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Zahlung");
    // The table is as high as the number of years in the shown loan's schedule asks for.
    EXPECT_EQ(a.planTabelle()->sollHoehe(), KreditAnsicht::jahresHoehe(a.kredite()[0].jahre.size()));
    EXPECT_FALSE(a.diagramm()->chart()->legend()->markers().isEmpty());
    QCoreApplication::processEvents();
    testhilfe::testbild(&a, "jahre");

    // Choosing the derived loan shows its panel; "Monatlich" shows its months.
    t->selectRow(1);
    ASSERT_TRUE(a.gewaehlt());
    EXPECT_EQ(*a.gewaehlt(), "Konto_Volksbank_Baudarlehen-Lindenzeile_Haushalt.csv");
    vertrag.clear();
    for (QLabel* l : a.vertragsDaten()->findChildren<QLabel*>()) vertrag << l->text();
    EXPECT_TRUE(vertrag.contains("Zinssatz und Rate aus den Buchungen abgeleitet"));
    // A loan whose terms are derived has no contract data, so the line on the fixed rate must
    // disappear when the selection moves.
    EXPECT_FALSE(vertrag.contains("Zinsbindung bis"));
    a.monatlichKnopf()->click();
    EXPECT_TRUE(a.monatlich());
    // The schedule starts in the month after the fixed day, 16.12.2026.
    EXPECT_EQ(zellText(a.planTabelle(), 0, 0), "01/2027");
    // Not a multiple of the rows: 17 would give 516 and 18 would give 544, so the monthly table
    // has a height of its own.
    EXPECT_EQ(a.planTabelle()->sollHoehe(), 520);
    QCoreApplication::processEvents();
    testhilfe::testbild(&a, "monate");

    // The chosen loan archived: the first is shown, the choice stays.
    KontenEinstellungen e = m.kontenEinstellungen();
    // Changes a copy of the settings and hands it back whole; the view has followed by the time
    // the setter returns.
    e.eintraege.push_back({"Konto_Volksbank_Baudarlehen-Lindenzeile_Haushalt.csv", Kontoart::kredit, true, {}, {}});
    m.kontenEinstellungenSetzen(e);
    ASSERT_EQ(a.kredite().size(), 2u);
    // gewaehlt keeps the name of the archived loan, while ausgewaehlt gives the loan really shown,
    // now the first. Code that needs the visible loan has to ask the latter.
    EXPECT_EQ(*a.gewaehlt(), "Konto_Volksbank_Baudarlehen-Lindenzeile_Haushalt.csv");
    EXPECT_EQ(a.ausgewaehlt()->dateiname, "Konto_Allianz_Baudarlehen-Orsenfeld-701_Ulvard.csv");
    EXPECT_EQ(t->selectionModel()->selectedRows().first().row(), 0);
    // The monthly mode belongs to the view and not to the loan, so it survives the change.
    EXPECT_TRUE(a.monatlich());
}

TEST(KreditAnsichtSeite, LeerUndEinKredit) {
    kontenhilfe::Ordner o;
    o.konto("Konto_Bank_Giro_Haushalt.csv", {zeile("Giro", "01.01.2026", "Gehalt", "100,00")});
    // A loan account without payments has no terms: left out.
    o.konto("Konto_Bank_Baudarlehen-Leer_Haushalt.csv",
            {zeile("Leer", "31.12.2025", "Kapitalstand: 1.000,00 €", "-1.000,00", "", "Kapitalstand")});
    AppModell& m = o.laden();
    KreditAnsicht a(m, {o.einstellungen.get(), [] { return heute(); }});
    a.resize(1200, 760);
    a.show();
    // Two accounts are there, but neither gives a row: the giro account is no loan, and the other
    // has a balance but no payments to derive an instalment from.
    EXPECT_TRUE(a.leerGezeigt());
    EXPECT_EQ(a.leer()->titel(), "Keine Kredite");
    EXPECT_EQ(a.leer()->beschreibung(),
              QString::fromUtf8("Es gibt noch kein Konto der Art „Kredit“ (Konten › Konto bearbeiten). Beispiel: "
                                "Konto_Allianz_Baudarlehen-Orsenfeld-701_Ulvard.csv."));
    QCoreApplication::processEvents();
    testhilfe::testbild(&a, "leer");

    // One loan arrives: one row, "1 Kredite".
    o.konto("Konto_Bank_Privatkredit_Haushalt.csv", darlehen("Privat", "5.000,00", "500,00", "6,00 %", "PK-1"));
    // The account was written after the first load, so the model has to read the folder again; the
    // view is checked only once the reload is reported done.
    m.laden();
    ASSERT_TRUE(o.neuGeladen());
    ASSERT_FALSE(a.leerGezeigt());
    // The bookings add up to +900,00 (-5.000 + 12 * 500 - 100), and the account still has its row.
    ASSERT_EQ(a.kredite().size(), 1u);
    QStringList kennTexte;
    for (QLabel* l : a.kennzahlen()->findChildren<QLabel*>()) kennTexte << l->text();
    EXPECT_TRUE(kennTexte.contains("1 Kredite"));
}
