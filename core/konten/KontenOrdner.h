#pragma once
// The core's door to the account and depot files of the shared folder: lookup through the
// folder plan, listing, coordinated reading, writing with time-stamped backups, undo of a
// write, renaming, and the two settings files of the accounts folder.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/konten/Importhinweise.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Konto.h"
#include "core/basis/Tabelle.h"
#include "core/ordner/Schreibweg.h"
#include "plattform/Fehler.h"

enum class UmbenennenFehlerFall { vergeben, fehlt, leer, ungueltig };

class UmbenennenFehler : public FehlerMitFall<UmbenennenFehlerFall> {
public:
    static UmbenennenFehler vergeben(std::string_view name);
    static UmbenennenFehler fehlt(std::string_view name);
    static UmbenennenFehler leer();
    static UmbenennenFehler ungueltig(std::string_view name);
    const std::string& name() const { return name_; }

private:
    UmbenennenFehler(Fall f, const std::string& meldung, std::string_view name)
        : FehlerMitFall(f, meldung), name_(name) {}
    std::string name_;
};

enum class ZeilenFehlerFall { fehlt };

// A hand-entered row that was to be deleted is no longer in the file as it was shown.
class ZeilenFehler : public FehlerMitFall<ZeilenFehlerFall> {
public:
    static ZeilenFehler fehlt(std::string_view datei);

private:
    using FehlerMitFall::FehlerMitFall;
};

class KontenOrdner {
public:
    enum class Bereich { konten, depots };
    using UmbenennenFehler = ::UmbenennenFehler;

    std::filesystem::path wurzel;       // the shared folder, holding "Ordner.json"
    std::filesystem::path sicherungen;  // receives the backup copies
    // How a write waits for a settled file (times, clock, what runs while waiting); the place,
    // form and change of each write are filled in here.
    Schreibweg::Auftrag vorlage;

    static constexpr std::size_t maxSicherungen = 50;
    static constexpr std::size_t maxDateiGroesse = Konto::maxDateiGroesse;

    // The folder plan's key and the file prefix of an area.
    static std::string_view rohwert(Bereich bereich);
    static std::string_view praefix(Bereich bereich);
    // A bare file name: no "/", "\", NUL, CR or LF, not "." or "..", no leading ".", valid UTF-8.
    static bool istZulaessigerName(std::string_view name);

    std::filesystem::path ordnerUrl(Bereich bereich) const;
    std::filesystem::path kontenUrl() const { return ordnerUrl(Bereich::konten); }
    bool ordnerVorhanden() const;

    // Sorted by name; a missing accounts folder throws DateiFehler.
    std::vector<std::filesystem::path> kontoDateien() const;
    // Coordinated read; throws DateiFehler or ImportFehler.
    Konto kontoLesen(const std::filesystem::path& datei) const;
    std::vector<Konto> kontenLesen() const;
    // The readable depot files; unreadable ones and a missing folder give nothing.
    std::vector<std::pair<std::string, Tabelle>> depotDateien() const;
    std::optional<Tabelle> tabelleLesen(std::string_view name, Bereich bereich) const;
    static std::optional<Tabelle> tabelleAusUrl(const std::filesystem::path& datei,
                                                const std::vector<std::string>& kopfSpalten = {});
    bool existiert(std::string_view name, Bereich bereich) const;

    // A settings file of the accounts folder, read plainly; the empty value when missing or unreadable.
    template <typename Wert, typename Umwandlung>
    Wert dateiLesen(std::string_view name, Umwandlung umwandeln, const std::vector<std::string>& kopfSpalten) const {
        auto tabelle = einstellungsTabelleLesen(name, kopfSpalten);
        return tabelle ? umwandeln(*tabelle) : Wert{};
    }
    KontenEinstellungen einstellungenLesen() const;
    Importhinweise importhinweiseLesen() const;

    // What a change of a settings file leaves: the value the file holds afterwards, and the loss
    // guard's message, when rows are missing that nobody removed.
    template <typename Wert>
    struct Geschrieben {
        Wert wert;
        std::optional<std::string> warnung;
    };
    // The user's change from `vorher` (what was shown) to `nachher`, applied to the file as it is
    // once it has settled; untouched rows and cells keep their bytes. Throws DateiFehler.
    Geschrieben<KontenEinstellungen> einstellungenAendern(const KontenEinstellungen& vorher,
                                                         const KontenEinstellungen& nachher) const;
    // The file holds these entries afterwards: the change from the entries it holds when settled.
    Geschrieben<KontenEinstellungen> einstellungenSchreiben(const KontenEinstellungen& einstellungen) const;
    Geschrieben<Importhinweise> importhinweiseAendern(const Importhinweise& vorher, const Importhinweise& nachher) const;

    // Renames an account file and the settings, hints and savings plans that name it; returns the new
    // name. Once the file has moved the rename stands: a side file that cannot follow is named in
    // `nichtAngepasst` ("<Datei> ließ sich nicht anpassen: <Grund>"), or thrown without it.
    std::string umbenennen(std::string_view alt, std::string_view neu,
                           std::vector<std::string>* nichtAngepasst = nullptr) const;

    // The table over the file as it is (untouched rows keep their bytes), after a backup of the
    // settled file; returns the backup, none for a new file or when the file already holds it
    // (then nothing is written).
    std::optional<std::filesystem::path> schreiben(const Tabelle& tabelle, std::string_view name, Bereich bereich,
                                                   std::chrono::system_clock::time_point jetzt) const;
    // Writes a new file; an existing file of that name is never replaced (UmbenennenFehler::vergeben).
    void anlegen(const Tabelle& tabelle, std::string_view name, Bereich bereich) const;
    std::optional<std::filesystem::path> sichern(std::string_view name, Bereich bereich,
                                                 std::chrono::system_clock::time_point jetzt) const;
    // Keeps the newest account and depot backups; other files of the folder are not touched.
    void aufraeumen() const;
    // Puts a backup back, or removes the file when there was none.
    void wiederherstellen(const std::optional<std::filesystem::path>& sicherung, std::string_view name,
                          Bereich bereich) const;

    // Hand-entered rows, applied to the file as it is once settled; each returns the backup.
    std::optional<std::filesystem::path> zeileEintragen(std::string_view name, Zeile zeile,
                                                        std::string_view markierung,
                                                        std::chrono::system_clock::time_point jetzt) const;
    // Removes the first hand-entered row with exactly these cells; ZeilenFehler when there is none.
    std::optional<std::filesystem::path> zeileLoeschen(std::string_view name, const Zeile& zellen,
                                                       std::chrono::system_clock::time_point jetzt) const;

    // What a change under a file's lock leaves there: the file as it is, new bytes, or no file.
    struct Fassung {
        enum class Art { lassen, schreiben, entfernen };
        Art art = Art::lassen;
        std::string bytes;
        bool sichern = true;  // back the old file up first
    };
    struct Aenderung {
        bool geaendert = false;
        std::optional<std::filesystem::path> sicherung;
        // The loss guard's message, when rows are missing that the change did not remove.
        std::optional<std::string> warnung;
    };
    // Read-decide-write of one file, so that what is written was decided on the file as it is once
    // it has settled: `entscheiden` gets the settled bytes (none when it is missing) and may run
    // again when the file changes before the replace; the backup holds the bytes it decided on.
    // A file is replaced only while it is still as read. Throws DateiFehler.
    Aenderung aendern(std::string_view name, Bereich bereich,
                      const std::function<Fassung(const std::optional<std::string>&)>& entscheiden,
                      std::chrono::system_clock::time_point jetzt) const;

private:
    // An account's booking table changed by `aendern` on the table as it is read once settled; the
    // file must exist. The backup's path, where one was made.
    std::optional<std::filesystem::path> kontoTabelleAendern(std::string_view name,
                                                             const std::function<Tabelle(const Tabelle& form)>& aendern,
                                                             std::chrono::system_clock::time_point jetzt) const;
    std::optional<Tabelle> einstellungsTabelleLesen(std::string_view name, const std::vector<std::string>& kopfSpalten) const;
    // A settings file changed as a table: `aendern` gets the table as read (empty: no file) and
    // gives the new one, or nothing to leave the file as it is.
    Schreibweg::Ergebnis einstellungsTabelleAendern(std::string_view name, const std::vector<std::string>& kopfSpalten,
                                                    const std::function<std::optional<Tabelle>(Tabelle)>& aendern) const;
    Schreibweg::Auftrag auftrag(const std::filesystem::path& ziel, std::vector<std::string> kopfSpalten) const;
    std::filesystem::path sicherungAnlegen(std::string_view bytes, std::string_view name,
                                           std::chrono::system_clock::time_point jetzt) const;
    std::filesystem::path dateiPfad(std::string_view name, Bereich bereich) const;
};
