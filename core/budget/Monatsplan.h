#pragma once
// The monthly spending plan of the main giro account: expected incomes, recurring
// debits due this month, own items and the household allowance.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/budget/BudgetPosten.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/FixeAusgaben.h"
#include "core/budget/PlanEinstellungen.h"
#include "core/konten/Konto.h"

struct PlanZeile {
    enum class Art { ausgabe, einnahme, budget };
    static std::string_view rawValue(Art art);

    std::string id;  // "e|kind", "a|name", "p|name" or "budget"
    std::string name;
    std::string kategorie;
    Art art = Art::ausgabe;
    Dezimal betrag;  // signed as on the account
    std::optional<Dezimal> gebucht;
    std::string konto;

    bool erledigt(const std::set<std::string>& abgehakt) const;
    bool operator==(const PlanZeile&) const = default;
};

struct Monatsplan {
    std::string hauptgiro;
    Dezimal saldo;
    std::vector<PlanZeile> zeilen;
    std::string monatsSchluessel;  // "12026-03"

    // The account named in the settings, else the candidate with the most bookings
    // since the same month a year ago (the first of equal ones).
    static std::optional<Konto> hauptgiroKonto(const std::vector<Konto>& giroKonten,
                                               const PlanEinstellungen& einstellungen, std::int64_t jahr,
                                               std::int64_t monat);
    static Monatsplan erstellen(const std::vector<Konto>& konten, const std::vector<Konto>& giroKonten,
                                const FixeAusgaben& fixeAusgaben,
                                const std::vector<Einnahmenregel::Erwartung>& einnahmen,
                                const PlanEinstellungen& einstellungen, const std::vector<BudgetPosten>& posten,
                                const Tag& heute);

    Dezimal offenSumme(const std::set<std::string>& abgehakt) const;
    Dezimal saldoAmMonatsende(const std::set<std::string>& abgehakt) const;
};
