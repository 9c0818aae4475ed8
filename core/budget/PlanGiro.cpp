#include "core/budget/PlanGiro.h"

#include <cmath>

#include <utf8proc.h>

#include "core/basis/Unicode.h"
#include "core/budget/BudgetPlanDatei.h"
#include "core/budget/Rechnen.h"

namespace PlanGiro {

std::string normalisiert(std::string_view text) {
    const std::string klein = Unicode::klein(text);
    std::string r;
    r.reserve(klein.size());
    for (std::size_t p = 0; p < klein.size();) {
        const std::size_t start = p;
        const char32_t c = Unicode::naechster(klein, p);
        const auto k = utf8proc_category(static_cast<utf8proc_int32_t>(c));
        const bool leer = c == '\t' || Unicode::istZeilenumbruch(c) || k == UTF8PROC_CATEGORY_ZS ||
                          k == UTF8PROC_CATEGORY_ZL || k == UTF8PROC_CATEGORY_ZP;
        if (!leer) r.append(klein, start, p - start);
    }
    return r;
}

namespace {

// Letters and digits, as a word of its own ends at anything else.
bool wortzeichen(std::string_view text, std::size_t pos) {
    std::size_t p = pos;
    const char32_t c = Unicode::naechster(text, p);
    const auto k = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return (k >= UTF8PROC_CATEGORY_LU && k <= UTF8PROC_CATEGORY_LO) || k == UTF8PROC_CATEGORY_ND;
}

bool wortVorher(std::string_view text, std::size_t pos) {
    if (pos == 0) return false;
    std::size_t start = pos - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return wortzeichen(text, start);
}

// The position is the cell's start or follows a label ("Buchungstext: ", "Verwendungszweck=").
bool amAnfangOderNachLabel(std::string_view text, std::size_t pos) {
    std::size_t vor = pos;
    while (vor > 0 && text[vor - 1] == ' ') --vor;
    return vor == 0 || text[vor - 1] == ':' || text[vor - 1] == '=';
}

// An ATM's number "GA NR00001234": "ga nr" and a digit right after it, at the start or after a
// label. "GA Versicherung" or "Kd-Nr: GA 123" are none.
bool gaNummer(std::string_view text) {
    for (auto pos = text.find("ga nr"); pos != std::string_view::npos; pos = text.find("ga nr", pos + 1)) {
        const std::size_t ziffer = pos + 5;
        if (ziffer < text.size() && text[ziffer] >= '0' && text[ziffer] <= '9' && amAnfangOderNachLabel(text, pos))
            return true;
    }
    return false;
}

// "ATM" as the cell's last word ("Sparkasse Musterstadt ATM"); in front of a name it names a firm.
bool atmZuletzt(std::string_view text) {
    std::size_t ende = text.size();
    while (ende > 0 && (text[ende - 1] == ' ' || text[ende - 1] == '.' || text[ende - 1] == ',')) --ende;
    if (ende < 3 || text.substr(ende - 3, 3) != "atm") return false;
    return ende == 3 || !wortVorher(text, ende - 3);
}

// The compound cash words, hyphens and white space left out ("Bargeld-Auszahlung").
std::string ohneBindestrich(std::string_view text) {
    std::string r = normalisiert(text);
    std::erase(r, '-');
    return r;
}

}  // namespace

bool istBargeld(const Buchung& buchung) {
    static constexpr std::string_view woerter[] = {"bargeldauszahlung", "bargeldabhebung", "barauszahlung",
                                                   "barabhebung",       "geldautomat",     "ga//"};
    // Art, Beschreibung, Gegenpartei and Referenz: each layout puts the cash mark elsewhere.
    for (std::size_t i : {3u, 4u, 7u, 8u}) {
        const std::string_view zelle = buchung.zelle(i);
        if (zelle.empty()) continue;
        const std::string text = ohneBindestrich(zelle);
        for (std::string_view w : woerter)
            if (text.find(w) != std::string::npos) return true;
        const std::string klein = Unicode::klein(Unicode::trimmen(zelle));
        if (gaNummer(klein)) return true;
        // N26's category; a firm's name holds the word too ("Bargeld-Service GmbH").
        if (i == 3 && klein == "bargeld") return true;
        if ((i == 4 || i == 7) && atmZuletzt(klein)) return true;
    }
    return false;
}

bool Aenderung::auffaellig() const {
    const std::int64_t unterschied = nachher > vorher ? nachher - vorher : vorher - nachher;
    return unterschied * 2 > vorher;
}

namespace {

// A booking of an open giro account up to the day, with its searched text normalised once.
struct Kandidat {
    const Buchung* buchung;
    std::string text;
};

std::vector<Kandidat> kandidaten(const std::vector<Konto>& konten, const Tag& tag) {
    std::vector<Kandidat> v;
    for (const auto& k : konten) {
        if (k.geschlossen || Unicode::klein(k.dateiname).find("giro") == std::string::npos) continue;
        for (const auto& b : k.buchungen) {
            if (!b.datum || tag < *b.datum || b.betrag.vorzeichen() == 0 || istBargeld(b)) continue;
            std::string text;
            for (std::size_t i : {4u, 7u, 8u})
                if (b.zellen.size() > i) text += b.zellen[i];
            v.push_back({&b, normalisiert(text)});
        }
    }
    return v;
}

struct Treffer {
    std::int64_t cent = 0;
    Tag datum;
    std::vector<const Buchung*> buchungen;
};

std::optional<Treffer> letzte(std::string_view stichwort, bool einnahme, const std::vector<Kandidat>& alle) {
    const std::string w = normalisiert(stichwort);
    if (w.empty()) return std::nullopt;
    std::vector<const Buchung*> tag;
    for (const auto& [b, text] : alle) {
        if (einnahme ? b->betrag.vorzeichen() <= 0 : b->betrag.vorzeichen() >= 0) continue;
        if (!tag.empty() && *b->datum < *tag.front()->datum) continue;
        if (text.find(w) == std::string::npos) continue;
        // A later day starts anew; more of the same day (two rates of one loan) add up.
        if (!tag.empty() && *tag.front()->datum < *b->datum) tag.clear();
        tag.push_back(b);
    }
    if (tag.empty()) return std::nullopt;
    Dezimal summe;
    for (const Buchung* b : tag) summe = Rechnen::plus(summe, b->betrag.betragswert());
    const auto hundertfach = Rechnen::mal(summe, Dezimal(100));
    if (!hundertfach) return std::nullopt;
    const double cents = std::round(hundertfach->alsDouble());
    // An amount beyond 64 bits of cents changes nothing.
    if (!std::isfinite(cents) || cents >= 9223372036854775808.0) return std::nullopt;
    return Treffer{static_cast<std::int64_t>(cents), *tag.front()->datum, std::move(tag)};
}

}  // namespace

std::optional<std::pair<std::int64_t, Tag>> letzteBuchung(std::string_view stichwort, bool einnahme,
                                                         const std::vector<Konto>& konten, const Tag& tag) {
    if (normalisiert(stichwort).empty() || konten.empty()) return std::nullopt;
    const auto t = letzte(stichwort, einnahme, kandidaten(konten, tag));
    if (!t) return std::nullopt;
    return std::pair{t->cent, t->datum};
}

std::vector<Aenderung> aenderungen(Tabelle& tabelle, const std::map<std::string, std::string>& stichwoerter,
                                   const std::vector<Konto>& konten, const Tag& tag) {
    std::vector<Aenderung> r;
    if (stichwoerter.empty() || konten.empty()) return r;
    // Every booking's text is normalised once for all keywords.
    const std::vector<Kandidat> alle = kandidaten(konten, tag);
    for (auto eintrag : BudgetPlanDatei::eintraege(tabelle)) {
        const auto wort = stichwoerter.find(eintrag.id);
        if (wort == stichwoerter.end()) continue;
        const auto treffer = letzte(wort->second, eintrag.einnahme, alle);
        if (!treffer || treffer->cent <= 0 || treffer->cent == eintrag.cent) continue;
        Aenderung a{eintrag.id, eintrag.name, eintrag.cent, treffer->cent, treffer->datum, {}};
        for (const Buchung* b : treffer->buchungen) {
            const std::string_view text = b->beschreibung().empty() ? b->gegenpartei() : b->beschreibung();
            a.texte.emplace_back(Unicode::trimmen(text));
        }
        // A jump waits for the user: a withdrawal without a cash word may share the keyword.
        if (!a.auffaellig()) {
            eintrag.cent = treffer->cent;
            BudgetPlanDatei::eintragSchreiben(tabelle, eintrag);
        }
        r.push_back(std::move(a));
    }
    return r;
}

std::vector<std::string> betraegeAktualisieren(Tabelle& tabelle, const std::map<std::string, std::string>& stichwoerter,
                                               const std::vector<Konto>& konten, const Tag& tag) {
    std::vector<std::string> namen;
    for (auto& a : aenderungen(tabelle, stichwoerter, konten, tag))
        if (!a.auffaellig()) namen.push_back(std::move(a.name));
    return namen;
}

bool uebernehmen(Tabelle& tabelle, const Aenderung& aenderung) {
    for (auto eintrag : BudgetPlanDatei::eintraege(tabelle)) {
        if (eintrag.id != aenderung.id) continue;
        // Changed meanwhile (by hand or on the phone): the offer no longer fits.
        if (eintrag.cent != aenderung.vorher) return false;
        eintrag.cent = aenderung.nachher;
        BudgetPlanDatei::eintragSchreiben(tabelle, eintrag);
        return true;
    }
    return false;
}

}  // namespace PlanGiro
