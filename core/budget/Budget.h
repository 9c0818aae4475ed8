#pragma once
// The budget analysis over chosen accounts and a period of past months: incomes,
// expense rows by group and category, items that start later, and what is left.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"
#include "core/budget/BudgetEinstellungen.h"
#include "core/budget/BudgetKategorie.h"
#include "core/budget/BudgetPosten.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/FixeAusgaben.h"
#include "core/budget/Rhythmus.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Konto.h"

struct BudgetZeitraum {
    std::int64_t monate = 1;
    std::int64_t von = 0;  // month index of the first month
    std::int64_t bis = 0;  // month index of the last month, the one before the reference month

    static BudgetZeitraum init(std::int64_t monate, std::int64_t jahr, std::int64_t monat);
    bool enthaelt(std::int64_t monatsIndex) const { return von <= monatsIndex && monatsIndex <= bis; }
    bool operator==(const BudgetZeitraum&) const = default;
};

struct BudgetEinnahme {
    std::string art;
    Dezimal proMonat;
    std::int64_t monate = 0;
    bool vorgeschlagen = false;
    bool operator==(const BudgetEinnahme&) const = default;
};

struct BudgetEinnahmeZeile {
    std::string art;
    std::optional<Dezimal> erkannt;
    Dezimal betrag;
    bool aktiv = false;
    bool vorgeschlagen = false;
    bool eigene = false;

    bool geaendert() const { return erkannt && *erkannt != betrag; }
    bool operator==(const BudgetEinnahmeZeile&) const = default;
};

struct BudgetAusgabe {
    std::string name;
    Rhythmus rhythmus;
    Dezimal betrag;
    std::string konto;
    BudgetKategorie kategorie;
    BudgetGruppe gruppe;
    bool kategorieGewaehlt = false;
    bool gruppeGewaehlt = false;
    bool aktiv = true;
    bool eigene = false;
    bool kuenftig = false;
    std::optional<Tag> ab;
    std::optional<Tag> bis;

    Dezimal proMonat() const;
    bool operator==(const BudgetAusgabe&) const = default;
};

struct BudgetKategorieSumme {
    BudgetKategorie kategorie;
    Dezimal summe;
    bool operator==(const BudgetKategorieSumme&) const = default;
};

struct BudgetZeile {
    BudgetGruppe gruppe;
    Dezimal summe;
    std::optional<double> anteil;
    std::vector<BudgetKategorieSumme> kategorien;
    bool operator==(const BudgetZeile&) const = default;
};

struct BudgetErgebnis {
    Dezimal einkommen;
    std::vector<BudgetZeile> zeilen;  // needs, wants, savings
    Dezimal kuenftig;
    Dezimal uebrig;

    Dezimal summe() const;
    bool operator==(const BudgetErgebnis&) const = default;
};

namespace Budget {

inline constexpr std::string_view sparenName = "Sparen (Einzahlungen auf Sparen- und Depot-Konten)";
const std::vector<std::pair<std::int64_t, std::string_view>>& zeitraeume();

// "Mär 2025"
std::string monatsText(std::int64_t monatsIndex);
// "Mär 2025 – Feb 2026"
std::string zeitraumText(const BudgetZeitraum& zeitraum);
// A number typed as floating point, through its "%.2f" text; 0 when that does not read
// or its cents do not fit 64 bits.
Dezimal ausDouble(double wert);
double alsDouble(const Dezimal& wert);

// File names of the giro, card, savings and depot accounts, group by group.
std::vector<std::string> konten(const std::vector<KontoEinstellung>& einstellungen, const std::vector<Konto>& konten);

std::vector<BudgetEinnahme> einnahmen(const std::vector<Konto>& gewaehlt, const std::vector<Konto>& alleKonten,
                                      const std::set<std::string>& bekannteArten,
                                      const std::vector<EinnahmenArtRegel>& regeln, std::int64_t monate,
                                      std::int64_t von, std::int64_t bis, std::int64_t jahr, std::int64_t monat);
std::optional<BudgetEinnahme> einnahmeAusPosten(const std::string& art, const std::vector<Einnahmenregel::Posten>& posten,
                                                std::int64_t monate, std::int64_t mindestMonate);
// The kind text without a trailing "End-to-End-Ref.:"; unchanged when nothing else is left.
std::string artBereinigt(std::string_view art);

std::vector<BudgetEinnahmeZeile> einnahmeZeilen(const std::vector<BudgetEinnahme>& einnahmen,
                                                const BudgetEinstellungen& einstellungen);
Dezimal einkommen(const std::vector<BudgetEinnahmeZeile>& zeilen, const BudgetEinstellungen& einstellungen);
// Average monthly sum of the credits of 50 or more in the period.
Dezimal einkommenAusKonten(const std::vector<Konto>& konten, std::int64_t monate, std::int64_t von, std::int64_t bis);

std::vector<BudgetAusgabe> ausgaben(const FixeAusgaben& fixeAusgaben, const std::vector<BudgetPosten>& posten,
                                    const Dezimal& sparBetrag, const BudgetEinstellungen& einstellungen,
                                    const BudgetZeitraum& zeitraum, const Tag& heute);
BudgetErgebnis ergebnis(const Dezimal& einkommen, const std::vector<BudgetAusgabe>& ausgaben);

}  // namespace Budget
