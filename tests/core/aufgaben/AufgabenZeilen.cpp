/*
 * Follows a list of tasks on its way to display rows. zeilen picks and orders the tasks for a
 * selection and a search text, abschnitteArt says which headers such a selection gets, and
 * abschnitte puts these headers between the rows. A Vorrat may be passed to zeilen to keep work
 * from one call to the next; it must not change any result, must notice edits to the list and must
 * not grow without bound. Today is fixed, so the outcome does not depend on the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/aufgaben/AufgabenZeilen.h"

namespace {

using Art = AufgabenZeilen::Auswahl::Art;

// The result of init is dereferenced unchecked, so the three numbers have to form a real date.
Tag t(std::int64_t j, std::int64_t m, std::int64_t d) { return *Tag::init(j, m, d); }
const Tag heute = t(2025, 12, 20);  // a Saturday

Aufgabe aufgabe(std::string id, std::optional<Tag> datum, std::vector<std::string> kategorien = {}) {
    return Aufgabe{.id = id, .titel = "T " + id, .datum = datum, .kategorien = std::move(kategorien)};
}

// With the defaults this selects open tasks outside the archive, without a category filter, so
// each case names just what differs from that.
AufgabenZeilen::Auswahl aw(Art art, std::optional<AufgabenBand> band = {}, std::vector<std::string> pfad = {},
                           bool archiv = false, std::optional<bool> mitKategorie = {}, bool erledigteZeigen = false) {
    AufgabenZeilen::Auswahl a;
    a.art = art;
    a.band = band;
    a.pfad = std::move(pfad);
    a.archiv = archiv;
    a.mitKategorie = mitKategorie;
    a.erledigteZeigen = erledigteZeigen;
    return a;
}

std::vector<std::string> ids(const std::vector<AufgabeZeile>& zeilen) {
    std::vector<std::string> r;
    for (const auto& z : zeilen) r.push_back(z.id());
    return r;
}

// Headers come out in brackets and tasks by id, so one comparison covers the texts of the headers
// and their places among the tasks.
std::vector<std::string> texte(const std::vector<AufgabeZeile>& zeilen) {
    std::vector<std::string> r;
    for (const auto& z : zeilen) r.push_back(z.kopf ? "[" + *z.kopf + "]" : z.id());
    return r;
}

}  // namespace

TEST(AufgabenZeilen, AbschnitteMitWochen) {
    // The rows go in sorted by day with the undated one last. abschnitte is expected to keep that
    // order and add headers, not to sort.
    const std::vector<AufgabeZeile> zeilen = {
        {aufgabe("alt1", t(2025, 12, 3)), {}, false},
        {aufgabe("alt2", t(2025, 12, 17)), {}, false},
        {aufgabe("heute", heute), {}, false},
        {aufgabe("neujahr", t(2025, 12, 30)), {}, false},
        {aufgabe("ohne", std::nullopt), {}, false},
    };
    const auto r = AufgabenZeilen::abschnitte(zeilen, heute, true);
    // A week header appears when the week changes, so "heute" on the 20th needs none after "alt2"
    // on the 17th: both are in week 51. The overdue header comes once, even though a week header
    // separates the two overdue tasks. The undated task gets no week at all.
    EXPECT_EQ(texte(r), (std::vector<std::string>{
                            "[KW 49 · 1. Dez. – 7. Dez.]", "[Überfällig]", "alt1",
                            "[KW 51 · 15. Dez. – 21. Dez.]", "alt2",
                            "[Heute · Samstag, 20. Dezember]", "heute",
                            "[KW 1 · 29. Dez. – 4. Jan.]", "[Dienstag, 30. Dezember]", "neujahr",
                            "[Ohne Datum]", "ohne"}));
    // The id is built from the Monday of the week, 1 December, not from the task's own day, the
    // 3rd. The "w" keeps it apart from the day header of that same Monday.
    EXPECT_EQ(r[0].id(), "kopf:w2025-12-1");
    EXPECT_TRUE(r[0].wochenKopf);
    EXPECT_EQ(r[1].id(), "kopf:ueberfaellig");
    EXPECT_FALSE(r[1].wochenKopf);
    EXPECT_EQ(r[10].id(), "kopf:ohne");
    EXPECT_EQ(r[8].id(), "kopf:2025-12-30");

    // Without weeks only the day headers remain.
    const auto ohneWochen = AufgabenZeilen::abschnitte(zeilen, heute, false);
    // Five tasks plus the headers for overdue, today, 30 December and undated; the three week
    // headers of the twelve rows above are gone.
    EXPECT_EQ(ohneWochen.size(), 5u + 4u);
}

TEST(AufgabenZeilen, IsoWoche) {
    // An ISO week belongs to the year that holds its Thursday. Monday 29 December 2025 is
    // therefore in week 1, as its Thursday is 1 January 2026, while Sunday 3 January 2021 still
    // counts to week 53 of 2020.
    const std::vector<std::pair<Tag, int>> faelle = {
        {t(2025, 12, 29), 1}, {t(2021, 1, 3), 53}, {t(2021, 1, 4), 1}, {t(2026, 12, 31), 53}, {t(2025, 6, 2), 23}};
    for (const auto& [tag, woche] : faelle) EXPECT_EQ(AufgabenZeilen::isoWoche(tag), woche) << tag.description();
}

TEST(AufgabenZeilen, BasislistenUndFilter) {
    // "Haus" and "Hausboot" share their first letters but are different categories. A path must be
    // compared level by level; a text prefix would wrongly bring "ehb" into "Haus".
    Aufgabe erledigtHaus = aufgabe("eh", t(2025, 1, 1), {"Haus", "Keller"});
    erledigtHaus.erledigt = true;
    Aufgabe erledigtHausboot = aufgabe("ehb", t(2025, 1, 2), {"Hausboot"});
    erledigtHausboot.erledigt = true;
    Aufgabe jaehrlich = aufgabe("j", t(2020, 5, 1));
    jaehrlich.jaehrlich = true;
    Aufgabe details = aufgabe("d", std::nullopt, {"GARTEN"});
    details.details = "Rosen schneiden";
    const std::vector<Aufgabe> liste = {erledigtHaus, aufgabe("h", heute, {"Haus"}), erledigtHausboot, jaehrlich,
                                        details, aufgabe("o", t(2025, 12, 19))};

    struct Fall {
        const char* name;
        AufgabenZeilen::Auswahl auswahl;
        std::string suche;
        std::vector<std::string> erwartet;
    };
    // Most selections keep the order of the list. The band for today sorts instead: "o" from
    // yesterday comes before "h", although "h" stands earlier in the list.
    const std::vector<Fall> faelle = {
        {"archiv in band heute: alle erledigten", aw(Art::band, AufgabenBand::heute, {}, true), "", {"eh", "ehb"}},
        {"archiv in kategorie: exakter Pfadanfang", aw(Art::kategorie, {}, {"Haus"}, true), "", {"eh"}},
        {"kategorie offen", aw(Art::kategorie, {}, {"Haus"}), "", {"h"}},
        {"kategorie mit erledigten", aw(Art::kategorie, {}, {"Haus"}, false, {}, true), "", {"eh", "h"}},
        {"wiederkehrend", aw(Art::wiederkehrend), "", {"j"}},
        {"alle offen", aw(Art::alle), "", {"h", "j", "d", "o"}},
        {"ohne kategorie", aw(Art::alle, {}, {}, false, false), "", {"j", "o"}},
        {"mit kategorie", aw(Art::alle, {}, {}, false, true), "", {"h", "d"}},
        {"projekte ignoriert mitKategorie", aw(Art::band, AufgabenBand::projekte, {}, false, false), "", {"h", "d"}},
        {"band heute in Bandordnung", aw(Art::band, AufgabenBand::heute), "", {"o", "h"}},
        {"suche findet Kategorie in Grossbuchstaben", aw(Art::alle), "  garten ", {"d"}},
        {"suche in details", aw(Art::alle), "rosen", {"d"}},
        {"suche ohne Treffer", aw(Art::alle), "xyz", {}},
    };
    // A store shared by all cases answers as the plain search does.
    AufgabenZeilen::Vorrat vorrat;
    // From the second case on the store is already filled by other selections and searches. If
    // anything of those leaked into a result, the second check would fail while the first one
    // still passes.
    for (const Fall& f : faelle) {
        EXPECT_EQ(ids(AufgabenZeilen::zeilen(liste, heute, f.auswahl, f.suche)), f.erwartet) << f.name;
        EXPECT_EQ(ids(AufgabenZeilen::zeilen(liste, heute, f.auswahl, f.suche, &vorrat)), f.erwartet) << f.name;
    }
}

TEST(AufgabenZeilen, VorratSiehtJedeAenderung) {
    AufgabenZeilen::Vorrat vorrat;
    Aufgabe rosen = aufgabe("r", std::nullopt);
    rosen.titel = "Rosen schneiden";
    std::vector<Aufgabe> liste = {rosen, aufgabe("x", std::nullopt)};
    const auto erst = AufgabenZeilen::zeilen(liste, heute, aw(Art::alle), "rosen", &vorrat);
    ASSERT_EQ(ids(erst), (std::vector<std::string>{"r"}));

    // Unchanged: the rows share the kept copy.
    const auto wieder = AufgabenZeilen::zeilen(liste, heute, aw(Art::alle), "", &vorrat);
    ASSERT_EQ(wieder.size(), 2u);
    // The rows in erst are still held here, so an equal address means the same object and not
    // memory that was used again.
    EXPECT_EQ(wieder[0].zeiger.get(), erst[0].zeiger.get());

    // A new title is folded again: the old text no longer matches, the new one does.
    liste[0].titel = "Tulpen setzen";
    EXPECT_TRUE(AufgabenZeilen::zeilen(liste, heute, aw(Art::alle), "rosen", &vorrat).empty());
    const auto tulpen = AufgabenZeilen::zeilen(liste, heute, aw(Art::alle), "TULPEN", &vorrat);
    ASSERT_EQ(ids(tulpen), (std::vector<std::string>{"r"}));
    EXPECT_EQ(tulpen[0].aufgabe().titel, "Tulpen setzen");
    // Canonically equal but other bytes: the rows show the bytes of the list.
    liste[0].titel = "Cafe\xCC\x81";
    // The result is dropped; the call just brings the title with the separate accent into the
    // store. The next title looks the same but has other bytes, so a comparison by canonical
    // equality would wrongly keep the old copy.
    AufgabenZeilen::zeilen(liste, heute, aw(Art::alle), "", &vorrat);
    liste[0].titel = "Caf\xC3\xA9";
    EXPECT_EQ(AufgabenZeilen::zeilen(liste, heute, aw(Art::alle), "", &vorrat)[0].aufgabe().titel, "Caf\xC3\xA9");
    // Other fields count as well.
    liste[1].erledigt = true;
    EXPECT_EQ(ids(AufgabenZeilen::zeilen(liste, heute, aw(Art::erledigt), "", &vorrat)), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(AufgabenZeilen::zeilen(liste, heute, aw(Art::erledigt), "", &vorrat)[0].aufgabe().erledigt);

    // Tasks that left the list do not pile up.
    for (int runde = 0; runde < 50; ++runde) {
        // Every round uses ten new ids, from 0 up to 499, so nothing from an earlier round can be
        // used again.
        std::vector<Aufgabe> andere;
        for (int i = 0; i < 10; ++i) andere.push_back(aufgabe(std::to_string(runde * 10 + i), std::nullopt));
        AufgabenZeilen::zeilen(andere, heute, aw(Art::alle), "", &vorrat);
    }
    // The limit is 20 + 64 + 10 = 94 entries. Without clearing out, the 500 tasks of the rounds
    // would all still be there.
    EXPECT_LE(vorrat.groesse(), 2u * 10u + 64u + 10u);
}

TEST(AufgabenZeilen, AbschnittArtNurInDatumsbaendern) {
    using A = AufgabenZeilen::Abschnitte;
    // Weeks are added for the 30-day band, the week band has days alone, and the archive switch
    // turns headers off even in a band that otherwise has them.
    EXPECT_EQ(AufgabenZeilen::abschnitteArt(aw(Art::band, AufgabenBand::tage30)), A::tageUndWochen);
    EXPECT_EQ(AufgabenZeilen::abschnitteArt(aw(Art::band, AufgabenBand::woche)), A::tage);
    EXPECT_EQ(AufgabenZeilen::abschnitteArt(aw(Art::band, AufgabenBand::woche, {}, true)), A::keine);
    EXPECT_EQ(AufgabenZeilen::abschnitteArt(aw(Art::band, AufgabenBand::heute)), A::keine);
    EXPECT_EQ(AufgabenZeilen::abschnitteArt(aw(Art::alle)), A::keine);
}
