#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Brovane/konten/OrdnerBeobachter.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testhilfe::dateiSchreiben;

namespace {

// A watcher whose timer stays out of the way: the tests run each check themselves.
struct Umgebung {
    testhilfe::TempOrdner tmp;
    fs::path ordner = tmp / "Konten";
    std::atomic<int> meldungen{0};

    Umgebung() {
        testhilfe::qtAnwendung();
        fs::create_directories(ordner);
    }
    std::unique_ptr<OrdnerBeobachter> beobachter() {
        auto b = std::make_unique<OrdnerBeobachter>(ordner, [this] { ++meldungen; }, 3600s);
        b->warten();
        return b;
    }
    // Time stamps on disk are coarse: a pause makes the next write's time differ.
    static void pause() { std::this_thread::sleep_for(30ms); }
    int pruefen(OrdnerBeobachter& b) {
        b.aenderungenPruefen();
        b.warten();
        return meldungen.load();
    }
};

}  // namespace

TEST(OrdnerBeobachter, JedeAenderungEinesKontosEinmal) {
    Umgebung u;
    dateiSchreiben(u.ordner / "Konto_A.csv", "alt1");
    auto b = u.beobachter();
    EXPECT_EQ(u.pruefen(*b), 0);
    EXPECT_EQ(b->stand().size(), 1u);

    // A new account.
    dateiSchreiben(u.ordner / "Konto_B.csv", "b");
    EXPECT_EQ(u.pruefen(*b), 1);
    EXPECT_EQ(u.pruefen(*b), 1);  // seen once only

    // A file renamed over an account: same size, perhaps the same time, but another inode.
    dateiSchreiben(u.ordner / ".neu", "neu1");
    fs::last_write_time(u.ordner / ".neu", fs::last_write_time(u.ordner / "Konto_A.csv"));
    fs::rename(u.ordner / ".neu", u.ordner / "Konto_A.csv");
    EXPECT_EQ(u.pruefen(*b), 2);

    // Rewritten in place with the same size.
    Umgebung::pause();
    dateiSchreiben(u.ordner / "Konto_A.csv", "neu2");
    EXPECT_EQ(u.pruefen(*b), 3);

    // Files that are no account files are not looked at.
    dateiSchreiben(u.ordner / "Konten.csv", "File;Type");
    dateiSchreiben(u.ordner / "Importhinweise.csv", "Art;Muster;Konto");
    EXPECT_EQ(u.pruefen(*b), 3);

    fs::remove(u.ordner / "Konto_B.csv");
    EXPECT_EQ(u.pruefen(*b), 4);
}

TEST(OrdnerBeobachter, EreignisMeldetOhneTimer) {
    Umgebung u;
    auto b = u.beobachter();
    EXPECT_TRUE(b->hatQuelle());
    dateiSchreiben(u.ordner / "Konto_Neu.csv", "x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return u.meldungen.load() == 1; }, 5000));
}

TEST(OrdnerBeobachter, GemerkterStandMeldetNichts) {
    Umgebung u;
    auto b = u.beobachter();
    const auto vorher = OrdnerBeobachter::standLesen(u.ordner);
    dateiSchreiben(u.ordner / "Konto_A.csv", "a");
    b->standMerken();
    b->warten();
    EXPECT_EQ(u.pruefen(*b), 0);

    // A snapshot taken before a change and installed later: the change is reported.
    b->standSetzen(vorher);
    EXPECT_EQ(u.pruefen(*b), 1);
}

TEST(OrdnerBeobachter, FehlenderOrdnerUndDerTimer) {
    Umgebung u;
    fs::remove_all(u.ordner);
    auto b = std::make_unique<OrdnerBeobachter>(u.ordner, [&] { ++u.meldungen; }, 50ms);
    EXPECT_FALSE(b->hatQuelle());
    QTest::qWait(200);
    EXPECT_EQ(u.meldungen.load(), 0);
    fs::create_directories(u.ordner);
    dateiSchreiben(u.ordner / "Konto_A.csv", "a");
    EXPECT_TRUE(QTest::qWaitFor([&] { return u.meldungen.load() == 1; }, 5000));
    // Released, it reports nothing more.
    b.reset();
    dateiSchreiben(u.ordner / "Konto_B.csv", "b");
    QTest::qWait(200);
    EXPECT_EQ(u.meldungen.load(), 1);
}
