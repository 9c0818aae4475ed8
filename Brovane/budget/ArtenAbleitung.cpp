/*
 * Derives table updates and model values from the account bookings in two steps, income and fixed
 * costs. einnahmenRechnen and fixRechnen only fill an Ergebnis from an Eingaben and touch neither
 * model; anwenden is where the results are written back. The full path is erfassen, rechnen,
 * anwenden, in that order, and fuerFenster wraps it in nested function objects.
 * einnahmenArtenErgaenzen and fixeAusgabenArtenErgaenzen run a single step at once on the accounts
 * the model already holds. An optional left empty in Ergebnis means that its table or value stays
 * as it is.
 */
#include "Brovane/budget/ArtenAbleitung.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <set>

#include "Brovane/ausgaben/EinnahmenAngebote.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/budget/EinnahmenArtRegel.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/FixArtRegel.h"
#include "core/budget/FixeAusgaben.h"
#include "core/budget/Monatsplan.h"
#include "core/budget/WortRegel.h"
#include "core/konten/KontenEinstellungen.h"

namespace ArtenAbleitung {

namespace {

// The pointer leads into the tables held by tiloma, so it must not be kept across a write to them;
// kopie serves values that have to outlive the call.
const Tabelle* tabelle(const TilomaDaten& tiloma, std::string_view name) {
    const auto& t = tiloma.tabellen();
    const auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

std::optional<Tabelle> kopie(const TilomaDaten& tiloma, std::string_view name) {
    const Tabelle* t = tabelle(tiloma, name);
    return t ? std::optional<Tabelle>(*t) : std::nullopt;
}

// "-1" keeps a missing table apart from an empty one, which gives "0".
std::string anzahl(const Tabelle* t) { return t ? std::to_string(t->zeilen.size()) : "-1"; }

// FNV-1a over every cell, row by row, without separators.
std::string streuwert(const Tabelle* t) {
    // The hash is printed from an unsigned number, so it can never read "-1" and a missing table
    // stays distinct.
    if (!t) return "-1";
    std::uint64_t h = 1469598103934665603ULL;
    for (const Zeile& z : t->zeilen)
        for (const std::string& zelle : z)
            for (unsigned char c : zelle) {
                h ^= c;
                h *= 1099511628211ULL;
            }
    return std::to_string(h);
}

// Seconds, a dot and the remaining milliseconds without leading zeros: 5005 ms gives "5.5", 5050
// ms "5.50" and 5500 ms "5.500". The text serves comparison and is not a decimal fraction.
std::string zeit(const std::optional<std::chrono::system_clock::time_point>& t) {
    if (!t) return "0.0";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t->time_since_epoch()).count();
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 < 0 ? -(ms % 1000) : ms % 1000);
}

std::string trimmen(std::string_view s) {
    const auto anfang = s.find_first_not_of(" \t");
    if (anfang == std::string_view::npos) return {};
    return std::string(s.substr(anfang, s.find_last_not_of(" \t") - anfang + 1));
}

}  // namespace

// Without konten its time reads "0.0", the same as for a model that has not read yet. The "|"
// keeps neighbouring numbers from running together, as 1 and 23 would with 12 and 3.
std::string kennung(const TilomaDaten& tiloma, const AppModell* konten) {
    std::string k;
    k += anzahl(tabelle(tiloma, "FixeAusgabenWoerter")) + "|";
    k += streuwert(tabelle(tiloma, "EinnahmenArten")) + "|";
    k += zeit(konten ? konten->zuletztGelesen() : std::nullopt) + "|";
    k += anzahl(tabelle(tiloma, "Einnahmen")) + "|";
    k += streuwert(tabelle(tiloma, "FixeAusgabenArten")) + "|";
    k += zeit(tiloma.zuletztGelesen()) + "|";
    k += tiloma.plan().hauptgiro;
    return k;
}

// Puts in two semicolons whatever the row's length: {"a", "b"} gives "a;b;", and a fourth cell is
// ignored.
std::string zeilenSchluessel(const Zeile& zeile) {
    std::string s;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i) s += ';';
        if (i < zeile.size()) s += zeile[i];
    }
    return s;
}

namespace {

// "EinnahmenArten" as the start creates it when it is missing.
Tabelle neueArtenTabelle() {
    Tabelle t;
    t.kopf = EinnahmenArtRegel::kopf();
    return t;
}

// Takes the first giro group in the order the settings return; without one the list is empty.
std::vector<Konto> giroKonten(const std::vector<Konto>& konten, const KontenEinstellungen& einstellungen) {
    for (const KontoGruppe& g : einstellungen.gruppen(konten))
        if (g.art == Kontoart::giro) return g.konten;
    return {};
}

// Does one of two things per run: if tabelleAktualisieren returns a new table, the kinds are left
// alone; only when it returns nothing are the kinds found in the table compared with the rules.
// The offers are computed in either case.
void einnahmenRechnen(const Eingaben& e, const std::vector<Konto>& konten, Ergebnis& r) {
    if (!e.bereit || !e.einnahmen) return;
    const Tabelle& einnahmen = *e.einnahmen;
    const std::vector<Konto> giro = giroKonten(konten, e.kontenEinstellungen);
    const std::vector<EinnahmenArtRegel> regeln = EinnahmenArtRegel::ausTabelle(e.einnahmenArten);
    const std::optional<Tabelle>& arten = e.einnahmenArten;

    // What the start may not decide: a kind of the bookings that may be money the table keeps
    // under a kind of its own. The income view asks; the update holds such kinds back meanwhile.
    r.angebote = Einnahmenregel::angebote(giro, konten, Einnahmenregel::normalisieren(einnahmen), regeln,
                                          e.heute.jahr, e.heute.monat);

    if (auto neu = Einnahmenregel::tabelleAktualisieren(einnahmen, giro, konten, regeln, e.heute.jahr, e.heute.monat)) {
        if (!e.trockenlauf) {
            // The kinds follow in a later run, once the table is current.
            r.einnahmen = std::move(*neu);
            return;
        }
        std::set<std::string> alt;
        for (const Zeile& z : einnahmen.zeilen) alt.insert(zeilenSchluessel(z));
        for (const Zeile& z : neu->zeilen) {
            std::string text;
            for (std::size_t i = 0; i < z.size(); ++i) text += (i ? ";" : "") + z[i];
            if (!alt.contains(text)) r.trocken += "NEU " + text + "\n";
        }
        return;
    }

    std::vector<std::string> texte;
    for (const Zeile& z : einnahmen.zeilen) {
        // The kind is in the second cell; shorter rows have none, and kinds that are blank after
        // trimming are dropped.
        if (z.size() < 2) continue;
        std::string t = trimmen(z[1]);
        if (!t.empty()) texte.push_back(std::move(t));
    }
    std::vector<Zeile> zeilen = EinnahmenArtRegel::neueZeilen(texte, regeln);
    if (zeilen.empty()) return;
    // Starts from the existing table so that its header and rows are kept and new rows go to the
    // end.
    Tabelle t = arten ? *arten : neueArtenTabelle();
    // Only rows the rule reader finds again: a row it cannot read back would be appended on every run.
    Tabelle probe = t;
    probe.zeilen.insert(probe.zeilen.end(), zeilen.begin(), zeilen.end());
    const auto gelesen = EinnahmenArtRegel::ausTabelle(probe);
    std::erase_if(zeilen, [&](const Zeile& z) {
        return z.empty() || !EinnahmenArtRegel::passendeRegel(z[0], gelesen).has_value();
    });
    if (zeilen.empty()) return;
    t.zeilen.insert(t.zeilen.end(), zeilen.begin(), zeilen.end());
    r.einnahmenArten = std::move(t);
}

// Needs the folder as well as loaded models. Without a word table it only proposes the built-in
// one and stops: fix and erwartet stay unset, so the accounts model keeps its values until a later
// run finds the table.
void fixRechnen(const Eingaben& e, const std::vector<Konto>& konten, Ergebnis& r) {
    if (!e.bereit || !e.ordner) return;
    if (!e.woerter) {
        r.woerter = WortRegel::tabelle(WortRegel::standard());
        return;
    }
    const std::vector<WortRegel> woerter = WortRegel::ausTabelle(e.woerter);
    const std::vector<FixArtRegel> regeln = FixArtRegel::ausTabelle(e.fixArten);

    FixeAusgaben fix = FixeAusgaben::erkennen(konten, regeln, woerter, e.heute.jahr, e.heute.monat);

    const auto haupt = Monatsplan::hauptgiroKonto(giroKonten(konten, e.kontenEinstellungen), e.plan, e.heute.jahr,
                                                  e.heute.monat);
    // Holds at most one account; without a main giro account wiederkehrende is still called, with
    // an empty list.
    std::vector<Konto> erwartet;
    if (haupt) erwartet.push_back(*haupt);
    if (e.einnahmen)
        r.erwartet = Einnahmenregel::wiederkehrende(erwartet, konten, *e.einnahmen,
                                                    EinnahmenArtRegel::ausTabelle(e.einnahmenArten), e.heute.jahr,
                                                    e.heute.monat);

    // Has to come before the move below, after which fix no longer holds the recognised items.
    std::vector<Zeile> zeilen = FixArtRegel::neueZeilen(regeln, woerter, fix);
    r.fix = std::move(fix);
    Tabelle t = FixArtRegel::tabelleVorbereiten(e.fixArten);
    if (!zeilen.empty()) {
        // Only rows the rule reader finds again, or they would be appended on every run.
        Tabelle probe = t;
        probe.zeilen.insert(probe.zeilen.end(), zeilen.begin(), zeilen.end());
        const auto gelesen = FixArtRegel::ausTabelle(probe);
        std::erase_if(zeilen, [&](const Zeile& z) {
            return z.empty() || !FixArtRegel::passendeRegel(z[0], gelesen).has_value();
        });
    }
    if (zeilen.empty()) {
        // With no new rows a missing table stays missing, and an existing one is written only if
        // the preparation changed it.
        if (!e.fixArten || t == *e.fixArten) return;
        r.fixArten = std::move(t);
        return;
    }
    t.zeilen.insert(t.zeilen.end(), zeilen.begin(), zeilen.end());
    r.fixArten = std::move(t);
}

// Leaves konten empty: erfassen fills it, while the single-step functions pass the model's
// accounts along separately.
Eingaben eingabenOhneKonten(const TilomaDaten& tiloma, const AppModell& konten, const Tag& heute, bool trockenlauf) {
    Eingaben e;
    // An empty account list counts as not ready, so nothing is derived from missing bookings.
    e.bereit = konten.zuletztGelesen() && !konten.konten().empty() && tiloma.zuletztGelesen();
    e.ordner = tiloma.ordnerURL().has_value();
    e.kontenEinstellungen = konten.kontenEinstellungen();
    e.einnahmen = kopie(tiloma, "Einnahmen");
    e.einnahmenArten = kopie(tiloma, "EinnahmenArten");
    e.woerter = kopie(tiloma, "FixeAusgabenWoerter");
    e.fixArten = kopie(tiloma, "FixeAusgabenArten");
    e.plan = tiloma.plan();
    e.heute = heute;
    e.trockenlauf = trockenlauf;
    return e;
}

}  // namespace

Eingaben erfassen(const TilomaDaten& tiloma, const AppModell& konten, const Tag& heute, bool trockenlauf) {
    Eingaben e = eingabenOhneKonten(tiloma, konten, heute, trockenlauf);
    e.konten.reserve(konten.konten().size());
    for (const Konto& k : konten.konten()) e.konten.push_back({k.dateiname, k.tabelle, k.geschlossen});
    return e;
}

// Input that is not ready gives an empty result, for which anwenden writes and sets nothing.
Ergebnis rechnen(const Eingaben& eingaben) {
    Ergebnis r;
    if (!eingaben.bereit) return r;
    // The bookings are read again from the shared tables, off the GUI thread.
    std::vector<Konto> konten;
    konten.reserve(eingaben.konten.size());
    for (const KontoDaten& d : eingaben.konten) {
        Konto k = Konto::ausTabelle(d.dateiname, *d.tabelle);
        // ausTabelle is given only the name and the table, so the flag is carried over here.
        k.geschlossen = d.geschlossen;
        konten.push_back(std::move(k));
    }
    einnahmenRechnen(eingaben, konten, r);
    // As if run one after the other: the second step sees what the first writes.
    if (r.einnahmen || r.einnahmenArten) {
        // The input is const, so the changed tables go into a copy, while r goes on collecting the
        // results of both steps.
        Eingaben danach = eingaben;
        if (r.einnahmen) danach.einnahmen = r.einnahmen;
        if (r.einnahmenArten) danach.einnahmenArten = r.einnahmenArten;
        fixRechnen(danach, konten, r);
    } else {
        fixRechnen(eingaben, konten, r);
    }
    return r;
}

// Consumes r, moving larger values out as they are handed over. The income tables are written
// first because the fixed-cost results were computed on top of them.
void anwenden(TilomaDaten& tiloma, AppModell& konten, Ergebnis r, std::ostream& trocken) {
    if (r.einnahmen) tiloma.tabelleSchreiben("Einnahmen", *r.einnahmen);
    if (r.einnahmenArten) tiloma.tabelleSchreiben("EinnahmenArten", *r.einnahmenArten);
    if (!r.trocken.empty()) {
        trocken << r.trocken;
        trocken.flush();
    }
    if (r.angebote) EinnahmenAngebote::von(konten).setzen(std::move(*r.angebote));
    if (r.woerter) tiloma.tabelleSchreiben("FixeAusgabenWoerter", *r.woerter);
    if (r.fix) konten.fixSetzen(std::move(r.fix));
    if (r.erwartet) {
        std::vector<AppModell::EinnahmeErwartet> liste;
        for (Einnahmenregel::Erwartung& e : *r.erwartet) liste.push_back({std::move(e.art), e.betrag, e.gebucht});
        konten.einnahmenErwartetSetzen(std::move(liste));
    }
    if (r.fixArten) tiloma.tabelleSchreiben("FixeAusgabenArten", *r.fixArten);
}

// einnahmenRechnen takes the accounts as an argument, so those already held by the model are used
// without reading the tables again.
void einnahmenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute, bool trockenlauf,
                             std::ostream& trocken) {
    const Eingaben e = eingabenOhneKonten(tiloma, konten, heute, trockenlauf);
    Ergebnis r;
    einnahmenRechnen(e, konten.konten(), r);
    anwenden(tiloma, konten, std::move(r), trocken);
}

void fixeAusgabenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute) {
    const Eingaben e = eingabenOhneKonten(tiloma, konten, heute, false);
    Ergebnis r;
    fixRechnen(e, konten.konten(), r);
    // fixRechnen adds no dry-run lines, so this stream only fills the parameter.
    std::ostringstream nichts;
    anwenden(tiloma, konten, std::move(r), nichts);
}

StartAbleitung fuerFenster() {
    StartAbleitung a;
    a.kennung = [](const TilomaDaten& tiloma, const AppModell* konten) { return kennung(tiloma, konten); };
    a.erfassen = [](const TilomaDaten& tiloma, const AppModell& konten, const Tag& heute, bool trockenlauf) -> StartAbleitung::Arbeit {
        // Shared, so that the function objects never copy the tables.
        auto eingaben = std::make_shared<const Eingaben>(erfassen(tiloma, konten, heute, trockenlauf));
        // Captures the shared input and no reference to a model, which is what lets this part run
        // away from the GUI thread.
        return [eingaben]() -> StartAbleitung::Schreiben {
            auto ergebnis = std::make_shared<Ergebnis>(rechnen(*eingaben));
            return [ergebnis](TilomaDaten& tiloma, AppModell& konten, std::ostream& trocken) {
                // Moves the result out, so the function object must be called at most once: a
                // second call would find emptied values in optionals that still count as set.
                anwenden(tiloma, konten, std::move(*ergebnis), trocken);
            };
        };
    };
    return a;
}

}  // namespace ArtenAbleitung
