#include "core/konten/Export.h"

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

Export ausTabelle(std::string_view dateiname, Tabelle tabelle) {
    Export e;
    e.dateiname = std::string(dateiname);
    e.tabelle = std::move(tabelle);
    if (e.tabelle.zeilen.empty()) throw ImportFehler::leer();
    e.format = Bankformat::erkennen(e.tabelle.kopf);
    if (e.format == Bankformat::budget) throw ImportFehler::budgetExport();
    e.ibans = Konto::ibansInZeilen(e.tabelle.zeilen, 0.6);
    return e;
}

}  // namespace

Export Export::lesen(std::string_view dateiname, std::string_view bytes) {
    if (bytes.size() > maxGroesse) throw zuGross(dateiname);
    return ausTabelle(dateiname, CSV::lesen(bytes));
}

Export Export::ausDatei(const std::filesystem::path& pfad) {
    // Read piece by piece: a large export is never held whole beside its table.
    auto tabelle = CSV::rohDateiLesen(pfad, maxGroesse);
    if (!tabelle)
        throw DateiFehler(DateiFehlerFall::nichtGefunden, pfad.filename().string(), "gelesen",
                          DateiFehler::grundText(ENOENT));
    return ausTabelle(pfad.filename().string(), std::move(*tabelle));
}

std::optional<std::string> Export::ersteIban() const {
    if (ibans.empty()) return std::nullopt;
    return *ibans.begin();
}
