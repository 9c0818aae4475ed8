/*
 * Prepares and runs the analysis of income, fixed costs and savings for the budget. eingaben
 * gathers the accounts, the period and the rules from the tables, and berechnen then works from
 * that alone. schluessel condenses settings, accounts and rule tables into a value to compare,
 * without running the analysis. Both go through gewaehlteKonten, so they agree on the accounts.
 */
#include "Brovane/budget/BudgetAnalyse.h"

#include <algorithm>
#include <unordered_map>

namespace BudgetRechnung {

namespace {

std::optional<Tabelle> tabelle(const Tabellen& t, std::string_view name) {
    auto it = t.find(name);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

std::string getrimmt(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Months are numbered jahr * 12 + monat - 1, and the period ends with the month before heute, so
// the running month is left out. For jahr 2024, monat 3 and three months, if hoechstMonate allows
// them, bis is 24289 (February) and von 24287 (December 2023). Zero and negative lengths become 1.
BudgetZeitraum zeitraum(std::int64_t monate, const Tag& heute) {
    std::int64_t m = std::min(monate, hoechstMonate);
    if (m < 2) m = 1;
    BudgetZeitraum z;
    z.monate = m;
    z.bis = heute.jahr * 12 + heute.monat - 1 - 1;
    z.von = z.bis - m + 1;
    return z;
}

std::vector<std::string> gewaehlteKonten(const BudgetEinstellungen& b, const std::vector<Konto>& konten,
                                         const KontenEinstellungen& e) {
    // A stored choice is taken as it is, even when empty; the suggestion below is for no choice at
    // all.
    if (b.konten) return *b.konten;
    // The core's suggestion (the sidebar groups of these kinds, group after group), but
    // without the groups' copies of every account: the wizard asks for it on each redraw.
    const std::vector<KontoEinstellung> abgeglichen = e.abgleichen(konten);
    // The keys are views of the names in konten, so konten must not change while the map is in
    // use.
    std::unordered_map<std::string_view, const Konto*> nachName;
    for (const auto& k : konten) nachName.emplace(k.dateiname, &k);
    std::vector<std::string> namen;
    // The lookup with at throws for a name that is not in konten, so abgleichen has to return
    // entries of these accounts only.
    for (Kontoart art : {Kontoart::giro, Kontoart::kreditkarte, Kontoart::sparen, Kontoart::depot})
        for (const auto& eintrag : abgeglichen)
            if (eintrag.art == art && !eintrag.archiviert && !nachName.at(eintrag.datei)->geschlossen)
                namen.push_back(eintrag.datei);
    return namen;
}

// The result follows the order of konten, not of gewaehlt; names without an account are ignored.
std::vector<Konto> analyseKonten(const std::vector<std::string>& gewaehlt, const std::vector<Konto>& konten) {
    std::set<std::string> namen(gewaehlt.begin(), gewaehlt.end());
    std::vector<Konto> aus;
    for (const auto& k : konten)
        if (namen.count(k.dateiname)) aus.push_back(k);
    return aus;
}

std::map<std::string, Kontoart> kontoArten(const std::vector<Konto>& konten, const KontenEinstellungen& e) {
    std::map<std::string, Kontoart> arten;
    for (const auto& k : e.abgleichen(konten)) arten.emplace(k.datei, k.art);
    return arten;
}

// A flag rather than s.empty() decides on the separator, so an empty first cell still counts: {"",
// "a"} gives "|a". Row ends are not marked, and a missing table gives the same empty text as one
// without cells.
std::string tabellenStand(const Tabellen& t, std::string_view name) {
    auto it = t.find(name);
    if (it == t.end()) return {};
    std::string s;
    bool erste = true;
    for (const auto& zeile : it->second.zeilen)
        for (const auto& zelle : zeile) {
            if (!erste) s += '|';
            s += zelle;
            erste = false;
        }
    return s;
}

AnalyseSchluessel schluessel(int schritt, const BudgetEinstellungen& b, const std::vector<Konto>& konten,
                             const KontenEinstellungen& e, const Tabellen& t) {
    AnalyseSchluessel s;
    s.aktiv = schritt >= 2;
    s.konten = gewaehlteKonten(b, konten, e);
    // Sorted, so that the same accounts chosen in another order give the same key.
    std::sort(s.konten.begin(), s.konten.end());
    s.monate = b.monate;
    // Counts the bookings of all accounts, not just the chosen ones.
    for (const auto& k : konten) s.bestand += static_cast<std::int64_t>(k.buchungen.size());
    s.tabellen = tabellenStand(t, "FixeAusgabenArten") + "#" + tabellenStand(t, "FixeAusgabenWoerter") + "#" +
                 tabellenStand(t, "EinnahmenArten");
    return s;
}

AnalyseEingaben eingaben(const BudgetEinstellungen& b, const std::vector<Konto>& konten, const KontenEinstellungen& e,
                         const Tabellen& t, const Tag& heute) {
    AnalyseEingaben a;
    a.konten = analyseKonten(gewaehlteKonten(b, konten, e), konten);
    const auto arten = kontoArten(konten, e);
    for (const auto& k : a.konten) {
        auto it = arten.find(k.dateiname);
        // Such an account stays in a.konten, as a credit card does, but enters neither giro nor
        // sparen.
        if (it == arten.end()) continue;
        if (it->second == Kontoart::giro) a.giro.push_back(k);
        if (it->second == Kontoart::sparen || it->second == Kontoart::depot) a.sparen.push_back(k);
    }
    a.zeitraum = zeitraum(b.monate, heute);
    if (auto einnahmen = tabelle(t, "Einnahmen"))
        for (const auto& z : einnahmen->zeilen)
            if (z.size() >= 2)
                if (auto s = getrimmt(z[1]); !s.empty()) a.bekannteArten.insert(s);
    a.einnahmenRegeln = EinnahmenArtRegel::ausTabelle(tabelle(t, "EinnahmenArten"));
    a.fixRegeln = FixArtRegel::ausTabelle(tabelle(t, "FixeAusgabenArten"));
    // Unlike the two rule lists above, the word rules keep their initial value when the table is
    // missing.
    if (auto w = tabelle(t, "FixeAusgabenWoerter")) a.wortRegeln = WortRegel::ausTabelle(w);
    a.heute = heute;
    return a;
}

BudgetAnalyse berechnen(const AnalyseEingaben& e) {
    BudgetAnalyse a;
    const auto& z = e.zeitraum;
    a.einnahmen = Budget::einnahmen(e.giro, e.konten, e.bekannteArten, e.einnahmenRegeln, z.monate, z.von, z.bis,
                                    e.heute.jahr, e.heute.monat);
    // Not limited to the period: recognition is given only the year and month of heute.
    a.fix = FixeAusgaben::erkennen(e.konten, e.fixRegeln, e.wortRegeln, e.heute.jahr, e.heute.monat);
    a.sparen = Budget::einkommenAusKonten(e.sparen, z.monate, z.von, z.bis);
    return a;
}

}  // namespace BudgetRechnung
