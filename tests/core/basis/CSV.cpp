#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>

#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "tests/hilfe/TestHilfe.h"
#include "plattform/Dateikoordinator.h"

namespace {

const std::string bom = "\xEF\xBB\xBF";

std::string fehlerText(std::string_view bytes) {
    try {
        CSV::lesen(bytes);
    } catch (const ImportFehler& f) {
        EXPECT_EQ(f.fall(), ImportFehlerFall::unbekannteKodierung);
        return f.what();
    }
    return "kein Fehler";
}

// The table, or the message when reading fails.
using Ergebnis = std::variant<Tabelle, std::string>;

Ergebnis ganzLesen(std::string_view bytes) {
    try {
        return CSV::lesen(bytes);
    } catch (const ImportFehler& f) {
        return std::string(f.what());
    }
}

Ergebnis stueckweiseLesen(std::string_view bytes, std::size_t stueck) {
    try {
        CSV::Leser leser;
        for (std::size_t i = 0; i < bytes.size(); i += stueck) leser.weiter(bytes.substr(i, stueck));
        return leser.fertig();
    } catch (const ImportFehler& f) {
        return std::string(f.what());
    }
}

// Rows of a bank export with every hard case: quotes inside, line breaks in
// fields, umlauts, empty fields, a final row without line break.
std::string bankText(std::size_t zeilen) {
    std::string text = bom + "Konto;DE12\r\n\r\nBuchungstag;Betrag;W\xC3\xA4hrung;Verwendungszweck\r\n";
    std::uint64_t z = 88172645463325252ULL;
    auto zufall = [&z] {
        z ^= z << 13;
        z ^= z >> 7;
        z ^= z << 17;
        return z;
    };
    for (std::size_t i = 0; i < zeilen; ++i) {
        text += "\"0" + std::to_string(1 + zufall() % 9) + ".03.2024\";-" + std::to_string(zufall() % 999) + ",5;";
        text += zufall() % 3 ? "EUR;" : ";";
        switch (zufall() % 5) {
            case 0: text += "\"Miete \"\"M\xC3\xA4rz\"\"\"\r\n"; break;
            case 1: text += "\"zwei\r\nZeilen; und mehr\"\r\n"; break;
            case 2: text += "\xE2\x82\xAC \xF0\x9F\x98\x80 Strom\r\n"; break;
            case 3: text += "\r\n\r\n"; break;
            default: text += "\"\"\r\n"; break;
        }
    }
    return text + "Ende;1;EUR;\"offen";
}

// A file, the rows given to its table, and what the writer makes of them.
struct Umschrieb {
    const char* name;
    std::string alt;
    std::vector<Zeile> zeilen;
    std::string erwartet;
};

// Each written over its file, with and without the reader's table of it given: as expected,
// and read back as the rows given.
void umschreibenPruefen(const std::vector<Umschrieb>& faelle) {
    for (const Umschrieb& f : faelle) {
        SCOPED_TRACE(f.name);
        Tabelle t = CSV::lesen(f.alt);
        t.zeilen = f.zeilen;
        const std::string geschrieben = CSV::schreibenWie(t, f.alt);
        EXPECT_EQ(geschrieben, f.erwartet);
        EXPECT_EQ(CSV::schreibenWie(t, f.alt, CSV::lesen(f.alt)), f.erwartet);
        EXPECT_EQ(CSV::lesen(geschrieben).zeilen, f.zeilen);
    }
}

}  // namespace

TEST(CSV, RundreiseByteGleich) {
    const std::string dateien[] = {
        bom + "Datum;Betrag;Text\r\n01.02.2024;-1,00;Miete\r\n02.02.2024;5;\r\n",
        "Datum;Betrag;Text\n01.02.2024;-1,00;Miete\n",
        "Id;Text\r\n1;\"Zeile eins\r\nZeile zwei\"\r\n2;\"a;b\"\r\n",
        "Id;Text\n1;\"Er sagte \"\"ja\"\"\"\n2;\"nur CR\rdarin\"\n",
        "Name;Wert\r\n1\r\nx;y;z;\xC3\xA4\r\n;a\r\n",  // ragged rows stay ragged
        bom + "Kopf\r\n",
    };
    for (const auto& datei : dateien) {
        Tabelle t = CSV::lesen(datei);
        const std::string geschrieben = CSV::schreiben(t);
        EXPECT_EQ(geschrieben, datei);
        EXPECT_EQ(CSV::lesen(geschrieben), t);
    }
    // Mixed line breaks: one CR LF anywhere makes every row end in CR LF.
    EXPECT_EQ(CSV::schreiben(CSV::lesen("a;b\r\n1;2\rletzte\n")), std::string("a;b\r\n1;2\r\nletzte\r\n"));
}

TEST(CSV, FormDerDateiWirdErkannt) {
    struct Fall {
        std::string bytes;
        bool bom;
        const char* zeilenende;
        char trenner;
        Zeile kopf;
    } faelle[] = {
        {bom + "Datum,Betrag,Text\r\n", true, "\r\n", ',', {"Datum", "Betrag", "Text"}},
        {"a,b;c\n1,2;3\n", false, "\n", ';', {"a,b", "c"}},
        {"\"x,y,z\";a\n", false, "\n", ';', {"x,y,z", "a"}},  // commas in quotes are cell text
        {"\"a;\nb\",c,d\n", false, "\n", ',', {"a;\nb", "c", "d"}},  // the first line ends outside quotes
        {"a;b,c\r1;2,3\r", false, "\n", ';', {"a", "b,c"}},       // CR alone: written as LF
        {"a\nb\r\n", false, "\r\n", ';', {"a"}},
        {"", false, "\n", ';', {}},
        {bom, true, "\n", ';', {}},
    };
    for (const auto& f : faelle) {
        Tabelle t = CSV::lesen(f.bytes);
        EXPECT_EQ(t.bom, f.bom) << f.bytes;
        EXPECT_EQ(t.zeilenende, f.zeilenende) << f.bytes;
        EXPECT_EQ(t.trenner, f.trenner) << f.bytes;
        EXPECT_EQ(t.kopf, f.kopf) << f.bytes;
    }
    EXPECT_EQ(Tabelle::ausDaten("a,b;c\n1,2;3\n").zeilen, (std::vector<Zeile>{{"1,2", "3"}}));
}

TEST(CSV, KommaDateiWirdMitSemikolonGeschrieben) {
    const std::string datei = bom + "Datum,Betrag,Text\r\n01.02.2024,\"-1,50\",\"a;b\"\r\n";
    Tabelle t = CSV::lesen(datei);
    EXPECT_EQ(t.zeilen, (std::vector<Zeile>{{"01.02.2024", "-1,50", "a;b"}}));
    const std::string geschrieben = CSV::schreiben(t);
    EXPECT_EQ(geschrieben, bom + "Datum;Betrag;Text\r\n01.02.2024;-1,50;\"a;b\"\r\n");
    Tabelle wieder = CSV::lesen(geschrieben);
    EXPECT_EQ(wieder.trenner, ';');
    EXPECT_EQ(wieder.kopf, t.kopf);
    EXPECT_EQ(wieder.zeilen, t.zeilen);
    EXPECT_EQ(CSV::schreiben(wieder), geschrieben);
}

TEST(CSV, ZeilenUndFelder) {
    struct Fall {
        const char* text;
        char trenner;
        std::vector<Zeile> zeilen;
    } faelle[] = {
        {"a;b\n", ';', {{"a", "b"}}},
        {"a;b", ';', {{"a", "b"}}},
        {"a;b;\n", ';', {{"a", "b", ""}}},
        {"a;", ';', {{"a", ""}}},
        {";", ';', {{"", ""}}},
        {"\n\na\n", ';', {{}, {}, {"a"}}},
        {"\"ab\"c;d", ';', {{"abc", "d"}}},
        {"a\"b\";c", ';', {{"a\"b\"", "c"}}},
        {"\"a\"\"b\";\"\"", ';', {{"a\"b", ""}}},
        {"\"\"", ';', {{}}},
        {"\"\";\"\"", ';', {{"", ""}}},
        {"\"x\"\"\"", ';', {{"x\""}}},
        {"\"a;b\nc\";d\r\ne", ';', {{"a;b\nc", "d"}, {"e"}}},
        {"\"a\r\nb\"", ';', {{"a\r\nb"}}},
        {"\"offen;bis\nzum Ende", ';', {{"offen;bis\nzum Ende"}}},
        {"\"ab\"\"", ';', {{"ab\""}}},
        {"a,b;c", ',', {{"a", "b;c"}}},
        {" a ; b ", ';', {{" a ", " b "}}},
        {"a\rb\r\nc\n", ';', {{"a"}, {"b"}, {"c"}}},
        {"", ';', {}},
    };
    for (const auto& f : faelle) EXPECT_EQ(CSV::zeileLesen(f.text, f.trenner), f.zeilen) << f.text;
}

TEST(CSV, ZeilenTeilen) {
    EXPECT_EQ(CSV::zeilenTeilen("a\nb\r\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(CSV::zeilenTeilen("a\n\nb\n"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(CSV::zeilenTeilen("\r\n\r"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(CSV::zeilenTeilen(""), (std::vector<std::string>{""}));
}

TEST(CSV, KopfzeileUnterVorspann) {
    const std::string datei =
        "Kontonummer;DE12 3456\n"
        "Zeitraum;01.01.2024 - 31.01.2024\n"
        ";\n"
        "Kontostand;1.234,56 EUR\n"
        "Erstellt;heute\n"
        "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;W\xC3\xA4hrung\n"
        "02.01.2024;02.01.2024;Lastschrift;Miete;-800,00;EUR\n"
        "\n"
        " ; ;\t; ; ;\n"
        "03.01.2024;03.01.2024;Gutschrift;\"Lohn; Januar\";2.500,00;EUR\n";
    Tabelle t = CSV::lesen(datei);
    EXPECT_EQ(t.kopfZeile, 5);
    EXPECT_EQ(CSV::kopfWertung(t.kopf), 6);
    EXPECT_EQ(t.kopf[5], "W\xC3\xA4hrung");
    ASSERT_EQ(t.zeilen.size(), 2u);
    EXPECT_EQ(t.zeilen[1][3], "Lohn; Januar");

    // Written back, the preamble is gone and the result is stable.
    const std::string ohneVorspann =
        "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;W\xC3\xA4hrung\n"
        "02.01.2024;02.01.2024;Lastschrift;Miete;-800,00;EUR\n"
        "03.01.2024;03.01.2024;Gutschrift;\"Lohn; Januar\";2.500,00;EUR\n";
    EXPECT_EQ(CSV::schreiben(t), ohneVorspann);
    Tabelle wieder = CSV::lesen(ohneVorspann);
    EXPECT_EQ(wieder.kopfZeile, 0);
    EXPECT_EQ(wieder.kopf, t.kopf);
    EXPECT_EQ(wieder.zeilen, t.zeilen);
}

TEST(CSV, KopfzeileFinden) {
    struct Fall {
        const char* name;
        std::vector<Zeile> zeilen;
        std::int64_t kopf;
    } faelle[] = {
        {"keine Zeilen", {}, 0},
        {"niedrige Wertung", {{"x"}, {"Name", "Wert", "Datum"}, {"a", "1", "b"}}, 0},
        {"Datum macht zur Datenzeile",
         {{"x"}, {"Buchungstag", "Betrag", "Umsatz", "01.02.2024"}, {"a", "b", "c", "d"}},
         0},
        {"ohne passende Folgezeile", {{"x"}, {"Datum", "Betrag", "IBAN"}, {"a", "b"}, {"c"}, {"d"}, {"e", "f", "g"}}, 0},
        {"Folgezeile drei weiter", {{"x"}, {"Datum", "Betrag", "IBAN"}, {"a", "b"}, {}, {"e", "f", "g"}}, 1},
        {"Folgezeile nur mit Leerem", {{"x"}, {"Datum", "Betrag", "IBAN"}, {" ", "", "\n"}}, 0},
        {"gleiche Wertung: die fruehere",
         {{"x"}, {"Datum", "Betrag", "IBAN"}, {"Datum", "Betrag", "IBAN"}, {"a", "b", "c"}},
         1},
        {"hoehere Wertung spaeter",
         {{"Leer"}, {"Datum", "Betrag", "Text"}, {"a", "b", "c"}, {"Datum", "Betrag", "IBAN", "Kategorie"},
          {"a", "b", "c", "d"}},
         3},
        {"Gross und Umlaute", {{"x"}, {"  BUCHUNGSTAG ", "BETRAG", "W\xC3\x84HRUNG"}, {"1", "2", "3"}}, 1},
    };
    for (const auto& f : faelle) EXPECT_EQ(CSV::kopfZeileFinden(f.zeilen), f.kopf) << f.name;

    std::vector<Zeile> tief(45, Zeile{"a", "b", "c"});
    tief[41] = {"Datum", "Betrag", "IBAN"};
    EXPECT_EQ(CSV::kopfZeileFinden(tief), 0);  // only the first 40 rows are looked at

    EXPECT_EQ(CSV::kopfWertung({"Datum", "Betrag", "Notiz"}), 2);
    EXPECT_EQ(CSV::kopfWertung({"Datum", "Betrag"}), 0);
    EXPECT_EQ(CSV::kopfWertung({"Buchungsdatum Betrag", "", "x", "y"}), 1);
    EXPECT_EQ(CSV::kopfWertung({"Datum", "Betrag", "IBAN", "3-May-2024"}), 0);
}

TEST(CSV, Schreiben) {
    Tabelle t;
    t.bom = false;
    t.zeilenende = "\n";
    t.trenner = ',';
    t.kopf = {"Id", "Text"};
    t.zeilen = {{""}, {"5\"Diskette", "a,b"}, {}, {"x\ry", "z\n"}, {" blank "}};
    EXPECT_EQ(CSV::schreiben(t), "Id;Text\n\"\"\n\"5\"\"Diskette\";a,b\n\n\"x\ry\";\"z\n\"\n blank \n");

    Tabelle leer;
    EXPECT_EQ(CSV::schreiben(leer), bom + "\r\n");
    std::string aus = "vorher";
    CSV::zeileSchreiben({"a", ""}, aus, leer);
    EXPECT_EQ(aus, "vorhera;\r\n");
}

TEST(CSV, PythonDateienZelleFuerZelle) {
    const std::vector<Zeile> zeilen = {
        {"05.03.2024", "-12,50", "Er sagte \"Hallo\"", "eins;zwei"},
        {"06.03.2024", "1.234,56", "Zeile eins\r\nZeile zwei", "nur LF\nhier"},
        {"07.03.2024", "", "Komma, darin", "\""},
        {"08.03.2024", "0,01", "  Blanks au\xC3\x9F" "en  ", "\xC3\x84rger \xE2\x82\xAC"},
        {"09.03.2024", "7", "", "Ende"},
    };
    const Zeile kopf = {"Datum", "Betrag", "Text", "Notiz"};
    for (const char* name : {"csv/python_minimal.csv", "csv/python_alle.csv"}) {
        const std::string datei = testhilfe::dateiLesen(testhilfe::testdaten(name));
        Tabelle t = CSV::lesen(datei);
        EXPECT_EQ(t.kopf, kopf) << name;
        EXPECT_EQ(t.zeilen, zeilen) << name;
        EXPECT_EQ(t.zeilenende, "\r\n") << name;
        EXPECT_FALSE(t.bom) << name;
    }
    // Python quotes exactly where this writer does; only the empty line is dropped.
    std::string minimal = testhilfe::dateiLesen(testhilfe::testdaten("csv/python_minimal.csv"));
    std::string ohneLeerzeile = minimal;
    ohneLeerzeile.erase(ohneLeerzeile.find("\"\"\r\n09."), 4);
    EXPECT_EQ(CSV::schreiben(CSV::lesen(minimal)), ohneLeerzeile);
}

TEST(CSV, NurUtf8) {
    const std::string meldung = "Die Datei ist nicht als UTF-8 lesbar.";
    const std::string schlecht[] = {
        "Datum;Empf\xE4nger\n01.01.2024;M\xFCller\n",  // Latin-1
        "a\xC0\xAF",                                    // overlong "/"
        "a\xED\xA0\x80",                                // surrogate
        "a\xF4\x90\x80\x80",                            // above U+10FFFF
        "abc\xE2\x82",                                  // cut at the end
        bom + "\xFF",
        std::string(40, 'a') + "\x80" + std::string(40, 'b'),
    };
    for (const auto& bytes : schlecht) EXPECT_EQ(fehlerText(bytes), meldung) << bytes;
    const std::string gut = "\xF0\x9F\x98\x80;\xEF\xBF\xBF;\xC2\x80;" + std::string(33, 'x') + "\xE2\x82\xAC\n";
    EXPECT_EQ(CSV::lesen(gut).kopf.size(), 4u);
}

TEST(CSV, StueckweiseWieAufEinmal) {
    const std::string latin1 = "Datum;Empf\xE4nger\n01.01.2024;M\xFCller\n";
    std::vector<std::string> texte = {
        "",
        bom,
        "\xEF\xBB",  // a cut byte-order mark is no UTF-8
        bom + "Datum;Betrag;Text\r\n01.02.2024;-1,00;Miete\r\n",
        "a,b;c\n1,2;3\n",
        "Datum,Betrag,Text\r\n1,\"2,5\",\"x\"\"y\"\r\n",
        "a;b\r\n1;2\rletzte\n",  // CR LF anywhere decides the line ending
        "a;b\r",
        "a\r\r\n\n\"x\r\ny\";\"\"\"\"\r\n\"ab\"c;d;\"\"\"\";e\r",
        "\"offen;bis\nzum Ende",
        "\"ab\"\"",
        "\xF0\x9F\x98\x80;\xC3\xA4;\xE2\x82\xAC\n\xE2\x82\xAC;\xC3\xA4",
        "abc\xE2\x82",
        latin1,
        std::string(5000, 'x') + ";" + std::string(3000, ',') + "\n1;2",  // a first line over many pieces
        bankText(300),
        bankText(300) + "\xFF",
    };
    for (const char* name : {"csv/python_minimal.csv", "csv/python_alle.csv"})
        texte.push_back(testhilfe::dateiLesen(testhilfe::testdaten(name)));
    for (const auto& text : texte) {
        const Ergebnis erwartet = ganzLesen(text);
        for (std::size_t stueck : {1, 2, 3, 4, 7, 64, 1000})
            EXPECT_TRUE(stueckweiseLesen(text, stueck) == erwartet) << stueck << " " << text.substr(0, 80);
    }
    EXPECT_EQ(std::get<std::string>(ganzLesen(latin1)), "Die Datei ist nicht als UTF-8 lesbar.");
    const Tabelle bank = std::get<Tabelle>(ganzLesen(bankText(300)));
    EXPECT_EQ(bank.kopfZeile, 2);
    EXPECT_EQ(bank.kopf, (Zeile{"Buchungstag", "Betrag", "W\xC3\xA4hrung", "Verwendungszweck"}));
    EXPECT_GT(bank.zeilen.size(), 200u);
    EXPECT_EQ(bank.zeilen.back(), (Zeile{"Ende", "1", "EUR", "offen"}));
}

TEST(CSV, DateiStueckweise) {
    testhilfe::TempOrdner ordner;
    // Larger than one piece of the file reader.
    const std::string text = bankText(100000);
    ASSERT_GT(text.size(), std::size_t{3} << 20);
    testhilfe::dateiSchreiben(ordner / "Export.csv", text);
    const Tabelle erwartet = CSV::lesen(text);
    EXPECT_EQ(CSV::dateiLesen(ordner / "Export.csv", 64u << 20), erwartet);
    EXPECT_EQ(CSV::rohDateiLesen(ordner / "Export.csv", 64u << 20), erwartet);
    EXPECT_EQ(CSV::dateiLesenFallsVorhanden(ordner / "Export.csv", 64u << 20), erwartet);
    EXPECT_EQ(CSV::schreiben(*CSV::rohDateiLesen(ordner / "Export.csv", 64u << 20)), CSV::schreiben(erwartet));

    EXPECT_EQ(CSV::dateiLesenFallsVorhanden(ordner / "fehlt.csv", 100), std::nullopt);
    EXPECT_EQ(CSV::rohDateiLesen(ordner / "fehlt.csv", 100), std::nullopt);
    try {
        CSV::dateiLesen(ordner / "fehlt.csv", 100);
        ADD_FAILURE();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::nichtGefunden);
        EXPECT_EQ(std::string(f.what()), "fehlt.csv konnte nicht gelesen werden: Datei oder Ordner nicht vorhanden");
        EXPECT_EQ(f.datei(), "fehlt.csv");
    }
    try {
        CSV::dateiLesen(ordner / "Export.csv", 1u << 20);
        ADD_FAILURE();
    } catch (const DateiFehler& f) {
        EXPECT_EQ(f.fall(), DateiFehlerFall::zuGross);
    }
    // The refusal of a file that is no UTF-8 releases the lock: writing still works.
    testhilfe::dateiSchreiben(ordner / "Latin.csv", text + "\xE4");
    EXPECT_THROW(CSV::dateiLesen(ordner / "Latin.csv", 64u << 20), ImportFehler);
    Dateikoordinator::schreiben(ordner / "Latin.csv", "a;b\n");
    EXPECT_EQ(CSV::dateiLesen(ordner / "Latin.csv", 100).kopf, (Zeile{"a", "b"}));
}

TEST(Tabelle, SpaltenUndZellen) {
    Tabelle t = CSV::lesen("Id; Betrag ;Text;betrag\n1;2,50 ;\xC2\xA0x\t\n");
    EXPECT_EQ(t.spaltenIndex("betrag"), 1u);
    EXPECT_EQ(t.spalteSuchen("BETRAG"), 1u);
    EXPECT_EQ(t.spaltenIndex("text"), 2u);
    EXPECT_EQ(t.spaltenIndex("Summe"), std::nullopt);
    const Zeile& z = t.zeilen.at(0);
    EXPECT_EQ(Tabelle::zelle(z, 1), "2,50");
    EXPECT_EQ(Tabelle::zelle(z, 2), "x");
    EXPECT_EQ(Tabelle::zelle(z, 3), "");
    EXPECT_EQ(Tabelle::zelle(z, std::nullopt), "");
    EXPECT_EQ(Tabelle::zelle({"a\n"}, 0), "a\n");  // line breaks are not trimmed
}

TEST(Tabelle, ZelleSetzen) {
    const Zeile kopf = {" Betrag ", "Betrag", "Text"};
    Zeile zeile(3);
    Tabelle::zelleSetzen("BETRAG", "5", kopf, zeile);
    EXPECT_EQ(zeile, (Zeile{"", "5", ""}));
    Tabelle::zelleSetzen("Summe", "9", kopf, zeile);
    EXPECT_EQ(zeile, (Zeile{"", "5", ""}));

    // A short row is padded, never written past its end.
    Zeile kurz = {"a"};
    Tabelle::zelleSetzen("text", "t", kopf, kurz);
    EXPECT_EQ(kurz, (Zeile{"a", "", "t"}));
    Zeile leer;
    Tabelle::zelleSetzen("Betrag", "1", kopf, leer);
    EXPECT_EQ(leer, (Zeile{"", "1", ""}));
}

TEST(Tabelle, ZeileEntfernen) {
    Tabelle t = CSV::lesen("Name;Id;id\na;1;2\nb\nc;2;9\nd;2;3\n");
    EXPECT_FALSE(t.zeileEntfernen("9"));
    EXPECT_TRUE(t.zeileEntfernen("2"));
    EXPECT_EQ(t.zeilen, (std::vector<Zeile>{{"a", "1", "2"}, {"b"}, {"d", "2", "3"}}));
    EXPECT_FALSE(t.zeileEntfernen(" 1"));
    Tabelle ohneId = CSV::lesen("ID;x\n1;2\n");
    EXPECT_FALSE(ohneId.zeileEntfernen("1"));
    EXPECT_EQ(ohneId.zeilen.size(), 1u);
}

TEST(Tabelle, GleichheitUeberAlleFelder) {
    Tabelle a = CSV::lesen("a;b\n1;2\n");
    Tabelle b = a;
    EXPECT_EQ(a, b);
    b.zeilenende = "\r\n";
    EXPECT_NE(a, b);
    b = a;
    b.kopfZeile = 1;
    EXPECT_NE(a, b);
    b = a;
    b.zeilen[0][1] = "3";
    EXPECT_NE(a, b);
    EXPECT_EQ(a.zeilen[0][1], "2");
}

namespace {

// Written then read, a table the reader gave keeps its header row and rows.
void rundreiseGleich(const Tabelle& t, const std::string& name, const std::vector<std::string>& kopfSpalten = {}) {
    const std::string bytes = CSV::schreiben(t);
    const Tabelle wieder = CSV::lesen(bytes, kopfSpalten);
    EXPECT_EQ(wieder.kopf, t.kopf) << name << "\n" << bytes;
    EXPECT_EQ(wieder.zeilen, t.zeilen) << name << "\n" << bytes;
}

}  // namespace

TEST(CSV, GeschriebenGelesenGleich) {
    struct Fall {
        const char* name;
        std::string bytes;
    } faelle[] = {
        // Empty rows are dropped on writing, so they must not decide the header on reading.
        {"leere Zeilen vor der Folgezeile", "a;b;c\nDatum;Betrag;IBAN\n1;2\n\n\n4;5;6\n"},
        {"Kopf hinter leeren Zeilen", "\n\nDatum;Betrag;IBAN\n1;2;3\n"},
        {"nur leere Zeilen", "\n\r\n\n"},
        {"Kommas in Zellen der ersten Zeile", "\"a,b,c;d\";e;\"f,g\"\n1;2;3\n"},
        {"Komma-Datei mit Semikolon in der Zelle", "a,\"b;c\",d\n1,2,3\n"},
        {"Zeilenumbruch in einer Kopfzelle", "\"a\nb,c\";d\n1;2\n"},
        {"BOM als Zellanfang", "\"\xEF\xBB\xBFx\";y\n1;2\n"},
        {"BOM und BOM als Zellanfang", bom + bom + "x;y\n1;2\n"},
    };
    for (const auto& f : faelle) rundreiseGleich(CSV::lesen(f.bytes), f.name);
    EXPECT_EQ(CSV::lesen(faelle[0].bytes).kopf, (Zeile{"Datum", "Betrag", "IBAN"}));

    // Tables built in code: a comma in the header and a leading U+FEFF with and without a file mark.
    for (bool mitBom : {false, true}) {
        Tabelle t;
        t.bom = mitBom;
        t.kopf = {"\xEF\xBB\xBFId", "a,b,c;d"};
        t.zeilen = {{"e;f,g", "h"}, {"x,y", "z"}};
        rundreiseGleich(t, mitBom ? "mit BOM" : "ohne BOM");
        t.kopf = {"a,b", "c"};
        rundreiseGleich(t, "Komma im Kopf");
    }
}

TEST(CSV, EigeneTabelleBeginntMitIhremKopf) {
    // One undated task whose words are a bank header's: its row must not become the header.
    const std::string aufgaben =
        "ID;Tags;Date;Text;Details\r\n"
        "a1;Umsatz, Buchung;;Buchung pruefen;\"Betrag? IBAN; Kategorie\"\r\n";
    const std::vector<std::string> kopf{"text|aufgabe"};
    const Tabelle t = CSV::lesen(aufgaben, kopf);
    EXPECT_EQ(t.kopfZeile, 0);
    EXPECT_EQ(t.kopf, (Zeile{"ID", "Tags", "Date", "Text", "Details"}));
    ASSERT_EQ(t.zeilen.size(), 1u);
    rundreiseGleich(t, "Aufgabe mit Bankwoertern", kopf);
    // Alternatives and case; a first row without the columns is searched as before.
    EXPECT_EQ(CSV::kopfZeileFinden({{"AUFGABE ", "x"}, {"Datum", "Betrag", "IBAN"}, {"1", "2", "3"}}, kopf), 0);
    EXPECT_EQ(CSV::kopfZeileFinden({{"Titel", "x"}, {"Datum", "Betrag", "IBAN"}, {"1", "2", "3"}}, kopf), 1);
    EXPECT_EQ(CSV::kopfZeileFinden({{}, {"Text"}, {"Datum", "Betrag", "IBAN"}, {"1", "2", "3"}}, kopf), 1);
    EXPECT_EQ(CSV::kopfZeileFinden({{"Text"}, {"Datum", "Betrag", "IBAN"}, {"1", "2", "3"}}, {"text", "id"}), 1);
    // Streamed the same.
    CSV::Leser leser(kopf);
    for (char c : aufgaben) leser.weiter(std::string_view(&c, 1));
    EXPECT_EQ(leser.fertig().kopf, t.kopf);
}

TEST(CSV, FensterReichtVomBestenKopf) {
    // The header at row 30 reaches 40 rows on: a better row at 45 wins, as it would once the
    // 30 rows before were gone.
    std::vector<Zeile> zeilen(80, Zeile{"a", "b", "c", "d"});
    zeilen[30] = {"Datum", "Betrag", "IBAN", "x"};
    zeilen[45] = {"Datum", "Betrag", "IBAN", "Kategorie"};
    EXPECT_EQ(CSV::kopfZeileFinden(zeilen), 45);
    zeilen[45] = {"a", "b", "c", "d"};
    zeilen[75] = {"Datum", "Betrag", "IBAN", "Kategorie"};
    EXPECT_EQ(CSV::kopfZeileFinden(zeilen), 30);
}

TEST(CSV, EigenschaftGeschriebenGelesenGleich) {
    // Random texts from pieces that matter to the reader; whatever table it gives comes back
    // the same after writing. Seeded and bounded.
    const std::vector<std::string> stuecke = {
        ";", ";", ",", ",", "\"", "\"\"", "\n", "\n", "\r\n", "\r", " ", "\t", "a", "x1", "0",
        "Datum", "Betrag", "IBAN", "Buchung", "Umsatz", "Kategorie", "Update", "05.03.2024",
        "-12,50", bom, "\xC3\xA4", "\xE2\x80\xA8", "\v"};
    std::uint64_t z = 0x9E3779B97F4A7C15ULL;
    auto zufall = [&z] {
        z ^= z << 13;
        z ^= z >> 7;
        z ^= z << 17;
        return z;
    };
    for (int fall = 0; fall < 3000; ++fall) {
        std::string text;
        const std::size_t laenge = zufall() % 60;
        for (std::size_t i = 0; i < laenge; ++i) text += stuecke[zufall() % stuecke.size()];
        const Tabelle t = CSV::lesen(text);
        const std::string bytes = CSV::schreiben(t);
        const Tabelle wieder = CSV::lesen(bytes);
        ASSERT_EQ(wieder.kopf, t.kopf) << "Fall " << fall << "\n[" << text << "]\n[" << bytes << "]";
        ASSERT_EQ(wieder.zeilen, t.zeilen) << "Fall " << fall << "\n[" << text << "]\n[" << bytes << "]";
    }
}

// Past the cell bound a file is refused before its cells are made, whole or in pieces.
TEST(CSV, InTeilenWieInEinemDurchlauf) {
    // Once the first line is known, a piece is split into rows on several threads, each part but
    // the first on the guess that it begins a row. A fifth of the bank rows, and every row of the
    // second text, hold line breaks inside quotes, so many guesses fail.
    auto inTeilen = [](std::string_view bytes, std::size_t stueck, std::size_t faeden) -> Ergebnis {
        try {
            CSV::Leser leser({}, faeden);
            const std::size_t ersteZeile = bytes.find('\n') + 1;
            leser.weiter(bytes.substr(0, ersteZeile));
            for (std::size_t i = ersteZeile; i < bytes.size(); i += stueck) leser.weiter(bytes.substr(i, stueck));
            return leser.fertig();
        } catch (const ImportFehler& f) {
            return std::string(f.what());
        }
    };
    const std::string bank = bankText(70000);
    std::string umbrueche = "Datum;Betrag;Text\n";
    for (int i = 0; umbrueche.size() < (std::size_t{2} << 20); ++i)
        umbrueche += "01.03.2024;-" + std::to_string(i) + ",5;\"Zeile 1\nZeile 2\r\nZeile \"\"3\"\"\n\"\n";
    ASSERT_GT(bank.size(), std::size_t{2} << 20);
    std::string kaputt = bank;
    kaputt[kaputt.size() * 5 / 6] = '\xFF';  // far into the last part of a piece
    for (const std::string* bytes : std::initializer_list<const std::string*>{&bank, &umbrueche, &kaputt}) {
        const Ergebnis erwartet = ganzLesen(*bytes);
        for (std::size_t faeden : {2, 3, 8})
            for (std::size_t stueck : {bytes->size(), std::size_t{1} << 20, std::size_t{600001}})
                EXPECT_TRUE(inTeilen(*bytes, stueck, faeden) == erwartet) << faeden << " " << stueck;
    }
    EXPECT_TRUE(std::holds_alternative<std::string>(ganzLesen(kaputt)));

    // The bound on cells holds for the parts together: rows of 10,000 cells, each part under it.
    std::string breit;
    for (int i = 0; i <= 1000; ++i) breit += "x" + std::string(9999, ';') + "\n";
    EXPECT_TRUE(inTeilen(breit, breit.size(), 4) ==
                Ergebnis(std::string("Die Datei hat mehr als 10.000.000 Zellen und wird nicht gelesen.")));
}

TEST(CSV, ZuVieleZellenWerdenAbgewiesen) {
    const std::string viele = std::string(CSV::maxZellen, ';') + "x\n";
    const Ergebnis abgewiesen = std::string("Die Datei hat mehr als 10.000.000 Zellen und wird nicht gelesen.");
    EXPECT_TRUE(ganzLesen(viele) == abgewiesen);
    EXPECT_TRUE(stueckweiseLesen(viele, std::size_t{1} << 20) == abgewiesen);
    // Well under the bound the same shape reads.
    EXPECT_EQ(CSV::lesen(std::string(1000, ';') + "x\n").kopf.size(), 1001u);

    // Empty cells after content: one cell past the bound, at the row's end, before more content,
    // without a final line break, under a header.
    const std::string leer(CSV::maxZellen, ';');
    const std::string nachInhalt[] = {"x" + leer, "x" + leer + "\n", "x;;y" + leer.substr(2) + "\n",
                                      "Datum;Betrag\nx" + leer.substr(2)};
    for (const auto& bytes : nachInhalt) EXPECT_TRUE(ganzLesen(bytes) == abgewiesen) << bytes.substr(0, 20);
    for (const auto& bytes : {nachInhalt[0], nachInhalt[2]})
        EXPECT_TRUE(stueckweiseLesen(bytes, std::size_t{1} << 20) == abgewiesen) << bytes.substr(0, 20);
}

TEST(CSV, LeereZeilenUndZellenKostenNichts) {
    // Rows without content are counted, not kept; the header's index still counts them.
    struct Fall {
        const char* name;
        std::string bytes;
        Zeile kopf;
        std::size_t zeilen;
        std::int64_t kopfZeile;
    } faelle[] = {
        {"nur Zeilenumbrueche", std::string(3'000'000, '\n'), {}, 0, 0},
        {"nur Semikolons", std::string(3'000'000, ';'), {}, 0, 0},
        {"nur Semikolonzeilen", [] {
             std::string s;
             for (int i = 0; i < 100'000; ++i) s += ";;;;;;;;\r\n";
             return s;
         }(), {}, 0, 0},
        {"Kopf unter Leerem", "\n;\n \t;\n" + std::string(1000, '\n') + "Datum;Betrag;IBAN\n1;;3\n;;\n;;x\n",
         {"Datum", "Betrag", "IBAN"}, 2, 1003},
        {"leere Zellen vor Inhalt", std::string(10, ';') + "x\n", Zeile(11), 0, 0},
        // Empty cells after content stay where they are, also at the row's end.
        {"leere Zellen nach Inhalt", "x;;y;;\n;;\n1;;;", {"x", "", "y", "", ""}, 1, 0},
        {"viele leere Zellen am Zeilenende", "x" + std::string(5000, ';'), Zeile(5001), 0, 0},
    };
    faelle[4].kopf.back() = "x";
    faelle[6].kopf.front() = "x";
    for (const auto& f : faelle) {
        const Tabelle t = CSV::lesen(f.bytes);
        EXPECT_EQ(t.kopf, f.kopf) << f.name;
        EXPECT_EQ(t.zeilen.size(), f.zeilen) << f.name;
        EXPECT_EQ(t.kopfZeile, f.kopfZeile) << f.name;
        EXPECT_EQ(stueckweiseLesen(f.bytes, 4096), Ergebnis(t)) << f.name;
    }
    const Tabelle t = CSV::lesen("x;;y;;\n;;\n1;;;");
    ASSERT_EQ(t.zeilen.size(), 1u);
    EXPECT_EQ(t.zeilen[0], (Zeile{"1", "", "", ""}));
}

TEST(CSV, UnveraenderteZeilenBehaltenIhreBytes) {
    struct Fall {
        const char* name;
        std::string alt;
        std::size_t zeile;  // the row changed: its cell 1 becomes "neu"
        std::string erwartet;
    };
    const std::vector<Fall> faelle = {
        {"BOM und CR LF", bom + "Id;Karte;Farbe\r\n1;\"Payback\";blue\r\n2;dm;pink\r\n3;B\"\"ib;green\r\n", 1,
         bom + "Id;Karte;Farbe\r\n1;\"Payback\";blue\r\n2;neu;pink\r\n3;B\"\"ib;green\r\n"},
        {"Komma mit Quoten", "Id,Karte,Notiz\n1,\"a,b\",\"x\"\n2,c,\"d;e\"\n", 0,
         "Id,Karte,Notiz\n1,neu,\"x\"\n2,c,\"d;e\"\n"},
        {"ohne letzten Zeilenumbruch", "Id;Karte;Farbe\r\n1;a;b\r\n2;c;d", 0, "Id;Karte;Farbe\r\n1;neu;b\r\n2;c;d"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Tabelle t = CSV::lesen(f.alt);
        t.zeilen[f.zeile][1] = "neu";
        EXPECT_EQ(CSV::schreibenWie(t, f.alt), f.erwartet);
        // Unchanged, the file comes back as it was (up to a missing last line break).
        const std::string gleich = CSV::schreibenWie(CSV::lesen(f.alt), f.alt);
        EXPECT_EQ(gleich.substr(0, f.alt.size()), f.alt);
    }
    // Deleted, appended and moved rows; a changed cell needing quotes in a "," file.
    const std::string alt = "a,b\n1,x\n2,y\n3,z\n";
    Tabelle t = CSV::lesen(alt);
    t.zeilen = {{"3", "z"}, {"1", "x,w"}, {"4", "neu"}};
    EXPECT_EQ(CSV::schreibenWie(t, alt), "a,b\n3,z\n1,\"x,w\"\n4,neu\n");
    // Equal rows written in different bytes: a row left alone keeps its own line, and an edited
    // row is written over the line of the row it was, keeping its other cells' bytes.
    umschreibenPruefen({
        {"Aenderung am Ende", "a;b\n1;x\n\"1\";x\n2;y\n", {{"1", "x"}, {"1", "x"}, {"2", "z"}},
         "a;b\n1;x\n\"1\";x\n2;z\n"},
        {"Aenderung am Anfang", "a;b\n\"1\";x\n1;x\n", {{"1", "neu"}, {"1", "x"}}, "a;b\n\"1\";neu\n1;x\n"},
        {"Aenderung in der Mitte", "a;b\n0;a\n\"1\";x\n2;y\n1;x\n3;z\n",
         {{"0", "a"}, {"2", "neu"}, {"1", "x"}, {"3", "z"}}, "a;b\n0;a\n2;neu\n1;x\n3;z\n"},
        {"Zeile geloescht und angehaengt", "a;b\n0;a\n1;x\n2;y\n3;z\n",
         {{"0", "a"}, {"2", "y"}, {"3", "z"}, {"4", "w"}}, "a;b\n0;a\n2;y\n3;z\n4;w\n"},
    });
    // Nothing to go by: the table in its own form.
    Tabelle leer = CSV::lesen("a,b\n1,2\n");
    EXPECT_EQ(CSV::schreibenWie(leer, ""), "a,b\n1,2\n");
}

// The writer splits the old file into rows exactly as the reader does: a quote inside an
// unquoted cell is a plain character, and a cell left open at the end of the file takes no
// later row into it.
TEST(CSV, BewahrendWieDerLeserLiest) {
    umschreibenPruefen({
        {"Quote in ungequoteter Zelle",
         bom + "Datum;Betrag;Titel\r\n2026-01-05;-250.00;Monitor 27\" Dell\r\n2026-01-06;-16.42;Kabel\r\n"
               "2026-01-07;-5.00;Porto\r\n",
         {{"2026-01-05", "-250.00", "Monitor 27\" Dell"}, {"2026-01-06", "-16.42", "Kabel"},
          {"2026-01-07", "-5.50", "Porto"}},
         bom + "Datum;Betrag;Titel\r\n2026-01-05;-250.00;Monitor 27\" Dell\r\n2026-01-06;-16.42;Kabel\r\n"
               "2026-01-07;-5.50;Porto\r\n"},
        {"Quote nach dem schliessenden", "Id;Text\n1;\"ab\"c\"d\n2;x\n", {{"1", "abc\"d"}, {"2", "y"}},
         "Id;Text\n1;\"ab\"c\"d\n2;y\n"},
        {"offene Quote am Ende", "Id;Card;Holder\r\n1;Payback;Anna\r\n2;dm;\"Jonas",
         {{"1", "Payback", "Anna"}, {"2", "dm", "Jonas"}, {"3", "Tankstelle", "Maren"}},
         "Id;Card;Holder\r\n1;Payback;Anna\r\n2;dm;Jonas\r\n3;Tankstelle;Maren\r\n"},
        {"offene Quote mit Zeilenumbruch", "Id;Card\n1;\"a\n", {{"1", "a\n"}, {"2", "b"}}, "Id;Card\n1;\"a\n\"\n2;b\n"},
    });
}

// Where keeping bytes cannot give the table meant, it is written whole: without rows below
// it, the export's header would no longer be found under the kept preamble line.
TEST(CSV, BewahrendSonstGanz) {
    const std::string alt = "Konto;DE12\nDatum;Betrag;Buchungstext\n1.1.2025;3;x\n";
    Tabelle t = CSV::lesen(alt);
    ASSERT_EQ(t.kopfZeile, 1);
    t.zeilen.clear();
    EXPECT_EQ(CSV::schreibenWie(t, alt), "Datum;Betrag;Buchungstext\n");
    // A changed header in the first line quotes its commas, which would decide the separator.
    const std::string zwei = "Id;Text\n1;a\n";
    Tabelle k = CSV::lesen(zwei);
    k.kopf = {"Id", "Text, lang"};
    EXPECT_EQ(CSV::schreibenWie(k, zwei), "Id;\"Text, lang\"\n1;a\n");
}

// A quote opens a quoted cell only at the start of a cell, in the separator search as in the
// rows: elsewhere it is a plain character, and the first line ends at its first line break
// outside a quoted cell.
TEST(CSV, ErsteZeileMitQuotes) {
    struct Fall {
        std::string bytes;
        char trenner;
        Zeile kopf;
        std::vector<Zeile> zeilen;
    } faelle[] = {
        {"x\"y\n1\"2,3\n", ';', {"x\"y"}, {{"1\"2,3"}}},
        {"a\"b;c,d,e\n1;2,3,4\n", ',', {"a\"b;c", "d", "e"}, {{"1;2", "3", "4"}}},
        {"\"a\"\"b,c\";d\n1;2\n", ';', {"a\"b,c", "d"}, {{"1", "2"}}},
        {"\"a\nb\",c\n1,2\n", ',', {"a\nb", "c"}, {{"1", "2"}}},
        {"\"a\"x\"y;z\",b,c\n1,2,3\n", ',', {"ax\"y;z\"", "b", "c"}, {{"1", "2", "3"}}},
        {"a, \"b;c\"\n", ';', {"a, \"b", "c\""}, {}},
    };
    for (const auto& f : faelle) {
        const Tabelle t = CSV::lesen(f.bytes);
        EXPECT_EQ(t.trenner, f.trenner) << f.bytes;
        EXPECT_EQ(t.kopf, f.kopf) << f.bytes;
        EXPECT_EQ(t.zeilen, f.zeilen) << f.bytes;
    }
    // The cell changed in place keeps the file's reading.
    const std::string alt = "x\"y\n1\"2,3\n";
    Tabelle t = CSV::lesen(alt);
    t.zeilen[0].setzen(0, "1\"2,4");
    const std::string neu = CSV::schreibenWie(t, alt);
    EXPECT_EQ(CSV::lesen(neu).zeilen, t.zeilen) << neu;
    EXPECT_TRUE(neu.starts_with("x\"y\n")) << neu;
}

// The table written whole is read back first: a comma table whose first line shows no comma
// would read with ";", so nothing is written and the error says why.
TEST(CSV, GanzGeschriebenNurWasZurueckgelesenStimmt) {
    Tabelle t;
    t.kopf = {"x\"y"};
    t.zeilen = {{"1\"2", "4"}};
    t.trenner = ',';
    t.zeilenende = "\n";
    for (const std::string alt : {"", "\xFF"}) {
        try {
            const std::string geschrieben = CSV::schreibenWie(t, alt);
            ADD_FAILURE() << "geschrieben: " << geschrieben;
        } catch (const DateiFehler& f) {
            EXPECT_EQ(f.fall(), DateiFehlerFall::nichtSchreibbar);
            EXPECT_EQ(std::string(f.what()),
                      "Die Tabelle ließe sich geschrieben nicht so lesen, wie sie gemeint ist: Zeile 1 würde anders "
                      "gelesen, denn die erste Zeile zeigt das Trennzeichen „,“ nicht und würde mit „;“ gelesen. Die "
                      "Datei bleibt, wie sie ist.");
        }
    }
    t.trenner = ';';
    EXPECT_EQ(CSV::schreibenWie(t, ""), "\xEF\xBB\xBF\"x\"\"y\"\n\"1\"\"2\";4\n");
}

// Random files whose first line holds quotes inside and around cells, marks of the other
// separator in quoted cells and quoted line breaks, and one random cell changed: the file reads
// as built, the write reads back as the table meant or is refused as a whole, and the records
// the edit left alone keep their bytes. Seeded; the seed is printed on failure.
TEST(CSV, EigenschaftErsteZeileMitQuotes) {
    const std::vector<std::string> werte = {"x", "x\"y", "1\"2", "a,b", "a;b", "q\"\"q", "z\nw", "\"", "7", "a\"b,c"};
    for (unsigned saat = 1; saat <= 1500; ++saat) {
        std::mt19937 zufall(saat);
        auto wahl = [&](std::size_t n) { return static_cast<std::size_t>(zufall() % n); };
        const char trenner = wahl(2) ? ';' : ',';
        const std::string ende = wahl(2) ? "\r\n" : "\n";
        // A cell as the row splitter reads it: plain unless it starts with a quote or holds a
        // separator or a line break, then quoted; plain cells may hold quotes inside.
        auto zelle = [&](const std::string& w) {
            const bool schlicht = !w.starts_with('"') && w.find_first_of(",;\r\n") == std::string::npos;
            if (schlicht && wahl(3)) return w;
            std::string q = "\"";
            for (char c : w) q += c == '"' ? std::string("\"\"") : std::string(1, c);
            return q + "\"";
        };
        auto zeile = [&](std::size_t breite, Zeile& werteDerZeile) {
            std::string satz;
            std::vector<std::string> r;
            for (std::size_t i = 0; i < breite; ++i) {
                r.push_back(werte[wahl(werte.size())]);
                satz += (i ? std::string(1, trenner) : "") + zelle(r.back());
            }
            werteDerZeile = Zeile(r);
            return satz;
        };
        // Two header cells or more show the separator; one alone is read with ";".
        const std::size_t breite = trenner == ';' ? 1 + wahl(3) : 2 + wahl(2);
        Tabelle soll;
        std::vector<std::string> saetze;
        std::string datei = zeile(breite, soll.kopf) + ende;
        for (std::size_t n = 1 + wahl(4); n > 0; --n) {
            Zeile r;
            saetze.push_back(zeile(breite, r) + ende);
            datei += saetze.back();
            soll.zeilen.push_back(r);
        }
        SCOPED_TRACE("Saat " + std::to_string(saat) + ": [" + datei + "]");
        const Tabelle t = CSV::lesen(datei);
        ASSERT_EQ(t.trenner, trenner);
        ASSERT_EQ(t.kopf, soll.kopf);
        ASSERT_EQ(t.zeilen, soll.zeilen);

        const std::size_t stelle = wahl(soll.zeilen.size());
        Tabelle neu = t;
        neu.zeilen[stelle].setzen(wahl(breite), werte[wahl(werte.size())]);
        std::string geschrieben;
        try {
            geschrieben = CSV::schreibenWie(neu, datei);
        } catch (const DateiFehler& f) {
            ADD_FAILURE() << "abgelehnt: " << f.what();
            continue;
        }
        SCOPED_TRACE("[" + geschrieben + "]");
        const Tabelle wieder = CSV::lesen(geschrieben);
        EXPECT_EQ(wieder.kopf, neu.kopf);
        EXPECT_EQ(wieder.zeilen, neu.zeilen);
        // The same tables written whole: refused only where they would read otherwise.
        try {
            const std::string ganz = CSV::schreibenWie(neu, "");
            EXPECT_EQ(CSV::lesen(ganz).zeilen, neu.zeilen) << ganz;
        } catch (const DateiFehler& f) {
            EXPECT_EQ(trenner, ',') << f.what();
        }
        // Every record but the changed one keeps its bytes (equal rows are interchangeable).
        auto einzeln = [](const std::vector<Zeile>& v) {
            for (std::size_t i = 0; i < v.size(); ++i)
                if (std::count(v.begin(), v.end(), v[i]) > 1) return false;
            return true;
        };
        if (!einzeln(t.zeilen) || !einzeln(neu.zeilen)) continue;
        std::string davor = datei, danach;
        for (std::size_t i = saetze.size(); i-- > stelle;) davor.resize(davor.size() - saetze[i].size());
        for (std::size_t i = stelle + 1; i < saetze.size(); ++i) danach += saetze[i];
        EXPECT_TRUE(geschrieben.starts_with(davor));
        EXPECT_TRUE(geschrieben.ends_with(danach));
    }
}

// Random files with the cases that tripped the byte-keeping writer (quotes inside unquoted
// cells, a cell left open at the end, mixed line ends, a byte-order mark, blank lines, equal
// rows in other bytes) and random edits of their table: every write reads back as exactly the
// table meant, and every row the edit left alone keeps its bytes. Seeded and bounded.
TEST(CSV, EigenschaftBewahrendGeschriebenGelesenGleich) {
    const std::vector<std::string> zellen = {"",     "a",  "x y",  "17",        "Monitor 27\" Dell", "\"zitiert\"",
                                             "a;b",  "c,d", "z\r\nw", "z\nw",   " ",                 "\xC3\xA4",
                                             "-5.50", "a\"\"b", "1"};
    const std::vector<std::string> koepfe = {"Name", "Wert", "a,b", "x\"y", "Notiz;2"};
    const std::vector<std::string> enden = {"\r\n", "\n", "\r"};
    std::uint64_t z = 0x2545F4914F6CDD1DULL;
    auto zufall = [&z] {
        z ^= z << 13;
        z ^= z >> 7;
        z ^= z << 17;
        return z;
    };
    auto waehle = [&](const std::vector<std::string>& v) { return v[zufall() % v.size()]; };
    auto zufallsZeile = [&] {
        std::vector<std::string> r(1 + zufall() % 4);
        for (auto& c : r) c = waehle(zellen);
        return Zeile(r);
    };
    auto mitInhalt = [](const Zeile& r) {
        return std::any_of(r.begin(), r.end(), [](const std::string& c) {
            return c.find_first_not_of(" \r\n") != std::string::npos;
        });
    };
    for (int fall = 0; fall < 2500; ++fall) {
        const char trenner = zufall() % 3 ? ';' : ',';
        const std::vector<std::string> kopfSpalten = zufall() % 2 ? std::vector<std::string>{"*"} : std::vector<std::string>{};
        // A cell as the file holds it: plain where the reader takes it so (never in the first
        // line, whose quotes and marks decide the separator), sometimes quoted all the same.
        auto zelleText = [&](std::string_view c, bool ersteZeile) {
            const bool schlicht = c.find(trenner) == std::string_view::npos &&
                                  c.find_first_of("\r\n") == std::string_view::npos && !c.starts_with('"') &&
                                  !(ersteZeile && c.find_first_of("\",;") != std::string_view::npos);
            if (schlicht && zufall() % 4) return std::string(c);
            std::string q = "\"";
            for (char ch : c) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            return q + "\"";
        };
        auto zeileText = [&](const Zeile& r, bool ersteZeile) {
            std::string s;
            for (std::size_t i = 0; i < r.size(); ++i) s += (i ? std::string(1, trenner) : "") + zelleText(r[i], ersteZeile);
            return s;
        };

        std::string datei = zufall() % 2 ? bom : "";
        if (trenner == ';' && zufall() % 4 == 0) datei += waehle(enden) == "\r" ? "\n" : "\r\n";
        std::vector<std::string> kopf = {"Id"};
        for (std::size_t i = 1 + zufall() % 3; i > 0; --i) kopf.push_back(waehle(koepfe));
        const std::string kopfSatz = zeileText(Zeile(kopf), true);
        datei += kopfSatz + waehle(enden);
        std::vector<std::string> saetze;  // the bytes of each row with content, without line end
        for (std::size_t n = zufall() % 9; n > 0; --n) {
            if (zufall() % 6 == 0) {
                datei += (zufall() % 2 ? std::string(2, trenner) : std::string()) + "\n";
                continue;
            }
            const Zeile r = zufallsZeile();
            const std::string satz = zeileText(r, false);
            datei += satz + waehle(enden);
            if (mitInhalt(r)) saetze.push_back(satz);
        }
        bool offen = false;
        switch (zufall() % 4) {
            case 0: datei.resize(datei.size() - (datei.ends_with("\r\n") ? 2 : 1)); break;
            case 1:
                datei += "9" + std::string(1, trenner) + "\"offen" + (zufall() % 2 ? "\r\nx" : "");
                saetze.push_back("");
                offen = true;
                break;
            default: break;
        }
        const std::string spur = "Fall " + std::to_string(fall) + "\n[" + datei + "]";
        const Tabelle t = CSV::lesen(datei, kopfSpalten);
        ASSERT_EQ(t.kopf, Zeile(kopf)) << spur;
        ASSERT_EQ(t.zeilen.size(), saetze.size()) << spur;

        // Edits; each row remembers the row of the file it is unchanged from.
        struct Z {
            Zeile zeile;
            std::optional<std::size_t> von;
        };
        std::vector<Z> neu;
        for (std::size_t i = 0; i < t.zeilen.size(); ++i) neu.push_back({t.zeilen[i], i});
        Tabelle soll = t;
        for (std::size_t n = zufall() % 4; n > 0; --n) {
            const std::size_t stelle = neu.empty() ? 0 : zufall() % neu.size();
            switch (zufall() % 5) {
                case 0:
                    if (neu.empty()) break;
                    if (Zeile& r = neu[stelle].zeile; r.size() > 0) {
                        const std::size_t i = r.size() - 1;
                        const std::string vorher = std::as_const(r)[i];
                        const std::string wert = waehle(zellen);
                        r[i] = wert;
                        if (wert != vorher) neu[stelle].von.reset();
                    }
                    break;
                case 1:
                    if (!neu.empty()) neu.erase(neu.begin() + static_cast<std::ptrdiff_t>(stelle));
                    break;
                case 2: neu.insert(neu.begin() + static_cast<std::ptrdiff_t>(stelle), Z{zufallsZeile(), std::nullopt}); break;
                case 3:
                    if (!neu.empty()) neu.insert(neu.begin() + static_cast<std::ptrdiff_t>(zufall() % neu.size()), Z{neu[stelle].zeile, std::nullopt});
                    break;
                default: soll.kopf[soll.kopf.size() - 1] = waehle(koepfe); break;
            }
        }
        soll.zeilen.clear();
        for (const Z& r : neu) soll.zeilen.push_back(r.zeile);

        const std::string geschrieben = zufall() % 2 ? CSV::schreibenWie(soll, datei, t, kopfSpalten)
                                                     : CSV::schreibenWie(soll, datei, kopfSpalten);
        const std::string spur2 = spur + "\n[" + geschrieben + "]";
        const Tabelle wieder = CSV::lesen(geschrieben, kopfSpalten);
        ASSERT_EQ(wieder.kopf, soll.kopf) << spur2;
        std::vector<Zeile> gemeint;
        for (const Zeile& r : soll.zeilen)
            if (mitInhalt(r)) gemeint.push_back(r);
        ASSERT_EQ(wieder.zeilen, gemeint) << spur2;

        // Kept bytes, in order, each a whole line: the header's when it stayed, and each row's
        // that is the only one of its content before and after (equal rows are
        // interchangeable) and not left open at the end of the file.
        auto einmal = [](const std::vector<Zeile>& v, const Zeile& r) { return std::count(v.begin(), v.end(), r) == 1; };
        std::vector<std::string> behalten;
        if (soll.kopf == t.kopf) behalten.push_back(kopfSatz);
        for (const Z& r : neu)
            if (r.von && !(offen && *r.von + 1 == saetze.size()) && einmal(t.zeilen, r.zeile) && einmal(soll.zeilen, r.zeile))
                behalten.push_back(saetze[*r.von]);
        std::size_t ab = 0;
        for (const std::string& satz : behalten) {
            std::size_t p = geschrieben.find(satz, ab);
            auto zeilenGrenze = [&](std::size_t i) {
                return i == 0 || i == geschrieben.size() || geschrieben[i - 1] == '\n' || geschrieben[i - 1] == '\r' ||
                       (i == bom.size() && geschrieben.starts_with(bom));
            };
            auto endetZeile = [&](std::size_t i) {
                return i == geschrieben.size() || geschrieben[i] == '\n' || geschrieben[i] == '\r';
            };
            while (p != std::string::npos && !(zeilenGrenze(p) && endetZeile(p + satz.size()))) p = geschrieben.find(satz, p + 1);
            ASSERT_NE(p, std::string::npos) << spur2 << "\nfehlt: [" << satz << "]";
            ab = p + satz.size();
        }
    }
}

// Every line stays where it was: blank and separator-only lines do not shift which row an edit
// lands on, an edited row keeps its own line end and the bytes of the cells left alone, and a
// row added goes after the row before it with the line end most lines have.
TEST(CSV, BewahrendZeileFuerZeile) {
    umschreibenPruefen({
        {"Leerzeile vor der Aenderung", "Id;Name\nr1;a\n\nr2;b\n", {{"r1", "a"}, {"r2", "c"}}, "Id;Name\nr1;a\n\nr2;c\n"},
        {"Zeilen ohne Inhalt", "Id;Name\r\n;;\r\nr1;a\r\n \t; \r\n\"\";\r\nr2;b\r\n", {{"r1", "x"}, {"r2", "b"}},
         "Id;Name\r\n;;\r\nr1;x\r\n \t; \r\n\"\";\r\nr2;b\r\n"},
        {"Komma-Datei mit Leerzeilen", "Id,Name\n\n,,\nr1,a\n", {{"r1", "x,y"}}, "Id,Name\n\n,,\nr1,\"x,y\"\n"},
        {"Leerzeile vor der ersten Zeile", "Id;Name\n\nr1;a\n", {{"r1", "x"}}, "Id;Name\n\nr1;x\n"},
        {"nur CR", "Id;Name\rr1;a\rr2;b\r", {{"r1", "x"}, {"r2", "b"}, {"r3", "c"}}, "Id;Name\rr1;x\rr2;b\rr3;c\r"},
        {"eine CR-LF-Zeile bleibt CR LF", "Id;Name\nr1;a\r\nr2;b\n", {{"r1", "x"}, {"r2", "b"}}, "Id;Name\nr1;x\r\nr2;b\n"},
        {"LF-Zeile neben CR LF bleibt LF", "Id;Name\nr1;a\r\nr2;b\n", {{"r1", "a"}, {"r2", "y"}, {"r3", "c"}},
         "Id;Name\nr1;a\r\nr2;y\nr3;c\n"},
        {"letzte Zeile ohne Zeilenende bleibt so", "Id;Name\r\nr1;a\r\nr2;b", {{"r1", "a"}, {"r2", "c"}},
         "Id;Name\r\nr1;a\r\nr2;c"},
        {"angehaengt nach letzter Zeile ohne Zeilenende", "Id;Name\r\nr1;a\r\nr2;b", {{"r1", "a"}, {"r2", "b"}, {"r3", "c"}},
         "Id;Name\r\nr1;a\r\nr2;b\r\nr3;c\r\n"},
        {"Quoten unveraenderter Zellen bleiben", "Id;Zeit;Stand\nm1;\"18:31\";\"5\"\n", {{"m1", "18:31", "6"}},
         "Id;Zeit;Stand\nm1;\"18:31\";6\n"},
        {"Geloescht nimmt nur seine Zeile", "Id;Name\nr1;a\n\nr2;b\n\nr3;c\n", {{"r1", "a"}, {"r3", "c"}},
         "Id;Name\nr1;a\n\n\nr3;c\n"},
        {"Geloescht und bearbeitet", "Id;Name;Notiz\nr1;a;\"x\"\r\nr2;b;\"y\"\n", {{"r2", "c", "y"}},
         "Id;Name;Notiz\nr2;c;\"y\"\n"},
        {"Angehaengt vor Leerzeilen am Ende", "Id;Name\nr1;a\n\n;\n", {{"r1", "a"}, {"r2", "b"}}, "Id;Name\nr1;a\nr2;b\n\n;\n"},
        {"Eingefuegt hinter der Zeile davor", "Id;Name\nr1;a\n\nr3;c\n", {{"r1", "a"}, {"r2", "b"}, {"r3", "c"}},
         "Id;Name\nr1;a\nr2;b\n\nr3;c\n"},
        {"haeufigstes Zeilenende", "Id;Name\r\nr1;a\nr2;b\n", {{"r1", "a"}, {"r2", "b"}, {"r3", "c"}},
         "Id;Name\r\nr1;a\nr2;b\nr3;c\n"},
        {"ganz neu geschriebene Zeile bleibt an ihrer Stelle", "Id;Name\nr1;a\n\nr2;b\r\n", {{"r1", "a"}, {"r9", "z"}},
         "Id;Name\nr1;a\n\nr9;z\r\n"},
        {"CR vor LF-Leerzeile wird CR LF", "Id;Name\rr1;a\rr2;b\n\nr3;c\r", {{"r1", "a"}, {"r3", "c"}},
         "Id;Name\rr1;a\r\n\nr3;c\r"},
    });
}

// Random files (either separator, byte-order mark, LF, CR LF and lone CR mixed, quoted and
// multi-line cells, blank and separator-only lines, a last line with or without a line end)
// and random edits (set a cell, add a row, remove a row): the text reads back as the edited
// table; every line left alone, blank ones included, is there with its bytes in order and no
// blank line more; an edited row keeps its line end and its other cells' bytes; and the file
// ends without a line end only where it did and its last line stayed last. Each row's cells
// name the row, so which row is which has one answer. Seeded; the seed is printed on failure.
TEST(CSV, EigenschaftBewahrendZeileFuerZeile) {
    for (unsigned saat = 1; saat <= 4000; ++saat) {
        std::mt19937 zufall(saat);
        auto wahl = [&](std::size_t n) { return static_cast<std::size_t>(zufall() % n); };
        const char trenner = wahl(2) ? ';' : ',';
        const std::string tr(1, trenner);
        const std::size_t modus = wahl(4);  // LF, CR LF, CR, mixed
        auto endeWahl = [&]() -> std::string {
            switch (modus == 3 ? wahl(3) : modus) {
                case 0: return "\n";
                case 1: return "\r\n";
                default: return "\r";
            }
        };
        std::size_t frisch = 0;
        auto wert = [&](const std::string& id) -> std::string {
            const std::string n = id + "." + std::to_string(frisch++);
            switch (wahl(7)) {
                case 0: return "";
                case 1: return n + "\"q\"";
                case 2: return n + tr + "x";
                case 3: return n + "\nzwei";
                case 4: return n + "\r\nzwei";
                case 5: return "\"" + n;
                default: return n;
            }
        };
        auto gequotet = [](const std::string& w) {
            std::string q = "\"";
            for (char c : w) q += c == '"' ? std::string("\"\"") : std::string(1, c);
            return q + "\"";
        };
        auto muss = [&](const std::string& w) { return w.starts_with('"') || w.find_first_of(tr + "\r\n") != std::string::npos; };
        auto roh = [&](const std::string& w) { return !muss(w) && wahl(3) ? w : gequotet(w); };
        const std::vector<std::string> leer = {"", "", tr + tr, " ", " " + tr + " ", "\t", "\"\"", "\"\"" + tr};

        // The file as lines; a row's line knows its cells' bytes.
        struct Linie {
            std::string text, ende;
            std::optional<std::size_t> zeile;
        };
        struct Z {
            std::vector<std::string> werte, roh;
            std::optional<std::size_t> linie;  // of the file, for rows it had
        };
        std::vector<Linie> linien;
        std::vector<Z> zeilen;
        auto anfuegen = [&](std::string text, std::optional<std::size_t> zeile) {
            std::string ende = endeWahl();
            // A lone CR before a blank LF line would read as one CR LF.
            if (text.empty() && ende == "\n" && !linien.empty() && linien.back().ende == "\r") ende = "\r\n";
            linien.push_back({std::move(text), ende, zeile});
        };
        const std::size_t breite = 2 + wahl(3);
        const std::vector<std::string> namen = {"Id", "Name", "Notiz", "Zeit"};
        std::string kopfText;
        for (std::size_t i = 0; i < breite; ++i) kopfText += (i ? tr : "") + namen[i];
        // Only a ";" file may start with a blank line: the first line shows the separator.
        if (trenner == ';' && wahl(4) == 0) anfuegen(leer[wahl(leer.size())], std::nullopt);
        anfuegen(kopfText, std::nullopt);
        for (std::size_t n = wahl(9); n > 0; --n) {
            if (wahl(3) == 0) anfuegen(leer[wahl(leer.size())], std::nullopt);
            Z z;
            const std::string id = "r" + std::to_string(zeilen.size());
            for (std::size_t i = 0; i < breite; ++i) {
                z.werte.push_back(i == 0 ? id : wert(id));
                z.roh.push_back(roh(z.werte.back()));
            }
            std::string text;
            for (std::size_t i = 0; i < breite; ++i) text += (i ? tr : "") + z.roh[i];
            z.linie = linien.size();
            anfuegen(text, zeilen.size());
            zeilen.push_back(std::move(z));
        }
        if (wahl(3) == 0) anfuegen(leer[wahl(leer.size())], std::nullopt);
        if (wahl(3) == 0) {
            if (linien.back().text.empty())
                linien.pop_back();
            else
                linien.back().ende.clear();
        }
        const bool bom = wahl(2);
        std::string datei = bom ? "\xEF\xBB\xBF" : "";
        for (const Linie& l : linien) datei += l.text + l.ende;
        const std::vector<std::string> kopfSpalten = wahl(2) ? std::vector<std::string>{"Id"} : std::vector<std::string>{};
        SCOPED_TRACE("Saat " + std::to_string(saat) + ": [" + datei + "]");

        const Tabelle t = CSV::lesen(datei, kopfSpalten);
        ASSERT_EQ(t.trenner, trenner);
        ASSERT_EQ(t.zeilen.size(), zeilen.size());
        for (std::size_t i = 0; i < zeilen.size(); ++i) ASSERT_EQ(t.zeilen[i], Zeile(zeilen[i].werte));

        std::vector<Z> neu = zeilen;
        for (std::size_t n = 1 + wahl(3); n > 0; --n) {
            const std::size_t stelle = wahl(neu.size() + 1);
            switch (wahl(3)) {
                case 0:
                    if (stelle < neu.size()) {
                        Z& z = neu[stelle];
                        const std::size_t i = 1 + wahl(breite - 1);
                        z.werte[i] = wert("n");
                    }
                    break;
                case 1:
                    if (stelle < neu.size()) neu.erase(neu.begin() + static_cast<std::ptrdiff_t>(stelle));
                    break;
                default: {
                    Z z;
                    const std::string id = "a" + std::to_string(frisch++);
                    for (std::size_t i = 0; i < breite; ++i) z.werte.push_back(i == 0 ? id : wert(id));
                    neu.insert(neu.begin() + static_cast<std::ptrdiff_t>(stelle), z);
                }
            }
        }
        Tabelle soll = t;
        soll.zeilen.clear();
        for (const Z& z : neu) soll.zeilen.push_back(Zeile(z.werte));

        const std::string geschrieben =
            wahl(2) ? CSV::schreibenWie(soll, datei, t, kopfSpalten) : CSV::schreibenWie(soll, datei, kopfSpalten);
        SCOPED_TRACE("[" + geschrieben + "]");
        const Tabelle wieder = CSV::lesen(geschrieben, kopfSpalten);
        ASSERT_EQ(wieder.kopf, t.kopf);
        ASSERT_EQ(wieder.zeilen, soll.zeilen);
        EXPECT_EQ(geschrieben.starts_with("\xEF\xBB\xBF"), bom);

        // The lines expected in order: every line of the file but those of removed rows, an
        // edited row with its cells left alone in their bytes and the others as written anew.
        // Quoted only where needed.
        auto geschriebeneZelle = [&](const std::string& w) {
            return w.find_first_of(tr + "\"\r\n") != std::string::npos ? gequotet(w) : w;
        };
        std::vector<std::optional<std::size_t>> nachLinie(linien.size());
        for (std::size_t k = 0; k < neu.size(); ++k)
            if (neu[k].linie) nachLinie[*neu[k].linie] = k;
        std::vector<Linie> erwartet;
        for (std::size_t i = 0; i < linien.size(); ++i) {
            if (!linien[i].zeile) {
                erwartet.push_back(linien[i]);
                continue;
            }
            if (!nachLinie[i]) continue;
            const Z& z = neu[*nachLinie[i]];
            const Z& vorher = zeilen[*linien[i].zeile];
            std::string text;
            for (std::size_t c = 0; c < breite; ++c)
                text += (c ? tr : "") + (z.werte[c] != vorher.werte[c] ? geschriebeneZelle(z.werte[c]) : z.roh[c]);
            erwartet.push_back({text, linien[i].ende, linien[i].zeile});
        }
        const std::vector<CSV::Satz> aus = CSV::saetze(geschrieben);
        std::size_t k = 0;
        for (const Linie& e : erwartet) {
            auto passt = [&](std::size_t p) {
                if (aus[p].text != e.text) return false;
                if (e.ende.empty() || aus[p].ende == e.ende) return true;
                // A lone CR that would run into a blank LF line after it became CR LF.
                return e.ende == "\r" && aus[p].ende == "\r\n" && p + 1 < aus.size() && aus[p + 1].text.empty() &&
                       aus[p + 1].ende == "\n";
            };
            while (k < aus.size() && !passt(k)) ++k;
            ASSERT_LT(k, aus.size()) << "fehlt: [" << e.text << "]" << (e.ende == "\r" ? "CR" : e.ende == "\n" ? "LF" : "CRLF");
            ++k;
        }
        const auto mitInhalt = std::count_if(aus.begin(), aus.end(), [](const CSV::Satz& s) { return s.inhalt; });
        EXPECT_EQ(aus.size() - static_cast<std::size_t>(mitInhalt), linien.size() - zeilen.size() - 1);
        EXPECT_EQ(static_cast<std::size_t>(mitInhalt), 1 + soll.zeilen.size());
        // Without a line end at the end only where the file had none and its last line is still
        // last (a row written over the line of a row removed there may be without one as well).
        const Linie& letzte = linien.back();
        const bool offenAmEnde = aus.back().ende.empty();
        if (!letzte.ende.empty()) {
            EXPECT_FALSE(offenAmEnde);
        } else if (!letzte.zeile || nachLinie.back()) {
            EXPECT_EQ(offenAmEnde, aus.back().text == erwartet.back().text);
        }
    }
}
