/*
 * Turns a table of text cells into tasks and tasks back into a table. Reading resolves the head
 * row once into a Spalten; zeileLesen then takes each row through small cell readers, which treat
 * a value they cannot use as absent, so that only a row without a title is dropped. Without a
 * repeat column, lesen takes the rules from the side file. Writing puts out the columns of kopf(),
 * and schreiben can also carry over foreign columns from an existing table, matching rows by id.
 */
#include "core/aufgaben/AufgabenCSV.h"

#include <algorithm>
#include <cstdio>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace AufgabenCSV {
namespace {

// The columns the row reader looks up; order matches `bekannteNamen`.
enum Bekannt : std::size_t {
    // Each value indexes both `bekannteNamen` and Spalten::bekannt, so a new column needs its name
    // at the same place in the list and a larger anzahlBekannt.
    kText, kAufgabe, kDone, kDoneOn, kRemind, kRemind2, kRemind3, kRepeat, kId, kDetails, kImportance, kUrgency,
    kDate, kTo, kTime, kDuration, kAppointment, kEbene1, kEbene2, kEbene3, kEbene4, kTags, kYearly, kColor, kEmoji
};

// Written in lower case because Spalten::aus lower-cases the head cells before the lookup.
constexpr std::array<std::string_view, Spalten::anzahlBekannt> bekannteNamen{
    "text", "aufgabe", "done", "done on", "remind", "remind 2", "remind 3", "repeat", "id",
    "details", "importance", "urgency", "date", "to", "time", "duration", "appointment",
    "#", "##", "###", "####", "tags", "yearly", "color", "emoji"};

// Trimmed of white space and line breaks; plain ASCII ends need no decoding.
std::string_view zelleTrimmen(std::string_view s) {
    if (s.empty()) return s;
    auto randOk = [](char c) {
        auto u = static_cast<unsigned char>(c);
        // A byte from 0x80 up may belong to a space outside ASCII, such as U+00A0, so it takes the
        // decoding path.
        return u > 0x20 && u < 0x80;
    };
    if (randOk(s.front()) && randOk(s.back())) return s;
    return Unicode::trimmenMitZeilen(s);
}

std::string_view bekannteZelle(const Zeile& zeile, const Spalten& spalten, Bekannt k) {
    const auto& index = spalten.bekannt[k];
    // A row may be shorter than the head; its missing cells read as empty.
    if (!index || *index >= zeile.size()) return {};
    return zelleTrimmen(zeile[*index]);
}

std::string kleinText(std::string_view s) { return Unicode::klein(s); }

// Equal to a lower-case ASCII word, ignoring case; other text is lower-cased in full first.
bool gleichKlein(std::string_view text, std::string_view wort) {
    // The quick path covers plain ASCII of the same length, where upper and lower case lie 32
    // apart.
    if (text.size() == wort.size()) {
        bool gleich = true;
        for (std::size_t i = 0; i < text.size() && gleich; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            gleich = c == wort[i];
        }
        if (gleich) return true;
    }
    // Only text outside ASCII can still match, since lower-casing may change its length: U+212A
    // takes three bytes and becomes "k".
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return kleinText(text) == wort;
    return false;
}

// Counts "1" as yes, unlike markeLesen, where a number must be 3.
bool istWahrheitswort(std::string_view zelle) {
    for (std::string_view wort : {"x", "yes", "ja", "1", "true", "[x]"})
        if (gleichKlein(zelle, wort)) return true;
    return false;
}

// "10242-03-01": the writer puts the year in full, so years past 9999 come back here.
std::optional<Tag> isoLangLesen(std::string_view zelle) {
    auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t p = 0;
    while (p < zelle.size() && ziffer(zelle[p])) ++p;
    // Shorter years are left to Werte::datum. The limit of 18 digits keeps the sum below from
    // overflowing 64 bits.
    if (p < 5 || p > 18 || p >= zelle.size() || zelle[p] != '-') return std::nullopt;
    std::int64_t jahr = 0;
    for (std::size_t i = 0; i < p; ++i) jahr = jahr * 10 + (zelle[i] - '0');
    std::int64_t teile[2] = {0, 0};
    for (auto& teil : teile) {
        if (p >= zelle.size() || zelle[p] != '-') return std::nullopt;
        // Month and day take one or two digits each. A third digit is left standing and fails the
        // next test for '-' or the final test for the end of the cell.
        const std::size_t anfang = ++p;
        while (p < zelle.size() && p - anfang < 2 && ziffer(zelle[p])) teil = teil * 10 + (zelle[p++] - '0');
        if (p == anfang) return std::nullopt;
    }
    if (p != zelle.size()) return std::nullopt;
    // Whether the day exists in that month is left to Tag::init.
    return Tag::init(jahr, teile[0], teile[1]);
}

std::optional<Tag> datumLesen(std::string_view zelle) {
    if (zelle.empty()) return std::nullopt;
    // isoLangLesen sees only the cells that Werte::datum could not read.
    if (auto tag = Werte::datum(zelle)) return tag;
    return isoLangLesen(zelle);
}

// The time of day at the start of the cell ("9:30:00" gives "9:30"), or empty.
std::string uhrzeitLesen(std::string_view zelle) {
    auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t n = 0;
    while (n < 2 && n < zelle.size() && ziffer(zelle[n])) ++n;
    // The same pattern as in Aufgabe::minutenDesTages, so a time that is kept here can be turned
    // into minutes there.
    if (n == 0 || zelle.size() < n + 3 || zelle[n] != ':' || !ziffer(zelle[n + 1]) || !ziffer(zelle[n + 2]))
        return {};
    return std::string(zelle.substr(0, n + 3));
}

bool istBekannterCode(std::string_view code) {
    if (code == "off") return true;
    for (auto c : Erinnerung::relativCodes())
        if (c == code) return true;
    return Erinnerung::lesen(code).has_value();
}

// Lower-cases before the check, so "OFF" is stored as "off". An unknown code gives an empty slot.
std::string slotLesen(std::string_view zelle) {
    if (zelle.empty()) return {};
    std::string code = kleinText(zelle);
    return istBekannterCode(code) ? code : std::string();
}

struct Rhythmus {
    // Also empty for a yearly rule, which zeileLesen takes from the "Yearly" column; tag may be
    // set even then.
    std::optional<Wiederholung> regel;
    std::optional<std::int64_t> tag;
};

Rhythmus repeatLesen(std::string_view zelle) {
    std::vector<std::string_view> teile;
    std::size_t start = 0;
    while (true) {
        auto p = zelle.find(':', start);
        // The last part runs to the end of the cell. Even an empty cell yields one part, so
        // teile[0] exists.
        teile.push_back(Unicode::trimmen(zelle.substr(start, p == std::string_view::npos ? p : p - start)));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    // Prepared once on the first call, because gleichKlein expects its second argument in lower
    // case.
    static const auto namenKlein = [] {
        std::array<std::string, 9> namen;
        for (std::size_t i = 0; i < 9; ++i) namen[i] = kleinText(Wiederholung::allCases()[i].name());
        return namen;
    }();
    Rhythmus r;
    for (std::size_t i = 0; i < 9; ++i)
        if (gleichKlein(teile[0], namenKlein[i])) r.regel = Wiederholung::allCases()[i];
    // A day after an unknown rule is dropped with it.
    if (!r.regel) return r;
    // A day outside 28 to 31 is ignored, and the rule stands without it.
    if (teile.size() >= 2)
        if (auto tag = Werte::ganzzahl(teile[1]); tag && *tag >= 28 && *tag <= 31) r.tag = tag;
    // The yearly rule is not kept in rhythmus, but its day is still handed back.
    if (r.regel == Wiederholung::jaehrlich) r.regel.reset();
    return r;
}

// Writes the lowest `stellen` digits, the highest of them first. Bits above them are masked off,
// so abgeleiteteId can pass its shifted halves as they are.
void hex(std::string& aus, std::uint64_t wert, int stellen) {
    static constexpr char ziffern[] = "0123456789ABCDEF";
    for (int i = stellen - 1; i >= 0; --i) aus.push_back(ziffern[(wert >> (4 * i)) & 0xF]);
}

}  // namespace

// The order must match the cells of zeileSchreiben one by one; a name moved here alone would put
// values under the wrong heading.
const std::array<std::string_view, 24>& kopf() {
    static constexpr std::array<std::string_view, 24> namen{
        "ID",   "#",    "##",       "###",         "####",       "Tags",    "Done",    "Date",
        "Time", "Duration", "Appointment", "Importance", "Urgency", "Text", "Details", "Done on",
        "To",   "Yearly", "Color",  "Emoji",       "Remind",     "Repeat",  "Remind 2", "Remind 3"};
    return namen;
}

const std::vector<std::string>& kopfSpalten() {
    static const std::vector<std::string> spalten{"text|aufgabe"};
    return spalten;
}

Spalten Spalten::aus(const Zeile& kopfZeile) {
    Spalten s;
    for (std::size_t i = 0; i < kopfZeile.size(); ++i)
        s.index.try_emplace(kleinText(Unicode::trimmen(kopfZeile[i])), i);
    // Known columns are resolved to positions once, so that reading a cell needs no search by
    // name.
    for (std::size_t k = 0; k < anzahlBekannt; ++k) {
        auto it = s.index.find(std::string(bekannteNamen[k]));
        if (it != s.index.end()) s.bekannt[k] = it->second;
    }
    return s;
}

std::optional<std::size_t> Spalten::finden(std::string_view name) const {
    // The name is lower-cased but not trimmed, while the names in the index are both.
    auto it = index.find(kleinText(name));
    if (it == index.end()) return std::nullopt;
    return it->second;
}

std::string_view zelle(const Zeile& zeile, const Spalten& spalten, std::string_view name) {
    auto index = spalten.finden(name);
    if (!index || *index >= zeile.size()) return {};
    return zelleTrimmen(zeile[*index]);
}

// A mark gives 3, the value from which zeileSchreiben writes an "x". Other numbers, "1" and "2"
// among them, count as not set.
std::optional<std::int64_t> markeLesen(std::string_view zelle) {
    if (zelle.empty()) return std::nullopt;
    for (std::string_view wort : {"x", "yes", "ja", "true", "[x]"})
        if (gleichKlein(zelle, wort)) return 3;
    if (Werte::ganzzahl(zelle) == 3) return 3;
    return std::nullopt;
}

bool hatRepeatSpalte(const Tabelle& tabelle) {
    for (const auto& name : tabelle.kopf)
        if (kleinText(Unicode::trimmen(name)) == "repeat") return true;
    return false;
}

// Gives a row without an id the same one on each read, as long as its cells and position stay the
// same. Both the reader and schreiben depend on that to recognise the row.
std::string abgeleiteteId(const Zeile& zeile, std::size_t position) {
    // 128-bit FNV-1a over the position and every cell with its length.
    using u128 = unsigned __int128;
    const u128 prim = (static_cast<u128>(1) << 88) | 0x13B;
    u128 h = (static_cast<u128>(0x6C62272E07BB0142ULL) << 64) | 0x62B821756295C58DULL;
    auto byte = [&](unsigned char b) {
        h ^= b;
        // The product wraps modulo 2^128, which the hash needs; hence the unsigned type.
        h *= prim;
    };
    auto zahl = [&](std::uint64_t z) {
        // Eight bytes, lowest first, so the id does not depend on the machine's byte order or the
        // width of size_t.
        for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(z >> (8 * i)));
    };
    zahl(position);
    for (const auto& c : zeile) {
        // Without the length, the cells "ab", "c" and the cells "a", "bc" would feed in the same
        // bytes.
        zahl(c.size());
        for (char b : c) byte(static_cast<unsigned char>(b));
    }
    auto hoch = static_cast<std::uint64_t>(h >> 64), tief = static_cast<std::uint64_t>(h);
    // Shaped like a UUID of version 8 (custom) so that it passes wherever ids are UUIDs.
    hoch = (hoch & ~0xF000ULL) | 0x8000ULL;
    // The top two bits become 10, the UUID variant, so the fourth group starts with 8, 9, A or B.
    tief = (tief & ~(0xC000ULL << 48)) | (0x8000ULL << 48);
    std::string id;
    // 32 digits and four hyphens.
    id.reserve(36);
    hex(id, hoch >> 32, 8);
    id.push_back('-');
    hex(id, hoch >> 16, 4);
    id.push_back('-');
    hex(id, hoch, 4);
    id.push_back('-');
    hex(id, tief >> 48, 4);
    id.push_back('-');
    hex(id, tief, 12);
    return id;
}

std::optional<Aufgabe> zeileLesen(const Zeile& zeile, const Spalten& spalten, std::size_t position) {
    auto z = [&](Bekannt k) { return bekannteZelle(zeile, spalten, k); };
    std::string_view titel = z(kText);
    // The "Aufgabe" column counts only when "Text" is missing or empty.
    if (titel.empty()) titel = z(kAufgabe);
    if (titel.empty()) return std::nullopt;

    Aufgabe a;
    a.titel = std::string(titel);

    std::string_view erledigtAm = z(kDoneOn);
    // A completion date alone makes the task done, even without a mark.
    a.erledigt = istWahrheitswort(z(kDone)) || !erledigtAm.empty();
    // A done task gets a date text in any case; the zero date stands for an unknown day.
    if (a.erledigt) a.erledigtAm = erledigtAm.empty() ? std::string("0000-00-00") : std::string(erledigtAm);

    if (!z(kRepeat).empty()) {
        auto r = repeatLesen(z(kRepeat));
        a.rhythmus = r.regel;
        a.rhythmusTag = r.tag;
    }

    std::string_view id = z(kId);
    // The position goes into the derived id, so callers must pass the row's index in the table.
    a.id = id.empty() ? abgeleiteteId(zeile, position) : std::string(id);
    a.details = std::string(z(kDetails));
    a.wichtigkeit = markeLesen(z(kImportance));
    a.dringlichkeit = markeLesen(z(kUrgency));
    a.datum = datumLesen(z(kDate));
    a.bis = datumLesen(z(kTo));
    a.uhrzeit = uhrzeitLesen(z(kTime));
    // Zero and negative durations count as none.
    if (auto dauer = Werte::ganzzahl(z(kDuration)); dauer && *dauer > 0) a.dauerMinuten = dauer;

    const bool jaehrlich = istWahrheitswort(z(kYearly));
    // A mark decides at once. Without one, a dated task is an appointment if it has a time, is
    // yearly, or ends on another day than it starts.
    if (istWahrheitswort(z(kAppointment)))
        a.termin = true;
    else if (a.datum)
        a.termin = !a.uhrzeit.empty() || jaehrlich || (a.bis && *a.bis != *a.datum);

    // Empty levels are skipped and later ones move up: "A", "", "B", "" gives the two categories A
    // and B.
    for (Bekannt k : {kEbene1, kEbene2, kEbene3, kEbene4})
        if (auto ebene = z(k); !ebene.empty()) a.kategorien.emplace_back(ebene);

    std::string_view tags = z(kTags);
    while (!tags.empty()) {
        auto p = tags.find(',');
        auto tag = Unicode::trimmen(tags.substr(0, p));
        // Empty entries are dropped: "a, ,b" gives a and b.
        if (!tag.empty()) a.tags.emplace_back(tag);
        if (p == std::string_view::npos) break;
        tags.remove_prefix(p + 1);
    }

    a.jaehrlich = jaehrlich;
    // A colour outside 0 to 5 is ignored.
    if (auto farbe = Werte::ganzzahl(z(kColor)); farbe && *farbe >= 0 && *farbe <= 5) a.farbe = farbe;
    a.emoji = std::string(z(kEmoji));

    // The presence of the column decides, not its content: in the three-slot form empty cells stay
    // empty and get no defaults.
    if (spalten.bekannt[kRemind2]) {
        a.erinnerungen = {slotLesen(z(kRemind)), slotLesen(z(kRemind2)), slotLesen(z(kRemind3))};
        return a;
    }
    // Former one-slot form: only these codes carry over.
    std::string alt = kleinText(z(kRemind));
    // Any other code becomes empty, which for a dated task means the defaults.
    if (alt != "1h" && alt != "1d" && alt != "off") alt.clear();
    // Comes last because the slots derive from date, time and importance, which must be set by
    // now.
    return a.erinnerungenUebernehmen(alt);
}

std::vector<Aufgabe> aufgabenAusTabelle(const Tabelle& tabelle) {
    const Spalten spalten = Spalten::aus(tabelle.kopf);
    std::vector<Aufgabe> aufgaben;
    aufgaben.reserve(tabelle.zeilen.size());
    // The row index goes in, not the number of tasks so far, so a dropped row does not shift the
    // derived ids after it.
    for (std::size_t i = 0; i < tabelle.zeilen.size(); ++i)
        if (auto a = zeileLesen(tabelle.zeilen[i], spalten, i)) aufgaben.push_back(std::move(*a));
    return aufgaben;
}

std::vector<Aufgabe> lesen(const Tabelle& tabelle, const Wiederholungseintraege& wiederholungen) {
    auto aufgaben = aufgabenAusTabelle(tabelle);
    // One such column is enough, even with empty cells: the side file is then not consulted.
    if (hatRepeatSpalte(tabelle)) return aufgaben;
    // Looked up by task id, which for rows without one is the derived id.
    for (auto& a : aufgaben) a = a.mitWiederholung(wiederholungen);
    return aufgaben;
}

std::string isoDatum(const std::optional<Tag>& tag) {
    if (!tag) return {};
    char puffer[80];
    // Pads the year to four digits and writes longer ones in full, which isoLangLesen reads back.
    // Three numbers of at most 20 characters and two hyphens fit the buffer.
    std::snprintf(puffer, sizeof puffer, "%04lld-%02lld-%02lld", static_cast<long long>(tag->jahr),
                  static_cast<long long>(tag->monat), static_cast<long long>(tag->tag));
    return puffer;
}

std::string repeatText(const Aufgabe& a) {
    std::string tag = a.rhythmusTag ? std::to_string(*a.rhythmusTag) : std::string();
    // Yearly wins over a rule and keeps its colon even without a day; another rule without a day
    // is written as the bare name.
    if (a.jaehrlich) return "jaehrlich:" + tag;
    if (a.rhythmus) return std::string(a.rhythmus->name()) + (a.rhythmusTag ? ":" + tag : std::string());
    return {};
}

Zeile zeileSchreiben(const Aufgabe& a) {
    // A task with fewer than four categories leaves the remaining level cells empty.
    auto ebene = [&](std::size_t i) { return i < a.kategorien.size() ? a.kategorien[i] : std::string(); };
    std::string tags;
    for (std::size_t i = 0; i < a.tags.size(); ++i) {
        // The reader splits at the comma and trims the space away again.
        if (i) tags += ", ";
        tags += a.tags[i];
    }
    auto kreuz = [](bool b) { return b ? std::string("x") : std::string(); };
    auto zahl = [](const std::optional<std::int64_t>& z) { return z ? std::to_string(*z) : std::string(); };
    return Zeile{a.id,
                 ebene(0),
                 ebene(1),
                 ebene(2),
                 ebene(3),
                 std::move(tags),
                 kreuz(a.erledigt),
                 isoDatum(a.datum),
                 a.uhrzeit,
                 zahl(a.dauerMinuten),
                 kreuz(a.termin),
                 kreuz(a.wichtigkeit && *a.wichtigkeit >= 3),
                 kreuz(a.dringlichkeit && *a.dringlichkeit >= 3),
                 a.titel,
                 a.details,
                 a.erledigtAm.value_or(std::string()),
                 isoDatum(a.bis),
                 kreuz(a.jaehrlich),
                 zahl(a.farbe),
                 a.emoji,
                 std::string(a.erinnerung(0)),
                 repeatText(a),
                 std::string(a.erinnerung(1)),
                 std::string(a.erinnerung(2))};
}

Tabelle schreiben(const std::vector<Aufgabe>& aufgaben) {
    Tabelle t;
    t.kopf.assign(kopf().begin(), kopf().end());
    t.zeilen.reserve(aufgaben.size());
    // Row k belongs to task k, which the overload below relies on.
    for (const auto& a : aufgaben) t.zeilen.push_back(zeileSchreiben(a));
    return t;
}

Tabelle schreiben(const std::vector<Aufgabe>& aufgaben, const Tabelle* platte) {
    Tabelle t = schreiben(aufgaben);
    if (!platte) return t;
    const Spalten spalten = Spalten::aus(platte->kopf);
    // Columns the reader takes its values from are written anew; any other column is the phone's
    // (or a later version's) and goes on with its cells. Of two columns of one name the reader
    // looks up only the first.
    std::vector<std::size_t> fremd;
    for (std::size_t i = 0; i < platte->kopf.size(); ++i) {
        const std::string name = kleinText(Unicode::trimmen(platte->kopf[i]));
        // The lookup cannot fail, because Spalten::aus entered each head name in the same trimmed,
        // lower-case form. For a second "Text" column it returns the first one's position, so the
        // second counts as foreign.
        const bool gelesen = std::find(bekannteNamen.begin(), bekannteNamen.end(), name) != bekannteNamen.end() &&
                             spalten.index.at(name) == i;
        if (!gelesen) fremd.push_back(i);
    }
    if (fremd.empty()) return t;
    // Foreign columns follow the fixed ones in the order of `fremd`; the cells below are appended
    // in the same order and so stay under their headings.
    for (std::size_t i : fremd) t.kopf.push_back(std::string_view(platte->kopf[i]));

    // The rows of each id in file order, with the ids the reader gives them.
    std::unordered_map<std::string, std::vector<std::size_t>> zeilenVon;
    for (std::size_t i = 0; i < platte->zeilen.size(); ++i) {
        std::string_view id = bekannteZelle(platte->zeilen[i], spalten, kId);
        // Must form the id just as zeileLesen does, from the same row index, or tasks without an
        // id of their own would lose their foreign cells.
        zeilenVon[id.empty() ? abgeleiteteId(platte->zeilen[i], i) : std::string(id)].push_back(i);
    }
    // Counts the rows already used per id, so tasks sharing an id are paired with its rows in
    // order: the second task gets the second row. The keys point into `aufgaben`, which outlives
    // the map.
    std::unordered_map<std::string_view, std::size_t> schon;
    for (std::size_t k = 0; k < aufgaben.size(); ++k) {
        Zeile& zeile = t.zeilen[k];
        const Zeile* alt = nullptr;
        if (auto it = zeilenVon.find(aufgaben[k].id); it != zeilenVon.end()) {
            const std::size_t n = schon[aufgaben[k].id]++;
            // With more tasks of an id than rows, the surplus tasks have no old row.
            if (n < it->second.size()) alt = &platte->zeilen[it->second[n]];
        }
        // Each row gets a cell for every foreign column, empty for a new task or a short old row,
        // so that it stays as long as the head.
        for (std::size_t i : fremd)
            zeile.push_back(alt && i < alt->size() ? std::string_view((*alt)[i]) : std::string_view());
    }
    return t;
}

}  // namespace AufgabenCSV
