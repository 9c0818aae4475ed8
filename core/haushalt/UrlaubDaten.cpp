#include "core/haushalt/UrlaubDaten.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/basis/CSV.h"
#include "core/ordner/Dateiablage.h"
#include "core/haushalt/UrlaubRechnung.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"

namespace {

std::string_view roh(const Zeile& zeile, std::optional<std::size_t> index) {
    if (!index || *index >= zeile.size()) return {};
    return zeile[*index];
}

// Day counts come from files: sums saturate instead of overflowing.
std::int64_t plus(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t minus(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

Tabelle neueTabelle(Zeile kopf) {
    Tabelle t;
    t.kopf = std::move(kopf);
    return t;
}

struct UrlaubSpalten {
    std::optional<std::size_t> von, bis, tage, jahr, name;
    explicit UrlaubSpalten(const Tabelle& t)
        : von(t.spalteSuchen("Von")), bis(t.spalteSuchen("Bis")), tage(t.spalteSuchen("Tage")),
          jahr(t.spalteSuchen("Jahr")), name(t.spalteSuchen("Name")) {
        if (!name) name = t.spalteSuchen("Notiz");
    }
};

std::optional<UrlaubEintrag> eintragLesen(const Zeile& z, const UrlaubSpalten& s,
                                          const UrlaubRechnung::FeiertagTest& feiertag) {
    if (!s.von || !s.bis) return std::nullopt;
    const auto erster = Werte::datumLesen(roh(z, s.von));
    const auto letzter = Werte::datumLesen(roh(z, s.bis));
    if (!erster || !letzter || *letzter < *erster) return std::nullopt;
    auto anzahl = Werte::ganzzahl(roh(z, s.tage));
    if (!anzahl) anzahl = UrlaubRechnung::arbeitstage(*erster, *letzter, feiertag);
    return UrlaubEintrag(*erster, *letzter, *anzahl, Werte::ganzzahl(roh(z, s.jahr)), std::string(roh(z, s.name)));
}

struct JahrSpalten {
    std::optional<std::size_t> jahr, kontingent, notiz;
    explicit JahrSpalten(const Tabelle& t)
        : jahr(t.spalteSuchen("Jahr")), kontingent(t.spalteSuchen("Kontingent")), notiz(t.spalteSuchen("Notiz")) {}
};

std::optional<UrlaubJahr> jahrLesen(const Zeile& z, const JahrSpalten& s) {
    if (!s.jahr || !s.kontingent) return std::nullopt;
    // Cells beyond a short row's end are empty, so such a row is no whole number.
    const auto j = Werte::ganzzahl(roh(z, s.jahr));
    const auto k = Werte::ganzzahl(roh(z, s.kontingent));
    if (!j || !k) return std::nullopt;
    return UrlaubJahr{*j, *k, std::string(roh(z, s.notiz))};
}

// A row the reader could not read, moved under the standard header by column name;
// cells of columns the standard header lacks are kept behind it in their order.
Zeile umsetzen(const Zeile& z, const Zeile& alterKopf, const Zeile& neuerKopf) {
    if (alterKopf == neuerKopf) return z;
    Zeile neu(neuerKopf.size());
    std::vector<bool> benutzt(z.size(), false);
    for (std::size_t i = 0; i < neuerKopf.size(); ++i)
        for (std::size_t j = 0; j < alterKopf.size() && j < z.size(); ++j)
            if (!benutzt[j] && alterKopf[j] == neuerKopf[i]) {
                neu[i] = z[j];
                benutzt[j] = true;
                break;
            }
    for (std::size_t j = 0; j < z.size(); ++j)
        if (!benutzt[j] && !z[j].empty()) neu.push_back(z[j]);
    return neu;
}

}  // namespace

UrlaubFehler UrlaubFehler::nichtMehrDa() {
    return UrlaubFehler(UrlaubFehlerFall::nichtMehrDa,
                        "Der Urlaub steht nicht mehr unver\u00e4ndert in Urlaub.csv (inzwischen anderswo ge\u00e4ndert "
                        "oder entfernt). Es wurde nichts gespeichert.");
}

UrlaubEintrag::UrlaubEintrag(Tag von_, Tag bis_, std::int64_t tage_, std::optional<std::int64_t> jahr_,
                             std::string name_)
    : von(von_), bis(bis_), tage(tage_), jahr(jahr_.value_or(von_.jahr)), name(std::move(name_)) {}

std::string UrlaubEintrag::id() const {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(von.jahr),
                  static_cast<long long>(von.monat), static_cast<long long>(von.tag));
    return puffer;
}

std::string UrlaubEintrag::aufgabenTag() const { return "urlaub-" + id(); }

std::vector<UrlaubEintrag> UrlaubDaten::urlaube(std::int64_t jahr) const {
    std::vector<UrlaubEintrag> liste;
    for (const auto& e : eintraege)
        if (e.von.jahr <= jahr && e.bis.jahr >= jahr) liste.push_back(e);
    std::stable_sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.von < b.von; });
    return liste;
}

std::optional<std::int64_t> UrlaubDaten::kontingent(std::int64_t jahr) const {
    for (const auto& j : jahre)
        if (j.jahr == jahr) return j.kontingent;
    return std::nullopt;
}

std::int64_t UrlaubDaten::verteilt(std::int64_t jahr) const {
    std::int64_t summe = 0;
    for (const auto& e : eintraege)
        if (e.jahr == jahr) summe = plus(summe, e.tage);
    return summe;
}

std::optional<std::int64_t> UrlaubDaten::frei(std::int64_t jahr) const {
    const auto k = kontingent(jahr);
    if (!k) return std::nullopt;
    return minus(*k, verteilt(jahr));
}

UrlaubAenderung UrlaubAenderung::setzen(std::optional<UrlaubEintrag> original, UrlaubEintrag neu) {
    UrlaubAenderung a;
    a.art = Art::setzen;
    a.original = std::move(original);
    a.eintrag = std::move(neu);
    return a;
}

UrlaubAenderung UrlaubAenderung::entfernen(UrlaubEintrag eintrag) {
    UrlaubAenderung a;
    a.art = Art::entfernen;
    a.original = std::move(eintrag);
    return a;
}

UrlaubAenderung UrlaubAenderung::kontingentSetzen(std::int64_t jahr, std::int64_t kontingent) {
    UrlaubAenderung a;
    a.art = Art::kontingent;
    a.jahr = jahr;
    a.kontingent = kontingent;
    return a;
}

UrlaubDaten UrlaubDaten::tabellenLesen(const std::optional<Tabelle>& urlaub, const std::optional<Tabelle>& jahre) {
    UrlaubDaten daten;
    if (urlaub) {
        const UrlaubSpalten s(*urlaub);
        const auto feiertag = UrlaubRechnung::eingebauteFeiertage();
        for (const auto& z : urlaub->zeilen)
            if (auto e = eintragLesen(z, s, feiertag)) daten.eintraege.push_back(std::move(*e));
        std::stable_sort(daten.eintraege.begin(), daten.eintraege.end(),
                         [](const auto& a, const auto& b) { return a.von < b.von; });
    }
    if (jahre) {
        const JahrSpalten s(*jahre);
        for (const auto& z : jahre->zeilen)
            if (auto j = jahrLesen(z, s)) daten.jahre.push_back(std::move(*j));
        std::stable_sort(daten.jahre.begin(), daten.jahre.end(),
                         [](const auto& a, const auto& b) { return a.jahr < b.jahr; });
    }
    return daten;
}

namespace {

// The cell of the named column, the column added at the header's end when the file has none.
void zelleSetzen(Tabelle& t, Zeile& z, std::optional<std::size_t>& spalte, std::string_view name, std::string_view wert) {
    if (!spalte) {
        spalte = t.kopf.size();
        t.kopf.push_back(name);
    }
    if (z.size() <= *spalte) z.resize(*spalte + 1);
    z.setzen(*spalte, wert);
}

// Only the cells whose value the change makes different are written: an empty "Tage" or
// "Jahr" the phone left stays empty while the vacation's days and year stay what it reads as.
// An empty cell is written as well when the new dates would read it otherwise.
void urlaubSetzen(Tabelle& t, UrlaubSpalten& s, Zeile& z, const std::optional<UrlaubEintrag>& alt,
                  const UrlaubEintrag& neu, const UrlaubRechnung::FeiertagTest& feiertag) {
    if (!alt || alt->von != neu.von) zelleSetzen(t, z, s.von, "Von", Werte::datumText(neu.von));
    if (!alt || alt->bis != neu.bis) zelleSetzen(t, z, s.bis, "Bis", Werte::datumText(neu.bis));
    if (!alt || alt->name != neu.name) zelleSetzen(t, z, s.name, "Name", neu.name);
    const auto gelesen = eintragLesen(z, s, feiertag);
    if (!alt || alt->tage != neu.tage || !gelesen || gelesen->tage != neu.tage)
        zelleSetzen(t, z, s.tage, "Tage", std::to_string(neu.tage));
    if (!alt || alt->jahr != neu.jahr || !gelesen || gelesen->jahr != neu.jahr)
        zelleSetzen(t, z, s.jahr, "Jahr", std::to_string(neu.jahr));
}

// Where a new row goes: after the last readable row not later than it, else before the
// first readable row; the other rows keep their order.
template <typename T, typename Vor>
std::size_t einfuegestelle(const std::vector<std::optional<T>>& gelesen, const T& neu, Vor vor) {
    std::optional<std::size_t> erste;
    for (std::size_t i = gelesen.size(); i-- > 0;) {
        if (!gelesen[i]) continue;
        if (!vor(neu, *gelesen[i])) return i + 1;
        erste = i;
    }
    return erste.value_or(gelesen.size());
}

// The line end of the file's first line; the file's own where it has none.
std::string zeilenendeDerDatei(std::string_view bytes, const std::string& sonst) {
    const std::size_t i = bytes.find_first_of("\r\n");
    if (i == std::string_view::npos) return sonst;
    if (bytes[i] == '\n') return "\n";
    return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? "\r\n" : "\r";
}

// The file's table to be changed: its own header and rows, or, when its header lacks the
// columns the reader needs, the standard header with the old rows moved under it.
Tabelle ausgangstabelle(const std::optional<Tabelle>& platte, Tabelle standard, bool lesbar) {
    if (!platte) return standard;
    if (lesbar) return *platte;
    for (const auto& z : platte->zeilen) standard.zeilen.push_back(umsetzen(z, platte->kopf, standard.kopf));
    return standard;
}

}  // namespace

std::optional<Tabelle> UrlaubDaten::urlaubAendern(const std::optional<Tabelle>& platte, const UrlaubAenderung& a) {
    if (a.art == UrlaubAenderung::Art::kontingent) return std::nullopt;
    const bool lesbar = platte && UrlaubSpalten(*platte).von && UrlaubSpalten(*platte).bis;
    Tabelle neu = ausgangstabelle(platte, urlaubTabelle({}), lesbar);
    UrlaubSpalten s(neu);
    const auto feiertag = UrlaubRechnung::eingebauteFeiertage();
    std::vector<std::optional<UrlaubEintrag>> gelesen;
    gelesen.reserve(neu.zeilen.size());
    for (const auto& z : neu.zeilen) gelesen.push_back(eintragLesen(z, s, feiertag));

    // The vacation edited: the first row that reads as it did when the form opened. Another
    // one with its start day is never taken in its place.
    std::optional<std::size_t> treffer;
    if (a.original) {
        for (std::size_t i = 0; i < gelesen.size() && !treffer; ++i)
            if (gelesen[i] == *a.original) treffer = i;
        if (!treffer) throw UrlaubFehler::nichtMehrDa();
    }
    if (a.art == UrlaubAenderung::Art::setzen) {
        if (!treffer) {
            treffer = einfuegestelle(gelesen, a.eintrag,
                                     [](const UrlaubEintrag& x, const UrlaubEintrag& y) { return x.von < y.von; });
            neu.zeilen.insert(neu.zeilen.begin() + static_cast<std::ptrdiff_t>(*treffer), Zeile(neu.kopf.size()));
            gelesen.insert(gelesen.begin() + static_cast<std::ptrdiff_t>(*treffer), std::nullopt);
        }
        urlaubSetzen(neu, s, neu.zeilen[*treffer], gelesen[*treffer], a.eintrag, feiertag);
    } else {
        neu.zeilen.erase(neu.zeilen.begin() + static_cast<std::ptrdiff_t>(*treffer));
    }
    return neu;
}

std::optional<Tabelle> UrlaubDaten::jahreAendern(const std::optional<Tabelle>& platte, const UrlaubAenderung& a) {
    if (a.art != UrlaubAenderung::Art::kontingent) return std::nullopt;
    const bool lesbar = platte && JahrSpalten(*platte).jahr && JahrSpalten(*platte).kontingent;
    Tabelle neu = ausgangstabelle(platte, jahreTabelle({}), lesbar);
    JahrSpalten s(neu);
    std::vector<std::optional<UrlaubJahr>> gelesen;
    gelesen.reserve(neu.zeilen.size());
    for (const auto& z : neu.zeilen) gelesen.push_back(jahrLesen(z, s));
    std::optional<std::size_t> treffer;
    for (std::size_t i = 0; i < gelesen.size() && !treffer; ++i)
        if (gelesen[i] && gelesen[i]->jahr == a.jahr) treffer = i;
    // A row that names the year but whose quota does not read (" 30 ", "tbd") is that year's row:
    // a second row for the year would leave the reader two.
    for (std::size_t i = 0; i < gelesen.size() && !treffer; ++i)
        if (!gelesen[i] && s.jahr && Werte::ganzzahl(Unicode::trimmen(roh(neu.zeilen[i], s.jahr))) == a.jahr) treffer = i;
    if (!treffer) {
        const UrlaubJahr jahr{a.jahr, a.kontingent, {}};
        treffer = einfuegestelle(gelesen, jahr, [](const UrlaubJahr& x, const UrlaubJahr& y) { return x.jahr < y.jahr; });
        neu.zeilen.insert(neu.zeilen.begin() + static_cast<std::ptrdiff_t>(*treffer), Zeile(neu.kopf.size()));
        zelleSetzen(neu, neu.zeilen[*treffer], s.jahr, "Jahr", std::to_string(a.jahr));
        zelleSetzen(neu, neu.zeilen[*treffer], s.kontingent, "Kontingent", std::to_string(a.kontingent));
    } else if (!gelesen[*treffer] || gelesen[*treffer]->kontingent != a.kontingent) {
        zelleSetzen(neu, neu.zeilen[*treffer], s.kontingent, "Kontingent", std::to_string(a.kontingent));
    }
    return neu;
}

UrlaubDaten UrlaubDaten::aendern(const UrlaubAenderung& a, const TilomaOrdner& tiloma, const Schreibweg::Auftrag& vorlage) {
    const std::filesystem::path ordner = tiloma.ordnerUrl("urlaub");
    // Each file the one way: the change on its settled state, rows the change leaves alone keep
    // their bytes. The other file's state is read as it is, for the data given back.
    const auto ablegen = [&](std::string_view datei, const std::vector<std::string>& kopfSpalten,
                             std::optional<Tabelle> (*aendernIn)(const std::optional<Tabelle>&, const UrlaubAenderung&)) {
        std::optional<Tabelle> stand;
        Schreibweg::Auftrag v = vorlage;
        v.maxBytes = maxBytes;
        v.kopfSpalten = kopfSpalten;
        tiloma.dateiAendern(ordner / datei, Schreibweg::Form::tabelle,
                            [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                                stand.reset();
                                if (platte) stand = CSV::lesen(*platte, kopfSpalten);
                                std::optional<Tabelle> neu = aendernIn(stand, a);
                                if (!neu) return std::nullopt;
                                std::string bytes;
                                if (!platte) {
                                    bytes = CSV::schreiben(*neu);
                                } else {
                                    // The reader knows LF and CR LF only; a file of lone CRs keeps them in new rows too.
                                    Tabelle form = *stand;
                                    form.zeilenende = zeilenendeDerDatei(*platte, form.zeilenende);
                                    neu->zeilenende = form.zeilenende;
                                    bytes = CSV::schreibenWie(*neu, *platte, form, kopfSpalten);
                                }
                                stand = std::move(neu);
                                return bytes;
                            },
                            v);
        return stand;
    };
    const std::optional<Tabelle> urlaub = ablegen(urlaubDatei, {"Von", "Bis"}, &urlaubAendern);
    const std::optional<Tabelle> jahre = ablegen(jahreDatei, {"Jahr", "Kontingent"}, &jahreAendern);
    return tabellenLesen(urlaub, jahre);
}

Tabelle UrlaubDaten::urlaubTabelle(const std::vector<UrlaubEintrag>& eintraege) {
    auto sortiert = eintraege;
    std::stable_sort(sortiert.begin(), sortiert.end(), [](const auto& a, const auto& b) { return a.von < b.von; });
    Tabelle t = neueTabelle({"Von", "Bis", "Tage", "Jahr", "Name"});
    t.zeilen.reserve(sortiert.size());
    for (const auto& e : sortiert)
        t.zeilen.push_back(Zeile{Werte::datumText(e.von), Werte::datumText(e.bis), std::to_string(e.tage),
                                 std::to_string(e.jahr), e.name});
    return t;
}

Tabelle UrlaubDaten::jahreTabelle(const std::vector<UrlaubJahr>& jahre) {
    auto sortiert = jahre;
    std::stable_sort(sortiert.begin(), sortiert.end(), [](const auto& a, const auto& b) { return a.jahr < b.jahr; });
    Tabelle t = neueTabelle({"Jahr", "Kontingent", "Notiz"});
    t.zeilen.reserve(sortiert.size());
    for (const auto& j : sortiert)
        t.zeilen.push_back(Zeile{std::to_string(j.jahr), std::to_string(j.kontingent), j.notiz});
    return t;
}

UrlaubDaten UrlaubDaten::lesen(const std::filesystem::path& ordner) {
    return tabellenLesen(Dateiablage::tabelleLesen(ordner / urlaubDatei, maxBytes, {"Von", "Bis"}),
                         Dateiablage::tabelleLesen(ordner / jahreDatei, maxBytes, {"Jahr", "Kontingent"}));
}

void UrlaubDaten::schreiben(const std::vector<UrlaubEintrag>& eintraege, const std::vector<UrlaubJahr>& jahre,
                            const std::filesystem::path& ordner) {
    tabelleSchreiben(urlaubTabelle(eintraege), ordner / urlaubDatei);
    tabelleSchreiben(jahreTabelle(jahre), ordner / jahreDatei);
}

void UrlaubDaten::tabelleSchreiben(const Tabelle& tabelle, const std::filesystem::path& datei) {
    Dateiablage::schreiben(datei, CSV::schreiben(tabelle));
}

UrlaubDaten UrlaubDaten::lesen(const TilomaOrdner& ordner) { return lesen(ordner.ordnerUrl("urlaub")); }

void UrlaubDaten::schreiben(const std::vector<UrlaubEintrag>& eintraege, const std::vector<UrlaubJahr>& jahre,
                            const TilomaOrdner& ordner) {
    // The folder is looked up anew for each file, as the plan may change in between.
    tabelleSchreiben(urlaubTabelle(eintraege), ordner.ordnerUrl("urlaub") / urlaubDatei);
    tabelleSchreiben(jahreTabelle(jahre), ordner.ordnerUrl("urlaub") / jahreDatei);
}
