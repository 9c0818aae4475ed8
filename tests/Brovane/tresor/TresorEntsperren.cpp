// The password field (masking, the shared eye, caps lock, nothing of the
// secret leaves the field) and the unlock view built on it.
#include "Brovane/tresor/TresorEntsperren.h"

#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "VaultCore/ByteReader.h"
#include "VaultCore/Digest.h"
#include "VaultCore/Vault.h"
#include "tests/Brovane/tresor/TresorFixture.h"

using namespace tresortest;

namespace {

struct PasswortFeldTest : TresorTest {
    ~PasswortFeldTest() override { PasswortFeld::feststellquelleSetzen({}); }
};

// Suites ending in "X11" run under xvfb-run on the X11 platform (tests/CMakeLists.txt).
struct PasswortFeldX11 : PasswortFeldTest {};

struct TresorEntsperrenTest : TresorTest {
    // A vault on disk, locked.
    void gesperrterTresor() {
        anlegen(false);
        modell->sperren();
        warteFrei();
        ASSERT_FALSE(modell->vault());
    }
};

bool imeAus(GeheimEingabe* e) {
    const Qt::InputMethodHints h = e->inputMethodHints();
    return !e->testAttribute(Qt::WA_InputMethodEnabled) && (h & Qt::ImhSensitiveData) && (h & Qt::ImhNoPredictiveText);
}

}  // namespace

TEST_F(PasswortFeldTest, ZweiFelderEinAugeEingabehilfenAus) {
    ZeigenSchalter zeigen;
    QWidget w;
    auto* a = new PasswortFeld(QStringLiteral("Master-Passwort"), &zeigen, &w);
    auto* b = new PasswortFeld(QString(), &zeigen, &w);
    w.show();
    EXPECT_EQ(a->eingabe()->placeholderText(), QStringLiteral("Master-Passwort"));
    EXPECT_TRUE(b->eingabe()->placeholderText().isEmpty());
    for (PasswortFeld* f : {a, b}) {
        EXPECT_EQ(f->eingabe()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f->auge()->toolTip(), QStringLiteral("Anzeigen"));
        EXPECT_TRUE(imeAus(f->eingabe()));
    }
    b->auge()->click();
    for (PasswortFeld* f : {a, b}) {
        EXPECT_EQ(f->eingabe()->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(f->auge()->toolTip(), QStringLiteral("Verbergen"));
        EXPECT_TRUE(imeAus(f->eingabe())) << "plain display";
    }
    a->eingabe()->setFocus();
    EXPECT_TRUE(imeAus(a->eingabe()));
}

TEST_F(PasswortFeldTest, UndoBringtKeinFrueheresGeheimnisZurueck) {
    ZeigenSchalter zeigen;
    PasswortFeld f(QStringLiteral("Master-Passwort"), &zeigen);
    f.show();
    f.eingabe()->setFocus();
    QTest::keyClicks(f.eingabe(), "erstes-geheim");
    zeigen.setzen(true);
    QTest::keyClicks(f.eingabe(), "-dazu");
    EXPECT_EQ(f.text(), QStringLiteral("erstes-geheim-dazu"));
    zeigen.setzen(false);
    EXPECT_EQ(f.text(), QStringLiteral("erstes-geheim-dazu"));
    // Masked, undo empties the line (Qt's own rule); plain, there is nothing left to undo.
    for (bool plain : {false, true}) {
        zeigen.setzen(plain);
        for (int i = 0; i < 20; ++i) {
            QTest::keySequence(f.eingabe(), QKeySequence::Undo);
            EXPECT_NE(f.text(), QStringLiteral("erstes-geheim"));
            EXPECT_NE(f.text(), QStringLiteral("erstes-geheim-dazu").left(14));
        }
    }
}

TEST_F(PasswortFeldTest, KopierenUndAusschneidenBleibenOhneWirkung) {
    ZeigenSchalter zeigen;
    zeigen.setzen(true);
    PasswortFeld f(QStringLiteral("Master-Passwort"), &zeigen);
    f.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    f.eingabe()->setText(QStringLiteral("geheim"));
    f.eingabe()->setFocus();
    QTest::keySequence(f.eingabe(), QKeySequence::SelectAll);
    QTest::keySequence(f.eingabe(), QKeySequence::Copy);
    QTest::keySequence(f.eingabe(), QKeySequence::Cut);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    EXPECT_EQ(f.text(), QStringLiteral("geheim"));
    EXPECT_FALSE(f.eingabe()->dragEnabled());
}

TEST_F(PasswortFeldTest, FeststelltasteWarnt) {
    bool an = true;
    PasswortFeld::feststellquelleSetzen([&] { return an; });
    ZeigenSchalter zeigen;
    QWidget w;
    auto* a = new PasswortFeld(QStringLiteral("Master-Passwort"), &zeigen, &w);
    auto* b = new PasswortFeld(QStringLiteral("Wiederholen"), &zeigen, &w);
    w.show();
    // Already on when the fields are made, focus or not.
    EXPECT_TRUE(a->feststellHinweis()->isVisibleTo(&w));
    EXPECT_TRUE(b->feststellHinweis()->isVisibleTo(&w));
    EXPECT_TRUE(a->feststellHinweis()->text().contains(QStringLiteral("Feststelltaste ist an")));
    an = false;
    a->eingabe()->setFocus();
    QTest::keyClick(a->eingabe(), Qt::Key_CapsLock);
    EXPECT_FALSE(a->feststellHinweis()->isVisibleTo(&w));
    EXPECT_FALSE(b->feststellHinweis()->isVisibleTo(&w));
}

// Under X11 a selection in a plain password field or a shown secret never reaches the primary selection.
TEST_F(PasswortFeldX11, NichtsInDiePrimaereAuswahl) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable("xclip").isEmpty()) {
        // Under CTest this runs on an X server; skipped there it would check nothing.
        if (qEnvironmentVariableIsSet("BROVANE_X11")) FAIL() << "no X server or no xclip";
        GTEST_SKIP() << "needs an X server (xvfb-run) and xclip";
    }
    auto primaer = [] {
        QProcess p;
        p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
        p.waitForStarted();
        // xclip waits for the owner, which is this process: keep its events going.
        testhilfe::warteBis([&] { return p.state() == QProcess::NotRunning; }, 5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The harness itself: an ordinary field does fill the primary selection.
    QLineEdit offen(QStringLiteral("offen-sichtbar"));
    offen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&offen));
    offen.setFocus();
    QTest::keySequence(&offen, QKeySequence::SelectAll);
    ASSERT_TRUE(primaer().contains(QStringLiteral("offen-sichtbar")));
    offen.hide();
    QGuiApplication::clipboard()->setText(QStringLiteral("leer"), QClipboard::Selection);
    ZeigenSchalter zeigen;
    zeigen.setzen(true);
    PasswortFeld f(QStringLiteral("Master-Passwort"), &zeigen);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.eingabe()->setText(QStringLiteral("streng-geheim"));
    f.eingabe()->setFocus();
    QTest::keySequence(f.eingabe(), QKeySequence::SelectAll);
    QTest::mouseDClick(f.eingabe(), Qt::LeftButton);
    QTest::keyClick(f.eingabe(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(primaer().contains(QStringLiteral("geheim")));
    // A shown secret of the detail views.
    std::unique_ptr<QLabel> geheim(TresorStil::wert(QStringLiteral("4711"), true));
    geheim->show();
    QTest::mouseDClick(geheim.get(), Qt::LeftButton);
    EXPECT_FALSE(primaer().contains(QStringLiteral("4711")));
}

TEST_F(TresorEntsperrenTest, FalschesPasswortLeertDasFeldUndZeigtDenText) {
    gesperrterTresor();
    modell->setMessage(QStringLiteral("alt"));
    TresorEntsperren v(*modell);
    v.resize(900, 640);
    v.show();
    EXPECT_FALSE(modell->message()) << "cleared on appearance";
    EXPECT_TRUE(testhilfe::warteBis([&] { return v.feld()->eingabe()->hasFocus() || !v.isActiveWindow(); }, 2000));
    EXPECT_FALSE(v.knopf()->isEnabled());
    // Return with nothing typed does nothing.
    QTest::keyClick(v.feld()->eingabe(), Qt::Key_Return);
    EXPECT_FALSE(modell->busy());
    v.feld()->eingabe()->setText(QStringLiteral("falsch"));
    EXPECT_TRUE(v.knopf()->isEnabled());
    v.knopf()->click();
    EXPECT_TRUE(modell->busy());
    EXPECT_FALSE(v.knopf()->isEnabled());
    EXPECT_TRUE(v.arbeitet()->isVisibleTo(&v));
    EXPECT_TRUE(v.feld()->eingabe()->isEnabled());
    warteFrei();
    EXPECT_TRUE(v.feld()->text().isEmpty());
    ASSERT_TRUE(modell->message());
    EXPECT_TRUE(v.meldung()->isVisibleTo(&v));
    EXPECT_EQ(v.meldung()->text(), *modell->message());
    EXPECT_FALSE(v.arbeitet()->isVisibleTo(&v));
    v.feld()->auge()->click();
    bildSichern(&v, "entsperren-falsch");

    // The next attempt clears the text as soon as the model works; the right password opens.
    v.feld()->eingabe()->setText(erstesPw);
    QTest::keyClick(v.feld()->eingabe(), Qt::Key_Return);
    EXPECT_FALSE(v.meldung()->isVisibleTo(&v));
    warteFrei();
    EXPECT_TRUE(modell->vault());
    EXPECT_TRUE(v.feld()->text().isEmpty());
}

TEST_F(TresorEntsperrenTest, GetippteWirdBeimVerlassenVerworfen) {
    gesperrterTresor();
    TresorEntsperren v(*modell);
    v.show();
    v.feld()->eingabe()->setText(QStringLiteral("halb getippt"));
    v.hide();
    EXPECT_TRUE(v.feld()->text().isEmpty());
}


// A vault file whose key derivation would run for ages (AES-KDF with 2^62
// rounds, as another program may write it): after a second of the virtual
// clock the view shows its progress and "Abbrechen"; cancelling ends the
// work at once, opens nothing, keeps no key and leaves the file as it was.
TEST_F(TresorEntsperrenTest, LangeAbleitungZeigtFortschrittUndBrichtAb) {
    gesperrterTresor();
    const fs::path datei = tmp / "Passwörter" / "Tresor.tmv";
    const CompositeKey schluessel(utf8(erstesPw));
    {
        const std::string bytes = testhilfe::dateiLesen(datei);
        Vault v = Vault::open(ByteTools::view(bytes), schluessel);
        v.setProtection(Vault::Protection::chacha20);
        VariantDictionary aes;
        aes.set("$UUID", VariantDictionary::Value::bytes(KDF::aesKdfUUID()));
        aes.set("R", VariantDictionary::Value::u64(1ull << 62));
        aes.set("S", VariantDictionary::Value::bytes(Bytes(32, 7)));
        testhilfe::dateiSchreiben(datei, ByteTools::text(mitAbleitung(v.encodedKDBX(schluessel), aes)));
    }
    const std::string vorher = testhilfe::dateiLesen(datei);
    const auto stempelVorher = fs::last_write_time(datei);

    TresorEntsperren v(*modell);
    v.resize(1200, 760);
    v.show();
    v.feld()->eingabe()->setText(erstesPw);
    v.knopf()->click();
    ASSERT_TRUE(modell->busy());
    EXPECT_FALSE(modell->ableitung());
    EXPECT_FALSE(v.abbrechen()->isVisibleTo(&v));
    // Under a second nothing more shows, however far the work has come.
    zeit.vorspulen(std::chrono::milliseconds(900));
    EXPECT_FALSE(v.abbrechen()->isVisibleTo(&v));
    zeit.vorspulen(std::chrono::milliseconds(200));
    ASSERT_TRUE(modell->ableitung());
    EXPECT_TRUE(v.abbrechen()->isVisibleTo(&v));
    EXPECT_EQ(v.abbrechen()->text(), QStringLiteral("Abbrechen"));
    EXPECT_TRUE(v.arbeitet()->isVisibleTo(&v));
    EXPECT_EQ(v.arbeitet()->maximum(), 1000);
    EXPECT_LT(*modell->ableitung(), 0.01);
    bildSichern(&v, "entsperren-lange-ableitung");

    v.abbrechen()->click();
    warteFrei();
    EXPECT_FALSE(modell->vault());
    EXPECT_FALSE(modell->key());
    EXPECT_FALSE(modell->message());
    EXPECT_FALSE(modell->ableitung());
    EXPECT_FALSE(v.abbrechen()->isVisibleTo(&v));
    EXPECT_FALSE(v.arbeitet()->isVisibleTo(&v));
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);
    EXPECT_EQ(fs::last_write_time(datei), stempelVorher);
}
