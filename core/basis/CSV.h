#pragma once
// Reader and writer of CSV files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Tabelle.h"

namespace CSV {

// Throws ImportFehler::unbekannteKodierung for bytes that are not UTF-8. `kopfSpalten` names
// the columns the caller's reader needs (alternatives split by "|", case ignored; "*" is any
// column, for the program's own tables that name theirs by position): a first row with
// content that holds them all is the header; otherwise the header is searched for.
Tabelle lesen(std::string_view bytes, const std::vector<std::string>& kopfSpalten = {});

// Cells a table may hold: each takes far more memory than its byte in the file, so a file
// of tiny cells within the size caps is refused (ImportFehler::zuVieleZellen) instead.
inline constexpr std::size_t maxZellen = 10'000'000;
std::string schreiben(const Tabelle& tabelle);
// The table written over the file `alt` held, which is split into rows exactly as lesen
// splits it. The lines up to the header keep their bytes, and so do lines without content
// (blank, separators or white space only), where they stand. The table's rows with content
// are matched to the file's in order (Zeilenabgleich): a row equal to one of the file keeps
// that line's bytes, also where it moved; an edited row is written over the line of the row
// it was, so an edit of the k-th row lands on the k-th row with content, keeping that line's
// end and the bytes of each cell whose value stayed (quotes included), the changed cells
// written as this writer writes cells (quoted only where needed). A row removed takes only
// its line; a row added follows the row before it, in the file's separator and the line end
// most of its lines have. A last line without a line end stays so while it stays last. The
// text is read back (with `kopfSpalten`, as the table's reader reads it) before it is given:
// where it would not give exactly the table's header and rows with content, the table is
// written whole instead. Without a readable `alt` (or when its header is not found), whole
// in the table's own separator. The whole table is read back as well: where it would not
// read as meant either, throws DateiFehler (nichtSchreibbar) saying why, and nothing is to
// be written.
std::string schreibenWie(const Tabelle& tabelle, std::string_view alt, const std::vector<std::string>& kopfSpalten = {});
// The same with `form`, what lesen made of `alt` with `kopfSpalten`.
std::string schreibenWie(const Tabelle& tabelle, std::string_view alt, const Tabelle& form,
                         const std::vector<std::string>& kopfSpalten = {});

// One line of a file as the reader splits it into rows (a quoted cell may hold line breaks).
struct Satz {
    std::string_view text;  // without its line end
    std::string_view ende;  // "\r\n", "\n", "\r", or empty for a last line without one
    bool inhalt = false;    // the reader keeps it as a row: a cell holds more than white space
};
// The lines of `bytes` (a leading byte-order mark left out), split with the separator the
// reader takes from the first line; views into `bytes`. The encoding is not checked. Lines
// with content after the header are the rows lesen gives, in the same order.
std::vector<Satz> saetze(std::string_view bytes);

// Reads a file piece by piece, so that a large file is never held whole beside
// its table; the result is that of lesen over all bytes at once.
class Leser {
public:
    // A large file is split into rows on up to `faeden` threads (0: one per core).
    explicit Leser(std::vector<std::string> kopfSpalten = {}, std::size_t faeden = 0)
        : kopfSpalten_(std::move(kopfSpalten)), faeden_(faeden) {}
    // The next bytes of the file.
    void weiter(std::string_view stueck);
    // The table, after the last bytes given here; throws like lesen. Once only.
    Tabelle fertig(std::string_view rest = {});
    // Room for that many rows, when known.
    void zeilenErwarten(std::size_t anzahl) { zeilen_.reserve(anzahl); }

private:
    std::size_t verarbeiten(std::string_view text, bool ende);
    std::size_t inTeilenVerarbeiten(std::string_view text, bool ende);
    void merken(std::string_view stueck);

    std::vector<std::string> kopfSpalten_;
    std::size_t faeden_;
    Tabelle tabelle_;
    Zeile::Vorrat vorrat_;             // the rows' blocks, in a few large pieces
    std::vector<std::unique_ptr<Zeile::Vorrat>> weitereVorraete_;  // those of parts read on other threads
    std::vector<Zeile> zeilen_;
    std::string puffer_;               // the bytes of the row not yet complete
    std::size_t geprueft_ = 0;         // bytes at the front of puffer_ known to be UTF-8
    std::size_t naechsterVersuch_ = 0;  // puffer_ size at which splitting is tried again
    std::size_t breite_ = 0;
    std::size_t rohZeilen_ = 0;             // rows so far, with or without content
    std::vector<std::size_t> rohIndex_;     // index among all rows of each kept row
    std::size_t zellen_ = 0;                // cells of the kept rows
    bool formBekannt_ = false;  // byte-order mark and separator
    bool crLf_ = false;
    char letztes_ = 0;
};

// The table of a file read with a Leser under the shared lock. Throws DateiFehler
// as Dateikoordinator::lesen does and ImportFehler as lesen does.
Tabelle dateiLesen(const std::filesystem::path& pfad, std::size_t maxBytes,
                   const std::vector<std::string>& kopfSpalten = {});
// Nothing when the file does not exist.
std::optional<Tabelle> dateiLesenFallsVorhanden(const std::filesystem::path& pfad, std::size_t maxBytes,
                                                const std::vector<std::string>& kopfSpalten = {});
// Without the lock, for files outside the shared folder; nothing when missing.
std::optional<Tabelle> rohDateiLesen(const std::filesystem::path& pfad, std::size_t maxBytes,
                                     const std::vector<std::string>& kopfSpalten = {});

std::vector<std::string> zeilenTeilen(std::string_view text);
std::vector<Zeile> zeileLesen(std::string_view text, char trenner);
void zeileSchreiben(const Zeile& zeile, std::string& aus, const Tabelle& tabelle);
std::int64_t kopfWertung(const Zeile& zeile);
std::int64_t kopfZeileFinden(const std::vector<Zeile>& zeilen, const std::vector<std::string>& kopfSpalten = {});

}  // namespace CSV
