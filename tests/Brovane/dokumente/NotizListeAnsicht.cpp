#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/dokumente/MarkdownAnsicht.h"
#include "Brovane/dokumente/NotizListeAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "tests/hilfe/QtUmgebung.h"
#include "tests/hilfe/TestHilfe.h"
#include "tests/hilfe/Testbild.h"

namespace fs = std::filesystem;
using testhilfe::dateiLesen;
using testhilfe::dateiSchreiben;

namespace {

// A store without shared folder (it gives the backups folder and takes the errors)
// and a lists folder with "Einkauf.md".
struct Notiz : ::testing::Test {
    testhilfe::TempOrdner tmp;
    std::unique_ptr<QSettings> einstellungen;
    std::unique_ptr<TilomaDaten> daten;
    fs::path listen;
    fs::path einkauf;

    void SetUp() override {
        testhilfe::qtAnwendung();
        einstellungen = std::make_unique<QSettings>(QString::fromStdString((tmp / "e.ini").string()), QSettings::IniFormat);
        TilomaDaten::Umgebung u;
        u.einstellungen = einstellungen.get();
        u.appOrdner = tmp / "app";
        daten = std::make_unique<TilomaDaten>(u);
        listen = tmp / "Listen";
        fs::create_directories(listen);
        einkauf = listen / "Einkauf.md";
        dateiSchreiben(einkauf, "# Einkauf\n\n- [ ] Milch\n- [x] Brot\n");
    }

    // Without a phone: every file counts as settled at once.
    static NotizListeAnsicht::Umgebung ohneTelefon() {
        NotizListeAnsicht::Umgebung u;
        u.zeiten.ruhe = u.zeiten.unschaerfe = std::chrono::milliseconds(0);
        return u;
    }

    std::unique_ptr<NotizListeAnsicht> ansicht(const fs::path& datei, bool markdown = true,
                                               NotizListeAnsicht::Modus m = NotizListeAnsicht::Modus::bearbeiten,
                                               NotizListeAnsicht::Umgebung u = ohneTelefon()) {
        einstellungen->setValue(NotizListeAnsicht::modusSchluessel, NotizListeAnsicht::rohwert(m));
        u.einstellungen = einstellungen.get();
        auto a = std::make_unique<NotizListeAnsicht>(*daten, datei, markdown, u);
        a->resize(1200, 760);
        return a;
    }

    // The files in "Sicherungen" whose names end so.
    std::vector<fs::path> sicherungen(const std::string& ende) const {
        std::vector<fs::path> r;
        const fs::path ordner = tmp / "app" / "Sicherungen";
        if (!fs::exists(ordner)) return r;
        for (const auto& e : fs::directory_iterator(ordner)) {
            const std::string n = e.path().filename().string();
            if (n.size() >= ende.size() && n.compare(n.size() - ende.size(), ende.size(), ende) == 0) r.push_back(e.path());
        }
        return r;
    }

    // A change from outside that a poll must see, whatever the clock's resolution.
    static void vonAussen(const fs::path& datei, const std::string& inhalt) {
        dateiSchreiben(datei, inhalt);
        fs::last_write_time(datei, fs::last_write_time(datei) + std::chrono::seconds(2));
    }
};

}  // namespace

TEST_F(Notiz, ZehnTastenEinSchreibenEineSicherung) {
    auto a = ansicht(einkauf);
    a->show();
    a->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(a->editor(), "Eier 12345");
    EXPECT_EQ(a->untertitel(), "nicht gesichert");
    EXPECT_TRUE(a->speichernWartet());
    EXPECT_EQ(dateiLesen(einkauf), "# Einkauf\n\n- [ ] Milch\n- [x] Brot\n");
    ASSERT_EQ(sicherungen("_Einkauf.md").size(), 1u);
    EXPECT_EQ(dateiLesen(sicherungen("_Einkauf.md")[0]), "# Einkauf\n\n- [ ] Milch\n- [x] Brot\n");

    a->faelligesSpeichern();
    EXPECT_EQ(dateiLesen(einkauf), "# Einkauf\n\n- [ ] Milch\n- [x] Brot\nEier 12345");
    EXPECT_EQ(a->untertitel(), "");
    EXPECT_FALSE(a->speichernWartet());

    // Further typing after the save makes no further backup until the next load.
    QTest::keyClicks(a->editor(), "!");
    a->faelligesSpeichern();
    EXPECT_EQ(sicherungen("_Einkauf.md").size(), 1u);
    EXPECT_EQ(dateiLesen(einkauf), "# Einkauf\n\n- [ ] Milch\n- [x] Brot\nEier 12345!");
}

TEST_F(Notiz, AussenAenderungLaedtSaubereNotizUndStelltUnsauberenTextZurRede) {
    auto a = ansicht(einkauf);
    vonAussen(einkauf, "- [ ] Käse\n");
    a->beobachten();
    EXPECT_EQ(a->text(), "- [ ] Käse\n");
    EXPECT_FALSE(a->konflikt());

    a->textAendern("- [ ] Käse\n- [ ] Wein\n");
    vonAussen(einkauf, "- [ ] Butter\n");
    a->beobachten();
    EXPECT_TRUE(a->konflikt());
    EXPECT_FALSE(a->banner()->isHidden());
    // Saving now holds back.
    a->schreiben();
    EXPECT_EQ(dateiLesen(einkauf), "- [ ] Butter\n");
    EXPECT_EQ(a->text(), "- [ ] Käse\n- [ ] Wein\n");
    a->show();
    testhilfe::testbild(a.get(), "banner");
}

TEST_F(Notiz, SpeichernBemerktAussenAenderungSelbst) {
    auto a = ansicht(einkauf);
    a->textAendern("mein Text\n");
    vonAussen(einkauf, "Telefon\n");
    a->faelligesSpeichern();
    EXPECT_TRUE(a->konflikt());
    EXPECT_EQ(dateiLesen(einkauf), "Telefon\n");
}

TEST_F(Notiz, JedeWahlDesBannersBehaeltBeideFassungen) {
    enum class Wahl { meine, aussen, beide };
    for (const Wahl w : {Wahl::meine, Wahl::aussen, Wahl::beide}) {
        SCOPED_TRACE(static_cast<int>(w));
        fs::remove_all(tmp / "app" / "Sicherungen");
        for (const auto& e : fs::directory_iterator(listen)) fs::remove(e.path());
        dateiSchreiben(einkauf, "alt\n");
        dateiSchreiben(listen / "einkauf (brovane).md", "frühere Kopie\n");
        auto a = ansicht(einkauf);
        a->textAendern("meins\n");
        vonAussen(einkauf, "Telefon\n");
        a->beobachten();
        ASSERT_TRUE(a->konflikt());
        const char* knopf = w == Wahl::meine ? "Meine Fassung speichern"
                            : w == Wahl::aussen ? "Datei von außen übernehmen"
                                                : "Beide behalten";
        a->show();
        QTest::mouseClick(a->banner()->findChild<QPushButton*>(knopf), Qt::LeftButton);
        EXPECT_FALSE(a->konflikt());
        EXPECT_EQ(a->untertitel(), "");
        switch (w) {
            case Wahl::meine: {
                EXPECT_EQ(dateiLesen(einkauf), "meins\n");
                bool aussenGesichert = false;
                for (const auto& s : sicherungen("Einkauf.md")) aussenGesichert |= dateiLesen(s) == "Telefon\n";
                for (const auto& s : sicherungen("Einkauf.md.ungespeichert")) aussenGesichert |= dateiLesen(s) == "Telefon\n";
                EXPECT_TRUE(aussenGesichert);
                break;
            }
            case Wahl::aussen:
                EXPECT_EQ(dateiLesen(einkauf), "Telefon\n");
                EXPECT_EQ(a->text(), "Telefon\n");
                ASSERT_EQ(sicherungen("_Einkauf.md.ungespeichert").size(), 1u);
                EXPECT_EQ(dateiLesen(sicherungen("_Einkauf.md.ungespeichert")[0]), "meins\n");
                break;
            case Wahl::beide:
                EXPECT_EQ(dateiLesen(einkauf), "Telefon\n");
                EXPECT_EQ(a->text(), "Telefon\n");
                EXPECT_EQ(dateiLesen(listen / "Einkauf (Brovane) 2.md"), "meins\n");
                EXPECT_EQ(dateiLesen(listen / "einkauf (brovane).md"), "frühere Kopie\n");
                break;
        }
    }
}

TEST_F(Notiz, VerlassenImKonfliktLaesstDieDateiUndBehaeltEineKopie) {
    {
        auto a = ansicht(einkauf);
        a->textAendern("meins\n");
        vonAussen(einkauf, "Telefon\n");
        a->beobachten();
    }
    EXPECT_EQ(dateiLesen(einkauf), "Telefon\n");
    ASSERT_EQ(sicherungen("_Einkauf.md.ungespeichert").size(), 1u);
    EXPECT_EQ(dateiLesen(sicherungen("_Einkauf.md.ungespeichert")[0]), "meins\n");

    // Without conflict, leaving saves.
    {
        auto a = ansicht(einkauf);
        a->textAendern("zuletzt\n");
    }
    EXPECT_EQ(dateiLesen(einkauf), "zuletzt\n");
}

TEST_F(Notiz, DateiwechselSchreibtErstDieAlteDatei) {
    const fs::path zweite = listen / "Baumarkt.md";
    dateiSchreiben(zweite, "Schrauben\n");
    auto a = ansicht(einkauf);
    a->textAendern("neu\n");
    a->urlSetzen(zweite, true);
    EXPECT_EQ(dateiLesen(einkauf), "neu\n");
    EXPECT_EQ(a->text(), "Schrauben\n");
    EXPECT_EQ(a->titel(), "Baumarkt");

    // An outside change of the first file meanwhile: a copy, never over the file.
    a->textAendern("meins\n");
    vonAussen(zweite, "Telefon\n");
    a->urlSetzen(einkauf, true);
    EXPECT_EQ(dateiLesen(zweite), "Telefon\n");
    ASSERT_EQ(sicherungen("_Baumarkt.md.ungespeichert").size(), 1u);
}

TEST_F(Notiz, FehlgeschlagenesSchreibenBleibtUngesichert) {
    const fs::path ordner = tmp / "weg";
    fs::create_directories(ordner);
    const fs::path datei = ordner / "Notiz.md";
    dateiSchreiben(datei, "eins\n");
    auto a = ansicht(datei);
    fs::remove_all(ordner);
    a->textAendern("zwei\n");
    a->faelligesSpeichern();
    ASSERT_TRUE(daten->fehler());
    EXPECT_NE(daten->fehler()->find("\u201ENotiz.md\u201C konnte nicht geschrieben werden: "), std::string::npos);
    EXPECT_EQ(a->gespeichert(), "eins\n");
    EXPECT_EQ(a->untertitel(), "nicht gesichert");
    // A store reload replaces nothing, and leaving keeps the text.
    a->vonAussenAktualisieren();
    EXPECT_EQ(a->text(), "zwei\n");
    a.reset();
    ASSERT_EQ(sicherungen("_Notiz.md.ungespeichert").size(), 1u);
    EXPECT_EQ(dateiLesen(sicherungen("_Notiz.md.ungespeichert")[0]), "zwei\n");
}

TEST_F(Notiz, FremdeBytesBleibenUnveraendert) {
    // A Latin-1 file opens read-only with the reason.
    const fs::path latin = listen / "Alt.txt";
    const std::string bytes = "Stra\xDF" "e\n";
    dateiSchreiben(latin, bytes);
    {
        auto a = ansicht(latin, false);
        a->show();
        ASSERT_TRUE(a->nurLesen());
        EXPECT_TRUE(a->editor()->isReadOnly());
        QTest::keyClicks(a->editor(), "xyz");
        a->faelligesSpeichern();
        EXPECT_EQ(a->titel(), "Alt.txt");
        EXPECT_TRUE(a->nurLesen()->contains("UTF-8"));
    }
    EXPECT_EQ(dateiLesen(latin), bytes);

    // Byte-order mark and CR LF stay; the text in memory holds the line ends as the file has them.
    const fs::path win = listen / "Win.md";
    dateiSchreiben(win, "\xEF\xBB\xBF# A\r\n- x\r\n");
    auto a = ansicht(win);
    EXPECT_EQ(a->text(), "# A\r\n- x\r\n");
    a->textAendern("# A\r\n- x\r\n- y\r\n");
    a->faelligesSpeichern();
    EXPECT_EQ(dateiLesen(win), "\xEF\xBB\xBF# A\r\n- x\r\n- y\r\n");
}

TEST_F(Notiz, TippenAendertNurDasGetippte) {
    // No-break space, line and paragraph separator and a lone CR are no plain-text
    // line ends or spaces; a round trip through the editor's text would convert them.
    const std::string alt = "Summe 12,50\u00A0\u20AC\nEins\u2028Zwei\u2029Drei\rVier\n";
    dateiSchreiben(einkauf, alt);
    auto a = ansicht(einkauf);
    a->show();
    QTextCursor c = a->editor()->textCursor();
    c.movePosition(QTextCursor::End);
    a->editor()->setTextCursor(c);
    QTest::keyClicks(a->editor(), "x");
    a->faelligesSpeichern();
    EXPECT_EQ(dateiLesen(einkauf), alt + "x");

    // In the middle: "!" after "Eins", Return and Shift+Return after "Drei".
    c.setPosition(static_cast<int>(QString::fromUtf8("Summe 12,50\u00A0\u20AC\nEins").size()));
    a->editor()->setTextCursor(c);
    QTest::keyClicks(a->editor(), "!");
    c = a->editor()->textCursor();
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 10);
    a->editor()->setTextCursor(c);
    const int nachDrei = c.position();
    QTest::keyClick(a->editor(), Qt::Key_Return);
    QTest::keyClick(a->editor(), Qt::Key_Return, Qt::ShiftModifier);
    a->faelligesSpeichern();
    EXPECT_EQ(dateiLesen(einkauf), "Summe 12,50\u00A0\u20AC\nEins!\u2028Zwei\u2029Drei\n\n\rVier\nx");
    // The cursor stayed where typing left it: the shown text was not set anew.
    EXPECT_EQ(a->editor()->textCursor().position(), nachDrei + 2);

    // Deleting the line separator and undoing it brings back the same character.
    c.setPosition(static_cast<int>(QString::fromUtf8("Summe 12,50\u00A0\u20AC\nEins!\u2028").size()));
    a->editor()->setTextCursor(c);
    QTest::keyClick(a->editor(), Qt::Key_Backspace);
    EXPECT_EQ(a->text(), "Summe 12,50\u00A0\u20AC\nEins!Zwei\u2029Drei\n\n\rVier\nx");
    a->editor()->undo();
    EXPECT_EQ(a->text(), "Summe 12,50\u00A0\u20AC\nEins!\u2028Zwei\u2029Drei\n\n\rVier\nx");
}

// Keys in the editor change only the line ends they touch: every other keeps its bytes, undo
// and redo included, and a typed line break takes the file's first line end.
TEST_F(Notiz, ZeilenendenBleibenWieSieSind) {
    struct Fall {
        const char* name;
        QString alt;
        int stelle;         // the cursor, in characters of the editor
        const char* tasten;  // x: "x", R: Return, B: Backspace, E: Delete, U: undo, W: redo
        QString erwartet;
    };
    const QString liste = QStringLiteral("# Liste\r\n- a\n- b\r\n- c\n- d\r\n");
    const std::vector<Fall> faelle = {
        {"gemischte Zeilenenden", liste, 0, "x", QStringLiteral("x") + liste},
        {"CR vor CR LF", QStringLiteral("a\r\r\nb"), 4, "x", QStringLiteral("a\r\r\nbx")},
        {"CR zurück", QStringLiteral("a\rb\nc"), 2, "BU", QStringLiteral("a\rb\nc")},
        {"U+2029 zurück", QStringLiteral("a\u2029b\nc"), 2, "BU", QStringLiteral("a\u2029b\nc")},
        {"U+FDD0 und U+FDD1", QStringLiteral("a\uFDD0b\uFDD1c\n"), 5, "x", QStringLiteral("a\uFDD0b\uFDD1cx\n")},
        {"U+FDD1 zurück", QStringLiteral("a\nb\uFDD1c"), 3, "EU", QStringLiteral("a\nb\uFDD1c")},
        {"CR nach LF zurück", QStringLiteral("a\nb\rc"), 4, "BU", QStringLiteral("a\nb\rc")},
        {"wieder entfernt", QStringLiteral("a\rb\nc"), 2, "BUW", QStringLiteral("ab\nc")},
        {"Return in CR LF", QStringLiteral("a\r\nb\n"), 1, "R", QStringLiteral("a\r\n\r\nb\n")},
        {"Return vor der Marke", QStringLiteral("a\nb\rc"), 3, "R", QStringLiteral("a\nb\n\rc")},
        {"CR getippt vor LF", QStringLiteral("a\rb\nc"), 3, "R", QStringLiteral("a\rb\r\n\nc")},
        {"zwischen CR und LF gelöscht", QStringLiteral("a\nb\rX\nc"), 5, "BU", QStringLiteral("a\nb\rX\nc")},
    };
    const fs::path datei = listen / "Zeilen.txt";
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        dateiSchreiben(datei, f.alt.toStdString());
        auto a = ansicht(datei, false);
        a->show();
        QTextCursor c = a->editor()->textCursor();
        c.setPosition(f.stelle);
        a->editor()->setTextCursor(c);
        for (const char* t = f.tasten; *t; ++t) {
            switch (*t) {
                case 'x': QTest::keyClicks(a->editor(), "x"); break;
                case 'R': QTest::keyClick(a->editor(), Qt::Key_Return); break;
                case 'B': QTest::keyClick(a->editor(), Qt::Key_Backspace); break;
                case 'E': QTest::keyClick(a->editor(), Qt::Key_Delete); break;
                case 'U': a->editor()->undo(); break;
                case 'W': a->editor()->redo(); break;
            }
        }
        EXPECT_EQ(a->text(), f.erwartet);
        a->faelligesSpeichern();
        if (a->text() != f.alt) EXPECT_EQ(dateiLesen(datei), f.erwartet.toStdString());
    }
}

// Random notes of mixed line ends and rare characters and random keys: the text always reads
// as the editor shows it (one line end for each of its line breaks), typing one character
// changes nothing but that character, and undoing every step gives back the file's bytes.
// Seeded; the seed is printed on failure.
TEST_F(Notiz, EigenschaftZeilenendenUeberTastenUndRueckgaengig) {
    const QStringList inhalte = {QStringLiteral("a"), QStringLiteral("xy"), QStringLiteral("\u00A0"), QStringLiteral("\u2028"),
                                 QStringLiteral("\u00E4")};
    const QStringList enden = {QStringLiteral("\n"),   QStringLiteral("\r\n"),   QStringLiteral("\r"),
                               QStringLiteral("\u2029"), QStringLiteral("\uFDD0"), QStringLiteral("\uFDD1")};
    const fs::path datei = listen / "Zufall.txt";
    for (unsigned saat = 1; saat <= 60; ++saat) {
        std::mt19937 zufall(saat);
        auto wahl = [&](std::size_t n) { return static_cast<int>(zufall() % n); };
        QString alt;
        std::vector<int> textStelle{0};  // where each character of the editor starts in the text
        for (int n = 1 + wahl(8); n > 0; --n) {
            const QString& stueck = wahl(3) ? inhalte[wahl(inhalte.size())] : enden[wahl(enden.size())];
            const bool umbruch = enden.contains(stueck);
            // A lone CR before LF would be one line end: not a file of these pieces.
            if (stueck.startsWith(QLatin1Char('\n')) && alt.endsWith(QLatin1Char('\r'))) continue;
            alt += stueck;
            if (umbruch) {
                textStelle.push_back(static_cast<int>(alt.size()));
            } else {
                for (qsizetype i = alt.size() - stueck.size() + 1; i <= alt.size(); ++i) textStelle.push_back(static_cast<int>(i));
            }
        }
        SCOPED_TRACE("Saat " + std::to_string(saat) + ": " + alt.toStdString());
        dateiSchreiben(datei, alt.toStdString());
        auto a = ansicht(datei, false);
        a->show();
        ASSERT_EQ(a->text(), alt);
        QTextDocument nachgelesen;
        auto wieGezeigt = [&] {
            nachgelesen.setPlainText(a->text());
            return nachgelesen.toRawText() == a->editor()->document()->toRawText();
        };
        ASSERT_TRUE(wieGezeigt());

        // One character typed anywhere is all that changes.
        QTextCursor c = a->editor()->textCursor();
        const int stelle = wahl(textStelle.size());
        c.setPosition(stelle);
        a->editor()->setTextCursor(c);
        QTest::keyClicks(a->editor(), "q");
        EXPECT_EQ(a->text(), alt.left(textStelle[stelle]) + QStringLiteral("q") + alt.mid(textStelle[stelle]));

        for (int schritt = 0; schritt < 8; ++schritt) {
            c = a->editor()->textCursor();
            c.setPosition(wahl(a->editor()->document()->characterCount()));
            a->editor()->setTextCursor(c);
            switch (wahl(7)) {
                case 0: QTest::keyClicks(a->editor(), "z"); break;
                case 1: QTest::keyClick(a->editor(), Qt::Key_Return); break;
                case 2: QTest::keyClick(a->editor(), Qt::Key_Backspace); break;
                case 3: QTest::keyClick(a->editor(), Qt::Key_Delete); break;
                case 4: QTest::keyClick(a->editor(), Qt::Key_Return, Qt::ShiftModifier); break;
                case 5: a->editor()->undo(); break;
                default: a->editor()->redo(); break;
            }
            ASSERT_TRUE(wieGezeigt()) << "Schritt " << schritt << ": " << a->text().toStdString();
        }
        while (a->editor()->document()->isUndoAvailable()) a->editor()->undo();
        EXPECT_EQ(a->text(), alt);
        a->faelligesSpeichern();
        EXPECT_EQ(dateiLesen(datei), alt.toStdString());
    }
}

TEST_F(Notiz, FehlendeDateiWirdBeimErstenSpeichernAngelegt) {
    const fs::path neu = listen / "Neu.md";
    auto a = ansicht(neu, true, NotizListeAnsicht::Modus::ansicht);
    a->show();
    EXPECT_EQ(a->text(), "");
    EXPECT_TRUE(a->leer()->isVisible());
    testhilfe::testbild(a.get(), "leere-liste");
    // A file that appears counts as an outside change.
    a->textAendern("- a\n");
    dateiSchreiben(neu, "Telefon\n");
    a->faelligesSpeichern();
    EXPECT_TRUE(a->konflikt());
    EXPECT_EQ(dateiLesen(neu), "Telefon\n");
}

TEST_F(Notiz, ModiUndSchaltflaechen) {
    dateiSchreiben(einkauf,
                   "# Einkauf\n\n- [ ] Milch\n- [x] Brot\n- [x] Äpfel\n\n| Artikel | Menge | Betrag |\n|---|---|--:|\n"
                   "| Milch | 2 | 2,38 € |\n| Brot | 1 | 3,20 € |\n\n## Drogerie\n\n| Artikel | Betrag |\n|---|--:|\n"
                   "| Seife | 1,95 € |\n");
    auto a = ansicht(einkauf, true, NotizListeAnsicht::Modus::ansicht);
    a->show();
    EXPECT_EQ(a->titel(), "Einkauf");
    EXPECT_TRUE(a->markdownAnsicht()->isVisible());
    EXPECT_FALSE(a->editor()->isVisible());
    const QString gezeigt = a->markdownAnsicht()->toPlainText();
    EXPECT_TRUE(gezeigt.contains("Summe"));
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("Gesamt Betrag")));
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("3 Positionen")));
    testhilfe::testbild(a.get(), "ansicht");

    // A tick goes the road of typing.
    QTest::mouseClick(a->markdownAnsicht()->viewport(), Qt::LeftButton, {},
                      a->markdownAnsicht()->kastenRechteck(2).center());
    EXPECT_TRUE(a->text().contains("- [x] Milch"));
    EXPECT_TRUE(a->speichernWartet());
    // A change of mode writes at once; the mode is one setting for all list views.
    a->darstellung()->findChildren<QAbstractButton*>().at(1)->click();
    EXPECT_EQ(a->modus(), NotizListeAnsicht::Modus::bearbeiten);
    EXPECT_NE(dateiLesen(einkauf).find("- [x] Milch"), std::string::npos);
    EXPECT_EQ(einstellungen->value(NotizListeAnsicht::modusSchluessel).toString(), "Bearbeiten");
    EXPECT_TRUE(a->editor()->isVisible());
    testhilfe::testbild(a.get(), "bearbeiten");
}

// "Einkauf.md" (14 lines) is open, nothing unsaved. The phone ticks item 10 and lays the file down
// in place, stalling 3 s after 7 lines. The view shows only settled text: during the stall it keeps
// the 14 lines; a clean view then takes the phone's file in, while a tick made meanwhile is never
// written over it but meets the banner, and the first change's backup holds the settled 14 lines.
TEST_F(Notiz, HalbHingelegteDateiWirdWederGezeigtNochUeberschrieben) {
    using namespace std::chrono;
    const auto liste = [](int abgehakt1, int abgehakt2) {
        std::string t = "# Einkauf\n";
        for (int i = 1; i <= 13; ++i)
            t += std::string(i == abgehakt1 || i == abgehakt2 ? "- [x] " : "- [ ] ") + "Punkt " + std::to_string(i) + "\n";
        return t;
    };
    const std::string alt = liste(0, 0), telefon = liste(10, 0), meins = liste(2, 0);
    const std::size_t siebteZeile = [&] {
        std::size_t p = 0;
        for (int i = 0; i < 7; ++i) p = telefon.find('\n', p) + 1;
        return p;
    }();
    for (const bool tippt : {false, true}) {
        SCOPED_TRACE(tippt);
        fs::remove_all(tmp / "app" / "Sicherungen");
        dateiSchreiben(einkauf, alt);
        // The test's clock, ahead of the real one: file times never lie in its future.
        auto jetzt = system_clock::now() + hours(1);
        NotizListeAnsicht::Umgebung u;
        u.ruheUhr = {[&] { return jetzt; }, [&](milliseconds d) {
                         jetzt += d;
                         return true;
                     }};
        auto a = ansicht(einkauf, true, NotizListeAnsicht::Modus::bearbeiten, u);
        jetzt += 5s;
        a->beobachten();  // unchanged for longer than the quiet interval: settled

        // The phone truncates the file and writes 7 lines, then stalls.
        const int fd = ::open(einkauf.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, telefon.data(), siebteZeile), static_cast<ssize_t>(siebteZeile));
        ::close(fd);
        jetzt += 1s;
        a->beobachten();
        EXPECT_EQ(a->text().toStdString(), alt);
        EXPECT_FALSE(a->konflikt());
        if (tippt) {
            a->textAendern(QString::fromStdString(meins));
            a->faelligesSpeichern();
            EXPECT_EQ(dateiLesen(einkauf), telefon.substr(0, siebteZeile));
            EXPECT_TRUE(a->speichernWartet()) << "the save waits for the file to settle";
        }
        jetzt += 2s;
        dateiSchreiben(einkauf, telefon);  // the rest, 3 s after the first piece
        jetzt += 1s;
        a->beobachten();
        EXPECT_EQ(a->text().toStdString(), tippt ? meins : alt);
        jetzt += 4s;
        if (tippt) {
            a->faelligesSpeichern();
            EXPECT_TRUE(a->konflikt());
            EXPECT_EQ(a->text().toStdString(), meins);
            ASSERT_EQ(sicherungen("_Einkauf.md").size(), 1u);
            EXPECT_EQ(dateiLesen(sicherungen("_Einkauf.md")[0]), alt);
        } else {
            a->beobachten();
            EXPECT_EQ(a->text().toStdString(), telefon);
            EXPECT_TRUE(sicherungen("_Einkauf.md").empty());
        }
        EXPECT_EQ(dateiLesen(einkauf), telefon);
        a->verlassen();
        EXPECT_EQ(dateiLesen(einkauf), telefon);
    }
}
