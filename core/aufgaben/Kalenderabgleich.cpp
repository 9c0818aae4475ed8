/*
 * Works out how to bring calendar events in line with the tasks, without touching a calendar
 * itself. termin() turns a task into the wanted event, and notizText() writes the task's id and a
 * fingerprint of the event into its note. markeLesen() gets both back from a note, and plan()
 * matches existing events to tasks by that id and returns the deletions, changes and creations.
 * The fingerprint from stand() tells whether the task side has changed since the event was
 * written.
 */
#include "core/aufgaben/Kalenderabgleich.h"

#include <charconv>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace Kalenderabgleich {
namespace {

std::string tagText(const Tag& t) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(t.jahr),
                  static_cast<long long>(t.monat), static_cast<long long>(t.tag));
    return puffer;
}

std::string zahlText(std::int64_t n) {
    char puffer[24];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, n);
    (void)fehler;
    return std::string(puffer, ende);
}

bool istLeerraum(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// With zeilenenden false only blanks and tabs go, which is enough for the single lines
// markeLesen() passes.
std::string_view trimmen(std::string_view s, bool zeilenenden) {
    auto weg = [&](char c) { return c == ' ' || c == '\t' || (zeilenenden && istLeerraum(c)); };
    while (!s.empty() && weg(s.front())) s.remove_prefix(1);
    while (!s.empty() && weg(s.back())) s.remove_suffix(1);
    return s;
}

// Times compare as minutes of the day, so "9:30" and "09:30" are one time.
bool gleicheUhrzeit(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two missing times are equal; a missing one never equals a given one, not even midnight.
    if (!a || !b) return a.has_value() == b.has_value();
    return *a == *b || uhrzeitZerlegen(*a).minuten() == uhrzeitZerlegen(*b).minuten();
}

}  // namespace

Uhrzeit uhrzeitZerlegen(std::string_view text) {
    std::vector<std::int64_t> zahlen;
    // The first two readable numbers become hour and minute, and pieces that are empty or not
    // wholly numeric are skipped: "9:30" gives 9 and 30, but ":30" gives hour 30.
    while (!text.empty() && zahlen.size() < 2) {
        auto ende = text.find(':');
        std::string_view stueck = text.substr(0, ende);
        text = ende == std::string_view::npos ? std::string_view{} : text.substr(ende + 1);
        if (stueck.empty()) continue;
        if (stueck.front() == '+') stueck.remove_prefix(1);
        // 32 bits are plenty for a time and keep the minute sums far from overflow.
        std::int32_t n = 0;
        auto [p, fehler] = std::from_chars(stueck.data(), stueck.data() + stueck.size(), n);
        if (fehler == std::errc() && p == stueck.data() + stueck.size() && !stueck.empty()) zahlen.push_back(n);
    }
    Uhrzeit u;
    if (!zahlen.empty()) u.stunde = zahlen[0];
    if (zahlen.size() > 1) u.minute = zahlen[1];
    return u;
}

std::string Termin::stand() const {
    // Order and text form of these fields are part of the fingerprint. Changing either alters the
    // stored value of existing events, and the next plan() rewrites them all. A missing alarm is
    // "-", distinct from an alarm at 0 minutes.
    const std::string teile[] = {
        id, titel, tagText(von), tagText(bis), uhrzeit.value_or("-"), zahlText(dauerMinuten), notiz,
        alarmMinuten ? zahlText(*alarmMinuten) : std::string("-"), jaehrlich ? "1" : "0"};
    std::uint64_t h = 14695981039346656037ull;
    bool erstes = true;
    for (const auto& teil : teile) {
        if (!erstes) {
            // A separator byte between the fields keeps "ab" + "c" from hashing like "a" + "bc".
            h ^= 0x1F;
            h *= 1099511628211ull;
        }
        erstes = false;
        for (unsigned char c : teil) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
    // 64 bits take at most 16 hexadecimal digits; leading zeros are not written, so the length
    // varies.
    char puffer[17];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, h, 16);
    (void)fehler;
    return std::string(puffer, ende);
}

std::string Termin::notizText() const {
    std::string text;
    if (!notiz.empty()) text = notiz + "\n\n";
    // The marker lines come after the note's own text, because markeLesen() lets the last match
    // win over a similar line further up.
    text += "Mervask-ID: " + id + "\n";
    text += "Mervask-Stand: " + stand();
    return text;
}

std::optional<Termin> termin(const Aufgabe& a, bool erledigteBehalten) {
    if (!a.datum) return std::nullopt;
    if (a.erledigt && !erledigteBehalten) return std::nullopt;
    Termin t;
    t.id = a.id;
    // The tick is part of the title and so of the fingerprint: completing a task whose event is
    // kept leads to an update, as does reopening it.
    t.titel = a.erledigt ? "\u2713 " + a.titel : a.titel;
    t.von = *a.datum;
    // An end day on or before the start day gives a one-day event.
    t.bis = a.bis && *a.bis > *a.datum ? *a.bis : *a.datum;
    if (!a.uhrzeit.empty()) {
        t.uhrzeit = a.uhrzeit;
        // A time past the day's end ("24:30", which the task reader accepts) is that time on a later
        // day, written as the calendar reads it back; else every run would find the event moved.
        const Uhrzeit u = uhrzeitZerlegen(a.uhrzeit);
        if (u.minute >= 60 || u.minuten() >= 24 * 60) {
            // "24:30" is 1470 minutes, so both days move by 1 and the time becomes "00:30"; "9:75"
            // is 555 minutes, which moves no day and gives "09:15". Moving both days keeps the
            // event's length.
            const std::int64_t m = u.minuten();
            t.von = t.von.plusTage(m / (24 * 60));
            t.bis = t.bis.plusTage(m / (24 * 60));
            char text[8];
            std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(m % (24 * 60) / 60), static_cast<int>(m % 60));
            t.uhrzeit = std::string(text);
        }
    }
    t.dauerMinuten = a.dauerMinuten.value_or(standardDauer);
    t.jaehrlich = a.jaehrlich;
    std::string details(trimmen(a.details, true));
    std::string kategorie;
    if (!a.kategorien.empty()) {
        kategorie = "Kategorie: ";
        for (std::size_t i = 0; i < a.kategorien.size(); ++i) {
            if (i > 0) kategorie += " \u203A ";
            kategorie += a.kategorien[i];
        }
    }
    t.notiz = details;
    if (!kategorie.empty()) t.notiz += (t.notiz.empty() ? "" : "\n\n") + kategorie;
    // The choice goes by the event's time, so an all-day event gets the all-day alarm.
    if (!Erinnerung::ausgeschaltet(a)) t.alarmMinuten = t.uhrzeit ? alarmMitUhrzeit : alarmGanztags;
    return t;
}

std::optional<Marke> markeLesen(const std::optional<std::string>& notiz) {
    if (!notiz) return std::nullopt;
    static constexpr std::string_view idPraefix = "Mervask-ID: ";
    static constexpr std::string_view standPraefix = "Mervask-Stand: ";
    std::optional<std::string> id;
    std::optional<std::string> stand;
    std::string_view rest = *notiz;
    while (true) {
        // Every line-end character splits, CR and LF alike.
        auto ende = rest.find_first_of("\r\n");
        // CRLF leaves an empty piece between its two characters, which matches neither prefix.
        std::string_view zeile = rest.substr(0, ende);
        if (zeile.starts_with(idPraefix))
            id = std::string(trimmen(zeile.substr(idPraefix.size()), false));
        else if (zeile.starts_with(standPraefix))
            stand = std::string(trimmen(zeile.substr(standPraefix.size()), false));
        if (ende == std::string_view::npos) break;
        rest.remove_prefix(ende + 1);
    }
    // Without an id the event cannot be tied to a task. A missing fingerprint is passed on as
    // such, and plan() then rewrites the event.
    if (!id || id->empty()) return std::nullopt;
    return Marke{*id, stand};
}

std::vector<Aktion> plan(const std::vector<Aufgabe>& aufgaben, const std::vector<Vorhanden>& vorhanden,
                         bool erledigteBehalten) {
    std::unordered_map<std::string, std::size_t> position;
    std::vector<Termin> gewollt;
    gewollt.reserve(aufgaben.size());
    for (const auto& a : aufgaben) {
        // The first task with an id that yields an event wins; an earlier one without a date does
        // not block the id.
        if (position.contains(a.id)) continue;
        if (auto t = termin(a, erledigteBehalten)) {
            position.emplace(a.id, gewollt.size());
            gewollt.push_back(std::move(*t));
        }
    }
    std::vector<Aktion> aktionen;
    std::vector<bool> erledigt(gewollt.size(), false);
    for (const auto& v : vorhanden) {
        auto it = position.find(v.id);
        // Events go when their task is gone or no longer wants one, and so do further events with
        // the same id; the first one listed is kept.
        if (it == position.end() || erledigt[it->second]) {
            aktionen.push_back(Aktion::loeschen(v.ref));
            continue;
        }
        erledigt[it->second] = true;
        const Termin& w = gewollt[it->second];
        bool aendern = !v.stand || *v.stand != w.stand();
        // A matching fingerprint only shows that the task is unchanged, so title, start day and
        // time are also compared with the event itself to notice edits made in the calendar. The
        // start day of a yearly event is left out, so one reported with another year's date is not
        // rewritten.
        if (!aendern)
            aendern = v.titel != w.titel || (!w.jaehrlich && v.von != w.von) || !gleicheUhrzeit(v.uhrzeit, w.uhrzeit);
        if (aendern) aktionen.push_back(Aktion::aendern(v.ref, w));
    }
    // Wanted events that matched nothing are created last, in task order.
    for (std::size_t i = 0; i < gewollt.size(); ++i)
        if (!erledigt[i]) aktionen.push_back(Aktion::anlegen(gewollt[i]));
    return aktionen;
}

}  // namespace Kalenderabgleich
