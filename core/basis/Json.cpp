#include "core/basis/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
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

void einruecken(std::string& aus, int ebene) { aus.append(static_cast<std::size_t>(ebene) * 2, ' '); }

void wertSchreiben(std::string& aus, const json& w, int ebene, bool schraegstrich) {
    switch (w.type()) {
        case json::value_t::null: aus += "null"; return;
        case json::value_t::boolean: aus += w.get<bool>() ? "true" : "false"; return;
        case json::value_t::number_integer: ganzzahlSchreiben(aus, w.get<std::int64_t>()); return;
        case json::value_t::number_unsigned: ganzzahlSchreiben(aus, w.get<std::uint64_t>()); return;
        case json::value_t::number_float: kommazahlSchreiben(aus, w.get<double>()); return;
        case json::value_t::string: textSchreiben(aus, w.get_ref<const std::string&>(), schraegstrich); return;
        case json::value_t::binary: throw fehler("Binärdaten");
        case json::value_t::discarded: throw fehler("verworfener Wert");
        case json::value_t::array:
        case json::value_t::object: break;
    }
    if (ebene + 1 >= Json::maxTiefe) throw fehler("zu tief verschachtelt");
    bool objekt = w.is_object();
    aus += objekt ? "{\n" : "[\n";
    bool erstes = true;
    // The object type is a std::map over std::string: its order is the order of
    // the UTF-8 bytes, which is the order the phone's encoder sorts keys in.
    for (auto it = w.begin(); it != w.end(); ++it) {
        if (!erstes) aus += ",\n";
        erstes = false;
        einruecken(aus, ebene + 1);
        if (objekt) {
            textSchreiben(aus, it.key(), schraegstrich);
            aus += " : ";
        }
        wertSchreiben(aus, *it, ebene + 1, schraegstrich);
    }
    // An empty container keeps its blank line, as the phone writes it.
    aus += '\n';
    einruecken(aus, ebene);
    aus += objekt ? '}' : ']';
}

// A document as its file spells it, for the writer that keeps what a change leaves alone.
struct Roh {
    json wert;             // what the reader takes: of a key given twice, the last member
    std::string zahl;      // a number's text as written
    std::vector<std::pair<std::string, Roh>> glieder;  // an object's members in file order
    std::vector<Roh> elemente;
};

// Reads text that Json::lesen has accepted (valid JSON, bounded depth); scalars are decoded
// by the library itself, so they get exactly the reader's values.
class RohLeser {
public:
    explicit RohLeser(std::string_view text) : t_(text) {
        if (t_.starts_with("\xEF\xBB\xBF")) t_.remove_prefix(3);
    }

    Roh wert() {
        leer();
        Roh r;
        const char c = t_[i_];
        if (c == '{' || c == '[') {
            const bool objekt = c == '{';
            r.wert = objekt ? json::object() : json::array();
            ++i_;
            leer();
            if (t_[i_] == (objekt ? '}' : ']')) {
                ++i_;
                return r;
            }
            for (;;) {
                leer();
                if (objekt) {
                    std::string schluessel = json::parse(textStueck()).get<std::string>();
                    leer();
                    ++i_;  // ':'
                    Roh glied = wert();
                    r.wert[schluessel] = glied.wert;
                    r.glieder.emplace_back(std::move(schluessel), std::move(glied));
                } else {
                    Roh element = wert();
                    r.wert.push_back(element.wert);
                    r.elemente.push_back(std::move(element));
                }
                leer();
                if (t_[i_++] == ',') continue;
                return r;  // '}' or ']'
            }
        }
        if (c == '"') {
            r.wert = json::parse(textStueck());
            return r;
        }
        const std::size_t anfang = i_;
        while (i_ < t_.size() && std::string_view(" \t\r\n,]}").find(t_[i_]) == std::string_view::npos) ++i_;
        const std::string_view stueck = t_.substr(anfang, i_ - anfang);
        r.wert = json::parse(stueck);
        if (r.wert.is_number()) r.zahl = stueck;
        return r;
    }

private:
    std::string_view t_;
    std::size_t i_ = 0;

    void leer() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    }
    // A string with its quotes, at a quote.
    std::string_view textStueck() {
        const std::size_t anfang = i_++;
        while (t_[i_] != '"') i_ += t_[i_] == '\\' ? 2 : 1;
        ++i_;
        return t_.substr(anfang, i_ - anfang);
    }
};

bool gleicheArt(const json& a, const json& b) { return a.type() == b.type() || (a.is_number() && b.is_number()); }

void bewahrendSchreiben(std::string& aus, const json& w, const Roh* roh, int ebene, bool schraegstrich) {
    if (roh && w.is_number() && !roh->zahl.empty() && w == roh->wert) {
        aus += roh->zahl;
        return;
    }
    const bool objekt = roh && w.is_object() && roh->wert.is_object();
    const bool liste = roh && w.is_array() && roh->wert.is_array();
    if (!objekt && !liste) {
        wertSchreiben(aus, w, ebene, schraegstrich);
        return;
    }
    if (ebene + 1 >= Json::maxTiefe) throw fehler("zu tief verschachtelt");
    aus += objekt ? "{\n" : "[\n";
    bool erstes = true;
    auto eintrag = [&](const std::string* schluessel, const json& wert, const Roh* alt) {
        if (!erstes) aus += ",\n";
        erstes = false;
        einruecken(aus, ebene + 1);
        if (schluessel) {
            textSchreiben(aus, *schluessel, schraegstrich);
            aus += " : ";
        }
        bewahrendSchreiben(aus, wert, alt, ebene + 1, schraegstrich);
    };
    if (objekt) {
        std::unordered_map<std::string_view, std::vector<const Roh*>> glieder;
        for (const auto& [schluessel, glied] : roh->glieder) glieder[schluessel].push_back(&glied);
        for (auto it = w.begin(); it != w.end(); ++it) {
            const auto g = glieder.find(it.key());
            if (g == glieder.end()) {
                eintrag(&it.key(), *it, nullptr);
                continue;
            }
            // The earlier members of a key given twice stay as they are; the change went to the last.
            for (std::size_t k = 0; k + 1 < g->second.size(); ++k) eintrag(&it.key(), g->second[k]->wert, g->second[k]);
            eintrag(&it.key(), *it, g->second.back());
        }
    } else {
        // Equal elements at the front and at the back are the old ones; in between each takes
        // the next old one of equal value, else the old one at its place.
        const std::vector<Roh>& alte = roh->elemente;
        const std::size_t n = w.size();
        std::vector<const Roh*> paar(n, nullptr);
        std::size_t vorn = 0, hinten = 0;
        while (vorn < n && vorn < alte.size() && w[vorn] == alte[vorn].wert) {
            paar[vorn] = &alte[vorn];
            ++vorn;
        }
        while (hinten < n - vorn && hinten < alte.size() - vorn && w[n - 1 - hinten] == alte[alte.size() - 1 - hinten].wert) {
            paar[n - 1 - hinten] = &alte[alte.size() - 1 - hinten];
            ++hinten;
        }
        const std::size_t altEnde = alte.size() - hinten;
        const bool gleichViele = n - hinten == altEnde;
        std::unordered_map<std::size_t, std::vector<std::size_t>> nachWert;
        if (!gleichViele)
            for (std::size_t j = vorn; j < altEnde; ++j) nachWert[std::hash<json>{}(alte[j].wert)].push_back(j);
        std::size_t naechstes = vorn;
        for (std::size_t i = vorn; i < n - hinten; ++i) {
            const json& e = w[i];
            if (gleichViele) {
                if (gleicheArt(e, alte[i].wert)) paar[i] = &alte[i];
                continue;
            }
            if (const auto f = nachWert.find(std::hash<json>{}(e)); f != nachWert.end())
                for (auto j = std::lower_bound(f->second.begin(), f->second.end(), naechstes); j != f->second.end(); ++j)
                    if (alte[*j].wert == e) {
                        paar[i] = &alte[*j];
                        naechstes = *j + 1;
                        break;
                    }
            if (!paar[i] && naechstes < altEnde && gleicheArt(e, alte[naechstes].wert)) paar[i] = &alte[naechstes++];
        }
        for (std::size_t i = 0; i < n; ++i) eintrag(nullptr, w[i], paar[i]);
    }
    aus += '\n';
    einruecken(aus, ebene);
    aus += objekt ? '}' : ']';
}

}  // namespace

namespace Json {

std::string schreibenWie(const json& wert, std::string_view alt, bool schraegstrichMaskieren) {
    if (!lesen(alt)) return schreiben(wert, schraegstrichMaskieren);
    const Roh roh = RohLeser(alt).wert();
    std::string aus;
    bewahrendSchreiben(aus, wert, &roh, 0, schraegstrichMaskieren);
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
    std::string aus;
    wertSchreiben(aus, wert, 0, schraegstrichMaskieren);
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
