// XML exports of other password managers: entries found by their field
// names, groups from the elements around them, earlier versions, dates, and
// documents that try to read outside themselves or exhaust the reader.
#include <gtest/gtest.h>

#include "VaultCore/CSVImport.h"
#include "VaultCore/Vault.h"
#include "VaultCore/XMLImport.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

using namespace std::chrono;
using testhilfe::dateiLesen;
using testhilfe::testdaten;
using Zeile = std::vector<std::string>;

// The view points into a temporary string that dies at the end of this statement, so the returned
// table must own its cells.
CSVTable tabelle(std::string_view xml) { return XMLImport::table(ByteTools::view(std::string(xml))); }

// Hands the expected failure back as a value so that a test can compare it or read its text. If
// nothing is thrown, the test is marked as failed and a dummy is returned, since ADD_FAILURE does
// not leave the function. The message is cut at 80 characters because one of the documents is over
// a megabyte long.
XMLImport::Failure fehlerVon(std::string_view xml) {
    try {
        XMLImport::table(ByteTools::view(std::string(xml)));
    } catch (const XMLImport::Failure& f) {
        return f;
    }
    ADD_FAILURE() << "kein Fehler: " << xml.substr(0, 80);
    return XMLImport::Failure::unreadable("-");
}

// Small Argon2 settings, so that creating the vault costs the test next to nothing.
KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

TEST(XMLImportLesen, EntriesAndColumns) {
    // Directly below the document element, no group column.
    CSVTable t = tabelle("<r><e><username>u</username><password>p</password></e></r>");
    EXPECT_EQ(t.header, (Zeile{"username", "password"}));
    EXPECT_EQ(t.rows, (std::vector<Zeile>{{"u", "p"}}));
    EXPECT_EQ(t.delimiter, ',');
    // The history runs parallel to the rows: a row without earlier versions still has its own
    // empty list.
    ASSERT_EQ(t.history.size(), 1u);
    EXPECT_TRUE(t.history[0].empty());

    // Title with user is an entry; title with notes only is not.
    t = tabelle("<r><a><Titel>x</Titel><Benutzer>b</Benutzer></a><n><title>y</title><notes>z</notes></n></r>");
    EXPECT_EQ(t.rows, (std::vector<Zeile>{{"x", "b"}}));

    // Repeated names are numbered; attributes come first, in name order.
    t = tabelle("<r><e z=\"2\" a=\"1\"><url>u1</url><password/><url>u2</url><url>u3</url></e></r>");
    // The empty password still gets its column, and the second url comes after it because columns
    // stand in the order of first appearance.
    EXPECT_EQ(t.header, (Zeile{"a", "z", "url", "password", "url 2", "url 3"}));

    // An entry inside an entry is no row of its own.
    t = tabelle("<r><e><password>a</password><inner><x><password>b</password></x><y/></inner></e></r>");
    EXPECT_EQ(t.rows.size(), 1u);

    // Columns of later entries are appended; earlier rows read "" there.
    t = tabelle("<r><e><password>a</password></e><e><password>b</password><pin>1</pin></e></r>");
    EXPECT_EQ(t.rows, (std::vector<Zeile>{{"a", ""}, {"b", "1"}}));

    // A title alone does not make an entry, and a document without entries is a failure of its own
    // rather than an empty table.
    EXPECT_EQ(fehlerVon("<r><e><title>nur</title></e></r>"), XMLImport::Failure::noEntries());
    // The document element itself never counts.
    EXPECT_EQ(fehlerVon("<password>x</password>"), XMLImport::Failure::noEntries());
}

// A group's name comes from its name attribute or from a name child, and the names of nested
// groups are joined with a slash. The entry with password 2 sits in a group called null, which
// adds no step, so its path stays Privat; an empty attribute falls back to the trimmed child,
// giving Privat/Mail. The entry outside the groups gets an empty cell.
TEST(XMLImportLesen, GroupPaths) {
    const CSVTable t = tabelle(R"(<r>
        <g><name>Privat</name>
          <g name="Bank"><e><password>1</password></e></g>
          <g name="null"><e><password>2</password></e></g>
          <g name=""><name> Mail </name><e><password>3</password></e></g>
        </g>
        <e><password>4</password></e>
    </r>)");
    EXPECT_EQ(t.header, (Zeile{"Gruppe (Ordner)", "password"}));
    EXPECT_EQ(t.rows, (std::vector<Zeile>{{"Privat/Bank", "1"}, {"Privat", "2"}, {"Privat/Mail", "3"}, {"", "4"}}));
}

// Blocks of name and value pairs turn into columns named after the pair, so PIN gets 4711 and
// Frage gets a column although its value is empty. This holds for the whole block or not at all:
// once a field lacks its name, the element path becomes the column name, and the repeated value is
// numbered.
TEST(XMLImportLesen, NameValueBlocksAndFlattening) {
    CSVTable t = tabelle(R"(<r><e><password>p</password><custom>
        <field><name>PIN</name><value>4711</value></field>
        <field><name>Frage</name><value></value></field>
    </custom></e></r>)");
    EXPECT_EQ(t.header, (Zeile{"password", "PIN", "Frage"}));
    EXPECT_EQ(t.rows[0], (Zeile{"p", "4711", ""}));

    // One field without a name: the whole block is flattened.
    t = tabelle(R"(<r><e><password>p</password><custom>
        <field><name>PIN</name><value>4711</value></field>
        <field><value>x</value></field>
    </custom></e></r>)");
    EXPECT_EQ(t.header, (Zeile{"password", "custom.field.name", "custom.field.value", "custom.field.value 2"}));
    EXPECT_EQ(t.rows[0], (Zeile{"p", "PIN", "4711", "x"}));
}

TEST(XMLImportLesen, Dates) {
    // The letter m is read by its neighbours: after hours it means minutes, within a date the
    // month, so hh:mm keeps mm while dd.mm.yyyy gives MM. The letter n means minutes, and the
    // plain T is quoted to keep it a literal.
    const std::vector<std::pair<std::string, std::string>> formate{
        {"dd.mm.yyyy hh:nn:ss", "dd.MM.yyyy HH:mm:ss"},
        {"hh:mm", "HH:mm"},
        {"dd.mm.yyyy", "dd.MM.yyyy"},
        {"yyyy-mm-dd", "yyyy-MM-dd"},
        {"d/m/yy h:n AMPM", "d/M/yy H:m a"},
        {"yyyy/mm/dd T hh", "yyyy/MM/dd 'T' HH"},
        {"", ""},
    };
    for (const auto& [f, muster] : formate) EXPECT_EQ(XMLImport::dateFormat(f), muster) << f;

    // The format travels in the element's own attribute, spelled FMT here, and leafValue turns the
    // text into ISO form if it fits.
    const auto wert = [](std::string_view fmt, std::string_view text) {
        XMLImport::Node n;
        n.name = "lastmodified";
        n.attributes = {{"FMT", std::string(fmt)}};
        n.text = text;
        return XMLImport::leafValue(n);
    };
    EXPECT_EQ(wert("dd.mm.yyyy hh:nn:ss", "01.02.2023 13:05:09"), "2023-02-01T13:05:09");
    EXPECT_EQ(wert("dd.mm.yyyy hh:mm:ss", "\n 01.02.2023 13:05:09 \n"), "2023-02-01T13:05:09");
    // 31 February does not exist, so the text is kept as it came instead of being moved to a day
    // in March.
    EXPECT_EQ(wert("dd.mm.yyyy", "31.02.2024"), "31.02.2024");
    EXPECT_EQ(wert("dd.mm.yyyy", "  gestern\n"), "gestern");
    EXPECT_EQ(wert("dd.mm.yyyy", " "), "");
    // Hours with a PM mark are carried over to the 24-hour clock: 01:30 PM becomes 13:30.
    EXPECT_EQ(wert("mm/dd/yyyy hh:nn ampm", "12/24/2023 01:30 PM"), "2023-12-24T13:30:00");
}

TEST(XMLImportLesen, PasswordDepotExport) {
    const std::string xml = dateiLesen(testdaten("tresor/passworddepot.xml"));
    const CSVTable t = XMLImport::table(ByteTools::view(xml));
    ASSERT_EQ(t.rows.size(), 3u);
    ASSERT_FALSE(t.header.empty());
    EXPECT_EQ(t.header[0], "Gruppe (Ordner)");
    // Column positions follow from the content of the export, so cells are looked up by name.
    const auto spalte = [&](std::string_view name) {
        const auto at = std::find(t.header.begin(), t.header.end(), name);
        EXPECT_NE(at, t.header.end()) << name;
        return static_cast<std::size_t>(at - t.header.begin());
    };
    EXPECT_EQ(t.rows[0][0], "Passwörter");
    EXPECT_EQ(t.rows[1][0], "Passwörter/Bank");
    EXPECT_EQ(t.rows[2][0], "Passwörter");  // a group named NULL gives nothing
    EXPECT_EQ(t.rows[1][spalte("password")], "a<b&c");
    EXPECT_EQ(t.rows[0][spalte("lastmodified")], "2024-02-01T13:05:09");
    EXPECT_EQ(t.rows[2][spalte("lastmodified")], "31.02.2024 10:00:00");
    EXPECT_EQ(t.rows[0][spalte("PIN")], "4711");
    EXPECT_EQ(t.rows[0][spalte("comment")], "Zeile eins\nZeile zwei");
    ASSERT_EQ(t.history.size(), 3u);
    ASSERT_EQ(t.history[0].size(), 2u);
    // An earlier version has the same columns as its row, but its group cell is left empty.
    EXPECT_EQ(t.history[0][0][0], "");
    EXPECT_EQ(t.history[0][1][spalte("password")], "alt-Geheim-1");
    EXPECT_TRUE(t.history[1].empty());

    const auto m = ImportField::guessMapping(t.header);
    EXPECT_EQ(m[0], ImportField::group);
    EXPECT_EQ(m[spalte("description")], ImportField::title);
    EXPECT_EQ(m[spalte("username")], ImportField::user);
    EXPECT_EQ(m[spalte("comment")], ImportField::notes);
    EXPECT_EQ(m[spalte("lastmodified")], ImportField::modified);
    EXPECT_EQ(m[spalte("category")], ImportField::tags);

    Vault v = Vault::create("T", billig(), sys_days(2025y / March / 1) + 11h);
    const ImportReport r = CSVImport::importRows(t, m, v, "Password Depot", sys_days(2025y / March / 1) + 11h);
    EXPECT_EQ(r, (ImportReport{3, 2, 0, 0, 1, 0, 2, "Import Password Depot 2025-03-01"}));
    // The import hangs its own group below the root as the last child, and the slashes of the
    // group column become nested groups inside it.
    const VaultGroup import{VaultGroup{v.rootGroup()}.groups().back().node};
    const VaultGroup pw = import.groups().at(0);
    EXPECT_EQ(pw.name(), "Passwörter");
    const VaultEntry mail = pw.entries().at(0);
    // The table holds alt-Geheim-1 at index 1, the entry at index 0: the import does not simply
    // keep the order of the table.
    ASSERT_EQ(mail.history().size(), 2u);
    EXPECT_EQ(mail.history()[0].protectedPassword()->string(), "alt-Geheim-1");
    EXPECT_EQ(mail.history()[1].protectedPassword()->string(), "alt-Geheim-2");
    EXPECT_EQ(mail.fieldValue("PIN"), "4711");
    EXPECT_EQ(mail.node->childText("Tags"), "Allgemein");
    EXPECT_EQ(pw.groups().at(0).entries().at(0).protectedPassword()->string(), "a<b&c");
}

TEST(XMLImportLesen, StructureWithoutValues) {
    const std::string xml = R"(<passwords>
        <group name="A"><item><password>geheim1</password></item><item><password>x</password></item></group>
        <group name="B"><item><password>geheim3</password></item><item><password>y</password></item>
        <item><password>z</password></item></group></passwords>)";
    // The outline carries paths, counts and attribute names; the search for geheim makes sure that
    // no password slips into it.
    const std::string s = XMLImport::structure(ByteTools::view(xml));
    EXPECT_EQ(s, "1×  passwords\n2×  passwords/group [@name]\n5×  passwords/group/item\n"
                 "5×  passwords/group/item/password\n\nErkannte Einträge: 5");
    EXPECT_EQ(s.find("geheim"), std::string::npos);
    // Without entries the outline reports 0, where table() fails with noEntries.
    EXPECT_EQ(XMLImport::structure(ByteTools::view(std::string("<a><b/></a>"))),
              "1×  a\n1×  a/b\n\nErkannte Einträge: 0");
}

// Files that are no XML, or that would make the reader fetch, expand or
// nest without end: each is refused as unreadable and nothing is read.
TEST(XMLImportLesen, HostileAndBrokenDocuments) {
    // The file holds a marker text, so that a reader that did load the external entity would give
    // itself away in the text of the failure.
    testhilfe::TempOrdner ordner;
    testhilfe::dateiSchreiben(ordner / "geheim.txt", "INHALT-DER-LOKALEN-DATEI");
    // Ten levels of ten references each: 10^10 characters once expanded.
    std::string bombe = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    // Entity a has 10 characters, b 100, c 1,000 and so on up to j.
    for (char c = 'b'; c <= 'j'; ++c) {
        bombe += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i) bombe += std::string("&") + char(c - 1) + ";";
        bombe += "\">";
    }
    bombe += "]><r><e><password>&j;</password></e></r>";
    const std::string extern_ = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" +
                                (ordner / "geheim.txt").string() +
                                "\">]><r><e><password>&x;</password></e></r>";
    // 350,000 times three bytes, with no end tags: the reader has to give up with a failure and
    // must not run out of stack on the way down.
    std::string tief;
    // About 1 MB of opened elements.
    for (int i = 0; i < 350'000; ++i) tief += "<a>";
    tief += "<password>x</password>";

    const std::vector<std::pair<std::string, std::string>> faelle{
        {"leer", ""},
        {"kaputt", "<r><e><password>x</e></r>"},
        {"zwei Wurzeln", "<r/><s/>"},
        {"Text", "Title;User\nx;y"},
        {"Entitätenbombe", bombe},
        {"externe Entität", extern_},
        {"Verschachtelung", tief},
    };
    for (const auto& [name, xml] : faelle) {
        const XMLImport::Failure f = fehlerVon(xml);
        EXPECT_EQ(f.fall(), XMLImport::Failure::Case::unreadable) << name;
        EXPECT_FALSE(f.text().empty()) << name;
        EXPECT_EQ(f.text().find("INHALT"), std::string::npos) << name;
        EXPECT_THROW(XMLImport::structure(ByteTools::view(xml)), XMLImport::Failure) << name;
    }
}

}  // namespace
