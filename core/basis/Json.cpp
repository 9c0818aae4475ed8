#include "core/basis/Json.h"

#include <charconv>
#include <cmath>
#include <limits>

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

}  // namespace

namespace Json {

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
