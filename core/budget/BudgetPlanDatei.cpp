#include "core/budget/BudgetPlanDatei.h"

#include <algorithm>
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

constexpr std::string_view ohneId = "mac-";

// The row an entry read by its position stands for ("mac-3"): one without an id, or with the
// id of an earlier row. Such a row is found by its index, never by its id, so that saving it
// neither appends a copy nor lands in the first row of that id.
std::optional<std::size_t> zeileNachPosition(const Tabelle& t, std::string_view id) {
    if (!id.starts_with(ohneId)) return std::nullopt;
    const auto index = Werte::ganzzahl(id.substr(ohneId.size()));
    if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= t.zeilen.size()) return std::nullopt;
    const auto i = static_cast<std::size_t>(*index);
    const auto idSpalte = spalte("Id", t);
    const std::string eigene = Tabelle::zelle(t.zeilen[i], idSpalte);
    if (eigene.empty()) return i;
    for (std::size_t j = 0; j < i; ++j)
        if (Tabelle::zelle(t.zeilen[j], idSpalte) == eigene) return i;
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

namespace {

std::optional<PlanEintrag> eintragAusZeile(const Zeile& zeile, std::size_t nameSpalte, std::size_t betragSpalte,
                                           const Tabelle& tabelle, std::optional<std::size_t> position,
                                           std::set<std::string>* ids) {
    if (zeile.size() <= nameSpalte) return std::nullopt;
    std::string name = Tabelle::zelle(zeile, nameSpalte);
    if (name.empty()) return std::nullopt;
    const auto betrag = cent(Tabelle::zelle(zeile, betragSpalte));
    if (!betrag) return std::nullopt;
    const std::string typ = Unicode::klein(Tabelle::zelle(zeile, spalteOder(tabelle, "Type", "Art")));
    const bool einnahme = typ.starts_with("inc") || typ.starts_with("ein");
    std::string id = Tabelle::zelle(zeile, spalte("Id", tabelle));
    // Each row its own id: a row without one, or with one an earlier row holds, is known
    // by its position.
    if (id.empty() || (ids && !ids->insert(id).second)) {
        std::size_t pos = 0;
        if (position)
            pos = *position;
        else
            while (pos < tabelle.zeilen.size() && tabelle.zeilen[pos] != zeile) ++pos;
        id = std::string(ohneId) + std::to_string(pos);
    }
    const auto alle = Werte::ganzzahl(Tabelle::zelle(zeile, spalteOder(tabelle, "Every", "Alle"))).value_or(1);
    return PlanEintrag::init(std::move(id), einnahme, std::move(name), *betrag, alle,
                             PlanKategorie::ausTelefonKategorie(
                                 Tabelle::zelle(zeile, spalteOder(tabelle, "Category", "Kategorie"))),
                             Tabelle::zelle(zeile, spalte("Start", tabelle)),
                             Tabelle::zelle(zeile, spalteOder(tabelle, "End", "Ende")));
}

}  // namespace

std::optional<PlanEintrag> eintragAusZeile(const Zeile& zeile, std::size_t nameSpalte, std::size_t betragSpalte,
                                           const Tabelle& tabelle) {
    return eintragAusZeile(zeile, nameSpalte, betragSpalte, tabelle, std::nullopt, nullptr);
}

std::vector<PlanEintrag> eintraege(const std::optional<Tabelle>& tabelle) {
    std::vector<PlanEintrag> r;
    if (!tabelle) return r;
    const auto nameSpalte = spalte("Name", *tabelle);
    const auto betragSpalte = spalteOder(*tabelle, "Amount", "Betrag");
    if (!nameSpalte || !betragSpalte) return r;
    // Ids of every row, also of those that give no entry, as the writer looks them up.
    std::set<std::string> ids;
    const auto idSpalte = spalte("Id", *tabelle);
    for (std::size_t i = 0; i < tabelle->zeilen.size(); ++i) {
        const Zeile& z = tabelle->zeilen[i];
        if (auto e = eintragAusZeile(z, *nameSpalte, *betragSpalte, *tabelle, i, &ids))
            r.push_back(std::move(*e));
        else if (const std::string id = Tabelle::zelle(z, idSpalte); !id.empty())
            ids.insert(id);
    }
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

namespace {

// The entry written over its old row: only the cells whose field would read back otherwise
// change, so cells of columns the program does not know, cells it writes in another form
// ("Einnahme", "12,5") and the Id cell (empty, or the id it shares) stay as they are.
void ueberschreiben(Zeile& alt, const PlanEintrag& e, const Tabelle& tabelle) {
    const Zeile voll = zeile(e, tabelle.kopf.empty() ? kopf() : tabelle.kopf);
    std::optional<PlanEintrag> vorher;
    const auto nameSpalte = spalte("Name", tabelle);
    const auto betragSpalte = spalteOder(tabelle, "Amount", "Betrag");
    if (nameSpalte && betragSpalte) vorher = eintragAusZeile(alt, *nameSpalte, *betragSpalte, tabelle, 0, nullptr);
    const auto setzen = [&](std::optional<std::size_t> sp, bool gleich) {
        if (!sp || *sp >= voll.size() || (vorher && gleich)) return;
        // A short row grows to the header only when a cell beyond its end changes.
        if (alt.size() < voll.size()) alt.resize(voll.size());
        alt[*sp] = voll[*sp];
    };
    setzen(spalteOder(tabelle, "Type", "Art"), vorher && vorher->typ() == e.typ());
    setzen(nameSpalte, vorher && vorher->name == e.name);
    setzen(betragSpalte, vorher && vorher->cent == e.cent);
    setzen(spalteOder(tabelle, "Every", "Alle"), vorher && vorher->alle == e.alle);
    setzen(spalteOder(tabelle, "Category", "Kategorie"),
           vorher && vorher->kategorie == e.kategorie && vorher->einnahme == e.einnahme);
    setzen(spalte("Start", tabelle), vorher && vorher->start == e.start);
    setzen(spalteOder(tabelle, "End", "Ende"), vorher && vorher->ende == e.ende);
}

}  // namespace

void eintragSchreiben(Tabelle& tabelle, const PlanEintrag& eintrag) {
    if (const auto position = zeileNachPosition(tabelle, eintrag.id)) {
        // "mac-3" is no id of the file: the row keeps the Id cell it has.
        ueberschreiben(tabelle.zeilen[*position], eintrag, tabelle);
        return;
    }
    if (const auto idSpalte = spalte("Id", tabelle)) {
        for (auto& z : tabelle.zeilen) {
            if (z.size() > *idSpalte && z[*idSpalte] == eintrag.id) {
                ueberschreiben(z, eintrag, tabelle);
                return;
            }
        }
    }
    tabelle.zeilen.push_back(zeile(eintrag, tabelle.kopf.empty() ? kopf() : tabelle.kopf));
}

bool entfernen(Tabelle& tabelle, const PlanEintrag& eintrag) {
    std::optional<std::size_t> i = zeileNachPosition(tabelle, eintrag.id);
    if (i) {
        // A row known by its position only goes while it still holds the entry the user saw.
        const auto nameSpalte = spalte("Name", tabelle);
        const auto betragSpalte = spalteOder(tabelle, "Amount", "Betrag");
        auto jetzt = nameSpalte && betragSpalte
                         ? eintragAusZeile(tabelle.zeilen[*i], *nameSpalte, *betragSpalte, tabelle, *i, nullptr)
                         : std::nullopt;
        if (!jetzt) return false;
        jetzt->id = eintrag.id;
        if (!(*jetzt == eintrag)) return false;
    } else if (const auto idSpalte = spalte("Id", tabelle)) {
        for (std::size_t j = 0; j < tabelle.zeilen.size() && !i; ++j)
            if (tabelle.zeilen[j].size() > *idSpalte && tabelle.zeilen[j][*idSpalte] == eintrag.id) i = j;
    }
    if (!i) return false;
    tabelle.zeilen.erase(tabelle.zeilen.begin() + static_cast<std::ptrdiff_t>(*i));
    return true;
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

Tabelle pruefenAendern(const std::optional<Tabelle>& tabelle, const std::string& id, bool markiert) {
    if (!tabelle) return pruefenTabelle(markiert ? std::set<std::string>{id} : std::set<std::string>{});
    Tabelle t = *tabelle;
    // The reader takes the trimmed first cell for the id.
    auto hatId = [&id](const Zeile& z) { return Tabelle::zelle(z, 0) == id; };
    if (!markiert) {
        std::erase_if(t.zeilen, hatId);
    } else if (std::none_of(t.zeilen.begin(), t.zeilen.end(), hatId)) {
        Zeile neu(std::max<std::size_t>(t.kopf.size(), 1));
        neu.setzen(0, id);
        t.zeilen.push_back(std::move(neu));
    }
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
