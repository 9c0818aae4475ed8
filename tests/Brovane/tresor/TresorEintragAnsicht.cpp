// The entry detail and its kind sections: rows, masks and reveals per kind,
// copies through the guarded clipboard, the one-time code against oathtool,
// and the actions, each checked in a plain export that keepassxc-cli and
// pykeepass read.
#include "Brovane/tresor/TresorEintragAnsicht.h"

#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include "Brovane/tresor/TresorArtAbschnitt.h"
#include "Brovane/tresor/TresorNotizen.h"
#include "tests/Brovane/tresor/TresorFixture.h"

using namespace tresortest;

namespace {

struct TresorEintragAnsichtTest : TresorTest {
    std::unique_ptr<TresorEintragAnsicht> ansicht;
    std::vector<QUrl> geoeffnet;
    int bearbeitet = 0;

    void zeigen(const std::string& titel) {
        TresorUmgebung u = umgebung();
        u.urlOeffnen = [this](const QUrl& url) { geoeffnet.push_back(url); };
        ansicht = std::make_unique<TresorEintragAnsicht>(*modell, u, [this] { ++bearbeitet; });
        ansicht->resize(640, 900);
        ansicht->show();
        ansicht->uuidSetzen(uuid.at(titel));
        QCoreApplication::processEvents();
    }
    QWidget* inhalt() { return ansicht->inhalt(); }
    QString text(const QString& name) {
        QLabel* l = wert(inhalt(), name);
        return l ? l->text() : QStringLiteral("<fehlt>");
    }
    QToolButton* knopfNamens(const QString& name) { return inhalt()->findChild<QToolButton*>(name); }
    // Presses a button of the content; the content is built anew afterwards.
    void druecken(const QString& text) {
        QAbstractButton* b = knopf(inhalt(), text);
        ASSERT_TRUE(b) << text.toStdString();
        ASSERT_TRUE(b->isEnabled()) << text.toStdString();
        b->click();
        QCoreApplication::processEvents();
        warteFrei();
    }
    void klicken(const QString& name) {
        QToolButton* b = knopfNamens(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(TresorEintragAnsichtTest, KarteMitPinUndAbgelaufen) {
    tresorBauen();
    zeigen("Visa");
    EXPECT_EQ(ansicht->titel(), QStringLiteral("Visa"));
    EXPECT_EQ(text("Kartennummer"), QStringLiteral("•••• 1111"));
    EXPECT_EQ(text("Prüfnummer (CVV)"), QStringLiteral("••••"));
    EXPECT_EQ(text("PIN"), QStringLiteral("••••"));
    EXPECT_EQ(text("Gültig bis"), QStringLiteral("01/24 – abgelaufen"));
    EXPECT_TRUE(wert(inhalt(), "Gültig bis")->styleSheet().contains("#d70015"));
    // A card without password has no password row.
    EXPECT_EQ(wert(inhalt(), "Passwort"), nullptr);
    EXPECT_EQ(knopfNamens("kopieren:Kartennummer")->toolTip(), QStringLiteral("Nummer kopieren (30 s)"));
    klicken("auge:PIN");
    EXPECT_EQ(text("PIN"), QStringLiteral("4711"));
    EXPECT_EQ(text("Prüfnummer (CVV)"), QStringLiteral("••••"));
    EXPECT_EQ(knopfNamens("auge:PIN")->toolTip(), QStringLiteral("Verbergen"));
    // Shown secrets cannot be selected (the primary selection would keep them).
    EXPECT_EQ(wert(inhalt(), "PIN")->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(wert(inhalt(), "Karteninhaber")->textInteractionFlags(), Qt::TextSelectableByMouse);
    bildSichern(ansicht.get(), "detail-karte-pin");
    klicken("kopieren:Kartennummer");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4111111111111111"));
    EXPECT_EQ(text("Kartennummer"), QStringLiteral("•••• 1111"));
}

TEST_F(TresorEintragAnsichtTest, WlanEintrag) {
    tresorBauen();
    zeigen("Heimnetz");
    EXPECT_EQ(text("Netzwerkname"), QStringLiteral("Heimnetz-5G"));
    EXPECT_EQ(text("Sicherheit"), QStringLiteral("WPA/WPA2/WPA3"));
    EXPECT_EQ(text("Verstecktes Netz"), QStringLiteral("Ja"));
    EXPECT_EQ(text("Passwort"), QStringLiteral("••••••••••••"));
    auto* qr = inhalt()->findChild<QCheckBox*>();
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->text(), QStringLiteral("QR-Code zum Verbinden zeigen"));
    EXPECT_FALSE(qr->isChecked());
    klicken("auge:Passwort");
    EXPECT_TRUE(ansicht->reveal());
    EXPECT_EQ(text("Passwort"), QStringLiteral("wlan-passwort-lang"));
    bildSichern(ansicht.get(), "detail-wlan");
    // Another entry hides the password again and counts as activity.
    const auto vorher = modell->lastActivity();
    zeit.vorspulen(seconds(5));
    ansicht->uuidSetzen(uuid["Girokonto"]);
    EXPECT_FALSE(ansicht->reveal());
    EXPECT_GT(modell->lastActivity(), vorher);
    EXPECT_EQ(text("IBAN"), QStringLiteral("DE•• •••• 3000"));
    klicken("kopieren:IBAN");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("DE89370400440532013000"));
    // The detail's reveal opens every secret and disables the field eyes.
    klicken("auge:Passwort");
    EXPECT_EQ(text("IBAN"), QStringLiteral("DE89 3704 0044 0532 0130 00"));
    EXPECT_EQ(text("PIN"), QStringLiteral("1234"));
    EXPECT_FALSE(knopfNamens("auge:PIN")->isEnabled());
    EXPECT_EQ(knopfNamens("auge:PIN")->toolTip(), QStringLiteral("Verbergen"));
}

TEST_F(TresorEintragAnsichtTest, ZugangLinksCodesUndWeitereFelder) {
    tresorBauen();
    zeigen("Mail");
    EXPECT_EQ(text("Benutzername"), QStringLiteral("anna@example.org"));
    EXPECT_EQ(text("Webseite"), QStringLiteral("https://mail.example.org/login"));
    EXPECT_EQ(text("Tags"), QStringLiteral("Arbeit, Mail"));
    EXPECT_EQ(text("Wiederherstellung"), QStringLiteral("••••••••"));
    EXPECT_EQ(wert(inhalt(), "otp"), nullptr);
    EXPECT_EQ(text("Gruppe"), QStringLiteral("Arbeit"));
    klicken("oeffnen:Webseite");
    ASSERT_EQ(geoeffnet.size(), 1u);
    EXPECT_EQ(geoeffnet[0], QUrl("https://mail.example.org/login"));
    // The one-time code of the injected second, as oathtool computes it.
    const std::string erwartet = testhilfe::befehlAusgabe("oathtool --totp -b " + otpGeheimnis +
                                                          " -N '2025-03-14 09:00:00 UTC'");
    EXPECT_EQ(text("Einmalcode").toStdString() + "\n", erwartet);
    klicken("kopieren:Einmalcode");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString() + "\n", erwartet);
    klicken("kopieren:Wiederherstellung");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ABCD-EFGH"));
    bildSichern(ansicht.get(), "detail-mail");

    // Web addresses other than http and https get no open button; the text stays.
    const struct {
        const char* url;
        bool knopf;
    } urls[] = {{"HTTPS://example.org", true}, {"http://example.org", true}, {"ftp://example.org", false},
                {"example.org", false},        {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
                {"httpx://example.org", false}};
    for (const auto& u : urls) {
        SCOPED_TRACE(u.url);
        modell->eintrag(uuid["Mail"])->setFieldValue("URL", u.url);
        modell->setRevision(modell->revision() + 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(text("Webseite"), QString::fromUtf8(u.url));
        EXPECT_EQ(knopfNamens("oeffnen:Webseite") != nullptr, u.knopf);
    }
    // A bad one-time code gets no row.
    modell->eintrag(uuid["Mail"])->setFieldValue("otp", "otpauth://totp/Mail?secret=1!");
    modell->setRevision(modell->revision() + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(wert(inhalt(), "Einmalcode"), nullptr);
    EXPECT_EQ(wert(inhalt(), "otp"), nullptr);
}

TEST_F(TresorEintragAnsichtTest, ArtenMitFeldlisteUndOhneAbschnitt) {
    tresorBauen();
    zeigen("GitHub Passkey");
    EXPECT_EQ(text("Dienst (Relying Party, z. B. github.com)"), QStringLiteral("github.com"));
    EXPECT_EQ(text("Credential-ID"), QStringLiteral("••••"));
    EXPECT_EQ(wert(inhalt(), "User-Handle"), nullptr);
    ansicht->uuidSetzen(uuid["NAS"]);
    EXPECT_EQ(text("Gerät oder Hostname"), QStringLiteral("nas.local"));
    EXPECT_EQ(text("Port"), QStringLiteral("22"));
    // No stored password, but the kind has one: twelve bullets.
    EXPECT_EQ(text("Passwort"), QStringLiteral("••••••••••••"));
    ansicht->uuidSetzen(uuid["Tresorcode Keller"]);
    EXPECT_EQ(inhalt()->findChild<TresorArtAbschnitt*>(), nullptr);
    // The notes are shown by the notes view, each paragraph a label of rich text.
    auto* notizen = inhalt()->findChild<TresorNotizen*>("wert:Notizen");
    ASSERT_TRUE(notizen);
    QStringList absaetze;
    for (QLabel* l : notizen->findChildren<QLabel*>()) {
        QTextDocument d;
        d.setHtml(l->text());
        absaetze << d.toPlainText();
    }
    EXPECT_EQ(absaetze, QStringList{QStringLiteral("Links neben der Tür.")});
    ansicht->uuidSetzen(uuid["Tagebuch"]);
    EXPECT_EQ(text("Gruppe"), QStringLiteral("🔒 Geheim › Reisen"));
}

TEST_F(TresorEintragAnsichtTest, AktionenLandenInDerExportiertenDatei) {
    tresorBauen();
    const auto v = modell->vault();
    VaultEntry rclone = *v->entryByUUID(uuid["rclone"]);
    rclone.setMarkedForReview(true);
    VaultEntry mail = *v->entryByUUID(uuid["Mail"]);
    v->addHistorySnapshot(mail, [](const VaultEntry& e) { e.setProtectedValue("Password", "neues-Passwort-99"); },
                          zeit.uhr()());
    modell->aenderungSpeichern();
    warteFrei();

    zeigen("rclone");
    ASSERT_TRUE(knopf(inhalt(), QStringLiteral("Geprüft")));
    druecken(QStringLiteral("Geprüft"));
    EXPECT_EQ(knopf(inhalt(), QStringLiteral("Geprüft")), nullptr);
    auto json = pykeepassExport();
    for (const auto& t : json.at("rclone").at("tags")) EXPECT_NE(t, "Prüfen");

    ansicht->uuidSetzen(uuid["Mail"]);
    EXPECT_EQ(json.at("Mail").at("password"), "neues-Passwort-99");
    EXPECT_TRUE(knopf(inhalt(), QStringLiteral("Bearbeiten")));
    druecken(QStringLiteral("Wiederherstellen"));
    json = pykeepassExport();
    EXPECT_EQ(json.at("Mail").at("password"), "Kiefer-Möwe-Zange-91");
    EXPECT_EQ(json.at("Mail").at("history"), 2);

    druecken(QStringLiteral("In den Papierkorb"));
    EXPECT_TRUE(knopf(inhalt(), QStringLiteral("Zurückholen")));
    EXPECT_EQ(knopf(inhalt(), QStringLiteral("Bearbeiten")), nullptr);
    bildSichern(ansicht.get(), "detail-papierkorb");
    json = pykeepassExport();
    const std::string korb = modell->vault()->recycleBinGroup()->name();
    EXPECT_EQ(json.at("Mail").at("group"), korb);
    EXPECT_NE(keepassxcListe().find(korb + "/Mail"), std::string::npos);

    druecken(QStringLiteral("Zurückholen"));
    json = pykeepassExport();
    EXPECT_EQ(json.at("Mail").at("group"), "Arbeit");
    EXPECT_NE(keepassxcListe().find("Arbeit/Mail"), std::string::npos);

    // "Endgültig löschen" asks first; only the dialog's button deletes.
    ansicht->uuidSetzen(uuid["Alte Seite"]);
    antwort = false;
    druecken(QStringLiteral("Endgültig löschen"));
    ASSERT_EQ(fragen.size(), 1u);
    EXPECT_EQ(fragen[0].text, QStringLiteral("Endgültig löschen? Das lässt sich nicht rückgängig machen."));
    EXPECT_EQ(fragen[0].handeln, QStringLiteral("Endgültig löschen"));
    EXPECT_TRUE(modell->eintrag(uuid["Alte Seite"]));
    antwort = true;
    druecken(QStringLiteral("Endgültig löschen"));
    EXPECT_FALSE(modell->eintrag(uuid["Alte Seite"]));
    EXPECT_TRUE(ansicht->titel().isEmpty());
    json = pykeepassExport();
    EXPECT_FALSE(json.contains("Alte Seite"));
    EXPECT_EQ(keepassxcListe().find("Alte Seite"), std::string::npos);
    EXPECT_NE(keepassxcListe().find("Visa"), std::string::npos);
}
