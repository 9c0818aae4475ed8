/*
 * Holds the fixed data of the program's areas in one table and answers the lookups of Funktion
 * from it. The case number is the row index in both directions: angaben goes from case to row,
 * init from a matching key back to the case. Row order and declaration order must therefore change
 * together. The returned views point at string literals and stay valid for the whole run.
 */
#include "core/programm/Funktion.h"

#include <utility>

namespace {

// One row of the table. Only schluessel identifies an area: the title "Nebenkosten" appears in two
// rows, and two areas name the table "FixeAusgabenArten".
struct Angaben {
    std::string_view schluessel;
    std::string_view titel;
    std::string_view symbol;
    // tabelle() turns the empty text into nothing.
    std::string_view tabelle;  // empty: the area shows no table
};

// In declaration order of Funktion::Fall.
constexpr std::array<Angaben, Funktion::anzahl> tabelle_{{
    {"ausgaben", "Ausgaben", "eurosign.circle", "Ausgaben"},
    {"nebenkosten", "Nebenkosten", "bolt", "Nebenkosten"},
    {"gewohnheiten", "Gewohnheiten", "repeat", "Gewohnheiten"},
    {"journal", "Journal", "book", "Journal"},
    {"aufgaben", "Aufgaben", "checklist", "Aufgaben"},
    {"karten", "Karten", "creditcard", "Karten"},
    {"passwoerter", "Passwörter", "key.horizontal", ""},
    {"kalender", "Kalender", "calendar", ""},
    {"urlaub", "Urlaub", "airplane", ""},
    {"einnahmen", "Einnahmen", "arrow.down.circle", "Einnahmen"},
    {"budget", "Budget", "chart.pie", ""},
    {"nebenkostenAuswertung", "Nebenkosten", "bolt", ""},
    {"fixeAusgaben", "Fixe Ausgaben", "calendar.badge.clock", "FixeAusgabenArten"},
    {"ausgabenPlan", "Ausgaben Plan", "list.clipboard", ""},
    {"vermoegen", "Vermögen", "scalemass", ""},
    {"essensVorschlaege", "Essen-Vorschläge", "fork.knife", "EssensVorschläge"},
    {"ausgabenVorschlaege", "Ausgaben-Vorschläge", "text.badge.plus", "AusgabenVorschläge"},
    {"projekte", "Aufgaben: Projekte", "folder.badge.gearshape", ""},
    {"einnahmenArten", "Einnahmen: Arten", "arrow.down.circle", "EinnahmenArten"},
    {"fixeAusgabenZuordnen", "Fixe Ausgaben: Zuordnen", "checklist.checked", ""},
    {"fixeAusgabenArten", "Fixe Ausgaben: Arten", "tag", "FixeAusgabenArten"},
    {"fixeAusgabenWoerter", "Fixe Ausgaben: Wörter", "textformat.abc", "FixeAusgabenWoerter"},
    {"budgetPosten", "Budget: Eigene Posten", "square.and.pencil", "BudgetPosten"},
    {"einstellungenBereich", "Einstellungen", "gearshape", ""},
    {"kontenUebersicht", "Übersicht", "building.columns", ""},
}};

// The inner cast uses the conversion to Fall, the outer one makes it an index. There is no range
// check, so f must hold a declared case; a row left out of the table would yield empty texts,
// because the array fills up with empty rows.
const Angaben& angaben(Funktion f) { return tabelle_[static_cast<std::size_t>(static_cast<Funktion::Fall>(f))]; }

}  // namespace

std::optional<Funktion> Funktion::init(std::string_view rawValue) {
    // The row number becomes the case: "karten" is found in row 5 and gives Funktion::karten. An
    // empty text matches no row.
    for (std::size_t i = 0; i < anzahl; ++i)
        if (tabelle_[i].schluessel == rawValue) return Funktion(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<Funktion, Funktion::anzahl>& Funktion::allCases() {
    // Expands the indices 0 to anzahl - 1 into the cases at compile time, so a new case needs no
    // entry here, only a raised anzahl. Seitenleiste::tilomaStandard takes the first seven
    // elements and so depends on this order.
    static constexpr auto alle = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Funktion, anzahl>{{Funktion(static_cast<Fall>(I))...}};
    }(std::make_index_sequence<anzahl>());
    return alle;
}

std::string_view Funktion::rawValue() const { return angaben(*this).schluessel; }
std::string_view Funktion::titel() const { return angaben(*this).titel; }
std::string_view Funktion::symbol() const { return angaben(*this).symbol; }

std::optional<std::string_view> Funktion::tabelle() const {
    // Key and table name can differ: "fixeAusgaben" gives "FixeAusgabenArten", "kalender" gives
    // nothing.
    const auto t = angaben(*this).tabelle;
    if (t.empty()) return std::nullopt;
    return t;
}
