/*
 * Gives each plan category its raw text and German title, and finds categories by raw or phone
 * text. The enum value is the index into one table, so both must keep the same order. The case fun
 * is the border between fixed and variable categories.
 */
#include "core/budget/PlanKategorie.h"

#include "core/basis/Unicode.h"

namespace {

struct Angaben {
    std::string_view roh;
    std::string_view titel;
};

// Row i belongs to the case with value i. A forgotten row would still compile and leave an empty
// raw text in the last place.
constexpr std::array<Angaben, PlanKategorie::anzahl> tabelle{{
    {"housing", "Wohnen"},
    {"loans", "Kredite"},
    {"savings", "Sparen"},
    {"insurance", "Versicherungen"},
    {"pensions", "Rentenversicherungen"},
    {"transport", "Transport"},
    {"utilities", "Nebenkosten"},
    {"communication", "Kommunikation"},
    {"subscriptions", "Abonnements"},
    {"kids", "Familie und Gesundheit"},
    {"donations", "Spenden"},
    {"fun", "Spa\u00df"},
    {"household", "Haushalt"},
    {"clothing", "Kleidung"},
    {"care", "Pflege"},
}};

}  // namespace

std::optional<PlanKategorie> PlanKategorie::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < tabelle.size(); ++i)
        if (tabelle[i].roh == rawValue) return PlanKategorie(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<PlanKategorie, PlanKategorie::anzahl>& PlanKategorie::allCases() {
    static const std::array<PlanKategorie, anzahl> faelle = [] {
        std::array<PlanKategorie, anzahl> a{};
        for (std::size_t i = 0; i < anzahl; ++i) a[i] = PlanKategorie(static_cast<Fall>(i));
        return a;
    }();
    return faelle;
}

const std::vector<PlanKategorie>& PlanKategorie::festeKategorien() {
    // fun has the value 11, so the first 11 cases are fixed and the last 4 variable, in line with
    // istVariabel.
    static const std::vector<PlanKategorie> k(allCases().begin(), allCases().begin() + fun);
    return k;
}

const std::vector<PlanKategorie>& PlanKategorie::variableKategorien() {
    static const std::vector<PlanKategorie> k(allCases().begin() + fun, allCases().end());
    return k;
}

PlanKategorie PlanKategorie::ausTelefonKategorie(std::string_view text) {
    const std::string k = Unicode::klein(Unicode::trimmen(text));
    // Neither text has a row, so without this line both would end up as utilities, a fixed
    // category.
    if (k == "vacation" || k == "dining") return fun;
    return init(k).value_or(utilities);
}

std::string_view PlanKategorie::rawValue() const { return tabelle[fall].roh; }

std::string_view PlanKategorie::titel() const { return tabelle[fall].titel; }
