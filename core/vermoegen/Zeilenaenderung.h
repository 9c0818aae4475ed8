#pragma once
// A list of entries kept as rows of a table of the shared folder, changed as a list: the entries
// are read from the file as it is, the change makes the new list of them, and only what differs
// goes into the table. Rows the reader does not take, columns it does not know, rows of entries
// that stayed and the cells of an entry that did not change keep their bytes.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/basis/CSV.h"
#include "core/basis/Tabelle.h"
#include "core/ordner/Schreibweg.h"

namespace Zeilenaenderung {

// `t`: the file's table. `alt`: the entries read from it in the program's columns, the i-th from
// row `altZeilen[i]` of `t`; `neu`: the new list in the same columns. An entry equal to one read
// keeps that row; one with the id ("ID" as first column) of an entry read, or without ids one
// left over in order, takes that entry's row with only its changed cells written; the rest go
// after the row of the entry before them in the new list (before the next one's row when none is
// before them). Rows of entries that are gone are removed. Missing columns are added at the end.
void anwenden(Tabelle& t, const std::vector<std::size_t>& altZeilen, const Tabelle& alt, const Tabelle& neu);

// The bytes of the file after the change `f` (old list in, new list out) over the settled bytes
// `platte` (nothing: no file, then the new list is written whole). `lesen` reads entries from a
// table (called with one row at a time), `tabelle` writes entries to the program's table.
// Throws what CSV::lesen and CSV::schreibenWie throw.
template <class E, class Lesen, class Schreiben, class Aenderung>
std::string aendern(const std::optional<std::string>& platte, const std::vector<std::string>& kopfSpalten,
                    Lesen&& lesen, Schreiben&& tabelle, Aenderung&& f) {
    if (!platte) return CSV::schreiben(tabelle(f(std::vector<E>{})));
    Tabelle t = CSV::lesen(*platte, kopfSpalten);
    std::vector<E> alt;
    std::vector<std::size_t> zeilen;
    Tabelle eine;
    eine.kopf = t.kopf;
    for (std::size_t n = 0; n < t.zeilen.size(); ++n) {
        eine.zeilen = {t.zeilen[n]};
        for (E& e : lesen(std::as_const(eine))) {
            alt.push_back(std::move(e));
            zeilen.push_back(n);
        }
    }
    const Tabelle vorher = tabelle(alt);
    const std::vector<E> neu = f(std::move(alt));
    anwenden(t, zeilen, vorher, tabelle(neu));
    return CSV::schreibenWie(t, *platte, kopfSpalten);
}

// `aendern` the one way (Schreibweg, with the wait, backup and loss guard of `vorlage`) on `datei`.
// Returns the bytes the file holds afterwards (nothing: still no file). Throws DateiFehler; a file
// that does not read is never replaced.
template <class E, class Lesen, class Schreiben, class Aenderung>
std::optional<std::string> inDatei(const std::filesystem::path& datei, std::size_t maxBytes,
                                   const std::vector<std::string>& kopfSpalten, Lesen&& lesen, Schreiben&& tabelle,
                                   Aenderung&& f, Schreibweg::Auftrag vorlage) {
    vorlage.ziel = datei;
    vorlage.form = Schreibweg::Form::tabelle;
    vorlage.maxBytes = maxBytes;
    vorlage.kopfSpalten = kopfSpalten;
    vorlage.aendern = [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
        return aendern<E>(platte, kopfSpalten, lesen, tabelle, f);
    };
    return Schreibweg::aendern(vorlage).bytes;
}

}  // namespace Zeilenaenderung
