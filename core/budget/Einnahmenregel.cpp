#include "core/budget/Einnahmenregel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>

#include <utf8proc.h>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/budget/Rechnen.h"

namespace Einnahmenregel {

namespace {

constexpr std::array<std::string_view, 13> stoppWoerter{
    "end-to-end-ref.", "kundenreferenz", "mandatsreferenz", "gutschrift", "gehalt", "lohn", "lohn/gehalt",
    "payroll", "abschlag", "ref.", "buchung", "vorg.", "transaction"};
constexpr std::array<std::string_view, 11> rechtsformen{"gmbh", "ag", "se", "kg", "co", "mbh",
                                                        "ug", "ohg", "gbr", "e.v.", "&"};
constexpr std::array<std::string_view, 12> monateKlein{"jan", "feb", "mär", "apr", "mai", "jun",
                                                       "jul", "aug", "sep", "okt", "nov", "dez"};

// Words that mark a credit as pay, as words of their own with case ignored; umlauts and ß
// written out (ausgeschriebenKlein below), so "BEZUEGE" and "Bezüge" are one word.
constexpr std::array<std::string_view, 11> lohnWoerter{
    "gehalt", "lohn", "lohn/gehalt", "bezuege", "versorgungsbezuege", "entgelt", "besoldung", "verguetung",
    "rente", "pension", "payroll"};
// Words of a refund: money back is no income.
constexpr std::array<std::string_view, 6> erstattungsWoerter{"erstattung", "rueckerstattung", "retoure",
                                                             "retour",     "rueckzahlung",    "storno"};
constexpr std::array<std::string_view, 13> monateLang{"januar",  "februar", "maerz",    "april",   "mai",
                                                      "juni",    "juli",    "august",   "september", "oktober",
                                                      "november", "dezember", "jaenner"};
// The pieces of a booking kind that banks write where a payer could stand ("GUTSCHR. UEBERWEISUNG").
constexpr std::array<std::string_view, 19> buchungsarten{
    "gutschrift", "gutschr", "überweisung", "ueberweisung", "überw", "ueberw", "überweisungsgutschrift",
    "ueberweisungsgutschrift", "sepa", "dauerauftrag", "dauerauftr", "echtzeitüberweisung",
    "echtzeitueberweisung", "echtzeit", "eingang", "zahlungseingang", "umbuchung", "einzahlung", "gutschriftsbuchung"};

// Lower-cased, umlauts and ß written out as banks without them write them: "Bezüge" and
// "BEZUEGE" both give "bezuege".
std::string ausgeschriebenKlein(std::string_view text) {
    const std::string n = Unicode::nfc(Unicode::klein(text));
    std::string r;
    r.reserve(n.size() + 8);
    for (std::size_t p = 0; p < n.size();) {
        const std::size_t start = p;
        switch (Unicode::naechster(n, p)) {
            case U'\u00e4': r += "ae"; break;
            case U'\u00f6': r += "oe"; break;
            case U'\u00fc': r += "ue"; break;
            case U'\u00df':
            case U'\u1e9e': r += "ss"; break;
            default: r.append(n, start, p - start);
        }
    }
    return r;
}

template <std::size_t N>
bool enthalten(const std::array<std::string_view, N>& liste, std::string_view wort) {
    return std::find(liste.begin(), liste.end(), wort) != liste.end();
}

bool enthaeltTeil(std::string_view text, std::string_view teil) { return text.find(teil) != std::string_view::npos; }

bool istZiffernartig(char32_t c) {
    const auto k = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return k == UTF8PROC_CATEGORY_ND || k == UTF8PROC_CATEGORY_NL || k == UTF8PROC_CATEGORY_NO;
}

bool enthaeltZiffer(std::string_view wort) {
    for (std::size_t p = 0; p < wort.size();)
        if (istZiffernartig(Unicode::naechster(wort, p))) return true;
    return false;
}

// Letters, marks, digits and connectors, as a regular expression's \w sees them.
bool istWortzeichen(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_PC:
            return true;
        default:
            return false;
    }
}

// The word occurs with a word boundary on both sides.
bool enthaeltWort(std::string_view text, std::string_view wort) {
    for (auto pos = text.find(wort); pos != std::string_view::npos; pos = text.find(wort, pos + 1)) {
        bool grenzeVor = true;
        if (pos > 0) {
            std::size_t start = pos - 1;
            while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
            std::size_t p = start;
            grenzeVor = !istWortzeichen(Unicode::naechster(text, p));
        }
        bool grenzeNach = true;
        if (pos + wort.size() < text.size()) {
            std::size_t p = pos + wort.size();
            grenzeNach = !istWortzeichen(Unicode::naechster(text, p));
        }
        if (grenzeVor && grenzeNach) return true;
    }
    return false;
}

std::vector<std::string_view> anLeerzeichen(std::string_view text) {
    std::vector<std::string_view> teile;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j > i) teile.push_back(text.substr(i, j - i));
        i = j;
    }
    return teile;
}

std::string ohneZeilenvorschub(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

bool istBeschreibung(const Buchung& b) { return b.zellen.size() >= 5 && !b.zellen[4].empty(); }

// The booking text: "Beschreibung" when it has content, else "Gegenpartei".
std::string_view buchungsText(const Buchung& b) {
    if (b.zellen.size() >= 5 && !b.zellen[4].empty()) return b.zellen[4];
    if (b.zellen.size() >= 8) return b.zellen[7];
    return {};
}

// The known kinds by their lower-cased form, for mapping many kinds.
class BekannteArten {
public:
    explicit BekannteArten(const std::set<std::string>& arten) {
        for (const auto& k : arten) {
            auto [it, neu] = nachKlein_.emplace(Unicode::klein(k), k);
            // Of two kinds that differ in case only, the smaller by code points, so that
            // the result does not depend on the set's order.
            if (!neu && k < it->second) it->second = k;
        }
    }

    std::string abbilden(std::string_view art) const {
        if (nachKlein_.empty()) return std::string(art);
        const std::string a = Unicode::klein(art);
        if (auto it = nachKlein_.find(a); it != nachKlein_.end()) return it->second;
        // The longest known kind that the kind begins with, followed by a blank.
        for (std::size_t i = a.size(); i-- > 0;) {
            if (a[i] != ' ') continue;
            if (auto it = nachKlein_.find(a.substr(0, i)); it != nachKlein_.end()) return it->second;
        }
        return std::string(art);
    }

private:
    std::unordered_map<std::string, std::string> nachKlein_;
};

std::set<std::string> bekannteArtenAus(const Tabelle& einnahmen) {
    std::set<std::string> arten;
    for (const auto& z : einnahmen.zeilen) {
        if (z.size() < 2) continue;
        const auto art = Unicode::trimmen(z[1]);
        if (!art.empty()) arten.emplace(art);
    }
    return arten;
}

std::optional<std::int64_t> mittagSekunden(const Tag& tag) {
    const auto zeit = tag.datum();
    if (zeit == std::chrono::system_clock::time_point::min()) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(zeit.time_since_epoch()).count();
}

}  // namespace

std::int64_t monatsIndex(std::int64_t jahr, std::int64_t monat) { return jahr * 12 + monat - 1; }

std::string datumsText(std::int64_t jahr, std::int64_t monat) {
    // Callers pass a month of a real date; anything else is folded into the year.
    const std::int64_t index = monatsIndex(jahr, monat);
    std::int64_t j = index / 12, m = index % 12;
    if (m < 0) {
        m += 12;
        --j;
    }
    return std::to_string(j + 10000) + " " + std::string(monatsNamen[static_cast<std::size_t>(m)]);
}

std::optional<std::int64_t> monatLesen(std::string_view text) {
    const auto teile = anLeerzeichen(text);
    if (teile.size() < 2) return std::nullopt;
    auto jahr = Werte::ganzzahl(teile[0]);
    if (!jahr) return std::nullopt;
    if (*jahr >= 10000) *jahr -= 10000;
    // A month name is a few letters; a longer piece is only looked at by its front.
    const std::string name = Unicode::nfc(Unicode::klein(teile[1].substr(0, 64)));
    std::int64_t monat = 0;
    if (name.starts_with("mrz")) {
        monat = 3;
    } else {
        for (std::size_t i = 0; i < monateKlein.size() && monat == 0; ++i)
            if (name.starts_with(monateKlein[i])) monat = static_cast<std::int64_t>(i) + 1;
    }
    if (monat == 0) return std::nullopt;
    std::int64_t index = 0;
    if (__builtin_mul_overflow(*jahr, 12, &index) || __builtin_add_overflow(index, monat - 1, &index))
        return std::nullopt;
    return index;
}

std::string betragText(const Dezimal& betrag) {
    const std::string zahl = Rechnen::zweiStellenHalbGerade(betrag);
    const bool negativ = zahl.starts_with('-');
    const std::string_view ohne = std::string_view(zahl).substr(negativ ? 1 : 0);
    const auto punkt = ohne.find('.');
    const std::string_view ganz = ohne.substr(0, punkt), bruch = ohne.substr(punkt + 1);
    std::string r;
    if (negativ) r += '-';
    for (std::size_t i = 0; i < ganz.size(); ++i) {
        if (i > 0 && (ganz.size() - i) % 3 == 0) r += '.';
        r += ganz[i];
    }
    r += ',';
    r += bruch;
    r += " \xE2\x82\xAC";
    return r;
}

std::optional<std::string> zahlerName(std::string_view text) {
    // Line feeds count as blanks; the words are walked in place.
    const auto trenner = [](char c) { return c == ' ' || c == '\n'; };
    std::string name;
    int gesammelt = 0;
    std::size_t i = 0;
    while (i < text.size() && gesammelt < 3) {
        while (i < text.size() && trenner(text[i])) ++i;
        std::size_t j = i;
        while (j < text.size() && !trenner(text[j])) ++j;
        if (j == i) break;
        const std::string_view wort = text.substr(i, j - i);
        i = j;
        const std::string w = Unicode::klein(wort);
        if (enthalten(stoppWoerter, w) || enthaeltZiffer(w) || w == "-") break;
        if (enthalten(rechtsformen, w)) continue;
        if (gesammelt > 0) name += ' ';
        name += wort;
        ++gesammelt;
    }
    if (gesammelt == 0) return std::nullopt;
    return name;
}

namespace {

// The word without the punctuation around it ("Lohn," "November:"), lower-cased, umlauts written out.
std::string kern(std::string_view wort) {
    const std::string w = ausgeschriebenKlein(wort);
    const auto rand = [](char c) { return c == ',' || c == '.' || c == ':' || c == ';' || c == '(' || c == ')' || c == '"'; };
    std::size_t a = 0, b = w.size();
    while (a < b && rand(w[a])) ++a;
    while (b > a && rand(w[b - 1])) --b;
    return w.substr(a, b - a);
}

template <std::size_t N>
bool nenntWort(std::string_view text, const std::array<std::string_view, N>& woerter) {
    const std::string l = ausgeschriebenKlein(text);
    return std::any_of(woerter.begin(), woerter.end(), [&](std::string_view w) { return enthaeltWort(l, w); });
}

// The text names pay: a pay word of its own somewhere in it, in any spelling.
bool nenntLohn(std::string_view text) { return nenntWort(text, lohnWoerter); }
// The text names a refund ("Erstattung Retoure 4711", "RUECKZAHLUNG Bestellung").
bool nenntErstattung(std::string_view text) { return nenntWort(text, erstattungsWoerter); }

// Every piece of the name is part of a booking kind ("GUTSCHR. UEBERWEISUNG", "SEPA-Überweisung").
bool nurBuchungsart(std::string_view name) {
    bool irgendeins = false;
    for (const auto wort : anLeerzeichen(name)) {
        const std::string w = Unicode::nfc(Unicode::klein(wort));
        std::size_t i = 0;
        while (i < w.size()) {
            std::size_t j = w.find_first_of(".-/", i);
            if (j == std::string::npos) j = w.size();
            if (j > i) {
                if (!enthalten(buchungsarten, std::string_view(w).substr(i, j - i))) return false;
                irgendeins = true;
            }
            i = j + 1;
        }
    }
    return irgendeins;
}

// The payer of a credit: as zahlerName, and pay words and month names stop too; a name that is
// only a booking kind names no payer.
std::optional<std::string> zahlerEinerGutschrift(std::string_view text) {
    const std::string zeile = ohneZeilenvorschub(text);
    std::string gekuerzt;
    for (const auto wort : anLeerzeichen(zeile)) {
        const std::string k = kern(wort);
        if (enthalten(lohnWoerter, k) || enthalten(monateLang, k) || enthalten(erstattungsWoerter, k)) break;
        if (!gekuerzt.empty()) gekuerzt += ' ';
        gekuerzt += wort;
    }
    auto name = zahlerName(gekuerzt);
    if (name && nurBuchungsart(*name)) return std::nullopt;
    return name;
}

// The payer named in a payer field (counterparty, "Auftraggeber: …"): a name as the payer names
// itself, so a pay word in it stays ("Landesamt fuer Besoldung"); a refund word or a booking
// kind names no payer.
std::optional<std::string> zahlerDesFeldes(std::string_view feld) {
    const std::string zeile = ohneZeilenvorschub(feld);
    std::string gekuerzt;
    for (const auto wort : anLeerzeichen(zeile)) {
        if (enthalten(erstattungsWoerter, kern(wort))) break;
        if (!gekuerzt.empty()) gekuerzt += ' ';
        gekuerzt += wort;
    }
    auto name = zahlerName(gekuerzt);
    if (name && nurBuchungsart(*name)) return std::nullopt;
    return name;
}

// The kind a counterparty gives by itself: the payer of a built-in kind.
std::optional<std::string> bekannterZahler(std::string_view gegenpartei) {
    const std::string l = Unicode::klein(gegenpartei);
    if (enthaeltTeil(l, "kindergeld") || enthaeltTeil(l, "familienkasse") || enthaeltTeil(l, "familien kasse"))
        return "Kindergeld";
    if (enthaeltTeil(l, "elterngeld")) return "Elterngeld";
    if (enthaeltTeil(l, "finanzamt")) return "Steuern";
    return std::nullopt;
}

// "Auftraggeber: Nordwind GmbH Buchungstext: Gehalt": the payer field of a layout that puts
// labelled fields into one text, up to the next label.
std::optional<std::string> auftraggeberFeld(std::string_view text) {
    const auto woerter = anLeerzeichen(text);
    if (woerter.empty()) return std::nullopt;
    const std::string erstes = Unicode::klein(woerter[0]);
    static constexpr std::string_view label = "auftraggeber:";
    if (!erstes.starts_with(label)) return std::nullopt;
    std::string feld(woerter[0].substr(label.size()));
    for (std::size_t i = 1; i < woerter.size(); ++i) {
        if (woerter[i].ends_with(':')) break;
        if (!feld.empty()) feld += ' ';
        feld += woerter[i];
    }
    return feld;
}

}  // namespace

std::optional<std::string> artAusText(const Buchung& buchung) {
    const std::string text = ohneZeilenvorschub(buchungsText(buchung));
    // Description and purpose: the built-in kinds and the mark of pay are read from both.
    const std::string zweck = ohneZeilenvorschub(buchung.referenz());
    const std::string l = Unicode::klein(text) + " | " + Unicode::klein(zweck);
    if (enthaeltTeil(l, "kaution")) return std::nullopt;
    if (enthaeltTeil(l, "kindergeld") || enthaeltTeil(l, "familienkasse") || enthaeltTeil(l, "familien kasse"))
        return "Kindergeld";
    if (enthaeltTeil(l, "elterngeld")) return "Elterngeld";
    if (enthaeltTeil(l, "finanzamt") || enthaeltTeil(l, "steuererstattung")) return "Steuern";
    if (enthaeltWort(l, "miete") || enthaeltWort(l, "mietzahlung")) return "Miete";
    // Money back from a shop or a landlord: a refund word in description or purpose, and no pay.
    const std::string beschreibung = ohneZeilenvorschub(buchung.beschreibung());
    if ((nenntErstattung(beschreibung) || nenntErstattung(zweck)) && !nenntLohn(beschreibung) && !nenntLohn(zweck))
        return std::nullopt;
    const auto feld = auftraggeberFeld(text);
    if (!feld) {
        if (auto name = zahlerEinerGutschrift(text)) return name;
        if (!istBeschreibung(buchung)) return std::nullopt;
    }
    // The payer field: read when it pays a built-in kind or when description or purpose name pay
    // (a refund "Gutschrift 4711" from a shop is no income).
    const std::string zahler = feld ? *feld : ohneZeilenvorschub(buchung.gegenpartei());
    if (auto art = bekannterZahler(zahler)) return art;
    if (!nenntLohn(text) && !nenntLohn(zweck)) return std::nullopt;
    return zahlerDesFeldes(zahler);
}

std::set<std::string> inhaberNamen(const std::vector<Konto>& konten) {
    std::set<std::string> namen;
    for (const auto& k : konten) {
        std::string_view n = k.dateiname;
        if (n.ends_with(".csv")) n.remove_suffix(4);
        const auto teile = Unicode::teilen(n, '_');
        if (teile.empty()) continue;
        for (const auto stueck : Unicode::teilen(teile.back(), '-'))
            if (Unicode::graphemAnzahl(stueck) >= 3) namen.insert(Unicode::klein(stueck));
    }
    return namen;
}

BetragsIndex buchungenNachBetrag(const std::vector<Konto>& konten, bool gutschriften) {
    BetragsIndex index;
    for (const auto& k : konten) {
        const bool umgekehrt = k.vorzeichenUmgekehrt();
        for (const auto& b : k.buchungen) {
            if (!b.datum) continue;
            const int v = umgekehrt ? -b.betrag.vorzeichen() : b.betrag.vorzeichen();
            if (gutschriften ? v <= 0 : v >= 0) continue;
            index[b.betrag.betragswert()].push_back({*b.datum, k.dateiname});
        }
    }
    return index;
}

std::string kanonischeArt(std::string_view art, const std::set<std::string>& bekannteArten) {
    return BekannteArten(bekannteArten).abbilden(art);
}

Gegenbuchungen::Gegenbuchungen(const std::vector<Konto>& konten, bool gutschriften) {
    dateien_.reserve(konten.size());
    std::size_t anzahl = 0;
    for (const auto& k : konten) anzahl += k.buchungen.size();
    eintraege_.reserve(anzahl);
    for (std::uint32_t i = 0; i < konten.size(); ++i) {
        const auto& k = konten[i];
        dateien_.push_back(k.dateiname);
        const bool umgekehrt = k.vorzeichenUmgekehrt();
        for (const auto& b : k.buchungen) {
            if (!b.datum) continue;
            const int v = umgekehrt ? -b.betrag.vorzeichen() : b.betrag.vorzeichen();
            if (gutschriften ? v <= 0 : v >= 0) continue;
            const auto [it, neu] = nummern_.try_emplace(b.betrag.betragswert(), static_cast<std::uint32_t>(nummern_.size()));
            eintraege_.push_back({it->second, i, b.datum->tageszahl()});
        }
    }
    std::sort(eintraege_.begin(), eintraege_.end(), [](const Eintrag& a, const Eintrag& b) {
        return a.betrag != b.betrag ? a.betrag < b.betrag : a.tageszahl < b.tageszahl;
    });
    bereiche_.assign(nummern_.size(), {0, 0});
    for (std::size_t i = 0; i < eintraege_.size();) {
        std::size_t j = i;
        while (j < eintraege_.size() && eintraege_[j].betrag == eintraege_[i].betrag) ++j;
        bereiche_[eintraege_[i].betrag] = {i, j};
        i = j;
    }
}

bool Gegenbuchungen::gefunden(const Dezimal& betrag, const Tag& tag, std::string_view datei) const {
    const auto it = nummern_.find(betrag.betragswert());
    if (it == nummern_.end()) return false;
    const auto [von, bis] = bereiche_[it->second];
    const auto anfang = eintraege_.begin() + static_cast<std::ptrdiff_t>(von);
    const auto ende = eintraege_.begin() + static_cast<std::ptrdiff_t>(bis);
    const std::int64_t t = tag.tageszahl();
    auto pos = std::lower_bound(anfang, ende, t - 5,
                                [](const Eintrag& e, std::int64_t wert) { return e.tageszahl < wert; });
    for (; pos != ende && pos->tageszahl <= t + 5; ++pos) {
        if (dateien_[pos->konto] == datei) continue;
        const std::int64_t tage = pos->tageszahl > t ? pos->tageszahl - t : t - pos->tageszahl;
        // Four days apart are always within the limit, six never; at five a clock
        // change between the two noons decides.
        if (tage <= 4) return true;
        const auto a = mittagSekunden(tag), b = mittagSekunden(Tag::ausTageszahl(pos->tageszahl));
        if (a && b && (*a > *b ? *a - *b : *b - *a) <= 432000) return true;
    }
    return false;
}

std::vector<Posten> posten(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                           const std::set<std::string>& bekannteArten, std::int64_t jahr, std::int64_t monat,
                           bool mitMonat, const std::vector<EinnahmenArtRegel>& regeln) {
    std::vector<Posten> ergebnis;
    if (konten.empty()) return ergebnis;
    const std::int64_t r = monatsIndex(jahr, monat);
    const std::int64_t von = r - monateZurueck, bis = mitMonat ? r : r - 1;
    const std::set<std::string> inhaber = inhaberNamen(alleKonten);
    const Gegenbuchungen lastschriften(alleKonten, false);
    const EinnahmenRegelSatz satz(regeln);
    const BekannteArten bekannt(bekannteArten);
    const Dezimal grenzeSteuer = -grossBetrag;

    struct TextArt {
        bool gueltig = false;  // an income unless amount or transfer rule it out
        bool steuern = false;
        std::string art;
    };
    const auto artFuer = [&](const Buchung& b) {
        TextArt a;
        const auto text = artAusText(b);
        if (!text) return a;
        const std::string klein = Unicode::klein(*text);
        // Money from one of the household's own persons.
        if (std::any_of(inhaber.begin(), inhaber.end(),
                        [&](const std::string& n) { return enthaeltTeil(klein, n); }))
            return a;
        const auto* regel = satz.passend(klein);
        if (regel && regel->ignorieren) return a;
        a.gueltig = true;
        a.steuern = *text == "Steuern";
        a.art = bekannt.abbilden(regel && !regel->art.empty() ? regel->art : *text);
        return a;
    };
    // Kind and tests depend on the booking text, the purpose and, behind a description without
    // payer, the counterparty; all recur.
    struct TextSchluessel {
        std::string_view text, gegenpartei, zweck;
        bool operator==(const TextSchluessel&) const = default;
    };
    struct TextHash {
        std::size_t operator()(const TextSchluessel& k) const {
            const std::hash<std::string_view> h;
            return (h(k.text) * 31 + h(k.gegenpartei)) * 31 + h(k.zweck);
        }
    };
    std::unordered_map<TextSchluessel, TextArt, TextHash> jeText;

    std::size_t hoechstens = 0;
    for (const auto& konto : konten)
        for (const auto& b : konto.buchungen) hoechstens += b.betrag.vorzeichen() > 0 || b.betrag <= grenzeSteuer;
    ergebnis.reserve(hoechstens);
    jeText.reserve(hoechstens);

    for (const auto& konto : konten) {
        for (const auto& b : konto.buchungen) {
            if (!b.datum) continue;
            const std::int64_t m = monatsIndex(b.datum->jahr, b.datum->monat);
            if (m < von || m > bis) continue;
            // Small debits are never incomes, whatever their text; most bookings end here.
            if (b.betrag.vorzeichen() <= 0 && b.betrag > grenzeSteuer) continue;
            auto [gemerkt, neu] = jeText.try_emplace(
                TextSchluessel{buchungsText(b), istBeschreibung(b) ? std::string_view(b.gegenpartei()) : std::string_view(),
                               std::string_view(b.referenz())});
            if (neu) gemerkt->second = artFuer(b);
            const auto& art = gemerkt->second;
            if (!art.gueltig) continue;
            if (b.betrag.vorzeichen() > 0) {
                if (lastschriften.gefunden(b.betrag, *b.datum, konto.dateiname)) continue;
            } else if (!art.steuern || b.betrag > grenzeSteuer) {
                continue;
            }
            ergebnis.push_back({m, art.art, b.betrag, b.datum->jahr});
        }
    }
    return ergebnis;
}

std::map<std::string, Dezimal> gruppieren(const std::vector<Posten>& posten, std::int64_t r) {
    std::unordered_map<std::string, std::map<std::int64_t, Dezimal>> summen;
    for (const auto& p : posten) {
        if (p.betrag.vorzeichen() <= 0 || p.monat < r - 12 || p.monat > r - 1) continue;
        auto& s = summen[p.art][p.monat];
        s = Rechnen::plus(s, p.betrag);
    }
    static const Dezimal unten = *Dezimal::lesen("0.9"), oben = *Dezimal::lesen("1.1");
    std::map<std::string, Dezimal> ergebnis;
    for (const auto& [art, monate] : summen) {
        std::vector<Dezimal> werte;
        werte.reserve(monate.size());
        for (const auto& [m, s] : monate) werte.push_back(s);
        std::sort(werte.begin(), werte.end());
        const Dezimal typisch = werte[werte.size() / 2];
        if (typisch < mindestBetrag) continue;
        const auto bandUnten = Rechnen::mal(unten, typisch), bandOben = Rechnen::mal(oben, typisch);
        const auto imBand = bandUnten && bandOben ? std::count_if(werte.begin(), werte.end(), [&](const Dezimal& v) {
            return *bandUnten <= v && v <= *bandOben;
        }) : 0;
        if (werte.size() > 5 || imBand > 2) ergebnis.emplace(art, typisch);
    }
    return ergebnis;
}

Erwartung erwartung(const std::string& art, const Dezimal& betrag, const std::vector<Posten>& posten,
                    std::int64_t r) {
    Dezimal gebucht;
    for (const auto& p : posten)
        if (p.art == art && p.monat == r && p.betrag.vorzeichen() > 0) gebucht = Rechnen::plus(gebucht, p.betrag);
    Erwartung e{art, betrag, std::nullopt};
    if (!gebucht.istNull()) e.gebucht = gebucht;
    return e;
}

std::vector<Erwartung> wiederkehrende(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                                      const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln,
                                      std::int64_t jahr, std::int64_t monat) {
    const auto p = posten(konten, alleKonten, bekannteArtenAus(einnahmen), jahr, monat, true, regeln);
    const std::int64_t r = monatsIndex(jahr, monat);
    const auto gruppen = gruppieren(p, r);
    std::vector<std::pair<std::string, Dezimal>> sortiert(gruppen.begin(), gruppen.end());
    // Largest first; equal amounts in the order of their kinds.
    std::stable_sort(sortiert.begin(), sortiert.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<Erwartung> ergebnis;
    ergebnis.reserve(sortiert.size());
    for (const auto& [art, betrag] : sortiert) ergebnis.push_back(erwartung(art, betrag, p, r));
    return ergebnis;
}

Tabelle normalisieren(const Tabelle& einnahmen) {
    const auto leer = [](const Zeile& z) {
        return std::all_of(z.begin(), z.end(), [](const std::string& c) { return Unicode::trimmen(c).empty(); });
    };
    if (einnahmen.kopf.size() < 4 && std::none_of(einnahmen.zeilen.begin(), einnahmen.zeilen.end(), leer))
        return einnahmen;
    Tabelle t = einnahmen;
    if (t.kopf.size() >= 4) t.kopf.resize(3);
    t.zeilen.clear();
    for (const auto& z : einnahmen.zeilen) {
        Zeile neu(3);
        for (std::size_t i = 0; i < 3 && i < z.size(); ++i) neu[i] = z[i];
        if (!leer(neu)) t.zeilen.push_back(std::move(neu));
    }
    return t;
}

namespace {

using Summen = std::map<std::pair<std::int64_t, std::string>, Dezimal>;

// The taken postings (regular kinds, and yearly kinds' large payments) summed per month and kind,
// ordered by month, then kind in code-point order.
Summen genommeneSummen(const std::vector<Posten>& p, std::int64_t r) {
    const auto regelmaessig = gruppieren(p, r);
    std::unordered_map<std::string, std::set<std::int64_t>> grosseJahre;
    for (const auto& q : p)
        if (q.betrag >= grossBetrag) grosseJahre[q.art].insert(q.jahr);
    Summen summen;
    for (const auto& q : p) {
        bool nehmen = regelmaessig.count(q.art) > 0;
        if (!nehmen && q.betrag.betragswert() >= grossBetrag) {
            const auto it = grosseJahre.find(q.art);
            nehmen = it != grosseJahre.end() && it->second.size() >= 2;
        }
        if (!nehmen) continue;
        auto& s = summen[{q.monat, q.art}];
        s = Rechnen::plus(s, q.betrag);
    }
    return summen;
}

// The kind of a table row: its cell after a rule's kind and the mapping onto known kinds.
std::string zeilenArt(std::string_view zelle, const EinnahmenRegelSatz& satz, const BekannteArten& bekannt) {
    std::string art(Unicode::trimmen(zelle));
    if (const auto* regel = satz.passend(Unicode::klein(art)); regel && !regel->art.empty()) art = regel->art;
    return bekannt.abbilden(art);
}

bool imBand(const Dezimal& wert, const Dezimal& bezug) {
    static const Dezimal unten = *Dezimal::lesen("0.9"), oben = *Dezimal::lesen("1.1");
    const auto u = Rechnen::mal(unten, bezug), o = Rechnen::mal(oben, bezug);
    return u && o && *u <= wert && wert <= *o;
}

}  // namespace

namespace {

// The kinds the recognition gives by itself; they are appended as they come, never offered.
bool eingebauteArt(std::string_view art) { return art == "Kindergeld" || art == "Elterngeld" || art == "Steuern"; }

bool nimmt(const std::string& kleinArt, const std::string& kleinStichwort) {
    return kleinArt.find(kleinStichwort) != std::string::npos;
}

// The offers of the bookings' postings p (their taken sums in summen) against the table.
std::vector<EinnahmenAngebot> angeboteAus(const std::vector<Posten>& p, const Summen& summen, const Tabelle& einnahmen,
                                          const std::set<std::string>& bekannteArten, const EinnahmenRegelSatz& satz,
                                          const BekannteArten& bekannt) {
    std::set<std::string> gebucht;
    for (const auto& q : p) gebucht.insert(q.art);
    // What the table holds per kept kind and month: the phone's own kinds, which no booking gives.
    std::map<std::string, std::map<std::int64_t, Dezimal>> tabelle;
    std::set<std::string> inTabelle;
    for (const auto& z : einnahmen.zeilen) {
        if (z.size() < 3) continue;
        const auto m = monatLesen(z[0]);
        if (!m) continue;
        const std::string art = zeilenArt(z[1], satz, bekannt);
        inTabelle.insert(art);
        const auto n = Werte::betragNormalisieren(z[2]);
        const auto betrag = n ? Werte::dezimal(*n) : std::nullopt;
        if (!betrag || gebucht.count(art)) continue;
        auto& s = tabelle[art][*m];
        s = Rechnen::plus(s, *betrag);
    }
    if (tabelle.empty()) return {};

    // New kinds: taken from the bookings, held nowhere in the table, no rule decides on them.
    std::map<std::string, std::map<std::int64_t, Dezimal>> neu;
    for (const auto& [schluessel, summe] : summen) {
        const auto& [m, art] = schluessel;
        if (eingebauteArt(art) || bekannteArten.count(art) || inTabelle.count(art) || satz.passend(Unicode::klein(art)))
            continue;
        neu[art][m] = summe;
    }

    struct Passend {
        std::string art;
        std::size_t monate;
        double abstand;  // the relative distances of the months summed
    };
    std::vector<EinnahmenAngebot> angebote;
    for (const auto& [art, monate] : neu) {
        // With the kinds a rule of this keyword would take too ("SAP BONUS" for "SAP").
        const std::string klein = Unicode::klein(art);
        std::map<std::int64_t, Dezimal> gruppe;
        std::set<std::string> mit;
        bool nimmtEingebaute = false;
        for (const auto& q : p) {
            if (!nimmt(Unicode::klein(q.art), klein)) continue;
            if (eingebauteArt(q.art)) nimmtEingebaute = true;
            if (q.art != art) mit.insert(q.art);
            gruppe[q.monat] = Rechnen::plus(gruppe[q.monat], q.betrag);
        }
        // Its rule would map a built-in kind too: no offer.
        if (nimmtEingebaute) continue;
        std::vector<Passend> passend;
        for (const auto& [alt, zeilen] : tabelle) {
            std::size_t gemeinsam = 0;
            double abstand = 0;
            bool passt = true;
            for (const auto& [m, betrag] : monate) {
                const auto z = zeilen.find(m);
                if (z == zeilen.end()) continue;
                ++gemeinsam;
                const Dezimal& wert = imBand(betrag, z->second) ? betrag : gruppe[m];
                if (!imBand(wert, z->second)) {
                    passt = false;
                    break;
                }
                const double bezug = z->second.alsDouble();
                if (bezug != 0) abstand += std::abs(wert.alsDouble() / bezug - 1);
            }
            if (passt && gemeinsam >= 3) passend.push_back({alt, gemeinsam, abstand});
        }
        if (passend.empty()) continue;
        std::stable_sort(passend.begin(), passend.end(), [](const Passend& a, const Passend& b) {
            if (a.monate != b.monate) return a.monate > b.monate;
            return a.abstand < b.abstand;
        });
        EinnahmenAngebot a{art, std::vector<std::string>(mit.begin(), mit.end()), {}};
        for (auto& pa : passend) a.arten.push_back(std::move(pa.art));
        angebote.push_back(std::move(a));
    }
    // A kind that another offer's keyword takes is named in that offer.
    std::vector<EinnahmenAngebot> ergebnis;
    for (const auto& a : angebote) {
        const std::string klein = Unicode::klein(a.stichwort);
        const bool folgt = std::any_of(angebote.begin(), angebote.end(), [&](const EinnahmenAngebot& b) {
            return b.stichwort != a.stichwort && nimmt(klein, Unicode::klein(b.stichwort));
        });
        if (!folgt) ergebnis.push_back(a);
    }
    return ergebnis;
}

// A kind that an offer holds back until the user answers.
bool zurueckgehalten(const std::string& art, const std::vector<EinnahmenAngebot>& angebote) {
    if (angebote.empty() || eingebauteArt(art)) return false;
    const std::string klein = Unicode::klein(art);
    return std::any_of(angebote.begin(), angebote.end(),
                       [&](const EinnahmenAngebot& a) { return nimmt(klein, Unicode::klein(a.stichwort)); });
}

}  // namespace

std::vector<EinnahmenAngebot> angebote(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                                       const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln,
                                       std::int64_t jahr, std::int64_t monat) {
    const std::set<std::string> bekannteArten = bekannteArtenAus(einnahmen);
    const auto p = posten(konten, alleKonten, bekannteArten, jahr, monat, false, regeln);
    const Summen summen = genommeneSummen(p, monatsIndex(jahr, monat));
    return angeboteAus(p, summen, einnahmen, bekannteArten, EinnahmenRegelSatz(regeln), BekannteArten(bekannteArten));
}

std::vector<Zeile> monatsZeilen(const std::vector<Konto>& konten, const std::vector<Konto>& alleKonten,
                                const Tabelle& einnahmen, const std::vector<EinnahmenArtRegel>& regeln,
                                std::int64_t jahr, std::int64_t monat) {
    const std::set<std::string> bekannteArten = bekannteArtenAus(einnahmen);
    const auto p = posten(konten, alleKonten, bekannteArten, jahr, monat, false, regeln);
    const Summen summen = genommeneSummen(p, monatsIndex(jahr, monat));

    const EinnahmenRegelSatz satz(regeln);
    const BekannteArten bekannt(bekannteArten);
    std::set<std::pair<std::int64_t, std::string>> vorhanden;
    // Rows per month with their kind and amount, for the months that hold an income under
    // a kind of the user's own.
    struct Vorhanden {
        std::string art;
        std::optional<Dezimal> betrag;
        bool vergeben = false;
    };
    std::map<std::int64_t, std::vector<Vorhanden>> jeMonat;
    for (const auto& z : einnahmen.zeilen) {
        if (z.size() < 3) continue;
        const auto m = monatLesen(z[0]);
        if (!m) continue;
        std::string art = zeilenArt(z[1], satz, bekannt);
        vorhanden.emplace(*m, art);
        std::optional<Dezimal> betrag;
        if (const auto n = Werte::betragNormalisieren(z[2])) betrag = Werte::dezimal(*n);
        jeMonat[*m].push_back({std::move(art), betrag});
    }
    // A kind the user chose is one that the bookings of its month do not give.
    const auto vomNutzer = [&](std::int64_t m, const std::string& art) { return !summen.count({m, art}); };
    // Kinds that may be money the table keeps under a kind of its own wait for the user's answer.
    const auto offen = angeboteAus(p, summen, einnahmen, bekannteArten, satz, bekannt);

    std::vector<Zeile> zeilen;
    for (const auto& [schluessel, summe] : summen) {
        if (summe.istNull() || vorhanden.count(schluessel)) continue;
        const auto& [m, art] = schluessel;
        if (zurueckgehalten(art, offen)) continue;
        // The same money already entered under the user's kind (a salary first seen under its
        // employer's name) is not added a second time; unless it is a built-in kind, or a rule
        // keeps the kind as its own, as the answer "Nein" to an offer does.
        const auto* eigen = satz.passend(Unicode::klein(art));
        const bool eigeneArt = eingebauteArt(art) || (eigen && eigen->art.empty() && !eigen->ignorieren);
        if (auto it = jeMonat.find(m); !eigeneArt && it != jeMonat.end()) {
            auto gleich = std::find_if(it->second.begin(), it->second.end(), [&](const Vorhanden& v) {
                return !v.vergeben && v.betrag && *v.betrag == summe && vomNutzer(m, v.art);
            });
            if (gleich != it->second.end()) {
                gleich->vergeben = true;
                continue;
            }
        }
        zeilen.push_back({datumsText(m / 12, m % 12 + 1), art, betragText(summe)});
    }
    return zeilen;
}

Tabelle eintragen(const Tabelle& einnahmen, const std::vector<Zeile>& zeilen) {
    // Each new row goes before the first row of a later month. The original rows'
    // running maximum month finds that row by binary search; the new rows collect in
    // the gap before it (the last gap is the end of the table).
    constexpr std::int64_t keiner = INT64_MIN;
    const auto& alt = einnahmen.zeilen;
    std::vector<std::int64_t> maxBis(alt.size());
    std::int64_t hoechster = keiner;
    for (std::size_t i = 0; i < alt.size(); ++i) {
        if (!alt[i].empty())
            if (const auto m = monatLesen(alt[i][0])) hoechster = std::max(hoechster, *m);
        maxBis[i] = hoechster;
    }
    struct Luecke {
        std::vector<std::pair<std::optional<std::int64_t>, Zeile>> zeilen;
        std::int64_t hoechster = keiner;
    };
    std::vector<Luecke> luecken(alt.size() + 1);
    for (const auto& zeile : zeilen) {
        const auto m = zeile.empty() ? std::nullopt : monatLesen(zeile[0]);
        if (!m) {
            luecken.back().zeilen.emplace_back(std::nullopt, zeile);
            continue;
        }
        const auto pos = static_cast<std::size_t>(std::upper_bound(maxBis.begin(), maxBis.end(), *m) - maxBis.begin());
        auto& l = luecken[pos];
        auto ziel = l.zeilen.end();
        if (l.hoechster > *m)
            ziel = std::find_if(l.zeilen.begin(), l.zeilen.end(), [&](const auto& e) { return e.first && *e.first > *m; });
        l.zeilen.emplace(ziel, m, zeile);
        l.hoechster = std::max(l.hoechster, *m);
    }
    Tabelle t = einnahmen;
    t.zeilen.clear();
    t.zeilen.reserve(alt.size() + zeilen.size());
    for (std::size_t i = 0; i <= alt.size(); ++i) {
        for (auto& [m, z] : luecken[i].zeilen) t.zeilen.push_back(std::move(z));
        if (i < alt.size()) t.zeilen.push_back(alt[i]);
    }
    return t;
}

std::optional<Tabelle> tabelleAktualisieren(const Tabelle& einnahmen, const std::vector<Konto>& konten,
                                            const std::vector<Konto>& alleKonten,
                                            const std::vector<EinnahmenArtRegel>& regeln, std::int64_t jahr,
                                            std::int64_t monat) {
    const Tabelle n = normalisieren(einnahmen);
    const auto neu = monatsZeilen(konten, alleKonten, n, regeln, jahr, monat);
    Tabelle m = eintragen(n, neu);
    if (m == einnahmen) return std::nullopt;
    return m;
}

}  // namespace Einnahmenregel
