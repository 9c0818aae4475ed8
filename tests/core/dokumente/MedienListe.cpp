/*
 * Pins down how a media list is written as Markdown, read back from plain text and taken from a
 * table. The three paths meet in Eintrag, whose five strings are name, book series, author, type
 * and status, in that order. Type and status stay text there, so unknown values survive and are
 * interpreted only when the list is grouped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dokumente/MedienListe.h"

using namespace MedienListe;

TEST(MedienListe, Arten) {
    // The finished status depends on the type: an audiobook is heard, while a series counts as
    // read.
    EXPECT_EQ(fertigStatus(Typ::hoerbuch), Status::gehoert);
    EXPECT_EQ(fertigStatus("Serie"), Status::gelesen);
    EXPECT_EQ(statusAusText("Als N\u00e4chstes"), Status::alsNaechstes);
    // Matching is exact, so the lower-case word yields no status. That is why "Klein" below lands
    // in the section without a status.
    EXPECT_FALSE(statusAusText("gelesen"));
    EXPECT_EQ(typAusText("H\u00f6rbuch"), Typ::hoerbuch);
    EXPECT_TRUE(istFertig(Status::gesehen));
    EXPECT_FALSE(istFertig(Status::dabei));
}

TEST(MedienListe, Schreiben) {
    EXPECT_EQ(schreiben({}), "# Medien-Liste\n");
    const std::vector<Eintrag> e{{"A|B", "", "Zwei\nZeilen", "Buch", "Geh\u00f6rt"},
                                 {"Klein", "S", "", "Film", "gelesen"},
                                 {"Jetzt", "", "X", "Buch", "Dabei"},
                                 {"Leer", "", "", "Buch", ""}};
    // Finished entries share one section whatever their exact status. A bar inside a cell is
    // escaped and a line break becomes a space, since either would break the table row.
    EXPECT_EQ(schreiben(e),
              "# Medien-Liste\n"
              "\n## Dabei\n\n| Name | Buchserie | Autor | Typ |\n|---|---|---|---|\n| Jetzt |  | X | Buch |\n"
              "\n## Gelesen, gesehen, geh\u00f6rt\n\n| Name | Buchserie | Autor | Typ |\n|---|---|---|---|\n"
              "| A\\|B |  | Zwei Zeilen | Buch |\n"
              "\n## Ohne Status\n\n| Name | Buchserie | Autor | Typ |\n|---|---|---|---|\n"
              "| Klein | S |  | Film |\n| Leer |  |  | Buch |\n");
}

TEST(MedienListe, TextLesen) {
    // A line before the first heading gets the finished status of its type. The last " | "
    // separates the type, so "A | B" stays a name. "Titel|Buch" lacks the spaces and is dropped,
    // as is the line without a name. The heading "Als Nächstes" files under Merkliste, and "Will
    // ich sehen" under Als Nächstes.
    const auto e = lesen(
        "Vorher | Film\r\n"
        "## Gelesen\n"
        "Der Leuchtturm (A. Beispiel) | Buch\n"
        "Etwas | Serie\n"
        "## Merkliste\n\n"
        "Die Inselreise (Seefahrer, Band 1) (B. Muster) | H\u00f6rbuch\n"
        "## Als N\u00e4chstes\n"
        "A | B | Film\n"
        "## Will ich sehen\n"
        "Titel|Buch\n"
        "#### Merkliste\n"
        "#Merkliste\n"
        "(Nur Klammer) | Film\n"
        " | Buch\n");
    EXPECT_EQ(e, (std::vector<Eintrag>{
                     {"Vorher", "", "", "Film", "Gesehen"},
                     {"Der Leuchtturm", "", "A. Beispiel", "Buch", "Gelesen"},
                     {"Etwas", "", "", "Serie", "Gelesen"},
                     {"Die Inselreise (Seefahrer, Band 1)", "Seefahrer", "B. Muster", "H\u00f6rbuch", "Merkliste"},
                     {"A | B", "", "", "Film", "Merkliste"},
                     {"(Nur Klammer)", "", "", "Film", "Als N\u00e4chstes"},
                 }));
}

TEST(MedienListe, NameAutorUndSerie) {
    EXPECT_EQ(nameUndAutor("Titel (Autor (Hg.))"), (std::pair<std::string, std::string>{"Titel", "Autor (Hg.)"}));
    EXPECT_EQ(nameUndAutor("Ohne"), (std::pair<std::string, std::string>{"Ohne", ""}));
    EXPECT_EQ(nameUndAutor("kaputt)"), (std::pair<std::string, std::string>{"kaputt)", ""}));
    // The series is the text before the volume number, taken from the brackets or from after the
    // colon. A single letter as in "X 1" is too short to count.
    EXPECT_EQ(buchserie("Die Reise (Sternenfahrer, Bd. 2)"), "Sternenfahrer");
    EXPECT_EQ(buchserie("Das Tal (Nebelland 3)"), "Nebelland");
    EXPECT_EQ(buchserie("Weit weg: Die Chronik, Teil 4"), "Die Chronik");
    EXPECT_EQ(buchserie("Nur ein Titel"), "");
    EXPECT_EQ(buchserie("Kurz (X 1)"), "");
}

TEST(MedienListe, AusTabelle) {
    Tabelle t;
    t.kopf = {"Typ", "Status", "Name", "Name"};
    t.zeilen = {{"Buch", "Dabei", " Erstes ", "zweite Spalte"}, {"Film", "Merkliste", ""}, {"Film"}};
    // Columns are found by heading, and the first "Name" wins over the second. The name keeps its
    // spaces. Rows with an empty or missing name are left out.
    EXPECT_EQ(ausTabelle(t), (std::vector<Eintrag>{{" Erstes ", "", "", "Buch", "Dabei"}}));
}
