// The vault as the model leaves it, against the KeePass programs of the
// system: the file saved as "Nur ChaCha20" and as "Nur AES-256", and the plain
// export of a "Beide" vault open in keepassxc-cli and pykeepass with every field.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QGuiApplication>

#include "Brovane/tresor/GeschuetzteZwischenablage.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/SperrSignale.h"
#include "VaultCore/KDBXTime.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using testhilfe::befehlAusgabe;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

namespace {

// Quotes a path for the shell so that spaces and umlauts pass unchanged. The path itself must not
// contain a single quote.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// Takes the vault and a file holding the password, and prints one JSON object keyed by title, so
// titles must be unique. The password file is read whole, so a newline at its end would become
// part of the password. Attachments are printed as hex because JSON strings cannot carry raw
// bytes.
const char* pykeepassLesen = R"(
import sys, json
from pykeepass import PyKeePass
datei, pw = sys.argv[1], sys.argv[2]
kp = PyKeePass(datei, password=open(pw, encoding='utf-8').read())
out = {}
for e in kp.entries:
    out[e.title] = {'username': e.username, 'password': e.password, 'url': e.url, 'notes': e.notes,
                    'custom': e.custom_properties, 'otp': e.otp, 'tags': e.tags or [], 'expires': e.expires,
                    'expiry': e.expiry_time.strftime('%Y-%m-%dT%H:%M:%S') if e.expires else '',
                    'attachments': {a.filename: a.data.hex() for a in e.attachments},
                    'group': e.group.name}
print(json.dumps(out))
)";

struct PasswoerterInterop : ::testing::Test {
    PasswoerterInterop() { testhilfe::qtAnwendung(); }

    testhilfe::TempOrdner tmp;
    SperrSignale signale{QDBusConnection(QString()), QDBusConnection(QString())};
    GeschuetzteZwischenablage ablage{QGuiApplication::clipboard()};

    // The model borrows signale and ablage by pointer, so it must be gone before the fixture is.
    // No clock is set, so saves happen in real time.
    std::unique_ptr<PasswoerterModell> modell() {
        PasswoerterModell::Umgebung u;
        u.geraeteSicherungen = tmp / "geraet";
        u.sperrSignale = &signale;
        u.zwischenablage = &ablage;
        return std::make_unique<PasswoerterModell>(tmp.pfad(), u);
    }
    // Waits for running work and for pending saves, as either alone could leave an older file on
    // disk. A message counts as a failure even if the file looks right.
    void warte(PasswoerterModell& m) {
        ASSERT_TRUE(testhilfe::warteBis([&] { return !m.busy() && !m.speichertGerade(); }, 180000));
        ASSERT_FALSE(m.message()) << m.message()->toStdString();
    }
    // The password comes from the file "pw" through standard input, and error output is dropped,
    // so a failed command shows up as missing text in the comparison.
    std::string keepassxc(const std::string& befehl, const fs::path& datei, const std::string& danach) {
        return befehlAusgabe("keepassxc-cli " + befehl + " -q " + q(datei) + " " + danach + " < " + q(tmp / "pw") +
                             " 2>/dev/null");
    }

    // Every field of the entry as both programs read the file.
    void pruefen(const fs::path& datei) {
        // The same checks run for three files; the trace says which one failed.
        SCOPED_TRACE(datei.filename().string());
        // The values come one per line in the order of the -a options. The notes hold a line break
        // and take two lines, and -s shows protected values in clear.
        EXPECT_EQ(keepassxc("show -s -a Title -a UserName -a Password -a URL -a Notes -a PIN -a otp", datei, "Bank"),
                  "Bank\nanna\nge\"heim <&>\nhttps://bank.example\nZeile 1\nZeile 2\n4711\n"
                  "otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV\n");
        keepassxc("attachment-export", datei, "Bank a.bin " + q(tmp / "a.bin"));
        // The length is given because the data contains a zero byte: 6 letters and 3 further bytes
        // make 9. Without it the expected string would end after "Anhang".
        EXPECT_EQ(dateiLesen(tmp / "a.bin"), std::string("Anhang\0\1\xff", 9));
        // The next file exports to the same name; a copy left here could hide a failed export.
        fs::remove(tmp / "a.bin");

        const nlohmann::json py = nlohmann::json::parse(befehlAusgabe(
            "/usr/bin/python3 " + q(tmp / "lesen.py") + " " + q(datei) + " " + q(tmp / "pw")));
        const nlohmann::json& e = py.at("Bank");
        EXPECT_EQ(e["username"], "anna");
        EXPECT_EQ(e["password"], "ge\"heim <&>");
        EXPECT_EQ(e["url"], "https://bank.example");
        EXPECT_EQ(e["notes"], "Zeile 1\nZeile 2");
        // pykeepass keeps "otp" apart from the other fields.
        EXPECT_EQ(e["custom"], (nlohmann::json{{"PIN", "4711"}}));
        EXPECT_EQ(e["otp"], "otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV");
        EXPECT_EQ(e["tags"], (nlohmann::json{"privat", "bank"}));
        EXPECT_EQ(e["expires"], true);
        EXPECT_EQ(e["expiry"], "2031-05-01T12:00:00");
        // The same 9 bytes in hex: 416e68616e67 is "Anhang", then 00, 01 and ff.
        EXPECT_EQ(e["attachments"], (nlohmann::json{{"a.bin", "416e68616e670001ff"}}));
        EXPECT_EQ(e["group"], "Passwörter");
        EXPECT_EQ(py.at("Alt")["group"], "Papierkorb");
    }
};

}  // namespace

TEST_F(PasswoerterInterop, NachAenderungenImModellLesenBeideProgramme) {
    dateiSchreiben(tmp / "pw", "erstes");
    dateiSchreiben(tmp / "lesen.py", pykeepassLesen);
    auto m = modell();
    m->anlegen("erstes", Vault::Protection::both, QString("zweites"));
    warte(*m);
    ASSERT_TRUE(m->vault() && m->secret());

    const auto v = m->vault();
    const VaultEntry e{v->addEntry("Bank", "anna", "ge\"heim <&>", "https://bank.example", "Zeile 1\nZeile 2", v->rootGroup())};
    e.setProtectedValue("PIN", "4711");
    e.setFieldValue("otp", "otpauth://totp/Bank?secret=JBFHX9CSUMMI2IFV");
    e.setTags({"privat", "bank"});
    const XMLNodePtr times = e.node->ensureChild("Times");
    times->ensureChild("Expires")->text = "True";
    times->ensureChild("ExpiryTime")->text = KDBXTime::encode(sys_days(year(2031) / 5 / 1) + hours(12));
    // Must come before the node below, which refers to the attachment by its index in binaries,
    // size() - 1 after this line.
    v->binaries.push_back({true, {'A', 'n', 'h', 'a', 'n', 'g', 0, 1, 0xff}});
    e.node->children.push_back(XMLNode::make(
        "Binary", {}, {},
        {XMLNode::make("Key", {}, "a.bin"),
         XMLNode::make("Value", {{"Ref", std::to_string(v->binaries.size() - 1)}})}));
    const XMLNodePtr alt = v->addEntry("Alt", "", "", "", "", v->rootGroup());
    m->aenderungSpeichern();
    v->moveToRecycleBin(alt, system_clock::now());
    m->aenderungSpeichern();
    // Moves the entry into the secret part and back. Its fields, tags, expiry and attachment have
    // to survive both moves, which pruefen() then confirms.
    ASSERT_EQ(m->inTeilVerschieben({e.uuid()}, true), 1);
    ASSERT_EQ(m->inTeilVerschieben({e.uuid()}, false), 1);
    warte(*m);

    const fs::path tresor = tmp / "Passwörter" / "Tresor.tmv";
    m->schutzAendern(Vault::Protection::chacha20);
    warte(*m);
    // A copy of each state is checked, since the next change of protection rewrites the vault
    // file.
    fs::copy_file(tresor, tmp / "chacha20.kdbx");
    pruefen(tmp / "chacha20.kdbx");

    m->schutzAendern(Vault::Protection::aes256);
    warte(*m);
    fs::copy_file(tresor, tmp / "aes256.kdbx");
    pruefen(tmp / "aes256.kdbx");

    m->schutzAendern(Vault::Protection::both);
    warte(*m);
    // With both layers the file no longer starts like a KDBX file, so the plain export is what the
    // other programs get to read.
    EXPECT_EQ(dateiLesen(tresor).substr(0, 4), "TMV1");
    bool fertig = false;
    m->kdbxExportieren(tmp / "export.kdbx", [&] { fertig = true; });
    ASSERT_TRUE(testhilfe::warteBis([&] { return fertig; }, 180000));
    ASSERT_FALSE(m->message());
    pruefen(tmp / "export.kdbx");
}
