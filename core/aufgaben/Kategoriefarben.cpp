/*
 * Holds the colour chosen for each category path, answers lookups with inheritance, and carries
 * the choices between memory and a CSV table. Lookups and changes go through one normalised key,
 * built by schluessel, which indexes two maps, one for colours and one for spellings. The
 * constructor feeds table rows through farbeSetzen, so a table obeys the same rules as a direct
 * call. Saving is a three-way merge of the earlier state, this state and the table on disk, and
 * returns the colours read back from the table as written.
 */
#include "core/aufgaben/Kategoriefarben.h"

#include <set>

#include "core/aufgaben/Aufgabenfarbe.h"
#include "core/basis/CSV.h"
#include "core/aufgaben/KategorieKnoten.h"
#include "core/ordner/TilomaOrdner.h"
#include "core/basis/Unicode.h"
#include "plattform/Dateikoordinator.h"

// Category paths are split with KategorieKnoten::pfadAus.
static_assert(Kategoriefarben::trenner == KategorieKnoten::trenner);

namespace {

// Blank parts stay as empty text between separators, so every part keeps its level: {"A", "", "B"}
// does not share a key with {"A", "B"}.
std::string verbinden(const std::vector<std::string>& teile) {
    std::string s;
    for (std::size_t i = 0; i < teile.size(); ++i) {
        if (i > 0) s += Kategoriefarben::trenner;
        s += Unicode::trimmen(teile[i]);
    }
    return s;
}

// An optional sign, then decimal digits only, within 64 bits.
std::optional<std::int64_t> ganzzahlLesen(std::string_view s) {
    bool negativ = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negativ = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Accumulated negatively, so that the smallest 64-bit number fits too.
    std::int64_t wert = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const int ziffer = c - '0';
        // Keeps wert * 10 - ziffer from falling below INT64_MIN. The division rounds towards zero,
        // which gives the exact limit: with wert at -922337203685477580 a final 8 passes and
        // yields INT64_MIN, while a 9 moves the limit to -922337203685477579 and is refused.
        if (wert < (INT64_MIN + ziffer) / 10) return std::nullopt;
        wert = wert * 10 - ziffer;
    }
    if (!negativ) {
        // INT64_MIN has no positive counterpart, so negating it would overflow.
        if (wert == INT64_MIN) return std::nullopt;
        wert = -wert;
    }
    return wert;
}

}  // namespace

const Zeile& Kategoriefarben::kopf() {
    static const Zeile k{"Kategorie", "Farbe"};
    return k;
}

std::string Kategoriefarben::schluessel(const std::vector<std::string>& pfad) {
    // Composing comes last, so the key ends up composed whatever lower-casing returned.
    return Unicode::nfc(Unicode::klein(verbinden(pfad)));
}

std::optional<std::int64_t> Kategoriefarben::farbe(const std::vector<std::string>& pfad) const {
    auto it = wahl.find(schluessel(pfad));
    if (it == wahl.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int64_t> Kategoriefarben::farbeFuerPfad(const std::vector<std::string>& pfad) const {
    // Unlike schluessel, this drops blank parts, so they do not count as levels in the search for
    // an ancestor.
    std::vector<std::string> teile;
    for (const std::string& t : pfad)
        if (auto getrimmt = Unicode::trimmen(t); !getrimmt.empty()) teile.emplace_back(getrimmt);
    if (teile.empty()) return std::nullopt;
    // For A › B › C the keys of A › B › C, A › B and A are tried in this order, and the first hit
    // wins.
    for (std::size_t n = teile.size(); n >= 1; --n) {
        std::vector<std::string> anfang(teile.begin(), teile.begin() + static_cast<std::ptrdiff_t>(n));
        if (auto f = farbe(anfang)) return f;
    }
    return Aufgabenfarbe::automatisch(teile.front());
}

void Kategoriefarben::farbeSetzen(const std::vector<std::string>& pfad, std::optional<std::int64_t> f) {
    std::string k = schluessel(pfad);
    // An empty path or a single blank part has no key and is ignored.
    if (k.empty()) return;
    if (!f || *f < 1 || *f > Aufgabenfarbe::anzahl) {
        // Both maps lose the key together; speichern dereferences spellings on the strength of
        // that.
        wahl.erase(k);
        schreibweise.erase(k);
        return;
    }
    wahl[k] = *f;
    schreibweise[k] = verbinden(pfad);
}

void Kategoriefarben::pfadUmbenennen(const std::vector<std::string>& alt, const std::vector<std::string>& neu) {
    const std::string ka = schluessel(alt);
    if (ka.empty() || ka == schluessel(neu)) return;
    // The separator belongs to the prefix, so renaming "arbeit" takes "arbeit › projekt" along but
    // leaves "arbeiten" alone.
    const std::string unten = ka + std::string(trenner);
    // The entries as they were: an entry added by the pass is not visited.
    const std::map<std::string, std::int64_t> vorher = wahl;
    for (const auto& [k, f] : vorher) {
        if (k != ka && !k.starts_with(unten)) continue;
        std::vector<std::string> rest;
        if (auto it = schreibweise.find(k); it != schreibweise.end()) {
            // The levels below the renamed path come from the spelling, because the key has lost
            // their upper case. Renaming Arbeit to Beruf turns "Arbeit › Projekt" into the rest
            // {"Projekt"} and then into "Beruf › Projekt".
            rest = KategorieKnoten::pfadAus(it->second);
            rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(alt.size(), rest.size())));
        }
        wahl.erase(k);
        schreibweise.erase(k);
        std::vector<std::string> ziel = neu;
        ziel.insert(ziel.end(), rest.begin(), rest.end());
        farbeSetzen(ziel, f);
    }
}

void Kategoriefarben::bereinigen(const std::vector<std::vector<std::string>>& pfade) {
    std::set<std::string> behalten;
    for (const auto& p : pfade) behalten.insert(schluessel(p));
    for (auto it = wahl.begin(); it != wahl.end();) {
        if (behalten.contains(it->first)) {
            ++it;
        } else {
            // The spelling goes first, since it->first lives in the node that the next line
            // destroys.
            schreibweise.erase(it->first);
            it = wahl.erase(it);
        }
    }
}

Kategoriefarben::Kategoriefarben(const std::optional<Tabelle>& tabelle) {
    if (!tabelle) return;
    std::optional<std::size_t> kategorie, farbe;
    for (std::size_t i = 0; i < tabelle->kopf.size(); ++i) {
        // Header cells are not trimmed: " Farbe" is no colour column.
        const std::string zelle = Unicode::klein(tabelle->kopf[i]);
        if (!kategorie && zelle == "kategorie") kategorie = i;
        if (!farbe && zelle == "farbe") farbe = i;
    }
    if (!kategorie || !farbe) return;
    // A row must reach the further of the two columns: with them at 0 and 2 it needs three cells.
    const std::size_t mindestens = std::max(*kategorie, *farbe) + 1;
    for (const Zeile& z : tabelle->zeilen) {
        if (z.size() < mindestens) continue;
        std::vector<std::string> teile = KategorieKnoten::pfadAus(z[*kategorie]);
        for (std::string& t : teile) t = std::string(Unicode::trimmen(t));
        std::string_view zahl = Unicode::trimmen(z[*farbe]);
        if (zahl.empty()) continue;
        std::optional<std::int64_t> f = ganzzahlLesen(zahl);
        if (!f) continue;
        // Rows apply in table order, so a later row for the same key wins, and one with a number
        // outside the range removes what an earlier row set.
        farbeSetzen(teile, f);
    }
}

Tabelle Kategoriefarben::tabelle() const {
    Tabelle t;
    t.kopf = kopf();
    t.zeilen.reserve(wahl.size());
    // The map's order is the byte order of the keys, which is their scalar order.
    for (const auto& [k, f] : wahl) {
        auto it = schreibweise.find(k);
        t.zeilen.push_back({it != schreibweise.end() ? it->second : k, std::to_string(f)});
    }
    return t;
}

Kategoriefarben Kategoriefarben::lesen(const std::filesystem::path& wurzel) {
    try {
        // Built inside the try, so an exception from opening the folder also ends in an empty set.
        TilomaOrdner ordner(wurzel);
        std::optional<Tabelle> t = CSV::dateiLesenFallsVorhanden(ordner.url(dateiname), TilomaOrdner::maxTabellenBytes,
                                                                   {"Kategorie", "Farbe"});
        if (!t) return {};
        return Kategoriefarben(std::move(*t));
    } catch (const std::exception&) {
        // Unreadable, too large or no UTF-8 text: no colours, as with no file.
        return {};
    }
}

// Only keys that differ between `vorher` and this object are touched; for all others the table on
// disk keeps its say, including changes made there in the meantime.
Kategoriefarben Kategoriefarben::speichern(const TilomaOrdner& ordner, const Kategoriefarben& vorher,
                                           const Schreibweg::Auftrag& vorlage) const {
    const Tabelle geschrieben = ordner.tabelleBewahrendSchreiben(
        "Kategorien",
        [&](const Tabelle* platte) {
            if (!platte) return tabelle();
            Tabelle t = *platte;
            std::optional<std::size_t> kategorie, farbe;
            for (std::size_t i = 0; i < t.kopf.size(); ++i) {
                const std::string zelle = Unicode::klein(t.kopf[i]);
                if (!kategorie && zelle == "kategorie") kategorie = i;
                if (!farbe && zelle == "farbe") farbe = i;
            }
            if (!kategorie) {
                // A missing column is added at the end of the header. Rows that do not reach it
                // are passed over below, so the changed keys then get rows of their own.
                kategorie = t.kopf.size();
                t.kopf.push_back("Kategorie");
            }
            if (!farbe) {
                farbe = t.kopf.size();
                t.kopf.push_back("Farbe");
            }
            // The rows that give a key a colour as the reader goes: those whose colour is a number;
            // the last of them is the one it takes.
            std::map<std::string, std::vector<std::size_t>> zeilen;
            for (std::size_t i = 0; i < t.zeilen.size(); ++i) {
                const Zeile& z = t.zeilen[i];
                if (z.size() <= std::max(*kategorie, *farbe)) continue;
                const std::string_view zahl = Unicode::trimmen(z[*farbe]);
                if (zahl.empty() || !ganzzahlLesen(zahl)) continue;
                std::vector<std::string> teile = KategorieKnoten::pfadAus(z[*kategorie]);
                for (std::string& x : teile) x = std::string(Unicode::trimmen(x));
                const std::string k = schluessel(teile);
                if (!k.empty()) zeilen[k].push_back(i);
            }
            // From here on this set hides the static function of the same name, so it has to stay
            // below the loop that calls it.
            std::set<std::string> schluessel;
            for (const auto& [k, f] : vorher.wahl) schluessel.insert(k);
            for (const auto& [k, f] : wahl) schluessel.insert(k);
            std::set<std::size_t> weg;
            for (const std::string& k : schluessel) {
                const auto a = vorher.wahl.find(k);
                const auto n = wahl.find(k);
                const auto aSchrift = vorher.schreibweise.find(k);
                const auto nSchrift = schreibweise.find(k);
                // An entry counts as unchanged when it is absent on both sides, or present on both
                // with equal colour and spelling. The first comparison guards the dereferences in
                // the second.
                const bool gleich = (a == vorher.wahl.end()) == (n == wahl.end()) &&
                                    (a == vorher.wahl.end() || (a->second == n->second && aSchrift->second == nSchrift->second));
                if (gleich) continue;
                const auto z = zeilen.find(k);
                if (n == wahl.end()) {
                    // All rows of the key go, not just the last: with "Arbeit;3" above "Arbeit;5",
                    // dropping only the second would bring colour 3 back. Erasing waits until the
                    // end because `zeilen` holds row indices.
                    if (z != zeilen.end()) weg.insert(z->second.begin(), z->second.end());
                    continue;
                }
                const std::string text = std::to_string(n->second);
                if (z == zeilen.end()) {
                    Zeile neu(t.kopf.size());
                    neu.setzen(*kategorie, nSchrift->second);
                    neu.setzen(*farbe, text);
                    // Appending leaves the collected indices valid.
                    t.zeilen.push_back(std::move(neu));
                    continue;
                }
                Zeile& zeile = t.zeilen[z->second.back()];
                // Compared as numbers, so a cell such as "+5" that already means 5 keeps its text.
                if (ganzzahlLesen(Unicode::trimmen(zeile[*farbe])) != n->second) zeile.setzen(*farbe, text);
                // A new spelling the user chose; the file's own stays otherwise.
                if (a != vorher.wahl.end() && aSchrift->second != nSchrift->second) zeile.setzen(*kategorie, nSchrift->second);
            }
            // From the highest index down: with rows 1 and 3 to remove, erasing 1 first would
            // shift row 3 to index 2.
            for (auto it = weg.rbegin(); it != weg.rend(); ++it)
                t.zeilen.erase(t.zeilen.begin() + static_cast<std::ptrdiff_t>(*it));
            return t;
        },
        vorlage);
    // Built from the written table, so it can hold entries that neither this object nor `vorher`
    // had.
    return Kategoriefarben(geschrieben);
}
