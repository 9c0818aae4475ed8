#pragma once
// Coordinated access to files of the shared folder: whole-file reads under a
// shared advisory lock, replacing writes (temporary file in the same folder,
// fsync, rename, fsync of the folder) under an exclusive one, and writes and
// moves that never replace a file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plattform/Fehler.h"

enum class DateiFehlerFall { nichtGefunden, nichtLesbar, nichtSchreibbar, existiert, zuGross };

class DateiFehler : public FehlerMitFall<DateiFehlerFall> {
public:
    using FehlerMitFall::FehlerMitFall;
    // "<datei> konnte nicht <was> werden: <grund>", keeping file and reason apart so
    // that a caller naming the file itself does not name it twice.
    DateiFehler(Fall fall, std::string datei, std::string_view was, std::string grund)
        : FehlerMitFall(fall, datei + " konnte nicht " + std::string(was) + " werden: " + grund),
          datei_(std::move(datei)), grund_(std::move(grund)) {}

    // The name of the file the error concerns; empty when the message stands alone.
    const std::string& datei() const { return datei_; }
    // The reason without the file's name; the whole message when there is no file.
    std::string grund() const { return datei_.empty() ? meldung() : grund_; }

    // The German reason for an errno value.
    static std::string grundText(int fehlernummer);

private:
    std::string datei_;
    std::string grund_;
};

struct Schreibweg;

class Dateikoordinator {
public:
    static constexpr std::size_t ohneGrenze = static_cast<std::size_t>(-1);

    // Whole file; throws DateiFehler (nichtGefunden, nichtLesbar, zuGross).
    static std::string lesen(const std::filesystem::path& pfad, std::size_t maxBytes = ohneGrenze);
    // Nothing when the file does not exist; other failures throw.
    static std::optional<std::string> lesenFallsVorhanden(const std::filesystem::path& pfad,
                                                          std::size_t maxBytes = ohneGrenze);
    // Atomic replace; the target's mode is kept (new files: 0666 minus umask,
    // or `neuerModus` when given). Throws DateiFehler (nichtSchreibbar).
    static void schreiben(const std::filesystem::path& pfad, std::string_view inhalt,
                          std::optional<unsigned> neuerModus = std::nullopt);
    // The file in pieces handed to `nimm` in order, so that it is never held
    // whole; false when the file does not exist, other failures as for lesen.
    // Whatever `nimm` throws passes through; the lock and the file are released.
    using Stueck = std::function<void(std::string_view)>;
    static bool stueckweiseLesen(const std::filesystem::path& pfad, std::size_t maxBytes, const Stueck& nimm);
    // Writes a file that must not exist yet, as durably as `schreiben`; an existing file is
    // never replaced (DateiFehler(existiert)). New files get 0666 minus umask, or `neuerModus`.
    static void neuSchreiben(const std::filesystem::path& pfad, std::string_view inhalt,
                             std::optional<unsigned> neuerModus = std::nullopt);
    // Rename that fails with DateiFehler(existiert) when the target exists.
    static void verschiebenOhneErsetzen(const std::filesystem::path& von, const std::filesystem::path& nach);

    // Exclusive lock for a read-modify-write sequence on one path. Reads and
    // writes through the lock do not lock again.
    class Sperre {
    public:
        explicit Sperre(const std::filesystem::path& pfad);
        ~Sperre();
        Sperre(const Sperre&) = delete;
        Sperre& operator=(const Sperre&) = delete;
        std::string lesen(std::size_t maxBytes = ohneGrenze) const;
        std::optional<std::string> lesenFallsVorhanden(std::size_t maxBytes = ohneGrenze) const;
        void schreiben(std::string_view inhalt, std::optional<unsigned> neuerModus = std::nullopt) const;
        const std::filesystem::path& pfad() const { return pfad_; }

    private:
        std::filesystem::path pfad_;
        std::filesystem::path sperrDatei_;
        int fd_ = -1;
    };

    // Where the lock files are, and the one for `pfad`; a lock file exists only
    // while someone holds it.
    static std::filesystem::path sperrOrdner();
    static std::filesystem::path sperrDatei(const std::filesystem::path& pfad);

    // The modification time (nanoseconds since 1970) the program's own last replacing or new
    // write gave `pfad`, if it wrote the file since it started: a file still dated so holds what
    // the program wrote and nobody changed it since.
    static std::optional<std::int64_t> eigeneAenderung(const std::filesystem::path& pfad);

    // Whether another process holds the file open for writing, asked by taking a read lease on a
    // read-only descriptor (the system refuses it while any writer has the file open) and giving
    // it back at once. Nothing when the system cannot tell: no file, a file system without leases
    // (network and user-space mounts), leases switched off, or a file of another user.
    static std::optional<bool> offenZumSchreiben(const std::filesystem::path& pfad);

    // Folders whose files change only through the one way of the shared folder (`Schreibweg`):
    // the writers of this class refuse every path inside them (DateiFehler nichtSchreibbar).
    static void geteilterOrdner(const std::filesystem::path& wurzel);
    static bool imGeteiltenOrdner(const std::filesystem::path& pfad);

    // Only the one way holds this, so only it can replace a file of the shared folder.
    class Schreibrecht {
        Schreibrecht() = default;
        friend struct ::Schreibweg;
    };
    // Writes the bytes, synced, to a temporary file beside `pfad`, then asks `nochWieGelesen`
    // (the last check) and renames only when it says yes: over the file, or, with `neu`, only
    // while no file has that name. False, and nothing changed, when the check or the name says
    // no. The target's mode is kept (new files: `neuerModus` or 0666 minus umask). Throws
    // DateiFehler (nichtSchreibbar). Takes no lock: the caller holds the path's Sperre.
    static bool ersetzenWennUnveraendert(const Schreibrecht&, const std::filesystem::path& pfad,
                                         std::string_view inhalt, const std::function<bool()>& nochWieGelesen,
                                         bool neu, std::optional<unsigned> neuerModus = std::nullopt);

    // The raw operations without locking (used under a Sperre).
    static std::optional<std::string> rohLesen(const std::filesystem::path& pfad, std::size_t maxBytes);
    static bool rohStueckweiseLesen(const std::filesystem::path& pfad, std::size_t maxBytes, const Stueck& nimm);
    static void rohSchreiben(const std::filesystem::path& pfad, std::string_view inhalt,
                             std::optional<unsigned> neuerModus);
};
