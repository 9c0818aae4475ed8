#include "core/haushalt/KartenDatei.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <set>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "plattform/Uuid.h"

namespace KartenDatei {
namespace {

constexpr std::string_view ohneId = "mac-";

std::optional<std::size_t> spalte(const std::vector<std::string>& klein,
                                  std::initializer_list<std::string_view> synonyme) {
    for (std::string_view s : synonyme)
        for (std::size_t i = 0; i < klein.size(); ++i)
            if (klein[i] == s) return i;
    return std::nullopt;
}

std::string zelle(const Zeile& z, std::optional<std::size_t> index) {
    if (!index || *index >= z.size()) return {};
    return std::string(Unicode::trimmen(z[*index]));
}

std::vector<std::int64_t> zahlen(std::string_view text, char trenner) {
    std::vector<std::int64_t> ergebnis;
    for (std::string_view teil : Unicode::teilen(text, trenner))
        if (auto z = Werte::ganzzahl(teil)) ergebnis.push_back(*z);
    return ergebnis;
}

template <std::size_t N>
bool enthalten(const std::array<std::string_view, N>& liste, std::string_view wert) {
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

// The row index a card read from a row without an id carries ("mac-3").
std::optional<std::size_t> zeilenIndex(std::string_view id) {
    if (!id.starts_with(ohneId)) return std::nullopt;
    std::string_view ziffern = id.substr(ohneId.size());
    if (ziffern.empty() || ziffern.size() > 18 ||
        !std::all_of(ziffern.begin(), ziffern.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<std::size_t>(*Werte::ganzzahl(ziffern));
}

// Whether an earlier row holds the same id: such a row is known by its index only.
bool idDoppelt(const Tabelle& tabelle, const Spalten& s, std::size_t index) {
    const std::string id = zelle(tabelle.zeilen[index], s.id);
    if (id.empty()) return false;
    for (std::size_t i = 0; i < index; ++i)
        if (zelle(tabelle.zeilen[i], s.id) == id) return true;
    return false;
}

// The row of the card: by its id in the reader's id column, else, for a card from
// a row without an id or with the id of an earlier row, by its row index while that
// row still is so.
struct Fundstelle {
    std::size_t index = 0;
    // Found by its row index: the row has no id yet.
    bool ohneId = false;
};

std::optional<Fundstelle> zeileDerKarte(const Tabelle& tabelle, const Spalten& s, std::string_view id) {
    if (s.id && !id.empty())
        for (std::size_t i = 0; i < tabelle.zeilen.size(); ++i)
            if (zelle(tabelle.zeilen[i], s.id) == id) return Fundstelle{i, false};
    if (auto index = zeilenIndex(id); index && *index < tabelle.zeilen.size())
        if (zelle(tabelle.zeilen[*index], s.id).empty() || idDoppelt(tabelle, s, *index))
            return Fundstelle{*index, true};
    return std::nullopt;
}

void setzen(Zeile& z, std::optional<std::size_t> index, std::string_view wert) {
    if (!index) return;
    if (*index >= z.size()) z.resize(*index + 1);
    z[*index] = std::string(wert);
}

}  // namespace

Tabelle leereTabelle() {
    Tabelle t;
    t.kopf.assign(kopf.begin(), kopf.end());
    t.trenner = ';';
    t.bom = true;
    t.zeilenende = "\r\n";
    t.kopfZeile = 0;
    return t;
}

Spalten spalten(const Zeile& k) {
    std::vector<std::string> klein;
    klein.reserve(k.size());
    for (const std::string& z : k) klein.push_back(Unicode::klein(Unicode::trimmen(z)));
    Spalten s;
    s.id = spalte(klein, {"id"});
    s.karte = spalte(klein, {"card", "karte", "name"});
    s.person = spalte(klein, {"holder", "person", "inhaber"});
    s.ablauf = spalte(klein, {"expires", "ablaufdatum", "ablauf"});
    s.nummer = spalte(klein, {"number", "nummer"});
    s.qr = spalte(klein, {"type", "typ", "art"});
    s.format = spalte(klein, {"format"});
    s.farbe = spalte(klein, {"color", "farbe"});
    return s;
}

namespace {

// The fields of one row as the reader takes them; the id as it stands.
KartenEintrag ausZeile(const Zeile& z, const Spalten& s) {
    KartenEintrag k;
    k.id = zelle(z, s.id);
    k.karte = zelle(z, s.karte);
    k.nummer = zelle(z, s.nummer);
    k.person = zelle(z, s.person);
    k.ablauf = datum(zelle(z, s.ablauf));
    k.qr = Unicode::klein(zelle(z, s.qr)).starts_with("q");
    std::string format = Unicode::klein(zelle(z, s.format));
    k.format = enthalten(formate, format) ? format : std::string(formate[0]);
    std::string farbe = Unicode::klein(zelle(z, s.farbe));
    if (enthalten(farben, farbe) && farbe != farben[0]) k.farbe = farbe;
    return k;
}

// The text the program writes into each card column, in the order of `Spalten`' fields.
std::array<std::string, 8> zellenTexte(const KartenEintrag& k) {
    return {k.id, k.karte, k.person, k.ablauf, k.nummer, std::string(k.typText()), k.qr ? std::string() : k.format,
            k.farbe};
}

}  // namespace

std::vector<KartenEintrag> lesen(const std::optional<Tabelle>& tabelle) {
    std::vector<KartenEintrag> karten;
    if (!tabelle) return karten;
    Spalten s = spalten(tabelle->kopf);
    if (!s.karte || !s.nummer) return karten;
    std::set<std::string> ids;
    for (std::size_t i = 0; i < tabelle->zeilen.size(); ++i) {
        KartenEintrag k = ausZeile(tabelle->zeilen[i], s);
        // A second row with the same id is a card of its own: known by its row, so that
        // saving it never lands in the first one (which finding by id gives).
        if (k.id.empty() || !ids.insert(k.id).second) k.id = std::string(ohneId) + std::to_string(i);
        if (k.karte.empty() || k.nummer.empty()) continue;
        karten.push_back(std::move(k));
    }
    return karten;
}

Zeile zeile(const KartenEintrag& karte, const Zeile& kopfZeile) {
    Zeile z(kopfZeile.size());
    Tabelle::zelleSetzen("Id", karte.id, kopfZeile, z);
    Tabelle::zelleSetzen("Card", karte.karte, kopfZeile, z);
    Tabelle::zelleSetzen("Holder", karte.person, kopfZeile, z);
    Tabelle::zelleSetzen("Expires", karte.ablauf, kopfZeile, z);
    Tabelle::zelleSetzen("Number", karte.nummer, kopfZeile, z);
    Tabelle::zelleSetzen("Type", karte.typText(), kopfZeile, z);
    Tabelle::zelleSetzen("Format", karte.qr ? std::string() : karte.format, kopfZeile, z);
    Tabelle::zelleSetzen("Color", karte.farbe, kopfZeile, z);
    return z;
}

KartenEintrag eintragSetzen(Tabelle& tabelle, const KartenEintrag& karte, const std::optional<KartenEintrag>& vorher) {
    if (tabelle.kopf.empty()) tabelle.kopf.assign(kopf.begin(), kopf.end());
    Spalten s = spalten(tabelle.kopf);
    KartenEintrag gespeichert = karte;
    auto fund = zeileDerKarte(tabelle, s, karte.id);
    // An id the file does not hold ("mac-3") is replaced by a real one.
    if (gespeichert.id.empty() || (fund ? fund->ohneId : zeilenIndex(gespeichert.id).has_value()))
        gespeichert.id = Uuid::neu();
    std::optional<std::size_t> index;
    if (fund) index = fund->index;

    Zeile neu = index ? tabelle.zeilen[*index] : Zeile(tabelle.kopf.size());
    if (neu.size() < tabelle.kopf.size()) neu.resize(tabelle.kopf.size());
    const std::array<std::optional<std::size_t>, 8> spalte = {s.id,     s.karte, s.person, s.ablauf,
                                                              s.nummer, s.qr,    s.format, s.farbe};
    const auto texte = zellenTexte(gespeichert);
    // In a stored row only the cells whose text differs from what they were are written:
    // an expiry "12/2027", a colour "mint" or a format "EAN13" the program does not write
    // itself stays while the user changes something else.
    std::optional<std::array<std::string, 8>> alt;
    if (index) {
        KartenEintrag basis = vorher ? *vorher : ausZeile(neu, s);
        basis.id = karte.id;
        alt = zellenTexte(basis);
    }
    for (std::size_t i = 0; i < spalte.size(); ++i)
        if (!alt || (*alt)[i] != texte[i]) setzen(neu, spalte[i], texte[i]);
    if (index)
        tabelle.zeilen[*index] = std::move(neu);
    else
        tabelle.zeilen.push_back(std::move(neu));
    return gespeichert;
}

bool entfernen(Tabelle& tabelle, const KartenEintrag& karte) {
    auto fund = zeileDerKarte(tabelle, spalten(tabelle.kopf), karte.id);
    if (!fund) return false;
    tabelle.zeilen.erase(tabelle.zeilen.begin() + static_cast<std::ptrdiff_t>(fund->index));
    return true;
}

std::string datum(std::string_view text) {
    text = Unicode::trimmen(text);
    std::int64_t jahr = 0, monat = 0, tag = 0;
    auto jahrVorn = zahlen(text, '-');
    if (jahrVorn.size() == 3 && Unicode::graphemAnzahl(text) == 10 &&
        Unicode::graphemPraefix(text, 5) == std::string(Unicode::graphemPraefix(text, 4)) + "-") {
        jahr = jahrVorn[0];
        monat = jahrVorn[1];
        tag = jahrVorn[2];
    } else if (auto tagVorn = zahlen(text, '.'); tagVorn.size() == 3) {
        jahr = tagVorn[2] <= 99 ? tagVorn[2] + 2000 : tagVorn[2];
        monat = tagVorn[1];
        tag = tagVorn[0];
    } else {
        return {};
    }
    if (jahr < 1900 || jahr > 2200 || monat < 1 || monat > 12 || tag < 1 || tag > 31) return {};
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, "%04d-%02d-%02d", static_cast<int>(jahr), static_cast<int>(monat),
                  static_cast<int>(tag));
    return puffer;
}

}  // namespace KartenDatei
