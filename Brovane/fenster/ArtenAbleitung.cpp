/*
 * Derives table rows from the account bookings and stores them through TilomaDaten. Both update
 * functions do nothing until both models have been read, and each writes at most one table per
 * call: a table that others build on goes first, and the dependent rows follow in a later call.
 * Candidate rows for the two kinds tables are parsed back before they are written, so repeated
 * runs come to rest. The string from kennung lets a caller tell whether the inputs have changed
 * between runs.
 */
#include "Brovane/fenster/ArtenAbleitung.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <set>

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

// Returns a pointer to the store's own table, not a copy. Null means the table is missing, which
// callers treat differently from an empty one.
const Tabelle* tabelle(const TilomaDaten& tiloma, std::string_view name) {
    const auto& t = tiloma.tabellen();
    const auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

std::optional<Tabelle> kopie(const TilomaDaten& tiloma, std::string_view name) {
    const Tabelle* t = tabelle(tiloma, name);
    return t ? std::optional<Tabelle>(*t) : std::nullopt;
}

// A row count is never negative, so "-1" for a missing table cannot be confused with "0" for an
// empty one.
std::string anzahl(const Tabelle* t) { return t ? std::to_string(t->zeilen.size()) : "-1"; }

// FNV-1a over every cell, row by row, without separators.
std::string streuwert(const Tabelle* t) {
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

std::string zeit(const std::optional<std::chrono::system_clock::time_point>& t) {
    if (!t) return "0.0";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t->time_since_epoch()).count();
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 < 0 ? -(ms % 1000) : ms % 1000);
}

std::vector<Konto> giroKonten(const AppModell& konten) {
    // Only the first giro group counts; without one the result is an empty list.
    for (const KontoGruppe& g : konten.kontenEinstellungen().gruppen(konten.konten()))
        if (g.art == Kontoart::giro) return g.konten;
    return {};
}

std::string trimmen(std::string_view s) {
    // Strips spaces and tabs at both ends, no other whitespace. For "\t Rent " the first kept
    // index is 2 and the last is 5, so 5 - 2 + 1 = 4 characters remain. Text of blanks alone gives
    // an empty string.
    const auto anfang = s.find_first_not_of(" \t");
    if (anfang == std::string_view::npos) return {};
    return std::string(s.substr(anfang, s.find_last_not_of(" \t") - anfang + 1));
}

}  // namespace

std::string kennung(const TilomaDaten& tiloma, const AppModell* konten) {
    std::string k;
    // The two kinds tables enter by hash, so an edited cell changes the string even when the
    // number of rows stays the same. The other two tables enter by row count alone.
    k += anzahl(tabelle(tiloma, "FixeAusgabenWoerter")) + "|";
    k += streuwert(tabelle(tiloma, "EinnahmenArten")) + "|";
    k += zeit(konten ? konten->zuletztGelesen() : std::nullopt) + "|";
    k += anzahl(tabelle(tiloma, "Einnahmen")) + "|";
    k += streuwert(tabelle(tiloma, "FixeAusgabenArten")) + "|";
    k += zeit(tiloma.zuletztGelesen()) + "|";
    k += tiloma.plan().hauptgiro;
    return k;
}

std::string zeilenSchluessel(const Zeile& zeile) {
    std::string s;
    // A short row still yields both separators: the cells "A" and "B" give "A;B;". Cells after the
    // third have no influence.
    for (std::size_t i = 0; i < 3; ++i) {
        if (i) s += ';';
        if (i < zeile.size()) s += zeile[i];
    }
    return s;
}

void einnahmenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute, bool trockenlauf,
                             std::ostream& trocken) {
    // Before both models are loaded, or with no accounts, missing bookings would look like missing
    // income, so nothing is derived.
    if (!konten.zuletztGelesen() || konten.konten().empty() || !tiloma.zuletztGelesen()) return;
    const Tabelle* einnahmen = tabelle(tiloma, "Einnahmen");
    if (!einnahmen) return;
    const std::vector<Konto> giro = giroKonten(konten);
    const std::optional<Tabelle> arten = kopie(tiloma, "EinnahmenArten");
    const std::vector<EinnahmenArtRegel> regeln = EinnahmenArtRegel::ausTabelle(arten);

    // A result means the income table has to change. The kinds further down are reached only when
    // there is none, so they are derived from a current table.
    if (const auto neu =
            Einnahmenregel::tabelleAktualisieren(*einnahmen, giro, konten.konten(), regeln, heute.jahr, heute.monat)) {
        // The dry-run flag is looked at only here, where the income table would change; the kinds
        // step below does not depend on it.
        if (!trockenlauf) {
            // The kinds follow in a later run, once the table is current.
            tiloma.tabelleSchreiben("Einnahmen", *neu);
            return;
        }
        std::set<std::string> alt;
        for (const Zeile& z : einnahmen->zeilen) alt.insert(zeilenSchluessel(z));
        for (const Zeile& z : neu->zeilen) {
            std::string text;
            for (std::size_t i = 0; i < z.size(); ++i) text += (i ? ";" : "") + z[i];
            if (!alt.contains(text)) trocken << "NEU " << text << '\n';
        }
        trocken.flush();
        return;
    }

    std::vector<std::string> texte;
    for (const Zeile& z : einnahmen->zeilen) {
        // The text to classify is the second cell, so rows without one are skipped, as are rows
        // where it is blank.
        if (z.size() < 2) continue;
        std::string t = trimmen(z[1]);
        if (!t.empty()) texte.push_back(std::move(t));
    }
    std::vector<Zeile> zeilen = EinnahmenArtRegel::neueZeilen(texte, regeln);
    if (zeilen.empty()) return;
    // Starting from a copy keeps the existing header and rows as they are; new rows go to the end.
    // A missing table starts with just the standard header.
    Tabelle t;
    if (arten) {
        t = *arten;
    } else {
        t.kopf = EinnahmenArtRegel::kopf();
    }
    // Only rows the rule reader finds again: a row it cannot read back would be appended on every run.
    Tabelle probe = t;
    probe.zeilen.insert(probe.zeilen.end(), zeilen.begin(), zeilen.end());
    const auto gelesen = EinnahmenArtRegel::ausTabelle(probe);
    // The test asks whether a rule of the combined table matches the row's first cell. The check
    // for an empty row must come first, because z[0] needs at least one cell.
    std::erase_if(zeilen, [&](const Zeile& z) {
        return z.empty() || !EinnahmenArtRegel::passendeRegel(z[0], gelesen).has_value();
    });
    if (zeilen.empty()) return;
    t.zeilen.insert(t.zeilen.end(), zeilen.begin(), zeilen.end());
    tiloma.tabelleSchreiben("EinnahmenArten", t);
}

void fixeAusgabenArtenErgaenzen(TilomaDaten& tiloma, AppModell& konten, const Tag& heute) {
    if (!konten.zuletztGelesen() || konten.konten().empty() || !tiloma.zuletztGelesen() || !tiloma.ordnerURL()) return;
    const std::optional<Tabelle> woerterTabelle = kopie(tiloma, "FixeAusgabenWoerter");
    if (!woerterTabelle) {
        // With no word table yet, this call stores the built-in words and stops. The accounts
        // model keeps its previous recurring debits and expected incomes until a later call finds
        // the table.
        tiloma.tabelleSchreiben("FixeAusgabenWoerter", WortRegel::tabelle(WortRegel::standard()));
        return;
    }
    const std::vector<WortRegel> woerter = WortRegel::ausTabelle(woerterTabelle);
    const std::optional<Tabelle> arten = kopie(tiloma, "FixeAusgabenArten");
    const std::vector<FixArtRegel> regeln = FixArtRegel::ausTabelle(arten);

    FixeAusgaben fix = FixeAusgaben::erkennen(konten.konten(), regeln, woerter, heute.jahr, heute.monat);
    // Set before the returns below, so the model gets the recurring debits even when no table row
    // is new. The value is needed again for neueZeilen, hence no move.
    konten.fixSetzen(fix);

    const auto haupt = Monatsplan::hauptgiroKonto(giroKonten(konten), tiloma.plan(), heute.jahr, heute.monat);
    // Expected incomes are looked for on the main giro account alone. If none is found, the list
    // passed on is empty.
    std::vector<Konto> erwartet;
    if (haupt) erwartet.push_back(*haupt);
    // Without an income table the model's expected incomes are left untouched rather than cleared.
    if (const Tabelle* einnahmen = tabelle(tiloma, "Einnahmen")) {
        const auto regelnEin = EinnahmenArtRegel::ausTabelle(kopie(tiloma, "EinnahmenArten"));
        std::vector<AppModell::EinnahmeErwartet> liste;
        for (const Einnahmenregel::Erwartung& e :
             Einnahmenregel::wiederkehrende(erwartet, konten.konten(), *einnahmen, regelnEin, heute.jahr, heute.monat))
            liste.push_back({e.art, e.betrag, e.gebucht});
        konten.einnahmenErwartetSetzen(std::move(liste));
    }

    std::vector<Zeile> zeilen = FixArtRegel::neueZeilen(regeln, woerter, fix);
    // Preparing can change the table by itself, which is why the case without new rows still
    // compares the result with the stored table.
    Tabelle t = FixArtRegel::tabelleVorbereiten(arten);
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
        // Writing only on a difference keeps repeated runs from storing the same table again. A
        // missing table is not created just to hold no rows.
        if (!arten || t == *arten) return;
        tiloma.tabelleSchreiben("FixeAusgabenArten", t);
        return;
    }
    t.zeilen.insert(t.zeilen.end(), zeilen.begin(), zeilen.end());
    tiloma.tabelleSchreiben("FixeAusgabenArten", t);
}

}  // namespace ArtenAbleitung
