/*
 * Decides whether a hint fits an export and carries the hint list to and from a table with the
 * columns Art, Muster and Konto. The table holds no ids: reading gives every hint a new one, and
 * `idsUebernehmen` brings back the ids of an earlier list where the contents agree.
 * `aenderungAnwenden` pairs two lists by id, so both must share the ids of the hints they have in
 * common. List order matters, since `ziel` takes the first hint that leads to an open account.
 */
#include "core/konten/Importhinweise.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>

#include "core/basis/Unicode.h"
#include "plattform/Uuid.h"

namespace {

struct ArtText {
    Importhinweis::Art art;
    std::string_view roh, platzhalter;
};

// Indexed by the number of the `Art`, so the entries must stand in the order of the enumerators.
// `roh` is also what the table's Art column stores; changing one makes `lesen` skip the rows
// already written with it.
constexpr ArtText arten[] = {
    {Importhinweis::Art::dateiname, "Dateiname", "Text im Namen der Exportdatei"},
    {Importhinweis::Art::iban, "IBAN", "Teil der IBAN, zum Beispiel die letzten Ziffern"},
    {Importhinweis::Art::karte, "Karte", "Kartenendziffern oder ein Text in den Buchungen"},
    {Importhinweis::Art::kopf, "Kopf", "Text in der Kopfzeile der Exportdatei"},
};

}  // namespace

std::string_view Importhinweis::rohwert(Art art) { return arten[static_cast<int>(art)].roh; }
std::string_view Importhinweis::titel(Art art) { return rohwert(art); }
std::string_view Importhinweis::platzhalter(Art art) { return arten[static_cast<int>(art)].platzhalter; }

// Looks for the trimmed pattern as a substring, ignoring case. A blank pattern fits nothing;
// without that check the empty text would be found in every export.
bool Importhinweis::passt(const Export& e) const {
    const std::string m = Unicode::klein(Unicode::trimmen(muster));
    if (m.empty()) return false;
    auto enthaelt = [&m](std::string_view text) { return Unicode::klein(text).find(m) != std::string::npos; };
    switch (art) {
        case Art::dateiname:
            return enthaelt(e.dateiname);
        case Art::iban: {
            auto ohneBlanks = [](std::string t) {
                t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
                return t;
            };
            // Blanks go on both sides, so the pattern "30 00" finds an IBAN written "… 0130 00" as
            // well as one ending in "013000".
            const std::string teil = ohneBlanks(m);
            return std::any_of(e.ibans.begin(), e.ibans.end(), [&](const std::string& iban) {
                return Unicode::klein(ohneBlanks(iban)).find(teil) != std::string::npos;
            });
        }
        case Art::karte: {
            // Only the first 50 rows: card numbers show up at once, and long exports stay cheap.
            const std::size_t n = std::min<std::size_t>(e.tabelle->zeilen.size(), 50);
            for (std::size_t i = 0; i < n; ++i)
                for (const auto& zelle : e.tabelle->zeilen[i])
                    if (enthaelt(zelle)) return true;
            return false;
        }
        case Art::kopf: {
            // The cells are joined with ';' whatever separator the export itself uses, so a
            // pattern such as "Datum;Betrag" can span two neighbouring columns.
            std::string kopf;
            for (std::size_t i = 0; i < e.tabelle->kopf.size(); ++i) {
                if (i) kopf += ';';
                kopf += e.tabelle->kopf[i];
            }
            return enthaelt(kopf);
        }
    }
    return false;
}

// Without all three columns the list stays empty. Rows that are too short, have an unknown Art
// (compared exactly, case included) or lack a pattern or account are passed over.
Importhinweise Importhinweise::lesen(const Tabelle& tabelle) {
    Importhinweise r;
    const auto art = tabelle.spaltenIndex("Art");
    const auto muster = tabelle.spaltenIndex("Muster");
    const auto konto = tabelle.spaltenIndex("Konto");
    if (!art || !muster || !konto) return r;
    // The columns may stand in any order, so one check against the rightmost covers all three: at
    // positions 0, 4 and 1 a row needs at least five cells.
    const std::size_t groesste = std::max({*art, *muster, *konto});
    for (const auto& zeile : tabelle.zeilen) {
        if (zeile.size() <= groesste) continue;
        const auto* gefunden = std::find_if(std::begin(arten), std::end(arten),
                                            [&](const ArtText& a) { return a.roh == zeile[*art]; });
        if (gefunden == std::end(arten) || zeile[*muster].empty() || zeile[*konto].empty()) continue;
        r.liste.push_back(Importhinweis{Uuid::neu(), gefunden->art, zeile[*muster], zeile[*konto]});
    }
    return r;
}

// Incomplete hints are left out, so they do not survive writing and reading back.
Tabelle Importhinweise::schreiben() const {
    Tabelle t;
    t.kopf.assign(kopf.begin(), kopf.end());
    for (const auto& h : liste)
        if (!h.muster.empty() && !h.konto.empty())
            t.zeilen.push_back({std::string(Importhinweis::rohwert(h.art)), h.muster, h.konto});
    return t;
}

// Ids stay as they are, so `aenderungAnwenden` sees a renamed account as a changed hint, not as a
// removed and a new one.
void Importhinweise::kontoUmbenennen(std::string_view alt, std::string_view neu) {
    for (auto& h : liste)
        if (h.konto == alt) h.konto = std::string(neu);
}

namespace {

// Adds a missing column at the end of the header only; existing rows stay short until
// `hinweisZelle` widens the one it writes to.
std::size_t hinweisSpalte(Tabelle& t, std::string_view name) {
    if (auto i = t.spaltenIndex(name)) return *i;
    t.kopf.push_back(name);
    return t.kopf.size() - 1;
}

struct HinweisSpalten {
    std::size_t art, muster, konto;
};

bool zeileHaelt(const Zeile& z, const HinweisSpalten& s, const Importhinweis& h) {
    return std::max({s.art, s.muster, s.konto}) < z.size() && z[s.art] == Importhinweis::rohwert(h.art) &&
           z[s.muster] == h.muster && z[s.konto] == h.konto;
}

void hinweisZelle(Zeile& z, std::size_t i, std::string_view wert) {
    if (z.size() <= i) z.resize(i + 1);
    if (z[i] != wert) z[i] = wert;
}

void hinweisSchreibenIn(Zeile& z, const HinweisSpalten& s, const Importhinweis& h) {
    hinweisZelle(z, s.art, Importhinweis::rohwert(h.art));
    hinweisZelle(z, s.muster, h.muster);
    hinweisZelle(z, s.konto, h.konto);
}

bool hinweisVollstaendig(const Importhinweis& h) { return !h.muster.empty() && !h.konto.empty(); }

}  // namespace

// Applies only the difference between `vorher` and `nachher` to `t`, which may have changed in the
// meantime. Rows no changed hint matches and cells in other columns are kept.
Tabelle Importhinweise::aenderungAnwenden(Tabelle t, const Importhinweise& vorher, const Importhinweise& nachher) {
    // A table without a header takes the form of a newly written hint table; otherwise its own
    // separator, line ending and BOM setting stay.
    if (t.kopf.empty()) {
        const Tabelle form = Importhinweise{}.schreiben();
        t.kopf = form.kopf;
        t.bom = form.bom;
        t.zeilenende = form.zeilenende;
        t.trenner = form.trenner;
    }
    const HinweisSpalten s{hinweisSpalte(t, "Art"), hinweisSpalte(t, "Muster"), hinweisSpalte(t, "Konto")};
    std::vector<bool> vergeben(t.zeilen.size(), false);
    auto zeileVon = [&](const Importhinweis& h) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < t.zeilen.size(); ++i)
            if (!vergeben[i] && zeileHaelt(t.zeilen[i], s, h)) return i;
        return std::nullopt;
    };
    auto nachId = [](const Importhinweise& l, const std::string& id) -> const Importhinweis* {
        for (const auto& h : l.liste)
            if (h.id == id) return &h;
        return nullptr;
    };
    std::vector<std::size_t> weg;
    for (const Importhinweis& v : vorher.liste) {
        const Importhinweis* n = nachId(nachher, v.id);
        if (n && *n == v) continue;
        const auto i = zeileVon(v);
        // A hint edited until it is incomplete counts as removed, just as `schreiben` would leave
        // it out. The row is only noted here, because erasing it now would shift the indices still
        // in use.
        if (!n || !hinweisVollstaendig(*n)) {
            if (i) {
                vergeben[*i] = true;
                weg.push_back(*i);
            }
        } else if (i) {
            vergeben[*i] = true;
            hinweisSchreibenIn(t.zeilen[*i], s, *n);
        } else {
            // Its row is gone meanwhile: the user's edit still stands, as a row of its own.
            Zeile z;
            // A hint that was incomplete in `vorher`, and so had no row yet, normally gets its
            // first one here too.
            hinweisSchreibenIn(z, s, *n);
            t.zeilen.push_back(std::move(z));
        }
    }
    for (const Importhinweis& n : nachher.liste) {
        if (nachId(vorher, n.id) || !hinweisVollstaendig(n)) continue;
        Zeile z;
        hinweisSchreibenIn(z, s, n);
        t.zeilen.push_back(std::move(z));
    }
    // Erased from the back so that the remaining indices stay right: for rows 1 and 3, erasing 1
    // first would move row 3 to 2.
    std::sort(weg.begin(), weg.end(), std::greater<>());
    for (std::size_t i : weg) t.zeilen.erase(t.zeilen.begin() + static_cast<std::ptrdiff_t>(i));
    return t;
}

// Works on the raw rows, so it also renames the account in rows that `lesen` would pass over, such
// as those with an unknown Art.
Tabelle Importhinweise::kontoUmbenennenIn(Tabelle t, std::string_view alt, std::string_view neu) {
    const auto spalte = t.spaltenIndex("Konto");
    if (!spalte) return t;
    for (Zeile& z : t.zeilen)
        if (*spalte < z.size() && z[*spalte] == alt) z[*spalte] = neu;
    return t;
}

// Each id is handed out once: two equal hints here take the ids of two equal hints in `von`, in
// list order. A hint without an equal there keeps its own id.
void Importhinweise::idsUebernehmen(const Importhinweise& von) {
    std::vector<bool> genommen(von.liste.size(), false);
    for (Importhinweis& h : liste)
        for (std::size_t i = 0; i < von.liste.size(); ++i) {
            const Importhinweis& v = von.liste[i];
            if (genommen[i] || v.art != h.art || v.muster != h.muster || v.konto != h.konto) continue;
            genommen[i] = true;
            h.id = v.id;
            break;
        }
}

// A fitting hint whose account is closed or missing does not end the search; the next hints still
// get their turn. The result points into `konten` and is valid only as long as that vector is left
// unchanged.
const Konto* Importhinweise::ziel(const Export& exportDatei, const std::vector<Konto>& konten) const {
    for (const auto& h : liste) {
        if (!h.passt(exportDatei)) continue;
        for (const auto& k : konten)
            if (k.dateiname == h.konto && !k.geschlossen) return &k;
    }
    return nullptr;
}
