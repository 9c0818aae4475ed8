/*
 * Writes open tasks as an outline and turns an edited outline back into a task list. lesen parses
 * the text into category paths and task lines; anwenden ties the lines to tasks by their marks,
 * changes a copy of the list and notes each difference in Aenderungen, from which zusammenfassung
 * makes the text to confirm. Writing and reading depend on each other: a mark must come from
 * kennung on both sides, and an open task that no line matches counts as deleted.
 */
#include "core/aufgaben/KategoriePlan.h"

#include <algorithm>
#include <unordered_map>

#include "core/basis/IdMenge.h"
#include "core/basis/Unicode.h"
#include "plattform/Uuid.h"

namespace {

std::string_view trimmen(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// True for an empty text as well, so lesen checks the length first.
bool istHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

std::string kleinAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string pfadText(const KategoriePlan::Pfad& p) {
    std::string s;
    for (std::size_t i = 0; i < p.size(); ++i) s += (i ? " › " : "") + p[i];
    return s;
}

}  // namespace

namespace KategoriePlan {

// Several tasks can share a mark, which is why anwenden keeps a list of tasks for each one.
std::string kennung(const Aufgabe& a) { return Unicode::klein(Unicode::graphemPraefix(a.id, 8)); }

bool Aenderungen::istLeer() const {
    return neueKategorien.empty() && entfernteKategorien.empty() && neueAufgaben.empty() && umbenannt.empty() &&
           verschoben.empty() && erledigt.empty() && geloescht.empty();
}

std::vector<const Aufgabe*> sortieren(std::vector<const Aufgabe*> aufgaben) {
    // Stands in for a missing date and so puts undated tasks behind the dated ones.
    const Tag spaet{9999, 12, 31};
    std::stable_sort(aufgaben.begin(), aufgaben.end(), [&](const Aufgabe* x, const Aufgabe* y) {
        const Tag dx = x->datum.value_or(spaet), dy = y->datum.value_or(spaet);
        if (dx != dy) return dx < dy;
        return x->titel < y->titel;
    });
    return aufgaben;
}

std::string schreiben(const std::vector<Aufgabe>& aufgaben, const Pfade& pfade, bool mitKennung) {
    std::vector<const Aufgabe*> offen;
    for (const Aufgabe& a : aufgaben)
        if (!a.erledigt) offen.push_back(&a);
    std::vector<std::string> zeilen;
    // Takes only tasks whose path equals p, so a task is not repeated under the parent category.
    // pfade must therefore hold the path of each open task that has categories: one left out gets
    // no line, and anwenden would count it as deleted.
    auto aufgabenZeilen = [&](const Pfad& p) {
        std::vector<const Aufgabe*> hier;
        for (const Aufgabe* a : offen)
            if (a->kategorien == p) hier.push_back(a);
        for (const Aufgabe* a : sortieren(std::move(hier))) {
            std::string z = "- [ ] " + a->titel;
            if (mitKennung) z += " ^" + kennung(*a);
            zeilen.push_back(std::move(z));
        }
    };
    // These tasks need a heading of their own because the loop below skips the empty path.
    if (std::any_of(offen.begin(), offen.end(), [](const Aufgabe* a) { return a->kategorien.empty(); })) {
        zeilen.push_back("# " + std::string(ohneKategorie));
        aufgabenZeilen({});
        zeilen.emplace_back();
    }
    for (const Pfad& p : pfade) {
        if (p.empty()) continue;
        // The depth is the path's length and only the last part is written: {"Arbeit", "Post"}
        // becomes "## Post". lesen gets the upper levels from the headings before it, so a parent
        // must come ahead of its children in pfade.
        zeilen.push_back(std::string(p.size(), '#') + " " + p.back());
        aufgabenZeilen(p);
        zeilen.emplace_back();
    }
    while (!zeilen.empty() && zeilen.back().empty()) zeilen.pop_back();
    std::string s;
    for (std::size_t i = 0; i < zeilen.size(); ++i) s += (i ? "\n" : "") + zeilen[i];
    return s;
}

Gelesen lesen(std::string_view text) {
    Gelesen g;
    Pfad c;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t ende = text.find('\n', pos);
        if (ende == std::string_view::npos) ende = text.size();
        std::string_view zeile = trimmen(text.substr(pos, ende - pos));
        // Without a final newline ende is text.size(), and one more ends the loop.
        pos = ende + 1;
        if (zeile.empty()) continue;
        if (zeile.front() == '#') {
            std::size_t n = 0;
            while (n < zeile.size() && zeile[n] == '#') ++n;
            const std::string_view name = trimmen(zeile.substr(n));
            // Such a heading leaves c as it is, so the tasks below it stay in the category before.
            if (name.empty() || n > 4) continue;
            if (n == 1 && name == ohneKategorie) {
                c.clear();
                continue;
            }
            // Cuts the path back to the heading's parent. With c at {"Arbeit", "Post", "Heute"},
            // "## Lager" has n = 2, so c shrinks to {"Arbeit"} and becomes {"Arbeit", "Lager"}.
            if (c.size() > n - 1) c.resize(n - 1);
            c.emplace_back(name);
            // Fails when a heading skips a level: "### X" right under "# Arbeit" gives two parts,
            // not three. The path then serves the task lines below but is not listed in pfade.
            if (c.size() == n) g.pfade.push_back(c);
            continue;
        }
        // The dash is optional; what counts is the box. Lines without one are passed over as plain
        // text.
        if (zeile.starts_with("- ")) zeile = trimmen(zeile.substr(2));
        bool erledigt = false;
        if (zeile.starts_with("[ ]"))
            erledigt = false;
        else if (zeile.starts_with("[x]") || zeile.starts_with("[X]"))
            erledigt = true;
        else
            continue;
        const std::string_view koerper = trimmen(zeile.substr(3));
        Zeile z;
        z.kategorie = c;
        z.erledigt = erledigt;
        // The last " ^" counts, so a title may contain the same characters further ahead.
        const std::size_t marke = koerper.rfind(" ^");
        if (marke != std::string_view::npos) {
            const std::string_view nach = koerper.substr(marke + 2);
            const std::string_view vor = trimmen(koerper.substr(0, marke));
            // "Kaufen ^3f2a9c1e" splits into title and mark. In "Rechne 2 ^10" the end is too
            // short: the whole text stays the title, and "10" is kept in rest for anwenden to try.
            if (nach.size() >= 6 && istHex(nach)) {
                z.kennung = kleinAscii(nach);
                z.titel = std::string(vor);
            } else {
                z.titel = std::string(koerper);
                z.rest = Unicode::klein(nach);
                z.titelVorRest = std::string(vor);
            }
        } else {
            z.titel = std::string(koerper);
        }
        if (z.titel.empty()) continue;
        g.zeilen.push_back(std::move(z));
    }
    return g;
}

Ergebnis anwenden(const std::vector<Aufgabe>& aufgaben, const Pfade& bekannt, std::string_view text,
                  const std::function<std::string()>& neueId) {
    const Gelesen g = lesen(text);
    Ergebnis e;
    // Adds the upper levels of each path before the path itself, each once, so parents stand ahead
    // of their children as schreiben needs it.
    for (const Pfad& p : g.pfade)
        for (std::size_t n = 1; n <= p.size(); ++n) {
            Pfad praefix(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(n));
            if (std::find(e.pfade.begin(), e.pfade.end(), praefix) == e.pfade.end()) e.pfade.push_back(praefix);
        }
    Aenderungen& d = e.aenderungen;
    for (const Pfad& p : e.pfade)
        if (std::find(bekannt.begin(), bekannt.end(), p) == bekannt.end()) d.neueKategorien.push_back(p);
    for (const Pfad& p : bekannt)
        if (std::find(e.pfade.begin(), e.pfade.end(), p) == e.pfade.end()) d.entfernteKategorien.push_back(p);

    std::vector<Aufgabe> t = aufgaben;
    // The tasks of each mark, in list order.
    std::unordered_map<std::string, std::vector<std::size_t>> nachKennung;
    // Indexes rather than pointers, as t grows below and may move its elements.
    for (std::size_t i = 0; i < t.size(); ++i) nachKennung[kennung(t[i])].push_back(i);
    IdMenge s;
    std::vector<bool> getroffen(t.size(), false);
    // Among the tasks sharing a mark, one with the same title and category wins, else the first
    // that is still free. Done tasks and those already matched are passed over, so a line copied
    // with its mark becomes a new task the second time.
    auto suchen = [&](const std::string& k, const Zeile& z) -> std::optional<std::size_t> {
        auto it = nachKennung.find(k);
        if (it == nachKennung.end()) return std::nullopt;
        std::optional<std::size_t> erste;
        for (std::size_t i : it->second) {
            if (t[i].erledigt || getroffen[i]) continue;
            if (t[i].titel == z.titel && t[i].kategorien == z.kategorie) return i;
            if (!erste) erste = i;
        }
        return erste;
    };
    const std::size_t alteAnzahl = t.size();
    for (Zeile z : g.zeilen) {
        std::optional<std::size_t> treffer;
        if (z.kennung) {
            treffer = suchen(*z.kennung, z);
        } else if (!z.rest.empty()) {
            // The end of the line was no hexadecimal mark but may be the mark of a task with
            // another kind of id. The title is shortened only when such a task is found; otherwise
            // "Rechne 2 ^10" stays whole.
            Zeile alsMarke = z;
            alsMarke.titel = z.titelVorRest;
            if (!alsMarke.titel.empty()) {
                treffer = suchen(z.rest, alsMarke);
                if (treffer) z.titel = alsMarke.titel;
            }
        }
        if (treffer && *treffer < alteAnzahl) {
            // The reference into t holds because this branch ends before the push_back below.
            Aufgabe& a = t[*treffer];
            getroffen[*treffer] = true;
            s.insert(a.id);
            if (a.titel != z.titel) {
                d.umbenannt.emplace_back(a.titel, z.titel);
                a.titel = z.titel;
            }
            if (a.kategorien != z.kategorie) {
                d.verschoben.emplace_back(z.titel, z.kategorie);
                a.kategorien = z.kategorie;
            }
            if (z.erledigt) {
                d.erledigt.push_back(z.titel);
                a.erledigt = true;
            }
            continue;
        }
        d.neueAufgaben.push_back(z.titel);
        Aufgabe neu;
        neu.id = neueId ? neueId() : Uuid::neu();
        neu.titel = z.titel;
        neu.kategorien = z.kategorie;
        neu.erledigt = z.erledigt;
        t.push_back(std::move(neu));
        // Keeps getroffen as long as t, so both share their indexes.
        getroffen.push_back(true);
    }
    IdMenge alteIds;
    // Goes through the list as it was before the edit: tasks already done were never written to
    // the outline, so their absence means nothing.
    for (const Aufgabe& a : aufgaben) {
        alteIds.insert(a.id);
        if (!a.erledigt && !s.contains(a.id)) d.geloescht.push_back(a.titel);
    }
    std::vector<Aufgabe> rest;
    rest.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Aufgabe& a = t[i];
        // Drops the tasks just listed as deleted. Done tasks stay, and so do the new ones, which
        // lie at alteAnzahl and beyond.
        if (i < alteAnzahl && !a.erledigt && alteIds.contains(a.id) && !s.contains(a.id)) continue;
        rest.push_back(a);
    }
    e.aufgaben = std::move(rest);
    return e;
}

std::string aenderungsZeile(std::string_view titel, const std::vector<std::string>& eintraege) {
    if (eintraege.empty()) return {};
    std::string s = std::string(titel) + " (" + std::to_string(eintraege.size()) + "): ";
    for (std::size_t i = 0; i < eintraege.size() && i < 6; ++i) s += (i ? ", " : "") + eintraege[i];
    if (eintraege.size() > 6) s += " …";
    return s;
}

std::string zusammenfassung(const Aenderungen& a) {
    std::vector<std::string> zeilen;
    if (a.entferntEtwas()) zeilen.emplace_back("ACHTUNG: Es werden Dinge gelöscht.");
    auto pfade = [](const Pfade& p) {
        std::vector<std::string> r;
        for (const Pfad& x : p) r.push_back(pfadText(x));
        return r;
    };
    std::vector<std::string> umbenannt, verschoben;
    for (const auto& [von, zu] : a.umbenannt) umbenannt.push_back(von + " → " + zu);
    for (const auto& [titel, nach] : a.verschoben)
        verschoben.push_back(titel + " → " + (nach.empty() ? std::string(ohneKategorie) : pfadText(nach)));
    // Removals come first, right below the warning. Kinds without entries give an empty line,
    // which is left out.
    for (std::string z : {aenderungsZeile("Gelöschte Aufgaben", a.geloescht),
                          aenderungsZeile("Entfernte Kategorien", pfade(a.entfernteKategorien)),
                          aenderungsZeile("Neue Kategorien", pfade(a.neueKategorien)),
                          aenderungsZeile("Neue Aufgaben", a.neueAufgaben), aenderungsZeile("Umbenannt", umbenannt),
                          aenderungsZeile("Verschoben", verschoben), aenderungsZeile("Erledigt", a.erledigt)})
        if (!z.empty()) zeilen.push_back(std::move(z));
    std::string s;
    for (std::size_t i = 0; i < zeilen.size(); ++i) s += (i ? "\n" : "") + zeilen[i];
    return s;
}

}  // namespace KategoriePlan
