/*
 * Turns the dated rows below a sheet's header into five-column depot rows and has
 * VollImport::planen build the plan for them. vollPlan reads the workbook and calls zeilen, which
 * finds the header, maps columns by name and sorts; schluessel and zeilenText go along as
 * functions working on the finished rows. erkennt runs only the header search, so a recognised
 * sheet can still yield no rows and make vollPlan throw.
 */
#include "core/vermoegen/OwnSAPAktivitaeten.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "core/basis/DepotFehler.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/basis/XLSX.h"

namespace OwnSAPAktivitaeten {

namespace {

// A row shorter than the header reads as empty cells beyond its end, so callers need no length
// check.
Zelltext zelle(const Zeile& z, std::size_t i) { return i < z.size() ? z[i] : Zelltext(); }

// Without a space, find returns npos and substr keeps the whole text.
std::string vorErstemLeerzeichen(const std::string& text) { return text.substr(0, text.find(' ')); }

}  // namespace

const Zeile& spalten() {
    static const Zeile s = {"Datum", "Aktivität", "Instrument", "Kurs", "Menge"};
    return s;
}

std::optional<std::size_t> kopfZeile(const std::vector<std::vector<std::string>>& zeilen) {
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const auto& z = zeilen[i];
        if (!z.empty() && z[0] == "Datum" && std::find(z.begin(), z.end(), "Aktivität") != z.end() &&
            std::find(z.begin(), z.end(), "Menge") != z.end())
            return i;
    }
    return std::nullopt;
}

bool hatKopf(const std::vector<std::vector<std::string>>& zeilen) { return kopfZeile(zeilen).has_value(); }

bool erkennt(std::string_view daten) {
    try {
        return hatKopf(XLSX::lesen(daten));
    } catch (const std::exception&) {
        return false;  // no workbook is no own-share export
    }
}

std::vector<Zeile> zeilen(const std::vector<std::vector<std::string>>& blatt) {
    const auto kopf = kopfZeile(blatt);
    if (!kopf) return {};
    static const std::array<std::string_view, 5> namen = {"Datum", "Aktivität", "Beschreibung des Instruments",
                                                          "Kauf-/Verkaufspreis", "Menge"};
    // A column missing from the header stays unset, and zelleVon then gives an empty text for it
    // instead of failing.
    std::array<std::optional<std::size_t>, 5> index;
    const auto& k = blatt[*kopf];
    for (std::size_t n = 0; n < namen.size(); ++n)
        for (std::size_t i = 0; i < k.size(); ++i)
            if (Unicode::trimmen(k[i]) == namen[n]) {
                index[n] = i;
                break;
            }
    auto zelleVon = [&](const Zeile& z, std::size_t n) {
        return index[n] ? std::string(Unicode::trimmen(zelle(z, *index[n]))) : std::string();
    };

    std::vector<std::tuple<Tag, std::size_t, Zeile>> gelesen;
    for (std::size_t r = *kopf + 1; r < blatt.size(); ++r) {
        const Zeile& z = blatt[r];
        auto tag = XLSX::datum(zelleVon(z, 0));
        // Without a readable day a row can be neither sorted nor keyed, so it is dropped.
        if (!tag) continue;
        std::string instrument = zelleVon(z, 2);
        if (instrument == "-") instrument.clear();
        gelesen.emplace_back(*tag, r,
                             Zeile{Werte::datumText(tag), zelleVon(z, 1), std::move(instrument),
                                   VollImport::zahlText(zelleVon(z, 3)), VollImport::zahlText(zelleVon(z, 4))});
    }
    // The sheet row is the second sort key because std::sort is not stable: rows of the same day
    // keep their order in the sheet.
    std::sort(gelesen.begin(), gelesen.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<Zeile> r;
    r.reserve(gelesen.size());
    for (auto& g : gelesen) r.push_back(std::move(std::get<2>(g)));
    return r;
}

VollPlan vollPlan(std::string_view daten, std::string_view quelle, const std::optional<Tabelle>& alt,
                  std::string_view dateiname) {
    const std::vector<Zeile> r = zeilen(XLSX::lesen(daten));
    if (r.empty()) throw DepotFehler::keinePositionen();
    return VollImport::planen(titel, quelle, KontenOrdner::Bereich::depots, dateiname, spalten(), r, alt, {},
                              Kontoart::depot, schluessel, zeilenText);
}

// Uses the positions of spalten(): day, activity and quantity. Instrument and price stay out, so
// rows differing only in those share a key.
std::string schluessel(const Zeile& z) { return zelle(z, 0) + "|" + zelle(z, 1) + "|" + zelle(z, 4); }

// The literal is split before "ck" because c is a hex digit and would otherwise be read as part of
// the escape \xBC.
std::string zeilenText(const Zeile& z) {
    return vorErstemLeerzeichen(zelle(z, 0)) + " \xC2\xB7 " + zelle(z, 1) + " " + zelle(z, 4) + " St\xC3\xBC" "ck zu " +
           zelle(z, 3) + " \xE2\x82\xAC";
}

}  // namespace OwnSAPAktivitaeten
