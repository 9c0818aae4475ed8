/*
 * Adds up plan items and turns open tasks into new ones by searching their titles with two regular
 * expressions. ausAufgaben gathers the task ids already behind an item and asks postenAusAufgabe
 * about each task, which takes the amounts from betraege and the day from faelligAm. Both run on
 * Muster, a wrapper around PCRE2 that reports a failure the same way as no match. Amounts outside
 * Betragsgrenze are left out of the sums and of the amounts found.
 */
#include "core/vermoegen/Jahresplan.h"

#include <algorithm>
#include <memory>

// Has to stand before the include: PCRE2 maps its generic names to the 8-bit functions by it,
// which fit the UTF-8 bytes of a std::string_view.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "core/basis/Unicode.h"
#include "core/vermoegen/Betragsgrenze.h"

namespace {

// A compiled pattern in UTF mode with Unicode properties, matched under a limit so that a
// pathological title costs a bounded amount of work and simply gives no match.
class Muster {
public:
    // A pattern that does not compile leaves code_ empty, and suchen then finds nothing; nothing
    // is thrown.
    Muster(const char* muster, std::uint32_t optionen) {
        int fehler = 0;
        PCRE2_SIZE stelle = 0;
        code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(muster), PCRE2_ZERO_TERMINATED,
                                  PCRE2_UTF | PCRE2_UCP | optionen, &fehler, &stelle, nullptr));
        kontext_.reset(pcre2_match_context_create(nullptr));
        if (kontext_) {
            pcre2_set_match_limit(kontext_.get(), 100000);
            pcre2_set_depth_limit(kontext_.get(), 10000);
        }
    }

    // The match at or after `ab`: the group ranges (unset groups as npos), or nothing.
    std::optional<std::vector<std::pair<std::size_t, std::size_t>>> suchen(std::string_view text,
                                                                           std::size_t ab) const {
        if (!code_ || !kontext_ || ab > text.size()) return std::nullopt;
        std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> daten(
            pcre2_match_data_create_from_pattern(code_.get(), nullptr), &pcre2_match_data_free);
        if (!daten) return std::nullopt;
        // Invalid UTF-8 gives an error, not a match, like every other failure.
        const int n = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), ab, 0,
                                  daten.get(), kontext_.get());
        // On success n is the highest group that took part, plus one. Negative values stand for no
        // match or an error, including an exceeded limit.
        if (n <= 0) return std::nullopt;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(daten.get());
        const std::uint32_t paare = pcre2_get_ovector_count(daten.get());
        std::vector<std::pair<std::size_t, std::size_t>> gruppen;
        for (std::uint32_t i = 0; i < paare; ++i) {
            // Groups that took no part, whether in the middle or past the last one set, both
            // become npos, so callers need a single test and the vector always has one entry per
            // group of the pattern.
            if (ov[2 * i] == PCRE2_UNSET || i >= static_cast<std::uint32_t>(n))
                gruppen.emplace_back(std::string_view::npos, std::string_view::npos);
            else
                gruppen.emplace_back(ov[2 * i], ov[2 * i + 1]);
        }
        return gruppen;
    }

private:
    struct CodeLoeschen {
        void operator()(pcre2_code* c) const { pcre2_code_free(c); }
    };
    struct KontextLoeschen {
        void operator()(pcre2_match_context* k) const { pcre2_match_context_free(k); }
    };
    std::unique_ptr<pcre2_code, CodeLoeschen> code_;
    std::unique_ptr<pcre2_match_context, KontextLoeschen> kontext_;
};

// The currency may follow the number (group 1, "120,50 €") or stand only before it (group 2, "EUR
// 75"), so a match sets just one of the two groups. Compiled once, on first use.
const Muster& betragMuster() {
    static const Muster m(
        R"((?:EUR\s*)?(\d{1,3}(?:\.\d{3})*(?:,\d{1,2})?|\d+(?:,\d{1,2})?)\s*(?:€|EUR|Euro)|EUR\s*(\d{1,3}(?:\.\d{3})*(?:,\d{1,2})?|\d+(?:,\d{1,2})?))",
        0);
    return m;
}

const Muster& faelligMuster() {
    static const Muster m(R"(fällig am (\d{1,2})\.(\d{1,2})\.(\d{4}))", PCRE2_CASELESS);
    return m;
}

std::string_view blankUndTabWeg(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool enthaelt(std::string_view text, std::string_view teil) { return text.find(teil) != std::string_view::npos; }

}  // namespace

std::vector<Dezimal> Jahresplan::laufendeSummen(const std::vector<PlanPosten>& posten) {
    std::vector<Dezimal> summen;
    summen.reserve(posten.size());
    Dezimal summe;
    for (const auto& p : posten) {
        // An amount out of range adds nothing, but the sum is still pushed, so that element i
        // keeps belonging to item i.
        if (Betragsgrenze::imRahmen(p.betrag)) summe += p.betrag;
        summen.push_back(summe);
    }
    return summen;
}

Dezimal Jahresplan::gruppenSumme(const std::vector<PlanPosten>& posten, std::string_view gruppe) {
    Dezimal summe;
    for (const auto& p : posten)
        if (p.gruppe == gruppe && Betragsgrenze::imRahmen(p.betrag)) summe += p.betrag;
    return summe;
}

std::vector<PlanPosten> Jahresplan::ausAufgaben(const std::vector<Aufgabe>& aufgaben,
                                                const std::vector<PlanPosten>& vorhanden) {
    std::set<std::string> benutzt;
    // Items with an empty task id come from no task and block none.
    for (const auto& p : vorhanden)
        if (!p.aufgabe.empty()) benutzt.insert(p.aufgabe);
    std::vector<PlanPosten> neu;
    for (const auto& a : aufgaben)
        if (auto p = postenAusAufgabe(a, benutzt)) neu.push_back(std::move(*p));
    return neu;
}

std::optional<PlanPosten> Jahresplan::postenAusAufgabe(const Aufgabe& aufgabe, const std::set<std::string>& benutzt) {
    if (aufgabe.erledigt || benutzt.contains(aufgabe.id) || !aufgabe.datum) return std::nullopt;
    const std::string klein = Unicode::klein(aufgabe.titel);
    // The title is compared in lower case, so the words searched for must be written in lower case
    // here as well.
    if (!enthaelt(klein, "zahlung") && !enthaelt(klein, "rechnung") && !enthaelt(klein, "fällig")) return std::nullopt;
    // These words rule a title out even if it also names a payment.
    if (enthaelt(klein, "restschuld") || enthaelt(klein, "dauerauftrag")) return std::nullopt;
    const auto summen = betraege(aufgabe.titel);
    if (summen.empty()) return std::nullopt;

    // The first non-empty piece before a colon; leading colons give empty pieces, which do
    // not count, and a title of colons alone is its own name.
    std::string_view name = aufgabe.titel;
    // "::Miete: 500 €" loses its leading colons and is cut at the next one, giving "Miete".
    // Without any colon the whole title is the name.
    if (const auto anfang = name.find_first_not_of(':'); anfang != std::string_view::npos) {
        name.remove_prefix(anfang);
        name = name.substr(0, name.find(':'));
    }

    Dezimal summe;
    // All amounts of the title count together: "Rechnung 100 € und 20,50 €" gives 120.50, which is
    // stored below as -120.50 because the item is an expense.
    for (const auto& b : summen) summe += b;
    PlanPosten p;
    // Built from the task's id, so the same task gives the same item id each time.
    p.id = "aufgabe-" + aufgabe.id;
    p.name = Unicode::graphemPraefix(blankUndTabWeg(name), 60);
    // A valid day written in the title takes precedence over the task's own day, which is the
    // fallback.
    p.datum = faelligAm(aufgabe.titel);
    if (!p.datum) p.datum = aufgabe.datum;
    p.betrag = -summe;
    p.gruppe = std::string(gruppeAusAufgaben);
    p.aufgabe = aufgabe.id;
    return p;
}

std::vector<Dezimal> Jahresplan::betraege(std::string_view text) {
    std::vector<Dezimal> ergebnis;
    std::size_t ab = 0;
    while (ab <= text.size()) {
        const auto treffer = betragMuster().suchen(text, ab);
        if (!treffer || treffer->empty()) break;
        const auto [anfang, ende] = (*treffer)[0];
        // Goes on behind the match; the extra step for an empty match guarantees that the loop
        // moves forward and ends.
        ab = ende > anfang ? ende : ende + 1;
        std::pair<std::size_t, std::size_t> gruppe{std::string_view::npos, std::string_view::npos};
        if (treffer->size() > 1 && (*treffer)[1].first != std::string_view::npos)
            gruppe = (*treffer)[1];
        else if (treffer->size() > 2 && (*treffer)[2].first != std::string_view::npos)
            gruppe = (*treffer)[2];
        if (gruppe.first == std::string_view::npos) continue;
        std::string zahl;
        for (const char c : text.substr(gruppe.first, gruppe.second - gruppe.first)) {
            // Turns the German form into the decimal's: "1.234,56" becomes "1234.56".
            if (c == '.') continue;
            zahl += c == ',' ? '.' : c;
        }
        // An amount the decimal cannot hold, or one beyond ±10^12, is left out.
        const auto wert = Dezimal::lesen(zahl);
        if (wert && Betragsgrenze::imRahmen(*wert)) ergebnis.push_back(*wert);
    }
    return ergebnis;
}

std::optional<Tag> Jahresplan::faelligAm(std::string_view text) {
    const auto treffer = faelligMuster().suchen(text, 0);
    // Four entries are needed: the whole match, then day, month and year.
    if (!treffer || treffer->size() < 4) return std::nullopt;
    std::int64_t teile[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto [anfang, ende] = (*treffer)[i + 1];
        if (anfang == std::string_view::npos) return std::nullopt;
        for (const char c : text.substr(anfang, ende - anfang)) {
            // Digits of other scripts match \d too; they give no day.
            if (c < '0' || c > '9') return std::nullopt;
            // The pattern allows at most four digits per part, so this cannot overflow.
            teile[i] = teile[i] * 10 + (c - '0');
        }
    }
    // The text has the day first and Tag::init takes the year first: "fällig am 5.3.2026" fills
    // teile with 5, 3, 2026 and asks for 2026, 3, 5.
    return Tag::init(teile[2], teile[1], teile[0]);
}
