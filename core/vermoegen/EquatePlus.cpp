/*
 * Converts the workbook of completed transactions into rows of the depot file and hands them to
 * VollImport for planning. kopfZeile finds the header row, transaktionen maps the source columns
 * by name, converts the cells and sorts the rows, and neuPlanen combines them with the existing
 * table. The cell positions in schluessel and zeilenText refer to the target layout of kopf(), not
 * to that of the workbook. erkennt runs the same header test but answers false where reading the
 * workbook throws.
 */
#include "core/vermoegen/EquatePlus.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/basis/XLSX.h"

EquatePlusFehler EquatePlusFehler::keineTransaktionen() {
    return EquatePlusFehler(Fall::keineTransaktionen,
                            "Das ist kein EquatePlus-Export \xE2\x80\x9E" "Abgeschlossene Transaktionen\xE2\x80\x9C (die "
                            "Zeile mit \xE2\x80\x9E" "Auftragsnummer\xE2\x80\x9C und \xE2\x80\x9E" "Auftragsart\xE2\x80\x9C "
                            "fehlt).");
}

namespace EquatePlus {

namespace {

Zelltext zelle(const Zeile& z, std::size_t i) { return i < z.size() ? z[i] : Zelltext(); }

enum Behandlung { text, zahl, datum };

// The order of the entries fixes the order of the output cells and must stay in step with kopf().
// The 16 sources give 17 cells, because the date yields two.
struct Quelle {
    std::string_view name;
    Behandlung behandlung;
};

// Source columns in the order of the depot file ("Datum" also fills "Uhrzeit").
constexpr std::array<Quelle, 16> quellen = {{
    {"Auftragsnummer", text},
    {"Datum", datum},
    {"Auftragsart", text},
    {"Menge", zahl},
    {"Status", text},
    {"Ausführungspreis", zahl},
    {"Instrument", text},
    {"Produktart", text},
    {"Ausübungspreis / Einstandspreis", zahl},
    {"Einbehaltene Steuern", zahl},
    {"Gebühren", zahl},
    {"Nettoerlös", zahl},
    {"Nettoanzahl", zahl},
    {"Fremdwährung", text},
    {"Wechselkurs", zahl},
    {"Nettoerlös nach Umtausch in die Fremdwährung", zahl},
}};

std::string textZelle(std::string_view roh) {
    // A lone "-" counts as an empty cell; inside a longer text it stays.
    std::string t(Unicode::trimmen(roh));
    return t == "-" ? std::string() : t;
}

std::optional<double> ganzeZahl(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    double wert = 0;
    // The whole text has to be a number: "45000,5" is accepted after the comma is replaced,
    // "12abc" is not, although from_chars would read its first digits.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || !std::isfinite(wert)) return std::nullopt;
    return wert;
}

std::string uhrzeit(double wert) {
    // The fraction of the day number is the time of day: 45000.75 gives 64800 seconds and so
    // "18:00:00". A fraction of 0 leaves the cell empty, as the date then carries no time.
    const long long sekunden = std::llround((wert - std::floor(wert)) * 86400.0);
    if (sekunden == 0) return {};
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%02lld:%02lld:%02lld", sekunden / 3600, sekunden / 60 % 60, sekunden % 60);
    return puffer;
}

}  // namespace

const Zeile& kopf() {
    static const Zeile k = {"Auftragsnummer", "Datum",   "Uhrzeit",    "Auftragsart",    "Menge",
                            "Status",         "Ausführungspreis", "Instrument", "Produktart", "Einstandspreis",
                            "Steuern",        "Gebühren", "Nettoerlös", "Nettoanzahl", "Fremdwährung",
                            "Wechselkurs",    "Nettoerlös Fremdwährung"};
    return k;
}

std::optional<std::size_t> kopfZeile(const std::vector<std::vector<std::string>>& zeilen) {
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const auto& z = zeilen[i];
        // Both names are required, the first one in the first cell, so a sheet that merely has an
        // order number column is not taken for this export.
        if (!z.empty() && z[0] == "Auftragsnummer" && std::find(z.begin(), z.end(), "Auftragsart") != z.end()) return i;
    }
    return std::nullopt;
}

bool hatKopf(const std::vector<std::vector<std::string>>& zeilen) { return kopfZeile(zeilen).has_value(); }

bool erkennt(std::string_view daten) {
    try {
        return hatKopf(XLSX::lesen(daten));
    } catch (const std::exception&) {
        return false;  // no workbook is no transactions export
    }
}

std::vector<Zeile> transaktionen(const std::vector<std::vector<std::string>>& zeilen) {
    const auto k = kopfZeile(zeilen);
    if (!k) throw EquatePlusFehler::keineTransaktionen();
    // Columns are looked up by name, so their order in the workbook does not matter. The first
    // match wins, and a column that is missing leaves its index empty, which roh turns into an
    // empty cell.
    std::array<std::optional<std::size_t>, quellen.size()> index;
    const auto& kopfZellen = zeilen[*k];
    for (std::size_t q = 0; q < quellen.size(); ++q)
        for (std::size_t i = 0; i < kopfZellen.size(); ++i)
            if (Unicode::trimmen(kopfZellen[i]) == quellen[q].name) {
                index[q] = i;
                break;
            }
    auto roh = [&](const Zeile& z, std::size_t q) { return index[q] ? zelle(z, *index[q]) : std::string(); };

    std::vector<std::pair<double, Zeile>> gelesen;
    for (std::size_t r = *k + 1; r < zeilen.size(); ++r) {
        const Zeile& z = zeilen[r];
        std::string nummer(Unicode::trimmen(roh(z, 0)));
        // A row needs an order number, a numeric date cell and a valid day; others are dropped
        // without an error. A header with no usable row below it therefore gives an empty list,
        // not an exception.
        if (nummer.empty()) continue;
        const std::string datumZelle = roh(z, 1);
        const auto wert = ganzeZahl(datumZelle);
        if (!wert) continue;
        const auto tag = XLSX::datum(datumZelle);
        if (!tag) continue;
        Zeile aus;
        aus.reserve(kopf().size());
        aus.push_back(std::move(nummer));
        aus.push_back(Werte::datumText(tag));
        aus.push_back(uhrzeit(*wert));
        // Starts at 2 because the order number and the date were handled above; the remaining 14
        // cells follow in the order of quellen.
        for (std::size_t q = 2; q < quellen.size(); ++q)
            aus.push_back(quellen[q].behandlung == zahl ? VollImport::zahlText(roh(z, q)) : textZelle(roh(z, q)));
        gelesen.emplace_back(*wert, std::move(aus));
    }
    // Sorts by the full day number, including the time, and then by order number. The numbers are
    // compared as text, so "10" comes before "9".
    std::stable_sort(gelesen.begin(), gelesen.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first, std::string_view(a.second[0])) < std::pair(b.first, std::string_view(b.second[0]));
    });
    std::vector<Zeile> r;
    r.reserve(gelesen.size());
    for (auto& g : gelesen) r.push_back(std::move(g.second));
    return r;
}

VollPlan neuPlanen(std::string_view daten, std::string_view quelle, const std::optional<Tabelle>& alt,
                   std::string_view dateiname) {
    const std::vector<Zeile> r = transaktionen(XLSX::lesen(daten));
    return VollImport::planen(titel, quelle, KontenOrdner::Bereich::depots, dateiname, kopf(), r, alt, {},
                              Kontoart::depot, schluessel, zeilenText);
}

VollPlan vollPlan(std::string_view daten, std::string_view quelle, const KontenOrdner& ordner) {
    // An unreadable depot file counts as none: the plan proposes a new one.
    return neuPlanen(daten, quelle, ordner.tabelleLesen(dateiname, KontenOrdner::Bereich::depots), dateiname);
}

// Joins order number, order type and quantity, so rows that share a number but differ in type or
// quantity get different keys.
std::string schluessel(const Zeile& z) { return zelle(z, 0) + "|" + zelle(z, 3) + "|" + zelle(z, 4); }

std::string zeilenText(const Zeile& z) {
    const std::string& datum = zelle(z, 1);
    std::string t = datum.substr(0, datum.find(' ')) + " \xC2\xB7 " + zelle(z, 3) + " ";
    // The quantity and its multiplication sign appear only together; without a quantity the
    // instrument follows the order type directly.
    if (!zelle(z, 4).empty()) t += zelle(z, 4) + " \xC3\x97 ";
    return t + zelle(z, 7) + " (" + zelle(z, 0) + ")";
}

}  // namespace EquatePlus
