/*
 * Runs a real vault model inside a test without real delays, file dialogs or recycle bin, by
 * handing it replacements that the test steers or reads back. A test creates a vault first, then
 * builds views on the model and moves the clock forward by hand. Work in the model finishes
 * through the Qt event loop, so each step that starts some has to be followed by a wait before its
 * result is checked. Free helpers rewrite a vault file's header and find widgets by text or object
 * name. Two further helpers let outside programs read an export, so the file format is checked by
 * code other than the model's own.
 */
#pragma once
// A vault model on a temporary shared folder with a virtual clock, and a
// vault made for the view tests: all nine kinds, three groups of the general
// part, a group of the hidden part, one entry in the recycle bin, the hidden
// part open.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <map>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/GeschuetzteZwischenablage.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/SperrSignale.h"
#include "Brovane/tresor/TresorUmgebung.h"
#include "VaultCore/ByteReader.h"
#include "VaultCore/Digest.h"
#include "VaultCore/VariantDictionary.h"
#include "VaultCore/VaultGroup.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace tresortest {

namespace fs = std::filesystem;
using namespace std::chrono;

// Delays that pass only when the test moves the virtual clock on.
struct VirtuelleZeit {
    milliseconds jetzt{0};
    system_clock::time_point basis = sys_days(year(2025) / 3 / 14) + hours(9);
    struct Termin {
        milliseconds faellig;
        // Becomes null when the object is destroyed, which turns the pending action into a no-op
        // instead of a call into a dead object.
        QPointer<QObject> ziel;
        std::function<void()> aktion;
        // Order of registration; it breaks ties between actions due at the same moment, so they
        // run first in, first out.
        int nummer;
    };
    std::vector<Termin> termine;
    int zaehler = 0;

    // The returned function keeps a pointer to this object and reads the time at each call, so
    // this object must stay in place and outlive every model that uses it.
    PasswoerterModell::Uhr uhr() {
        return [this] { return basis + jetzt; };
    }
    PasswoerterModell::Verzoegerung verzoegerung() {
        return [this](milliseconds ms, QObject* ziel, std::function<void()> f) {
            termine.push_back({jetzt + ms, ziel, std::move(f), zaehler++});
        };
    }
    // Runs what falls due within the span, in order of due time, and ends exactly at the requested
    // time. With an action registered at 0 for 1000 ms, advancing by 900 runs nothing; advancing
    // by 200 more runs it with the clock at 1000 and then leaves the clock at 1100.
    void vorspulen(milliseconds dauer) {
        const milliseconds ende = jetzt + dauer;
        for (;;) {
            auto naechster = std::min_element(termine.begin(), termine.end(), [](const Termin& a, const Termin& b) {
                return a.faellig != b.faellig ? a.faellig < b.faellig : a.nummer < b.nummer;
            });
            if (naechster == termine.end() || naechster->faellig > ende) break;
            // Taken out of the list before it runs, because the action may register a new delay
            // and the push_back would invalidate the iterator.
            Termin t = std::move(*naechster);
            termine.erase(naechster);
            // The clock stands at the due time while the action runs, so a follow-up delay counts
            // from there and still runs in this call if it falls within the span.
            jetzt = t.faellig;
            if (t.ziel) t.aktion();
        }
        jetzt = ende;
    }
};

inline const QString erstesPw = QStringLiteral("Lampe Wolke Tisch Fluss Garten 42");
inline const QString zweitesPw = QStringLiteral("Nebel Kompass Birke Anker Stern 17");
inline const std::string otpGeheimnis = "JBSWY3DPEHPK3PXP";

inline void bildSichern(QWidget* w, const std::string& name) {
    // Content built anew by a queued redraw is laid out on the next turns of the loop.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    testhilfe::testbild(w, QString::fromStdString(name));
}

// The file with its KDF field replaced and the header's hash made anew: its
// key can only be checked after the derivation the field asks for.
inline Bytes mitAbleitung(const Bytes& kdbx, const VariantDictionary& kdf) {
    ByteReader r(kdbx);
    // The signature and version at the start of a KDBX file, 8 and 4 bytes, are carried over
    // unchanged.
    r.readView(12);
    Bytes kopf(kdbx.begin(), kdbx.begin() + 12);
    for (;;) {
        // Each KDBX 4 header field is one byte of id, four bytes of little-endian length, then the
        // data. Id 11 holds the key derivation parameters and id 0 ends the header.
        const std::uint8_t id = r.readView(1)[0];
        const std::uint32_t laenge = r.readUInt32();
        const ByteView daten = r.readView(laenge);
        const Bytes neu = id == 11 ? kdf.encoded() : Bytes(daten.begin(), daten.end());
        kopf.push_back(id);
        // The length is written from the new data, since the replaced field need not be as long as
        // the old one.
        const Bytes l = ByteTools::uint32LE(static_cast<std::uint32_t>(neu.size()));
        kopf.insert(kopf.end(), l.begin(), l.end());
        kopf.insert(kopf.end(), neu.begin(), neu.end());
        if (id == 0) break;
    }
    // Skips the old SHA-256 of the header, so that the rest copied below starts right behind it.
    // That rest still begins with the old keyed header checksum, which needs the derived key to be
    // checked.
    r.readView(32);
    const SecureBytes hash = Digest::sha256(kopf);
    Bytes datei = kopf;
    datei.insert(datei.end(), hash.begin(), hash.end());
    const auto rest = kdbx.begin() + static_cast<std::ptrdiff_t>(r.position());
    datei.insert(datei.end(), rest, kdbx.end());
    return datei;
}


// Quotes a path for the shell command lines below, so spaces in it do no harm; the path itself
// must hold no single quote.
inline std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

template <typename T = QAbstractButton>
T* knopf(QWidget* w, const QString& text) {
    // Searches all descendants, hidden ones too, and takes the first whose text matches exactly;
    // null if there is none.
    for (T* b : w->findChildren<T*>())
        if (b->text() == text) return b;
    return nullptr;
}

inline QLabel* wert(QWidget* w, const QString& name) { return w->findChild<QLabel*>("wert:" + name); }

// The member order matters: the model is built from the folder, clock, signals and clipboard
// declared above it, and is destroyed before them.
struct TresorTest : ::testing::Test {
    TresorTest() {
        testhilfe::qtAnwendung();
        Symbole::themaEinrichten();
    }

    // Before the members that need the application (the clipboard).
    bool anwendung_ = (testhilfe::qtAnwendung(), true);
    testhilfe::TempOrdner tmp;
    VirtuelleZeit zeit;
    SperrSignale signale{QDBusConnection(QString()), QDBusConnection(QString())};
    GeschuetzteZwischenablage ablage{QGuiApplication::clipboard()};
    std::vector<fs::path> papierkorb;
    std::vector<TresorUmgebung::Frage> fragen;
    // The reply given to every question a view asks; set it to false before the step that should
    // be declined.
    bool antwort = true;
    std::unique_ptr<PasswoerterModell> modell = neuesModell();
    std::map<std::string, std::string> uuid;

    // Can be called again for a second model on the same folder, which then shares the clock,
    // signals and clipboard with the first.
    std::unique_ptr<PasswoerterModell> neuesModell() {
        PasswoerterModell::Umgebung u;
        u.uhr = zeit.uhr();
        u.verzoegerung = zeit.verzoegerung();
        u.geraeteSicherungen = tmp / "geraet";
        u.papierkorb = [this](const fs::path& p) {
            papierkorb.push_back(p);
            // Moves the file within the temporary folder and returns its new place; "a.tmv"
            // becomes "korb-a.tmv".
            const fs::path ziel = tmp / ("korb-" + p.filename().string());
            fs::rename(p, ziel);
            return ziel;
        };
        u.sperrSignale = &signale;
        u.zwischenablage = &ablage;
        return std::make_unique<PasswoerterModell>(tmp.pfad(), u);
    }

    TresorUmgebung umgebung() {
        TresorUmgebung u;
        u.nachfrage = [this](QWidget*, const TresorUmgebung::Frage& f) {
            fragen.push_back(f);
            return antwort;
        };
        // Both file choices return no path, so a test that needs one must put its own function in.
        u.speichernUnter = [](QWidget*, const QString&) { return std::optional<fs::path>(); };
        u.oeffnen = [](QWidget*) { return std::optional<fs::path>(); };
        u.urlOeffnen = [](const QUrl&) {};
        return u;
    }

    void warteFrei() {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(testhilfe::warteBis([&] { return !modell->busy() && !modell->speichertGerade(); }, 180000));
    }

    void anlegen(bool mitGeheim = true) {
        bool fertig = false;
        // Without the hidden part no second password is passed, and tests that use secret() need
        // it.
        modell->anlegen(erstesPw, Vault::Protection::both, mitGeheim ? std::optional(zweitesPw) : std::nullopt,
                        [&] { fertig = true; });
        ASSERT_TRUE(testhilfe::warteBis([&] { return fertig; }, 180000));
        ASSERT_FALSE(modell->message()) << modell->message()->toStdString();
        ASSERT_TRUE(modell->vault());
    }

    XMLNodePtr eintrag(const std::shared_ptr<Vault>& v, const std::string& titel, EntryKind art, const std::string& user,
                       const std::string& pw, const XMLNodePtr& gruppe,
                       std::initializer_list<std::pair<const char*, const char*>> felder = {}, bool geschuetzt = false) {
        // A null group means the root group of the vault passed in, not of the model's general
        // part.
        const XMLNodePtr n = v->addEntry(titel, user, pw, "", "", gruppe ? gruppe : v->rootGroup(), zeit.uhr()());
        const VaultEntry e{n};
        e.setKind(art);
        for (const auto& [k, w] : felder) {
            // These names are protected even without the flag. "KPEX_PASSKEY_CREDENTIAL_ID"
            // matches the prefix ending in C; "KPEX_PASSKEY_USERNAME" matches the one ending in U
            // but is taken out again below, so it stays plain even when the flag is set.
            const bool schuetzen = geschuetzt || std::string_view(k) == "Prüfnummer" || std::string_view(k) == "PIN" ||
                                   std::string_view(k) == "Kartennummer" || std::string_view(k) == "IBAN" ||
                                   std::string_view(k).starts_with("KPEX_PASSKEY_C") ||
                                   std::string_view(k).starts_with("KPEX_PASSKEY_U") ||
                                   std::string_view(k) == "Ausweisnummer";
            if (schuetzen && std::string_view(k) != "KPEX_PASSKEY_USERNAME")
                e.setProtectedValue(k, w);
            else
                e.setFieldValue(k, w);
        }
        // Keyed by title alone across both parts, so a repeated title replaces the earlier id.
        uuid[titel] = e.uuid();
        return n;
    }

    // The vault of the view tests, saved.
    void tresorBauen() {
        anlegen(true);
        const auto v = modell->vault();
        const auto g = modell->secret();
        ASSERT_TRUE(g);
        const XMLNodePtr arbeit = VaultGroup::addGroup("Arbeit", v->rootGroup(), zeit.uhr()());
        const XMLNodePtr privat = VaultGroup::addGroup("Privat", v->rootGroup(), zeit.uhr()());
        const XMLNodePtr bank = VaultGroup::addGroup("Bank & Karten", privat, zeit.uhr()());
        const XMLNodePtr mail = eintrag(v, "Mail", EntryKind::password, "anna@example.org", "Kiefer-Möwe-Zange-91", arbeit);
        VaultEntry m{mail};
        m.setFieldValue("URL", "https://mail.example.org/login");
        m.setFieldValue("otp", "otpauth://totp/Mail?secret=" + otpGeheimnis);
        m.setFieldValue("Notes", "Zweitfaktor auf dem Telefon.");
        m.setProtectedValue("Wiederherstellung", "ABCD-EFGH");
        m.setTags({"Arbeit", "Mail"});
        eintrag(v, "Heimnetz", EntryKind::wlan, "", "wlan-passwort-lang", privat,
                {{"SSID", "Heimnetz-5G"}, {"Sicherheit", ""}, {"Versteckt", "Ja"}});
        // "01/24" lies before the virtual clock's start in March 2025, so this card counts as
        // expired.
        eintrag(v, "Visa", EntryKind::card, "", "", bank,
                {{"Karteninhaber", "Anna Muster"},
                 {"Kartennummer", "4111 1111 1111 1111"},
                 {"Gültig bis", "01/24"},
                 {"Prüfnummer", "123"},
                 {"PIN", "4711"}});
        eintrag(v, "rclone", EntryKind::key, "", "Schluessel-Satz-lang-genug", arbeit, {{"Verwendung", "rclone crypt"}});
        eintrag(v, "GitHub Passkey", EntryKind::passkey, "", "", arbeit,
                {{"KPEX_PASSKEY_RELYING_PARTY", "github.com"},
                 {"KPEX_PASSKEY_USERNAME", "anna"},
                 {"KPEX_PASSKEY_CREDENTIAL_ID", "Y3JlZC1pZA"}});
        const XMLNodePtr notiz = eintrag(v, "Tresorcode Keller", EntryKind::info, "", "", nullptr);
        VaultEntry{notiz}.setFieldValue("Notes", "Links neben der Tür.");
        eintrag(v, "Girokonto", EntryKind::banking, "anna", "Online-Banking-Satz-99", bank,
                {{"Bank", "Sparkasse"}, {"Kontoinhaber", "Anna Muster"}, {"IBAN", "de89 3704 0044 0532 0130 00"},
                 {"BIC", "COBADEFFXXX"}, {"PIN", "1234"}});
        eintrag(v, "Personalausweis", EntryKind::identity, "", "", privat,
                {{"Vorname", "Anna"}, {"Nachname", "Muster"}, {"Ausweisart", "Personalausweis"},
                 {"Ausweisnummer", "L01X00T47"}});
        eintrag(v, "NAS", EntryKind::device, "admin", "", arbeit,
                {{"Gerät", "nas.local"}, {"IP-Adresse", "192.168.1.20"}, {"Protokoll", "SSH"}, {"Port", "22"}});
        const XMLNodePtr alt = eintrag(v, "Alte Seite", EntryKind::password, "anna", "alt-und-weg", nullptr);
        // The entry is first added to the root group and then moved, as the bin takes an existing
        // node.
        v->moveToRecycleBin(alt, zeit.uhr()());
        const XMLNodePtr reisen = VaultGroup::addGroup("Reisen", g->rootGroup(), zeit.uhr()());
        // Goes into the hidden vault, so its group must come from that vault's root as well.
        eintrag(g, "Tagebuch", EntryKind::password, "anna", "Tinte-Feder-Papier-7", reisen);
        // The nodes were changed directly up to here; this one call saves them, and the wait must
        // come before the message is checked.
        modell->aenderungSpeichern();
        warteFrei();
        ASSERT_FALSE(modell->message()) << modell->message()->toStdString();
    }

    // A plain KDBX export of the open vault, read by pykeepass: title -> group name (absent: not there).
    nlohmann::json pykeepassExport() {
        const fs::path datei = tmp / "export.kdbx";
        // Removes an earlier export, so a failed one cannot pass by leaving old content to be
        // read.
        fs::remove(datei);
        bool fertig = false;
        modell->kdbxExportieren(datei, [&] { fertig = true; });
        EXPECT_TRUE(testhilfe::warteBis([&] { return fertig; }, 180000));
        warteFrei();
        // The script takes the whole file as the password, so a trailing newline would make it
        // wrong.
        testhilfe::dateiSchreiben(tmp / "pw", erstesPw.toStdString());
        testhilfe::dateiSchreiben(tmp / "lesen.py", R"(
import sys, json
from pykeepass import PyKeePass
kp = PyKeePass(sys.argv[1], password=open(sys.argv[2], encoding='utf-8').read())
out = {}
for e in kp.entries:
    out[e.title] = {'group': e.group.name, 'tags': e.tags or [], 'history': len(e.history), 'password': e.password}
print(json.dumps(out))
)");
        // If the script fails and prints no JSON, parse throws and the test fails here.
        return nlohmann::json::parse(testhilfe::befehlAusgabe("/usr/bin/python3 " + q(tmp / "lesen.py") + " " +
                                                              q(datei) + " " + q(tmp / "pw")));
    }
    // The same export as keepassxc-cli lists it, recursively.
    std::string keepassxcListe() {
        // Reads the export and password file that pykeepassExport leaves behind, so that must have
        // run first in the same test.
        const fs::path datei = tmp / "export.kdbx";
        return testhilfe::befehlAusgabe("keepassxc-cli ls -R -f -q " + q(datei) + " < " + q(tmp / "pw") +
                                        " 2>/dev/null");
    }
};

}  // namespace tresortest
