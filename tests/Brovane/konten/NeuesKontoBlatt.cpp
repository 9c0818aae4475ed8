/*
 * Follows the sheet for a new account from typing to undo. Each change of a field updates the
 * footer, which shows the resulting file name or a warning, and the create button, which is
 * enabled only for a usable name that is not taken. Creating writes the file at once and calls
 * both callbacks; the model knows the account only after the reload.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Brovane/konten/NeuesKontoBlatt.h"
#include "tests/Brovane/konten/KontenHilfe.h"

TEST(NeuesKontoBlatt, NameWarnungAnlegenUndWiderrufen) {
    kontenhilfe::Ordner o;
    o.konto("Konto_ING_Giro_Kim.csv", {});
    o.laden();
    std::string fertig;
    int geschlossen = 0;
    NeuesKontoBlatt b(*o.modell, &o.undo, [&](const std::string& d) { fertig = d; }, [&] { ++geschlossen; });
    EXPECT_FALSE(b.anlegenKnopf()->isEnabled());
    b.bank()->setText("ING");
    b.inhaber()->setText("  ");
    EXPECT_FALSE(b.anlegenKnopf()->isEnabled());
    // Bank and holder are enough: the empty kind is left out of the name, and the space in "Kim
    // Jo" becomes a hyphen.
    b.inhaber()->setText("Kim Jo");
    EXPECT_EQ(b.fuss()->text(), "Datei: Konto_ING_Kim-Jo.csv");
    EXPECT_TRUE(b.anlegenKnopf()->isEnabled());
    kontenhilfe::bild(b, "neues_konto.png", 440, 260);

    b.art()->setText("Giro");
    // With the kind filled in, the name matches the existing file exactly, so the warning replaces
    // the file name.
    b.inhaber()->setText("Kim");
    EXPECT_EQ(b.fuss()->text(), "Das Konto „Konto_ING_Giro_Kim.csv“ gibt es schon.");
    EXPECT_EQ(b.fuss()->palette().color(QPalette::WindowText), KontenAnzeige::rot());
    EXPECT_FALSE(b.anlegenKnopf()->isEnabled());
    kontenhilfe::bild(b, "neues_konto_vorhanden.png", 440, 260);
    b.bank()->setText(" ");
    EXPECT_FALSE(b.anlegenKnopf()->isEnabled());

    b.bank()->setText("ING");
    b.inhaber()->setText("Kima");
    ASSERT_TRUE(b.anlegenKnopf()->isEnabled());
    b.anlegenKnopf()->click();
    EXPECT_EQ(fertig, "Konto_ING_Giro_Kima.csv");
    EXPECT_EQ(geschlossen, 1);
    const std::string inhalt = testhilfe::dateiLesen(o.datei("Konto_ING_Giro_Kima.csv"));
    // A new account without bookings still gets the header line, ended with CRLF.
    EXPECT_EQ(inhalt.rfind("Konto;Datum;", 0), 0u);
    EXPECT_NE(inhalt.find("\r\n"), std::string::npos);
    ASSERT_TRUE(o.neuGeladen());
    EXPECT_TRUE(o.modell->konto("Konto_ING_Giro_Kima.csv"));
    EXPECT_EQ(o.undo.undoText(), "Neues Konto");
    o.undo.undo();
    // Undo deletes the file immediately, so this holds before the reload; the model drops the
    // account afterwards.
    EXPECT_FALSE(std::filesystem::exists(o.datei("Konto_ING_Giro_Kima.csv")));
    ASSERT_TRUE(o.neuGeladen());
    EXPECT_FALSE(o.modell->konto("Konto_ING_Giro_Kima.csv"));
}

TEST(NeuesKontoBlatt, AbgelehnterNameBleibtGesperrt) {
    kontenhilfe::Ordner o;
    o.laden();
    int geschlossen = 0;
    NeuesKontoBlatt b(*o.modell, &o.undo, {}, [&] { ++geschlossen; });
    b.bank()->setText("ING");
    b.inhaber()->setText("a\\b");
    EXPECT_FALSE(b.anlegenKnopf()->isEnabled());
    // Called directly, past the disabled button. The method has to refuse the backslash itself:
    // the sheet stays open and the folder stays empty.
    b.anlegen();
    EXPECT_EQ(geschlossen, 0);
    EXPECT_TRUE(std::filesystem::is_empty(o.konten()));
}
