// Every table the program writes itself reads back with its own columns, however much its
// rows look like a bank export's header ("IBAN", "Kategorie", "Betrag" in an undated row).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/basis/CSV.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/haushalt/KartenDatei.h"
#include "core/haushalt/UrlaubDaten.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/vermoegen/JahresplanDatei.h"
#include "core/vermoegen/VermoegenDatei.h"
#include "core/vermoegen/ZeitstrahlDatei.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;

namespace {

// Words of bank headers and cells that look like a booking's.
const std::vector<std::string> bankwoerter = {
    "IBAN",         "Kategorie", "Betrag",      "Buchungstag", "Datum",  "Verwendungszweck", "Saldo",
    "Umsatz",       "Auftraggeber", "Wertstellung", "Soll",     "Haben",  "W\u00E4hrung",     "EUR",
    "Buchungstext", "01.03.2024", "-12,50",     "1.234,56",    "Status", "Empf\u00E4nger",   "Betrag (EUR)"};

struct Zufall {
    std::mt19937 gen{4711};
    std::string wort() { return bankwoerter[std::uniform_int_distribution<std::size_t>(0, bankwoerter.size() - 1)(gen)]; }
    // One to three bank words.
    std::string text() {
        std::string t = wort();
        for (int n = zahl(0, 2); n > 0; --n) t += " " + wort();
        return t;
    }
    int zahl(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(gen); }
    bool ja() { return zahl(0, 1) == 1; }
    Dezimal betrag() { return Dezimal::ausMantisse(zahl(-500000, 500000), 2); }
    Tag tag() { return Tag{zahl(2020, 2030), zahl(1, 12), zahl(1, 28)}; }
};

constexpr int runden = 20;

}  // namespace

TEST(EigeneTabellen, VermoegenUndJahresplan) {
    Zufall z;
    testhilfe::TempOrdner ordner;
    for (int runde = 0; runde < runden; ++runde) {
        SCOPED_TRACE(runde);
        std::vector<VermoegenStand> staende;
        std::vector<PlanPosten> posten;
        for (int i = z.zahl(1, 6); i > 0; --i) {
            VermoegenStand s;
            s.id = "V" + std::to_string(i);
            s.position = z.text();
            s.anbieter = z.text();
            s.vertrag = z.text();
            s.inhaber = z.text();
            // Undated rows are the ones a header search takes for a header.
            if (z.ja()) s.datum = z.tag();
            if (z.ja()) s.wert = z.betrag();
            s.sicherheit = z.text();
            s.beleg = z.text();
            s.notiz = z.text();
            staende.push_back(s);
            posten.push_back({"P" + std::to_string(i), z.text(), z.ja() ? std::optional(z.tag()) : std::nullopt,
                              z.betrag(), z.text(), z.text()});
        }
        const fs::path vermoegen = ordner / "Vermoegen.csv";
        VermoegenDatei::aendern(vermoegen, [&](auto&&) { return staende; });
        EXPECT_EQ(VermoegenDatei::lesen(vermoegen), staende);
        const fs::path jahresplan = ordner / "Jahresplan.csv";
        JahresplanDatei::aendern(jahresplan, [&](auto&&) { return posten; });
        EXPECT_EQ(JahresplanDatei::lesen(jahresplan), posten);
    }
}

TEST(EigeneTabellen, UrlaubUndZeitstrahl) {
    Zufall z;
    testhilfe::TempOrdner ordner;
    for (int runde = 0; runde < runden; ++runde) {
        SCOPED_TRACE(runde);
        std::vector<UrlaubEintrag> urlaube;
        std::vector<UrlaubJahr> jahre;
        std::vector<ZeitstrahlEintrag> eintraege;
        for (int i = 0, n = z.zahl(1, 5); i < n; ++i) {
            const Tag von{2024 + i, 3, 1 + i};
            urlaube.emplace_back(von, Tag{2024 + i, 3, 10 + i}, z.zahl(1, 9), 2024 + i, z.text());
            jahre.push_back({2024 + i, z.zahl(20, 30), z.text()});
            eintraege.emplace_back("Z" + std::to_string(i), ZeitstrahlSpalte::tagesgeld, z.text(), z.betrag(), z.tag(),
                                   false, z.ja());
        }
        UrlaubDaten::schreiben(urlaube, jahre, ordner.pfad());
        const auto urlaub = UrlaubDaten::lesen(ordner.pfad());
        EXPECT_EQ(urlaub.eintraege, urlaube);
        EXPECT_EQ(urlaub.jahre, jahre);
        const fs::path zeitstrahl = ordner / "Zeitstrahl.csv";
        ZeitstrahlDatei::listeAendern(zeitstrahl, [&](auto&&) { return eintraege; });
        EXPECT_EQ(ZeitstrahlDatei::lesen(zeitstrahl), eintraege);
    }
}

// The tables of the shared folder that the program reads and writes, the cards and the budget
// plan among them: written as the store writes them, read as it reads them, header and rows
// the same.
TEST(EigeneTabellen, TabellenDesGemeinsamenOrdners) {
    Zufall z;
    testhilfe::TempOrdner wurzel;
    const TilomaOrdner ordner(wurzel.pfad());
    for (std::string_view name : TilomaOrdner::tabellenNamen) {
        if (name == "Aufgaben") continue;  // the task file has a reader and tests of its own
        if (TilomaOrdner::kopfSpaltenVon(name).empty()) continue;  // no reader: the phone's own
        SCOPED_TRACE(std::string(name));
        for (int runde = 0; runde < runden; ++runde) {
            Tabelle t;
            t.trenner = ';';
            t.bom = true;
            t.zeilenende = "\r\n";
            if (name == "Karten") {
                t.kopf.assign(KartenDatei::kopf.begin(), KartenDatei::kopf.end());
            } else if (name == "BudgetPlan") {
                t.kopf = BudgetPlanDatei::kopf();
            } else {
                for (const std::string& spalte : TilomaOrdner::kopfSpaltenVon(name))
                    t.kopf.push_back(spalte == "*" ? "Spalte" : spalte.substr(0, spalte.find('|')));
                t.kopf.push_back("Notiz");
            }
            for (int i = z.zahl(1, 5); i > 0; --i) {
                Zeile zeile;
                for (std::size_t k = 0; k < t.kopf.size(); ++k) zeile.push_back(z.ja() ? z.text() : std::string());
                zeile[0] = z.text();
                t.zeilen.push_back(std::move(zeile));
            }
            ordner.tabelleSchreiben(t, name);
            const Tabelle gelesen = ordner.tabelleLesen(name);
            EXPECT_EQ(gelesen.kopf, t.kopf);
            EXPECT_EQ(gelesen.zeilen, t.zeilen);
            if (name == "Karten") {
                EXPECT_EQ(KartenDatei::lesen(gelesen), KartenDatei::lesen(t));
            }
            if (name == "BudgetPlan") {
                EXPECT_EQ(BudgetPlanDatei::eintraege(gelesen), BudgetPlanDatei::eintraege(t));
            }
        }
    }
}

// The smallest case: the undated asset whose cells name a bank's columns.
TEST(EigeneTabellen, UndatierterEintragMitBankwoertern) {
    testhilfe::TempOrdner ordner;
    VermoegenStand s;
    s.id = "1";
    s.position = "IBAN";
    s.anbieter = "Kategorie";
    s.vertrag = "Betrag";
    VermoegenStand zwei = s;
    zwei.id = "2";
    zwei.position = "Girokonto";
    zwei.datum = Tag{2026, 1, 31};
    zwei.wert = Dezimal(1500);
    const fs::path datei = ordner / "Vermoegen.csv";
    VermoegenDatei::aendern(datei, [&](auto&&) { return std::vector<VermoegenStand>{s, zwei}; });
    EXPECT_EQ(VermoegenDatei::lesen(datei), (std::vector<VermoegenStand>{s, zwei}));
    // Written again after reading, the header and the first row are still there.
    VermoegenDatei::aendern(datei, [](std::vector<VermoegenStand> alt) { return alt; });
    EXPECT_EQ(VermoegenDatei::lesen(datei), (std::vector<VermoegenStand>{s, zwei}));
}
