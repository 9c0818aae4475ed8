#include "core/basis/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/basis/Unicode.h"

using nlohmann::json;

namespace {

// The parser itself has no depth limit; a file of a million "[" must not get through.
bool tiefeErlaubt(std::string_view bytes) {
    int tiefe = 0;
    bool inText = false, maskiert = false;
    for (char c : bytes) {
        if (inText) {
            if (maskiert)
                maskiert = false;
            else if (c == '\\')
                maskiert = true;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++tiefe >= Json::maxTiefe) return false;
        } else if (c == ']' || c == '}') {
            --tiefe;
        }
    }
    return true;
}

JsonFehler fehler(const std::string& grund) {
    return JsonFehler(JsonFehlerFall::nichtKodierbar, "Der Wert kann nicht als JSON geschrieben werden: " + grund);
}

void ganzzahlSchreiben(std::string& aus, auto wert) {
    char puffer[24];
    auto [ende, ec] = std::to_chars(puffer, puffer + sizeof puffer, wert);
    (void)ec;
    aus.append(puffer, ende);
}

// The shortest digits that read back as the same double, laid out as the
// phone's encoder lays them out: plain decimals from 0.0001 up to 2^53,
// exponent form ("1e-05", "1.5e+300") outside, and no ".0" on whole values.
void kommazahlSchreiben(std::string& aus, double d) {
    if (!std::isfinite(d)) throw fehler("Zahl ist nicht endlich");
    // Minus zero too: "-0" reads back as the integer 0, and the next save would write "0".
    if (d == 0) {
        aus += '0';
        return;
    }
    char puffer[64];
    auto [ende, ec] = std::to_chars(puffer, puffer + sizeof puffer, d, std::chars_format::scientific);
    (void)ec;
    std::string_view s(puffer, static_cast<std::size_t>(ende - puffer));
    bool negativ = false;
    if (s.front() == '-') {
        negativ = true;
        s.remove_prefix(1);
    }
    std::size_t e = s.find('e');
    std::string ziffern;
    for (char c : s.substr(0, e))
        if (c != '.') ziffern += c;
    int exponent = 0;
    std::string_view ex = s.substr(e + 1);
    if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
    // Value = 0.ziffern × 10^stellen.
    int stellen = exponent + 1;
    int anzahl = static_cast<int>(ziffern.size());
    std::string t;
    if (negativ) t += '-';
    if (stellen < -3 || std::fabs(d) > 9007199254740992.0) {
        t += ziffern[0];
        if (anzahl > 1) {
            t += '.';
            t.append(ziffern, 1);
        }
        int x = stellen - 1;
        t += 'e';
        t += x < 0 ? '-' : '+';
        if (x < 0) x = -x;
        if (x < 10) t += '0';
        ganzzahlSchreiben(t, x);
    } else if (stellen <= 0) {
        t += "0.";
        t.append(static_cast<std::size_t>(-stellen), '0');
        t += ziffern;
    } else if (stellen < anzahl) {
        t.append(ziffern, 0, static_cast<std::size_t>(stellen));
        t += '.';
        t.append(ziffern, static_cast<std::size_t>(stellen));
    } else {
        t += ziffern;
        t.append(static_cast<std::size_t>(stellen - anzahl), '0');
    }
    aus += t;
}

void textSchreiben(std::string& aus, const std::string& text, bool schraegstrich) {
    if (!Unicode::istGueltigesUtf8(text)) throw fehler("Text ist kein gültiges UTF-8");
    static const char hex[] = "0123456789abcdef";
    aus += '"';
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"': aus += "\\\""; break;
            case '\\': aus += "\\\\"; break;
            case '/': aus += schraegstrich ? "\\/" : "/"; break;
            case '\b': aus += "\\b"; break;
            case '\f': aus += "\\f"; break;
            case '\n': aus += "\\n"; break;
            case '\r': aus += "\\r"; break;
            case '\t': aus += "\\t"; break;
            default:
                if (b < 0x20) {
                    aus += "\\u00";
                    aus += hex[b >> 4];
                    aus += hex[b & 0xf];
                } else {
                    aus += c;
                }
        }
    }
    aus += '"';
}

// How new text is laid out; the default is the phone's style.
struct Form {
    std::string zeilenende = "\n";
    std::string einheit = "  ";   // one level of indentation
    std::string trenner = " : ";  // from a key to its value
    std::string komma = ", ";     // between members on one line
    std::string leer = "\n\n";    // inside an empty container on several lines, before the indentation
    bool schraegstrich = true;
};

// `w` as new text, on one line when `kompakt`, else on several with `einzug` as the indentation
// of the line it starts on (restored on return).
void neuSchreiben(std::string& aus, const json& w, const Form& f, bool kompakt, std::string& einzug, int ebene) {
    switch (w.type()) {
        case json::value_t::null: aus += "null"; return;
        case json::value_t::boolean: aus += w.get<bool>() ? "true" : "false"; return;
        case json::value_t::number_integer: ganzzahlSchreiben(aus, w.get<std::int64_t>()); return;
        case json::value_t::number_unsigned: ganzzahlSchreiben(aus, w.get<std::uint64_t>()); return;
        case json::value_t::number_float: kommazahlSchreiben(aus, w.get<double>()); return;
        case json::value_t::string: textSchreiben(aus, w.get_ref<const std::string&>(), f.schraegstrich); return;
        case json::value_t::binary: throw fehler("Binärdaten");
        case json::value_t::discarded: throw fehler("verworfener Wert");
        case json::value_t::array:
        case json::value_t::object: break;
    }
    if (ebene + 1 >= Json::maxTiefe) throw fehler("zu tief verschachtelt");
    const bool objekt = w.is_object();
    aus += objekt ? '{' : '[';
    if (w.empty()) {
        if (!kompakt && !f.leer.empty()) {
            aus += f.leer;
            aus += einzug;
        }
        aus += objekt ? '}' : ']';
        return;
    }
    const std::size_t laenge = einzug.size();
    if (!kompakt) einzug += f.einheit;
    // The object type is a std::map over std::string: its order is the order of
    // the UTF-8 bytes, which is the order the phone's encoder sorts keys in.
    for (auto it = w.begin(); it != w.end(); ++it) {
        if (it != w.begin()) aus += kompakt ? f.komma : ",";
        if (!kompakt) {
            aus += f.zeilenende;
            aus += einzug;
        }
        if (objekt) {
            textSchreiben(aus, it.key(), f.schraegstrich);
            aus += f.trenner;
        }
        neuSchreiben(aus, *it, f, kompakt, einzug, ebene + 1);
    }
    einzug.resize(laenge);
    if (!kompakt) {
        aus += f.zeilenende;
        aus += einzug;
    }
    aus += objekt ? '}' : ']';
}

bool istLeer(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A JSON text as its file spells it: where each value and member lies and the white space
// around them, as offsets into the text.
struct Glied;
struct Knoten {
    std::size_t anfang = 0, ende = 0;  // the value's bytes, brackets included
    std::vector<Glied> glieder;        // of a container, in file order
};
struct Glied {
    std::string schluessel;          // of an object member, decoded
    std::size_t vor = 0;             // the white space before the member (after the bracket or comma) starts here
    std::size_t anfang = 0;          // the key, or the element's value
    std::size_t schluesselEnde = 0;  // after the key's closing quote
    Knoten wert;
    std::size_t nach = 0;  // the white space after the value (up to the comma or bracket) ends here
};

// Reads text that Json::lesen has accepted: valid JSON of bounded depth.
class Zerleger {
public:
    explicit Zerleger(std::string_view text) : t_(text) {
        if (t_.starts_with("\xEF\xBB\xBF")) i_ = 3;
    }

    Knoten wert() {
        leer();
        Knoten k;
        k.anfang = i_;
        const char c = t_[i_];
        if (c == '{' || c == '[') {
            const bool objekt = c == '{';
            std::size_t vor = ++i_;
            leer();
            if (t_[i_] != (objekt ? '}' : ']'))
                for (;;) {
                    Glied g;
                    g.vor = vor;
                    g.anfang = i_;
                    if (objekt) {
                        textUeberspringen();
                        g.schluesselEnde = i_;
                        const std::string_view roh = t_.substr(g.anfang, i_ - g.anfang);
                        g.schluessel = roh.find('\\') == std::string_view::npos
                                           ? std::string(roh.substr(1, roh.size() - 2))
                                           : json::parse(roh).get<std::string>();
                        leer();
                        ++i_;  // ':'
                    }
                    g.wert = wert();
                    leer();
                    g.nach = i_;
                    k.glieder.push_back(std::move(g));
                    if (t_[i_] != ',') break;
                    vor = ++i_;
                    leer();
                }
            ++i_;  // '}' or ']'
        } else if (c == '"') {
            textUeberspringen();
        } else {
            while (i_ < t_.size() && !istLeer(t_[i_]) && t_[i_] != ',' && t_[i_] != ']' && t_[i_] != '}') ++i_;
        }
        k.ende = i_;
        return k;
    }

private:
    std::string_view t_;
    std::size_t i_ = 0;

    void leer() {
        while (i_ < t_.size() && istLeer(t_[i_])) ++i_;
    }
    void textUeberspringen() {
        ++i_;
        while (t_[i_] != '"') i_ += t_[i_] == '\\' ? 2 : 1;
        ++i_;
    }
};

bool istBehaelter(std::string_view t, const Knoten& k) { return t[k.anfang] == '{' || t[k.anfang] == '['; }

// Whether the members of a container stand on lines of their own.
bool mehrzeilig(std::string_view t, const Knoten& k) {
    auto umbruch = [&](std::size_t von, std::size_t bis) {
        return t.substr(von, bis - von).find('\n') != std::string_view::npos;
    };
    if (k.glieder.empty()) return umbruch(k.anfang, k.ende);
    for (const Glied& g : k.glieder)
        if (umbruch(g.vor, g.anfang) || umbruch(g.wert.ende, g.nach)) return true;
    return false;
}

// The indentation of the line that holds `stelle`.
std::string_view zeilenEinzug(std::string_view t, std::size_t stelle) {
    const std::size_t umbruch = stelle == 0 ? std::string_view::npos : t.rfind('\n', stelle - 1);
    std::size_t i = umbruch == std::string_view::npos ? 0 : umbruch + 1, anfang = i;
    while (i < stelle && (t[i] == ' ' || t[i] == '\t')) ++i;
    return t.substr(anfang, i - anfang);
}

std::string_view nachDemUmbruch(std::string_view s) {
    const std::size_t u = s.rfind('\n');
    return u == std::string_view::npos ? s : s.substr(u + 1);
}

// The file's layout for new text: its line end, and what its first containers show.
Form formDerDatei(std::string_view t, const Knoten& wurzel, bool schraegstrich) {
    Form f;
    f.schraegstrich = schraegstrich;
    if (const std::size_t u = t.find('\n'); u != std::string_view::npos && u > 0 && t[u - 1] == '\r')
        f.zeilenende = "\r\n";
    std::optional<std::string> einheit, trenner, komma, leer;
    auto stueck = [&](std::size_t von, std::size_t bis) { return t.substr(von, bis - von); };
    std::function<void(const Knoten&)> ansehen = [&](const Knoten& k) {
        if (!istBehaelter(t, k)) return;
        const auto& g = k.glieder;
        if (g.empty()) {
            const std::string_view innen = stueck(k.anfang + 1, k.ende - 1);
            if (!leer) leer = std::string(innen.substr(0, innen.rfind('\n') + 1));
            return;
        }
        if (!trenner && t[k.anfang] == '{')
            trenner = std::string(stueck(g.back().schluesselEnde, g.back().wert.anfang));
        if (!einheit) {
            const std::string_view schluss = stueck(g.back().wert.ende, g.back().nach);
            const std::string_view innen = stueck(g.back().vor, g.back().anfang);
            if (schluss.find('\n') != std::string_view::npos && innen.find('\n') != std::string_view::npos) {
                const std::string_view aussen = nachDemUmbruch(schluss), eins = nachDemUmbruch(innen);
                if (eins.size() > aussen.size() && eins.starts_with(aussen))
                    einheit = std::string(eins.substr(aussen.size()));
            }
        }
        if (!komma && g.size() >= 2 && !mehrzeilig(t, k)) komma = std::string(stueck(g[0].wert.ende, g[1].anfang));
        for (const Glied& x : g) ansehen(x.wert);
    };
    ansehen(wurzel);
    if (trenner) f.trenner = *trenner;
    if (einheit) f.einheit = *einheit;
    f.komma = komma ? *komma : f.trenner.ends_with(' ') ? ", " : ",";
    f.leer = leer ? *leer : f.zeilenende + f.zeilenende;
    return f;
}

// What a container looks like where new members come in.
struct Rahmen {
    std::string anfang, ende;  // white space after the opening and before the closing bracket
    std::string vor, nach;     // around the comma of a member that has none of its own
    std::string trenner;       // from a new key to its value
    std::string einzug;        // of a new member's line
    bool mehrzeilig = false;
};

// Where a value goes, for laying out new text there.
struct Platz {
    const Knoten* eltern = nullptr;                 // the container around it, as the file has it
    bool mehrzeilig = true;                         // whether that container's members stand on lines of their own
    std::string_view einzug;                        // the indentation of its line,
    std::size_t zeileVon = std::string_view::npos;  // or the offset on that line
};

// Pointer tokens of an array the program orders itself; "*" for any one token.
using Muster = std::vector<std::string>;

class Schreiber {
public:
    Schreiber(std::string_view text, Form form, const std::vector<std::string>& geordnet)
        : t_(text), form_(std::move(form)) {
        for (const std::string& zeiger : geordnet) {
            json::json_pointer p(zeiger);
            Muster m;
            for (; !p.empty(); p.pop_back()) m.insert(m.begin(), p.back());
            muster_.push_back(std::move(m));
        }
    }

    // Writes `neu` where `alt` stood (nothing: where nothing stood); gives the value written,
    // which differs from `neu` only in the order of arrays the program orders itself.
    json wert(std::string& aus, const json& neu, const Knoten* alt, const json* altWert, const Platz& platz,
              int ebene) {
        if (alt && neu == *altWert) {
            aus += stueck(alt->anfang, alt->ende);
            return neu;
        }
        if (alt && neu.is_object() && altWert->is_object()) return objekt(aus, neu, *alt, *altWert, ebene);
        if (alt && neu.is_array() && altWert->is_array()) return liste(aus, neu, *alt, *altWert, ebene);
        const bool kompakt = kompaktAn(platz, neu);
        // Only a container needs its line's indentation.
        std::string einzug;
        if (!kompakt && neu.is_structured())
            einzug = platz.zeileVon == std::string_view::npos ? platz.einzug : zeilenEinzug(t_, platz.zeileVon);
        neuSchreiben(aus, neu, form_, kompakt, einzug, ebene);
        return neu;
    }

private:
    std::string_view t_;
    Form form_;
    std::vector<Muster> muster_;
    std::vector<std::string> pfad_;  // kept only while there are patterns

    std::string_view stueck(std::size_t von, std::size_t bis) const { return t_.substr(von, bis - von); }
    std::string_view vorDem(const Glied& g) const { return stueck(g.vor, g.anfang); }
    std::string_view nachDem(const Glied& g) const { return stueck(g.wert.ende, g.nach); }

    // A new container goes on one line where its neighbours do: in a container on one line,
    // or beside a sibling container on one line (of its own kind, if there is one).
    bool kompaktAn(const Platz& platz, const json& neu) const {
        if (!platz.mehrzeilig) return true;
        if (!platz.eltern || !neu.is_structured()) return false;
        const Knoten* irgendeiner = nullptr;
        for (auto g = platz.eltern->glieder.rbegin(); g != platz.eltern->glieder.rend(); ++g) {
            if (!istBehaelter(t_, g->wert) || g->wert.glieder.empty()) continue;
            if ((t_[g->wert.anfang] == '{') == neu.is_object()) return !mehrzeilig(t_, g->wert);
            if (!irgendeiner) irgendeiner = &g->wert;
        }
        return irgendeiner && !mehrzeilig(t_, *irgendeiner);
    }

    Rahmen rahmen(const Knoten& k) const {
        Rahmen r;
        r.mehrzeilig = mehrzeilig(t_, k);
        const auto& g = k.glieder;
        const std::size_t komma = form_.komma.find(',');
        if (g.empty()) {
            if (r.mehrzeilig) {
                const std::string_view einzug = zeilenEinzug(t_, k.anfang);
                r.ende = form_.zeilenende + std::string(einzug);
                r.anfang = r.ende + form_.einheit;
            } else {
                r.anfang = r.ende = std::string(stueck(k.anfang + 1, k.ende - 1));
            }
        } else {
            r.anfang = vorDem(g.front());
            r.ende = nachDem(g.back());
        }
        if (g.size() >= 2) {
            r.vor = vorDem(g.back());
            r.nach = nachDem(g[g.size() - 2]);
        } else if (r.mehrzeilig || !r.anfang.empty()) {
            r.vor = r.anfang;
        } else {
            r.nach = form_.komma.substr(0, komma);
            r.vor = form_.komma.substr(komma + 1);
        }
        r.trenner = g.empty() || t_[k.anfang] != '{'
                        ? form_.trenner
                        : std::string(stueck(g.back().schluesselEnde, g.back().wert.anfang));
        if (r.mehrzeilig) r.einzug = nachDemUmbruch(r.vor);
        return r;
    }

    // Writes the opening bracket, each member's white space and comma, and the closing bracket:
    // a member the file had keeps its own, a new one (or one that now stands first or last)
    // takes its container's.
    class Folge {
    public:
        Folge(std::string& aus, const Schreiber& s, const Knoten& k, const Rahmen& r) : aus_(aus), s_(s), k_(k), r_(r) {
            aus_ += s_.t_[k_.anfang];
        }
        // Before the member that was the file's `i`-th (npos: a new one).
        void vor(std::size_t i) {
            if (erstes_) {
                aus_ += r_.anfang;
                erstes_ = false;
            } else {
                aus_ += vorige_ != npos && vorige_ + 1 < k_.glieder.size() ? s_.nachDem(k_.glieder[vorige_]) : r_.nach;
                aus_ += ',';
                aus_ += i != npos && i > 0 ? s_.vorDem(k_.glieder[i]) : r_.vor;
            }
            vorige_ = i;
        }
        void schluss() {
            if (!erstes_)
                aus_ += r_.ende;
            else if (r_.mehrzeilig && !s_.form_.leer.empty())
                (aus_ += s_.form_.leer) += zeilenEinzug(s_.t_, k_.anfang);
            aus_ += s_.t_[k_.ende - 1];
        }

    private:
        static constexpr std::size_t npos = std::string_view::npos;
        std::string& aus_;
        const Schreiber& s_;
        const Knoten& k_;
        const Rahmen& r_;
        bool erstes_ = true;
        std::size_t vorige_ = npos;
    };

    json objekt(std::string& aus, const json& neu, const Knoten& alt, const json& altWert, int ebene) {
        if (ebene + 1 >= Json::maxTiefe) throw fehler("zu tief verschachtelt");
        const Rahmen r = rahmen(alt);
        std::unordered_map<std::string_view, std::size_t> letztes;
        for (std::size_t i = 0; i < alt.glieder.size(); ++i) letztes[alt.glieder[i].schluessel] = i;
        json gemeint = json::object();
        Folge folge(aus, *this, alt, r);
        for (std::size_t i = 0; i < alt.glieder.size(); ++i) {
            const Glied& g = alt.glieder[i];
            const auto it = neu.find(g.schluessel);
            if (it == neu.end()) continue;
            folge.vor(i);
            // The earlier members of a key given twice stay as they are; the change goes to the last.
            if (letztes[g.schluessel] != i) {
                aus += stueck(g.anfang, g.wert.ende);
                continue;
            }
            aus += stueck(g.anfang, g.wert.anfang);
            betreten(g.schluessel);
            gemeint[g.schluessel] = wert(aus, *it, &g.wert, &*altWert.find(g.schluessel),
                                         {&alt, r.mehrzeilig, {}, g.wert.anfang}, ebene + 1);
            verlassen();
        }
        for (auto it = neu.begin(); it != neu.end(); ++it) {
            if (letztes.contains(it.key())) continue;
            folge.vor(std::string_view::npos);
            textSchreiben(aus, it.key(), form_.schraegstrich);
            aus += r.trenner;
            betreten(it.key());
            gemeint[it.key()] = wert(aus, *it, nullptr, nullptr, {&alt, r.mehrzeilig, r.einzug}, ebene + 1);
            verlassen();
        }
        folge.schluss();
        return gemeint;
    }

    json liste(std::string& aus, const json& neu, const Knoten& alt, const json& altWert, int ebene) {
        if (ebene + 1 >= Json::maxTiefe) throw fehler("zu tief verschachtelt");
        constexpr std::size_t npos = std::string_view::npos;
        const bool geordnet = geordnetHier();
        const std::vector<std::size_t> paar = geordnet ? nachWert(neu, altWert) : zuordnen(neu, altWert);
        // Elements the file had stay in the file's order; where that is the value's order
        // too, added ones go to their places, else to the end.
        std::vector<std::size_t> reihe(neu.size());
        std::iota(reihe.begin(), reihe.end(), std::size_t{0});
        if (geordnet) {
            std::vector<std::size_t> alte;
            for (std::size_t k : reihe)
                if (paar[k] != npos) alte.push_back(paar[k]);
            if (!std::is_sorted(alte.begin(), alte.end()))
                std::stable_sort(reihe.begin(), reihe.end(), [&](std::size_t a, std::size_t b) {
                    return paar[b] == npos ? paar[a] != npos : paar[a] != npos && paar[a] < paar[b];
                });
        }
        const Rahmen r = rahmen(alt);
        json gemeint = json::array();
        Folge folge(aus, *this, alt, r);
        for (std::size_t k : reihe) {
            const std::size_t j = paar[k];
            folge.vor(j);
            if (!muster_.empty()) betreten(std::to_string(k));
            if (j == npos)
                gemeint.push_back(wert(aus, neu[k], nullptr, nullptr, {&alt, r.mehrzeilig, r.einzug}, ebene + 1));
            else
                gemeint.push_back(wert(aus, neu[k], &alt.glieder[j].wert, &altWert[j],
                                       {&alt, r.mehrzeilig, {}, alt.glieder[j].wert.anfang}, ebene + 1));
            if (!muster_.empty()) verlassen();
        }
        folge.schluss();
        return gemeint;
    }

    // For each element the old one it continues (npos: none). Equal elements at the front and
    // at the back are the old ones; in between each takes the next old one of equal value, else
    // the old one at its place.
    static std::vector<std::size_t> zuordnen(const json& neu, const json& alte) {
        const std::size_t n = neu.size();
        std::vector<std::size_t> paar(n, std::string_view::npos);
        std::size_t vorn = 0, hinten = 0;
        while (vorn < n && vorn < alte.size() && neu[vorn] == alte[vorn]) {
            paar[vorn] = vorn;
            ++vorn;
        }
        while (hinten < n - vorn && hinten < alte.size() - vorn &&
               neu[n - 1 - hinten] == alte[alte.size() - 1 - hinten]) {
            paar[n - 1 - hinten] = alte.size() - 1 - hinten;
            ++hinten;
        }
        const std::size_t altEnde = alte.size() - hinten;
        const bool gleichViele = n - hinten == altEnde;
        std::unordered_map<std::size_t, std::vector<std::size_t>> nachHash;
        if (!gleichViele)
            for (std::size_t j = vorn; j < altEnde; ++j) nachHash[std::hash<json>{}(alte[j])].push_back(j);
        std::size_t naechstes = vorn;
        for (std::size_t i = vorn; i < n - hinten; ++i) {
            const json& e = neu[i];
            if (gleichViele) {
                if (gleicheArt(e, alte[i])) paar[i] = i;
                continue;
            }
            if (const auto f = nachHash.find(std::hash<json>{}(e)); f != nachHash.end())
                for (auto j = std::lower_bound(f->second.begin(), f->second.end(), naechstes); j != f->second.end();
                     ++j)
                    if (alte[*j] == e) {
                        paar[i] = *j;
                        naechstes = *j + 1;
                        break;
                    }
            if (paar[i] == std::string_view::npos && naechstes < altEnde && gleicheArt(e, alte[naechstes]))
                paar[i] = naechstes++;
        }
        return paar;
    }

    // Each element takes the first old one of equal value not yet taken, wherever it stands.
    static std::vector<std::size_t> nachWert(const json& neu, const json& alte) {
        std::unordered_map<std::size_t, std::vector<std::size_t>> nachHash;
        for (std::size_t j = 0; j < alte.size(); ++j) nachHash[std::hash<json>{}(alte[j])].push_back(j);
        std::vector<bool> vergeben(alte.size());
        std::vector<std::size_t> paar(neu.size(), std::string_view::npos);
        for (std::size_t i = 0; i < neu.size(); ++i)
            if (const auto f = nachHash.find(std::hash<json>{}(neu[i])); f != nachHash.end())
                for (std::size_t j : f->second)
                    if (!vergeben[j] && alte[j] == neu[i]) {
                        vergeben[j] = true;
                        paar[i] = j;
                        break;
                    }
        return paar;
    }

    static bool gleicheArt(const json& a, const json& b) {
        return a.type() == b.type() || (a.is_number() && b.is_number());
    }

    void betreten(const std::string& token) {
        if (!muster_.empty()) pfad_.push_back(token);
    }
    void verlassen() {
        if (!muster_.empty()) pfad_.pop_back();
    }
    bool geordnetHier() const {
        return std::any_of(muster_.begin(), muster_.end(), [&](const Muster& m) {
            return m.size() == pfad_.size() &&
                   std::equal(m.begin(), m.end(), pfad_.begin(),
                              [](const std::string& a, const std::string& b) { return a == "*" || a == b; });
        });
    }
};

// `pfad` is the path as compact JSON without its closing bracket ("[\"a\",\"b\"").
void gliederSammeln(const json& w, std::string& pfad, std::vector<std::string>& aus) {
    static const Form kompakt{.trenner = ":", .komma = ",", .schraegstrich = false};
    auto kompaktSchreiben = [](std::string& s, const json& e) {
        std::string einzug;
        neuSchreiben(s, e, kompakt, true, einzug, 0);
    };
    if (w.is_object() && !w.empty()) {
        const std::size_t laenge = pfad.size();
        for (auto it = w.begin(); it != w.end(); ++it) {
            if (laenge > 1) pfad += ',';
            textSchreiben(pfad, it.key(), false);
            aus.push_back("{\"pfad\":" + pfad + "]}");
            gliederSammeln(*it, pfad, aus);
            pfad.resize(laenge);
        }
    } else if (w.is_array() && !w.empty()) {
        for (const json& e : w) {
            std::string s = "{\"element\":";
            kompaktSchreiben(s, e);
            aus.push_back(((s += ",\"in\":") += pfad) += "]}");
        }
    } else {
        std::string s = "{\"pfad\":" + pfad + "],\"wert\":";
        kompaktSchreiben(s, w);
        aus.push_back(s += '}');
    }
}

}  // namespace

namespace Json {

std::string schreibenWie(const json& wert, std::string_view alt, bool schraegstrichMaskieren) {
    Optionen optionen;
    optionen.schraegstrichMaskieren = schraegstrichMaskieren;
    return schreibenWie(wert, alt, optionen);
}

std::string schreibenWie(const json& wert, std::string_view alt, const Optionen& optionen) {
    const std::optional<json> altWert = lesen(alt);
    if (!altWert) return schreiben(wert, optionen.schraegstrichMaskieren);
    const Knoten wurzel = Zerleger(alt).wert();
    Form form = formDerDatei(alt, wurzel, optionen.schraegstrichMaskieren);
    const std::string zeilenende = form.zeilenende;
    const std::string_view davor = alt.substr(0, wurzel.anfang), danach = alt.substr(wurzel.ende);
    std::string aus(davor);
    Schreiber schreiber(alt, std::move(form), optionen.geordneteListen);
    const Platz platz{nullptr, !istBehaelter(alt, wurzel) || mehrzeilig(alt, wurzel), {}, wurzel.anfang};
    const json gemeint = schreiber.wert(aus, wert, &wurzel, &*altWert, platz, 0);
    aus += danach;
    if (lesen(aus, std::numeric_limits<std::size_t>::max()) == gemeint) return aus;
    std::string ganz(davor);
    for (char c : schreiben(wert, optionen.schraegstrichMaskieren)) {
        if (c == '\n')
            ganz += zeilenende;
        else
            ganz += c;
    }
    ganz += danach;
    return ganz;
}

std::vector<std::string> glieder(const json& wert) {
    std::vector<std::string> aus;
    std::string pfad = "[";
    gliederSammeln(wert, pfad, aus);
    std::sort(aus.begin(), aus.end());
    return aus;
}

std::optional<json> lesen(std::string_view bytes, std::size_t maxBytes) {
    if (bytes.size() > maxBytes || !tiefeErlaubt(bytes)) return std::nullopt;
    try {
        json j = json::parse(bytes.data(), bytes.data() + bytes.size(), nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string schreiben(const json& wert, bool schraegstrichMaskieren) {
    std::string aus, einzug;
    neuSchreiben(aus, wert, Form{.schraegstrich = schraegstrichMaskieren}, false, einzug, 0);
    return aus;
}

const json* feld(const json& objekt, std::string_view name) {
    if (!objekt.is_object()) return nullptr;
    auto it = objekt.find(name);
    return it == objekt.end() ? nullptr : &*it;
}

std::optional<std::string> text(const json& wert) {
    if (!wert.is_string()) return std::nullopt;
    return wert.get<std::string>();
}

std::optional<bool> wahrheitswert(const json& wert) {
    if (!wert.is_boolean()) return std::nullopt;
    return wert.get<bool>();
}

std::optional<std::int64_t> ganzzahl(const json& wert) {
    if (wert.is_number_integer() && !wert.is_number_unsigned()) return wert.get<std::int64_t>();
    if (wert.is_number_unsigned()) {
        auto u = wert.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (wert.is_number_float()) {
        double d = wert.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> zahl(const json& wert) {
    if (!wert.is_number()) return std::nullopt;
    double d = wert.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<std::map<std::string, std::string>> textTabelle(const json& wert) {
    if (!wert.is_object()) return std::nullopt;
    std::map<std::string, std::string> m;
    for (auto it = wert.begin(); it != wert.end(); ++it) {
        if (!it->is_string()) return std::nullopt;
        m.emplace(it.key(), it->get<std::string>());
    }
    return m;
}

}  // namespace Json
