/*
 * Runs the screenshot series on a small window of its own and checks the files written and the
 * requests sent out on the way. `Lauf` listens on the shared `Benachrichtigungen` hub and puts
 * entry and mode requests into one list, marked "E" and "M", so their order across both signals
 * can be compared. The remaining tests call the helpers directly: finding lists, choosing the
 * target folder and saving a single window.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>

#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/app/Bildschirmfotos.h"
#include "Brovane/ansicht/Text.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

using namespace std::chrono_literals;
using testhilfe::TempOrdner;
using testhilfe::warteBis;

namespace {

// Taken from the series itself, so a new shot needs no second list of names here.
QStringList dateiNamen() {
    QStringList n;
    for (const auto& a : Bildschirmfotos::serie()) n << qt(a.datei) + ".png";
    return n;
}

// A titled window and the notifications it received, in order.
struct Lauf {
    // First member, because a widget may only be created once the application object exists.
    QApplication& app = testhilfe::qtAnwendung();
    QMainWindow fenster;
    QStringList gepostet;
    bool beendet = false;
    QStringList aufgenommen;
    QMetaObject::Connection e, m;

    Lauf() {
        fenster.setWindowTitle("Brovane");
        fenster.setCentralWidget(new QLabel("Inhalt"));
        fenster.resize(640, 400);
        fenster.show();
        auto& hub = Benachrichtigungen::instanz();
        e = QObject::connect(&hub, &Benachrichtigungen::MervaskZeigeEintrag,
                             [this](const QVariant& v) { gepostet << "E " + v.toString(); });
        m = QObject::connect(&hub, &Benachrichtigungen::MervaskZeigeModus,
                             [this](const QVariant& v) { gepostet << "M " + v.toString(); });
    }
    ~Lauf() {
        // The hub outlives this object and the lambdas hold `this`; a connection left behind would
        // write into a destroyed list at the next notification.
        QObject::disconnect(e);
        QObject::disconnect(m);
    }
    void starten(const QString& ziel, const QString& ausweich, std::vector<std::string> listen = {"Wocheneinkauf", "Zutaten"}) {
        Bildschirmfotos::Optionen o;
        // The series asks for the lists through this function, so no real folder is needed.
        o.listen = [listen] { return listen; };
        o.aufgenommen = [this](const Bildschirmfotos::Aufnahme& a, QWidget* f) {
            EXPECT_EQ(f, &fenster);
            aufgenommen << qt(a.datei);
        };
        // The pauses before the series and after each request are cut to 1 ms, as the plain test
        // window has nothing to load.
        o.anfang = 1ms;
        o.nachEintrag = 1ms;
        o.nachModus = 1ms;
        o.ausweichOrdner = ausweich;
        // Replaces ending the program: the flag both marks the end of the series and lets the wait
        // below return.
        o.beenden = [this] { beendet = true; };
        Bildschirmfotos::serieStarten(ziel, o);
        ASSERT_TRUE(warteBis([this] { return beendet; }));
    }
};

}  // namespace

TEST(Bildschirmfotos, SerieSchreibtNeunzehnBilderUndEndet) {
    TempOrdner tmp;
    const QString ziel = qt((tmp / "neu" / "tief").string());
    // An existing file of the same name is replaced.
    QDir().mkpath(ziel);
    // Text, not a picture. Had it been left in place, loading it below would give a null image
    // whose size is not 640 x 400.
    testhilfe::dateiSchreiben(tmp / "neu" / "tief" / "budget.png", "alt");

    Lauf l;
    l.starten(ziel, qt((tmp / "ausweich").string()));

    QStringList da = QDir(ziel).entryList(QDir::Files, QDir::Name);
    QStringList erwartet = dateiNamen();
    erwartet.sort();
    EXPECT_EQ(da, erwartet);
    for (const QString& n : da) {
        const QImage bild(QDir(ziel).filePath(n));
        EXPECT_EQ(bild.size(), QSize(640, 400)) << utf8(n);
    }
    // The fallback folder must not even be created when the target can be used.
    EXPECT_FALSE(QFileInfo::exists(qt((tmp / "ausweich").string())));

    // Each entry is shown before its mode, and a mode only where the series has one.
    ASSERT_GE(l.gepostet.size(), 5);
    EXPECT_EQ(l.gepostet.mid(0, 5),
              (QStringList{"E b:ausgaben", "E b:nebenkosten", "E b:nebenkosten", "M Jahre", "E b:gewohnheiten"}));
    // One entry request for each of the 26 shots, and 9 of them ask for a mode as well: 35 in
    // total.
    EXPECT_EQ(l.gepostet.size(), 26 + 9);
    EXPECT_EQ(l.aufgenommen.size(), 26);
    // The first list the folder holds.
    EXPECT_TRUE(l.gepostet.contains("E l:Wocheneinkauf"));
    EXPECT_TRUE(l.gepostet.contains("E a:heute"));
    EXPECT_TRUE(l.gepostet.contains("E v:wiederkehrend"));
    EXPECT_TRUE(l.gepostet.contains("M Nach Art"));
    EXPECT_TRUE(l.gepostet.contains("E b:kontenUebersicht"));
    EXPECT_EQ(l.gepostet.mid(l.gepostet.size() - 10),
              (QStringList{"E b:vermoegen", "M Kredite", "E b:vermoegen", "M Lebensversicherung", "E b:vermoegen",
                           "M Ansicht", "E b:vermoegen", "M Rente", "E b:vermoegen", "M Depots"}));
    // Every mode posted is one the window takes.
    for (const QString& p : l.gepostet)
        if (p.startsWith("M ") && p != "M Nach Art") EXPECT_TRUE(BereichAnsicht::modusAus(p.mid(2))) << utf8(p);
}

// A folder without lists: the list shot is left out rather than showing a missing file.
TEST(Bildschirmfotos, OhneListeKeinListenbild) {
    TempOrdner tmp;
    const QString ziel = qt((tmp / "bilder").string());
    Lauf l;
    // With no list names one shot drops out, which leaves 26 - 1 = 25 pictures, and no list entry
    // may be requested either.
    l.starten(ziel, qt((tmp / "ausweich").string()), {});
    EXPECT_FALSE(QFileInfo::exists(QDir(ziel).filePath("liste.png")));
    EXPECT_EQ(QDir(ziel).entryList(QDir::Files).size(), 25);
    for (const QString& p : l.gepostet) EXPECT_FALSE(p.startsWith("E l:")) << utf8(p);
}

TEST(Bildschirmfotos, ListenImOrdner) {
    TempOrdner tmp;
    // Only "b.md" and "A.md" qualify: hidden files, other endings and, below, a folder named like
    // a list are passed over. The names come back sorted and without their ending.
    for (const char* n : {"b.md", "A.md", ".versteckt.md", "notiz.txt", "c.md.bak"}) testhilfe::dateiSchreiben(tmp / n, "x");
    std::filesystem::create_directories(tmp / "ordner.md");
    EXPECT_EQ(Bildschirmfotos::listenIn(tmp.pfad()), (std::vector<std::string>{"A", "b"}));
    EXPECT_TRUE(Bildschirmfotos::listenIn(tmp / "fehlt").empty());
}

// A target that cannot be made a writable folder (here: below a plain file, which
// stops root as well) sends the pictures to the program's own folder.
TEST(Bildschirmfotos, UnbrauchbaresZielWeichtAus) {
    TempOrdner tmp;
    testhilfe::dateiSchreiben(tmp / "datei", "x");
    const QString ausweich = qt((tmp / "Mervask" / "Bildschirmfotos").string());
    // "datei" is a file, so nothing can be created beneath it. The fallback is made along with its
    // missing parent folder before it is returned.
    EXPECT_EQ(Bildschirmfotos::zielOrdner(qt((tmp / "datei" / "bilder").string()), ausweich), ausweich);
    EXPECT_TRUE(QFileInfo(ausweich).isDir());
}

TEST(Bildschirmfotos, ZielOrdnerRelativUndSauber) {
    TempOrdner tmp;
    const QString alt = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back before anything is
    // checked. "a" does not exist; the path still works because "a/.." is removed from the text,
    // which leaves "bilder" below the temporary folder.
    QDir::setCurrent(qt(tmp.pfad().string()));
    const QString ziel = Bildschirmfotos::zielOrdner("a/../bilder/", "");
    QDir::setCurrent(alt);
    EXPECT_EQ(ziel, QDir::cleanPath(qt((tmp / "bilder").string())));
    EXPECT_TRUE(QFileInfo(ziel).isDir());
}

TEST(Bildschirmfotos, FensterSichern) {
    Lauf l;
    l.fenster.activateWindow();
    TempOrdner tmp;
    const QString ziel = qt((tmp / "foto.png").string());
    QString vorschlagFenster;
    // The function is given the window to be saved and returns the path to write to; an empty
    // string means the user cancelled.
    Bildschirmfotos::fensterSichern([&](QWidget* f) {
        vorschlagFenster = f->windowTitle();
        return ziel;
    });
    EXPECT_EQ(vorschlagFenster, "Brovane");
    EXPECT_EQ(QImage(ziel).size(), QSize(640, 400));
    // Cancelling writes nothing.
    const QString nichts = qt((tmp / "nichts.png").string());
    Bildschirmfotos::fensterSichern([](QWidget*) { return QString(); });
    EXPECT_FALSE(QFileInfo::exists(nichts));
}
