/*
 * Reads a media list from plain lines or from a table and writes it as Markdown tables grouped by
 * status. In lesen the latest heading decides the status of the lines below it; nameUndAutor
 * splits off the author, and buchserie derives the series from the remaining name with PCRE2
 * patterns. Entries hold type and status as text, so the labels from the text functions are also
 * the keys by which schreiben chooses a section. schreiben produces pipe tables, a different
 * layout from the "Name (Autor) | Typ" lines that lesen takes.
 */
#include "core/dokumente/MedienListe.h"

// Must stand before the include: it maps the generic pcre2 names to the 8-bit functions, which fit
// UTF-8 text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <functional>
#include <memory>

#include "core/basis/Unicode.h"

namespace MedienListe {

namespace {

struct MusterLoeschen {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
using Muster = std::unique_ptr<pcre2_code, MusterLoeschen>;

Muster uebersetzen(const char* muster) {
    int fehler = 0;
    PCRE2_SIZE stelle = 0;
    // A failed compile returns null and so gives an empty Muster. UTF lets pattern and text count
    // as UTF-8, UCP makes \s and \d follow Unicode properties.
    return Muster(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(muster), PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP,
                                &fehler, &stelle, nullptr));
}

// The series patterns, compiled once; a pattern that fails to compile is skipped.
const std::array<Muster, 3>& serienMuster() {
    // The order matters. The first pattern takes "Serie" from "(Serie, Band 3)", where the second
    // would give "Serie, Band". The second serves "(Serie 3)" and demands a letter, so "(2019)" is
    // no series. The third finds "Titel: Serie, Band 3" at the end of the title.
    static const std::array<Muster, 3> muster{
        uebersetzen(R"(\(([^()]+?)[,:]?\s*(?:Book|Band|Bd\.|Teil|Titel)\s*\d+(?:\.\d+)?\))"),
        uebersetzen("\\(([^()\\d]*[A-Za-z\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df][^()\\d]*?)\\s*\\d+(?:\\.\\d+)?\\)"),
        uebersetzen(R"(:\s*([^:()]+?),\s*(?:Book|Band|Teil)\s*\d+\s*$)"),
    };
    return muster;
}

std::optional<std::string> ersteGruppe(const pcre2_code* muster, std::string_view text) {
    if (!muster) return std::nullopt;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> daten(
        pcre2_match_data_create_from_pattern(muster, nullptr), &pcre2_match_data_free);
    if (!daten) return std::nullopt;
    const int n = pcre2_match(muster, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, daten.get(),
                              nullptr);
    // The result is negative for no match or an error, such as invalid UTF-8; below 2 means that
    // group 1 took no part.
    if (n < 2) return std::nullopt;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(daten.get());
    if (ov[2] == PCRE2_UNSET) return std::nullopt;
    // Entries 2 and 3 of the vector are the byte offsets of the start and end of group 1.
    return std::string(text.substr(ov[2], ov[3] - ov[2]));
}

// Blanks, commas, hyphens, en dashes and colons at both ends.
std::string serieTrimmen(std::string_view s) {
    static constexpr std::string_view halbgeviert = "\u2013";
    // Repeats until nothing more comes off, since the marks may be mixed: ", – Serie" becomes
    // "Serie".
    for (bool weiter = true; weiter && !s.empty();) {
        weiter = false;
        if (s.front() == ' ' || s.front() == ',' || s.front() == '-' || s.front() == ':') {
            s.remove_prefix(1);
            weiter = true;
        } else if (s.starts_with(halbgeviert)) {
            s.remove_prefix(halbgeviert.size());
            weiter = true;
        }
    }
    for (bool weiter = true; weiter && !s.empty();) {
        weiter = false;
        if (s.back() == ' ' || s.back() == ',' || s.back() == '-' || s.back() == ':') {
            s.remove_suffix(1);
            weiter = true;
        } else if (s.ends_with(halbgeviert)) {
            s.remove_suffix(halbgeviert.size());
            weiter = true;
        }
    }
    return std::string(s);
}

// Keeps a value within its table cell: a pipe is escaped, so "A|B" becomes "A\|B", and a line feed
// turns into a blank because it would end the row.
std::string feld(std::string_view s) {
    std::string r;
    for (char c : s) {
        if (c == '|')
            r += "\\|";
        else if (c == '\n')
            r += ' ';
        else
            r += c;
    }
    return r;
}

// The text counterpart of istFertig; both must name the same three states.
bool istFertigText(std::string_view status) {
    return status == "Gelesen" || status == "Geh\u00f6rt" || status == "Gesehen";
}

}  // namespace

std::string_view text(Typ typ) {
    switch (typ) {
        case Typ::buch: return "Buch";
        case Typ::hoerbuch: return "H\u00f6rbuch";
        case Typ::film: return "Film";
    }
    return "Buch";
}

// Changing a label here also changes what statusAusText recognises, and the literals in schreiben,
// istFertigText and lesen must follow.
std::string_view text(Status status) {
    switch (status) {
        case Status::merkliste: return "Merkliste";
        case Status::alsNaechstes: return "Als N\u00e4chstes";
        case Status::dabei: return "Dabei";
        case Status::gelesen: return "Gelesen";
        case Status::gehoert: return "Geh\u00f6rt";
        case Status::gesehen: return "Gesehen";
    }
    return "Merkliste";
}

std::string_view titel(Status status) { return text(status); }

std::optional<Typ> typAusText(std::string_view t) {
    // Compares the exact spelling, so "buch" in lower case gives nothing.
    for (Typ typ : alleTypen)
        if (text(typ) == t) return typ;
    return std::nullopt;
}

std::optional<Status> statusAusText(std::string_view t) {
    for (Status s : alleStatus)
        if (text(s) == t) return s;
    return std::nullopt;
}

bool istFertig(Status status) {
    return status == Status::gelesen || status == Status::gehoert || status == Status::gesehen;
}

Status fertigStatus(Typ typ) {
    switch (typ) {
        case Typ::buch: return Status::gelesen;
        case Typ::hoerbuch: return Status::gehoert;
        case Typ::film: return Status::gesehen;
    }
    return Status::gelesen;
}

Status fertigStatus(std::string_view typ) {
    const auto t = typAusText(typ);
    // An unknown type is treated like a book.
    return t ? fertigStatus(*t) : Status::gelesen;
}

std::vector<Eintrag> ausTabelle(const Tabelle& tabelle) {
    // Holds, for each expected column, its place in this table, so the columns may come in another
    // order. The first heading of a name wins; a missing one leaves its field empty.
    std::array<std::optional<std::size_t>, 5> index;
    for (std::size_t s = 0; s < spalten.size(); ++s)
        for (std::size_t k = 0; k < tabelle.kopf.size(); ++k)
            if (tabelle.kopf[k] == spalten[s]) {
                index[s] = k;
                break;
            }
    auto zelle = [&](const Zeile& z, std::size_t s) {
        return index[s] && *index[s] < z.size() ? z[*index[s]] : std::string();
    };
    std::vector<Eintrag> r;
    for (const auto& z : tabelle.zeilen) {
        // The order of the indexes must match both spalten and the fields of Eintrag.
        Eintrag e{zelle(z, 0), zelle(z, 1), zelle(z, 2), zelle(z, 3), zelle(z, 4)};
        if (!e.name.empty()) r.push_back(std::move(e));
    }
    return r;
}

std::string schreiben(const std::vector<Eintrag>& eintraege) {
    struct Abschnitt {
        std::string_view titel;
        std::function<bool(const std::string&)> passt;
    };
    // The conditions do not overlap, so an entry lands in one section at most. The order here is
    // the order in the output.
    const std::array<Abschnitt, 4> abschnitte{{
        {"Dabei", [](const std::string& s) { return s == "Dabei"; }},
        {"Als N\u00e4chstes", [](const std::string& s) { return s == "Als N\u00e4chstes"; }},
        {"Merkliste", [](const std::string& s) { return s == "Merkliste"; }},
        {"Gelesen, gesehen, geh\u00f6rt", [](const std::string& s) { return istFertigText(s); }},
    }};
    std::string r = "# Medien-Liste\n";
    auto abschnittSchreiben = [&](std::string_view titel, const std::vector<const Eintrag*>& liste) {
        // A section without entries gets no heading; an empty list yields just the title line.
        if (liste.empty()) return;
        r += "\n## ";
        r += titel;
        r += "\n\n| Name | Buchserie | Autor | Typ |\n|---|---|---|---|\n";
        for (const Eintrag* e : liste)
            r += "| " + feld(e->name) + " | " + feld(e->buchserie) + " | " + feld(e->autor) + " | " + feld(e->typ) +
                 " |\n";
    };
    for (const auto& a : abschnitte) {
        std::vector<const Eintrag*> liste;
        for (const auto& e : eintraege)
            if (a.passt(e.status)) liste.push_back(&e);
        abschnittSchreiben(a.titel, liste);
    }
    // Collects entries whose status fits no section, so that they are not lost from the output.
    std::vector<const Eintrag*> ohne;
    for (const auto& e : eintraege)
        if (std::none_of(abschnitte.begin(), abschnitte.end(), [&](const Abschnitt& a) { return a.passt(e.status); }))
            ohne.push_back(&e);
    abschnittSchreiben("Ohne Status", ohne);
    return r;
}

// Searches backwards for the bracket that opens the last group. "A (Band 1) (B C)" gives "A (Band
// 1)" and "B C"; nested brackets stay together, so "A (B (C))" gives "A" and "B (C)".
std::pair<std::string, std::string> nameUndAutor(std::string_view text) {
    const auto ganz = std::pair<std::string, std::string>{std::string(text), std::string()};
    if (text.empty() || text.back() != ')') return ganz;
    int tiefe = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == ')') {
            ++tiefe;
        } else if (text[i] == '(') {
            if (tiefe == 1) {
                std::string name(Unicode::trimmenMitZeilen(text.substr(0, i)));
                // Text made up of a bracket alone, such as "(B)", stays the name and gets no
                // author.
                if (name.empty()) return ganz;
                return {std::move(name),
                        std::string(Unicode::trimmenMitZeilen(text.substr(i + 1, text.size() - i - 2)))};
            }
            --tiefe;
        }
    }
    // Reached when the closing bracket has no partner; the whole text is then the name.
    return ganz;
}

std::string buchserie(std::string_view titel) {
    for (const auto& muster : serienMuster()) {
        const auto gruppe = ersteGruppe(muster.get(), titel);
        if (!gruppe) continue;
        std::string serie = serieTrimmen(*gruppe);
        // A remainder of one visible character or none is not accepted as a series, and the next
        // pattern gets its turn.
        if (Unicode::graphemAnzahl(serie) > 1) return serie;
    }
    return {};
}

std::vector<Eintrag> lesen(std::string_view text) {
    enum class Regel { fertig, merkliste, alsNaechstes };
    // Applies to entries before the first heading and to those under headings that name no known
    // state.
    Regel regel = Regel::fertig;
    std::vector<Eintrag> r;
    for (std::string_view roh : Unicode::zeilen(text)) {
        const std::string_view zeile = Unicode::trimmenMitZeilen(roh);
        if (zeile.starts_with("# ") || zeile.starts_with("## ") || zeile.starts_with("### ")) {
            std::string_view kopf = zeile;
            while (!kopf.empty() && kopf.front() == '#') kopf.remove_prefix(1);
            const std::string klein = Unicode::klein(kopf);
            auto hat = [&](std::string_view w) { return klein.find(w) != std::string::npos; };
            // "gelesen" contains "lesen" and "gesehen" contains "sehen", so the finished states
            // must be tested before the planned ones. A heading without any of these words leaves
            // the rule as it was.
            if (hat("merkliste"))
                regel = Regel::merkliste;
            else if (hat("gelesen") || hat("gesehen") || hat("geh\u00f6rt"))
                regel = Regel::fertig;
            else if (hat("lesen") || hat("sehen") || hat("h\u00f6ren"))
                regel = Regel::alsNaechstes;
            continue;
        }
        // The last separator counts, so a name may contain one: "A | B | Buch" has the name "A |
        // B". Lines without a separator are skipped.
        const auto trenner = zeile.rfind(" | ");
        if (trenner == std::string_view::npos) continue;
        auto [name, autor] = nameUndAutor(Unicode::trimmenMitZeilen(zeile.substr(0, trenner)));
        if (name.empty()) continue;
        const std::string typ(Unicode::trimmenMitZeilen(zeile.substr(trenner + 3)));
        Eintrag e;
        // Must run before name is moved away in the next line.
        e.buchserie = buchserie(name);
        e.name = std::move(name);
        e.autor = std::move(autor);
        e.typ = typ;
        switch (regel) {
            // The finished label depends on the type: "Film" gives "Gesehen", and an unknown type
            // gives "Gelesen" while its own text is kept in typ.
            case Regel::fertig: e.status = std::string(MedienListe::text(fertigStatus(std::string_view(typ)))); break;
            case Regel::merkliste: e.status = "Merkliste"; break;
            case Regel::alsNaechstes: e.status = "Als N\u00e4chstes"; break;
        }
        r.push_back(std::move(e));
    }
    return r;
}

}  // namespace MedienListe
