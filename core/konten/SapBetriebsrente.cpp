#include "core/konten/SapBetriebsrente.h"

#include <algorithm>

#include "core/basis/Werte.h"

namespace {

// The extra columns carry plain figures: the euro text without its currency sign.
std::string ohneEuro(const Dezimal& betrag) {
    static constexpr std::string_view zeichen = " \xE2\x82\xAC";
    std::string text = Werte::euroText(betrag);
    for (auto p = text.find(zeichen); p != std::string::npos; p = text.find(zeichen, p)) text.erase(p, zeichen.size());
    return text;
}

}  // namespace

namespace SapBetriebsrente {

Zeile kontoZeile(const Zeitraum& z) {
    return {"SAP[Betriebsrente]",
            Werte::datumText(z.bis),
            Werte::datumText(z.von),
            "Beitrag",
            "Altersversorgung, Absicherungszeitraum " + z.von.description() + " bis " + z.bis.description(),
            Werte::euroText(z.altersversorgung),
            "EUR",
            "SAP-Versorgungssystem",
            "Wahlentscheidung",
            ohneEuro(z.bezuege),
            ohneEuro(z.beitragGesamt),
            ohneEuro(z.buRente),
            z.buStufe,
            ohneEuro(z.buBeitrag),
            ohneEuro(z.todesfall),
            z.hbStufe,
            ohneEuro(z.hbBeitrag)};
}

std::vector<Zeile> kontoZeilen(std::vector<Zeitraum> zeitraeume) {
    std::stable_sort(zeitraeume.begin(), zeitraeume.end(),
                     [](const Zeitraum& a, const Zeitraum& b) { return a.von < b.von; });
    std::vector<Zeile> zeilen;
    zeilen.reserve(zeitraeume.size());
    for (const auto& z : zeitraeume) zeilen.push_back(kontoZeile(z));
    return zeilen;
}

}  // namespace SapBetriebsrente
