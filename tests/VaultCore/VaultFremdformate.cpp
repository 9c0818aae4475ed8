// Vaults as other KeePass programs write them: other ciphers, key
// derivations and compression settings, a key file without password, and XML
// with the elements and habits of KeePass 2.x, KeeWeb and Strongbox. Each
// opens, saves and opens again elsewhere, or ends with a clear message.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "VaultCore/ChaCha20.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultError.h"
#include "tests/hilfe/VaultFehler.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

using testhilfe::befehlAusgabe;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

// Umlaut, sharp s and an emoji take two, two and four bytes in UTF-8, so a program that reads the
// password in another encoding derives another key and cannot open the file.
const std::string passwort = "Fremd-Grüße 🔑";

// Quotes a path for the shell, so that spaces and special characters stay part of one argument.
// The path itself must not contain a single quote, since that would end the quoting early.
std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// pykeepass's own template at low cost, turned into the variant the name
// asks for, with one entry; then the file's settings as pykeepass reads them.
const char* variante = R"(
import sys, os
from construct import Container
from pykeepass import PyKeePass
from pykeepass.pykeepass import BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD
from pykeepass.kdbx_parsing.kdbx4 import kdf_uuids
ordner, art = sys.argv[1], sys.argv[2]
pw = open(ordner + '/pw', encoding='utf-8').read()
kp = PyKeePass(BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD)
h = kp.kdbx.header.value.dynamic_header
d = h.kdf_parameters.data.dict
d['I'].value = 1
d['M'].value = 64 * 1024
d['P'].value = 1
if 'aeskdf' in art:
    for k in ('M', 'I', 'P', 'V'):
        del d[k]
    d['$UUID'].value = kdf_uuids['aeskdf']
    d['R'] = Container(type=0x05, key='R', value=1000, next_byte=0)
if 'argon2id' in art:
    d['$UUID'].value = kdf_uuids['argon2id']
if 'chacha20' in art:
    h.cipher_id.data = 'chacha20'
    h.encryption_iv.data = os.urandom(12)
if 'twofish' in art:
    h.cipher_id.data = 'twofish'
if 'ungepackt' in art:
    h.compression_flags.data.compression = False
if 'salsa20' in art:
    kp.kdbx.body.payload.inner_header.protected_stream_id.data = 'salsa20'
    kp.kdbx.body.payload.inner_header.protected_stream_key.data = os.urandom(32)
del kp.kdbx.header['data']
kp.password = pw
e = kp.add_entry(kp.root_group, 'Bank', 'anna', 'ge<heim>', url='https://bank.example', notes='Zeile 1\nZeile 2')
e.set_custom_property('Farbe', 'blau')
kp.save(ordner + '/' + art + '.kdbx')
)";

// Opens a file with the password from "pw" and prints one JSON object with the settings and the
// first entry. Cipher, compression and key derivation come from the file's own header, so the test
// learns what was really written and not what this program believes it wrote. The key derivation
// is given as the hex digits of its UUID.
const char* lesen = R"(
import sys, json
from pykeepass import PyKeePass
ordner, datei = sys.argv[1], sys.argv[2]
kp = PyKeePass(datei, password=open(ordner + '/pw', encoding='utf-8').read())
h = kp.kdbx.header.value.dynamic_header
e = kp.entries[0]
print(json.dumps({'cipher': h.cipher_id.data, 'gepackt': bool(h.compression_flags.data.compression),
                  'kdf': kp.kdbx.header.value.dynamic_header.kdf_parameters.data.dict['$UUID'].value.hex(),
                  'title': e.title, 'password': e.password, 'custom': e.custom_properties}))
)";

// Gives each test a folder of its own with the password file and both scripts. The tests exchange
// files with pykeepass and keepassxc-cli only through this folder.
class VaultFremdformate : public ::testing::Test {
protected:
    void SetUp() override {
        // Written without a line end: the scripts read the whole file as the password, so a
        // trailing newline would become part of it.
        dateiSchreiben(ordner / "pw", passwort);
        dateiSchreiben(ordner / "variante.py", variante);
        dateiSchreiben(ordner / "lesen.py", lesen);
    }
    // Both scripts expect the folder first and their own argument second. The argument goes into
    // the command unquoted, so a caller that passes a path has to wrap it in q() first, while
    // plain variant names can go as they are.
    std::string python(const std::string& skript, const std::string& argument) {
        return befehlAusgabe("/usr/bin/python3 " + q(ordner / skript) + " " + q(ordner.pfad()) + " " + argument);
    }
    // Feeds the password through standard input, so it does not appear on the command line. What
    // has to follow the database path, such as an entry path, goes into danach. Error output is
    // thrown away, so a failed command shows up only as missing text in the result; the tests
    // therefore look for expected content.
    std::string keepassxc(const std::string& befehl, const std::filesystem::path& datei, const std::string& danach = "") {
        return befehlAusgabe("keepassxc-cli " + befehl + " -q " + q(datei) + " " + danach + " < " + q(ordner / "pw") +
                             " 2>/dev/null");
    }
    void schreiben(const std::filesystem::path& datei, const Bytes& bytes) { dateiSchreiben(datei, ByteTools::text(bytes)); }

    testhilfe::TempOrdner ordner;
};

// Called with a lambda that should fail, and gives back the VaultError to compare, so kind and
// carried value can be checked together.
constexpr auto fehler = &testhilfe::vaultFehler;

// keepassxc's XML export without the lines that hold times and without the
// items keepassxc adds to Meta's custom data on every export.
std::string ohneZeiten(const std::string& xml) {
    std::string out;
    bool ueberspringen = false;
    std::string vorige;
    // The range a to e is one line without its newline. If the text does not end in a newline, e
    // is set to the end, so the last line is handled too and a = e + 1 then ends the loop.
    for (std::size_t a = 0, e; a < xml.size(); a = e + 1) {
        e = xml.find('\n', a);
        if (e == std::string::npos) e = xml.size();
        const std::string z = xml.substr(a, e - a);
        if (z.find("<Key>_LAST_MODIFIED<") != std::string::npos ||
            z.find("<Key>KPXC_DECRYPTION_TIME_PREFERENCE<") != std::string::npos) {
            // Drop the item: its "<Item>" line is already out, so take it back.
            out.resize(out.size() - vorige.size() - 1);
            // The key line itself is not copied, and the flag drops the rest of the item. For the
            // line taken back just before, a tab and "<Item>" are 7 characters, so 8 are cut off
            // with the newline.
            ueberspringen = true;
        } else if (ueberspringen) {
            // The closing line switches the flag off but is still dropped, as this branch copies
            // nothing. The next "<Item>" line is then copied normally, which the step above needs
            // if that item has to go as well.
            ueberspringen = z.find("</Item>") == std::string::npos;
        } else if (z.find("Time>") == std::string::npos && z.find("Changed>") == std::string::npos) {
            out.append(z).push_back('\n');
        }
        // Remembered for skipped lines too, so it is the line directly before the next one,
        // whatever happened to it.
        vorige = z;
    }
    return out;
}

// XML in the manner of KeePass 2.x (KDBX 4.1 elements, CR LF line ends, a
// byte-order mark) with what other writers leave out or add: a group without
// a name, a group and an entry without times, ISO times, an empty protected
// value written as an empty-element tag, custom icons, an attachment
// reference, auto-type, a history version, meta custom data and deleted
// objects. "{{...}}" marks a protected value, filled in document order.
const char* fremdesXml =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
    "<KeePassFile>\r\n"
    "\t<Meta>\r\n"
    "\t\t<Generator>KeePass</Generator>\r\n"
    "\t\t<DatabaseName>Fremd</DatabaseName>\r\n"
    "\t\t<DefaultUserName />\r\n"
    "\t\t<MemoryProtection>\r\n"
    "\t\t\t<ProtectTitle>False</ProtectTitle>\r\n"
    "\t\t\t<ProtectPassword>True</ProtectPassword>\r\n"
    "\t\t</MemoryProtection>\r\n"
    "\t\t<CustomIcons>\r\n"
    "\t\t\t<Icon>\r\n"
    "\t\t\t\t<UUID>ICEiIyQlJicoKSorLC0uLw==</UUID>\r\n"
    "\t\t\t\t<Data>iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==</Data>\r\n"
    "\t\t\t\t<Name>Punkt</Name>\r\n"
    "\t\t\t</Icon>\r\n"
    "\t\t</CustomIcons>\r\n"
    "\t\t<RecycleBinEnabled>True</RecycleBinEnabled>\r\n"
    "\t\t<RecycleBinUUID>AAAAAAAAAAAAAAAAAAAAAA==</RecycleBinUUID>\r\n"
    "\t\t<HistoryMaxItems>-1</HistoryMaxItems>\r\n"
    "\t\t<CustomData>\r\n"
    "\t\t\t<Item>\r\n"
    "\t\t\t\t<Key>Plugin.Einstellung</Key>\r\n"
    "\t\t\t\t<Value>an</Value>\r\n"
    "\t\t\t</Item>\r\n"
    "\t\t</CustomData>\r\n"
    "\t</Meta>\r\n"
    "\t<Root>\r\n"
    "\t\t<Group>\r\n"
    "\t\t\t<UUID>AAECAwQFBgcICQoLDA0ODw==</UUID>\r\n"
    "\t\t\t<Name />\r\n"
    "\t\t\t<Notes />\r\n"
    "\t\t\t<IconID>49</IconID>\r\n"
    "\t\t\t<Times>\r\n"
    "\t\t\t\t<CreationTime>2023-05-01T10:00:00Z</CreationTime>\r\n"
    "\t\t\t\t<LastModificationTime>2023-05-01T10:00:00Z</LastModificationTime>\r\n"
    "\t\t\t</Times>\r\n"
    "\t\t\t<IsExpanded>True</IsExpanded>\r\n"
    "\t\t\t<EnableAutoType>null</EnableAutoType>\r\n"
    "\t\t\t<LastTopVisibleEntry>AAAAAAAAAAAAAAAAAAAAAA==</LastTopVisibleEntry>\r\n"
    "\t\t\t<Entry>\r\n"
    "\t\t\t\t<UUID>EBESExQVFhcYGRobHB0eHw==</UUID>\r\n"
    "\t\t\t\t<IconID>0</IconID>\r\n"
    "\t\t\t\t<CustomIconUUID>ICEiIyQlJicoKSorLC0uLw==</CustomIconUUID>\r\n"
    "\t\t\t\t<ForegroundColor />\r\n"
    "\t\t\t\t<Tags>Bank;Alt</Tags>\r\n"
    "\t\t\t\t<QualityCheck>False</QualityCheck>\r\n"
    "\t\t\t\t<Times>\r\n"
    "\t\t\t\t\t<CreationTime>gPcj3Q4AAAA=</CreationTime>\r\n"
    "\t\t\t\t\t<ExpiryTime>2030-01-01T00:00:00+01:00</ExpiryTime>\r\n"
    "\t\t\t\t\t<Expires>True</Expires>\r\n"
    "\t\t\t\t\t<UsageCount>3</UsageCount>\r\n"
    "\t\t\t\t</Times>\r\n"
    "\t\t\t\t<String>\r\n\t\t\t\t\t<Key>Notes</Key>\r\n\t\t\t\t\t<Value>Zeile 1&#xD;&#xA;Zeile 2</Value>\r\n\t\t\t\t</String>\r\n"
    "\t\t\t\t<String>\r\n\t\t\t\t\t<Key>Password</Key>\r\n\t\t\t\t\t<Value Protected=\"True\">{{ge\"heim <&>}}</Value>\r\n\t\t\t\t</String>\r\n"
    "\t\t\t\t<String>\r\n\t\t\t\t\t<Key>PIN</Key>\r\n\t\t\t\t\t<Value Protected=\"True\" />\r\n\t\t\t\t</String>\r\n"
    "\t\t\t\t<String>\r\n\t\t\t\t\t<Key>Title</Key>\r\n\t\t\t\t\t<Value>Bank</Value>\r\n\t\t\t\t</String>\r\n"
    "\t\t\t\t<String>\r\n\t\t\t\t\t<Key>URL</Key>\r\n\t\t\t\t\t<Value>https://bank.example</Value>\r\n\t\t\t\t</String>\r\n"
    "\t\t\t\t<String>\r\n\t\t\t\t\t<Key>UserName</Key>\r\n\t\t\t\t\t<Value>anna</Value>\r\n\t\t\t\t</String>\r\n"
    "\t\t\t\t<Binary>\r\n\t\t\t\t\t<Key>a.bin</Key>\r\n\t\t\t\t\t<Value Ref=\"0\" />\r\n\t\t\t\t</Binary>\r\n"
    "\t\t\t\t<AutoType>\r\n"
    "\t\t\t\t\t<Enabled>True</Enabled>\r\n"
    "\t\t\t\t\t<DataTransferObfuscation>0</DataTransferObfuscation>\r\n"
    "\t\t\t\t\t<Association>\r\n\t\t\t\t\t\t<Window>Bank*</Window>\r\n\t\t\t\t\t\t<KeystrokeSequence />\r\n\t\t\t\t\t</Association>\r\n"
    "\t\t\t\t</AutoType>\r\n"
    "\t\t\t\t<History>\r\n"
    "\t\t\t\t\t<Entry>\r\n"
    "\t\t\t\t\t\t<UUID>EBESExQVFhcYGRobHB0eHw==</UUID>\r\n"
    "\t\t\t\t\t\t<String>\r\n\t\t\t\t\t\t\t<Key>Title</Key>\r\n\t\t\t\t\t\t\t<Value>Bank</Value>\r\n\t\t\t\t\t\t</String>\r\n"
    "\t\t\t\t\t\t<String>\r\n\t\t\t\t\t\t\t<Key>Password</Key>\r\n\t\t\t\t\t\t\t<Value Protected=\"True\">{{alt}}</Value>\r\n\t\t\t\t\t\t</String>\r\n"
    "\t\t\t\t\t</Entry>\r\n"
    "\t\t\t\t</History>\r\n"
    "\t\t\t</Entry>\r\n"
    "\t\t\t<Group>\r\n"
    "\t\t\t\t<UUID>MDEyMzQ1Njc4OTo7PD0+Pw==</UUID>\r\n"
    "\t\t\t\t<Entry>\r\n"
    "\t\t\t\t\t<UUID>QEFCQ0RFRkdISUpLTE1OTw==</UUID>\r\n"
    "\t\t\t\t\t<String>\r\n\t\t\t\t\t\t<Key>Title</Key>\r\n\t\t\t\t\t\t<Value>Knapp</Value>\r\n\t\t\t\t\t</String>\r\n"
    "\t\t\t\t\t<String>\r\n\t\t\t\t\t\t<Key>Password</Key>\r\n\t\t\t\t\t\t<Value Protected=\"True\">{{kurz}}</Value>\r\n\t\t\t\t\t</String>\r\n"
    "\t\t\t\t</Entry>\r\n"
    "\t\t\t</Group>\r\n"
    "\t\t</Group>\r\n"
    "\t\t<DeletedObjects>\r\n"
    "\t\t\t<DeletedObject>\r\n"
    "\t\t\t\t<UUID>UFFSU1RVVldYWVpbXF1eXw==</UUID>\r\n"
    "\t\t\t\t<DeletionTime>APeRdw4AAAA=</DeletionTime>\r\n"
    "\t\t\t</DeletedObject>\r\n"
    "\t\t</DeletedObjects>\r\n"
    "\t</Root>\r\n"
    "</KeePassFile>\r\n";

// The XML with its protected values XORed with the inner stream and in base64.
std::string mitGeschuetztenWerten(std::string xml, ByteView innerKey) {
    // One stream serves all values and moves on by the length of each. The first value has 11
    // bytes, so "alt" in the history uses bytes 11 to 13 of the stream and "kurz" bytes 14 to 17.
    // An extra, missing or reordered value would make all later ones unreadable. The empty PIN
    // uses up nothing.
    ChaCha20 strom = ChaCha20::kdbxInnerStream(innerKey);
    // Searching from the start again is enough: a replaced marker is gone and base64 has no
    // braces, so the next hit is the next value in document order and the loop ends after the
    // last. Every "{{" needs its "}}".
    for (std::size_t a; (a = xml.find("{{")) != std::string::npos;) {
        const std::size_t e = xml.find("}}", a);
        const std::string klar = xml.substr(a + 2, e - a - 2);
        Bytes b(klar.begin(), klar.end());
        strom.applyInPlace(b);
        // Replaces the braces as well: "{{alt}}" is 7 characters and becomes the 4 base64
        // characters of 3 encrypted bytes. Characters such as < and & in a value need no escaping,
        // because they vanish here before the XML is parsed.
        xml.replace(a, e + 2 - a, ByteTools::base64(b));
    }
    return xml;
}

}  // namespace

TEST_F(VaultFremdformate, ChiffrenSchluesselableitungenUndPacken) {
    struct Fall {
        // Serves as the script's argument and as the file name. The script looks for parts of it,
        // so "chacha20-aeskdf-ungepackt" changes three settings at once; what is not named stays
        // as in the template.
        const char* art;
        // Empty if the file must open. If set, the three fields after it are not looked at.
        std::optional<VaultError> fehler;
        KDBXFile::Cipher cipher;
        bool gepackt;
        bool aesKdf;
    };
    const Fall faelle[] = {
        {"chacha20-aeskdf-ungepackt", {}, KDBXFile::Cipher::chacha20, false, true},
        {"argon2id", {}, KDBXFile::Cipher::aes256, true, false},
        {"twofish", VaultError::unsupportedCipher("Twofish"), {}, {}, {}},
        {"salsa20", VaultError::unsupportedCipher("Salsa20"), {}, {}, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        python("variante.py", f.art);
        const auto datei = ordner / (std::string(f.art) + ".kdbx");
        const std::string bytes = dateiLesen(datei);
        // Twofish is named in the outer header. Salsa20 protects the values inside and is named in
        // the encrypted part, so that refusal can only come after the file has been decrypted with
        // the right key.
        if (f.fehler) {
            const VaultError e = fehler([&] { Vault::open(ByteTools::view(bytes), CompositeKey(passwort)); });
            EXPECT_EQ(e, *f.fehler);
            // The text is the same for both, so the comparison above is what proves that the right
            // cipher was reported.
            EXPECT_STREQ(e.what(), "Bitte in KeePassXC auf ChaCha20 oder AES-256 umstellen");
            continue;
        }
        const Vault v = Vault::open(ByteTools::view(bytes), CompositeKey(passwort));
        EXPECT_FALSE(v.envelope);
        EXPECT_EQ(v.cipher, f.cipher);
        EXPECT_EQ(v.compressed, f.gepackt);
        // argon2() gives a null pointer for AES-KDF, which is why the variant below is read only
        // in the other case.
        EXPECT_EQ(v.kdf.argon2() == nullptr, f.aesKdf);
        if (!f.aesKdf) {
            EXPECT_EQ(v.kdf.argon2()->variant, Argon2Params::Variant::id);
        }
        // Stops the test here if the count is wrong, since the next line takes the first element
        // without asking.
        ASSERT_EQ(v.entries(true).size(), 1u);
        const VaultEntry e = v.entries(true)[0];
        EXPECT_EQ(e.title(), "Bank");
        EXPECT_EQ(e.userName(), "anna");
        EXPECT_EQ(e.fieldValue("Password"), "ge<heim>");
        EXPECT_EQ(e.url(), "https://bank.example");
        EXPECT_EQ(e.notes(), "Zeile 1\nZeile 2");
        EXPECT_EQ(e.fieldValue("Farbe"), "blau");

        // Saved here, the file keeps its settings and opens in pykeepass.
        const auto gespeichert = ordner / (std::string(f.art) + "-gespeichert.kdbx");
        // Encoded from the opened vault without setting anything, so cipher, compression and key
        // derivation have to come from what was read.
        schreiben(gespeichert, v.encoded(CompositeKey(passwort)));
        const nlohmann::json py = nlohmann::json::parse(python("lesen.py", q(gespeichert)));
        EXPECT_EQ(py["cipher"], f.cipher == KDBXFile::Cipher::chacha20 ? "chacha20" : "aes256");
        EXPECT_EQ(py["gepackt"], f.gepackt);
        // The UUIDs by which KDBX names AES-KDF and Argon2id.
        EXPECT_EQ(py["kdf"], f.aesKdf ? "c9d9f39a628a4460bf740d08c18a4fea" : "9e298b1956db4773b23dfc3ec6f0a1e6");
        EXPECT_EQ(py["title"], "Bank");
        EXPECT_EQ(py["password"], "ge<heim>");
        // Compares the whole object, so a lost custom field fails as well as an additional one.
        EXPECT_EQ(py["custom"], nlohmann::json::parse(R"({"Farbe": "blau"})"));
    }
}

TEST_F(VaultFremdformate, NurSchluesseldateiBeiKeepassxc) {
    // Without a password and without a decryption time keepassxc writes
    // KDBX 4 with AES-KDF.
    dateiSchreiben(ordner / "import.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile><Meta><DatabaseName>Nur Datei</DatabaseName></Meta>
<Root><Group><UUID>AAECAwQFBgcICQoLDA0ODw==</UUID><Name>Wurzel</Name>
<Entry><UUID>EBESExQVFhcYGRobHB0eHw==</UUID>
<String><Key>Title</Key><Value>Mail</Value></String>
<String><Key>Password</Key><Value ProtectInMemory="True">nur-datei</Value></String>
<CustomData><Item><Key>Herkunft</Key><Value>Test</Value></Item></CustomData>
</Entry></Group></Root></KeePassFile>)");
    const auto datei = ordner / "nur.kdbx";
    const auto schluessel = ordner / "s.keyx";
    // The import creates the key file as well as the vault; both are read right afterwards.
    // Standard input is empty, so the command cannot wait for an answer.
    befehlAusgabe("keepassxc-cli import -q --set-key-file " + q(schluessel) + " " + q(ordner / "import.xml") + " " +
                  q(datei) + " < /dev/null > /dev/null 2>&1");
    const std::string bytes = dateiLesen(datei);
    const std::string key = dateiLesen(schluessel);
    // std::nullopt means that no password takes part in the key at all, unlike the empty string
    // tried below.
    const CompositeKey nurDatei(std::nullopt, ByteTools::view(key));

    const Vault v = Vault::open(ByteTools::view(bytes), nurDatei);
    EXPECT_FALSE(v.kdf.argon2());
    ASSERT_EQ(v.entries(true).size(), 1u);
    EXPECT_EQ(v.entries(true)[0].fieldValue("Password"), "nur-datei");
    // An empty password is a password of its own.
    EXPECT_EQ(fehler([&] { Vault::open(ByteTools::view(bytes), CompositeKey("", ByteTools::view(key))); }),
              VaultError::wrongKey());

    const auto gespeichert = ordner / "nur-gespeichert.kdbx";
    schreiben(gespeichert, v.encoded(nurDatei));
    // Without --no-password keepassxc would expect a password as part of the key. With -a it
    // prints just that attribute and a line end.
    EXPECT_EQ(befehlAusgabe("keepassxc-cli show -q -s --no-password -k " + q(schluessel) + " -a Password " +
                            q(gespeichert) + " /Mail < /dev/null 2>/dev/null"),
              "nur-datei\n");
}

TEST_F(VaultFremdformate, XmlAndererProgramme) {
    KDBXFile f;
    f.cipher = KDBXFile::Cipher::aes256;
    // Argon2d here, as the other tests cover Argon2id and AES-KDF. The cost is kept low so that
    // the test runs quickly.
    f.kdf = KDF(Argon2Params{Argon2Params::Variant::d, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}});
    // This key is stored in the file and also encrypts the protected values below. Both must use
    // the same one, or the passwords come out as garbage.
    f.innerKey.assign(64, 7);
    // The entry refers to this attachment by its index 0. The zero byte and 0xFF would show if it
    // were treated as text on the way.
    f.binaries = {{true, {'A', 'n', 'h', 'a', 'n', 'g', 0, 1, 0xFF}}};
    const std::string xml = mitGeschuetztenWerten(fremdesXml, f.innerKey);
    f.xml.assign(xml.begin(), xml.end());
    const auto vorher = ordner / "fremd.kdbx";
    schreiben(vorher, f.write(CompositeKey(passwort).bytes).file);
    // Makes sure the hand-built file is valid for another program before this one is judged by it.
    // "Knapp" sits in the nested group, so -R is needed.
    ASSERT_NE(keepassxc("ls -R", vorher).find("Knapp"), std::string::npos) << "keepassxc liest die Vorlage";

    const Vault v = Vault::open(ByteTools::view(dateiLesen(vorher)), CompositeKey(passwort));
    EXPECT_EQ(v.name(), "Fremd");
    EXPECT_EQ(VaultGroup{v.rootGroup()}.name(), "");
    // The history version is not listed as an entry of its own: three Entry elements give two
    // results, in document order.
    const std::vector<VaultEntry> alle = v.entries(false);
    ASSERT_EQ(alle.size(), 2u);
    const VaultEntry& bank = alle[0];
    EXPECT_EQ(bank.title(), "Bank");
    EXPECT_EQ(bank.userName(), "anna");
    EXPECT_EQ(bank.fieldValue("Password"), "ge\"heim <&>");
    // The line break was written as character references. A plain CR LF in the XML would be read
    // as a single LF, so this shows that the references survive parsing.
    EXPECT_EQ(bank.notes(), "Zeile 1\r\nZeile 2");
    // The empty-element form must still yield a value node marked as protected; otherwise the PIN
    // would lose its protection on saving.
    ASSERT_TRUE(bank.valueNode("PIN") && bank.valueNode("PIN")->protectedValue);
    EXPECT_EQ(bank.fieldValue("PIN"), "");
    EXPECT_EQ(bank.tags(), (std::vector<std::string>{"Bank", "Alt"}));
    EXPECT_EQ(bank.creationTime(), KDBXTime::decode("gPcj3Q4AAAA="));
    // Midnight at +01:00 is 23:00 UTC on the day before, so the offset has to be subtracted.
    EXPECT_EQ(bank.expiryTime(), KDBXTime::decode("2029-12-31T23:00:00Z"));
    // This entry has a Times element without this time. A missing time stays empty and is not
    // replaced by a default.
    EXPECT_FALSE(bank.lastModificationTime());
    ASSERT_EQ(bank.history().size(), 1u);
    EXPECT_EQ(bank.history()[0].fieldValue("Password"), "alt");
    EXPECT_EQ(alle[1].title(), "Knapp");
    EXPECT_EQ(alle[1].fieldValue("Password"), "kurz");
    EXPECT_FALSE(alle[1].creationTime());
    // The bin is enabled in Meta, but its UUID is all zeros, which counts as no bin.
    EXPECT_FALSE(v.recycleBinUUID());

    // Saved here (with the read-back check), everything comes back, and
    // keepassxc sees the same vault as before apart from times.
    const auto nachher = ordner / "gespeichert.kdbx";
    schreiben(nachher, v.encoded(CompositeKey(passwort)));
    const Vault zurueck = Vault::open(ByteTools::view(dateiLesen(nachher)), CompositeKey(passwort));
    // Compares the whole tree, including elements that the checks above do not touch.
    EXPECT_TRUE(v.root->matches(*zurueck.root));
    EXPECT_EQ(zurueck.binaries, f.binaries);
    EXPECT_EQ(zurueck.meta()->child("CustomIcons")->child("Icon")->childText("Name"), "Punkt");
    EXPECT_EQ(zurueck.root->child("Root")->child("DeletedObjects")->children.size(), 1u);
    const std::string exportVorher = keepassxc("export -f xml", vorher);
    // These two checks also guard the comparison below: if both exports failed, two empty texts
    // would be equal.
    EXPECT_NE(exportVorher.find("a.bin"), std::string::npos);
    EXPECT_NE(exportVorher.find("Plugin.Einstellung"), std::string::npos);
    EXPECT_EQ(ohneZeiten(keepassxc("export -f xml", nachher)), ohneZeiten(exportVorher));
    // Reads a protected value of the saved file with the other program, which works only if the
    // inner stream was applied in the right order on saving.
    EXPECT_EQ(keepassxc("show -s -a Password", nachher, "/Bank"), "ge\"heim <&>\n");
}
