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

#include "core/ordner/Ordnerplan.h"
#include "core/ordner/Ruhelesung.h"
#include "core/basis/Tabelle.h"

struct TilomaOrdner {
    std::filesystem::path wurzel;

    explicit TilomaOrdner(std::filesystem::path wurzel) : wurzel(std::move(wurzel)) {}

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
    // Both writers create the planned folder when missing and throw DateiFehler. A file that
    // exists but does not read is never replaced: the write fails (nichtSchreibbar) with the
    // reason it does not read, and the file stays as it is.
    void tabelleSchreiben(const Tabelle& tabelle, std::string_view name) const;
    // Over the file as it is, under its lock: lines up to the header and unchanged rows keep their
    // bytes, and the text reads back as the table written. `waehlen` gets the table a read would
    // take now (the copy `url` names; none when there is no file) once it has settled (Ruhelesung)
    // and gives the one to write to the planned place, which is returned. A file that does not
    // settle within `zeiten.frist` is not written (DateiFehler nichtSchreibbar).
    Tabelle tabelleBewahrendSchreiben(std::string_view name,
                                      const std::function<Tabelle(const Tabelle* platte)>& waehlen,
                                      const Ruhelesung::Zeiten& zeiten = {}, const Ruhelesung::Uhr& uhr = {},
                                      const std::function<void()>& wartet = {}) const;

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
    void jsonSchreiben(std::string_view dateiname, const std::optional<std::string>& bytes) const;
    // A change applied to the file as it is on disk, under its lock: `anwenden` gets the bytes
    // read (nothing when the file is missing) and returns the new ones, or nothing to refuse, and
    // then the file stays as it is. Written only when the bytes differ or the file moves to
    // `zielUrl`. Returns the bytes the file holds afterwards, nothing when refused.
    std::optional<std::string> jsonAendern(
        std::string_view dateiname,
        const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden) const;
    // jsonAendern for a settings file: the new bytes must read back (`liestZurueck`) before they
    // are written. Throws JsonFehler when the file on disk does not read or the new bytes do not.
    void einstellungenAendern(
        std::string_view dateiname,
        const std::function<std::optional<std::string>(const std::optional<std::string>&)>& anwenden,
        const std::function<bool(std::string_view)>& liestZurueck) const;

    // A side file of the task file lies beside the copy of "Aufgaben.csv" that is read.
    std::filesystem::path aufgabenNebendateiUrl(std::string_view name) const;
    // Nothing when missing, unreadable or not UTF-8.
    std::optional<std::string> nebendateiLesen(std::string_view name) const;
    // Writes only what changed, and creates no file that would record nothing;
    // the folder is the task file's and is not created here. Throws DateiFehler.
    static void nebendateiSchreiben(const std::filesystem::path& ziel, const std::string& text, bool nichtsZuVermerken);
};
