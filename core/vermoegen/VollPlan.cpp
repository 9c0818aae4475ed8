/*
 * Compares freshly imported rows with the table a file holds now and puts the outcome into a
 * VollPlan, without writing anything itself. planen first brings both sides into the columns of
 * the new header, then pairs rows by numbered keys from schluesselListe and describes them as new,
 * changed or dropped. Those lists are texts for display; the resulting table consists of the new
 * header and all new rows whatever the comparison finds. From the old table it takes over just the
 * way the file is formatted.
 */
#include "core/vermoegen/VollPlan.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/basis/Unicode.h"

// Compares the old table as it was read, not the projected rows, so another column order or a row
// of different length counts as a change. Separator, BOM and line ending are not compared.
bool VollPlan::unveraendert() const { return alt && alt->kopf == ergebnis.kopf && alt->zeilen == ergebnis.zeilen; }

namespace VollImport {

namespace {

// Pads short rows with empty cells and cuts long ones, so that later loops may index each cell
// below breite without a check.
Zeile aufBreite(Zeile zeile, std::size_t breite) {
    zeile.resize(breite);
    return zeile;
}

// The result may point into zelle, so it must be used while that string lives.
std::string_view oderStrich(const std::string& zelle) { return zelle.empty() ? std::string_view("\xE2\x80\x93") : zelle; }

}  // namespace

std::vector<std::string> schluesselListe(const std::vector<Zeile>& zeilen, const Zeilenfunktion& schluessel) {
    std::unordered_map<std::string, std::int64_t> zaehler;
    std::vector<std::string> ergebnis;
    ergebnis.reserve(zeilen.size());
    for (const Zeile& z : zeilen) {
        std::string basis = schluessel(z);
        // Numbering makes keys unique within a list: bases A, B, A give "A#1", "B#1", "A#2". Rows
        // sharing a base are thus paired in order of appearance, and with two old and three new A
        // rows "A#3" is the new one.
        const std::int64_t n = ++zaehler[basis];
        basis += '#';
        basis += std::to_string(n);
        ergebnis.push_back(std::move(basis));
    }
    return ergebnis;
}

VollPlan planen(std::string_view titel, std::string_view quelle, KontenOrdner::Bereich bereich,
                std::string_view dateiname, const Zeile& kopf, const std::vector<Zeile>& zeilen,
                const std::optional<Tabelle>& alt, const std::vector<std::string>& hinweise,
                std::optional<Kontoart> vorgabeArt, const Zeilenfunktion& schluessel,
                const Zeilenfunktion& beschreibung) {
    VollPlan plan;
    plan.bereich = bereich;
    plan.dateiname = std::string(dateiname);
    plan.titel = std::string(titel);
    plan.quelle = std::string(quelle);
    plan.hinweise = hinweise;
    plan.vorgabeArt = vorgabeArt;
    plan.alt = alt;
    plan.neuesKonto = !alt;

    const std::size_t breite = kopf.size();
    std::vector<Zeile> neueZeilen;
    neueZeilen.reserve(zeilen.size());
    // Done before the keys are built, so schluessel and beschreibung see rows of full width on
    // both sides.
    for (const Zeile& z : zeilen) neueZeilen.push_back(aufBreite(z, breite));

    // Old rows in the new header's columns; the first old column of the same text wins.
    std::vector<Zeile> alteZeilen;
    if (alt) {
        std::unordered_map<std::string_view, std::size_t> alteSpalte;
        for (std::size_t i = 0; i < alt->kopf.size(); ++i) alteSpalte.try_emplace(alt->kopf[i], i);
        // For each new column, where it stood in the old table. Without a source the projected
        // cell stays empty, so a column that is new and filled shows up as a change in the paired
        // rows.
        std::vector<std::optional<std::size_t>> quelleVon(breite);
        for (std::size_t i = 0; i < breite; ++i)
            if (auto it = alteSpalte.find(kopf[i]); it != alteSpalte.end()) quelleVon[i] = it->second;
        alteZeilen.reserve(alt->zeilen.size());
        for (const Zeile& z : alt->zeilen) {
            Zeile projiziert(breite);
            for (std::size_t i = 0; i < breite; ++i)
                if (quelleVon[i] && *quelleVon[i] < z.size()) projiziert[i] = z[*quelleVon[i]];
            alteZeilen.push_back(std::move(projiziert));
        }
        // The user's own columns do not survive a rebuild: say so before it happens.
        std::unordered_set<std::string_view> neueNamen(kopf.begin(), kopf.end());
        // Names already reported, so a heading that occurs twice in the old table gives one hint.
        // Columns without a name are passed over.
        std::unordered_set<std::string_view> genannt;
        for (const std::string& name : alt->kopf)
            if (!name.empty() && !neueNamen.count(name) && genannt.insert(name).second)
                plan.hinweise.push_back("Die Spalte \xE2\x80\x9E" + name + "\xE2\x80\x9C f\xC3\xA4llt beim Ersetzen weg.");
    }

    const std::vector<std::string> neueSchluessel = schluesselListe(neueZeilen, schluessel);
    const std::vector<std::string> alteSchluessel = schluesselListe(alteZeilen, schluessel);
    // The maps hold views into the two key lists, which must not be changed while the maps are in
    // use.
    std::unordered_map<std::string_view, std::size_t> altNach, neuNach;
    altNach.reserve(alteSchluessel.size());
    neuNach.reserve(neueSchluessel.size());
    for (std::size_t i = 0; i < alteSchluessel.size(); ++i) altNach.emplace(alteSchluessel[i], i);
    for (std::size_t i = 0; i < neueSchluessel.size(); ++i) neuNach.emplace(neueSchluessel[i], i);

    for (std::size_t i = 0; i < neueZeilen.size(); ++i) {
        const Zeile& z = neueZeilen[i];
        auto it = altNach.find(neueSchluessel[i]);
        if (it == altNach.end()) {
            plan.neu.push_back(beschreibung(z));
            continue;
        }
        const Zeile& a = alteZeilen[it->second];
        // Equal rows appear in none of the lists. Since both sides have only the new columns,
        // losing an old column does not mark a row as changed; the hint above reports it.
        if (a == z) continue;
        // Builds one line per changed row: its description, a middle dot, then each differing
        // column as "Wert: 5", an arrow and "6", parted by semicolons. An empty side is shown as a
        // dash.
        std::string text = beschreibung(z) + " \xC2\xB7 ";
        bool erste = true;
        for (std::size_t s = 0; s < breite; ++s) {
            if (a[s] == z[s]) continue;
            if (!erste) text += "; ";
            erste = false;
            text += kopf[s];
            text += ": ";
            text += oderStrich(a[s]);
            text += " \xE2\x86\x92 ";
            text += oderStrich(z[s]);
        }
        plan.geaendert.push_back(std::move(text));
    }
    // What remains are old keys without a new partner, listed in the old order.
    for (std::size_t i = 0; i < alteZeilen.size(); ++i)
        if (!neuNach.count(alteSchluessel[i])) plan.entfallen.push_back(beschreibung(alteZeilen[i]));

    plan.ergebnis.kopf = kopf;
    // Counted before the move in the next line empties neueZeilen.
    plan.zeilenImport = static_cast<std::int64_t>(neueZeilen.size());
    plan.ergebnis.zeilen = std::move(neueZeilen);
    // An existing file keeps its separator, BOM and line ending; a new one gets semicolon, BOM and
    // CRLF.
    if (alt) {
        plan.ergebnis.trenner = alt->trenner;
        plan.ergebnis.bom = alt->bom;
        plan.ergebnis.zeilenende = alt->zeilenende;
    } else {
        plan.ergebnis.trenner = ';';
        plan.ergebnis.bom = true;
        plan.ergebnis.zeilenende = "\r\n";
    }
    plan.ergebnis.kopfZeile = 0;
    return plan;
}

std::string zahlText(std::string_view zelle) {
    std::string t(Unicode::trimmen(zelle));
    if (t.empty() || t == "-") return {};
    // Zeros are cut only after a decimal point, otherwise "100" would shrink to "1". "0.00" loses
    // its zeros up to the point and then the point, which leaves "0".
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

}  // namespace VollImport
