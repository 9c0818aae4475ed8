#pragma once
// A side file of the task file ("Abhaengigkeiten.csv", "Wiederholung.csv") changed line by line: the
// lines of the tasks the user changed change, every other byte stays (lines of other tasks, unknown
// lines, further cells, byte-order mark, line ends). The phone keeps these files too, and a task it
// added may have its line there before the task file shows it.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/aufgaben/Aufgabe.h"

namespace Nebendatei {

// What a line after the header says to its file's reader: the task id it counts for, and what it
// says of that task (two lines with the same meaning read the same). Nothing: the reader skips it.
struct Bedeutung {
    std::string id;
    std::string wert;
};
using Leser = std::function<std::optional<Bedeutung>(std::string_view zeile)>;

// One task's new line (its cells, without line end), or nothing to take its lines out.
struct Aenderung {
    std::string id;
    std::optional<std::string> zeile;
};

// The changes applied to the text as it is (`platte`; nothing: there is no file). Of a task's
// lines the one its reader uses (the last that counts for the id) is replaced by the new cells,
// keeping its line end and whatever follows its first `zellen` cells; a line that already means
// the same stays as it is. A task without a line gets one after the last line with text, in the
// line end most lines have. Taking out removes every line that counts for the id. A last line
// without line end stays so. A file without header lines gets `kopf` first. Nothing when the
// text would stay as it is (or there is no file and nothing to add).
std::optional<std::string> aendern(const std::optional<std::string>& platte, std::string_view kopf,
                                   std::size_t zellen, const Leser& leser, const std::vector<Aenderung>& aenderungen);

// What the file says of each task of a list, by id (nothing: the task has no line).
using Werte = std::unordered_map<std::string, std::optional<std::string>>;

// The lines to change for a change of the task list from `alt` to `neu` (the values of the lists
// before and after): a task whose value changed gets the line `zeile` makes of its value, or loses
// its lines; a task gone loses its lines; ids that do not read back are left alone. In the order
// of `nachher`, then the tasks gone.
std::vector<Aenderung> aenderungen(const std::vector<Aufgabe>& nachher, const Werte& alt, const Werte& neu,
                                   const std::function<std::string(const std::string& id, const std::string& wert)>& zeile);

// Whether the reader gives the id back unchanged from a line (no ";", no line break, not
// surrounded by blanks, not empty).
bool liestSichZurueck(std::string_view id);

}  // namespace Nebendatei
