/*
 * Builds the rows of a task list in two steps. zeilen picks the tasks for the selection, filters
 * them by category and search text and wraps them as rows; abschnitte then walks the finished rows
 * and inserts day and week headers. A Vorrat, if given, carries shared task copies and folded
 * texts from one rebuild to the next, so unchanged tasks are neither copied nor folded again.
 */
#include "core/aufgaben/AufgabenZeilen.h"

#include <array>
#include <iterator>
#include <utility>

#include "core/basis/Unicode.h"

namespace {

constexpr std::array<const char*, 12> monateKurz = {"Jan.", "Feb.", "März", "Apr.",  "Mai",  "Juni",
                                                    "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
constexpr std::array<const char*, 12> monateLang = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
// Indexed by Tag::wochentag(), which counts from 0 for Monday; the month tables need the month
// minus 1.
constexpr std::array<const char*, 7> wochentage = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                                   "Freitag", "Samstag",  "Sonntag"};

// Compares whole path parts, not characters. An empty path matches every task, and a task filed
// deeper than the path matches too.
bool beginntMit(const std::vector<std::string>& kategorien, const std::vector<std::string>& pfad) {
    if (kategorien.size() < pfad.size()) return false;
    for (std::size_t i = 0; i < pfad.size(); ++i)
        if (kategorien[i] != pfad[i]) return false;
    return true;
}

// Going through the day number carries the result over month and year ends.
Tag verschoben(const Tag& t, std::int64_t tage) { return Tag::ausTageszahl(t.tageszahl() + tage); }

// Used for header ids, which only have to differ from day to day; the numbers are not padded, so
// the texts do not sort by date.
std::string schluessel(const Tag& t) {
    return std::to_string(t.jahr) + "-" + std::to_string(t.monat) + "-" + std::to_string(t.tag);
}

std::string kurz(const Tag& t) {
    return std::to_string(t.tag) + ". " + monateKurz[static_cast<std::size_t>(t.monat - 1)];
}

bool enthaelt(const std::string& text, std::string_view teil) { return text.find(teil) != std::string::npos; }

}  // namespace

AufgabeZeile::AufgabeZeile(Aufgabe a, std::optional<std::string> k, bool woche)
    : zeiger(std::make_shared<const Aufgabe>(std::move(a))), kopf(std::move(k)), wochenKopf(woche) {}

// Shares the given task instead of copying it; rows from a Vorrat are made this way.
AufgabeZeile::AufgabeZeile(std::shared_ptr<const Aufgabe> a, std::optional<std::string> k, bool woche)
    : zeiger(std::move(a)), kopf(std::move(k)), wochenKopf(woche) {}

// The prefix marks the id as a header's for istKopfId: the key "2025-12-20" becomes
// "kopf:2025-12-20".
AufgabeZeile AufgabeZeile::kopfZeile(std::string_view schluessel, const std::string& text, bool woche) {
    Aufgabe a;
    a.id = std::string(kopfPraefix) + std::string(schluessel);
    a.titel = text;
    return AufgabeZeile{Aufgabe::init(std::move(a), std::nullopt), text, woche};
}

std::string AufgabeZeile::kategorieText() const {
    std::string s;
    const auto& k = zeiger->kategorien;
    for (std::size_t i = 0; i < k.size(); ++i) {
        if (i > 0) s += " › ";
        s += k[i];
    }
    return s;
}

namespace AufgabenZeilen {

// Vorrat notices edits through this comparison alone. A field left out would keep rows on the old
// copy after that field changed.
bool gleicheDaten(const Aufgabe& x, const Aufgabe& y) {
    // Every field of Aufgabe; a new field belongs here too.
    return x.id == y.id && x.titel == y.titel && x.details == y.details && x.wichtigkeit == y.wichtigkeit &&
           x.dringlichkeit == y.dringlichkeit && x.datum == y.datum && x.bis == y.bis && x.uhrzeit == y.uhrzeit &&
           x.dauerMinuten == y.dauerMinuten && x.termin == y.termin && x.kategorien == y.kategorien &&
           x.tags == y.tags && x.erledigt == y.erledigt && x.erledigtAm == y.erledigtAm && x.jaehrlich == y.jaehrlich &&
           x.rhythmus == y.rhythmus && x.rhythmusTag == y.rhythmusTag && x.vorgaenger == y.vorgaenger &&
           x.farbe == y.farbe && x.emoji == y.emoji && x.erinnerungen == y.erinnerungen;
}

// Finds or creates the entry of the task's id and brings it up to date. The folded texts derive
// from the copy, so they are dropped whenever it is replaced. The reference holds until neueRunde
// erases the entry.
Vorrat::Eintrag& Vorrat::eintrag(const Aufgabe& a) {
    Eintrag& e = eintraege_[a.id];
    // Rows that already hold the kept copy need no comparison.
    if (e.aufgabe.get() != &a && (!e.aufgabe || !gleicheDaten(*e.aufgabe, a))) {
        e.aufgabe = std::make_shared<const Aufgabe>(a);
        e.faltung.reset();
    }
    // Marks the entry as used in this rebuild, which saves it from the next clean-up.
    e.runde = runde_;
    return e;
}

// Rows made earlier keep the version they were built with, since replacing the entry's pointer
// does not touch theirs.
std::shared_ptr<const Aufgabe> Vorrat::kopie(const Aufgabe& a) { return eintrag(a).aufgabe; }

bool Vorrat::passt(const Aufgabe& a, std::string_view gefalteteSuche) {
    if (gefalteteSuche.empty()) return true;
    Eintrag& e = eintrag(a);
    // Folding waits for the first real search, so lists shown without one never pay for it.
    if (!e.faltung) {
        Faltung f;
        f.titel = Unicode::falten(a.titel);
        f.details = Unicode::falten(a.details);
        f.kategorien.reserve(a.kategorien.size());
        for (const std::string& k : a.kategorien) f.kategorien.push_back(Unicode::falten(k));
        e.faltung = std::move(f);
    }
    const Faltung& f = *e.faltung;
    if (enthaelt(f.titel, gefalteteSuche) || enthaelt(f.details, gefalteteSuche)) return true;
    for (const std::string& k : f.kategorien)
        if (enthaelt(k, gefalteteSuche)) return true;
    return false;
}

void Vorrat::neueRunde(std::size_t anzahl) {
    // For 100 tasks the clean-up starts above 264 entries. It must run before the counter moves
    // on: entries of the rebuild just finished still carry the current number, and after the
    // increment none would match and all would go.
    if (eintraege_.size() > 2 * anzahl + 64)
        std::erase_if(eintraege_, [this](const auto& paar) { return paar.second.runde != runde_; });
    ++runde_;
}

Abschnitte abschnitteArt(const Auswahl& auswahl) {
    if (auswahl.archiv || auswahl.art != Auswahl::Art::band || !auswahl.band) return Abschnitte::keine;
    if (*auswahl.band == AufgabenBand::tage30) return Abschnitte::tageUndWochen;
    if (*auswahl.band == AufgabenBand::woche) return Abschnitte::tage;
    return Abschnitte::keine;
}

// Expects the search text already folded by gefalteteSuche. The category parts are searched one by
// one, so a match cannot span two of them.
bool passt(const Aufgabe& a, std::string_view gefalteteSuche) {
    if (gefalteteSuche.empty()) return true;
    if (Unicode::falten(a.titel).find(gefalteteSuche) != std::string::npos) return true;
    if (Unicode::falten(a.details).find(gefalteteSuche) != std::string::npos) return true;
    for (const std::string& k : a.kategorien)
        if (Unicode::falten(k).find(gefalteteSuche) != std::string::npos) return true;
    return false;
}

// Trimming makes a search of mere blanks empty, and an empty search matches every task.
std::string gefalteteSuche(std::string_view suche) { return Unicode::falten(Unicode::trimmenMitZeilen(suche)); }

std::vector<AufgabeZeile> zeilen(const std::vector<Aufgabe>& aufgaben, const Tag& heute, const Auswahl& auswahl,
                                 std::string_view suche, Vorrat* vorrat) {
    using Art = Auswahl::Art;
    std::vector<const Aufgabe*> basis;
    basis.reserve(aufgaben.size());
    // The archive flag outranks the kind of list: all done tasks are taken here, and a category
    // path is applied further down.
    if (auswahl.archiv || auswahl.art == Art::erledigt) {
        for (const Aufgabe& a : aufgaben)
            if (a.erledigt) basis.push_back(&a);
    } else if (auswahl.art == Art::band && auswahl.band) {
        for (std::size_t i : AufgabenBand::positionen(aufgaben, heute, *auswahl.band)) basis.push_back(&aufgaben[i]);
    } else {
        for (const Aufgabe& a : aufgaben) {
            switch (auswahl.art) {
                case Art::kategorie:
                    if (beginntMit(a.kategorien, auswahl.pfad) && (auswahl.erledigteZeigen || !a.erledigt))
                        basis.push_back(&a);
                    break;
                case Art::wiederkehrend:
                    // Done tasks stay out here even when erledigteZeigen is set.
                    if (!a.erledigt && a.wiederholt()) basis.push_back(&a);
                    break;
                // Also takes a band selection that names no band, which then lists like all tasks.
                default:
                    if (auswahl.erledigteZeigen || !a.erledigt) basis.push_back(&a);
                    break;
            }
        }
    }

    // The projekte and andere bands ignore the category filter.
    const bool kategorieFilter =
        auswahl.mitKategorie &&
        !(auswahl.art == Art::band && auswahl.band &&
          (*auswahl.band == AufgabenBand::projekte || *auswahl.band == AufgabenBand::andere));
    const bool archivKategorie = auswahl.archiv && auswahl.art == Art::kategorie;
    const std::string gefaltet = gefalteteSuche(suche);

    // Has to come before the first passt or kopie of this rebuild, so that their entries are
    // stamped with the new round.
    if (vorrat) vorrat->neueRunde(aufgaben.size());
    std::vector<AufgabeZeile> ergebnis;
    ergebnis.reserve(basis.size());
    for (const Aufgabe* a : basis) {
        // With mitKategorie true, tasks without a category are skipped; with false, those that
        // have one.
        if (kategorieFilter && a->kategorien.empty() == *auswahl.mitKategorie) continue;
        if (archivKategorie && !beginntMit(a->kategorien, auswahl.pfad)) continue;
        if (vorrat) {
            // A real search stamps the entries of rejected tasks as well, so their folded texts
            // survive while the user types on.
            if (!vorrat->passt(*a, gefaltet)) continue;
            ergebnis.emplace_back(vorrat->kopie(*a));
        } else {
            if (!passt(*a, gefaltet)) continue;
            ergebnis.emplace_back(*a);
        }
    }
    return ergebnis;
}

// Expects rows with equal effective days next to each other: a header starts wherever the day
// differs from the row before, so scattered days would repeat theirs. The rows are moved out of
// the argument.
std::vector<AufgabeZeile> abschnitte(std::vector<AufgabeZeile>&& zeilen, const Tag& heute, bool wochen) {
    // Days compare as day numbers; a header's id and text are built only where one starts.
    constexpr std::int64_t ohne = INT64_MIN;
    // Both markers lie far below real day numbers, so one integer comparison covers undated,
    // overdue and dated rows.
    constexpr std::int64_t ueberfaellig = INT64_MIN + 1;
    const std::int64_t heuteZahl = heute.tageszahl();
    std::vector<AufgabeZeile> ergebnis;
    ergebnis.reserve(zeilen.size() + zeilen.size() / 2 + 2);
    std::optional<std::int64_t> letzteWoche;
    std::optional<std::int64_t> letzterTag;
    for (AufgabeZeile& z : zeilen) {
        const std::optional<Tag> d = z.aufgabe().wirksamesDatum(heute);
        // The 0 for a missing date is never taken as a day, because the uses below check the date
        // first.
        const std::int64_t zahl = d ? d->tageszahl() : 0;
        if (wochen && d) {
            const int wt = d->wochentag();
            // Saturday, 20 December 2025 has weekday 5, so its week starts on day number minus 5,
            // Monday the 15th.
            const std::int64_t montagZahl = zahl - wt;
            // An empty optional differs from every number, so the first dated row opens a week;
            // the day test below works alike.
            if (montagZahl != letzteWoche) {
                const Tag montag = Tag::ausTageszahl(montagZahl);
                ergebnis.push_back(AufgabeZeile::kopfZeile("w" + schluessel(montag), wochenText(montag), true));
                letzteWoche = montagZahl;
            }
        }
        // All days before today collapse into one value and so share a single header.
        const std::int64_t tag = !d ? ohne : zahl < heuteZahl ? ueberfaellig : zahl;
        if (tag != letzterTag) {
            if (tag == ohne)
                ergebnis.push_back(AufgabeZeile::kopfZeile("ohne", "Ohne Datum", false));
            else if (tag == ueberfaellig)
                ergebnis.push_back(AufgabeZeile::kopfZeile("ueberfaellig", "Überfällig", false));
            else
                ergebnis.push_back(AufgabeZeile::kopfZeile(schluessel(*d), tagText(*d, heute), false));
            letzterTag = tag;
        }
        ergebnis.push_back(std::move(z));
    }
    return ergebnis;
}

std::vector<AufgabeZeile> abschnitte(const std::vector<AufgabeZeile>& zeilen, const Tag& heute, bool wochen) {
    // Copying the rows copies pointers to the tasks, not the tasks; the caller's rows stay intact.
    return abschnitte(std::vector<AufgabeZeile>(zeilen), heute, wochen);
}

int isoWoche(const Tag& t) {
    // The week belongs to the year of its Thursday.
    const Tag donnerstag = verschoben(t, 3 - t.wochentag());
    const std::int64_t erster = Tag::tageszahl(donnerstag.jahr, 1, 1);
    // Monday, 29 December 2025 has its Thursday on 1 January 2026, so 0 / 7 + 1 gives week 1; 31
    // December 2026 is itself a Thursday, 364 days on, and gives week 53.
    return static_cast<int>((donnerstag.tageszahl() - erster) / 7 + 1);
}

std::string wochenText(const Tag& montag) {
    return "KW " + std::to_string(isoWoche(montag)) + " · " + kurz(montag) + " – " + kurz(verschoben(montag, 6));
}

std::string tagText(const Tag& t, const Tag& heute) {
    std::string s = wochentage[static_cast<std::size_t>(t.wochentag())];
    s += ", " + std::to_string(t.tag) + ". " + monateLang[static_cast<std::size_t>(t.monat - 1)];
    return t == heute ? "Heute · " + s : s;
}

}  // namespace AufgabenZeilen
