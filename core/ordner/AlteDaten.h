#pragma once
// The former version's support files (backups, holiday cache) copied into the
// program's support folder: every regular file the new folder lacks, never
// replacing anything.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "plattform/Fehler.h"

enum class AlteDatenFehlerFall { eigenerOrdner };

class AlteDatenFehler : public FehlerMitFall<AlteDatenFehlerFall> {
public:
    using FehlerMitFall::FehlerMitFall;
};

namespace AlteDaten {

// The refusal of a source that is the support folder, holds it or lies inside it.
inline constexpr const char* eigenerOrdnerText =
    "Das ist schon der Ordner der App. Bitte den Ordner „Mervask“ unter Library › Application Support wählen.";

// Relative folder paths that are not copied with anything below them ("Zeitmaschine").
const std::set<std::string>& ausgelassen();

// Copies every regular file below `quelle` that `ziel` lacks to the same relative path and
// returns how many were copied; 0 when the source cannot be opened. Files whose name begins
// with ".", links, devices, FIFOs and sockets and the folder "Zeitmaschine" at the top are
// passed over. Each file is written under a hidden temporary name (0600) and moved in without
// replacing; new folders get 0700. Throws AlteDatenFehler (eigenerOrdner) when the folders
// overlap, and DateiFehler naming the relative path when a folder or a copy fails; the files
// copied before it stay.
std::int64_t uebernehmen(const std::filesystem::path& quelle, const std::filesystem::path& ziel);

}  // namespace AlteDaten
