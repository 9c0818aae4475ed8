#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/urlaub/UrlaubAnsicht.h"
#include "Brovane/urlaub/UrlaubFormular.h"
#include "Brovane/urlaub/UrlaubZeile.h"
#include "Brovane/urlaub/ZahlStepper.h"
#include "tests/Brovane/urlaub/UrlaubAufbau.h"

using namespace urlaubhilfe;

namespace {

const std::string sommer = "04.08.12025 (Mo);15.08.12025 (Fr);10;2025;Sommer\r\n";
const std::string ski = "22.12.12025 (Mo);06.01.12026 (Di);7;2025;Ski\r\n";

Tag von(const UrlaubAnsicht& a) { return a.entwurf()->vonTag(); }
Tag bis(const UrlaubAnsicht& a) { return a.entwurf()->bisTag(); }

}  // namespace

// The two clicks, the year buttons, "Heute" and "Neuer Urlaub" as a state machine
// over the pending first click and the draft.
TEST(UrlaubAnsicht, KlickZustaende) {
    Aufbau s(sommer + ski, "2025;28;\r\n");
    UrlaubAnsicht a(*s.tiloma, s.umgebung());
    EXPECT_EQ(a.jahr(), 2025);
    EXPECT_EQ(a.property("brovaneLeisteTitel").toString(), "Urlaub 2025");
    EXPECT_EQ(a.property("brovaneLeisteUntertitel").toString(), "Baden-Württemberg");

    // The same working day twice: one day; a Saturday twice: none.
    a.tagKlicken({2025, 9, 10});
    EXPECT_EQ(a.anfang(), (Tag{2025, 9, 10}));
    EXPECT_FALSE(a.entwurf());
    EXPECT_EQ(a.banner()->text(), "Anfang 10.09.2025: jetzt das Ende anklicken");
    a.tagKlicken({2025, 9, 10});
    EXPECT_FALSE(a.anfang());
    ASSERT_TRUE(a.entwurf());
    EXPECT_FALSE(a.entwurf()->original);
    EXPECT_EQ(a.entwurf()->tage, 1);
    EXPECT_FALSE(a.entwurf()->tageVonHand);
    a.tagKlicken({2025, 9, 13});
    a.tagKlicken({2025, 9, 13});
    EXPECT_EQ(a.entwurf()->tage, 0);

    // Reversed order: from the second day to the first.
    a.tagKlicken({2025, 9, 26});
    a.tagKlicken({2025, 9, 22});
    EXPECT_EQ(von(a), (Tag{2025, 9, 22}));
    EXPECT_EQ(bis(a), (Tag{2025, 9, 26}));
    EXPECT_EQ(a.entwurf()->tage, 5);
    EXPECT_EQ(a.entwurf()->jahr, 2025);

    // A first click in a stored vacation opens it; a second click there makes a new draft.
    a.tagKlicken({2025, 8, 8});
    EXPECT_FALSE(a.anfang());
    ASSERT_TRUE(a.entwurf()->original);
    EXPECT_EQ(a.entwurf()->original->name, "Sommer");
    EXPECT_FALSE(a.entwurf()->tageVonHand);
    a.tagKlicken({2025, 8, 1});
    a.tagKlicken({2025, 8, 5});
    EXPECT_FALSE(a.entwurf()->original);
    EXPECT_EQ(bis(a), (Tag{2025, 8, 5}));
    // A stored vacation whose days differ from the working days opens with them set by hand.
    a.tagKlicken({2026, 1, 2});
    EXPECT_EQ(a.entwurf()->original->name, "Ski");
    EXPECT_TRUE(a.entwurf()->tageVonHand);

    // A year change clears the pending click and keeps the draft; "Heute" keeps both.
    a.tagKlicken({2025, 10, 6});
    a.jahrVor();
    EXPECT_EQ(a.jahr(), 2026);
    EXPECT_FALSE(a.anfang());
    EXPECT_EQ(a.entwurf()->original->name, "Ski");
    a.tagKlicken({2026, 1, 12});
    a.heuteZeigen();
    EXPECT_EQ(a.jahr(), 2025);
    EXPECT_EQ(a.anfang(), (Tag{2026, 1, 12}));
    // Across the years, counted on the year of the first day.
    a.tagKlicken({2025, 12, 29});
    EXPECT_EQ(von(a), (Tag{2025, 12, 29}));
    EXPECT_EQ(bis(a), (Tag{2026, 1, 12}));
    EXPECT_EQ(a.entwurf()->jahr, 2025);
    // "Abbrechen" in the banner.
    a.tagKlicken({2025, 10, 6});
    a.anfangAbbrechen();
    EXPECT_FALSE(a.anfang());

    // "Neuer Urlaub": today in the current year, 1 January (a holiday: 0 days) in another.
    a.neuerUrlaub();
    EXPECT_EQ(von(a), s.heute);
    EXPECT_EQ(a.entwurf()->tage, 1);
    a.tagKlicken({2025, 10, 6});
    a.jahrVor();
    a.neuerUrlaub();
    EXPECT_EQ(von(a), (Tag{2026, 1, 1}));
    EXPECT_EQ(bis(a), (Tag{2026, 1, 1}));
    EXPECT_EQ(a.entwurf()->tage, 0);
    EXPECT_EQ(a.entwurf()->jahr, 2026);
    // The rows open their vacation; what is typed in a row stays with its vacation.
    a.jahrZurueck();
    ASSERT_EQ(a.zeilen().size(), 2u);
    a.zeilen()[0]->nameKnopf()->click();
    EXPECT_EQ(a.entwurf()->original->name, "Sommer");
    QTest::keyClicks(a.zeilen()[1]->neueAufgabe(), "Ski wachsen");
    s.tiloma->urlaubAendern(UrlaubAenderung::setzen(std::nullopt, UrlaubEintrag({2025, 9, 1}, {2025, 9, 2}, 2, 2025, "")));
    ASSERT_EQ(a.zeilen().size(), 3u);
    EXPECT_EQ(a.zeilen()[2]->eintrag().name, "Ski");
    EXPECT_EQ(a.zeilen()[2]->neueAufgabe()->text(), "Ski wachsen");
    EXPECT_EQ(a.zeilen()[1]->neueAufgabe()->text(), "");

    // A state key that names none of the sixteen states gives no subtitle.
    s.tiloma->bundeslandSetzen("DE-XX");
    EXPECT_EQ(a.property("brovaneLeisteUntertitel").toString(), "");
}

// The form keeps what was typed while its draft keeps its key, and is built anew for another.
TEST(UrlaubAnsicht, FormularIdentitaet) {
    Aufbau s(sommer, "");
    UrlaubAnsicht a(*s.tiloma, s.umgebung());
    a.tagKlicken({2025, 8, 8});
    ASSERT_TRUE(a.formular());
    QTest::keyClicks(a.formular()->nameFeld(), " Meer");
    UrlaubFormular* f = a.formular();
    a.bearbeiten(*a.entwurf()->original);
    EXPECT_EQ(a.formular(), f);
    EXPECT_EQ(a.formular()->nameFeld()->text(), "Sommer Meer");
    a.tagKlicken({2025, 9, 1});
    a.tagKlicken({2025, 9, 2});
    EXPECT_NE(a.formular(), f);
    EXPECT_EQ(a.formular()->nameFeld()->text(), "");
    // "Abbrechen" closes the form and writes nothing.
    const std::string vorher = s.urlaubDatei();
    a.formular()->abbrechenKnopf()->click();
    ereignisse();
    EXPECT_FALSE(a.entwurf());
    EXPECT_FALSE(a.formular());
    EXPECT_EQ(s.urlaubDatei(), vorher);
}

// Quota, "Verteilt" and "Noch frei" of the shown year; the quota writes when its field's
// editing ends and on each stepper click, into the file as it is on disk.
TEST(UrlaubAnsicht, Kontingent) {
    // The second vacation counts on 2026, the third on 2025 from days in 2024.
    Aufbau s(sommer + "22.12.12025 (Mo);02.01.12026 (Fr);4;2026;Winter\r\n" +
                 "23.12.12024 (Mo);27.12.12024 (Fr);3;2025;Vorgezogen\r\n",
             "2025;28;Notiz\r\n");
    UrlaubAnsicht a(*s.tiloma, s.umgebung());
    EXPECT_EQ(a.kontingentTitel()->text(), "Kontingent 2025");
    EXPECT_EQ(a.kontingentFeld()->text(), "28");
    EXPECT_EQ(a.kontingentHinweis()->text(), "Urlaubstage dieses Jahres");
    EXPECT_EQ(a.verteiltWert()->text(), "13 Tage");
    EXPECT_EQ(a.verteiltText()->text(), "auf 2 Urlaube");
    EXPECT_EQ(a.freiWert()->text(), "15 Tage");
    EXPECT_EQ(a.freiText()->text(), "noch zu verteilen");
    // The list shows what touches the year, not what counts on it.
    EXPECT_EQ(a.listenTitel()->text(), "Urlaube 2025");
    EXPECT_EQ(a.listenAnzahl()->text(), "2");

    // The phone adds a vacation after the load: a quota change keeps it.
    testhilfe::dateiSchreiben(s.urlaubOrdner() / "Urlaub.csv",
                              s.urlaubDatei() + "01.09.12025 (Mo);02.09.12025 (Di);2;2025;Handy\r\n");
    a.kontingentFeld()->setFocus();
    a.kontingentFeld()->setText("10");
    emit a.kontingentFeld()->editingFinished();
    EXPECT_EQ(s.jahreDatei(), kopfJahre + "2025;10;Notiz\r\n");
    EXPECT_NE(s.urlaubDatei().find("Handy"), std::string::npos);
    EXPECT_EQ(a.freiWert()->text(), "-5 Tage");
    EXPECT_EQ(a.freiText()->text(), "mehr verteilt als im Kontingent");
    EXPECT_NE(a.freiWert()->styleSheet().indexOf(negativFarbe().name()), -1);
    // Not a whole number of days (also one beyond 64 bits): nothing is written, the field
    // keeps the text and is marked.
    for (const char* text : {"zehn", "99999999999999999999", "2,5", "-1", "367"}) {
        a.kontingentFeld()->setText(text);
        emit a.kontingentFeld()->editingFinished();
        EXPECT_EQ(s.jahreDatei(), kopfJahre + "2025;10;Notiz\r\n");
        EXPECT_TRUE(a.kontingentFeld()->property("abgelehnt").toBool()) << text;
    }
    a.kontingentFeld()->clearFocus();
    a.kontingentFeld()->setText("x");
    emit a.kontingentFeld()->editingFinished();
    EXPECT_EQ(a.kontingentFeld()->text(), "x");
    EXPECT_EQ(s.jahreDatei(), kopfJahre + "2025;10;Notiz\r\n");
    // Any whole number is taken from the field, beyond the stepper's range too.
    a.kontingentFeld()->setText("150");
    emit a.kontingentFeld()->editingFinished();
    EXPECT_EQ(s.tiloma->urlaub().kontingent(2025), 150);
    a.kontingentFeld()->setText("15");
    emit a.kontingentFeld()->editingFinished();
    EXPECT_EQ(a.freiText()->text(), "alles verteilt");

    // A year without a quota row; stepping up from 0 creates it with 1.
    a.jahrVor();
    EXPECT_EQ(a.kontingentFeld()->text(), "0");
    EXPECT_EQ(a.freiWert()->text(), "–");
    EXPECT_EQ(a.freiText()->text(), "");
    EXPECT_EQ(a.kontingentHinweis()->text(), "noch nicht eingegeben");
    EXPECT_EQ(a.verteiltText()->text(), "auf 1 Urlaube");
    a.kontingentStepper()->mehr()->click();
    EXPECT_EQ(s.jahreDatei(), kopfJahre + "2025;15;Notiz\r\n2026;1;\r\n");
    EXPECT_EQ(a.kontingentFeld()->text(), "1");

    // A typed quota belongs to the year it was typed for: "Heute" before the field's editing
    // ends writes it for 2026; 2025 keeps its own and is shown with it.
    a.kontingentFeld()->setFocus();
    a.kontingentFeld()->setText("33");
    a.heuteZeigen();
    EXPECT_EQ(a.kontingentTitel()->text(), "Kontingent 2025");
    EXPECT_EQ(a.kontingentFeld()->text(), "15");
    emit a.kontingentFeld()->editingFinished();
    EXPECT_EQ(s.jahreDatei(), kopfJahre + "2025;15;Notiz\r\n2026;33;\r\n");
    EXPECT_EQ(a.freiText()->text(), "alles verteilt");
    a.jahrVor();
    EXPECT_EQ(a.kontingentFeld()->text(), "33");

    // An empty year.
    a.jahrVor();
    EXPECT_EQ(a.listenAnzahl()->text(), "0");
    EXPECT_FALSE(a.leerText()->isHidden());
    EXPECT_TRUE(a.zeilen().empty());
}

// The year with holidays from the cache, a vacation band over two week rows, the
// pending first click and the form beside it with its computed days.
TEST(UrlaubAnsicht, Bild) {
    Aufbau s(sommer + ski + "24.03.12025 (Mo);28.03.12025 (Fr);5;2025;Ostern <i>früh</i>\r\n", "2025;28;\r\n",
             {aufgabe("A1", "Packen (Sommer)", {"urlaub-2025-08-04"}, true),
              aufgabe("A2", "Hotel buchen (Sommer)", {"urlaub-2025-08-04"})});
    UrlaubAnsicht a(*s.tiloma, s.umgebung());
    EXPECT_TRUE(s.tiloma->feiertageSpeicher());
    a.tagKlicken({2026, 1, 2});
    a.tagKlicken({2025, 3, 3});
    ASSERT_TRUE(a.formular());
    EXPECT_FALSE(a.formular()->gerechnetZeile()->isHidden());
    EXPECT_EQ(a.formular()->gerechnetText()->text(), "Gerechnet: 6 Tage");
    EXPECT_FALSE(a.bannerZeile()->isHidden());
    bild(a, "urlaubansicht-2025");
    EXPECT_EQ(a.banner()->text(), "Anfang 03.03.2025: jetzt das Ende anklicken");
}
