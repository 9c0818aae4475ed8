/*
 * Checks where the store looks for the lists and how it writes one, against real files in
 * temporary folders. A test builds a Listenumgebung, lays down files in its tiloma folder if it
 * needs them, and then calls daten(), which creates the store and, with a folder, waits until the
 * first load is done. Files that this load should see therefore have to exist before daten() is
 * called.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "Brovane/speicher/TilomaDaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;

namespace {

// The store gets a bare pointer to these settings, so the fixture has to outlive it: the tests
// declare u before d, and d is destroyed first.
struct Listenumgebung {
    testhilfe::TempOrdner heim, tiloma;
    std::unique_ptr<QSettings> einstellungen;

    Listenumgebung() {
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(QString::fromStdString((heim / "e.ini").string()), QSettings::IniFormat);
    }
    std::unique_ptr<TilomaDaten> daten(bool mitOrdner) {
        if (mitOrdner) einstellungen->setValue("TilomaOrdner", QString::fromStdString(tiloma.pfad().string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = heim / "Mervask";
        u.feiertageBasis = "https://127.0.0.1:9";
        auto d = std::make_unique<TilomaDaten>(u);
        if (mitOrdner) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d->laedt() && d->zuletztGelesen(); }, 10000));
        }
        return d;
    }
};

}  // namespace

TEST(TilomaDatenListen, OhneOrdner) {
    Listenumgebung u;
    auto d = u.daten(false);
    EXPECT_FALSE(d->listenOrdner());
    EXPECT_FALSE(d->notizenOrdner());
    EXPECT_FALSE(d->listenURL("Einkauf"));
    d->listeSchreiben("Einkauf", "x");
    EXPECT_FALSE(d->fehler());
}

TEST(TilomaDatenListen, OrdnerUndSchreiben) {
    Listenumgebung u;
    testhilfe::dateiSchreiben(u.tiloma / "Ordner.json", R"({"format":1,"ordner":{"listen":"Meine Listen"}})");
    auto d = u.daten(true);
    EXPECT_EQ(d->listenOrdner(), u.tiloma / "Meine Listen");
    EXPECT_EQ(d->notizenOrdner(), u.tiloma / "Notizen");
    EXPECT_EQ(d->planOrdner("gibtsnicht"), u.tiloma / "gibtsnicht");
    EXPECT_EQ(d->listenURL("Einkauf"), u.tiloma / "Meine Listen" / "Einkauf.md");
    // The explicit length 3 matters for the last name: without it the view would stop at the NUL
    // and hold just "a".
    for (std::string_view schlecht : {std::string_view(""), std::string_view("../x"), std::string_view("a/b"),
                                      std::string_view("a\0b", 3)})
        EXPECT_FALSE(d->listenURL(schlecht)) << schlecht;

    d->listeSchreiben("Einkauf", "- Milch\n");
    EXPECT_EQ(testhilfe::dateiLesen(u.tiloma / "Meine Listen" / "Einkauf.md"), "- Milch\n");
    EXPECT_FALSE(d->fehler());

    // A file where the lists folder should be: the write fails with the list's name.
    fs::remove_all(u.tiloma / "Meine Listen");
    testhilfe::dateiSchreiben(u.tiloma / "Meine Listen", "kein Ordner");
    d->listeSchreiben("Einkauf", "x");
    ASSERT_TRUE(d->fehler());
    EXPECT_TRUE(d->fehler()->starts_with("\u201EEinkauf.md\u201C konnte nicht geschrieben werden: ")) << *d->fehler();
}
