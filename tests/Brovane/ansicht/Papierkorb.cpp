#include "Brovane/ansicht/Papierkorb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cstdlib>
#include <string>

#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;

namespace {

// HOME and the working folder of one case, put back afterwards; the standard paths as
// the program has them (no test mode), so that the home trash is "$HOME/.local/share/Trash".
struct Umgebung {
    std::string altesHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string altesXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    bool hatteXdg = std::getenv("XDG_DATA_HOME") != nullptr;
    fs::path alterOrt = fs::current_path();

    Umgebung(const fs::path& home, const fs::path& arbeit) {
        testhilfe::qtAnwendung();
        QStandardPaths::setTestModeEnabled(false);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        fs::current_path(arbeit);
    }
    ~Umgebung() {
        fs::current_path(alterOrt);
        setenv("HOME", altesHome.c_str(), 1);
        if (hatteXdg) setenv("XDG_DATA_HOME", altesXdg.c_str(), 1);
        QStandardPaths::setTestModeEnabled(true);
    }
};

}  // namespace

// Without "~/.local/share" the home trash cannot be made: the file stays where it was, and
// nothing is left in the working folder.
TEST(Papierkorb, OhneDatenordnerBleibtDieDateiDa) {
    testhilfe::TempOrdner home, arbeit, daten;
    const fs::path datei = daten / "Konto_Bank_Giro_Anna.csv";
    testhilfe::dateiSchreiben(datei, "Datum;Betrag\n");
    {
        Umgebung u(home.pfad(), arbeit.pfad());
        EXPECT_EQ(Papierkorb::verschieben(datei), std::nullopt);
    }
    EXPECT_EQ(testhilfe::dateiLesen(datei), "Datum;Betrag\n");
    EXPECT_TRUE(fs::is_empty(arbeit.pfad()));
    EXPECT_FALSE(fs::exists(home / ".local"));
}

TEST(Papierkorb, MitDatenordnerLiegtSieImPapierkorb) {
    testhilfe::TempOrdner home, arbeit, daten;
    fs::create_directories(home / ".local" / "share");
    const fs::path datei = daten / "Konto_Bank_Giro_Anna.csv";
    testhilfe::dateiSchreiben(datei, "Datum;Betrag\n");
    std::optional<fs::path> ort;
    {
        Umgebung u(home.pfad(), arbeit.pfad());
        EXPECT_EQ(Papierkorb::heimPapierkorb(), home / ".local" / "share" / "Trash");
        ort = Papierkorb::verschieben(datei);
    }
    ASSERT_TRUE(ort);
    EXPECT_EQ(ort->parent_path(), home / ".local" / "share" / "Trash" / "files");
    EXPECT_EQ(testhilfe::dateiLesen(*ort), "Datum;Betrag\n");
    EXPECT_TRUE(fs::exists(home / ".local" / "share" / "Trash" / "info" / (ort->filename().string() + ".trashinfo")));
    EXPECT_FALSE(fs::exists(datei));
    EXPECT_TRUE(fs::is_empty(arbeit.pfad()));
    // A file that is not there does not reach the Trash either.
    Umgebung u(home.pfad(), arbeit.pfad());
    EXPECT_EQ(Papierkorb::verschieben(datei), std::nullopt);
}
