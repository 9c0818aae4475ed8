/*
 * Exchanges data with an outside tool through files in a repository's .git folder. wurzel walks up
 * from a document to the folder holding the tool's history file, and every operation starts there
 * and gives up if there is none. laden reads the history entries of one document. festhalten and
 * wiederherstellen leave request files named by a millisecond id; the id from wiederherstellen is
 * what antwort needs to look for the matching reply. Nothing here waits for the tool.
 */
#include "core/dokumente/GitVerlauf.h"

#include <charconv>
#include <ctime>
#include <functional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/basis/Json.h"
#include "core/basis/Unicode.h"
#include "plattform/Dateikoordinator.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace GitVerlauf {

namespace {

constexpr int maxOrdner = 12;

// Only digits are accepted, with no sign or blank. The callers ask for at most four of them, so
// the int cannot overflow.
std::optional<int> zahl(std::string_view s, std::size_t von, std::size_t laenge) {
    if (von + laenge > s.size()) return std::nullopt;
    int r = 0;
    for (std::size_t i = von; i < von + laenge; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        r = r * 10 + (s[i] - '0');
    }
    return r;
}

struct Zerlegt {
    int jahr, monat, tag, stunde, minute, sekunde;
};

// "yyyy-MM-ddTHH:mm:ss" at the start of the text, with the fields in their ranges.
std::optional<Zerlegt> zerlegen(std::string_view s) {
    // The length test comes first because it makes the indexing valid. Text after the 19th
    // character is left for the caller to judge.
    if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    const auto j = zahl(s, 0, 4), mo = zahl(s, 5, 2), t = zahl(s, 8, 2), h = zahl(s, 11, 2), mi = zahl(s, 14, 2),
               se = zahl(s, 17, 2);
    if (!j || !mo || !t || !h || !mi || !se) return std::nullopt;
    // ok() checks the day against month and leap year, so "2025-02-30" is refused although each
    // field looks plausible alone.
    const year_month_day tag{year{*j}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*t)}};
    if (!tag.ok() || *h > 23 || *mi > 59 || *se > 59) return std::nullopt;
    return Zerlegt{*j, *mo, *t, *h, *mi, *se};
}

std::optional<std::string> begrenztLesen(const fs::path& pfad, std::size_t grenze) {
    try {
        return Dateikoordinator::lesen(pfad, grenze);
    } catch (const DateiFehler&) {
        return std::nullopt;
    }
}

// Written under a hidden name that the tool does not read, then moved into place without
// replacing anything: the tool never sees half a request, and a second request within the
// same millisecond takes the next id instead of the first one's file.
std::optional<std::string> anfrageSchreiben(const fs::path& wurzel, Zeitpunkt jetzt,
                                            const std::function<nlohmann::json()>& objekt) {
    const fs::path ordner = wurzel / ".git" / "brovane-anfrage";
    std::error_code ec;
    fs::create_directories(ordner, ec);
    if (ec) return std::nullopt;
    auto ms = duration_cast<milliseconds>(jetzt.time_since_epoch()).count();
    std::string daten;
    try {
        // Built once before the loop, so each attempt writes the same content under a new id.
        // dump() throws on text that is not valid UTF-8, in which case no request is made.
        daten = objekt().dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    for (int versuch = 0; versuch < 1000; ++versuch, ++ms) {
        const std::string id = std::to_string(ms);
        const fs::path temp = ordner / ("." + id + ".anfrage");
        try {
            Dateikoordinator::neuSchreiben(temp, daten);
        } catch (const DateiFehler& f) {
            // Another request holds this hidden name, so the next id is tried: after 1000 comes
            // 1001. Other errors would not go away with a new id and end the attempt.
            if (f.fall() == DateiFehlerFall::existiert) continue;
            return std::nullopt;
        }
        try {
            Dateikoordinator::verschiebenOhneErsetzen(temp, ordner / (id + ".json"));
            return id;
        } catch (const DateiFehler& f) {
            // The hidden file must go whether or not another id is tried, or it would be left
            // behind in the folder.
            fs::remove(temp, ec);
            if (f.fall() != DateiFehlerFall::existiert) return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> wurzel(const fs::path& datei) {
    fs::path ordner = datei.lexically_normal().parent_path();
    // The document's own folder counts as the first of at most twelve.
    for (int i = 0; i < maxOrdner; ++i) {
        std::error_code ec;
        // symlink_status does not follow a link, so even a dangling one marks the root. A folder
        // that cannot be examined is passed over and the walk goes on upwards.
        if (fs::symlink_status(ordner / ".git" / "brovane-verlauf.json", ec).type() != fs::file_type::not_found &&
            !ec)
            return ordner;
        const fs::path oben = ordner.parent_path();
        // The parent of the file system root is the root itself, which ends the walk.
        if (oben == ordner || oben.empty()) break;
        ordner = oben;
    }
    return std::nullopt;
}

std::string relativerPfad(const fs::path& datei, const fs::path& wurzel) {
    const std::string d = datei.lexically_normal().string();
    const std::string w = wurzel.lexically_normal().string();
    // The offset skips the root and one slash: for "/a/b" it is 5, so "/a/b/c.md" gives "c.md". A
    // root of "/" already ends in the slash. The file must lie below the root, which is not
    // checked; the callers here take the root from the same path.
    const std::size_t n = w.ends_with('/') ? w.size() : w.size() + 1;
    return d.size() > n ? d.substr(n) : std::string();
}

std::optional<Zeitpunkt> internetDatum(std::string_view s) {
    const auto z = zerlegen(s);
    if (!z) return std::nullopt;
    std::string_view zone = s.substr(19);
    int versatz = 0;
    if (zone == "Z" || zone == "z") {
        versatz = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto h = zahl(zone, 1, 2), m = zahl(zone, 4, 2);
        if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
        // The offset is in minutes and is subtracted below to reach UTC: "+02:00" is 120, so 14:05
        // becomes 12:05, while "-05:30" is -330 and moves the time forward. Fractional seconds fit
        // neither form of zone and are refused.
        versatz = (*h * 60 + *m) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const sys_days tage{year_month_day{year{z->jahr}, month{static_cast<unsigned>(z->monat)},
                                       day{static_cast<unsigned>(z->tag)}}};
    return Zeitpunkt(tage + hours{z->stunde} + minutes{z->minute} + seconds{z->sekunde} - minutes{versatz});
}

std::optional<Zeitpunkt> lokalesDatum(std::string_view s) {
    const auto z = zerlegen(s);
    // Exactly 19 characters: a text with a zone is not local time and is refused.
    if (!z || s.size() != 19) return std::nullopt;
    std::tm t{};
    t.tm_year = z->jahr - 1900;
    t.tm_mon = z->monat - 1;
    t.tm_mday = z->tag;
    t.tm_hour = z->stunde;
    t.tm_min = z->minute;
    t.tm_sec = z->sekunde;
    // -1 lets mktime work out from the date whether daylight saving time applies; 0 would shift
    // summer times by an hour.
    t.tm_isdst = -1;
    const std::time_t zeit = std::mktime(&t);
    if (zeit == static_cast<std::time_t>(-1)) return std::nullopt;
    return system_clock::from_time_t(zeit);
}

std::optional<Eintrag> eintrag(const nlohmann::json& objekt) {
    if (!objekt.is_object()) return std::nullopt;
    const auto* id = Json::feld(objekt, "id");
    const auto* datum = Json::feld(objekt, "datum");
    // Id and a readable date are required; a missing message only becomes empty text.
    if (!id || !id->is_string() || !datum || !datum->is_string()) return std::nullopt;
    const auto zeit = internetDatum(datum->get_ref<const std::string&>());
    if (!zeit) return std::nullopt;
    const auto* nachricht = Json::feld(objekt, "nachricht");
    return Eintrag{id->get<std::string>(), *zeit,
                   nachricht && nachricht->is_string() ? nachricht->get<std::string>() : std::string()};
}

std::optional<Ergebnis> laden(const fs::path& datei, Zeitpunkt jetzt) {
    const auto w = wurzel(datei);
    if (!w) return std::nullopt;
    const auto bytes = begrenztLesen(*w / ".git" / "brovane-verlauf.json", maxVerlaufBytes);
    if (!bytes) return std::nullopt;
    const auto json = Json::lesen(*bytes, maxVerlaufBytes);
    if (!json || !json->is_object()) return std::nullopt;
    const auto* dateien = Json::feld(*json, "dateien");
    if (!dateien || !dateien->is_object()) return std::nullopt;
    Ergebnis r;
    r.stand = jetzt;
    // A missing or unreadable stand leaves the time passed in by the caller.
    if (const auto* stand = Json::feld(*json, "stand"); stand && stand->is_string())
        if (auto t = lokalesDatum(stand->get_ref<const std::string&>())) r.stand = *t;
    // The key is only looked up, never turned into a path.
    const auto* liste = Json::feld(*dateien, relativerPfad(datei, *w));
    // The history exists but does not list this document: the result is empty yet present, unlike
    // the nullopt for no usable history.
    if (!liste || !liste->is_array()) return r;
    // One element that is not an object discards the whole list. Objects that merely lack a field
    // are skipped one by one in the second loop, which is why the check has to run first.
    for (const auto& element : *liste)
        if (!element.is_object()) return r;
    for (const auto& element : *liste)
        if (auto e = eintrag(element)) r.eintraege.push_back(std::move(*e));
    return r;
}

bool festhalten(const fs::path& datei, std::string_view nachricht, Zeitpunkt jetzt) {
    const auto w = wurzel(datei);
    if (!w) return false;
    std::string text(Unicode::trimmenMitZeilen(nachricht));
    if (text.empty()) text = "Stand festgehalten";
    const std::string pfad = relativerPfad(datei, *w);
    return anfrageSchreiben(*w, jetzt, [&] {
               return nlohmann::json{{"datei", pfad}, {"nachricht", text}};
           }).has_value();
}

std::optional<std::string> wiederherstellen(const fs::path& datei, std::string_view version, Zeitpunkt jetzt) {
    const auto w = wurzel(datei);
    if (!w) return std::nullopt;
    const std::string pfad = relativerPfad(datei, *w);
    return anfrageSchreiben(*w, jetzt, [&] {
        // The "art" field sets this request apart from the one written by festhalten, which has
        // none.
        return nlohmann::json{{"art", "wiederherstellen"}, {"datei", pfad}, {"version", std::string(version)}};
    });
}

std::optional<Antwort> antwort(const fs::path& datei, std::string_view anfrage) {
    // The id is ours, but it names a file: digits only keep it inside the request folder.
    if (anfrage.empty() || anfrage.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto w = wurzel(datei);
    if (!w) return std::nullopt;
    const auto bytes =
        begrenztLesen(*w / ".git" / "brovane-anfrage" / (std::string(anfrage) + ".antwort.json"), maxAntwortBytes);
    // A reply that is not there yet looks the same as an unreadable one, so nullopt does not mean
    // that the request failed.
    if (!bytes) return std::nullopt;
    const auto json = Json::lesen(*bytes, maxAntwortBytes);
    if (!json || !json->is_object()) return std::nullopt;
    Antwort a;
    if (const auto* ok = Json::feld(*json, "ok"); ok && ok->is_boolean()) {
        a.ok = ok->get<bool>();
        // Keeps a reply without a boolean "ok" distinguishable from one that says false.
        a.okAngegeben = true;
    }
    if (const auto* text = Json::feld(*json, "text"); text && text->is_string()) a.text = text->get<std::string>();
    return a;
}

}  // namespace GitVerlauf
