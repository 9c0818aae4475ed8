/*
 * Exercises changing side files of predecessors and repeat rules line by line instead of rewriting
 * them. The function aendern gets the bytes on disk and the task lists before and after a change,
 * and returns new bytes, or nothing when there is nothing to write. Fixed cases pin the rules
 * first. A seeded random test then builds both files, changes the tasks, and checks that untouched
 * lines keep their bytes and that the result reads back as intended. The helpers split lines on
 * their own, so this check does not lean on the code under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/aufgaben/AbhaengigkeitenDatei.h"
#include "core/aufgaben/WiederholungDatei.h"

namespace {

Aufgabe nachVorgaenger(std::string id, std::optional<std::string> vorgaenger = {}) {
    return {.id = std::move(id), .titel = "t", .vorgaenger = std::move(vorgaenger)};
}

// The day is set after the rule, so the value passed here is the one that stays, even when it is
// empty.
Aufgabe mitRegel(std::string id, std::optional<Wiederholung> regel, std::optional<std::int64_t> tag = {}) {
    Aufgabe a{.id = std::move(id), .titel = "t", .datum = Tag{2024, 1, 31}};
    a.wiederholungSetzen(regel);
    a.rhythmusTag = tag;
    return a;
}

// The line end is kept apart from the text because the two are compared under different rules. An
// empty end marks a last line without a break.
struct Linie {
    std::string text, ende;
};

// The lines of a side file with their line breaks (LF, CR LF, CR).
std::vector<Linie> linienVon(std::string_view bytes) {
    std::vector<Linie> aus;
    std::size_t start = 0;
    for (std::size_t p = 0; p < bytes.size();) {
        // CR LF has to be tested first; taken singly, its two characters would count as two breaks
        // with an empty line between them. In "a\r\nb" the break at 1 has length 2, so the next
        // line starts at 3.
        const std::size_t n = bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n' ? 2
                              : (bytes[p] == '\r' || bytes[p] == '\n')                     ? 1
                                                                                           : 0;
        if (n == 0) {
            ++p;
            continue;
        }
        aus.push_back({std::string(bytes.substr(start, p - start)), std::string(bytes.substr(p, n))});
        p += n;
        start = p;
    }
    // Text that ends with a break adds no further empty line here.
    if (start < bytes.size()) aus.push_back({std::string(bytes.substr(start)), {}});
    return aus;
}

// The first cell, trimmed of blanks: whose line it is.
std::string eigner(const std::string& text) {
    // Without a semicolon find returns npos, and substr takes the whole line.
    std::string f = text.substr(0, text.find(';'));
    f.erase(0, f.find_first_not_of(' '));
    // For a cell of blanks only, the step before has already emptied the string. Then npos + 1
    // wraps to 0, and erasing from 0 is allowed on an empty string.
    f.erase(f.find_last_not_of(' ') + 1);
    return f;
}

// Every line of a task outside `geaendert` keeps its bytes and its place among the others; only
// the end of a last line may differ (a line added after a last line without line end).
void fremdeLinienBleiben(const std::string& vorher, const std::string& nachher, const std::set<std::string>& geaendert) {
    // The same set filters both sides. The header and blank lines belong to no task in it, so they
    // are compared as well.
    auto filtern = [&](const std::string& bytes) {
        std::vector<Linie> v;
        for (const Linie& l : linienVon(bytes))
            if (!geaendert.contains(eigner(l.text))) v.push_back(l);
        return v;
    };
    const auto a = filtern(vorher), b = filtern(nachher);
    auto zeigen = [](const std::vector<Linie>& v) {
        std::string s;
        for (const Linie& l : v) {
            s += "[" + l.text + "]";
            // Line ends are spelled out, since a CR would not be visible in the failure message.
            for (char c : l.ende) s += c == '\r' ? "\\r" : "\\n";
            s += "\n";
        }
        return s;
    };
    // The loop indexes both lists by the size of the first, so a different count must end the
    // helper here.
    ASSERT_EQ(a.size(), b.size()) << "vorher:\n" << zeigen(a) << "nachher:\n" << zeigen(b);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text) << i;
        // The end of the last compared line is exempt, as a line appended after it may have given
        // it a break.
        if (i + 1 < a.size()) EXPECT_EQ(a[i].ende, b[i].ende) << i;
    }
}

}  // namespace

TEST(Nebendatei, AbhaengigkeitenNurDieGeaendertenZeilen) {
    const std::vector<Aufgabe> drei{nachVorgaenger("A"), nachVorgaenger("B", "A"), nachVorgaenger("C")};
    // Changes the predecessor of C alone, so lines of other tasks must come through untouched.
    auto mitC = [&](std::optional<std::string> v) {
        auto l = drei;
        l[2].vorgaenger = std::move(v);
        return l;
    };
    struct Fall {
        const char* name;
        // An empty optional means no file here, and nothing to write in the expected result. An
        // empty string, by contrast, is a file without content.
        std::optional<std::string> platte;
        std::vector<Aufgabe> vorher, nachher;
        std::optional<std::string> erwartet;
    };
    // Of several valid lines for one task the last counts, so C;A is the one changed, even though
    // C;B stands above it. When the link is removed, all valid lines of C must go, or an earlier
    // one would take effect again; the incomplete "C;" stays. Deleting B removes its own line and
    // the link of C to it, but not the line of Q, which the program does not know.
    const Fall faelle[] = {
        {"neue Zeile in der Form der Datei", "ID;Vorgaenger;Notiz\r\nB;A;x\r\nZ;Y;vom Handy\r\n", drei, mitC("B"),
         "ID;Vorgaenger;Notiz\r\nB;A;x\r\nZ;Y;vom Handy\r\nC;B\r\n"},
        {"geänderte Zeile behält Ende und weitere Zellen", "ID;Vorgaenger;Notiz\nC;A;x\r\nQ;R\n", mitC("A"),
         mitC("B"), "ID;Vorgaenger;Notiz\nC;B;x\r\nQ;R\n"},
        {"die Zeile, die der Leser nimmt", "ID;Vorgaenger\nC;B\nX;Y\nC;A\n", mitC("A"), mitC("B"),
         "ID;Vorgaenger\nC;B\nX;Y\nC;B\n"},
        {"ohne Vorgänger gehen alle gültigen Zeilen", "ID;Vorgaenger\nC;B\nC;\nC;A\nD;A\n", mitC("A"), drei,
         "ID;Vorgaenger\nC;\nD;A\n"},
        {"gelöschte Aufgabe und Verweise auf sie", "ID;Vorgaenger\nB;A\nC;B\nQ;B\n", mitC("B"),
         {drei[0], mitC("B")[2]}, "ID;Vorgaenger\nQ;B\n"},
        {"schon so geschrieben", "ID;Vorgaenger\n C ; B \n", drei, mitC("B"), std::nullopt},
        {"nichts geändert", "ID;Vorgaenger\r\nB;X\r\n", drei, drei, std::nullopt},
        {"letzte Zeile ohne Zeilenende", "ID;Vorgaenger\r\nB;A", drei, mitC("A"), "ID;Vorgaenger\r\nB;A\r\nC;A"},
        {"vor Leerzeilen am Ende", "ID;Vorgaenger\nB;A\n\n\n", drei, mitC("A"), "ID;Vorgaenger\nB;A\nC;A\n\n\n"},
        {"BOM und unbekannte Zeilen", "\xEF\xBB\xBFID;Vorgaenger\rirgendwas\rQ;R\r", drei, mitC("A"),
         "\xEF\xBB\xBFID;Vorgaenger\rirgendwas\rQ;R\rC;A\r"},
        {"leere Datei", "", drei, mitC("A"), "ID;Vorgaenger\nC;A\n"},
        {"keine Datei", std::nullopt, drei, mitC("A"), "ID;Vorgaenger\nC;A\n"},
        {"keine Datei, nichts zu schreiben", std::nullopt, mitC("A"), drei, std::nullopt},
        // The phone linked A to C meanwhile: C after A would close a ring, and stays out.
        {"Ring mit der Datei", "ID;Vorgaenger\nA;C\n", drei, mitC("A"), std::nullopt},
        {"Ring über eine fremde Zeile", "ID;Vorgaenger\nA;Q\nQ;C\nC;B\n", mitC("B"), mitC("A"),
         "ID;Vorgaenger\nA;Q\nQ;C\n"},
    };
    // Only the difference between the two task lists is written: B;X on disk stays although the
    // program shows B after A, because the user did not touch B. Rings are judged against the
    // disk: with A;Q and Q;C there, C after A would close one, so the old line of C goes and no
    // new one is written.
    for (const auto& f : faelle) EXPECT_EQ(AbhaengigkeitenDatei::aendern(f.platte, f.vorher, f.nachher), f.erwartet) << f.name;
}

TEST(Nebendatei, WiederholungNurDieGeaendertenZeilen) {
    const std::vector<Aufgabe> vorher{mitRegel("m", Wiederholung::monatlich, 31), mitRegel("w", Wiederholung::woechentlich),
                                      mitRegel("e", std::nullopt)};
    // Replaces the task at one position by a fresh one with the same id and the given rule and
    // day.
    auto mit = [&](std::size_t i, std::optional<Wiederholung> regel, std::optional<std::int64_t> tag = {}) {
        auto l = vorher;
        l[i] = mitRegel(l[i].id, regel, tag);
        return l;
    };
    struct Fall {
        const char* name;
        std::optional<std::string> platte;
        std::vector<Aufgabe> nachher;
        std::optional<std::string> erwartet;
    };
    // The line of x belongs to no task in the lists, and the line of w has fewer cells than the
    // header; both must survive a change elsewhere.
    const std::string datei = "ID;Rhythmus;Tag;Notiz\r\nm;monatlich;31;Miete\r\nx;taeglich;;vom Handy\r\nw;woechentlich;\r\n";
    // Changing the day leaves the note in the fourth cell alone. Where no file exists, the new one
    // holds just the line of e: the rules of m and w did not change, so they are not written.
    const Fall faelle[] = {
        {"Tag geändert, Notiz bleibt", datei, mit(0, Wiederholung::monatlich, 30),
         "ID;Rhythmus;Tag;Notiz\r\nm;monatlich;30;Miete\r\nx;taeglich;;vom Handy\r\nw;woechentlich;\r\n"},
        {"Regel entfernt", datei, mit(1, std::nullopt),
         "ID;Rhythmus;Tag;Notiz\r\nm;monatlich;31;Miete\r\nx;taeglich;;vom Handy\r\n"},
        {"neue Regel am Ende", datei, mit(2, Wiederholung::taeglich), datei + "e;taeglich;\r\n"},
        {"Aufgabe gelöscht", datei, {vorher[1], vorher[2]},
         "ID;Rhythmus;Tag;Notiz\r\nx;taeglich;;vom Handy\r\nw;woechentlich;\r\n"},
        {"nichts geändert", datei, vorher, std::nullopt},
        {"keine Datei", std::nullopt, mit(2, Wiederholung::taeglich), "ID;Rhythmus;Tag\ne;taeglich;\n"},
    };
    for (const auto& f : faelle) EXPECT_EQ(WiederholungDatei::aendern(f.platte, vorher, f.nachher), f.erwartet) << f.name;
}

// Random side files (line ends, byte-order mark, further columns, lines of tasks the program does
// not know, doubled and broken lines) and random changes of the user: the lines of tasks the
// change left alone keep their bytes, and the file reads back as the change meant.
TEST(Nebendatei, ZufaelligeDateienUndAenderungen) {
    const unsigned basis = 81'000;
    for (unsigned lauf = 0; lauf < 250; ++lauf) {
        // Each run seeds its own generator, so a failing one can be repeated from the number in
        // its trace without the runs before it.
        const unsigned seed = basis + lauf;
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 zufall(seed);
        // Gives 0 to n - 1, so n must be positive. Adding or removing a call shifts every later
        // draw, and a known seed then builds different files.
        auto wuerfel = [&](int n) { return static_cast<int>(zufall() % static_cast<unsigned>(n)); };

        // Ids in a fixed rank; a link points to a lower rank only, so no ring arises.
        const int zahl = 1 + wuerfel(10);
        std::vector<std::string> ids;
        // One to ten tasks named "t" plus a number, and four foreign ids that get lines in the
        // files but are never in the task lists.
        for (int i = 0; i < zahl + 4; ++i) ids.push_back((i < zahl ? "t" : "fremd") + std::to_string(i));
        // Shuffling mixes own and foreign ids, so a link may lead from either kind to the other.
        std::shuffle(ids.begin(), ids.end(), zufall);
        auto istAufgabe = [](const std::string& id) { return id[0] == 't'; };
        // The first rank has nobody before it; rank 3, for instance, picks among ranks 0 to 2.
        auto frueher = [&](std::size_t rang) -> std::optional<std::string> {
            if (rang == 0) return std::nullopt;
            return ids[static_cast<std::size_t>(wuerfel(static_cast<int>(rang)))];
        };
        // 0 is LF throughout, 1 is CR LF throughout, and 2 draws a new kind of break for each
        // line.
        const int endenArt = wuerfel(3);
        auto ende = [&] {
            if (endenArt == 0) return std::string("\n");
            if (endenArt == 1) return std::string("\r\n");
            return std::string(std::vector<const char*>{"\n", "\r\n", "\r"}[static_cast<std::size_t>(wuerfel(3))]);
        };
        // A blank line's LF after a lone CR would join it into one line break.
        auto leereZeile = [&] { return endenArt == 2 ? std::string("\r\n") : ende(); };
        auto leer = [&] { return std::string(static_cast<std::size_t>(wuerfel(3) == 0), ' '); };
        const bool notiz = wuerfel(2);
        // In runs with a note column about half of the lines carry a note, so the number of cells
        // varies within a file.
        auto zusatz = [&] { return notiz && wuerfel(2) ? ";n" + std::to_string(wuerfel(100)) : std::string(); };

        // The file "Abhaengigkeiten.csv" and the rules file side by side from the same ids.
        std::string abh = std::string(wuerfel(4) == 0 ? "\xEF\xBB\xBF" : "") + "ID;Vorgaenger" + (notiz ? ";Notiz" : "") + ende();
        std::string wdh = std::string("ID;Rhythmus;Tag") + (notiz ? ";Notiz" : "") + ende();
        const std::vector<Wiederholung> regeln{Wiederholung::taeglich, Wiederholung::woechentlich, Wiederholung::monatlich};
        for (std::size_t rang = 0; rang < ids.size(); ++rang) {
            const std::string& id = ids[rang];
            // About one id in four gets a second round and so may have two lines that contradict
            // each other.
            for (int mal = wuerfel(4) == 0 ? 2 : 1; mal > 0; --mal) {
                if (auto v = frueher(rang); v && wuerfel(4) != 0)
                    abh += leer() + id + leer() + ";" + leer() + *v + leer() + zusatz() + ende();
                if (wuerfel(3) != 0) {
                    const auto& regel = regeln[static_cast<std::size_t>(wuerfel(3))];
                    // A day from 28 to 31 is given for monthly rules alone; the other rules leave
                    // the cell empty.
                    wdh += leer() + id + ";" + std::string(regel.name()) + ";" +
                           (regel == Wiederholung::monatlich ? std::to_string(28 + wuerfel(4)) : "") + zusatz() + ende();
                }
            }
            // Either a blank line or one with an id and no predecessor, which the reader does not
            // count as a link.
            if (wuerfel(6) == 0) abh += wuerfel(2) ? leereZeile() : id + ";" + ende();
            if (wuerfel(6) == 0) wdh += wuerfel(2) ? "kaputt" + ende() : leereZeile();
        }
        // In about a quarter of the runs the breaks at the end are stripped, so that a new line
        // has to be added after an unfinished one.
        if (wuerfel(4) == 0) {
            while (!abh.empty() && (abh.back() == '\n' || abh.back() == '\r')) abh.pop_back();
            while (!wdh.empty() && (wdh.back() == '\n' || wdh.back() == '\r')) wdh.pop_back();
        }

        // What the program showed (mostly what the files say), then the user's change.
        const auto karte = AbhaengigkeitenDatei::lesen(abh);
        const auto eintraege = WiederholungDatei::lesen(wdh);
        std::vector<Aufgabe> vorher;
        for (std::size_t rang = 0; rang < ids.size(); ++rang) {
            if (!istAufgabe(ids[rang])) continue;
            Aufgabe a = mitRegel(ids[rang], std::nullopt);
            // The program usually shows what the file says, but sometimes another link or none, as
            // when the file changed after it was read.
            if (auto it = karte.find(ids[rang]); it != karte.end() && wuerfel(5) != 0) a.vorgaenger = it->second;
            else if (wuerfel(3) == 0) a.vorgaenger = frueher(rang);
            if (auto it = eintraege.find(ids[rang]); it != eintraege.end() && wuerfel(5) != 0)
                a = a.mitWiederholung(eintraege);
            vorher.push_back(std::move(a));
        }
        std::vector<Aufgabe> nachher;
        for (std::size_t rang = 0; rang < ids.size(); ++rang) {
            auto it = std::find_if(vorher.begin(), vorher.end(), [&](const Aufgabe& a) { return a.id == ids[rang]; });
            // About one task in eight is deleted.
            if (it == vorher.end() || wuerfel(8) == 0) continue;  // not a task, or deleted
            Aufgabe a = *it;
            // The new link may name a foreign id or a task that this change deletes; verweis below
            // treats both as no link.
            if (wuerfel(3) == 0) a.vorgaenger = wuerfel(3) ? frueher(rang) : std::nullopt;
            if (wuerfel(3) == 0)
                a = mitRegel(a.id, wuerfel(3) ? std::optional(regeln[static_cast<std::size_t>(wuerfel(3))]) : std::nullopt,
                             28 + wuerfel(4));
            nachher.push_back(std::move(a));
        }
        // The order of the tasks must not affect which lines change.
        std::shuffle(nachher.begin(), nachher.end(), zufall);

        // The tasks whose line the change concerns.
        auto verweis = [](const std::vector<Aufgabe>& l, const std::string& id) -> std::optional<std::string> {
            auto it = std::find_if(l.begin(), l.end(), [&](const Aufgabe& a) { return a.id == id; });
            if (it == l.end() || !it->vorgaenger) return std::nullopt;
            const bool da = std::any_of(l.begin(), l.end(), [&](const Aufgabe& a) { return a.id == *it->vorgaenger; });
            return da ? it->vorgaenger : std::nullopt;
        };
        // Rules are compared by the line that would be written, so a difference that does not show
        // there is no change.
        auto regelZeile = [](const std::vector<Aufgabe>& l, const std::string& id) -> std::optional<std::string> {
            auto it = std::find_if(l.begin(), l.end(), [&](const Aufgabe& a) { return a.id == id; });
            return it == l.end() ? std::nullopt : WiederholungDatei::zeile(*it);
        };
        auto gibt = [](const std::vector<Aufgabe>& l, const std::string& id) {
            return std::any_of(l.begin(), l.end(), [&](const Aufgabe& a) { return a.id == id; });
        };
        std::set<std::string> abhGeaendert, wdhGeaendert;
        for (const Aufgabe& a : vorher) {
            // A deleted task always counts as changed, since its lines have to disappear.
            const bool weg = !gibt(nachher, a.id);
            if (weg || verweis(vorher, a.id) != verweis(nachher, a.id)) abhGeaendert.insert(a.id);
            if (weg || regelZeile(vorher, a.id) != regelZeile(nachher, a.id)) wdhGeaendert.insert(a.id);
        }

        // No result means nothing to write, so the old bytes stand and go through the same checks.
        const std::string abhNeu = AbhaengigkeitenDatei::aendern(abh, vorher, nachher).value_or(abh);
        fremdeLinienBleiben(abh, abhNeu, abhGeaendert);
        const auto karteNeu = AbhaengigkeitenDatei::lesen(abhNeu);
        for (const std::string& id : ids) {
            auto vorherWert = [&](const Vorgaengerkarte& k) -> std::optional<std::string> {
                auto it = k.find(id);
                return it == k.end() ? std::nullopt : std::optional(it->second);
            };
            // A changed task must read back with its new link. Any other must read as the file
            // said before, even where the program showed something else. No link is refused as a
            // ring, because links lead to lower ranks only.
            if (abhGeaendert.contains(id))
                EXPECT_EQ(vorherWert(karteNeu), verweis(nachher, id)) << id;
            else
                EXPECT_EQ(vorherWert(karteNeu), vorherWert(karte)) << id;
        }

        const std::string wdhNeu = WiederholungDatei::aendern(wdh, vorher, nachher).value_or(wdh);
        fremdeLinienBleiben(wdh, wdhNeu, wdhGeaendert);
        const auto eintraegeNeu = WiederholungDatei::lesen(wdhNeu);
        for (const std::string& id : ids) {
            std::optional<Wiederholungseintrag> erwartet;
            if (wdhGeaendert.contains(id)) {
                if (auto z = regelZeile(nachher, id)) erwartet = WiederholungDatei::lesen("K\n" + *z).at(id);
            } else if (auto it = eintraege.find(id); it != eintraege.end()) {
                // For an untouched task the entry on disk is expected, not the one the program
                // showed.
                erwartet = it->second;
            }
            auto it = eintraegeNeu.find(id);
            EXPECT_EQ(it == eintraegeNeu.end() ? std::nullopt : std::optional(it->second), erwartet) << id;
        }
        // Stops at the first failing seed, so its messages are not buried under those of later
        // runs.
        if (HasFailure()) break;
    }
}
