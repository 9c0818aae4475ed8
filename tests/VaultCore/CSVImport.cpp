// Exports of other password managers as CSV: decoding, splitting, the
// proposed mapping and the rows as entries below one import group.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "VaultCore/CSVImport.h"
#include "VaultCore/CSVTable.h"
#include "VaultCore/ImportField.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/Vault.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

using namespace std::chrono;
using namespace std::string_literals;
using testhilfe::dateiLesen;
using testhilfe::testdaten;
using Zeile = std::vector<std::string>;

// Takes a view, so NUL bytes inside the text survive as long as the literal was written with the s
// suffix.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Uses 64 KiB, one pass and one lane with a fixed salt, which keeps creating a vault for every
// test quick.
KDF billig() { return KDF(Argon2Params{Argon2Params::Variant::id, 0x13, Bytes(32, 1), 64, 1, 1, {}, {}}); }

// 2025-03-01 12:00 in Berlin.
const system_clock::time_point importTag = sys_days(2025y / March / 1) + 11h;

std::vector<ImportField> felder(std::initializer_list<ImportField::Case> f) { return {f.begin(), f.end()}; }

// Turns a mapping into its raw names, so that a failed comparison shows words.
std::vector<std::string> namen(const std::vector<ImportField>& m) {
    std::vector<std::string> out;
    for (ImportField f : m) out.emplace_back(f.rawValue());
    return out;
}

// Lists the keys of the entry's String nodes in their order in the tree, standard fields included.
// The tests below rely on that order to check how further fields are numbered.
std::vector<std::string> schluessel(const VaultEntry& e) {
    std::vector<std::string> out;
    for (const XMLNodePtr& c : e.node->children)
        if (c->name == "String") out.push_back(c->childText("Key"));
    return out;
}

// A byte order mark decides first: FF FE and FE FF for the two UTF-16 orders, EF BB BF for UTF-8.
// Without a mark UTF-8 is tried, then Windows-1252. The broken UTF-16 case holds the high
// surrogate 0xD800 followed by a plain x where a low surrogate would have to come.
TEST(CSVImportLesen, DecodingByMarkAndTrial) {
    EXPECT_EQ(CSVImport::decodeText(bytes("")), "");
    EXPECT_EQ(CSVImport::decodeText(bytes("\xFF\xFET\0i\0t\0l\0e\0"s)), "Title");
    EXPECT_EQ(CSVImport::decodeText(bytes("\xFE\xFF\0T\0i"s)), "Ti");
    EXPECT_EQ(CSVImport::decodeText(bytes("\xEF\xBB\xBFTitle")), "Title");
    // Not UTF-8: Windows-1252.
    EXPECT_EQ(CSVImport::decodeText(bytes("K\xE4se \x80")), "Käse €");
    // Neither (0x81 is undefined in 1252): UTF-8 with replacement characters.
    EXPECT_EQ(CSVImport::decodeText(bytes("a\x81\xE4")), "a\uFFFD\uFFFD");
    // A broken UTF-16 file reads as nothing.
    EXPECT_EQ(CSVImport::decodeText(bytes("\xFF\xFE\x00\xD8x\0"s)), "");
    // After the mark invalid bytes become replacement characters.
    EXPECT_EQ(CSVImport::decodeText(bytes("\xEF\xBB\xBF" "a\xFF")), "a\uFFFD");
}

// The delimiter found most often outside quotes in the first line wins, and later lines have no
// say. With one comma and one semicolon the semicolon is taken, with one comma and one tab the
// tab. Two commas beat one tab. A text without any gives the semicolon.
TEST(CSVImportLesen, DelimiterOfTheFirstLine) {
    const std::vector<std::pair<std::string, char>> faelle{
        {"", ';'},
        {"Title,User;Pass", ';'},
        {"a\tb\tc", '\t'},
        {"\"x;y\",a,b", ','},
        {"a;b\r\nc,d,e,f\r\n", ';'},
        {"a\nc,d,e,f", ';'},
        {"a,b\t", '\t'},
        {"a,b,\t", ','},
    };
    for (const auto& [text, erwartet] : faelle) EXPECT_EQ(CSVTable::detectDelimiter(text), erwartet) << text;
}

TEST(CSVImportLesen, RecordsAndFields) {
    struct Fall {
        std::string text;
        std::vector<std::string> kopf;
        std::vector<Zeile> zeilen;
    };
    // A quote opens quoted text at the start of a cell and is an ordinary character further in:
    // ab"c stays as it is, while "ab"c becomes abc. Lines whose cells are all blank yield no row.
    // Header names are trimmed but cells keep their blanks, and rows shorter or longer than the
    // header keep their own length. A lone carriage return ends a row too.
    const std::vector<Fall> faelle{
        {"", {}, {}},
        {"h;i\n\"He said \"\"hi\"\"\";x", {"h", "i"}, {{"He said \"hi\"", "x"}}},
        {"h;i\nab\"c;d", {"h", "i"}, {{"ab\"c", "d"}}},
        {"h;i\n\"ab\"c;d", {"h", "i"}, {{"abc", "d"}}},
        {"h;i\n\"a\nb\";c\n", {"h", "i"}, {{"a\nb", "c"}}},
        {"a;b\n\n;;\n ; \nc;d", {"a", "b"}, {{"c", "d"}}},
        {" Title ;User\n x ;y", {"Title", "User"}, {{" x ", "y"}}},
        {"a;b;c\n1;2\n1;2;3;4", {"a", "b", "c"}, {{"1", "2"}, {"1", "2", "3", "4"}}},
        {"a;b\r\n1;2\r3;4\r\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        // An unclosed quote keeps the rest of the text in its cell.
        {"a;b\n\"offen;x\ny", {"a", "b"}, {{"offen;x\ny"}}},
        // A quote as the last character ends the text.
        {"a;b\n\"z\"", {"a", "b"}, {{"z"}}},
        // NUL stays a character of its cell.
        {"a;b\nx\0y;z"s, {"a", "b"}, {{"x\0y"s, "z"}}},
    };
    for (const Fall& f : faelle) {
        const CSVTable t = CSVTable::parse(f.text);
        EXPECT_EQ(t.header, f.kopf) << f.text;
        EXPECT_EQ(t.rows, f.zeilen) << f.text;
        // Parsing plain text never produced earlier versions in these cases; the history test
        // below fills that list by hand.
        EXPECT_TRUE(t.history.empty());
    }
}

TEST(CSVImportLesen, ColumnNamesAndProposals) {
    // Normalising lowers the case, writes umlauts as two letters and drops blanks and punctuation,
    // so that different spellings of a column name meet in one form.
    EXPECT_EQ(ImportField::normalize("Gruppe (Ordner)"), "gruppeordner");
    EXPECT_EQ(ImportField::normalize("Läuft ab"), "laeuftab");
    EXPECT_EQ(ImportField::normalize("E-Mail"), "email");
    // NFD spelling from another system is the same name.
    EXPECT_EQ(ImportField::normalize("La\u0308uft ab"), "laeuftab");
    EXPECT_EQ(ImportField::normalize("GRÖSSE"), "groesse");

    // A target other than custom and ignore is given out once, and a later column of the same
    // meaning has to move on. Category becomes the group as long as no column has claimed it,
    // otherwise the tags, and when both are gone a custom field. A column without a name is
    // ignored.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> faelle{
        {{"Gruppe (Ordner)", "Beschreibung", "Benutzername", "Passwort", "URL", "Kommentar"},
         {"group", "title", "user", "password", "url", "notes"}},
        {{"Title", "Titel"}, {"title", "custom"}},
        {{"Group", "Category"}, {"group", "tags"}},
        {{"Category", "Kategorie", "Kategorie"}, {"group", "tags", "custom"}},
        {{"ID", "UUID", "Icon", ""}, {"ignore", "ignore", "ignore", "ignore"}},
        {{"E-Mail", "OTPAuth", "2FA", "Gültig bis"}, {"custom", "otp", "custom", "expires"}},
        // What keepassxc-cli export -f csv writes.
        {{"Group", "Title", "Username", "Password", "URL", "Notes", "TOTP", "Icon", "Last Modified", "Created"},
         {"group", "title", "user", "password", "url", "notes", "otp", "ignore", "modified", "created"}},
    };
    for (const auto& [kopf, erwartet] : faelle) EXPECT_EQ(namen(ImportField::guessMapping(kopf)), erwartet);

    using F = ImportField;
    // The field whose repetition comes first is reported: in user, password, user, password that
    // is user. Custom and ignore may occur as often as they like, because several columns can
    // share them.
    EXPECT_EQ(F::firstDuplicate(felder({F::title, F::custom, F::custom, F::title})), "title");
    EXPECT_EQ(F::firstDuplicate(felder({F::custom, F::custom, F::ignore, F::ignore})), std::nullopt);
    EXPECT_EQ(F::firstDuplicate(felder({F::user, F::password, F::user, F::password})), "user");
    EXPECT_EQ(F::fromRawValue("otp"), F(F::otp));
    // Raw names are matched with their exact case, unlike the column names of a header.
    EXPECT_EQ(F::fromRawValue("OTP"), std::nullopt);
}

TEST(CSVImportLesen, Dates) {
    // Builds the expected instant in the time zone of the machine that runs the test, so the cases
    // hold in any zone. Dates without a zone are read as local time.
    const auto lokal = [](int y, unsigned m, unsigned d, int h = 0, int mi = 0) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = static_cast<int>(m) - 1;
        tm.tm_mday = static_cast<int>(d);
        tm.tm_hour = h;
        tm.tm_min = mi;
        // A negative value lets the C library find out whether summer time applies on that day.
        tm.tm_isdst = -1;
        return sys_seconds(seconds(std::mktime(&tm)));
    };
    // Slashes mean month first, so 02/01/2024 is the first of February. A bare number is a
    // spreadsheet's day count, in which 45323 is 2024-02-01 and the fraction ,5 adds 12 hours; it
    // is read as UTC, not as local time. 10000 is not accepted as such a count. An offset is
    // subtracted: 13:05:09+02:00 is 11:05:09 UTC. The 31st of February is refused and does not
    // roll over into March.
    const std::vector<std::pair<std::string, std::optional<sys_seconds>>> faelle{
        {"01.02.2024", lokal(2024, 2, 1)},
        {"01.02.2024 13:05", lokal(2024, 2, 1, 13, 5)},
        {" 2024-02-01 ", lokal(2024, 2, 1)},
        {"02/01/2024", lokal(2024, 2, 1)},
        {"45323", sys_seconds(sys_days(2024y / February / 1))},
        {"45323,5", sys_seconds(sys_days(2024y / February / 1)) + 12h},
        {"1.2.2024", lokal(2024, 2, 1)},
        {"2024-02-01T13:05:09+02:00", sys_seconds(sys_days(2024y / February / 1)) + 11h + 5min + 9s},
        {"2024-03-01T10:15:00Z", sys_seconds(sys_days(2024y / March / 1)) + 10h + 15min},
        // Two-digit years: within 80 years before and 20 after the import day (2025).
        {"01.02.44", lokal(2044, 2, 1)},
        {"01.02.46", lokal(1946, 2, 1)},
        {"gestern", std::nullopt},
        {"31.02.2024", std::nullopt},
        {"10000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, erwartet] : faelle) EXPECT_EQ(CSVImport::parseDate(text, importTag), erwartet) << text;
}

// Gives every test a vault of its own. Several imports within one test add up in it, one group
// after the other.
class CSVImportZeilen : public ::testing::Test {
protected:
    Vault vault = Vault::create("Test", billig(), importTag);

    // Source name and time are fixed, which makes the group's name "Import CSV 2025-03-01"
    // predictable in the reports.
    ImportReport importieren(const CSVTable& t, const std::vector<ImportField>& m) {
        return CSVImport::importRows(t, m, vault, "CSV", importTag);
    }
    // An import appends its group below the root, so the last one belongs to the most recent call.
    // Groups fetched before a further import still stand for the older one.
    VaultGroup importGruppe() { return VaultGroup{VaultGroup{vault.rootGroup()}.groups().back().node}; }
};

TEST_F(CSVImportZeilen, RowsBecomeEntriesOfOneNewGroup) {
    CSVTable t = CSVTable::parse("Title;User;Pass\na;b;c\nd;;f");
    const ImportReport r = importieren(t, ImportField::guessMapping(t.header));
    // The fourth number is 1 because of the second row, whose user cell is empty; that entry is
    // also the one marked for review below.
    EXPECT_EQ(r, (ImportReport{2, 0, 0, 1, 0, 0, 0, "Import CSV 2025-03-01"}));
    const VaultGroup g = importGruppe();
    EXPECT_EQ(g.name(), "Import CSV 2025-03-01");
    ASSERT_EQ(g.entries().size(), 2u);
    EXPECT_EQ(g.entries()[0].title(), "a");
    EXPECT_EQ(g.entries()[0].protectedPassword()->string(), "c");
    EXPECT_FALSE(g.entries()[0].isMarkedForReview());
    EXPECT_TRUE(g.entries()[1].isMarkedForReview());

    // No rows: the empty group with its name.
    const ImportReport leer = importieren(CSVTable::parse("Title;User"), felder({ImportField::title, ImportField::user}));
    EXPECT_EQ(leer, (ImportReport{0, 0, 0, 0, 0, 0, 0, "Import CSV 2025-03-01"}));
}

TEST_F(CSVImportZeilen, GroupPathsTitlesAndTags) {
    const CSVTable t = CSVTable::parse(
        "Gruppe;Titel;Benutzer;URL;Tags;Passwort\n"
        "Mail/Privat;a;u;;\"a, b;c\";p\n"
        " Mail > Privat ;b;u;;a; ;b\n"
        "Mail\\Privat;;u;https://user@host.example:8080/pfad?x;;p\n"
        "Bank;;nutzer;example.org/ohne;;p\n"
        "//;;;;;p\n");
    const auto m = ImportField::guessMapping(t.header);
    EXPECT_EQ(m[4], ImportField::tags);
    const ImportReport r = importieren(t, m);
    // Slash, > and backslash all separate the parts of a path, and blanks around a part are
    // dropped. The first three rows therefore share one Mail/Privat, and with Bank three groups
    // are created.
    EXPECT_EQ(r.groups, 3);
    EXPECT_EQ(r.unevenRows, 1);  // the second row has its tags split by the delimiter
    const VaultGroup g = importGruppe();
    ASSERT_EQ(g.groups().size(), 2u);
    EXPECT_EQ(g.groups()[0].name(), "Mail");
    EXPECT_EQ(g.groups()[0].groups()[0].name(), "Privat");
    const auto privat = g.groups()[0].groups()[0].entries();
    ASSERT_EQ(privat.size(), 3u);
    // A quoted tags cell is split at commas and semicolons alike, and the trimmed tags are joined
    // with semicolons.
    EXPECT_EQ(privat[0].node->childText("Tags"), "a;b;c");
    // A row without a title takes the host of its URL, here without the user, the port and the
    // path.
    EXPECT_EQ(privat[2].title(), "host.example");
    EXPECT_EQ(g.groups()[1].name(), "Bank");
    // The URL of this row has no scheme and yields no host, so the user name becomes the title.
    EXPECT_EQ(g.groups()[1].entries()[0].title(), "nutzer");
    // Separators only: straight into the import group.
    ASSERT_EQ(g.entries().size(), 1u);

    const CSVTable t2 = CSVTable::parse("Titel;Tags;Benutzer;Passwort\nx;\"a; ;b\";u;p");
    importieren(t2, ImportField::guessMapping(t2.header));
    // The blank piece between the two semicolons is trimmed to nothing but keeps its place.
    EXPECT_EQ(importGruppe().entries()[0].node->childText("Tags"), "a;;b");
}

TEST_F(CSVImportZeilen, TimesAndUnreadableDates) {
    const CSVTable t = CSVTable::parse(
        "Titel;Passwort;Erstellt;Ablauf\n"
        "a;p;01.02.2024;31.12.2030\n"
        "b;p;gestern;\n");
    const ImportReport r = importieren(t, ImportField::guessMapping(t.header));
    // Only "gestern" counts. The empty expiry cell of the same row is no date at all and merely
    // leaves the entry without expiry.
    EXPECT_EQ(r.unreadableDates, 1);
    const auto e = importGruppe().entries();
    EXPECT_EQ(e[0].creationTime(), CSVImport::parseDate("01.02.2024", importTag));
    EXPECT_EQ(e[0].node->child("Times")->childText("Expires"), "True");
    EXPECT_EQ(e[0].expiryTime(), CSVImport::parseDate("31.12.2030", importTag));
    EXPECT_EQ(e[1].node->child("Times")->childText("Expires"), "False");
    // An unreadable date is not lost: its text goes into a field named after the column, and the
    // creation time falls back to the moment of the import.
    EXPECT_EQ(e[1].fieldValue("Erstellt"), "gestern");
    EXPECT_EQ(e[1].creationTime(), floor<seconds>(importTag));
}

TEST_F(CSVImportZeilen, FurtherFieldsAndCellsBeyondTheHeader) {
    CSVTable t;
    // The table is filled by hand to have repeated and empty column names together with rows
    // longer and shorter than the header.
    t.header = {"Titel", "Password", "Password", "", "PIN", "PIN", "Leer"};
    t.rows = {{"x", "p1", "p2", "f4", "1", "2", "  ", "mehr", "", "   "}, {"kurz", "q"}};
    const auto m = felder({ImportField::title, ImportField::custom, ImportField::custom, ImportField::custom,
                           ImportField::custom, ImportField::custom, ImportField::custom});
    const ImportReport r = importieren(t, m);
    // The header has 7 columns, the rows have 10 and 2 cells, so both are uneven. Both also count
    // as without password, because a column called Password that is mapped to custom does not fill
    // the password.
    EXPECT_EQ(r.unevenRows, 2);
    EXPECT_EQ(r.withoutPassword, 2);
    const auto e = importGruppe().entries();
    // The five standard fields come first. The key Password is taken by then, so the first custom
    // column of that name gets "(Import)" and the second a number. A column without a name is
    // called after its position counted from 1, as are cells beyond the header. The blank cell
    // under "Leer" is left out, as is the empty ninth cell, but the tenth keeps its three blanks.
    EXPECT_EQ(schluessel(e[0]), (std::vector<std::string>{"Title", "UserName", "URL", "Notes", "Password",
                                                         "Password (Import)", "Password 2", "Feld 4", "PIN", "PIN 2",
                                                         "Feld 8", "Feld 10"}));
    EXPECT_EQ(e[0].fieldValue("Password 2"), "p2");
    EXPECT_EQ(e[0].fieldValue("Feld 10"), "   ");
    // The custom PIN column is stored as a protected value even though nothing in the mapping asks
    // for it.
    EXPECT_TRUE(e[0].valueNode("PIN 2")->protectedValue.has_value());
    EXPECT_EQ(e[1].fieldValue("Password (Import)"), "q");
}

// Thousands of columns of one name each get their own key, numbered in
// order (the search for a free key went cubic with them).
TEST_F(CSVImportZeilen, ManyColumnsOfOneName) {
    constexpr std::size_t spalten = 4000;
    CSVTable t;
    t.header.assign(spalten, "PIN");
    t.header.insert(t.header.begin(), "Titel");
    t.rows.emplace_back(Zeile{"x"});
    // Every cell holds its own index, which ties values to keys: index 0 belongs to "PIN" and
    // index 3999 to "PIN 4000".
    for (std::size_t k = 0; k < spalten; ++k) t.rows[0].push_back(std::to_string(k));
    std::vector<ImportField> m(spalten + 1, ImportField::custom);
    m[0] = ImportField::title;
    importieren(t, m);
    const VaultEntry e = importGruppe().entries().at(0);
    const std::vector<std::string> k = schluessel(e);
    // Five standard fields precede the 4000 custom ones, so the first PIN stands at index 5.
    ASSERT_EQ(k.size(), 5 + spalten);
    EXPECT_EQ(k[5], "PIN");
    EXPECT_EQ(k[6], "PIN 2");
    EXPECT_EQ(k.back(), "PIN 4000");
    EXPECT_EQ(e.fieldValue("PIN"), "0");
    EXPECT_EQ(e.fieldValue("PIN 4000"), "3999");
}

// Rows and cells are bounded while the file is read: a file beyond the caps
// is refused with a German text before it takes gigabytes, and what was read
// by then is gone.
TEST(CSVImportLesen, CapsOnRowsAndCells) {
    const auto zeilen = [](std::size_t n) {
        std::string text = "Titel;Passwort\n";
        for (std::size_t i = 0; i < n; ++i) text += "t;p\n";
        return text;
    };
    const std::string zellenText = "Die Datei hat mehr als 2.000.000 Zellen und wird nicht gelesen.";
    const std::string zeilenText = "Die Datei hat mehr als 100.000 Zeilen und wird nicht importiert.";
    struct Fall {
        const char* name;
        std::string text;
        std::optional<std::string> fehler;
    };
    // Cells count while they are read, even in a line that would be dropped as blank: 3,000,000
    // semicolons stand for 3,000,001 cells. The second case stays below the row limit but has
    // 60,000 times 41 cells, about 2.46 million. Exactly 100,000 rows are still accepted, the
    // header not included. The three million empty lines of the last case count neither as rows
    // nor as cells.
    const Fall faelle[] = {
        {"eine Zeile nur aus Trennzeichen", std::string(3'000'000, ';'), zellenText},
        {"über 2.000.000 Zellen in 60.000 Zeilen", "a\n" + [] {
             std::string t;
             for (int i = 0; i < 60'000; ++i) t += "x" + std::string(40, ';') + "\n";
             return t;
         }(),
         zellenText},
        {"eine Zeile zu viel", zeilen(100'001), zeilenText},
        {"genau so viele Zeilen", zeilen(100'000), std::nullopt},
        {"leere Zeilen zählen nicht", "Titel\n" + std::string(3'000'000, '\n') + "a\n", std::nullopt},
    };
    for (const Fall& f : faelle) {
        try {
            const CSVTable t = CSVTable::parse(f.text);
            // Reaching this line means the text was accepted, which is an error for a case that
            // expects a message.
            EXPECT_FALSE(f.fehler) << f.name;
            EXPECT_LE(t.rows.size(), CSVTable::maxRows) << f.name;
        } catch (const CSVTable::TooLarge& e) {
            EXPECT_EQ(std::optional<std::string>(e.what()), f.fehler) << f.name;
        }
    }
}

// Reading and importing on a worker: the rows are counted as they go, a
// cancel stops both, and the group built apart equals what importRows adds.
TEST_F(CSVImportZeilen, ProgressAndCancelOnAWorker) {
    std::string text = "Titel;Passwort\n";
    for (int i = 0; i < 3000; ++i) text += "Eintrag " + std::to_string(i) + ";pw" + std::to_string(i) + "\n";

    ImportProgress gelesen;
    const CSVTable t = CSVTable::parse(text, &gelesen);
    ASSERT_EQ(t.rows.size(), 3000u);
    // While parsing, progress is measured in bytes of the text; the import further down counts
    // rows instead.
    EXPECT_EQ(gelesen.done.load(), text.size());

    ImportProgress abgebrochen;
    // The flag is set before the calls begin, so the outcome does not depend on timing. It stays
    // set, and one object serves all three calls.
    abgebrochen.cancelled = true;
    EXPECT_THROW(CSVTable::parse(text, &abgebrochen), ImportProgress::Cancelled);
    EXPECT_THROW(CSVTable::fromData(ByteTools::view(text), &abgebrochen), ImportProgress::Cancelled);
    ImportReport halb;
    EXPECT_THROW(CSVImport::importGroup(t, ImportField::guessMapping(t.header), "CSV", importTag, halb, &abgebrochen),
                 ImportProgress::Cancelled);

    ImportProgress lauf;
    ImportReport r;
    // The group comes back as a detached node and the counts through the reference r. Adding the
    // node to the vault is left to the caller, so the slow part can run without touching the
    // vault.
    const XMLNodePtr gruppe = CSVImport::importGroup(t, ImportField::guessMapping(t.header), "CSV", importTag, r, &lauf);
    EXPECT_EQ(lauf.done.load(), 3000u);
    EXPECT_EQ(r, (ImportReport{3000, 0, 0, 3000, 0, 0, 0, "Import CSV 2025-03-01"}));
    const std::size_t vorher = VaultGroup{vault.rootGroup()}.groups().size();
    const VaultGroup g{gruppe};
    EXPECT_EQ(g.name(), "Import CSV 2025-03-01");
    ASSERT_EQ(g.entries().size(), 3000u);
    EXPECT_EQ(g.entries()[2999].title(), "Eintrag 2999");
    EXPECT_EQ(g.entries()[2999].protectedPassword()->string(), "pw2999");
    // Built apart: the vault has not changed.
    EXPECT_EQ(VaultGroup{vault.rootGroup()}.groups().size(), vorher);
}

TEST_F(CSVImportZeilen, VersionsGoIntoTheHistoryOldestFirst) {
    CSVTable t = CSVTable::parse("Titel;Passwort;Geändert\na;neu;01.01.2025\nb;x;");
    // The outer list runs parallel to the rows, and a version has the same columns as its row. The
    // versions are given out of order on purpose, one of them with neither password nor date.
    t.history = {{{"a", "v2023", "01.06.2023"}, {"a", "", ""}, {"a", "v2021", "01.06.2021"}}};
    const ImportReport r = importieren(t, ImportField::guessMapping(t.header));
    EXPECT_EQ(r.historyVersions, 3);
    // The version with the empty password is not counted here, since the entries themselves have
    // theirs.
    EXPECT_EQ(r.withoutPassword, 0);
    const auto e = importGruppe().entries();
    const auto h = e[0].history();
    // Versions are sorted by their modification time. The one without a date gets the time of the
    // import and therefore comes last, after 2021 and 2023.
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].protectedPassword()->string(), "v2021");
    EXPECT_EQ(h[1].protectedPassword()->string(), "v2023");
    EXPECT_EQ(h[2].lastModificationTime(), floor<seconds>(importTag));
    // A version must carry the UUID of its entry, as KDBX expects of history items.
    for (const VaultEntry& v : h) EXPECT_EQ(v.uuid(), e[0].uuid());
    // The second row has no counterpart in the history list and simply gets no versions.
    EXPECT_TRUE(e[1].history().empty());
}

// Real exporters' layouts, with their encodings and line ends.
TEST_F(CSVImportZeilen, ExportsOfRealPrograms) {
    {
        // fromData decodes the raw bytes and then parses them, so these files test encoding,
        // delimiter and quoting together.
        const CSVTable t = CSVTable::fromData(bytes(dateiLesen(testdaten("tresor/keepassxc.csv"))));
        const auto m = ImportField::guessMapping(t.header);
        EXPECT_EQ(namen(m), (std::vector<std::string>{"group", "title", "user", "password", "url", "notes", "otp",
                                                      "ignore", "modified", "created"}));
        const ImportReport r = importieren(t, m);
        EXPECT_EQ(r.entries, 3);
        EXPECT_EQ(r.groups, 2);
        const VaultGroup g = importGruppe();
        const VaultEntry mail = g.groups()[0].entries()[0];
        EXPECT_EQ(mail.protectedPassword()->string(), "g3h€im \"mit\" Zitat");
        EXPECT_EQ(mail.notes(), "Zeile 1\nZeile 2");
        EXPECT_EQ(mail.lastModificationTime(), sys_seconds(sys_days(2024y / March / 1)) + 10h + 15min);
        // The one-time password secret is stored protected, like the password.
        EXPECT_TRUE(mail.valueNode("otp")->protectedValue.has_value());
        EXPECT_EQ(g.groups()[0].groups()[0].entries()[1].title(), "bank.example.com");
    }
    {
        const CSVTable t = CSVTable::fromData(bytes(dateiLesen(testdaten("tresor/bitwarden.csv"))));
        auto m = ImportField::guessMapping(t.header);
        // The guess recognises four of the columns and leaves the rest as custom, among them those
        // for URL, user, password and one-time password. The following lines assign these four by
        // position, as a user would correct the proposal.
        EXPECT_EQ(namen(m), (std::vector<std::string>{"group", "custom", "custom", "title", "notes", "custom",
                                                      "custom", "custom", "custom", "custom", "custom"}));
        m[7] = ImportField::url;
        m[8] = ImportField::user;
        m[9] = ImportField::password;
        m[10] = ImportField::otp;
        const ImportReport r = importieren(t, m);
        EXPECT_EQ(r.entries, 3);
        EXPECT_EQ(r.withoutPassword, 1);
        const VaultGroup g = importGruppe();
        EXPECT_EQ(g.entries()[0].title(), "Forum");
        EXPECT_EQ(g.groups()[0].entries()[0].notes(), "Notiz, mit Komma");
        EXPECT_EQ(g.groups()[0].entries()[0].fieldValue("otp"), "JBSWY3DPEHPK3PXP");
        // A column left as custom keeps its header name as the key.
        EXPECT_EQ(g.groups()[0].entries()[0].fieldValue("favorite"), "1");
    }
    // Both files have the same columns, so they must lead to the same mapping and the same counts.
    // The fifth column is not recognised as notes and is assigned by hand.
    for (const char* datei : {"tresor/chrome.csv", "tresor/browser_windows.csv"}) {
        const CSVTable t = CSVTable::fromData(bytes(dateiLesen(testdaten(datei))));
        EXPECT_EQ(t.delimiter, ',');
        auto m = ImportField::guessMapping(t.header);
        EXPECT_EQ(namen(m), (std::vector<std::string>{"title", "url", "user", "password", "custom"})) << datei;
        m[4] = ImportField::notes;
        const ImportReport r = importieren(t, m);
        EXPECT_EQ(r.entries, 2) << datei;
        EXPECT_EQ(r.unevenRows, 0) << datei;
    }
    // The loop imported the Windows file last, so the newest group is the one from that file.
    const auto windows = importGruppe().entries();
    EXPECT_EQ(windows[0].title(), "Bücherei");
    // The line break inside the quoted cell keeps its carriage return; parsing does not unify line
    // ends within quotes.
    EXPECT_EQ(windows[0].notes(), "Ausweis\r\nNr. 12");
    EXPECT_EQ(windows[1].url(), "http://192.168.1.1");
    {
        const CSVTable t = CSVTable::fromData(bytes(dateiLesen(testdaten("tresor/firefox.csv"))));
        const ImportReport r = importieren(t, ImportField::guessMapping(t.header));
        EXPECT_EQ(r.entries, 1);
        EXPECT_EQ(importGruppe().entries()[0].title(), "www.example.com");
    }
    {
        const CSVTable t = CSVTable::fromData(bytes(dateiLesen(testdaten("tresor/passworddepot.csv"))));
        EXPECT_EQ(t.delimiter, ';');
        // The umlaut shows that the header was decoded correctly. With a damaged letter the column
        // could not be recognised by its normalised name.
        EXPECT_EQ(t.header[7], "Geändert");
        const auto m = ImportField::guessMapping(t.header);
        const ImportReport r = importieren(t, m);
        EXPECT_EQ(r, (ImportReport{2, 3, 1, 0, 1, 0, 0, "Import CSV 2025-03-01"}));
        const VaultEntry giro = importGruppe().groups()[0].groups()[0].entries()[0];
        // Umlauts and the euro sign must survive the way from the file's encoding into the
        // protected password.
        EXPECT_EQ(giro.protectedPassword()->string(), "Grüße€");
        EXPECT_EQ(giro.notes(), "Filiale Süd");
        EXPECT_EQ(giro.fieldValue("Wichtigkeit"), "Hoch");
    }
}

}  // namespace
