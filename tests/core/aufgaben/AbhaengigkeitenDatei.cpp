/*
 * Checks how the links from a task to its predecessor are kept as semicolon-separated text under a
 * header line. Reading turns the text into a map from task id to predecessor id, writing turns a
 * task list into the same kind of text, and a third step puts a map's links onto a task. Both
 * directions drop self links and cut rings at the link that closes them, so what is written reads
 * back as the same map.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/aufgaben/AbhaengigkeitenDatei.h"

namespace {

Aufgabe folgt(std::string id, std::optional<std::string> vorgaenger) {
    return {.id = std::move(id), .titel = "t", .vorgaenger = std::move(vorgaenger)};
}

}  // namespace

TEST(AbhaengigkeitenDatei, Lesen) {
    struct Fall {
        const char* name;
        std::string text;
        Vorgaengerkarte erwartet;
    };
    // The first line is skipped whatever it holds, so "B;A" alone yields no link. In the first
    // ring case A;B and B;C stand, C;A would close the ring and is dropped, and D;C stays because
    // D only hangs on the chain. The literals are split after \x85 and \xA8 because the E or F
    // that follows would otherwise be taken as a further hex digit.
    const Fall faelle[] = {
        {"leer", "", {}},
        {"nur Kopf", "ID;Vorgaenger\n", {}},
        {"Kopf wird nicht geprüft", "B;A", {}},
        {"einfach", "ID;Vorgaenger\nB;A\nC;B\n", {{"B", "A"}, {"C", "B"}}},
        {"CR LF", "ID;Vorgaenger\r\nB;A\r\nC;B\r\n", {{"B", "A"}, {"C", "B"}}},
        {"andere Zeilenenden", "ID;Vorgaenger\rB;A\vC;B\fD;C\xC2\x85" "E;D\xE2\x80\xA8" "F;E\xE2\x80\xA9G;F",
         {{"B", "A"}, {"C", "B"}, {"D", "C"}, {"E", "D"}, {"F", "E"}, {"G", "F"}}},
        {"Leerzeichen und Tabs", "ID;Vorgaenger\n  B \t;\tA \n", {{"B", "A"}}},
        {"eigener Vorgänger", "ID;Vorgaenger\nB;B\nC; C\n", {}},
        {"leere Teile", "ID;Vorgaenger\nB;\n;A\nC\n\n\nD;A\n", {{"D", "A"}}},
        {"dritter Teil", "ID;Vorgaenger\nB;A;X\n", {{"B", "A"}}},
        {"spätere Zeile zählt", "ID;Vorgaenger\nB;A\nB;C\n", {{"B", "C"}}},
        {"Ring", "ID;Vorgaenger\nA;B\nB;C\nC;A\nD;C\n", {{"A", "B"}, {"B", "C"}, {"D", "C"}}},
        // B's later line closes the ring, so B's link goes.
        {"Ring durch spätere Zeile", "ID;Vorgaenger\nB;X\nA;B\nB;A\n", {{"A", "B"}}},
        {"zwei Ringe", "ID;Vorgaenger\nA;B\nC;D\nB;A\nD;C\n", {{"A", "B"}, {"C", "D"}}},
    };
    for (const auto& f : faelle) EXPECT_EQ(AbhaengigkeitenDatei::lesen(f.text), f.erwartet) << f.name;
}

TEST(AbhaengigkeitenDatei, LangerRingWirdGeschnitten) {
    std::string text = "ID;Vorgaenger\n";
    const int n = 5000;
    // The modulo sends the last task back to t0: t4999;t0 closes a ring of 5000 links, so exactly
    // that link is missing and 4999 remain.
    for (int i = 0; i < n; ++i) text += "t" + std::to_string(i) + ";t" + std::to_string((i + 1) % n) + "\n";
    const auto karte = AbhaengigkeitenDatei::lesen(text);
    EXPECT_EQ(karte.size(), std::size_t(n - 1));
    EXPECT_FALSE(karte.contains("t" + std::to_string(n - 1)));
}

TEST(AbhaengigkeitenDatei, Schreiben) {
    EXPECT_EQ(AbhaengigkeitenDatei::dateiname(), "Abhaengigkeiten.csv");
    EXPECT_EQ(AbhaengigkeitenDatei::schreiben({}), "ID;Vorgaenger\n");
    EXPECT_EQ(AbhaengigkeitenDatei::schreiben({folgt("A", {}), folgt("B", {})}), "ID;Vorgaenger\n");

    // F is left out although its predecessor is in the list, because the id "a;b" cannot be
    // written. The second C is ignored, so C keeps B.
    const std::vector<Aufgabe> liste{
        folgt("C", "B"),
        folgt("A", {}),
        folgt("B", "A"),
        folgt("D", "weg"),      // follows a task that is not in the list
        folgt("E", "E"),        // itself
        folgt("a;b", "A"),      // ids that would split or add lines
        folgt("x\ny", "A"),
        folgt("x\ry", "A"),
        folgt("F", "a;b"),
        folgt("x\xE2\x80\xA8y", "A"),
        folgt(" G", "A"),       // would read back as another id
        folgt("C", "A"),        // the first task of an id counts
        folgt("H", "C"),
    };
    const std::string text = AbhaengigkeitenDatei::schreiben(liste);
    // The lines follow the order of the list, not of the ids.
    EXPECT_EQ(text, "ID;Vorgaenger\nC;B\nB;A\nH;C\n");
    EXPECT_EQ(AbhaengigkeitenDatei::lesen(text), (Vorgaengerkarte{{"C", "B"}, {"B", "A"}, {"H", "C"}}));

    // A ring in memory (both sides linked at once) is not handed on: its last link stays out.
    EXPECT_EQ(AbhaengigkeitenDatei::schreiben({folgt("A", "B"), folgt("B", "C"), folgt("C", "A"), folgt("D", "A")}),
              "ID;Vorgaenger\nA;B\nB;C\nD;A\n");
}

TEST(AbhaengigkeitenDatei, VorgaengerSetzen) {
    const Vorgaengerkarte karte{{"B", "A"}};
    // The map alone decides: B's own "X" gives way to A, and C, which the map does not know, loses
    // its link.
    EXPECT_EQ(AbhaengigkeitenDatei::vorgaengerSetzen(karte, folgt("B", "X")), folgt("B", "A"));
    EXPECT_EQ(AbhaengigkeitenDatei::vorgaengerSetzen(karte, folgt("C", "X")), folgt("C", {}));
    EXPECT_EQ(AbhaengigkeitenDatei::vorgaengerSetzen(karte, folgt("A", {})), folgt("A", {}));
}
