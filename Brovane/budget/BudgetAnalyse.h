#pragma once
// What the budget wizard computes from the account files, the inputs it takes
// as copies into the background and the key that says when to compute again.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/budget/Budget.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/FixArtRegel.h"
#include "core/budget/FixeAusgaben.h"
#include "core/budget/WortRegel.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Konto.h"
#include "core/konten/Kontoart.h"

struct BudgetAnalyse {
    std::vector<BudgetEinnahme> einnahmen;
    FixeAusgaben fix;
    Dezimal sparen;
};

struct AnalyseSchluessel {
    bool aktiv = false;
    std::vector<std::string> konten;  // sorted
    std::int64_t monate = 0;          // as stored
    std::int64_t bestand = 0;         // bookings of all accounts
    std::string tabellen;             // the three rule tables as text

    bool operator==(const AnalyseSchluessel&) const = default;
};

// Value copies only: the computation touches nothing shared.
struct AnalyseEingaben {
    std::vector<Konto> konten;
    std::vector<Konto> giro;
    std::vector<Konto> sparen;
    BudgetZeitraum zeitraum;
    std::set<std::string> bekannteArten;
    std::vector<EinnahmenArtRegel> einnahmenRegeln;
    std::vector<FixArtRegel> fixRegeln;
    std::optional<std::vector<WortRegel>> wortRegeln;
    Tag heute;
};

namespace BudgetRechnung {

using Tabellen = std::map<std::string, Tabelle, std::less<>>;

// A hand-edited count beyond this many months counts as this many.
inline constexpr std::int64_t hoechstMonate = 1200;

// The m full months before today's month; m below 2 counts as 1.
BudgetZeitraum zeitraum(std::int64_t monate, const Tag& heute);

// The settings' list when set (also when empty), otherwise the suggestion.
std::vector<std::string> gewaehlteKonten(const BudgetEinstellungen& b, const std::vector<Konto>& konten,
                                         const KontenEinstellungen& e);
// The accounts named in `gewaehlt`, in the model's order.
std::vector<Konto> analyseKonten(const std::vector<std::string>& gewaehlt, const std::vector<Konto>& konten);
// One kind per account file; the first aligned entry wins.
std::map<std::string, Kontoart> kontoArten(const std::vector<Konto>& konten, const KontenEinstellungen& e);

// Every cell of every data row joined with "|"; empty for a missing table.
std::string tabellenStand(const Tabellen& t, std::string_view name);

AnalyseSchluessel schluessel(int schritt, const BudgetEinstellungen& b, const std::vector<Konto>& konten,
                             const KontenEinstellungen& e, const Tabellen& t);

AnalyseEingaben eingaben(const BudgetEinstellungen& b, const std::vector<Konto>& konten, const KontenEinstellungen& e,
                         const Tabellen& t, const Tag& heute);

BudgetAnalyse berechnen(const AnalyseEingaben& e);

}  // namespace BudgetRechnung
