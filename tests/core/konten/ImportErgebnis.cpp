#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/Werte.h"
#include "core/konten/Import.h"
#include "tests/hilfe/TestHilfe.h"

namespace {

// Consorsbank's export with a pending row, and an account holding rows before, inside and
// after its days (one of them with a quote and a line break, which the file must quote).
const char* const consors =
    "Buchung;Valuta;Sender / Empfänger;IBAN;BIC;Buchungstext;Verwendungszweck;Betrag;Währung\r\n"
    "07.03.2024;07.03.2024;Max Mustermann;DE89370400440532013000;COBADEFFXXX;Gutschrift;Kino;15,00;EUR\r\n"
    "06.03.2024;Vorgemerkt;Bäckerei;;;Kartenzahlung;Karte;-4,80;EUR\r\n"
    "05.03.2024;05.03.2024;Beispiel AG;DE12500105170648489890;;Lastschrift;Beitrag;-1.234,56;EUR\r\n";

Konto kontoMit(const std::vector<std::pair<const char*, const char*>>& buchungen) {
    Tabelle t = Konto::neueTabelle();
    for (const auto& [tag, text] : buchungen) t.zeilen.push_back({"Giro", tag, tag, "", text, "-1,00 €", "EUR", "", ""});
    return Konto::ausTabelle("Konto_Consors_Giro.csv", std::move(t));
}

}  // namespace

// The rows are made from the export when read: one at a time, as a list, as the file's bytes
// and in comparisons, always the same rows.
TEST(ImportErgebnis, ZeilenAufVerlangen) {
    const Export e = Export::lesen("Consors.csv", consors);
    const Konto k = kontoMit({{"2024-03-01", "Vorher \"alt\"\nzweite Zeile"}, {"2024-03-06", "Drin"}, {"2024-03-09", "Danach"}});
    const ImportPlan p = Import::planen(e, &k);
    ASSERT_EQ(p.nachher, 5);

    ImportErgebnis::Leser leser(p.ergebnis.zeilen);
    std::vector<Zeile> einzeln;
    for (std::size_t i = 0; i < leser.size(); ++i) einzeln.push_back(leser[i]);
    const std::vector<Zeile>& liste = p.ergebnis.zeilen;
    EXPECT_EQ(einzeln, liste);
    EXPECT_EQ(liste.size(), 5u);
    EXPECT_EQ(liste[0][4], "Vorher \"alt\"\nzweite Zeile");
    EXPECT_EQ(liste[4][4], "Danach");

    const Tabelle ganz = p.ergebnis;
    EXPECT_EQ(p.ergebnis.csv(), CSV::schreiben(ganz));
    EXPECT_TRUE(ganz == p.ergebnis);

    // Once written, the account holds exactly this import.
    const Konto danach = Konto::ausTabelle(k.dateiname, CSV::lesen(p.ergebnis.csv(), Konto::kopfSpalten()));
    EXPECT_TRUE(Import::planen(e, &danach).ohneAenderung());
    EXPECT_FALSE(p.ohneAenderung());
}

// Two plans of one export compare their converted rows by where they come from, but their
// kept rows always by content; the same export read twice compares row by row.
TEST(ImportErgebnis, Vergleich) {
    const Export e = Export::lesen("Consors.csv", consors);
    const Konto k = kontoMit({{"2024-03-01", "Vorher"}, {"2024-03-09", "Danach"}});
    const ImportPlan p = Import::planen(e, &k);

    EXPECT_EQ(Import::planen(e, &k).ergebnis, p.ergebnis);
    const Konto gleich = kontoMit({{"2024-03-01", "Vorher"}, {"2024-03-09", "Danach"}});
    EXPECT_EQ(Import::planen(e, &gleich).ergebnis, p.ergebnis);
    EXPECT_EQ(Import::planen(Export::lesen("Consors.csv", consors), &k).ergebnis, p.ergebnis);

    const Konto anders = kontoMit({{"2024-03-01", "Vorher!"}, {"2024-03-09", "Danach"}});
    EXPECT_FALSE(Import::planen(e, &anders).ergebnis == p.ergebnis);
    EXPECT_FALSE(Import::planen(e, &k, "Konto_Andere.csv").ergebnis == Import::planen(e, nullptr).ergebnis);

    // Copies share what was made; threads read it at the same time.
    const ImportPlan kopie = p;
    std::vector<Zeile> a, b;
    std::thread faden([&] { a = kopie.ergebnis.zeilen; });
    b = p.ergebnis.zeilen;
    faden.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(&kopie.ergebnis.zeilen.alle(), &p.ergebnis.zeilen.alle());
    EXPECT_TRUE(ImportErgebnis() == ImportErgebnis());
}

// A large export into a new account, planned in parts: the rows with a day in a stable order by
// day, the counts and the balance as the conversion in one pass gives them.
TEST(ImportErgebnis, GrosserExportInTeilen) {
    std::string csv = "Datum;Text;Betrag\r\n";
    for (int i = 0; i < 30000; ++i) {
        const std::string tag = i % 1000 == 5 ? "" : std::to_string(1 + i * 7 % 28) + "." + std::to_string(1 + i % 12) + ".20" + std::to_string(10 + i % 15);
        csv += tag + ";T" + std::to_string(i) + ";" + (i % 3 ? "-" : "") + std::to_string(i % 500) + "," +
               std::to_string(10 + i % 90) + "\r\n";
    }
    const Export e = Export::lesen("Umsaetze.csv", csv);
    const ImportPlan p = Import::planen(e, nullptr);

    const Umgewandelt u = Bankformat::umwandeln(e.format, e.tabelle->kopf, e.tabelle->zeilen, "Neu");
    std::vector<Zeile> erwartet;
    Dezimal summe;
    for (const auto& z : u.zeilen) {
        if (!Werte::datum(z[1])) continue;
        erwartet.push_back(z);
        summe += Werte::betrag(z[5]);
    }
    std::stable_sort(erwartet.begin(), erwartet.end(),
                     [](const Zeile& a, const Zeile& b) { return *Werte::datum(a[1]) < *Werte::datum(b[1]); });
    EXPECT_EQ(p.ohneDatum, 30);
    EXPECT_EQ(p.buchungen, static_cast<std::int64_t>(erwartet.size()));
    const std::vector<Zeile>& zeilen = p.ergebnis.zeilen;
    ASSERT_EQ(zeilen.size(), erwartet.size());
    for (std::size_t i = 0; i < zeilen.size(); ++i) ASSERT_EQ(zeilen[i], erwartet[i]) << i;
    EXPECT_TRUE(p.ergebnis.zeilen == erwartet);
    EXPECT_EQ(p.saldoNachher, summe);
    EXPECT_EQ(p.ergebnis.csv(), CSV::schreiben(Tabelle(p.ergebnis)));
}
