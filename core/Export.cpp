/*
 * Turns the bytes of a CSV export into an Export with its table, detected bank format and the
 * IBANs found in its rows. ausDatei only fetches the bytes and leaves parsing and the other checks
 * to lesen.
 */
#include "core/Export.h"

#include "core/CSV.h"
#include "core/ImportFehler.h"
#include "core/Konto.h"
#include "plattform/Dateikoordinator.h"

namespace {

DateiFehler zuGross(std::string_view dateiname) {
    return DateiFehler(DateiFehlerFall::zuGross, std::string(dateiname) + " ist zu groß (mehr als " +
                                                     std::to_string(Export::maxGroesse / (1024 * 1024)) + " MB).");
}

}  // namespace

Export Export::lesen(std::string_view dateiname, std::string_view bytes) {
    if (bytes.size() > maxGroesse) throw zuGross(dateiname);
    Export e;
    e.dateiname = std::string(dateiname);
    e.tabelle = CSV::lesen(bytes);
    // Tested before the format, so an export without rows is reported as empty whatever its header
    // says.
    if (e.tabelle.zeilen.empty()) throw ImportFehler::leer();
    e.format = Bankformat::erkennen(e.tabelle.kopf);
    if (e.format == Bankformat::budget) throw ImportFehler::budgetExport();
    e.ibans = Konto::ibansInZeilen(e.tabelle.zeilen, 0.6);
    return e;
}

Export Export::ausDatei(const std::filesystem::path& pfad) {
    // The limit applies to the read itself; lesen repeats it for callers that already hold the
    // bytes.
    auto bytes = Dateikoordinator::rohLesen(pfad, maxGroesse);
    if (!bytes)
        throw DateiFehler(DateiFehlerFall::nichtGefunden,
                          pfad.filename().string() + " konnte nicht gelesen werden: Datei oder Ordner nicht vorhanden");
    return lesen(pfad.filename().string(), *bytes);
}

std::optional<std::string> Export::ersteIban() const {
    if (ibans.empty()) return std::nullopt;
    return *ibans.begin();
}
