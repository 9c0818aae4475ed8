// The entry editor against a real vault model: what a save writes (history,
// tags, one-time code, kinds), stepping, review, parts and recycle bin, and
// entries of every kind read back by keepassxc-cli and pykeepass.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorEintragBearbeiten.h"
#include "Brovane/tresor/TresorGenerator.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultGroup.h"
#include "tests/hilfe/TresorSitzung.h"

namespace {

using testhilfe::befehlAusgabe;
using testhilfe::dateiSchreiben;
using Bearbeiten = TresorEintragBearbeiten;

std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

struct TresorEintragBearbeitenTest : ::testing::Test {
    testhilfe::TresorSitzung s;
    bool frageAntwort = true;

    void SetUp() override { ASSERT_TRUE(s.anlegen()); }

    TresorUmgebung umgebung() {
        TresorUmgebung u;
        u.nachfrage = [this](QWidget*, const TresorUmgebung::Frage&) { return frageAntwort; };
        return u;
    }
    std::unique_ptr<Bearbeiten> oeffnen(std::optional<std::string> uuid, std::vector<std::string> reihe = {}) {
        auto b = std::make_unique<Bearbeiten>(*s.modell, umgebung(), std::move(uuid), std::nullopt, std::move(reihe));
        b->show();
        return b;
    }
    std::string neu(const std::string& titel, const std::string& user = "anna", const std::string& pw = "Lang-genug-1234!") {
        const auto v = s.modell->vault();
        const std::string uuid = VaultEntry{v->addEntry(titel, user, pw, "", "", v->rootGroup())}.uuid();
        s.modell->aenderungSpeichern();
        return uuid;
    }
    VaultEntry eintrag(const std::string& uuid) { return *s.modell->eintrag(uuid); }
    std::filesystem::path export_(const std::string& name) {
        const auto datei = s.tmp / name;
        dateiSchreiben(datei, ByteTools::text(s.modell->vault()->exportKDBX(CompositeKey("erstes"))));
        dateiSchreiben(s.tmp / "pw", "erstes");
        return datei;
    }
    std::string keepassxc(const std::string& befehl, const std::filesystem::path& datei, const std::string& danach) {
        return befehlAusgabe("keepassxc-cli " + befehl + " -q " + q(datei) + " " + danach + " < " + q(s.tmp / "pw") +
                             " 2>/dev/null");
    }
};

TEST_F(TresorEintragBearbeitenTest, NewEntryAndBlankTitle) {
    const std::size_t vorher = s.modell->vault()->entries(true).size();
    {
        auto b = oeffnen(std::nullopt);
        testhilfe::TresorSitzung::bild(b.get(), "editor-neu");
        EXPECT_EQ(b->size(), QSize(600, 640));
        EXPECT_EQ(b->warnung(), "Benutzer und Passwort fehlen");
        EXPECT_FALSE(b->papierkorbKnopf()->isVisible());
        EXPECT_TRUE(b->okKnopf()->isEnabled());
        b->titelFeld()->setText("   ");
        QTest::keyClick(b.get(), Qt::Key_Escape);
        EXPECT_FALSE(b->isVisible());
    }
    EXPECT_EQ(s.modell->vault()->entries(true).size(), vorher);

    auto b = oeffnen(std::nullopt);
    b->titelFeld()->setText("Neu");
    b->benutzerFeld()->setText("bob");
    b->passwortFeld()->setText("abc");
    EXPECT_EQ(b->warnung(), "Passwort schwach");
    b->tagsFeld()->setText(" a , ,b ");
    QTest::mouseClick(b->okKnopf(), Qt::LeftButton);
    const auto alle = s.modell->vault()->entries(true);
    ASSERT_EQ(alle.size(), vorher + 1);
    const VaultEntry e = alle.back();
    EXPECT_EQ(e.title(), "Neu");
    EXPECT_EQ(e.node->childText("Tags"), "a;b");
    EXPECT_TRUE(e.protectedPassword());
    EXPECT_TRUE(e.history().empty());
}

TEST_F(TresorEintragBearbeitenTest, SavesWithHistoryTagsAndOneTimeCode) {
    const std::string uuid = neu("Mail");
    {
        // Unchanged: nothing written.
        auto b = oeffnen(uuid);
        const auto rev = s.modell->revision();
        b->schliessen();
        EXPECT_EQ(s.modell->revision(), rev);
        EXPECT_TRUE(eintrag(uuid).history().empty());
    }
    {
        auto b = oeffnen(uuid);
        b->tagsFeld()->setText("Arbeit ,  Mail,, x");
        b->schliessen();
        EXPECT_EQ(eintrag(uuid).history().size(), 1u);
        EXPECT_EQ(eintrag(uuid).node->childText("Tags"), "Arbeit;Mail;x");
    }
    {
        auto b = oeffnen(uuid);
        EXPECT_EQ(b->formular().tags, "Arbeit, Mail, x");
        EXPECT_FALSE(b->otpFeld()->zeigt());
        b->otpFeld()->setText(" JBSW Y3DP EHPK 3PXP ");
        b->schliessen();
    }
    const VaultEntry e = eintrag(uuid);
    ASSERT_TRUE(e.valueNode("otp"));
    EXPECT_TRUE(e.valueNode("otp")->protectedValue.has_value());
    EXPECT_EQ(e.fieldValue("otp"), "otpauth://totp/?secret=JBSWY3DPEHPK3PXP");
    EXPECT_EQ(e.history().size(), 2u);

    // keepassxc-cli reads the code our field gives, as oathtool computes it.
    const auto datei = export_("otp.kdbx");
    std::string ihrer, erwartet;
    for (int versuch = 0; versuch < 3; ++versuch) {
        ihrer = keepassxc("show -t", datei, "Mail");
        erwartet = befehlAusgabe("oathtool --totp -b JBSWY3DPEHPK3PXP");
        if (ihrer == erwartet) break;
    }
    EXPECT_EQ(ihrer, erwartet);

    {
        auto b = oeffnen(uuid);
        b->otpFeld()->setText("OTPAUTH://totp/x?secret=ABC");
        b->schliessen();
        EXPECT_EQ(eintrag(uuid).fieldValue("otp"), "OTPAUTH://totp/x?secret=ABC");
        auto c = oeffnen(uuid);
        c->otpFeld()->setText("  ");
        c->schliessen();
        EXPECT_FALSE(eintrag(uuid).valueNode("otp"));
    }
}

TEST_F(TresorEintragBearbeitenTest, ReviewMarksExpiryAndWarnings) {
    const std::string uuid = neu("Bank", "anna", "abc");
    eintrag(uuid).markReviewed(s.modell->jetzt());
    ASSERT_TRUE(eintrag(uuid).hasReviewMark());
    {
        auto b = oeffnen(uuid);
        EXPECT_TRUE(b->geprueftKnopf()->isVisible());
        b->notizenFeld()->setPlainText("nur Notizen");
        b->schliessen();
        EXPECT_TRUE(eintrag(uuid).hasReviewMark());
    }
    {
        auto b = oeffnen(uuid);
        b->passwortFeld()->setText("ein-viel-besseres-Passwort-77");
        b->laeuftAbFeld()->setChecked(true);
        b->schliessen();
        EXPECT_FALSE(eintrag(uuid).hasReviewMark());
        EXPECT_TRUE(eintrag(uuid).expiryTime());
    }
    const std::string vorher = eintrag(uuid).node->child("Times")->childText("ExpiryTime");
    {
        auto b = oeffnen(uuid);
        EXPECT_TRUE(b->laeuftAbFeld()->isChecked());
        b->laeuftAbFeld()->setChecked(false);
        b->schliessen();
    }
    EXPECT_EQ(eintrag(uuid).node->child("Times")->childText("Expires"), "False");
    EXPECT_EQ(eintrag(uuid).node->child("Times")->childText("ExpiryTime"), vorher);

    auto b = oeffnen(std::nullopt);
    b->artFeld()->setCurrentIndex(1);  // WLAN: no user name needed
    EXPECT_EQ(b->warnung(), "Passwort fehlt");
    b->artFeld()->setCurrentIndex(5);  // Information: nothing needed
    EXPECT_EQ(b->warnung(), "");
}

TEST_F(TresorEintragBearbeitenTest, SteppingReviewAndRecycleBin) {
    const std::vector<std::string> reihe{neu("Eins"), neu("Zwei", ""), neu("Drei")};
    auto b = oeffnen(reihe[1], reihe);
    EXPECT_EQ(b->positionText()->text(), "2 / 3");
    EXPECT_TRUE(b->zurueckKnopf()->isEnabled());
    EXPECT_TRUE(b->weiterKnopf()->isEnabled());
    EXPECT_TRUE(b->geprueftKnopf()->isVisible());
    b->titelFeld()->setText(" ");
    EXPECT_FALSE(b->okKnopf()->isEnabled());
    EXPECT_FALSE(b->weiterKnopf()->isEnabled());
    EXPECT_FALSE(b->geprueftKnopf()->isEnabled());
    b->titelFeld()->setText("Zwei!");
    // Stepping saves first.
    b->blaettern(1);
    EXPECT_EQ(eintrag(reihe[1]).title(), "Zwei!");
    EXPECT_EQ(b->uuid(), reihe[2]);
    EXPECT_FALSE(b->weiterKnopf()->isEnabled());
    b->blaettern(-1);
    b->geprueftUndWeiter();
    EXPECT_FALSE(eintrag(reihe[1]).needsReview());
    EXPECT_EQ(b->uuid(), reihe[2]);

    // The last one into the recycle bin opens the one before it.
    frageAntwort = false;
    EXPECT_FALSE(b->papierkorbFragen());
    frageAntwort = true;
    EXPECT_TRUE(b->papierkorbFragen());
    EXPECT_TRUE(s.modell->vault()->isInRecycleBin(eintrag(reihe[2]).node));
    EXPECT_EQ(b->uuid(), reihe[1]);
    EXPECT_EQ(b->reihenfolge().size(), 2u);

    auto einzeln = oeffnen(reihe[0], {reihe[0]});
    EXPECT_TRUE(einzeln->papierkorbFragen());
    EXPECT_FALSE(einzeln->isVisible());
}

TEST_F(TresorEintragBearbeitenTest, KindsFieldsAndChecks) {
    auto b = oeffnen(std::nullopt);
    b->titelFeld()->setText("Visa");
    b->artFeld()->setCurrentIndex(2);  // Kreditkarte
    auto* nummer = qobject_cast<GeheimEingabe*>(b->feldEditor("Kartennummer"));
    ASSERT_TRUE(nummer);
    EXPECT_FALSE(nummer->zeigt());
    EXPECT_FALSE(b->feldPruefung("Kartennummer"));
    b->feldZeigenUmschalten("Kartennummer");
    nummer = qobject_cast<GeheimEingabe*>(b->feldEditor("Kartennummer"));
    nummer->setText("4111 1111 1111 1111");
    ASSERT_TRUE(b->feldPruefung("Kartennummer"));
    EXPECT_EQ(b->feldPruefung("Kartennummer")->text(), "Visa · Prüfziffer stimmt");
    qobject_cast<QLineEdit*>(b->feldEditor("Gültig bis"))->setText("01/20");
    EXPECT_EQ(b->feldPruefung("Gültig bis")->text(), "Abgelaufen");
    qobject_cast<QLineEdit*>(b->feldEditor("Gültig bis"))->setText("13/30");
    EXPECT_FALSE(b->feldPruefung("Gültig bis")->isVisibleTo(b.get()));
    qobject_cast<QLineEdit*>(b->feldEditor("Gültig bis"))->setText("12/29");
    qobject_cast<QLineEdit*>(b->feldEditor("PIN"))->setText("1234");
    testhilfe::TresorSitzung::bild(b.get(), "editor-karte");
    nummer->setText("4111 1111 111");
    EXPECT_EQ(b->feldPruefung("Kartennummer")->text(), "Prüfziffer stimmt nicht – bitte Nummer prüfen");
    nummer->setText("4111 1111 1111 1111");

    // With everything revealed, one eye hides everything again.
    b->revealSetzen(true);
    EXPECT_TRUE(b->passwortFeld()->zeigt());
    EXPECT_TRUE(qobject_cast<GeheimEingabe*>(b->feldEditor("PIN"))->zeigt());
    b->feldZeigenUmschalten("PIN");
    EXPECT_FALSE(b->formular().reveal);
    EXPECT_FALSE(b->passwortFeld()->zeigt());
    EXPECT_FALSE(qobject_cast<GeheimEingabe*>(b->feldEditor("Kartennummer"))->zeigt());

    // Card to banking: the card's fields stay, PIN serves both.
    b->artFeld()->setCurrentIndex(6);
    qobject_cast<QLineEdit*>(b->feldEditor("Bank"))->setText("Sparkasse");
    b->schliessen();
    const VaultEntry e = s.modell->vault()->entries(true).back();
    EXPECT_EQ(e.kind(), EntryKind::banking);
    EXPECT_EQ(e.fieldValue("PIN"), "1234");
    EXPECT_FALSE(e.valueNode("Kartennummer"));  // never written for banking
    EXPECT_EQ(e.fieldValue("Bank"), "Sparkasse");

    // A Wi-Fi entry without its choices gets them as soon as the rows show, and a save writes them.
    const std::string wlan = neu("Heim", "", "wlan-Passwort-123");
    eintrag(wlan).setKind(EntryKind::wlan);
    auto w = oeffnen(wlan);
    EXPECT_EQ(qobject_cast<QComboBox*>(w->feldEditor("Sicherheit"))->currentText(), "WPA/WPA2/WPA3");
    w->schliessen();
    EXPECT_EQ(eintrag(wlan).fieldValue("Versteckt"), "Nein");
    EXPECT_EQ(eintrag(wlan).history().size(), 1u);

    // A value from another program stays an option.
    const std::string geraet = neu("NAS");
    eintrag(geraet).setKind(EntryKind::device);
    eintrag(geraet).setFieldValue("Protokoll", "Telnet");
    auto d = oeffnen(geraet);
    auto* protokoll = qobject_cast<QComboBox*>(d->feldEditor("Protokoll"));
    EXPECT_EQ(protokoll->currentText(), "Telnet");
    EXPECT_EQ(protokoll->count(), 9);
}

TEST_F(TresorEintragBearbeitenTest, GeneratorHandsBackIntoThePassword) {
    auto b = oeffnen(std::nullopt);
    b->generatorOeffnen();
    ASSERT_TRUE(b->generatorPopover());
    const QString wert = b->generatorPopover()->generator()->wert();
    QTest::mouseClick(b->generatorPopover()->generator()->uebernehmenKnopf(), Qt::LeftButton);
    EXPECT_EQ(b->formular().password, wert);
    EXPECT_TRUE(b->passwortFeld()->zeigt());
    ASSERT_TRUE(testhilfe::warteBis([&] { return !b->generatorPopover(); }, 2000));
}

TEST_F(TresorEintragBearbeitenTest, EveryKindReadsInOtherPrograms) {
    const std::map<std::string, std::string> werte{
        {"SSID", "Heimnetz"}, {"Karteninhaber", "Anna A"}, {"Kartennummer", "4111111111111111"},
        {"Gültig bis", "12/29"}, {"Prüfnummer", "123"}, {"PIN", "4711"}, {"Verwendung", "rclone"},
        {"KPEX_PASSKEY_RELYING_PARTY", "example.org"}, {"KPEX_PASSKEY_USERNAME", "anna"},
        {"KPEX_PASSKEY_CREDENTIAL_ID", "Y3JlZA"}, {"KPEX_PASSKEY_USER_HANDLE", "aGFuZGxl"},
        {"KPEX_PASSKEY_PRIVATE_KEY_PEM", "-----BEGIN PRIVATE KEY-----\nMC4=\n-----END PRIVATE KEY-----"},
        {"Bank", "Sparkasse"}, {"Kontoinhaber", "Anna A"}, {"IBAN", "DE89370400440532013000"}, {"BIC", "COBADEFFXXX"},
        {"Vorname", "Anna"}, {"Nachname", "A"}, {"Geburtsdatum", "01.02.1990"}, {"Ausweisnummer", "L01X00T47"},
        {"Ausgestellt von", "Stadt"}, {"Ausweis gültig bis", "2030"}, {"Adresse", "Weg 1"}, {"E-Mail", "a@b.example"},
        {"Telefon", "0123"}, {"Gerät", "nas.local"}, {"IP-Adresse", "192.168.1.2"}, {"Port", "22"}};
    for (std::size_t i = 0; i < EntryKind::allCases.size(); ++i) {
        auto b = oeffnen(std::nullopt);
        b->artFeld()->setCurrentIndex(static_cast<int>(i));
        b->titelFeld()->setText("Art " + QString::fromUtf8(EntryKind(EntryKind::allCases[i]).rawValue().data()));
        b->benutzerFeld()->setText("anna");
        b->passwortFeld()->setText("Passwort-der-Art-" + QString::number(i));
        b->revealSetzen(true);
        for (const EntryKind::Field& f : EntryKind(EntryKind::allCases[i]).fields())
            if (auto* l = qobject_cast<QLineEdit*>(b->feldEditor(f.key)); l && werte.count(f.key))
                l->setText(QString::fromStdString(werte.at(f.key)));
        b->schliessen();
    }
    const auto datei = export_("arten.kdbx");
    dateiSchreiben(s.tmp / "lesen.py", R"(
import sys, json
from pykeepass import PyKeePass
kp = PyKeePass(sys.argv[1], password='erstes')
out = {}
for e in kp.entries:
    if not e.title.startswith('Art '): continue
    el = e._element
    typ = el.xpath('CustomData/Item[Key="Tiloma.Typ"]/Value/text()')
    felder = {}
    for s in el.findall('String'):
        k = s.findtext('Key'); v = s.find('Value')
        felder[k] = [v.text or '', v.get('Protected') == 'True']
    out[e.title] = {'typ': typ[0] if typ else None, 'felder': felder}
print(json.dumps(out))
)");
    const nlohmann::json py =
        nlohmann::json::parse(befehlAusgabe("/usr/bin/python3 " + q(s.tmp / "lesen.py") + " " + q(datei)));
    ASSERT_EQ(py.size(), 9u);
    for (EntryKind k : EntryKind::allCases) {
        const std::string titel = "Art " + std::string(k.rawValue());
        const nlohmann::json& e = py.at(titel);
        if (k == EntryKind::password)
            EXPECT_TRUE(e["typ"].is_null());
        else
            EXPECT_EQ(e["typ"], std::string(k.rawValue()));
        EXPECT_EQ(e["felder"]["Password"][1], true) << titel;
        const std::string show = keepassxc("show -s --all", datei, q(std::filesystem::path(titel)));
        for (const EntryKind::Field& f : k.fields()) {
            if (!f.choices.empty()) continue;
            ASSERT_TRUE(e["felder"].contains(f.key)) << titel << " " << f.key;
            EXPECT_EQ(e["felder"][f.key][0], werte.at(f.key)) << f.key;
            EXPECT_EQ(e["felder"][f.key][1], f.isProtected) << f.key;
            if (f.key.find('\n') == std::string::npos && werte.at(f.key).find('\n') == std::string::npos)
                EXPECT_NE(show.find(werte.at(f.key)), std::string::npos) << titel << " " << f.key << "\n" << show;
        }
    }
}

TEST(TresorEintragBearbeitenGeheim, HiddenPartAndLock) {
    testhilfe::TresorSitzung s;
    ASSERT_TRUE(s.anlegen(QString("zweites")));
    ASSERT_TRUE(s.modell->secret());
    const auto v = s.modell->vault();
    const std::string uuid = VaultEntry{v->addEntry("Tagebuch", "anna", "Lang-genug-1234!", "", "", v->rootGroup())}.uuid();
    s.modell->aenderungSpeichern();
    TresorUmgebung u;
    u.nachfrage = [](QWidget*, const TresorUmgebung::Frage&) { return true; };
    {
        Bearbeiten b(*s.modell, u, uuid, std::nullopt, {uuid});
        b.show();
        ASSERT_TRUE(b.teilKnopf()->isVisible());
        EXPECT_EQ(b.teilKnopf()->text(), "Geheim");
        b.notizenFeld()->setPlainText("privat");
        QTest::mouseClick(b.teilKnopf(), Qt::LeftButton);
        EXPECT_TRUE(b.imGeheimenTeil());
        EXPECT_EQ(b.teilKnopf()->text(), "Allgemein");
        EXPECT_EQ(s.modell->toast(), QString("In den geheimen Teil verschoben"));
        // OK keeps it where it is now.
        QTest::mouseClick(b.okKnopf(), Qt::LeftButton);
    }
    EXPECT_TRUE(s.modell->secret()->entryByUUID(uuid));
    EXPECT_FALSE(s.modell->vault()->entryByUUID(uuid));
    ASSERT_TRUE(s.gespeichert());

    // A lock closes an open editor unsaved.
    {
        Bearbeiten b(*s.modell, u, uuid, std::nullopt, {});
        b.show();
        b.titelFeld()->setText("geändert");
        s.modell->sperren();
        EXPECT_FALSE(b.isVisible());
        EXPECT_TRUE(b.formular().title.isEmpty());
    }
    ASSERT_TRUE(s.entsperren("erstes"));
    EXPECT_FALSE(s.modell->eintrag(uuid));
    s.modell->sperren();
    ASSERT_TRUE(s.entsperren("zweites"));
    const auto e = s.modell->eintrag(uuid);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title(), "Tagebuch");
    EXPECT_EQ(e->notes(), "privat");
    EXPECT_EQ(e->history().size(), 1u);
}

}  // namespace
