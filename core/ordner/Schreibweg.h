#pragma once
// The one way a file of the shared folder changes. The phone and sync services write the folder's
// files without our lock, in place and piece by piece, and stall between pieces: a change is applied
// to the file as it is once it has settled, never to what the program holds in memory; what the
// change did not remove must still be there; and the file is replaced only while it is still as it
// was read. Each kind of file supplies its change as a function of the settled bytes.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ordner/Ruhelesung.h"

struct Schreibweg {
    // How the new bytes are read back and what the loss guard counts.
    enum class Form {
        tabelle,  // CSV: rows with content, split as the table reader splits them
        json,     // members: every key path with its value, array elements by value
        zeilen,   // Markdown and other text: lines
    };

    // The change: the settled bytes (nothing: there is no file) in, the new bytes out, or nothing to
    // leave the file as it is. Runs again when the file changed before the replace. What it throws
    // passes through, and nothing is written.
    using Aenderung = std::function<std::optional<std::string>(const std::optional<std::string>& platte)>;

    // A copy of the settled bytes in a private folder before they are replaced, as
    // "<time stamp>_<name>"; the newest `behalten` copies of that name are kept.
    struct Sicherung {
        std::filesystem::path ordner;
        std::string name;
        std::size_t behalten = 50;
    };

    struct Auftrag {
        std::filesystem::path ziel;
        // Where the file is read; empty: `ziel`. A newer copy elsewhere is merged into `ziel`.
        std::filesystem::path quelle;
        Form form = Form::zeilen;
        std::size_t maxBytes = 64u * 1024 * 1024;
        // Tables: the columns the table's reader needs, so that rows split as it splits them.
        std::vector<std::string> kopfSpalten;
        Aenderung aendern;
        // Whether the new bytes read back as meant; by default, whether they read at all in `form`.
        std::function<bool(std::string_view neu)> liestZurueck;
        std::optional<Sicherung> sicherung;
        // Where the loss guard keeps the last full state ("<time stamp>_<stem>-vor-Verlust<ext>");
        // nothing: the guard only warns.
        std::optional<std::filesystem::path> verlustOrdner;
        // The last full state the caller knows (what it showed), for the guard when no settled read
        // or own write of the file is remembered.
        std::optional<std::string> letzterStand;
        // The user's own change as the caller holds it (its state before and after): what it removed
        // is the user's, not a loss. Without it, what the change took from the file as read.
        std::optional<std::string> nutzerVorher, nutzerNachher;
        // What the guard's message calls the units ("Zeilen", "Aufgaben", ...); by default by form.
        std::string einheitenName;
        // The guard's count for files with an identity of their own (tasks by id): the units of
        // `vorher` that `neu` lacks and the user did not remove, and in `vorherZahl` how many
        // `vorher` has. By default by form.
        std::function<std::size_t(const std::string& vorher, const std::optional<std::string>& platte,
                                  const std::string& neu, std::size_t& vorherZahl)>
            fehlend;
        // For the names of copies; the system clock when empty.
        std::function<std::chrono::system_clock::time_point()> zeit;
        Ruhelesung::Zeiten zeiten;
        Ruhelesung::Uhr uhr;
        // Runs once when the file is not settled at the first read; `wartetAuf` with the file's name.
        std::function<void()> wartet;
        std::function<void(const std::string& dateiname)> wartetAuf;
        std::optional<unsigned> neuerModus;
        // Whether a missing folder of `ziel` is made (a side file never makes its task file's folder).
        bool ordnerAnlegen = true;
    };

    struct Ergebnis {
        // The settled bytes the change was applied to; nothing when there was no file.
        std::optional<std::string> platte;
        // What the file holds afterwards.
        std::optional<std::string> bytes;
        bool geschrieben = false;
        // Units of the file's last settled state that are missing and that the change did not remove.
        std::size_t fehlend = 0;
        // The loss guard's message, when that many are missing.
        std::optional<std::string> warnung;
    };

    // Settled read, change, read-back and loss guard, last check, replace; over again while the
    // file changes before the replace, within `zeiten.frist`. Throws DateiFehler (nichtSchreibbar,
    // naming the file) when the file does not settle in time, the wait is cancelled, a table that
    // exists does not read (it is never replaced) or the new bytes do not read back.
    static Ergebnis aendern(const Auftrag& auftrag);

    // The units of `bytes` that the loss guard counts; rows of a table as the cells of `spalten`
    // (all columns when empty). Nothing for bytes that do not read.
    static std::optional<std::vector<std::string>> einheiten(Form form, std::string_view bytes,
                                                             const std::vector<std::string>& kopfSpalten = {});

    // Copies `bytes` as a backup and keeps the newest `behalten` of that name. A copy of the same
    // name within the same second is not made again. Never throws: a copy is a courtesy.
    static void sichern(const Sicherung& sicherung, std::string_view bytes, std::chrono::system_clock::time_point zeit);

    // The files this program replaced or created the one way since it started, oldest first (the
    // newest 10,000).
    static std::vector<std::filesystem::path> geschrieben();

    static constexpr std::string_view unvollstaendig =
        "Die Datei ist unvollst\u00e4ndig, ein anderes Programm schreibt sie wohl gerade. Die \u00c4nderung ist nicht "
        "gespeichert.";
    static constexpr std::string_view abgebrochen = "Speichern abgebrochen. Die \u00c4nderung ist nicht gespeichert.";
};
