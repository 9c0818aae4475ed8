// What the entry detail shows beside its fields: the Wi-Fi code (read back
// with zbarimg), the reason of the review row and the formatted notes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QUrl>

#include "Brovane/tresor/TresorNotizen.h"
#include "Brovane/tresor/TresorPruefGrund.h"
#include "Brovane/tresor/TresorQRCode.h"
#include "VaultCore/Vault.h"
#include "tests/hilfe/TresorSitzung.h"

namespace {

using testhilfe::befehlAusgabe;

KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

struct TresorAnzeigenTest : ::testing::Test {
    TresorAnzeigenTest() { testhilfe::qtAnwendung(); }
    testhilfe::TempOrdner tmp;
    Vault v = Vault::create("T", billig());
    VaultEntry eintrag(const std::string& titel, const std::string& user, const std::string& pw) {
        return VaultEntry{v.addEntry(titel, user, pw, "", "", v.rootGroup())};
    }
    std::string zbar(const QImage& bild, const std::string& name) {
        const auto pfad = tmp / name;
        EXPECT_TRUE(bild.save(QString::fromStdString(pfad.string())));
        return befehlAusgabe("zbarimg --quiet --raw '" + pfad.string() + "'");
    }
};

TEST_F(TresorAnzeigenTest, WifiCodeReadsBack) {
    VaultEntry gast = eintrag("Gast", "", "egal");
    gast.setKind(EntryKind::wlan);
    gast.setFieldValue("Sicherheit", "Offen");
    EXPECT_EQ(wlanQrText(gast), "WIFI:T:nopass;S:Gast;;");
    const std::optional<QImage> bild = qrBild(wlanQrText(gast));
    ASSERT_TRUE(bild);
    // 8 pixels per module, 4 white modules around: the side is a multiple of 8, corners white.
    EXPECT_EQ(bild->width() % 8, 0);
    EXPECT_EQ(bild->width(), bild->height());
    EXPECT_EQ(bild->pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(bild->pixelColor(32, 32), QColor(Qt::black));
    EXPECT_EQ(zbar(*bild, "gast.png"), "WIFI:T:nopass;S:Gast;;\n");

    VaultEntry heim = eintrag("Heim", "", "a;b");
    heim.setKind(EntryKind::wlan);
    heim.setFieldValue("SSID", "Mein:Netz");
    heim.setFieldValue("Versteckt", "Ja");
    EXPECT_EQ(wlanQrText(heim), "WIFI:T:WPA;S:Mein\\:Netz;P:a\\;b;H:true;;");
    TresorWlanCode code(wlanQrText(heim));
    code.resize(320, 280);
    code.show();
    EXPECT_TRUE(code.hatBild());
    const QString bildPfad = testhilfe::TresorSitzung::bild(&code, "wlan-code");
    const std::string gelesen = befehlAusgabe("zbarimg --quiet --raw '" + bildPfad.toStdString() + "'");
    EXPECT_NE(gelesen.find("P:a\\;b;"), std::string::npos) << gelesen;
    EXPECT_EQ(code.findChild<QLabel*>("qrBild")->size(), QSize(200, 200));
}

TEST_F(TresorAnzeigenTest, ReviewReason) {
    EXPECT_EQ(pruefGrund(eintrag("leer", "", "")), "kein Passwort, kein Benutzer");
    EXPECT_EQ(pruefGrund(eintrag("schwach", "anna", "abc")), "schwaches Passwort");
    EXPECT_EQ(pruefGrund(eintrag("ohne", "anna", "")), "kein Passwort");
    VaultEntry karte = eintrag("Karte", "", "");
    karte.setKind(EntryKind::card);
    karte.setMarkedForReview(true);
    EXPECT_EQ(pruefGrund(karte), "markiert");
    VaultEntry info = eintrag("Info", "", "");
    info.setKind(EntryKind::info);
    EXPECT_EQ(pruefGrund(info).indexOf("kein Passwort"), -1);

    // The row as the detail shows it.
    QLabel zeile("Zu prüfen: " + pruefGrund(eintrag("leer", "", "")));
    zeile.setTextFormat(Qt::PlainText);
    zeile.adjustSize();
    zeile.show();
    testhilfe::TresorSitzung::bild(&zeile, "pruefzeile");
    EXPECT_EQ(zeile.text(), "Zu prüfen: kein Passwort, kein Benutzer");
}

TEST_F(TresorAnzeigenTest, NotesAreFormattedNeverLoaded) {
    std::vector<QUrl> geoeffnet;
    const QString text =
        "# Zugang\n\nText mit **fett**, *kursiv* und `code`.\n- Punkt\n  - tiefer\n- [x] erledigt\n- [ ] offen\n"
        "3. dritter\n> Zitat\n```\n*roh* _bleibt_\n```\n---\n<b>x</b>, [x](file:///etc/passwd) und ![i](/etc/hosts)\n"
        "[Bank](https://bank.example)";
    TresorNotizen n(text, [&](const QUrl& u) { geoeffnet.push_back(u); });
    n.resize(460, n.sizeHint().height());
    n.show();
    testhilfe::TresorSitzung::bild(&n, "notizen");

    const auto labels = n.findChildren<QLabel*>();
    const auto mitText = [&](const QString& t) -> QLabel* {
        for (QLabel* l : labels)
            if (l->text().contains(t)) return l;
        return nullptr;
    };
    QLabel* gefaehrlich = mitText("file:///etc/passwd");
    ASSERT_TRUE(gefaehrlich);
    EXPECT_TRUE(gefaehrlich->text().contains("&lt;b&gt;x&lt;/b&gt;"));
    EXPECT_FALSE(gefaehrlich->text().contains("<a "));
    EXPECT_FALSE(gefaehrlich->text().contains("<img"));
    EXPECT_TRUE(gefaehrlich->text().contains("![i](/etc/hosts)"));
    QLabel* code = n.findChild<QLabel*>("code");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), "*roh* _bleibt_");
    EXPECT_EQ(code->textFormat(), Qt::PlainText);
    ASSERT_TRUE(n.findChild<QLabel*>("punkt1"));
    EXPECT_TRUE(n.findChild<QLabel*>("erledigt"));
    EXPECT_TRUE(n.findChild<QLabel*>("offen"));
    EXPECT_TRUE(mitText("<b>fett</b>"));

    // Links open only with an allowed scheme, whatever reaches the handler.
    n.linkOeffnen("file:///etc/passwd");
    n.linkOeffnen("javascript:alert(1)");
    EXPECT_TRUE(geoeffnet.empty());
    QLabel* bank = mitText("bank.example");
    ASSERT_TRUE(bank);
    emit bank->linkActivated("https://bank.example");
    ASSERT_EQ(geoeffnet.size(), 1u);
    EXPECT_EQ(geoeffnet[0], QUrl("https://bank.example"));
}

}  // namespace
