#pragma once
// Matching export rows with account rows, proposing target accounts and planning an import.
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/konten/Export.h"
#include "core/konten/ImportPlan.h"
#include "core/konten/Konto.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

namespace Import {

// The match key of a row in the account-table layout: day, text, amount and counterparty.
struct Schluessel {
    std::optional<Tag> datum;
    std::string text;  // normalised, lower-cased description
    Dezimal betrag;    // rounded to cents
    std::string gegen; // normalised, lower-cased counterparty

    static Schluessel ausZeile(const Zeile& zeile);
    bool operator==(const Schluessel&) const = default;
};

// The cell trimmed, with every run of white space turned into one blank; "" for a missing cell.
std::string zelle(const Zeile& zeile, std::size_t position);

// How many converted export rows the account already holds.
std::int64_t vorhandeneZeilen(const Export& exportDatei, const Konto& konto);
// The open account sharing the most IBANs with the export (the earliest on a tie); the result
// points into `konten`.
const Konto* zielNachIban(const Export& exportDatei, const std::vector<Konto>& konten);
// Candidate targets, best first: by IBAN, else by the bank's words in the file name and the rows
// already present.
std::vector<const Konto*> zielKandidaten(const Export& exportDatei, const std::vector<Konto>& konten);

// Throws ImportFehler. Without a target the export goes into a new file (`neuerName`, else
// "Konto_Neu.csv").
ImportPlan planen(const Export& exportDatei, const Konto* ziel, const std::optional<std::string>& neuerName = {});

Dezimal summe(const std::vector<Zeile>& zeilen, std::optional<std::size_t> spalte, const Dezimal& vorzeichen);
// The first export day on which the account holds nothing the export lacks.
std::optional<Tag> fensterBeginn(const std::vector<Zeile>& exportZeilen, const std::vector<Zeile>& zielZeilen);
// When the account reaches past the export: the window's days on which it holds rows the export lacks.
std::set<Tag> abweichendeTage(const std::vector<Zeile>& exportZeilen, const std::vector<Zeile>& zielZeilen,
                              const Tag& beginn, const Tag& bis);

}  // namespace Import

template <>
struct std::hash<Import::Schluessel> {
    std::size_t operator()(const Import::Schluessel& s) const noexcept;
};
