/*
 * Turns detected income, fixed spending and the user's own entries into a monthly budget.
 * einnahmen groups income postings by their cleaned kind and averages them over the period,
 * einnahmeZeilen lays the user's settings over that, and einkommen reduces the rows to one sum.
 * ausgaben merges detected spending, own items and the savings amount into sorted rows, which
 * ergebnis totals by group and sets against the income. A user's choice wins over a guess. Months
 * are single running numbers, year * 12 + month - 1, so periods compare and subtract as integers.
 */
#include "core/budget/Budget.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include "core/basis/Unicode.h"
#include "core/budget/Einnahmenregel.h"
#include "core/budget/Rechnen.h"

namespace {

// The category and group of a row from the user's choice, else from the guess.
struct Wahl {
    BudgetKategorie kategorie;
    BudgetGruppe gruppe;
    // Kept beside the values because a chosen category can equal the guessed one and the value
    // alone would not tell them apart.
    bool kategorieGewaehlt = false;
    bool gruppeGewaehlt = false;
    bool aktiv = true;
};

// Null when the user set nothing for this name. The pointer leads into e, so it must not outlive
// the settings.
const BudgetZuordnung* zuordnung(const BudgetEinstellungen& e, const std::string& name) {
    const auto it = e.zuordnung.find(name);
    return it == e.zuordnung.end() ? nullptr : &it->second;
}

Wahl wahlFuerErkannt(const BudgetEinstellungen& e, const std::string& name, std::string_view art) {
    Wahl w;
    const auto* z = zuordnung(e, name);
    if (z && z->kategorie) {
        w.kategorie = *z->kategorie;
        w.kategorieGewaehlt = true;
    } else {
        w.kategorie = BudgetKategorie::raten(name, art);
    }
    // Group and category are chosen independently: with only a category chosen the group follows
    // it, with only a group chosen the category stays guessed.
    if (z && z->gruppe) {
        w.gruppe = *z->gruppe;
        w.gruppeGewaehlt = true;
    } else {
        w.gruppe = w.kategorie.gruppe();
    }
    w.aktiv = !(z && z->aus);
    return w;
}

BudgetAusgabe zeile(std::string name, Rhythmus rhythmus, Dezimal betrag, std::string konto, const Wahl& w) {
    BudgetAusgabe a;
    a.name = std::move(name);
    a.rhythmus = rhythmus;
    a.betrag = std::move(betrag);
    a.konto = std::move(konto);
    a.kategorie = w.kategorie;
    a.gruppe = w.gruppe;
    a.kategorieGewaehlt = w.kategorieGewaehlt;
    a.gruppeGewaehlt = w.gruppeGewaehlt;
    a.aktiv = w.aktiv;
    return a;
}

}  // namespace

BudgetZeitraum BudgetZeitraum::init(std::int64_t monate, std::int64_t jahr, std::int64_t monat) {
    BudgetZeitraum z;
    z.monate = std::max<std::int64_t>(monate, 1);
    // The period ends with the month before the given one, as the running month is incomplete.
    // March 2024 gives 2024 * 12 + 3 - 2 = 24289, February 2024; with three months von is 24287,
    // December 2023.
    z.bis = jahr * 12 + monat - 2;
    z.von = z.bis - z.monate + 1;
    return z;
}

Dezimal BudgetAusgabe::proMonat() const {
    // Spreads a payment over the months of its rhythm: 120 every 12 months counts as 10. Where the
    // division gives no result the full amount stands.
    return Rechnen::durch(betrag, Dezimal(rhythmus.monate())).value_or(betrag);
}

Dezimal BudgetErgebnis::summe() const {
    Dezimal s;
    for (const auto& z : zeilen) s = Rechnen::plus(s, z.summe);
    return s;
}

namespace Budget {

const std::vector<std::pair<std::int64_t, std::string_view>>& zeitraeume() {
    static const std::vector<std::pair<std::int64_t, std::string_view>> z{{3, "Letzte 3 Monate"},
                                                                          {6, "Letzte 6 Monate"},
                                                                          {12, "Letztes Jahr"},
                                                                          {24, "Letzte 2 Jahre"},
                                                                          {36, "Letzte 3 Jahre"}};
    return z;
}

std::string monatsText(std::int64_t monatsIndex) {
    std::int64_t j = monatsIndex / 12, m = monatsIndex % 12;
    // Division truncates toward zero, so a negative index leaves a negative remainder. Index -1
    // gives j = 0 and m = -1, corrected to month 11 of year -1; m then stays within 0 to 11 for
    // the array access.
    if (m < 0) {
        m += 12;
        --j;
    }
    return std::string(Einnahmenregel::monatsNamen[static_cast<std::size_t>(m)]) + " " + std::to_string(j);
}

std::string zeitraumText(const BudgetZeitraum& zeitraum) {
    return monatsText(zeitraum.von) + " \xE2\x80\x93 " + monatsText(zeitraum.bis);
}

Dezimal ausDouble(double wert) {
    // A number whose cents do not fit 64 bits is no amount of this household.
    if (!std::isfinite(wert) || std::fabs(wert) >= 92233720368547758.07) return {};
    // The limit above leaves at most 17 digits before the point, so sign, digits and two decimals
    // fit easily. The text form rounds to cents before the decimal value is read.
    char puffer[400];
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::fixed, 2);
    if (fehler != std::errc()) return {};
    return Dezimal::lesen(std::string_view(puffer, static_cast<std::size_t>(ende - puffer))).value_or(Dezimal());
}

double alsDouble(const Dezimal& wert) { return wert.alsDouble(); }

std::vector<std::string> konten(const std::vector<KontoEinstellung>& einstellungen, const std::vector<Konto>& liste) {
    KontenEinstellungen e;
    e.eintraege = einstellungen;
    std::vector<std::string> namen;
    for (const auto& g : e.gruppen(liste)) {
        // Groups without a kind, or of a kind other than the four below, contribute no account.
        if (!g.art) continue;
        if (*g.art != Kontoart::giro && *g.art != Kontoart::kreditkarte && *g.art != Kontoart::sparen &&
            *g.art != Kontoart::depot)
            continue;
        for (const auto& k : g.konten) namen.push_back(k.dateiname);
    }
    return namen;
}

std::string artBereinigt(std::string_view art) {
    // The ASCII lower-case copy keeps every byte offset.
    std::string klein(art);
    for (char& c : klein)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    static constexpr std::string_view marke = "end-to-end-ref";
    // Only a marker with nothing behind it is cut: "Gehalt End-to-End-Ref.: " becomes "Gehalt",
    // while a marker followed by a reference stays. The search goes on after such a hit, since a
    // later marker may still end the text.
    for (auto pos = klein.find(marke); pos != std::string::npos; pos = klein.find(marke, pos + 1)) {
        std::size_t ende = pos + marke.size();
        if (ende < klein.size() && klein[ende] == '.') ++ende;
        if (ende < klein.size() && klein[ende] == ':') ++ende;
        // White space as a regular expression's \s: Unicode's, the no-break space included.
        if (!Unicode::trimmenMitZeilen(art.substr(ende)).empty()) continue;
        std::string_view davor = art.substr(0, pos);
        std::string_view kern = Unicode::trimmenMitZeilen(davor);
        if (kern.empty()) return std::string(art);
        // Drops white space before the marker but keeps it at the start: the length runs from the
        // beginning of davor to the end of the trimmed part.
        return std::string(davor.substr(0, static_cast<std::size_t>(kern.data() - davor.data()) + kern.size()));
    }
    return std::string(art);
}

std::optional<BudgetEinnahme> einnahmeAusPosten(const std::string& art, const std::vector<Einnahmenregel::Posten>& posten,
                                                std::int64_t monate, std::int64_t mindestMonate) {
    Dezimal summe;
    std::map<std::int64_t, Dezimal> jeMonat;
    for (const auto& p : posten) {
        summe = Rechnen::plus(summe, p.betrag);
        auto& m = jeMonat[p.monat];
        m = Rechnen::plus(m, p.betrag);
    }
    if (summe < Einnahmenregel::mindestBetrag) return std::nullopt;
    std::vector<Dezimal> werte;
    for (const auto& [m, s] : jeMonat) werte.push_back(s);
    std::sort(werte.begin(), werte.end());
    // Of an even number of months this takes the upper middle one: sums of 10, 20, 900 and 1000
    // give index 2, so 900. einnahmen passes only groups with a posting, so werte has an entry.
    const Dezimal median = werte[werte.size() / 2];
    BudgetEinnahme e;
    e.art = art;
    // Divided by the length of the period, not by the months with income: 2400 received in two of
    // 12 months is 200 a month.
    e.proMonat = Rechnen::durch(summe, Dezimal(std::max<std::int64_t>(monate, 1))).value_or(summe);
    e.monate = static_cast<std::int64_t>(jeMonat.size());
    e.vorgeschlagen = e.monate >= mindestMonate && !(median < Einnahmenregel::mindestBetrag);
    return e;
}

std::vector<BudgetEinnahme> einnahmen(const std::vector<Konto>& gewaehlt, const std::vector<Konto>& alleKonten,
                                      const std::set<std::string>& bekannteArten,
                                      const std::vector<EinnahmenArtRegel>& regeln, std::int64_t monate,
                                      std::int64_t von, std::int64_t bis, std::int64_t jahr, std::int64_t monat) {
    const auto posten = Einnahmenregel::posten(gewaehlt, alleKonten, bekannteArten, jahr, monat, false, regeln);
    // Income must show up in about half the months to be proposed, and in two at the least: 3
    // months need 2, 6 need 3, 12 need 6.
    const std::int64_t mindestMonate = monate + 1 < 4 ? 2 : (monate + 1) / 2;
    std::vector<std::string> reihenfolge;
    std::unordered_map<std::string, std::vector<Einnahmenregel::Posten>> gruppen;
    for (const auto& p : posten) {
        if (p.monat < von || p.monat > bis) continue;
        std::string art = artBereinigt(p.art);
        auto [it, neu] = gruppen.try_emplace(art);
        // The hash map has no useful order; this list keeps first appearance, which the stable
        // sort below preserves among equal amounts.
        if (neu) reihenfolge.push_back(art);
        it->second.push_back(p);
    }
    std::vector<BudgetEinnahme> ergebnis;
    for (const auto& art : reihenfolge)
        if (auto e = einnahmeAusPosten(art, gruppen[art], monate, mindestMonate)) ergebnis.push_back(std::move(*e));
    std::stable_sort(ergebnis.begin(), ergebnis.end(),
                     [](const BudgetEinnahme& a, const BudgetEinnahme& b) { return a.proMonat > b.proMonat; });
    return ergebnis;
}

std::vector<BudgetEinnahmeZeile> einnahmeZeilen(const std::vector<BudgetEinnahme>& einnahmen,
                                                const BudgetEinstellungen& e) {
    std::vector<BudgetEinnahmeZeile> zeilen;
    for (const auto& ein : einnahmen) {
        BudgetEinnahmeZeile z;
        z.art = ein.art;
        z.erkannt = ein.proMonat;
        const auto getippt = e.einnahmenBetrag.find(ein.art);
        z.betrag = getippt == e.einnahmenBetrag.end() ? ein.proMonat : ausDouble(getippt->second);
        // A stored selection replaces the proposals completely, so an empty one switches every
        // detected row off; without one the proposals apply.
        z.aktiv = e.einnahmen ? std::find(e.einnahmen->begin(), e.einnahmen->end(), ein.art) != e.einnahmen->end()
                              : ein.vorgeschlagen;
        z.vorgeschlagen = ein.vorgeschlagen;
        zeilen.push_back(std::move(z));
    }
    for (const auto& eigene : e.eigeneEinnahmen) {
        BudgetEinnahmeZeile z;
        z.art = eigene.name;
        z.betrag = ausDouble(eigene.betrag);
        z.aktiv = eigene.aktiv;
        z.eigene = true;
        zeilen.push_back(std::move(z));
    }
    return zeilen;
}

Dezimal einkommen(const std::vector<BudgetEinnahmeZeile>& zeilen, const BudgetEinstellungen& e) {
    // A total typed by the user replaces the rows, even when it is zero.
    if (e.summe) return ausDouble(*e.summe);
    Dezimal s;
    for (const auto& z : zeilen)
        if (z.aktiv) s = Rechnen::plus(s, z.betrag);
    return s;
}

Dezimal einkommenAusKonten(const std::vector<Konto>& liste, std::int64_t monate, std::int64_t von, std::int64_t bis) {
    static const Dezimal grenze{50};
    Dezimal s;
    for (const auto& k : liste) {
        const bool umgekehrt = k.vorzeichenUmgekehrt();
        for (const auto& b : k.buchungen) {
            if (!b.datum) continue;
            // Accounts with reversed signs are turned round first, so that the threshold tests
            // money coming in.
            const Dezimal v = umgekehrt ? -b.betrag : b.betrag;
            const std::int64_t m = Einnahmenregel::monatsIndex(b.datum->jahr, b.datum->monat);
            if (v >= grenze && m >= von && m <= bis) s = Rechnen::plus(s, v);
        }
    }
    return Rechnen::durch(s, Dezimal(std::max<std::int64_t>(monate, 1))).value_or(s);
}

std::vector<BudgetAusgabe> ausgaben(const FixeAusgaben& fixeAusgaben, const std::vector<BudgetPosten>& posten,
                                    const Dezimal& sparBetrag, const BudgetEinstellungen& e,
                                    const BudgetZeitraum& zeitraum, const Tag& heute) {
    std::vector<std::string> stichwoerter;
    for (const auto& p : posten) {
        std::string w = Unicode::klein(Unicode::trimmen(p.stichwort));
        // An empty keyword would be found in every name and drop all detected spending below.
        if (!w.empty()) stichwoerter.push_back(std::move(w));
    }
    std::vector<BudgetAusgabe> zeilen;
    for (const auto& f : fixeAusgaben.posten) {
        const std::string name = Unicode::klein(f.name);
        if (std::any_of(stichwoerter.begin(), stichwoerter.end(),
                        [&](const std::string& w) { return name.find(w) != std::string::npos; }))
            continue;
        // A monthly payment last seen before the period counts as ended. Other rhythms stay, since
        // their gaps may be longer than the period.
        if (f.rhythmus == Rhythmus::monatlich && f.letzterMonat < zeitraum.von) continue;
        zeilen.push_back(zeile(f.name, f.rhythmus, f.betrag, f.konto, wahlFuerErkannt(e, f.name, f.art)));
    }
    for (const auto& p : posten) {
        // An item still counts on its last day.
        if (p.bis && *p.bis < heute) continue;
        Wahl w;
        const auto* z = zuordnung(e, p.name);
        if (z && z->kategorie) {
            w.kategorie = *z->kategorie;
            w.kategorieGewaehlt = true;
        } else {
            w.kategorie = BudgetKategorie::raten(p.name, "");
        }
        if (z && z->gruppe) {
            w.gruppe = *z->gruppe;
            w.gruppeGewaehlt = true;
        } else {
            // Unlike detected spending, an own item brings its own group, which a merely guessed
            // category must not override; a category chosen by the user does.
            w.gruppe = z && z->kategorie ? w.kategorie.gruppe() : p.gruppe;
        }
        w.aktiv = !(z && z->aus);
        auto a = zeile(p.name, p.rhythmus, p.betrag, "", w);
        a.eigene = true;
        // Future items stay in the list but are marked, and ergebnis totals them apart.
        a.kuenftig = p.ab && heute < *p.ab;
        a.ab = p.ab;
        a.bis = p.bis;
        zeilen.push_back(std::move(a));
    }
    if (sparBetrag.vorzeichen() > 0) {
        const std::string name(sparenName);
        zeilen.push_back(zeile(name, Rhythmus::monatlich, sparBetrag, "", wahlFuerErkannt(e, name, "Sparen")));
    }
    // Canonically equivalent names sort alike: compared in their composed form.
    std::vector<std::pair<std::string, std::size_t>> schluessel;
    schluessel.reserve(zeilen.size());
    // The zero byte sorts before other characters, so titles are compared first and names only
    // within one title. The index leads back to the row.
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        schluessel.emplace_back(Unicode::nfc(zeilen[i].kategorie.titel()) + '\0' + Unicode::nfc(zeilen[i].name), i);
    std::stable_sort(schluessel.begin(), schluessel.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BudgetAusgabe> sortiert;
    sortiert.reserve(zeilen.size());
    // Each index occurs once, so no row is moved twice.
    for (const auto& [k, i] : schluessel) sortiert.push_back(std::move(zeilen[i]));
    return sortiert;
}

BudgetErgebnis ergebnis(const Dezimal& einkommen, const std::vector<BudgetAusgabe>& ausgaben) {
    BudgetErgebnis r;
    r.einkommen = einkommen;
    Dezimal gesamt;
    // Each group gets a row, also one without spending.
    for (const auto gruppe : BudgetGruppe::allCases()) {
        BudgetZeile z;
        z.gruppe = gruppe;
        for (const auto& a : ausgaben) {
            if (!a.aktiv || a.kuenftig || a.gruppe != gruppe) continue;
            const Dezimal m = a.proMonat();
            z.summe = Rechnen::plus(z.summe, m);
            auto it = std::find_if(z.kategorien.begin(), z.kategorien.end(),
                                   [&](const BudgetKategorieSumme& k) { return k.kategorie == a.kategorie; });
            if (it == z.kategorien.end())
                z.kategorien.push_back({a.kategorie, m});
            else
                it->summe = Rechnen::plus(it->summe, m);
        }
        std::stable_sort(z.kategorien.begin(), z.kategorien.end(),
                         [](const BudgetKategorieSumme& a, const BudgetKategorieSumme& b) { return a.summe > b.summe; });
        // The share is a fraction, 1200 of 3000 giving 0.4; without positive income it is left
        // unset.
        if (einkommen.vorzeichen() > 0)
            if (const auto anteil = Rechnen::durch(z.summe, einkommen)) z.anteil = anteil->alsDouble();
        gesamt = Rechnen::plus(gesamt, z.summe);
        r.zeilen.push_back(std::move(z));
    }
    for (const auto& a : ausgaben)
        if (a.aktiv && a.kuenftig) r.kuenftig = Rechnen::plus(r.kuenftig, a.proMonat());
    // Can be negative when spending exceeds income; future items are not deducted.
    r.uebrig = Rechnen::plus(einkommen, -gesamt);
    return r;
}

}  // namespace Budget
