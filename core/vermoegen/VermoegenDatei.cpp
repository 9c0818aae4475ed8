/*
 * Turns table rows into VermoegenStand entries and back, and reads or changes the file that holds
 * them. Reading finds cells by column name through standLesen, while writing places them by
 * position through zeile. Both directions rest on one column order, shared by spalten, the Nr
 * enumeration and the cell list in zeile. A change hands ausTabelle and tabelle to Zeilenaenderung
 * as callbacks, so these conversions also decide which rows count as entries and which cells count
 * as changed. The overloads taking a folder work out the path and pass the call on.
 */
#include "core/vermoegen/VermoegenDatei.h"

#include <cstdio>

#include "core/basis/CSV.h"
#include "core/ordner/Dateiablage.h"
#include "core/basis/Werte.h"
#include "core/vermoegen/Zeilenaenderung.h"
#include "plattform/Uuid.h"

namespace {

// Column indices of one table, looked up once.
struct Spalten {
    // A column the table lacks leaves its index empty, and its cells then read as empty text
    // instead of failing.
    std::array<std::optional<std::size_t>, VermoegenDatei::spalten.size()> index;
    explicit Spalten(const Tabelle& t) {
        for (std::size_t i = 0; i < index.size(); ++i) index[i] = t.spaltenIndex(VermoegenDatei::spalten[i]);
    }
    std::string operator()(const Zeile& z, std::size_t spalte) const { return Tabelle::zelle(z, index[spalte]); }
};

// These values index spalten, so a new column has to go in at the same place here, in spalten and
// in zeile; otherwise the cells after it land under the wrong heading.
enum Nr { id, position, art, anbieter, vertrag, inhaber, datum, wert, abfindung, monatsrente, ende, beitrag,
          sicherheit, beleg, kennzahlen, notiz };

std::optional<VermoegenStand> standLesen(const Spalten& s, const Zeile& z) {
    VermoegenStand st;
    st.position = s(z, position);
    // Tested before the id is looked at, so a row that is left out uses up no UUID.
    if (st.position.empty()) return std::nullopt;
    st.id = s(z, id);
    // Reading does not store the new id, so two reads of a row without one give two different ids.
    if (st.id.empty()) st.id = Uuid::neu();
    // An unknown kind reads as sonstiges. During a change both the old and the new list carry that
    // value, so the unknown text in the file stays until the kind itself is changed.
    st.art = VermoegenArt::init(s(z, art)).value_or(VermoegenArt::sonstiges);
    st.anbieter = s(z, anbieter);
    st.vertrag = s(z, vertrag);
    st.inhaber = s(z, inhaber);
    st.datum = VermoegenDatei::datumLesen(s(z, datum));
    st.wert = VermoegenDatei::betragLesen(s(z, wert));
    st.abfindung = VermoegenDatei::betragLesen(s(z, abfindung));
    st.monatsrente = VermoegenDatei::betragLesen(s(z, monatsrente));
    st.ende = VermoegenDatei::datumLesen(s(z, ende));
    st.beitrag = VermoegenDatei::betragLesen(s(z, beitrag));
    st.sicherheit = s(z, sicherheit);
    st.beleg = s(z, beleg);
    st.kennzahlen = s(z, kennzahlen);
    st.notiz = s(z, notiz);
    return st;
}

}  // namespace

std::optional<Dezimal> VermoegenDatei::betragLesen(std::string_view zelle) {
    // Keeps "no amount" apart from zero: an empty cell gives nothing, an unreadable one gives 0.
    if (zelle.empty()) return std::nullopt;
    return Werte::betragOderNull(zelle);
}

std::optional<Tag> VermoegenDatei::datumLesen(std::string_view zelle) {
    if (zelle.empty()) return std::nullopt;
    return Werte::datumErkennen(zelle);
}

std::string VermoegenDatei::betragText(const std::optional<Dezimal>& betrag) {
    if (!betrag) return {};
    // Rounding comes before the text is made: 1234.567 becomes "1234.57" and then "1234,57".
    auto text = betrag->gerundet(2).text();
    for (auto& c : text)
        if (c == '.') c = ',';
    return text;
}

std::string VermoegenDatei::datumText(const std::optional<Tag>& tag) {
    if (!tag) return {};
    char puffer[64];
    // Three 64-bit numbers of up to 20 characters, two hyphens and the end mark need 63 bytes at
    // most, so the buffer holds even absurd dates. The casts match the %lld that a variadic call
    // cannot check.
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(tag->jahr),
                  static_cast<long long>(tag->monat), static_cast<long long>(tag->tag));
    return puffer;
}

std::string VermoegenDatei::zelle(const Tabelle& tabelle, const Zeile& zeile, std::string_view spalte) {
    return Tabelle::zelle(zeile, tabelle.spaltenIndex(spalte));
}

std::optional<VermoegenStand> VermoegenDatei::zeileLesen(const Tabelle& tabelle, const Zeile& zeile) {
    // Looks up the columns again on each call; for a whole table ausTabelle does that once.
    return standLesen(Spalten(tabelle), zeile);
}

std::vector<VermoegenStand> VermoegenDatei::ausTabelle(const Tabelle& tabelle) {
    const Spalten s(tabelle);
    std::vector<VermoegenStand> staende;
    staende.reserve(tabelle.zeilen.size());
    for (const auto& z : tabelle.zeilen)
        if (auto st = standLesen(s, z)) staende.push_back(std::move(*st));
    return staende;
}

Zeile VermoegenDatei::zeile(const VermoegenStand& s) {
    // The cells follow the order of spalten. Missing amounts and dates become empty cells, which
    // read back as missing.
    return Zeile{s.id,
                 s.position,
                 std::string(s.art.rawValue()),
                 s.anbieter,
                 s.vertrag,
                 s.inhaber,
                 datumText(s.datum),
                 betragText(s.wert),
                 betragText(s.abfindung),
                 betragText(s.monatsrente),
                 datumText(s.ende),
                 betragText(s.beitrag),
                 s.sicherheit,
                 s.beleg,
                 s.kennzahlen,
                 s.notiz};
}

Tabelle VermoegenDatei::tabelle(const std::vector<VermoegenStand>& staende) {
    Tabelle t;
    t.kopf.assign(spalten.begin(), spalten.end());
    t.zeilen.reserve(staende.size());
    for (const auto& s : staende) t.zeilen.push_back(zeile(s));
    return t;
}

std::vector<VermoegenStand> VermoegenDatei::lesen(const std::filesystem::path& datei) {
    // A table that could not be read and a register without entries give the same empty list here.
    const auto t = Dateiablage::tabelleLesen(datei, maxBytes, {"Position", "Wert"});
    return t ? ausTabelle(*t) : std::vector<VermoegenStand>{};
}

std::vector<VermoegenStand> VermoegenDatei::aendern(const std::filesystem::path& datei, const Aenderung& f,
                                                    const Schreibweg::Auftrag& vorlage) {
    const std::vector<std::string> kopf{"Position", "Wert"};
    // Zeilenaenderung calls ausTabelle with one row at a time, so a row without a position yields
    // no entry and is left alone. The returned bytes are parsed again below, so the caller gets
    // the register as written, for example with amounts rounded to cents.
    const auto bytes = Zeilenaenderung::inDatei<VermoegenStand>(datei, maxBytes, kopf, &ausTabelle, &tabelle, f, vorlage);
    return bytes ? ausTabelle(CSV::lesen(*bytes, kopf)) : std::vector<VermoegenStand>{};
}

std::filesystem::path VermoegenDatei::pfad(const TilomaOrdner& ordner) {
    return Dateiablage::auswertungsPfad(ordner, dateiname);
}

std::vector<VermoegenStand> VermoegenDatei::lesen(const TilomaOrdner& ordner) { return lesen(pfad(ordner)); }

std::vector<VermoegenStand> VermoegenDatei::aendern(const TilomaOrdner& ordner, const Aenderung& f,
                                                    const Schreibweg::Auftrag& vorlage) {
    return aendern(pfad(ordner), f, vorlage);
}
