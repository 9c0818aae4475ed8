#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/basis/CSV.h"
#include "core/haushalt/UrlaubDaten.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

const std::string kopfUrlaub = "\xEF\xBB\xBFVon;Bis;Tage;Jahr;Name\r\n";
const std::string kopfJahre = "\xEF\xBB\xBFJahr;Kontingent;Notiz\r\n";

UrlaubEintrag sommer() { return UrlaubEintrag({2025, 8, 4}, {2025, 8, 15}, 10, 2025, "Sommer"); }

}  // namespace

// Each change is applied to the file as it is now: what the phone added since the last
// load stays, and rows the reader cannot read are written back after the others.
TEST(UrlaubAenderung, WirktAufDieDateiWieSieIst) {
    testhilfe::TempOrdner tmp;
    const auto ordner = tmp / "Urlaub";
    std::filesystem::create_directories(ordner);
    testhilfe::dateiSchreiben(ordner / "Urlaub.csv",
                              kopfUrlaub +
                                  "22.12.12025 (Mo);06.01.12026 (Di);7;2025;Ski\r\n"
                                  "kaputt;01.01.12025 (Mi);1;2025;Altlast\r\n"
                                  "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer\r\n"
                                  "03.03.12025 (Mo);07.03.12025 (Fr);5;2025;Vom Handy\r\n");
    testhilfe::dateiSchreiben(ordner / "UrlaubJahre.csv", kopfJahre + "2025;28;Notiz\r\n");

    // The start of "Sommer" moves; the phone's vacation and the unreadable row stay, in start order.
    UrlaubEintrag neu = sommer();
    neu.von = {2025, 8, 5};
    const UrlaubDaten d = UrlaubDaten::aendern(UrlaubAenderung::setzen(sommer(), neu), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              kopfUrlaub +
                  "03.03.12025 (Mo);07.03.12025 (Fr);5;2025;Vom Handy\r\n"
                  "05.08.12025 (Di);15.08.12025 (Fr);10;2025;Sommer\r\n"
                  "22.12.12025 (Mo);06.01.12026 (Di);7;2025;Ski\r\n"
                  "kaputt;01.01.12025 (Mi);1;2025;Altlast\r\n");
    // The quota file is left alone by a vacation change.
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "UrlaubJahre.csv"), kopfJahre + "2025;28;Notiz\r\n");
    ASSERT_EQ(d.eintraege.size(), 3u);
    EXPECT_EQ(d.eintraege[1], neu);
    EXPECT_EQ(d.kontingent(2025), 28);

    // A quota change keeps the row's note and the vacation file as it is.
    const std::string urlaubVorher = testhilfe::dateiLesen(ordner / "Urlaub.csv");
    UrlaubDaten::aendern(UrlaubAenderung::kontingentSetzen(2025, 30), ordner);
    UrlaubDaten::aendern(UrlaubAenderung::kontingentSetzen(2024, 25), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "UrlaubJahre.csv"), kopfJahre + "2024;25;\r\n2025;30;Notiz\r\n");
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"), urlaubVorher);
}

// Rows the change does not touch keep their bytes: no days or year filled in, no column
// the program does not know dropped, the file's quoting and line ends kept.
TEST(UrlaubAenderung, NurDieGeaenderteZeileWirdGeschrieben) {
    testhilfe::TempOrdner tmp;
    const auto ordner = tmp / "Urlaub";
    std::filesystem::create_directories(ordner);
    testhilfe::dateiSchreiben(ordner / "Urlaub.csv",
                              "Von;Bis;Tage;Jahr;Name;Wer\n"
                              "03.03.2025;07.03.2025;;;\"Vom Handy\";Maren\n"
                              "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer;Jonas\n");
    const UrlaubEintrag handy({2025, 3, 3}, {2025, 3, 7}, 5, 2025, "Vom Handy");

    UrlaubEintrag sommer2 = sommer();
    sommer2.name = "Sommer 2";
    UrlaubDaten d = UrlaubDaten::aendern(UrlaubAenderung::setzen(sommer(), sommer2), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;\"Vom Handy\";Maren\n"
              "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer 2;Jonas\n");
    ASSERT_EQ(d.eintraege.size(), 2u);
    EXPECT_EQ(d.eintraege[0], handy);

    // A new vacation goes where its start day belongs.
    d = UrlaubDaten::aendern(
        UrlaubAenderung::setzen(std::nullopt, UrlaubEintrag({2025, 5, 1}, {2025, 5, 2}, 2, 2025, "Mai")), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;\"Vom Handy\";Maren\n"
              "01.05.12025 (Do);02.05.12025 (Fr);2;2025;Mai;\n"
              "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer 2;Jonas\n");

    // Renaming the phone's vacation writes its name only: days and year stay empty.
    UrlaubEintrag fruehling = handy;
    fruehling.name = "Frühling";
    UrlaubDaten::aendern(UrlaubAenderung::setzen(handy, fruehling), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;Frühling;Maren\n"
              "01.05.12025 (Do);02.05.12025 (Fr);2;2025;Mai;\n"
              "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer 2;Jonas\n");

    d = UrlaubDaten::aendern(UrlaubAenderung::entfernen(sommer2), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;Frühling;Maren\n"
              "01.05.12025 (Do);02.05.12025 (Fr);2;2025;Mai;\n");
    EXPECT_EQ(d.eintraege.size(), 2u);

    // The quota file alike.
    testhilfe::dateiSchreiben(ordner / "UrlaubJahre.csv", "Jahr;Kontingent;Notiz;Extra\n2024;25;\"alt\";x\n2025;28;;y\n");
    d = UrlaubDaten::aendern(UrlaubAenderung::kontingentSetzen(2025, 30), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "UrlaubJahre.csv"), "Jahr;Kontingent;Notiz;Extra\n2024;25;\"alt\";x\n2025;30;;y\n");
    EXPECT_EQ(d.kontingent(2025), 30);
}

// Two vacations that start on one day stay two: the one edited is found by all its
// fields, by its start day only when none equals it.
TEST(UrlaubAenderung, ZweiUrlaubeAmSelbenTag) {
    testhilfe::TempOrdner tmp;
    const auto ordner = tmp / "Urlaub";
    const UrlaubEintrag a({2025, 8, 4}, {2025, 8, 8}, 5, 2025, "A");
    const UrlaubEintrag b({2025, 8, 4}, {2025, 8, 15}, 10, 2025, "B");
    UrlaubDaten::aendern(UrlaubAenderung::setzen(std::nullopt, a), ordner);
    UrlaubDaten d = UrlaubDaten::aendern(UrlaubAenderung::setzen(std::nullopt, b), ordner);
    ASSERT_EQ(d.eintraege.size(), 2u);

    UrlaubEintrag b2 = b;
    b2.name = "B2";
    d = UrlaubDaten::aendern(UrlaubAenderung::setzen(b, b2), ordner);
    ASSERT_EQ(d.eintraege.size(), 2u);
    EXPECT_EQ(d.eintraege[0], a);
    EXPECT_EQ(d.eintraege[1], b2);

    // The file changed meanwhile (the phone renamed A): found by its start day, the first such.
    UrlaubEintrag a2 = a;
    a2.tage = 4;
    d = UrlaubDaten::aendern(UrlaubAenderung::setzen(UrlaubEintrag({2025, 8, 4}, {2025, 8, 8}, 5, 2025, "alt"), a2),
                             ordner);
    EXPECT_EQ(d.eintraege[0], a2);
    EXPECT_EQ(d.eintraege[1], b2);

    // Deleting one leaves the other.
    d = UrlaubDaten::aendern(UrlaubAenderung::entfernen(b2), ordner);
    ASSERT_EQ(d.eintraege.size(), 1u);
    EXPECT_EQ(d.eintraege[0], a2);
    // Deleting a vacation no longer there removes nothing.
    d = UrlaubDaten::aendern(UrlaubAenderung::entfernen(UrlaubEintrag({2025, 1, 2}, {2025, 1, 3}, 2, 2025, "")), ordner);
    EXPECT_EQ(d.eintraege.size(), 1u);
}

// A folder the program may not write, and a file it cannot read, are not replaced.
TEST(UrlaubAenderung, FehlerErsetzenNichts) {
    testhilfe::TempOrdner tmp;
    const auto ordner = tmp / "Urlaub";
    std::filesystem::create_directories(ordner);
    const std::string inhalt = kopfUrlaub + "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer\r\n";
    testhilfe::dateiSchreiben(ordner / "Urlaub.csv", inhalt);
    if (::geteuid() != 0) {
        std::filesystem::permissions(ordner, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_THROW(UrlaubDaten::aendern(UrlaubAenderung::entfernen(sommer()), ordner), DateiFehler);
        std::filesystem::permissions(ordner, std::filesystem::perms::owner_all);
        EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"), inhalt);
    }
    // A file where the folder should be.
    testhilfe::dateiSchreiben(tmp / "Datei", "x");
    EXPECT_THROW(UrlaubDaten::aendern(UrlaubAenderung::kontingentSetzen(2025, 1), tmp / "Datei"), DateiFehler);
    // Bytes that are no UTF-8 text: the file stays as it is.
    const std::string fremd = "Von;Bis\r\n\xFF\xFE\x01;\xC3\r\n";
    testhilfe::dateiSchreiben(ordner / "Urlaub.csv", fremd);
    EXPECT_THROW(UrlaubDaten::aendern(UrlaubAenderung::setzen(std::nullopt, sommer()), ordner), DateiFehler);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"), fremd);
}
