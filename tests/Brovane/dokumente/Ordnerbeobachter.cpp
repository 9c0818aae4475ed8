#include <gtest/gtest.h>

#include <QSettings>

#include <filesystem>
#include <memory>
#include <string>

#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/dokumente/Ordnerbeobachter.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Lets the event loop run for a while and gives the number of batches counted meanwhile.
int warten(const int& zaehler, int ms) {
    const int vorher = zaehler;
    testhilfe::warteBis([] { return false; }, ms);
    return zaehler - vorher;
}

}  // namespace

TEST(Ordnerbeobachter, BuendeltUndFolgtNeuenOrdnern) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    const fs::path o = t / "Docs", aussen = t / "Aussen";
    fs::create_directories(o / ".git" / "objects");
    fs::create_directories(aussen);
    fs::create_directory_symlink(aussen, o / "Verweis");
    int zaehler = 0;
    // The real latency: a burst written within it is one batch even on a busy machine.
    Ordnerbeobachter w({o}, [&] { ++zaehler; }, 1000ms);
    ASSERT_TRUE(w.aktiv());

    for (int i = 0; i < 200; ++i) testhilfe::dateiSchreiben(o / ("Datei " + std::to_string(i) + ".md"), "x");
    EXPECT_EQ(warten(zaehler, 2500), 1);

    fs::create_directories(o / "Neu");
    EXPECT_EQ(warten(zaehler, 2000), 1);
    // The new folder is watched itself.
    testhilfe::dateiSchreiben(o / "Neu" / "drin.md", "x");
    EXPECT_EQ(warten(zaehler, 2000), 1);

    testhilfe::dateiSchreiben(o / ".git" / "objects" / "ab", "x");
    testhilfe::dateiSchreiben(aussen / "draussen.md", "x");
    EXPECT_EQ(warten(zaehler, 2000), 0);
}

TEST(Ordnerbeobachter, ImModell) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    QSettings einstellungen(QString::fromStdString((t / "e.ini").string()), QSettings::IniFormat);
    const fs::path a = t / "A", b = t / "B";
    fs::create_directories(a);
    fs::create_directories(b);
    DokumenteModell::Umgebung u;
    u.einstellungen = &einstellungen;
    u.appOrdner = t / "app";
    u.latenz = 300ms;
    auto m = std::make_unique<DokumenteModell>(u);
    m->verknuepfen(a);
    m->verknuepfen(b);

    auto stand = m->stand();
    testhilfe::dateiSchreiben(a / "x.md", "1");
    EXPECT_TRUE(testhilfe::warteBis([&] { return m->stand() == stand + 1; }, 3000));
    // A document made through the model counts once by itself and once more through the watcher.
    stand = m->stand();
    ASSERT_TRUE(m->neueDatei(a, "Neu"));
    EXPECT_EQ(m->stand(), stand + 1);
    EXPECT_TRUE(testhilfe::warteBis([&] { return m->stand() == stand + 2; }, 3000));

    // A removed link is no longer watched.
    m->entfernen(m->verknuepfungen().back().id);
    testhilfe::warteBis([] { return false; }, 500);
    stand = m->stand();
    testhilfe::dateiSchreiben(b / "y.md", "1");
    testhilfe::warteBis([] { return false; }, 700);
    EXPECT_EQ(m->stand(), stand);

    // A change after the model is gone does nothing.
    testhilfe::dateiSchreiben(a / "z.md", "1");
    m.reset();
    testhilfe::warteBis([] { return false; }, 700);
}
