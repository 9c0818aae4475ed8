/*
 * Tests the model that writes dated tasks as appointments into a calendar folder on disk. Each
 * test builds its model on settings and folders in a temporary directory, with a clock that moves
 * only when the test moves it. A run needs access, the switch turned on and a first task list, in
 * the order the fixture's helper supplies them. Delayed runs are started by moving the clock and
 * then having the model check its alarm. Runs end asynchronously, so results are read only after
 * waiting for the end.
 */
#include "Brovane/kalender/AppleKalender.h"

#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <filesystem>

#include "Brovane/ansicht/Text.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Without a date the task makes no appointment; a finished one counts only while finished tasks
// are kept.
Aufgabe aufgabe(std::string id, std::optional<Tag> datum, bool erledigt = false) {
    Aufgabe a;
    a.id = std::move(id);
    a.titel = "Aufgabe " + a.id;
    a.datum = datum;
    a.erledigt = erledigt;
    return a;
}

// The temporary folder is declared first because the settings file and the calendar path are built
// from it. The calendar folder itself is not created here: asking for access does that.
struct AppleKalenderTest : ::testing::Test {
    testhilfe::TempOrdner tmp;
    QSettings einstellungen{qt((tmp / "einstellungen.ini").string()), QSettings::IniFormat};
    AppleKalender::Monoton uhr{};
    fs::path ordner = tmp / "kalender";

    void SetUp() override {
        testhilfe::qtAnwendung();
        // Has to be stored before a model is built, so that the model works in the temporary
        // directory and not in its default folder.
        einstellungen.setValue("kalenderOrdner", qt(ordner.string()));
    }
    std::unique_ptr<AppleKalender> modell() {
        // The lambda reads the fixture's clock at each call, so adding to it also moves time for a
        // model already built. A delayed run is due 2000 ms after the last request.
        return std::make_unique<AppleKalender>(AppleKalender::Umgebung{&einstellungen, [this] { return uhr; }, 2000ms});
    }
    // Switched on with access and a task list, as the settings view leaves it.
    std::unique_ptr<AppleKalender> eingeschaltet(std::vector<Aufgabe> aufgaben) {
        auto m = modell();
        EXPECT_TRUE(m->zugriffAnfragen());
        m->anSetzen(true);
        m->letzteAufgabenSetzen(std::move(aufgaben));
        return m;
    }
    static void laufAbwarten(AppleKalender& m) {
        ASSERT_TRUE(testhilfe::warteBis([&] { return !m.laeuft(); }));
    }
};

}  // namespace

TEST_F(AppleKalenderTest, StartZugriffUndSchluessel) {
    einstellungen.setValue("kalenderAbgleich", true);
    einstellungen.setValue("kalenderName", " Familie ");
    auto m = modell();
    EXPECT_EQ(m->zugriff(), AppleKalender::Zugriff::unbekannt);
    // The settings say on, but access has not been asked for yet, so the model starts switched off
    // and writes that back.
    EXPECT_FALSE(m->an());
    EXPECT_EQ(einstellungen.value("kalenderAbgleich").toBool(), false);
    EXPECT_EQ(m->name(), " Familie ");
    EXPECT_EQ(m->ordner(), ordner);

    QSignalSpy nameSpy(m.get(), &AppleKalender::nameChanged);
    // With the key gone, setting the name the model already holds sends no signal but still stores
    // it. The blanks around it are kept.
    einstellungen.remove("kalenderName");
    m->nameSetzen(" Familie ");
    EXPECT_EQ(nameSpy.count(), 0);
    EXPECT_EQ(einstellungen.value("kalenderName").toString(), " Familie ");
    m->erledigteBehaltenSetzen(true);
    EXPECT_TRUE(einstellungen.value("kalenderErledigteBehalten").toBool());

    EXPECT_TRUE(m->zugriffAnfragen());
    EXPECT_EQ(m->zugriff(), AppleKalender::Zugriff::erlaubt);
    EXPECT_TRUE(fs::is_directory(ordner));
    EXPECT_EQ(modell()->zugriff(), AppleKalender::Zugriff::erlaubt);

    // A relative folder is not taken; a file in the folder's place gives no access.
    einstellungen.setValue("kalenderOrdner", "relativ");
    EXPECT_EQ(modell()->ordner().filename(), ".calendars");
    testhilfe::dateiSchreiben(tmp / "datei", "x");
    einstellungen.setValue("kalenderOrdner", qt((tmp / "datei").string()));
    auto verweigert = modell();
    EXPECT_EQ(verweigert->zugriff(), AppleKalender::Zugriff::verweigert);
    EXPECT_FALSE(verweigert->zugriffAnfragen());
    EXPECT_EQ(verweigert->status(), "Kein Zugriff auf den Kalender. Der Ordner \u201E" + (tmp / "datei").string() +
                                        "\u201C l\u00E4sst sich nicht anlegen oder beschreiben.");
    std::vector<Aufgabe> drei{aufgabe("a", Tag{2025, 1, 1}), aufgabe("b", std::nullopt),
                              aufgabe("c", Tag{2025, 1, 1}, true)};
    // Finished tasks are still kept from the setting stored above, so a and c count and the
    // undated b does not. Without them only a is left. Counting works even when access is denied.
    EXPECT_EQ(verweigert->anzahlTermine(drei), 2);
    verweigert->erledigteBehaltenSetzen(false);
    EXPECT_EQ(verweigert->anzahlTermine(drei), 1);
}

TEST_F(AppleKalenderTest, VerzoegerterLaufFasstAnstoesseZusammen) {
    auto m = eingeschaltet({aufgabe("a", Tag{2025, 6, 1})});
    QSignalSpy laeufe(m.get(), &AppleKalender::laufBegonnen);
    m->abgleichStarten();
    uhr += 1s;
    m->abgleichStarten();
    // The second request came at 1 s and moved the due time from 2 s to 3 s. At 2.5 s the first
    // due time has passed, yet nothing may run; the next 500 ms reach 3 s exactly, which is
    // enough.
    uhr += 1500ms;
    m->weckerPruefen();
    EXPECT_EQ(laeufe.count(), 0);
    EXPECT_TRUE(m->laufGeplant());
    uhr += 500ms;
    m->weckerPruefen();
    EXPECT_EQ(laeufe.count(), 1);
    laufAbwarten(*m);
    EXPECT_EQ(m->status(), "Abgeglichen: 1 Termine im Kalender \u201ETiloma\u201C.");
    EXPECT_EQ(m->termine(), 1);
    EXPECT_FALSE(einstellungen.value("kalenderID").toString().isEmpty());
    uhr += 10s;
    m->weckerPruefen();
    EXPECT_EQ(laeufe.count(), 1);

    m->anSetzen(false);
    m->abgleichStarten();
    EXPECT_FALSE(m->laufGeplant());
}

TEST_F(AppleKalenderTest, KeinLaufVorDerErstenAufgabenliste) {
    auto m = modell();
    ASSERT_TRUE(m->zugriffAnfragen());
    m->anSetzen(true);
    QSignalSpy laeufe(m.get(), &AppleKalender::laufBegonnen);
    m->abgleichen();
    EXPECT_EQ(laeufe.count(), 0);
    // An empty list is still a list: it lifts the block that holds while none has been handed
    // over.
    m->letzteAufgabenSetzen({});
    m->abgleichen();
    EXPECT_EQ(laeufe.count(), 1);
    laufAbwarten(*m);
}

TEST_F(AppleKalenderTest, AnfrageWaehrendDesLaufsGibtEinenWeiteren) {
    std::vector<Aufgabe> viele;
    // The remainder keeps the day between 1 and 28: i = 27 gives 28, and i = 28 starts again at 1.
    for (int i = 0; i < 200; ++i) viele.push_back(aufgabe("t" + std::to_string(i), Tag{2025, 6, 1 + i % 28}));
    auto m = eingeschaltet(viele);
    QSignalSpy laeufe(m.get(), &AppleKalender::laufBegonnen);
    QSignalSpy enden(m.get(), &AppleKalender::laufBeendet);
    m->abgleichen();
    m->abgleichen();
    m->abgleichen();
    // The first request starts a run, and the two made during it merge into one more: three
    // requests, two runs.
    ASSERT_TRUE(testhilfe::warteBis([&] { return enden.count() == 2; }));
    EXPECT_EQ(laeufe.count(), 2);
    EXPECT_EQ(m->termine(), 200);
    // The model's own writes start no run.
    QCoreApplication::processEvents();
    // The condition never holds, so this simply lets events through for 300 ms. A late notice
    // about the model's own files would arrive in that time and plan a run.
    testhilfe::warteBis([] { return false; }, 300);
    EXPECT_FALSE(m->laufGeplant());

    // An outside change does.
    std::string id = utf8(einstellungen.value("kalenderID").toString());
    testhilfe::dateiSchreiben(ordner / id / "fremd.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    // It is enough that a run is planned, since the test's clock stands still and the delay does
    // not pass.
    EXPECT_TRUE(testhilfe::warteBis([&] { return m->laufGeplant(); }, 5000));
}

TEST_F(AppleKalenderTest, AusschaltenMitUndOhneEntfernen) {
    auto m = eingeschaltet({aufgabe("a", Tag{2025, 6, 1}), aufgabe("b", Tag{2025, 6, 2})});
    m->abgleichen();
    laufAbwarten(*m);
    std::string id = utf8(einstellungen.value("kalenderID").toString());
    ASSERT_TRUE(fs::is_directory(ordner / id));

    // Leaves a run pending, so that switching off has to drop it as well.
    m->abgleichStarten();
    m->ausschalten(false);
    EXPECT_FALSE(m->an());
    EXPECT_FALSE(m->laufGeplant());
    EXPECT_EQ(m->termine(), 0);
    EXPECT_EQ(m->status(), "");
    EXPECT_TRUE(fs::is_directory(ordner / id));
    EXPECT_EQ(utf8(einstellungen.value("kalenderID").toString()), id);

    // Access and the task list outlive switching off, so turning it on is enough for a new run.
    // The stored ID leads back to the same folder instead of a second calendar.
    m->anSetzen(true);
    m->abgleichen();
    laufAbwarten(*m);
    EXPECT_EQ(m->termine(), 2);
    EXPECT_EQ(utf8(einstellungen.value("kalenderID").toString()), id);
    // Removal is done by the time the call returns: folder and ID are checked without waiting.
    m->ausschalten(true);
    EXPECT_FALSE(fs::exists(ordner / id));
    EXPECT_FALSE(einstellungen.contains("kalenderID"));
    EXPECT_EQ(m->termine(), 0);
}
