/*
 * Reads a share plan's table of locked shares and prepares the complete replacement of its depot
 * file. erkennt tells by the header whether a table is of this kind, zeilen finds the columns by
 * name and turns each row with two readable dates into the depot file's layout, and vollPlan
 * passes the sorted rows on to VollImport::planen. schluessel and zeilenText go along as functions
 * and read the cells by position, so the column order of spalten, zeilen and these two must stay
 * the same.
 */
#include "core/vermoegen/SAPZeitplan.h"

#include <algorithm>
#include <array>

#include "core/basis/DepotFehler.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace SAPZeitplan {

namespace {

// A row may be shorter than the header; a cell beyond its end reads as empty.
Zelltext zelle(const Zeile& z, std::size_t i) { return i < z.size() ? z[i] : Zelltext(); }

// Quotes, blanks and a byte-order mark around a header cell.
std::string_view kopfTrimmen(std::string_view t) {
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    // Each round takes one layer off the front until none is left, so quotes, blanks and marks may
    // come in any order. The result is a view into the caller's text.
    for (bool weiter = true; weiter && !t.empty();) {
        weiter = false;
        if (t.front() == '"' || t.front() == ' ') t.remove_prefix(1), weiter = true;
        else if (t.starts_with(bom)) t.remove_prefix(bom.size()), weiter = true;
    }
    for (bool weiter = true; weiter && !t.empty();) {
        weiter = false;
        if (t.back() == '"' || t.back() == ' ') t.remove_suffix(1), weiter = true;
        else if (t.ends_with(bom)) t.remove_suffix(bom.size()), weiter = true;
    }
    return t;
}

std::optional<int> ziffern(std::string_view t, std::size_t min, std::size_t max) {
    // The upper limit, at most 4 digits here, also keeps the int from overflowing.
    if (t.size() < min || t.size() > max) return std::nullopt;
    int wert = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        wert = wert * 10 + (c - '0');
    }
    return wert;
}

}  // namespace

const Zeile& spalten() {
    // The third column is called "Grant Price" in the source table and is renamed here at the same
    // position.
    static const Zeile s = {"Allokationsdatum", "Instrument", "Zuteilungskurs", "Verfügbar ab", "Stückzahl",
                            "Geschätzter Wert"};
    return s;
}

const std::vector<std::string>& hinweis() {
    static const std::vector<std::string> h = {
        "Die gesperrten RSU stehen auch im Portfolio-Export; für Bestand und Wert zählt der Portfolio-Export."};
    return h;
}

bool erkennt(const Tabelle& tabelle) {
    if (tabelle.kopf.empty() || kopfTrimmen(tabelle.kopf[0]) != "Allokationsdatum") return false;
    bool ab = false, stueck = false;
    for (const std::string& k : tabelle.kopf) {
        const std::string_view t = kopfTrimmen(k);
        ab = ab || t == "Verfügbar ab";
        stueck = stueck || t == "Stückzahl";
    }
    return ab && stueck;
}

std::optional<Tag> datum(std::string_view text) {
    const std::string_view t = Unicode::trimmen(text);
    const auto p1 = t.find('.');
    const auto p2 = p1 == std::string_view::npos ? p1 : t.find('.', p1 + 1);
    // "1.3.2026" splits into 1, 3 and 2026. "1.3.26" fails the four-digit year and goes on to the
    // other date forms.
    if (p2 != std::string_view::npos) {
        auto tag = ziffern(t.substr(0, p1), 1, 2);
        auto monat = ziffern(t.substr(p1 + 1, p2 - p1 - 1), 1, 2);
        auto jahr = ziffern(t.substr(p2 + 1), 4, 4);
        // The pattern matched: an impossible day gives nothing, without a second try.
        if (tag && monat && jahr) return Tag::init(*jahr, *monat, *tag);
    }
    if (auto d = Werte::datumLesen(text)) return d;
    return Werte::datumErkennen(text);
}

std::vector<Zeile> zeilen(const Tabelle& tabelle) {
    static const std::array<std::string_view, 6> namen = {"Allokationsdatum", "Instrument", "Grant Price",
                                                          "Verfügbar ab",     "Stückzahl",  "Geschätzter Wert"};
    // An entry without a value marks a column the header lacks; its cells then read as empty. Of
    // two columns with one name the first counts.
    std::array<std::optional<std::size_t>, 6> index;
    for (std::size_t n = 0; n < namen.size(); ++n)
        for (std::size_t i = 0; i < tabelle.kopf.size(); ++i)
            if (kopfTrimmen(tabelle.kopf[i]) == namen[n]) {
                index[n] = i;
                break;
            }
    auto zelleVon = [&](const Zeile& z, std::size_t n) {
        return index[n] ? std::string(Unicode::trimmen(zelle(z, *index[n]))) : std::string();
    };
    std::vector<std::pair<Tag, Zeile>> gelesen;
    for (const Zeile& z : tabelle.zeilen) {
        auto allokation = datum(zelleVon(z, 0));
        auto frei = datum(zelleVon(z, 3));
        // Without both days a row has neither a sort position nor a full key, so it is left out.
        if (!allokation || !frei) continue;
        gelesen.emplace_back(*allokation, Zeile{Werte::datumText(allokation), zelleVon(z, 1), zelleVon(z, 2),
                                                Werte::datumText(frei), zelleVon(z, 4), zelleVon(z, 5)});
    }
    // Sorts by the day itself, not by its text; rows of one day keep their order in the source.
    std::stable_sort(gelesen.begin(), gelesen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Zeile> r;
    r.reserve(gelesen.size());
    for (auto& g : gelesen) r.push_back(std::move(g.second));
    return r;
}

VollPlan vollPlan(const Tabelle& tabelle, std::string_view quelle, const std::optional<Tabelle>& alt,
                  std::string_view dateiname) {
    const std::vector<Zeile> r = zeilen(tabelle);
    if (r.empty()) throw DepotFehler::keinePositionen();
    // dateiname is the parameter here and hides the constant of the same name, so the caller
    // chooses the target.
    return VollImport::planen(titel, quelle, KontenOrdner::Bereich::depots, dateiname, spalten(), r, alt, hinweis(),
                              Kontoart::depot, schluessel, zeilenText);
}

// Quantity, price and value are not part of the key: a row whose quantity changes keeps its key.
std::string schluessel(const Zeile& z) { return zelle(z, 0) + "|" + zelle(z, 1) + "|" + zelle(z, 3); }

std::string zeilenText(const Zeile& z) {
    const std::string& frei = zelle(z, 3);
    // The literal is split because the "c" of "ck" would otherwise be read as a further hex digit.
    // Of the date only the part before the first blank is shown, or all of it without a blank.
    return zelle(z, 1) + ": " + zelle(z, 4) + " St\xC3\xBC" "ck frei ab " + frei.substr(0, frei.find(' '));
}

}  // namespace SAPZeitplan
