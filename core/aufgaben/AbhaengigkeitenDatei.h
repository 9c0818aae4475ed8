#pragma once
// The side file "Abhaengigkeiten.csv": each task's predecessor, shared with the phone application.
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

}  // namespace AbhaengigkeitenDatei
