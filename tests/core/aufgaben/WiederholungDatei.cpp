#include <gtest/gtest.h>

#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"
#include "core/aufgaben/WiederholungDatei.h"

namespace {

Aufgabe aufgabe(std::string id, std::optional<Wiederholung> regel, std::optional<std::int64_t> tag = {}) {
    Aufgabe a{.id = std::move(id), .titel = "t", .datum = Tag{2024, 1, 31}};
    a.wiederholungSetzen(regel);
    a.rhythmusTag = tag;
    return a;
}

}  // namespace

TEST(WiederholungDatei, SchreibenGenauDieseBytes) {
    const std::vector<Aufgabe> liste{
        aufgabe("m31", Wiederholung::monatlich, 31),
        aufgabe("einmal", std::nullopt),
        aufgabe("w", Wiederholung::woechentlich, 30),  // the day belongs to monthly tasks only
        aufgabe("j", Wiederholung::jaehrlich),         // yearly without a day: no line
        aufgabe("j29", Wiederholung::jaehrlich, 29),
        aufgabe("m", Wiederholung::monatlich),
        aufgabe("letzter", Wiederholung::monatLetzter),
        aufgabe("a;b", Wiederholung::taeglich),  // ids that would break or add a line
        aufgabe("a\nb", Wiederholung::taeglich),
        aufgabe("a\rb", Wiederholung::taeglich),
        // Every other line break splits the line on reading too, and the tail would be a rule for "b".
        aufgabe("a\vb;taeglich;", Wiederholung::taeglich),
        aufgabe("a\fb", Wiederholung::taeglich),
        aufgabe("a\xC2\x85" "b", Wiederholung::taeglich),
        aufgabe("a\xE2\x80\xA8" "b", Wiederholung::taeglich),
        aufgabe("a\xE2\x80\xA9" "b", Wiederholung::taeglich),
        aufgabe(" m31", Wiederholung::taeglich),  // read back trimmed, onto "m31"
        aufgabe("", Wiederholung::taeglich),
    };
    EXPECT_EQ(WiederholungDatei::schreiben(liste),
              "ID;Rhythmus;Tag\nm31;monatlich;31\nw;woechentlich;\nj29;jaehrlich;29\nm;monatlich;\nletzter;monatLetzter;\n");
    EXPECT_EQ(WiederholungDatei::schreiben({}), "ID;Rhythmus;Tag\n");
    EXPECT_EQ(WiederholungDatei::schreiben({aufgabe("x", std::nullopt)}), "ID;Rhythmus;Tag\n");
    EXPECT_EQ(WiederholungDatei::zeile(liste[3]), std::nullopt);
    EXPECT_EQ(WiederholungDatei::dateiname(), "Wiederholung.csv");

    // What is written reads back as each task's own entry.
    auto gelesen = WiederholungDatei::lesen(WiederholungDatei::schreiben(liste));
    EXPECT_EQ(gelesen.size(), 5u);
    for (const auto& a : liste)
        if (auto z = WiederholungDatei::zeile(a)) {
            auto e = a.wiederholungseintrag();
            if (e->rhythmus != Wiederholung::monatlich && e->rhythmus != Wiederholung::jaehrlich) e->tag.reset();
            EXPECT_EQ(gelesen.at(a.id), *e) << a.id;
        }
}

TEST(WiederholungDatei, Lesen) {
    const std::string text =
        "irgendein Kopf\n"
        "x1;monatlich;31\n"
        "x2;Monatlich;31\n"   // rule names are case-sensitive
        "x3; woechentlich ;\n"
        "x4\n"
        "x5;monat2;7\n"
        "x6;taeglich;abc\n"
        "x7;taeglich\r\n"
        "\n\n"
        "x8;jaehrlich;-3;mehr\v"
        "x9;taeglich;1\fx9;monat1;+2\xC2\x85"
        "x10;monat3;\xE2\x80\xA8x11;monat4;\xE2\x80\xA9"
        "x12;unbekannt;1\r";
    const Wiederholungseintraege erwartet{
        {"x1", {Wiederholung::monatlich, 31}}, {"x3", {Wiederholung::woechentlich, {}}},
        {"x5", {Wiederholung::monat2, 7}},     {"x6", {Wiederholung::taeglich, {}}},
        {"x7", {Wiederholung::taeglich, {}}},  {"x8", {Wiederholung::jaehrlich, -3}},
        {"x9", {Wiederholung::monat1, 2}},     {"x10", {Wiederholung::monat3, {}}},
        {"x11", {Wiederholung::monat4, {}}},
    };
    EXPECT_EQ(WiederholungDatei::lesen(text), erwartet);
    EXPECT_TRUE(WiederholungDatei::lesen("ID;Rhythmus;Tag\n").empty());
    EXPECT_TRUE(WiederholungDatei::lesen("").empty());
    // The first line is the header, whatever it says.
    EXPECT_TRUE(WiederholungDatei::lesen("x1;monatlich;31").empty());
}
