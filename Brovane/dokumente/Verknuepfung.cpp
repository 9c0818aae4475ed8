/*
 * Converts linked folders to JSON and back, one at a time and as whole lists. The list encoder
 * builds each element with json() and the list decoder reads each with ausJson(), so both
 * directions share one form. Decoding is all or nothing: one malformed element makes the whole
 * list fail.
 */
#include "Brovane/dokumente/Verknuepfung.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include "core/basis/Json.h"

nlohmann::json Verknuepfung::json() const {
    nlohmann::json o{{"id", id}, {"name", name}};
    if (lesezeichen) {
        // Base64 carries any path bytes through JSON unchanged: "/a" is stored as "L2E=". The
        // replacement of invalid UTF-8 in listeKodieren can therefore touch the id and name, but
        // not a bookmark.
        const QByteArray b = QByteArray::fromStdString(*lesezeichen).toBase64();
        o["lesezeichen"] = b.toStdString();
    }
    return o;
}

std::optional<Verknuepfung> Verknuepfung::ausJson(const nlohmann::json& wert) {
    if (!wert.is_object()) return std::nullopt;
    const auto* id = Json::feld(wert, "id");
    const auto* name = Json::feld(wert, "name");
    if (!id || !id->is_string() || !name || !name->is_string()) return std::nullopt;
    Verknuepfung v{id->get<std::string>(), name->get<std::string>(), std::nullopt};
    if (const auto* l = Json::feld(wert, "lesezeichen")) {
        if (!l->is_string()) return std::nullopt;
        // The abort option matters: by default Qt skips invalid characters, and a damaged bookmark
        // would decode to a different path.
        const auto ergebnis = QByteArray::fromBase64Encoding(QByteArray::fromStdString(l->get<std::string>()),
                                                             QByteArray::AbortOnBase64DecodingErrors);
        if (!ergebnis) return std::nullopt;
        v.lesezeichen = ergebnis.decoded.toStdString();
    }
    return v;
}

std::string Verknuepfung::listeKodieren(const std::vector<Verknuepfung>& liste) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& v : liste) a.push_back(v.json());
    // Names from the file system may be no UTF-8: those bytes are replaced rather than lost whole.
    return a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<Verknuepfung>> Verknuepfung::listeDekodieren(std::string_view daten) {
    const auto wert = Json::lesen(daten);
    if (!wert || !wert->is_array()) return std::nullopt;
    std::vector<Verknuepfung> r;
    for (const auto& e : *wert) {
        auto v = ausJson(e);
        if (!v) return std::nullopt;
        r.push_back(std::move(*v));
    }
    return r;
}
