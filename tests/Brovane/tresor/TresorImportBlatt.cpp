// The import sheet: reading exports, the mapping page with examples that
// never show secrets, the import into either part, the cross-check of the
// saved files and the Trash move of the export.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Brovane/tresor/TresorImportBlatt.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultGroup.h"
#include "tests/hilfe/TresorSitzung.h"

namespace {

using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;
using testhilfe::testdaten;

// Feeds exports to the import sheet, as files or as bytes with a name, and follows it through its
// pages: 0 for the start, 1 for the column mapping, 2 for the report and 3 for a run on a worker.
// Reading fills the table, the mapping decides what the examples show and whether the import may
// start, and the import adds a group to the vault and then counts the entries in the saved file.
// Small inputs are read within the call, while large reads and the imports finish later, so those
// tests pump events until the sheet is idle.
ByteView bytes(const std::string& s) { return ByteTools::view(s); }

struct TresorImportBlattTest : ::testing::Test {
    testhilfe::TresorSitzung s;
    std::vector<std::filesystem::path> korb;

    // Builds a shown sheet with replaced surroundings, so that no test opens a file dialog or
    // touches the real Trash. The Trash callback captures the fixture, so a sheet must not outlive
    // the test that made it.
    std::unique_ptr<TresorImportBlatt> blatt() {
        TresorImportBlatt::Umgebung u;
        // No file chosen; the tests hand files over through dateiOeffnen or dateiLesen instead.
        u.waehlen = [](QWidget*) { return std::nullopt; };
        // Stands in for the Trash: notes the path, deletes the file and reports success. The noted
        // paths let a test count how often the sheet asked.
        u.papierkorb = [this](const std::filesystem::path& p) {
            korb.push_back(p);
            std::filesystem::remove(p);
            return true;
        };
        auto b = std::make_unique<TresorImportBlatt>(*s.modell, u);
        b->show();
        return b;
    }
    // Collects the preview lines from the labels in the column. Item 0 is skipped because it is
    // not an entry line, and items that hold no label are passed over, since qobject_cast gives
    // null for them.
    static QStringList vorschau(TresorImportBlatt& b) {
        QStringList out;
        for (int i = 1; i < b.vorschauSpalte()->count(); ++i)
            if (auto* l = qobject_cast<QLabel*>(b.vorschauSpalte()->itemAt(i)->widget())) out << l->text();
        return out;
    }
};

TEST_F(TresorImportBlattTest, StartPageAndRefusedFiles) {
    ASSERT_TRUE(s.anlegen());
    auto b = blatt();
    EXPECT_EQ(b->seite(), 0);
    testhilfe::TresorSitzung::bild(b.get(), "import-start");

    const auto gross = s.tmp / "riesig.csv";
    dateiSchreiben(gross, "Title;Password\n");
    // Grows the file to one byte over the limit without writing 64 MiB of content; the added part
    // reads as zeros.
    std::filesystem::resize_file(gross, TresorImportBlatt::groesstDatei + 1);
    b->dateiOeffnen(gross);
    EXPECT_EQ(b->fehler(), QString("Die Datei ist größer als 64 MiB."));
    EXPECT_EQ(b->seite(), 0);

    // One message serves three different inputs: elements without an XML declaration, a document
    // that breaks off before its closing tags, and one whose DTD declares an external entity. None
    // of them may leave a table behind or move the sheet off the start page.
    const QString xmlFehler = "In der XML-Datei wurden keine Einträge erkannt. Bitte mir den Aufbau zeigen (Werkzeug "
                              "baumschau, ohne Werte).";
    for (const std::string& xml :
         {std::string("<r><e><title>x</title></e></r>"), std::string("<?xml version=\"1.0\"?><r><e>"),
          std::string("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<r><e><password>&x;</password></e></r>")}) {
        b->dateiLesen("export.xml", bytes(xml));
        EXPECT_EQ(b->fehler(), xmlFehler) << xml;
        EXPECT_EQ(b->seite(), 0);
        EXPECT_FALSE(b->table());
    }

    // The extension in capitals is XML too.
    b->dateiLesen("Export.XML", bytes(dateiLesen(testdaten("tresor/passworddepot.xml"))));
    // A successful read also clears the error left by the refused files above.
    EXPECT_FALSE(b->fehler());
    EXPECT_EQ(b->seite(), 1);
    EXPECT_EQ(b->formatText(), "XML");
    // The separator is found from the content, as the file name is the same in all three cases.
    // Each read replaces the table of the one before without a return to the start page.
    const std::vector<std::pair<std::string, QString>> formate{
        {"a;b\n1;2", "CSV, Semikolon"}, {"a\tb\n1\t2", "CSV, Tab"}, {"a,b\n1,2", "CSV, Komma"}};
    for (const auto& [text, format] : formate) {
        b->dateiLesen("x.csv", bytes(text));
        EXPECT_EQ(b->formatText(), format);
    }
}

TEST_F(TresorImportBlattTest, MappingPageNeverShowsSecrets) {
    ASSERT_TRUE(s.anlegen());
    auto b = blatt();
    // Six columns, the fourth without a name, and seven records. The quoted note of the first
    // record holds a line break, which must not start a new record.
    b->dateiLesen("liste.csv", bytes("Titel;Benutzer;Passwort;;Notiz;Gruppe\n"
                                     "Mail;anna;geheim1;x;\"Zeile 1\nZeile 2\";Privat\n"
                                     "Bank;;geheim2;;;Geld\n3;u;p;;;\n4;u;p;;;\n5;u;p;;;\n6;u;p;;;\n7;u;p;;;\n"));
    ASSERT_EQ(b->seite(), 1);
    QTableWidget* t = b->zuordnungTabelle();
    // One table row per column of the export, not per record. Cell 0 holds the column's name, cell
    // 1 the menu for its target and cell 2 an example, here from the first record.
    ASSERT_EQ(t->rowCount(), 6);
    EXPECT_EQ(t->item(3, 0)->text(), "(ohne Namen)");
    EXPECT_EQ(t->item(2, 2)->text(), "••••••••");
    EXPECT_EQ(t->item(4, 2)->text(), "Zeile 1 ⏎ Zeile 2");
    EXPECT_EQ(t->item(3, 2)->text(), "x");  // a column without a name is not taken over
    b->zuordnungSetzen(3, ImportField::custom);
    // Once the nameless column is taken over as a custom field, its content might be secret, so
    // the example gives way to a placeholder.
    EXPECT_EQ(t->item(3, 2)->text(), "(verborgen)");
    // The preview joins title, user and group and leaves out empty parts, so "Bank" without a user
    // becomes "Bank · Geld". Six of the seven records are listed and the last line counts the
    // rest: 7 − 6 = 1.
    EXPECT_EQ(vorschau(*b), (QStringList{"Mail · anna · Privat", "Bank · Geld", "3 · u", "4 · u", "5 · u", "6 · u",
                                         "… und 1 weitere"}));
    EXPECT_FALSE(b->isHidden());
    // This vault was created without a second password, so there is no hidden part to import into.
    EXPECT_FALSE(b->geheimFeld()->isVisible());
    EXPECT_EQ(b->importKnopf()->text(), "7 Einträge importieren");
    testhilfe::TresorSitzung::bild(b.get(), "import-zuordnung");

    // The masking follows the mapping, not the column's heading: as a URL the same cell is shown
    // in clear. A missing password column is merely pointed out and does not block the import.
    b->zuordnungSetzen(2, ImportField::url);
    EXPECT_EQ(t->item(2, 2)->text(), "geheim1");
    EXPECT_EQ(b->pruefText(), "Keine Spalte ist als Passwort zugeordnet.");
    EXPECT_TRUE(b->importKnopf()->isEnabled());
    b->zuordnungSetzen(2, ImportField::password);
    // Columns 0 and 1 are now both the title, which blocks the import until one of them is
    // changed.
    b->zuordnungSetzen(1, ImportField::title);
    EXPECT_EQ(b->pruefText(), "„Name“ ist mehreren Spalten zugeordnet – bitte nur einer.");
    EXPECT_FALSE(b->importKnopf()->isEnabled());
    // With both columns custom there is no title column at all, and that is accepted without a
    // notice.
    b->zuordnungSetzen(1, ImportField::custom);
    b->zuordnungSetzen(0, ImportField::custom);
    EXPECT_EQ(b->pruefText(), "");
    EXPECT_TRUE(b->importKnopf()->isEnabled());
    // Through the menu as the user does it.
    qobject_cast<QComboBox*>(t->cellWidget(0, 1))->setCurrentIndex(0);
    // Column 0 was set to custom above, so choosing index 0 is a real change; a combo box sends no
    // change signal when the index stays the same.
    EXPECT_EQ(b->mapping()[0], ImportField::title);

    b->dateiLesen("leer.csv", bytes("Titel;Passwort\n"));
    // A header without records is a readable file, so the mapping page opens, but there is nothing
    // to import.
    EXPECT_EQ(b->importKnopf()->text(), "0 Einträge importieren");
    EXPECT_FALSE(b->importKnopf()->isEnabled());
    b->andereDatei();
    EXPECT_EQ(b->seite(), 0);
}

TEST_F(TresorImportBlattTest, ImportCrossCheckAndTrash) {
    ASSERT_TRUE(s.anlegen());
    const auto v = s.modell->vault();
    // An entry that was there before must not enter the cross-check: expected and found are both
    // 3, not 4.
    v->addEntry("Schon da", "anna", "pw-1234567890", "", "", v->rootGroup());
    s.modell->aenderungSpeichern();
    const auto datei = s.tmp / "export.csv";
    // Works on a copy, because the Trash step below deletes the file.
    testhilfe::dateiSchreiben(datei, dateiLesen(testdaten("tresor/passworddepot.csv")));

    auto b = blatt();
    b->dateiOeffnen(datei);
    ASSERT_EQ(b->seite(), 1);
    // Blanks count as no origin given, so the group name falls back to one that starts with
    // "Import CSV ", which is the 11 characters compared below.
    b->herkunftFeld()->setText("   ");
    b->uebernehmen();
    // The report page is up at once, while the cross-check of the saved file is still running.
    EXPECT_EQ(b->seite(), 2);
    EXPECT_EQ(b->expected(), 3);
    ASSERT_TRUE(testhilfe::warteBis([&] { return !b->working(); }, 120000));
    EXPECT_EQ(b->onDisk(), 3);
    EXPECT_EQ(b->gegenprobeText()->text(), "Gegenprobe: Die gespeicherte Datei enthält alle 3 Einträge.");
    EXPECT_TRUE(b->fertigKnopf()->isEnabled());
    ASSERT_TRUE(b->report());
    EXPECT_EQ(b->report()->groupName.substr(0, 11), "Import CSV ");
    EXPECT_EQ(VaultGroup{s.modell->vault()->rootGroup()}.groups().back().name(), b->report()->groupName);
    testhilfe::TresorSitzung::bild(b.get(), "import-bericht");
    EXPECT_TRUE(b->papierkorbKnopf()->isEnabled());
    EXPECT_EQ(b->papierkorbKnopf()->text(), "„export.csv“ in den Papierkorb legen");
    b->inDenPapierkorb();
    EXPECT_TRUE(b->trashed());
    EXPECT_FALSE(b->papierkorbKnopf()->isVisible());
    EXPECT_EQ(korb, std::vector<std::filesystem::path>{datei});
    // A second call after the file is gone must not ask the Trash again.
    b->inDenPapierkorb();
    EXPECT_EQ(korb.size(), 1u);
    testhilfe::TresorSitzung::bild(b.get(), "import-bericht-korb");

    // A lock closes the sheet and wipes the table.
    auto zweites = blatt();
    zweites->dateiLesen("x.csv", bytes("Titel;Passwort\na;b\n"));
    s.modell->sperren();
    EXPECT_FALSE(zweites->isVisible());
    EXPECT_FALSE(zweites->table());
}

// Files too large to read at once: read and imported on a worker with
// progress, and "Abbrechen" leaves the page and the vault as they were.
TEST_F(TresorImportBlattTest, LargeFilesOnAWorker) {
    ASSERT_TRUE(s.anlegen());
    const std::size_t zeilen = TresorImportBlatt::sofortZeilen + 200;
    std::string text = "Titel;Benutzer;Passwort;Notiz\n";
    // Runs until both limits are passed, the bytes and the rows, so the file counts as large by
    // either measure.
    for (std::size_t i = 0; text.size() <= TresorImportBlatt::sofortBytes || i < zeilen; ++i)
        text += "Eintrag " + std::to_string(i) + ";nutzer;pw" + std::to_string(i) + ";" + std::string(200, 'n') + "\n";
    // No field here contains a line break, so the lines less the header are the records.
    const std::size_t anzahl = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 1;
    const auto datei = s.tmp / "gross.csv";
    dateiSchreiben(datei, text);
    const auto gruppen = [&] { return VaultGroup{s.modell->vault()->rootGroup()}.groups().size(); };
    const std::size_t gruppenVorher = gruppen();

    auto b = blatt();
    b->dateiLesen("klein.csv", bytes("Titel;Passwort\na;b\n"));
    // Kept as a pointer to compare identity: a cancelled read must leave this very table, not an
    // equal one.
    const CSVTable* klein = b->table();
    ASSERT_TRUE(klein);
    // Cancelled at once: the table read before stays.
    b->dateiOeffnen(datei);
    EXPECT_TRUE(b->laeuft());
    EXPECT_EQ(b->seite(), 3);
    b->laufAbbrechenKnopf()->click();
    EXPECT_FALSE(b->laeuft());
    EXPECT_EQ(b->seite(), 1);
    // The condition never holds, so this just runs events for 300 ms. A result that the cancelled
    // worker still delivers would arrive now and replace the table.
    testhilfe::warteBis([] { return false; }, 300);
    EXPECT_EQ(b->table(), klein);
    EXPECT_EQ(b->url(), std::filesystem::path("klein.csv"));

    b->dateiOeffnen(datei);
    ASSERT_TRUE(testhilfe::warteBis([&] { return !b->laeuft(); }, 120000));
    ASSERT_EQ(b->seite(), 1);
    ASSERT_EQ(b->table()->rows.size(), anzahl);
    EXPECT_EQ(b->importKnopf()->text(), QString::number(anzahl) + " Einträge importieren");

    b->uebernehmen();
    // Unlike the small import above, which goes straight to the report, this one shows the
    // progress page first.
    EXPECT_EQ(b->seite(), 3);
    EXPECT_TRUE(b->working());
    testhilfe::TresorSitzung::bild(b.get(), "import-lauf");
    b->laufAbbrechen();
    EXPECT_EQ(b->seite(), 1);
    EXPECT_FALSE(b->working());
    // Again leaves time for a late result before checking that no group was added and no report
    // exists.
    testhilfe::warteBis([] { return false; }, 300);
    EXPECT_EQ(gruppen(), gruppenVorher);
    EXPECT_FALSE(b->report());

    b->uebernehmen();
    ASSERT_TRUE(testhilfe::warteBis([&] { return !b->working(); }, 120000));
    EXPECT_EQ(b->seite(), 2);
    EXPECT_EQ(b->report()->entries, static_cast<int>(anzahl));
    // Exactly one new group, although the import was started twice.
    EXPECT_EQ(gruppen(), gruppenVorher + 1);
    EXPECT_EQ(b->onDisk(), b->expected());
    EXPECT_EQ(b->expected(), static_cast<int>(anzahl));
}

TEST_F(TresorImportBlattTest, IntoTheHiddenPart) {
    // The second password gives the vault a hidden part, which makes the checkbox for it appear.
    ASSERT_TRUE(s.anlegen(QString("zweites")));
    auto b = blatt();
    b->dateiLesen("x.xml", bytes(dateiLesen(testdaten("tresor/passworddepot.xml"))));
    ASSERT_TRUE(b->geheimFeld()->isVisible());
    b->geheimFeld()->setChecked(true);
    // Taken before the import, so that an entry landing in the general part would show as a
    // changed count.
    const std::size_t allgemein = s.modell->vault()->entries(true).size();
    b->uebernehmen();
    ASSERT_TRUE(testhilfe::warteBis([&] { return !b->working(); }, 120000));
    EXPECT_EQ(s.modell->vault()->entries(true).size(), allgemein);
    EXPECT_EQ(s.modell->secret()->entries(true).size(), 3u);
    // Older versions of entries in the export are carried over as history and counted apart from
    // the three entries.
    EXPECT_EQ(b->report()->historyVersions, 2);
    EXPECT_EQ(b->onDisk(), b->expected());
}

}  // namespace
