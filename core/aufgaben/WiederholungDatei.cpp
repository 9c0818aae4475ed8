/*
 * Turns the recurrence of tasks into semicolon-separated lines and back, and keeps them in a side
 * file next to the task file. One function builds the line of a single task, and both ways of
 * writing rest on it: a full rewrite from a task list, and an update that compares two task lists
 * and touches just the lines that differ. Reading goes the other way, from text through cells to a
 * map by task id. Nothing is cached here; each call works from its arguments and the folder it is
 * given.
 */
#include "core/aufgaben/WiederholungDatei.h"

#include <charconv>

#include "core/aufgaben/Nebendatei.h"

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace WiederholungDatei {
namespace {

// The views point into `zeile`, so its text must outlive the result. A trailing separator yields a
// last empty cell: "7;woechentlich;" gives "7", "woechentlich" and "".
std::vector<std::string_view> felder(std::string_view zeile) {
    std::vector<std::string_view> aus;
    std::size_t start = 0;
    while (true) {
        auto p = zeile.find(';', start);
        aus.push_back(Unicode::trimmen(zeile.substr(start, p == std::string_view::npos ? p : p - start)));
        if (p == std::string_view::npos) return aus;
        start = p + 1;
    }
}

using Nebendatei::liestSichZurueck;

// Each task's line (the first task of an id counts).
Nebendatei::Werte zeilenVon(const std::vector<Aufgabe>& aufgaben) {
    Nebendatei::Werte aus;
    // A task without a line is entered too, with an empty value, so a later task of the same id
    // cannot supply one in its place.
    for (const Aufgabe& a : aufgaben)
        if (!aus.contains(a.id)) aus.emplace(a.id, zeile(a));
    return aus;
}

}  // namespace

std::string_view dateiname() { return "Wiederholung.csv"; }

std::optional<std::string> zeile(const Aufgabe& a) {
    // An id that reads back otherwise (split at ";" or any line break, or trimmed) would land
    // its rule on another task.
    if (!liestSichZurueck(a.id)) return std::nullopt;
    // A rule takes precedence over the yearly flag. The second ";" is written even without a day,
    // which keeps three cells: "7;woechentlich;" or "7;monatlich;31".
    if (a.rhythmus) {
        std::string z = a.id + ";" + std::string(a.rhythmus->name()) + ";";
        if (a.rhythmus == Wiederholung::monatlich && a.rhythmusTag) z += std::to_string(*a.rhythmusTag);
        return z;
    }
    // Yearly repetition alone leaves no line; it needs a remembered day to be worth recording.
    if (a.jaehrlich && a.rhythmusTag) return a.id + ";jaehrlich;" + std::to_string(*a.rhythmusTag);
    return std::nullopt;
}

std::string schreiben(const std::vector<Aufgabe>& aufgaben) {
    std::string text = "ID;Rhythmus;Tag\n";
    for (const auto& a : aufgaben)
        if (auto z = zeile(a)) {
            text += *z;
            text += '\n';
        }
    return text;
}

namespace {

// A line's task and entry as `lesen` takes them; nothing for a line it skips.
std::optional<Nebendatei::Bedeutung> bedeutung(std::string_view text) {
    auto f = felder(text);
    if (f.size() < 2) return std::nullopt;
    auto regel = Wiederholung::init(f[1]);
    if (!regel) return std::nullopt;
    std::optional<std::int64_t> tag = f.size() >= 3 ? Werte::ganzzahl(f[2]) : std::nullopt;
    return Nebendatei::Bedeutung{std::string(f[0]),
                                 std::string(regel->name()) + ";" + (tag ? std::to_string(*tag) : std::string())};
}

}  // namespace

Wiederholungseintraege lesen(std::string_view text) {
    Wiederholungseintraege eintraege;
    auto alle = Unicode::zeilen(text);
    // Row 0 is taken as the header without looking at it, and empty text simply skips the loop.
    for (std::size_t i = 1; i < alle.size(); ++i) {
        auto f = felder(alle[i]);
        if (f.size() < 2) continue;
        auto regel = Wiederholung::init(f[1]);
        if (!regel) continue;
        std::optional<std::int64_t> tag = f.size() >= 3 ? Werte::ganzzahl(f[2]) : std::nullopt;
        // When an id occurs on several lines, the last valid one wins.
        eintraege.insert_or_assign(std::string(f[0]), Wiederholungseintrag{*regel, tag});
    }
    return eintraege;
}

Wiederholungseintraege ausOrdner(const TilomaOrdner& ordner) {
    auto text = ordner.nebendateiLesen(dateiname());
    return text ? lesen(*text) : Wiederholungseintraege{};
}

void inOrdnerSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& aufgaben) {
    const std::string text = schreiben(aufgaben);
    const bool nichts = text == schreiben({});
    Schreibweg::Auftrag vorlage;
    vorlage.ordnerAnlegen = false;  // the folder is the task file's
    ordner.dateiAendern(ordner.aufgabenNebendateiUrl(dateiname()), Schreibweg::Form::zeilen,
                        [&](const std::optional<std::string>& platte) -> std::optional<std::string> {
                            // An existing file is still rewritten down to its header, since
                            // otherwise rules that were removed would stay in it.
                            if (!platte && nichts) return std::nullopt;
                            return text;
                        },
                        vorlage);
}

std::optional<std::string> aendern(const std::optional<std::string>& platte, const std::vector<Aufgabe>& vorher,
                                   const std::vector<Aufgabe>& nachher) {
    // The value is the whole line.
    const auto aenderungen = Nebendatei::aenderungen(nachher, zeilenVon(vorher), zeilenVon(nachher),
                                                     [](const std::string&, const std::string& z) { return z; });
    return Nebendatei::aendern(platte, "ID;Rhythmus;Tag", 3, bedeutung, aenderungen);
}

void aenderungSchreiben(const TilomaOrdner& ordner, const std::vector<Aufgabe>& vorher,
                        const std::vector<Aufgabe>& nachher, const Schreibweg::Auftrag& vorlage) {
    Schreibweg::Auftrag a = vorlage;
    a.ordnerAnlegen = false;  // the folder is the task file's
    // The result is worked out from the content handed to the callback, not from an earlier read,
    // so lines of tasks unchanged between the two lists survive.
    ordner.dateiAendern(ordner.aufgabenNebendateiUrl(dateiname()), Schreibweg::Form::zeilen,
                        [&](const std::optional<std::string>& platte) { return aendern(platte, vorher, nachher); }, a);
}

}  // namespace WiederholungDatei
