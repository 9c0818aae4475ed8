/*
 * Finds the entry for a file name, which gives the form the file is written in and the label of
 * its writer. The only data is one constant table, built on first use. A lookup goes through it up
 * to twice, first for an entry equal to the name and then for one whose pattern fits. Table order
 * therefore matters only among patterns, where the earlier one wins.
 */
#include "core/ordner/GeteilteDateien.h"

#include <algorithm>

namespace {

using Form = Schreibweg::Form;

// Without a "*" the two must be equal byte for byte. Otherwise the text before the star must begin
// the name and the text after it must end it; a second "*" would count as an ordinary character.
bool passt(std::string_view muster, std::string_view name) {
    const auto stern = muster.find('*');
    if (stern == std::string_view::npos) return muster == name;
    const std::string_view vorn = muster.substr(0, stern), hinten = muster.substr(stern + 1);
    // The length test keeps both parts from claiming the same characters: "a*a" must not fit "a".
    // The star may stand for nothing, so "Konto_*.csv" needs at least 6 + 4 = 10 characters and
    // fits "Konto_.csv".
    return name.size() >= vorn.size() + hinten.size() && name.starts_with(vorn) && name.ends_with(hinten);
}

}  // namespace

const std::vector<GeteilteDatei>& GeteilteDateien::alle() {
    // The entries hold views of string literals, so copies handed out by zu stay valid.
    static const std::vector<GeteilteDatei> liste = {
        // The task file and its side files.
        {"Aufgaben.csv", Form::tabelle, "Aufgaben"},
        {"Abhaengigkeiten.csv", Form::tabelle, "Aufgabenketten"},
        {"Wiederholung.csv", Form::tabelle, "Wiederholungen"},
        // The tables of the table writer.
        {"FixeAusgabenArten.csv", Form::tabelle, "Tabellen"},
        {"FixeAusgabenWoerter.csv", Form::tabelle, "Tabellen"},
        {"EinnahmenArten.csv", Form::tabelle, "Tabellen"},
        {"BudgetPosten.csv", Form::tabelle, "Tabellen"},
        {"Gewohnheiten.csv", Form::tabelle, "Tabellen"},
        {"GewohnheitenListe.csv", Form::tabelle, "Tabellen"},
        {"Ausgaben.csv", Form::tabelle, "Tabellen"},
        {"AusgabenVorschl\u00e4ge.csv", Form::tabelle, "Tabellen"},
        {"BudgetPlan.csv", Form::tabelle, "Tabellen"},
        {"BudgetPlanPruefen.csv", Form::tabelle, "Tabellen"},
        {"Einnahmen.csv", Form::tabelle, "Tabellen"},
        {"EssensVorschl\u00e4ge.csv", Form::tabelle, "Tabellen"},
        {"Journal.csv", Form::tabelle, "Tabellen"},
        {"Karten.csv", Form::tabelle, "Tabellen"},
        {"Nebenkosten.csv", Form::tabelle, "Tabellen"},
        {"BudgetVorschlaegeEinnahmen.csv", Form::tabelle, "Budgetvorschl\u00e4ge"},
        {"BudgetVorschlaegeAusgaben.csv", Form::tabelle, "Budgetvorschl\u00e4ge"},
        {"Kategorien.csv", Form::tabelle, "Kategoriefarben"},
        // Accounts and depots.
        {"Konten.csv", Form::tabelle, "Konteneinstellungen"},
        {"Importhinweise.csv", Form::tabelle, "Importhinweise"},
        {"Sparplaene.csv", Form::tabelle, "Sparpl\u00e4ne"},
        {"Konto_*.csv", Form::tabelle, "Kontodateien"},
        {"Depot_*.csv", Form::tabelle, "Depotdateien"},
        // Household and assets.
        {"Urlaub.csv", Form::tabelle, "Urlaub"},
        {"UrlaubJahre.csv", Form::tabelle, "Urlaubskontingente"},
        {"Zeitstrahl.csv", Form::tabelle, "Zeitstrahl"},
        {"ZeitstrahlUebersicht.csv", Form::tabelle, "Zeitstrahl\u00fcbersicht"},
        {"Jahresplan.csv", Form::tabelle, "Jahresplan"},
        {"Vermoegen.csv", Form::tabelle, "Verm\u00f6gensregister"},
        // Settings.
        {"Zeitstrahl.json", Form::json, "Zeitstrahleinstellungen"},
        {"Plan.json", Form::json, "Monatsplan"},
        {"Budget.json", Form::json, "Budgeteinstellungen"},
        {"Zaehler.json", Form::json, "Z\u00e4hlereinstellungen"},
        {"Projekte.json", Form::json, "Projektbaum"},
        {"PlanGruppen.json", Form::json, "Plangruppen"},
        {"Ordner.json", Form::json, "Ordnerplan"},
        {"Git-Ordner.txt", Form::zeilen, "Git-Ordner"},
        // Lists, notes and documents.
        {"*.md", Form::zeilen, "Listen, Notizen und Dokumente"},
        {"*.txt", Form::zeilen, "Listen und Dokumente"},
    };
    return liste;
}

std::optional<GeteilteDatei> GeteilteDateien::zu(std::string_view dateiname) {
    const auto& l = alle();
    // This pass must come first: "Git-Ordner.txt" would otherwise depend on standing above "*.txt"
    // in the table to keep its own label.
    const auto genau = std::find_if(l.begin(), l.end(), [&](const GeteilteDatei& d) { return d.muster == dateiname; });
    if (genau != l.end()) return *genau;
    for (const GeteilteDatei& d : l)
        if (passt(d.muster, dateiname)) return d;
    return std::nullopt;
}
