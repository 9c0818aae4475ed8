/*
 * Reads the tranches of a portfolio workbook and works out how the depot table would look after
 * the import. The control path is positionen for parsing and then planen, which compares the
 * tranches with the shares already booked. The reference cell, filled from
 * DepotPosition::schluessel, links a booked row to its tranche. New, grown, shrunk and vanished
 * tranches become rows, the table is sorted by day, and a value adjustment closes the gap between
 * the balance and the current value. The outcome is a DepotPlan holding the old and the new table;
 * nothing is saved here.
 */
#include "core/vermoegen/DepotImport.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/basis/DepotFehler.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/basis/XLSX.h"

namespace DepotImport {

namespace {

// Must match the indexes in spalte, whose last one is 14: rows are created or padded to this width
// before cells are written by index.
constexpr std::size_t breite = 15;
const std::string strich = "\xE2\x80\x93";  // en dash

// Short rows read as if padded with empty cells, so the reading functions accept rows of any
// length. It returns a copy; writing goes through z[...] and needs a row of full width.
Zelltext zelle(const Zeile& z, std::size_t i) { return i < z.size() ? z[i] : Zelltext(); }

Dezimal betrag(const std::string& text) { return Werte::betragOderNull(text); }

std::string dt(const std::optional<Tag>& tag) { return Werte::datumText(tag); }

// The date without its weekday.
std::string datumOhneTag(const Tag& tag) {
    std::string t = dt(tag);
    return t.substr(0, t.find(" ("));
}

std::string positionsText(const DepotPosition& p) {
    return p.instrument + " \xC2\xB7 " + p.beschreibung + " (" + p.beitragsart + ")";
}

// The text in the type column is the only mark of a value adjustment. bewertungsZeile writes the
// same word; if the two differed, old valuations would no longer be found or replaced.
bool istBewertung(const Zeile& z) { return zelle(z, spalte::art) == "Wertanpassung"; }

}  // namespace

const Zeile& depotSpalten() {
    static const Zeile s = {"Menge", "Einstandskurs", "Verfügbar ab", "Ablaufdatum", "Status", "Instrument"};
    return s;
}

const Zeile& kopf() {
    // Built once, on the first call, from the header of a new account table with the depot columns
    // appended.
    static const Zeile k = [] {
        Zeile z = Konto::neueTabelle().kopf;
        z.insert(z.end(), depotSpalten().begin(), depotSpalten().end());
        return z;
    }();
    return k;
}

bool istPortfolio(std::string_view dateiname) {
    const std::string klein = Unicode::klein(dateiname);
    return klein.ends_with(".xlsx") && klein.find("portfolio") != std::string::npos;
}

std::optional<DepotPosition> zeile(const std::vector<std::string>& zellen) {
    auto allokation = XLSX::datum(zelle(zellen, 0));
    if (!allokation) return std::nullopt;
    DepotPosition p;
    p.allokation = *allokation;
    p.plan = zelle(zellen, 1);
    p.typ = zelle(zellen, 2);
    p.instrument = zelle(zellen, 3);
    p.beschreibung = zelle(zellen, 4);
    p.beitragsart = zelle(zellen, 5);
    // Both prices stay optional, because DepotPosition::preis falls back from one to the other and
    // planen counts only market prices that exist. The three quantities below become 0 when they
    // cannot be read.
    p.einstandspreis = XLSX::zahl(zelle(zellen, 6));
    p.marktpreis = XLSX::zahl(zelle(zellen, 7));
    p.verfuegbarAb = XLSX::datum(zelle(zellen, 8));
    p.ablauf = XLSX::datum(zelle(zellen, 9));
    if (p.ablauf && p.ablauf->jahr >= 2100) p.ablauf.reset();
    p.zugewiesen = XLSX::zahl(zelle(zellen, 10)).value_or(Dezimal());
    p.ausstehend = XLSX::zahl(zelle(zellen, 11)).value_or(Dezimal());
    p.verfuegbar = XLSX::zahl(zelle(zellen, 12)).value_or(Dezimal());
    return p;
}

std::vector<DepotPosition> positionen(std::string_view daten) {
    const auto zeilen = XLSX::lesen(daten);
    // Rows above the header are ignored, whatever they hold. Rows below it that do not start with
    // a day are skipped by zeile, so a returned list is never empty: no header and no tranche each
    // throw.
    auto kopfZeile = std::find_if(zeilen.begin(), zeilen.end(),
                                  [](const auto& z) { return !z.empty() && z[0] == "Allokationsdatum"; });
    if (kopfZeile == zeilen.end()) throw DepotFehler::kopfFehlt();
    std::vector<DepotPosition> r;
    for (auto it = kopfZeile + 1; it != zeilen.end(); ++it)
        if (auto p = zeile(*it)) r.push_back(std::move(*p));
    if (r.empty()) throw DepotFehler::keinePositionen();
    return r;
}

std::string kursText(const Dezimal& wert) {
    std::string t = wert.gerundet(5).text();
    // A tiny negative number can round to zero and keep its sign; without this step the cell would
    // show "-0".
    if (t == "-0") t = "0";
    std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

Tabelle tabelleVorbereiten(const Konto* konto) {
    Tabelle t;
    if (!konto) {
        t.kopf = kopf();
        t.trenner = ';';
        t.bom = true;
        t.zeilenende = "\n";
        t.kopfZeile = 0;
        return t;
    }
    // The account must have a table, as it is dereferenced without a check. Only a header that is
    // too narrow is replaced, and only short rows are padded, so extra columns survive.
    t = *konto->tabelle;
    if (t.kopf.size() < breite) t.kopf = kopf();
    for (Zeile& z : t.zeilen)
        if (z.size() < breite) z.resize(breite);
    return t;
}

std::string kontoName(const Konto* konto) {
    if (konto && !konto->buchungen.empty()) {
        const Zeile& z = konto->buchungen.front().zellen;
        return z.empty() ? std::string() : z[0];
    }
    return std::string(kontoStandard);
}

Bestand bestand(const std::vector<Zeile>& zeilen) {
    Bestand b;
    for (const Zeile& z : zeilen) {
        const std::string& ref = zelle(z, spalte::referenz);
        if (istBewertung(z) || ref.empty()) continue;
        // try_emplace reports whether the reference is new, so reihenfolge gets each one once.
        // Quantities are signed and add up to the current holding: rows of 10, 2 and -3 give 9.
        auto [it, neu] = b.menge.try_emplace(ref);
        if (neu) b.reihenfolge.push_back(ref);
        it->second += betrag(zelle(z, spalte::menge));
        b.beschreibung[ref] = zelle(z, spalte::beschreibung);
    }
    return b;
}

std::optional<Dezimal> kursAusTabelle(const std::vector<Zeile>& zeilen) {
    // Goes by position in the table, not by day, and stops at the first adjustment from the end,
    // even if its price is 0; an older price is not looked for.
    for (auto it = zeilen.rbegin(); it != zeilen.rend(); ++it)
        if (istBewertung(*it)) {
            const Dezimal kurs = betrag(zelle(*it, spalte::einstandskurs));
            if (kurs.istNull()) return std::nullopt;
            return kurs;
        }
    return std::nullopt;
}

Dezimal saldo(const std::vector<Zeile>& zeilen) {
    Dezimal s;
    for (const Zeile& z : zeilen) s += betrag(zelle(z, spalte::betrag));
    return s;
}

std::vector<Zeile> bewertungenEntfernen(std::vector<Zeile> zeilen, const Tag& tag) {
    std::erase_if(zeilen, [&](const Zeile& z) { return istBewertung(z) && Werte::datum(zelle(z, spalte::datum)) == tag; });
    return zeilen;
}

std::optional<Tag> letzteBewertung(const std::vector<Zeile>& zeilen) {
    std::optional<Tag> letzte;
    for (const Zeile& z : zeilen) {
        if (!istBewertung(z)) continue;
        auto tag = Werte::datum(zelle(z, spalte::datum));
        if (tag && (!letzte || *tag > *letzte)) letzte = tag;
    }
    return letzte;
}

Zeile positionsZeile(Buchungsart art, const DepotPosition& p, std::string_view identitaet, const Dezimal& menge,
                     const Dezimal& betrag, const Tag& buchungstag, std::string_view kontoName,
                     std::string_view suffix) {
    Zeile z(breite);
    z[spalte::konto] = std::string(kontoName);
    z[spalte::datum] = z[spalte::wertstellung] = dt(buchungstag);
    // The kind of booking decides only the type and description cells. Quantity and amount arrive
    // already signed from planen, so a decrease passes negative numbers.
    switch (art) {
        case Buchungsart::neu:
            z[spalte::art] = p.beitragsart.empty() ? "Zuteilung" : p.beitragsart;
            z[spalte::beschreibung] = positionsText(p) + std::string(suffix);
            break;
        case Buchungsart::gewachsen:
            z[spalte::art] = "Zukauf";
            z[spalte::beschreibung] = positionsText(p) + " " + strich + " Menge gestiegen";
            break;
        case Buchungsart::gesunken:
            z[spalte::art] = "Abgang";
            z[spalte::beschreibung] = positionsText(p) + " " + strich + " Menge gesunken (verkauft oder umgewandelt)";
            break;
    }
    z[spalte::betrag] = Werte::euroText(betrag);
    z[spalte::waehrung] = "EUR";
    z[spalte::gegenpartei] = p.plan;
    z[spalte::referenz] = std::string(identitaet);
    z[spalte::menge] = kursText(menge);
    z[spalte::einstandskurs] = p.einstandspreis ? kursText(*p.einstandspreis) : std::string();
    z[spalte::verfuegbarAb] = dt(p.verfuegbarAb);
    z[spalte::ablaufdatum] = dt(p.ablauf);
    // abgangsZeile reads this cell back to decide whether booking the tranche out changes the
    // balance, so both places must use the same word.
    z[spalte::status] = p.istRSU() ? "Gesperrt" : "Verfügbar";
    z[spalte::instrument] = p.instrument;
    return z;
}

std::optional<Zeile> abgangsZeile(const std::vector<Zeile>& zeilen, std::string_view referenz, const Dezimal& menge,
                                  const Tag& tag, const std::unordered_map<std::string, std::string>& beschreibungen) {
    // Searching from the end finds the newest row of the reference, and its price, plan and status
    // are carried over into the copy.
    auto letzte = std::find_if(zeilen.rbegin(), zeilen.rend(),
                               [&](const Zeile& z) { return zelle(z, spalte::referenz) == referenz; });
    if (letzte == zeilen.rend()) return std::nullopt;
    Zeile z = *letzte;
    if (z.size() < breite) z.resize(breite);
    z[spalte::datum] = z[spalte::wertstellung] = dt(tag);
    z[spalte::art] = "Abgang";
    auto b = beschreibungen.find(std::string(referenz));
    z[spalte::beschreibung] = (b != beschreibungen.end() ? b->second : z[spalte::beschreibung]) + " " + strich +
                              " nicht mehr im Portfolio (verkauft oder umgewandelt)";
    // Locked units were booked with the amount 0, so they leave with 0 as well. For free ones the
    // purchase price counts: 10 shares at 12,5 give -125.
    const Dezimal betragAbgang =
        z[spalte::status] == "Gesperrt" ? Dezimal() : (-menge * betrag(z[spalte::einstandskurs])).gerundet(2);
    z[spalte::betrag] = Werte::euroText(betragAbgang);
    z[spalte::menge] = kursText(-menge);
    return z;
}

Zeile bewertungsZeile(const Tag& tag, std::string_view kontoName, const std::optional<Dezimal>& kurs,
                      const Dezimal& frei, const Dezimal& gesperrt, const Dezimal& wertFrei,
                      const Dezimal& wertGesperrt, const Dezimal& saldo) {
    const std::string datum = datumOhneTag(tag);
    Zeile z(breite);
    z[spalte::konto] = std::string(kontoName);
    z[spalte::datum] = z[spalte::wertstellung] = dt(tag);
    z[spalte::art] = "Wertanpassung";
    z[spalte::beschreibung] = "Kursstand " + datum + ": " + (kurs ? kursText(*kurs) : strich) +
                              " \xE2\x82\xAC je Aktie, " + kursText(frei) + " verfügbare Stück; gesperrt (RSU) " +
                              kursText(gesperrt) + " Stück \xE2\x89\x88 " + Werte::euroText(wertGesperrt) +
                              " nicht im Saldo";
    // The amount is the difference, not the value itself: with a balance of 1000 and free shares
    // worth 1200 the row books 200, and the sum of the amount column is 1200 afterwards.
    z[spalte::betrag] = Werte::euroText(wertFrei - saldo);
    z[spalte::waehrung] = "EUR";
    z[spalte::gegenpartei] = "SAP Aktienportal";
    z[spalte::referenz] = "Portfolio " + datum;
    z[spalte::menge] = kursText(frei);
    z[spalte::einstandskurs] = kurs ? kursText(*kurs) : std::string();
    z[spalte::status] = "Kursstand";
    return z;
}

std::vector<Zeile> nachDatumSortieren(std::vector<Zeile> zeilen) {
    // Sorts pairs of day and row index, so that each date is parsed once and the rows themselves
    // are moved only once, at the end. An unreadable date counts as 1 January of year 1.
    std::vector<std::pair<Tag, std::size_t>> reihe;
    reihe.reserve(zeilen.size());
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        reihe.emplace_back(Werte::datum(zelle(zeilen[i], spalte::datum)).value_or(Tag{1, 1, 1}), i);
    std::stable_sort(reihe.begin(), reihe.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Zeile> r;
    r.reserve(zeilen.size());
    for (const auto& [tag, i] : reihe) r.push_back(std::move(zeilen[i]));
    return r;
}

DepotPlan planen(const std::vector<DepotPosition>& positionen, const Konto* konto, std::string_view dateiname,
                 const Tag& stand) {
    DepotPlan plan;
    plan.dateiname = std::string(dateiname);
    plan.neuesKonto = konto == nullptr;
    plan.positionen = positionen;
    plan.stand = stand;
    // Keeps the table as it was before any padding, because unveraendert compares it with the
    // result.
    if (konto) plan.alt = *konto->tabelle;

    Tabelle tabelle = tabelleVorbereiten(konto);
    std::vector<Zeile> zeilen = std::move(tabelle.zeilen);
    const Bestand vorher = bestand(zeilen);
    // Price and balance are taken before the day's valuation is removed, so on a second import on
    // the same day they show the state the first one left.
    plan.kursVorher = kursAusTabelle(zeilen);
    plan.wertVorher = saldo(zeilen);
    // A repeated import on the same day replaces its valuation instead of adding another.
    // letzteBewertung has to run after this, or the day's own valuation would push new tranches to
    // the following day.
    zeilen = bewertungenEntfernen(std::move(zeilen), stand);
    const std::optional<Tag> letzte = letzteBewertung(zeilen);
    const std::string name = kontoName(konto);

    std::vector<Zeile> neueZeilen;
    std::unordered_map<std::string, std::int64_t> vorkommen;
    std::unordered_set<std::string> aktuelle;
    for (const DepotPosition& p : positionen) {
        // Tranches that agree in all identifying fields are told apart by a counter in export
        // order: the first gets the key ending in "#0", the next "#1".
        const std::int64_t n = vorkommen[p.schluessel(0)]++;
        const std::string identitaet = p.schluessel(n);
        aktuelle.insert(identitaet);
        auto alt = vorher.menge.find(identitaet);
        const Dezimal davor = alt != vorher.menge.end() ? alt->second : Dezimal();
        const Dezimal delta = p.stueck() - davor;
        // Quantities are stored with five decimals, so a finer difference is not a change:
        // 1.2345678 against a stored 1,23457 differs by 0.0000022 and adds no row. A tranche not
        // yet booked that has no shares is also skipped here.
        if (delta.gerundet(5).istNull()) continue;
        if (alt == vorher.menge.end()) {
            // A tranche allocated before the last valuation is booked the day after it.
            Tag tag = p.allokation;
            // With the last valuation on 10 May, a tranche allocated on 3 May is booked on 11 May,
            // and so is one of 10 May itself. The suffix then keeps the real allocation day in the
            // description.
            if (letzte && letzte->folgetag() > tag) tag = letzte->folgetag();
            const std::string suffix =
                tag == p.allokation ? std::string() : " [zugeteilt " + datumOhneTag(p.allokation) + "]";
            neueZeilen.push_back(positionsZeile(Buchungsart::neu, p, identitaet, p.stueck(), p.wert(), tag, name, suffix));
            plan.neu.push_back(positionsText(p) + ": " + kursText(p.stueck()) + " Stück");
            continue;
        }
        const Dezimal betragDelta = p.istRSU() ? Dezimal() : (delta * p.preis()).gerundet(2);
        // With 10 shares booked, an export of 12 gives a row of 2 and one of 7 a row of -3. A
        // tranche that was booked down to 0 and comes back also lands here, since its reference is
        // still known.
        if (delta > Dezimal()) {
            neueZeilen.push_back(
                positionsZeile(Buchungsart::gewachsen, p, identitaet, delta, betragDelta, stand, name, {}));
            plan.gewachsen.push_back(positionsText(p) + ": +" + kursText(delta) + " Stück");
        } else {
            neueZeilen.push_back(
                positionsZeile(Buchungsart::gesunken, p, identitaet, delta, betragDelta, stand, name, {}));
            plan.gesunken.push_back(positionsText(p) + ": " + kursText(delta) + " Stück");
        }
    }

    // Tranches no longer in the export, in the order of their first row.
    for (const std::string& ref : vorher.reihenfolge) {
        if (aktuelle.count(ref)) continue;
        const Dezimal m = vorher.menge.at(ref);
        // A tranche booked out earlier sums to 0 and must be skipped, or each later import would
        // book it out again.
        if (m.gerundet(5).istNull()) continue;
        auto z = abgangsZeile(zeilen, ref, m, stand, vorher.beschreibung);
        if (!z) continue;
        auto b = vorher.beschreibung.find(ref);
        const std::string text = b != vorher.beschreibung.end() ? b->second : (*z)[spalte::beschreibung];
        plan.entfallen.push_back(text + ": " + kursText(-m) + " Stück");
        neueZeilen.push_back(std::move(*z));
    }

    // New rows move into place among the old ones; the valuation comes last.
    zeilen.insert(zeilen.end(), std::make_move_iterator(neueZeilen.begin()), std::make_move_iterator(neueZeilen.end()));
    // The day's valuation is not in the list yet, so sorting cannot move it ahead of the rows
    // whose amounts it has to balance.
    zeilen = nachDatumSortieren(std::move(zeilen));

    // The most frequent market price; of equally frequent ones the first in the export.
    std::vector<std::pair<Dezimal, std::int64_t>> haeufigkeit;
    for (const DepotPosition& p : positionen) {
        if (!p.marktpreis) continue;
        auto it = std::find_if(haeufigkeit.begin(), haeufigkeit.end(), [&](const auto& h) { return h.first == *p.marktpreis; });
        if (it == haeufigkeit.end())
            haeufigkeit.emplace_back(*p.marktpreis, 1);
        else
            ++it->second;
    }
    // Without any market price the loop leaves plan.kurs empty, and the values below are computed
    // with a price of 0.
    std::int64_t beste = 0;
    for (const auto& [preis, anzahl] : haeufigkeit)
        if (anzahl > beste) {
            beste = anzahl;
            plan.kurs = preis;
        }

    Dezimal frei, gesperrt;
    // Only the free shares enter the balance; the value of the locked ones appears in the plan and
    // in the valuation's description.
    for (const DepotPosition& p : positionen) (p.istRSU() ? gesperrt : frei) += p.stueck();
    const Dezimal kurs = plan.kurs.value_or(Dezimal());
    plan.wertVerfuegbar = (frei * kurs).gerundet(2);
    plan.wertGesperrt = (gesperrt * kurs).gerundet(2);
    // Must follow the insertion of the new rows: the adjustment is measured against a balance that
    // already contains them.
    const Dezimal vorBewertung = saldo(zeilen);
    zeilen.push_back(
        bewertungsZeile(stand, name, plan.kurs, frei, gesperrt, plan.wertVerfuegbar, plan.wertGesperrt, vorBewertung));

    // Orders only the texts of the plan; the matching rows have already been placed in the table.
    std::stable_sort(plan.entfallen.begin(), plan.entfallen.end(),
                     [](const std::string& a, const std::string& b) { return Unicode::vergleichen(a, b) < 0; });

    tabelle.zeilen = std::move(zeilen);
    plan.ergebnis = std::move(tabelle);
    return plan;
}

}  // namespace DepotImport
