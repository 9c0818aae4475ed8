/*
 * Checks the utility meter cards and the list of readings, from table to displayed line. Most card
 * tests go through one helper that evaluates a table at a fixed moment and builds the card of one
 * meter; the others build the whole view and read the model of its list. Change, daily rate,
 * comparison with the year before and meter replacement are all derived from raw readings, so the
 * expected texts can be worked out from the tables.
 */
#include "Brovane/haushalt/NebenkostenAnsicht.h"

#include <QLabel>
#include <cmath>
#include <limits>

#include "tests/Brovane/haushalt/HaushaltLager.h"

using namespace haushaltshilfe;

namespace {

// The typographic minus sign U+2212, which amounts and percentages use. The daily rate in the card
// texts below has a plain hyphen instead, so the two must not be unified in the expected strings.
const QString minus = QString(QChar(0x2212));

// Evaluates the table as of the fixed clock and builds the card for the meter of that name. An
// unknown meter records a failure and returns an empty card, which is why callers assert the
// number of lines before they index into it.
Karte karteVon(Tabellen& t, const Tabelle& tab, const std::string& meter) {
    const auto a = NebenkostenAnsicht::auswertung(tab, *t.tiloma, Kalender::sekunden(jetzt()));
    EXPECT_TRUE(a);
    for (const Messpunkt& p : a->punkte)
        if (p.name == meter) return NebenkostenPunkt::karte(p, *a, t.tiloma->zaehler(), t.tiloma->zaehlerEmoji(p));
    ADD_FAILURE() << meter;
    return {};
}

// Returns a pointer into the given card, so the card must outlive it: callers keep the card in a
// named variable instead of passing a temporary.
const KartenZeile* zeileMit(const Karte& k, const QString& anfang) {
    for (const KartenZeile& z : k.zeilen)
        if (z.links.startsWith(anfang)) return &z;
    return nullptr;
}

}  // namespace

TEST(NebenkostenAnsicht, ProzentText) {
    struct Fall {
        double wert, bezug;
        std::optional<QString> text;
    };
    const double unendlich = std::numeric_limits<double>::infinity();
    // The percentage is cut towards zero, not rounded: 94.5 of 100 is -5.5 and shows 5 with a
    // minus, 104.9 shows +4. A result cut to zero gets a plus, as 99.7 does. There is no text when
    // the reference is zero, negative or not a number, nor when the value or the quotient is not
    // finite; 1e300 / 1e-300 overflows.
    for (const Fall& f : {Fall{105, 100, "+5 %"}, Fall{94.5, 100, minus + "5 %"}, Fall{99.7, 100, "+0 %"}, Fall{104.9, 100, "+4 %"},
                          Fall{1, 0, std::nullopt}, Fall{1, -3, std::nullopt}, Fall{unendlich, 100, std::nullopt},
                          Fall{std::nan(""), 100, std::nullopt}, Fall{1e300, 1e-300, std::nullopt}, Fall{1, std::nan(""), std::nullopt}})
        EXPECT_EQ(NebenkostenPunkt::prozentText(f.wert, f.bezug), f.text) << f.wert << " " << f.bezug;
}

TEST(NebenkostenAnsicht, KarteAenderungUndTagesWert) {
    Tabellen t;
    // Two readings at the same moment count as one hour apart.
    const Tabelle gleich = tabelle("Datum;Uhrzeit;Strom (kWh)\n2026-12-10;10:00;100,0\n2026-12-10;10:00;101,5\n");
    const Karte k = karteVon(t, gleich, "Strom");
    ASSERT_GE(k.zeilen.size(), 2u);
    EXPECT_EQ(k.zeilen[0].links, "⚡ Strom");
    EXPECT_EQ(k.zeilen[0].rechts, "101,5 kWh");
    // 1.5 kWh in one assumed hour makes 1.5 * 24 = 36 per day; without that hour the division
    // would be by zero.
    EXPECT_EQ(k.zeilen[1].links, "+1,5 kWh seit 10.12. · 36 pro Tag");
    EXPECT_EQ(k.zeilen[1].farbe, haushaltStil::sekundaer());

    // The change as the months count it, over 10 days: a last reading at most half of the one
    // before is a new meter's count; a smaller drop, or one that lands above the reading before
    // that, is a slip (red).
    struct Fall {
        const char* werte;  // 2026-11-21, 2026-12-01 and 2026-12-11, 10:00
        QString text;
        QColor farbe;
    };
    // In order: 90 is more than half of 100, so -10 is a slip. 40 is at most 50, so the new
    // meter's 40 count, 4 per day. 101 is at most 520, giving 10.1 per day, shown as 10. 1135 lies
    // below 1175 but above 1115, so -40 stays a slip.
    const std::vector<Fall> faelle = {
        {";100;90", minus + "10 m³ seit 1.12. · -1 pro Tag", haushaltStil::rot()},
        {";100;40", "+40 m³ seit 1.12. · 4 pro Tag", haushaltStil::sekundaer()},
        {";1040;101", "+101 m³ seit 1.12. · 10 pro Tag", haushaltStil::sekundaer()},
        {"1115;1175;1135", minus + "40 m³ seit 1.12. · -4 pro Tag", haushaltStil::rot()},
    };
    for (const Fall& f : faelle) {
        // The split keeps empty fields, so a leading ";" leaves out the first date while the other
        // values stay aligned with theirs.
        const QStringList w = QString::fromUtf8(f.werte).split(';');
        std::string csv = "Datum;Uhrzeit;Wasser (m³)\n";
        const char* tage[] = {"2026-11-21", "2026-12-01", "2026-12-11"};
        for (int i = 0; i < 3; ++i)
            if (!w[i].isEmpty()) csv += std::string(tage[i]) + ";10:00;" + w[i].toStdString() + "\n";
        const Karte r = karteVon(t, tabelle(csv), "Wasser");
        ASSERT_GE(r.zeilen.size(), 2u) << f.werte;
        EXPECT_EQ(r.zeilen[1].links, f.text) << f.werte;
        EXPECT_EQ(r.zeilen[1].farbe, f.farbe) << f.werte;
    }

    // A column with a header and no value is still a meter: its card has the name and a hint, and
    // nothing on the right.
    const Tabelle ohne = tabelle("Datum;Gas (m³)\n2026-12-01;\n");
    const Karte o = karteVon(t, ohne, "Gas");
    ASSERT_EQ(o.zeilen.size(), 2u);
    EXPECT_EQ(o.zeilen[1].links, "Noch nicht abgelesen");
    EXPECT_TRUE(o.zeilen[0].rechts.isEmpty());
}

TEST(NebenkostenAnsicht, VorjahresVergleichFarben) {
    // December 2025 used 100, December 2026 104.9 (complete, read on 1 January).
    const Tabelle tab = tabelle(
        "Datum;Uhrzeit;Strom (kWh);PV Dach (kWh)\n"
        "2025-12-01;00:00;0;0\n2026-01-01;00:00;100;100\n"
        "2026-12-01;00:00;500;500\n2027-01-01;00:00;604,9;604,9\n");
    Tabellen t;
    const QString vergleich = "Gleicher Monat im Vorjahr 100 (+4 %)";
    const Karte stromKarte = karteVon(t, tab, "Strom");
    // Both meters have identical readings, so a difference in colour can come only from the kind
    // of meter: more use is red, more solar yield is green.
    const Karte pvKarte = karteVon(t, tab, "PV Dach");
    const auto* strom = zeileMit(stromKarte, "Gleicher Monat");
    const auto* pv = zeileMit(pvKarte, "Gleicher Monat");
    ASSERT_TRUE(strom && pv);
    EXPECT_EQ(strom->links, vergleich);
    EXPECT_EQ(strom->farbe, haushaltStil::rot());
    EXPECT_EQ(pv->farbe, haushaltStil::gruen());
    // The amount is rounded, 104.9 to 105, while the percentage beside it is cut to 4.
    EXPECT_TRUE(zeileMit(stromKarte, "Dezember bisher: 105"));

    // The entry is found although its name is in lower case, and its false overrides what the
    // meter's name implied: the same rise turns from green to red.
    t.tiloma->zaehlerSetzen(ZaehlerEinstellungen(10, {{"pv dach", std::nullopt, false, std::nullopt}}));
    const Karte umgestellteKarte = karteVon(t, tab, "PV Dach");
    const auto* umgestellt = zeileMit(umgestellteKarte, "Gleicher Monat");
    ASSERT_TRUE(umgestellt);
    EXPECT_EQ(umgestellt->farbe, haushaltStil::rot());
}

TEST(NebenkostenAnsicht, AusgeblendetOhneKarteAberMitWerten) {
    // Hiding a meter affects the cards only. The list of readings still has its line and its
    // change.
    Lager lager;
    // The fixture hides "Gas".
    NebenkostenAnsicht karten(*lager.tiloma, lager.tabelle("Nebenkosten"), false, jetzt);
    ASSERT_TRUE(karten.liste());
    QStringList koepfe;
    for (const Karte& k : karten.liste()->modell()->karten()) koepfe << k.zeilen[0].links;
    EXPECT_EQ(koepfe, (QStringList{"⚡ Strom", "🔌 Netz", "☀️ PV Dach", "💧 Wasser"}));
    EXPECT_EQ(untertitel(&karten), "25 Ablesungen");

    NebenkostenAnsicht ablesungen(*lager.tiloma, lager.tabelle("Nebenkosten"), true, jetzt);
    const auto& liste = ablesungen.liste()->modell()->karten();
    ASSERT_EQ(liste.size(), 25u);
    // Newest first; the built-in symbol, every meter with a value, the change in red when it is lower.
    EXPECT_EQ(liste[0].zeilen[0].links, "Freitag, 11. Dezember 2026, 08:30");
    // The heading with the date plus one line for each of the five meters.
    ASSERT_EQ(liste[0].zeilen.size(), 6u);
    EXPECT_EQ(liste[0].zeilen[5].links, "🔥 Gas");
    EXPECT_EQ(liste[0].zeilen[5].rechts, "7.396,2");
    EXPECT_EQ(liste[0].zeilen[5].rahmen, "+95");
    EXPECT_EQ(liste[0].zeilen[3].links, "☀️ PV Dach");
    // The oldest reading has no predecessor, so there is no change to show.
    EXPECT_TRUE(liste.back().zeilen[1].rahmen.isEmpty());

    ablesungen.resize(700, 600);
    ablesungen.show();
    testhilfe::testbild(&ablesungen, "ablesungen");
    karten.resize(700, 600);
    karten.show();
    testhilfe::testbild(&karten, "karten");
}

TEST(NebenkostenAnsicht, KeineDatenUndKeineAblesungen) {
    Tabellen t;
    // Without a table, or without a date column ("Tag" is not accepted as one), there is no data.
    // A header without rows is valid and gives an empty list with its own text.
    NebenkostenAnsicht ohne(*t.tiloma, std::nullopt, false, jetzt);
    EXPECT_TRUE(ohne.keineDaten());
    NebenkostenAnsicht ohneDatum(*t.tiloma, tabelle("Tag;Strom\n1;2\n"), false, jetzt);
    EXPECT_TRUE(ohneDatum.keineDaten());
    NebenkostenAnsicht leer(*t.tiloma, tabelle("Datum;Strom (kWh)\n"), true, jetzt);
    ASSERT_TRUE(leer.leerText());
    // isHidden() works here because the view is not shown; isVisible() would be false for every
    // child.
    EXPECT_FALSE(leer.leerText()->isHidden());
    EXPECT_EQ(untertitel(&leer), "0 Ablesungen");
}

// A swapped water meter: the first reading of the new one is marked and counts as the change.
TEST(NebenkostenAnsicht, ZaehlerwechselInDenAblesungen) {
    Lager lager;
    // From 1387.878 down to 0.840 is far below half, so a new meter is assumed and its whole first
    // count is the change. The next one is ordinary again: 5 - 0.84 = 4.16.
    const Tabelle tab = Tabelle::ausDaten("Datum;Wasser (m³)\n01.09.2025;1380,000\n22.09.2025;1387,878\n"
                                          "23.09.2025;0,840\n01.10.2025;5,000\n");
    NebenkostenAnsicht ablesungen(*lager.tiloma, tab, true, jetzt);
    const auto& liste = ablesungen.liste()->modell()->karten();
    ASSERT_EQ(liste.size(), 4u);
    // Newest first.
    ASSERT_EQ(liste[1].zeilen.size(), 2u);
    EXPECT_EQ(liste[1].zeilen[1].links, "💧 Wasser · Zählerwechsel");
    EXPECT_EQ(liste[1].zeilen[1].rahmen, "+0,84");  // the view drops trailing zeros
    EXPECT_EQ(liste[0].zeilen[1].links, "💧 Wasser");
    EXPECT_EQ(liste[0].zeilen[1].rahmen, "+4,16");
    EXPECT_EQ(liste[2].zeilen[1].rahmen, "+7,878");
}
