#include "core/budget/BudgetKategorie.h"

#include <utility>

namespace {

struct GruppenAngaben {
    std::string_view schluessel;
    std::string_view titel;
};

constexpr std::array<GruppenAngaben, 3> gruppen_{{
    {"needs", "Notwendig"},
    {"wants", "W\u00fcnsche"},
    {"savings", "Sparen"},
}};

struct KategorieAngaben {
    std::string_view titel;
    std::string_view symbol;
    BudgetGruppe::Fall gruppe;
};

constexpr std::array<KategorieAngaben, BudgetKategorie::anzahl> kategorien_{{
    {"Wohnen", "house", BudgetGruppe::needs},
    {"Nebenkosten", "bolt", BudgetGruppe::needs},
    {"Kredite", "building.columns", BudgetGruppe::needs},
    {"Versicherungen", "umbrella", BudgetGruppe::needs},
    {"Steuern", "percent", BudgetGruppe::needs},
    {"Abgaben", "doc.text", BudgetGruppe::needs},
    {"Transport", "car", BudgetGruppe::needs},
    {"Wartung", "wrench.and.screwdriver", BudgetGruppe::needs},
    {"Gesundheit", "cross.case", BudgetGruppe::needs},
    {"Kinder", "figure.and.child.holdinghands", BudgetGruppe::needs},
    {"Tiere", "pawprint", BudgetGruppe::needs},
    {"Sport", "figure.run", BudgetGruppe::needs},
    {"Sonstiges", "questionmark.circle", BudgetGruppe::needs},
    {"Sparen", "banknote", BudgetGruppe::savings},
    {"Unterhaltung", "tv", BudgetGruppe::wants},
    {"Ausgehen", "fork.knife", BudgetGruppe::wants},
    {"Reisen", "airplane", BudgetGruppe::wants},
    {"Kleidung", "tshirt", BudgetGruppe::wants},
}};

}  // namespace

std::optional<BudgetGruppe> BudgetGruppe::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < gruppen_.size(); ++i)
        if (gruppen_[i].schluessel == rawValue) return BudgetGruppe(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<BudgetGruppe, 3>& BudgetGruppe::allCases() {
    static constexpr std::array<BudgetGruppe, 3> alle{{needs, wants, savings}};
    return alle;
}

std::string_view BudgetGruppe::rawValue() const { return gruppen_[fall].schluessel; }
std::string_view BudgetGruppe::titel() const { return gruppen_[fall].titel; }

std::optional<BudgetKategorie> BudgetKategorie::init(std::string_view rawValue) {
    for (std::size_t i = 0; i < anzahl; ++i)
        if (kategorien_[i].titel == rawValue) return BudgetKategorie(static_cast<Fall>(i));
    return std::nullopt;
}

const std::array<BudgetKategorie, BudgetKategorie::anzahl>& BudgetKategorie::allCases() {
    static constexpr auto alle = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<BudgetKategorie, anzahl>{{BudgetKategorie(static_cast<Fall>(I))...}};
    }(std::make_index_sequence<anzahl>());
    return alle;
}

std::string_view BudgetKategorie::titel() const { return kategorien_[fall].titel; }
std::string_view BudgetKategorie::symbol() const { return kategorien_[fall].symbol; }
BudgetGruppe BudgetKategorie::gruppe() const { return kategorien_[fall].gruppe; }
