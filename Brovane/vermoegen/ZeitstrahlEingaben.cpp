// The inputs of one timeline run, derived from copies of the accounts, their settings and
// the asset register; pure, so that the run does it on its worker thread.
#include <algorithm>
#include <set>
#include <utility>

#include "Brovane/vermoegen/ZeitstrahlAnsicht.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/konten/LVKonto.h"
#include "core/konten/ManuelleZeilen.h"
#include "core/vermoegen/GesetzlicheRente.h"
#include "core/vermoegen/KreditAuswertung.h"
#include "core/vermoegen/LVAuswertung.h"
#include "core/vermoegen/Zeitstrahl.h"

// Takes the first account whose file name contains the pattern, with upper and lower case
// distinguished; further matches are not added up. Without a match the balance is 0.
Dezimal ZeitstrahlAnsicht::tagesgeldStand(const std::vector<Konto>& konten) {
    for (const Konto& k : konten)
        if (k.dateiname.find(tagesgeldMuster) != std::string::npos) return k.saldo();
    return Dezimal();
}

// The pointer leads into the given vector, so it holds only as long as that vector lives
// unchanged.
const Konto* ZeitstrahlAnsicht::depotKonto(const std::vector<Konto>& konten) {
    for (const Konto& k : konten)
        if (k.dateiname == depotDatei) return &k;
    return nullptr;
}

// A record without a date counts as of today: it beats one from last year and loses to one dated
// tomorrow. Two undated ones are equal, which keeps the order strict, as sorting requires.
bool ZeitstrahlAnsicht::neuerAls(const VermoegenStand& a, const VermoegenStand& b, const Tag& heute) {
    return a.datum.value_or(heute) > b.datum.value_or(heute);
}

std::optional<ZeitstrahlKredit> ZeitstrahlAnsicht::kredit(const Konto& konto,
                                                          const std::vector<KontoEinstellung>& einstellungen,
                                                          const std::optional<VermoegenStand>& registerKredit,
                                                          const Tag& heute, const std::vector<KreditVertrag>& bekannte) {
    auto e = std::find_if(einstellungen.begin(), einstellungen.end(),
                          [&](const KontoEinstellung& s) { return s.datei == konto.dateiname; });
    // An account counts as a loan only through its setting; one without a setting, of another kind
    // or closed gives none.
    if (e == einstellungen.end() || e->art != Kontoart::kredit || konto.geschlossen) return std::nullopt;
    auto sicht = KreditAuswertung::auswerten(konto, heute, bekannte);
    if (!sicht) return std::nullopt;
    ZeitstrahlKredit k;
    // The contract's own end of fixed interest comes first, then the register's end date. With
    // neither, the loan has no date to fall due and is left out.
    if (sicht->vertrag.zinsbindungBis) {
        k.ende = *sicht->vertrag.zinsbindungBis;
    } else if (registerKredit && registerKredit->ende) {
        k.ende = *registerKredit->ende;
    } else {
        return std::nullopt;
    }
    if (sicht->restBeiZinsbindungsende) {
        k.restAmEnde = *sicht->restBeiZinsbindungsende;
    } else {
        // Otherwise the remaining debt comes from the schedule's month of the end date: an end in
        // March 2031 takes the row with year 2031 and month 3.
        for (const KreditMonat& m : sicht->monate)
            if (m.jahr == k.ende.jahr && m.monat == k.ende.monat) {
                k.restAmEnde = m.restschuld;
                break;
            }
    }
    for (const KreditJahr& j : sicht->jahre) k.restProJahr.emplace(j.jahr, j.restschuld);  // the first one stays
    k.name = sicht->vertrag.bezeichnung;
    return k;
}

std::vector<ZeitstrahlKredit> ZeitstrahlAnsicht::kredite(const Eingaben& e) {
    KontenEinstellungen alle{e.kontenEinstellungen};
    const std::vector<KontoEinstellung> abgeglichen = alle.abgleichen(e.konten);
    // The newest loan record with an end date serves as the fallback for every loan account below.
    std::optional<VermoegenStand> neuester;
    for (const VermoegenStand& s : e.vermoegen) {
        if (s.art != VermoegenArt::darlehen || !s.ende) continue;
        if (!neuester || neuerAls(s, *neuester, e.heute)) neuester = s;  // equal dates: the earlier one stays
    }
    std::vector<ZeitstrahlKredit> r;
    for (const Konto& k : e.konten)
        if (auto kr = kredit(k, abgeglichen, neuester, e.heute, e.bekannteKredite)) r.push_back(std::move(*kr));
    return r;
}

std::vector<ZeitstrahlVertrag> ZeitstrahlAnsicht::vertraege(const Eingaben& e) {
    KontenEinstellungen einstellungen{e.kontenEinstellungen};
    std::vector<ZeitstrahlVertrag> r;
    for (const Konto& k : e.konten) {
        if (!LVAuswertung::istLVKonto(k) || k.geschlossen) continue;
        // Statutory pension accounts are left to the second loop, so that they don't appear twice.
        if (manuellerKontoTypAusDateiname(k) == ManuellerKontoTyp::drv) continue;
        if (Unicode::klein(k.dateiname).find("_depot_") != std::string::npos) continue;
        auto sicht = LVAuswertung::auswerten(k, e.vermoegen, e.heute);
        // The contract's end is the start of its payout; without it there is nothing to place on
        // the timeline.
        if (!sicht || !sicht->vertragsende) continue;
        const auto stand = LVAuswertung::vermoegenStand(k, e.vermoegen);
        ZeitstrahlVertrag v;
        v.name = sicht->name;
        v.beginn = *sicht->vertragsende;
        // Lump sum and pension are chosen separately: a guarantee that names only the capital
        // still takes its monthly pension from the register.
        if (sicht->garantie && sicht->garantie->kapital) v.einmalig = sicht->garantie->kapital;
        else if (stand) v.einmalig = stand->abfindung;
        if (sicht->garantie && sicht->garantie->rente) v.monatsrente = sicht->garantie->rente;
        else if (stand) v.monatsrente = stand->monatsrente;
        v.art = einstellungen.auszahlung(k.dateiname);
        v.steuer = stand ? Steuerart::ausText(stand->kennzahlen) : Steuerart(Steuerart::unbekannt);
        r.push_back(std::move(v));
    }
    for (const Konto& k : e.konten) {
        if (manuellerKontoTypAusDateiname(k) != ManuellerKontoTyp::drv || k.geschlossen) continue;
        auto rente = GesetzlicheRente::auswerten(k);
        if (!rente) continue;
        auto info = rente->letzteInformation();
        if (!info || !rente->rentenbeginn) continue;
        auto beginn = Werte::datumLesen(*rente->rentenbeginn);
        if (!beginn) continue;
        ZeitstrahlVertrag v;
        v.name = k.name();
        v.beginn = *beginn;
        // The projection is used only if it is chosen and present; any other basis, or a missing
        // projection, falls back to the pension reached so far.
        v.monatsrente = (e.drvBasis == "hochrechnung" && info->hochrechnung) ? *info->hochrechnung : info->erreicht;
        r.push_back(std::move(v));
    }
    std::vector<VermoegenStand> sortiert = e.vermoegen;
    // Newest first, so the first record seen for a contract is its latest. Stable sorting keeps
    // the register's order among equal dates.
    std::stable_sort(sortiert.begin(), sortiert.end(),
                     [&](const VermoegenStand& a, const VermoegenStand& b) { return neuerAls(a, b, e.heute); });
    // Keyed by the pair, so that ("AB", "C") and ("A", "BC") stay two contracts.
    std::set<std::pair<std::string, std::string>> gesehen;
    for (const VermoegenStand& s : sortiert) {
        // Filtered before the pair is remembered, so a newer record without an end or a pension
        // doesn't hide an older complete one.
        if (s.art != VermoegenArt::betriebsrente || !s.ende || !s.monatsrente) continue;
        if (!gesehen.insert({s.position, s.inhaber}).second) continue;
        ZeitstrahlVertrag v;
        v.name = s.position + " " + s.inhaber;
        v.beginn = *s.ende;
        v.monatsrente = s.monatsrente;
        r.push_back(std::move(v));
    }
    return r;
}

ZeitstrahlAnsicht::Ergebnis ZeitstrahlAnsicht::rechnen(const Eingaben& e) {
    Ergebnis r;
    std::optional<Tabelle> depot;
    // Without a depot account the table stays empty, and the steps below receive that absence
    // instead of a table.
    if (const Konto* k = depotKonto(e.konten)) depot = *k->tabelle;
    // Determined first because the projection takes it as an input; the view also shows its quote
    // in the subtitle.
    r.depotStand = ZeitstrahlDepotStand::ermitteln(depot, e.sapKurs);
    r.jahre = Zeitstrahl::berechnen(e.heute, tagesgeldStand(e.konten), e.eintraege, e.einstellungen, kredite(e),
                                    vertraege(e), e.urlaub, r.depotStand);
    // Uses the same table and quote as the depot state, so both describe the same holdings.
    r.aktien = Zeitstrahl::aktienProJahr(depot, e.heute.jahr, e.einstellungen.horizont, e.sapKurs);
    return r;
}
