/*
 * Turns the readings of a pension screenshot into a plan that replaces the account file's rows.
 * vollPlanFuerKonto loads the old table and passes it to vollPlan, which reads the words, gathers
 * the notes and leaves the planning to VollImport::planen.
 */
#include "core/vermoegen/SapBetriebsrentePlan.h"

#include "core/konten/SapBetriebsrente.h"

namespace SapBetriebsrente {

VollPlan vollPlan(const std::vector<OCRLesung>& durchgaenge, std::string_view quelle, const std::optional<Tabelle>& alt,
                  std::string_view ziel) {
    const Lesung lesung = lesen(durchgaenge);
    // The fixed note always comes first, before those of this reading.
    std::vector<std::string> hinweise{std::string(summenHinweis)};
    hinweise.insert(hinweise.end(), lesung.hinweise.begin(), lesung.hinweise.end());
    return VollImport::planen(titel, quelle, KontenOrdner::Bereich::konten, ziel, kopf(), kontoZeilen(lesung.zeitraeume),
                              alt, hinweise, Kontoart::rente, schluessel, zeilenText);
}

VollPlan vollPlanFuerKonto(const std::vector<OCRLesung>& durchgaenge, std::string_view quelle,
                           const KontenOrdner& ordner) {
    return vollPlan(durchgaenge, quelle, ordner.tabelleLesen(dateiname, KontenOrdner::Bereich::konten), dateiname);
}

}  // namespace SapBetriebsrente
