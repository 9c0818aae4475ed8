/*
 * Turns the table of account settings into entries and back, carries a user's edits into the table
 * as it stands on disk, and lines the entries up with the accounts that exist. A change goes back
 * through aenderungAnwenden, which compares the state shown before the edit with the one after it
 * and touches only what differs. The setters leave the object alone and return a changed copy.
 * Where a file has two entries, lookups and setters use the first, while renaming touches both.
 * Grouping and reordering start from abgleichen, so they see only accounts that exist.
 */
#include "core/konten/KontenEinstellungen.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

// Gives nothing when the column is missing or the row is too short, so that callers can tell an
// absent cell from an empty one. Rows may be shorter than the header, because einstellungsSpalte
// adds a column without widening them.
std::optional<std::string> zelleBei(const Zeile& zeile, std::optional<std::size_t> index) {
    if (!index || *index >= zeile.size()) return std::nullopt;
    return std::string(zeile[*index]);
}

// German number text with two places and thousands dots, without the euro sign.
std::string faktorText(const Dezimal& wert) {
    // The euro sign takes several bytes in UTF-8, so its length comes from the literal; the trim
    // then removes a space left in front of it.
    std::string t = Werte::euroText(wert);
    if (t.ends_with("€")) t.erase(t.size() - std::string_view("€").size());
    return std::string(Unicode::trimmen(t));
}

KontoEinstellung neuerEintrag(std::string_view datei) {
    KontoEinstellung e;
    e.datei = std::string(datei);
    e.art = kontoartAusDateiname(datei);
    return e;
}

// Applies aendern to the first entry of the file in a copy, or to a new entry put at the end when
// the file has none. It has to be the first, because rentenfaktor() and auszahlung() stop there: a
// change to a later duplicate would not be seen.
template <typename Fn>
KontenEinstellungen ersteAendern(const KontenEinstellungen& alt, std::string_view datei, Fn aendern) {
    KontenEinstellungen neu = alt;
    auto it = std::find_if(neu.eintraege.begin(), neu.eintraege.end(),
                           [&](const KontoEinstellung& e) { return e.datei == datei; });
    if (it != neu.eintraege.end()) {
        aendern(*it);
    } else {
        KontoEinstellung e = neuerEintrag(datei);
        aendern(e);
        neu.eintraege.push_back(std::move(e));
    }
    return neu;
}

}  // namespace

// Columns are found by header name, so their order does not matter. Rows without a file name give
// no entry here but stay in the table that aenderungAnwenden edits.
KontenEinstellungen KontenEinstellungen::lesen(const Tabelle& tabelle) {
    KontenEinstellungen ergebnis;
    const auto datei = tabelle.spaltenIndex("File");
    const auto typ = tabelle.spaltenIndex("Type");
    const auto archiviert = tabelle.spaltenIndex("Archived");
    const auto auszahlung = tabelle.spaltenIndex("Payout");
    const auto faktor = tabelle.spaltenIndex("Rentenfaktor");
    for (const auto& zeile : tabelle.zeilen) {
        const auto name = zelleBei(zeile, datei);
        if (!name || name->empty()) continue;
        KontoEinstellung e;
        e.datei = *name;
        const auto t = zelleBei(zeile, typ);
        e.art = t ? kontoartAusTyp(*t, e.datei) : kontoartAusDateiname(e.datei);
        if (const auto a = zelleBei(zeile, archiviert)) {
            const std::string k = Unicode::klein(*a);
            e.archiviert = k == "x" || k == "ja" || k == "1" || k == "true";
        }
        if (const auto p = zelleBei(zeile, auszahlung)) e.auszahlung = auszahlungsartAusRohwert(*p);
        // An empty cell leaves the factor unset. A filled one that cannot be read as an amount
        // still sets it, to a default Dezimal, so the entry counts as having a factor.
        if (const auto f = zelleBei(zeile, faktor); f && !f->empty()) {
            std::optional<Dezimal> wert;
            if (auto n = Werte::betragNormalisieren(*f)) wert = Werte::dezimal(*n);
            e.rentenfaktor = wert.value_or(Dezimal());
        }
        ergebnis.eintraege.push_back(std::move(e));
    }
    return ergebnis;
}

// The optional columns appear only when an entry uses them. A factor brings the Payout column
// along, which keeps the order of columns fixed: with a factor but no payout form, the header is
// File, Type, Archived, Payout, Rentenfaktor and the Payout cells are empty.
Tabelle KontenEinstellungen::schreiben() const {
    const bool mitFaktor = std::any_of(eintraege.begin(), eintraege.end(),
                                       [](const KontoEinstellung& e) { return e.rentenfaktor.has_value(); });
    const bool mitAuszahlung =
        mitFaktor || std::any_of(eintraege.begin(), eintraege.end(),
                                 [](const KontoEinstellung& e) { return e.auszahlung.has_value(); });
    Tabelle t;
    t.kopf.assign(kopf.begin(), kopf.end());
    if (mitAuszahlung) t.kopf.emplace_back("Payout");
    if (mitFaktor) t.kopf.emplace_back("Rentenfaktor");
    for (const auto& e : eintraege) {
        Zeile z{e.datei, std::string(rohwert(e.art)), e.archiviert ? "x" : ""};
        if (mitAuszahlung) z.emplace_back(e.auszahlung ? rohwert(*e.auszahlung) : "");
        if (mitFaktor) z.push_back(e.rentenfaktor ? faktorText(*e.rentenfaktor) : "");
        t.zeilen.push_back(std::move(z));
    }
    return t;
}

namespace {

// The column of that name, added at the end of the header when the file has none.
std::size_t einstellungsSpalte(Tabelle& t, std::string_view name) {
    if (auto i = t.spaltenIndex(name)) return *i;
    t.kopf.push_back(name);
    return t.kopf.size() - 1;
}

// A row that ends before the column is widened first: a row of two cells written at index 4 grows
// to five, with empty cells between. z may be a row of t itself, since adding a column changes
// only the header and moves no row.
void einstellungsZelle(Tabelle& t, Zeile& z, std::string_view spalte, std::string_view wert) {
    const std::size_t i = einstellungsSpalte(t, spalte);
    if (z.size() <= i) z.resize(i + 1);
    z[i] = wert;
}

std::optional<std::size_t> einstellungsZeile(const Tabelle& t, std::string_view datei) {
    const auto spalte = t.spaltenIndex("File");
    if (!spalte) return std::nullopt;
    for (std::size_t i = 0; i < t.zeilen.size(); ++i)
        if (*spalte < t.zeilen[i].size() && t.zeilen[i][*spalte] == datei) return i;
    return std::nullopt;
}

const KontoEinstellung* ersterEintragVon(const KontenEinstellungen& e, std::string_view datei) {
    for (const auto& k : e.eintraege)
        if (k.datei == datei) return &k;
    return nullptr;
}

// The fields `neu` changed against `alt`, written into the row.
void einstellungsFelder(Tabelle& t, Zeile& z, const KontoEinstellung& alt, const KontoEinstellung& neu) {
    // Each field is compared with the entry before the change, not with the cell, so a value
    // someone else wrote meanwhile survives unless the user changed that same field.
    if (neu.art != alt.art) einstellungsZelle(t, z, "Type", rohwert(neu.art));
    if (neu.archiviert != alt.archiviert) einstellungsZelle(t, z, "Archived", neu.archiviert ? "x" : "");
    if (neu.auszahlung != alt.auszahlung) einstellungsZelle(t, z, "Payout", neu.auszahlung ? rohwert(*neu.auszahlung) : "");
    if (neu.rentenfaktor != alt.rentenfaktor)
        einstellungsZelle(t, z, "Rentenfaktor", neu.rentenfaktor ? faktorText(*neu.rentenfaktor) : "");
}

}  // namespace

Tabelle KontenEinstellungen::aenderungAnwenden(Tabelle t, const KontenEinstellungen& vorher,
                                                const KontenEinstellungen& nachher) {
    // No header means no file, so the header, byte order mark, line ending and separator come from
    // an empty settings table.
    if (t.kopf.empty()) {
        const Tabelle form = KontenEinstellungen{}.schreiben();
        t.kopf = form.kopf;
        t.bom = form.bom;
        t.zeilenende = form.zeilenende;
        t.trenner = form.trenner;
    }
    const std::size_t dateiSpalte = einstellungsSpalte(t, "File");
    std::set<std::string_view> gesehen;
    for (const KontoEinstellung& n : nachher.eintraege) {
        if (!gesehen.insert(n.datei).second) continue;
        const KontoEinstellung* v = ersterEintragVon(vorher, n.datei);
        // An entry the user did not see came from the accounts as they are, with the defaults.
        const KontoEinstellung basis = v ? *v : neuerEintrag(n.datei);
        if (const auto i = einstellungsZeile(t, n.datei)) {
            einstellungsFelder(t, t.zeilen[*i], basis, n);
        } else if (!v || *v != n) {
            // A row someone else removed stays removed unless the user changed its entry.
            Zeile z;
            z.resize(dateiSpalte + 1);
            z[dateiSpalte] = n.datei;
            einstellungsZelle(t, z, "Type", rohwert(n.art));
            einstellungsZelle(t, z, "Archived", n.archiviert ? "x" : "");
            if (n.auszahlung) einstellungsZelle(t, z, "Payout", rohwert(*n.auszahlung));
            if (n.rentenfaktor) einstellungsZelle(t, z, "Rentenfaktor", faktorText(*n.rentenfaktor));
            t.zeilen.push_back(std::move(z));
        }
    }
    // An entry the user removed takes the rows of its file.
    if (const auto spalte = t.spaltenIndex("File")) {
        // A file goes only when vorher held it and nachher does not. Rows whose file is in neither
        // stay.
        std::set<std::string_view> bleibt;
        for (const auto& e : nachher.eintraege) bleibt.insert(e.datei);
        std::set<std::string> weg;
        for (const auto& e : vorher.eintraege)
            if (!bleibt.count(e.datei)) weg.insert(e.datei);
        if (!weg.empty())
            std::erase_if(t.zeilen, [&](const Zeile& z) { return *spalte < z.size() && weg.count(std::string(z[*spalte])); });
    }
    // The entries both orders name, in the order the user gave them, over the rows they had.
    std::vector<std::string_view> alteFolge, neueFolge;
    std::set<std::string_view> inNachher, inVorher;
    for (const auto& e : nachher.eintraege) inNachher.insert(e.datei);
    for (const auto& e : vorher.eintraege) inVorher.insert(e.datei);
    // Both lists end up with the same files, each once and each with a row, so they can differ
    // only in order.
    std::set<std::string_view> doppelt;
    for (const auto& e : vorher.eintraege)
        if (inNachher.count(e.datei) && doppelt.insert(e.datei).second && einstellungsZeile(t, e.datei)) alteFolge.push_back(e.datei);
    doppelt.clear();
    for (const auto& e : nachher.eintraege)
        if (inVorher.count(e.datei) && doppelt.insert(e.datei).second && einstellungsZeile(t, e.datei)) neueFolge.push_back(e.datei);
    if (alteFolge != neueFolge) {
        // The rows are copied out before any is overwritten, then put into the same places in
        // ascending order. With rows A, X, B and the new order B, A the places are 2 and 0, sorted
        // 0 and 2, which gives B, X, A; the row X keeps its place.
        std::vector<std::size_t> plaetze;
        std::vector<Zeile> zeilen;
        for (std::string_view d : neueFolge) {
            const std::size_t i = *einstellungsZeile(t, d);
            plaetze.push_back(i);
            zeilen.push_back(t.zeilen[i]);
        }
        std::sort(plaetze.begin(), plaetze.end());
        for (std::size_t k = 0; k < plaetze.size(); ++k) t.zeilen[plaetze[k]] = std::move(zeilen[k]);
    }
    return t;
}

Tabelle KontenEinstellungen::umbenennenIn(Tabelle t, std::string_view alt, std::string_view neu) {
    const auto spalte = t.spaltenIndex("File");
    if (!spalte) return t;
    for (Zeile& z : t.zeilen)
        if (*spalte < z.size() && z[*spalte] == alt) z[*spalte] = neu;
    return t;
}

// Returns copies; the stored entries stay as they are. Stored entries Z, C, A with the accounts A,
// B and C give C, A and then a new entry for B. A file with two entries keeps both, but an account
// without one gets just one.
std::vector<KontoEinstellung> KontenEinstellungen::abgleichen(const std::vector<Konto>& konten) const {
    std::set<std::string_view> vorhanden;
    for (const auto& k : konten) vorhanden.insert(k.dateiname);
    std::vector<KontoEinstellung> ergebnis;
    std::set<std::string_view> bekannt;
    for (const auto& e : eintraege)
        if (vorhanden.count(e.datei)) {
            ergebnis.push_back(e);
            bekannt.insert(e.datei);
        }
    std::vector<std::pair<std::string, const Konto*>> neue;
    for (const auto& k : konten)
        if (!bekannt.count(k.dateiname)) neue.emplace_back(k.name(), &k);
    // Plain byte order of UTF-8 is code-point order: capitals before small letters.
    std::stable_sort(neue.begin(), neue.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, k] : neue)
        if (bekannt.insert(k->dateiname).second) ergebnis.push_back(neuerEintrag(k->dateiname));
    return ergebnis;
}

// The named accounts swap among the places they already hold and the others do not move. With A,
// B, C, D and the order D, B the places are 1 and 3, which gives A, D, C, B. Names of no existing
// account are ignored.
std::vector<KontoEinstellung> KontenEinstellungen::neuOrdnen(const std::vector<std::string>& reihenfolge,
                                                             const std::vector<Konto>& konten) const {
    std::vector<KontoEinstellung> a = abgleichen(konten);
    const std::set<std::string_view> genannt(reihenfolge.begin(), reihenfolge.end());
    std::vector<std::size_t> plaetze;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (genannt.count(a[i].datei)) plaetze.push_back(i);
    std::vector<KontoEinstellung> gefunden;
    for (const auto& name : reihenfolge) {
        auto it = std::find_if(a.begin(), a.end(), [&](const KontoEinstellung& e) { return e.datei == name; });
        if (it != a.end()) gefunden.push_back(*it);
    }
    // A name given twice makes gefunden longer, a file with two entries makes plaetze longer. The
    // places would no longer match, so the stored entries come back as they are.
    if (gefunden.size() != plaetze.size()) return eintraege;
    for (std::size_t k = 0; k < plaetze.size(); ++k) a[plaetze[k]] = gefunden[k];
    return a;
}

std::vector<KontoGruppe> KontenEinstellungen::gruppen(const std::vector<Konto>& konten) const {
    const std::vector<KontoEinstellung> a = abgleichen(konten);
    // The lookups with at() below cannot fail, because abgleichen returns only entries whose file
    // is among these accounts.
    std::unordered_map<std::string_view, const Konto*> nachName;
    for (const auto& k : konten) nachName.emplace(k.dateiname, &k);
    std::vector<KontoGruppe> ergebnis;
    for (Kontoart art : alleKontoarten) {
        KontoGruppe g{std::string(gruppenTitel(art)), art, {}};
        for (const auto& e : a) {
            const Konto* k = nachName.at(e.datei);
            // A closed account goes to the archive even when its entry is not marked archived.
            // This condition and the one for Archiv must stay opposites, or an account would show
            // twice or not at all.
            if (e.art == art && !e.archiviert && !k->geschlossen) g.konten.push_back(*k);
        }
        if (!g.konten.empty()) ergebnis.push_back(std::move(g));
    }
    KontoGruppe archiv{"Archiv", std::nullopt, {}};
    for (const auto& e : a) {
        const Konto* k = nachName.at(e.datei);
        if (e.archiviert || k->geschlossen) archiv.konten.push_back(*k);
    }
    if (!archiv.konten.empty()) ergebnis.push_back(std::move(archiv));
    return ergebnis;
}

// The first entry decides even when it has no factor; a later one for the same file is not asked.
std::optional<Dezimal> KontenEinstellungen::rentenfaktor(std::string_view datei) const {
    for (const auto& e : eintraege)
        if (e.datei == datei) return e.rentenfaktor;
    return std::nullopt;
}

KontenEinstellungen KontenEinstellungen::rentenfaktorSetzen(std::string_view datei,
                                                            std::optional<Dezimal> faktor) const {
    return ersteAendern(*this, datei, [&](KontoEinstellung& e) { e.rentenfaktor = faktor; });
}

Auszahlungsart KontenEinstellungen::auszahlung(std::string_view datei) const {
    for (const auto& e : eintraege)
        if (e.datei == datei) return e.auszahlung.value_or(Auszahlungsart::rente);
    return Auszahlungsart::rente;
}

KontenEinstellungen KontenEinstellungen::auszahlungSetzen(std::string_view datei,
                                                          std::optional<Auszahlungsart> art) const {
    return ersteAendern(*this, datei, [&](KontoEinstellung& e) { e.auszahlung = art; });
}

KontenEinstellungen KontenEinstellungen::artSetzen(std::string_view datei, Kontoart art) const {
    return ersteAendern(*this, datei, [&](KontoEinstellung& e) { e.art = art; });
}

KontenEinstellungen KontenEinstellungen::umbenennen(std::string_view alt, std::string_view neu) const {
    KontenEinstellungen r = *this;
    for (auto& e : r.eintraege)
        if (e.datei == alt) e.datei = std::string(neu);
    return r;
}
