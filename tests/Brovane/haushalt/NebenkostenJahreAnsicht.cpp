/*
 * Checks the year table of a meter in two layers: the model's traffic lights on hand-made figures,
 * and the whole view on readings in a table. The view turns the readings into monthly use per
 * year, and the tests read the result back through the model's cells, roles and lights. Light
 * calls count years from 0, while model columns start with the month names, so year 0 stands in
 * column 1. The last test walks the arrow buttons and changes the meter settings under a living
 * view, which has to follow at once.
 */
#include "Brovane/haushalt/NebenkostenJahreAnsicht.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>

#include "Brovane/ansicht/KeinInhalt.h"
#include "tests/Brovane/haushalt/HaushaltLager.h"

using namespace haushaltshilfe;

namespace {

// Fills January only: row 0 gets the values and the average, the other eleven months stay without
// either. Three values give the years 2020, 2021 and 2022. The sums are zeros, sized to the years
// so that the columns match.
Jahresuebersicht einMonat(std::vector<double> werte, double schnitt) {
    Jahresuebersicht j;
    for (std::size_t i = 0; i < werte.size(); ++i) j.jahre.push_back(2020 + static_cast<std::int64_t>(i));
    j.werte.assign(12, std::vector<std::optional<Jahresuebersicht::Zelle>>(werte.size()));
    for (std::size_t i = 0; i < werte.size(); ++i) j.werte[0][i] = Jahresuebersicht::Zelle{werte[i], true};
    j.durchschnitt.assign(12, std::nullopt);
    j.durchschnitt[0] = schnitt;
    j.summe.assign(werte.size(), 0);
    return j;
}

}  // namespace

TEST(NebenkostenJahreAnsicht, AmpelMitSchwelle) {
    Tabellen t;
    JahreModell m;
    const Messpunkt strom{2, "Strom", "kWh", 1};
    const Messpunkt pv{3, "PV Dach", "kWh", 1};
    for (const auto& [punkt, umgedreht] : {std::pair{strom, false}, std::pair{pv, true}}) {
        // With an average of 100 and a threshold of 10 percent, 110 lies exactly on the edge and
        // is still yellow. 110.5 is above it and 89.5 below 90, so both get a colour, and the flag
        // swaps red and green for a meter where more is better.
        m.setzen(einMonat({110, 110.5, 89.5}, 100), punkt, 10, umgedreht);
        EXPECT_EQ(m.ampel(0, 0), Ampel::gelb);
        EXPECT_EQ(m.ampel(0, 1), umgedreht ? Ampel::gruen : Ampel::rot);
        EXPECT_EQ(m.ampel(0, 2), umgedreht ? Ampel::rot : Ampel::gruen);
    }
    // An average of 0 is yellow whatever the value; a month without average stays clear.
    m.setzen(einMonat({5}, 0), strom, 10, false);
    EXPECT_EQ(m.ampel(0, 0), Ampel::gelb);
    EXPECT_FALSE(m.ampel(1, 0));
    EXPECT_FALSE(m.index(1, 1).data(JahreModell::ampelRolle).isValid());
}

TEST(NebenkostenJahreAnsicht, MaerzBisMaiHochgerechnet) {
    Tabellen t;
    const Tabelle tab = tabelle(
        "Datum;Uhrzeit;Strom (kWh)\n"
        "2026-03-15;00:00;0\n2026-04-01;00:00;170\n2026-05-01;00:00;470\n2026-05-20;00:00;660\n");
    NebenkostenJahreAnsicht a(*t.tiloma, tab, [] { return moment(2026, 5, 25); });
    const auto* m = a.modell();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "2026");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Ø");
    // March covered from the 15th, May to the 20th: projected, italic, with the tooltip.
    for (int monat : {2, 4}) {
        const auto i = m->index(monat, 1);
        EXPECT_FALSE(i.data().toString().isEmpty());
        EXPECT_TRUE(i.data(Qt::FontRole).value<QFont>().italic());
        EXPECT_EQ(i.data(Qt::ToolTipRole).toString(), "Laufender Monat, hochgerechnet");
    }
    // April is bounded by readings on both firsts: 470 - 170 = 300, so nothing is projected.
    EXPECT_EQ(m->index(3, 1).data().toString(), "300");
    EXPECT_FALSE(m->index(3, 1).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(m->index(3, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(m->index(12, 0).data().toString(), "Summe");
    // The sum row follows the twelve months and takes in complete months only: April's 300,
    // without the projected March and May.
    EXPECT_EQ(m->index(12, 1).data().toString(), "300");
    EXPECT_TRUE(m->index(0, 1).data().toString().isEmpty());
    // One year: each complete value equals its average and is yellow.
    EXPECT_EQ(m->ampel(3, 0), Ampel::gelb);
    EXPECT_FALSE(m->ampel(2, 0));
    EXPECT_EQ(untertitel(&a), "Über die Jahre");
}

TEST(NebenkostenJahreAnsicht, PfeileUndPlatzhalter) {
    Lager lager;
    NebenkostenJahreAnsicht a(*lager.tiloma, lager.tabelle("Nebenkosten"), jetzt);
    // Gas is hidden: Strom, Netz, PV Dach, Wasser.
    ASSERT_EQ(a.sichtbar().size(), 4u);
    EXPECT_EQ(a.titel()->text(), "⚡ Strom (kWh)");
    a.vorigerKnopf()->click();
    EXPECT_EQ(a.titel()->text(), "💧 Wasser (m³)");
    a.naechsterKnopf()->click();
    EXPECT_EQ(a.titel()->text(), "⚡ Strom (kWh)");
    // Back to the last of the four meters, so that the next change of settings shortens the list
    // below the chosen position.
    a.vorigerKnopf()->click();
    a.resize(1200, 760);
    a.show();
    testhilfe::testbild(&a, "jahre");

    // The third of three meters when two of five are hidden.
    lager.tiloma->zaehlerSetzen(ZaehlerEinstellungen(10, {{"Gas", {}, {}, true}, {"Netz", {}, {}, true}}));
    EXPECT_EQ(a.titel()->text(), "💧 Wasser (m³)");
    a.naechsterKnopf()->click();
    EXPECT_EQ(a.titel()->text(), "⚡ Strom (kWh)");

    // Only Wasser is left, while the hidden Strom was the one chosen. With a single meter there is
    // nowhere to step, so both arrows are off.
    lager.tiloma->zaehlerSetzen(ZaehlerEinstellungen(10, {{"Gas", {}, {}, true}, {"Netz", {}, {}, true}, {"Strom", {}, {}, true},
                                                          {"PV Dach", {}, {}, true}}));
    EXPECT_FALSE(a.vorigerKnopf()->isEnabled());
    EXPECT_FALSE(a.naechsterKnopf()->isEnabled());
    // The lower-case "wasser" hides "Wasser" too, which shows that names are matched without
    // regard to case.
    lager.tiloma->zaehlerSetzen(ZaehlerEinstellungen(10, {{"Gas", {}, {}, true}, {"Netz", {}, {}, true}, {"Strom", {}, {}, true},
                                                          {"PV Dach", {}, {}, true}, {"wasser", {}, {}, true}}));
    auto* p = qobject_cast<KeinInhalt*>(a.platzhalter());
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isHidden());
    EXPECT_EQ(p->titel(), "Keine Zähler");
    EXPECT_EQ(p->beschreibung(), "Im Zahnrad lassen sich Zähler einblenden oder anlegen.");

    Tabellen t;
    // No table at all is told apart from a table whose meters are all hidden: the placeholder has
    // another title.
    NebenkostenJahreAnsicht ohne(*t.tiloma, std::nullopt, jetzt);
    EXPECT_EQ(qobject_cast<KeinInhalt*>(ohne.platzhalter())->titel(), "Keine Daten");
}
