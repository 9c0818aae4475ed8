// The document viewers: which viewer a file gets, the wait for a placeholder's file,
// the image viewer's scales and the formats it reads, the details panel with its
// history requests, the file actions' question before a program could start, the
// name sheet's texts, the settings tab and the sidebar's symbols.
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include <fstream>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/BildBetrachter.h"
#include "Brovane/dokumente/BildLesen.h"
#include "Brovane/dokumente/Dateiaktionen.h"
#include "Brovane/dokumente/DokumentAnsicht.h"
#include "Brovane/dokumente/DokumentDetails.h"
#include "Brovane/dokumente/DokumentVorschau.h"
#include "Brovane/dokumente/DokumenteEinstellungen.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/dokumente/NamensAbfrageSeite.h"
#include "Brovane/dokumente/PdfBetrachter.h"
#include "Brovane/fenster/DokumenteZeilen.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using B = DokumentAnsicht::Betrachter;

namespace {

// Makes a file of n bytes without writing n bytes: the temporary stream writes one byte and closes
// at the end of its statement, then resize_file sets the length. The resize has to come second,
// because opening the stream truncates the file.
void groesseSetzen(const fs::path& p, std::uintmax_t n) {
    std::ofstream(p).put('x');
    fs::resize_file(p, n);
}

// Runs a shell command and folds its error output into the returned text. The callers here drop
// that text, so a tool that fails or is not installed shows up only later, when the file it should
// have made or changed is checked.
QString befehl(const std::string& b) { return qt(testhilfe::befehlAusgabe(b + " 2>&1")); }

// Looks through the application's top-level windows for a visible one with the right type and
// object name, and gives nullptr if there is none. The visibility test matters when the same
// question is asked twice: a closed dialog that still exists must not be found in place of the new
// one. The caller does not own the result.
template <typename T>
T* sichtbarerDialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
}

}  // namespace

TEST(BildZoom, SchritteGrenzenUndPinch) {
    struct Fall {
        const char* was;
        double ergebnis;
        double erwartet;
    };
    // The zoom stays between 0.05 and 8. From 0.2 a step leads to 0.25, a factor of 1.25; the same
    // factor on 7 would give 8.75, so the result stops at 8, and 0.06 / 1.25 = 0.048 stops at
    // 0.05. Fitting takes the smaller ratio: 1000/4000 = 0.25 against 600/3000 = 0.2 gives 0.2.
    // For the 200 × 100 picture the ratios are 5 and 6, and the result is held at 1.
    const Fall faelle[] = {
        {"Vergrößern von 0,2", BildZoom::vergroessert(0.2), 0.25},
        {"Vergrößern von 7", BildZoom::vergroessert(7), 8},
        {"Vergrößern von 8", BildZoom::vergroessert(8), 8},
        {"Verkleinern von 0,06", BildZoom::verkleinert(0.06), 0.05},
        {"Verkleinern von 0,05", BildZoom::verkleinert(0.05), 0.05},
        {"Pinch 2 von 0,2", BildZoom::nachPinch(0.2, 2), 0.4},
        {"Pinch 100 von 1", BildZoom::nachPinch(1, 100), 8},
        {"4000 × 3000 in 1000 × 600", BildZoom::eingepasst({1000, 600}, {4000, 3000}), 0.2},
        {"200 × 100 wird nicht vergrößert", BildZoom::eingepasst({1000, 600}, {200, 100}), 1},
    };
    for (const Fall& f : faelle) EXPECT_DOUBLE_EQ(f.ergebnis, f.erwartet) << f.was;
    EXPECT_EQ(BildZoom::untertitel({4000, 3000}, 0.2), "4000 × 3000 · 20 %");
    // Fractions of a pixel are cut off, not rounded: 1000.7 shows as 1000. The factor 0.333 shows
    // as 33 %.
    EXPECT_EQ(BildZoom::untertitel({1000.7, 20}, 0.333), "1000 × 20 · 33 %");
}

// The viewer follows from the name's extension, whatever its case, and for text and Markdown also
// from the size: 5,000,000 bytes still open as a note, one byte more goes to the preview. The
// files hold an x and filler, so a .pdf gets the PDF viewer without being a valid PDF.
TEST(DokumentAnsicht, BetrachterNachNameUndGroesse) {
    testhilfe::TempOrdner t;
    struct Fall {
        const char* name;
        std::uintmax_t groesse;
        B erwartet;
    };
    const Fall faelle[] = {
        {"NOTIZ.MD", 10, B::notizMarkdown},        {"a.txt", 5'000'000, B::notizText},
        {"b.txt", 5'000'001, B::vorschau},         {"c.md", 5'000'001, B::vorschau},
        {"Buch.epub", 10, B::vorschau},            {"ohne", 10, B::vorschau},
        {"Kontoauszug 2024.csv", 10, B::csv},      {"d.TSV", 10, B::csv},
        {"Foto.jpeg", 10, B::bild},                {"Bericht.pdf", 10, B::pdf},
        {"Vertrag.docx", 10, B::vorschau},
    };
    for (const Fall& f : faelle) {
        // The file has to be on disk before the question is asked, since betrachterFuer gets only
        // a path and no size.
        groesseSetzen(t / f.name, f.groesse);
        EXPECT_EQ(DokumentAnsicht::betrachterFuer(t / f.name), f.erwartet) << f.name;
    }
    // The placeholder sits in the same folder, with a dot in front of the full name and .icloud
    // behind it. The path is built from the text alone; nothing exists under /a here.
    EXPECT_EQ(DokumentAnsicht::platzhalter("/a/Bericht.pdf"), fs::path("/a/.Bericht.pdf.icloud"));
}

TEST(DokumentAnsicht, ZustaendeUndUmschalter) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    // Missing: at once, with the file's name.
    {
        DokumentAnsicht a(t / "Bericht.pdf");
        a.resize(1200, 760);
        // The state changes while the event loop runs, so the test waits with qWaitFor, which
        // processes events until the condition holds or 2000 ms have passed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.zustand() == DokumentAnsicht::Zustand::fehlt; }, 2000));
        auto* k = qobject_cast<KeinInhalt*>(a.inhalt());
        ASSERT_TRUE(k);
        EXPECT_EQ(k->titel(), "Datei nicht gefunden");
        EXPECT_TRUE(k->beschreibung().startsWith("„Bericht.pdf“ liegt nicht mehr im Ordner."));
        a.show();
        testhilfe::testbild(&a, "fehlt");
    }
    // Only the placeholder: loading, then the viewer once the file arrives.
    {
        // The placeholder has to exist before the view is built. Without it the view would report
        // the file as missing, as in the block above.
        testhilfe::dateiSchreiben(t / ".Skizze.svg.icloud", "");
        DokumentAnsicht a(t / "Skizze.svg", {{}, {}, 20, 120});
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.zustand() == DokumentAnsicht::Zustand::laedt; }, 2000));
        EXPECT_EQ(a.inhalt()->objectName(), "Laedt");
        // Nothing tells the view about the new file; it has to notice it by itself while qWaitFor
        // runs the event loop. The placeholder is still there at that moment, so the real file
        // takes precedence over it.
        testhilfe::dateiSchreiben(t / "Skizze.svg",
                                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"></svg>)");
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.zustand() == DokumentAnsicht::Zustand::bereit; }, 2000));
        EXPECT_TRUE(qobject_cast<BildBetrachter*>(a.inhalt()));
    }
    // The placeholder without a file: missing after the last look.
    {
        testhilfe::dateiSchreiben(t / ".Nie.pdf.icloud", "");
        // The last two numbers are smaller than in the block above, 10 and 3 against 20 and 120,
        // so the wait runs out well within the 2000 ms.
        DokumentAnsicht a(t / "Nie.pdf", {{}, {}, 10, 3});
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.zustand() == DokumentAnsicht::Zustand::fehlt; }, 2000));
    }
    // Details and back; a new file returns to its viewer.
    testhilfe::dateiSchreiben(t / "kaputt.pdf", "%PDF-1.4 kaputt");
    testhilfe::dateiSchreiben(t / "Notizen.txt", "Hallo");
    DokumentAnsicht a(t / "kaputt.pdf");
    // The state bereit says that a viewer is in place, not that the document could be read: this
    // PDF is damaged and the view still reaches it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.zustand() == DokumentAnsicht::Zustand::bereit; }, 2000));
    auto* pdf = qobject_cast<PdfBetrachter*>(a.inhalt());
    ASSERT_TRUE(pdf);
    // A damaged PDF: an empty pane, the file actions stay.
    EXPECT_EQ(pdf->seiten(), 0);
    EXPECT_TRUE(pdf->findChild<QAction*>("MitStandardprogrammOeffnen"));
    auto* details = a.findChild<QAction*>("Details");
    ASSERT_TRUE(details);
    // The panel is exchanged during the trigger call itself, so the checks follow without a wait.
    // The two actions exclude each other: Details becomes checked and Ansicht loses its check.
    details->trigger();
    EXPECT_TRUE(qobject_cast<DokumentDetails*>(a.inhalt()));
    EXPECT_TRUE(details->isChecked());
    EXPECT_FALSE(a.findChild<QAction*>("Ansicht")->isChecked());
    // Setting another file also leaves the details mode. The check comes straight after the call,
    // so the details panel must be gone by then, even if the new viewer still has to load.
    a.urlSetzen(t / "Notizen.txt");
    EXPECT_FALSE(a.details());
    EXPECT_FALSE(qobject_cast<DokumentDetails*>(a.inhalt()));
}

TEST(BildBetrachter, EchteDateienInIhrerGroesse) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    QImage b(120, 80, QImage::Format_RGB32);
    b.fill(QColor(200, 80, 40));
    for (const char* f : {"png", "jpg", "webp", "tiff", "bmp"})
        ASSERT_TRUE(b.save(qt((t / (std::string("bild.") + f)).string()), f)) << f;
    // The SVG draws nothing. Its width and height alone must be enough for a picture of 120 × 80.
    testhilfe::dateiSchreiben(t / "bild.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"/>)");
    // HEIC and JPEG XL files come from command line tools that convert the PNG, so the PNG must be
    // saved before. If a tool fails, the null check in the loop below names the format through
    // SCOPED_TRACE.
    befehl("heif-enc -o '" + (t / "bild.heic").string() + "' '" + (t / "bild.png").string() + "'");
    befehl("cjxl '" + (t / "bild.png").string() + "' '" + (t / "bild.jxl").string() + "'");
    for (const char* f : {"png", "jpg", "webp", "tiff", "bmp", "svg", "heic", "jxl"}) {
        SCOPED_TRACE(f);
        // Only the size is compared and not the colours, so lossy formats pass the same check as
        // lossless ones.
        const BildLesen::Ergebnis e = BildLesen::lesen(qt((t / (std::string("bild.") + f)).string()));
        ASSERT_FALSE(e.bild.isNull());
        EXPECT_EQ(e.groesse, QSize(120, 80));
    }
    // Damaged, mislabelled and oversized files: no picture, no crash, bounded memory.
    testhilfe::dateiSchreiben(t / "kaputt.png", "\x89PNG\r\n\x1a\nkaputt");
    testhilfe::dateiSchreiben(t / "text.jpg", "kein Bild");
    // A 30,000 × 30,000 PNG header with a tiny body.
    const std::string riesig = testhilfe::befehlAusgabe(
        "python3 -c \"import zlib,struct,sys\n"
        "def ch(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
        "sys.stdout.buffer.write(b'\\x89PNG\\r\\n\\x1a\\n'+ch(b'IHDR',struct.pack('>IIBBBBB',30000,30000,8,2,0,0,0))"
        "+ch(b'IDAT',zlib.compress(b'\\x00'*1000))+ch(b'IEND',b''))\"");
    // The header announces 8-bit RGB, so a full decode would need 30,000 × 30,000 × 3 bytes, about
    // 2.7 GB, while the body unpacks to 1000 bytes. The chunks carry correct checksums, which
    // leaves the header itself intact.
    testhilfe::dateiSchreiben(t / "bombe.png", riesig);
    for (const char* n : {"kaputt.png", "text.jpg", "bombe.png"})
        EXPECT_TRUE(BildLesen::lesen(qt((t / n).string())).bild.isNull()) << n;

    BildBetrachter kaputt(t / "kaputt.png");
    // bereit also turns true when reading failed; it marks the end of the attempt. Whether there
    // is a picture is a separate question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kaputt.bereit(); }, 5000));
    auto* leer = kaputt.findChild<KeinInhalt*>();
    ASSERT_TRUE(leer);
    // The viewer is not shown in this test, so isVisible would be false for each of its children.
    // isVisibleTo asks whether the child would appear once the viewer does.
    EXPECT_TRUE(leer->isVisibleTo(&kaputt));
    EXPECT_EQ(leer->titel(), "Bild nicht lesbar");
    EXPECT_FALSE(kaputt.findChild<QAction*>("Vergroessern")->isVisible());
}

// A baseline grayscale JPEG of one flat grey, written by hand: one Huffman code of one bit for
// the DC difference 0 and one for end-of-block, so every 8×8 block takes two zero bits and
// even 108 megapixels fit in 420 kB.
std::string flachesJpeg(int breite, int hoehe) {
    // JPEG stores its 16-bit numbers with the high byte first. A segment length counts its own two
    // bytes: 67 is 2 + 1 + 64 for the quantisation table.
    auto wort = [](int n) { return std::string{char(n >> 8), char(n & 0xFF)}; };
    std::string j = "\xFF\xD8";
    j += "\xFF\xDB" + wort(67) + '\0' + std::string(64, '\1');
    // The frame header names the height before the width. The literals that contain zero bytes
    // need an explicit length, as std::string would otherwise stop at the first zero.
    j += "\xFF\xC0" + wort(11) + '\x08' + wort(hoehe) + wort(breite) + std::string("\x01\x01\x11\x00", 4);
    // One pass writes the DC table and one the AC table. Of the sixteen counts only the first is
    // 1, which means a single code of one bit, and its symbol is 0. The length 20 is 2 + 1 + 16 +
    // 1.
    for (const char klasse : {'\x00', '\x10'})
        j += "\xFF\xC4" + wort(20) + klasse + '\1' + std::string(15, '\0') + '\0';
    j += "\xFF\xDA" + wort(8) + std::string("\x01\x01\x00\x00\x3F\x00", 6);
    // Blocks at the edge count in full, hence the rounding up. For 12000 × 9000 this gives 1500 ×
    // 1125 = 1,687,500 blocks, or 3,375,000 bits, or 421,875 bytes.
    const std::int64_t bloecke = std::int64_t((breite + 7) / 8) * ((hoehe + 7) / 8);
    j += std::string(std::size_t((bloecke * 2 + 7) / 8), '\0');
    // The unused bits of the last byte must be ones. With one block left over, two bits are used
    // and 0xFF >> 2 gives 0x3F. The byte cannot become 0xFF, which inside scan data would need a
    // zero byte after it.
    if (bloecke % 4) j.back() = char(0xFF >> (bloecke % 4 * 2));
    j += "\xFF\xD9";
    return j;
}

// Photos of today's phone cameras lie far above the pixel limit: they open decoded at a step
// of the decoder's own scaling whose whole picture fits in the limit.
TEST(BildBetrachter, GrosseJpegsOeffnenVerkleinert) {
    struct Fall {
        QSize datei, bild;
    };
    // The steps are eighths, and the largest that fits wins. For 12000 × 9000, seven eighths are
    // still 82.7 million pixels, six eighths give 9000 × 6750 with 60.75 million. The cases place
    // the limit at 8192 × 8192: one column more already drops to seven eighths, with 7168.875 cut
    // to 7168. At 70000 × 70000 even one eighth is too large, and the result is an invalid size.
    for (const Fall& f : {Fall{{12000, 9000}, {9000, 6750}}, Fall{{16000, 12500}, {8000, 6250}},
                          Fall{{8193, 8192}, {7168, 7168}}, Fall{{65536, 65536}, {8192, 8192}},
                          Fall{{70000, 70000}, {}}})
        EXPECT_EQ(BildLesen::jpegZiel(f.datei), f.bild) << f.datei.width() << "×" << f.datei.height();

    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    testhilfe::dateiSchreiben(t / "foto.jpg", flachesJpeg(12000, 9000));
    const BildLesen::Ergebnis e = BildLesen::lesen(qt((t / "foto.jpg").string()));
    ASSERT_FALSE(e.bild.isNull());
    // groesse keeps the size of the file although the decoded picture is smaller, so the two must
    // not be mixed up when one of them is used for a scale or a subtitle.
    EXPECT_EQ(e.groesse, QSize(12000, 9000));
    EXPECT_EQ(e.bild.size(), QSize(9000, 6750));
    EXPECT_EQ(qGray(e.bild.pixel(4500, 3000)), 128);
}

TEST(BildBetrachter, EinpassenZoomUndUntertitel) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    QImage b(4000, 3000, QImage::Format_RGB32);
    b.fill(QColor(60, 120, 90));
    ASSERT_TRUE(b.save(qt((t / "Foto.jpg").string()), "JPG"));
    QWidget fenster;
    fenster.resize(1000, 600);
    // The window on the stack is the parent and deletes the viewer with itself, so the test must
    // not delete it.
    auto* v = new BildBetrachter(t / "Foto.jpg", &fenster);
    v->setGeometry(0, 0, 1000, 600);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return v->bereit(); }, 10000));
    ASSERT_TRUE(v->hatBild());
    // The scroll area's own frame is none: the pane is the whole 1000 × 600.
    EXPECT_DOUBLE_EQ(v->faktor(), 0.2);
    testhilfe::testbild(v, "eingepasst");
    // faktor is the scale in effect, zoom the one set by hand. The step starts from the fitted 0.2
    // and not from 1, gives 0.25 and ends the fitting. The pinch then multiplies: 0.25 × 2 = 0.5.
    // Fitting again brings back 0.2, whatever the zoom was.
    v->vergroessern();
    EXPECT_DOUBLE_EQ(v->zoom(), 0.25);
    EXPECT_FALSE(v->einpassen());
    v->pinchBeenden(2);
    EXPECT_DOUBLE_EQ(v->zoom(), 0.5);
    v->einpassenSetzen();
    EXPECT_DOUBLE_EQ(v->faktor(), 0.2);
    v->hundertProzent();
    EXPECT_DOUBLE_EQ(v->faktor(), 1);
}

TEST(DokumentDetails, FaktenBildEigenschaftenUndExif) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    EXPECT_EQ(DokumentDetails::groesseText(0), "0 Bytes (0 Bytes)");
    // The units are decimal: 1,234,567 bytes are 1.23 million and show as 1,2 MB with a German
    // comma. The exact count follows in brackets.
    EXPECT_EQ(DokumentDetails::groesseText(1'234'567), "1,2 MB (1.234.567 Bytes)");
    EXPECT_EQ(DokumentDetails::groesseText(999), "999 Bytes (999 Bytes)");

    QImage b(64, 48, QImage::Format_RGB32);
    b.fill(Qt::darkCyan);
    const fs::path jpg = t / "Foto.jpg";
    ASSERT_TRUE(b.save(qt(jpg.string()), "JPG"));
    // This rewrites the JPEG in place. It has to run before the modification time is set further
    // down, or it would replace that time.
    befehl("exiv2 -M'set Exif.Image.Make Testkamera' -M'set Exif.Photo.DateTimeOriginal 2026:12:15 08:15:00' "
           "-M'set Exif.GPSInfo.GPSLatitudeRef N' -M'set Exif.GPSInfo.GPSLatitude 48/1 8/1 30/1' mo '" +
           jpg.string() + "'");
    const auto a = DokumentDetails::bildEigenschaften(jpg);
    // Finds a section by its title. The pointer leads into the list a, which is const and lives to
    // the end of the test, so it stays valid.
    auto abschnitt = [&](const QString& titel) -> const DokumentDetails::Abschnitt* {
        for (const auto& x : a)
            if (x.abschnitt == titel) return &x;
        return nullptr;
    };
    ASSERT_TRUE(abschnitt("Bild"));
    EXPECT_EQ(abschnitt("Bild")->werte.front(), (std::pair<QString, QString>{"Breite (Pixel)", "64"}));
    ASSERT_TRUE(abschnitt("EXIF"));
    ASSERT_TRUE(abschnitt("TIFF"));
    ASSERT_TRUE(abschnitt("GPS"));
    EXPECT_EQ(a.front().abschnitt, "Bild");
    const auto& gps = abschnitt("GPS")->werte;
    // The three fractions 48/1, 8/1 and 30/1 appear as whole numbers joined by commas.
    EXPECT_NE(std::find(gps.begin(), gps.end(), std::pair<QString, QString>{"GPSLatitude", "48, 8, 30"}), gps.end());
    // A text file is never handed to Exiv2 and has no image sections.
    testhilfe::dateiSchreiben(t / "a.txt", "Hallo");
    EXPECT_TRUE(DokumentDetails::bildEigenschaften(t / "a.txt").empty());

    // The dates with seconds, in local time.
    {
        // setFileTime needs an open file. The block closes it again before the panel reads the
        // date.
        QFile f(qt(jpg.string()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(8, 15, 48)), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(DokumentDetails::datumText(QDateTime()), "–");
    DokumentDetails d(jpg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.vollstaendig(); }, 5000));
    // This must stop the test when it fails, because rows 0 and 3 are read by index next.
    ASSERT_GE(d.zeilen().size(), 4u);
    EXPECT_EQ(d.zeilen()[0], (std::pair<QString, QString>{"Name", "Foto.jpg"}));
    EXPECT_EQ(d.zeilen()[3].first, "Größe");
    // A missing row returns the word fehlt, so a failed comparison prints it instead of ending in
    // an invalid access.
    auto zeile = [&](const QString& name) {
        for (const auto& [n, w] : d.zeilen())
            if (n == name) return w;
        return QStringLiteral("fehlt");
    };
    // The 48 seconds show that the row comes from the file's own time; the EXIF date set above has
    // 08:15:00.
    EXPECT_EQ(zeile("Geändert"), "15.12.2026, 08:15:48");
    d.resize(1000, 740);
    d.show();
    testhilfe::testbild(&d, "jpeg-exif");
}

TEST(DokumentDetails, VerlaufAnfragenUndAntwort) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    const fs::path r = t / "Repo";
    // The history comes from this JSON file in the .git folder. No real repository is set up, and
    // the file alone is enough for the panel.
    testhilfe::dateiSchreiben(r / ".git" / "brovane-verlauf.json", R"({"stand":"2026-12-15T08:15:00","dateien":{
        "Plan.md":[{"id":"4f2a9c1","datum":"2026-12-14T18:00:00Z","nachricht":"Keller ergänzt"},
                   {"id":"77be010","datum":"2026-12-10T07:30:00Z","nachricht":"Erste Fassung"}]}})");
    for (const char* n : {"Plan.md", "notiz.txt", "daten.json", "Bericht.pdf"}) testhilfe::dateiSchreiben(r / n, "x");
    struct Fall {
        const char* name;
        const char* abschnitt;
    };
    // Each of the four files gets the history section, even those without an entry in the JSON.
    // The button to record a version is there for the three text files and absent for the PDF.
    for (const Fall f : {Fall{"notiz.txt", "GitVerlauf"}, Fall{"daten.json", "GitVerlauf"}, Fall{"Bericht.pdf", "GitVerlauf"},
                         Fall{"Plan.md", "GitVerlauf"}}) {
        DokumentDetails d(r / f.name);
        EXPECT_TRUE(d.findChild<QWidget*>(f.abschnitt)) << f.name;
        const bool pdf = std::string(f.name) == "Bericht.pdf";
        EXPECT_EQ(d.findChild<QWidget*>("StandFesthalten") == nullptr, pdf) << f.name;
    }
    // frei.md lies beside the folder with .git and not inside it, so it belongs to no repository.
    DokumentDetails ohne(t / "frei.md");
    testhilfe::dateiSchreiben(t / "frei.md", "x");
    EXPECT_TRUE(ohne.findChild<QWidget*>("Versionierung"));

    DokumentDetails d(r / "Plan.md");
    ASSERT_TRUE(d.verlauf());
    EXPECT_EQ(d.verlauf()->eintraege.size(), 2u);
    d.resize(900, 700);
    d.show();
    testhilfe::testbild(&d, "verlauf");
    // A message of blanks is still sent; the field empties.
    d.nachrichtSetzen("   ");
    d.festhalten();
    EXPECT_TRUE(d.gesendet());
    EXPECT_TRUE(d.nachricht().isEmpty());
    EXPECT_TRUE(d.findChild<QLabel*>("Angefragt"));
    std::size_t anfragen = 0;
    // Each request is one file in this folder. Exactly one entry also means that writing leaves no
    // temporary file beside it.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(r / ".git" / "brovane-anfrage")) ++anfragen;
    EXPECT_EQ(anfragen, 1u);

    // The reset asks first; "Zurücksetzen" writes the request.
    d.zuruecksetzenFragen(d.verlauf()->eintraege.front());
    auto* frage = sichtbarerDialog<QMessageBox>("ZuruecksetzenFrage");
    ASSERT_TRUE(frage);
    EXPECT_EQ(frage->text(), "Auf Version 4f2a9c1 zurücksetzen?");
    testhilfe::testbild(frage, "zuruecksetzen");
    QTest::mouseClick(frage->findChild<QPushButton*>("Zuruecksetzen"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.anfrageId());
    // A copy is needed: the panel forgets its id as soon as it has found the answer.
    const std::string id = *d.anfrageId();
    // No answer at the first look; the second finds it, shows its text and reloads.
    d.antwortSuchen();
    EXPECT_TRUE(d.anfrageId());
    // The answer is matched by name, the request's id followed by .antwort.json, in the same
    // folder as the request. Calling antwortSuchen directly saves the test from waiting.
    testhilfe::dateiSchreiben(r / ".git" / "brovane-anfrage" / (id + ".antwort.json"),
                              R"({"ok":true,"text":"Version wiederhergestellt"})");
    d.antwortSuchen();
    EXPECT_FALSE(d.anfrageId());
    ASSERT_TRUE(d.antwortText());
    EXPECT_EQ(*d.antwortText(), "Version wiederhergestellt");
    EXPECT_FALSE(d.gesendet());
    auto* antwort = d.findChild<QWidget*>("Antwort");
    ASSERT_TRUE(antwort);
    EXPECT_EQ(antwort->findChild<QLabel*>("Text")->text(), "Version wiederhergestellt");

    // An explicit failure shows in orange with the warning symbol.
    d.zuruecksetzen(d.verlauf()->eintraege.back());
    // zuruecksetzen skips the question and writes at once. The request has a new id, so it is read
    // again here instead of using the copy from above.
    ASSERT_TRUE(d.anfrageId());
    testhilfe::dateiSchreiben(r / ".git" / "brovane-anfrage" / (*d.anfrageId() + ".antwort.json"),
                              R"({"ok":false,"text":"Konflikt"})");
    d.antwortSuchen();
    auto* fehler = d.findChild<QWidget*>("Antwort")->findChild<QLabel*>("Text");
    EXPECT_EQ(fehler->text(), "Konflikt");
    EXPECT_NE(fehler->palette().color(QPalette::WindowText), d.palette().color(QPalette::WindowText));
}

TEST(Dateiaktionen, ProgrammeFragenZuerst) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    // A slot that takes a URL catches what the desktop services would open.
    QTextBrowser faenger;
    QSignalSpy geoeffnet(&faenger, &QTextBrowser::sourceChanged);
    // The handler applies to the whole process and points to a local object. It is removed at the
    // end of the test, before faenger goes out of scope.
    QDesktopServices::setUrlHandler("file", &faenger, "setSource");
    testhilfe::dateiSchreiben(t / "skript.sh", "#!/bin/sh\necho hallo\n");
    // The script gets the execute bit, while start.desktop stays without it and must count as a
    // possible program all the same.
    fs::permissions(t / "skript.sh", fs::perms::owner_exec, fs::perm_options::add);
    testhilfe::dateiSchreiben(t / "start.desktop", "[Desktop Entry]\n");
    testhilfe::dateiSchreiben(t / "Brief.txt", "Hallo");
    EXPECT_TRUE(Dateiaktionen::kannProgrammStarten(t / "skript.sh"));
    EXPECT_TRUE(Dateiaktionen::kannProgrammStarten(t / "start.desktop"));
    EXPECT_FALSE(Dateiaktionen::kannProgrammStarten(t / "Brief.txt"));

    QWidget eltern;
    eltern.show();
    Dateiaktionen::oeffnen(&eltern, t / "Brief.txt");
    EXPECT_EQ(geoeffnet.size(), 1);
    // The call returns while the question is open, and nothing has been opened yet. The count
    // therefore stays at 1 through the cancel and reaches 2 only after the second question is
    // accepted.
    Dateiaktionen::oeffnen(&eltern, t / "skript.sh");
    auto* frage = sichtbarerDialog<QMessageBox>("ProgrammFrage");
    ASSERT_TRUE(frage);
    EXPECT_EQ(frage->text(), "„skript.sh“ kann ein Programm starten. Trotzdem öffnen?");
    QTest::mouseClick(frage->findChild<QPushButton*>("Abbrechen"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(geoeffnet.size(), 1);
    // The same file asks again; the earlier answer is not remembered.
    Dateiaktionen::oeffnen(&eltern, t / "skript.sh");
    frage = sichtbarerDialog<QMessageBox>("ProgrammFrage");
    ASSERT_TRUE(frage);
    QTest::mouseClick(frage->findChild<QPushButton*>("Oeffnen"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(geoeffnet.size(), 2);
    EXPECT_EQ(faenger.source(), QUrl::fromLocalFile(qt((t / "skript.sh").string())));
    QDesktopServices::unsetUrlHandler("file");
}

TEST(NamensAbfrageSeite, VorschlagUndBeschreibung) {
    testhilfe::TempOrdner t;
    fs::create_directories(t / "Projekte" / "Archiv");
    // A folder whose name ends in .md. It keeps its full name in the suggestion, while the file
    // Plan.md loses its extension, so the name alone does not decide and both must exist on disk.
    fs::create_directories(t / "Projekte" / "Alt.md");
    for (const char* n : {"Plan.md", "Tabelle.csv"}) testhilfe::dateiSchreiben(t / "Projekte" / n, "x");
    using F = Namensabfrage::Fall;
    struct Fall {
        const char* name;
        const char* vorschlag;
    };
    for (const Fall f : {Fall{"Plan.md", "Plan"}, Fall{"Tabelle.csv", "Tabelle.csv"}, Fall{"Archiv", "Archiv"},
                         Fall{"Alt.md", "Alt.md"}})
        EXPECT_EQ(NamensAbfrageSeite::vorschlag({F::umbenennen, t / "Projekte" / f.name}), f.vorschlag) << f.name;
    EXPECT_EQ(NamensAbfrageSeite::vorschlag({F::neueDatei, t / "Projekte"}), "");
    // The folder Notizen is not created here, so the sentence is built from the path alone.
    EXPECT_EQ(NamensAbfrageSeite::beschreibung({F::neueDatei, t / "Notizen"}), "wird in „Notizen“ angelegt");
    EXPECT_EQ(NamensAbfrageSeite::beschreibung({F::umbenennen, t / "Projekte" / "Plan.md"}), "„Plan.md“ in „Projekte“");
}

TEST(NamensAbfrageSeite, LeererNameUndNeuerOrdner) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    QSettings s(qt((t / "e.ini").string()), QSettings::IniFormat);
    // The model gets a pointer to the settings, so s is declared first and destroyed last. The INI
    // file in the temporary folder keeps the user's own settings out of the test.
    DokumenteModell dok({&s, t / "app", {}, std::chrono::milliseconds(50)});
    fs::create_directories(t / "Notizen");
    dok.abfrageSetzen(Namensabfrage{Namensabfrage::Fall::neuerOrdner, t / "Notizen"});
    bool fertig = false;
    auto* seite = new NamensAbfrageSeite(dok, *dok.abfrage(), [&](const fs::path&, const auto&) { fertig = true; });
    seite->show();
    QTest::keyClicks(seite->feld(), "   ");
    EXPECT_FALSE(seite->bestaetigen()->isEnabled());
    // Return reaches the check even though the button is disabled. It must report the blank name
    // and create nothing.
    QTest::keyClick(seite->feld(), Qt::Key_Return);
    EXPECT_EQ(seite->meldung(), "Bitte einen Namen eingeben.");
    testhilfe::testbild(seite, "leer");
    seite->feld()->setText("Belege");
    QTest::mouseClick(seite->bestaetigen(), Qt::LeftButton);
    EXPECT_TRUE(fs::is_directory(t / "Notizen" / "Belege"));
    EXPECT_FALSE(dok.abfrage());
    // For a new folder the callback is not called; the sheet ends by clearing the request in the
    // model.
    EXPECT_FALSE(fertig);
    QCoreApplication::processEvents();
}

TEST(DokumenteEinstellungen, ListeKnoepfeUndZahlen) {
    testhilfe::qtAnwendung();
    testhilfe::TempOrdner t;
    QSettings s(qt((t / "e.ini").string()), QSettings::IniFormat);
    DokumenteModell dok({&s, t / "app", {}, std::chrono::milliseconds(50)});
    fs::create_directories(t / "Listen");
    fs::create_directories(t / "Weg");
    fs::create_directories(t / "Sehr" / std::string(120, 'l') / "Ende");
    dok.listenOrdnerSetzen(t / "Listen");
    dok.verknuepfen(t / "Weg");
    dok.verknuepfen(t / "Sehr" / std::string(120, 'l') / "Ende");
    // The folder is linked while it exists and removed afterwards. Its row stays in the list and
    // is marked as unreachable.
    fs::remove(t / "Weg");
    std::optional<QString> gewaehlt;
    // Stands in for the folder dialog and answers at once. It holds gewaehlt by reference, so a
    // value assigned later is what the next click receives; empty means that nothing was chosen.
    DokumenteEinstellungen e(dok, [&](QWidget*, std::function<void(std::optional<QString>)> fertig) { fertig(gewaehlt); });
    e.resize(520, 460);
    e.show();
    ASSERT_EQ(e.zeilen()->rowCount(), 3);
    EXPECT_EQ(e.zeilen()->index(1, 0).data(DokumenteEinstellungen::pfadRolle).toString(), "nicht erreichbar");
    EXPECT_FALSE(e.zeilen()->index(1, 0).data(DokumenteEinstellungen::erreichbarRolle).toBool());
    testhilfe::testbild(&e, "unerreichbar");
    auto* minus = e.findChild<QToolButton*>("VerknuepfungEntfernen");
    auto* zurueck = e.findChild<QToolButton*>("EntfernteWiederherstellen");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_FALSE(zurueck->isEnabled());
    EXPECT_EQ(e.entfernteAnzahl(), 0);
    e.auswahlSetzen(QStringLiteral("listen"));
    ASSERT_TRUE(minus->isEnabled());
    // Removing counts the entry as removed and clears the selection. This is what makes the
    // restore button available.
    minus->click();
    EXPECT_EQ(e.entfernteAnzahl(), 1);
    EXPECT_FALSE(e.auswahl());
    EXPECT_TRUE(zurueck->isEnabled());
    dok.ausblenden(t / "Sehr");
    EXPECT_EQ(e.ausgeblendetAnzahl(), 1);
    // Reading again brings back hidden entries only: their count falls from 1 to 0, while the
    // removed folder stays removed until its own button is clicked.
    e.findChild<QToolButton*>("NeuEinlesen")->click();
    EXPECT_EQ(e.ausgeblendetAnzahl(), 0);
    EXPECT_EQ(e.entfernteAnzahl(), 1);
    zurueck->click();
    EXPECT_EQ(e.zeilen()->rowCount(), 3);
    // The folder is back: its path again; an already linked folder is not added twice.
    fs::create_directories(t / "Weg");
    // Raises the model's counter after the folder has been created again.
    dok.standSetzen(dok.stand() + 1);
    gewaehlt = qt((t / "Weg").string());
    e.findChild<QToolButton*>("OrdnerVerknuepfen")->click();
    EXPECT_EQ(e.zeilen()->rowCount(), 3);
}

TEST(DokumentSeitenleiste, SymboleUndTitel) {
    struct Fall {
        const char* name;
        bool ordner;
        bool icloud;
        const char* symbol;
        const char* titel;
    };
    // Only a Markdown extension is dropped from the title, and only the last part: Reise.2024.md
    // becomes Reise.2024, while daten.tsv stays whole. The icloud flag outranks the file type in
    // the symbol but leaves the title as it is. Extensions match in any case, as Foto.HEIC shows.
    for (const Fall f : {Fall{"Notiz.markdown", false, false, "doc.text", "Notiz"},
                         Fall{"daten.tsv", false, false, "tablecells", "daten.tsv"},
                         Fall{"Buch.epub", false, false, "book.closed", "Buch.epub"},
                         Fall{"skript.py", false, false, "chevron.left.forwardslash.chevron.right", "skript.py"},
                         Fall{"Vertrag.docx", false, false, "doc", "Vertrag.docx"},
                         Fall{"Plan.md", false, true, "icloud.and.arrow.down", "Plan"},
                         Fall{"Reise.2024.md", false, false, "doc.text", "Reise.2024"},
                         Fall{"Foto.HEIC", false, false, "photo", "Foto.HEIC"},
                         Fall{"Bericht.pdf", false, false, "doc.richtext", "Bericht.pdf"}}) {
        // EXPECT_STREQ compares the characters; a plain comparison of two C strings would compare
        // their addresses.
        EXPECT_STREQ(DokumenteZeilen::symbolFuer(f.ordner, f.icloud, f.name), f.symbol) << f.name;
        EXPECT_EQ(DokumenteZeilen::titelFuer(f.ordner, f.name), f.titel) << f.name;
    }
}

