// Random timelines of the folder: the phone replaces a file by rename, a sync service lays a file
// down again in place (the same bytes or the phone's next state) in random pieces with stalls of up
// to 3 s after a row, inside a quoted multi-line cell or mid-row, and the user saves a change of the
// task file, "Karten.csv" or "BudgetPlan.csv" meanwhile. On the two tables the phone also adds a
// column of its own with cells and edits it, and a newer copy with a row more appears in the root,
// which the write merges with while it writes to the planned place. The writers run on a clock of the test's
// own. What must hold: the user's change is written; a row that was complete on disk before the
// change began is neither lost nor cut unless a later complete state of the file lacks it; no row
// appears that no complete state held; a write that cannot be sure fails with its message; a file
// that stays cut at a row end is written only with the loss guard's warning when it lost enough.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/aufgaben/Zusammenfuehren.h"
#include "core/basis/CSV.h"
#include "core/basis/Tabelle.h"
#include "core/ordner/Ruhelesung.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"
#include "tests/Brovane/haltbarkeit/Runden.h"
#include "tests/Brovane/haltbarkeit/Zeitlinie.h"
#include "tests/hilfe/TestHilfe.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using haltbarkeit::Zeitlinie;

namespace {

const Ruhelesung::Zeiten zeiten{.ruhe = 4000ms, .frist = 10000ms, .pause = 250ms};

// One row of any of the three files: its key, a title, a cell that may span lines, and the cell of
// a column only the phone writes ("Farbe"; empty while the file has no such column).
struct Reihe {
    std::string id, titel, notiz, farbe;
    bool operator==(const Reihe&) const = default;
};
using Stand = std::vector<Reihe>;

enum class Art { aufgaben, karten, budgetPlan };
const char* const dateiNamen[] = {"Aufgaben", "Karten", "BudgetPlan"};

// `farbe` is where the phone's own column stands, when the file has it.
Tabelle tabelleVon(Art art, const Stand& s, std::optional<std::size_t> farbe = std::nullopt) {
    std::vector<std::string> kopf = art == Art::karten ? std::vector<std::string>{"Name", "Nummer", "Notiz"}
                                                       : std::vector<std::string>{"Id", "Name", "Notiz"};
    if (farbe) kopf.insert(kopf.begin() + static_cast<std::ptrdiff_t>(*farbe), "Farbe");
    Tabelle t;
    for (const std::string& k : kopf) t.kopf.push_back(k);
    for (const Reihe& r : s) {
        std::vector<std::string> zellen{r.id, r.titel, r.notiz};
        if (farbe) zellen.insert(zellen.begin() + static_cast<std::ptrdiff_t>(*farbe), r.farbe);
        Zeile z;
        for (const std::string& c : zellen) z.push_back(c);
        t.zeilen.push_back(std::move(z));
    }
    return t;
}

std::string bytesVon(Art art, const Stand& s, std::optional<std::size_t> farbe = std::nullopt) {
    if (art != Art::aufgaben) return CSV::schreiben(tabelleVon(art, s, farbe));
    std::vector<Aufgabe> l;
    for (const Reihe& r : s) l.push_back(Aufgabe{.id = r.id, .titel = r.titel, .details = r.notiz});
    return CSV::schreiben(AufgabenCSV::schreiben(l));
}

std::vector<Aufgabe> aufgabenVon(const Stand& s) {
    std::vector<Aufgabe> l;
    for (const Reihe& r : s) l.push_back(Aufgabe{.id = r.id, .titel = r.titel, .details = r.notiz});
    return l;
}

// The table of `datei` itself (not the newer of two copies), its columns found by name.
Stand lesen(Art art, const TilomaOrdner& ordner, const fs::path& datei) {
    Stand s;
    if (art == Art::aufgaben) {
        for (const Aufgabe& a : AufgabenCSV::lesen(ordner.tabelleLesen("Aufgaben", AufgabenCSV::kopfSpalten()), {}))
            s.push_back({a.id, a.titel, a.details, ""});
        return s;
    }
    const Tabelle t = CSV::dateiLesen(datei, std::size_t(1) << 26);
    const auto spalte = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < t.kopf.size(); ++i)
            if (std::string(t.kopf[i]) == name) return i;
        return std::nullopt;
    };
    const auto zelle = [](const Zeile& z, std::optional<std::size_t> i) {
        return i && *i < z.size() ? std::string(z[*i]) : std::string();
    };
    const auto id = spalte(art == Art::karten ? "Name" : "Id"), titel = spalte(art == Art::karten ? "Nummer" : "Name"),
               notiz = spalte("Notiz"), farbe = spalte("Farbe");
    EXPECT_TRUE(id && titel && notiz) << "Kopf verloren";
    for (const Zeile& z : t.zeilen) s.push_back({zelle(z, id), zelle(z, titel), zelle(z, notiz), zelle(z, farbe)});
    return s;
}

std::string notiz(std::mt19937& zufall) {
    switch (zufall() % 3) {
        case 0: return "";
        case 1: return "Zeile " + std::to_string(zufall() % 100) + "\nZeile 2\nZeile 3";
        default: return "- [ ] Brot\n- [x] \"Milch\"; frisch\n- [ ] Äpfel";
    }
}

// The phone's next state: a row added, a title or a note changed, or a row removed.
Stand weiter(Stand s, std::mt19937& zufall, int& neue) {
    const unsigned art = s.empty() ? 0 : zufall() % 6;
    if (art <= 1) {
        s.push_back({"T" + std::to_string(++neue), "Neu " + std::to_string(neue), notiz(zufall)});
    } else if (art <= 3) {
        s[zufall() % s.size()].titel = "Telefon " + std::to_string(++neue);
    } else if (art == 4) {
        const std::string n = notiz(zufall);
        s[zufall() % s.size()].notiz = (n.empty() ? "" : n + "\n") + "Nr. " + std::to_string(++neue);
    } else {
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(zufall() % s.size()));
    }
    return s;
}

// Where a sync service may stall: after a row, after a line inside a quoted cell, or mid-row.
// Line breaks are sampled: classifying each would cost a scan of the bytes per line.
std::size_t schnittstelle(const std::string& b, std::mt19937& zufall, unsigned wahl) {
    std::vector<std::size_t> umbrueche;
    for (std::size_t p = 1; p < b.size(); ++p)
        if (b[p - 1] == '\n') umbrueche.push_back(p);
    if (wahl < 2 && !umbrueche.empty()) {
        for (int versuch = 0; versuch < 12; ++versuch) {
            const std::size_t p = umbrueche[zufall() % umbrueche.size()];
            if (Ruhelesung::amZeilenende(b.substr(0, p)) == (wahl == 0)) return p;
        }
        if (wahl == 0) return b.find('\n') + 1;  // the header's end is a row end
    }
    return 1 + zufall() % (b.size() - 1);
}

// A folder in memory where there is one: the timelines test the merge, not the disk, and a
// thousand of them on a disk would mostly wait for fsync.
struct Ablage {
    Ablage() {
        std::error_code ec;
        const fs::path basis = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string muster = (basis / "brovane-zeitlinie-XXXXXX").string();
        if (!::mkdtemp(muster.data())) throw std::runtime_error("mkdtemp fehlgeschlagen");
        pfad_ = muster;
    }
    ~Ablage() {
        std::error_code ec;
        fs::remove_all(pfad_, ec);
    }
    const fs::path& pfad() const { return pfad_; }
    fs::path operator/(std::string_view name) const { return pfad_ / name; }

private:
    fs::path pfad_;
};

struct Lauf {
    Lauf(unsigned s, Art a) : saat(s), art(a) {}
    unsigned saat;
    Art art;
    std::mt19937 zufall{saat};
    Ablage tmp;
    TilomaOrdner ordner{tmp.pfad()};
    fs::path datei;
    Zeitlinie z;
    // Every state the file held whole, with the moment it was complete.
    std::vector<std::pair<Zeitlinie::Zeitpunkt, Stand>> ganz;
    // A state a sync service began and never finished (it stopped at a row end for good).
    std::optional<Stand> liegengeblieben;
    std::ostringstream verlauf;

    std::string ms(Zeitlinie::Zeitpunkt t) const {
        return std::to_string(duration_cast<milliseconds>(t - ganz.front().first).count() - 3600000);
    }

    void pruefen() {
        const std::string name = dateiNamen[static_cast<int>(art)];
        datei = ordner.zielUrl(name + ".csv");
        fs::create_directories(datei.parent_path());
        int neue = 0;
        Stand s0;
        const int n = 3 + static_cast<int>(zufall() % 38);
        for (int i = 0; i < n; ++i)
            s0.push_back({(art == Art::karten ? "K" : "I") + std::to_string(i), "Zeile " + std::to_string(i), notiz(zufall)});
        z.schreiben(datei, bytesVon(art, s0));
        Zeitlinie::zeitSetzen(datei, z.jetzt - 1h);
        Ruhelesung::ruhigerStand(datei, bytesVon(art, s0));
        const auto beginn = z.jetzt;
        ganz.emplace_back(beginn - 1h, s0);

        // The deliveries, one after the other; the user's change begins in their midst.
        const auto aenderung = beginn + milliseconds(200 + zufall() % 4000);
        Stand aktuell = s0;
        auto t = beginn;
        // Where the phone and the sync service write: the planned place, or from the moment a newer
        // copy appears in the root, that copy (a read takes the newer of the two).
        fs::path ort = datei;
        // The column only the phone writes, from the moment it adds it, and where it stands.
        std::optional<std::size_t> farbe;
        while (t < aenderung + 4000ms && !liegengeblieben) {
            t += milliseconds(zufall() % 1500);
            const unsigned wie = zufall() % 10;
            Stand neu = wie < 7 ? weiter(aktuell, zufall, neue) : aktuell;
            const unsigned sonder = art == Art::aufgaben ? 9 : zufall() % 6;
            if (sonder == 0 && !farbe) {
                // The phone adds a column with cells, and changes a cell in another row.
                farbe = zufall() % 4;
                for (Reihe& r : neu)
                    if (zufall() % 2) r.farbe = zufall() % 2 ? "rot" : "blau\ngrün";
                if (!neu.empty()) neu[zufall() % neu.size()].titel = "Telefon " + std::to_string(++neue);
                verlauf << "\n  " << ms(t) << " ms: Spalte Farbe an Stelle " << *farbe;
            } else if (sonder == 1 && farbe && !neu.empty()) {
                neu[zufall() % neu.size()].farbe = "Farbe " + std::to_string(++neue);
            } else if (sonder == 2 && ort == datei && ort != tmp / (name + ".csv")) {
                // A newer copy in the root, holding a row more.
                ort = tmp / (name + ".csv");
                t += milliseconds(1);
                neu = aktuell;
                neu.push_back({"W" + std::to_string(++neue), "Wurzel " + std::to_string(neue), notiz(zufall), ""});
                verlauf << "\n  " << ms(t) << " ms: Kopie in der Wurzel";
            }
            const std::string bytes = bytesVon(art, neu, farbe);
            if (wie < 4) {
                z.bei(t, [this, ort, bytes] { z.ersetzen(ort, bytes); });
                verlauf << "\n  " << ms(t) << " ms: ersetzt durch " << neu.size() << " Zeilen";
            } else {
                std::vector<std::pair<std::size_t, milliseconds>> stuecke;
                const int schnitte = 1 + static_cast<int>(zufall() % 3);
                std::set<std::size_t> stellen;
                for (int k = 0; k < schnitte; ++k) stellen.insert(schnittstelle(bytes, zufall, zufall() % 3));
                auto ende = t;
                for (std::size_t p : stellen) {
                    const milliseconds halt(zufall() % 3001);
                    stuecke.emplace_back(p, halt);
                    ende += halt;
                }
                // Now and then a sync service stops after a row for good.
                const bool fuerImmer = art == Art::aufgaben && zufall() % 10 == 0;
                if (fuerImmer) {
                    stuecke = {{schnittstelle(bytes, zufall, 0), -1ms}};
                    liegengeblieben = neu;
                }
                z.bei(t, [this, ort, bytes, stuecke] { z.inPlatz(ort, bytes, stuecke); });
                verlauf << "\n  " << ms(t) << " ms: in Stücken " << (wie < 7 ? "neu" : "gleich") << ", " << neu.size()
                        << " Zeilen, Halte bei";
                for (const auto& [p, halt] : stuecke) verlauf << " " << p << "/" << bytes.size() << ":" << halt.count();
                if (fuerImmer) break;
                t = ende;
            }
            ganz.emplace_back(t, neu);
            aktuell = neu;
        }
        z.bis(aenderung);
        verlauf << "\n  " << ms(aenderung) << " ms: Änderung";

        // The user's change, made on the list the store loaded at the start.
        Stand nutzer = s0;
        std::string geaendert;
        bool geloescht = false;
        const unsigned wahl = zufall() % 10;
        if (wahl < 7) {
            Reihe& r = nutzer[zufall() % nutzer.size()];
            r.titel = "Nutzer";
            geaendert = r.id;
        } else if (wahl < 9) {
            nutzer.push_back({"U1", "Vom Nutzer", "a\nb"});
            geaendert = "U1";
        } else {
            const auto it = nutzer.begin() + static_cast<std::ptrdiff_t>(zufall() % nutzer.size());
            geaendert = it->id;
            geloescht = true;
            nutzer.erase(it);
        }

        std::optional<std::string> fehler, warnung;
        if (art == Art::aufgaben) {
            TilomaDaten::Schreibauftrag a;
            a.wurzel = tmp.pfad();
            a.sicherungen = tmp / "Sicherungen";
            a.zeit = z.jetzt;
            a.basis = aufgabenVon(s0);
            a.neu = aufgabenVon(nutzer);
            a.zeiten = zeiten;
            a.uhr = z.uhr();
            TilomaDaten::Schreibergebnis e;
            TilomaDaten::aufgabenSchreibenAusfuehren(a, e);
            fehler = e.fehler;
            warnung = e.warnung;
        } else {
            const Tabelle basis = tabelleVon(art, s0), neu = tabelleVon(art, nutzer);
            try {
                ordner.tabelleBewahrendSchreiben(
                    name,
                    [&](const Tabelle* platte) {
                        return platte && !(*platte == basis) ? Zusammenfuehren::tabelle(basis, neu, *platte) : neu;
                    },
                    zeiten, z.uhr());
            } catch (const DateiFehler& f) {
                fehler = f.what();
            }
        }
        const auto fertig = z.jetzt;
        verlauf << "\n  " << ms(fertig) << " ms: " << (fehler ? *fehler : "geschrieben");
        if (fehler) {
            // Not sure within the wait limit: said so, and nothing written.
            EXPECT_NE(fehler->find("nicht gespeichert"), std::string::npos) << *fehler;
            Ruhelesung::vergessen(datei);
            Ruhelesung::vergessen(ort);
            return;
        }
        // Written to the planned place, whichever copy it merged with.
        const Stand ergebnis = lesen(art, ordner, datei);
        Ruhelesung::vergessen(datei);
        Ruhelesung::vergessen(ort);

        // States complete from the last one before the change until the write.
        std::size_t vorher = 0;
        for (std::size_t i = 0; i < ganz.size(); ++i)
            if (ganz[i].first <= aenderung) vorher = i;
        std::vector<const Stand*> kandidaten;
        for (std::size_t i = vorher; i < ganz.size(); ++i)
            if (ganz[i].first <= fertig) kandidaten.push_back(&ganz[i].second);
        const auto version = [](const Stand& s, const std::string& id) -> const Reihe* {
            for (const Reihe& r : s)
                if (r.id == id) return &r;
            return nullptr;
        };

        // The user's change is there.
        if (!geloescht) {
            const Reihe* r = version(ergebnis, geaendert);
            ASSERT_TRUE(r) << geaendert << " fehlt";
            const Reihe* soll = version(nutzer, geaendert);
            // The phone's cell in its own column stays with the row the user changed.
            const auto ohneFarbe = [](Reihe x) {
                x.farbe.clear();
                return x;
            };
            EXPECT_TRUE(std::any_of(ergebnis.begin(), ergebnis.end(), [&](const Reihe& x) { return ohneFarbe(x) == *soll; }))
                << geaendert << " ohne die Änderung des Nutzers";
            bool farbeBekannt = false;
            for (const Stand* s : kandidaten) {
                const Reihe* k = version(*s, geaendert);
                farbeBekannt = farbeBekannt || (k ? k->farbe == r->farbe : r->farbe.empty());
            }
            EXPECT_TRUE(farbeBekannt) << geaendert << " hat die Farbe \"" << r->farbe << "\"";
        }
        // No row of unknown content.
        for (const Reihe& r : ergebnis) {
            if (r.id == geaendert) continue;
            bool bekannt = liegengeblieben && version(*liegengeblieben, r.id) && *version(*liegengeblieben, r.id) == r;
            for (const auto& [t, s] : ganz) bekannt = bekannt || (version(s, r.id) && *version(s, r.id) == r);
            EXPECT_TRUE(bekannt) << r.id << " \"" << r.titel << "\" / \"" << r.notiz << "\" stand nie so in der Datei";
        }
        if (liegengeblieben) {
            // A cut that stayed: what nobody deleted and is missing must have been reported.
            std::size_t fehlend = 0;
            for (const Reihe& r : s0) {
                const bool ueberall = std::all_of(ganz.begin(), ganz.end(), [&](const auto& g) { return version(g.second, r.id); });
                if (r.id != geaendert && ueberall && !version(ergebnis, r.id)) ++fehlend;
            }
            if (Ruhelesung::verlust(fehlend, s0.size())) {
                EXPECT_TRUE(warnung) << fehlend << " von " << s0.size() << " fehlen";
            }
            return;
        }
        // Every row complete before the change is there, as some complete state holds it, unless a
        // complete state since then lacks it.
        for (const Reihe& r : ganz[vorher].second) {
            if (r.id == geaendert) continue;
            if (std::any_of(kandidaten.begin(), kandidaten.end(), [&](const Stand* s) { return !version(*s, r.id); }))
                continue;
            const Reihe* da = version(ergebnis, r.id);
            ASSERT_TRUE(da) << r.id << " ging verloren";
            EXPECT_TRUE(std::any_of(kandidaten.begin(), kandidaten.end(), [&](const Stand* s) { return *version(*s, r.id) == *da; }))
                << r.id << " steht als \"" << da->titel << "\" / \"" << da->notiz << "\" in der Datei";
        }
        EXPECT_FALSE(warnung) << *warnung;
    }
};

TEST(Ordnersimulation, ZufaelligeZeitlinien) {
    // Over two thousand timelines; more by hand with BROVANE_RUNDEN.
    const long runden = haltbarkeit::runden(700);
    for (long k = 0; k < runden; ++k) {
        for (Art art : {Art::aufgaben, Art::karten, Art::budgetPlan}) {
            const unsigned saat = static_cast<unsigned>(k * 3 + static_cast<int>(art));
            Lauf lauf(saat, art);
            lauf.pruefen();
            if (testing::Test::HasFailure()) {
                ADD_FAILURE() << "Saat " << saat << ", " << dateiNamen[static_cast<int>(art)] << ".csv:" << lauf.verlauf.str();
                return;
            }
        }
    }
}

}  // namespace
