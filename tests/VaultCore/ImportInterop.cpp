// Imports against the KeePass programs of the system: a CSV written by
// keepassxc-cli comes back in with its columns and groups, and imported
// exports saved as plain KDBX read in pykeepass and keepassxc-cli with their
// groups, fields and history.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "VaultCore/CSVImport.h"
#include "VaultCore/Vault.h"
#include "VaultCore/XMLImport.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

using namespace std::chrono;
using testhilfe::befehlAusgabe;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::testdaten;

// Used twice: as the key the vault is written with and as the content of the file pw that the
// other programs read, so both sides must take it from here.
const std::string passwort = "Import-Probe 1";

// The single quotes keep blanks and shell signs in a path literal. The path itself must hold no
// single quote, since that would end the quoting.
std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Argon2id with 64 KiB, one pass and one lane, so that saving and each opening by the other
// programs costs next to nothing.
KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

// Every entry with its group path, fields and number of history versions.
const char* pykeepassLesen = R"(
import sys, json
from pykeepass import PyKeePass
kp = PyKeePass(sys.argv[1], password=open(sys.argv[2], encoding='utf-8').read())
out = []
for e in kp.entries:
    out.append({'path': '/'.join(g for g in e.group.path if g), 'title': e.title, 'username': e.username,
                'password': e.password, 'notes': e.notes, 'custom': e.custom_properties,
                'history': [h.password for h in e.history]})
print(json.dumps(out))
)";

class ImportInterop : public ::testing::Test {
protected:
    // The script takes the whole content of pw as the password, so a line end written after it
    // would become part of the key and the file would no longer open.
    void SetUp() override {
        dateiSchreiben(ordner / "pw", passwort);
        dateiSchreiben(ordner / "lesen.py", pykeepassLesen);
    }
    // Writes the vault under the password that SetUp put into pw and returns the path, which the
    // two helpers below expect. A second call with the same name would write to the same path.
    std::filesystem::path speichern(const Vault& v, std::string_view name) {
        const auto datei = ordner / name;
        const Bytes b = v.exportKDBX(CompositeKey(passwort));
        dateiSchreiben(datei, ByteTools::text(b));
        return datei;
    }
    // The password comes from pw by way of standard input, and -q keeps the prompt out of the
    // output. Options belong into befehl, as in "ls -R -f". What is returned is the standard
    // output, as errors go to /dev/null.
    std::string keepassxc(const std::string& befehl, const std::filesystem::path& datei) {
        return befehlAusgabe("keepassxc-cli " + befehl + " -q " + q(datei) + " < " + q(ordner / "pw") + " 2>/dev/null");
    }
    // The order of arguments is fixed by the script: the database is argv[1], the password file
    // argv[2]. If Python fails and prints nothing, parse throws and the test fails there.
    nlohmann::json pykeepass(const std::filesystem::path& datei) {
        return nlohmann::json::parse(
            befehlAusgabe("/usr/bin/python3 " + q(ordner / "lesen.py") + " " + q(datei) + " " + q(ordner / "pw")));
    }
    // The group an import makes stands last under the root. There must be at least one group, as
    // back() on an empty list is undefined.
    static VaultGroup letzteGruppe(const Vault& v) { return VaultGroup{v.rootGroup()}.groups().back(); }

    testhilfe::TempOrdner ordner;
    // Passed in as the time of creation and of import. Its date turns up in the name of the import
    // group, as in "Import KeePassXC 2025-03-01".
    const system_clock::time_point tag = sys_days(2025y / March / 1) + 11h;
};

// Gives the first entry with this title, or null if there is none. The pointer points into alle,
// which must live as long as it is used.
const nlohmann::json* finden(const nlohmann::json& alle, std::string_view titel) {
    for (const auto& e : alle)
        if (e["title"] == titel) return &e;
    return nullptr;
}

// Compares the end alone, so that what stands in the path before the import group does not matter.
bool endetMit(const nlohmann::json& pfad, std::string_view ende) { return pfad.get<std::string>().ends_with(ende); }

TEST_F(ImportInterop, CsvOfKeepassxcComesBackWithItsGroups) {
    Vault quelle = Vault::create("Wurzel", billig(), tag);
    const XMLNodePtr privat = VaultGroup::addGroup("Privat", quelle.rootGroup(), tag);
    const XMLNodePtr bank = VaultGroup::addGroup("Bank", privat, tag);
    // The semicolon, quotation mark and comma in the password and the line break in the notes come
    // back unchanged only if both sides quote and unquote the CSV fields alike.
    quelle.addEntry("Mail", "anna", "g3h;\"eim, mit", "https://mail.example", "Zeile 1\nZeile 2", privat, tag);
    VaultEntry{quelle.addEntry("Giro", "", "pin", "", "", bank, tag)}.setProtectedValue(
        "otp", "otpauth://totp/Giro?secret=JBFHX9CSUMMI2IFV");
    const auto kdbx = speichern(quelle, "quelle.kdbx");
    const std::string csv = keepassxc("export -f csv", kdbx);

    const CSVTable t = CSVTable::fromData(ByteTools::view(csv));
    const auto m = ImportField::guessMapping(t.header);
    std::vector<std::string> namen;
    for (ImportField f : m) namen.emplace_back(f.rawValue());
    // Ten columns are recognised by their headings; the eighth has no matching field and is left
    // out of the import.
    EXPECT_EQ(namen, (std::vector<std::string>{"group", "title", "user", "password", "url", "notes", "otp", "ignore",
                                               "modified", "created"}));
    Vault ziel = Vault::create("Ziel", billig(), tag);
    const ImportReport r = CSVImport::importRows(t, m, ziel, "KeePassXC", tag);
    EXPECT_EQ(r.entries, 2);
    EXPECT_EQ(r.unreadableDates, 0);
    EXPECT_EQ(r.unevenRows, 0);
    // Giro was made with an empty user name, Mail with "anna", hence one.
    EXPECT_EQ(r.withoutUser, 1);

    const VaultGroup import = letzteGruppe(ziel);
    EXPECT_EQ(import.name(), "Import KeePassXC 2025-03-01");
    // The group column of the export begins with the root's own name, so the old root comes back
    // as a group below the import group. Privat is therefore one level further down and Bank two.
    const VaultGroup wurzel = import.groups().at(0);
    EXPECT_EQ(wurzel.name(), "Wurzel");
    const VaultEntry mail = wurzel.groups().at(0).entries().at(0);
    EXPECT_EQ(mail.protectedPassword()->string(), "g3h;\"eim, mit");
    EXPECT_EQ(mail.notes(), "Zeile 1\nZeile 2");
    // The time is compared in whole seconds, the precision it keeps on its way through the vault
    // and the CSV.
    EXPECT_EQ(mail.creationTime(), floor<seconds>(tag));
    const VaultEntry giro = wurzel.groups().at(0).groups().at(0).entries().at(0);
    EXPECT_EQ(giro.title(), "Giro");
    // Looks for the secret alone, so the rest of the otpauth address may be written differently by
    // the other program.
    EXPECT_NE(giro.fieldValue("otp").find("JBFHX9CSUMMI2IFV"), std::string::npos);
    EXPECT_TRUE(giro.isMarkedForReview());
}

TEST_F(ImportInterop, ImportedExportsReadInOtherPrograms) {
    Vault v = Vault::create("Tresor", billig(), tag);
    const std::string xml = dateiLesen(testdaten("tresor/passworddepot.xml"));
    const CSVTable xt = XMLImport::table(ByteTools::view(xml));
    const ImportReport rx = CSVImport::importRows(xt, ImportField::guessMapping(xt.header), v, "Password Depot", tag);
    // These are the two old passwords that pykeepass has to list as the history of Webmail further
    // down.
    EXPECT_EQ(rx.historyVersions, 2);

    const CSVTable bt = CSVTable::fromData(ByteTools::view(dateiLesen(testdaten("tresor/bitwarden.csv"))));
    auto bm = ImportField::guessMapping(bt.header);
    // Columns 7 to 10, counted from zero, are assigned by hand in place of what guessMapping
    // found. The table must therefore have at least eleven columns.
    bm[7] = ImportField::url;
    bm[8] = ImportField::user;
    bm[9] = ImportField::password;
    bm[10] = ImportField::otp;
    CSVImport::importRows(bt, bm, v, "Bitwarden", tag);

    // Saved after both imports, so that one file shows the groups of both sources side by side.
    const auto datei = speichern(v, "import.kdbx");
    const std::size_t anzahl = v.entries(true).size();

    const nlohmann::json py = pykeepass(datei);
    EXPECT_EQ(py.size(), anzahl);
    const nlohmann::json* mail = finden(py, "Webmail");
    // The pointer is dereferenced below; ASSERT ends the test here if the entry is missing.
    ASSERT_TRUE(mail);
    EXPECT_TRUE(endetMit((*mail)["path"], "Import Password Depot 2025-03-01/Passwörter")) << (*mail)["path"];
    EXPECT_EQ((*mail)["password"], "neu-Geheim-3");
    EXPECT_EQ((*mail)["notes"], "Zeile eins\nZeile zwei");
    EXPECT_EQ((*mail)["custom"]["PIN"], "4711");
    EXPECT_EQ((*mail)["history"], (nlohmann::json::array({"alt-Geheim-1", "alt-Geheim-2"})));
    const nlohmann::json* giro = finden(py, "Girokonto");
    ASSERT_TRUE(giro);
    EXPECT_TRUE(endetMit((*giro)["path"], "Import Password Depot 2025-03-01/Passwörter/Bank")) << (*giro)["path"];
    EXPECT_EQ((*giro)["password"], "a<b&c");
    const nlohmann::json* bw = finden(py, "Mail");
    ASSERT_TRUE(bw);
    EXPECT_TRUE(endetMit((*bw)["path"], "Import Bitwarden 2025-03-01/Privat")) << (*bw)["path"];
    EXPECT_EQ((*bw)["username"], "anna@example.org");

    // With -R and -f the program prints the groups recursively as full paths, one to a line, so a
    // whole path can be searched for as plain text.
    const std::string baum = keepassxc("ls -R -f", datei);
    for (const char* zeile : {"Import Password Depot 2025-03-01/Passwörter/Bank/Girokonto",
                              "Import Password Depot 2025-03-01/Passwörter/Router",
                              "Import Bitwarden 2025-03-01/Privat/Mail", "Import Bitwarden 2025-03-01/Forum"})
        EXPECT_NE(baum.find(zeile), std::string::npos) << zeile << "\n" << baum;
}

}  // namespace
