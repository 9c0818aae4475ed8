/*
 * Runs abschnitte() on files built in a temporary folder and compares the labelled values it
 * returns, in most tests including their order. The inputs are written directly or made by qpdf,
 * Python with openpyxl, ffmpeg and setfattr, so these programs must be installed where the tests
 * run. A file whose content does not fit its extension has to give an empty list rather than an
 * error. The counting, date, duration and XML helpers are checked on plain strings, apart from any
 * file. Expected clock times are those of Europe/Berlin.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/dokumente/DokumentMetadaten.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace DokumentMetadaten;
using Zeilen = std::vector<std::pair<std::string, std::string>>;
using testhilfe::befehlAusgabe;

namespace {

// Returns the first value with this label. A missing label gives a visible marker, so a failed
// comparison prints "<fehlt>" and the test goes on.
std::string wert(const Abschnitt& a, const std::string& name) {
    for (const auto& [n, w] : a.werte)
        if (n == name) return w;
    return "<fehlt>";
}

// Reduces the result to its section names, so a test can assert which sections came, and in what
// order, before it indexes into them.
std::vector<std::string> titel(const std::vector<Abschnitt>& a) {
    std::vector<std::string> r;
    for (const auto& x : a) r.push_back(x.abschnitt);
    return r;
}

// Each word carries a trailing space, so the result has exactly n words when split at blanks.
std::string worte(int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += "wort ";
    return r;
}

// An A4 page (595 × 842 points), made tidy by qpdf.
fs::path pdfMachen(const testhilfe::TempOrdner& t, const std::string& info) {
    // The raw text has no cross-reference table, which qpdf rebuilds while copying. The info text
    // goes into object 4 as it is, so its parentheses must balance.
    const std::string roh =
        "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
        "4 0 obj << " + info + " >> endobj\n"
        "trailer << /Root 1 0 R /Info 4 0 R /Size 5 >>\n%%EOF\n";
    testhilfe::dateiSchreiben(t / "roh.pdf", roh);
    const fs::path p = t / "Seite.pdf";
    // qpdf exits with 3 when it succeeded with warnings, which a file without a cross-reference
    // table causes. The test command turns just that status into success; other errors still leave
    // a failing status.
    befehlAusgabe("qpdf '" + (t / "roh.pdf").string() + "' '" + p.string() + "' 2>&1 || test $? -eq 3");
    return p;
}

}  // namespace

TEST(DokumentMetadaten, Texte) {
    // The values fit words / 200, rounded to the nearest minute and at least 1: 450 gives 2.25 and
    // so 2, 500 gives 2.5 and so 3, 299 gives 1.495 and so 1.
    EXPECT_EQ(wert(*textStatistik(worte(450), false), "Lesezeit"), "ca. 2 Min.");
    EXPECT_EQ(wert(*textStatistik(worte(500), false), "Lesezeit"), "ca. 3 Min.");
    EXPECT_EQ(wert(*textStatistik(worte(299), false), "Lesezeit"), "ca. 1 Min.");
    EXPECT_EQ(wert(*textStatistik("", false), "Lesezeit"), "ca. 1 Min.");
    EXPECT_EQ(wert(*textStatistik(worte(1234), false), "W\u00f6rter"), "1.234");

    // The no-break space parts "b" and "c", which makes 13 words. A plus its combining dots counts
    // as one character and each line end as one, giving 53. "#Zwei" lacks the blank and "#######"
    // is one mark too long, so three headings remain, the indented one among them.
    const auto md = textStatistik("---\n# Eins\n#Zwei\n## Drei\n  # Vier\n####### F\u00fcnf\n\nA\u0308 b\u00a0c", true);
    EXPECT_EQ(md->werte, (Zeilen{{"W\u00f6rter", "13"},
                                 {"Zeichen", "53"},
                                 {"Zeilen", "8"},
                                 {"Lesezeit", "ca. 1 Min."},
                                 {"\u00dcberschriften", "3"},
                                 {"Frontmatter", "vorhanden"}}));
    // CR LF ends a line like LF.
    const auto crlf = textStatistik("---\r\n# Eins\r\n", true);
    // Two line ends make three lines: the empty rest after the last one counts too.
    EXPECT_EQ(wert(*crlf, "Zeilen"), "3");
    EXPECT_EQ(wert(*crlf, "\u00dcberschriften"), "1");
    EXPECT_EQ(wert(*crlf, "Frontmatter"), "vorhanden");
    // A lone CR does not end a line.
    EXPECT_EQ(wert(*textStatistik("a\rb", true), "Zeilen"), "1");
    // Without the Markdown flag just words, characters, lines and reading time come back, though
    // the text holds a heading.
    EXPECT_EQ(textStatistik("# Titel\n---\n", false)->werte.size(), 4u);
}

TEST(DokumentMetadaten, Hilfen) {
    EXPECT_EQ(anzahl(0), "0");
    EXPECT_EQ(anzahl(1234567), "1.234.567");
    EXPECT_EQ(anzahl(-1000), "-1.000");
    // Fractions of a second are cut off, not rounded: 59.9 stays below the minute. 3725.5 s is 1
    // h, 2 min and 5 s; minutes get two digits once there are hours.
    EXPECT_EQ(dauerText(59.9), "0:59");
    EXPECT_EQ(dauerText(3600), "1:00:00");
    EXPECT_EQ(dauerText(3725.5), "1:02:05");
    // Tests run in Europe/Berlin.
    EXPECT_EQ(datumText(std::chrono::sys_days{std::chrono::year{2025} / 3 / 7} + std::chrono::hours{13} +
                        std::chrono::minutes{5}),
              "7. M\u00e4rz 2025, 14:05");
    // Entities are decoded exactly once, so "&amp;amp;" becomes "&amp;" and not "&". Attributes in
    // the opening tag are skipped and outer white space is trimmed.
    EXPECT_EQ(xmlWert("<dc:title xml:lang=\"de\">  A &amp;amp; B\n</dc:title>", "dc:title"), "A &amp; B");
    // The whole tag name must match: a longer name with the same start is passed over and the
    // search goes on.
    EXPECT_EQ(xmlWert("<dc:titleX>no</dc:titleX><dc:title>ja</dc:title>", "dc:title"), "ja");
    // Blank content and content with nested tags both count as no value.
    EXPECT_FALSE(xmlWert("<dc:title> </dc:title>", "dc:title"));
    EXPECT_FALSE(xmlWert("<dc:title><b>x</b></dc:title>", "dc:title"));
}

TEST(DokumentMetadaten, TextUndTabellenDateien) {
    testhilfe::TempOrdner t;
    testhilfe::dateiSchreiben(t / "a.txt", "# Titel\n---\nzwei Worte");
    // The extension decides the kind, not the content: this text looks like Markdown but is
    // reported as plain text.
    EXPECT_EQ(titel(abschnitte(t / "a.txt")), std::vector<std::string>{"Text"});
    testhilfe::dateiSchreiben(t / "Notiz.MD", "# Titel\n");
    EXPECT_EQ(abschnitte(t / "Notiz.MD").at(0).abschnitt, "Markdown");
    // The limit is exclusive: a file of exactly maxTextBytes is already too large.
    testhilfe::dateiSchreiben(t / "gross.md", std::string(maxTextBytes, 'x'));
    EXPECT_TRUE(abschnitte(t / "gross.md").empty());
    // The byte 0xFF never occurs in valid UTF-8, so the file is not taken for text.
    testhilfe::dateiSchreiben(t / "kaputt.md", "\xff\xfe");
    EXPECT_TRUE(abschnitte(t / "kaputt.md").empty());

    // The header row is not counted as a row but sets the column count here, as the rows below
    // have two cells. Of its ten names eight are listed, then an ellipsis.
    testhilfe::dateiSchreiben(t / "t.csv", "A;B;C;D;E;F;G;H;I;J\n1;2\n3;4\n");
    EXPECT_EQ(abschnitte(t / "t.csv"),
              (std::vector<Abschnitt>{{"Tabelle", {{"Zeilen", "2"}, {"Spalten", "10"}, {"Kopf", "A, B, C, D, E, F, G, H \u2026"}}}}));
    testhilfe::dateiSchreiben(t / "u.csv", "\xff;x\n");
    EXPECT_TRUE(abschnitte(t / "u.csv").empty());
    EXPECT_TRUE(abschnitte(t / "fehlt.csv").empty());
    testhilfe::dateiSchreiben(t / "Bild.png", "kein Bild");
    testhilfe::dateiSchreiben(t / "Buch.epub", "x");
    EXPECT_TRUE(abschnitte(t / "Bild.png").empty());
    EXPECT_TRUE(abschnitte(t / "Buch.epub").empty());
}

TEST(DokumentMetadaten, Pdf) {
    testhilfe::TempOrdner t;
    // 595 and 842 points at 72 to the inch are 209.9 and 297.04 mm, shown as 210 × 297. The
    // creation date carries its own offset and is shown in local time.
    const fs::path pdf = pdfMachen(t, "/Title (Plan) /Author (B. Muster) /Keywords (a) /CreationDate (D:20250307140509+01'00')");
    const auto a = abschnitte(pdf);
    ASSERT_EQ(titel(a), std::vector<std::string>{"PDF"});
    EXPECT_EQ(a[0].werte, (Zeilen{{"Seiten", "1"},
                                  {"Seitengr\u00f6\u00dfe", "210 \u00d7 297 mm"},
                                  {"Titel", "Plan"},
                                  {"Autor", "B. Muster"},
                                  {"Stichw\u00f6rter", "a"},
                                  {"Erstellt", "7. M\u00e4rz 2025, 14:05"},
                                  {"PDF-Version", "1.7"}}));

    befehlAusgabe("qpdf --encrypt '' besitzer 256 -- '" + pdf.string() + "' '" + (t / "offen.pdf").string() + "'");
    befehlAusgabe("qpdf --encrypt nutzer besitzer 256 -- '" + pdf.string() + "' '" + (t / "zu.pdf").string() + "'");
    EXPECT_EQ(wert(abschnitte(t / "offen.pdf").at(0), "Verschl\u00fcsselt"), "ja");
    const auto zu = abschnitte(t / "zu.pdf");
    // A locked file still gives a section, but with just the version and the lock state; pages and
    // title are left out.
    EXPECT_EQ(zu.at(0).werte, (Zeilen{{"PDF-Version", "1.7"}, {"Verschl\u00fcsselt", "ja, gesperrt"}}));
    testhilfe::dateiSchreiben(t / "kein.pdf", "%PDF-1.4 kaputt");
    EXPECT_TRUE(abschnitte(t / "kein.pdf").empty());
}

TEST(DokumentMetadaten, Buerodateien) {
    testhilfe::TempOrdner t;
    // The quoted 'PY' keeps the shell from expanding anything in the script, so the folder is
    // handed over as an argument. A new workbook already has one sheet, so two more make three.
    befehlAusgabe("/usr/bin/python3 - '" + t.pfad().string() + "' <<'PY'\n"
                  "import sys, openpyxl\n"
                  "wb = openpyxl.Workbook()\n"
                  "wb.create_sheet('Zwei'); wb.create_sheet('Drei')\n"
                  "wb.properties.title = 'Haus & Hof'\n"
                  "wb.properties.creator = 'B. Muster'\n"
                  "import datetime\n"
                  "wb.properties.created = datetime.datetime(2025, 3, 7, 13, 5, 9)\n"
                  "wb.save(sys.argv[1] + '/Mappe.xlsx')\n"
                  "PY");
    const auto a = abschnitte(t / "Mappe.xlsx");
    ASSERT_EQ(titel(a), std::vector<std::string>{"Dokument"});
    EXPECT_EQ(wert(a[0], "Titel"), "Haus & Hof");
    EXPECT_EQ(wert(a[0], "Autor"), "B. Muster");
    // The workbook's time has no zone and is read as UTC: 13:05 becomes 14:05 in Berlin's winter
    // time.
    EXPECT_EQ(wert(a[0], "Erstellt"), "7. M\u00e4rz 2025, 14:05");
    EXPECT_EQ(wert(a[0], "Tabellenbl\u00e4tter"), "3");
    testhilfe::dateiSchreiben(t / "kaputt.docx", "PK kein zip");
    EXPECT_TRUE(abschnitte(t / "kaputt.docx").empty());
}

TEST(DokumentMetadaten, Medien) {
    testhilfe::TempOrdner t;
    const fs::path mp4 = t / "Film.mp4";
    // Both streams are synthetic, so no sample file is needed. The length of 59.9 s shows that the
    // duration is cut and not rounded up to 1:00.
    befehlAusgabe("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=duration=59.9:size=320x240:rate=10 "
                  "-f lavfi -i sine=duration=59.9 -metadata title=Probe -c:v libx264 -preset ultrafast -c:a aac "
                  "-shortest '" + mp4.string() + "'");
    const auto a = abschnitte(mp4);
    ASSERT_EQ(titel(a), std::vector<std::string>{"Medien"});
    // Codecs appear under their MP4 codes: avc1 stands for H.264, mp4a for AAC.
    EXPECT_EQ(a[0].werte, (Zeilen{{"Dauer", "0:59"},
                                  {"Video", "320 \u00d7 240"},
                                  {"Video-Codec", "avc1"},
                                  {"Audio-Codec", "mp4a"},
                                  {"Titel", "Probe"}}));
    testhilfe::dateiSchreiben(t / "kaputt.mp3", "kein Ton");
    EXPECT_TRUE(abschnitte(t / "kaputt.mp3").empty());
}

TEST(DokumentMetadaten, Marken) {
    testhilfe::TempOrdner t;
    testhilfe::dateiSchreiben(t / "a.bin", "x");
    EXPECT_TRUE(abschnitte(t / "a.bin").empty());
    // The tags live in an extended attribute, so the file system of the temporary folder must
    // support user attributes. A file of a kind without a section of its own gets one once it has
    // tags.
    befehlAusgabe("setfattr -n user.xdg.tags -v 'Rot,Blau' '" + (t / "a.bin").string() + "'");
    EXPECT_EQ(abschnitte(t / "a.bin"), (std::vector<Abschnitt>{{"Dateimanager", {{"Tags", "Rot, Blau"}}}}));
    testhilfe::dateiSchreiben(t / "b.md", "# x");
    befehlAusgabe("setfattr -n user.xdg.tags -v 'Gr\u00fcn' '" + (t / "b.md").string() + "'");
    // The tags come after the section for the content.
    EXPECT_EQ(titel(abschnitte(t / "b.md")), (std::vector<std::string>{"Markdown", "Dateimanager"}));
}
