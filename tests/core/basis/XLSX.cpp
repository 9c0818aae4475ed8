/*
 * Exercises an xlsx reader from the ZIP directory up to cell values. Small archives are built in
 * memory, one defect or cell form at a time, and read either by XLSX::zipEintraege, which unpacks
 * entries by name, or by XLSX::lesen, which goes on to the rows of one sheet. Cells come back as
 * text; XLSX::datum and XLSX::zahl interpret them afterwards. Damaged input has to end in one
 * particular DepotFehler, and the last test compares files from LibreOffice and openpyxl with a
 * common source table.
 */
#include "core/basis/XLSX.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/hilfe/Arbeitsmappe.h"
#include "tests/hilfe/TestHilfe.h"

using testhilfe::ZipEintrag;
using testhilfe::zipBauen;
using Zeilen = std::vector<std::vector<std::string>>;

namespace {

std::string blatt(std::string_view zeilenXml) {
    return std::string("<worksheet><sheetData>") + std::string(zeilenXml) + "</sheetData></worksheet>";
}

// Without strings the archive holds nothing but the sheet, not even a workbook.xml, so these tests
// also require that the reader manages without one.
std::string mappe(std::string_view blattXml, std::optional<std::string> strings = std::nullopt) {
    std::vector<ZipEintrag> e = {{"xl/worksheets/sheet1.xml", std::string(blattXml)}};
    if (strings) e.push_back({"xl/sharedStrings.xml", *strings});
    return zipBauen(e);
}

// True only for a DepotFehler with the right case and the exact message. A call that returns
// normally gives false, and an exception of another type passes through and fails the test.
bool keinXLSX(const std::function<void()>& f) {
    try {
        f();
    } catch (const DepotFehler& e) {
        return e.fall() == DepotFehlerFall::keinXLSX &&
               std::string(e.what()) == "Die Datei ist keine gültige Excel-Datei (xlsx).";
    }
    return false;
}

// 1 GiB of zeros as raw DEFLATE, made piece by piece.
std::string nullBombe(std::uint64_t groesse) {
    z_stream s{};
    // Negative window bits make zlib leave out its own header and trailer, as ZIP entries store
    // bare DEFLATE data.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const std::string nullen(1 << 20, '\0');
    std::string aus;
    std::string puffer(1 << 16, '\0');
    // The same 1 MiB block is fed again and again, so the full size never lies in memory. groesse
    // should be a multiple of 1 MiB, since only whole blocks are written: 64 MiB takes 64 passes.
    // With 0 the loop would not run and the stream would stay without an end.
    for (std::uint64_t fertig = 0; fertig < groesse; fertig += nullen.size()) {
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(nullen.data()));
        s.avail_in = static_cast<uInt>(nullen.size());
        const int flush = fertig + nullen.size() >= groesse ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may have more to give, so it is called again; space
        // left over shows that the block is used up.
        do {
            s.next_out = reinterpret_cast<Bytef*>(puffer.data());
            s.avail_out = static_cast<uInt>(puffer.size());
            deflate(&s, flush);
            aus.append(puffer.data(), puffer.size() - s.avail_out);
        } while (s.avail_out == 0);
    }
    deflateEnd(&s);
    return aus;
}

std::int64_t nullCrc(std::size_t groesse) {
    const std::string nullen(groesse, '\0');
    return static_cast<std::int64_t>(crc32_z(0, reinterpret_cast<const Bytef*>(nullen.data()), nullen.size()));
}

}  // namespace

TEST(XLSX, ZipVerzeichnis) {
    const std::string leer = zipBauen({});
    // An end record without a comment is 22 bytes long, and the reader wants more than that before
    // it looks any further.
    ASSERT_EQ(leer.size(), 22u);
    EXPECT_TRUE(keinXLSX([&] { XLSX::zipEintraege(leer); }));
    // 23 bytes with the end record at offset 0 and no entries: an empty map, but no sheet.
    EXPECT_TRUE(XLSX::zipEintraege(leer + "x").empty());
    EXPECT_TRUE(keinXLSX([&] { XLSX::lesen(leer + "x"); }));

    const std::string inhalt = "<worksheet/>";
    // The 65000-byte comment pushes the end record far from the end of the file, so it has to be
    // searched for backwards. Six entries leave four names: a.xml occurs twice and anders.bin is
    // skipped. The raw bytes of leer.xml need an explicit length because they contain a NUL.
    auto eintraege = XLSX::zipEintraege(zipBauen(
        {{"a.xml", inhalt, 0}, {"b.xml", inhalt}, {"leer.xml", "", 8, -1, -1, std::string("\x03\x00", 2)},
         {"anders.bin", "xyz", 12}, {"a.xml", "zweites", 0}, {"na\xFFme", "n", 0}},
        std::string(65000, 'k')));
    EXPECT_EQ(eintraege.size(), 4u);
    EXPECT_EQ(eintraege["a.xml"], "zweites");  // a later entry of the same name wins
    EXPECT_EQ(eintraege["b.xml"], inhalt);
    EXPECT_EQ(eintraege["leer.xml"], "");
    EXPECT_EQ(eintraege.count("anders.bin"), 0u);  // other methods are skipped
    // A byte that is not valid UTF-8 in a name is replaced by U+FFFD instead of rejecting the
    // archive.
    EXPECT_EQ(eintraege["na\xEF\xBF\xBDme"], "n");
}

TEST(XLSX, FeindlicheArchive) {
    const std::string gut = mappe(blatt(R"(<row><c r="A1" t="inlineStr"><is><t>x</t></is></c></row>)"));
    // The unchanged archive must read well first; otherwise the damaged copies below could fail
    // for some unrelated reason.
    ASSERT_EQ(XLSX::lesen(gut), (Zeilen{{"x"}}));
    const std::size_t ende = gut.rfind(std::string("PK\x05\x06", 4));
    const std::size_t verzeichnis = gut.find(std::string("PK\x01\x02", 4));

    struct Fall {
        const char* name;
        std::string daten;
    };
    std::vector<Fall> faelle;
    faelle.push_back({"22 Bytes", zipBauen({})});
    // A ZIP comment has at most 65535 bytes, so the end record starts no more than 65557 bytes
    // before the end. At 70001 bytes it lies outside that stretch.
    faelle.push_back({"Endsatz 70001 Bytes vor dem Ende", gut + std::string(70001 - 22, 'k')});
    {
        std::string d = gut;
        d[verzeichnis + 16] ^= 0x01;  // the checksum in the directory
        faelle.push_back({"CRC gekippt", d});
    }
    faelle.push_back({"Null-Bombe 1 GiB",
                      zipBauen({{"xl/worksheets/sheet1.xml", "", 8, -1, std::int64_t{1} << 30, nullBombe(1ull << 30)}})});
    // The checksum fits the full 64 MiB of zeros, so it cannot give the entry away. What does not
    // fit is the size, which belongs to only 4096 zeros.
    faelle.push_back({"Null-Bombe mit kleiner Groessenangabe",
                      zipBauen({{"xl/worksheets/sheet1.xml", std::string(4096, '\0'), 8, nullCrc(64u << 20), -1,
                                 nullBombe(64ull << 20)}})});
    // Each entity from b to h repeats the one before it ten times, so the single &h; would expand
    // to ten million copies of a.
    faelle.push_back({"Milliarde Lacher",
                      mappe(blatt("<row><c t=\"s\"><v>0</v></c></row>"),
                            "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                            "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]><sst><si><t>&h;</t></si></sst>")});
    // Fourteen letters exceed 64 bits when read as a base-26 number, so the column must be limited
    // while it is being computed. The next two cases lie just one past the last column, XFD, and
    // the last row, 1048576.
    faelle.push_back({"Spalte jenseits XFD", mappe(blatt(R"(<row><c r="ZZZZZZZZZZZZZZ1"><v>1</v></c></row>)"))});
    faelle.push_back({"Spalte XFE", mappe(blatt(R"(<row><c r="XFE1"><v>1</v></c></row>)"))});
    faelle.push_back({"Zeile 1048577", mappe(blatt(R"(<row><c r="A1048577"><v>1</v></c></row>)"))});
    // Sixty characters end right after the 2 in the second row. The first row is complete by then,
    // but no partial result may be returned.
    faelle.push_back({"abgeschnittenes Blatt", mappe(blatt("<row><c><v>1</v></c></row><row><c><v>2</v></c></row>")
                                                         .substr(0, 60))});
    faelle.push_back({"fremdes XML-Zeichen", mappe("<worksheet><sheetData><row>\x01</row></sheetData></worksheet>")});
    faelle.push_back({"ohne Blatt", zipBauen({{"xl/workbook.xml", "<workbook/>"}})});
    // zipEintraege skips method 12 without an error, so the failure only shows up in lesen, as a
    // missing sheet.
    faelle.push_back({"Blatt mit fremder Methode", zipBauen({{"xl/worksheets/sheet1.xml", "<worksheet/>", 12}})});
    faelle.push_back({"Eintrag ueber 64 MiB",
                      zipBauen({{"xl/worksheets/sheet1.xml", "", 8, -1, (64 << 20) + 1, testhilfe::deflateRoh("x")}})});
    faelle.push_back({"Deflate ohne Ausgabe", zipBauen({{"xl/worksheets/sheet1.xml", "", 8, 0, 10, "\xFF\xFF"}})});
    {
        std::vector<ZipEintrag> viele;
        // The loop includes 10000 and so makes 10001 entries before the sheet is added.
        for (int i = 0; i <= 10000; ++i) viele.push_back({"e" + std::to_string(i), "", 0});
        viele.push_back({"xl/worksheets/sheet1.xml", "<worksheet/>"});
        faelle.push_back({"ueber 10000 Eintraege", zipBauen(viele)});
    }
    {
        std::string d = gut;
        d.resize(verzeichnis + 30);  // the directory runs past the end; the end record follows
        d += gut.substr(ende);
        faelle.push_back({"Verzeichnis hinter dem Ende", d});
        std::string s = gut;
        s[verzeichnis] = 'X';
        faelle.push_back({"Verzeichnis ohne Signatur", s});
        std::string o = gut;
        o[ende + 16] = static_cast<char>(0xF0);
        o[ende + 19] = static_cast<char>(0xFF);  // the directory's offset points beyond 4 GiB
        faelle.push_back({"Verzeichnis-Offset ausserhalb", o});
        std::string n = gut;
        // Offset 28 of a directory entry holds the low byte of the name length, which now claims
        // at least 255 bytes, more than are left in the file.
        n[verzeichnis + 28] = static_cast<char>(0xFF);  // name runs past the end
        faelle.push_back({"Name hinter dem Ende", n});
        std::string k = gut;
        // Numbers in a ZIP are stored low byte first, so bytes 45 and 23 are the highest bytes of
        // the header offset and the compressed size. Setting either to 0x7F moves the value to
        // about 2 GiB.
        k[verzeichnis + 45] = static_cast<char>(0x7F);  // local header far beyond the end
        faelle.push_back({"lokaler Kopf hinter dem Ende", k});
        std::string g = gut;
        g[verzeichnis + 23] = static_cast<char>(0x7F);  // compressed size far beyond the end
        faelle.push_back({"Daten hinter dem Ende", g});
    }
    // Defects of a sheet's content; the others are defects of the archive itself.
    const std::set<std::string_view> nurBlatt = {"Milliarde Lacher", "Spalte jenseits XFD", "Spalte XFE",
                                                 "Zeile 1048577",     "abgeschnittenes Blatt", "fremdes XML-Zeichen",
                                                 "ohne Blatt",        "Blatt mit fremder Methode"};
    for (const Fall& f : faelle) {
        EXPECT_TRUE(keinXLSX([&] { XLSX::lesen(f.daten); })) << f.name;
        // The names must match the entries of nurBlatt letter for letter; string_view compares
        // their text, not their addresses. A new case that only lesen can detect has to be added
        // to that set.
        if (!nurBlatt.count(f.name)) {
            EXPECT_TRUE(keinXLSX([&] { XLSX::zipEintraege(f.daten); })) << f.name;
        }
    }
}

TEST(XLSX, DatenbeschreiberUndLangerKommentarVonPython) {
    // zipfile writes to a pipe with data descriptors: the local headers carry no sizes.
    testhilfe::TempOrdner ordner;
    const auto ziel = ordner / "mappe.xlsx";
    // The script sits in single quotes for the shell and so must not contain any itself. Rohr
    // offers neither seek nor tell, which makes zipfile treat the target as a pipe.
    testhilfe::befehlAusgabe(
        "/usr/bin/python3 -c '\n"
        "import sys, zipfile\n"
        "class Rohr:\n"
        "    def __init__(s, f): s.f = f\n"
        "    def write(s, b): return s.f.write(b)\n"
        "    def flush(s): s.f.flush()\n"
        "with open(sys.argv[1], \"wb\") as f:\n"
        "    with zipfile.ZipFile(Rohr(f), \"w\", zipfile.ZIP_DEFLATED) as z:\n"
        "        z.comment = b\"k\" * 65000\n"
        "        z.writestr(\"xl/sharedStrings.xml\", \"<sst><si><t>Hallo </t></si><si><r><t>Wel</t></r><r><t>t</t></r></si></sst>\")\n"
        "        z.writestr(\"xl/worksheets/sheet1.xml\", \"<worksheet><sheetData><row><c r=\\\"A1\\\" t=\\\"s\\\"><v>0</v></c>"
        "<c r=\\\"B1\\\" t=\\\"s\\\"><v>1</v></c></row></sheetData></worksheet>\")\n"
        "' " + ziel.string());
    const std::string daten = testhilfe::dateiLesen(ziel);
    // This is the signature of a data descriptor. Without it the archive would not contain what
    // the test is about.
    ASSERT_NE(daten.find(std::string("PK\x07\x08", 4)), std::string::npos);
    EXPECT_EQ(XLSX::lesen(daten), (Zeilen{{"Hallo ", "Welt"}}));
}

TEST(XLSX, ZellenUndZeilen) {
    struct Fall {
        const char* name;
        std::string zeilen;
        Zeilen erwartet;
    };
    // Columns are placed by their reference and gaps are filled with empty text, but missing rows
    // are not: rows 1, 2 and 5 give three rows. An empty row element does count as a row. A cell
    // without a reference goes to column 0 and replaces what is there. An index that is no valid
    // position in the shared strings stays as raw text, while "+1" is read as 1 and finds "b".
    const std::vector<Fall> faelle = {
        {"Luecke in der Zeile", R"(<row><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c></row>)", {{"1", "", "3"}}},
        {"nur B2", R"(<row r="2"><c r="B2" t="inlineStr"><is><t>b</t></is></c></row>)", {{"", "b"}}},
        {"Zeile ohne Zellen", R"(<row r="1"/><row r="2"><c r="A2"><v>2</v></c></row>)", {{}, {"2"}}},
        {"Zeilen 1, 2 und 5", R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)"
                              R"(<row r="5"><c r="A5"><v>5</v></c></row>)",
         {{"1"}, {"2"}, {"5"}}},
        {"Index jenseits der Liste", R"(<row><c r="A1" t="s"><v>7</v></c><c r="B1" t="s"><v>-1</v></c>)"
                                     R"(<c r="C1" t="s"><v>x</v></c><c r="D1" t="s"><v>+1</v></c></row>)",
         {{"7", "-1", "x", "b"}}},
        {"ohne r ersetzt Spalte 0", R"(<row><c r="A1"><v>1</v></c><c><v>2</v></c></row>)", {{"2"}}},
        {"Typen roh", R"(<row><c r="A1" t="b"><v>1</v></c><c r="B1" t="e"><v>#N/A</v></c>)"
                      R"(<c r="C1" t="str"><f>A1&amp;B1</f><v>1#N/A</v></c><c r="D1"><v>45292.75</v></c><c r="E1"/></row>)",
         {{"1", "#N/A", "1#N/A", "45292.75", ""}}},
        {"Inline-String aus Laeufen", R"(<row><c r="A1" t="inlineStr"><is><r><t>a </t></r><r><t>b</t></r></is></c></row>)",
         {{"a b"}}},
        {"Praefix wird nicht erkannt", R"(<row><x:c r="B1"><x:v>1</x:v></x:c></row>)", {{}}},
        {"XFD und Zeile 1048576", R"(<row><c r="$XFD$1048576"><v>1</v></c></row>)", {}},
    };
    const std::string strings = "<sst><si><t>a</t></si><si><r><rPr><b/></rPr><t>b</t></r></si></sst>";
    for (const Fall& f : faelle) {
        const Zeilen z = XLSX::lesen(mappe(blatt(f.zeilen), strings));
        // The expected list is left empty in the table because this row is 16384 cells wide. Its
        // high row number adds no rows in front, hence the size of 1.
        if (std::string_view(f.name) == "XFD und Zeile 1048576") {
            ASSERT_EQ(z.size(), 1u);
            EXPECT_EQ(z[0].size(), 16384u);
            EXPECT_EQ(z[0].back(), "1");
        } else {
            EXPECT_EQ(z, f.erwartet) << f.name;
        }
    }
}

TEST(XLSX, GemeinsameTexte) {
    const std::string zeile = R"(<row><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)";
    // Without the shared strings the cells show their index numbers.
    EXPECT_EQ(XLSX::lesen(mappe(blatt(zeile))), (Zeilen{{"0", "1"}}));
    const std::string strings = "<sst><si><r><t>Erster </t></r><r><rPr><b/></rPr><t>Teil</t></r></si>"
                                "<si><t>A&amp;B</t><rPh><t>ふ</t></rPh></si></sst>";
    // The runs of an entry are joined into one text, and the text of a phonetic run (rPh) is
    // appended as well.
    EXPECT_EQ(XLSX::lesen(mappe(blatt(zeile), strings)), (Zeilen{{"Erster Teil", "A&Bふ"}}));
    // Without sheet1 another sheet is taken.
    EXPECT_EQ(XLSX::lesen(zipBauen({{"xl/worksheets/sheet3.xml", blatt(zeile)}})), (Zeilen{{"0", "1"}}));
}

TEST(XLSX, SpaltenIndex) {
    const std::vector<std::pair<const char*, std::int64_t>> faelle = {
        {"A1", 0}, {"Z9", 25}, {"AA3", 26}, {"AB12", 27}, {"", 0}, {"12", 0}, {"$B$3", 1}, {"ab1", 0}, {"XFD1", 16383}};
    // Letters count in base 26 with A as 1, and 1 is taken off at the end: AB is 1*26 + 2 = 28, so
    // index 27. Dollar signs are skipped and lower-case letters do not count, which makes "ab1" 0,
    // just like a reference without letters.
    for (const auto& [ref, index] : faelle) EXPECT_EQ(XLSX::spaltenIndex(ref), index) << ref;
    EXPECT_GT(XLSX::spaltenIndex("ZZZZZZZZZZZZZZZZZZZZZZZZZZZZ1"), 0);  // saturates, no overflow
}

TEST(XLSX, Datum) {
    const std::vector<std::pair<const char*, std::optional<Tag>>> faelle = {
        {"45292", Tag{2024, 1, 1}},       {"45292,5", Tag{2024, 1, 1}}, {"45292.75", Tag{2024, 1, 1}},
        {"20000", std::nullopt},          {"20000.5", Tag{1954, 10, 3}}, {"799999", Tag{4090, 4, 26}},
        {"800000", std::nullopt},         {" 45292", std::nullopt},     {"45292 ", std::nullopt},
        {"", std::nullopt},               {"inf", std::nullopt},        {"nan", std::nullopt},
        {"31.12.2024", std::nullopt},     {"4.5292e4", Tag{2024, 1, 1}}};
    // The text is a count of days whose fraction, the time of day, is dropped: 45292 - 25569 =
    // 19723, the days from 1970 to 1 January 2024. The value must lie strictly between 20000 and
    // 800000, so 20000 fails while 20000.5 passes. Surrounding blanks are not trimmed, unlike in
    // zahl.
    for (const auto& [text, tag] : faelle) EXPECT_EQ(XLSX::datum(text), tag) << text;
}

TEST(XLSX, Zahl) {
    const std::vector<std::pair<const char*, const char*>> faelle = {
        {" 12.50 ", "12.5"}, {"12,5", "12"},  {"1.234,56", "1.234"}, {"1e-05", "0.00001"}, {"-3E2", "-300"},
        {"12e", "12"},       {"+.5", "0.5"},  {"5.", "5"},           {"\t7\t", "7"},       {"0.1234567890123456789", "0.1234567890123456789"}};
    // The longest number at the start counts and the rest is ignored, so "12,5" is 12 and
    // "1.234,56" is 1.234; Werte::betrag reads the latter as 1234.56. The last case keeps 19
    // decimals, more than a double could carry.
    for (const auto& [text, wert] : faelle) EXPECT_EQ(XLSX::zahl(text), Dezimal::lesen(wert)) << text;
    for (const char* text : {"", "  ", "abc", ".", "-", "e5", "€ 12"}) EXPECT_FALSE(XLSX::zahl(text)) << text;
}

TEST(XLSX, EchteErzeuger) {
    // One source table, its cells as text, day or number, through LibreOffice and openpyxl.
    struct Zelle {
        std::string text;
        char art;  // 't' text, 'd' ISO day, 'z' number
    };
    const std::vector<std::vector<Zelle>> quelle = {
        {{"Name", 't'}, {"Tag", 't'}, {"Wert", 't'}, {"Leer", 't'}, {"Rest", 't'}},
        {{"Äpfel & \"Birnen\"", 't'}, {"2024-03-15", 'd'}, {"123456789.012345", 'z'}, {"", 't'}, {"x", 't'}},
        {{"Zeile mit Lücke", 't'}, {"1999-12-31", 'd'}, {"-0.00123456789012345", 'z'}, {"", 't'}, {"", 't'}},
        {{"", 't'}, {"2099-01-01", 'd'}, {"0.00001", 'z'}, {"", 't'}, {"ende", 't'}},
        {{"Ganz", 't'}, {"2024-02-29", 'd'}, {"42", 'z'}, {"", 't'}, {"€", 't'}},
    };
    std::string csv;
    std::string zeilenPy;
    // Both producers get the same table: csv collects it as lines for LibreOffice, zeilenPy as
    // Python lists for openpyxl.
    for (const auto& zeile : quelle) {
        std::string z, py = "[";
        for (std::size_t i = 0; i < zeile.size(); ++i) {
            const Zelle& c = zeile[i];
            if (i) z += ',', py += ',';
            if (c.art == 't') {
                std::string q;
                // CSV doubles a quotation mark inside quotes, whereas the Python literal further
                // down needs a backslash in front of it.
                for (char ch : c.text) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                if (!c.text.empty()) z += '"' + q + '"';
                std::string p;
                for (char ch : c.text) p += ch == '"' ? std::string("\\\"") : std::string(1, ch);
                py += c.text.empty() ? std::string("None") : "\"" + p + "\"";
            } else if (c.art == 'd') {
                z += c.text;
                // stoi removes the leading zero of month and day, because Python rejects a literal
                // such as 03.
                py += "datetime.datetime(" + c.text.substr(0, 4) + "," + std::to_string(std::stoi(c.text.substr(5, 2))) +
                      "," + std::to_string(std::stoi(c.text.substr(8, 2))) + ")";
            } else {
                z += c.text;
                py += c.text == "0.00001" ? std::string("1e-05") : c.text;
            }
        }
        csv += z + "\n";
        zeilenPy += py + "],\n";
    }
    auto pruefen = [&](const Zeilen& gelesen, const char* erzeuger) {
        ASSERT_EQ(gelesen.size(), quelle.size()) << erzeuger;
        for (std::size_t r = 0; r < quelle.size(); ++r)
            for (std::size_t s = 0; s < quelle[r].size(); ++s) {
                const Zelle& c = quelle[r][s];
                // Empty cells at the end of a row may be missing from the result, so a short row
                // reads as empty text there.
                const std::string zelle = s < gelesen[r].size() ? gelesen[r][s] : std::string();
                const std::string wo = std::string(erzeuger) + " " + std::to_string(r) + "/" + std::to_string(s);
                if (c.art == 't') {
                    EXPECT_EQ(zelle, c.text) << wo;
                } else if (c.art == 'd') {
                    const Tag t{std::stoi(c.text.substr(0, 4)), std::stoi(c.text.substr(5, 2)),
                                std::stoi(c.text.substr(8, 2))};
                    EXPECT_EQ(XLSX::datum(zelle), t) << wo << " " << zelle;
                } else {
                    auto wert = XLSX::zahl(zelle);
                    ASSERT_TRUE(wert) << wo << " " << zelle;
                    // Spreadsheets hold numbers as doubles, and their files may spell the same
                    // double with different digits. Going through a double evens that out; the
                    // source values have at most 15 significant digits, which a double preserves.
                    EXPECT_EQ(Dezimal::ausDouble(wert->alsDouble()), Dezimal::lesen(c.text)) << wo << " " << zelle;
                }
            }
    };
    testhilfe::TempOrdner ordner;
    const std::string libre = testhilfe::libreOfficeXlsx(ordner.pfad(), csv);
    // This file has to use shared strings and the openpyxl one inline strings, so that together
    // they cover both ways of storing text.
    EXPECT_NE(libre.find("xl/sharedStrings.xml"), std::string::npos);
    pruefen(XLSX::lesen(libre), "LibreOffice");

    const std::string py = testhilfe::openpyxlXlsx(
        ordner.pfad(), "wb = openpyxl.Workbook()\nws = wb.active\nws.title = 'Erstes'\nfor z in [\n" + zeilenPy +
                           "]:\n    ws.append(z)\nwb.create_sheet('Zweites').append(['anderes'])\n"
                           "wb.create_sheet('Drittes').append([1, 2])\nwb.save(ziel)\n");
    const auto eintraege = XLSX::zipEintraege(py);
    // The third sheet must be present for the comparison to show that lesen takes the first one
    // and not just any.
    EXPECT_EQ(eintraege.count("xl/worksheets/sheet3.xml"), 1u);
    EXPECT_NE(eintraege.at("xl/worksheets/sheet1.xml").find("inlineStr"), std::string::npos);
    EXPECT_NE(eintraege.at("xl/worksheets/sheet1.xml").find("1e-05"), std::string::npos);
    pruefen(XLSX::lesen(py), "openpyxl");
}
