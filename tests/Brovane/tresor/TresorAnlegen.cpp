// The create view: its rules for the create buttons with their texts, the
// shared eye button, the file choice of the take-over, and a created vault on
// disk; the strength meter and the protection choice it is made of.
#include "Brovane/tresor/TresorAnlegen.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorSchutzWahl.h"
#include "Brovane/tresor/TresorStaerke.h"
#include "VaultCore/PasswordStrength.h"
#include "tests/Brovane/tresor/TresorFixture.h"

using namespace tresortest;

namespace {

// Passwords of about 40, 55 and 66 bits.
const QString pw40 = QStringLiteral("Gx7#kq2L");
// Each of the three extends the one before it, so they differ in length alone: 8, 11 and 13
// characters. RegelnTexteUndKnoepfe asserts their bit ranges before it relies on them.
const QString pw55 = QStringLiteral("Gx7#kq2Lm9p");
const QString pw64 = QStringLiteral("Gx7#kq2Lm9pQ4");
// Compared character for character with the warning label. This text also decides in the rule
// table which colour is expected, so a change of wording belongs here and not in the rows.
const QString zuSchwach = QStringLiteral("Zu schwach. Nimm mindestens fünf zufällige Wörter oder 12 zufällige Zeichen.");
const QString schwach = QStringLiteral("Schwach. Ein längeres Passwort ist sicherer.");

// The view works on the fixture's modell. As a member of the derived class it is destroyed before
// the members of TresorTest, so the model outlives the view.
struct TresorAnlegenTest : TresorTest {
    std::unique_ptr<TresorAnlegen> ansicht;

    // For tests that get by with the fixture's own environment. A test that needs its own file
    // choice builds the view itself, because the environment is handed over in the constructor.
    void zeigen() {
        ansicht = std::make_unique<TresorAnlegen>(*modell, umgebung());
        ansicht->resize(1100, 820);
        ansicht->show();
    }
    // setText emits textChanged just as typing does, so the view's rules run after each call and
    // not only once all fields are filled.
    void tippen(PasswortFeld* f, const QString& t) { f->eingabe()->setText(t); }
};

}  // namespace

// The label cuts the bits down, the bar shows tenths of a bit, rounded and capped at 1000, and the
// colour follows the uncut value. 63.99 shows all three: the label says 63, the bar stands at 640
// as it does for 64, and the colour is still orange. 131 bits would be 1310 and stops at 1000.
TEST_F(TresorAnlegenTest, StaerkeFarbeUndZahl) {
    testhilfe::qtAnwendung();
    const struct {
        double bits;
        TresorStaerke::Stufe stufe;
        const char* text;
        int balken;
    } faelle[] = {
        {0, TresorStaerke::Stufe::rot, "0 Bit", 0},         {49.9, TresorStaerke::Stufe::rot, "49 Bit", 499},
        {50, TresorStaerke::Stufe::orange, "50 Bit", 500},  {63.99, TresorStaerke::Stufe::orange, "63 Bit", 640},
        {64, TresorStaerke::Stufe::gruen, "64 Bit", 640},   {131, TresorStaerke::Stufe::gruen, "131 Bit", 1000},
    };
    TresorStaerke s;
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.bits);
        s.bitsSetzen(f.bits);
        EXPECT_EQ(TresorStaerke::stufe(f.bits), f.stufe);
        EXPECT_EQ(s.beschriftung()->text(), QString::fromUtf8(f.text));
        EXPECT_EQ(s.balken()->value(), f.balken);
    }
}

// Covers both ways the value can change: a click emits gewaehlt, schutzSetzen does not. Button and
// explanation must follow in either case.
TEST_F(TresorAnlegenTest, SchutzWahlErklaertDieWahlUndFolgtDemWert) {
    TresorSchutzWahl w;
    EXPECT_TRUE(w.knopf(Vault::Protection::both)->isChecked());
    EXPECT_EQ(w.knopf(Vault::Protection::both)->text(), QStringLiteral("Beide: ChaCha20 + AES-256 (Standard)"));
    std::vector<Vault::Protection> gewaehlt;
    QObject::connect(&w, &TresorSchutzWahl::gewaehlt, [&](Vault::Protection p) { gewaehlt.push_back(p); });
    w.knopf(Vault::Protection::aes256)->click();
    EXPECT_EQ(w.schutz(), Vault::Protection::aes256);
    EXPECT_EQ(w.erklaerungsText()->text(),
              QStringLiteral("Einfach: eine reine KeePass-Datei (KDBX 4) mit AES-256. KeePassXC öffnet sie direkt."));
    EXPECT_EQ(gewaehlt, std::vector<Vault::Protection>{Vault::Protection::aes256});
    // A value set from outside moves the selection but is no choice.
    w.schutzSetzen(Vault::Protection::chacha20);
    EXPECT_TRUE(w.knopf(Vault::Protection::chacha20)->isChecked());
    EXPECT_EQ(w.erklaerungsText()->text(),
              QStringLiteral("Einfach: eine reine KeePass-Datei (KDBX 4) mit ChaCha20. KeePassXC öffnet sie direkt."));
    // Still the one entry from the click. Were schutzSetzen to emit as well, whoever sets the
    // value in answer to gewaehlt would be called again.
    EXPECT_EQ(gewaehlt.size(), 1u);
}

TEST_F(TresorAnlegenTest, RegelnTexteUndKnoepfe) {
    // The table below stands on the limits 50 and 64. If the rating changes, the test stops here
    // with a clear cause instead of failing in scattered rows.
    ASSERT_LT(PasswordStrength::bits(utf8(pw40)), 50);
    ASSERT_GE(PasswordStrength::bits(utf8(pw55)), 50);
    ASSERT_LT(PasswordStrength::bits(utf8(pw55)), 64);
    ASSERT_GE(PasswordStrength::bits(utf8(pw64)), 64);
    zeigen();
    // isVisibleTo is false for a widget inside a hidden parent, so the options must be open before
    // the notes on the second password can be checked.
    ansicht->optionenKnopf()->setChecked(true);
    // One state of the whole form and what it must show. warnung concerns the first password,
    // verschieden its repetition, the two geheim flags the second password; an holds for both
    // create buttons.
    struct Fall {
        const char* name;
        QString pw, pw2;
        bool verstanden;
        QString geheim, geheim2;
        QString warnung;  // empty: none
        bool verschieden;
        bool geheimGleich;
        bool geheimVerschieden;
        bool an;
    };
    // Below 50 bits the password is refused, from 50 to below 64 it is warned about but accepted:
    // pw40 and pw55 are both repeated and confirmed, yet only pw55 enables the buttons. Some rows
    // block without a note: an empty form, an empty repetition, a missing confirmation and a
    // second password under 50 bits.
    const Fall faelle[] = {
        {"leer", "", "", false, "", "", "", false, false, false, false},
        {"40 Bit", pw40, pw40, true, "", "", zuSchwach, false, false, false, false},
        {"55 Bit", pw55, pw55, true, "", "", schwach, false, false, false, true},
        {"64 Bit", pw64, pw64, true, "", "", "", false, false, false, true},
        {"Wiederholung leer", pw64, "", true, "", "", "", false, false, false, false},
        {"Wiederholung anders", pw64, pw64 + "x", true, "", "", "", true, false, false, false},
        {"nicht verstanden", pw64, pw64, false, "", "", "", false, false, false, false},
        {"zweites gleich dem ersten", pw64, pw64, true, pw64, pw64, "", false, true, false, false},
        {"zweites unter 50 Bit", pw64, pw64, true, pw40, pw40, "", false, false, false, false},
        {"zweites anders wiederholt", pw64, pw64, true, erstesPw, zweitesPw, "", false, false, true, false},
        {"zweites gültig", pw64, pw64, true, erstesPw, erstesPw, "", false, false, false, true},
        // Canonically equal texts are the same password.
        {"NFD gleich NFC", QStringLiteral("Gx7#kq2Lm9pQ4\u00e4"), QStringLiteral("Gx7#kq2Lm9pQ4a\u0308"), true, "", "",
         "", false, false, false, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // One view serves all rows, so every input is set anew each time. This also proves that
        // notes go away again: the row "zweites unter 50 Bit" follows one that showed geheimGleich
        // and expects it hidden.
        tippen(ansicht->pw(), f.pw);
        tippen(ansicht->pw2(), f.pw2);
        tippen(ansicht->pwGeheim(), f.geheim);
        tippen(ansicht->pwGeheim2(), f.geheim2);
        ansicht->verstanden()->setChecked(f.verstanden);
        EXPECT_EQ(ansicht->warnung()->isVisibleTo(ansicht.get()), !f.warnung.isEmpty());
        if (!f.warnung.isEmpty()) {
            EXPECT_EQ(ansicht->warnung()->text(), f.warnung);
            // Red for the refusal, orange for the mere warning. Only the colour is looked for, the
            // rest of the style sheet is free to change.
            EXPECT_TRUE(ansicht->warnung()->styleSheet().contains(f.warnung == zuSchwach ? "#d70015" : "#c95f00"));
        }
        EXPECT_EQ(ansicht->verschieden()->isVisibleTo(ansicht.get()), f.verschieden);
        EXPECT_EQ(ansicht->geheimGleich()->isVisibleTo(ansicht.get()), f.geheimGleich);
        EXPECT_EQ(ansicht->geheimVerschieden()->isVisibleTo(ansicht.get()), f.geheimVerschieden);
        // The second password is optional, so its meter appears only once something is typed.
        EXPECT_EQ(ansicht->staerkeGeheim()->isVisibleTo(ansicht.get()), !f.geheim.isEmpty());
        EXPECT_EQ(ansicht->anlegenKnopf()->isEnabled(), f.an);
        EXPECT_EQ(ansicht->importKnopf()->isEnabled(), f.an);
        // The expected text is computed from the same rating the limits use, so meter and buttons
        // cannot drift apart unnoticed.
        EXPECT_EQ(ansicht->staerke()->beschriftung()->text(), TresorStaerke::text(PasswordStrength::bits(utf8(f.pw))));
    }
    // The options closed keep their values, and they still count.
    ansicht->optionenKnopf()->setChecked(true);
    ansicht->optionenKnopf()->setChecked(false);
    // The last row left a valid first password, a matching repetition and the box ticked, with the
    // buttons enabled. The weak second pair is thus the only thing that can turn them off.
    tippen(ansicht->pwGeheim(), pw40);
    tippen(ansicht->pwGeheim2(), pw40);
    EXPECT_FALSE(ansicht->anlegenKnopf()->isEnabled());
}

TEST_F(TresorAnlegenTest, EinAugeFuerAlleVierFelderAberNichtDieDatei) {
    zeigen();
    const std::optional<fs::path> datei = tmp / "fremd.kdbx";
    testhilfe::dateiSchreiben(*datei, "KDBX-Bytes");
    TresorUmgebung u = umgebung();
    // Stands in for the file dialog and answers at once.
    u.oeffnen = [&](QWidget*) { return datei; };
    ansicht = std::make_unique<TresorAnlegen>(*modell, u);
    ansicht->show();
    ansicht->dateiWaehlen();
    // The eye of the last field is clicked, and the loop then looks at all four, so the state must
    // also reach the fields before it.
    ansicht->pwGeheim2()->auge()->click();
    for (PasswortFeld* f : {ansicht->pw(), ansicht->pw2(), ansicht->pwGeheim(), ansicht->pwGeheim2()}) {
        EXPECT_EQ(f->eingabe()->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(f->auge()->toolTip(), QStringLiteral("Verbergen"));
    }
    // The password of the chosen file belongs to another vault and stays masked.
    EXPECT_EQ(ansicht->importPW()->echoMode(), QLineEdit::Password);
}

TEST_F(TresorAnlegenTest, DateiWahlErsetztNameUndBytesUndBehaeltDasPasswort) {
    std::optional<fs::path> datei = tmp / "eins.kdbx";
    testhilfe::dateiSchreiben(tmp / "eins.kdbx", "eins");
    testhilfe::dateiSchreiben(tmp / "zwei.tmv", "zwei");
    TresorUmgebung u = umgebung();
    // datei is captured by reference: assigning to it decides what the next dateiWaehlen gets, and
    // an empty optional means the choice was cancelled.
    u.oeffnen = [&](QWidget*) { return datei; };
    ansicht = std::make_unique<TresorAnlegen>(*modell, u);
    ansicht->show();
    EXPECT_FALSE(ansicht->uebernehmenKnopf()->isVisibleTo(ansicht.get()));
    ansicht->dateiWaehlen();
    EXPECT_EQ(ansicht->dateiName()->text(), QStringLiteral("eins.kdbx"));
    EXPECT_TRUE(ansicht->uebernehmenKnopf()->isVisibleTo(ansicht.get()));
    // A file alone is not enough, the button waits for its password.
    EXPECT_FALSE(ansicht->uebernehmenKnopf()->isEnabled());
    ansicht->importPW()->setText("pw");
    EXPECT_TRUE(ansicht->uebernehmenKnopf()->isEnabled());
    datei = tmp / "zwei.tmv";
    ansicht->dateiWaehlen();
    EXPECT_EQ(ansicht->dateiName()->text(), QStringLiteral("zwei.tmv"));
    // The bytes are compared too, since a new name above the old content would take over the wrong
    // file.
    EXPECT_EQ(*ansicht->importDaten(), QByteArray("zwei"));
    EXPECT_EQ(ansicht->importPW()->text(), QStringLiteral("pw"));
    // Cancelled: nothing changes; unreadable: the rows go.
    datei.reset();
    ansicht->dateiWaehlen();
    EXPECT_EQ(*ansicht->importDaten(), QByteArray("zwei"));
    // This file was never written, so reading it fails. The bytes of zwei.tmv must go as well, or
    // the old file could still be taken over.
    datei = tmp / "fehlt.kdbx";
    ansicht->dateiWaehlen();
    EXPECT_FALSE(ansicht->importDaten());
    EXPECT_FALSE(ansicht->uebernehmenKnopf()->isVisibleTo(ansicht.get()));
}

TEST_F(TresorAnlegenTest, AnlegenSchreibtBeideDateienUndOeffnetBeideTeile) {
    zeigen();
    tippen(ansicht->pw(), erstesPw);
    tippen(ansicht->pw2(), erstesPw);
    ansicht->optionenKnopf()->setChecked(true);
    tippen(ansicht->pwGeheim(), zweitesPw);
    tippen(ansicht->pwGeheim2(), zweitesPw);
    // Closed options still hand over the second password.
    ansicht->optionenKnopf()->setChecked(false);
    ansicht->verstanden()->setChecked(true);
    ASSERT_TRUE(ansicht->anlegenKnopf()->isEnabled());
    // Set beforehand to show that the plain create button clears a wish left over from earlier.
    modell->setImportNachAnlegen(true);
    ansicht->anlegenKnopf()->click();
    EXPECT_FALSE(modell->importNachAnlegen());
    // The click returns while the work is still under way. Until it ends the button stays off, so
    // a second click cannot start another creation.
    EXPECT_TRUE(modell->busy());
    EXPECT_FALSE(ansicht->anlegenKnopf()->isEnabled());
    warteFrei();
    // The streamed text is evaluated only when the assertion fails, which is exactly when message
    // holds a value.
    ASSERT_FALSE(modell->message()) << modell->message()->toStdString();
    ASSERT_TRUE(modell->vault());
    EXPECT_TRUE(modell->secret());
    EXPECT_TRUE(fs::exists(tmp / "Passwörter" / "Tresor.tmv"));
    EXPECT_TRUE(fs::exists(tmp / "Passwörter" / "Reserve.tmv"));
}

TEST_F(TresorAnlegenTest, AnlegenUndImportierenSetztDenWunschVorDemAnlegen) {
    zeigen();
    tippen(ansicht->pw(), pw64);
    tippen(ansicht->pw2(), pw64);
    ansicht->verstanden()->setChecked(true);
    bool wunschBeimStart = false;
    // The wish is read at the moment the model turns busy. Checked only after the click, a wish
    // set too late would go unnoticed.
    QObject::connect(modell.get(), &PasswoerterModell::busyChanged, [&](bool b) {
        if (b) wunschBeimStart = modell->importNachAnlegen();
    });
    ansicht->importKnopf()->click();
    EXPECT_TRUE(wunschBeimStart);
    warteFrei();
    EXPECT_TRUE(modell->vault());
    // No second password was typed, so there is no secret part, and the untouched protection
    // choice gives both.
    EXPECT_FALSE(modell->secret());
    EXPECT_EQ(modell->schutz(), Vault::Protection::both);
}

TEST_F(TresorAnlegenTest, BildMitOffenenOptionen) {
    zeigen();
    ansicht->optionenKnopf()->setChecked(true);
    // Lets pending layout and paint events run, so that the picture shows the opened options.
    QCoreApplication::processEvents();
    EXPECT_EQ(ansicht->staerke()->beschriftung()->text(), QStringLiteral("0 Bit"));
    EXPECT_FALSE(ansicht->anlegenKnopf()->isEnabled());
    bildSichern(ansicht.get(), "anlegen-optionen");
    // A weak first password, a repetition that differs and a second password equal to the first
    // bring several notes into one picture.
    tippen(ansicht->pw(), pw55);
    tippen(ansicht->pw2(), pw64);
    tippen(ansicht->pwGeheim(), pw55);
    QCoreApplication::processEvents();
    bildSichern(ansicht.get(), "anlegen-warnungen");
}

// A file to take over whose key derivation would run for ages: after a
// second its progress and "Abbrechen" show; cancelling leaves no vault, no
// key and no file behind.
TEST_F(TresorAnlegenTest, UebernahmeMitLangerAbleitungAbbrechen) {
    // The file is first encoded with a cheap derivation and only then given the expensive one.
    // Encoding it with the expensive one directly would never finish here.
    Vault fremd = Vault::create("Fremd", KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}));
    fremd.setProtection(Vault::Protection::chacha20);
    VariantDictionary aes;
    aes.set("$UUID", VariantDictionary::Value::bytes(KDF::aesKdfUUID()));
    // R is the number of AES-KDF rounds: 2^62, about 4.6 * 10^18, so the derivation cannot end by
    // itself before the test cancels it.
    aes.set("R", VariantDictionary::Value::u64(1ull << 62));
    aes.set("S", VariantDictionary::Value::bytes(Bytes(32, 7)));
    std::optional<fs::path> datei = tmp / "fremd.kdbx";
    testhilfe::dateiSchreiben(*datei, ByteTools::text(mitAbleitung(fremd.encodedKDBX(CompositeKey("pw")), aes)));
    TresorUmgebung u = umgebung();
    u.oeffnen = [&](QWidget*) { return datei; };
    ansicht = std::make_unique<TresorAnlegen>(*modell, u);
    ansicht->resize(1200, 760);
    ansicht->show();
    ansicht->dateiWaehlen();
    ansicht->importPW()->setText("pw");
    ansicht->uebernehmenKnopf()->click();
    ASSERT_TRUE(modell->busy());
    // A derivation that ends quickly should not make the button flash up, so nothing shows yet.
    EXPECT_FALSE(ansicht->abbrechenKnopf()->isVisibleTo(ansicht.get()));
    // Moves the fixture's clock past the one second limit without waiting for it.
    zeit.vorspulen(std::chrono::milliseconds(1100));
    ASSERT_TRUE(modell->ableitung());
    EXPECT_TRUE(ansicht->abbrechenKnopf()->isVisibleTo(ansicht.get()));
    bildSichern(ansicht.get(), "uebernahme-lange-ableitung");
    ansicht->abbrechenKnopf()->click();
    // Returns only if the cancelled derivation really stops; running on to its end would take
    // practically forever.
    warteFrei();
    EXPECT_FALSE(modell->vault());
    EXPECT_FALSE(modell->key());
    // Cancelling is the user's own wish and not an error, so no message is left.
    EXPECT_FALSE(modell->message());
    EXPECT_FALSE(ansicht->abbrechenKnopf()->isVisibleTo(ansicht.get()));
    EXPECT_FALSE(fs::exists(tmp / "Passwörter" / "Tresor.tmv"));
}
