/*
 * Searches bookings for a query as folded text in four cells or, if it has the form of an amount,
 * by value. The query is folded once when it is built; each booking is then tested cell by cell,
 * or against a joined text of its cells folded beforehand, with the same outcome. ASCII cells take
 * a short way without a buffer, the others go through a cache of folded code points kept per
 * thread. The account and booking methods at the end use the same query type.
 */
#include "core/konten/Suche.h"

#include <algorithm>
#include <unordered_map>

#include <utf8proc.h>

#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"

namespace {

bool istAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char kleinAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Does the ASCII text contain the lower-case ASCII needle, ignoring case?
bool enthaeltAscii(std::string_view text, std::string_view nadel) {
    // The needle must not be empty, as its first character is read below; the size test also keeps
    // the subtraction from wrapping around.
    if (nadel.size() > text.size()) return false;
    const std::size_t letzte = text.size() - nadel.size();
    for (std::size_t i = 0; i <= letzte; ++i) {
        if (kleinAscii(text[i]) != nadel[0]) continue;
        std::size_t k = 1;
        while (k < nadel.size() && kleinAscii(text[i + k]) == nadel[k]) ++k;
        if (k == nadel.size()) return true;
    }
    return false;
}

// Folding one code point the way Unicode::falten folds a text, cached per thread. Folding
// code point by code point gives the same result for everything but rare composing sequences,
// and spares the search a normalisation pass and an allocation per cell.
const std::string& gefaltetesZeichen(char32_t c) {
    constexpr char32_t tabellenGrenze = 0x800;
    // Thread-local, so no lock is needed. The table never changes its size and the map keeps its
    // elements in place when it grows, so the returned references stay valid while the thread
    // runs.
    thread_local std::vector<std::optional<std::string>> tabelle(tabellenGrenze);
    thread_local std::unordered_map<char32_t, std::string> rest;
    auto falte = [c] {
        std::string einzeln;
        Unicode::anhaengen(einzeln, c);
        return Unicode::falten(einzeln);
    };
    if (c < tabellenGrenze) {
        auto& eintrag = tabelle[c];
        // Filled on first use: a code point is folded once per thread.
        if (!eintrag) eintrag = falte();
        return *eintrag;
    }
    auto it = rest.find(c);
    if (it == rest.end()) it = rest.emplace(c, falte()).first;
    return it->second;
}

void faltenAnhaengen(std::string_view text, std::string& aus) {
    std::size_t p = 0;
    while (p < text.size()) {
        if (static_cast<unsigned char>(text[p]) < 0x80) {
            // A run of ASCII at once: most cells are nothing else.
            std::size_t q = p;
            while (q < text.size() && static_cast<unsigned char>(text[q]) < 0x80) ++q;
            // Appending is the contract, so only the part added here is lowered.
            const std::size_t ab = aus.size();
            aus.append(text.substr(p, q - p));
            for (std::size_t i = ab; i < aus.size(); ++i) aus[i] = kleinAscii(aus[i]);
            p = q;
        } else {
            aus += gefaltetesZeichen(Unicode::naechster(text, p));
        }
    }
}

void faltenIn(std::string_view text, std::string& aus) {
    aus.clear();
    faltenAnhaengen(text, aus);
}

bool istLeerraum(char32_t c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
    // Covers the remaining space separators, such as the no-break space between an amount and its
    // currency sign.
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

// The whole text has the form [-+]?[\d.,]+\s*€? and holds a digit.
bool hatBetragsform(std::string_view t) {
    std::size_t p = 0;
    if (p < t.size() && (t[p] == '-' || t[p] == '+')) ++p;
    const std::size_t zahlAnfang = p;
    bool ziffer = false;
    while (p < t.size() && ((t[p] >= '0' && t[p] <= '9') || t[p] == '.' || t[p] == ',')) {
        ziffer = ziffer || (t[p] >= '0' && t[p] <= '9');
        ++p;
    }
    // At least one digit is needed: "-" and "," are plain text, while "-12,50 €" goes on.
    if (p == zahlAnfang || !ziffer) return false;
    while (p < t.size()) {
        // Decoding moves the position it is given, so a copy is advanced and taken over only if
        // the character was white space.
        std::size_t q = p;
        if (!istLeerraum(Unicode::naechster(t, q))) break;
        p = q;
    }
    if (t.substr(p).starts_with("€")) p += std::string_view("€").size();
    // Anything left over makes it plain text: "12 kg" is no amount.
    return p == t.size();
}

}  // namespace

namespace Suche {

Anfrage::Anfrage(std::string_view text) {
    const std::string_view t = Unicode::trimmenMitZeilen(text);
    leer_ = t.empty();
    if (leer_) return;
    faltenIn(t, gefaltet_);
    gefaltetAscii_ = istAscii(gefaltet_);
    if (hatBetragsform(t)) {
        Dezimal wert;
        if (auto n = Werte::betragNormalisieren(t))
            if (auto d = Werte::dezimal(*n)) wert = *d;
        // Stored without its sign, as the comparison tries both: "-20" and "20" find the same
        // bookings.
        betrag_ = wert.betragswert();
    }
}

bool Anfrage::passt(const Buchung& b) const {
    if (leer_) return true;
    for (std::size_t position : {4u, 7u, 8u, 3u}) {
        const std::string& zelle = b.zelle(position);
        if (zelle.empty() || gefaltet_.empty()) continue;
        if (istAscii(zelle)) {
            // A folded query with non-ASCII characters cannot stand in an ASCII cell, so that cell
            // is skipped without a search.
            if (gefaltetAscii_ && enthaeltAscii(zelle, gefaltet_)) return true;
        } else {
            // Reused from cell to cell to save allocations; folding clears it first.
            thread_local std::string puffer;
            faltenIn(zelle, puffer);
            if (puffer.find(gefaltet_) != std::string::npos) return true;
        }
    }
    // The amount counts only after the text failed, so "20" finds a cell with "2024" as well as a
    // booking of 20 or -20.
    if (!betrag_) return false;
    return b.betrag == *betrag_ || b.betrag == -*betrag_;
}

// The cells passt looks at, folded and joined by NUL: a query without NUL matches the joined
// text exactly when it matches one of the cells.
void Anfrage::gefalteteZellenAnhaengen(const Buchung& b, std::string& aus) {
    for (std::size_t position : {4u, 7u, 8u, 3u}) {
        faltenAnhaengen(b.zelle(position), aus);
        // Keeps a match from running across two cells: "ab" and "cd" do not match "bc".
        aus.push_back('\0');
    }
}

std::string Anfrage::gefalteteZellen(const Buchung& b) {
    std::string r;
    gefalteteZellenAnhaengen(b, r);
    return r;
}

bool Anfrage::passtGefaltet(std::string_view zellen, const Buchung& b) const {
    if (leer_) return true;
    // Such a query could match across the separators, so the cells are tested one by one instead.
    if (gefaltet_.find('\0') != std::string::npos) return passt(b);
    if (!gefaltet_.empty() && zellen.find(gefaltet_) != std::string_view::npos) return true;
    if (!betrag_) return false;
    return b.betrag == *betrag_ || b.betrag == -*betrag_;
}

bool Anfrage::engerAls(const Anfrage& frueher) const {
    if (frueher.leer_) return true;
    // True means that every match of this query also matched the earlier one. An amount can match
    // by value where the earlier text did not, so it never counts as narrower.
    if (leer_ || betrag_) return false;
    // Nothing matches a query that folds to nothing and is no amount.
    if (gefaltet_.empty()) return true;
    if (frueher.gefaltet_.empty()) return false;
    // A cell that holds the longer text holds its part too: "miete" is narrower than "mie".
    return gefaltet_.find(frueher.gefaltet_) != std::string::npos;
}

std::vector<Treffer> suchen(const std::vector<Konto>& konten, std::string_view anfrage) {
    const Anfrage a(anfrage);
    std::vector<Treffer> treffer;
    for (const auto& k : konten) {
        const std::string name = k.name();
        // The sign factor changes only the amount shown; the test uses the booking as stored.
        const Dezimal faktor = k.vorzeichen();
        for (const auto& b : k.buchungen)
            if (a.passt(b)) treffer.push_back(Treffer{k.dateiname, name, b, b.betrag * faktor});
    }
    // Undated bookings take the earliest day and end up last, as the newest come first; equal days
    // keep the order of accounts and bookings.
    const Tag ohneDatum{1, 1, 1};
    std::stable_sort(treffer.begin(), treffer.end(), [&](const Treffer& x, const Treffer& y) {
        return x.buchung.datum.value_or(ohneDatum) > y.buchung.datum.value_or(ohneDatum);
    });
    return treffer;
}

}  // namespace Suche

bool Buchung::passt(std::string_view anfrage) const { return Suche::Anfrage(anfrage).passt(*this); }

std::vector<Buchung> Konto::treffer(std::string_view anfrage) const {
    const Suche::Anfrage a(anfrage);
    std::vector<Buchung> r;
    for (const auto& b : buchungen)
        if (a.passt(b)) r.push_back(b);
    return r;
}

std::string Treffer::id() const { return konto + "#" + std::to_string(buchung.id); }

std::size_t std::hash<Treffer>::operator()(const Treffer& t) const noexcept {
    // Multiplying before each addition makes the order of the fields count.
    std::size_t h = std::hash<std::string>()(t.konto);
    h = h * 31 + std::hash<std::string>()(t.kontoName);
    h = h * 31 + std::hash<Buchung>()(t.buchung);
    h = h * 31 + std::hash<Dezimal>()(t.anzeigeBetrag);
    return h;
}
