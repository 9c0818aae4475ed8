#pragma once
// The side file "Wiederholung.csv": the rules of repeating tasks for task files
// without a "Repeat" column.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/Wiederholung.h"
#include "core/ordner/TilomaOrdner.h"

namespace WiederholungDatei {

std::string_view dateiname();
// "<id>;<rule>;<day>" (the day only for monthly tasks), or nothing for a task that
// records nothing or whose id would break the line.
std::optional<std::string> zeile(const Aufgabe& aufgabe);
// Header, one line per repeating task, LF after every line, no byte-order mark.
std::string schreiben(const std::vector<Aufgabe>& aufgaben);
// Entries by task id; unknown rule names are skipped line by line.
Wiederholungseintraege lesen(std::string_view text);

// The side file beside the task file; no entries when it is missing or unreadable.
Wiederholungseintraege ausOrdner(const TilomaOrdner& ordner);
// Writes only what changed and creates no file that would record nothing. Throws DateiFehler.
void inOrdnerSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& aufgaben);

// The user's change of rules from `vorher` to `nachher` (the task list before and after it)
// applied to the file as it is (`platte`; nothing: no file): a task whose line (`zeile`; the
// first task of an id counts) changed gets it or loses its lines, and so does a task that is
// gone; every other line keeps its bytes, and a changed line what follows its three cells.
// Nothing when the file stays as it is.
std::optional<std::string> aendern(const std::optional<std::string>& platte, const std::vector<Aufgabe>& vorher,
                                   const std::vector<Aufgabe>& nachher);
// `aendern` over the settled file beside the task file. `vorlage` carries the wait. Throws DateiFehler.
void aenderungSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& vorher,
                        const std::vector<Aufgabe>& nachher, const Schreibweg::Auftrag& vorlage = {});

}  // namespace WiederholungDatei
