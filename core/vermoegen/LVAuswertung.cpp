#include "core/vermoegen/LVAuswertung.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numeric>
#include <string_view>
#include <utility>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/vermoegen/Betragsgrenze.h"

namespace {

using Zaehler = std::map<Dezimal, std::int64_t>;
const Tag ohneDatum{1, 1, 1};

bool positiv(const Dezimal& d) { return d.vorzeichen() > 0; }

std::optional<double> endlich(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// A quotient of money as a double; the divisor is never 0 here.
std::optional<double> anteil(const Dezimal& a, const Dezimal& b) { return endlich((a / b).alsDouble()); }

bool istZahlung(const Buchung& b) { return b.art() == "Beitrag" || b.art() == "Erstattung"; }

// Cells 9 and 10 hold guarantees only under their own names; a share depot keeps its share
// count and price there.
bool hatGarantieSpalten(const Konto& konto) {
    const Zeile& kopf = konto.tabelle->kopf;
    if (kopf.size() < 11 || kopf[9] != "Garantierte Auszahlung") return false;
    return kopf[10] == "Garantierte Monatsrente" || kopf[10] == "Garantierte Rente";
}
bool istBrief(const Buchung& b) {
    return b.art() == "Wertanpassung" && b.datum && b.zellen.size() >= 10 && !b.zellen[9].empty();
}

// Cell 9 of a letter: the guaranteed sum, 0 when unreadable.
Dezimal garantiert(const Buchung& b) {
    if (auto n = Werte::betragNormalisieren(b.zelle(9)))
        if (auto d = Werte::dezimal(*n)) return *d;
    return Dezimal(0);
}

// Amounts beyond ±10^12 € come only from damaged or hand-edited files; sums over them could
// overflow the decimal type, so such an account is not evaluated.
bool imRahmen(const Konto& konto) {
    for (const Buchung& b : konto.buchungen) {
        if (!Betragsgrenze::imRahmen(b.betrag)) return false;
        for (std::size_t i : {9u, 10u})
            if (auto z = LVAuswertung::zellenBetrag(i, b); z && !Betragsgrenze::imRahmen(*z)) return false;
    }
    return true;
}

// The amount counted most often; the larger among equal counts.
std::optional<Dezimal> haeufigster(const Zaehler& z) {
    std::optional<Dezimal> r;
    std::int64_t best = 0;
    for (const auto& [betrag, n] : z)
        if (n >= best) {
            best = n;
            r = betrag;
        }
    return r;
}

// Dated contributions and refunds by day number, each with the running sum up to it, and the
// undated ones apart.
struct Einzahlungen {
    std::vector<std::pair<std::int64_t, Dezimal>> summen;
    Dezimal ohneDatum;

    explicit Einzahlungen(const Konto& konto) {
        summen.reserve(konto.buchungen.size());
        for (const Buchung& b : konto.buchungen) {
            if (!istZahlung(b)) continue;
            if (b.datum)
                summen.emplace_back(b.datum->tageszahl(), b.betrag);
            else
                ohneDatum += b.betrag;
        }
        std::stable_sort(summen.begin(), summen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < summen.size(); ++i) summen[i].second += summen[i - 1].second;
    }
    // Dated ones on or before the day.
    Dezimal datiertBis(const Tag& tag) const {
        const auto it = std::upper_bound(summen.begin(), summen.end(), tag.tageszahl(),
                                         [](std::int64_t t, const auto& e) { return t < e.first; });
        return it == summen.begin() ? Dezimal(0) : std::prev(it)->second;
    }
    // Also the undated ones.
    Dezimal bis(const Tag& tag) const { return ohneDatum + datiertBis(tag); }
};

// The dated booking with the latest date matching the test, the first in row order among equal dates.
template <typename Test>
const Buchung* letzte(const Konto& konto, Test test) {
    const Buchung* r = nullptr;
    for (const Buchung& b : konto.buchungen)
        if (b.datum && test(b) && (!r || *r->datum < *b.datum)) r = &b;
    return r;
}

std::vector<const Buchung*> briefeNachDatum(const Konto& konto) {
    std::vector<const Buchung*> briefe;
    if (!hatGarantieSpalten(konto)) return briefe;
    for (const Buchung& b : konto.buchungen)
        if (istBrief(b)) briefe.push_back(&b);
    std::stable_sort(briefe.begin(), briefe.end(), [](const Buchung* a, const Buchung* b) { return *a->datum < *b->datum; });
    return briefe;
}

// The internal rate of return of the pension balance (Rentenbilanz::zinsfussBerechnen): the same
// bracket, the same 80 halvings and the same sums in list order, so the same bits. The value at the
// lower end is kept rather than computed again, since it only changes when that end moves to a
// middle whose value is known; a contract of 40 years' monthly rows thus needs half the powers.
std::optional<double> zinsfuss(const std::vector<std::pair<Tag, Dezimal>>& fluesse, const Tag& start) {
    if (fluesse.empty()) return std::nullopt;
    std::vector<double> betraege, zeiten;
    betraege.reserve(fluesse.size());
    zeiten.reserve(fluesse.size());
    const std::int64_t t0 = start.tageszahl();
    for (const auto& [tag, betrag] : fluesse) {
        const double x = betrag.alsDouble();
        if (!std::isfinite(x)) return std::nullopt;
        betraege.push_back(x);
        zeiten.push_back(static_cast<double>(tag.tageszahl() - t0) / 365.25);
    }
    auto barwert = [&](double r) -> std::optional<double> {
        double summe = 0;
        const double basis = r + 1.0;
        for (std::size_t i = 0; i < betraege.size(); ++i) summe += betraege[i] / std::pow(basis, zeiten[i]);
        if (!std::isfinite(summe)) return std::nullopt;
        return summe;
    };
    auto produktNegativ = [](double a, double b) { return a != 0 && b != 0 && (a < 0) != (b < 0); };
    double unten = -0.9, oben = 1.0;
    const auto a = barwert(unten), b = barwert(oben);
    if (!a || !b || !produktNegativ(*a, *b)) return std::nullopt;
    double wUnten = *a;
    for (int schritt = 0; schritt < 80; ++schritt) {
        const double mitte = (oben + unten) * 0.5;
        const auto wMitte = barwert(mitte);
        if (!wMitte) return std::nullopt;
        if (!produktNegativ(wUnten, *wMitte) && wUnten != 0 && *wMitte != 0) {
            unten = mitte;
            wUnten = *wMitte;
        } else {
            oben = mitte;
        }
    }
    return endlich((unten + oben) * 0.5);
}

// Per calendar year: how often each positive dated contribution occurs.
std::map<std::int64_t, Zaehler> beitraegeProKalenderjahr(const Konto& konto) {
    std::map<std::int64_t, Zaehler> c;
    for (const Buchung& b : konto.buchungen)
        if (b.art() == "Beitrag" && b.datum && positiv(b.betrag)) ++c[b.datum->jahr][b.betrag];
    return c;
}

std::vector<LVJahr> jahreBerechnen(const Konto& konto, const std::vector<Dezimal>& salden, const Tag& heute) {
    const auto st = LVAuswertung::stichtag(konto);
    auto vj = [&](const Tag& t) { return LVAuswertung::versicherungsjahr(t.jahr, t.monat, t.tag, st.monat, st.tag); };
    const bool riester = LVAuswertung::istRiester(konto);

    std::map<std::int64_t, Dezimal> e;
    std::map<std::int64_t, Zaehler> c;
    std::vector<std::pair<Tag, Dezimal>> f;
    f.reserve(konto.buchungen.size());
    for (const Buchung& b : konto.buchungen) {
        if (!istZahlung(b) || !b.datum) continue;
        const std::int64_t j = vj(*b.datum);
        e[j] += b.betrag;
        if (b.art() == "Beitrag" && positiv(b.betrag)) ++c[j][b.betrag];
        f.emplace_back(*b.datum, b.betrag);
    }

    std::map<std::int64_t, Dezimal> w;
    std::map<std::int64_t, Tag> wTag;
    for (const Buchung& b : konto.buchungen)
        if (b.art() == "Wertanpassung" && b.datum && b.id >= 0 && static_cast<std::size_t>(b.id) < salden.size()) {
            w[vj(*b.datum)] = salden[static_cast<std::size_t>(b.id)];
            wTag[vj(*b.datum)] = *b.datum;
        }
    // A depot's year ends on 31 December, but its value often comes from an earlier statement.
    const bool depot = LVAuswertung::istDepot(konto);

    struct Garantie {
        std::optional<Dezimal> kapital, rente;
        int vorrang = 0;
    };
    std::map<std::int64_t, Garantie> g;
    for (const Buchung& b : konto.buchungen) {
        if (!hatGarantieSpalten(konto)) break;
        if (b.zellen.size() < 12 || b.zellen[11].empty()) continue;
        const auto gilt = Werte::datum(b.zellen[11]);
        if (!gilt) continue;
        const int vorrang = b.art() == "Wertanpassung" ? 2 : 1;
        auto it = g.find(gilt->jahr);
        if (it != g.end() && it->second.vorrang >= vorrang) continue;
        g[gilt->jahr] = {LVAuswertung::zellenBetrag(9, b), LVAuswertung::zellenBetrag(10, b), vorrang};
    }

    std::map<std::int64_t, Dezimal> a;
    std::map<std::int64_t, Tag> briefTag;
    if (riester) {
        const Einzahlungen zahlungen(konto);
        Dezimal vorher;
        for (const Buchung* brief : briefeNachDatum(konto)) {
            const Dezimal z = garantiert(*brief) - zahlungen.datiertBis(*brief->datum);
            const std::int64_t j = vj(*brief->datum);
            if (!vorher.istNull()) a[j] = z - vorher;
            briefTag[j] = *brief->datum;
            vorher = z;
        }
        for (const auto& [j, zulage] : a)
            if (auto it = briefTag.find(j); it != briefTag.end()) f.emplace_back(it->second, zulage);
    }

    // Flows by date with running sums of the amounts and of amount × day number, so a value
    // year finds the sums of its flows by binary search.
    std::stable_sort(f.begin(), f.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Tag> flussTage;
    std::vector<Dezimal> summeBetrag{Dezimal(0)}, summeGewichtet{Dezimal(0)};
    flussTage.reserve(f.size());
    summeBetrag.reserve(f.size() + 1);
    summeGewichtet.reserve(f.size() + 1);
    for (const auto& [t, betrag] : f) {
        flussTage.push_back(t);
        summeBetrag.push_back(summeBetrag.back() + betrag);
        summeGewichtet.push_back(summeGewichtet.back() + betrag * Dezimal(t.tageszahl()));
    }
    auto index = [&](const Tag& t) {
        return static_cast<std::size_t>(std::upper_bound(flussTage.begin(), flussTage.end(), t) - flussTage.begin());
    };

    std::optional<std::int64_t> von, bis;
    auto nehmen = [&](std::int64_t j) {
        if (!von || j < *von) von = j;
        if (!bis || j > *bis) bis = j;
    };
    for (const auto& [j, _] : e) nehmen(j);
    for (const auto& [j, _] : w) nehmen(j);
    for (const auto& [j, _] : g)
        if (j <= heute.jahr) nehmen(j);
    std::vector<LVJahr> jahre;
    if (!von) return jahre;

    Dezimal gesamt;
    std::optional<std::pair<std::int64_t, Dezimal>> letzterWert, letzteGarantie, letzteRente;
    std::optional<Tag> letzterWertTag;
    for (std::int64_t l = *von; l <= *bis; ++l) {
        LVJahr r;
        r.jahr = l;
        if (auto it = e.find(l); it != e.end()) r.einzahlung = it->second;
        gesamt += r.einzahlung;
        r.einzahlungGesamt = gesamt;
        if (auto it = w.find(l); it != w.end()) r.wert = it->second;
        if (r.wert && depot) {
            r.wertTag = wTag.at(l);
            r.eingezahltZumWert = summeBetrag[index(*r.wertTag)];
        }

        if (r.wert) {
            if (letzterWert) {
                const auto [m, vm] = *letzterWert;
                r.jahreSeitLetztemStand = l - m;
                const auto start = depot && letzterWertTag ? letzterWertTag : Tag::init(m, st.monat, st.tag);
                const auto ende = r.wertTag ? r.wertTag : Tag::init(l, st.monat, st.tag);
                if (!start || !ende) {
                    r.jahreSeitLetztemStand = 1;
                } else {
                    const std::int64_t endeZahl = ende->tageszahl();
                    const std::int64_t spanne = std::max<std::int64_t>(endeZahl - start->tageszahl(), 1);
                    const std::size_t i0 = index(*start), i1 = index(*ende);
                    const Dezimal s = summeBetrag[i1] - summeBetrag[i0];
                    const Dezimal q =
                        (s * Dezimal(endeZahl) - (summeGewichtet[i1] - summeGewichtet[i0])) / Dezimal(spanne);
                    const Dezimal nenner = vm + q;
                    // Two dated values: over the days between them, not over whole years.
                    const bool datiert = depot && letzterWertTag && r.wertTag;
                    const double jahreDazwischen = static_cast<double>(endeZahl - start->tageszahl()) / 365.25;
                    if (datiert && jahreDazwischen > 1) r.jahreZwischenWerten = jahreDazwischen;
                    const double ueber = datiert ? r.jahreZwischenWerten.value_or(1)
                                                 : static_cast<double>(r.jahreSeitLetztemStand);
                    if (positiv(nenner)) {
                        std::optional<double> rendite = anteil(*r.wert - vm - s, nenner);
                        if (rendite && ueber > 1) {
                            rendite = 1 + *rendite > 0 ? endlich(std::pow(1 + *rendite, 1.0 / ueber) - 1) : std::nullopt;
                        }
                        r.rendite = rendite;
                    }
                }
            }
            letzterWert = std::pair{l, *r.wert};
            letzterWertTag = r.wertTag;
        }

        if (auto it = g.find(l); it != g.end()) {
            r.garantie = it->second.kapital;
            r.garantieRente = it->second.rente;
        }
        auto wachstum = [l](const std::optional<Dezimal>& wert, std::optional<std::pair<std::int64_t, Dezimal>>& letzte,
                            std::optional<double>& zuwachs, std::int64_t& jahreSeit) {
            if (!wert) return;
            if (letzte) {
                const auto [y0, k0] = *letzte;
                jahreSeit = l - y0;
                if (positiv(k0) && l - y0 >= 1)
                    if (auto q = anteil(*wert, k0); q && *q > 0)
                        zuwachs = endlich(std::pow(*q, 1.0 / static_cast<double>(l - y0)) - 1);
            }
            letzte = std::pair{l, *wert};
        };
        wachstum(r.garantie, letzteGarantie, r.garantieWachstum, r.jahreSeitLetzterGarantie);
        wachstum(r.garantieRente, letzteRente, r.renteWachstum, r.jahreSeitLetzterRente);

        if (!riester) {
            if (r.wert) {
                const Dezimal eingezahlt = r.eingezahltZumWert.value_or(gesamt);
                r.gewinn = *r.wert - eingezahlt;
                if (positiv(eingezahlt)) r.gewinnProzent = anteil(*r.gewinn, eingezahlt);
            }
        } else if (r.wert && r.garantie) {
            r.gewinn = *r.wert - *r.garantie;
            if (positiv(*r.garantie)) r.gewinnProzent = anteil(*r.gewinn, *r.garantie);
        }
        if (r.wert && r.garantie) r.abstandGarantie = *r.wert - *r.garantie;
        if (auto it = c.find(l); it != c.end()) r.monatsbeitrag = haeufigster(it->second);
        if (auto it = a.find(l); it != a.end()) r.zulagen = it->second;
        jahre.push_back(std::move(r));
    }

    if (konto.geschlossen) {
        if (const auto bilanz = Rentenbilanz::auswerten(konto)) {
            for (auto it = jahre.rbegin(); it != jahre.rend(); ++it) {
                if (it->jahr != bilanz->ende.jahr || !it->wert) continue;
                it->rendite = bilanz->zinsfuss ? bilanz->zinsfuss : bilanz->renditeProJahr();
                const double jahreLaufzeit =
                    static_cast<double>(bilanz->ende.tageszahl() - bilanz->beginn.tageszahl()) / 365.25;
                it->jahreSeitLetztemStand = std::max<std::int64_t>(std::llround(jahreLaufzeit), 1);
                // The term's rate is labelled with the whole term.
                it->jahreZwischenWerten.reset();
                break;
            }
        }
    }
    return jahre;
}

std::optional<LVGesamt> gesamtBerechnen(const Konto& konto, const std::vector<Dezimal>& salden) {
    Dezimal eingezahlt, ausgezahlt;
    std::optional<Tag> erster, letzteAuszahlung;
    std::vector<std::pair<Tag, Dezimal>> fluesse;
    fluesse.reserve(konto.buchungen.size() + 1);
    for (const Buchung& b : konto.buchungen) {
        if (!b.datum) continue;
        if (istZahlung(b)) {
            eingezahlt += b.betrag;
            if (!erster || *b.datum < *erster) erster = b.datum;
            fluesse.emplace_back(*b.datum, -b.betrag);
        } else if (b.art() == "Auszahlung") {
            ausgezahlt += -b.betrag;
            if (!letzteAuszahlung || *letzteAuszahlung < *b.datum) letzteAuszahlung = b.datum;
            fluesse.emplace_back(*b.datum, -b.betrag);
        }
    }
    if (!positiv(eingezahlt) || !erster) return std::nullopt;
    if (letzteAuszahlung && positiv(ausgezahlt))
        return LVGesamt{eingezahlt, ausgezahlt, *letzteAuszahlung, *erster,
                        zinsfuss(fluesse, *erster)};

    const Buchung* letzterWert = letzte(konto, [](const Buchung& b) { return b.art() == "Wertanpassung"; });
    if (!letzterWert || letzterWert->id < 0 || static_cast<std::size_t>(letzterWert->id) >= salden.size())
        return std::nullopt;
    const Dezimal wert = salden[static_cast<std::size_t>(letzterWert->id)];
    const Tag stand = *letzterWert->datum;
    if (!(*erster < stand)) return std::nullopt;
    const Einzahlungen zahlungen(konto);
    Dezimal einzahlungen = zahlungen.bis(stand);
    std::erase_if(fluesse, [&](const auto& f) { return stand < f.first; });
    if (LVAuswertung::istRiester(konto) && hatGarantieSpalten(konto) && istBrief(*letzterWert)) {
        einzahlungen = garantiert(*letzterWert);
        Dezimal vorher;
        for (const Buchung* brief : briefeNachDatum(konto)) {
            if (stand < *brief->datum) continue;
            const Dezimal z = garantiert(*brief) - zahlungen.bis(*brief->datum);
            fluesse.emplace_back(*brief->datum, -(z - vorher));
            vorher = z;
        }
    }
    fluesse.emplace_back(stand, wert);
    return LVGesamt{einzahlungen, wert, stand, *erster, zinsfuss(fluesse, *erster)};
}

std::string kleinerName(const Konto& konto) { return Unicode::klein(konto.dateiname); }
bool enthaelt(const std::string& text, std::string_view wort) { return text.find(wort) != std::string::npos; }

}  // namespace

std::optional<double> LVGesamt::rendite() const {
    if (!positiv(einzahlungen)) return std::nullopt;
    return anteil(wert - einzahlungen, einzahlungen);
}

double LVGesamt::jahre() const { return static_cast<double>(stand.tageszahl() - beginn.tageszahl()) / 365.25; }

std::optional<double> LVGesamt::renditeProJahr() const {
    const auto r = rendite();
    const double j = jahre();
    if (!r || !(j > 0)) return std::nullopt;
    return endlich(*r / j);
}

std::optional<double> RiesterGarantie::rendite() const {
    if (!positiv(eigenbeitraege)) return std::nullopt;
    return anteil(garantie - eigenbeitraege, eigenbeitraege);
}

double RiesterGarantie::jahre() const { return static_cast<double>(stand.tageszahl() - beginn.tageszahl()) / 365.25; }

std::optional<LVJahr> LVSicht::letzterStand() const {
    for (auto it = jahre.rbegin(); it != jahre.rend(); ++it)
        if (it->wert) return *it;
    return std::nullopt;
}

std::optional<Dezimal> LVSicht::letzterWert() const {
    if (auto s = letzterStand()) return s->wert;
    return std::nullopt;
}

std::optional<Dezimal> LVSicht::letzterGewinn() const {
    if (auto s = letzterStand()) return s->gewinn;
    return std::nullopt;
}

Dezimal LVSicht::eingezahltBisher() const {
    if (auto s = letzterStand()) return s->eingezahltZumWert.value_or(s->einzahlungGesamt);
    for (auto it = jahre.rbegin(); it != jahre.rend(); ++it)
        if (!it->prognose) return it->einzahlungGesamt;
    return Dezimal(0);
}

bool LVSicht::istDepot() const { return enthaelt(Unicode::klein(dateiname), "_depot_"); }

std::string_view rohwert(LVFarbe farbe) {
    switch (farbe) {
        case LVFarbe::rot: return "rot";
        case LVFarbe::gelb: return "gelb";
        case LVFarbe::gruen: return "gruen";
    }
    return "rot";
}

std::optional<LVFarbe> lvFarbeAusRohwert(std::string_view text) {
    for (LVFarbe f : {LVFarbe::rot, LVFarbe::gelb, LVFarbe::gruen})
        if (rohwert(f) == text) return f;
    return std::nullopt;
}

namespace LVAuswertung {

bool istRiester(const Konto& konto) {
    const std::string n = kleinerName(konto);
    return enthaelt(n, "foerderrente") || enthaelt(n, "riester");
}

bool istDepot(const Konto& konto) { return enthaelt(kleinerName(konto), "_depot_"); }

double garantiezins(const Konto& konto) {
    const std::string n = kleinerName(konto);
    if (enthaelt(n, "foerderrente") || enthaelt(n, "riester") || enthaelt(n, "_depot_")) return 0;
    if (enthaelt(n, "fondsrente")) return 0.0275;
    return garantiezinsStandard;
}

Stichtag stichtag(const Konto& konto) {
    if (istDepot(konto)) return {};
    std::map<std::int64_t, std::int64_t> anzahl;
    std::int64_t alle = 0;
    for (const Buchung& b : konto.buchungen)
        if (b.art() == "Wertanpassung" && b.datum) {
            ++anzahl[b.datum->monat * 100 + b.datum->tag];
            ++alle;
        }
    if (anzahl.empty() || (konto.geschlossen && alle < 2)) return {};
    std::int64_t schluessel = 0, best = 0;
    for (const auto& [k, n] : anzahl)  // ascending, so the later day wins a tie
        if (n >= best) {
            best = n;
            schluessel = k;
        }
    return {schluessel / 100, schluessel % 100};
}

std::int64_t versicherungsjahr(std::int64_t jahr, std::int64_t monat, std::int64_t tag, std::int64_t stichtagMonat,
                               std::int64_t stichtagTag) {
    const bool danach = monat > stichtagMonat || (monat == stichtagMonat && tag > stichtagTag);
    return danach ? jahr + 1 : jahr;
}

std::optional<Dezimal> zellenBetrag(std::size_t index, const Buchung& buchung) {
    if (index >= buchung.zellen.size()) return std::nullopt;
    const std::string& zelle = buchung.zellen[index];
    if (Unicode::trimmen(zelle).empty()) return std::nullopt;
    if (auto n = Werte::betragNormalisieren(zelle))
        if (auto d = Werte::dezimal(*n)) return d;
    return Dezimal(0);
}

std::optional<LVGarantie> garantieAusZeile(const Buchung& buchung) {
    if (!buchung.datum || buchung.zellen.size() < 11) return std::nullopt;
    auto lesen = [&](std::size_t i) -> std::optional<Dezimal> {
        if (buchung.zellen[i].empty()) return std::nullopt;
        if (auto n = Werte::betragNormalisieren(buchung.zellen[i]))
            if (auto d = Werte::dezimal(*n)) return d;
        return Dezimal(0);
    };
    return LVGarantie{*buchung.datum, lesen(9), lesen(10)};
}

LVFarbe farbe(double wert, double schwelle) {
    if (wert < 0) return LVFarbe::rot;
    if (wert < schwelle) return LVFarbe::gelb;
    return LVFarbe::gruen;
}

std::vector<LVJahr> jahre(const Konto& konto, const Tag& heute) {
    if (!imRahmen(konto)) return {};
    return jahreBerechnen(konto, konto.laufendeSalden(), heute);
}

std::optional<LVGesamt> gesamt(const Konto& konto) {
    if (!imRahmen(konto)) return std::nullopt;
    return gesamtBerechnen(konto, konto.laufendeSalden());
}

std::optional<LVGarantie> garantie(const Konto& konto) {
    if (!hatGarantieSpalten(konto)) return std::nullopt;
    const Buchung* b = letzte(konto, [](const Buchung& x) {
        return x.zellen.size() > 10 && (!x.zellen[9].empty() || !x.zellen[10].empty());
    });
    return b ? garantieAusZeile(*b) : std::nullopt;
}

std::optional<RiesterGarantie> riesterGarantie(const Konto& konto) {
    if (!istRiester(konto) || !hatGarantieSpalten(konto) || !imRahmen(konto)) return std::nullopt;
    const Buchung* brief = letzte(konto, istBrief);
    if (!brief) return std::nullopt;
    const Tag stand = *brief->datum;
    RiesterGarantie r;
    r.stand = stand;
    r.garantie = garantiert(*brief);
    std::optional<Tag> beginn;
    std::vector<std::pair<Tag, Dezimal>> fluesse;
    fluesse.reserve(konto.buchungen.size() + 1);
    for (const Buchung& b : konto.buchungen) {
        if (!istZahlung(b) || (b.datum && stand < *b.datum)) continue;
        r.eigenbeitraege += b.betrag;
        if (!b.datum) continue;
        if (!beginn || *b.datum < *beginn) beginn = b.datum;
        fluesse.emplace_back(*b.datum, -b.betrag);
    }
    if (!beginn) return std::nullopt;
    r.beginn = *beginn;
    fluesse.emplace_back(stand, r.garantie);
    r.zinsfuss = zinsfuss(fluesse, r.beginn);
    return r;
}

std::optional<Dezimal> zulagenGesamt(const Konto& konto) {
    if (!istRiester(konto) || !hatGarantieSpalten(konto) || !imRahmen(konto)) return std::nullopt;
    const Buchung* brief = letzte(konto, istBrief);
    if (!brief) return std::nullopt;
    return garantiert(*brief) - Einzahlungen(konto).bis(*brief->datum);
}

std::optional<Dezimal> monatsbeitrag(const Konto& konto, std::int64_t kalenderjahr) {
    Zaehler z;
    for (const Buchung& b : konto.buchungen)
        if (b.art() == "Beitrag" && b.datum && b.datum->jahr == kalenderjahr && positiv(b.betrag)) ++z[b.betrag];
    return haeufigster(z);
}

std::optional<double> dynamik(const Konto& konto) {
    std::vector<std::int64_t> jahre;
    for (const Buchung& b : konto.buchungen)
        if (b.art() == "Beitrag" && b.datum) jahre.push_back(b.datum->jahr);
    std::sort(jahre.begin(), jahre.end());
    jahre.erase(std::unique(jahre.begin(), jahre.end()), jahre.end());
    const auto beitraege = beitraegeProKalenderjahr(konto);
    auto beitrag = [&](std::int64_t j) -> std::optional<Dezimal> {
        auto it = beitraege.find(j);
        return it == beitraege.end() ? std::nullopt : haeufigster(it->second);
    };
    std::vector<double> aenderungen;
    for (std::size_t i = 1; i < jahre.size(); ++i) {
        if (jahre[i] != jahre[i - 1] + 1) continue;
        const auto b = beitrag(jahre[i - 1]), b2 = beitrag(jahre[i]);
        if (!b || !b2 || !positiv(*b)) continue;
        if (auto q = anteil(*b2, *b)) aenderungen.push_back(*q - 1);
    }
    if (aenderungen.size() > 5) aenderungen.erase(aenderungen.begin(), aenderungen.end() - 5);
    if (aenderungen.size() < 3) return std::nullopt;
    std::sort(aenderungen.begin(), aenderungen.end());
    const double mitte = aenderungen[aenderungen.size() / 2];
    if (std::abs(mitte - 0.05) <= 0.012) return 0.05;
    if (std::abs(mitte - 0.1) <= 0.012) return 0.1;
    return std::nullopt;
}

std::vector<LVJahr> prognose(const Konto& konto, const std::optional<Tag>& vertragsende, std::int64_t stichtagMonat,
                             std::int64_t stichtagTag, double dynamik, const std::optional<Dezimal>& startBeitrag,
                             const Beobachter& beobachter) {
    if (!imRahmen(konto) || (startBeitrag && !Betragsgrenze::imRahmen(*startBeitrag))) return {};
    auto vj = [&](const Tag& t) { return versicherungsjahr(t.jahr, t.monat, t.tag, stichtagMonat, stichtagTag); };
    Dezimal gesamt;
    std::map<std::int64_t, Zaehler> c;
    std::optional<Tag> letzter;
    for (const Buchung& b : konto.buchungen) {
        if (!istZahlung(b)) continue;
        gesamt += b.betrag;
        if (b.art() != "Beitrag" || !b.datum || !positiv(b.betrag)) continue;
        ++c[vj(*b.datum)][b.betrag];
        if (!letzter || *letzter < *b.datum) letzter = b.datum;
    }
    if (c.empty()) return {};
    const std::int64_t l = c.rbegin()->first;
    const Dezimal basis = startBeitrag ? *startBeitrag : haeufigster(c.rbegin()->second).value_or(Dezimal(0));
    Tag ende;
    if (vertragsende)
        ende = *vertragsende;
    else if (stichtagMonat == 12)
        ende = {l + 11, 1, 1};
    else
        ende = {l + 10, stichtagMonat + 1, 1};

    std::map<std::int64_t, std::int64_t> monate;
    Tag monat{letzter->jahr, letzter->monat, 1};
    for (int schritt = 0; schritt < 1200 && monat < ende; ++schritt) {
        ++monate[vj(monat)];
        monat = monat.monat == 12 ? Tag{monat.jahr + 1, 1, 1} : Tag{monat.jahr, monat.monat + 1, 1};
    }

    std::vector<LVJahr> zeilen;
    for (const auto& [y, anzahl] : monate) {
        if (y <= l) continue;
        const double faktor = std::pow(1 + dynamik, static_cast<double>(y - l));
        const auto f = Dezimal::ausDouble(faktor);
        // A growth that leaves the decimal's range ends the forecast.
        if (!f || !Betragsgrenze::imRahmen(*f)) break;
        const Dezimal beitrag = (basis * *f).gerundet(2);
        LVJahr r;
        r.jahr = y;
        r.einzahlung = beitrag * Dezimal(anzahl);
        if (beobachter) beobachter(y, anzahl);
        gesamt += r.einzahlung;
        r.einzahlungGesamt = gesamt;
        r.monatsbeitrag = beitrag;
        r.prognose = true;
        zeilen.push_back(std::move(r));
    }
    return zeilen;
}

std::vector<LVJahr> riesterPrognose(const Konto& konto, const std::vector<LVJahr>& jahre,
                                    const std::optional<Tag>& vertragsende, std::int64_t stichtagMonat,
                                    std::int64_t stichtagTag, std::int64_t heuteJahr, std::int64_t heuteMonat) {
    if (!imRahmen(konto)) return {};
    auto mitGarantie = std::find_if(jahre.rbegin(), jahre.rend(), [](const LVJahr& j) { return j.garantie.has_value(); });
    auto mitZulage = std::find_if(jahre.rbegin(), jahre.rend(), [](const LVJahr& j) { return j.zulagen.has_value(); });
    if (mitGarantie == jahre.rend() || mitZulage == jahre.rend()) return {};
    const std::int64_t garantieJahr = mitGarantie->jahr;
    Dezimal g = *mitGarantie->garantie;
    const Dezimal zulage = *mitZulage->zulagen;
    const Dezimal eigen = mitZulage->einzahlung;

    std::vector<std::int64_t> letzteMonate;  // year × 12 + month − 1 of the three months before today's
    for (std::int64_t k = 1; k <= 3; ++k) letzteMonate.push_back(heuteJahr * 12 + heuteMonat - 1 - k);
    Dezimal summe;
    for (const Buchung& b : konto.buchungen) {
        if (b.art() != "Beitrag" || !b.datum || !positiv(b.betrag)) continue;
        const std::int64_t m = b.datum->jahr * 12 + b.datum->monat - 1;
        if (std::find(letzteMonate.begin(), letzteMonate.end(), m) != letzteMonate.end()) summe += b.betrag;
    }
    const Dezimal monatlich = (summe / Dezimal(3)).gerundet(2);
    Dezimal faktor(1);
    if (positiv(eigen))
        if (const Dezimal q = Dezimal(12) * monatlich / eigen; q < Dezimal(1)) faktor = q;

    // Years after the last letter that are already in the account: their contributions and the
    // last year's allowance.
    for (const LVJahr& j : jahre)
        if (j.jahr > garantieJahr) g += j.einzahlung + zulage;

    std::map<std::int64_t, std::int64_t> monate;
    auto zeilen = prognose(konto, vertragsende, stichtagMonat, stichtagTag, 0, monatlich,
                           [&](std::int64_t y, std::int64_t n) { monate[y] = n; });
    for (LVJahr& r : zeilen) {
        const auto it = monate.find(r.jahr);
        const std::int64_t n = it == monate.end() ? 12 : it->second;
        const Dezimal z = (zulage * faktor * Dezimal(n) / Dezimal(12)).gerundet(2);
        g += r.einzahlung + z;
        r.garantie = g;
        r.zulagen = z;
    }
    return zeilen;
}

}  // namespace LVAuswertung

namespace {

// The latest register entry whose contract number matches a row's reference; with `nurMitEnde`
// only entries that carry a contract end take part.
const VermoegenStand* passenderEintrag(const Konto& konto, const std::vector<VermoegenStand>& eintraege,
                                       bool nurMitEnde) {
    std::vector<std::string_view> referenzen;
    for (const Buchung& b : konto.buchungen) {
        std::string_view ref = b.referenz();
        if (auto p = ref.find(" | "); p != std::string_view::npos) ref = ref.substr(0, p);
        ref = Unicode::trimmen(ref);
        if (!ref.empty()) referenzen.push_back(ref);
    }
    std::sort(referenzen.begin(), referenzen.end());
    referenzen.erase(std::unique(referenzen.begin(), referenzen.end()), referenzen.end());
    const VermoegenStand* best = nullptr;
    for (const VermoegenStand& e : eintraege) {
        if (e.vertrag.empty() || (nurMitEnde && !e.ende)) continue;
        const std::string_view v = e.vertrag;
        const bool passt = std::any_of(referenzen.begin(), referenzen.end(),
                                       [&](std::string_view r) { return v.starts_with(r) || r.starts_with(v); });
        if (passt && (!best || best->datum.value_or(ohneDatum) < e.datum.value_or(ohneDatum))) best = &e;
    }
    return best;
}

}  // namespace

namespace LVAuswertung {

std::optional<VermoegenStand> vermoegenStand(const Konto& konto, const std::vector<VermoegenStand>& eintraege) {
    if (const VermoegenStand* e = passenderEintrag(konto, eintraege, false)) return *e;
    return std::nullopt;
}

std::optional<Tag> vertragsende(const Konto& konto, const std::vector<VermoegenStand>& eintraege) {
    if (const VermoegenStand* e = passenderEintrag(konto, eintraege, true)) return e->ende;
    return std::nullopt;
}

std::optional<LVSicht> auswerten(const Konto& konto, const std::vector<VermoegenStand>& eintraege, const Tag& heute) {
    if (!imRahmen(konto)) return std::nullopt;
    const std::vector<Dezimal> salden = konto.laufendeSalden();
    std::vector<LVJahr> jahre = jahreBerechnen(konto, salden, heute);
    if (jahre.empty()) return std::nullopt;
    const Stichtag st = stichtag(konto);

    LVSicht s;
    s.dateiname = konto.dateiname;
    s.name = konto.name();
    s.geschlossen = konto.geschlossen;
    s.vertragsende = vertragsende(konto, eintraege);
    std::vector<LVJahr> vorschau;
    if (!konto.geschlossen) {
        s.dynamik = dynamik(konto);
        if (istRiester(konto))
            vorschau = riesterPrognose(konto, jahre, s.vertragsende, st.monat, st.tag, heute.jahr, heute.monat);
        else if (s.dynamik)
            vorschau = prognose(konto, s.vertragsende, st.monat, st.tag, *s.dynamik);
    }
    jahre.insert(jahre.end(), std::make_move_iterator(vorschau.begin()), std::make_move_iterator(vorschau.end()));
    s.jahre = std::move(jahre);
    if (konto.geschlossen) s.bilanz = Rentenbilanz::auswerten(konto);
    s.garantiezins = garantiezins(konto);
    s.riester = istRiester(konto);
    s.stichtagMonat = st.monat;
    s.stichtagTag = st.tag;
    s.garantie = garantie(konto);
    s.gesamt = gesamtBerechnen(konto, salden);
    s.zulagenGesamt = zulagenGesamt(konto);
    s.riesterGarantie = riesterGarantie(konto);
    std::optional<std::int64_t> letztesBeitragsjahr;
    for (const Buchung& b : konto.buchungen)
        if (b.art() == "Beitrag" && b.datum && (!letztesBeitragsjahr || b.datum->jahr > *letztesBeitragsjahr))
            letztesBeitragsjahr = b.datum->jahr;
    if (letztesBeitragsjahr) s.monatsbeitrag = monatsbeitrag(konto, *letztesBeitragsjahr);
    return s;
}

}  // namespace LVAuswertung
