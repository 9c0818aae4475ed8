#pragma once
// Reader and writer of the task file "Aufgaben.csv".
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Tabelle.h"
#include "core/aufgaben/Wiederholung.h"

namespace AufgabenCSV {

// The 24 columns written, in order.
const std::array<std::string_view, 24>& kopf();
// What a first row needs to be taken as the task file's header (for CSV::lesen): a title column.
const std::vector<std::string>& kopfSpalten();

// Header names (trimmed, lower-cased) to their first column.
struct Spalten {
    std::unordered_map<std::string, std::size_t> index;

    static Spalten aus(const Zeile& kopf);
    // The name is lower-cased before the lookup.
    std::optional<std::size_t> finden(std::string_view name) const;

    // The columns the row reader uses, looked up once per table.
    static constexpr std::size_t anzahlBekannt = 25;
    std::array<std::optional<std::size_t>, anzahlBekannt> bekannt{};
};

// Tasks of the table; without a "Repeat" column the rules come from the side file's entries.
std::vector<Aufgabe> lesen(const Tabelle& tabelle, const Wiederholungseintraege& wiederholungen);
// Rows in file order; rows without a title are left out.
std::vector<Aufgabe> aufgabenAusTabelle(const Tabelle& tabelle);
// One row; `position` is the row's index below the header, which names a row without id.
std::optional<Aufgabe> zeileLesen(const Zeile& zeile, const Spalten& spalten, std::size_t position);
bool hatRepeatSpalte(const Tabelle& tabelle);
// The cell trimmed of white space and line breaks, or empty for a missing column or cell.
std::string_view zelle(const Zeile& zeile, const Spalten& spalten, std::string_view name);
// "Importance" and "Urgency": 3 or nothing.
std::optional<std::int64_t> markeLesen(std::string_view zelle);
// Stable id of a row without one, from its cells and position.
std::string abgeleiteteId(const Zeile& zeile, std::size_t position);

Tabelle schreiben(const std::vector<Aufgabe>& aufgaben);
// The same over the file as read (`platte`; none: no file): after the 24 columns follow the columns
// of the file that the reader does not look up, in the file's order, each task with the cells of
// the row of its id (the k-th task of an id, the k-th such row); a task without a row gets empty ones.
Tabelle schreiben(const std::vector<Aufgabe>& aufgaben, const Tabelle* platte);
Zeile zeileSchreiben(const Aufgabe& aufgabe);
std::string repeatText(const Aufgabe& aufgabe);
// "%04d-%02d-%02d"; empty for nothing.
std::string isoDatum(const std::optional<Tag>& tag);

}  // namespace AufgabenCSV
