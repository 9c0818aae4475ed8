#include "core/aufgaben/AufgabenZeilen.h"

#include <array>

#include "core/basis/Unicode.h"

namespace {

constexpr std::array<const char*, 12> monateKurz = {"Jan.", "Feb.", "März", "Apr.",  "Mai",  "Juni",
                                                    "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
constexpr std::array<const char*, 12> monateLang = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
constexpr std::array<const char*, 7> wochentage = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                                   "Freitag", "Samstag",  "Sonntag"};

bool beginntMit(const std::vector<std::string>& kategorien, const std::vector<std::string>& pfad) {
    if (kategorien.size() < pfad.size()) return false;
    for (std::size_t i = 0; i < pfad.size(); ++i)
        if (kategorien[i] != pfad[i]) return false;
    return true;
}

Tag verschoben(const Tag& t, std::int64_t tage) { return Tag::ausTageszahl(t.tageszahl() + tage); }

std::string schluessel(const Tag& t) {
    return std::to_string(t.jahr) + "-" + std::to_string(t.monat) + "-" + std::to_string(t.tag);
}

std::string kurz(const Tag& t) {
    return std::to_string(t.tag) + ". " + monateKurz[static_cast<std::size_t>(t.monat - 1)];
}

}  // namespace

AufgabeZeile AufgabeZeile::kopfZeile(std::string_view schluessel, const std::string& text, bool woche) {
    Aufgabe a;
    a.id = std::string(kopfPraefix) + std::string(schluessel);
    a.titel = text;
    return AufgabeZeile{Aufgabe::init(std::move(a), std::nullopt), text, woche};
}

std::string AufgabeZeile::kategorieText() const {
    std::string s;
    for (std::size_t i = 0; i < a.kategorien.size(); ++i) {
        if (i > 0) s += " › ";
        s += a.kategorien[i];
    }
    return s;
}

namespace AufgabenZeilen {

Abschnitte abschnitteArt(const Auswahl& auswahl) {
    if (auswahl.archiv || auswahl.art != Auswahl::Art::band || !auswahl.band) return Abschnitte::keine;
    if (*auswahl.band == AufgabenBand::tage30) return Abschnitte::tageUndWochen;
    if (*auswahl.band == AufgabenBand::woche) return Abschnitte::tage;
    return Abschnitte::keine;
}

bool passt(const Aufgabe& a, std::string_view gefalteteSuche) {
    if (gefalteteSuche.empty()) return true;
    if (Unicode::falten(a.titel).find(gefalteteSuche) != std::string::npos) return true;
    if (Unicode::falten(a.details).find(gefalteteSuche) != std::string::npos) return true;
    for (const std::string& k : a.kategorien)
        if (Unicode::falten(k).find(gefalteteSuche) != std::string::npos) return true;
    return false;
}

std::vector<AufgabeZeile> zeilen(const std::vector<Aufgabe>& aufgaben, const Tag& heute, const Auswahl& auswahl,
                                 std::string_view suche) {
    using Art = Auswahl::Art;
    std::vector<const Aufgabe*> basis;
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
                    if (!a.erledigt && a.wiederholt()) basis.push_back(&a);
                    break;
                default:
                    if (auswahl.erledigteZeigen || !a.erledigt) basis.push_back(&a);
                    break;
            }
        }
    }

    const bool kategorieFilter =
        auswahl.mitKategorie &&
        !(auswahl.art == Art::band && auswahl.band &&
          (*auswahl.band == AufgabenBand::projekte || *auswahl.band == AufgabenBand::andere));
    const bool archivKategorie = auswahl.archiv && auswahl.art == Art::kategorie;
    const std::string gefaltet = Unicode::falten(Unicode::trimmenMitZeilen(suche));

    std::vector<AufgabeZeile> ergebnis;
    ergebnis.reserve(basis.size());
    for (const Aufgabe* a : basis) {
        if (kategorieFilter && a->kategorien.empty() == *auswahl.mitKategorie) continue;
        if (archivKategorie && !beginntMit(a->kategorien, auswahl.pfad)) continue;
        if (!passt(*a, gefaltet)) continue;
        ergebnis.push_back(AufgabeZeile{*a, std::nullopt, false});
    }
    return ergebnis;
}

std::vector<AufgabeZeile> abschnitte(const std::vector<AufgabeZeile>& zeilen, const Tag& heute, bool wochen) {
    std::vector<AufgabeZeile> ergebnis;
    ergebnis.reserve(zeilen.size() + zeilen.size() / 2 + 2);
    std::optional<std::string> letzteWoche;
    std::optional<std::string> letzterTag;
    for (const AufgabeZeile& z : zeilen) {
        const std::optional<Tag> d = z.a.wirksamesDatum(heute);
        if (wochen && d) {
            const Tag montag = verschoben(*d, -d->wochentag());
            std::string woche = schluessel(montag);
            if (woche != letzteWoche) {
                ergebnis.push_back(AufgabeZeile::kopfZeile("w" + woche, wochenText(montag), true));
                letzteWoche = std::move(woche);
            }
        }
        std::string tag = !d ? "ohne" : *d < heute ? "ueberfaellig" : schluessel(*d);
        if (tag != letzterTag) {
            const std::string text = tag == "ohne"           ? std::string("Ohne Datum")
                                     : tag == "ueberfaellig" ? std::string("Überfällig")
                                                             : tagText(*d, heute);
            ergebnis.push_back(AufgabeZeile::kopfZeile(tag, text, false));
            letzterTag = std::move(tag);
        }
        ergebnis.push_back(z);
    }
    return ergebnis;
}

int isoWoche(const Tag& t) {
    // The week belongs to the year of its Thursday.
    const Tag donnerstag = verschoben(t, 3 - t.wochentag());
    const std::int64_t erster = Tag::tageszahl(donnerstag.jahr, 1, 1);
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
