/*
 * Turns a bank export, given as bytes or as a file, into a table with its format and IBANs. Both
 * entry points apply the size limit, find out whether the input ends without a line break and hand
 * over to ausTabelle, which sets a cut-off last row aside before it checks for rows and detects
 * the format.
 */
#include "core/konten/Export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "core/konten/Konto.h"
#include "plattform/Dateikoordinator.h"

namespace {

DateiFehler zuGross(std::string_view dateiname) {
    return DateiFehler(DateiFehlerFall::zuGross, std::string(dateiname) + " ist zu groß (mehr als " +
                                                     std::to_string(Export::maxGroesse / (1024 * 1024)) + " MB).");
}

Export ausTabelle(std::string_view dateiname, Tabelle tabelle, bool ohneSchluss) {
    Export e;
    e.dateiname = std::string(dateiname);
    auto& zeilen = tabelle.zeilen;
    if (ohneSchluss && !zeilen.empty()) {
        const std::size_t n = zeilen.back().size();
        // A missing line break alone proves nothing, so the row must also be shorter than the
        // header and its predecessor: 4 cells under a 9-cell header count as cut off, unless the
        // row before has 4 too. A single row is compared with the header alone.
        const bool kuerzer = n < tabelle.kopf.size() && (zeilen.size() < 2 || n < zeilen[zeilen.size() - 2].size());
        if (kuerzer) {
            std::string text;
            for (const auto& zelle : zeilen.back()) {
                if (!text.empty()) text += tabelle.trenner;
                text += zelle;
            }
            e.abgeschnitten = std::move(text);
            zeilen.pop_back();
        }
    }
    // Checked after the removal, so a file whose only row was cut off counts as empty.
    if (zeilen.empty()) throw ImportFehler::leer();
    e.format = Bankformat::erkennen(tabelle.kopf);
    if (e.format == Bankformat::budget) throw ImportFehler::budgetExport();
    e.ibans = Konto::ibansInZeilen(tabelle.zeilen, 0.6);
    e.tabelle = std::move(tabelle);
    return e;
}

// The file's last byte is no line break. An unreadable file counts as ending properly.
bool endetOhneZeilenumbruch(const std::filesystem::path& pfad) {
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char letztes = '\n';
    const off_t ende = ::lseek(fd, 0, SEEK_END);
    // ende > 0 rules out an empty file and a failed lseek (-1), where there is no last byte to
    // read.
    const bool gelesen = ende > 0 && ::pread(fd, &letztes, 1, ende - 1) == 1;
    ::close(fd);
    return gelesen && letztes != '\n' && letztes != '\r';
}

}  // namespace

Export Export::lesen(std::string_view dateiname, std::string_view bytes) {
    if (bytes.size() > maxGroesse) throw zuGross(dateiname);
    const bool ohneSchluss = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
    return ausTabelle(dateiname, CSV::lesen(bytes), ohneSchluss);
}

Export Export::ausDatei(const std::filesystem::path& pfad) {
    // Read piece by piece: a large export is never held whole beside its table.
    auto tabelle = CSV::rohDateiLesen(pfad, maxGroesse);
    if (!tabelle)
        throw DateiFehler(DateiFehlerFall::nichtGefunden, pfad.filename().string(), "gelesen",
                          DateiFehler::grundText(ENOENT));
    return ausTabelle(pfad.filename().string(), std::move(*tabelle), endetOhneZeilenumbruch(pfad));
}

std::optional<std::string> Export::ersteIban() const {
    if (ibans.empty()) return std::nullopt;
    // The set is sorted, so this is the smallest IBAN in text order, not the first in the file.
    return *ibans.begin();
}

std::optional<std::string> Export::hinweis() const {
    if (!abgeschnitten) return std::nullopt;
    return "Die Datei endet mitten in ihrer letzten Zeile, die deshalb nicht importiert wurde: \xE2\x80\x9E" + *abgeschnitten +
           "\xE2\x80\x9C";
}
