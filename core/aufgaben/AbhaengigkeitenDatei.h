#pragma once
// The side file "Abhaengigkeiten.csv": each task's predecessor, shared with the phone application.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/basis/IdMenge.h"
#include "core/ordner/TilomaOrdner.h"

// Task id to the id of its predecessor.
using Vorgaengerkarte = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

namespace AbhaengigkeitenDatei {

std::string_view dateiname();
// Malformed lines are skipped, the later of two lines for one id counts, and of a ring
// of links the one written last is dropped, so that every chain has a head.
Vorgaengerkarte lesen(std::string_view text);
// "ID;Vorgaenger", then one line per task of the list (the first of an id) that follows
// another task of the list, LF after every line. Links that would not read back as
// written (ids with ";", line breaks or surrounding blanks) and links that would close
// a ring are left out.
std::string schreiben(const std::vector<Aufgabe>& aufgaben);
// The task with its predecessor from the map; none when the map has no entry.
Aufgabe vorgaengerSetzen(const Vorgaengerkarte& karte, Aufgabe aufgabe);

// The side file beside the task file; no links when it is missing or unreadable.
Vorgaengerkarte ausOrdner(const TilomaOrdner& ordner);
// Writes only what changed and creates no file that would record nothing. Throws DateiFehler.
void inOrdnerSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& aufgaben);

// The user's change of links from `vorher` to `nachher` (the task list before and after it)
// applied to the file as it is (`platte`; nothing: no file): a task whose link changed gets
// its line "<id>;<predecessor>" or loses its lines, and so does a task that is gone; every
// other line keeps its bytes. A link counts as `schreiben` writes one; a new link that would
// close a ring with the file's links is left out. Nothing when the file stays as it is.
std::optional<std::string> aendern(const std::optional<std::string>& platte, const std::vector<Aufgabe>& vorher,
                                   const std::vector<Aufgabe>& nachher);
// `aendern` over the settled file beside the task file. `vorlage` carries the wait. Throws DateiFehler.
void aenderungSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& vorher,
                        const std::vector<Aufgabe>& nachher, const Schreibweg::Auftrag& vorlage = {});

}  // namespace AbhaengigkeitenDatei
