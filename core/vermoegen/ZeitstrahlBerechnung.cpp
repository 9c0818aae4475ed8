// The timeline's projection year by year.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "core/basis/Werte.h"
#include "core/vermoegen/Betragsgrenze.h"
#include "core/vermoegen/DepotImport.h"
#include "core/vermoegen/Zeitstrahl.h"
#include "plattform/Uuid.h"

namespace {

using Zahl = std::int64_t;

Zahl plus(Zahl a, Zahl b) {
    Zahl r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<Zahl>::max() : std::numeric_limits<Zahl>::min();
    return r;
}

Tag jahresEnde(Zahl jahr) { return Tag{jahr, 12, 31}; }

// Running sums over amounts added in day order, so that "everything dated on or before a
// day" is one binary search instead of a walk over all occurrences.
class Summen {
public:
    void hinzu(Tag tag, const Dezimal& betrag) {
        summe_ += betrag;
        tage_.push_back(tag);
        stand_.push_back(summe_);
    }
    Dezimal bis(Tag tag) const {
        const auto it = std::upper_bound(tage_.begin(), tage_.end(), tag);
        if (it == tage_.begin()) return {};
        return stand_[static_cast<std::size_t>(it - tage_.begin() - 1)];
    }

private:
    std::vector<Tag> tage_;
    std::vector<Dezimal> stand_;
    Dezimal summe_;
};

// One random UUID per run; the lines count up from its last twelve hex digits, which keeps
// each id a UUID and unique within the run without asking the system for every line.
class DetailIDs {
public:
    DetailIDs() : basis_(Uuid::neu()) {
        if (basis_.size() == 36) {
            knoten_ = std::strtoull(basis_.c_str() + 24, nullptr, 16);
            basis_.resize(24);
        } else {
            basis_ += "-";
        }
    }
    // Built in place: one allocation per line, no formatting call.
    std::string naechste() {
        static constexpr char ziffern[] = "0123456789ABCDEF";
        std::string id(basis_.size() + 12, '0');
        std::copy(basis_.begin(), basis_.end(), id.begin());
        std::uint64_t wert = (knoten_ + zaehler_++) & 0xFFFFFFFFFFFFull;
        for (std::size_t i = id.size(); i > basis_.size(); wert >>= 4) id[--i] = ziffern[wert & 0xF];
        return id;
    }

private:
    std::string basis_;
    std::uint64_t knoten_ = 0;
    std::uint64_t zaehler_ = 0;
};

struct Vorkommen {
    Tag tag;
    const ZeitstrahlEintrag* eintrag;
    const Dezimal* betrag;    // the entry's amount or one of its exceptions
    const Dezimal* erledigt;  // the checked-off amount in the entry; null while open
};

bool frueher(const Vorkommen& a, const Vorkommen& b) {
    if (a.tag.jahr != b.tag.jahr) return a.tag.jahr < b.tag.jahr;
    if (a.tag.monat != b.tag.monat) return a.tag.monat < b.tag.monat;
    return a.tag.tag < b.tag.tag;
}

// The depot columns and the day money up to a day, summed by walking the date-sorted open
// occurrences once; asked for ascending days only. Each sum adds the same amounts in the
// same order as a walk from the start would, so it is exact in the same way.
class Fortlauf {
public:
    struct Stand {
        std::array<Dezimal, ZeitstrahlSpalte::anzahl> spalten;  // own, move, grow; tagesgeld and immobilie stay 0
        Dezimal tagesgeld;
    };

    Fortlauf(const std::vector<Vorkommen>& vorkommen, Tag heute, bool mitDepot)
        : vorkommen_(vorkommen), heute_(heute), mitDepot_(mitDepot) {}

    const Stand& bis(Tag tag) {
        for (; pos_ < vorkommen_.size() && !(tag < vorkommen_[pos_].tag); ++pos_) {
            const Vorkommen& v = vorkommen_[pos_];
            if (v.erledigt) continue;
            const ZeitstrahlSpalte s = v.eintrag->spalte;
            const bool danach = v.tag > heute_;
            if (s == ZeitstrahlSpalte::tagesgeld) {
                if (danach) stand_.tagesgeld += *v.betrag;
            } else if (s.istDepot()) {
                // A one-time Own or Move entry up to today is already in the depot's shares.
                if (danach || (!v.eintrag->wiederkehrend() && (!mitDepot_ || s == ZeitstrahlSpalte::grow)))
                    stand_.spalten[static_cast<std::size_t>(static_cast<ZeitstrahlSpalte::Fall>(s))] += *v.betrag;
            }
        }
        return stand_;
    }

private:
    const std::vector<Vorkommen>& vorkommen_;
    Tag heute_;
    bool mitDepot_;
    std::size_t pos_ = 0;
    Stand stand_;
};

// At least the number of occurrences from erstesJahr to letztesJahr, for reserving.
std::size_t hoechstensVorkommen(const ZeitstrahlEintrag& e, Zahl erstesJahr, Zahl letztesJahr) {
    if (!e.wiederkehrend()) return 1;
    const Zahl ende = e.bisJahr ? std::min(letztesJahr, *e.bisJahr) : letztesJahr;
    const Zahl anfang = std::max(e.datum.jahr, erstesJahr);
    if (ende < anfang) return 0;
    const auto jahre = static_cast<std::size_t>(std::min<__int128>(static_cast<__int128>(ende) - anfang + 1, 1000));
    return e.monatlich ? jahre * 12 : jahre;
}

bool eintragImRahmen(const ZeitstrahlEintrag& e) {
    if (!Zeitstrahl::imRahmen(e.betrag)) return false;
    return std::all_of(e.ausnahmen.begin(), e.ausnahmen.end(),
                       [](const auto& paar) { return Zeitstrahl::imRahmen(paar.second); });
}

bool kreditImRahmen(const ZeitstrahlKredit& k) {
    if (!Zeitstrahl::imRahmen(k.restAmEnde)) return false;
    return std::all_of(k.restProJahr.begin(), k.restProJahr.end(),
                       [](const auto& paar) { return Zeitstrahl::imRahmen(paar.second); });
}

bool vertragImRahmen(const ZeitstrahlVertrag& v) {
    return (!v.einmalig || Zeitstrahl::imRahmen(*v.einmalig)) &&
           (!v.monatsrente || Zeitstrahl::imRahmen(*v.monatsrente));
}

bool depotImRahmen(const ZeitstrahlDepotStand& d) {
    return Zeitstrahl::imRahmen(d.ownStueck) && Zeitstrahl::imRahmen(d.moveStueck) &&
           Zeitstrahl::imRahmen(d.gesperrtStueck) && Zeitstrahl::imRahmen(d.kurs);
}

// A hand-edited rate that is not finite, or too large to be meant, counts as 0.
Dezimal steuersatz(double satz) {
    if (!std::isfinite(satz)) return {};
    const auto d = Dezimal::ausDouble(satz);
    return d && Zeitstrahl::imRahmen(*d) ? *d : Dezimal();
}

Dezimal inflationsfaktor(double inflation, Zahl jahre) {
    if (!std::isfinite(inflation) || inflation <= -1.0) inflation = 0.0;
    if (jahre <= 0) return Dezimal(1);
    const double faktor = 1.0 / std::pow(1.0 + inflation, static_cast<double>(jahre));
    return Dezimal::ausDouble(faktor).value_or(Dezimal());
}

std::string standText(const std::optional<Tag>& stand) {
    if (!stand) return "–";
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%02lld.%02lld.%02lld", static_cast<long long>(stand->tag),
                  static_cast<long long>(stand->monat), static_cast<long long>(((stand->jahr % 100) + 100) % 100));
    return puffer;
}

}  // namespace

bool Zeitstrahl::imRahmen(const Dezimal& betrag) { return Betragsgrenze::imRahmen(betrag); }

std::string Zeitstrahl::stueckText(const Dezimal& wert) { return DepotImport::kursText(wert); }

std::vector<ZeitstrahlJahr> Zeitstrahl::berechnen(Tag heute, const Dezimal& tagesgeld,
                                                  const std::vector<ZeitstrahlEintrag>& eintraege,
                                                  const ZeitstrahlEinstellungen& einstellungen,
                                                  const std::vector<ZeitstrahlKredit>& kredite,
                                                  const std::vector<ZeitstrahlVertrag>& vertraege,
                                                  const std::vector<UrlaubEintrag>& urlaube,
                                                  const std::optional<ZeitstrahlDepotStand>& depotStand) {
    const Zahl start = einstellungen.startJahr;
    const Zahl letzt = std::min(std::max(start, einstellungen.horizont), plus(start, maxJahre - 1));
    const Dezimal satz = steuersatz(einstellungen.steuersatz);
    const Dezimal startGeld = imRahmen(tagesgeld) ? tagesgeld : Dezimal();
    const ZeitstrahlDepotStand* depot = depotStand && depotImRahmen(*depotStand) ? &*depotStand : nullptr;

    // Occurrences. Repeated ones before both the first year and today's year change nothing,
    // so they are not expanded.
    // They reach up to the horizon, also when it lies before the first year: that year is
    // then shown alone, without the occurrences beyond the horizon.
    const Zahl ab = std::max(std::min(start, heute.jahr), plus(start, -maxJahre));
    const Zahl vorkommenBis = std::min(einstellungen.horizont, letzt);
    std::vector<Vorkommen> vorkommen;
    std::size_t anzahl = 0;
    for (const auto& e : eintraege) anzahl += hoechstensVorkommen(e, ab, vorkommenBis);
    vorkommen.reserve(anzahl);
    for (const auto& e : eintraege) {
        if (!eintragImRahmen(e)) continue;
        e.vorkommenBesuchen(ab, vorkommenBis, [&](Tag tag, const Dezimal& betrag) {
            const Dezimal* erledigt = nullptr;
            if (!e.erledigt.empty())
                if (const auto it = e.erledigt.find(e.schluessel(tag.jahr, tag.monat)); it != e.erledigt.end())
                    erledigt = &it->second;
            vorkommen.push_back({tag, &e, &betrag, erledigt});
        });
    }
    std::stable_sort(vorkommen.begin(), vorkommen.end(), frueher);

    // Depot columns and day money: one walk for the loan ends (ascending), one for the year ends.
    const Dezimal depotOwnWert = depot ? depot->ownWert() : Dezimal();
    const Dezimal depotMoveWert = depot ? depot->moveWert() : Dezimal();
    const auto spaltenWert = [](const Fortlauf::Stand& stand, ZeitstrahlSpalte s) {
        return stand.spalten[static_cast<std::size_t>(static_cast<ZeitstrahlSpalte::Fall>(s))];
    };
    const auto ownWert = [&](const Fortlauf::Stand& stand) {
        return spaltenWert(stand, ZeitstrahlSpalte::own) + depotOwnWert;
    };
    const auto moveWert = [&](const Fortlauf::Stand& stand) {
        return spaltenWert(stand, ZeitstrahlSpalte::move) + depotMoveWert;
    };
    const auto growWert = [&](const Fortlauf::Stand& stand) { return spaltenWert(stand, ZeitstrahlSpalte::grow); };

    // Contracts and loans.
    std::vector<const ZeitstrahlVertrag*> vertraegeImRahmen;
    for (const auto& v : vertraege)
        if (vertragImRahmen(v)) vertraegeImRahmen.push_back(&v);
    const auto nachBeginn = [](const ZeitstrahlVertrag* a, const ZeitstrahlVertrag* b) { return a->beginn < b->beginn; };

    struct Pool {
        const ZeitstrahlVertrag* vertrag;
        Dezimal rest;
    };
    std::vector<Pool> pool;
    std::vector<const ZeitstrahlVertrag*> einmalZahlungen;
    for (const auto* v : vertraegeImRahmen) {
        if (v->art != Auszahlungsart::einmalig) continue;
        einmalZahlungen.push_back(v);
        if (v->einmalig && *v->einmalig > Dezimal()) pool.push_back({v, *v->einmalig});
    }
    std::stable_sort(pool.begin(), pool.end(), [&](const Pool& a, const Pool& b) { return nachBeginn(a.vertrag, b.vertrag); });
    std::stable_sort(einmalZahlungen.begin(), einmalZahlungen.end(), nachBeginn);
    Summen einmalBisher, einmalSteuer;
    for (const auto* v : einmalZahlungen) {
        const Dezimal betrag = v->einmalig.value_or(Dezimal());
        einmalBisher.hinzu(v->beginn, betrag);
        einmalSteuer.hinzu(v->beginn,
                           v->steuer == Steuerart::steuerpflichtig ? (betrag * satz).gerundet(2) : Dezimal());
    }

    std::vector<const ZeitstrahlKredit*> darlehen;
    for (const auto& k : kredite)
        if (kreditImRahmen(k)) darlehen.push_back(&k);
    std::stable_sort(darlehen.begin(), darlehen.end(),
                     [](const ZeitstrahlKredit* a, const ZeitstrahlKredit* b) { return a->ende < b->ende; });

    // Covering loan ends: lump sums first, then the depot, loan by loan in the order of their ends.
    std::map<Zahl, std::vector<ZeitstrahlKreditEnde>> endenNachJahr;
    Summen ausDepotSummen, ausLVSummen;
    Dezimal depotGenommen;
    Fortlauf anKreditende(vorkommen, heute, depot != nullptr);
    for (const auto* k : darlehen) {
        Dezimal rest = k->restAmEnde;
        Dezimal ausLV;
        for (auto& p : pool) {
            if (p.vertrag->beginn > k->ende) continue;
            if (rest > Dezimal() && p.rest > Dezimal()) {
                const Dezimal nimm = std::min(rest, p.rest);
                p.rest -= nimm;
                rest -= nimm;
                ausLV += nimm;
            }
        }
        const Fortlauf::Stand& stand = anKreditende.bis(k->ende);
        const Dezimal verfuegbar =
            std::max(Dezimal(), ownWert(stand) + moveWert(stand) + growWert(stand) - depotGenommen);
        const Dezimal ausDepot = std::min(verfuegbar, rest);
        if (ausDepot > Dezimal()) {
            ausDepotSummen.hinzu(k->ende, ausDepot);
            depotGenommen += ausDepot;
        }
        if (ausLV > Dezimal()) ausLVSummen.hinzu(k->ende, ausLV);
        endenNachJahr[k->ende.jahr].push_back({k->name, k->ende, k->restAmEnde, ausLV, ausDepot});
    }

    // Vacation lines by year, each year's in list order.
    std::map<Zahl, std::vector<ZeitstrahlDetail>> urlaubNachJahr;
    for (const auto& u : urlaube) {
        std::string titel = "Urlaub ";
        if (!u.name.empty()) {
            titel += u.name;
            titel += ' ';
        }
        titel += '(';
        titel += std::to_string(u.tage);
        titel += " Tage)";
        ZeitstrahlDetail zeile{{}, u.von, titel, std::nullopt, "Urlaub", std::nullopt, std::nullopt};
        if (u.von.jahr >= start && u.von.jahr <= letzt) urlaubNachJahr[u.von.jahr].push_back(zeile);
        if (u.von.jahr < u.bis.jahr && u.bis.jahr >= start && u.bis.jahr <= letzt) {
            zeile.datum = Tag{u.bis.jahr, 1, 1};
            urlaubNachJahr[u.bis.jahr].push_back(zeile);
        }
    }

    DetailIDs ids;
    Fortlauf anJahresende(vorkommen, heute, depot != nullptr);
    std::vector<ZeitstrahlJahr> jahre;
    jahre.reserve(static_cast<std::size_t>(letzt - start + 1));
    std::size_t naechstes = 0;
    while (naechstes < vorkommen.size() && vorkommen[naechstes].tag.jahr < start) ++naechstes;

    for (Zahl j = start;; ++j) {
        ZeitstrahlJahr jahr;
        jahr.jahr = j;
        jahr.vergangen = j < heute.jahr;
        const Tag ende = jahresEnde(j);

        // 1. Entry sums; their lines are built at the end, in their final place.
        std::size_t bis = naechstes;
        for (; bis < vorkommen.size() && vorkommen[bis].tag.jahr == j; ++bis) {
            const Vorkommen& v = vorkommen[bis];
            if (v.erledigt) continue;
            if (v.eintrag->spalte == ZeitstrahlSpalte::immobilie) jahr.immobilienKauf += *v.betrag;
            if (v.eintrag->spalte == ZeitstrahlSpalte::tagesgeld && v.tag > heute) jahr.tagesgeldPlus += *v.betrag;
        }

        // 2. Loan ends.
        if (const auto it = endenNachJahr.find(j); it != endenNachJahr.end()) {
            for (const auto& e : it->second) {
                jahr.meilensteine.push_back("Kreditende " + e.name);
                const std::string status =
                    e.offen().istNull() ? std::string("gedeckt") : "Lücke " + Werte::euroText(e.offen());
                jahr.details.push_back({{}, e.ende,
                                        "Kreditende " + e.name + ": Restschuld " + Werte::euroText(e.rest) + ", " +
                                            status + " (Lebensversicherung " + Werte::euroText(e.ausLV) + ", Depot " +
                                            Werte::euroText(e.ausDepot) + ")",
                                        -e.rest, "Immobilien", std::nullopt, std::nullopt});
            }
            jahr.kreditEnden = it->second;
        }

        // 3. Debt of the loans that end later.
        for (const auto* k : darlehen) {
            if (k->ende.jahr <= j) continue;
            if (const auto r = k->restProJahr.find(j); r != k->restProJahr.end()) jahr.kreditRest += r->second;
        }

        // 4. Pensions and lump sums, in the caller's order.
        for (const auto* v : vertraegeImRahmen) {
            if (v->art == Auszahlungsart::rente && v->monatsrente) {
                if (j < v->beginn.jahr) continue;
                Zahl monate = 12;
                if (j == v->beginn.jahr) monate = std::max<Zahl>(0, 13 - v->beginn.monat - (v->beginn.tag != 1 ? 1 : 0));
                const Dezimal summe = *v->monatsrente * Dezimal(monate);
                jahr.renten += summe;
                if (v->steuer == Steuerart::steuerpflichtig) jahr.rentenSteuer += (summe * satz).gerundet(2);
                // Counted months run to December: a pension with any pays in the year's last month.
                if (monate > 0) {
                    jahr.renteMonatlich += *v->monatsrente;
                    if (v->steuer == Steuerart::steuerpflichtig)
                        jahr.renteMonatlichSteuer += (*v->monatsrente * satz).gerundet(2);
                }
                if (j == v->beginn.jahr) {
                    jahr.meilensteine.push_back("Rentenbeginn " + v->name);
                    jahr.details.push_back({{}, v->beginn,
                                            "Rentenbeginn " + v->name + ": " + Werte::euroText(*v->monatsrente) +
                                                " im Monat",
                                            *v->monatsrente, "Renten", std::nullopt, std::nullopt});
                }
            } else if (v->art == Auszahlungsart::einmalig && v->einmalig && j == v->beginn.jahr) {
                jahr.lvAuszahlung += *v->einmalig;
                jahr.meilensteine.push_back("Auszahlung " + v->name);
                jahr.details.push_back({{}, v->beginn, "Auszahlung " + v->name + " (einmalig)", *v->einmalig,
                                        "Lebensversicherung", std::nullopt, std::nullopt});
            }
        }

        // 5. Vacations.
        if (const auto it = urlaubNachJahr.find(j); it != urlaubNachJahr.end())
            for (auto& zeile : it->second) jahr.details.push_back(std::move(zeile));

        // 6. The depot as it stands, in today's year only.
        if (depot && j == heute.jahr) {
            jahr.details.push_back({{}, heute,
                                    "SAP-Depot (Stand " + standText(depot->stand) + "): Own " +
                                        stueckText(depot->ownStueck) + " Stück, Move " + stueckText(depot->moveStueck) +
                                        " Stück zu " + stueckText(depot->kurs) + " € " +
                                        (depot->kursLive ? "(aktuell)" : "(Portfolio-Export)"),
                                    depot->ownWert() + depot->moveWert(), "Own", std::nullopt, std::nullopt});
            if (depot->gesperrtStueck > Dezimal())
                jahr.details.push_back({{}, heute,
                                        "Gesperrte RSU: " + stueckText(depot->gesperrtStueck) + " Stück ≈ " +
                                            Werte::euroText(depot->gesperrtWert()) +
                                            ", zählen erst, wenn sie frei sind",
                                        std::nullopt, "Move", std::nullopt, std::nullopt});
        }

        // 7.–10. Depot columns, lump sums, inflation and the balances at the year's end.
        const Dezimal einmalBis = einmalBisher.bis(ende);
        jahr.einmaligSteuerBis = einmalSteuer.bis(ende);
        jahr.inflationsfaktor = inflationsfaktor(einstellungen.inflation, j > heute.jahr ? j - heute.jahr : 0);
        if (j >= heute.jahr) {
            const Fortlauf::Stand& stand = anJahresende.bis(ende);
            Dezimal own = ownWert(stand), move = moveWert(stand), grow = growWert(stand);
            Dezimal abzug = ausDepotSummen.bis(ende);
            for (Dezimal* spalte : {&own, &move, &grow}) {
                const Dezimal nimm = std::max(Dezimal(), std::min(*spalte, abzug));
                *spalte -= nimm;
                abzug -= nimm;
            }
            jahr.depotOwn = own;
            jahr.depotMove = move;
            jahr.depotGrow = grow;
            jahr.tagesgeldEnde = startGeld + stand.tagesgeld;
            jahr.einmaligEnde = own + move + grow + std::max(Dezimal(), einmalBis - ausLVSummen.bis(ende));
        }

        // 11. Lines by day; lines of one day keep the order in which they arose: entry lines
        // (already in day order) first, then the others, which are few and merged in here.
        const auto nachTag = [](const ZeitstrahlDetail& a, const ZeitstrahlDetail& b) { return a.datum < b.datum; };
        std::vector<ZeitstrahlDetail> weitere = std::move(jahr.details);
        std::stable_sort(weitere.begin(), weitere.end(), nachTag);
        jahr.details.clear();
        jahr.details.reserve(bis - naechstes + weitere.size());
        auto w = weitere.begin();
        for (; naechstes < bis; ++naechstes) {
            const Vorkommen& v = vorkommen[naechstes];
            for (; w != weitere.end() && w->datum < v.tag; ++w) {
                w->id = ids.naechste();
                jahr.details.push_back(std::move(*w));
            }
            jahr.details.emplace_back(ids.naechste(), v.tag, v.eintrag->titel, std::optional<Dezimal>(*v.betrag),
                                      std::string(v.eintrag->spalte.rawValue()),
                                      std::optional<std::string>(v.eintrag->id),
                                      v.erledigt ? std::optional<Dezimal>(*v.erledigt) : std::nullopt);
        }
        for (; w != weitere.end(); ++w) {
            w->id = ids.naechste();
            jahr.details.push_back(std::move(*w));
        }
        jahre.push_back(std::move(jahr));
        if (j >= letzt) break;
    }
    return jahre;
}
