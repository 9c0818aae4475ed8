// Random timelines of a phone and a sync service against a user's change, for every kind of file the
// program writes into the shared folder (the registry's entries, so that a new writer is in it): the
// phone replaces the file by rename, a sync service lays it down again in place in pieces with stalls
// of up to 3 s (some for good, some dating the file back an hour), a change lands a second before the
// user's. What must hold: the user's change is written, or refused with the message that says so and
// nothing written; what was complete on disk before the change began stays unless a later complete
// state lacks it; nothing appears that no state held; a file left cut for good loses units only with
// the loss guard's warning once enough are gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/basis/CSV.h"
#include "core/basis/Json.h"
#include "core/basis/JsonAenderung.h"
#include "core/basis/Tabelle.h"
#include "core/ordner/GeteilteDateien.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/Schreibweg.h"
#include "plattform/Dateikoordinator.h"
#include "tests/Brovane/haltbarkeit/Zeitlinie.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using haltbarkeit::Zeitlinie;
using Form = Schreibweg::Form;

namespace {

// A file's content as the test sees it: ids with their values, in file order.
using Paar = std::pair<std::string, std::string>;
using Zustand = std::vector<Paar>;

// Ways in which the same units can differ as bytes. The blank line does not apply to JSON, and
// zeitlinie draws the foreign column for tables alone.
struct Stil {
    bool bom = false, crlf = false, leerzeile = false, fremdeSpalte = false;
};

// Lays a state out as the file the phone would deliver, so that lesen gets the same units back.
// With the foreign column, the unit a0 with value x becomes "a0;x;fa0" under the header
// "Id;Wert;Farbe".
std::string bytesVon(Form form, const Zustand& z, const Stil& s) {
    const std::string nl = s.crlf ? "\r\n" : "\n";
    std::string b = s.bom ? "\xEF\xBB\xBF" : "";
    switch (form) {
        case Form::tabelle:
            b += std::string("Id;Wert") + (s.fremdeSpalte ? ";Farbe" : "") + nl;
            for (std::size_t i = 0; i < z.size(); ++i) {
                b += z[i].first + ";" + z[i].second + (s.fremdeSpalte ? ";f" + z[i].first : "") + nl;
                if (s.leerzeile && i == 0) b += nl;
            }
            break;
        case Form::json:
            b += "{" + nl;
            // The last member gets no comma, since JSON allows none before the closing brace; an
            // empty state still gives a valid object.
            for (std::size_t i = 0; i < z.size(); ++i)
                b += "  \"" + z[i].first + "\": \"" + z[i].second + "\"" + (i + 1 < z.size() ? "," : "") + nl;
            b += "}" + nl;
            break;
        case Form::zeilen:
            b += "# Liste" + nl;
            for (std::size_t i = 0; i < z.size(); ++i) {
                b += "- [ ] " + z[i].first + " " + z[i].second + nl;
                if (s.leerzeile && i == 0) b += nl;
            }
            break;
    }
    return b;
}

// The counterpart of bytesVon, used to judge what is on disk after the change. Nothing comes back
// for a table without its two columns or for JSON that does not parse to an object. A line list
// has no such failure: cut anywhere, it still yields the units that are left.
std::optional<Zustand> lesen(Form form, std::string_view b) {
    Zustand z;
    switch (form) {
        case Form::tabelle: {
            Tabelle t;
            try {
                t = CSV::lesen(b);
            } catch (const std::exception&) {
                return std::nullopt;
            }
            const auto id = t.spaltenIndex("Id"), wert = t.spaltenIndex("Wert");
            if (!id || !wert) return std::nullopt;
            for (const Zeile& r : t.zeilen)
                if (!Tabelle::zelle(r, id).empty()) z.emplace_back(Tabelle::zelle(r, id), Tabelle::zelle(r, wert));
            return z;
        }
        case Form::json: {
            const auto j = Json::lesen(b);
            if (!j || !j->is_object()) return std::nullopt;
            for (const auto& [k, v] : j->items())
                if (v.is_string()) z.emplace_back(k, v.get<std::string>());
            return z;
        }
        case Form::zeilen: {
            // Lines without the checkbox, such as the title and blank ones, are passed over. A
            // line cut in its id, say "- [ ] a1" from a12, gives the id a1 with an empty value,
            // which the last check in zeitlinie has to allow for.
            std::size_t ab = 0;
            while (ab < b.size()) {
                std::size_t bis = b.find('\n', ab);
                if (bis == std::string_view::npos) bis = b.size();
                std::string_view zeile = b.substr(ab, bis - ab);
                // Left on, the carriage return would become part of the value and no unit of a
                // CRLF file would match its state.
                if (zeile.ends_with('\r')) zeile.remove_suffix(1);
                if (zeile.starts_with("- [ ] ")) {
                    zeile.remove_prefix(6);
                    const auto leer = zeile.find(' ');
                    z.emplace_back(std::string(zeile.substr(0, leer)),
                                   leer == std::string_view::npos ? "" : std::string(zeile.substr(leer + 1)));
                }
                ab = bis + 1;
            }
            return z;
        }
    }
    return std::nullopt;
}

// The pointer leads into z and is good only while z lives unchanged; null means the id is absent,
// which differs from an empty value.
const std::string* wertVon(const Zustand& z, const std::string& id) {
    for (const Paar& p : z)
        if (p.first == id) return &p.second;
    return nullptr;
}

// Id and value must both match, so a unit whose value has changed counts as missing.
bool hat(const Zustand& z, const Paar& p) { return std::find(z.begin(), z.end(), p) != z.end(); }

// The user's change as the program's writers make it: the row, member or line of `bearbeitet` set
// to its new value where the file has it, and one new unit at the end, on the bytes as read.
Schreibweg::Aenderung nutzerAenderung(Form form, const Zustand& gezeigt, Paar bearbeitet, Paar neu) {
    // Captures copies, so the returned function does not depend on the caller's variables. It
    // works on the bytes handed to it and not on the state the user saw; without bytes it starts
    // from an empty table, object or list.
    return [=](const std::optional<std::string>& platte) -> std::optional<std::string> {
        switch (form) {
            case Form::tabelle: {
                Tabelle t = platte ? CSV::lesen(*platte) : CSV::lesen("Id;Wert\n");
                const auto id = t.spaltenIndex("Id"), wert = t.spaltenIndex("Wert");
                // zeitlinie catches this and takes the text as the reason for the refusal; it is
                // accepted there only when a delivery was cut for good.
                if (!id || !wert) throw std::runtime_error("ohne Kopf");
                for (Zeile& r : t.zeilen)
                    if (Tabelle::zelle(r, id) == bearbeitet.first) {
                        Tabelle::zelleSetzen("wert", bearbeitet.second, t.kopf, r);
                        break;
                    }
                Zeile z;
                // Goes by the header as read, so a foreign column gets an empty cell: under
                // "Id;Wert;Farbe" the new row is "neu;", its value and a last empty cell.
                for (std::size_t i = 0; i < t.kopf.size(); ++i) z.push_back(i == *id ? neu.first : i == *wert ? neu.second : "");
                t.zeilen.push_back(std::move(z));
                return platte ? CSV::schreibenWie(t, *platte) : CSV::schreiben(t);
            }
            case Form::json: {
                // The change is passed on as the difference between what the user saw and what he
                // wants. A member the phone has added since is in neither of the two, so it is no
                // part of the difference and is not taken for a deletion.
                nlohmann::json alt = nlohmann::json::object();
                for (const Paar& p : gezeigt) alt[p.first] = p.second;
                nlohmann::json neuJ = alt;
                neuJ[bearbeitet.first] = bearbeitet.second;
                neuJ[neu.first] = neu.second;
                const auto doc = platte ? Json::lesen(*platte) : nlohmann::json::object();
                if (!doc) throw std::runtime_error("unlesbar");
                const nlohmann::json wert = JsonAenderung::anwenden(*doc, alt, neuJ);
                return platte ? Json::schreibenWie(wert, *platte) : Json::schreiben(wert);
            }
            case Form::zeilen: {
                std::string b = platte.value_or("# Liste\n");
                const std::string nl = b.find("\r\n") != std::string::npos ? "\r\n" : "\n";
                // The space at the end keeps a1 from matching the line of a10.
                const std::string suche = "- [ ] " + bearbeitet.first + " ";
                for (std::size_t ab = 0; ab < b.size();) {
                    std::size_t bis = b.find('\n', ab);
                    if (bis == std::string::npos) bis = b.size();
                    if (b.compare(ab, suche.size(), suche) == 0) {
                        // Replaces up to the carriage return and not beyond, so the line keeps its
                        // CRLF ending.
                        std::size_t inhaltEnde = bis > ab && b[bis - 1] == '\r' ? bis - 1 : bis;
                        b.replace(ab, inhaltEnde - ab, suche + bearbeitet.second);
                        break;
                    }
                    ab = bis + 1;
                }
                // A file cut in the middle of a line has no line break at its end; without this
                // one the new unit would be glued to the torn line and lost as a unit.
                if (!b.empty() && b.back() != '\n') b += nl;
                return b + "- [ ] " + neu.first + " " + neu.second + nl;
            }
        }
        return std::nullopt;
    };
}

// One thing the phone or the sync service does to the file.
struct Ereignis {
    // The full state the event is meant to deliver, even if its bytes never all arrive.
    Zustand stand;
    Zeitlinie::Zeitpunkt beginn;
    // When the bytes are whole on disk; nothing for a delivery that stops for good.
    std::optional<Zeitlinie::Zeitpunkt> ganz;
    // Equal to the beginning for a rename; for a delivery that stops for good, the moment it
    // stops.
    Zeitlinie::Zeitpunkt ende;
    bool inPlatz = false;
};

// Four to nine letters and digits, hence nothing that needs quoting in a table or JSON and no
// space that would split a line's value. The size less one leaves out the terminating zero of the
// array.
std::string wort(std::mt19937& zufall) {
    static const char zeichen[] = "abcdefghijkmnopqrstuvwxyz0123456789";
    std::string w(4 + zufall() % 6, 'a');
    for (char& c : w) c = zeichen[zufall() % (sizeof zeichen - 1)];
    return w;
}

// Turns a registered pattern into a real name: "X_*.csv" becomes "X_Sim.csv", and a name without a
// star stays as it is.
std::string dateinameZu(std::string_view muster) {
    std::string n(muster);
    if (const auto stern = n.find('*'); stern != std::string::npos) n.replace(stern, 1, "Sim");
    return n;
}

// A rightful refusal has no error and geschrieben false; a failed check after a write has both an
// error and geschrieben true.
struct Lauf {
    std::string fehler;  // what went wrong, empty when all held
    bool geschrieben = false;
};

// Plays one timeline: lays down the first state, schedules up to three deliveries, runs the user's
// change at t0 and then compares the file with what the deliveries allow. The seed decides
// everything, so the order of the random draws must stay as it is for a reported seed to show the
// same timeline again.
Lauf zeitlinie(const GeteilteDatei& art, const fs::path& ordner, unsigned saat) {
    std::mt19937 zufall(saat);
    const auto ja = [&](int prozent) { return static_cast<int>(zufall() % 100) < prozent; };
    // Both ends are included, and von may be negative: -7000 to 3000 draws from 10001 values and
    // shifts them down.
    const auto zwischen = [&](int von, int bis) { return von + static_cast<int>(zufall() % static_cast<unsigned>(bis - von + 1)); };
    const Form form = art.form;
    const fs::path datei = ordner / dateinameZu(art.muster);
    fs::create_directories(ordner);
    Stil stil{ja(30), ja(40), ja(25), form == Form::tabelle && ja(40)};

    // The ids start with a here and with p for the phone's units, so the user's "neu" can come
    // from nowhere but the change.
    Zustand s0;
    const int n0 = zwischen(6, 40);
    for (int i = 0; i < n0; ++i) s0.emplace_back("a" + std::to_string(i), wort(zufall));
    Zeitlinie tl;
    tl.schreiben(datei, bytesVon(form, s0, stil));
    // Dated back so that the first state looks long settled and not just written.
    Zeitlinie::zeitSetzen(datei, tl.jetzt - hours(1));
    // What the program showed: its last load.
    Ruhelesung::ruhigerStand(datei, bytesVon(form, s0, stil));

    const auto t0 = tl.jetzt + seconds(8);
    std::vector<Ereignis> ereignisse;
    Zustand stand = s0;
    // The first delivery starts between 7 s before the user's change and 3 s after it. Three
    // timelines in ten put it exactly one second before, the tightest case.
    auto wann = ja(30) ? t0 - seconds(1) : t0 + milliseconds(zwischen(-7000, 3000));
    const int anzahl = zwischen(0, 3);
    for (int k = 0; k < anzahl; ++k) {
        // The phone's next state: a unit added, changed or removed.
        const int was = zwischen(0, 9);
        // Four in ten add, four change and two remove. Each state builds on the one before, as the
        // phone edits its own last version.
        if (was < 4 || stand.empty()) stand.emplace_back("p" + std::to_string(k), wort(zufall));
        else if (was < 8) stand[zufall() % stand.size()].second = wort(zufall);
        else stand.erase(stand.begin() + static_cast<std::ptrdiff_t>(zufall() % stand.size()));
        Ereignis e{stand, wann, wann, wann, false};
        const std::string bytes = bytesVon(form, stand, stil);
        if (ja(40)) {
            // The bytes are captured by value because the event is played after this round of the
            // loop has ended.
            tl.bei(wann, [&tl, datei, bytes] { tl.ersetzen(datei, bytes); });
        } else {
            e.inPlatz = true;
            std::vector<std::pair<std::size_t, milliseconds>> stuecke;
            std::vector<std::size_t> schnitte;
            for (int i = zwischen(1, 4); i > 0; --i) {
                std::size_t s = zufall() % bytes.size();
                // Half of the cuts are moved to a line's end, where a table or list still parses
                // and just looks shorter; such a cut cannot be told by a parse error.
                if (ja(50)) {
                    const auto nl = bytes.find('\n', s);
                    if (nl != std::string::npos) s = nl + 1;
                }
                // Stays short of the full length, so that bytes are outstanding at every cut.
                schnitte.push_back(std::min(s, bytes.size() - 1));
            }
            std::sort(schnitte.begin(), schnitte.end());
            schnitte.erase(std::unique(schnitte.begin(), schnitte.end()), schnitte.end());
            auto t = wann;
            bool fuerImmer = false;
            for (std::size_t i = 0; i < schnitte.size() && !fuerImmer; ++i) {
                // One cut in eight or so is final: the pause of -1 marks it and no further cut
                // follows. Otherwise the pauses add up, so 500 ms and 2000 ms make the file whole
                // 2.5 s after the start.
                fuerImmer = ja(12);
                const milliseconds pause = fuerImmer ? milliseconds(-1) : milliseconds(zwischen(0, 3000));
                stuecke.emplace_back(schnitte[i], pause);
                if (!fuerImmer) t += pause;
            }
            if (fuerImmer) e.ganz.reset();
            else e.ganz = t;
            e.ende = t;
            // A fresh delivery may carry an old file time, so the time alone does not prove that
            // the file is at rest.
            const milliseconds zurueck = ja(30) ? milliseconds(hours(1)) : milliseconds(0);
            tl.bei(wann, [&tl, datei, bytes, stuecke, zurueck] { tl.inPlatz(datei, bytes, stuecke, zurueck); });
        }
        ereignisse.push_back(e);
        // Counted from the end of this delivery, so two never overlap and the events stay in order
        // of time.
        wann = e.ende + milliseconds(zwischen(0, 3000));
    }

    tl.bis(t0);
    const Paar bearbeitet{s0[zufall() % s0.size()].first, "n" + wort(zufall)};
    const Paar neu{"neu", wort(zufall)};
    Schreibweg::Auftrag a;
    a.ziel = datei;
    a.form = form;
    // The rest of 4 s is longer than the longest stall of 3 s, so a delivery still under way does
    // not pass for a settled file. Four stalls can add up to 12 s, more than the deadline of 10 s,
    // which is why a refusal can be right.
    a.zeiten = {.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};
    a.uhr = tl.uhr();
    a.aendern = nutzerAenderung(form, s0, bearbeitet, neu);
    std::optional<Schreibweg::Ergebnis> ergebnis;
    std::string grund;
    try {
        ergebnis = Schreibweg::aendern(a);
    } catch (const DateiFehler& f) {
        grund = f.grund();
    } catch (const std::runtime_error& f) {
        grund = f.what();
    }
    const auto tEnde = tl.jetzt;
    // Read before the remaining events are played; otherwise a later delivery could replace the
    // very result to be checked.
    const std::string danach = testhilfe::dateiLesen(datei);
    tl.allesAbspielen();

    // What the timeline allows.
    bool abgeschnitten = false, unruhig = false;
    // Ends up as the last state that was whole when the change began; the events come in order of
    // time, so a later one overrides.
    Zustand referenz = s0;
    std::vector<const Zustand*> spaeter;
    // These pointers lead into ereignisse, which must not grow from here on.
    std::vector<const Zustand*> alle{&s0};
    for (const Ereignis& e : ereignisse) {
        alle.push_back(&e.stand);
        if (e.beginn <= tEnde && !e.ganz) abgeschnitten = true;
        // With a rest of 4 s, a delivery that ended 3 s before t0 makes the file unsettled, one
        // that ended 5 s before does not.
        if (e.beginn <= tEnde && e.ende + milliseconds(a.zeiten.ruhe) >= t0) unruhig = true;
        if (e.ganz && *e.ganz <= t0) referenz = e.stand;
        if (e.ganz && *e.ganz > t0 && *e.ganz <= tEnde) spaeter.push_back(&e.stand);
    }
    const auto zustand = lesen(form, danach);

    if (!ergebnis) {
        // The usual reason is the message for an incomplete file. After a final cut a table or
        // JSON may also fail in its parser, with whatever text that gives.
        if (grund != Schreibweg::unvollstaendig && !(abgeschnitten && (grund == "unlesbar" || form != Form::zeilen)))
            return {"Schreiben gescheitert: " + grund, false};
        if (!unruhig && !abgeschnitten) return {"gescheitert, obwohl die Datei ruhig war: " + grund, false};
        if (zustand && wertVon(*zustand, neu.first)) return {"gescheitert, aber geschrieben", false};
        return {};
    }
    if (!ergebnis->geschrieben || !zustand) return {"nicht geschrieben oder unlesbar: " + danach, false};
    if (!hat(*zustand, neu)) return {"die neue Einheit fehlt", true};
    // The edited unit may be gone, because the phone can have removed it; where it is present it
    // must hold the user's value.
    if (const std::string* w = wertVon(*zustand, bearbeitet.first); w && *w != bearbeitet.second)
        return {"die Änderung fehlt: " + *w, true};
    std::size_t fehlt = 0;
    for (const Paar& p : referenz) {
        if (p.first == bearbeitet.first || hat(*zustand, p)) continue;
        // A state that became whole during the change and lacks this pair explains its absence, be
        // it removed or given another value.
        if (std::any_of(spaeter.begin(), spaeter.end(), [&](const Zustand* s) { return !hat(*s, p); })) continue;
        if (!abgeschnitten) return {"verloren: " + p.first + "=" + p.second, true};
        ++fehlt;
    }
    std::size_t fehltGegenGezeigt = 0;
    for (const Paar& p : s0)
        if (p.first != bearbeitet.first && !hat(*zustand, p)) ++fehltGegenGezeigt;
    // The limit is 13 missing units and a quarter of the shown ones plus three. With the 40 units
    // a timeline has at most, 13 * 4 = 52 just reaches 40 + 12, so here 13 missing units always
    // call for the warning.
    if (fehlt > 0 && fehltGegenGezeigt >= 13 && fehltGegenGezeigt * 4 >= s0.size() + 12 && !ergebnis->warnung)
        return {std::to_string(fehltGegenGezeigt) + " von " + std::to_string(s0.size()) + " fehlen ohne Warnung", true};
    for (const Paar& p : *zustand) {
        if (p == neu || p == bearbeitet) continue;
        const bool bekannt = std::any_of(alle.begin(), alle.end(), [&](const Zustand* s) { return hat(*s, p); });
        // After a final cut a torn unit may remain: a known id with the start of its value, or the
        // start of an id with no value.
        const bool stueck = abgeschnitten && std::any_of(alle.begin(), alle.end(), [&](const Zustand* s) {
                                return std::any_of(s->begin(), s->end(), [&](const Paar& q) {
                                    return q.first == p.first ? q.second.starts_with(p.second)
                                                              : p.second.empty() && q.first.starts_with(p.first);
                                });
                            });
        if (!bekannt && !stueck) return {"erfunden: " + p.first + "=" + p.second, true};
    }
    return {{}, true};
}

}  // namespace

TEST(GeteilteDateien, JedeDateiUeberlebtZufaelligeZeitlinien) {
    // To repeat a failure, set the variable to the printed seed divided by 100000: 8101005 comes
    // from 81, the second entry and its run 5.
    const unsigned basis = std::getenv("BROVANE_SAAT") ? static_cast<unsigned>(std::atoi(std::getenv("BROVANE_SAAT"))) : 81u;
    const int laeufe = 70;
    // On a memory file system where there is one: each replace syncs its file and folder, which on
    // a disk costs more than the rest of a timeline.
    testhilfe::TempOrdner platte;
    std::error_code ec;
    const fs::path shm = fs::path("/dev/shm") / ("brovane-sim-" + std::to_string(::getpid()));
    // create_directories is true only if it made the folder, so one that already exists is not
    // used, nor deleted later.
    const fs::path t = fs::create_directories(shm, ec) ? shm : platte.pfad();
    // Removes the folder on every way out of the test, but only under /dev/shm; the error code
    // keeps a failed removal from throwing in the destructor.
    struct Aufraeumen {
        fs::path p;
        ~Aufraeumen() {
            std::error_code e;
            if (p.string().starts_with("/dev/shm/")) fs::remove_all(p, e);
        }
    } aufraeumen{t};
    // Compared at the end by multiplying, without rounding: of 700 timelines at least 421 must
    // have written.
    std::size_t geschrieben = 0, gesamt = 0;
    for (std::size_t i = 0; i < GeteilteDateien::alle().size(); ++i) {
        const GeteilteDatei& art = GeteilteDateien::alle()[i];
        for (int lauf = 0; lauf < laeufe; ++lauf) {
            const unsigned saat = basis * 100000u + static_cast<unsigned>(i * 1000 + static_cast<std::size_t>(lauf));
            const Lauf l = zeitlinie(art, t / std::to_string(saat), saat);
            ++gesamt;
            if (l.geschrieben) ++geschrieben;
            EXPECT_EQ(l.fehler, "") << art.muster << ", Saat " << saat;
        }
    }
    // Most timelines end with the change on disk; refusals are for files that stay unsettled.
    EXPECT_GT(geschrieben * 10, gesamt * 6) << geschrieben << " von " << gesamt;
}

// Every registered name is a file name of its own kind; patterns hold one "*".
TEST(GeteilteDateien, VerzeichnisFindetNamenUndMuster) {
    // No form means the name must not be found. Fremd.json stands beside Plan.json to show that
    // the ending alone does not register a file.
    const struct {
        const char* name;
        std::optional<Form> form;
    } faelle[] = {
        {"Kategorien.csv", Form::tabelle}, {"Konto_N26_Giro.csv", Form::tabelle}, {"Plan.json", Form::json},
        {"Einkauf.md", Form::zeilen},      {"Notiz.txt", Form::zeilen},           {"Bild.png", std::nullopt},
        {"Fremd.json", std::nullopt},
    };
    for (const auto& f : faelle) {
        const auto d = GeteilteDateien::zu(f.name);
        EXPECT_EQ(d ? std::optional<Form>(d->form) : std::nullopt, f.form) << f.name;
    }
}
