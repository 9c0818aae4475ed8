#pragma once
// The side file "Wiederholung.csv": the rules of repeating tasks for task files
// without a "Repeat" column.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Aufgabe.h"
#include "core/Wiederholung.h"

namespace WiederholungDatei {

std::string_view dateiname();
// "<id>;<rule>;<day>" (the day only for monthly tasks), or nothing for a task that
// records nothing or whose id would break the line.
std::optional<std::string> zeile(const Aufgabe& aufgabe);
// Header, one line per repeating task, LF after every line, no byte-order mark.
std::string schreiben(const std::vector<Aufgabe>& aufgaben);
// Entries by task id; unknown rule names are skipped line by line.
Wiederholungseintraege lesen(std::string_view text);

}  // namespace WiederholungDatei
