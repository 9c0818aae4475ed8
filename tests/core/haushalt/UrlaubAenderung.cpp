#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/haushalt/UrlaubDaten.h"
#include "core/haushalt/UrlaubRechnung.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

const std::string kopfUrlaub = "\xEF\xBB\xBFVon;Bis;Tage;Jahr;Name\r\n";
const std::string kopfJahre = "\xEF\xBB\xBFJahr;Kontingent;Notiz\r\n";

UrlaubEintrag sommer() { return UrlaubEintrag({2025, 8, 4}, {2025, 8, 15}, 10, 2025, "Sommer"); }

// The change on the shared folder whose vacation folder is `urlaubOrdner`; the files the test has
// just written count as settled after a short quiet interval.
UrlaubDaten aendern(const UrlaubAenderung& a, const std::filesystem::path& urlaubOrdner) {
    Schreibweg::Auftrag vorlage;
    vorlage.zeiten.ruhe = std::chrono::milliseconds(20);
    vorlage.zeiten.pause = std::chrono::milliseconds(5);
    return UrlaubDaten::aendern(a, TilomaOrdner(urlaubOrdner.parent_path()), vorlage);
}

}  // namespace

// Each change is applied to the file as it is now: what the phone added since the last
// load stays, and every row the change does not touch keeps its place, the unreadable one too.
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

    // The start of "Sommer" moves; the phone's vacation and the unreadable row stay where they are.
    UrlaubEintrag neu = sommer();
    neu.von = {2025, 8, 5};
    const UrlaubDaten d = aendern(UrlaubAenderung::setzen(sommer(), neu), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              kopfUrlaub +
                  "22.12.12025 (Mo);06.01.12026 (Di);7;2025;Ski\r\n"
                  "kaputt;01.01.12025 (Mi);1;2025;Altlast\r\n"
                  "05.08.12025 (Di);15.08.12025 (Fr);10;2025;Sommer\r\n"
                  "03.03.12025 (Mo);07.03.12025 (Fr);5;2025;Vom Handy\r\n");
    // The quota file is left alone by a vacation change.
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "UrlaubJahre.csv"), kopfJahre + "2025;28;Notiz\r\n");
    ASSERT_EQ(d.eintraege.size(), 3u);
    EXPECT_EQ(d.eintraege[1], neu);
    EXPECT_EQ(d.kontingent(2025), 28);

    // A quota change keeps the row's note and the vacation file as it is.
    const std::string urlaubVorher = testhilfe::dateiLesen(ordner / "Urlaub.csv");
    aendern(UrlaubAenderung::kontingentSetzen(2025, 30), ordner);
    aendern(UrlaubAenderung::kontingentSetzen(2024, 25), ordner);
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
    UrlaubDaten d = aendern(UrlaubAenderung::setzen(sommer(), sommer2), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;\"Vom Handy\";Maren\n"
              "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer 2;Jonas\n");
    ASSERT_EQ(d.eintraege.size(), 2u);
    EXPECT_EQ(d.eintraege[0], handy);

    // A new vacation goes where its start day belongs.
    d = aendern(
        UrlaubAenderung::setzen(std::nullopt, UrlaubEintrag({2025, 5, 1}, {2025, 5, 2}, 2, 2025, "Mai")), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;\"Vom Handy\";Maren\n"
              "01.05.12025 (Do);02.05.12025 (Fr);2;2025;Mai;\n"
              "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer 2;Jonas\n");

    // Renaming the phone's vacation writes its name only: days and year stay empty.
    UrlaubEintrag fruehling = handy;
    fruehling.name = "Frühling";
    aendern(UrlaubAenderung::setzen(handy, fruehling), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;Frühling;Maren\n"
              "01.05.12025 (Do);02.05.12025 (Fr);2;2025;Mai;\n"
              "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer 2;Jonas\n");

    d = aendern(UrlaubAenderung::entfernen(sommer2), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name;Wer\n"
              "03.03.2025;07.03.2025;;;Frühling;Maren\n"
              "01.05.12025 (Do);02.05.12025 (Fr);2;2025;Mai;\n");
    EXPECT_EQ(d.eintraege.size(), 2u);

    // The quota file alike.
    testhilfe::dateiSchreiben(ordner / "UrlaubJahre.csv", "Jahr;Kontingent;Notiz;Extra\n2024;25;\"alt\";x\n2025;28;;y\n");
    d = aendern(UrlaubAenderung::kontingentSetzen(2025, 30), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "UrlaubJahre.csv"), "Jahr;Kontingent;Notiz;Extra\n2024;25;\"alt\";x\n2025;30;;y\n");
    EXPECT_EQ(d.kontingent(2025), 30);
}

// Two vacations that start on one day stay two: the one edited is found by all its fields.
TEST(UrlaubAenderung, ZweiUrlaubeAmSelbenTag) {
    testhilfe::TempOrdner tmp;
    const auto ordner = tmp / "Urlaub";
    const UrlaubEintrag a({2025, 8, 4}, {2025, 8, 8}, 5, 2025, "A");
    const UrlaubEintrag b({2025, 8, 4}, {2025, 8, 15}, 10, 2025, "B");
    aendern(UrlaubAenderung::setzen(std::nullopt, a), ordner);
    UrlaubDaten d = aendern(UrlaubAenderung::setzen(std::nullopt, b), ordner);
    ASSERT_EQ(d.eintraege.size(), 2u);

    UrlaubEintrag b2 = b;
    b2.name = "B2";
    d = aendern(UrlaubAenderung::setzen(b, b2), ordner);
    ASSERT_EQ(d.eintraege.size(), 2u);
    EXPECT_EQ(d.eintraege[0], a);
    EXPECT_EQ(d.eintraege[1], b2);

    // Deleting one leaves the other.
    d = aendern(UrlaubAenderung::entfernen(b2), ordner);
    ASSERT_EQ(d.eintraege.size(), 1u);
    EXPECT_EQ(d.eintraege[0], a);
}

// The vacation the form opened with was changed elsewhere (the phone renamed Jonas's): neither
// a delete nor an edit lands in Maren's, which starts on the same day; nothing is written.
TEST(UrlaubAenderung, NichtMehrDaSchreibtNichts) {
    testhilfe::TempOrdner tmp;
    const auto ordner = tmp / "Urlaub";
    std::filesystem::create_directories(ordner);
    const std::string inhalt = kopfUrlaub +
                               "03.03.12025 (Mo);07.03.12025 (Fr);5;2025;Maren Ski\r\n"
                               "03.03.12025 (Mo);05.03.12025 (Mi);3;2025;Jonas bei Oma\r\n";
    testhilfe::dateiSchreiben(ordner / "Urlaub.csv", inhalt);
    const UrlaubEintrag jonas({2025, 3, 3}, {2025, 3, 5}, 3, 2025, "Jonas Oma");
    UrlaubEintrag jonasNeu = jonas;
    jonasNeu.bis = {2025, 3, 4};
    jonasNeu.tage = 2;
    for (const UrlaubAenderung& a : {UrlaubAenderung::entfernen(jonas), UrlaubAenderung::setzen(jonas, jonasNeu)}) {
        try {
            aendern(a, ordner);
            ADD_FAILURE() << "kein Fehler";
        } catch (const UrlaubFehler& f) {
            EXPECT_STREQ(f.what(), "Der Urlaub steht nicht mehr unver\u00e4ndert in Urlaub.csv (inzwischen anderswo "
                                   "ge\u00e4ndert oder entfernt). Es wurde nichts gespeichert.");
        }
        EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"), inhalt);
    }
}

// Rows keep their place and bytes, the unreadable one too; a new row takes the line end
// of the file, lone CRs included.
TEST(UrlaubAenderung, ReihenfolgeUndZeilenendeBleiben) {
    testhilfe::TempOrdner tmp;
    const auto ordner = tmp / "Urlaub";
    std::filesystem::create_directories(ordner);
    testhilfe::dateiSchreiben(ordner / "Urlaub.csv",
                              "Von;Bis;Tage;Jahr;Name\n"
                              "04.08.2025;15.08.2025;10;2025;Sommer\n"
                              "tbd;tbd;;;Ostern?\n"
                              "03.03.2025;07.03.2025;5;2025;Ski\n");
    testhilfe::dateiSchreiben(ordner / "UrlaubJahre.csv", "Jahr;Kontingent;Notiz\r2026;30;neu\r2025;28;\r");
    UrlaubEintrag ski({2025, 3, 3}, {2025, 3, 7}, 5, 2025, "Ski");
    UrlaubEintrag ski2 = ski;
    ski2.name = "Ski 2";
    aendern(UrlaubAenderung::setzen(ski, ski2), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"),
              "Von;Bis;Tage;Jahr;Name\n"
              "04.08.2025;15.08.2025;10;2025;Sommer\n"
              "tbd;tbd;;;Ostern?\n"
              "03.03.2025;07.03.2025;5;2025;Ski 2\n");
    // A new year goes after the last row not later than it, in the file's line end.
    const UrlaubDaten d = aendern(UrlaubAenderung::kontingentSetzen(2027, 25), ordner);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "UrlaubJahre.csv"), "Jahr;Kontingent;Notiz\r2026;30;neu\r2025;28;\r2027;25;\r");
    EXPECT_EQ(d.kontingent(2027), 25);
    EXPECT_EQ(d.kontingent(2026), 30);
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
        EXPECT_THROW(aendern(UrlaubAenderung::entfernen(sommer()), ordner), DateiFehler);
        std::filesystem::permissions(ordner, std::filesystem::perms::owner_all);
        EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"), inhalt);
    }
    // A file where the folder should be.
    testhilfe::TempOrdner ohneOrdner;
    testhilfe::dateiSchreiben(ohneOrdner / "Urlaub", "x");
    EXPECT_THROW(aendern(UrlaubAenderung::kontingentSetzen(2025, 1), ohneOrdner / "Urlaub"), DateiFehler);
    EXPECT_EQ(testhilfe::dateiLesen(ohneOrdner / "Urlaub"), "x");
    // Bytes that are no UTF-8 text: the file stays as it is.
    const std::string fremd = "Von;Bis\r\n\xFF\xFE\x01;\xC3\r\n";
    testhilfe::dateiSchreiben(ordner / "Urlaub.csv", fremd);
    EXPECT_THROW(aendern(UrlaubAenderung::setzen(std::nullopt, sommer()), ordner), DateiFehler);
    EXPECT_EQ(testhilfe::dateiLesen(ordner / "Urlaub.csv"), fremd);
}

namespace {

// One line of a generated vacation file: its bytes and the vacation it means (none when
// the reader cannot read it).
struct Linie {
    std::string bytes;
    std::optional<UrlaubEintrag> eintrag;
};

std::string zufallsEnde(std::mt19937& zufall) {
    static const char* enden[] = {"\n", "\r\n", "\r"};
    return enden[zufall() % 3];
}

// Sorted by every field, so that lists of vacations compare as multisets.
std::vector<UrlaubEintrag> geordnet(std::vector<UrlaubEintrag> v) {
    std::sort(v.begin(), v.end(), [](const UrlaubEintrag& a, const UrlaubEintrag& b) {
        return std::tie(a.von, a.bis, a.tage, a.jahr, a.name) < std::tie(b.von, b.bis, b.tage, b.jahr, b.name);
    });
    return v;
}

}  // namespace

// Random files with columns the program does not know, empty days and years, unreadable
// rows, quoted names and mixed line ends, and random edits: what is written reads back as
// meant, and every line the edit did not touch keeps its bytes and its place.
TEST(UrlaubAenderung, ZufaelligeDateienUndAenderungen) {
    const auto feiertag = UrlaubRechnung::eingebauteFeiertage();
    const char* namen[] = {"Ski", "Oma", "a;b", "Sag \"Hallo\"", "", " Rand "};
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 zufall(seed);
        testhilfe::TempOrdner tmp;
        const auto ordner = tmp / "Urlaub";
        std::filesystem::create_directories(ordner);
        const std::string kopf = std::string(zufall() % 2 ? "\xEF\xBB\xBF" : "") + "Von;Bis;Tage;Wer;Jahr;Name" + zufallsEnde(zufall);
        std::vector<Linie> linien;
        const int anzahl = static_cast<int>(zufall() % 7);
        for (int i = 0; i < anzahl; ++i) {
            Linie l;
            const std::string wer = zufall() % 2 ? "Maren" : "\"x;y\"";
            if (zufall() % 6 == 0) {
                l.bytes = "tbd;tbd;;" + wer + ";;Ostern?";
            } else {
                const Tag von{2025, 1 + static_cast<int>(zufall() % 3), 1 + static_cast<int>(zufall() % 3)};
                const Tag bis = von.plusTage(static_cast<int>(zufall() % 5));
                const bool ohneTage = zufall() % 3 == 0, ohneJahr = zufall() % 3 == 0;
                const std::int64_t tage = zufall() % 6;
                const std::string name = namen[zufall() % std::size(namen)];
                std::string nameText = name;
                if (name.find_first_of(";\"") != std::string::npos) {
                    nameText = "\"";
                    for (char c : name) nameText += c == '"' ? std::string("\"\"") : std::string(1, c);
                    nameText += "\"";
                }
                char kurz[16];
                std::snprintf(kurz, sizeof kurz, "%02d.%02d.2025", static_cast<int>(von.tag), static_cast<int>(von.monat));
                l.bytes = (zufall() % 2 ? Werte::datumText(von) : std::string(kurz)) +
                          ";" + Werte::datumText(bis) + ";" + (ohneTage ? "" : std::to_string(tage)) + ";" + wer + ";" +
                          (ohneJahr ? "" : "2026") + ";" + nameText;
                l.eintrag = UrlaubEintrag(von, bis, ohneTage ? UrlaubRechnung::arbeitstage(von, bis, feiertag) : tage,
                                          ohneJahr ? std::optional<std::int64_t>() : 2026, name);
            }
            l.bytes += (i + 1 == anzahl && zufall() % 3 == 0) ? "" : zufallsEnde(zufall);
            linien.push_back(std::move(l));
        }
        std::string datei = kopf;
        std::vector<UrlaubEintrag> vorher;
        for (const Linie& l : linien) {
            datei += l.bytes;
            if (l.eintrag) vorher.push_back(*l.eintrag);
        }
        testhilfe::dateiSchreiben(ordner / "Urlaub.csv", datei);

        // The edit: a new vacation, or a change or removal of a readable row (the first equal one).
        std::vector<std::size_t> lesbar;
        for (std::size_t i = 0; i < linien.size(); ++i)
            if (linien[i].eintrag) lesbar.push_back(i);
        const UrlaubEintrag neu({2025, 2, 1 + static_cast<int>(zufall() % 3)}, {2025, 2, 5}, 3, 2025, "Neu");
        std::optional<std::size_t> ziel;
        UrlaubAenderung a = UrlaubAenderung::setzen(std::nullopt, neu);
        std::vector<UrlaubEintrag> erwartet = vorher;
        erwartet.push_back(neu);
        if (!lesbar.empty() && zufall() % 3 != 0) {
            const UrlaubEintrag original = *linien[lesbar[zufall() % lesbar.size()]].eintrag;
            for (std::size_t i : lesbar)
                if (!ziel && *linien[i].eintrag == original) ziel = i;
            erwartet = vorher;
            erwartet.erase(std::find(erwartet.begin(), erwartet.end(), original));
            if (zufall() % 2) {
                a = UrlaubAenderung::entfernen(original);
            } else {
                UrlaubEintrag geaendert = original;
                if (zufall() % 2) geaendert.name = "Neu;er \"Name\"";
                if (zufall() % 2) geaendert.bis = geaendert.bis.plusTage(1);
                if (zufall() % 2) geaendert.jahr = 2024;
                a = UrlaubAenderung::setzen(original, geaendert);
                erwartet.push_back(geaendert);
            }
        }
        const UrlaubDaten d = aendern(a, ordner);
        EXPECT_EQ(geordnet(d.eintraege), geordnet(erwartet));
        EXPECT_EQ(geordnet(UrlaubDaten::lesen(ordner).eintraege), geordnet(erwartet));

        // Untouched lines: all before the edited one stand first, all after it last.
        const std::string jetzt = testhilfe::dateiLesen(ordner / "Urlaub.csv");
        if (ziel) {
            std::string vorn = kopf, hinten;
            for (std::size_t i = 0; i < *ziel; ++i) vorn += linien[i].bytes;
            for (std::size_t i = *ziel + 1; i < linien.size(); ++i) hinten += linien[i].bytes;
            EXPECT_TRUE(jetzt.starts_with(vorn) && jetzt.ends_with(hinten)) << ::testing::PrintToString(datei) << "\n---\n" << ::testing::PrintToString(jetzt);
            if (a.art == UrlaubAenderung::Art::entfernen) {
                EXPECT_EQ(jetzt, vorn + hinten);
            }
        } else {
            // A new line somewhere between two untouched ones, ended with a line end the file uses.
            bool gefunden = false;
            std::vector<std::string> enden;
            for (const char* e : {"\r\n", "\n", "\r"})
                if (datei.find(e) != std::string::npos) enden.emplace_back(e);
            for (std::size_t k = 0; k <= linien.size() && !gefunden; ++k) {
                std::string vorn = kopf, hinten;
                for (std::size_t i = 0; i < k; ++i) vorn += linien[i].bytes;
                for (std::size_t i = k; i < linien.size(); ++i) hinten += linien[i].bytes;
                if (!jetzt.starts_with(vorn) || !jetzt.ends_with(hinten) || jetzt.size() < vorn.size() + hinten.size()) continue;
                std::string mitte = jetzt.substr(vorn.size(), jetzt.size() - vorn.size() - hinten.size());
                // A last line without a line end gets one before the new line.
                for (const std::string& ende : enden) {
                    std::string m = mitte;
                    if (vorn.back() != '\n' && vorn.back() != '\r' && m.starts_with(ende)) m.erase(0, ende.size());
                    gefunden = gefunden || (m.ends_with(ende) && m.find_first_of("\r\n") == m.size() - ende.size());
                }
            }
            EXPECT_TRUE(gefunden) << ::testing::PrintToString(datei) << "\n---\n" << ::testing::PrintToString(jetzt);
        }
    }
}
