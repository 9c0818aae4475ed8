// Fixed costs by kind and by year, and the monthly plan with its ticks and settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ausgaben/AusgabenPlanAnsicht.h"
#include "Brovane/ausgaben/AusgabenStil.h"
#include "Brovane/ausgaben/FixGruppen.h"
#include "Brovane/ausgaben/FixeAusgabenAnsicht.h"
#include "Brovane/ausgaben/FixeAusgabenJahre.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/konten/AppModell.h"
#include "core/basis/Werte.h"
#include "tests/Brovane/ausgaben/Hilfe.h"
#include "tests/hilfe/Testbild.h"

using ausgabenhilfe::tabelle;

namespace {

// Builds one fixed-cost item. The amount is in whole euros per turn of its rhythm, so a quarterly
// 100 means 100 every three months. The account is the same for every item, because no test here
// depends on it.
FixPosten posten(std::string name, std::string art, Rhythmus r, int betrag, bool steuerlich = false) {
    FixPosten p;
    p.name = std::move(name);
    p.art = std::move(art);
    p.rhythmus = r;
    p.betrag = Dezimal(betrag);
    p.konto = "Giro Anna";
    p.steuerlich = steuerlich;
    return p;
}

// Puts an AppModell on top of the test store. `lager` is declared before `app`, so it is destroyed
// after it; `app` is given a pointer to the settings inside `lager`. A test creates its view after
// this struct, so the view goes first.
struct Modell {
    ausgabenhilfe::Lager lager;
    std::unique_ptr<AppModell> app;
    explicit Modell(const std::optional<std::map<std::string, std::string>>& dateien = std::nullopt) : lager(dateien) {
        AppModell::Umgebung u;
        u.einstellungen = &lager.einstellungen;
        // The same folder that Lager gives to TilomaDaten, inside the temporary directory.
        u.appOrdner = lager.tmp / "app";
        app = std::make_unique<AppModell>(u);
    }
};

// A fixed day passed to the views as their clock, so that month keys and "applies today" do not
// depend on when the tests run.
Tag heute() { return *Tag::init(2026, 3, 15); }

// Returns the section headings in row order. They are told apart from item rows by the flag in
// column 0, not by their text.
QStringList abschnitte(QStandardItemModel* m) {
    QStringList a;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r, 0)->data(FixeAusgabenAnsicht::abschnittRolle).toBool()) a << m->item(r, 0)->text();
    return a;
}

// Reads every row of one column. Each cell in it must hold an item, since the pointer is used
// unchecked.
QStringList spalte(QStandardItemModel* m, int s) {
    QStringList a;
    for (int r = 0; r < m->rowCount(); ++r) a << m->item(r, s)->text();
    return a;
}

}  // namespace

TEST(FixeAusgabenUebersicht, SummenGruppenUndEigenePosten) {
    Modell m;
    FixeAusgabenAnsicht v(*m.app, *m.lager.tiloma, heute);
    auto* k = v.findChild<KeinInhalt*>();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->beschreibung(), QStringLiteral("Konten werden gelesen \u2026"));

    // Quarterly 100 €: 33 € a month, 400 € a year (12 times the unrounded month).
    FixeAusgaben fix;
    fix.posten = {posten("Hausrat", "versicherung", Rhythmus::vierteljaehrlich, 100, true),
                  posten("Miete", "Wohnen", Rhythmus::monatlich, 0)};
    fix.posten[1].betrag = Dezimal();
    m.app->fixSetzen(fix);
    // The third value counts items, not money: the rent of zero adds nothing to the sums but is
    // still one of the two.
    EXPECT_EQ(v.zusammenfassung(),
              (QStringList{QStringLiteral("33\u00a0\u20ac"), QStringLiteral("400\u00a0\u20ac"), "2"}));
    EXPECT_EQ(ausgabenhilfe::titel(&v), "Fixe Ausgaben");
    // Plain code-point order: capitals first.
    EXPECT_EQ(abschnitte(v.modell()), (QStringList{"Wohnen", "versicherung"}));

    // Own items: shown, counted in no sum, grey when they do not apply today.
    m.lager.tiloma->tabellenSetzen({{"BudgetPosten", tabelle("Name;Betrag;Rhythmus;Gruppe;Ab;Bis\n"
                                                             "Fahrrad;120,00;J\u00e4hrlich;Notwendig;01.03.2026;\n"
                                                             "Zeitung;9,90;Monatlich;W\u00fcnsche;01.02.2027;\n"
                                                             "Verein;30;Monatlich;;;\n")}});
    EXPECT_EQ(v.zusammenfassung()[0], QStringLiteral("33\u00a0\u20ac"));
    EXPECT_EQ(abschnitte(v.modell()), (QStringList{"Eigene Posten (von Hand)", "Wohnen", "versicherung"}));
    auto* mod = v.modell();
    // The own items keep the order of their table in rows 4 to 6. Fahrrad starts on 01.03.2026 and
    // so applies on the test's 15 March.
    EXPECT_EQ(mod->item(4, 0)->text(), QStringLiteral("Fahrrad\nJ\u00e4hrlich \u00b7 Notwendig \u00b7 ab 01.03.2026"));
    EXPECT_EQ(mod->item(4, 2)->text(), QStringLiteral("120,00\u00a0\u20ac"));
    // No colour set at all means the normal text colour. Zeitung in the next row starts only in
    // February 2027 and is therefore grey.
    EXPECT_FALSE(mod->item(4, 2)->data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(mod->item(5, 2)->foreground().color(), AusgabenStil::sekundaer());
    // Verein has neither group nor dates: an empty group is shown as "Notwendig", and the date
    // part is left out.
    EXPECT_EQ(mod->item(6, 0)->text(), QStringLiteral("Verein\nMonatlich \u00b7 Notwendig"));
    // The tax-relevant item shows the "percent" symbol with its help text.
    const int hausrat = mod->rowCount() - 1;
    EXPECT_EQ(mod->item(hausrat, 1)->toolTip(), "Steuerlich relevant");
    EXPECT_FALSE(mod->item(hausrat, 1)->icon().isNull());
    EXPECT_EQ(mod->item(hausrat, 2)->text(), QStringLiteral("100,00\u00a0\u20ac"));
    ausgabenhilfe::bild(&v, "uebersicht");
}

TEST(FixeAusgabenUebersicht, Aenderungstexte) {
    // The change is measured against the earlier value: 1000 to 1500 is 500/1000 = +50 %, 1500 to
    // 1000 is -500/1500, rounded to -33 %. An earlier value of zero, or fewer than two values,
    // gives no result; such cases carry a null text. An unchanged value still gives "+0 %", with
    // sign 0.
    const struct {
        std::vector<int> werte;
        const char* text;
        int vorzeichen;
    } faelle[] = {
        {{1000, 1500}, "+50\u00a0%", 1}, {{1500, 1000}, "\u221233\u00a0%", -1}, {{700, 700}, "+0\u00a0%", 0},
        {{0, 500}, nullptr, 0},          {{500}, nullptr, 0},                     {{}, nullptr, 0},
    };
    for (const auto& f : faelle) {
        std::vector<Dezimal> w(f.werte.begin(), f.werte.end());
        const auto a = FixRechnung::aenderung(w);
        if (!f.text) {
            EXPECT_FALSE(a);
            continue;
        }
        // Stops the test before the empty result would be dereferenced below.
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text, QString::fromUtf8(f.text));
        EXPECT_EQ(a->vorzeichen, f.vorzeichen);
    }
}

TEST(FixeAusgabenJahreTabelle, AchtJahreArtenUndNurSteuerlich) {
    Modell m;
    FixeAusgabenJahre v(*m.app);
    // There is no table until fixed costs have been set.
    EXPECT_FALSE(v.modell());
    FixeAusgaben fix;
    // "Versicherung" and "versicherung" differ only in their first letter and must stay two kinds,
    // sorted before and after "Wohnen".
    fix.posten = {posten("Miete", "Wohnen", Rhythmus::monatlich, 1000), posten("Strom", "Wohnen", Rhythmus::monatlich, 80),
                  posten("Hausrat", "Versicherung", Rhythmus::jaehrlich, 100, true),
                  posten("Kfz", "versicherung", Rhythmus::jaehrlich, 300)};
    // Eleven years are entered, but the table shows only the last eight, 2018 to 2025.
    for (int j = 2015; j <= 2025; ++j) fix.jahre[j]["Miete"] = Dezimal(1000);
    fix.jahre[2025]["Miete"] = Dezimal(1500);
    fix.jahre[2025]["Strom"] = Dezimal(60);
    fix.jahre[2024]["Hausrat"] = Dezimal(150);
    fix.jahre[2025]["Hausrat"] = Dezimal(100);
    m.app->fixSetzen(fix);
    auto* mod = v.modell();
    ASSERT_TRUE(mod);
    QStringList kopf;
    // Column 0 holds the names, so the years start at column 1: 2024 is column 7 and 2025 is
    // column 8. The headings write the year plus 10000.
    for (int s = 1; s < mod->columnCount(); ++s) kopf << mod->horizontalHeaderItem(s)->text();
    EXPECT_EQ(kopf, (QStringList{"12018", "12019", "12020", "12021", "12022", "12023", "12024", "12025",
                                 QStringLiteral("Ver\u00e4nderung")}));
    EXPECT_EQ(spalte(mod, 0), (QStringList{"Versicherung", "   Hausrat", "Wohnen", "   Miete", "   Strom", "versicherung",
                                           "   Kfz", "Summe", "davon steuerlich"}));
    const int ae = v.aenderungSpalte();
    // Rent rose from 1000 to 1500. Rising costs are red and falling ones green, as with Hausrat
    // below, which went from 150 to 100.
    EXPECT_EQ(mod->item(3, ae)->text(), QStringLiteral("+50\u00a0%"));
    EXPECT_EQ(mod->item(3, ae)->foreground().color(), AusgabenStil::rot());
    EXPECT_EQ(mod->item(1, ae)->text(), QStringLiteral("\u221233\u00a0%"));
    EXPECT_EQ(mod->item(1, ae)->foreground().color(), AusgabenStil::gruen());
    // Strom has an entry only in 2025: empty cells before it and no change.
    EXPECT_EQ(mod->item(4, 7)->text(), "");
    EXPECT_EQ(mod->item(4, 8)->text(), QStringLiteral("60\u00a0\u20ac"));
    EXPECT_EQ(mod->item(4, ae)->text(), "");
    // A kind none of whose items has an entry in a year: an empty cell, not 0 €.
    EXPECT_EQ(mod->item(5, 8)->text(), "");
    // 1500 + 60 + 100 = 1660. The cells come from the yearly entries, not from the items' current
    // amounts: Strom counts with 60 instead of 80, and Kfz adds nothing without an entry.
    EXPECT_EQ(mod->item(7, 8)->text(), QStringLiteral("1.660\u00a0\u20ac"));
    const QString steuerVorher = mod->item(8, 8)->text();
    EXPECT_EQ(steuerVorher, QStringLiteral("100\u00a0\u20ac"));
    ausgabenhilfe::bild(&v, "alle");

    // Leaves only tax-relevant items and the kinds that hold them. The total then has to equal the
    // "davon steuerlich" row of the full table, which is why that text was kept.
    v.schalter()->trigger();
    ASSERT_TRUE(v.nurSteuerlich());
    mod = v.modell();
    EXPECT_EQ(spalte(mod, 0), (QStringList{"Versicherung", "   Hausrat", "Summe (steuerlich)"}));
    EXPECT_EQ(mod->item(2, 8)->text(), steuerVorher);
    ausgabenhilfe::bild(&v, "nur-steuerlich");

    // One year only: no change anywhere.
    FixeAusgaben eins = fix;
    // With a single year the change column moves up to column 2, directly after 2025.
    eins.jahre = {{2025, {{"Miete", Dezimal(100)}}}};
    m.app->fixSetzen(eins);
    for (int r = 0; r < v.modell()->rowCount(); ++r) EXPECT_EQ(v.modell()->item(r, 2)->text(), "") << r;
}

namespace {

// Builds the text of a "Plan.json". Both arguments go in unquoted, so they must already be valid
// JSON. The result points into a static string that the next call overwrites; callers copy it into
// a std::string at once.
const char* plan(const char* budget, const char* abgehakt) {
    static std::string s;
    s = std::string("{\"abgehakt\" : ") + abgehakt + ", \"budget\" : " + budget + ", \"hauptgiro\" : \"\"}";
    return s.c_str();
}

// A store with a folder holding two planned items of 50 and 20 a month, and optionally a
// "Plan.json". The files are put together in the base initializer because the store reads the
// folder while it is being constructed.
struct PlanModell : Modell {
    explicit PlanModell(std::optional<std::string> planJson = std::nullopt)
        : Modell([&] {
              std::map<std::string, std::string> d{
                  {"Auswertungen/BudgetPosten.csv", "Name;Betrag;Rhythmus;Gruppe;Ab;Bis;Notiz;Plan\n"
                                                    "Zeitung;50,00;Monatlich;Notwendig;;;;x\n"
                                                    "Abo;20,00;Monatlich;Notwendig;;;;x\n"}};
              if (planJson) d["Auswertungen/Plan.json"] = *planJson;
              return d;
          }()) {
        // The salary has no booked amount and is still open; the child benefit is already booked
        // with 250.
        app->einnahmenErwartetSetzen({{"Gehalt", Dezimal(3000), std::nullopt}, {"Kindergeld", Dezimal(250), Dezimal(250)}});
        // Even empty fixed costs must be set, since the view has no plan before that.
        app->fixSetzen(FixeAusgaben{});
    }
    // Reads the file from disk again, so the tests check what was written and not what the view
    // remembers. Empty when there is no file.
    std::optional<PlanEinstellungen> gespeichert() const {
        return PlanEinstellungen::ausOrdner(TilomaOrdner(lager.ordner()));
    }
};

// Finds a plan line by its id. The index is also the row in the view's model. Gives -1 for an
// unknown id and needs a plan to exist.
int zeileMit(const AusgabenPlanAnsicht& v, const std::string& id) {
    for (std::size_t i = 0; i < v.plan()->zeilen.size(); ++i)
        if (v.plan()->zeilen[i].id == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(AusgabenPlan, OhneDateiSummenUndGebuchteZeilen) {
    PlanModell m;
    AusgabenPlanAnsicht v(*m.app, *m.lager.tiloma, heute);
    ASSERT_TRUE(v.plan());
    EXPECT_EQ(ausgabenhilfe::titel(&v), "Ausgaben Plan");
    EXPECT_EQ(v.plan()->monatsSchluessel, "12026-03");
    const int budget = zeileMit(v, "budget");
    ASSERT_GE(budget, 0);
    EXPECT_EQ(v.modell()->item(budget, 2)->text(), QStringLiteral("-2.200,00\u00a0\u20ac"));
    EXPECT_EQ(v.saldoTitel()->text(), "Saldo Hauptgiro");
    // Only the salary: the booked child benefit is no longer expected.
    EXPECT_EQ(v.offeneEinnahmen(), Dezimal(3000));
    // Budget and both planned items: -2200 - 50 - 20. With the open 3000 this leaves 730 at the
    // end of the month.
    EXPECT_EQ(v.offeneAusgaben(), Dezimal(-2270));
    EXPECT_EQ(v.amMonatsende(), Dezimal(730));
    // A booked line: ticked, disabled, "gebucht", the booked amount in grey.
    const int kindergeld = zeileMit(v, "e|Kindergeld");
    auto* haken = v.modell()->item(kindergeld, 0);
    EXPECT_EQ(haken->checkState(), Qt::Checked);
    EXPECT_FALSE(haken->isEnabled());
    EXPECT_TRUE(v.modell()->item(kindergeld, 1)->text().endsWith("\ngebucht"));
    EXPECT_EQ(v.modell()->item(kindergeld, 2)->foreground().color(), AusgabenStil::sekundaer());
    // An open income is green.
    EXPECT_EQ(v.modell()->item(zeileMit(v, "e|Gehalt"), 2)->foreground().color(), AusgabenStil::gruen());
}

TEST(AusgabenPlan, AbhakenSchreibtSortiertUnterDemMonat) {
    // The February tick is there to show that saving March leaves other months alone.
    PlanModell m(std::string(plan("2200", "{\"12026-02\" : [\"x\"]}")));
    AusgabenPlanAnsicht v(*m.app, *m.lager.tiloma, heute);
    const Dezimal vorher = v.amMonatsende();
    ASSERT_TRUE(v.abhaken("p|Zeitung", true));
    // A ticked expense is no longer expected, so its 50 stays in the forecast, and the open
    // expenses shrink from 2270 to 2220.
    EXPECT_EQ(v.amMonatsende(), vorher + Dezimal(50));
    EXPECT_EQ(v.offeneAusgaben(), Dezimal(-2220));
    EXPECT_EQ(v.uebrigLabel()->text(), euroText(vorher + Dezimal(50)));
    // Ticked after Zeitung, yet stored before it: the list is sorted by id, not by the order of
    // ticking.
    ASSERT_TRUE(v.abhaken("p|Abo", true));
    auto g = m.gespeichert();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->abgehakt.at("12026-03"), (std::vector<std::string>{"p|Abo", "p|Zeitung"}));
    EXPECT_EQ(g->abgehakt.at("12026-02"), std::vector<std::string>{"x"});
    const int zeitung = zeileMit(v, "p|Zeitung");
    EXPECT_TRUE(v.modell()->item(zeitung, 1)->font().strikeOut());
    ausgabenhilfe::bild(&v, "abgehakt");

    ASSERT_TRUE(v.abhaken("p|Zeitung", false));
    ASSERT_TRUE(v.abhaken("p|Abo", false));
    g = m.gespeichert();
    // Removing the last tick keeps the month with an empty list; `at` would throw if the key were
    // gone.
    EXPECT_TRUE(g->abgehakt.at("12026-03").empty());
    EXPECT_EQ(v.amMonatsende(), vorher);
}

TEST(AusgabenPlan, FarbeAmMonatsende) {
    // 3000 in, 70 and the budget out.
    const struct {
        // Kept as text because it goes into the JSON as it stands. 2930 leaves exactly 0, which is
        // still green; 2930.01 leaves -0.01 and turns red.
        const char* budget;
        bool rot;
    } faelle[] = {{"2930", false}, {"2930.01", true}, {"100", false}};
    for (const auto& f : faelle) {
        PlanModell m(std::string(plan(f.budget, "{}")));
        AusgabenPlanAnsicht v(*m.app, *m.lager.tiloma, heute);
        EXPECT_EQ(v.uebrigLabel()->palette().color(QPalette::WindowText),
                  f.rot ? AusgabenStil::rot() : AusgabenStil::gruen())
            << f.budget;
    }
}

TEST(AusgabenPlan, EinstellungenImRechtenBereich) {
    PlanModell m;
    AusgabenPlanAnsicht v(*m.app, *m.lager.tiloma, heute);
    v.resize(1100, 600);
    v.show();
    v.einstellungenKnopf()->trigger();
    auto* blatt = qobject_cast<PlanEinstellungenBlatt*>(v.seite()->form());
    ASSERT_TRUE(blatt);
    EXPECT_EQ(blatt->hauptAuswahl()->currentText(), "Automatisch (aktivstes Giro-Konto)");
    EXPECT_EQ(blatt->budgetFeld()->text(), QStringLiteral("2.200,00\u00a0\u20ac"));
    ausgabenhilfe::bild(&v, "einstellungen");

    // A budget that does not read, or is negative, is refused: marked, "Sichern" off, nothing written.
    for (const char* falsch : {"viel", "-500", "1,5e3"}) {
        blatt->budgetFeld()->setText(falsch);
        EXPECT_TRUE(blatt->budgetFeld()->property("abgelehnt").toBool()) << falsch;
        EXPECT_FALSE(blatt->sichernKnopf()->isEnabled()) << falsch;
        // Called directly, past the disabled button: the form itself must refuse as well.
        EXPECT_FALSE(blatt->sichern()) << falsch;
        EXPECT_EQ(v.seite()->form(), blatt);
        EXPECT_FALSE(m.gespeichert()) << falsch;
    }
    // Unchanged values write the defaults.
    blatt->budgetFeld()->setText(QStringLiteral("2.200,00\u00a0\u20ac"));
    // A click on a disabled button does nothing, so this also shows that a readable amount
    // switches it on again.
    blatt->sichernKnopf()->click();
    EXPECT_FALSE(v.seite()->form());
    EXPECT_FALSE(v.einstellungen());
    auto g = m.gespeichert();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->budget, 2200);
    EXPECT_EQ(g->hauptgiro, "");

    v.einstellungenKnopf()->trigger();
    // Saving closed the earlier form, so the new one is fetched again.
    blatt = qobject_cast<PlanEinstellungenBlatt*>(v.seite()->form());
    ASSERT_TRUE(blatt);
    // Typed with an ordinary space before the euro sign, where the field itself shows a no-break
    // space; both are read.
    blatt->budgetFeld()->setText("1.800,50 \u20ac");
    blatt->sichernKnopf()->click();
    EXPECT_EQ(m.gespeichert()->budget, 1800.5);
    EXPECT_EQ(v.modell()->item(zeileMit(v, "budget"), 2)->text(), QStringLiteral("-1.800,50\u00a0\u20ac"));

    // "Abbrechen" writes nothing.
    v.einstellungenKnopf()->trigger();
    blatt = qobject_cast<PlanEinstellungenBlatt*>(v.seite()->form());
    blatt->budgetFeld()->setText("5");
    blatt->abbrechenKnopf()->click();
    EXPECT_FALSE(v.seite()->form());
    // Still the amount from the save before, not the 5 typed into the cancelled form.
    EXPECT_EQ(m.gespeichert()->budget, 1800.5);
}

TEST(AusgabenPlan, OhneOrdnerUndOhneFixkosten) {
    Modell m;
    AusgabenPlanAnsicht v(*m.app, *m.lager.tiloma, heute);
    EXPECT_FALSE(v.plan());
    EXPECT_TRUE(v.findChild<KeinInhalt*>());
    EXPECT_FALSE(v.einstellungenKnopf()->isVisible());
    m.app->fixSetzen(FixeAusgaben{});
    // The plan needs only the fixed costs, not a folder. Saving does need one, so the form below
    // keeps its button off.
    ASSERT_TRUE(v.plan());
    PlanEinstellungenBlatt blatt(*m.lager.tiloma, {});
    EXPECT_FALSE(blatt.sichernKnopf()->isEnabled());
}

TEST(AusgabenPlan, FehlgeschlagenesSichernLaesstDieFormOffen) {
    // The file's place is taken by a folder: nothing can be written.
    Modell m(std::map<std::string, std::string>{{"Auswertungen/Plan.json/besetzt", "x"}});
    m.app->fixSetzen(FixeAusgaben{});
    AusgabenPlanAnsicht v(*m.app, *m.lager.tiloma, heute);
    v.einstellungenKnopf()->trigger();
    auto* blatt = qobject_cast<PlanEinstellungenBlatt*>(v.seite()->form());
    ASSERT_TRUE(blatt);
    blatt->budgetFeld()->setText("1.900,00");
    blatt->sichernKnopf()->click();
    // The same form is still open with the typed amount, so the input is not lost.
    EXPECT_EQ(v.seite()->form(), blatt);
    EXPECT_EQ(blatt->budgetFeld()->text(), "1.900,00");
    // A tick that cannot be written shows the line open again.
    const int budget = zeileMit(v, "budget");
    // Sets the tick through the model, as a click on the box would.
    v.modell()->item(budget, 0)->setCheckState(Qt::Checked);
    // The tick may be taken back only after this call returns, so this waits up to two seconds.
    // The model is fetched anew on each try, and the check below decides the result.
    testhilfe::warteBis([&] { return v.modell()->item(budget, 0)->checkState() == Qt::Unchecked; }, 2000);
    EXPECT_EQ(v.modell()->item(zeileMit(v, "budget"), 0)->checkState(), Qt::Unchecked);
}
