#include "core/budget/BudgetPlanDatei.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace BudgetPlanDatei {

namespace {

// The column of the English name, else of the German one.
std::optional<std::size_t> spalteOder(const Tabelle& t, std::string_view englisch, std::string_view deutsch = {}) {
    if (auto sp = spalte(englisch, t)) return sp;
    if (!deutsch.empty()) return spalte(deutsch, t);
    return std::nullopt;
}

// The C locale for reading numbers, whatever the process locale is.
locale_t cLocale() {
    static const locale_t l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return l;
}

}  // namespace

const Zeile& kopf() {
    static const Zeile k{"Id", "Type", "Name", "Amount", "Every", "Category", "Start", "End"};
    return k;
}

const Zeile& giroKopf() {
    static const Zeile k{"Id", "Stichwort"};
    return k;
}

Tabelle leereTabelle() {
    Tabelle t;
    t.kopf = kopf();
    return t;
}

std::optional<std::size_t> spalte(std::string_view name, const Tabelle& tabelle) {
    const std::string gesucht = Unicode::klein(name);
    for (std::size_t i = 0; i < tabelle.kopf.size(); ++i)
        if (Unicode::klein(tabelle.kopf[i]) == gesucht) return i;
    return std::nullopt;
}

std::optional<std::int64_t> cent(std::string_view text) {
    std::string s(Unicode::trimmen(text));
    if (s.empty()) return std::nullopt;
    for (char& c : s)
        if (c == ',') c = '.';
    // strtod would skip leading white space, a line break among it.
    const unsigned char erstes = static_cast<unsigned char>(s[0]);
    if (erstes == ' ' || (erstes >= '\t' && erstes <= '\r')) return std::nullopt;
    const locale_t c = cLocale();
    if (c == static_cast<locale_t>(0)) return std::nullopt;
    char* ende = nullptr;
    const double wert = strtod_l(s.c_str(), &ende, c);
    if (ende != s.c_str() + s.size()) return std::nullopt;
    if (!std::isfinite(wert) || !(wert > 0)) return std::nullopt;
    const double cents = std::round(wert * 100.0);
    // Beyond 64 bits an amount has no cents; "1e400" and "inf" end here too.
    if (!std::isfinite(cents) || cents >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(cents);
}

std::string betragText(std::int64_t cent) {
    const std::int64_t euro = cent / 100, rest = cent % 100;
    char puffer[48];
    std::snprintf(puffer, sizeof puffer, "%s%lld.%02lld", cent < 0 && euro == 0 ? "-" : "",
                  static_cast<long long>(euro), static_cast<long long>(rest < 0 ? -rest : rest));
    return puffer;
}

std::optional<PlanEintrag> eintragAusZeile(const Zeile& zeile, std::size_t nameSpalte, std::size_t betragSpalte,
                                           const Tabelle& tabelle) {
    if (zeile.size() <= nameSpalte) return std::nullopt;
    std::string name = Tabelle::zelle(zeile, nameSpalte);
    if (name.empty()) return std::nullopt;
    const auto betrag = cent(Tabelle::zelle(zeile, betragSpalte));
    if (!betrag) return std::nullopt;
    const std::string typ = Unicode::klein(Tabelle::zelle(zeile, spalteOder(tabelle, "Type", "Art")));
    const bool einnahme = typ.starts_with("inc") || typ.starts_with("ein");
    std::string id = Tabelle::zelle(zeile, spalte("Id", tabelle));
    if (id.empty()) {
        std::size_t pos = 0;
        while (pos < tabelle.zeilen.size() && tabelle.zeilen[pos] != zeile) ++pos;
        id = "mac-" + std::to_string(pos);
    }
    const auto alle = Werte::ganzzahl(Tabelle::zelle(zeile, spalteOder(tabelle, "Every", "Alle"))).value_or(1);
    return PlanEintrag::init(std::move(id), einnahme, std::move(name), *betrag, alle,
                             PlanKategorie::ausTelefonKategorie(
                                 Tabelle::zelle(zeile, spalteOder(tabelle, "Category", "Kategorie"))),
                             Tabelle::zelle(zeile, spalte("Start", tabelle)),
                             Tabelle::zelle(zeile, spalteOder(tabelle, "End", "Ende")));
}

std::vector<PlanEintrag> eintraege(const std::optional<Tabelle>& tabelle) {
    std::vector<PlanEintrag> r;
    if (!tabelle) return r;
    const auto nameSpalte = spalte("Name", *tabelle);
    const auto betragSpalte = spalteOder(*tabelle, "Amount", "Betrag");
    if (!nameSpalte || !betragSpalte) return r;
    for (const auto& z : tabelle->zeilen)
        if (auto e = eintragAusZeile(z, *nameSpalte, *betragSpalte, *tabelle)) r.push_back(std::move(*e));
    return r;
}

Zeile zeile(const PlanEintrag& e, const Zeile& kopfZeile) {
    Tabelle t;
    t.kopf = kopfZeile;
    Zeile z(kopfZeile.size());
    const auto setzen = [&](std::optional<std::size_t> sp, std::string wert) {
        if (sp) z[*sp] = std::move(wert);
    };
    // Each field goes where the reader looks for it, so that a German header reads back.
    setzen(spalte("Id", t), e.id);
    setzen(spalteOder(t, "Type", "Art"), std::string(e.typ()));
    setzen(spalte("Name", t), e.name);
    setzen(spalteOder(t, "Amount", "Betrag"), betragText(e.cent));
    setzen(spalteOder(t, "Every", "Alle"), std::to_string(e.alle));
    setzen(spalteOder(t, "Category", "Kategorie"), e.einnahme ? "" : std::string(e.kategorie.rawValue()));
    setzen(spalte("Start", t), e.start);
    setzen(spalteOder(t, "End", "Ende"), e.ende);
    return z;
}

void eintragSchreiben(Tabelle& tabelle, const PlanEintrag& eintrag) {
    Zeile neu = zeile(eintrag, tabelle.kopf.empty() ? kopf() : tabelle.kopf);
    if (const auto idSpalte = spalte("Id", tabelle)) {
        for (auto& z : tabelle.zeilen) {
            if (z.size() > *idSpalte && z[*idSpalte] == eintrag.id) {
                z = std::move(neu);
                return;
            }
        }
    }
    tabelle.zeilen.push_back(std::move(neu));
}

Tabelle ausMeinBudgetPlan(const MeinBudget::Plan& plan) {
    Tabelle t = leereTabelle();
    for (const auto& p : plan.einnahmen)
        eintragSchreiben(t, PlanEintrag::init(p.id, true, p.name, p.betrag, p.alle, PlanKategorie::utilities, p.start,
                                              p.ende));
    for (const auto& p : plan.ausgaben)
        eintragSchreiben(t, PlanEintrag::init(p.id, false, p.name, p.betrag, p.alle,
                                              PlanKategorie::ausTelefonKategorie(p.kategorie), p.start, p.ende));
    return t;
}

std::set<std::string> pruefenIds(const std::optional<Tabelle>& tabelle) {
    std::set<std::string> ids;
    if (!tabelle) return ids;
    for (const auto& z : tabelle->zeilen) {
        std::string id = Tabelle::zelle(z, 0);
        if (!id.empty()) ids.insert(std::move(id));
    }
    return ids;
}

Tabelle pruefenTabelle(const std::set<std::string>& ids) {
    Tabelle t;
    t.kopf = {"Id"};
    for (const auto& id : ids) t.zeilen.push_back({id});
    return t;
}

std::map<std::string, std::string> giroStichwoerter(const std::optional<Tabelle>& tabelle) {
    std::map<std::string, std::string> w;
    if (!tabelle) return w;
    for (const auto& z : tabelle->zeilen) {
        if (z.size() < 2) continue;
        std::string id = Tabelle::zelle(z, 0), wort = Tabelle::zelle(z, 1);
        if (id.empty() || wort.empty()) continue;
        w[std::move(id)] = std::move(wort);
    }
    return w;
}

Tabelle giroTabelle(const std::map<std::string, std::string>& stichwoerter) {
    Tabelle t;
    t.kopf = giroKopf();
    for (const auto& [id, wort] : stichwoerter) t.zeilen.push_back({id, wort});
    return t;
}

}  // namespace BudgetPlanDatei
