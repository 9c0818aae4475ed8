#pragma once
// Own budget items, table "BudgetPosten": recurring expenses that no account shows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/budget/BudgetKategorie.h"
#include "core/budget/Rhythmus.h"

struct BudgetPosten {
    std::string name;
    Dezimal betrag;  // one payment, never negative when read
    Rhythmus rhythmus;
    BudgetGruppe gruppe;
    std::optional<Tag> ab;   // first due date and first day the item applies
    std::optional<Tag> bis;  // last day the item applies
    std::string notiz;
    bool plan = false;  // shown in the monthly spending plan
    std::string stichwort;

    // "Name", "Betrag", "Rhythmus", "Gruppe", "Ab", "Bis", "Notiz", "Plan", "Stichwort"
    static const Zeile& kopf();
    static std::vector<BudgetPosten> ausTabelle(const std::optional<Tabelle>& tabelle);
    static std::optional<BudgetPosten> ausZeile(const Zeile& zeile, const Tabelle& tabelle);
    static Zeile zeile(const BudgetPosten& posten);
    // A new table of the nine columns, rows in list order.
    static Tabelle tabelle(const std::vector<BudgetPosten>& posten);
    // The trimmed cell of the named column; empty when the column or cell is missing.
    static std::string zelleInSpalte(const Zeile& zeile, std::string_view name, const Tabelle& tabelle);

    bool giltAm(const Tag& tag) const;
    // Known but not counting yet on that day.
    bool beginntSpaeter(const Tag& tag) const;
    bool faelligIm(std::int64_t jahr, std::int64_t monat) const;
    Dezimal proMonat() const;

    bool operator==(const BudgetPosten&) const = default;
};
