/*
 * Tests the card form by itself, without a store: it gets a draft and reports saving, closing and
 * deleting through three callbacks, which `Form` records. The tests set the fields as a user
 * would, then compare either the recorded entry or `eintrag()`, which gives the current input
 * without saving. They cover new and stored cards, the colour and format tables, and saving with
 * Return.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/karten/KartenFormular.h"
#include "tests/hilfe/QtUmgebung.h"

namespace {

// The callbacks capture `this`, so a `Form` must stay where it was built.
struct Form {
    std::vector<KartenEintrag> gespeichert;
    int geschlossen = 0, geloescht = 0;
    std::unique_ptr<KartenFormular> f;
    explicit Form(KartenEntwurf e) {
        f = std::make_unique<KartenFormular>(
            std::move(e), [this](const KartenEintrag& k) { gespeichert.push_back(k); }, [this] { ++geschlossen; },
            [this] { ++geloescht; });
    }
    // `f->` reaches the form widget, `f.` the recorded calls.
    KartenFormular* operator->() { return f.get(); }
};

// Clicks the button whose text matches segment `i`, so the form reacts as it does to a user;
// setting the index directly might not tell it.
void segment(SegmentAuswahl* s, int i) {
    auto knoepfe = s->findChildren<QAbstractButton*>();
    for (auto* k : knoepfe)
        if (k->text() == s->segmente().at(i)) k->click();
}

}  // namespace

// A new card: empty input, barcode "Code 128", teal; "Speichern" only with a name and a
// number that are more than blanks; the number keeps its zeros and loses its blanks.
TEST(KartenFormular, NeueKarte) {
    testhilfe::qtAnwendung();
    Form f(KartenEntwurf{});
    EXPECT_EQ(f->abschnitt()->title(), "Neue Karte");
    EXPECT_TRUE(f->loeschenKnopf()->isHidden());
    EXPECT_FALSE(f->laeuftAb()->isChecked());
    EXPECT_EQ(f->codeAuswahl()->gewaehlt(), 0);
    EXPECT_EQ(f->formatAuswahl()->currentText(), "Code 128");
    EXPECT_EQ(f->farbe(), "");
    EXPECT_FALSE(f->speichernKnopf()->isEnabled());
    QTest::keyClicks(f->karteFeld(), "  ");
    QTest::keyClicks(f->nummerFeld(), " \t");
    EXPECT_FALSE(f->speichernKnopf()->isEnabled());
    // Return must respect the same condition as the disabled button: blanks alone save nothing.
    QTest::keyClick(f->nummerFeld(), Qt::Key_Return);
    EXPECT_TRUE(f.gespeichert.empty());
    f->karteFeld()->setText("  Lidl Plus ");
    f->nummerFeld()->setText("  007123 ");
    EXPECT_TRUE(f->speichernKnopf()->isEnabled());
    // Button 1 is blue and button 0 is teal.
    f->farbKnoepfe()[1]->click();
    f->speichernKnopf()->click();
    ASSERT_EQ(f.gespeichert.size(), 1u);
    const KartenEintrag& k = f.gespeichert[0];
    EXPECT_EQ(k.karte, "Lidl Plus");
    EXPECT_EQ(k.nummer, "007123");
    EXPECT_EQ(k.ablauf, "");
    EXPECT_EQ(k.format, "code128");
    EXPECT_EQ(k.farbe, "blue");
    EXPECT_EQ(k.id.size(), 36u);
    // A new card gets a UUID as text: 8-4-4-4-12 digits and four hyphens make 36 characters. Index
    // 14 follows the second hyphen at 13 and holds the version, here 4 for a random one.
    EXPECT_EQ(k.id[14], '4');
    // Teal stands for the empty colour.
    f->farbKnoepfe()[0]->click();
    EXPECT_EQ(f->eintrag().farbe, "");
    EXPECT_EQ(f->farbKnoepfe()[0]->toolTip(), "teal");
    // "QR-Code" hides the format; "Barcode" shows the one chosen before.
    f->formatAuswahl()->setCurrentIndex(1);
    // QComboBox sends `activated` only for a choice by the user, not for `setCurrentIndex`, so the
    // test sends it by hand.
    emit f->formatAuswahl()->activated(1);
    segment(f->codeAuswahl(), 1);
    EXPECT_TRUE(f->eintrag().qr);
    EXPECT_TRUE(f->formatAuswahl()->isHidden());
    segment(f->codeAuswahl(), 0);
    // Index 1, chosen before the switch to QR, is still there after switching back.
    EXPECT_EQ(f->eintrag().format, "ean13");
    f->schliessenKnopf()->click();
    EXPECT_EQ(f.geschlossen, 1);
}

// A stored card loads into the form; an expiry that is no date opens with "Läuft ab" off
// and is saved empty.
TEST(KartenFormular, GespeicherteKarte) {
    testhilfe::qtAnwendung();
    Form f(KartenEntwurf{KartenEintrag{"ID-1", "DM", "Eva", "2027-02-28", "0042", true, "code128", "pink"}});
    EXPECT_EQ(f->abschnitt()->title(), "Karte ändern");
    EXPECT_FALSE(f->loeschenKnopf()->isHidden());
    EXPECT_TRUE(f->laeuftAb()->isChecked());
    EXPECT_EQ(f->ablaufFeld()->date(), QDate(2027, 2, 28));
    EXPECT_EQ(f->codeAuswahl()->gewaehlt(), 1);
    f->speichern();
    ASSERT_EQ(f.gespeichert.size(), 1u);
    // Saving without a change gives back the same entry, even the format "code128" that a QR code
    // does not use.
    EXPECT_EQ(f.gespeichert[0], (KartenEintrag{"ID-1", "DM", "Eva", "2027-02-28", "0042", true, "code128", "pink"}));
    f->loeschenKnopf()->click();
    EXPECT_EQ(f.geloescht, 1);

    // The expiry has the right pattern but February has no 31st, so it counts as no date.
    Form g(KartenEntwurf{KartenEintrag{"ID-2", "Rewe", "", "2026-02-31", "1", false, "ean8", ""}});
    EXPECT_FALSE(g->laeuftAb()->isChecked());
    EXPECT_EQ(g->formatAuswahl()->currentText(), "EAN-8");
    EXPECT_EQ(g->eintrag().ablauf, "");
    g->laeuftAb()->setChecked(true);
    // With the switch on, the date in the field counts again and is written as year-month-day.
    g->ablaufFeld()->setDate(QDate(2026, 3, 31));
    EXPECT_EQ(g->eintrag().ablauf, "2026-03-31");
}

TEST(KartenFormular, FarbenUndFormate) {
    EXPECT_EQ(kartenFarbe("blue"), QColor::fromRgbF(0.22f, 0.42f, 0.85f));
    EXPECT_EQ(kartenFarbe("white"), QColor::fromRgbF(1, 1, 1));
    EXPECT_EQ(kartenFarbe("teal"), QColor::fromRgbF(0.12f, 0.56f, 0.49f));
    // Colour names are matched with their case: "Blue" is unknown and gets the same colour as an
    // empty name.
    EXPECT_EQ(kartenFarbe("Blue"), kartenFarbe(""));
    EXPECT_EQ(KartenFormular::formatName("pdf417"), "PDF417");
    // A format without a display name is shown under its stored name.
    EXPECT_EQ(KartenFormular::formatName("upca"), "upca");
}

// Return saves once from the expiry date and the format choice as from a text field.
TEST(KartenFormular, ReturnSpeichertAusJedemFeld) {
    testhilfe::qtAnwendung();
    for (const char* feld : {"ablauf", "format", "nummer"}) {
        SCOPED_TRACE(feld);
        // A fresh form for each field, so the number of saves starts at zero.
        Form f(KartenEntwurf{});
        f->show();
        f->activateWindow();
        // A widget gets the keyboard focus only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.f.get()));
        f->karteFeld()->setText("Lidl Plus");
        f->nummerFeld()->setText("007123");
        f->laeuftAb()->setChecked(true);
        QWidget* w = std::string(feld) == "ablauf"   ? static_cast<QWidget*>(f->ablaufFeld())
                     : std::string(feld) == "format" ? static_cast<QWidget*>(f->formatAuswahl())
                                                     : static_cast<QWidget*>(f->nummerFeld());
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        // Exactly one save: if both the field and a default button handled the same Return, there
        // would be two.
        ASSERT_EQ(f.gespeichert.size(), 1u);
        EXPECT_EQ(f.gespeichert[0].nummer, "007123");
    }
}
