/*
 * Sums the depot's table rows into tranches by reference, then adds each tranche to one of three
 * share totals: locked, own plan or other plans. The price comes from the caller's live value or,
 * failing that, from the last "Wertanpassung" row, and the totals are only built once that price
 * is known to be positive.
 */
#include "core/vermoegen/ZeitstrahlDepotStand.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

constexpr std::size_t depotBreite = 15;
constexpr std::size_t spalteDatum = 1, spalteArt = 3, spaltePlan = 7, spalteReferenz = 8, spalteMenge = 9,
                      spalteKurs = 10, spalteStatus = 13;

struct Tranche {
    Dezimal summe;
    std::string plan;
    bool gesperrt = false;
};

Zelltext zelle(const Zeile& zeile, std::size_t i) { return i < zeile.size() ? zeile[i] : Zelltext(); }

bool istBewertung(const Zeile& zeile) { return zeile.size() >= 4 && zeile[spalteArt] == "Wertanpassung"; }

}  // namespace

std::optional<ZeitstrahlDepotStand> ZeitstrahlDepotStand::ermitteln(const std::optional<Tabelle>& tabelle,
                                                                    const std::optional<Dezimal>& liveKurs) {
    if (!tabelle || tabelle->kopf.size() < depotBreite) return std::nullopt;

    // Tranches in the order of their first row, so that sums do not depend on hashing.
    std::unordered_map<std::string, std::size_t> index;
    std::vector<Tranche> tranchen;
    for (const Zeile& z : tabelle->zeilen) {
        // Each length test guards the cell reads after it: 4 cells for the kind at index 3, 14 for
        // the status at index 13. Keep this order.
        if (z.size() < 4 || z[spalteArt] == "Wertanpassung" || z.size() < 14 || z[spalteReferenz].empty()) continue;
        auto [it, neu] = index.try_emplace(z[spalteReferenz], tranchen.size());
        if (neu) tranchen.emplace_back();
        Tranche& t = tranchen[it->second];
        t.summe += Werte::betragOderNull(z[spalteMenge]);
        // Quantities add up, but plan and status are overwritten, so the tranche's last row
        // decides both.
        t.plan = z[spaltePlan];
        t.gesperrt = z[spalteStatus] == "Gesperrt";
    }

    ZeitstrahlDepotStand s;
    const Zeile* bewertung = nullptr;
    // Last means lowest in the table; the dates are not compared.
    for (auto it = tabelle->zeilen.rbegin(); it != tabelle->zeilen.rend(); ++it)
        if (istBewertung(*it)) {
            bewertung = &*it;
            break;
        }
    if (bewertung) {
        // A row too short to hold the price cell reads like an unreadable price.
        const Dezimal tabellenKurs = Werte::betragOderNull(zelle(*bewertung, spalteKurs));
        // The day comes from this row even when the live price replaces the row's own.
        s.stand = Werte::datum(zelle(*bewertung, spalteDatum));
        s.kursLive = liveKurs.has_value();
        s.kurs = liveKurs ? *liveKurs : tabellenKurs;
    } else {
        if (!liveKurs) return std::nullopt;
        s.kurs = *liveKurs;
        s.kursLive = true;
    }
    if (s.kurs <= Dezimal(0)) return std::nullopt;

    for (const Tranche& t : tranchen) {
        // Rows of 10 and -10 cancel out and count nowhere. A negative tranche is left out too, so
        // it does not reduce the others.
        if (t.summe <= Dezimal(0)) continue;
        // The lock is tested first: a locked tranche of the own plan counts as locked only.
        if (t.gesperrt)
            s.gesperrtStueck += t.summe;
        else if (Unicode::klein(t.plan).find("own") != std::string::npos)
            s.ownStueck += t.summe;
        else
            s.moveStueck += t.summe;
    }
    return s;
}
