#include <gtest/gtest.h>

#include <QDateEdit>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Brovane/urlaub/UrlaubFormular.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/urlaub/ZahlStepper.h"
#include "tests/Brovane/urlaub/UrlaubAufbau.h"

using namespace urlaubhilfe;

namespace {

const std::string sommer = "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer\r\n";

struct Form {
    int geschlossen = 0;
    std::unique_ptr<UrlaubFormular> f;
    Form(Aufbau& s, UrlaubEntwurf e) {
        f = std::make_unique<UrlaubFormular>(*s.tiloma, std::move(e), [this] { ++geschlossen; }, s.umgebung().melder);
    }
    UrlaubFormular* operator->() { return f.get(); }
};

void datum(QDateEdit* d, int j, int m, int t) { d->setDate(QDate(j, m, t)); }

}  // namespace

// Working days against the days entered: the computed row, "Übernehmen", the warning,
// days set by hand, and the days a negative number or reversed dates leave unsavable.
TEST(UrlaubFormular, TageUndGueltigkeit) {
    Aufbau s(sommer, "");
    Form f(s, UrlaubEntwurf::neu({2025, 12, 22}, {2025, 12, 22}));
    EXPECT_EQ(f->abschnitt()->title(), "Neuer Urlaub");
    EXPECT_TRUE(f->loeschenKnopf()->isHidden());
    // Christmas: neither 24 nor 31 December nor the two holidays count.
    datum(f->bisFeld(), 2025, 12, 31);
    EXPECT_EQ(f->entwurf().tage, 4);
    EXPECT_EQ(f->tageFeld()->text(), "4");
    EXPECT_TRUE(f->gerechnetZeile()->isHidden());
    // A typed number is replaced when a date changes; the year follows the first day.
    QTest::keyClicks(f->tageFeld(), "0");
    EXPECT_EQ(f->entwurf().tage, 40);
    EXPECT_FALSE(f->gerechnetZeile()->isHidden());
    EXPECT_EQ(f->gerechnetText()->text(), "Gerechnet: 4 Tage");
    f->jahrStepper()->mehr()->click();
    EXPECT_EQ(f->jahrText()->text(), "Zählt für 2026");
    datum(f->vonFeld(), 2025, 12, 29);
    EXPECT_EQ(f->entwurf().tage, 2);
    EXPECT_EQ(f->entwurf().jahr, 2025);
    // Negative days: "Speichern" off without the warning.
    f->tageFeld()->setText("-3");
    emit f->tageFeld()->textEdited("-3");
    EXPECT_EQ(f->entwurf().tage, -3);
    EXPECT_FALSE(f->speichernKnopf()->isEnabled());
    EXPECT_TRUE(f->warnung()->isHidden());
    f->speichern();
    EXPECT_EQ(f.geschlossen, 0);
    // The end before the start: warning, recomputed to 0.
    datum(f->bisFeld(), 2025, 12, 1);
    EXPECT_FALSE(f->warnung()->isHidden());
    EXPECT_EQ(f->entwurf().tage, 0);
    EXPECT_FALSE(f->speichernKnopf()->isEnabled());
    datum(f->bisFeld(), 2025, 12, 30);
    EXPECT_TRUE(f->speichernKnopf()->isEnabled());

    // Days set by hand stay with their year while the dates change, until "Übernehmen".
    Form h(s, UrlaubEntwurf::aus(UrlaubEintrag({2025, 8, 4}, {2025, 8, 15}, 12, 2024, "Sommer")));
    EXPECT_TRUE(h->entwurf().tageVonHand);
    EXPECT_EQ(h->abschnitt()->title(), "Urlaub ändern");
    datum(h->bisFeld(), 2025, 8, 8);
    EXPECT_EQ(h->entwurf().tage, 12);
    EXPECT_EQ(h->entwurf().jahr, 2024);
    EXPECT_EQ(h->gerechnetText()->text(), "Gerechnet: 5 Tage");
    h->uebernehmenKnopf()->click();
    EXPECT_EQ(h->entwurf().tage, 5);
    EXPECT_TRUE(h->gerechnetZeile()->isHidden());
    datum(h->bisFeld(), 2025, 8, 6);
    EXPECT_EQ(h->entwurf().tage, 3);
    EXPECT_EQ(h->entwurf().jahr, 2025);
    // A span over 800 days counts its first 800 days only, without an exception.
    datum(h->bisFeld(), 2030, 1, 1);
    EXPECT_GT(h->entwurf().tage, 500);
    EXPECT_LT(h->entwurf().tage, 580);
}

// Moving the first day re-tags the vacation's tasks after the vacation is written, and
// the file stays in start-day order.
TEST(UrlaubFormular, SpeichernMitNeuemTag) {
    Aufbau s("01.09.12025 (Mo);05.09.12025 (Fr);5;2025;Herbst\r\n" + sommer, "2025;28;\r\n",
             {aufgabe("A1", "Packen (Sommer)", {"x", "urlaub-2025-08-04"}), aufgabe("A2", "Anderes", {"urlaub-2025-09-01"})});
    Form f(s, UrlaubEntwurf::aus(s.tiloma->urlaub().eintraege[0]));
    datum(f->vonFeld(), 2025, 8, 5);
    QTest::keyClicks(f->nameFeld(), "  ");
    f->speichernKnopf()->click();
    EXPECT_EQ(f.geschlossen, 1);
    // The row stays where it is in the file.
    EXPECT_EQ(s.urlaubDatei(), kopfUrlaub + "01.09.12025 (Mo);05.09.12025 (Fr);5;2025;Herbst\r\n" +
                                   "05.08.12025 (Di);15.08.12025 (Fr);9;2025;Sommer\r\n");
    const std::string aufgaben = s.aufgabenDatei();
    EXPECT_NE(aufgaben.find("urlaub-2025-08-05"), std::string::npos);
    EXPECT_EQ(aufgaben.find("urlaub-2025-08-04"), std::string::npos);
    EXPECT_NE(aufgaben.find("urlaub-2025-09-01"), std::string::npos);
    const auto& liste = s.tiloma->aufgaben();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].tags, (std::vector<std::string>{"x", "urlaub-2025-08-05"}));
}

// Return saves once from every field: from a date as from the name, whose own Return
// action is not run a second time.
TEST(UrlaubFormular, ReturnSpeichertAusJedemFeld) {
    for (const char* feld : {"von", "bis", "name"}) {
        SCOPED_TRACE(feld);
        Aufbau s(sommer, "2025;28;\r\n", {});
        Form f(s, UrlaubEntwurf::aus(s.tiloma->urlaub().eintraege[0]));
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.f.get()));
        QWidget* w = std::string(feld) == "von"   ? static_cast<QWidget*>(f->vonFeld())
                     : std::string(feld) == "bis" ? static_cast<QWidget*>(f->bisFeld())
                                                  : static_cast<QWidget*>(f->nameFeld());
        datum(f->vonFeld(), 2025, 8, 5);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(f.geschlossen, 1);
        EXPECT_EQ(s.urlaubDatei(), kopfUrlaub + "05.08.12025 (Di);15.08.12025 (Fr);9;2025;Sommer\r\n");
    }
}

// Return in a date field the user did not change changes nothing: the vacation over New
// Year keeps counting for 2026, and a save by Return writes what "Speichern" writes.
TEST(UrlaubFormular, ReturnImUnveraendertenDatum) {
    const std::string weihnachten = "22.12.12025 (Mo);06.01.12026 (Di);6;2026;Weihnachten & Neujahr\r\n";
    struct Fall {
        const char* feld;
        // The year stepped up by one first; else nothing is changed.
        bool jahrPlus;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {"von", false, "22.12.12025 (Mo);06.01.12026 (Di);6;2026;Weihnachten & Neujahr\r\n"},
        {"bis", false, "22.12.12025 (Mo);06.01.12026 (Di);6;2026;Weihnachten & Neujahr\r\n"},
        {"bis", true, "22.12.12025 (Mo);06.01.12026 (Di);6;2027;Weihnachten & Neujahr\r\n"},
        {"klick", true, "22.12.12025 (Mo);06.01.12026 (Di);6;2027;Weihnachten & Neujahr\r\n"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.feld);
        Aufbau s(weihnachten, "2026;30;\r\n", {});
        Form f(s, UrlaubEntwurf::aus(s.tiloma->urlaub().eintraege.at(0)));
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.f.get()));
        if (fall.jahrPlus) f->jahrStepper()->mehr()->click();
        const std::string feld = fall.feld;
        if (feld == "klick") {
            f->speichernKnopf()->click();
        } else {
            QDateEdit* d = feld == "von" ? f->vonFeld() : f->bisFeld();
            d->setFocus();
            QTest::keyClick(d, Qt::Key_Return);
        }
        EXPECT_EQ(f.geschlossen, 1);
        EXPECT_EQ(s.urlaubDatei(), kopfUrlaub + fall.erwartet);
    }
}

// Two vacations on one start day stay two when one of them is changed or deleted; deleting
// asks first and leaves the tasks with their tag.
TEST(UrlaubFormular, ZweiAmSelbenTagUndLoeschen) {
    Aufbau s("04.08.12025 (Mo);08.08.12025 (Fr);5;2025;Kurz\r\n" + sommer, "",
             {aufgabe("A1", "Packen", {"urlaub-2025-08-04"})});
    const auto eintraege = s.tiloma->urlaub().eintraege;
    ASSERT_EQ(eintraege.size(), 2u);
    Form f(s, UrlaubEntwurf::aus(eintraege[1]));
    QTest::keyClicks(f->nameFeld(), "!");
    f->speichern();
    ASSERT_EQ(s.tiloma->urlaub().eintraege.size(), 2u);
    EXPECT_EQ(s.tiloma->urlaub().eintraege[0].name, "Kurz");
    EXPECT_EQ(s.tiloma->urlaub().eintraege[1].name, "Sommer!");

    Form g(s, UrlaubEntwurf::aus(s.tiloma->urlaub().eintraege[0]));
    s.antwort = 1;  // "Abbrechen"
    g->loeschenKnopf()->click();
    ASSERT_EQ(s.meldungen.size(), 1u);
    EXPECT_EQ(s.meldungen[0].text, "Diesen Urlaub löschen?");
    EXPECT_EQ(s.meldungen[0].informativ, "Die Aufgaben dazu bleiben bestehen.");
    EXPECT_EQ(s.tiloma->urlaub().eintraege.size(), 2u);
    EXPECT_EQ(g.geschlossen, 0);
    s.antwort = 0;
    g->loeschenKnopf()->click();
    EXPECT_EQ(g.geschlossen, 1);
    ASSERT_EQ(s.tiloma->urlaub().eintraege.size(), 1u);
    EXPECT_EQ(s.tiloma->urlaub().eintraege[0].name, "Sommer!");
    EXPECT_NE(s.aufgabenDatei().find("urlaub-2025-08-04"), std::string::npos);
}

// A write that fails keeps the form open with its input and the tasks as they were; a
// vacation the phone added after the load survives a save.
TEST(UrlaubFormular, FehlerUndFremdeZeilen) {
    Aufbau s(sommer, "", {aufgabe("A1", "Packen", {"urlaub-2025-08-04"})});
    const std::string aufgabenVorher = s.aufgabenDatei();
    // "Urlaub.csv" cannot be replaced: a folder stands in its place.
    std::filesystem::remove(s.urlaubOrdner() / "Urlaub.csv");
    std::filesystem::create_directories(s.urlaubOrdner() / "Urlaub.csv");
    Form f(s, UrlaubEntwurf::aus(s.tiloma->urlaub().eintraege[0]));
    datum(f->vonFeld(), 2025, 8, 5);
    f->speichern();
    EXPECT_EQ(f.geschlossen, 0);
    EXPECT_EQ(f->vonFeld()->date(), QDate(2025, 8, 5));
    ASSERT_TRUE(s.tiloma->fehler());
    EXPECT_EQ(s.tiloma->fehler()->rfind("Urlaub konnte nicht geschrieben werden: ", 0), 0u);
    EXPECT_EQ(s.aufgabenDatei(), aufgabenVorher);
    EXPECT_EQ(s.tiloma->urlaub().eintraege[0].von, (Tag{2025, 8, 4}));

    std::filesystem::remove(s.urlaubOrdner() / "Urlaub.csv");
    testhilfe::dateiSchreiben(s.urlaubOrdner() / "Urlaub.csv",
                              kopfUrlaub + sommer + "01.09.12025 (Mo);02.09.12025 (Di);2;2025;Handy\r\n");
    f->speichern();
    EXPECT_EQ(f.geschlossen, 1);
    EXPECT_EQ(s.urlaubDatei(), kopfUrlaub + "05.08.12025 (Di);15.08.12025 (Fr);9;2025;Sommer\r\n" +
                                   "01.09.12025 (Mo);02.09.12025 (Di);2;2025;Handy\r\n");
}

// The vacation the form opened was renamed on the phone: neither deleting nor saving it
// touches Maren's, which starts on the same day; nothing is written, the store says why and
// the form keeps its input.
TEST(UrlaubFormular, AnderswoGeaendertSchreibtNichts) {
    const std::string maren = "03.03.12025 (Mo);07.03.12025 (Fr);5;2025;Maren Ski\r\n";
    Aufbau s(maren + "03.03.12025 (Mo);05.03.12025 (Mi);3;2025;Jonas Oma\r\n", "", {});
    const auto eintraege = s.tiloma->urlaub().eintraege;
    ASSERT_EQ(eintraege.size(), 2u);
    const std::string neu = kopfUrlaub + maren + "03.03.12025 (Mo);05.03.12025 (Mi);3;2025;Jonas bei Oma\r\n";
    testhilfe::dateiSchreiben(s.urlaubOrdner() / "Urlaub.csv", neu);
    for (bool loeschen : {true, false}) {
        SCOPED_TRACE(loeschen);
        Form f(s, UrlaubEntwurf::aus(eintraege[1]));
        s.antwort = 0;
        if (loeschen) {
            f->loeschenKnopf()->click();
        } else {
            datum(f->bisFeld(), 2025, 3, 4);
            f->speichernKnopf()->click();
            EXPECT_EQ(f->bisFeld()->date(), QDate(2025, 3, 4));
        }
        EXPECT_EQ(f.geschlossen, 0);
        EXPECT_EQ(s.urlaubDatei(), neu);
        EXPECT_EQ(s.tiloma->fehler(), "Der Urlaub steht nicht mehr unverändert in Urlaub.csv (inzwischen anderswo "
                                      "geändert oder entfernt). Es wurde nichts gespeichert.");
    }
}
