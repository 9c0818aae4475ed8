// A vault against the KeePass programs of the system: files of pykeepass and
// keepassxc-cli open here, and ours open there with every field.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "VaultCore/Envelope.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultError.h"
#include "VaultCore/XMLTreeReader.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

using testhilfe::befehlAusgabe;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

// Umlauts, a character outside the Basic Multilingual Plane, a comma and double quotes check that
// both sides derive the key from the same UTF-8 bytes. The text reaches the other programs through
// files and standard input, not through a command line, so the shell has no chance to interpret
// the quotes.
const std::string passwort = "Grüße, 🔑 und \"mehr\"";

// Single quotes keep spaces and dollar signs in a path away from the shell. Nothing inside is
// escaped, so the path itself must not contain a single quote.
std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Each open and each save runs the key derivation once more, so the Argon2id parameters are kept
// low to spare the tests that time.
KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

// pykeepass's own template (Argon2d, AES-256) at low cost, with one entry of
// every field kind, an attachment, a subgroup and elements no KeePass program
// knows.
const char* pykeepassAnlegen = R"(
import sys
from lxml import etree
from pykeepass import PyKeePass
from pykeepass.pykeepass import BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD
ordner = sys.argv[1]
kp = PyKeePass(BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD)
d = kp.kdbx.header.value.dynamic_header.kdf_parameters.data.dict
d['I'].value = 1
d['M'].value = 64 * 1024
d['P'].value = 1
del kp.kdbx.header['data']
kp.password = open(ordner + '/pw', encoding='utf-8').read()
e = kp.add_entry(kp.root_group, 'Bank', 'anna', 'ge"heim <&>', url='https://bank.example', notes='Zeile 1\nZeile 2')
e.set_custom_property('Farbe', 'blau')
e.add_attachment(kp.add_binary(b'Anhang\x00\x01\xff', compressed=False, protected=True), 'a.bin')
etree.SubElement(e._element, 'Fremdes').text = 'bleibt'
etree.SubElement(kp.tree.find('Meta'), 'FremdMeta').text = 'auch'
g = kp.add_group(kp.root_group, 'Unter')
kp.add_entry(g, 'Zweiter', 'bob', 'pw2')
kp.save(ordner + '/py.kdbx')
)";

// Prints every entry of a file as pykeepass reads it.
const char* pykeepassLesen = R"(
import sys, json
from pykeepass import PyKeePass
ordner, datei = sys.argv[1], sys.argv[2]
kp = PyKeePass(datei, password=open(ordner + '/pw', encoding='utf-8').read())
out = []
for e in kp.entries:
    out.append({'title': e.title, 'username': e.username, 'password': e.password, 'url': e.url,
                'notes': e.notes, 'custom': e.custom_properties,
                'attachments': [a.data.hex() for a in e.attachments]})
print(json.dumps({'version': list(kp.version), 'entries': out}))
)";

// googletest builds a new fixture object for each test and runs SetUp before the body. A test
// therefore finds the password files and both Python scripts in place, and what it produces itself
// goes into the same folder.
class VaultInterop : public ::testing::Test {
protected:
    void SetUp() override {
        // No line break follows the password here: the Python scripts take the whole file content
        // as the password, so a trailing newline would become part of it.
        dateiSchreiben(ordner / "pw", passwort);
        // The password stands here twice, one per line, because keepassxc-cli asks for a new
        // database password and then for its repetition. The import and db-create calls read this
        // file.
        dateiSchreiben(ordner / "pw2", passwort + "\n" + passwort + "\n");
        dateiSchreiben(ordner / "anlegen.py", pykeepassAnlegen);
        dateiSchreiben(ordner / "lesen.py", pykeepassLesen);
    }

    // The script receives the folder as its first argument without the caller's help. The text in
    // argumente is appended as it stands, so callers quote paths with q themselves; an empty text
    // leaves just the folder.
    std::string python(const std::string& skript, const std::string& argumente) {
        return befehlAusgabe("/usr/bin/python3 " + q(ordner / skript) + " " + q(ordner.pfad()) + " " + argumente);
    }
    // If the script fails and prints no JSON, parse throws, and the test ends there instead of
    // comparing against an empty result.
    nlohmann::json pykeepass(const std::filesystem::path& datei) { return nlohmann::json::parse(python("lesen.py", q(datei))); }
    // Builds command, options, database path, further arguments and input redirection in that
    // order; "export -f xml" becomes keepassxc-cli export -f xml -q 'file' < 'folder/pw'. The
    // first input line unlocks the database. Error output is dropped and -q silences the prompt,
    // so that the tests can compare the result exactly. The text in danach is not quoted here.
    std::string keepassxc(const std::string& befehl, const std::filesystem::path& datei, const std::string& danach = "",
                          const std::string& eingabe = "pw") {
        return befehlAusgabe("keepassxc-cli " + befehl + " -q " + q(datei) + " " + danach + " < " + q(ordner / eingabe) +
                             " 2>/dev/null");
    }
    // Opens a file with the shared password, and with the raw content of a key file if one is
    // given. The content is not parsed here; that is left to CompositeKey.
    Vault oeffnen(const std::filesystem::path& datei, std::optional<std::filesystem::path> schluesseldatei = {}) {
        const std::string bytes = dateiLesen(datei);
        // Declared outside the if so that the string is still alive when the view of it is used in
        // the call below.
        std::string key;
        if (schluesseldatei) key = dateiLesen(*schluesseldatei);
        return Vault::open(ByteTools::view(bytes), CompositeKey(passwort, schluesseldatei
                                                                              ? std::optional(ByteTools::view(key))
                                                                              : std::nullopt));
    }
    void schreiben(const std::filesystem::path& datei, const Bytes& bytes) { dateiSchreiben(datei, ByteTools::text(bytes)); }

    // It is built anew with each fixture object, which is why names such as py.kdbx and
    // gespeichert.kdbx can recur in several tests.
    testhilfe::TempOrdner ordner;
};

// keepassxc's XML export without the lines that hold times, and without the
// two items that keepassxc itself puts into Meta's custom data on every
// export (a time stamp and its own setting, in changing order).
std::string ohneZeiten(const std::string& xml) {
    // The views point into xml, which outlives them as the caller's argument; the lines that are
    // kept are copied into out.
    std::vector<std::string_view> zeilen;
    // A last line without a line break ends at the end of the text. A final line break adds no
    // empty line: for "a\n" the second round would start at 2, which is the size, so the loop
    // ends.
    for (std::size_t a = 0, e; a < xml.size(); a = e + 1) {
        e = xml.find('\n', a);
        if (e == std::string::npos) e = xml.size();
        zeilen.emplace_back(xml.data() + a, e - a);
    }
    std::string out;
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const std::string_view z = zeilen[i];
        // The item's name is on the line after its opening tag, so the decision needs a look
        // ahead; the bound on i + 1 protects that access on the last line. Relies on the export
        // putting each element on a line of its own.
        if (z.find("<Item>") != std::string_view::npos && i + 1 < zeilen.size() &&
            (zeilen[i + 1].find("<Key>_LAST_MODIFIED<") != std::string_view::npos ||
             zeilen[i + 1].find("<Key>KPXC_DECRYPTION_TIME_PREFERENCE<") != std::string_view::npos)) {
            i += 3;
            continue;
        }
        // Matching the end of the tag name covers a whole family at once: "Time>" hits
        // CreationTime and ExpiryTime, "Changed>" hits LocationChanged. UsageCount and Expires
        // stay in the comparison.
        if (z.find("Time>") == std::string_view::npos && z.find("Changed>") == std::string_view::npos)
            out.append(z).push_back('\n');
    }
    return out;
}

}  // namespace

// Reads a file that pykeepass wrote and compares it with the values in the script above. The
// expected values here and those in the script have to be changed together.
TEST_F(VaultInterop, DateiVonPykeepass) {
    python("anlegen.py", "");
    const Vault v = oeffnen(ordner / "py.kdbx");
    // A plain KDBX file has no envelope around it, and open has to notice that by itself.
    EXPECT_FALSE(v.envelope);
    EXPECT_EQ(v.cipher, KDBXFile::Cipher::aes256);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(v.kdf.argon2());
    EXPECT_EQ(v.kdf.argon2()->variant, Argon2Params::Variant::d);
    const std::vector<VaultEntry> alle = v.entries(true);
    // The second entry lies in the subgroup, so a count of two shows that the listing descends
    // into groups. The indexes below depend on it, and on the root group's entry coming first.
    ASSERT_EQ(alle.size(), 2u);
    const VaultEntry& e = alle[0];
    EXPECT_EQ(e.title(), "Bank");
    EXPECT_EQ(e.userName(), "anna");
    EXPECT_EQ(e.fieldValue("Password"), "ge\"heim <&>");
    // Being decrypted is not enough: the field has to keep its mark as protected, or a later save
    // would write it differently.
    EXPECT_TRUE(e.protectedPassword());
    EXPECT_EQ(e.url(), "https://bank.example");
    EXPECT_EQ(e.notes(), "Zeile 1\nZeile 2");
    EXPECT_EQ(e.fieldValue("Farbe"), "blau");
    EXPECT_EQ(alle[1].title(), "Zweiter");
    ASSERT_EQ(v.binaries.size(), 1u);
    // The zero byte in the middle and 0xFF at the end would expose any handling as text: all nine
    // bytes have to arrive, six letters and three others.
    EXPECT_EQ(v.binaries[0].data, (Bytes{'A', 'n', 'h', 'a', 'n', 'g', 0, 1, 0xFF}));
}

// Imports the same XML twice through keepassxc-cli, first with the password alone and then with a
// key file as well, and expects the same entry from both. After the loop, an older format has to
// be refused with its own error.
TEST_F(VaultInterop, DateiVonKeepassxcAuchMitSchluesseldatei) {
    // An entry with a CustomData item makes keepassxc write KDBX 4.
    dateiSchreiben(ordner / "import.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile><Meta><Generator>Hand</Generator><DatabaseName>Import</DatabaseName></Meta>
<Root><Group><UUID>AAECAwQFBgcICQoLDA0ODw==</UUID><Name>Wurzel</Name>
<Entry><UUID>EBESExQVFhcYGRobHB0eHw==</UUID>
<String><Key>Title</Key><Value>Mail</Value></String>
<String><Key>UserName</Key><Value>carl</Value></String>
<String><Key>Password</Key><Value ProtectInMemory="True">p@ss wört</Value></String>
<String><Key>URL</Key><Value>https://mail.example</Value></String>
<CustomData><Item><Key>Herkunft</Key><Value>Test</Value></Item></CustomData>
</Entry></Group></Root></KeePassFile>)");
    for (const bool mitSchluessel : {false, true}) {
        const auto datei = ordner / (mitSchluessel ? "mit.kdbx" : "ohne.kdbx");
        // The test does not create this file; keepassxc-cli generates the key file during the
        // import when the path does not exist yet.
        const auto schluessel = ordner / "s.keyx";
        // The program's output is discarded and its success is not checked here. A failed import
        // shows up in the checks on the written file below. The option -t 100 asks for a key
        // derivation of about 100 milliseconds.
        befehlAusgabe("keepassxc-cli import -q -p -t 100 " +
                      (mitSchluessel ? "--set-key-file " + q(schluessel) + " " : std::string()) +
                      q(ordner / "import.xml") + " " + q(datei) + " < " + q(ordner / "pw2") + " >/dev/null 2>&1");
        const std::string bytes = dateiLesen(datei);
        // Guards the access to byte 10 below against a short or empty file.
        ASSERT_GE(bytes.size(), 12u);
        // A KDBX file starts with two signatures of four bytes each, then the minor and the major
        // version as 16-bit little-endian numbers. Byte 10 is thus the low byte of the major
        // version.
        EXPECT_EQ(bytes[10], 4) << "KDBX 4";
        if (mitSchluessel) {
            // Makes sure that the XML key file format of version 2.0 is what gets tested, and not
            // another kind of key file.
            EXPECT_EQ(testhilfe::dateiLesen(schluessel).find("<Version>2.0</Version>") != std::string::npos, true);
            try {
                // The password alone must not open the file. If open returns, the next line
                // records the failure; an exception of another type passes the catch and fails the
                // test too.
                Vault::open(ByteTools::view(bytes), CompositeKey(passwort));
                ADD_FAILURE();
            } catch (const VaultError& e) {
                EXPECT_EQ(e, VaultError::wrongKey());
            }
        }
        const Vault v = oeffnen(datei, mitSchluessel ? std::optional(schluessel) : std::nullopt);
        ASSERT_EQ(v.entries(true).size(), 1u);
        const VaultEntry e = v.entries(true)[0];
        EXPECT_EQ(e.title(), "Mail");
        EXPECT_EQ(e.userName(), "carl");
        EXPECT_EQ(e.fieldValue("Password"), "p@ss wört");
        EXPECT_EQ(e.url(), "https://mail.example");
        // The item that forces the newer format has to be readable as well, not just tolerated.
        EXPECT_EQ(e.customData("Herkunft"), "Test");
    }

    // A KDBX 3.1 file, as keepassxc still writes without such features.
    befehlAusgabe("keepassxc-cli db-create -q -p -t 100 " + q(ordner / "alt.kdbx") + " < " + q(ordner / "pw2") +
                  " >/dev/null 2>&1");
    // The header names major version 3, and the error has to carry that number. The message is
    // compared word for word, so a new wording has to be entered here too.
    try {
        oeffnen(ordner / "alt.kdbx");
        ADD_FAILURE();
    } catch (const VaultError& e) {
        EXPECT_EQ(e, VaultError::unsupportedVersion(3));
        EXPECT_STREQ(e.what(), "KDBX 3.x wird nicht unterstützt, bitte in KeePassXC als KDBX 4 speichern");
    }
}

// The opposite direction: a vault made here is read by both programs, then changed by
// keepassxc-cli and read back. The Bank entry is thus checked after a full round through foreign
// code.
TEST_F(VaultInterop, UnsereDateiBeiAnderen) {
    Vault v = Vault::create("Passwörter", billig());
    // Quotes, angle brackets, an ampersand, an emoji and a line break sit in the values because
    // each of them can be damaged by wrong escaping or encoding in the XML.
    const VaultEntry e{v.addEntry("Bank", "anna", "ge\"heim <&> 🔑", "https://bank.example", "Zeile 1\nZeile 2",
                                  v.rootGroup())};
    // One custom field is stored plainly and the next one protected. Other programs must see both
    // in the same way, which the checks on "custom" and on the shown output confirm.
    e.setFieldValue("Farbe", "blau");
    e.setProtectedValue("PIN", "1234");
    const auto datei = ordner / "unser.kdbx";
    schreiben(datei, v.exportKDBX(CompositeKey(passwort)));

    // The values come out one after the other in the order of the -a options, and -s makes
    // protected ones appear in clear. Seven attributes give eight lines, since the notes take two.
    const std::string gezeigt = keepassxc("show -s -a Title -a UserName -a Password -a URL -a Notes -a Farbe -a PIN",
                                          datei, "/Bank");
    EXPECT_EQ(gezeigt, "Bank\nanna\nge\"heim <&> 🔑\nhttps://bank.example\nZeile 1\nZeile 2\nblau\n1234\n");

    const nlohmann::json py = pykeepass(datei);
    // The script prints major and minor version as a list, so this pins our export to KDBX 4.1.
    EXPECT_EQ(py["version"], nlohmann::json::parse("[4, 1]"));
    ASSERT_EQ(py["entries"].size(), 1u);
    const auto& p = py["entries"][0];
    EXPECT_EQ(p["title"], "Bank");
    EXPECT_EQ(p["username"], "anna");
    EXPECT_EQ(p["password"], "ge\"heim <&> 🔑");
    EXPECT_EQ(p["url"], "https://bank.example");
    EXPECT_EQ(p["notes"], "Zeile 1\nZeile 2");
    // JSON objects compare by key and value, so the order in which pykeepass lists the two fields
    // does not matter.
    EXPECT_EQ(p["custom"], nlohmann::json::parse(R"({"Farbe": "blau", "PIN": "1234"})"));

    // keepassxc adds an entry and saves; both entries come back here.
    dateiSchreiben(ordner / "add", passwort + "\nneu-pw\n");
    // The input file has two lines: the first unlocks the database, the second is the password of
    // the new entry, which -p asks for. The command saves into the same file, so the next open
    // sees its result.
    keepassxc("add -u bob --url https://neu.example -p", datei, "/Neu", "add");
    const Vault back = oeffnen(datei);
    const std::vector<VaultEntry> alle = back.entries(true);
    ASSERT_EQ(alle.size(), 2u);
    // Where keepassxc puts the new entry is not assumed; the title decides which one is which.
    const VaultEntry& b = alle[0].title() == "Bank" ? alle[0] : alle[1];
    const VaultEntry& n = alle[0].title() == "Bank" ? alle[1] : alle[0];
    // The same UUID shows that the entry was carried over, not written as a new one with equal
    // fields.
    EXPECT_EQ(b.uuid(), e.uuid());
    EXPECT_EQ(b.userName(), "anna");
    EXPECT_EQ(b.fieldValue("Password"), "ge\"heim <&> 🔑");
    EXPECT_EQ(b.url(), "https://bank.example");
    EXPECT_EQ(b.notes(), "Zeile 1\nZeile 2");
    EXPECT_EQ(b.fieldValue("Farbe"), "blau");
    EXPECT_EQ(b.fieldValue("PIN"), "1234");
    EXPECT_EQ(n.title(), "Neu");
    EXPECT_EQ(n.userName(), "bob");
    EXPECT_EQ(n.url(), "https://neu.example");
    EXPECT_EQ(n.fieldValue("Password"), "neu-pw");
}

// Opens a foreign file and saves it unchanged. What was in it is then compared in three ways:
// through the XML export of keepassxc, through pykeepass, and through our own tree.
TEST_F(VaultInterop, FremdeDateiBleibtErhalten) {
    python("anlegen.py", "");
    const auto vorher = ordner / "py.kdbx";
    const auto nachher = ordner / "gespeichert.kdbx";
    const Vault v = oeffnen(vorher);
    const Bytes gespeichert = v.encoded(CompositeKey(passwort));
    // A file opened without an envelope is saved without one. This is an ASSERT because the
    // programs called below expect plain KDBX.
    ASSERT_FALSE(Envelope::isEnvelope(gespeichert));
    schreiben(nachher, gespeichert);

    // Both files go through the same exporter, so its formatting is equal on both sides and what
    // differs must come from our save.
    const std::string exportVorher = keepassxc("export -f xml", vorher);
    const std::string exportNachher = keepassxc("export -f xml", nachher);
    // These two searches make sure that there is an export at all; without them, two empty outputs
    // would compare as equal below.
    EXPECT_NE(exportVorher.find("a.bin"), std::string::npos);
    EXPECT_NE(exportVorher.find("Farbe"), std::string::npos);
    EXPECT_EQ(ohneZeiten(exportNachher), ohneZeiten(exportVorher));

    const nlohmann::json py = pykeepass(nachher);
    // The hexadecimal text is the attachment from the script: 41 6e 68 61 6e 67 for the letters,
    // then 00 01 ff.
    EXPECT_EQ(py["entries"][0]["attachments"], nlohmann::json::parse(R"(["416e68616e670001ff"])"));
    EXPECT_EQ(py["entries"][0]["custom"], nlohmann::json::parse(R"({"Farbe": "blau"})"));
    // Elements that no KeePass program knows are still there.
    const Vault back = oeffnen(nachher);
    EXPECT_EQ(back.entries(true)[0].node->childText("Fremdes"), "bleibt");
    EXPECT_EQ(back.meta()->childText("FremdMeta"), "auch");
    // Compares the complete trees, the one first read and the one read after saving, so it also
    // covers elements not named above.
    EXPECT_TRUE(v.root->matches(*back.root));
}

// Checks that keepassxc recognises our recycle bin: its export has to name the same bin UUID in
// Meta, and the group with this UUID has to hold the deleted entry and nothing else.
TEST_F(VaultInterop, PapierkorbBeiKeepassxc) {
    Vault v = Vault::create("Passwörter", billig());
    const XMLNodePtr weg = v.addEntry("Alt", "anna", "pw", "", "", v.rootGroup());
    v.addEntry("Bleibt", "bob", "pw", "", "", v.rootGroup());
    v.moveToRecycleBin(weg, std::chrono::system_clock::now());
    const auto datei = ordner / "korb.kdbx";
    schreiben(datei, v.exportKDBX(CompositeKey(passwort)));

    const std::string xml = keepassxc("export -f xml", datei);
    const XMLNodePtr baum = XMLTreeReader::parse(ByteTools::view(xml), Bytes(64, 0));
    const std::string korb = baum->child("Meta")->childText("RecycleBinUUID");
    // The group is looked up by UUID and not by name, since the UUID in Meta is what marks a group
    // as the bin.
    ASSERT_EQ(korb, v.recycleBinUUID());
    XMLNodePtr gruppe;
    // A lambda cannot call itself by name, hence std::function. The search visits all nested
    // groups and leaves gruppe unset if none matches.
    const std::function<void(const XMLNodePtr&)> suchen = [&](const XMLNodePtr& g) {
        if (g->childText("UUID") == korb) gruppe = g;
        for (const XMLNodePtr& c : g->childrenNamed("Group")) suchen(c);
    };
    suchen(baum->child("Root")->child("Group"));
    ASSERT_TRUE(gruppe);
    EXPECT_EQ(gruppe->childText("Name"), "Papierkorb");
    const std::vector<XMLNodePtr> drin = gruppe->childrenNamed("Entry");
    // One entry, not two: the other one must have stayed outside the bin.
    ASSERT_EQ(drin.size(), 1u);
    EXPECT_EQ(VaultEntry{drin[0]}.title(), "Alt");
    // With -R and -f the listing shows the full path on each line, so group and entry can be
    // searched for as one text.
    EXPECT_EQ(keepassxc("ls -R -f", datei).find("Papierkorb/Alt") != std::string::npos, true);
}

// Checks the limit on the history and its order, as they appear after keepassxc has read and
// exported the file.
TEST_F(VaultInterop, VerlaufBeiKeepassxc) {
    Vault v = Vault::create("Passwörter", billig());
    const VaultEntry e{v.addEntry("Bank", "anna", "pw0", "", "", v.rootGroup())};
    // Each call stores the state before the change. Twelve changes starting from pw0 thus yield
    // the former versions pw0 to pw11, with pw12 as the current one. Ten are kept, so pw0 and pw1
    // drop out and pw2 becomes the oldest.
    for (int i = 1; i <= 12; ++i)
        v.addHistorySnapshot(e, [&](const VaultEntry& x) { x.setProtectedValue("Password", "pw" + std::to_string(i)); });
    const auto datei = ordner / "verlauf.kdbx";
    schreiben(datei, v.exportKDBX(CompositeKey(passwort)));

    const std::string xml = keepassxc("export -f xml", datei);
    const XMLNodePtr baum = XMLTreeReader::parse(ByteTools::view(xml), Bytes(64, 0));
    const std::vector<XMLNodePtr> eintraege = baum->child("Root")->child("Group")->childrenNamed("Entry");
    ASSERT_EQ(eintraege.size(), 1u);
    const VaultEntry gelesen{eintraege[0]};
    EXPECT_EQ(gelesen.fieldValue("Password"), "pw12");
    const std::vector<VaultEntry> verlauf = gelesen.history();
    ASSERT_EQ(verlauf.size(), 10u);
    // The oldest version comes first and the newest last.
    EXPECT_EQ(verlauf.front().fieldValue("Password"), "pw2");
    EXPECT_EQ(verlauf.back().fieldValue("Password"), "pw11");
}

// Protected="True" where no value is (the root group, a field, a time block),
// as a hand-edited or foreign file may have it: the subtrees stay, and our
// save still opens here, in keepassxc-cli and in pykeepass with every field.
TEST_F(VaultInterop, GeschuetztAnElementenMitKindern) {
    // The script sets the attribute on three elements that have children: the root group, the
    // String element of the user name (not its Value) and the Times block. A reader that took
    // these for encrypted text would lose what is below them.
    dateiSchreiben(ordner / "markiert.py", R"(
import sys
from pykeepass import PyKeePass
from pykeepass.pykeepass import BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD
ordner = sys.argv[1]
kp = PyKeePass(BLANK_DATABASE_LOCATION, BLANK_DATABASE_PASSWORD)
d = kp.kdbx.header.value.dynamic_header.kdf_parameters.data.dict
d['I'].value = 1
d['M'].value = 64 * 1024
d['P'].value = 1
del kp.kdbx.header['data']
kp.password = open(ordner + '/pw', encoding='utf-8').read()
e = kp.add_entry(kp.root_group, 'Bank', 'anna', 'ge"heim', url='https://bank.example', notes='Zeile 1\nZeile 2')
e.set_custom_property('Farbe', 'blau')
kp.root_group._element.set('Protected', 'True')
for s in e._element.findall('String'):
    if s.find('Key').text == 'UserName':
        s.set('Protected', 'True')
e._element.find('Times').set('Protected', 'True')
kp.save(ordner + '/markiert.kdbx')
)");
    python("markiert.py", "");
    const Vault v = oeffnen(ordner / "markiert.kdbx");
    ASSERT_EQ(v.entries(true).size(), 1u);
    const VaultEntry e = v.entries(true)[0];
    EXPECT_EQ(e.title(), "Bank");
    EXPECT_EQ(e.userName(), "anna");
    EXPECT_EQ(e.fieldValue("Password"), "ge\"heim");
    // No expiry was set, while the creation time is present; together they show that the children
    // of the marked Times block were read.
    EXPECT_TRUE(e.expiryTime() == std::nullopt);
    EXPECT_TRUE(e.creationTime().has_value());
    // The attribute itself is kept too and not removed as meaningless, so the file stays as its
    // owner left it.
    EXPECT_EQ(*v.rootGroup()->attribute("Protected"), "True");

    const auto gespeichert = ordner / "gespeichert.kdbx";
    schreiben(gespeichert, v.encoded(CompositeKey(passwort)));
    const Vault back = oeffnen(gespeichert);
    EXPECT_TRUE(v.root->matches(*back.root));
    EXPECT_EQ(keepassxc("show -s -a Title -a UserName -a Password -a URL -a Notes -a Farbe", gespeichert, "Bank"),
              "Bank\nanna\nge\"heim\nhttps://bank.example\nZeile 1\nZeile 2\nblau\n");
    const nlohmann::json py = pykeepass(gespeichert);
    ASSERT_EQ(py["entries"].size(), 1u);
    EXPECT_EQ(py["entries"][0]["username"], "anna");
    EXPECT_EQ(py["entries"][0]["password"], "ge\"heim");
    EXPECT_EQ(py["entries"][0]["custom"], nlohmann::json::parse(R"({"Farbe": "blau"})"));
}

namespace {

// A lived-in vault as another KeePass program keeps it: groups of 500
// entries, each with the times, the five fields, auto-type with a window,
// and every second one with a former version in its history: about 1.8 KB of
// XML per entry, as the vaults of the trials carry.
std::string keepassXml(int eintraege) {
    std::string x = R"(<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile><Meta><Generator>KeePassXC</Generator><DatabaseName>Gross</DatabaseName></Meta><Root><Group>
<UUID>AAECAwQFBgcICQoLDA0ODw==</UUID><Name>Wurzel</Name>)";
    // Just an estimate to save reallocations, 60 million bytes for 40,000 entries; the text may
    // grow beyond it.
    x.reserve(static_cast<std::size_t>(eintraege) * 1500);
    const std::string zeiten =
        "<Times><LastModificationTime>2024-05-01T10:00:00Z</LastModificationTime><CreationTime>2024-05-01T10:00:00Z"
        "</CreationTime><LastAccessTime>2024-05-01T10:00:00Z</LastAccessTime><ExpiryTime>2024-05-01T10:00:00Z"
        "</ExpiryTime><Expires>False</Expires><UsageCount>3</UsageCount><LocationChanged>2024-05-01T10:00:00Z"
        "</LocationChanged></Times>";
    // Produces 16 bytes from one letter and fifteen digits, which is the length of a UUID; the
    // seventeenth byte of the buffer takes the terminator and is left out of the view. The letter
    // keeps group 0 and entry 0 apart.
    auto uuid = [](int n, char art) {
        char b[17];
        std::snprintf(b, sizeof b, "%c%015d", art, n);
        return ByteTools::base64(ByteTools::view(std::string_view(b, 16)));
    };
    // Leaves the Entry element open on purpose, so that the caller can append the history and
    // custom data before closing it.
    auto eintrag = [&](int n, const std::string& titel) {
        std::string e = "<Entry><UUID>" + uuid(n, 'e') + "</UUID><IconID>0</IconID><ForegroundColor/><BackgroundColor/>"
                        "<OverrideURL/><Tags/>" + zeiten;
        e += "<String><Key>Notes</Key><Value>Notiz zu " + titel + "</Value></String>";
        e += "<String><Key>Password</Key><Value ProtectInMemory=\"True\">Geheim-" + std::to_string(n) +
             "-xK9#q</Value></String>";
        e += "<String><Key>Title</Key><Value>" + titel + "</Value></String>";
        e += "<String><Key>URL</Key><Value>https://dienst" + std::to_string(n) + ".example.org/anmelden</Value></String>";
        e += "<String><Key>UserName</Key><Value>nutzer" + std::to_string(n) + "@example.org</Value></String>";
        e += "<AutoType><Enabled>True</Enabled><DataTransferObfuscation>0</DataTransferObfuscation><Association>"
             "<Window>Anmeldung " + titel + "</Window><KeystrokeSequence/></Association></AutoType>";
        return e;
    };
    // The last group takes what is left: 1,200 entries would give groups of 500, 500 and 200, and
    // 40,000 give 80 full ones.
    for (int g = 0; g * 500 < eintraege; ++g) {
        x += "<Group><UUID>" + uuid(g, 'g') + "</UUID><Name>Gruppe " + std::to_string(g) + "</Name>" + zeiten;
        for (int i = g * 500; i < std::min(eintraege, g * 500 + 500); ++i) {
            const std::string titel = "Konto " + std::to_string(i);
            x += eintrag(i, titel);
            x += "<History>";
            // A former version carries the same UUID as its entry and has no history of its own,
            // so it is closed at once. Entries with odd numbers get an empty History element.
            if (i % 2 == 0) x += eintrag(i, titel + " alt") + "</Entry>";
            x += "</History>";
            // One custom data item makes keepassxc write KDBX 4.
            if (i == 0) x += "<CustomData><Item><Key>Herkunft</Key><Value>Test</Value></Item></CustomData>";
            x += "</Entry>";
        }
        x += "</Group>";
    }
    return x + "</Group></Root></KeePassFile>\n";
}

}  // namespace

// A vault of 40,000 entries that keepassxc-cli writes (some 80 MB of XML in
// 2.5 MB) opens with every entry; vaults of other programs carry more
// elements per entry than ours, and the tree's memory follows the XML read.
TEST_F(VaultInterop, GrosserTresorVonKeepassxc) {
    constexpr int eintraege = 40'000;
    const std::string xml = keepassXml(eintraege);
    // Makes sure that the generated text is large enough for the test to mean something; the bound
    // is 57,671,680 bytes.
    EXPECT_GT(xml.size(), std::size_t{55} << 20);
    dateiSchreiben(ordner / "gross.xml", xml);
    const auto datei = ordner / "gross.kdbx";
    befehlAusgabe("keepassxc-cli import -q -p -t 100 " + q(ordner / "gross.xml") + " " + q(datei) + " < " +
                  q(ordner / "pw2") + " >/dev/null 2>&1");
    const std::string bytes = dateiLesen(datei);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes[10], 4) << "KDBX 4";
    // The repetitive XML compresses to less than 4 MiB. The gap between file size and content is
    // the point: a limit derived from the file size alone would have to allow for it.
    EXPECT_LT(bytes.size(), std::size_t{4} << 20);
    const Vault v = oeffnen(datei);
    const std::vector<VaultEntry> alle = v.entries(true);
    // The former versions must not be counted as entries: 20,000 of them would raise the number to
    // 60,000.
    ASSERT_EQ(alle.size(), static_cast<std::size_t>(eintraege));
    EXPECT_EQ(alle.back().title(), "Konto 39999");
    // Entry 0 has an even number, so the generator gave it one former version.
    EXPECT_EQ(alle.front().history().size(), 1u);
    EXPECT_EQ(alle.front().fieldValue("Password"), "Geheim-0-xK9#q");
}
