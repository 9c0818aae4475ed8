/*
 * Checks the asset register in memory, from kinds, keys and metadata text up to totals, daily
 * history, pension ends and loan cover. Rows are grouped by a key of position, contract and
 * holder, and the newest row of a group is its current state. Totals, sums per kind and cover work
 * on these current rows, while the history repeats the choice for the days found in the data. List
 * results are compared as a whole, so their order is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/vermoegen/Vermoegen.h"

namespace {

using Paare = std::vector<std::pair<std::string, std::string>>;

// Rows made here share one position name and carry no value, so only id and day tell them apart in
// the sorting test.
VermoegenStand stand(std::string id, std::optional<Tag> datum) {
    VermoegenStand s;
    s.id = std::move(id);
    s.position = "Tagesgeld";
    s.datum = datum;
    return s;
}

}  // namespace

TEST(Vermoegen, Arten) {
    ASSERT_EQ(VermoegenArt::allCases().size(), 10u);
    // The register file stores a kind as its raw name, so name and kind must convert both ways. A
    // name that no longer matched would be read from a file as sonstiges.
    for (VermoegenArt a : VermoegenArt::allCases()) {
        EXPECT_EQ(VermoegenArt::init(a.rawValue()), a);
        EXPECT_FALSE(a.symbol().empty());
        EXPECT_EQ(a.istDarlehen(), a == VermoegenArt::darlehen);
    }
    EXPECT_EQ(VermoegenArt::init("Gesetzliche Rente"), VermoegenArt::gesetzlicheRente);
    // The lookup neither trims nor ignores case: a trailing blank or a doubled inner blank is
    // enough to miss.
    for (const char* falsch : {"gesetzliche rente", "Gesetzliche Rente ", "Gesetzliche  Rente", "", "Immobilien"})
        EXPECT_FALSE(VermoegenArt::init(falsch)) << falsch;
    // Two kinds share a symbol, so a symbol cannot be used to tell kinds apart.
    EXPECT_EQ(VermoegenArt(VermoegenArt::betriebsrente).symbol(), VermoegenArt(VermoegenArt::rente).symbol());
    EXPECT_LT(VermoegenArt(VermoegenArt::sparkonto), VermoegenArt(VermoegenArt::sonstiges));
}

TEST(Vermoegen, SchluesselUndKennzahlen) {
    VermoegenStand a;
    // The outer blank, the tab and the no-break space U+00A0 are stripped and letters are lowered.
    // Differently typed rows of one contract therefore end up in the same position.
    a.position = " Tagesgeld\t";
    a.vertrag = "DE12";
    a.inhaber = "A\u00A0";
    VermoegenStand b;
    b.position = "tagesgeld";
    b.vertrag = "de12";
    b.inhaber = "a";
    EXPECT_EQ(a.schluessel(), "tagesgeld|de12|a");
    EXPECT_EQ(a.schluessel(), b.schluessel());
    EXPECT_EQ(a.positionsSchluessel(), a.schluessel());
    VermoegenStand nurPosition;
    nurPosition.position = "Gold";
    // Empty parts keep their separators. Without them a contract "x" and a holder "x" would give
    // the same key, whereas now they give gold|x| and gold||x.
    EXPECT_EQ(nurPosition.schluessel(), "gold||");

    // The match is on the start of the value, not on the whole of it: freigestellt counts as frei
    // because it begins with those letters. Case is ignored, but a blank after the equals sign
    // breaks the match. An unknown value such as keine does not stop the search, and frei standing
    // before steuerpflichtig wins.
    struct Fall {
        const char* text;
        Steuerart art;
    } steuer[] = {
        {"steuer=frei", Steuerart::frei},
        {"  Steuer=FREI  ", Steuerart::frei},
        {"art=lv|steuer=steuerpflichtig", Steuerart::steuerpflichtig},
        {"steuer= frei", Steuerart::unbekannt},
        {"steuer=frei|steuer=steuerpflichtig", Steuerart::frei},
        {"steuer=keine|steuer=freigestellt", Steuerart::frei},
        {"", Steuerart::unbekannt},
        {"steuerfrei", Steuerart::unbekannt},
    };
    for (const auto& f : steuer) EXPECT_EQ(Steuerart::ausText(f.text), f.art) << f.text;
    EXPECT_EQ(Steuerart::init("steuerpflichtig"), Steuerart::steuerpflichtig);
    // Unlike ausText, init wants the exact raw value, case included.
    EXPECT_FALSE(Steuerart::init("Frei"));

    VermoegenStand k;
    // Parts are split at the bar and then at the first equals sign, so e keeps "f=g" as its value.
    // An empty part is skipped, and a part that starts with the equals sign gives its text as the
    // name. The blank part and the lone equals sign at the end yield just one empty pair between
    // them.
    k.kennzahlen = "a=1| b = 2 ||c|=d|e=f=g|  |=";
    EXPECT_EQ(k.kennzahlenPaare(), (Paare{{"a", "1"}, {"b", "2"}, {"c", ""}, {"d", ""}, {"e", "f=g"}, {"", ""}}));
}

TEST(Vermoegen, PositionenUndListen) {
    const auto alt = stand("alt", Tag{2024, 12, 31});
    const auto ohne = stand("ohne", std::nullopt);
    const auto neu = stand("neu", Tag{2025, 12, 31});
    const auto neu2 = stand("neu2", Tag{2025, 12, 31});
    // Within a group the newest day comes first, rows without a day come last, and rows of the
    // same day keep their input order, so neu stays ahead of neu2. The group without rows gives no
    // position, because aktuell needs a row to return.
    const auto positionen = VermoegenPosition::ausGruppen({{"k", {alt, ohne, neu, neu2}}, {"leer", {}}});
    ASSERT_EQ(positionen.size(), 1u);
    std::vector<std::string> ids;
    for (const auto& s : positionen[0].staende) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"neu", "neu2", "alt", "ohne"}));
    EXPECT_EQ(positionen[0].aktuell().id, "neu");
    EXPECT_EQ(positionen[0].name(), "Tagesgeld");

    // The count runs from the row's day to the given day and turns negative when the given day is
    // earlier. A row without a day has no distance.
    EXPECT_EQ(alt.tageBis(Tag{2025, 1, 31}), 31);
    EXPECT_EQ(alt.tageBis(Tag{2024, 12, 30}), -1);
    EXPECT_EQ(ohne.tageBis(Tag{2025, 1, 1}), std::nullopt);

    EXPECT_EQ(Vermoegen::artenListe({{VermoegenArt::gold, Dezimal(1)}, {VermoegenArt::depot, Dezimal(2)}}),
              (std::vector<Vermoegen::ArtSumme>{{VermoegenArt::depot, Dezimal(2)}, {VermoegenArt::gold, Dezimal(1)}}));
    // Gold and depot are both at 300, and gold must stay first as in the input, although depot
    // precedes gold in the order of kinds. The sort therefore has to be stable.
    std::vector<Vermoegen::ArtSumme> liste{{VermoegenArt::sparkonto, Dezimal(100)},
                                           {VermoegenArt::gold, Dezimal(300)},
                                           {VermoegenArt::depot, Dezimal(300)}};
    Vermoegen::nachBetragAbsteigend(liste);
    EXPECT_EQ(liste, (std::vector<Vermoegen::ArtSumme>{{VermoegenArt::gold, Dezimal(300)},
                                                        {VermoegenArt::depot, Dezimal(300)},
                                                        {VermoegenArt::sparkonto, Dezimal(100)}}));

    // The days are put in ascending order, while the names within a day stay as given.
    const auto tage = Vermoegen::datumsListe({{Tag{2030, 1, 1}, {Dezimal(5), {"B"}}}, {Tag{2029, 1, 1}, {Dezimal(7), {"A", "C"}}}});
    ASSERT_EQ(tage.size(), 2u);
    EXPECT_EQ(std::get<0>(tage[0]), (Tag{2029, 1, 1}));
    EXPECT_EQ(std::get<2>(tage[0]), (std::vector<std::string>{"A", "C"}));
}

namespace {

// The id equals the position name, and calls with the same name and holder form one position. The
// value text must be a readable number because the parse result is dereferenced unchecked; nullopt
// leaves the row without a value, which is not the same as zero.
VermoegenStand zeile(const char* position, VermoegenArt art, std::optional<Tag> datum, std::optional<const char*> wert,
                     const char* inhaber = "Anna") {
    VermoegenStand s;
    s.id = position;
    s.position = position;
    s.art = art;
    s.inhaber = inhaber;
    s.datum = datum;
    if (wert) s.wert = *Dezimal::lesen(*wert);
    return s;
}

// The text must be a readable number, since an empty parse result is not handled.
Dezimal dz(const char* t) { return *Dezimal::lesen(t); }

std::vector<std::string> namen(const std::vector<VermoegenPosition>& positionen) {
    std::vector<std::string> n;
    for (const auto& p : positionen) n.push_back(p.name());
    return n;
}

}  // namespace

TEST(VermoegenAbfragen, Summen) {
    struct Fall {
        const char* name;
        std::vector<VermoegenStand> staende;
        const char* summe;
        const char* darlehen;
        const char* netto;
        // Expected net worth for each distinct day in the rows, with loans already subtracted.
        std::vector<std::pair<Tag, const char*>> verlauf;
    };
    const Tag t1{2024, 12, 31}, t2{2025, 6, 30};
    // In the third case t1 gives 100 + 7 = 107 and t2 gives 250 + 7 - 40 = 217: the undated gold
    // counts from the first day on, and the newer 250 replaces the 100. In the fourth case the
    // first row of t1 wins with 10, and the row of t2 without a value still replaces it, so the
    // sum falls to 0. The oversized value in the last case is left out, not capped.
    const std::vector<Fall> faelle{
        {"leer", {}, "0", "0", "0", {}},
        {"Darlehen und Sparkonto",
         {zeile("Haus", VermoegenArt::darlehen, t1, "50000"), zeile("Tagesgeld", VermoegenArt::sparkonto, t2, "20000")},
         "20000",
         "50000",
         "-30000",
         {{t1, "-50000"}, {t2, "-30000"}}},
        {"neuer Stand ersetzt den alten, ohne Datum zählt immer",
         {zeile("Tagesgeld", VermoegenArt::sparkonto, t1, "100"), zeile("Gold", VermoegenArt::gold, std::nullopt, "7"),
          zeile("Tagesgeld", VermoegenArt::sparkonto, t2, "250"),
          zeile("Konto", VermoegenArt::sparkonto, t2, "-40")},
         "217",
         "0",
         "217",
         {{t1, "107"}, {t2, "217"}}},
        {"gleicher Tag: die erste Zeile der Datei gilt",
         {zeile("Depot", VermoegenArt::depot, t1, "10"), zeile("Depot", VermoegenArt::depot, t1, "99"),
          zeile("Depot", VermoegenArt::depot, t2, std::nullopt)},
         "0",
         "0",
         "0",
         {{t1, "10"}, {t2, "0"}}},
        {"Werte jenseits von 10^12 fehlen",
         {zeile("Kaputt", VermoegenArt::sonstiges, t1, "99999999999999999999999999999999999999"),
          zeile("Tagesgeld", VermoegenArt::sparkonto, t1, "5")},
         "5",
         "0",
         "5",
         {{t1, "5"}}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const Vermoegen v{f.staende};
        EXPECT_EQ(v.summe(), dz(f.summe));
        EXPECT_EQ(v.darlehenSumme(), dz(f.darlehen));
        // Net is assets minus loans, so the second case gives 20000 - 50000 = -30000; summe itself
        // leaves loans out.
        EXPECT_EQ(v.netto(), dz(f.netto));
        std::vector<std::pair<Tag, Dezimal>> erwartet;
        for (const auto& [tag, wert] : f.verlauf) erwartet.emplace_back(tag, dz(wert));
        EXPECT_EQ(v.verlauf(), erwartet);
        // The sweep agrees with the day-by-day definition.
        for (const auto& [tag, wert] : v.verlauf()) EXPECT_EQ(Vermoegen::stichtagSumme(tag, v.gruppen()), wert);
    }
}

TEST(VermoegenAbfragen, PositionenInhaberUndArten) {
    auto lv = zeile("LV 2", VermoegenArt::lebensversicherung, Tag{2025, 1, 1}, "3000", "Ben");
    // " Konto 10" has the same key as "Konto 10" once trimmed, and its row of February is the
    // newer one. The position thus becomes a loan of 5, and the older 100 drops out of the assets.
    const Vermoegen v{{zeile("Konto 10", VermoegenArt::sparkonto, Tag{2025, 1, 1}, "100"),
                       zeile("konto 9", VermoegenArt::sparkonto, Tag{2025, 1, 1}, "50", "Ben"), lv,
                       zeile("Minus", VermoegenArt::depot, Tag{2025, 1, 1}, "-10"),
                       zeile(" Konto 10", VermoegenArt::darlehen, Tag{2025, 2, 1}, "5"),
                       zeile("Kredit", VermoegenArt::darlehen, Tag{2025, 1, 1}, "900", "")}};
    // Kind first, then the file manager's order; rows of one key form one position whose
    // newest row decides the kind.
    EXPECT_EQ(namen(v.positionen()), (std::vector<std::string>{"konto 9", "Minus", "LV 2", " Konto 10", "Kredit"}));
    EXPECT_EQ(namen(v.positionen("Ben")), (std::vector<std::string>{"konto 9", "LV 2"}));
    // The holder filter compares the exact text, although the position key ignores case.
    EXPECT_TRUE(v.positionen("ben").empty());
    // The empty holder of Kredit is not listed.
    EXPECT_EQ(v.inhaberListe(), (std::vector<std::string>{"Anna", "Ben"}));
    EXPECT_EQ(v.summe("Ben"), dz("3050"));
    // 5 from " Konto 10" plus 900 from Kredit.
    EXPECT_EQ(v.darlehenSumme(), dz("905"));
    // Negative values count in the total but not per kind.
    EXPECT_EQ(v.summe(), dz("3040"));
    // Loans are absent from this list too, and it runs from the largest sum down.
    EXPECT_EQ(v.summenNachArt(), (std::vector<Vermoegen::ArtSumme>{{VermoegenArt::lebensversicherung, dz("3000")},
                                                                    {VermoegenArt::sparkonto, dz("50")}}));
}

TEST(VermoegenAbfragen, RentenNachEnde) {
    // The value is fixed at 1, so the sums expected below can come only from the monthly pension.
    auto rente = [](const char* name, VermoegenArt art, std::optional<Tag> ende, const char* betrag) {
        auto s = zeile(name, art, Tag{2025, 1, 1}, "1");
        s.ende = ende;
        s.monatsrente = dz(betrag);
        return s;
    };
    const Tag a{2040, 1, 1}, b{2035, 6, 1};
    // Both pensions ending on day a are added to 150, and the earlier day b comes first. A pension
    // without an end, one of zero and a loan with a pension amount are left out. Names within a
    // day are not alphabetical: B-Rente stands before A-Rente.
    const Vermoegen v{{rente("B-Rente", VermoegenArt::rente, a, "100"), rente("A-Rente", VermoegenArt::betriebsrente, a, "50"),
                       rente("Früh", VermoegenArt::rente, b, "10"), rente("Ohne Ende", VermoegenArt::rente, std::nullopt, "5"),
                       rente("Null", VermoegenArt::rente, b, "0"), rente("Kredit", VermoegenArt::darlehen, b, "7")}};
    EXPECT_EQ(v.rentenNachEnde(),
              (std::vector<Vermoegen::TagGruppe>{{b, dz("10"), {"Früh"}}, {a, dz("150"), {"B-Rente", "A-Rente"}}}));
}

TEST(VermoegenAbfragen, Sicherheit) {
    auto mitSicherheit = [](const char* name, VermoegenArt art, const char* wert, const char* sicherheit) {
        auto s = zeile(name, art, Tag{2025, 1, 1}, wert);
        s.sicherheit = sicherheit;
        return s;
    };
    // The collateral is given as the name of another position and is found despite outer blanks
    // and other case. For Haus the ratio is loan divided by collateral, 50000 / 20000 = 2.5, so a
    // value above 1 means the loan exceeds what covers it.
    const Vermoegen v{{mitSicherheit("Haus", VermoegenArt::darlehen, "50000", " lebensversicherung "),
                       mitSicherheit("Auto", VermoegenArt::darlehen, "1000", "Haus"),
                       mitSicherheit("Boot", VermoegenArt::darlehen, "1000", "Leer"),
                       mitSicherheit("Winzig", VermoegenArt::darlehen, "1000000000000", "Krümel"),
                       zeile("Lebensversicherung", VermoegenArt::lebensversicherung, Tag{2025, 1, 1}, "20000"),
                       zeile("Leer", VermoegenArt::sparkonto, Tag{2025, 1, 1}, std::nullopt),
                       zeile("Krümel", VermoegenArt::gold, Tag{2025, 1, 1}, "0.000000000000000000000000001"),
                       zeile("Ohne", VermoegenArt::gold, Tag{2025, 1, 1}, "3")}};
    const auto positionen = v.positionen();
    // An unknown name falls back to the first position, so the names passed in must match a
    // position exactly.
    const auto finde = [&](const char* name) {
        for (const auto& p : positionen)
            if (p.name() == name) return p;
        return positionen.front();
    };
    EXPECT_EQ(v.sicherheit(finde("Haus")), (Vermoegen::Deckung{dz("50000"), dz("20000"), dz("2.5")}));
    // A loan as collateral, a collateral without value, a ratio beyond the decimal: no cover.
    for (const char* name : {"Auto", "Boot", "Winzig"}) {
        const auto d = v.sicherheit(finde(name));
        EXPECT_FALSE(d.sicherheit || d.quote) << name;
    }
    // A position that names no collateral still gets its own value back, with the other two fields
    // empty.
    EXPECT_EQ(v.sicherheit(finde("Ohne")), (Vermoegen::Deckung{dz("3"), std::nullopt, std::nullopt}));
}

TEST(VermoegenAbfragen, GrossesRegister) {
    // Rows are added after construction, so the queries have to group them when called.
    Vermoegen v;
    for (int i = 0; i < 10000; ++i)
        v.staende.push_back(zeile(("P" + std::to_string(i % 500)).c_str(), VermoegenArt::sparkonto,
                                  Tag{2000 + i % 25, 1 + i % 12, 1}, "1"));
    // 25 and 12 have no common factor, so the years and months meet in all 300 combinations within
    // the 10000 rows. Each of the 500 positions has 20 rows worth 1, of which only the newest
    // counts, hence 500 on the last day and not 10000.
    const auto verlauf = v.verlauf();
    EXPECT_EQ(verlauf.size(), 25u * 12);
    EXPECT_EQ(verlauf.back().second, dz("500"));
    EXPECT_EQ(v.positionen().size(), 500u);
    EXPECT_EQ(v.netto(), dz("500"));
}
