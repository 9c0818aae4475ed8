#pragma once
// The shared folder "Tiloma": where its data files live, its set-up, and its
// tables read and written under file coordination. Keeps no state but the
// root: the phone application may change the folder between any two calls.
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/basis/JsonAenderung.h"
#include "core/basis/Tabelle.h"
#include "core/ordner/Ordnerplan.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/Schreibweg.h"

struct TilomaOrdner {
    std::filesystem::path wurzel;

    // Its files change only the one way (Schreibweg) from now on; plain writes inside it are refused.
    explicit TilomaOrdner(std::filesystem::path wurzel);

    // The tables the phone application keeps, without ".csv".
    static constexpr std::array<std::string_view, 17> tabellenNamen = {
        "FixeAusgabenArten", "FixeAusgabenWoerter", "EinnahmenArten",     "BudgetPosten",
        "Aufgaben",          "Gewohnheiten",        "GewohnheitenListe",  "Ausgaben",
        "AusgabenVorschl\u00e4ge", "BudgetPlan",    "BudgetPlanPruefen",  "Einnahmen",
        "EssensVorschl\u00e4ge",   "Journal",       "Karten",             "Nebenkosten",
        "EVLadungen",
    };
    static constexpr std::size_t maxTabellenBytes = 64u * 1024 * 1024;

    // File names are single path components; any other name (empty, ".", "..",
    // with "/" or NUL) throws DateiFehler from every operation taking one.

    // Where to read a file: its planned place, or a copy in the root while the
    // planned copy is missing or older.
    std::filesystem::path url(std::string_view dateiname) const;
    // Where to write a file: always its planned place.
    std::filesystem::path zielUrl(std::string_view dateiname) const;
    std::filesystem::path csvUrl(std::string_view tabelle) const;
    std::filesystem::path ordnerplanUrl() const;
    // "Ordner.json" read plainly and completed, or the defaults.
    Ordnerplan ordnerplan() const;
    std::filesystem::path ordnerUrl(std::string_view schluessel) const;
    // Content modification time; time_point::min() when it cannot be read.
    static std::chrono::system_clock::time_point aenderungsdatum(const std::filesystem::path& datei);

    // "Tiloma.json" in the root, or one of the tables in its place or the root.
    bool enthaeltDaten() const;
    // Completes and writes the plan, creates its folders and sorts loose root
    // files into them. Nothing when the plan file does not decode (it is left
    // as it is) or a folder or the plan cannot be written.
    std::optional<Ordnerplan> einrichten() const;
    // Moves root files into their planned folders; never replaces a file.
    void dateienEinordnen(const Ordnerplan& plan) const;

    // Throws DateiFehler (nichtGefunden for a missing file) or ImportFehler. `kopfSpalten` as
    // for CSV::lesen: the columns the table's reader needs.
    // Without `kopfSpalten`, the columns the program's reader of that table needs (kopfSpaltenVon).
    Tabelle tabelleLesen(std::string_view tabelle, const std::vector<std::string>& kopfSpalten = {}) const;
    // The columns a table's reader needs: a first row holding them is the header, however
    // much a later row's text looks like a bank's header ("*": any first row, for a table
    // read by position). Empty for tables without a reader.
    static std::vector<std::string> kopfSpaltenVon(std::string_view tabelle);
    // Every write into the folder goes the one way (Schreibweg): settled read, the change applied to
    // the file as read, read-back, loss guard, last check, replace. `vorlage` carries the wait (times,
    // clock, what runs while waiting), the backup and the loss guard's folder; the file's place,
    // form and change are filled in here. All create the planned folder when missing and throw
    // DateiFehler (nichtSchreibbar) naming the file; a file that exists but does not read is never
    // replaced.

    // Any file of the folder: `aendern` gets the settled bytes of `quelle` (empty: `ziel`).
    Schreibweg::Ergebnis dateiAendern(const std::filesystem::path& ziel, Schreibweg::Form form,
                                      const Schreibweg::Aenderung& aendern, const Schreibweg::Auftrag& vorlage = {},
                                      const std::filesystem::path& quelle = {}) const;
    // A table over the file as it is: lines up to the header, blank lines and unchanged rows keep
    // their bytes. `waehlen` gets the table a read would take now (the copy `url` names; none when
    // there is no file) once it has settled, and gives the one to write to the planned place,
    // which is returned.
    Tabelle tabelleBewahrendSchreiben(std::string_view name,
                                      const std::function<Tabelle(const Tabelle* platte)>& waehlen,
                                      const Schreibweg::Auftrag& vorlage, Schreibweg::Ergebnis* ergebnis = nullptr) const;
    Tabelle tabelleBewahrendSchreiben(std::string_view name,
                                      const std::function<Tabelle(const Tabelle* platte)>& waehlen,
                                      const Ruhelesung::Zeiten& zeiten = {}, const Ruhelesung::Uhr& uhr = {},
                                      const std::function<void()>& wartet = {}) const;
    // The table replaces what the file's rows say, over the settled file (for tables the program
    // makes whole, such as its suggestions).
    void tabelleSchreiben(const Tabelle& tabelle, std::string_view name, const Schreibweg::Auftrag& vorlage = {}) const;

    // The files read and written as one value each. Readers never throw: a
    // missing, unreadable or undecodable file gives nothing (or no entries).
    // JSON writers write to the planned place, creating its folder; they throw
    // DateiFehler, or JsonFehler for a value that cannot be encoded, and then
    // leave the file as it was.

    // The phone application's main file, in the root only; never written.
    static constexpr std::size_t maxTilomaJsonBytes = 64u * 1024 * 1024;
    std::optional<std::string> tilomaJsonLesen() const;

    // The JSON files of the folder plan, read from `url` and written to `zielUrl`.
    // Each file's own type turns the bytes into its value.
    std::optional<std::string> jsonLesen(std::string_view dateiname) const;
    // A change applied to the file as it is: `anwenden` gets the settled bytes (nothing when the
    // file is missing) and returns the new ones, or nothing to leave the file as it is. Returns the
    // bytes the file holds afterwards.
    std::optional<std::string> jsonAendern(
        std::string_view dateiname,
        const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden,
        const Schreibweg::Auftrag& vorlage = {}) const;
    // What changed from `alt` to `neu` (the program's value before and after the user's change)
    // applied to the document on disk; untouched members keep their bytes. A missing file is
    // written whole. Throws JsonFehler (unlesbareEinstellungen) for a file that does not read.
    std::optional<std::string> jsonAendern(std::string_view dateiname, const nlohmann::json& alt,
                                           const nlohmann::json& neu, const JsonAenderung::Optionen& optionen = {},
                                           const Schreibweg::Auftrag& vorlage = {}) const;
    // The program's value `vorher` changed to `nachher` (their encodings), onto the file as it is.
    // Throws JsonFehler for a value that cannot be encoded and as jsonAendern. Returns the bytes the
    // file holds afterwards.
    std::optional<std::string> wertAendern(std::string_view dateiname, const std::optional<std::string>& vorher,
                     const std::optional<std::string>& nachher, const JsonAenderung::Optionen& optionen = {},
                     const Schreibweg::Auftrag& vorlage = {}) const;
    // jsonAendern for a settings file: the new bytes must read back (`liestZurueck`) before they
    // are written. Throws JsonFehler when the file on disk does not read or the new bytes do not.
    void einstellungenAendern(
        std::string_view dateiname,
        const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden,
        const std::function<bool(std::string_view)>& liestZurueck, const Schreibweg::Auftrag& vorlage = {}) const;
    static constexpr std::string_view unlesbareEinstellungen =
        "Die Datei enth\u00e4lt Einstellungen, die dieses Programm nicht lesen kann; sie bleibt, wie sie ist.";

    // A side file of the task file lies beside the copy of "Aufgaben.csv" that is read.
    std::filesystem::path aufgabenNebendateiUrl(std::string_view name) const;
    // Nothing when missing, unreadable or not UTF-8.
    std::optional<std::string> nebendateiLesen(std::string_view name) const;
};
