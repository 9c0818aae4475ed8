#pragma once
// "Zeitstrahl.csv": the timeline's planned entries as a table of the shared folder.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/ordner/Schreibweg.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/vermoegen/ZeitstrahlEintrag.h"
#include "plattform/Fehler.h"

enum class ZeitstrahlFehlerFall { nichtLesbar, spalteFehlt };

// A "Zeitstrahl.csv" that exists but must not be used: taking it for empty or missing
// would let the next write replace every entry.
class ZeitstrahlFehler : public FehlerMitFall<ZeitstrahlFehlerFall> {
public:
    // The whole message, naming the file.
    static ZeitstrahlFehler nichtLesbar(const std::string& meldung);
    static ZeitstrahlFehler spalteFehlt(std::string_view spalte);

private:
    using FehlerMitFall::FehlerMitFall;
};

namespace ZeitstrahlDatei {

inline constexpr std::string_view dateiname = "Zeitstrahl.csv";
inline constexpr std::size_t maxBytes = 16u * 1024 * 1024;

// Rows to entries. Throws ZeitstrahlFehler::spalteFehlt when "Spalte", "Titel", "Betrag"
// or "Datum" is missing; rows with an unknown column or an unreadable date are dropped.
std::vector<ZeitstrahlEintrag> tabelleLesen(const Tabelle& tabelle);
// The same; `ohneId` gets the id given to each row read without an "ID", with that row's
// position among the data rows. Such ids live only in memory; each is made from what its row
// holds (ZeitstrahlZeilenId), so it stays the same at every read while the row does.
std::vector<ZeitstrahlEintrag> tabelleLesen(const Tabelle& tabelle, std::map<std::string, std::size_t>* ohneId);

// One entry changed in the table as it is: its row is the first whose "ID" is `id`, else, for an
// id made for a row without one, the row without id it is made from; `position` is not used (a
// place hits another row once the phone removed or added one). `f` gets that row's entry (none
// when there is no such row) and returns the new one (none: the row goes). The new entry takes
// the row's place or is appended; every other row, unknown columns and the row's own unknown
// cells stay. Throws ZeitstrahlFehler when the table lacks a needed column, and when no row
// holds what the made id stands for any more (nothing is changed then).
using Aenderung = std::function<std::optional<ZeitstrahlEintrag>(const std::optional<ZeitstrahlEintrag>&)>;
struct Geaendert {
    std::optional<std::size_t> zeile;  // the row found, before the change
    bool entfernt = false;
};
// An entry found keeps the bytes of each cell whose value the change left as it was.
Geaendert aendern(Tabelle& tabelle, const std::string& id, std::optional<std::size_t> position, const Aenderung& f);
// The same over the file's settled bytes (nothing: no file): the new bytes, in which only the cells
// the change gave another value differ (CSV::schreibenWie). Throws ZeitstrahlFehler as above.
std::string aendern(const std::optional<std::string>& platte, const std::string& id, std::optional<std::size_t> position,
                    const Aenderung& f);
// Header and one row per entry; ";", byte-order mark, CR LF.
Tabelle tabelle(const std::vector<ZeitstrahlEintrag>& eintraege);

// The bytes of the file to entries; throws ZeitstrahlFehler (nichtLesbar, spalteFehlt).
std::vector<ZeitstrahlEintrag> ausDaten(std::string_view bytes);
// The bytes as a table; throws ZeitstrahlFehler::nichtLesbar.
Tabelle tabelleAusDaten(std::string_view bytes);
std::string daten(const std::vector<ZeitstrahlEintrag>& eintraege);

// Nothing when the file does not exist; throws ZeitstrahlFehler when it exists but
// cannot be read or used.
std::optional<std::vector<ZeitstrahlEintrag>> lesen(const std::filesystem::path& datei);
// The entries `f` makes of those in the file, applied the one way (Schreibweg) to the file as it
// is once it has settled: rows of entries `f` keeps keep their bytes, an entry changed gets only
// its changed cells written, rows the reader leaves out and unknown columns stay. Creates the
// folder when needed. Returns the entries the file holds afterwards. Throws DateiFehler, and
// ZeitstrahlFehler for a file that cannot be used (it is never replaced).
using ListenAenderung = std::function<std::vector<ZeitstrahlEintrag>(std::vector<ZeitstrahlEintrag>)>;
std::vector<ZeitstrahlEintrag> listeAendern(const std::filesystem::path& datei, const ListenAenderung& f,
                                            const Schreibweg::Auftrag& vorlage = {});

// The same for the file in the shared folder's evaluations folder (never the root).
std::filesystem::path pfad(const TilomaOrdner& ordner);
std::optional<std::vector<ZeitstrahlEintrag>> lesen(const TilomaOrdner& ordner);
std::vector<ZeitstrahlEintrag> listeAendern(const TilomaOrdner& ordner, const ListenAenderung& f,
                                            const Schreibweg::Auftrag& vorlage = {});

// A map of an entry as cell text: "2030=0,00 €|2030-03=500,00 €", sorted by key.
std::string zuordnungText(const ZeitstrahlEintrag::Zuordnung& zuordnung);
// Unreadable pieces are dropped; a key given twice takes the later amount.
ZeitstrahlEintrag::Zuordnung zuordnungLesen(std::string_view text);

}  // namespace ZeitstrahlDatei
