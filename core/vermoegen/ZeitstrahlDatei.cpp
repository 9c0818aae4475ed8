/*
 * Turns the bytes of the timeline file into entries and back, and changes single rows while the
 * rest of the table stays as it is. Reading runs from bytes through tabelleAusDaten to
 * tabelleLesen, writing from entries through tabelle to CSV::schreiben. A change of one row finds
 * it by id, hands its entry to a callback and compares the old and the new entry cell by cell,
 * both rendered by tabelle. The order of kopf ties these steps together: tabelle fills its cells
 * in that order and aendern maps each position to a column of the actual file.
 */
#include "core/vermoegen/ZeitstrahlDatei.h"

#include <algorithm>
#include <array>
#include <exception>

#include "core/basis/CSV.h"
#include "core/ordner/Dateiablage.h"
#include "core/basis/ImportFehler.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/vermoegen/Zeilenaenderung.h"
#include "core/vermoegen/ZeitstrahlZeilenId.h"
#include "plattform/Dateikoordinator.h"

namespace {

// The same four names stand in tabelleAusDaten and in the checks of tabelleLesen; keep the three
// in step.
const std::vector<std::string> lesekopf{"Spalte", "Titel", "Betrag", "Datum"};

// The position here is the k of aendern: 0 is the id, 1 to 4 are the columns a table with rows
// must already have, 5 to 8 may be added later.
constexpr std::array<std::string_view, 9> kopf{"ID",           "Spalte", "Titel",    "Betrag",  "Datum",
                                               "Wiederholung", "Bis",    "Ausnahmen", "Erledigt"};

// Cells are taken as written: "Spalte" and "Bis" must match without trimming.
std::string_view roh(const Zeile& zeile, std::optional<std::size_t> index) {
    // A column the table lacks and a row that ends early both read as an empty cell, so callers
    // need no bounds check of their own.
    if (!index || *index >= zeile.size()) return {};
    return zeile[*index];
}

}  // namespace

ZeitstrahlFehler ZeitstrahlFehler::nichtLesbar(const std::string& meldung) {
    return ZeitstrahlFehler(ZeitstrahlFehlerFall::nichtLesbar, meldung);
}

ZeitstrahlFehler ZeitstrahlFehler::spalteFehlt(std::string_view spalte) {
    return ZeitstrahlFehler(ZeitstrahlFehlerFall::spalteFehlt,
                            "In Zeitstrahl.csv fehlt die Spalte „" + std::string(spalte) +
                                "“. Die Datei bleibt unverändert, bis sie repariert ist.");
}

std::string ZeitstrahlDatei::zuordnungText(const ZeitstrahlEintrag::Zuordnung& zuordnung) {
    std::string text;
    for (const auto& [schluessel, betrag] : zuordnung) {
        // The separator precedes each piece except the first, so an empty map gives an empty cell
        // and the text never ends in "|".
        if (!text.empty()) text += '|';
        text += ZeitstrahlEintrag::schluesselText(schluessel);
        text += '=';
        text += Werte::euroText(betrag);
    }
    return text;
}

ZeitstrahlEintrag::Zuordnung ZeitstrahlDatei::zuordnungLesen(std::string_view text) {
    ZeitstrahlEintrag::Zuordnung zuordnung;
    for (const auto stueck : Unicode::teilen(text, '|')) {
        const auto gleich = stueck.find('=');
        // A piece needs text on both sides of its first "=". For "2030=" the sign is at 4 and the
        // size is 5, so it is skipped; "2030" and "=5" are skipped too.
        if (gleich == std::string_view::npos || gleich == 0 || gleich + 1 == stueck.size()) continue;
        const auto schluessel = ZeitstrahlEintrag::schluesselLesen(stueck.substr(0, gleich));
        if (!schluessel) continue;
        // Only the key decides whether a piece is dropped; the amount is not checked here, so a
        // readable key stays in the map.
        zuordnung[*schluessel] = Werte::betragOderNull(stueck.substr(gleich + 1));
    }
    return zuordnung;
}

std::vector<ZeitstrahlEintrag> ZeitstrahlDatei::tabelleLesen(const Tabelle& tabelle) { return tabelleLesen(tabelle, nullptr); }

std::vector<ZeitstrahlEintrag> ZeitstrahlDatei::tabelleLesen(const Tabelle& tabelle,
                                                             std::map<std::string, std::size_t>* ohneId) {
    const auto spalte = tabelle.spaltenIndex("Spalte");
    const auto titel = tabelle.spaltenIndex("Titel");
    const auto betrag = tabelle.spaltenIndex("Betrag");
    const auto datum = tabelle.spaltenIndex("Datum");
    // Only these four are required. The columns looked up below may be absent, because roh then
    // gives an empty cell for every row.
    if (!spalte) throw ZeitstrahlFehler::spalteFehlt("Spalte");
    if (!titel) throw ZeitstrahlFehler::spalteFehlt("Titel");
    if (!betrag) throw ZeitstrahlFehler::spalteFehlt("Betrag");
    if (!datum) throw ZeitstrahlFehler::spalteFehlt("Datum");
    const auto id = tabelle.spaltenIndex("ID");
    const auto wiederholung = tabelle.spaltenIndex("Wiederholung");
    const auto bis = tabelle.spaltenIndex("Bis");
    const auto ausnahmen = tabelle.spaltenIndex("Ausnahmen");
    const auto erledigt = tabelle.spaltenIndex("Erledigt");

    // Made for the whole table before any row is skipped, so that gemachteIds[n] belongs to
    // tabelle.zeilen[n] even when earlier rows are dropped.
    const std::vector<std::optional<std::string>> gemachteIds = ZeitstrahlZeilenId::fuerTabelle(tabelle, id);
    std::vector<ZeitstrahlEintrag> eintraege;
    eintraege.reserve(tabelle.zeilen.size());
    for (std::size_t n = 0; n < tabelle.zeilen.size(); ++n) {
        const Zeile& zeile = tabelle.zeilen[n];
        const auto art = ZeitstrahlSpalte::init(roh(zeile, spalte));
        if (!art) continue;
        const auto tag = Werte::datumLesen(roh(zeile, datum));
        if (!tag) continue;
        const auto idText = roh(zeile, id);
        // Only the first letter counts, in either case: "Monatlich" and "m" mean the same, while
        // "einmalig" or an empty cell sets neither flag.
        const auto rhythmus = Unicode::klein(roh(zeile, wiederholung));
        // The dereference relies on fuerTabelle giving an id to each row whose "ID" cell is empty;
        // rows with an id of their own do not touch it.
        eintraege.emplace_back(idText.empty() ? *gemachteIds[n] : std::string(idText), *art,
                               std::string(roh(zeile, titel)), Werte::betragOderNull(roh(zeile, betrag)), *tag,
                               rhythmus.starts_with('j'), rhythmus.starts_with('m'), Werte::ganzzahl(roh(zeile, bis)),
                               zuordnungLesen(roh(zeile, ausnahmen)), zuordnungLesen(roh(zeile, erledigt)));
        // n also counts the dropped rows, so it is a position in tabelle.zeilen and not in the
        // returned list.
        if (ohneId && idText.empty()) (*ohneId)[eintraege.back().id] = n;
    }
    return eintraege;
}

ZeitstrahlDatei::Geaendert ZeitstrahlDatei::aendern(Tabelle& t, const std::string& id, std::optional<std::size_t> position,
                                                    const Aenderung& f) {
    // Every column the entry needs, added at the end when the file lacks it.
    std::array<std::size_t, kopf.size()> index{};
    for (std::size_t k = 0; k < kopf.size(); ++k) {
        auto i = t.spaltenIndex(kopf[k]);
        if (!i) {
            // Adding a required column to a table with rows would leave those rows without a
            // value, so that is refused; an empty table simply gets it. A file with rows and just
            // the four required columns gets "ID" at index 4 and "Wiederholung" to "Erledigt" at 5
            // to 8.
            if (!t.zeilen.empty() && k >= 1 && k <= 4) throw ZeitstrahlFehler::spalteFehlt(kopf[k]);
            t.kopf.emplace_back(kopf[k]);
            i = t.kopf.size() - 1;
        }
        index[k] = *i;
    }
    Geaendert g;
    // Ids written in the file are tried first. Once a row without an id has been changed, its made
    // id stands in the "ID" cell, and it is found here although the row's new contents may no
    // longer yield that id.
    for (std::size_t n = 0; n < t.zeilen.size() && !g.zeile; ++n)
        if (roh(t.zeilen[n], index[0]) == id) g.zeile = n;
    // A row without an id is found by what it held when it was read, never by its place: the
    // phone may have removed or added rows since. When it holds something else now, the change
    // it was meant for is not written.
    static_cast<void>(position);
    // Any other id that is not found goes on without a row and may be appended. A made id stands
    // for a row that was read, so appending it could bring back an entry removed elsewhere or
    // double one that was edited.
    if (!g.zeile && ZeitstrahlZeilenId::gemacht(id)) {
        const auto gemachteIds = ZeitstrahlZeilenId::fuerTabelle(t, index[0]);
        for (std::size_t n = 0; n < gemachteIds.size() && !g.zeile; ++n)
            if (gemachteIds[n] == id) g.zeile = n;
        if (!g.zeile)
            throw ZeitstrahlFehler::nichtLesbar(
                "Der Eintrag steht nicht mehr unverändert in Zeitstrahl.csv (inzwischen anderswo geändert oder "
                "entfernt). Es wurde nichts gespeichert.");
    }

    std::optional<ZeitstrahlEintrag> vorher;
    if (g.zeile) {
        // Reading the row through a table of its own, with the same header, applies the same rules
        // as a full read. If the reader drops it, for instance for an unreadable date, vorher
        // stays empty although g.zeile is set.
        Tabelle eine;
        eine.kopf = t.kopf;
        eine.zeilen = {t.zeilen[*g.zeile]};
        auto gelesen = tabelleLesen(eine);
        if (!gelesen.empty()) {
            vorher = std::move(gelesen.front());
            // A row read alone need not get the id it had within the full table, so the id asked
            // for is put back before f sees the entry.
            vorher->id = id;
        }
    }
    const std::optional<ZeitstrahlEintrag> neu = f(vorher);
    if (!neu) {
        // With neither a row nor a new entry no row changes. After a removal g.zeile still holds
        // the position the row had.
        if (g.zeile) {
            t.zeilen.erase(t.zeilen.begin() + static_cast<std::ptrdiff_t>(*g.zeile));
            g.entfernt = true;
        }
        return g;
    }
    // The cells come in the order of kopf, which is why zellen[k] belongs in column index[k].
    const Zeile zellen = tabelle({*neu}).zeilen.front();
    // A cell whose value stayed keeps its text ("6800", "31.03.2027", quotes); only what the change
    // gave another value is written, in this writer's form.
    const std::optional<Zeile> warZellen = vorher ? std::optional(tabelle({*vorher}).zeilen.front()) : std::nullopt;
    Zeile* ziel = nullptr;
    if (g.zeile) {
        ziel = &t.zeilen[*g.zeile];
    } else {
        // Appending can move the rows in memory, so the pointer is taken only afterwards.
        t.zeilen.emplace_back();
        ziel = &t.zeilen.back();
    }
    // Rows may be shorter than the header, not least because columns may just have been added
    // above; without this the writes through index[k] could run past the end. A longer row is not
    // cut.
    if (ziel->size() < t.kopf.size()) ziel->resize(t.kopf.size());
    for (std::size_t k = 0; k < kopf.size(); ++k) {
        // The id is compared with the cell itself: an edited row without one gets the id it goes by.
        const std::string_view war = !warZellen ? std::string_view() : k == 0 ? roh(*ziel, index[0]) : std::string_view((*warZellen)[k]);
        // Without a readable old entry all nine cells are written. Columns outside kopf have no
        // place in index and so are not touched.
        if (!warZellen || war != std::string_view(zellen[k])) (*ziel)[index[k]] = zellen[k];
    }
    return g;
}

std::string ZeitstrahlDatei::aendern(const std::optional<std::string>& platte, const std::string& id,
                                     std::optional<std::size_t> position, const Aenderung& f) {
    // Without a file the change starts from the full header and no rows, and the result is written
    // plainly, since there is no earlier text to keep.
    Tabelle t = platte ? tabelleAusDaten(*platte) : tabelle({});
    // The entries are discarded; the call is there for its exception. It also refuses a table
    // without rows that lacks a required column, which the row change below would fill in by
    // itself.
    tabelleLesen(t);  // a file that cannot be used is not written
    aendern(t, id, position, f);
    return platte ? CSV::schreibenWie(t, *platte, lesekopf) : CSV::schreiben(t);
}

Tabelle ZeitstrahlDatei::tabelle(const std::vector<ZeitstrahlEintrag>& eintraege) {
    Tabelle t;
    t.kopf.assign(kopf.begin(), kopf.end());
    t.zeilen.reserve(eintraege.size());
    for (const auto& e : eintraege) {
        // The order must match kopf. Monthly wins if both flags are set, and the three words begin
        // with the letters tabelleLesen tells apart, so the rhythm survives a round trip.
        t.zeilen.push_back(Zeile{
            e.id,
            std::string(e.spalte.rawValue()),
            e.titel,
            Werte::euroText(e.betrag),
            Werte::datumText(e.datum),
            e.monatlich ? "monatlich" : (e.jaehrlich ? "jährlich" : "einmalig"),
            e.bisJahr ? std::to_string(*e.bisJahr) : std::string(),
            zuordnungText(e.ausnahmen),
            zuordnungText(e.erledigt),
        });
    }
    return t;
}

Tabelle ZeitstrahlDatei::tabelleAusDaten(std::string_view bytes) {
    // Whatever standard exception the parser throws becomes nichtLesbar with its text appended, so
    // callers handle one error type.
    try {
        return CSV::lesen(bytes, {"Spalte", "Titel", "Betrag", "Datum"});
    } catch (const std::exception& e) {
        throw ZeitstrahlFehler::nichtLesbar("Zeitstrahl.csv ist nicht lesbar: " + std::string(e.what()));
    }
}

std::vector<ZeitstrahlEintrag> ZeitstrahlDatei::ausDaten(std::string_view bytes) { return tabelleLesen(tabelleAusDaten(bytes)); }

std::string ZeitstrahlDatei::daten(const std::vector<ZeitstrahlEintrag>& eintraege) {
    return CSV::schreiben(tabelle(eintraege));
}

std::optional<std::vector<ZeitstrahlEintrag>> ZeitstrahlDatei::lesen(const std::filesystem::path& datei) {
    std::optional<std::string> bytes;
    // Only the file access is inside the try. Errors from ausDaten are ZeitstrahlFehler already
    // and reach the caller with their own case, such as spalteFehlt.
    try {
        bytes = Dateikoordinator::lesenFallsVorhanden(datei, maxBytes);
    } catch (const std::exception& e) {
        // The file coordinator's message already names the file.
        throw ZeitstrahlFehler::nichtLesbar(e.what());
    }
    if (!bytes) return std::nullopt;
    return ausDaten(*bytes);
}

std::vector<ZeitstrahlEintrag> ZeitstrahlDatei::listeAendern(const std::filesystem::path& datei, const ListenAenderung& f,
                                                             const Schreibweg::Auftrag& vorlage) {
    const auto bytes = Zeilenaenderung::inDatei<ZeitstrahlEintrag>(
        datei, maxBytes, lesekopf, [](const Tabelle& t) { return tabelleLesen(t); },
        [](const std::vector<ZeitstrahlEintrag>& e) { return tabelle(e); }, f, vorlage);
    // Read again from the resulting bytes rather than taken from f, so the ids and values are
    // those the next read of these bytes gives.
    return bytes ? ausDaten(*bytes) : std::vector<ZeitstrahlEintrag>{};
}

std::filesystem::path ZeitstrahlDatei::pfad(const TilomaOrdner& ordner) {
    return Dateiablage::auswertungsPfad(ordner, dateiname);
}

std::optional<std::vector<ZeitstrahlEintrag>> ZeitstrahlDatei::lesen(const TilomaOrdner& ordner) {
    return lesen(pfad(ordner));
}

std::vector<ZeitstrahlEintrag> ZeitstrahlDatei::listeAendern(const TilomaOrdner& ordner, const ListenAenderung& f,
                                                             const Schreibweg::Auftrag& vorlage) {
    return listeAendern(pfad(ordner), f, vorlage);
}
