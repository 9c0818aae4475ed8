#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aufgaben/Zusammenfuehren.h"
#include "core/basis/CSV.h"
#include "core/basis/Unicode.h"

namespace {

// "a1" is the task with id "a" in version 1 (its title).
std::vector<Aufgabe> liste(std::initializer_list<std::string> kurz) {
    std::vector<Aufgabe> aus;
    for (const auto& k : kurz) aus.push_back(Aufgabe{.id = k.substr(0, 1), .titel = k.substr(1)});
    return aus;
}

std::vector<std::string> kurz(const std::vector<Aufgabe>& l) {
    std::vector<std::string> aus;
    for (const auto& a : l) aus.push_back(a.id + a.titel);
    return aus;
}

std::vector<Zeile> zeilen(std::initializer_list<std::string> inhalt) {
    std::vector<Zeile> aus;
    for (const auto& z : inhalt) aus.push_back(Zeile{z, "x"});
    return aus;
}

std::vector<std::string> ersteZellen(const std::vector<Zeile>& z) {
    std::vector<std::string> aus;
    for (const auto& zeile : z) aus.push_back(zeile.at(0));
    return aus;
}

}  // namespace

TEST(Zusammenfuehren, Aufgaben) {
    struct Fall {
        const char* name;
        std::vector<Aufgabe> basis, neu, platte;
        std::vector<std::string> erwartet;
    };
    const Fall faelle[] = {
        {"nur auf dem Telefon geändert", liste({"a1"}), liste({"a1"}), liste({"a2"}), {"a2"}},
        {"nur hier geändert", liste({"a1"}), liste({"a2"}), liste({"a1"}), {"a2"}},
        {"auf beiden Seiten geändert", liste({"a1"}), liste({"a2"}), liste({"a3"}), {"a2"}},
        {"hier gelöscht, dort geändert", liste({"a1", "b1"}), liste({"b1"}), liste({"a2", "b1"}), {"a2", "b1"}},
        {"hier gelöscht, dort unverändert", liste({"a1", "b1"}), liste({"b1"}), liste({"a1", "b1"}), {"b1"}},
        {"dort gelöscht, hier unverändert", liste({"a1", "b1"}), liste({"a1", "b1"}), liste({"b1"}), {"b1"}},
        {"dort gelöscht, hier geändert", liste({"a1", "b1"}), liste({"a2", "b1"}), liste({"b1"}), {"b1", "a2"}},
        {"auf beiden Seiten gelöscht", liste({"a1", "b1"}), liste({"b1"}), liste({"b1"}), {"b1"}},
        {"auf beiden Seiten hinzugefügt", liste({"x1"}), liste({"x1", "a2"}), liste({"a3", "x1"}), {"a2", "x1"}},
        {"neue hinter denen der Platte", liste({"x1"}), liste({"c1", "x1", "b1"}), liste({"x1", "d1"}),
         {"x1", "d1", "c1", "b1"}},
        {"Reihenfolge der Platte", liste({"a1", "b1"}), liste({"b1", "a1"}), liste({"a1", "b1"}), {"a1", "b1"}},
        {"doppelte Id auf der Platte", liste({}), liste({}), liste({"a1", "a2"}), {"a1"}},
        {"doppelte Id hier", liste({}), liste({"a1", "a2"}), liste({}), {"a1"}},
        {"doppelte Id in der Basis zählt die erste", liste({"a1", "a2"}), liste({"a2"}), liste({"a1"}), {"a2"}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(kurz(Zusammenfuehren::aufgaben(f.basis, f.neu, f.platte)), f.erwartet) << f.name;
}

TEST(Zusammenfuehren, AufgabenVergleichtJedesFeld) {
    Aufgabe basis{.id = "a", .titel = "t", .kategorien = {"Haus"}};
    Aufgabe telefon = basis;
    telefon.vorgaenger = "b";
    Aufgabe hier = basis;
    hier.kategorien = {"Garten"};
    // A change in any field decides, here the predecessor on the phone and the category here.
    EXPECT_EQ(Zusammenfuehren::aufgaben({basis}, {basis}, {telefon}), std::vector<Aufgabe>{telefon});
    EXPECT_EQ(Zusammenfuehren::aufgaben({basis}, {hier}, {telefon}), std::vector<Aufgabe>{hier});
    // Canonically equal texts are no change, so the phone's version stands.
    Aufgabe umlaut = basis;
    umlaut.titel = "M\u00fcll";
    Aufgabe umlautNfd = basis;
    umlautNfd.titel = "Mu\u0308ll";
    EXPECT_EQ(Zusammenfuehren::aufgaben({umlaut}, {umlautNfd}, {telefon}), std::vector<Aufgabe>{telefon});

    const auto doppelt = liste({"a1", "b1", "a2"});
    const auto karte = Zusammenfuehren::nachId(doppelt);
    EXPECT_EQ(karte.size(), 2u);
    EXPECT_EQ(karte.at("a")->titel, "1");
}

TEST(Zusammenfuehren, Zeilen) {
    struct Fall {
        const char* name;
        std::vector<Zeile> basis, neu, platte;
        std::vector<std::string> erwartet;
    };
    const Fall faelle[] = {
        {"hier hinzugefügt", zeilen({"A", "B"}), zeilen({"A", "B", "D"}), zeilen({"A", "B", "C"}), {"A", "B", "C", "D"}},
        {"hier entfernt", zeilen({"A", "B"}), zeilen({"A"}), zeilen({"A", "B", "C"}), {"A", "C"}},
        {"auf beiden Seiten geändert", zeilen({"A", "B"}), zeilen({"A", "B2"}), zeilen({"A", "B3", "C"}),
         {"A", "B3", "C", "B2"}},
        {"eine von zwei gleichen entfernt", zeilen({"A", "A"}), zeilen({"A"}), zeilen({"A", "A", "C"}), {"A", "C"}},
        {"auf beiden Seiten hinzugefügt", zeilen({"A"}), zeilen({"A", "X"}), zeilen({"A", "X"}), {"A", "X"}},
        {"zweimal hier, einmal dort hinzugefügt", zeilen({}), zeilen({"X", "X"}), zeilen({"X"}), {"X", "X"}},
        {"dort entfernt", zeilen({"A", "B"}), zeilen({"A", "B"}), zeilen({"A"}), {"A"}},
        {"auf beiden Seiten entfernt", zeilen({"A", "B"}), zeilen({"A"}), zeilen({"A"}), {"A"}},
        {"hier entfernt, dort verdoppelt", zeilen({"A", "B"}), zeilen({"A"}), zeilen({"A", "B", "B"}), {"A", "B"}},
        {"kanonisch gleich", zeilen({"Mu\u0308ll"}), zeilen({}), zeilen({"M\u00fcll", "C"}), {"C"}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(ersteZellen(Zusammenfuehren::zeilen(f.basis, f.neu, f.platte)), f.erwartet) << f.name;

    // Rows are whole: a change in a later cell is a different row.
    const std::vector<Zeile> basis{{"A", "1"}}, neu{{"A", "2"}}, platte{{"A", "1"}, {"A", "3"}};
    EXPECT_EQ(Zusammenfuehren::zeilen(basis, neu, platte), (std::vector<Zeile>{{"A", "3"}, {"A", "2"}}));
    EXPECT_EQ(Zusammenfuehren::zaehlen(zeilen({"A", "B", "A"})).at(Zeile{"A", "x"}), 2);
}

TEST(Zusammenfuehren, Tabelle) {
    const Tabelle basis{.kopf = {"Datum", "Betrag"}, .zeilen = {{"1", "A"}, {"2", "B"}}};
    Tabelle neu = basis;
    neu.zeilen.push_back({"3", "D"});
    Tabelle platte{.kopf = {"Datum", "Betrag"}, .zeilen = {{"1", "A"}, {"2", "B"}, {"4", "C"}}, .trenner = ',',
                   .bom = false, .zeilenende = "\n", .kopfZeile = 2};

    Tabelle erwartet = platte;
    erwartet.zeilen.push_back({"3", "D"});
    EXPECT_EQ(Zusammenfuehren::tabelle(basis, neu, platte), erwartet);

    // A header that changed on some side: still the disk's table with the local changes, its
    // columns matched by name.
    Tabelle breiter = platte;
    breiter.kopf.push_back("Notiz");
    erwartet = breiter;
    erwartet.zeilen.push_back({"3", "D", ""});
    EXPECT_EQ(Zusammenfuehren::tabelle(basis, neu, breiter), erwartet);
    // A column renamed here is a new column of the program's; the disk's keeps its cells.
    Tabelle neuerKopf = neu;
    neuerKopf.kopf[1] = "Summe";
    erwartet = platte;
    erwartet.kopf.push_back("Summe");
    erwartet.zeilen = {{"4", "C"}, {"1", "A", "A"}, {"2", "B", "B"}, {"3", "", "D"}};
    EXPECT_EQ(Zusammenfuehren::tabelle(basis, neuerKopf, platte), erwartet);
}

namespace {

// "Id;Card|1;Payback": the header, then the rows; every ";" parts two cells.
Tabelle tab(std::string_view text) {
    std::vector<Zeile> zeilen;
    for (std::string_view rest = text;;) {
        const std::size_t ende = rest.find('|');
        Zeile z;
        for (std::string_view zeile = rest.substr(0, ende);;) {
            const std::size_t t = zeile.find(';');
            z.push_back(zeile.substr(0, t));
            if (t == std::string_view::npos) break;
            zeile.remove_prefix(t + 1);
        }
        zeilen.push_back(std::move(z));
        if (ende == std::string_view::npos) break;
        rest.remove_prefix(ende + 1);
    }
    Tabelle t;
    t.kopf = zeilen.front();
    t.zeilen.assign(zeilen.begin() + 1, zeilen.end());
    return t;
}

}  // namespace

// Columns are matched by name: the disk's header, order and cells in columns the program does not
// write stay; a row changed here takes those cells from the disk row it replaces.
TEST(Zusammenfuehren, TabelleNachSpaltennamen) {
    struct Fall {
        const char *name, *basis, *neu, *platte, *erwartet;
    };
    const Fall faelle[] = {
        {"dort Spalte und Zeile neu, hier eine andere Zeile geändert", "Id;Card;Holder|1;Payback;Anna|2;Bäckerei;Jonas",
         "Id;Card;Holder|1;Payback;Ben|2;Bäckerei;Jonas", "Id;Card;Holder;Notiz|1;Payback;Anna;Kasse 3|2;Bäckerei;Mia;",
         "Id;Card;Holder;Notiz|2;Bäckerei;Mia;|1;Payback;Ben;Kasse 3"},
        {"dort umgestellt und anders geschrieben, hier hinzugefügt", "Id;Card;Holder|1;Payback;Anna|2;Bäckerei;Jonas",
         "Id;Card;Holder|1;Payback;Anna|2;Bäckerei;Jonas|3;DB;Ben", "holder ;ID;Card|Anna;1;Payback|Mia;2;Bäckerei",
         "holder ;ID;Card|Anna;1;Payback|Mia;2;Bäckerei|Ben;3;DB"},
        {"eine Spalte schreibt das Programm nicht", "Id;Name;Notiz|1;A;x|2;B;y", "Id;Name|1;A2|2;B",
         "Id;Name;Notiz|1;A;x|2;B;y2", "Id;Name;Notiz|2;B;y2|1;A2;x"},
        {"Spalte hier hinzugefügt, Zeile dort", "Name;Betrag|Miete;800", "Name;Betrag;Rhythmus|Miete;800|Strom;60;monatlich",
         "Name;Betrag|Miete;800|Handy;20", "Name;Betrag;Rhythmus|Miete;800|Handy;20|Strom;60;monatlich"},
        {"Spalte dort entfernt", "Id;Card;Holder|1;Payback;Anna|2;DB;Jonas", "Id;Card;Holder|1;Payback;Anna|2;DB;Ben",
         "Id;Card|1;Payback|2;DB", "Id;Card|1;Payback|2;DB"},
        {"dieselbe Zeile auf beiden Seiten geändert", "Id;Holder|1;Anna|2;Jonas", "Id;Holder|1;Ben|2;Jonas",
         "Id;Holder;Notiz|1;Mia;n|2;Jonas;m", "Id;Holder;Notiz|1;Mia;n|2;Jonas;m|1;Ben;"},
        {"hier entfernt, dort nur eine Spalte neu", "Id;Holder|1;Anna|2;Jonas", "Id;Holder|2;Jonas",
         "Id;Holder;Notiz|1;Anna;n|2;Jonas;m", "Id;Holder;Notiz|2;Jonas;m"},
        {"neue Zeile vor der geänderten", "Id;Holder|1;Anna|2;Jonas", "Id;Holder|1;Anna|3;Eva|2;Jo",
         "Id;Holder;Notiz|1;Anna;n|2;Jonas;m", "Id;Holder;Notiz|1;Anna;n|3;Eva;|2;Jo;m"},
        {"gleiche Spaltennamen der Reihe nach", "Id;;|1;a;b", "Id;;|1;a;c", "Id;;;Notiz|1;a;b;n", "Id;;;Notiz|1;a;c;n"},
        {"keine Spalte gemeinsam", "A;B|1;2", "A;B|1;3", "X;Y|p;q", "X;Y|p;q"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Zusammenfuehren::tabelle(tab(f.basis), tab(f.neu), tab(f.platte)), tab(f.erwartet)) << f.name;

    // A file without a header holds nothing to keep: the new table.
    const Tabelle neu = tab("Id;Holder|1;Ben");
    EXPECT_EQ(Zusammenfuehren::tabelle(tab("Id;Holder|1;Anna"), neu, Tabelle{}), neu);
}


namespace {

// One random timeline of both sides on a table. Every cell names its row ("r3.S1", "n0.L1",
// "d1.D1"), so rows stay apart on any choice of columns; the generator knows what each side
// did to each row, and the expected result is built from that, not from the merge's matching.
struct Spaltenlauf {
    Tabelle basis, neu, platte, erwartet;
    std::string platteText;             // every cell quoted, as no writer of the program writes it
    std::vector<std::string> unberuehrt;  // lines of that text the result must keep byte for byte
};

using Werte = std::map<std::string, std::string>;  // column to cell

std::string quoted(const std::vector<std::string>& zellen) {
    std::string aus;
    for (std::size_t i = 0; i < zellen.size(); ++i) aus += (i ? ";\"" : "\"") + zellen[i] + "\"";
    return aus + "\r\n";
}

Spaltenlauf spaltenlauf(std::uint32_t seed) {
    std::mt19937 z(seed);
    auto wurf = [&](int prozent) { return static_cast<int>(z() % 100) < prozent; };
    auto eines = [&](std::size_t n) { return static_cast<std::size_t>(z() % n); };

    std::vector<std::string> basisSpalten{"Id"};
    for (std::size_t s = 1, k = 1 + eines(4); s <= k; ++s) basisSpalten.push_back("S" + std::to_string(s));
    std::vector<Werte> basis(eines(8));
    for (std::size_t i = 0; i < basis.size(); ++i)
        for (const auto& s : basisSpalten) basis[i][s] = "r" + std::to_string(i) + "." + s;

    // A side's columns: one removed (never the id), one of its own added, the order shuffled.
    auto spalten = [&](const std::string& eigene) {
        std::vector<std::string> aus = basisSpalten;
        if (aus.size() > 1 && wurf(30)) aus.erase(aus.begin() + 1 + static_cast<std::ptrdiff_t>(eines(aus.size() - 1)));
        if (wurf(40)) aus.push_back(eigene);
        if (wurf(30)) std::shuffle(aus.begin(), aus.end(), z);
        return aus;
    };
    const std::vector<std::string> neuSpalten = spalten("L1"), platteSpalten = spalten("D1");
    auto hat = [](const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); };

    enum class Schicksal { bleibt, geaendert, geloescht };
    struct Seite {
        std::vector<Schicksal> schicksal;
        std::vector<std::string> geaendert;  // the column a changed row changed
        std::vector<std::pair<bool, std::size_t>> reihe;  // rows in order: (new, index)
        std::vector<Werte> werte, neue;
    };
    // One side's edits: a row deleted or one cell other than the id changed, new rows anywhere.
    auto bearbeiten = [&](const std::vector<std::string>& eigene, const std::string& marke, const std::string& neuPrefix) {
        Seite seite;
        seite.werte = basis;
        for (std::size_t i = 0; i < basis.size(); ++i) {
            Schicksal f = wurf(15) ? Schicksal::geloescht : wurf(30) ? Schicksal::geaendert : Schicksal::bleibt;
            std::string spalte;
            if (f == Schicksal::geaendert) {
                std::vector<std::string> frei(eigene.begin(), eigene.end());
                std::erase(frei, "Id");
                if (frei.empty())
                    f = Schicksal::bleibt;
                else
                    spalte = frei[eines(frei.size())];
            }
            // The disk's own column holds something in some rows: a change of the disk's too.
            if (marke == "D" && hat(eigene, "D1") && wurf(50)) {
                seite.werte[i]["D1"] = "r" + std::to_string(i) + ".D1";
                if (f == Schicksal::bleibt) f = Schicksal::geaendert, spalte = "D1";
            }
            if (f == Schicksal::geaendert) seite.werte[i][spalte] = "r" + std::to_string(i) + "." + spalte + marke;
            seite.schicksal.push_back(f);
            seite.geaendert.push_back(spalte);
            if (f != Schicksal::geloescht) seite.reihe.push_back({false, i});
        }
        for (std::size_t j = 0, k = eines(3); j < k; ++j) {
            Werte w;
            for (const auto& s : eigene) w[s] = neuPrefix + std::to_string(j) + "." + s;
            seite.neue.push_back(std::move(w));
            seite.reihe.insert(seite.reihe.begin() + static_cast<std::ptrdiff_t>(eines(seite.reihe.size() + 1)), {true, j});
        }
        return seite;
    };
    const Seite hier = bearbeiten(neuSpalten, "L", "n"), dort = bearbeiten(platteSpalten, "D", "d");

    auto zellen = [](const Werte& w, const std::vector<std::string>& spalten) {
        std::vector<std::string> aus;
        for (const auto& s : spalten) aus.push_back(w.count(s) ? w.at(s) : "");
        return aus;
    };
    Spaltenlauf l;
    l.basis.kopf = Zeile(basisSpalten);
    for (const Werte& w : basis) l.basis.zeilen.push_back(Zeile(zellen(w, basisSpalten)));
    l.neu.kopf = Zeile(neuSpalten);
    for (const auto& [neuHier, i] : hier.reihe) {
        std::vector<std::string> z = zellen(neuHier ? hier.neue[i] : hier.werte[i], neuSpalten);
        // A row the program did not touch may end before a column it added.
        if (!neuHier && wurf(50))
            while (!z.empty() && z.back().empty()) z.pop_back();
        l.neu.zeilen.push_back(Zeile(z));
    }
    // The disk spells some of its column names otherwise; they are still the same columns.
    std::vector<std::string> platteKopf = platteSpalten;
    for (auto& s : platteKopf)
        if (s != "Id" && wurf(20)) s = Unicode::klein(s) + " ";
    l.platteText = quoted(platteKopf);
    std::vector<std::string> platteLinien;
    for (const auto& [neuDort, i] : dort.reihe) platteLinien.push_back(quoted(zellen(neuDort ? dort.neue[i] : dort.werte[i], platteSpalten)));
    for (const auto& linie : platteLinien) l.platteText += linie;
    l.platte = CSV::lesen(l.platteText, {"*"});

    // A disk row of a base row stays unless the user changed or deleted it and the disk changed
    // nothing on which the two are compared (the columns both have).
    auto verglichen = [&](const std::string& s) { return hat(neuSpalten, s) && hat(platteSpalten, s); };
    auto dortVerschieden = [&](std::size_t i) {
        return dort.schicksal[i] == Schicksal::geaendert && verglichen(dort.geaendert[i]);
    };
    auto ersetzt = [&](std::size_t i) { return hier.schicksal[i] != Schicksal::bleibt && !dortVerschieden(i); };
    l.erwartet = l.platte;
    l.erwartet.zeilen.clear();
    std::vector<std::string> nurHier;
    for (const auto& s : neuSpalten)
        if (!hat(basisSpalten, s) && !hat(platteSpalten, s)) {
            nurHier.push_back(s);
            l.erwartet.kopf.push_back(s);
        }
    for (std::size_t k = 0; k < dort.reihe.size(); ++k) {
        const auto [neuDort, i] = dort.reihe[k];
        if (!neuDort && ersetzt(i)) continue;
        l.erwartet.zeilen.push_back(l.platte.zeilen[k]);
        if (neuDort || hier.schicksal[i] == Schicksal::bleibt) l.unberuehrt.push_back(platteLinien[k]);
    }
    for (const auto& [neuHier, i] : hier.reihe) {
        if (!neuHier && hier.schicksal[i] != Schicksal::geaendert) continue;
        const Werte& w = neuHier ? hier.neue[i] : hier.werte[i];
        // Cells of columns the program does not write come from the disk row the change replaced.
        const bool vorher = !neuHier && dort.schicksal[i] != Schicksal::geloescht && !dortVerschieden(i);
        Zeile z;
        for (const auto& s : platteSpalten)
            z.push_back(hat(neuSpalten, s) ? (w.count(s) ? w.at(s) : "") : vorher && dort.werte[i].count(s) ? dort.werte[i].at(s) : "");
        for (const auto& s : nurHier) z.push_back(w.count(s) ? w.at(s) : "");
        l.erwartet.zeilen.push_back(std::move(z));
    }
    return l;
}

}  // namespace

// Random header changes on both sides (columns added, removed, reordered, spelt otherwise) and
// random row edits: every change of the disk that the user did not overwrite survives, every local
// change is in, rows nobody touched keep their bytes in the file written, and that file reads
// back as the merged table.
TEST(Zusammenfuehren, TabelleMitSpaltenaenderungenAufBeidenSeiten) {
    for (std::uint32_t seed = 1; seed <= 1500 && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Spaltenlauf l = spaltenlauf(seed);
        const Tabelle ergebnis = Zusammenfuehren::tabelle(l.basis, l.neu, l.platte);
        EXPECT_EQ(ergebnis, l.erwartet) << l.platteText;

        const std::string geschrieben = CSV::schreibenWie(ergebnis, l.platteText, l.platte, {"*"});
        const Tabelle wieder = CSV::lesen(geschrieben, {"*"});
        EXPECT_EQ(wieder.kopf, ergebnis.kopf) << geschrieben;
        EXPECT_EQ(wieder.zeilen, ergebnis.zeilen) << geschrieben;
        for (const std::string& linie : l.unberuehrt) EXPECT_NE(geschrieben.find(linie), std::string::npos) << linie;
    }
}
