/*
 * Builds the full-import sheet on plans made from small in-memory tables and checks what it shows,
 * what it plans and what it leaves on disk. Rows differ in a single text, so which rows are new or
 * dropped can be read off the test itself. A plan reaches the sheet directly, or through the model
 * together with a function that plans again; the second way is used where a new name, the
 * replacement or cancelling is tested, since those act on the model's plan. Files that a plan is
 * compared with are written before the model is created.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>

#include "Brovane/konten/AppModell.h"
#include "Brovane/vermoegen/VollImportBlatt.h"
#include "core/basis/CSV.h"
#include "core/konten/Konto.h"
#include "core/vermoegen/VollPlan.h"
#include "tests/Brovane/vermoegen/BlattHilfe.h"

using blatthilfe::Umgebung;
namespace fs = std::filesystem;

namespace {

// The text at index 4 is what tells the rows apart; date, kind and amount are equal throughout. A
// plan that compared those other columns would find no difference between two tables.
Tabelle tabelle(const std::vector<std::string>& texte) {
    Tabelle t = Konto::neueTabelle();
    for (const std::string& s : texte)
        t.zeilen.push_back({"Bank", "01.01.12024 (Mo)", "", "Beitrag", s, "1,00 \u20AC", "EUR", "", ""});
    return t;
}

// `alt` is the table the target file holds now, or nullopt when there is no such file. `art` is
// the suggested kind; left empty, the sheet has to find one itself.
VollPlan planFuer(KontenOrdner::Bereich bereich, const std::string& datei, const std::vector<std::string>& texte,
                  const std::optional<Tabelle>& alt, std::optional<Kontoart> art = std::nullopt) {
    const Tabelle neu = tabelle(texte);
    // The inner function copies `i` because it outlives the call of `spalte`. A row too short for
    // the column gives an empty string, so nothing is read past its end.
    auto spalte = [](std::size_t i) { return [i](const Zeile& z) { return i < z.size() ? z[i] : std::string(); }; };
    return VollImport::planen("Testimport", "export.csv", bereich, datei, neu.kopf, neu.zeilen, alt, {}, art,
                              spalte(4), spalte(4));
}

}  // namespace

TEST(VollImportBlatt, NameZuBeginn) {
    Umgebung u;
    auto m = u.modell();
    struct Fall {
        KontenOrdner::Bereich bereich;
        const char* datei;
        const char* name;
    };
    // The prefix goes only where it fits the area: "Depot_Bank_X.csv" among the accounts keeps its
    // "Depot_", while "Depot_Bank_Art_X.csv" among the depots loses it. The ending may be missing
    // without changing the result.
    const std::vector<Fall> faelle = {
        {KontenOrdner::Bereich::depots, "Depot_Bank_Art_X.csv", "Bank_Art_X"},
        {KontenOrdner::Bereich::konten, "Konto_Bank_Giro_X.csv", "Bank_Giro_X"},
        {KontenOrdner::Bereich::konten, "Konto_Bank_Giro_X", "Bank_Giro_X"},
        {KontenOrdner::Bereich::konten, "Bank_Giro_X.csv", "Bank_Giro_X"},
        {KontenOrdner::Bereich::konten, "Depot_Bank_X.csv", "Depot_Bank_X"},
    };
    for (const Fall& f : faelle) {
        VollImportBlatt blatt(*m, nullptr, planFuer(f.bereich, f.datei, {"a"}, std::nullopt), {});
        EXPECT_EQ(blatt.name(), f.name) << f.datei;
    }
    // Without a suggested kind, the file name's guess, though the prefix is gone from the name.
    VollImportBlatt rente(*m, nullptr, planFuer(KontenOrdner::Bereich::konten, "Konto_SAP_Rente_X.csv", {"a"}, {}), {});
    EXPECT_EQ(rente.art(), Kontoart::rente);
}

TEST(VollImportBlatt, NeueDepotdateiUndUnveraendertesKonto) {
    Umgebung u;
    auto m = u.modell();
    VollImportBlatt depot(*m, nullptr,
                          planFuer(KontenOrdner::Bereich::depots, "Depot_Bank_Art_X.csv", {"eins", "zwei"}, std::nullopt),
                          {});
    blatthilfe::bildSichern(depot, "VollImportBlatt_Depot_neu");
    // isVisibleTo asks whether the chooser would show together with its sheet, so the answer does
    // not depend on the sheet being on screen.
    EXPECT_FALSE(depot.artWahl()->isVisibleTo(&depot));
    EXPECT_TRUE(blatthilfe::zeigtText(depot, QStringLiteral("Depots/Depot_Bank_Art_X.csv")));
    EXPECT_TRUE(blatthilfe::zeigtText(depot, QStringLiteral("Die Datei wird neu angelegt.")));
    // Without an old table both rows count as new, hence "Neu (2)" after the group of the import
    // itself.
    EXPECT_EQ(blatthilfe::gruppen(depot), (QStringList{QStringLiteral("Testimport"), QStringLiteral("Neu (2)")}));
    EXPECT_TRUE(depot.ersetzenKnopf()->isEnabled());

    // An unchanged account file without a recorded kind can be confirmed, to record it.
    const Tabelle alt = tabelle({"eins", "zwei"});
    VollImportBlatt konto(*m, nullptr,
                          planFuer(KontenOrdner::Bereich::konten, "Konto_Bank_Giro_X.csv", {"eins", "zwei"}, alt), {});
    blatthilfe::bildSichern(konto, "VollImportBlatt_Konto_unveraendert");
    EXPECT_TRUE(konto.artWahl()->isVisibleTo(&konto));
    EXPECT_TRUE(blatthilfe::zeigtText(konto, QStringLiteral("Die Datei ist schon auf diesem Stand.")));
    EXPECT_TRUE(blatthilfe::zeigtText(konto, QStringLiteral("2")));  // "Zeilen bisher"
    // Old and new texts are equal, so there are neither new nor dropped rows and the import's own
    // group stands alone.
    EXPECT_EQ(blatthilfe::gruppen(konto), QStringList{QStringLiteral("Testimport")});
    EXPECT_TRUE(konto.ersetzenKnopf()->isEnabled());
    // The same unchanged file in the depots area cannot be replaced.
    VollImportBlatt depotAlt(*m, nullptr,
                             planFuer(KontenOrdner::Bereich::depots, "Depot_Bank_X.csv", {"eins", "zwei"}, alt), {});
    EXPECT_FALSE(depotAlt.ersetzenKnopf()->isEnabled());
}

// Typing the name of an account that exists turns a plan for a new file into a comparison with
// that account's file, and the kind recorded for it replaces the one guessed from the first name.
TEST(VollImportBlatt, NameEinesVorhandenenKontos) {
    Umgebung u;
    testhilfe::dateiSchreiben(u.konten() / "Konto_Bank_Spar_X.csv", CSV::schreiben(tabelle({"eins", "alt"})));
    auto m = u.modell();
    m->kontenEinstellungenSchreiben(m->kontenEinstellungen().artSetzen("Konto_Bank_Spar_X.csv", Kontoart::sparen));
    const std::vector<std::string> texte = {"eins", "zwei"};
    m->vollPlanSetzen(planFuer(KontenOrdner::Bereich::konten, "Konto_Neu_Giro_X.csv", texte, std::nullopt),
                      [texte](const std::optional<Tabelle>& alt, const std::string& ziel) {
                          // The texts are captured as a copy: the model is declared before `texte`
                          // and is destroyed after it, so a reference in the stored function could
                          // outlive its target.
                          return planFuer(KontenOrdner::Bereich::konten, ziel, texte, alt);
                      });
    VollImportBlatt blatt(*m, nullptr, *m->vollPlan(), {});
    EXPECT_EQ(blatt.art(), Kontoart::giro);
    blatt.nameFeld()->setText(QStringLiteral("Bank_Spar_X"));
    // The field holds the bare name; the plan puts "Konto_" and ".csv" around it again.
    EXPECT_EQ(blatt.plan().dateiname, "Konto_Bank_Spar_X.csv");
    EXPECT_FALSE(blatt.plan().neuesKonto);
    // The file has "eins" and "alt", the import "eins" and "zwei": "eins" stays, "zwei" is new and
    // "alt" drops out.
    EXPECT_EQ(blatt.plan().neu, std::vector<std::string>{"zwei"});
    EXPECT_EQ(blatt.plan().entfallen, std::vector<std::string>{"alt"});
    EXPECT_EQ(blatt.art(), Kontoart::sparen);
    EXPECT_EQ(blatt.artWahl()->currentText(), QStringLiteral("Sparen"));
    blatthilfe::bildSichern(blatt, "VollImportBlatt_umbenannt");
    // A cleared name re-plans nothing.
    blatt.nameFeld()->clear();
    EXPECT_EQ(blatt.plan().dateiname, "Konto_Bank_Spar_X.csv");
}

TEST(VollImportBlatt, ErsetzenUndZuruecknehmen) {
    Umgebung u;
    const fs::path datei = u.konten() / "Konto_Bank_Giro_X.csv";
    const std::string vorher = CSV::schreiben(tabelle({"eins", "alt"}));
    testhilfe::dateiSchreiben(datei, vorher);
    auto m = u.modell();
    // Declared after the model, the stack is destroyed first, so no command on it outlives the
    // model.
    QUndoStack undo;
    const std::vector<std::string> texte = {"eins", "neu"};
    m->vollPlanSetzen(planFuer(KontenOrdner::Bereich::konten, "Konto_Bank_Giro_X.csv", texte, tabelle({"eins", "alt"}),
                               Kontoart::giro),
                      [texte](const std::optional<Tabelle>& alt, const std::string& ziel) {
                          return planFuer(KontenOrdner::Bereich::konten, ziel, texte, alt, Kontoart::giro);
                      });
    bool danach = false;
    VollImportBlatt blatt(*m, &undo, *m->vollPlan(), [&] { danach = true; });
    blatt.ersetzenKnopf()->click();
    EXPECT_TRUE(danach);
    EXPECT_FALSE(m->vollPlan());
    EXPECT_NE(testhilfe::dateiLesen(datei), vorher);
    EXPECT_EQ(m->kontoartVon("Konto_Bank_Giro_X.csv"), Kontoart::giro);
    // The model has to come to rest after the replacement before the undo writes the same file
    // again.
    ASSERT_TRUE(Umgebung::ruhig(*m));
    undo.undo();
    // The undo must bring back the old text byte for byte, not just equal rows.
    EXPECT_EQ(testhilfe::dateiLesen(datei), vorher);
}

// Cancelling ends the whole import: the plan, the pictures waiting beside it and the function for
// planning again all have to be gone, or a later sheet could start from leftovers.
TEST(VollImportBlatt, AbbrechenVerwirftAlles) {
    Umgebung u;
    auto m = u.modell();
    testhilfe::dateiSchreiben(u.heim / "a.png", "x");
    m->dateienImportieren({u.heim / "a.png", u.heim / "a.png"});
    m->vollPlanSetzen(planFuer(KontenOrdner::Bereich::konten, "Konto_A_B_C.csv", {"a"}, std::nullopt),
                      [](const std::optional<Tabelle>& alt, const std::string& ziel) {
                          return planFuer(KontenOrdner::Bereich::konten, ziel, {"a"}, alt);
                      });
    VollImportBlatt blatt(*m, nullptr, *m->vollPlan(), {});
    blatt.abbrechenKnopf()->click();
    EXPECT_FALSE(m->vollPlan());
    EXPECT_TRUE(m->wartendeBilder().empty());
    EXPECT_FALSE(m->vollNeuPlanen());
}
