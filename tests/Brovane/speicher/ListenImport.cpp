/*
 * Checks which outside files the store takes over as lists, which names they get and what it
 * reports about the rest. A test creates an Import, puts source files into quelle with ablegen(),
 * passes their paths to listenImportieren() and compares the returned names, the files below
 * Listen and the error text. The returned names follow the order of the paths passed in, while
 * notizListen() comes back sorted without regard to case.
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
using Namen = std::vector<std::string>;

namespace {

// Member order counts here: heim has to exist before einstellungen builds its path from it, and
// daten comes last so that the store goes before the settings it points to.
struct Import {
    testhilfe::TempOrdner heim, tiloma, quelle;
    QSettings einstellungen{QString::fromStdString((heim / "e.ini").string()), QSettings::IniFormat};
    std::unique_ptr<TilomaDaten> daten;

    explicit Import(bool mitOrdner = true) {
        testhilfe::qtAnwendung();
        if (mitOrdner) einstellungen.setValue("TilomaOrdner", QString::fromStdString(tiloma.pfad().string()));
        TilomaDaten::Umgebung u;
        u.einstellungen = &einstellungen;
        u.appOrdner = heim / "Mervask";
        u.feiertageBasis = "https://127.0.0.1:9";
        daten = std::make_unique<TilomaDaten>(u);
        if (mitOrdner) EXPECT_TRUE(QTest::qWaitFor([&] { return !daten->laedt() && daten->zuletztGelesen(); }, 10000));
    }
    fs::path ablegen(const std::string& name, const std::string& text) {
        testhilfe::dateiSchreiben(quelle / name, text);
        return quelle / name;
    }
    std::string liste(const std::string& name) { return testhilfe::dateiLesen(tiloma / "Listen" / (name + ".md")); }
};

}  // namespace

TEST(TilomaDatenListenImport, MarkdownUndTextWerdenListenMitFreiemNamen) {
    Import i;
    testhilfe::dateiSchreiben(i.tiloma / "Listen" / "einkauf.md", "alt");
    // The comma expression creates the folder b but no file in it, so the fourth path leads
    // nowhere. Einkauf.MD becomes "Einkauf 2" because einkauf.md is already there and differs only
    // in case.
    const Namen neu = i.daten->listenImportieren({i.ablegen("Einkauf.MD", "- Milch\n"), i.ablegen("Notiz.txt", "Text"),
                                                  i.ablegen("Ideen.markdown", "# Ideen"),
                                                  (fs::create_directories(i.quelle / "b"), i.quelle / "b" / "Einkauf.md")});
    // The last one does not exist: refused, named in the message.
    EXPECT_EQ(neu, (Namen{"Einkauf 2", "Notiz", "Ideen"}));
    EXPECT_EQ(i.liste("einkauf"), "alt");
    EXPECT_EQ(i.liste("Einkauf 2"), "- Milch\n");
    EXPECT_EQ(i.liste("Notiz"), "Text");
    EXPECT_EQ(i.daten->notizListen(), (Namen{"einkauf", "Einkauf 2", "Ideen", "Notiz"}));
    EXPECT_EQ(i.daten->fehler(), "Nicht übernommen (nur Markdown-Text): Einkauf.md");
}

TEST(TilomaDatenListenImport, AbgelehnteDateienSchreibenNichts) {
    Import i;
    testhilfe::dateiSchreiben(i.tiloma / "Listen" / "A.md", "a");
    // Two of the five get through: A.md gives way to the existing list as "A 2", and the colon in
    // "Plan: 1" turns into a hyphen.
    const Namen neu = i.daten->listenImportieren({i.ablegen("bild.png", "\x89PNG"), i.ablegen("kaputt.md", "\xff\xfe x"),
                                                  i.ablegen(".versteckt.md", "x"), i.ablegen("A.md", "neu"),
                                                  i.ablegen("Plan: 1.md", "p")});
    EXPECT_EQ(neu, (Namen{"A 2", "Plan- 1"}));
    EXPECT_EQ(i.liste("A"), "a");
    EXPECT_EQ(i.daten->fehler(), "Nicht übernommen (nur Markdown-Text): bild.png, kaputt.md, .versteckt.md");
    // A pipe or device is never opened.
    EXPECT_TRUE(i.daten->listenImportieren({"/dev/zero"}).empty());
    EXPECT_EQ(i.daten->fehler(), "Nicht übernommen (nur Markdown-Text): zero");
}

TEST(TilomaDatenListenImport, OhneOrdnerNurMeldung) {
    Import i(false);
    EXPECT_TRUE(i.daten->listenImportieren({i.ablegen("Einkauf.md", "x")}).empty());
    EXPECT_FALSE(i.daten->fehler());
    // Without a folder a usable file is passed over silently, but an unusable one is still named.
    EXPECT_TRUE(i.daten->listenImportieren({i.ablegen("bild.png", "x")}).empty());
    EXPECT_EQ(i.daten->fehler(), "Nicht übernommen (nur Markdown-Text): bild.png");
}
