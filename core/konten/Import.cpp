#include "core/konten/Import.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#include <utf8proc.h>

#include "core/basis/ImportFehler.h"
#include "core/basis/Teilarbeit.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

using Import::Schluessel;

// White space as regular expressions' \s knows it: the space separators and the line breaks.
bool istLeerraum(char32_t c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Trimmed of white space and line breaks; plain ASCII ends are handled without a table lookup.
std::string_view getrimmt(std::string_view t) {
    auto leer = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
    while (!t.empty() && static_cast<unsigned char>(t.front()) < 0x80 && leer(t.front())) t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) < 0x80 && leer(t.back())) t.remove_suffix(1);
    if (t.empty() || (static_cast<unsigned char>(t.front()) < 0x80 && static_cast<unsigned char>(t.back()) < 0x80))
        return t;
    return Unicode::trimmenMitZeilen(t);
}

// The normalised cell, lower-cased when asked (code point by code point, as Unicode::klein does).
std::string normalisiert(const Zeile& zeile, std::size_t position, bool klein) {
    if (position >= zeile.size()) return {};
    const std::string_view t = getrimmt(zeile[position]);
    std::string r;
    r.reserve(t.size());
    bool lauf = false;
    for (std::size_t p = 0; p < t.size();) {
        const std::size_t anfang = p;
        const char b = t[p];
        char32_t c;
        if (static_cast<unsigned char>(b) < 0x80) {
            c = static_cast<char32_t>(b);
            ++p;
        } else {
            c = Unicode::naechster(t, p);
        }
        if (istLeerraum(c)) {
            lauf = true;
            continue;
        }
        if (lauf) r.push_back(' ');
        lauf = false;
        if (c < 0x80) {
            r.push_back(klein && b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b);
            continue;
        }
        const auto kleinC = klein ? static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))) : c;
        if (kleinC == c)
            r.append(t.substr(anfang, p - anfang));  // also keeps bytes that are no UTF-8 as they are
        else
            Unicode::anhaengen(r, kleinC);
    }
    return r;
}

// A row's key with its hash, and its amount before rounding (for the balances).
struct Eintrag {
    Schluessel key;
    std::size_t hash = 0;
    Dezimal betrag;
    bool vollstaendig = false;  // texts and hash filled in; otherwise only day and amount
};

// Day and amount; the texts only when asked, since they cost the most.
Eintrag eintragAus(const Zeile& zeile, bool vollstaendig = true) {
    Eintrag e;
    if (zeile.size() >= 2) e.key.datum = Werte::datum(zeile[1]);
    // Blanks and line breaks never change an amount, so the cell is read as it stands.
    if (zeile.size() >= 6) e.betrag = Buchung::betragLesen(zeile[5]);
    e.key.betrag = Werte::gerundet(e.betrag);
    if (vollstaendig) {
        e.key.text = normalisiert(zeile, 4, true);
        e.key.gegen = normalisiert(zeile, 7, true);
        e.hash = std::hash<Schluessel>()(e.key);
        e.vollstaendig = true;
    }
    return e;
}

std::vector<Eintrag> eintraege(const std::vector<Zeile>& zeilen) {
    std::vector<Eintrag> r;
    r.reserve(zeilen.size());
    for (const auto& z : zeilen) r.push_back(eintragAus(z));
    return r;
}

// Numbers for distinct keys, so that counting and comparing work on integers.
class Kennungen {
public:
    explicit Kennungen(std::size_t anzahl) {
        std::size_t groesse = 16;
        while (groesse < 2 * anzahl) groesse *= 2;
        plaetze_.assign(groesse, -1);
        maske_ = groesse - 1;
    }
    std::int32_t nummer(const Eintrag& e) {
        for (std::size_t i = e.hash & maske_;; i = (i + 1) & maske_) {
            const std::int32_t n = plaetze_[i];
            if (n < 0) {
                plaetze_[i] = static_cast<std::int32_t>(vertreter_.size());
                vertreter_.push_back(&e);
                return plaetze_[i];
            }
            const Eintrag& v = *vertreter_[static_cast<std::size_t>(n)];
            if (v.hash == e.hash && v.key == e.key) return n;
        }
    }
    std::size_t anzahl() const { return vertreter_.size(); }

private:
    std::vector<std::int32_t> plaetze_;
    std::vector<const Eintrag*> vertreter_;
    std::size_t maske_ = 0;
};

// The rows of one day: positions into the list of key numbers.
struct Tagesgruppe {
    Tag tag;
    std::vector<std::int32_t> nummern;
};

// Groups by day, ascending; rows without a day are left out.
std::vector<Tagesgruppe> nachTag(const std::vector<Eintrag>& e, const std::vector<std::int32_t>& nummern) {
    std::vector<std::size_t> reihe;
    reihe.reserve(e.size());
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].key.datum && nummern[i] >= 0) reihe.push_back(i);
    auto frueher = [&](std::size_t a, std::size_t b) { return *e[a].key.datum < *e[b].key.datum; };
    if (!std::is_sorted(reihe.begin(), reihe.end(), frueher)) std::stable_sort(reihe.begin(), reihe.end(), frueher);
    std::vector<Tagesgruppe> gruppen;
    for (std::size_t i : reihe) {
        if (gruppen.empty() || gruppen.back().tag != *e[i].key.datum) gruppen.push_back({*e[i].key.datum, {}});
        gruppen.back().nummern.push_back(nummern[i]);
    }
    return gruppen;
}

const std::vector<std::int32_t>* finden(const std::vector<Tagesgruppe>& gruppen, const Tag& tag) {
    auto it = std::lower_bound(gruppen.begin(), gruppen.end(), tag,
                               [](const Tagesgruppe& g, const Tag& t) { return g.tag < t; });
    return it != gruppen.end() && it->tag == tag ? &it->nummern : nullptr;
}

// Every key of `ziel` pairs with its own equal key of `exp` (inclusion of multisets).
// `zaehler` is a scratch list of zeros, one per key number, and is left that way.
bool gedeckt(const std::vector<std::int32_t>* ziel, const std::vector<std::int32_t>* exp,
             std::vector<std::int32_t>& zaehler) {
    if (!ziel || ziel->empty()) return true;
    if (!exp || exp->size() < ziel->size()) return false;
    for (std::int32_t n : *exp) ++zaehler[static_cast<std::size_t>(n)];
    bool ok = true;
    for (std::int32_t n : *ziel)
        if (--zaehler[static_cast<std::size_t>(n)] < 0) ok = false;
    for (std::int32_t n : *exp) zaehler[static_cast<std::size_t>(n)] = 0;
    for (std::int32_t n : *ziel) zaehler[static_cast<std::size_t>(n)] = 0;
    return ok;
}

// Key numbers of both sides and their day groups.
// Account rows without their texts (outside the export's days) get the number -1: they match no
// export row.
struct Abgleich {
    std::vector<Eintrag> exp, ziel;
    std::vector<std::int32_t> expNummern, zielNummern;
    std::vector<Tagesgruppe> expTage, zielTage;
    std::optional<Tag> letzterZielTag;
    std::vector<std::int32_t> zaehler;
    std::size_t anzahl = 0;

    Abgleich(std::vector<Eintrag> e, std::vector<Eintrag> z) : exp(std::move(e)), ziel(std::move(z)) {
        Kennungen k(exp.size() + ziel.size());
        for (const auto& x : exp) expNummern.push_back(k.nummer(x));
        for (const auto& x : ziel) {
            zielNummern.push_back(x.vollstaendig ? k.nummer(x) : -1);
            if (x.key.datum && (!letzterZielTag || *x.key.datum > *letzterZielTag)) letzterZielTag = x.key.datum;
        }
        anzahl = k.anzahl();
        zaehler.assign(anzahl, 0);
        expTage = nachTag(exp, expNummern);
        zielTage = nachTag(ziel, zielNummern);
    }

    std::optional<Tag> beginn() {
        for (const auto& g : expTage)
            if (gedeckt(finden(zielTage, g.tag), &g.nummern, zaehler)) return g.tag;
        return std::nullopt;
    }

    std::vector<Tag> abweichend(const Tag& von, const Tag& bis) {
        std::vector<Tag> r;
        if (!letzterZielTag || !(*letzterZielTag > bis)) return r;
        for (const auto& g : zielTage)
            if (von <= g.tag && g.tag <= bis && !gedeckt(&g.nummern, finden(expTage, g.tag), zaehler))
                r.push_back(g.tag);
        return r;
    }
};

// A sum of amounts: in whole cents while every amount has at most two places, exactly the same
// as adding the decimals one by one.
class Summe {
public:
    void add(const Dezimal& d) {
        if (d.skala() <= 2 && cent_ > -grenze && cent_ < grenze) {
            __int128 m = d.mantisse();
            for (int s = d.skala(); s < 2; ++s) m *= 10;
            cent_ += m;
        } else {
            rest_ += d;
        }
    }
    Dezimal wert() const { return rest_ + Dezimal::ausMantisse(cent_, 2); }
    void dazu(const Summe& b) {
        rest_ += b.rest_;
        if (cent_ > -grenze && cent_ < grenze && b.cent_ > -grenze && b.cent_ < grenze)
            cent_ += b.cent_;
        else
            rest_ += Dezimal::ausMantisse(b.cent_, 2);
    }

private:
    static constexpr __int128 grenze = static_cast<__int128>(1) << 120;
    __int128 cent_ = 0;
    Dezimal rest_;
};

std::string verbunden(const std::set<std::string>& werte) {
    std::string r;
    for (const auto& w : werte) {
        if (!r.empty()) r += ", ";
        r += w;
    }
    return r;
}

bool teilen(const std::set<std::string>& a, const std::set<std::string>& b) {
    return std::any_of(a.begin(), a.end(), [&](const std::string& x) { return b.count(x) > 0; });
}

std::int64_t vorhandenIn(const std::vector<Schluessel>& exportKeys, const Konto& konto) {
    std::unordered_map<Schluessel, char> menge;
    menge.reserve(konto.tabelle->zeilen.size());
    for (const auto& z : konto.tabelle->zeilen) menge.emplace(Schluessel::ausZeile(z), 0);
    return std::count_if(exportKeys.begin(), exportKeys.end(), [&](const Schluessel& k) { return menge.count(k) > 0; });
}

// The export's rows converted without an account name; nothing when the conversion fails.
std::optional<std::vector<Schluessel>> umgewandelteSchluessel(const Export& e) {
    try {
        // Row by row: the converted rows themselves are not needed.
        Bankformat::Umwandlung umwandlung(e.format, e.tabelle->kopf, e.tabelle->zeilen, "");
        std::vector<Schluessel> r;
        r.reserve(e.tabelle->zeilen.size());
        umwandlung.durchlaufen([&](std::size_t, const Zeile& z) { r.push_back(eintragAus(z).key); });
        return r;
    } catch (const ImportFehler&) {
        return std::nullopt;  // an export that cannot be converted holds no rows of any account
    }
}

// A day packed into one number, in the same order as days; `fernerTag` for a day that does
// not fit (a year beyond some 10^15).
constexpr std::int64_t fernerTag = std::numeric_limits<std::int64_t>::min();
std::int64_t tagesnummer(const Tag& t) {
    constexpr std::int64_t grenze = std::int64_t{1} << 50;
    const bool passt =
        t.jahr > -grenze && t.jahr < grenze && t.monat >= 1 && t.monat <= 12 && t.tag >= 1 && t.tag <= 31;
    return passt ? t.jahr * 512 + t.monat * 32 + t.tag : fernerTag;
}

// Days as numbers in the same order: packed when every day fits, else all days by their rank.
class TagesNummern {
public:
    template <typename A, typename N>
    TagesNummern(const std::vector<std::size_t>& alte, A tagDerAlten, const std::vector<std::uint32_t>& neue,
                 N tagDerNeuen) {
        auto passt = [](const Tag& t) { return tagesnummer(t) != fernerTag; };
        bool allePassen = true;
        for (std::size_t i : alte) allePassen = allePassen && passt(tagDerAlten(i));
        for (std::uint32_t i : neue) allePassen = allePassen && passt(tagDerNeuen(i));
        if (allePassen) return;
        for (std::size_t i : alte) rang_.push_back(tagDerAlten(i));
        for (std::uint32_t i : neue) rang_.push_back(tagDerNeuen(i));
        std::sort(rang_.begin(), rang_.end());
        rang_.erase(std::unique(rang_.begin(), rang_.end()), rang_.end());
    }
    std::int64_t operator()(const Tag& t) const {
        if (rang_.empty()) return tagesnummer(t);
        return std::lower_bound(rang_.begin(), rang_.end(), t) - rang_.begin();
    }

private:
    std::vector<Tag> rang_;
};

// Days of many rows, each in 8 bytes as its number; a day that does not fit is kept beside the list.
class Tagesliste {
public:
    void reserve(std::size_t n) { gepackt_.reserve(n); }
    std::size_t size() const { return gepackt_.size(); }
    bool empty() const { return gepackt_.empty(); }
    void push_back(const Tag& t) {
        const std::int64_t n = tagesnummer(t);
        if (n == fernerTag) weit_.emplace_back(gepackt_.size(), t);
        gepackt_.push_back(n);
    }
    // Filled in place: each day's number, and for a `fernerTag` the day given to `weit` in order.
    std::vector<std::int64_t>& roh() { return gepackt_; }
    void weit(std::size_t i, const Tag& t) { weit_.emplace_back(i, t); }

    Tag operator[](std::size_t i) const {
        const std::int64_t n = gepackt_[i];
        if (n == fernerTag)
            return std::lower_bound(weit_.begin(), weit_.end(), i, [](const auto& w, std::size_t j) { return w.first < j; })
                ->second;
        const std::int64_t jahr = n >= 0 ? n / 512 : -((-n + 511) / 512);
        const std::int64_t rest = n - jahr * 512;
        return Tag{jahr, rest / 32, rest % 32};
    }

private:
    std::vector<std::int64_t> gepackt_;
    std::vector<std::pair<std::size_t, Tag>> weit_;
};

// The amounts of one column over rows read one at a time.
template <typename ZeileBei>
Dezimal spaltensumme(std::size_t anzahl, ZeileBei zeileBei, std::optional<std::size_t> spalte,
                     const Dezimal& vorzeichen) {
    if (!spalte) return Dezimal();
    Dezimal s;
    for (std::size_t i = 0; i < anzahl; ++i)
        if (const Zeile& z = zeileBei(i); *spalte < z.size()) s += Werte::betragOderNull(z[*spalte]);
    return s * vorzeichen;
}

}  // namespace

namespace Import {

std::string zelle(const Zeile& zeile, std::size_t position) { return normalisiert(zeile, position, false); }

Schluessel Schluessel::ausZeile(const Zeile& zeile) { return eintragAus(zeile).key; }

std::int64_t vorhandeneZeilen(const Export& exportDatei, const Konto& konto) {
    auto keys = umgewandelteSchluessel(exportDatei);
    return keys ? vorhandenIn(*keys, konto) : 0;
}

const Konto* zielNachIban(const Export& exportDatei, const std::vector<Konto>& konten) {
    if (exportDatei.ibans.empty()) return nullptr;
    const Konto* bestes = nullptr;
    std::size_t besteWertung = 0;
    for (const auto& k : konten) {
        if (k.geschlossen) continue;
        const auto eigene = k.ibans();
        const auto wertung = static_cast<std::size_t>(std::count_if(
            eigene.begin(), eigene.end(), [&](const std::string& i) { return exportDatei.ibans.count(i) > 0; }));
        if (wertung > besteWertung) {
            bestes = &k;
            besteWertung = wertung;
        }
    }
    return bestes;
}

std::vector<const Konto*> zielKandidaten(const Export& exportDatei, const std::vector<Konto>& konten) {
    std::vector<const Konto*> r;
    if (!exportDatei.ibans.empty()) {
        for (const auto& k : konten)
            if (teilen(k.ibans(), exportDatei.ibans)) r.push_back(&k);
        if (!r.empty()) return r;
    }
    std::vector<const Konto*> passend;
    for (const auto& k : konten)
        if (Bankformat::passtZuDateiname(exportDatei.format, k.dateiname)) passend.push_back(&k);
    std::vector<const Konto*> pool = passend;
    if (pool.empty())
        for (const auto& k : konten) pool.push_back(&k);
    // The conversion does not depend on the account, so it is done once for all of them.
    const auto keys = umgewandelteSchluessel(exportDatei);
    std::vector<std::pair<std::int64_t, const Konto*>> gezaehlt;
    if (keys)
        for (const Konto* k : pool)
            if (auto n = vorhandenIn(*keys, *k); n > 0) gezaehlt.emplace_back(n, k);
    std::stable_sort(gezaehlt.begin(), gezaehlt.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [n, k] : gezaehlt) r.push_back(k);
    return r.empty() ? passend : r;
}

Dezimal summe(const std::vector<Zeile>& zeilen, std::optional<std::size_t> spalte, const Dezimal& vorzeichen) {
    return spaltensumme(zeilen.size(), [&](std::size_t i) -> const Zeile& { return zeilen[i]; }, spalte, vorzeichen);
}

std::optional<Tag> fensterBeginn(const std::vector<Zeile>& exportZeilen, const std::vector<Zeile>& zielZeilen) {
    return Abgleich(eintraege(exportZeilen), eintraege(zielZeilen)).beginn();
}

std::set<Tag> abweichendeTage(const std::vector<Zeile>& exportZeilen, const std::vector<Zeile>& zielZeilen,
                              const Tag& beginn, const Tag& bis) {
    const auto tage = Abgleich(eintraege(exportZeilen), eintraege(zielZeilen)).abweichend(beginn, bis);
    return std::set<Tag>(tage.begin(), tage.end());
}

ImportPlan planen(const Export& exportDatei, const Konto* ziel, const std::optional<std::string>& neuerName) {
    ImportPlan plan;
    plan.zielDateiname = ziel ? ziel->dateiname : (neuerName && !neuerName->empty() ? *neuerName : "Konto_Neu.csv");
    static const std::vector<Zeile> keineZeilen;
    const std::vector<Zeile>& zielZeilen = ziel ? ziel->tabelle->zeilen : keineZeilen;
    std::string_view ohneEndung = plan.zielDateiname;
    if (ohneEndung.ends_with(".csv")) ohneEndung.remove_suffix(4);
    const std::string kontoName = Bankformat::kontoName(exportDatei.format, ohneEndung, zielZeilen);
    // The converted rows are read as they are made and not kept: the result makes them again
    // from their export rows when it is read.
    auto quelle = std::make_shared<ImportErgebnis::Quelle>();
    quelle->exportTabelle = exportDatei.tabelle.instanz();
    quelle->format = exportDatei.format;
    quelle->kontoName = kontoName;
    const Tabelle& exportTabelle = *exportDatei.tabelle;
    quelle->umwandlung.emplace(exportDatei.format, exportTabelle.kopf, exportTabelle.zeilen, kontoName);

    // Export rows: the converted rows with a day. Into an account without rows nothing is
    // matched, so the texts of the keys are not needed.
    const bool ohneZielZeilen = zielZeilen.empty();
    std::vector<std::uint32_t> exportIndex;  // each export row's index in the export's table
    Tagesliste expTage;                  // each export row's day
    // Each row's amount as read, for the balances. Into an account without rows every row
    // goes, so their sum is enough there.
    std::vector<Dezimal> expBetraege;
    Summe exportSumme;
    std::vector<Eintrag> exportEintraege;  // the keys, only when there are rows to match
    const std::size_t erwartet = exportTabelle.zeilen.size();
    exportIndex.reserve(erwartet);
    expTage.reserve(erwartet);
    if (!ohneZielZeilen) expBetraege.reserve(erwartet);
    if (!ohneZielZeilen) exportEintraege.reserve(erwartet);
    if (ohneZielZeilen) {
        // Nothing to match: the rows are converted in parts on several threads, each part's
        // results written from the place of its first row on and then closed up in order.
        struct alignas(64) Teil {  // own cache lines: each thread counts in its part
            std::size_t von = 0, anzahl = 0;
            std::int64_t ohneDatum = 0;
            Summe summe;
        };
        const std::size_t teile = Teilarbeit::kerne();
        std::vector<Teil> stand(teile);
        std::vector<std::int64_t>& tage = expTage.roh();
        exportIndex.resize(erwartet);
        tage.resize(erwartet);
        // Only each row's day and amount count here: the rows themselves need not be made.
        quelle->umwandlung->kennwerteInTeilen(
            teile,
            [&](std::size_t teil, std::size_t index, const Bankformat::Umwandlung::Kennwerte& k) {
                Teil& t = stand[teil];
                if (!k.datum) {
                    ++t.ohneDatum;
                    return;
                }
                exportIndex[t.von + t.anzahl] = static_cast<std::uint32_t>(index);
                tage[t.von + t.anzahl] = tagesnummer(*k.datum);
                ++t.anzahl;
                t.summe.add(k.betrag);
            },
            [&](std::size_t teil, std::size_t ersteZeile) {
                stand[teil] = Teil();
                stand[teil].von = ersteZeile;
            });
        std::size_t zusammen = 0;
        for (const Teil& t : stand) {
            std::copy(exportIndex.begin() + static_cast<std::ptrdiff_t>(t.von),
                      exportIndex.begin() + static_cast<std::ptrdiff_t>(t.von + t.anzahl),
                      exportIndex.begin() + static_cast<std::ptrdiff_t>(zusammen));
            std::copy(tage.begin() + static_cast<std::ptrdiff_t>(t.von),
                      tage.begin() + static_cast<std::ptrdiff_t>(t.von + t.anzahl),
                      tage.begin() + static_cast<std::ptrdiff_t>(zusammen));
            zusammen += t.anzahl;
            plan.ohneDatum += t.ohneDatum;
            exportSumme.dazu(t.summe);
        }
        exportIndex.resize(zusammen);
        tage.resize(zusammen);
        // Days that do not fit a number are read once more from their rows.
        if (std::find(tage.begin(), tage.end(), fernerTag) != tage.end()) {
            Bankformat::Umwandlung umwandlung(*quelle->umwandlung);
            Zeile z;
            for (std::size_t i = 0; i < tage.size(); ++i) {
                if (tage[i] != fernerTag) continue;
                umwandlung.zeile(exportIndex[i], z);
                expTage.weit(i, *eintragAus(z, false).key.datum);
            }
        }
    } else {
        quelle->umwandlung->durchlaufen([&](std::size_t index, const Zeile& zeile) {
            Eintrag e = eintragAus(zeile, true);
            if (!e.key.datum) {
                ++plan.ohneDatum;
                return;
            }
            exportIndex.push_back(static_cast<std::uint32_t>(index));
            expTage.push_back(*e.key.datum);
            expBetraege.push_back(e.betrag);
            exportEintraege.push_back(std::move(e));
        });
    }
    if (expTage.empty()) throw ImportFehler::leer();
    const std::int64_t vorgemerkt = quelle->umwandlung->vorgemerkt();

    // Account rows on days the export does not cover need no texts: they can match no export row.
    Tag von = expTage[0], bis = von;
    for (std::size_t i = 1; i < expTage.size(); ++i) {
        const Tag t = expTage[i];
        if (t < von) von = t;
        if (bis < t) bis = t;
    }
    std::vector<Eintrag> zielEintraege;
    zielEintraege.reserve(zielZeilen.size());
    for (const auto& z : zielZeilen) {
        Eintrag e = eintragAus(z, false);
        if (e.key.datum && von <= *e.key.datum && *e.key.datum <= bis) e = eintragAus(z);
        zielEintraege.push_back(std::move(e));
    }
    plan.von = von;
    plan.bis = bis;
    // Without account rows every export day is covered: the window is the whole export.
    std::optional<Abgleich> abgleich;
    std::optional<Tag> beginn = von;
    std::vector<Tag> abweichend;
    if (!ohneZielZeilen) {
        abgleich.emplace(std::move(exportEintraege), std::move(zielEintraege));
        beginn = abgleich->beginn();
        if (beginn) abweichend = abgleich->abweichend(*beginn, plan.bis);
    }
    const auto& zielE = abgleich ? abgleich->ziel : zielEintraege;
    static const std::vector<std::int32_t> keineNummern;
    const auto& expNummern = abgleich ? abgleich->expNummern : keineNummern;
    const auto& zielNummern = abgleich ? abgleich->zielNummern : keineNummern;
    const std::size_t anzahl = abgleich ? abgleich->anzahl : 0;
    auto imFenster = [&](const std::optional<Tag>& d) {
        return beginn && d && *beginn <= *d && *d <= plan.bis &&
               !std::binary_search(abweichend.begin(), abweichend.end(), *d);
    };

    // Account rows inside the window are replaced; all others stay.
    std::vector<std::size_t> ersetzt, behalten;
    std::vector<std::int64_t> behalteneAnzahl(anzahl, 0);
    for (std::size_t i = 0; i < zielE.size(); ++i) {
        if (imFenster(zielE[i].key.datum)) {
            ersetzt.push_back(i);
        } else {
            behalten.push_back(i);
            if (zielNummern[i] >= 0) ++behalteneAnzahl[static_cast<std::size_t>(zielNummern[i])];
        }
    }

    std::vector<std::uint32_t> eingefuegt;
    for (std::uint32_t i = 0; i < expTage.size(); ++i) {
        const Tag tag = expTage[i];
        if (imFenster(tag)) {
            eingefuegt.push_back(i);
            plan.fensterAb = plan.fensterAb ? std::min(*plan.fensterAb, tag) : tag;
            plan.fensterBis = plan.fensterBis ? std::max(*plan.fensterBis, tag) : tag;
        } else if (auto& n = behalteneAnzahl[static_cast<std::size_t>(expNummern[i])]; n > 0) {
            --n;
            ++plan.schonVorhanden;
        } else {
            eingefuegt.push_back(i);
        }
    }

    // Kept rows, then inserted ones, in a stable order by day; rows without a day first.
    const Tag ohneTag{1, 1, 1};
    const auto tagDerAlten = [&](std::size_t i) { return zielE[i].key.datum.value_or(ohneTag); };
    const TagesNummern nummer(behalten, tagDerAlten, eingefuegt, [&](std::size_t i) { return expTage[i]; });
    std::vector<std::uint32_t>& reihe = quelle->reihe;
    const std::size_t gesamt = behalten.size() + eingefuegt.size();
    std::int64_t kleinste = std::numeric_limits<std::int64_t>::max();
    std::int64_t groesste = std::numeric_limits<std::int64_t>::min();
    auto spanne = [&](std::int64_t n) {
        kleinste = std::min(kleinste, n);
        groesste = std::max(groesste, n);
    };
    for (std::size_t i : behalten) spanne(nummer(tagDerAlten(i)));
    for (std::uint32_t i : eingefuegt) spanne(nummer(expTage[i]));
    const auto eigene = [&](std::uint32_t i) { return exportIndex[i] | ImportErgebnis::Quelle::eigene; };
    if (gesamt > 0 && static_cast<std::uint64_t>(groesste - kleinste) < 2 * gesamt + 65536) {
        // The days lie close together: each row is counted into its place, which keeps the
        // order of rows of the same day.
        std::vector<std::uint32_t> ab(static_cast<std::size_t>(groesste - kleinste) + 2, 0);
        auto fach = [&](std::int64_t n) { return static_cast<std::size_t>(n - kleinste); };
        for (std::size_t i : behalten) ++ab[fach(nummer(tagDerAlten(i))) + 1];
        for (std::uint32_t i : eingefuegt) ++ab[fach(nummer(expTage[i])) + 1];
        for (std::size_t k = 1; k < ab.size(); ++k) ab[k] += ab[k - 1];
        reihe.resize(gesamt);
        for (std::size_t i : behalten) reihe[ab[fach(nummer(tagDerAlten(i)))]++] = static_cast<std::uint32_t>(i);
        for (std::uint32_t i : eingefuegt) reihe[ab[fach(nummer(expTage[i]))]++] = eigene(i);
    } else {
        // A place is a row's index with its day as one number, so that sorting moves 16 bytes a row.
        struct Platz {
            std::int64_t tag;
            std::uint32_t index;
            bool eigene;
        };
        auto frueher = [](const Platz& x, const Platz& y) { return x.tag < y.tag; };
        std::vector<Platz> plaetze;
        plaetze.reserve(gesamt);
        for (std::size_t i : behalten) plaetze.push_back({nummer(tagDerAlten(i)), static_cast<std::uint32_t>(i), false});
        for (std::uint32_t i : eingefuegt) plaetze.push_back({nummer(expTage[i]), i, true});
        std::stable_sort(plaetze.begin(), plaetze.end(), frueher);
        reihe.reserve(gesamt);
        for (const Platz& p : plaetze) reihe.push_back(p.eigene ? eigene(p.index) : p.index);
    }

    std::vector<std::int64_t> exportAnzahl(anzahl, 0);
    for (std::int32_t n : expNummern) ++exportAnzahl[static_cast<std::size_t>(n)];
    for (std::size_t i : ersetzt) {
        if (auto& n = exportAnzahl[static_cast<std::size_t>(zielNummern[i])]; n > 0)
            --n;
        else
            plan.entfernt.push_back(Buchung::ausZeile(static_cast<std::int64_t>(plan.entfernt.size()), zielZeilen[i]));
    }

    if (ziel) quelle->kontoTabelle = ziel->tabelle.instanz();
    const std::size_t nachher = quelle->reihe.size();
    plan.ergebnis = ImportErgebnis(std::move(quelle));
    plan.ergebnis.kopf = ziel ? ziel->tabelle->kopf : Konto::neueTabelle().kopf;
    plan.ergebnis.trenner = ';';
    plan.ergebnis.bom = ziel ? ziel->tabelle->bom : false;
    plan.ergebnis.zeilenende = ziel ? ziel->tabelle->zeilenende : "\r\n";
    plan.ergebnis.kopfZeile = 0;

    const Dezimal vorzeichen =
        plan.zielDateiname.find("American-Express") != std::string::npos ? Dezimal(-1) : Dezimal(1);
    std::optional<std::size_t> betragSpalte;
    for (std::size_t i = 0; i < plan.ergebnis.kopf.size() && !betragSpalte; ++i)
        if (Unicode::trimmen(plan.ergebnis.kopf[i]) == "Betrag") betragSpalte = i;
    if (betragSpalte == 5u) {
        // The usual layout: the amounts were read with the keys already.
        Summe vorher, nachher;
        for (const auto& e : zielE) vorher.add(e.betrag);
        for (std::size_t i : behalten) nachher.add(zielE[i].betrag);
        if (ohneZielZeilen)
            nachher = exportSumme;  // nothing kept, every export row inserted
        else
            for (std::size_t i : eingefuegt) nachher.add(expBetraege[i]);
        plan.saldoVorher = vorher.wert() * vorzeichen;
        plan.saldoNachher = nachher.wert() * vorzeichen;
    } else {
        plan.saldoVorher = summe(zielZeilen, betragSpalte, vorzeichen);
        ImportErgebnis::Leser zeilen(plan.ergebnis.zeilen);
        plan.saldoNachher = spaltensumme(
            zeilen.size(), [&](std::size_t i) -> const Zeile& { return zeilen[i]; }, betragSpalte, vorzeichen);
    }

    if (ziel) {
        // The account's own IBANs matter only when the export names some.
        if (!exportDatei.ibans.empty()) {
            const auto eigene = Konto::ibansInZeilen(zielZeilen, 0.6);
            if (!eigene.empty() && !teilen(exportDatei.ibans, eigene))
                plan.ibanKonflikt = ImportPlan::IbanKonflikt{verbunden(exportDatei.ibans), verbunden(eigene)};
        }
        plan.zielGeschlossen = ziel->geschlossen;
        plan.alt = ziel->tabelle;
    }
    plan.buchungen = static_cast<std::int64_t>(expTage.size());
    plan.vorgemerkt = vorgemerkt;
    plan.eingefuegt = static_cast<std::int64_t>(eingefuegt.size());
    plan.ersetzt = static_cast<std::int64_t>(ersetzt.size());
    plan.vorher = static_cast<std::int64_t>(zielZeilen.size());
    plan.nachher = static_cast<std::int64_t>(nachher);
    plan.neuesKonto = ziel == nullptr;
    plan.export_ = exportDatei;
    return plan;
}

}  // namespace Import

std::size_t std::hash<Import::Schluessel>::operator()(const Import::Schluessel& s) const noexcept {
    std::size_t h = s.datum ? std::hash<Tag>()(*s.datum) : 0x51ed27;
    auto mischen = [&h](std::size_t x) { h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mischen(std::hash<std::string>()(s.text));
    mischen(std::hash<Dezimal>()(s.betrag));
    mischen(std::hash<std::string>()(s.gegen));
    return h;
}
