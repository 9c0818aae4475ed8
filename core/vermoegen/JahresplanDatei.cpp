/*
 * Converts the year plan between table rows and PlanPosten and connects that conversion to reading
 * and changing the file. ausTabelle and tabelle are the two directions; lesen uses the first,
 * while aendern hands both to Zeilenaenderung together with the caller's function. The overloads
 * taking a TilomaOrdner only work out the path and pass the call on.
 */
#include "core/vermoegen/JahresplanDatei.h"

#include <optional>
#include <string>

#include "core/basis/CSV.h"
#include "core/ordner/Dateiablage.h"
#include "core/vermoegen/VermoegenDatei.h"
#include "core/vermoegen/Zeilenaenderung.h"
#include "core/basis/Werte.h"
#include "plattform/Uuid.h"

std::vector<PlanPosten> JahresplanDatei::ausTabelle(const Tabelle& tabelle) {
    std::array<std::optional<std::size_t>, spalten.size()> index;
    // Columns are found by their heading, so their order in the file does not matter.
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = tabelle.spaltenIndex(spalten[i]);
    // Indexes into spalten; the order has to be the same as there.
    enum { id, name, datum, betrag, gruppe, aufgabe };

    std::vector<PlanPosten> posten;
    for (const auto& z : tabelle.zeilen) {
        PlanPosten p;
        p.name = Tabelle::zelle(z, index[name]);
        if (p.name.empty()) continue;
        const auto betragZelle = Tabelle::zelle(z, index[betrag]);
        if (betragZelle.empty()) continue;
        // An unreadable amount keeps the row, with 0.
        p.betrag = Werte::betragOderNull(betragZelle);
        p.id = Tabelle::zelle(z, index[id]);
        // Until the new id is written to the file, each read gives such a row a different one.
        if (p.id.empty()) p.id = Uuid::neu();
        p.datum = VermoegenDatei::datumLesen(Tabelle::zelle(z, index[datum]));
        p.gruppe = Tabelle::zelle(z, index[gruppe]);
        p.aufgabe = Tabelle::zelle(z, index[aufgabe]);
        posten.push_back(std::move(p));
    }
    return posten;
}

namespace {

// Every place the amount has, so that a cell read with more than two ("-10.2021") is written
// back as the same amount; shortest text, "," as the mark.
std::string betragText(const Dezimal& betrag) {
    std::string text = betrag.text();
    for (auto& c : text)
        if (c == '.') c = ',';
    return text;
}

}  // namespace

Tabelle JahresplanDatei::tabelle(const std::vector<PlanPosten>& posten) {
    Tabelle t;
    t.kopf.assign(spalten.begin(), spalten.end());
    t.zeilen.reserve(posten.size());
    for (const auto& p : posten)
        t.zeilen.push_back(Zeile{p.id, p.name, VermoegenDatei::datumText(p.datum), betragText(p.betrag),
                                 p.gruppe, p.aufgabe});
    return t;
}

std::vector<PlanPosten> JahresplanDatei::lesen(const std::filesystem::path& datei) {
    // Only these two headings are asked for, the same cells without which ausTabelle drops a row.
    const auto t = Dateiablage::tabelleLesen(datei, maxBytes, {"Name", "Betrag"});
    return t ? ausTabelle(*t) : std::vector<PlanPosten>{};
}

std::vector<PlanPosten> JahresplanDatei::aendern(const std::filesystem::path& datei, const Aenderung& f,
                                                 const Schreibweg::Auftrag& vorlage) {
    const std::vector<std::string> kopf{"Name", "Betrag"};
    const auto bytes = Zeilenaenderung::inDatei<PlanPosten>(datei, maxBytes, kopf, &ausTabelle, &tabelle, f, vorlage);
    // Parsed again from the resulting bytes, so the caller gets what the reader makes of the file
    // and not simply the output of f.
    return bytes ? ausTabelle(CSV::lesen(*bytes, kopf)) : std::vector<PlanPosten>{};
}

std::filesystem::path JahresplanDatei::pfad(const TilomaOrdner& ordner) {
    return Dateiablage::auswertungsPfad(ordner, dateiname);
}

std::vector<PlanPosten> JahresplanDatei::lesen(const TilomaOrdner& ordner) { return lesen(pfad(ordner)); }

std::vector<PlanPosten> JahresplanDatei::aendern(const TilomaOrdner& ordner, const Aenderung& f,
                                                 const Schreibweg::Auftrag& vorlage) {
    return aendern(pfad(ordner), f, vorlage);
}
