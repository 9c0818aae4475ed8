/*
 * Drives the settings window through its widgets and reads the effect back from the settings, the
 * stores and the task file. Most tests build a Fenster, which puts local models behind one
 * Einstellungen window; what a click changes there has to arrive in the models, and what the
 * models change has to show in the open window. The last test starts a MervaskApp instead, because
 * it is about how the menu command creates, reuses and replaces the window. Loading runs in the
 * background, so results that depend on it are awaited with warteBis, while anything checked
 * straight after a call has to be in place when that call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <memory>

#include "Brovane/dokumente/DokumenteEinstellungen.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/PfadWert.h"
#include "Brovane/app/Befehle.h"
#include "Brovane/app/Einstellungen.h"
#include "Brovane/app/MervaskApp.h"
#include "Brovane/aufgaben/AufgabenAnsicht.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/fenster/GespeicherteListen.h"
#include "Brovane/fenster/SeitenleisteEinstellungen.h"
#include "Brovane/kalender/AppleKalender.h"
#include "Brovane/kalender/AppleKalenderEinstellungen.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ImportHinweiseEinstellungen.h"
#include "core/basis/CSV.h"
#include "tests/Brovane/aufgaben/AufgabenLager.h"
#include "tests/hilfe/HttpsServer.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using testhilfe::warteBis;

namespace {

// 3 Dec 2026, 14:05:09 in Berlin.
const system_clock::time_point dritterDezember = sys_days{2026y / 12 / 3} + 13h + 5min + 9s;

// An empty farbe means the task has no colour of its own; kategorie becomes its single category.
Aufgabe aufgabe(std::string id, std::string titel, std::optional<std::int64_t> farbe, std::string kategorie) {
    Aufgabe a;
    a.id = std::move(id);
    a.titel = std::move(titel);
    a.farbe = farbe;
    a.kategorien = {std::move(kategorie)};
    return a;
}

// Only A3 has no own colour, so it alone can show whether category colours are in effect. A1 and
// A2 carry 3 and 7 and give the colour reset something to remove.
const std::vector<Aufgabe> dreiAufgaben = {aufgabe("A1", "Rasen mähen", 3, "Haus"),
                                           aufgabe("A2", "Steuer", 7, "Amt"), aufgabe("A3", "Einkaufen", {}, "Haus")};

// The settings window over a shared folder with three tasks, an accounts model
// without a folder yet, and a holiday service on this machine.
struct Fenster : aufgabenhilfe::Lager {
    testhilfe::HttpsServer feiertage{testhilfe::testdaten("speicher/feiertage")};
    std::unique_ptr<AppModell> konten;
    std::unique_ptr<AppleKalender> kalender;
    std::unique_ptr<DokumenteModell> dokumente;
    // Hands out the base's einstellungen by reference. The base is built before this member and
    // destroyed after it, so the reference holds for as long as listen exists.
    GespeicherteListen listen{[this]() -> QSettings& { return einstellungen; }};
    // Turns null by itself when the window is deleted, for instance after it was closed.
    QPointer<Einstellungen> fenster;
    // Counts how often the window asked for the main window to be raised.
    int gehoben = 0;

    Fenster() : Lager(&dreiAufgaben) {
        // The store again, now with the local holiday service and a clock in December 2025.
        tiloma.reset();
        // The first store is let go before this one is built, so two stores never work on the same
        // settings and folder at once.
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = tmp / "app";
        u.feiertageBasis = feiertage.basis();
        // The service is reached over HTTPS, so its CA file goes along with its address.
        u.netz.caDatei = feiertage.caDatei().string();
        // 13:05:30 UTC is 14:05:30 in Berlin in winter; the Tiloma tab shows it as "3. Dez. 2025,
        // 14:05", without the seconds.
        u.uhr = [] { return sys_days{2025y / 12 / 3} + 13h + 5min + 30s; };
        tiloma = std::make_unique<TilomaDaten>(u);
        // Both the task read and the first holiday load must be over before the window is built,
        // or the tests would meet labels that are still changing. EXPECT is used because ASSERT
        // returns from the function, which a constructor does not allow.
        EXPECT_TRUE(warteBis([&] { return !tiloma->laedt() && tiloma->zuletztGelesen() && !tiloma->feiertageLaedt(); }));
        AppModell::Umgebung k;
        k.einstellungen = &einstellungen;
        k.appOrdner = tmp / "app";
        // A year after the store's clock, so a time taken from the wrong model shows up in the
        // label.
        k.uhr = [] { return dritterDezember; };
        konten = std::make_unique<AppModell>(k);
        kalender = std::make_unique<AppleKalender>(AppleKalender::Umgebung{&einstellungen, {}, 2000ms});
        dokumente = std::make_unique<DokumenteModell>(DokumenteModell::Umgebung{&einstellungen, tmp / "app", {}, 1000ms});
        Einstellungen::Umgebung e;
        e.melder = melder();
        e.heute = [] { return *Tag::init(2025, 12, 3); };
        e.hauptfensterHeben = [this] { ++gehoben; };
        // The window is given the models themselves, so they have to be complete here and outlive
        // it.
        fenster = new Einstellungen({*konten, *tiloma, *kalender, *dokumente, listen}, e);
        fenster->show();
        QApplication::processEvents();
    }
    // The body runs before the members are destroyed, so the window goes while its models still
    // exist. If it is already gone, the pointer is null and delete does nothing.
    ~Fenster() { delete fenster.data(); }

    void reiter(int i) {
        // The events are processed so that the size change caused by the new tab is done before a
        // test measures it.
        fenster->reiter()->setCurrentIndex(i);
        QApplication::processEvents();
    }
};

}  // namespace

TEST(EinstellungenFenster, SechsReiterUndAllgemeinFolgtDenKonten) {
    Fenster f;
    QTabWidget* r = f.fenster->reiter();
    // Stops the test here if tabs are missing, since widget(5) below would be null.
    ASSERT_EQ(r->count(), 6);
    QStringList titel;
    for (int i = 0; i < r->count(); ++i) titel << r->tabText(i);
    EXPECT_EQ(titel, QStringList({"Allgemein", "Tiloma", "Seitenleiste", "Import", "Dokumente", "Kalender"}));
    EXPECT_TRUE(qobject_cast<SeitenleisteEinstellungen*>(r->widget(2)));
    // The import panel is looked for inside its page, while the other pages are the panels
    // themselves.
    EXPECT_TRUE(r->widget(3)->findChild<ImportHinweiseEinstellungen*>());
    EXPECT_TRUE(qobject_cast<DokumenteEinstellungen*>(r->widget(4)));
    EXPECT_TRUE(qobject_cast<AppleKalenderEinstellungen*>(r->widget(5)));
    EXPECT_EQ(f.fenster->width(), 520);
    EXPECT_EQ(f.fenster->windowTitle(), "Einstellungen");

    Allgemein* a = f.fenster->allgemein();
    EXPECT_EQ(a->ordnerWert()->text(), "nicht gewählt");
    EXPECT_TRUE(a->ordnerWert()->toolTip().isEmpty());
    EXPECT_EQ(a->gelesenWert()->text(), "–");
    testhilfe::testbild(f.fenster, "allgemein-leer");

    // A folder chosen elsewhere and its finished read show at once in the open window.
    const fs::path ordner = f.tmp / "Tiloma";
    f.konten->ordnerSetzen(ordner);
    // Checked without waiting: the path has to change within ordnerSetzen(), whereas the time of
    // reading appears only once the read is over.
    EXPECT_EQ(a->ordnerWert()->pfad(), qt(ordner.string()));
    EXPECT_EQ(a->ordnerWert()->toolTip(), qt(ordner.string()));
    ASSERT_TRUE(warteBis([&] { return !f.konten->laedt() && f.konten->zuletztGelesen(); }));
    EXPECT_EQ(a->gelesenWert()->text(), "3. Dez. 2026, 14:05:09");
    testhilfe::testbild(f.fenster, "allgemein-ordner");

    // "Ordner wählen…" asks the store for its chooser and brings the main window forward.
    QTest::mouseClick(a->ordnerKnopf(), Qt::LeftButton);
    EXPECT_TRUE(f.tiloma->zeigeOrdnerwahl());
    EXPECT_EQ(f.gehoben, 1);

    // Each tab sets the window's height; the width stays.
    for (int i = 1; i < 6; ++i) {
        f.reiter(i);
        EXPECT_EQ(f.fenster->width(), 520);
        // A tab must not be squeezed below the height its content needs.
        EXPECT_GE(f.fenster->height(), r->currentWidget()->minimumSizeHint().height());
        testhilfe::testbild(f.fenster, r->tabText(i));
    }
}

// The label shortens a path that does not fit, but its tooltip and the clipboard must still give
// the whole path.
TEST(EinstellungenFenster, LangerPfadGekuerztUndGanzKopiert) {
    Fenster f;
    const fs::path tief = f.tmp / "ein sehr langer Ordnername mit Leerzeichen" / "noch ein langer Ordner" /
                          "und noch einer, damit es nicht passt" / "Tiloma";
    fs::create_directories(tief);
    f.konten->ordnerSetzen(tief);
    PfadWert* w = f.fenster->allgemein()->ordnerWert();
    QApplication::processEvents();
    const QString ganz = qt(tief.string());
    EXPECT_NE(w->text(), ganz);
    // U+2026 is the ellipsis. Together with the next check it shows that the cut lies before the
    // last folder name, which stays readable.
    EXPECT_TRUE(w->text().contains(QChar(0x2026))) << w->text().toStdString();
    EXPECT_TRUE(w->text().endsWith("Tiloma"));
    // As plain text, a folder name that looks like markup is shown literally.
    EXPECT_EQ(w->textFormat(), Qt::PlainText);
    EXPECT_EQ(w->toolTip(), ganz);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), ganz);
}

TEST(EinstellungenFenster, TilomaFarbenUndFeiertage) {
    Fenster f;
    f.reiter(1);
    TilomaEinstellungen* t = f.fenster->tiloma();
    EXPECT_EQ(t->ordnerWert()->pfad(), qt((f.tmp / "Tiloma").string()));
    EXPECT_TRUE(t->farbSchalter()->isChecked());
    ASSERT_EQ(t->bundesland()->count(), 16);
    EXPECT_EQ(t->bundesland()->currentText(), "Baden-Württemberg");
    EXPECT_EQ(t->bundesland()->itemText(15), "Thüringen");
    // Each entry carries its region code as data. "DE-BY" is at index 1, one step below the
    // initial Baden-Württemberg at index 0, which the arrow keys further down rely on.
    EXPECT_EQ(t->bundesland()->itemData(1).toString(), "DE-BY");
    EXPECT_EQ(t->geladenWert()->text(), "3. Dez. 2025, 14:05");
    EXPECT_TRUE(t->fehlerText()->isHidden());

    // A task view of the same window follows the switch at once: the task without a colour
    // of its own loses its category's colour.
    AufgabenAnsicht::Eingaben e;
    e.sicht = AufgabenSicht{AufgabenSicht::Art::alle, {}, {}};
    // The view gets the same listen and einstellungen as the window; this shared state is how the
    // switch reaches it.
    AufgabenAnsicht liste(*f.tiloma, e, {nullptr, &f.einstellungen, f.melder(), {}, &f.listen});
    // Searches by id, so the test does not depend on the order of the rows. An unknown id yields
    // an invalid QColor, just as a row without a colour does.
    auto farbeVon = [&](const std::string& id) {
        for (int z = 0; z < liste.modell()->rowCount(); ++z) {
            const QModelIndex i = liste.modell()->index(z, 0);
            if (i.data(AufgabenModell::idRolle).toString() == qt(id)) return i.data(AufgabenModell::farbeRolle).value<QColor>();
        }
        return QColor();
    };
    EXPECT_TRUE(farbeVon("A3").isValid());
    // A checkbox reacts only on its indicator and label, which can be narrower than the widget.
    // The click therefore goes near the left edge, not to the centre.
    QTest::mouseClick(t->farbSchalter(), Qt::LeftButton, {}, QPoint(5, t->farbSchalter()->height() / 2));
    EXPECT_FALSE(f.einstellungen.value("farbeNachKategorie").toBool());
    EXPECT_FALSE(farbeVon("A3").isValid());
    // A1 has its own colour 3 and keeps it whatever the switch says.
    EXPECT_TRUE(farbeVon("A1").isValid());
    // Written elsewhere through the same lists: the switch follows.
    f.listen.schalterSchreiben(farbeNachKategorieSchluessel, true);
    EXPECT_TRUE(t->farbSchalter()->isChecked());
    EXPECT_TRUE(farbeVon("A3").isValid());

    // "Bayern": stored, and its holidays are asked for; the service knows none, so the error shows in red.
    t->bundesland()->setFocus();
    QTest::keyClick(t->bundesland(), Qt::Key_Down);
    EXPECT_EQ(f.einstellungen.value("FeiertagRegion").toString(), "DE-BY");
    EXPECT_EQ(f.tiloma->bundesland(), "DE-BY");
    // The time belonged to the previous region, so it goes as soon as another one is chosen.
    EXPECT_EQ(t->geladenWert()->text(), "–");
    ASSERT_TRUE(warteBis([&] { return !f.tiloma->feiertageLaedt(); }, 20000));
    bool gefragt = false;
    // One matching request among all those recorded is enough; the first load for the initial
    // region is in the list too.
    for (const std::string& a : f.feiertage.anfragen()) gefragt = gefragt || a.find("subdivisionCode=DE-BY") != std::string::npos;
    EXPECT_TRUE(gefragt);
    ASSERT_TRUE(f.tiloma->feiertageFehler());
    EXPECT_TRUE(t->fehlerText()->isVisible());
    EXPECT_EQ(t->fehlerText()->text(), qt(*f.tiloma->feiertageFehler()));
    EXPECT_EQ(t->fehlerText()->textFormat(), Qt::PlainText);
    // A threshold, so the test does not hang on one exact shade of red.
    EXPECT_GT(t->fehlerText()->palette().color(QPalette::WindowText).red(), 150);
    testhilfe::testbild(f.fenster, "tiloma-fehler");

    // Back to Baden-Württemberg: a successful load clears the error and shows its time.
    QTest::keyClick(t->bundesland(), Qt::Key_Up);
    // Not loading is also true after the failure above, so the wait asks for feiertageGeladen() as
    // well.
    ASSERT_TRUE(warteBis([&] { return !f.tiloma->feiertageLaedt() && f.tiloma->feiertageGeladen(); }, 20000));
    EXPECT_TRUE(t->fehlerText()->isHidden());
    EXPECT_EQ(t->geladenWert()->text(), "3. Dez. 2025, 14:05");
}

TEST(EinstellungenFenster, HandfarbenEntfernen) {
    Fenster f;
    TilomaEinstellungen* t = f.fenster->tiloma();
    // The phone changed a title on disk in the meantime.
    const std::string vorher = f.datei();
    std::string telefon = vorher;
    const auto stelle = telefon.find("Steuer");
    ASSERT_NE(stelle, std::string::npos);
    // Replaces the 6 bytes of "Steuer" with 16, as "ä" takes two bytes in UTF-8. The store has
    // already read the old title, so a reset that simply wrote its memory back would lose the new
    // one.
    telefon.replace(stelle, 6, "Steuererklärung");
    testhilfe::dateiSchreiben(f.ort("Aufgaben.csv"), telefon);

    // Cancelled: the file stays byte for byte.
    f.antwort = 1;
    QTest::mouseClick(t->farbKnopf(), Qt::LeftButton);
    ASSERT_EQ(f.meldungen.size(), 1u);
    EXPECT_EQ(f.meldungen[0].text, "Alle von Hand gewählten Farben entfernen?");
    EXPECT_EQ(f.meldungen[0].knoepfe.value(0), "Handfarben entfernen");
    EXPECT_EQ(f.datei(), telefon);

    f.antwort = 0;
    QTest::mouseClick(t->farbKnopf(), Qt::LeftButton);
    ASSERT_EQ(f.meldungen.size(), 2u);
    const std::string danach = f.datei();
    const Tabelle vorherT = CSV::lesen(telefon);
    const Tabelle danachT = CSV::lesen(danach);
    ASSERT_EQ(danachT.kopf, vorherT.kopf);
    ASSERT_EQ(danachT.zeilen.size(), 3u);
    // If there is no "Color" column, find gives end() and the index equals the size of the header,
    // which the next line catches.
    const auto farbe = static_cast<std::size_t>(std::find(danachT.kopf.begin(), danachT.kopf.end(), "Color") - danachT.kopf.begin());
    ASSERT_LT(farbe, danachT.kopf.size());
    for (std::size_t z = 0; z < 3; ++z) {
        EXPECT_EQ(danachT.zeilen[z][farbe], "") << z;
        // Every other cell as it was, the phone's title included.
        for (std::size_t s = 0; s < danachT.kopf.size(); ++s)
            if (s != farbe) {
                // Rows are compared by position, so the reset must keep their order as well.
                EXPECT_EQ(danachT.zeilen[z][s], vorherT.zeilen[z][s]) << z << "/" << s;
            }
    }
    EXPECT_NE(danach.find("Steuererklärung"), std::string::npos);
    for (const Aufgabe& a : f.tiloma->aufgaben()) EXPECT_FALSE(a.farbe) << a.id;
    // The reset cannot be taken back with undo, which is why it asks first.
    EXPECT_EQ(f.undo.count(), 0);
}

// With the store's list emptied while the file still holds three tasks, a write would wipe them.
// No pending write and an unchanged file show that nothing was started.
TEST(EinstellungenFenster, HandfarbenOhneAufgabenSchreibtNichts) {
    Fenster f;
    const std::string vorher = f.datei();
    f.tiloma->aufgabenSetzen({});
    f.fenster->tiloma()->handfarbenEntfernen();
    EXPECT_EQ(f.tiloma->aufgabenAusstehend(), 0);
    EXPECT_EQ(f.datei(), vorher);
}

TEST(EinstellungenFenster, StrgKommaZweimalGibtEinFenster) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    // Nothing answers at this local port, so the update check at start fails without leaving the
    // machine.
    einstellungen.setValue("updateAdresse", "https://127.0.0.1:1/version.json");
    MervaskApp::Umgebung u;
    u.tiloma.einstellungen = &einstellungen;
    u.tiloma.appOrdner = tmp / "app";
    u.einstellungen = &einstellungen;
    u.melder = [](const Meldung&, std::function<void(int)> zu) { zu(0); };
    u.bildschirmfotos = std::optional<QString>();
    MervaskApp app(u);
    Hauptfenster& haupt = app.fenster();
    haupt.show();
    ASSERT_TRUE(warteBis([&] { return app.gestartet(); }));
    QAction* befehl = app.befehle()->aktion("Einstellungen…");
    ASSERT_TRUE(befehl);
    EXPECT_TRUE(befehl->isEnabled());
    EXPECT_EQ(befehl->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Counts visible windows only, since topLevelWidgets() also returns hidden ones.
    auto fenster = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Einstellungen*>(w) && w->isVisible()) ++n;
        return n;
    };
    haupt.activateWindow();
    // Qt matches shortcuts against the active window, so the key press would be lost before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&haupt));
    QTest::keyClick(&haupt, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(app.einstellungenFenster());
    EXPECT_EQ(fenster(), 1);
    QPointer<Einstellungen> erstes = app.einstellungenFenster();
    // Again, from the main window or the settings window itself: the same window comes forward.
    QTest::keyClick(&haupt, Qt::Key_Comma, Qt::ControlModifier);
    befehl->trigger();
    EXPECT_EQ(fenster(), 1);
    EXPECT_EQ(app.einstellungenFenster(), erstes.data());
    // Closed, it is gone; the next Ctrl+, builds a new one.
    erstes->close();
    // close() only schedules the deletion, and no event loop runs here to carry it out, so it is
    // delivered by hand. Without this line the QPointer would still be set.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(erstes);
    befehl->trigger();
    EXPECT_EQ(fenster(), 1);
}
