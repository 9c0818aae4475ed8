/*
 * Checks which accounts are suggested for an export and which one becomes the target. An export
 * with a known IBAN and file name goes to ImportVorschlag::machen together with the open accounts
 * and a list of hints. The result holds candidates and target separately, so a hint can move the
 * target while the candidates stay the same.
 */
#include <gtest/gtest.h>

#include "core/basis/CSV.h"
#include "core/konten/ImportVorschlag.h"

namespace {

constexpr const char* ibanA = "DE89370400440532013000";

// The optional second row with the text "Konto geschlossen" makes the account count as closed. The
// IBAN stands in the first column of the rows.
Konto konto(std::string name, const char* iban, bool geschlossen = false) {
    Tabelle t = Konto::neueTabelle();
    t.zeilen.push_back({iban, "01.03.12024 (Fr)", "", "", "Miete", "-800,00 €", "EUR", "", ""});
    if (geschlossen) t.zeilen.push_back({iban, "02.03.12024 (Sa)", "", "", "Konto geschlossen", "0,00 €", "EUR", "", ""});
    return Konto::ausTabelle(std::move(name), std::move(t));
}

Export exportMit(const std::string& iban) {
    std::string csv = "Datum;Text;Gegenpartei;Betrag;IBAN\r\n";
    csv += "05.03.2024;Strom;;-40,00;" + iban + "\r\n06.03.2024;Gas;;-30,00;" + iban + "\r\n";
    return Export::lesen("Umsaetze_Maerz.csv", csv);
}

Importhinweis hinweis(std::string muster, std::string konto) {
    Importhinweis h;
    h.art = Importhinweis::Art::dateiname;
    h.muster = std::move(muster);
    h.konto = std::move(konto);
    return h;
}

}  // namespace

// A hint whose account is not among the open ones is passed over: "Umsaetze" matches
// Umsaetze_Maerz.csv but points to the closed Konto_Alt_Giro_C.csv, so "Maerz" decides for
// Konto_Bank_Giro_B.csv. Without a usable hint the single candidate, found by its IBAN, is the
// target.
TEST(ImportVorschlag, HinweisVorKandidatUndIban) {
    const std::vector<Konto> alle = {konto("Konto_Bank_Giro_A.csv", ibanA), konto("Konto_Bank_Giro_B.csv", ""),
                                     konto("Konto_Alt_Giro_C.csv", ibanA, true)};
    // The closed account has the same IBAN as the first, so leaving it out here keeps the
    // candidates down to one.
    std::vector<Konto> offene;
    for (const Konto& k : alle)
        if (!k.geschlossen) offene.push_back(k);
    const Export e = exportMit(ibanA);
    const struct {
        const char* name;
        std::vector<Importhinweis> hinweise;
        std::string ziel;
    } faelle[] = {
        {"einziger Kandidat nach IBAN", {}, "Konto_Bank_Giro_A.csv"},
        {"Hinweis schlägt Kandidat und IBAN", {hinweis("Maerz", "Konto_Bank_Giro_B.csv")}, "Konto_Bank_Giro_B.csv"},
        {"geschlossenes Konto übergangen",
         {hinweis("Umsaetze", "Konto_Alt_Giro_C.csv"), hinweis("Maerz", "Konto_Bank_Giro_B.csv")},
         "Konto_Bank_Giro_B.csv"},
        {"nur geschlossen: Kandidat", {hinweis("Umsaetze", "Konto_Alt_Giro_C.csv")}, "Konto_Bank_Giro_A.csv"},
        {"fehlendes Konto übergangen", {hinweis("Umsaetze", "Konto_Weg.csv")}, "Konto_Bank_Giro_A.csv"},
        {"leeres Muster passt nie", {hinweis("", "Konto_Bank_Giro_B.csv")}, "Konto_Bank_Giro_A.csv"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const ImportVorschlag v = ImportVorschlag::machen(e, offene, Importhinweise{f.hinweise});
        EXPECT_EQ(v.kandidaten, std::vector<std::string>{"Konto_Bank_Giro_A.csv"});
        EXPECT_EQ(v.ziel, f.ziel);
    }
}

TEST(ImportVorschlag, OhneOffeneKontenNichts) {
    const ImportVorschlag v = ImportVorschlag::machen(exportMit(ibanA), {}, {});
    EXPECT_TRUE(v.kandidaten.empty());
    EXPECT_EQ(v.ziel, "");
}
