/*
 * Checks the planner that replaces a stored table with imported rows and describes the difference.
 * Rows get a key, repeated keys are numbered in order, and old and new rows are paired by the
 * numbered key. Unpaired new rows are neu, unpaired old ones entfallen, and a pair with differing
 * cells gives one text in geaendert. The result holds the new rows under the new header, while
 * separator, byte order mark and line end are taken from the old file if there is one.
 */
#include "core/vermoegen/VollPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zeilen = std::vector<Zeile>;

// The two helpers below read cells 0 and 1, so Nr and Art must stay in front. Status and Gebühren
// are outside the key, so a change in them counts as a changed row, not a new one.
const Zeile kopf = {"Nr", "Art", "Status", "Gebühren"};

std::string schluessel(const Zeile& z) { return z[0] + "|" + z[1]; }
std::string text(const Zeile& z) { return z[1] + " (" + z[0] + ")"; }

VollPlan planen(const Zeilen& zeilen, const std::optional<Tabelle>& alt, const Zeile& k = kopf) {
    // Vorab stands for a hint from the caller, which must come before the hints the planner adds
    // itself.
    return VollImport::planen("Titel", "export.xlsx", KontenOrdner::Bereich::depots, "Depot_X.csv", k, zeilen, alt,
                              {"Vorab"}, Kontoart::depot, schluessel, text);
}

Tabelle tabelle(Zeile k, Zeilen zeilen, char trenner = ';', bool bom = true, std::string ende = "\r\n") {
    Tabelle t;
    t.kopf = std::move(k);
    t.zeilen = std::move(zeilen);
    t.trenner = trenner;
    t.bom = bom;
    t.zeilenende = std::move(ende);
    t.kopfZeile = 3;
    return t;
}

}  // namespace

TEST(VollPlan, OhneAlteDateiAllesNeu) {
    // The second row is too short and the third too long for the four columns; the result pads one
    // with empty cells and cuts the surplus cell from the other.
    const VollPlan p = planen({{"1", "Kauf", "", "1"}, {"2", "Verkauf"}, {"3", "Kauf", "ok", "2", "zu viel"}}, std::nullopt);
    EXPECT_TRUE(p.neuesKonto);
    EXPECT_FALSE(p.unveraendert());
    EXPECT_EQ(p.neu, (std::vector<std::string>{"Kauf (1)", "Verkauf (2)", "Kauf (3)"}));
    EXPECT_TRUE(p.geaendert.empty());
    EXPECT_TRUE(p.entfallen.empty());
    EXPECT_EQ(p.zeilenImport, 3);
    EXPECT_EQ(p.hinweise, std::vector<std::string>{"Vorab"});
    EXPECT_EQ(p.vorgabeArt, Kontoart::depot);
    EXPECT_EQ(p.ergebnis.kopf, kopf);
    for (const Zeile& z : p.ergebnis.zeilen) EXPECT_EQ(z.size(), kopf.size());
    EXPECT_EQ(p.ergebnis.zeilen[1], (Zeile{"2", "Verkauf", "", ""}));
    EXPECT_EQ(p.ergebnis.zeilen[2], (Zeile{"3", "Kauf", "ok", "2"}));
    EXPECT_EQ(p.ergebnis.trenner, ';');
    EXPECT_TRUE(p.ergebnis.bom);
    EXPECT_EQ(p.ergebnis.zeilenende, "\r\n");
    EXPECT_EQ(p.ergebnis.kopfZeile, 0);
}

TEST(VollPlan, GleicheZeilenUnveraendertTrotzAndererDateiform) {
    const Zeilen zeilen = {{"1", "Kauf", "ok", "1"}, {"2", "Kauf", "", ""}};
    // Separator, byte order mark and line end all differ from the defaults, yet the plan counts as
    // unchanged, because only the content is compared.
    const Tabelle alt = tabelle(kopf, zeilen, ',', false, "\n");
    const VollPlan p = planen(zeilen, alt);
    EXPECT_TRUE(p.unveraendert());
    EXPECT_FALSE(p.neuesKonto);
    EXPECT_TRUE(p.neu.empty() && p.geaendert.empty() && p.entfallen.empty());
    // The file keeps its own form.
    EXPECT_EQ(p.ergebnis.trenner, ',');
    EXPECT_FALSE(p.ergebnis.bom);
    EXPECT_EQ(p.ergebnis.zeilenende, "\n");
    EXPECT_EQ(p.ergebnis.kopfZeile, 0);
    // The plan keeps the old table as it was, including its header line of 3.
    EXPECT_EQ(p.alt, alt);
}

TEST(VollPlan, GleicheSchluesselNachReihenfolge) {
    // Two new rows of one base against one old: the first is compared, the second is new.
    VollPlan p = planen({{"1", "Kauf", "a", ""}, {"1", "Kauf", "b", ""}}, tabelle(kopf, {{"1", "Kauf", "a", ""}}));
    EXPECT_TRUE(p.geaendert.empty());
    EXPECT_EQ(p.neu, std::vector<std::string>{"Kauf (1)"});
    // One occurrence fewer: the last old one is dropped.
    p = planen({{"1", "Kauf", "a", ""}}, tabelle(kopf, {{"1", "Kauf", "a", ""}, {"1", "Kauf", "b", ""}}));
    EXPECT_TRUE(p.neu.empty());
    EXPECT_TRUE(p.geaendert.empty());
    EXPECT_EQ(p.entfallen, std::vector<std::string>{"Kauf (1)"});
    // The number after the hash counts the earlier rows with the same key, so a|x reaches 2 while
    // b|x has its own count. This makes repeated rows distinct and pairs them by their order.
    EXPECT_EQ(VollImport::schluesselListe({{"a", "x"}, {"b", "x"}, {"a", "x"}}, schluessel),
              (std::vector<std::string>{"a|x#1", "b|x#1", "a|x#2"}));
}

TEST(VollPlan, GeaenderteZellenMitAltemUndNeuemWert) {
    // An empty old cell is shown as a dash. In the second row 1 and 1,0 are the same number but
    // different text, so this counts as a change. Several changed cells of one row share one
    // entry, in header order.
    const Tabelle alt = tabelle(kopf, {{"1", "Kauf", "", "1,5"}, {"2", "Kauf", "ok", "1"}, {"9", "Kauf", "", ""}});
    const VollPlan p = planen({{"1", "Kauf", "ausgeführt", "2"}, {"2", "Kauf", "ok", "1,0"}}, alt);
    EXPECT_EQ(p.geaendert,
              (std::vector<std::string>{"Kauf (1) · Status: – → ausgeführt; Gebühren: 1,5 → 2",
                                        "Kauf (2) · Gebühren: 1 → 1,0"}));
    EXPECT_EQ(p.entfallen, std::vector<std::string>{"Kauf (9)"});
    EXPECT_FALSE(p.unveraendert());
}

TEST(VollPlan, SpaltenDerAltenDateiNachNamen) {
    // The old file lacks "Status", has its columns in another order and one of the user's own.
    const Tabelle alt = tabelle({"Gebühren", "Notiz", "Art", "Nr", "Notiz"},
                                {{"1", "meins", "Kauf", "1"}, {"2", "", "Kauf", "2"}, {"3"}});
    // Old cells are looked up by column name, and the missing Status reads as empty. Row 1
    // therefore equals its old version despite the other column order, and row 2 differs in Status
    // only.
    const VollPlan p = planen({{"1", "Kauf", "", "1"}, {"2", "Kauf", "ok", "2"}}, alt);
    EXPECT_EQ(p.geaendert, std::vector<std::string>{"Kauf (2) · Status: – → ok"});
    // The old row holding just "3" fills only Gebühren. Nr and Art are empty, so its display text
    // is reduced to a blank and brackets.
    EXPECT_EQ(p.entfallen, std::vector<std::string>{" ()"});
    // Notiz occurs twice in the old header but is reported once.
    EXPECT_EQ(p.hinweise, (std::vector<std::string>{"Vorab", "Die Spalte „Notiz“ fällt beim Ersetzen weg."}));
    EXPECT_EQ(p.ergebnis.kopf, kopf);
    EXPECT_FALSE(p.unveraendert());
}

TEST(VollPlan, ZellenAlsExakterText) {
    const VollPlan p = planen({{"1", "Kauf", "OK", ""}}, tabelle(kopf, {{"1", "Kauf", "ok", ""}}));
    EXPECT_EQ(p.geaendert, std::vector<std::string>{"Kauf (1) · Status: ok → OK"});
}

TEST(VollPlan, ZahlText) {
    // The conversion works on the text and not on a number: outer blanks go, the point becomes a
    // comma, and trailing zeros are cut only after a decimal point, so 120 keeps its zero. A comma
    // already present stays, which turns 1,234.5 into 1,234,5, and .50 gets no leading zero. A
    // lone dash counts as empty.
    const std::vector<std::pair<const char*, const char*>> faelle = {
        {"12.50", "12,5"}, {"100.00", "100"}, {"0.000", "0"}, {"120", "120"}, {" 7.250\t", "7,25"},
        {"-", ""},         {"", ""},          {"1,234.5", "1,234,5"}, {"-3.10", "-3,1"}, {".50", ",5"}};
    for (const auto& [ein, aus] : faelle) EXPECT_EQ(VollImport::zahlText(ein), aus) << ein;
}
