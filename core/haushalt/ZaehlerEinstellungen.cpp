/*
 * Reads, changes and writes the meter settings, either as a value in memory or directly on the
 * JSON of the file. ausJSON and jsonDaten convert between the two, and anwenden applies one
 * Aenderung to the value. aufDateiAnwenden makes the same change in the parsed JSON tree instead,
 * because a trip through the struct would drop members the struct has no field for.
 * imOrdnerAendern runs that on the file in the shared folder and returns the settings parsed from
 * the new bytes. Both ways find a meter by the same comparison and must stay in step.
 */
#include "core/haushalt/ZaehlerEinstellungen.h"

#include "core/basis/Json.h"
#include "plattform/Dateikoordinator.h"
#include "core/basis/Unicode.h"

using nlohmann::json;

namespace {

// An optional member: absent and null are both unset; any other type fails.
template <typename T, typename Lesen>
bool optionalLesen(const json& objekt, std::string_view name, std::optional<T>& ziel, Lesen lesen) {
    const json* wert = Json::feld(objekt, name);
    // Success with `ziel` left unset, so the caller can tell a missing member from one of the
    // wrong type, which returns false.
    if (!wert || wert->is_null()) return true;
    auto gelesen = lesen(*wert);
    if (!gelesen) return false;
    ziel = std::move(*gelesen);
    return true;
}

bool gleichOhneGross(std::string_view a, std::string_view b) { return Unicode::gleich(Unicode::klein(a), Unicode::klein(b)); }

}  // namespace

std::optional<ZaehlerEinstellungen> ZaehlerEinstellungen::ausJSON(std::string_view bytes) {
    std::optional<json> j = Json::lesen(bytes);
    if (!j || !j->is_object()) return std::nullopt;
    const json* format = Json::feld(*j, "format");
    const json* schwelle = Json::feld(*j, "schwelle");
    const json* zaehler = Json::feld(*j, "zaehler");
    if (!format || !schwelle || !zaehler || !zaehler->is_array()) return std::nullopt;
    ZaehlerEinstellungen e;
    auto f = Json::ganzzahl(*format);
    auto s = Json::ganzzahl(*schwelle);
    // Any positive format is accepted, not just 1, and is kept in the value; the threshold has no
    // range check here.
    if (!f || !s || *f <= 0) return std::nullopt;
    e.format = *f;
    e.schwelle = *s;
    for (const json& element : *zaehler) {
        Eintrag eintrag;
        const json* name = Json::feld(element, "name");
        auto n = name ? Json::text(*name) : std::nullopt;
        if (!n) return std::nullopt;
        eintrag.name = std::move(*n);
        // One member of the wrong type rejects the whole file, not just its entry. Since
        // aufDateiAnwenden asks ausJSON first, such a file is not changed either.
        if (!optionalLesen(element, "emoji", eintrag.emoji, Json::text) ||
            !optionalLesen(element, "umgedreht", eintrag.umgedreht, Json::wahrheitswert) ||
            !optionalLesen(element, "ausgeblendet", eintrag.ausgeblendet, Json::wahrheitswert))
            return std::nullopt;
        e.zaehler.push_back(std::move(eintrag));
    }
    return e;
}

std::string ZaehlerEinstellungen::jsonDaten() const {
    json liste = json::array();
    for (const Eintrag& e : zaehler) {
        json o = {{"name", e.name}};
        // Only set members are written, so an unset one stays distinct from an explicit false when
        // the bytes are read back.
        if (e.emoji) o["emoji"] = *e.emoji;
        if (e.umgedreht) o["umgedreht"] = *e.umgedreht;
        if (e.ausgeblendet) o["ausgeblendet"] = *e.ausgeblendet;
        liste.push_back(std::move(o));
    }
    try {
        return Json::schreiben(json{{"format", format}, {"schwelle", schwelle}, {"zaehler", std::move(liste)}});
    } catch (const JsonFehler&) {
        // The empty string stands for failure; aufDateiAnwenden tests for it so that no empty file
        // content is passed on.
        return {};
    }
}

const ZaehlerEinstellungen::Eintrag* ZaehlerEinstellungen::eintrag(std::string_view name) const {
    for (const Eintrag& e : zaehler)
        if (gleichOhneGross(e.name, name)) return &e;
    return nullptr;
}

void ZaehlerEinstellungen::aendern(std::string_view name, const std::function<void(Eintrag&)>& aenderung) {
    for (Eintrag& e : zaehler)
        if (gleichOhneGross(e.name, name)) {
            aenderung(e);
            return;
        }
    // The callback runs on the new entry before it is appended, so if it throws, the list stays as
    // it was. A change that only unsets a member still leaves an entry with just the name.
    Eintrag neu{.name = std::string(name)};
    aenderung(neu);
    zaehler.push_back(std::move(neu));
}

std::optional<ZaehlerEinstellungen> ZaehlerEinstellungen::ausOrdner(const TilomaOrdner& ordner) {
    auto bytes = ordner.jsonLesen(dateiname);
    return bytes ? ausJSON(*bytes) : std::nullopt;
}

std::optional<std::string> ZaehlerEinstellungen::inOrdnerSchreiben(const TilomaOrdner& ordner, const ZaehlerEinstellungen& vorher, const Schreibweg::Auftrag& vorlage) const {
    return ordner.wertAendern(dateiname, vorher.jsonDaten(), jsonDaten(), {}, vorlage);
}

namespace {

void feldSetzen(ZaehlerEinstellungen::Eintrag& e, const ZaehlerEinstellungen::Aenderung& a) {
    using Feld = ZaehlerEinstellungen::Aenderung::Feld;
    switch (a.feld) {
        // Assigning an unset optional clears the member, which jsonDaten then leaves out.
        case Feld::emoji: e.emoji = a.emoji; break;
        case Feld::umgedreht: e.umgedreht = a.wert; break;
        case Feld::ausgeblendet: e.ausgeblendet = a.wert; break;
        // anwenden handles the threshold before it gets here; the case keeps the switch complete.
        case Feld::schwelle: break;
    }
}

}  // namespace

void ZaehlerEinstellungen::anwenden(const Aenderung& a) {
    if (a.feld == Aenderung::Feld::schwelle) {
        schwelle = a.schwelle;
        return;
    }
    aendern(a.name, [&a](Eintrag& e) { feldSetzen(e, a); });
}

std::optional<std::string> ZaehlerEinstellungen::aufDateiAnwenden(const std::optional<std::string>& datei,
                                                                  const ZaehlerEinstellungen& stand,
                                                                  const Aenderung& a) {
    // Without a file there is nothing to preserve, so the program's own state, with the change
    // applied, becomes the entire content.
    if (!datei) {
        ZaehlerEinstellungen neu = stand;
        neu.anwenden(a);
        std::string bytes = neu.jsonDaten();
        if (bytes.empty()) return std::nullopt;
        return bytes;
    }
    // Only a file this program reads is changed; anything else is the phone's to mend.
    if (!ausJSON(*datei)) return std::nullopt;
    // Parsed again as a plain tree, since the value from ausJSON holds only the known members. The
    // edits below touch one key and leave the rest of the tree alone.
    std::optional<json> j = Json::lesen(*datei);
    if (!j) return std::nullopt;
    if (a.feld == Aenderung::Feld::schwelle) {
        (*j)["schwelle"] = a.schwelle;
    } else {
        json& liste = (*j)["zaehler"];
        json* ziel = nullptr;
        for (json& element : liste) {
            const json* name = Json::feld(element, "name");
            auto n = name ? Json::text(*name) : std::nullopt;
            if (n && gleichOhneGross(*n, a.name)) {
                ziel = &element;
                break;
            }
        }
        if (!ziel) {
            // The pointer is taken after the push, because growing the array can move its
            // elements.
            liste.push_back(json{{"name", a.name}});
            ziel = &liste.back();
        }
        // The threshold was handled above, so three fields remain. The emoji takes its value from
        // `a.emoji`, the two switches share `a.wert`; for each of them an unset value erases the
        // key instead of writing null.
        const char* schluessel = a.feld == Aenderung::Feld::emoji       ? "emoji"
                                 : a.feld == Aenderung::Feld::umgedreht ? "umgedreht"
                                                                        : "ausgeblendet";
        if (a.feld == Aenderung::Feld::emoji) {
            if (a.emoji)
                (*ziel)[schluessel] = *a.emoji;
            else
                ziel->erase(schluessel);
        } else if (a.wert) {
            (*ziel)[schluessel] = *a.wert;
        } else {
            ziel->erase(schluessel);
        }
    }
    // Numbers and keys the change leaves alone keep their text.
    try {
        return Json::schreibenWie(*j, *datei);
    } catch (const JsonFehler&) {
        return std::nullopt;
    }
}

ZaehlerEinstellungen ZaehlerEinstellungen::imOrdnerAendern(const TilomaOrdner& ordner, const ZaehlerEinstellungen& stand,
                                                           const Aenderung& a, const Schreibweg::Auftrag& vorlage) {
    std::optional<ZaehlerEinstellungen> gelesen;
    // The first callback builds the new bytes from the file's current ones, or from `stand`
    // without a file. The second checks the result by parsing it and keeps the parsed settings in
    // `gelesen`.
    ordner.einstellungenAendern(
        dateiname, [&](const std::optional<std::string>& alt) { return aufDateiAnwenden(alt, stand, a); },
        [&](std::string_view neu) { return (gelesen = ausJSON(neu)).has_value(); }, vorlage);
    // Relies on einstellungenAendern returning normally only after the check has accepted the
    // bytes; otherwise `gelesen` would be empty here.
    return *gelesen;
}
