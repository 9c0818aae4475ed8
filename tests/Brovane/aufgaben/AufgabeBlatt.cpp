/*
 * Checks the editor for a single task against a store filled by each test. A test builds an Aufbau
 * with its tasks, opens an editor on one of them by id, drives its widgets and then compares what
 * the widgets show with the task in the store and, in places, with the text of the task file. The
 * title is written when its field loses focus, while chips and fields for time, colour or
 * reminders write at once, so title tests send focus events and the others simply click. Some
 * tests also change the store behind an open editor. The Aufbau owns the store and the undo stack
 * the editor points to, so it is declared before the editor and outlives it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QUndoStack>
#include <map>

#include "Brovane/aufgaben/AufgabeBlatt.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/aufgaben/Chip.h"
#include "Brovane/aufgaben/ErinnerungZeile.h"
#include "Brovane/aufgaben/KategorieFeld.h"
#include "tests/Brovane/aufgaben/BlattAufbau.h"

using blatthilfe::Aufbau;
using blatthilfe::heute;

namespace {

// Only id, title and date go through Aufgabe::init. Fields that a test sets on the result
// afterwards reach the store exactly as assigned.
Aufgabe aufgabe(std::string id, std::string titel, std::optional<Tag> datum = {}) {
    return Aufgabe::init(Aufgabe{.id = std::move(id), .titel = std::move(titel), .datum = datum}, std::nullopt);
}

// Hands the editor a pointer to the undo stack inside the Aufbau, so the Aufbau must live longer
// than the editor. The fixed day keeps expectations such as heute.plusTage(1) independent of the
// clock.
AufgabeBlatt::Umgebung umgebung(Aufbau& a) {
    AufgabeBlatt::Umgebung u;
    u.undo = &a.undo;
    u.heute = [] { return heute; };
    u.melder = a.melder();
    return u;
}

// The id must belong to a task of the Aufbau, because the result of finden is dereferenced
// unchecked. The editor is not shown here, which is why the tests ask isHidden(): isVisible()
// would be false for each child of an unshown window.
std::unique_ptr<AufgabeBlatt> blatt(Aufbau& a, const std::string& id, std::function<void()> weiter = {}) {
    auto b = std::make_unique<AufgabeBlatt>(*a.tiloma, *a.finden(id), umgebung(a), std::move(weiter));
    b->resize(420, 900);
    return b;
}

// Sends the focus event straight to the widget, so its handler has run when this returns and no
// active window is needed. Qt's own record of the focus widget does not change.
void fokus(QWidget* w, bool rein) {
    QFocusEvent e(rein ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &e);
}

// ASSERT_TRUE leaves only this helper, not the calling test. A chip that isn't found is recorded
// as a failure and is not dereferenced, and the test goes on.
void klick(Chip* c) {
    ASSERT_TRUE(c);
    c->click();
}

}  // namespace

TEST(AufgabeBlatt, TitelWirdBeimFokuswechselGetrimmtGeschrieben) {
    Aufbau a({aufgabe("k", "Alt", heute)});
    auto b = blatt(a, "k");
    fokus(b->titelFeld(), true);
    b->titelFeld()->setPlainText(QStringLiteral("  Keller aufräumen  "));
    // Typing writes nothing.
    EXPECT_EQ(a.finden("k")->titel, "Alt");
    // Losing focus is the moment of writing. The trimmed text goes to the store and also back into
    // the field, so both agree afterwards.
    fokus(b->titelFeld(), false);
    EXPECT_EQ(a.finden("k")->titel, "Keller aufräumen");
    EXPECT_EQ(b->titelFeld()->toPlainText(), "Keller aufräumen");
    // The semicolon right behind the title shows that the file holds the trimmed form too:
    // trailing blanks would stand between the two.
    EXPECT_NE(a.datei().find("Keller aufräumen;"), std::string::npos);
}

TEST(AufgabeBlatt, LeererTitelLaesstDieDateiUnveraendert) {
    Aufbau a({aufgabe("k", "Alt", heute)});
    const std::string vorher = a.datei();
    {
        // The inner scope destroys the editor before the file is compared, so a write made while
        // closing would be noticed as well.
        auto b = blatt(a, "k");
        // Blanks trim to an empty title, and that holds back the whole task, not just the title:
        // the click on "Morgen" below changes the working copy but not the file.
        b->titelFeld()->setPlainText(QStringLiteral("   "));
        klick(b->chip("Morgen"));
        fokus(b->titelFeld(), true);
        fokus(b->titelFeld(), false);
        // The date chosen meanwhile stays in the working copy.
        EXPECT_EQ(b->aufgabe().datum, heute.plusTage(1));
    }
    blatthilfe::warten();
    EXPECT_EQ(a.datei(), vorher);
}

TEST(AufgabeBlatt, OhneDatumLeertAllesWasDaranHaengt) {
    Aufgabe t = aufgabe("t", "Zahnarzt", heute);
    t.uhrzeit = "10:00";
    t.dauerMinuten = 45;
    // All three reminder places are filled. Clearing leaves three empty strings rather than an
    // empty list, so the number of places stays the same.
    t.erinnerungen = {"15m", "1h", "1d"};
    t.farbe = 3;
    Aufbau a({t});
    auto b = blatt(a, "t");
    EXPECT_FALSE(b->erinnerungKarte()->isHidden());
    klick(b->chip("Ohne Datum"));
    const Aufgabe* g = a.finden("t");
    // One leftover value among these fails the check. The task starts with a duration and a
    // colour, so those two show the clearing; bis and rhythmus were never set and must stay empty.
    EXPECT_FALSE(g->datum || g->bis || g->dauerMinuten || g->farbe || g->rhythmus);
    EXPECT_EQ(g->uhrzeit, "");
    EXPECT_EQ(g->erinnerungen, (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(b->erinnerungKarte()->isHidden());
    EXPECT_TRUE(b->chip("Ohne Datum")->gewaehlt());
    // The date and the reminder cells of the row are empty.
    EXPECT_NE(a.datei().find("Zahnarzt;"), std::string::npos);
}

TEST(AufgabeBlatt, AenderungVonAussenWaehrendDesFokus) {
    Aufbau a({aufgabe("k", "Alt", heute)});
    auto b = blatt(a, "k");
    fokus(b->titelFeld(), true);
    b->titelFeld()->setPlainText(QStringLiteral("Neu"));
    // Elsewhere: ticked and moved.
    Aufgabe aussen = *a.finden("k");
    // The change from outside carries the old title "Alt" and a new date. The tick that follows
    // fetches the task again, so that it builds on the moved date instead of the earlier copy.
    aussen.datum = heute.plusTage(3);
    a.tiloma->aufgabeSpeichern(aussen);
    a.tiloma->erledigen(*a.finden("k"), true);
    EXPECT_EQ(b->titelFeld()->toPlainText(), "Neu");
    // Only the title typed here may be written now. An editor that saved the whole task as it was
    // when opened would undo the tick and the move by three days.
    fokus(b->titelFeld(), false);
    const Aufgabe* g = a.finden("k");
    EXPECT_EQ(g->titel, "Neu");
    EXPECT_TRUE(g->erledigt);
    EXPECT_EQ(g->datum, heute.plusTage(3));

    // Without focus the editor shows a change at once and writes nothing.
    Aufgabe wieder = *a.finden("k");
    wieder.titel = "Von außen";
    a.tiloma->aufgabeSpeichern(wieder);
    EXPECT_EQ(b->titelFeld()->toPlainText(), "Von außen");
    EXPECT_EQ(b->aufgabe(), *a.finden("k"));
}

TEST(AufgabeBlatt, ChipsSchreibenSofort) {
    Aufgabe t = aufgabe("t", "Termin", heute);
    t.tags = {"privat", "A&B"};
    t.kategorien = {"Haus"};
    Aufbau a({t}, {{"Haus"}});
    auto b = blatt(a, "t");
    // Switching the time on gives a start value of 09:00 and makes the task an appointment. The
    // time field appears with it and writes each change, with leading zeros as in 07:05.
    klick(b->chip("Uhrzeit"));
    EXPECT_EQ(a.finden("t")->uhrzeit, "09:00");
    EXPECT_TRUE(a.finden("t")->termin);
    EXPECT_FALSE(b->zeitFeld()->isHidden());
    b->zeitFeld()->setTime(QTime(7, 5));
    EXPECT_EQ(a.finden("t")->uhrzeit, "07:05");
    klick(b->chip("Wichtig"));
    EXPECT_EQ(a.finden("t")->wichtigkeit, 3);
    // The tag chip writes by itself; the "&" shows as typed.
    klick(b->chip("#A&B"));
    EXPECT_EQ(a.finden("t")->tags, (std::vector<std::string>{"privat"}));
    // Clicking the chip of an assigned category removes it, just as the tag chip above removes its
    // tag.
    klick(b->chip("#Haus"));
    EXPECT_TRUE(a.finden("t")->kategorien.empty());
    // "Mehrere Tage" on an all-day task keeps a span that the save step does not drop.
    klick(b->chip("Uhrzeit"));
    // The second click on "Uhrzeit" has taken the time away again, so the task is all-day here.
    // The span starts with the next day as its end.
    klick(b->chip("Mehrere Tage"));
    EXPECT_EQ(a.finden("t")->bis, heute.plusTage(1));
    EXPECT_FALSE(b->bisFeld()->isHidden());
    // "Jedes Jahr" and the reminder row.
    klick(b->chip("Jedes Jahr"));
    EXPECT_TRUE(a.finden("t")->jaehrlich);
    // The first reminder was empty. Choosing a time of day fills it with "1d@08:00", which the row
    // shows in two parts: "1 Tag vorher" in the day box and "08:00" on the chip.
    b->erinnerungen()[0]->uhrzeitWaehlen();
    EXPECT_EQ(a.finden("t")->erinnerungen[0], "1d@08:00");
    EXPECT_EQ(b->erinnerungen()[0]->chip()->anzeigeText(), "08:00");
    EXPECT_EQ(b->erinnerungen()[0]->tage()->currentText(), "1 Tag vorher");
    // A reminder switched off is stored as the word "off". That differs from the empty string,
    // which is what a place holds after the date is removed.
    b->erinnerungen()[1]->schalter()->setChecked(false);
    EXPECT_EQ(a.finden("t")->erinnerungen[1], "off");
}

TEST(AufgabeBlatt, ErledigtLoeschenUndWeiter) {
    Aufgabe taeglich = aufgabe("r", "Gießen", heute);
    taeglich.rhythmus = Wiederholung::taeglich;
    Aufgabe nach = aufgabe("n", "Danach", heute);
    nach.vorgaenger = "r";
    Aufbau a({taeglich, nach, aufgabe("x", "Anderes")});
    int weiter = 0;
    auto b = blatt(a, "r", [&] { ++weiter; });
    // Ticking a repeating task doesn't close it. The task "r" keeps its id, moves on by one day
    // and stays open, while the finished occurrence is kept as a task of its own whose id carries
    // the day.
    b->erledigtUmschalten();
    EXPECT_EQ(b->aufgabe().datum, heute.plusTage(1));
    EXPECT_FALSE(b->aufgabe().erledigt);
    EXPECT_TRUE(a.finden("r@2026-12-16"));

    ASSERT_TRUE(b->weiterKnopf());
    b->weiterKnopf()->click();
    EXPECT_EQ(weiter, 1);

    // Deleting also clears the predecessor of "n", which would otherwise point to a task that is
    // gone. Both changes form one undo step, and the count of one shows that the tick before added
    // none.
    b->loeschen();
    EXPECT_FALSE(a.finden("r"));
    EXPECT_FALSE(a.finden("n")->vorgaenger);
    ASSERT_EQ(a.undo.count(), 1);
    EXPECT_EQ(a.undo.text(0), "Aufgabe gelöscht");
    a.undo.undo();
    EXPECT_TRUE(a.finden("r"));
    EXPECT_EQ(a.finden("n")->vorgaenger, "r");
}

TEST(AufgabeBlatt, NeueKategorieKommtVorDerAufgabeInDenBaum) {
    Aufgabe keller = aufgabe("k", "Regal", heute);
    keller.kategorien = {"Haus", "Keller"};
    // The tree knows only "Haus". "Keller" with a capital letter occurs solely in the other task,
    // yet the lower-case input below must end up as "Haus", "Keller".
    Aufbau a({aufgabe("t", "Aufräumen", heute), keller}, {{"Haus"}});
    auto b = blatt(a, "t");
    std::vector<std::string> folge;
    // The two signals are recorded in the order they arrive. The tree has to be announced first,
    // so that whoever reacts to the changed task already finds its category there.
    QObject::connect(a.tiloma.get(), &TilomaDaten::projekteChanged, [&] { folge.push_back("projekte"); });
    QObject::connect(a.tiloma.get(), &TilomaDaten::aufgabenChanged, [&] { folge.push_back("aufgaben"); });
    b->kategorieOeffnen();
    KategorieFeld* feld = b->kategorieFeld();
    ASSERT_TRUE(feld);
    feld->eingabe()->setText(QStringLiteral("haus › keller"));
    emit feld->eingabe()->returnPressed();
    blatthilfe::warten();
    EXPECT_EQ(a.finden("t")->kategorien, (std::vector<std::string>{"Haus", "Keller"}));
    EXPECT_EQ(a.tiloma->projekte().pfade, (std::vector<std::vector<std::string>>{{"Haus"}, {"Haus", "Keller"}}));
    // Guards the two index accesses below. Further signals after the first two are allowed.
    ASSERT_GE(folge.size(), 2u);
    EXPECT_EQ(folge[0], "projekte");
    EXPECT_EQ(folge[1], "aufgaben");
    EXPECT_FALSE(b->kategorieFenster());
    EXPECT_TRUE(b->chip("#Haus › Keller"));
}

TEST(AufgabeBlatt, SeiteZeigtDenEditorUndSpeichertBeimWechsel) {
    Aufbau a({aufgabe("a", "Erste", heute), aufgabe("b", "Zweite", heute)});
    AufgabenUmgebung u;
    u.undo = &a.undo;
    u.einstellungen = &a.einstellungen;
    u.heute = [] { return heute; };
    u.melder = a.melder();
    AufgabeSeite seite(*a.tiloma, u);
    seite.auswahlSetzen({"a"});
    AufgabeBlatt* b = seite.blatt();
    ASSERT_TRUE(b);
    fokus(b->titelFeld(), true);
    b->titelFeld()->setPlainText(QStringLiteral("Erste neu"));
    // A write of another task keeps the editor and what is typed.
    a.tiloma->erledigen(*a.finden("b"), true);
    // Compares the pointer, not the content: an editor built anew for the same task would have
    // lost the typed title.
    EXPECT_EQ(seite.blatt(), b);
    // No focus event is sent before this switch, so the page itself must get the pending title of
    // "a" written before it shows "b".
    seite.auswahlSetzen({"b"});
    EXPECT_EQ(a.finden("a")->titel, "Erste neu");
    ASSERT_TRUE(seite.blatt());
    EXPECT_EQ(seite.blatt()->id(), "b");
    // Deleted from the editor: the hint.
    seite.blatt()->loeschen();
    EXPECT_EQ(seite.anzeige(), "Keine Aufgabe gewählt");
    blatthilfe::warten();
    // Looked up after waiting, so that a late save from the closed editor which brought the
    // deleted task back would be seen.
    EXPECT_FALSE(a.finden("b"));
}

// Produces pictures to look at; apart from the two windows that must exist, nothing is compared.
// The first task fills as many parts of the editor as possible, the second has neither date nor
// extras.
TEST(AufgabeBlatt, Bilder) {
    Aufgabe vor = aufgabe("v", "Material besorgen", heute.plusTage(-2));
    Aufgabe t = aufgabe("t", "Keller aufräumen", heute.plusTage(2));
    t.uhrzeit = "14:30";
    t.dauerMinuten = 90;
    t.erinnerungen = {"15m", "1d@08:00", "off"};
    t.vorgaenger = "v";
    t.wichtigkeit = 3;
    t.farbe = 2;
    t.kategorien = {"Haus", "Keller"};
    t.tags = {"wochenende"};
    t.details = "Alte Kartons zum Wertstoffhof\n- [x] Regal leeren\n- [ ] Boden fegen";
    t.rhythmus = Wiederholung::monat2;
    Aufbau a({vor, t, aufgabe("o", "Ideen sammeln")}, {{"Haus"}, {"Haus", "Keller"}, {"Garten"}});
    // An empty lambda still makes a non-empty std::function, so the editor counts as having a next
    // step.
    auto b = blatt(a, "t", [] {});
    b->resize(420, 1080);
    blatthilfe::bild(*b, "AufgabeBlatt_termin.png");
    auto o = blatt(a, "o");
    o->resize(420, 640);
    blatthilfe::bild(*o, "AufgabeBlatt_ohneDatum.png");

    b->kategorieOeffnen();
    ASSERT_TRUE(b->kategorieFenster());
    blatthilfe::bild(*b->kategorieFenster(), "KategorieFeld_stoebern.png");
    b->kategorieFeld()->eingabe()->setText(QStringLiteral("haus > kel"));
    blatthilfe::bild(*b->kategorieFenster(), "KategorieFeld_suche.png");
    b->kalenderOeffnen();
    ASSERT_TRUE(b->kalenderFenster());
    blatthilfe::bild(*b->kalenderFenster(), "AufgabeBlatt_kalender.png");
}

TEST(AufgabeBlatt, WiederholungFarbeUndCheckliste) {
    Aufgabe jahr = aufgabe("j", "Geburtstag", heute);
    jahr.jaehrlich = true;
    jahr.farbe = 9;
    jahr.details = "Geschenk\n- [ ] Karte\n- [x] Kuchen";
    Aufbau a({jahr, aufgabe("n", "Ohne Farbe", heute)});
    auto b = blatt(a, "j");
    // The entries are read after aboutToShow is emitted by hand, so the menu can fill itself
    // without opening. They are keyed by their text; a text that is missing yields a null pointer,
    // so callers may ask only for entries that exist.
    auto menue = [](Chip* c) {
        std::map<QString, QAction*> m;
        emit c->menue()->aboutToShow();
        for (QAction* x : c->menue()->actions()) m[x->text()] = x;
        return m;
    };
    // A yearly task: "Wiederholen", not selected; "Nie" leaves it yearly.
    Chip* w = b->chip("Wiederholen");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->gewaehlt());
    menue(w)["Nie"]->trigger();
    EXPECT_TRUE(a.finden("j")->jaehrlich);
    // The yearly flag and the rhythm are separate fields. Choosing a rhythm must clear the flag,
    // or the task would repeat in two ways; the chip then carries the name of the rhythm.
    menue(w)["Täglich"]->trigger();
    EXPECT_FALSE(a.finden("j")->jaehrlich);
    EXPECT_EQ(a.finden("j")->rhythmus, Wiederholung::taeglich);
    EXPECT_TRUE(b->chip("Täglich")->gewaehlt());

    // Colour 9 from elsewhere: no ring, "Auto" not chosen; a swatch sets its index.
    auto feld = [&](AufgabeBlatt& blatt, int i) {
        // Swatches are found by their accessible name, for example "Farbe 2". The index must
        // exist, as the callers use the result unchecked.
        for (auto* k : blatt.inhalt()->findChildren<QAbstractButton*>())
            if (k->accessibleName() == QStringLiteral("Farbe %1").arg(i)) return k;
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its own.
        return static_cast<QAbstractButton*>(nullptr);
    };
    EXPECT_FALSE(b->chip("Auto")->gewaehlt());
    feld(*b, 2)->click();
    EXPECT_EQ(a.finden("j")->farbe, 2);
    b->chip("Auto")->click();
    EXPECT_FALSE(a.finden("j")->farbe);
    // Swatch 0 on a task without colour is a change too.
    auto n = blatt(a, "n");
    feld(*n, 0)->click();
    // An unset colour is not equal to 0, so this tells a chosen first swatch from no colour at
    // all.
    EXPECT_EQ(a.finden("n")->farbe, 0);

    // A check-list row ticks its line and saves at once.
    auto zeilen = b->checkliste()->findChildren<QAbstractButton*>();
    // "Geschenk" is an ordinary line and gets no button, so three lines of details give two rows.
    // The first one belongs to "Karte".
    ASSERT_EQ(zeilen.size(), 2);
    zeilen[0]->click();
    EXPECT_EQ(a.finden("j")->details, "Geschenk\n- [x] Karte\n- [x] Kuchen");
}

TEST(AufgabeBlatt, VorgaengerMenue) {
    // Builds the chain "c" after "b" after "a", plus a finished task and one without a title.
    Aufgabe b1 = aufgabe("b", "B", heute);
    b1.vorgaenger = "a";
    Aufgabe c1 = aufgabe("c", "C", heute);
    c1.vorgaenger = "b";
    Aufgabe erledigt = aufgabe("d", "Fertig", heute);
    erledigt.erledigt = true;
    Aufbau a({aufgabe("a", "A", heute), b1, c1, erledigt, aufgabe("e", "", heute.plusTage(1))});
    auto titel = [](AufgabeBlatt& blatt) {
        Chip* c = nullptr;
        QStringList t;
        // The chip's label contains the current predecessor, so it is found by its beginning
        // instead of its full text.
        for (Chip* k : blatt.inhalt()->findChildren<Chip*>())
            if (k->anzeigeText().startsWith(QStringLiteral("Folgt auf"))) c = k;
        if (!c) return t;
        emit c->menue()->aboutToShow();
        for (QAction* x : c->menue()->actions()) t << x->text();
        return t;
    };
    auto ba = blatt(a, "a");
    // "B" follows "a" directly and "C" through "B", so offering either would close a circle. The
    // task itself and the finished one are left out too.
    EXPECT_EQ(titel(*ba), (QStringList{"Keine", "(ohne Titel)"}));
    auto bc = blatt(a, "c");
    EXPECT_TRUE(bc->chip("Folgt auf: B"));
    EXPECT_TRUE(bc->chip("Folgt auf: B")->gewaehlt());
    // Nothing follows "c", so both earlier members of the chain may be chosen.
    EXPECT_EQ(titel(*bc), (QStringList{"Keine", "A", "B", "(ohne Titel)"}));
    // The predecessor menu stays without a date.
    bc->chip("Ohne Datum")->click();
    EXPECT_FALSE(bc->chip("Folgt auf: B")->isHidden());
}
