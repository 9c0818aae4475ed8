// The budget page and the analysis wizard: mode, steps 1 and 2 over "Budget.json",
// and when the background analysis runs and which result it keeps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <mutex>
#include <condition_variable>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/budget/BudgetAnsicht.h"
#include "Brovane/budget/BudgetBlaetter.h"
#include "Brovane/budget/BudgetVorschlagModell.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/budget/BudgetEinnahmenModell.h"
#include "Brovane/budget/BudgetPostenModell.h"
#include "Brovane/budget/BudgetRad.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include <QPieSeries>
#include <QPieSlice>
#include "Brovane/budget/BudgetWurzel.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/CSV.h"
#include "core/basis/Json.h"
#include "core/budget/BudgetVorschlaege.h"
#include "core/ordner/TilomaOrdner.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace {

// Field order is a contract with konto() below, which fills the nine columns by position. A column
// added, dropped or moved here has to be changed in the row text there as well.
constexpr const char* kopf = "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\n";

// Builds an account from one salary credit of 3.000,00 € per date, with the date also used as
// value date. The running reference keeps rows apart that are otherwise equal: two dates give R0
// and R1. An empty date list leaves the header alone, an account without bookings.
Konto konto(const std::string& datei, const std::string& name, const std::vector<std::string>& daten) {
    std::string text = kopf;
    int i = 0;
    for (const auto& d : daten)
        text += name + ";" + d + ";" + d + ";Gutschrift;Gehalt;3.000,00 €;EUR;Firma;R" + std::to_string(i++) + "\n";
    return Konto::ausTabelle(datei, CSV::lesen(text));
}

// The fixed today of these tests. Because 16 December lies inside a month, the last full month is
// November 2026, and the expected period texts such as "Dez 2025 – Nov 2026" follow from that.
// Moving this date breaks them.
Tag heute() { return *Tag::init(2026, 12, 16); }

// A shared folder with the phone's "Einnahmen" and four accounts: a giro from March
// 2026, a savings account, a pension account and an archived giro.
struct Lager {
    // Member order matters, since members are built top down and destroyed bottom up. The
    // application comes before everything that uses Qt, the temporary folder before the settings
    // file inside it, and the settings before the two models that are handed a pointer to them.
    QApplication& app = testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;
    std::unique_ptr<AppModell> konten;

    // The folder is filled before the store is created, so its first read finds the files. Without
    // `mitEinnahmen` only "Einnahmen.csv" is absent; the rule table is written either way, so a
    // test can blame a difference on the incomes alone.
    explicit Lager(bool mitEinnahmen = true) {
        // Expected texts carry German month names, decimal commas and thousands dots, so the
        // default locale is fixed here instead of being taken from the machine that runs the
        // tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Symbole::themaEinrichten();
        std::filesystem::create_directories(tmp / "Tiloma" / "Auswertungen");
        if (mitEinnahmen)
            testhilfe::dateiSchreiben(tmp / "Tiloma" / "Auswertungen" / "Einnahmen.csv",
                                      "Monat;Art;Betrag\r\n2026-11;Gehalt;3000\r\n");
        testhilfe::dateiSchreiben(tmp / "Tiloma" / "Auswertungen" / "EinnahmenArten.csv",
                                  "Stichwort;Art\r\nFirma;Gehalt\r\n");
        einstellungen.setValue("TilomaOrdner", qt((tmp / "Tiloma").string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        // Names the local machine, so requests built on this base do not leave the computer during
        // a test.
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        // Both halves are needed: "not loading" alone could also hold before the first read has
        // begun. It is an EXPECT because a gtest ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(testhilfe::warteBis([&] { return !daten->laedt() && daten->zuletztGelesen(); }));
        AppModell::Umgebung ku;
        ku.einstellungen = &einstellungen;
        ku.appOrdner = tmp / "app";
        konten = std::make_unique<AppModell>(ku);
        // The order of this list is checked later: "Alle" stores the accounts in exactly this
        // order, while a single toggle stores them sorted by file name. The giro's first booking
        // in March 2026 is what triggers the warning in the period step.
        konten->kontenSetzen({
            konto("Konto_Bank_Giro_Anna.csv", "Giro Anna", {"02.03.2026", "01.12.2026"}),
            konto("Konto_Bank_Tagesgeld_Anna.csv", "Tagesgeld", {"01.01.2024"}),
            konto("Konto_Bank_Rente_Anna.csv", "Rente", {"01.01.2024"}),
            konto("Konto_Alt_Giro_Anna.csv", "Altes Giro", {}),
        });
        // The kinds decide the suggestion of step 1: giro and savings are on, the pension is off.
        // The trailing `true` marks the old giro as archived, which keeps it off the list.
        KontenEinstellungen e;
        e.eintraege = {{"Konto_Bank_Giro_Anna.csv", Kontoart::giro},
                       {"Konto_Bank_Tagesgeld_Anna.csv", Kontoart::sparen},
                       {"Konto_Bank_Rente_Anna.csv", Kontoart::rente},
                       {"Konto_Alt_Giro_Anna.csv", Kontoart::giro, true}};
        konten->kontenEinstellungenSetzen(e);
    }

    // "Budget.json" as the phone reads it.
    std::optional<BudgetEinstellungen> gespeichert() const {
        // Reads the file anew through a folder object of its own and not through `daten`. A check
        // on this result therefore proves that a change reached the disk, not just the store's
        // memory.
        return BudgetEinstellungen::ausOrdner(TilomaOrdner(tmp / "Tiloma"));
    }
};

// Returns the first visible match, or null when there is none, so the same helper proves that
// something is absent. isVisibleTo() ignores whether `w` itself is shown. Fetch the widget again
// after a change, because a step that is drawn anew replaces its widgets.
template <class T>
T* finden(QWidget* w, const QString& name = {}) {
    for (T* t : w->findChildren<T*>(name))
        if (t->isVisibleTo(w)) return t;
    return nullptr;
}

// Collects the visible labels only, so a text left in a hidden label does not satisfy a contains()
// check.
QStringList texte(QWidget* w) {
    QStringList t;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w)) t << l->text();
    return t;
}

// A null button is recorded as a failure, but the ASSERT only leaves this helper; the calling test
// goes on with its next line.
void klick(QAbstractButton* b) {
    ASSERT_TRUE(b);
    // Radio buttons and check boxes take clicks on their mark and label only.
    const QPoint p = qobject_cast<QPushButton*>(b) ? b->rect().center() : QPoint(8, b->height() / 2);
    // A real mouse click, not a call of click(): a disabled button ignores it, as it would for the
    // user. One pass of the event loop follows, enough for direct reactions; redraws and deletions
    // need ruhen() afterwards.
    QTest::mouseClick(b, Qt::LeftButton, {}, p);
    QCoreApplication::processEvents();
}

// Returns null when no segment bears the text, which klick() then reports as a failure.
QAbstractButton* segment(SegmentAuswahl* s, const QString& text) {
    // The label as written: a narrow window shows it shortened.
    for (auto* b : s->findChildren<QAbstractButton*>())
        if (b->accessibleName() == text) return b;
    return nullptr;
}

// Lets the interface settle. Plain processEvents() does not reliably carry out deleteLater(), so
// those deletions are sent explicitly. Three rounds are made because handling one event may post
// another. It does not wait for background work; use testhilfe::warteBis() or warteAufAnalyse()
// for that.
void ruhen() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

// With no stored mode the page opens on the automatic side. "manuell" and "von Hand" both open the
// manual one. The explanation text and the type of the page must agree with the chosen segment in
// each case.
TEST(BudgetWurzel, GespeicherterModusWaehltSeite) {
    struct Fall {
        std::optional<QString> gespeichert;
        bool automatik;
        QString erklaerung;
    };
    const Fall faelle[] = {
        {std::nullopt, true, "rechnet aus den Konten und schlägt dem iPhone ein Budget vor"},
        {"manuell", false, "die Planung der iPhone-App, beidseitig"},
        {"von Hand", false, "die Planung der iPhone-App, beidseitig"},
    };
    for (const auto& f : faelle) {
        // A fresh folder and settings file per case, so the mode of one case cannot leak into the
        // next. The first case depends on the key being really absent.
        Lager l;
        if (f.gespeichert) l.einstellungen.setValue("budgetModus", *f.gespeichert);
        BudgetWurzel w(*l.daten, *l.konten, &l.einstellungen, {heute, {}});
        w.resize(1000, 700);
        w.show();
        ruhen();
        // Segment 0 is "Automatik", segment 1 is "Manuell".
        EXPECT_EQ(w.modusAuswahl()->gewaehlt(), f.automatik ? 0 : 1);
        EXPECT_EQ(w.erklaerung()->text(), f.erklaerung);
        EXPECT_EQ(qobject_cast<BudgetAnsicht*>(w.seite()) != nullptr, f.automatik);
        if (!f.gespeichert) testhilfe::testbild(&w, "automatik");
    }
}

// Starts from the spelling "von Hand", which is accepted on reading. What a click writes is
// "automatik" or "manuell", so after switching there and back the stored text is the other
// spelling.
TEST(BudgetWurzel, SegmentSchreibtUndVerwirftSeite) {
    Lager l;
    l.einstellungen.setValue("budgetModus", "von Hand");
    BudgetWurzel w(*l.daten, *l.konten, &l.einstellungen, {heute, {}});
    w.show();
    klick(segment(w.modusAuswahl(), "Automatik"));
    ruhen();
    EXPECT_EQ(l.einstellungen.value("budgetModus").toString(), "automatik");
    auto* wizard = qobject_cast<BudgetAnsicht*>(w.seite());
    ASSERT_TRUE(wizard);
    // Moves the wizard away from its first step. Without this the last check could not tell a new
    // wizard from the old one, as both would stand on step 0.
    wizard->schrittSetzen(3);
    klick(segment(w.modusAuswahl(), "Manuell"));
    ruhen();
    EXPECT_EQ(l.einstellungen.value("budgetModus").toString(), "manuell");
    EXPECT_EQ(w.erklaerung()->text(), "die Planung der iPhone-App, beidseitig");
    klick(segment(w.modusAuswahl(), "Automatik"));
    ruhen();
    // Asks for the page again, since the earlier pointer belongs to the wizard that was discarded
    // when the mode changed.
    wizard = qobject_cast<BudgetAnsicht*>(w.seite());
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->schritt(), 0) << "a new wizard starts on step 1";
}

// Two halves of one condition: the first pass has accounts but no income table, the second has the
// table but no accounts. Either lack is enough for the empty page, which hides the button for the
// next step and has no subtitle.
TEST(BudgetAnsicht, OhneKontenOderEinnahmenKeineDaten) {
    for (bool einnahmen : {false, true}) {
        Lager l(einnahmen);
        if (einnahmen) l.konten->kontenSetzen({});
        BudgetAnsicht a(*l.daten, *l.konten, {heute, {}});
        a.resize(900, 600);
        a.show();
        ruhen();
        auto* leer = finden<KeinInhalt>(&a);
        ASSERT_TRUE(leer);
        EXPECT_EQ(leer->titel(), "Keine Daten");
        EXPECT_EQ(leer->beschreibung(), "Konten und Einnahmen werden gelesen …");
        EXPECT_FALSE(a.weiterKnopf()->isVisibleTo(&a));
        EXPECT_EQ(a.untertitel(), "");
        if (!einnahmen) testhilfe::testbild(&a, "keine-daten");
    }
}

// Follows the stored account choice through its three states: no entry means the suggestion
// applies, an empty list means the user chose none, and a filled list is taken as it is. Mixing up
// the first two would turn "Keine" back into the suggestion.
TEST(BudgetAnsicht, KontenSchrittSchreibtAuswahl) {
    Lager l;
    BudgetAnsicht a(*l.daten, *l.konten, {heute, {}});
    a.resize(900, 700);
    a.show();
    ruhen();
    EXPECT_EQ(a.untertitel(), "1 von 7 · Konten");
    EXPECT_EQ(a.schrittAuswahl()->segmente().first(), "1 · Konten");
    // The suggestion: giro and savings on, pension off, the archive not listed.
    auto schalter = [&](const char* datei) { return finden<QCheckBox>(&a, datei); };
    ASSERT_TRUE(schalter("Konto_Bank_Giro_Anna.csv"));
    EXPECT_TRUE(schalter("Konto_Bank_Giro_Anna.csv")->isChecked());
    EXPECT_TRUE(schalter("Konto_Bank_Tagesgeld_Anna.csv")->isChecked());
    EXPECT_FALSE(schalter("Konto_Bank_Rente_Anna.csv")->isChecked());
    // The archived giro has no switch at all, which is different from a switch that is off.
    EXPECT_FALSE(schalter("Konto_Alt_Giro_Anna.csv"));
    EXPECT_TRUE(texte(&a).contains("2 Buchungen · letzte am 01.12.2026"));
    testhilfe::testbild(&a, "schritt-1");

    // The first toggle turns the suggestion into an explicit list: the two suggested accounts are
    // written along with the pension, not the pension alone. Otherwise the click would silently
    // drop the accounts that were shown as chosen.
    klick(schalter("Konto_Bank_Rente_Anna.csv"));
    ruhen();
    const std::vector<std::string> dreiKonten = {"Konto_Bank_Giro_Anna.csv", "Konto_Bank_Rente_Anna.csv",
                                                 "Konto_Bank_Tagesgeld_Anna.csv"};
    EXPECT_EQ(l.daten->budget().konten, dreiKonten);
    EXPECT_EQ(l.gespeichert()->konten, dreiKonten);
    EXPECT_TRUE(texte(&a).contains(
        "Vorschlag: alle Giro-, Kreditkarten-, Sparen- und Depot-Konten, die nicht archiviert sind."));

    // The lambda is called on the spot and yields the visible "Keine" button or null. A null goes
    // on to klick(), which records the failure.
    klick(finden<QPushButton>(&a) ? [&] {
        for (auto* b : a.findChildren<QPushButton*>())
            if (b->text() == "Keine" && b->isVisibleTo(&a)) return static_cast<QAbstractButton*>(b);
        return static_cast<QAbstractButton*>(nullptr);
    }() : nullptr);
    ruhen();
    // The list is present and empty here. With nothing chosen the wizard shows a request and
    // blocks the next step.
    EXPECT_EQ(l.gespeichert()->konten, std::vector<std::string>{});
    EXPECT_TRUE(texte(&a).contains("Wähle mindestens ein Konto."));
    EXPECT_FALSE(a.weiterKnopf()->isEnabled());

    auto knopf = [&](const QString& t) -> QAbstractButton* {
        for (auto* b : a.findChildren<QPushButton*>())
            if (b->text() == t && b->isVisibleTo(&a)) return b;
        return nullptr;
    };
    klick(knopf("Alle"));
    ruhen();
    const std::vector<std::string> alle = {"Konto_Bank_Giro_Anna.csv", "Konto_Bank_Tagesgeld_Anna.csv",
                                           "Konto_Bank_Rente_Anna.csv", "Konto_Alt_Giro_Anna.csv"};
    EXPECT_EQ(l.gespeichert()->konten, alle) << "archived accounts too, in the model's order";
    klick(knopf("Vorschlag"));
    ruhen();
    // "Vorschlag" removes the entry instead of writing out the suggested names, so the suggestion
    // stays computed. The next step is open again because the suggested accounts count as a
    // choice.
    EXPECT_FALSE(l.gespeichert()->konten.has_value());
    EXPECT_TRUE(a.weiterKnopf()->isEnabled());
}

// A failed write must leave no trace in the view: the store keeps its former budget, the switch
// goes back to off and the store reports an error. The blocking folder contains an entry, so it
// cannot be replaced as an empty folder could.
TEST(BudgetAnsicht, UnbeschreibbarerOrdnerSetztSchalterZurueck) {
    Lager l;
    BudgetAnsicht a(*l.daten, *l.konten, {heute, {}});
    a.show();
    ruhen();
    // "Budget.json" as a folder: the write fails.
    std::filesystem::create_directories(l.tmp / "Tiloma" / "Auswertungen" / "Budget.json" / "x");
    klick(finden<QCheckBox>(&a, "Konto_Bank_Rente_Anna.csv"));
    ruhen();
    EXPECT_FALSE(l.daten->budget().konten.has_value());
    ASSERT_TRUE(finden<QCheckBox>(&a, "Konto_Bank_Rente_Anna.csv"));
    EXPECT_FALSE(finden<QCheckBox>(&a, "Konto_Bank_Rente_Anna.csv")->isChecked());
    ASSERT_TRUE(l.daten->fehler());
    // Only the start of the message is compared, as the rest carries the reason and may differ
    // between systems.
    EXPECT_EQ(l.daten->fehler()->rfind("Budget.json konnte nicht geschrieben werden: ", 0), 0u);
}

// Checks the period in three forms at once: the chosen radio button, the number of months in the
// file and the spelled out range. The range ends with the last full month and reaches back months
// − 1, so 6 gives June to November 2026.
TEST(BudgetAnsicht, ZeitraumSchritt) {
    Lager l;
    BudgetAnsicht a(*l.daten, *l.konten, {heute, {}});
    a.resize(900, 700);
    a.show();
    klick(a.weiterKnopf());
    ruhen();
    EXPECT_EQ(a.schritt(), 1);
    EXPECT_EQ(a.untertitel(), "2 von 7 · Zeitraum");
    // Returns every checked option instead of the first, so the comparison also fails when two are
    // checked, and an empty list can be expected when none fits.
    auto gewaehlt = [&] {
        QStringList t;
        for (auto* r : a.findChildren<QRadioButton*>())
            if (r->isVisibleTo(&a) && r->isChecked()) t << r->text();
        return t;
    };
    EXPECT_EQ(gewaehlt(), QStringList{"Letztes Jahr"});
    const QStringList t = texte(&a);
    EXPECT_TRUE(t.contains("Es zählen nur volle Monate, der laufende nicht: Dez 2025 – Nov 2026.")) << t.join("\n").toStdString();
    // The giro starts in March 2026, after the period's first month.
    EXPECT_TRUE(t.contains("⚠ Die gewählten Giro-Konten beginnen erst im März 2026. Die Durchschnitte vorher zählen als null."));
    testhilfe::testbild(&a, "schritt-2");

    for (auto* r : a.findChildren<QRadioButton*>())
        if (r->text() == "Letzte 6 Monate" && r->isVisibleTo(&a)) klick(r);
    ruhen();
    ASSERT_TRUE(l.gespeichert());
    EXPECT_EQ(l.gespeichert()->monate, 6);
    EXPECT_EQ(gewaehlt(), QStringList{"Letzte 6 Monate"});
    EXPECT_TRUE(texte(&a).contains("Es zählen nur volle Monate, der laufende nicht: Jun 2026 – Nov 2026."));
    // Within the giro's history: no warning.
    for (const auto& s : texte(&a)) EXPECT_FALSE(s.contains("beginnen erst"));

    struct Fall {
        std::int64_t monate;
        QString fuss;
    };
    // Values without a radio button of their own, as another program could store them. 5 gives
    // July to November. 0 is shown like 1, a single month. 5000 is cut to 1200 months, a hundred
    // years: December 1926 to November 2026.
    for (const Fall& f : {Fall{5, "Jul 2026 – Nov 2026"}, Fall{0, "Nov 2026 – Nov 2026"}, Fall{1, "Nov 2026 – Nov 2026"},
                          Fall{5000, "Dez 1926 – Nov 2026"}}) {
        // Written through the store and not by a click, so this also shows that the open step
        // follows a change from elsewhere.
        BudgetEinstellungen b = l.daten->budget();
        b.monate = f.monate;
        ASSERT_TRUE(l.daten->budgetSchreiben(b));
        ruhen();
        EXPECT_TRUE(gewaehlt().isEmpty()) << f.monate;
        EXPECT_TRUE(texte(&a).contains("Es zählen nur volle Monate, der laufende nicht: " + f.fuss + "."))
            << f.monate << texte(&a).join("\n").toStdString();
    }
}

namespace {

// Counts the runs; each result names its run in its one income.
struct Zaehler {
    // Atomic because the calculation runs in the background while the test reads the count. The
    // function from rechner() keeps a pointer to this object, so a counter has to be declared
    // before the view that uses it and must not be moved.
    std::atomic<int> laeufe{0};
    BudgetAnsicht::Rechner rechner() {
        return [this](const AnalyseEingaben&) {
            BudgetAnalyse a;
            a.einnahmen.push_back({"Lauf " + std::to_string(++laeufe), {}, 0, false});
            return a;
        };
    }
};

// Tells a new run from an old one only because a change drops the former result at once. If the
// view still held it, this would return immediately and the count of runs checked next would be
// too low.
bool warteAufAnalyse(BudgetAnsicht& a) {
    return testhilfe::warteBis([&] { return a.analyse().has_value(); });
}

}  // namespace

// Counts the runs over a series of actions. Entering step 3 starts one, going back to step 2 and
// forward starts another, and moving within steps 3 to 5 starts none. After that, single changes
// to the data show which of them make the result stale.
TEST(BudgetAnalyseLauf, NurBeiNeuemSchluessel) {
    Lager l;
    Zaehler z;
    BudgetAnsicht a(*l.daten, *l.konten, {heute, z.rechner()});
    a.show();
    a.schrittSetzen(1);
    ruhen();
    EXPECT_EQ(z.laeufe, 0) << "steps 1 and 2 compute nothing";
    // Straight after the step changes, before any event: the progress shows.
    a.schrittSetzen(2);
    // No event has been processed since the step change, so even an instant calculation cannot
    // have delivered yet. This makes the progress display testable without a race.
    EXPECT_FALSE(a.analyse()) << "progress first";
    EXPECT_TRUE(finden<QWidget>(&a, "analyseLaeuft"));
    ASSERT_TRUE(warteAufAnalyse(a));
    EXPECT_EQ(z.laeufe, 1);
    // Step 2 is outside the range that keeps an analysis, so coming forward again computes anew
    // although no setting was changed.
    klick(a.zurueckKnopf());
    klick(a.weiterKnopf());
    ASSERT_TRUE(warteAufAnalyse(a));
    EXPECT_EQ(z.laeufe, 2);
    klick(a.weiterKnopf());
    klick(a.weiterKnopf());
    ruhen();
    EXPECT_EQ(a.schritt(), 4);
    EXPECT_EQ(z.laeufe, 2) << "moving among steps 3 to 5 reuses the analysis";

    // An edited rule table computes again, an edited "Einnahmen" does not.
    auto tabellen = l.daten->tabellen();
    // The copy in `tabellen` is extended and handed over whole. The row for "Einnahmen" stays in
    // it for the next call, so the rule added there is the only difference that can cause run 3.
    tabellen["Einnahmen"].zeilen.push_back({"2026-12", "Bonus", "100"});
    l.daten->tabellenSetzen(tabellen);
    ruhen();
    EXPECT_EQ(z.laeufe, 2);
    EXPECT_TRUE(a.analyse());
    tabellen["EinnahmenArten"].zeilen.push_back({"Bonus", "Bonus"});
    l.daten->tabellenSetzen(tabellen);
    ASSERT_TRUE(warteAufAnalyse(a));
    EXPECT_EQ(z.laeufe, 3);
    // A change of the bookings count computes again.
    auto k = l.konten->konten();
    k.push_back(konto("Konto_Neu_Giro_Anna.csv", "Neu", {"01.11.2026"}));
    l.konten->kontenSetzen(k);
    ASSERT_TRUE(warteAufAnalyse(a));
    EXPECT_EQ(z.laeufe, 4);

    // A new wizard jumping from step 1 to 5 computes once.
    Zaehler z2;
    BudgetAnsicht b(*l.daten, *l.konten, {heute, z2.rechner()});
    b.resize(1000, 700);
    b.show();
    // Jumps over the steps in between. Had each passed step asked for the analysis, the count
    // would be above 1.
    klick(segment(b.schrittAuswahl(), "5 · Ergebnis"));
    ASSERT_TRUE(warteAufAnalyse(b));
    ruhen();
    EXPECT_EQ(z2.laeufe, 1);
    EXPECT_EQ(b.untertitel(), "5 von 7 · Ergebnis");
}

// Holds the first run back until a second one with other settings has finished, then lets it go.
// Its late result must neither replace "Lauf 2" nor raise the finished signal. The second run
// needs a thread of its own, since the first occupies one while it waits.
TEST(BudgetAnalyseLauf, SpaetesErgebnisNachSchluesselwechselBleibtUngesehen) {
    Lager l;
    std::mutex m;
    std::condition_variable cv;
    bool frei = false;
    std::atomic<int> laeufe{0};
    BudgetAnsicht::Rechner rechner = [&](const AnalyseEingaben&) {
        // The number is kept in a local, because `laeufe` already stands at 2 when the first run
        // builds its result. Reading the counter there would label the late result "Lauf 2" and
        // the test could not see it.
        const int n = ++laeufe;
        if (n == 1) {
            std::unique_lock lock(m);
            // Waiting on the flag and not just on the notification covers a wake-up without cause
            // and a release that comes before the wait begins.
            cv.wait(lock, [&] { return frei; });
        }
        BudgetAnalyse a;
        a.einnahmen.push_back({"Lauf " + std::to_string(n), {}, 0, false});
        return a;
    };
    BudgetAnsicht a(*l.daten, *l.konten, {heute, rechner});
    a.show();
    int gesehen = 0;
    std::vector<std::string> ergebnisse;
    // Records what a listener sees at the moment of each signal. The final comparison with a
    // single entry therefore also catches a stale result that was shown only briefly.
    QObject::connect(&a, &BudgetAnsicht::analyseFertig, [&] { ergebnisse.push_back(a.analyse()->einnahmen[0].art); });
    a.schrittSetzen(2);
    // The first run must have begun with the old period. If the settings changed earlier, run 1
    // might already have the new ones and nothing would be stale.
    ASSERT_TRUE(testhilfe::warteBis([&] { return laeufe == 1; }));
    BudgetEinstellungen b = l.daten->budget();
    b.monate = 6;
    ASSERT_TRUE(l.daten->budgetSchreiben(b));
    ASSERT_TRUE(warteAufAnalyse(a));
    EXPECT_EQ(a.analyse()->einnahmen[0].art, "Lauf 2");
    {
        std::lock_guard lock(m);
        frei = true;
    }
    cv.notify_all();
    // First the held run has to end, then ruhen() delivers what it posted to this thread. Checking
    // without these two steps would pass simply because the late result had not arrived yet.
    QThreadPool::globalInstance()->waitForDone();
    ruhen();
    EXPECT_EQ(a.analyse()->einnahmen[0].art, "Lauf 2");
    EXPECT_EQ(ergebnisse, std::vector<std::string>{"Lauf 2"});
    (void)gesehen;
}

namespace {

// For literals in the tests only: the result is dereferenced without a check, so the text must be
// readable as a decimal such as "1234.50".
Dezimal euro(const char* text) { return *Dezimal::lesen(text); }

// Two recurring incomes and a rare one, as an analysis would find them.
BudgetAnsicht::Rechner dreiEinnahmen() {
    return [](const AnalyseEingaben&) {
        BudgetAnalyse a;
        // The last field says whether the income recurs. It decides the mark in the list and
        // whether the row starts checked, so "Bonus" begins as "Selten", unchecked and outside the
        // sum.
        a.einnahmen = {{"Gehalt", euro("3000"), 12, true},
                       {"Kindergeld", euro("250"), 12, true},
                       {"Bonus", euro("500"), 1, false}};
        return a;
    };
}

}  // namespace

// Goes through the edits of the income step in a fixed order, each building on the file the one
// before left. The recognised amounts stay as the analysis found them; only the user's deviations
// are stored, and they disappear again when the value returns to the recognised one.
TEST(BudgetEinnahmenSchritt, ZeilenSummenUndEinstellungen) {
    Lager l;
    BudgetEinstellungen start = l.daten->budget();
    start.eigeneEinnahmen = {{"Nebenjob", 200, true}};
    ASSERT_TRUE(l.daten->budgetSchreiben(start));
    BudgetAnsicht a(*l.daten, *l.konten, {heute, dreiEinnahmen()});
    a.resize(900, 700);
    a.show();
    a.schrittSetzen(2);
    EXPECT_TRUE(texte(&a).contains("Konten werden ausgewertet …"));
    ASSERT_TRUE(warteAufAnalyse(a));
    ruhen();
    // List and model are fetched at each use, because an edit can draw the step anew and leave a
    // kept pointer behind.
    auto liste = [&] { return finden<QTableView>(&a, "einnahmenListe"); };
    auto modell = [&] { return qobject_cast<BudgetEinnahmenModell*>(liste()->model()); };
    auto zelle = [&](int r, int c, int rolle = Qt::DisplayRole) { return modell()->index(r, c).data(rolle); };
    ASSERT_TRUE(liste());
    ASSERT_EQ(modell()->rowCount(), 4);
    const QStringList arten = {"Gehalt", "Kindergeld", "Bonus", "Nebenjob"};
    const QStringList marken = {"Wiederkehrend", "Wiederkehrend", "Selten", "Eigene"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(zelle(r, BudgetEinnahmenModell::art).toString(), arten[r]);
        EXPECT_EQ(zelle(r, BudgetEinnahmenModell::marke).toString(), marken[r]);
        EXPECT_EQ(zelle(r, BudgetEinnahmenModell::art, Qt::CheckStateRole).toInt(), r == 2 ? Qt::Unchecked : Qt::Checked);
    }
    EXPECT_EQ(zelle(0, BudgetEinnahmenModell::betrag).toString(), "3000,00");
    // The amount of an unchecked row cannot be edited.
    EXPECT_FALSE(modell()->flags(modell()->index(2, BudgetEinnahmenModell::betrag)) & Qt::ItemIsEnabled);
    auto summe = [&] { return finden<QLabel>(&a, "ausDenZeilen")->text(); };
    // 3000 + 250 + 200 = 3450, with the unchecked bonus of 500 left out. The space before the euro
    // sign is a no-break space, which an ordinary one in the expected text would not match.
    EXPECT_EQ(summe(), QString("3.450\u00a0€"));
    EXPECT_EQ(finden<QLineEdit>(&a, "summeFeld")->text(), "3450,00");
    EXPECT_TRUE(texte(&a).contains("Wiederkehrende Einnahmen · Dez 2025 – Nov 2026"));
    testhilfe::testbild(&a, "schritt-3");

    // Each change as the user makes it, and what "Budget.json" then holds.
    modell()->setData(modell()->index(1, BudgetEinnahmenModell::art), Qt::Unchecked, Qt::CheckStateRole);
    ruhen();
    EXPECT_EQ(l.gespeichert()->einnahmen, std::vector<std::string>{"Gehalt"}) << "toggle without a list";
    // 3000 + 200 = 3200. The own income still counts although the stored list names only "Gehalt",
    // as that list covers recognised incomes and an own one carries its own switch.
    EXPECT_EQ(summe(), QString("3.200\u00a0€"));

    // 0.004 away from the recognised 3000 is below half a cent, so it is taken as the same amount
    // and no override is stored.
    modell()->setData(modell()->index(0, BudgetEinnahmenModell::betrag), 3000.004, Qt::EditRole);
    ruhen();
    EXPECT_TRUE(l.gespeichert()->einnahmenBetrag.empty()) << "within half a cent";
    modell()->setData(modell()->index(0, BudgetEinnahmenModell::betrag), 3100.0, Qt::EditRole);
    ruhen();
    EXPECT_EQ(l.gespeichert()->einnahmenBetrag, (std::map<std::string, double>{{"Gehalt", 3100.0}}));
    EXPECT_EQ(zelle(0, BudgetEinnahmenModell::zuruecksetzen, Qt::ToolTipRole).toString(),
              QString("Auf den erkannten Betrag 3.000,00\u00a0€ zurücksetzen"));
    // Here an override of 3100 exists. Coming back to within half a cent removes it, and with it
    // the tooltip of the reset cell.
    modell()->setData(modell()->index(0, BudgetEinnahmenModell::betrag), 3000.001, Qt::EditRole);
    ruhen();
    EXPECT_TRUE(l.gespeichert()->einnahmenBetrag.empty()) << "the recognised amount again";
    EXPECT_FALSE(zelle(0, BudgetEinnahmenModell::zuruecksetzen, Qt::ToolTipRole).isValid());

    // setText() does not raise editingFinished, so the signal is emitted by hand to act like
    // leaving the field. The field is looked up on each call because the step may have been drawn
    // anew since.
    auto summeTippen = [&](const QString& t) {
        QLineEdit* feld = finden<QLineEdit>(&a, "summeFeld");
        feld->setText(t);
        emit feld->editingFinished();
        ruhen();
    };
    // Compared with the sum in force, 3200, the difference of 0.004 again counts as none. The next
    // entry, "1e5", is refused rather than read as 100000, and only "4.000,50" is stored.
    summeTippen("3200,004");
    EXPECT_FALSE(l.gespeichert()->summe) << "equal to the effective sum";
    summeTippen("1e5");
    EXPECT_FALSE(l.gespeichert()->summe) << "not an amount";
    summeTippen("4.000,50");
    EXPECT_EQ(l.gespeichert()->summe, 4000.5);
    EXPECT_TRUE(texte(&a).contains("Die Summe ist von Hand gesetzt und ersetzt die Zeilen oben."));
    EXPECT_EQ(summe(), QString("3.200\u00a0€")) << "the rows still show their sum";
    EXPECT_EQ(finden<QLineEdit>(&a, "summeFeld")->text(), "4000,50");

    // Deleting the own income; the analysis ran once for all of it.
    QTest::mouseClick(liste()->viewport(), Qt::LeftButton, {},
                      liste()->visualRect(modell()->index(3, BudgetEinnahmenModell::loeschen)).center());
    ruhen();
    EXPECT_TRUE(l.gespeichert()->eigeneEinnahmen.empty());
    EXPECT_EQ(modell()->rowCount(), 3);
}

// The phone's "Budget.json" with an own income the program cannot read and a key it does
// not know: the readable income counts, the other is named, and a click elsewhere keeps both.
TEST(BudgetEinnahmenSchritt, UnlesbareEigeneEinnahmeBleibtUndWirdGenannt) {
    Lager l;
    const auto datei = l.tmp / "Tiloma" / "Auswertungen" / "Budget.json";
    // The two entries differ in the key "aktiv": the first has it and is read, the second lacks it
    // and is the one reported as unreadable. "notizen" plays the part of the unknown key.
    testhilfe::dateiSchreiben(datei, R"({"eigeneEinnahmen": [{"aktiv": true, "betrag": 180, "name": "Nachhilfe Maren"},
        {"betrag": 40, "name": "Flohmarkt"}], "monate": 12, "notizen": "mit Jan abgleichen"})");
    l.daten->neuLaden();
    ASSERT_TRUE(testhilfe::warteBis([&] { return !l.daten->budget().eigeneEinnahmen.empty(); }));
    BudgetAnsicht a(*l.daten, *l.konten, {heute, dreiEinnahmen()});
    a.resize(900, 700);
    a.show();
    a.schrittSetzen(2);
    ASSERT_TRUE(warteAufAnalyse(a));
    ruhen();
    // 3000 + 250 + 180.
    EXPECT_EQ(finden<QLabel>(&a, "ausDenZeilen")->text(), QString("3.430\u00a0€"));
    QLabel* genannt = finden<QLabel>(&a, "unlesbareEinnahmen");
    ASSERT_TRUE(genannt);
    EXPECT_TRUE(genannt->text().contains("„Flohmarkt“")) << genannt->text().toStdString();
    EXPECT_FALSE(genannt->text().contains("Nachhilfe"));
    testhilfe::testbild(&a, "unlesbare-einnahme");

    // Changes a setting that has nothing to do with incomes. The file is then written again, and a
    // writer that put out only what it understood would lose the flea market entry and the note.
    a.schrittSetzen(1);
    ruhen();
    for (auto* r : a.findChildren<QRadioButton*>())
        if (r->text() == "Letzte 6 Monate" && r->isVisibleTo(&a)) klick(r);
    ruhen();
    // Parses the raw file and not the settings object, since what the settings cannot represent is
    // exactly what is being checked. The kept entry must be the same as before, without an added
    // "aktiv".
    const auto j = Json::lesen(testhilfe::dateiLesen(datei));
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["monate"], 6);
    EXPECT_EQ((*j)["notizen"], "mit Jan abgleichen");
    ASSERT_EQ((*j)["eigeneEinnahmen"].size(), 2u);
    EXPECT_EQ((*j)["eigeneEinnahmen"][1], (nlohmann::json{{"betrag", 40}, {"name", "Flohmarkt"}}));
    EXPECT_EQ(l.daten->budget().unlesbareEinnahmen, std::vector<std::string>{"Flohmarkt"});
}

// With a savings account as the only choice the calculation gets no giro and one savings account.
// These two checks sit inside the calculator and so run during the background analysis; the view
// then has to explain why no incomes were recognised.
TEST(BudgetEinnahmenSchritt, OhneGiroWarnung) {
    Lager l;
    BudgetEinstellungen b = l.daten->budget();
    b.konten = std::vector<std::string>{"Konto_Bank_Tagesgeld_Anna.csv"};
    ASSERT_TRUE(l.daten->budgetSchreiben(b));
    BudgetAnsicht a(*l.daten, *l.konten, {heute, [](const AnalyseEingaben& e) {
                                              EXPECT_TRUE(e.giro.empty());
                                              EXPECT_EQ(e.sparen.size(), 1u);
                                              return BudgetAnalyse{};
                                          }});
    a.show();
    a.schrittSetzen(2);
    ASSERT_TRUE(warteAufAnalyse(a));
    ruhen();
    EXPECT_TRUE(texte(&a).contains("⚠ Kein Giro-Konto gewählt, darum gibt es keine erkannten Einnahmen."));
}

namespace {

// Two recurring debits found in the giro, and savings of 100 a month.
BudgetAnsicht::Rechner zweiAbbuchungen() {
    return [](const AnalyseEingaben&) {
        BudgetAnalyse a;
        // Months are numbered as year × 12 plus the month counted from 0, so the 10 stands for
        // November and the value is 24322.
        const std::int64_t nov = 2026 * 12 + 10;
        // The yearly 120 weighs 10 in a month. Together with 13 and the savings of 100 the
        // outgoings are 123 a month, which the result step subtracts from the income.
        a.fix.posten = {{"Netflix", Rhythmus::monatlich, euro("13"), "Giro Anna", nov, ""},
                        {"Hausrat Versicherung", Rhythmus::jaehrlich, euro("120"), "Giro Anna", nov, ""}};
        a.sparen = euro("100");
        return a;
    };
}

// Each row has a purpose: "Kita" is an ordinary own item, the nameless row must survive although
// it cannot be shown by name, and "Auto neu" begins after the fixed today. The extra column
// "Telefon" has to survive rewriting too.
constexpr const char* postenDatei =
    "Name;Betrag;Rhythmus;Gruppe;Ab;Bis;Telefon\r\n"
    "Kita;300;Monatlich;needs;;;vom Handy\r\n"
    ";50;Monatlich;needs;;;ohne Namen\r\n"
    "Auto neu;200;Monatlich;wants;2027-03-01;;\r\n";

}  // namespace

// Follows items between the sections of the debit step and checks the stored assignment after each
// choice. An assignment holds a category, a group and an "off" flag; it stores only what differs
// from the standard and vanishes when nothing is left to store.
TEST(BudgetAbbuchungenSchritt, AbschnitteUndZuordnungen) {
    Lager l;
    testhilfe::dateiSchreiben(l.tmp / "Tiloma" / "Auswertungen" / "BudgetPosten.csv", postenDatei);
    l.daten->neuLaden();
    ASSERT_TRUE(testhilfe::warteBis([&] { return l.daten->tabellen().count("BudgetPosten") > 0; }));
    BudgetAnsicht a(*l.daten, *l.konten, {heute, zweiAbbuchungen()});
    a.resize(1000, 760);
    a.show();
    a.schrittSetzen(3);
    ASSERT_TRUE(warteAufAnalyse(a));
    ruhen();
    EXPECT_TRUE(finden<QTableView>(&a, "notwendig"));
    EXPECT_TRUE(finden<QTableView>(&a, "sparen"));
    ASSERT_TRUE(finden<QTableView>(&a, "spaeter"));
    // A section that is not shown yields an empty list, the same as a section without rows.
    auto namen = [&](const char* abschnitt) {
        std::vector<std::string> n;
        if (auto* v = finden<QTableView>(&a, abschnitt))
            for (const auto& z : qobject_cast<BudgetPostenModell*>(v->model())->zeilen()) n.push_back(z.name);
        return n;
    };
    EXPECT_EQ(namen("spaeter"), std::vector<std::string>{"Auto neu"}) << "a later item only there";
    for (const char* g : {"notwendig", "wuensche", "sparen"})
        for (const auto& n : namen(g)) EXPECT_NE(n, "Auto neu");
    EXPECT_TRUE(texte(&a).contains("Beginnen später (zählen noch nicht)"));
    testhilfe::testbild(&a, "schritt-4");

    // Searches all visible tables, because a changed group or category moves a row into another
    // section. The returned model and row are valid only until the next redraw, so every edit
    // looks them up again.
    auto zeileVon = [&](const std::string& name) -> std::pair<BudgetPostenModell*, int> {
        for (auto* v : a.findChildren<QTableView*>()) {
            auto* m = qobject_cast<BudgetPostenModell*>(v->model());
            if (!m || !v->isVisibleTo(&a)) continue;
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->zeilen()[static_cast<std::size_t>(r)].name == name) return {m, r};
        }
        return {nullptr, -1};
    };
    // Edits through the model, as a cell editor or check mark would. The ASSERT leaves just this
    // lambda; an unknown name is reported and the test carries on.
    auto setzen = [&](const std::string& name, int spalte, QVariant wert, int rolle = Qt::EditRole) {
        auto [m, r] = zeileVon(name);
        ASSERT_TRUE(m) << name;
        m->setData(m->index(r, spalte), wert, rolle);
        ruhen();
    };
    // None means either that the file could not be read or that the name has no entry. Where the
    // removal of an entry is expected, the cases before it have shown that the file is readable.
    auto zuordnung = [&](const std::string& name) -> std::optional<BudgetZuordnung> {
        const auto b = l.gespeichert();
        if (!b) return std::nullopt;
        auto it = b->zuordnung.find(name);
        if (it == b->zuordnung.end()) return std::nullopt;
        return it->second;
    };
    using K = BudgetKategorie;
    using G = BudgetGruppe;
    // A change made scrolled down draws the step anew where it was.
    a.resize(1000, 420);
    // The low window forces the content to scroll. The check that the maximum is above 0 keeps the
    // comparison from passing trivially with 0 on both sides.
    ruhen();
    auto* vorher = qobject_cast<QAbstractScrollArea*>(a.inhalt());
    ASSERT_TRUE(vorher);
    const int unten = vorher->verticalScrollBar()->maximum();
    ASSERT_GT(unten, 0);
    vorher->verticalScrollBar()->setValue(unten);
    // "Kita" already belongs to this group in the file, so the row stays in its section while the
    // choice is still stored and the step redrawn.
    setzen("Kita", BudgetPostenModell::gruppe, int(G::needs));
    auto* nachher = qobject_cast<QAbstractScrollArea*>(a.inhalt());
    ASSERT_TRUE(nachher);
    EXPECT_NE(nachher, vorher) << "not drawn anew: the case shows nothing";
    EXPECT_EQ(nachher->verticalScrollBar()->value(), unten);
    a.resize(1000, 760);
    ruhen();
    // Each step: a choice, then what "Budget.json" holds for that name.
    setzen("Netflix", BudgetPostenModell::gruppe, int(G::needs));
    EXPECT_EQ(zuordnung("Netflix"), (BudgetZuordnung{std::nullopt, G::needs, false}));
    setzen("Netflix", BudgetPostenModell::kategorie, int(K::unterhaltung));
    EXPECT_EQ(zuordnung("Netflix"), (BudgetZuordnung{K::unterhaltung, std::nullopt, false})) << "category clears group";
    EXPECT_EQ(namen("wuensche"), std::vector<std::string>{"Netflix"}) << "the row moved to Wünsche";
    setzen("Netflix", BudgetPostenModell::gruppe, int(G::wants));
    // The category alone already places the row under Wünsche. Choosing that group again adds
    // nothing, so the entry keeps only the category.
    EXPECT_EQ(zuordnung("Netflix"), (BudgetZuordnung{K::unterhaltung, std::nullopt, false}))
        << "the standard group stores none";
    setzen("Kita", BudgetPostenModell::gruppe, int(G::needs));
    EXPECT_EQ(zuordnung("Kita"), (BudgetZuordnung{std::nullopt, G::needs, false})) << "an own item stores it";
    setzen("Hausrat Versicherung", BudgetPostenModell::name, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(zuordnung("Hausrat Versicherung"), (BudgetZuordnung{std::nullopt, std::nullopt, true}));
    setzen("Hausrat Versicherung", BudgetPostenModell::name, Qt::Checked, Qt::CheckStateRole);
    // Without category, group or "off" flag the entry would say nothing, so the whole key goes
    // instead of an empty assignment staying behind.
    EXPECT_FALSE(zuordnung("Hausrat Versicherung")) << "switched back on removes the key";

    // Deleting the own item keeps the nameless row and the phone's column.
    auto [m, r] = zeileVon("Kita");
    ASSERT_TRUE(m);
    // Reaches the table through the parent of the row's model, so the click below lands in the
    // list that really shows this row.
    auto* liste = qobject_cast<QTableView*>(m->parent()->findChild<QTableView*>("notwendig"));
    ASSERT_TRUE(liste);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                      liste->visualRect(m->index(r, BudgetPostenModell::loeschen)).center());
    ruhen();
    // Looks at the raw text of the file. The model would not reveal a lost nameless row or a lost
    // extra column.
    const std::string datei = testhilfe::dateiLesen(l.tmp / "Tiloma" / "Auswertungen" / "BudgetPosten.csv");
    EXPECT_EQ(datei.find("Kita"), std::string::npos);
    EXPECT_NE(datei.find("ohne Namen"), std::string::npos);
    EXPECT_NE(datei.find("Telefon"), std::string::npos);
    EXPECT_NE(datei.find("Auto neu"), std::string::npos);
}

namespace {

// Sums the categories per group and then the groups, so the cases cannot contradict themselves. A
// group with an empty list still gets a row with sum 0. The remainder may be negative: income 2000
// with 2340 spent leaves −340.
BudgetErgebnis ergebnis(const char* einkommen, std::vector<std::pair<BudgetGruppe, std::vector<BudgetKategorieSumme>>> gruppen) {
    BudgetErgebnis e;
    e.einkommen = euro(einkommen);
    Dezimal alle;
    for (auto& [g, k] : gruppen) {
        BudgetZeile z;
        z.gruppe = g;
        for (const auto& s : k) z.summe = z.summe + s.summe;
        z.kategorien = k;
        alle = alle + z.summe;
        e.zeilen.push_back(z);
    }
    e.uebrig = e.einkommen - alle;
    return e;
}

}  // namespace

// Three states of the wheel: money left, more spent than earned, and no income at all. They fix
// the value of the ring, the slice for the remainder, the colour of the text in the middle and the
// spoken description.
TEST(BudgetRad, RingScheibenUndMitte) {
    testhilfe::qtAnwendung();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    using K = BudgetKategorie;
    struct Fall {
        const char* name;
        BudgetErgebnis e;
        std::optional<double> offen;  // the "Übrig" sector
        double ring;
        bool rot;
        QString zugang;
    };
    // In the first case 1500 + 300 + 200 = 2000 of 3000 are spent and a slice of 1000 stays open.
    // The second exceeds the income and gets no open slice. The third spends 650 of 0, where the
    // ring gets 0.01 and not 0.
    const Fall faelle[] = {
        {"drittel-offen",
         ergebnis("3000", {{BudgetGruppe::needs, {{K::wohnen, euro("1500")}}},
                           {BudgetGruppe::wants, {{K::reisen, euro("300")}}},
                           {BudgetGruppe::savings, {{K::sparen, euro("200")}}}}),
         1000.0, 3000.0, false, "Rad: Ausgaben 2.000 von Einnahmen 3.000 Euro"},
        {"ueber-einnahmen",
         ergebnis("2000", {{BudgetGruppe::needs, {{K::wohnen, euro("2340")}}}, {BudgetGruppe::wants, {}},
                           {BudgetGruppe::savings, {}}}),
         std::nullopt, 2000.0, true, "Rad: Ausgaben 2.340 von Einnahmen 2.000 Euro"},
        {"ohne-einnahmen",
         ergebnis("0", {{BudgetGruppe::needs, {{K::wohnen, euro("500")}, {K::sparen, euro("100")}}},
                        {BudgetGruppe::wants, {}},
                        {BudgetGruppe::savings, {{K::sparen, euro("50")}}}}),
         std::nullopt, 0.01, true, "Rad: Ausgaben 650 von Einnahmen 0 Euro"},
    };
    for (const auto& f : faelle) {
        BudgetRad rad(f.e);
        rad.resize(520, 240);
        rad.show();
        ruhen();
        EXPECT_DOUBLE_EQ(rad.ring()->slices().first()->value(), f.ring) << f.name;
        const auto scheiben = rad.scheiben()->slices();
        // The open slice, when there is one, comes last. Without slices last() must not be called,
        // hence the check for empty first.
        const bool hatOffen = !scheiben.isEmpty() && scheiben.last()->label() == "Übrig";
        EXPECT_EQ(hatOffen, f.offen.has_value()) << f.name;
        if (f.offen && hatOffen) EXPECT_DOUBLE_EQ(scheiben.last()->value(), *f.offen);
        EXPECT_EQ(rad.uebrigText()->palette().color(QPalette::WindowText) == negativFarbe(), f.rot) << f.name;
        EXPECT_EQ(rad.accessibleName(), f.zugang);
        testhilfe::testbild(&rad, f.name);
    }
    // The same category under two groups: two slices, two ids.
    const auto s = BudgetRad::stuecke(faelle[2].e);
    // Group and category together form the id. With the category alone the two "Sparen" slices,
    // 100 under needs and 50 under savings, would share one.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1].id, "Notwendig-Sparen");
    EXPECT_EQ(s[2].id, "Sparen-Sparen");
    BudgetRad ohne(faelle[2].e);
    EXPECT_EQ(ohne.vonText()->text(), QString("von 0\u00a0€"));
}

namespace {

// One income of `einkommen`, the two debits of zweiAbbuchungen.
BudgetAnsicht::Rechner ergebnisRechner(const char* einkommen, bool mitAbbuchungen) {
    // Captures by value, so the function may outlive this call. For `einkommen` that copies the
    // pointer, not the text; the callers pass string literals, which live long enough.
    return [=](const AnalyseEingaben& e) {
        BudgetAnalyse a = mitAbbuchungen ? zweiAbbuchungen()(e) : BudgetAnalyse{};
        // Without debits there are no savings either, so the amount left over equals the income
        // exactly. The rounding test relies on this.
        if (!mitAbbuchungen) a.sparen = Dezimal();
        a.einnahmen = {{"Gehalt", euro(einkommen), 12, true}};
        return a;
    };
}

// Compares the full label, including the "…" at its end where the button has one. Null also serves
// as the expected answer where a button should not be there.
QAbstractButton* knopfMit(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(w)) return b;
    return nullptr;
}

}  // namespace

// Takes the suggestions from the result step to the two files for the phone: a user's override
// replaces the computed amount, the message appears where the user is looking, and a failed write
// keeps the message of the last success.
TEST(BudgetErgebnisSchritt, VorschlaegeAblegen) {
    Lager l;
    BudgetAnsicht a(*l.daten, *l.konten, {heute, ergebnisRechner("3100", true), &l.einstellungen});
    a.resize(1000, 760);
    a.show();
    a.schrittSetzen(4);
    ASSERT_TRUE(warteAufAnalyse(a));
    ruhen();
    ASSERT_TRUE(finden<BudgetRad>(&a));
    EXPECT_EQ(finden<QLabel>(&a, "einnahmenProMonat")->text(), QString("3.100\u00a0€"));
    // 3100 − 13 − 10 − 100 savings
    EXPECT_EQ(finden<QLabel>(&a, "uebrigProMonat")->text(), QString("2.977\u00a0€"));
    testhilfe::testbild(&a, "schritt-5");

    const std::string netflix = BudgetVorschlaege::kennung("ausgabe", "Netflix");
    // Put into the settings after the step was drawn, as JSON text that maps the item's id to an
    // amount. The file must contain 12.5 instead of the computed 13.00, so the overrides in force
    // at the click count.
    l.einstellungen.setValue("budgetVorschlagWerte", qt("{\"" + netflix + "\":\"12.5\"}"));
    // Clicked low in a short pane: the message shows where the user is.
    a.resize(1000, 420);
    ruhen();
    auto* rollen = qobject_cast<QScrollArea*>(a.inhalt());
    ASSERT_TRUE(rollen);
    rollen->ensureWidgetVisible(knopfMit(&a, "Vorschläge für das iPhone ablegen"));
    ASSERT_GT(rollen->verticalScrollBar()->value(), 0);
    klick(knopfMit(&a, "Vorschläge für das iPhone ablegen"));
    ruhen();
    {
        // The scroll area is looked up again because the click may have replaced it. The label's
        // rectangle is converted to coordinates of the visible part, and it has to lie inside
        // completely.
        auto* neu = qobject_cast<QScrollArea*>(a.inhalt());
        auto* meldung = finden<QLabel>(&a, "vorschlaegeMeldung");
        ASSERT_TRUE(neu && meldung);
        const QRect r(meldung->mapTo(neu->viewport(), QPoint(0, 0)), meldung->size());
        EXPECT_TRUE(neu->viewport()->rect().contains(r)) << r.y() << " in " << neu->viewport()->height();
    }
    a.resize(1000, 760);
    ruhen();
    const auto ordner = l.tmp / "Tiloma" / "Auswertungen";
    const std::string ein = testhilfe::dateiLesen(ordner / "BudgetVorschlaegeEinnahmen.csv");
    const std::string aus = testhilfe::dateiLesen(ordner / "BudgetVorschlaegeAusgaben.csv");
    EXPECT_EQ(ein.rfind("\xEF\xBB\xBF", 0), 0u) << "with BOM";
    EXPECT_NE(ein.find(";"), std::string::npos);
    EXPECT_NE(ein.find("\r\n"), std::string::npos);
    const Tabelle ausgaben = CSV::lesen(aus);
    bool gefunden = false;
    // Rows are found by id and not by name. The check for an empty row comes first because z[0] is
    // read right after it.
    for (const auto& z : ausgaben.zeilen)
        if (!z.empty() && z[0] == netflix) {
            gefunden = true;
            EXPECT_EQ(z[2], "12.5");
        }
    EXPECT_TRUE(gefunden);
    ASSERT_TRUE(a.vorschlaegeMeldung());
    EXPECT_TRUE(a.vorschlaegeMeldung()->startsWith("Abgelegt: 1 Einnahmen und 3 Abbuchungen ("))
        << utf8(*a.vorschlaegeMeldung());
    EXPECT_TRUE(finden<QLabel>(&a, "vorschlaegeMeldung"));

    // A target that cannot be written: the store's message, the old message stays.
    const QString vorher = *a.vorschlaegeMeldung();
    // Puts a folder with an entry in the place of the file, so it can be neither overwritten nor
    // replaced. The store then has an error to report, while the view must not announce a new
    // success.
    std::filesystem::remove(ordner / "BudgetVorschlaegeEinnahmen.csv");
    std::filesystem::create_directories(ordner / "BudgetVorschlaegeEinnahmen.csv" / "x");
    klick(knopfMit(&a, "Vorschläge für das iPhone ablegen"));
    ruhen();
    ASSERT_TRUE(l.daten->fehler());
    EXPECT_EQ(l.daten->fehler()->rfind("Die Vorschläge ließen sich nicht ablegen: ", 0), 0u);
    EXPECT_EQ(*a.vorschlaegeMeldung(), vorher);
}

// The plan takes whole euros, rounded half up: 1234.50 becomes 1235 and 1234.49 becomes 1234. With
// nothing left the button is disabled, and the plan keeps 2200, the value it has without any
// click.
TEST(BudgetErgebnisSchritt, UebrigInDenPlan) {
    struct Fall {
        const char* einkommen;
        double plan;
        bool frei;
    };
    for (const Fall& f : {Fall{"1234.50", 1235, true}, Fall{"1234.49", 1234, true}, Fall{"0", 2200, false}}) {
        Lager l;
        BudgetAnsicht a(*l.daten, *l.konten, {heute, ergebnisRechner(f.einkommen, false), &l.einstellungen});
        a.show();
        a.schrittSetzen(4);
        ASSERT_TRUE(warteAufAnalyse(a));
        ruhen();
        QAbstractButton* k = knopfMit(&a, "Übrigen Betrag in den Plan übernehmen");
        ASSERT_TRUE(k);
        EXPECT_EQ(k->isEnabled(), f.frei) << f.einkommen;
        if (f.frei) klick(k);
        ruhen();
        EXPECT_EQ(l.daten->plan().budget, f.plan) << f.einkommen;
    }
}

// Edits one suggestion repeatedly and compares three things each time: the stored override, the
// text in the cell and its colour. At the end the reset button clears the overrides and hides
// itself.
TEST(BudgetErgebnisSchritt, ErrechnetUndVorschlag) {
    Lager l;
    // Not a JSON object: no overrides, and the first edit replaces it.
    l.einstellungen.setValue("budgetVorschlagWerte", "[1, 2]");
    BudgetAnsicht a(*l.daten, *l.konten, {heute, ergebnisRechner("3100", true), &l.einstellungen});
    a.resize(1000, 760);
    a.show();
    a.schrittSetzen(4);
    ASSERT_TRUE(warteAufAnalyse(a));
    ruhen();
    auto* liste = finden<QTableView>(&a, "vorschlaege");
    ASSERT_TRUE(liste);
    auto* m = qobject_cast<BudgetVorschlagModell*>(liste->model());
    ASSERT_TRUE(m);
    // Gives −1 for an unknown name. The row numbers are taken once and used for all edits below,
    // which assumes that editing an amount does not reorder the list.
    auto zeile = [&](const std::string& name) {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->zeilen()[static_cast<std::size_t>(r)].name == name) return r;
        return -1;
    };
    const int gehalt = zeile("Gehalt"), netflix = zeile("Netflix"), hausrat = zeile("Hausrat Versicherung");
    ASSERT_EQ(gehalt, 0) << "incomes first";
    ASSERT_GT(netflix, 0);
    ASSERT_GT(hausrat, 0);
    EXPECT_EQ(m->index(hausrat, BudgetVorschlagModell::posten).data(BudgetPostenModell::detailRolle).toString(),
              "Ausgabe · alle 12 Monate");
    EXPECT_EQ(m->index(gehalt, BudgetVorschlagModell::posten).data(BudgetPostenModell::detailRolle).toString(),
              "Einnahme");
    EXPECT_EQ(m->index(netflix, BudgetVorschlagModell::errechnet).data().toString(), "13.00");
    auto* zurueck = knopfMit(&a, "Alle Vorschläge zurück auf Errechnet");
    EXPECT_FALSE(zurueck);

    const std::string id = BudgetVorschlaege::kennung("ausgabe", "Netflix");
    auto gespeichert = [&] {
        return BudgetAnsicht::vorschlagWerteLesen(l.einstellungen.value("budgetVorschlagWerte").toString());
    };
    struct Fall {
        const char* getippt;
        std::optional<std::string> danach;  // the stored override; none: no entry
    };
    // One after the other, each on what the one before left. Read as the amount field
    // reads ("3.112" is 3112), kept as a plain decimal; the computed value removes the override.
    const Fall faelle[] = {
        {" 12,5\t", "12.5"},      {"1e5", "12.5"},          {"12abc", "12.5"},   {"inf", "12.5"},
        {"13.00", std::nullopt},  {"3.112", "3112"},         {"13", std::nullopt}, {"1.234,56 €", "1234.56"},
        {"", std::nullopt},       {"0,125", "0.13"},         {"-4", "0.13"},
    };
    // The order of the cases carries meaning. " 12,5" stores 12.5 and the three unreadable entries
    // must leave it alone. "13.00" equals the computed amount and removes it, as an empty text
    // does later. "0,125" is rounded to 0.13, which the refused "-4" then leaves in place.
    for (const Fall& f : faelle) {
        m->setData(m->index(netflix, BudgetVorschlagModell::vorschlag), QString(f.getippt), Qt::EditRole);
        const auto w = gespeichert();
        const auto it = w.find(id);
        EXPECT_EQ(it == w.end() ? std::nullopt : std::optional<std::string>(it->second), f.danach) << f.getippt;
        const QVariant farbe = m->index(netflix, BudgetVorschlagModell::vorschlag).data(Qt::ForegroundRole);
        EXPECT_EQ(farbe.isValid(), f.danach.has_value()) << "an override in the accent colour: " << f.getippt;
        EXPECT_EQ(m->index(netflix, BudgetVorschlagModell::vorschlag).data().toString(),
                  qt(f.danach.value_or("13.00")));
    }
    ruhen();
    zurueck = knopfMit(&a, "Alle Vorschläge zurück auf Errechnet");
    ASSERT_TRUE(zurueck);
    testhilfe::testbild(&a, "vorschlaege");
    klick(zurueck);
    EXPECT_TRUE(gespeichert().empty());
    // Uses the pointer from before the click, so ruhen(), which carries out pending deletions,
    // must not be called in between.
    EXPECT_FALSE(zurueck->isVisible());
}

// Opens both forms from their buttons, fills them in and submits them. A form is gone from the
// right side once its entry is written, and the entry shows up in the list of the step behind it.
TEST(BudgetSeitenformulare, KnoepfeOeffnenDieFormulareRechts) {
    Lager l;
    // This calculator finds debits but no incomes, so the income list starts empty and the one row
    // counted later can only be the one just added.
    BudgetAnsicht a(*l.daten, *l.konten, {heute, zweiAbbuchungen()});
    a.resize(1200, 760);
    a.show();
    a.schrittSetzen(2);
    ASSERT_TRUE(warteAufAnalyse(a));
    ruhen();
    EXPECT_FALSE(a.rechteSeite()->form());
    klick(knopfMit(&a, "Einnahme hinzufügen …"));
    ruhen();
    auto* einnahme = qobject_cast<BudgetEinnahmeBlatt*>(a.rechteSeite()->form());
    ASSERT_TRUE(einnahme);
    einnahme->nameFeld()->setText("Steuererstattung");
    einnahme->betragFeld()->setText("80");
    testhilfe::testbild(&a, "einnahme-formular");
    klick(einnahme->hinzufuegenKnopf());
    ruhen();
    EXPECT_FALSE(a.rechteSeite()->form()) << "closed after the write";
    auto* m = qobject_cast<BudgetEinnahmenModell*>(finden<QTableView>(&a, "einnahmenListe")->model());
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, BudgetEinnahmenModell::art).data().toString(), "Steuererstattung");
    EXPECT_EQ(m->index(0, BudgetEinnahmenModell::marke).data().toString(), "Eigene");

    klick(a.weiterKnopf());
    ruhen();
    klick(knopfMit(&a, "Eigenen Posten hinzufügen …"));
    ruhen();
    auto* posten = qobject_cast<BudgetPostenBlatt*>(a.rechteSeite()->form());
    ASSERT_TRUE(posten);
    posten->nameFeld()->setText("Kita");
    posten->betragFeld()->setText("300");
    testhilfe::testbild(&a, "posten-formular");
    klick(posten->hinzufuegenKnopf());
    ruhen();
    EXPECT_FALSE(a.rechteSeite()->form());
    // The group was left as the form proposes it, and the new item appears under "notwendig".
    std::vector<std::string> namen;
    for (const auto& z : qobject_cast<BudgetPostenModell*>(finden<QTableView>(&a, "notwendig")->model())->zeilen())
        namen.push_back(z.name);
    EXPECT_NE(std::find(namen.begin(), namen.end(), "Kita"), namen.end());
}

// An income per month is 0 or more: the row's field reads what it shows and refuses the rest.
TEST(BudgetEinnahmenSchritt, BetragsfeldDerZeilen) {
    // Works on model and delegate alone, without folder or view, but editors are widgets and need
    // the application object first.
    testhilfe::qtAnwendung();
    BudgetEinnahmenModell m;
    m.setzen({{"Gehalt", Dezimal(3000), Dezimal(3000), true, true, false}});
    std::vector<double> gesetzt;
    QObject::connect(&m, &BudgetEinnahmenModell::betragGesetzt, [&](int, double x) { gesetzt.push_back(x); });
    BudgetBetragDelegat d;
    // Declared before the editor, which it parents. The editor is destroyed first and leaves its
    // parent; in the reverse order the parent would delete it and the unique_ptr would do so a
    // second time.
    QWidget eltern;
    const QModelIndex i = m.index(0, BudgetEinnahmenModell::betrag);
    std::unique_ptr<QWidget> editor(d.createEditor(&eltern, {}, i));
    auto* feld = qobject_cast<Zahlfeld*>(editor.get());
    ASSERT_TRUE(feld);
    // A negative amount, an exponent and a word. The delegate marks the field as refused and
    // passes nothing on, so the model sends no signal.
    for (const char* falsch : {"-2.500,50", "1,5e3", "viel"}) {
        feld->setText(falsch);
        d.setModelData(feld, &m, i);
        EXPECT_TRUE(feld->property("abgelehnt").toBool()) << falsch;
    }
    EXPECT_TRUE(gesetzt.empty());
    // Three spellings of one amount. The dot in "2.500,50" separates thousands, while the one in
    // "2500.5" is the decimal point; each must arrive as 2500.5.
    for (const char* gut : {"2.500,50", "2500.5", "2.500,50 €"}) {
        feld->setText(gut);
        d.setModelData(feld, &m, i);
    }
    EXPECT_EQ(gesetzt, (std::vector<double>{2500.5, 2500.5, 2500.5}));
}

// Overrides go to the phone as plain decimals of what the field reads, also those stored
// as typed by earlier versions; an unreadable one leaves the computed amount.
TEST(BudgetErgebnisSchritt, VorschlaegeAlsDezimalzahl) {
    // Applies stored overrides to a small table, then checks that the list shows the same amounts
    // and names the reason where an override was left out.
    testhilfe::qtAnwendung();
    Tabelle t;
    t.kopf = {"ID", "Name", "Betrag", "Alle"};
    t.zeilen = {{"a", "A", "10.00", "1"}, {"b", "B", "10.00", "1"}, {"c", "C", "10.00", "1"}, {"d", "D", "10.00", "1"},
                {"e", "E", "10.00", "1"}};
    t.zeilen.insert(t.zeilen.end(), {{"f", "F", "10.00", "1"}, {"g", "G", "10.00", "1"}, {"h", "H", "10.00", "1"}});
    // Row "e" has no override and keeps its amount; the override "x" has no row and must have no
    // effect. "d" is unreadable and "h" negative, so both keep 10.00. "g" is rounded to cents, and
    // ".5" gets its leading zero.
    const std::map<std::string, std::string> werte = {{"a", "3.112"}, {"b", "12.5"},     {"c", "1.234,56"},
                                                      {"d", "viel"},  {"x", "7"},        {"f", ".5"},
                                                      {"g", "1234.567"}, {"h", "-40"}};
    const Tabelle r = BudgetAnsicht::vorschlaegeAnwenden(t, werte);
    std::vector<std::string> betraege;
    for (const auto& z : r.zeilen) betraege.push_back(z[2]);
    EXPECT_EQ(betraege, (std::vector<std::string>{"3112", "12.5", "1234.56", "10.00", "10.00", "0.5", "1234.57", "10.00"}));

    // The list shows what goes to the phone; a row whose override cannot go says why.
    BudgetVorschlagModell m;
    // The rows come from the table with overrides already applied, and the raw overrides are
    // passed as well. Only both together tell that "viel" was entered but 10.00 is what goes out.
    m.setzen(BudgetVorschlagModell::zeilenAus(r, Tabelle{}), werte);
    for (int i = 0; i < m.rowCount(); ++i) {
        const auto& z = m.zeilen()[static_cast<std::size_t>(i)];
        EXPECT_EQ(m.index(i, BudgetVorschlagModell::vorschlag).data().toString(), qt(r.zeilen[static_cast<std::size_t>(i)][2]))
            << z.name;
        const QString detail = m.index(i, BudgetVorschlagModell::posten).data(BudgetPostenModell::detailRolle).toString();
        if (z.id == "d")
            EXPECT_EQ(detail, "Einnahme · „viel“ wird nicht übergeben: Kein Betrag, zum Beispiel 1.234,56") << z.name;
        else if (z.id == "h")
            EXPECT_EQ(detail, "Einnahme · „-40“ wird nicht übergeben: Der Betrag darf nicht negativ sein") << z.name;
        else
            EXPECT_EQ(detail, "Einnahme") << z.name;
    }
}
