#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/vermoegen/Vermoegen.h"

namespace {

using Paare = std::vector<std::pair<std::string, std::string>>;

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
    for (VermoegenArt a : VermoegenArt::allCases()) {
        EXPECT_EQ(VermoegenArt::init(a.rawValue()), a);
        EXPECT_FALSE(a.symbol().empty());
        EXPECT_EQ(a.istDarlehen(), a == VermoegenArt::darlehen);
    }
    EXPECT_EQ(VermoegenArt::init("Gesetzliche Rente"), VermoegenArt::gesetzlicheRente);
    for (const char* falsch : {"gesetzliche rente", "Gesetzliche Rente ", "Gesetzliche  Rente", "", "Immobilien"})
        EXPECT_FALSE(VermoegenArt::init(falsch)) << falsch;
    EXPECT_EQ(VermoegenArt(VermoegenArt::betriebsrente).symbol(), VermoegenArt(VermoegenArt::rente).symbol());
    EXPECT_LT(VermoegenArt(VermoegenArt::sparkonto), VermoegenArt(VermoegenArt::sonstiges));
}

TEST(Vermoegen, SchluesselUndKennzahlen) {
    VermoegenStand a;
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
    EXPECT_EQ(nurPosition.schluessel(), "gold||");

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
    EXPECT_FALSE(Steuerart::init("Frei"));

    VermoegenStand k;
    k.kennzahlen = "a=1| b = 2 ||c|=d|e=f=g|  |=";
    EXPECT_EQ(k.kennzahlenPaare(), (Paare{{"a", "1"}, {"b", "2"}, {"c", ""}, {"d", ""}, {"e", "f=g"}, {"", ""}}));
}

TEST(Vermoegen, PositionenUndListen) {
    const auto alt = stand("alt", Tag{2024, 12, 31});
    const auto ohne = stand("ohne", std::nullopt);
    const auto neu = stand("neu", Tag{2025, 12, 31});
    const auto neu2 = stand("neu2", Tag{2025, 12, 31});
    const auto positionen = VermoegenPosition::ausGruppen({{"k", {alt, ohne, neu, neu2}}, {"leer", {}}});
    ASSERT_EQ(positionen.size(), 1u);
    std::vector<std::string> ids;
    for (const auto& s : positionen[0].staende) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"neu", "neu2", "alt", "ohne"}));
    EXPECT_EQ(positionen[0].aktuell().id, "neu");
    EXPECT_EQ(positionen[0].name(), "Tagesgeld");

    EXPECT_EQ(alt.tageBis(Tag{2025, 1, 31}), 31);
    EXPECT_EQ(alt.tageBis(Tag{2024, 12, 30}), -1);
    EXPECT_EQ(ohne.tageBis(Tag{2025, 1, 1}), std::nullopt);

    EXPECT_EQ(Vermoegen::artenListe({{VermoegenArt::gold, Dezimal(1)}, {VermoegenArt::depot, Dezimal(2)}}),
              (std::vector<Vermoegen::ArtSumme>{{VermoegenArt::depot, Dezimal(2)}, {VermoegenArt::gold, Dezimal(1)}}));
    std::vector<Vermoegen::ArtSumme> liste{{VermoegenArt::sparkonto, Dezimal(100)},
                                           {VermoegenArt::gold, Dezimal(300)},
                                           {VermoegenArt::depot, Dezimal(300)}};
    Vermoegen::nachBetragAbsteigend(liste);
    EXPECT_EQ(liste, (std::vector<Vermoegen::ArtSumme>{{VermoegenArt::gold, Dezimal(300)},
                                                        {VermoegenArt::depot, Dezimal(300)},
                                                        {VermoegenArt::sparkonto, Dezimal(100)}}));

    const auto tage = Vermoegen::datumsListe({{Tag{2030, 1, 1}, {Dezimal(5), {"B"}}}, {Tag{2029, 1, 1}, {Dezimal(7), {"A", "C"}}}});
    ASSERT_EQ(tage.size(), 2u);
    EXPECT_EQ(std::get<0>(tage[0]), (Tag{2029, 1, 1}));
    EXPECT_EQ(std::get<2>(tage[0]), (std::vector<std::string>{"A", "C"}));
}
