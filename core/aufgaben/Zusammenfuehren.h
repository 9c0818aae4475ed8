#pragma once
// Three-way merges of the store's changes with a file changed on disk meanwhile.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/Tabelle.h"

namespace Zusammenfuehren {

// Rows that are equal cell by cell under canonical equivalence hash alike.
struct ZeilenHash {
    std::size_t operator()(const Zeile& zeile) const noexcept;
};
struct ZeilenGleich {
    bool operator()(const Zeile& a, const Zeile& b) const noexcept;
};
using Zaehlung = std::unordered_map<Zeile, std::int64_t, ZeilenHash, ZeilenGleich>;

// Tasks decided one by one, never field by field: a local change wins over the phone's,
// a change on either side keeps a task the other side deleted. Disk order first, then
// the tasks added locally in their order; each id once.
std::vector<Aufgabe> aufgaben(const std::vector<Aufgabe>& basis, const std::vector<Aufgabe>& neu,
                              const std::vector<Aufgabe>& platte);
// Id to its first task; the pointers point into the list.
std::unordered_map<std::string_view, const Aufgabe*> nachId(const std::vector<Aufgabe>& liste);

// The disk's table with the local row changes applied. Columns are matched by name: rows are
// compared on the columns both sides have, the disk's header and order stay (columns only added
// here follow them), a disk row keeps its cells in columns the program does not write, and a row
// changed here takes those cells from the disk row it replaces. A disk without a header gives
// the new table.
Tabelle tabelle(const Tabelle& basis, const Tabelle& neu, const Tabelle& platte);
// Rows as multisets: the disk's rows less those removed locally, then those added locally.
std::vector<Zeile> zeilen(const std::vector<Zeile>& basis, const std::vector<Zeile>& neu,
                          const std::vector<Zeile>& platte);
Zaehlung zaehlen(const std::vector<Zeile>& zeilen);

}  // namespace Zusammenfuehren
