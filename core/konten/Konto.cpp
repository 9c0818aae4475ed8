/*
 * Builds an account from a table of bookings and derives its file name, IBANs, dates and balances.
 * Reading a file and starting a new account both end in ausTabelle, which makes one booking per
 * row and keeps the table alive through shared pointers. The later queries compute their results
 * from the bookings, the table or the file name on each call and store nothing. The file name
 * carries meaning: it gives the display name and decides the sign of the balance.
 */
#include "core/konten/Konto.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <unordered_map>
#include <utility>

#include <utf8proc.h>

#include "core/basis/CSV.h"
#include "core/basis/Teilarbeit.h"
#include "core/basis/Unicode.h"
#include "plattform/Dateikoordinator.h"

namespace {

bool endetMit(std::string_view text, std::string_view ende) {
    return text.size() >= ende.size() && text.substr(text.size() - ende.size()) == ende;
}

// Splits at every character of `trenner`, dropping empty pieces.
std::vector<std::string> teilen(std::string_view text, std::string_view trenner) {
    std::vector<std::string> teile;
    std::size_t anfang = 0;
    // The loop runs one step past the last character so that the final piece is closed like the
    // others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || trenner.find(text[i]) != std::string_view::npos) {
            if (i > anfang) teile.emplace_back(text.substr(anfang, i - anfang));
            anfang = i + 1;
        }
    }
    return teile;
}

std::string verbinden(const std::vector<std::string>& teile, std::string_view mit) {
    std::string r;
    for (std::size_t i = 0; i < teile.size(); ++i) {
        if (i) r += mit;
        r += teile[i];
    }
    return r;
}

bool istGross(char c) { return c >= 'A' && c <= 'Z'; }
bool istZiffer(char c) { return c >= '0' && c <= '9'; }

// Word characters of the IBAN pattern's boundaries: letters, digits, marks and connectors.
bool istWortzeichen(char32_t c) {
    // ASCII is decided here without the slower category lookup.
    if (c < 0x80) return istGross(static_cast<char>(c)) || istZiffer(static_cast<char>(c)) ||
                         (c >= 'a' && c <= 'z') || c == '_';
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME: case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO: case UTF8PROC_CATEGORY_PC:
            return true;
        default:
            return false;
    }
}

bool wortzeichenVor(std::string_view text, std::size_t pos) {
    if (pos == 0) return false;
    // The byte before pos may be the tail of a multi-byte character. Stepping back over the
    // continuation bytes (10xxxxxx) reaches its lead byte, so an "Ä" in front of a candidate
    // counts as a letter.
    std::size_t s = pos - 1;
    while (s > 0 && (static_cast<unsigned char>(text[s]) & 0xC0) == 0x80) --s;
    return istWortzeichen(Unicode::naechster(text, s));
}

bool wortzeichenAb(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    return istWortzeichen(Unicode::naechster(text, pos));
}

// Every match of \b[A-Z]{2}\d{2}[A-Z0-9]{11,30}\b in one cell.
template <typename Fn>
void ibansInZelle(std::string_view z, Fn gefunden) {
    std::size_t i = 0;
    // The shortest match has 15 characters (2 letters, 2 digits, 11 more), which also keeps the
    // reads up to i + 3 within the cell.
    while (i + 15 <= z.size()) {
        // Text has few digits: without one at i + 3 neither i nor i + 1 begins a match.
        if (!istZiffer(z[i + 3])) {
            i += 2;
            continue;
        }
        if (!(istZiffer(z[i + 2]) && istGross(z[i]) && istGross(z[i + 1])) || wortzeichenVor(z, i)) {
            ++i;
            continue;
        }
        // Takes the whole run of capitals and digits. No shorter end has to be tried, since a cut
        // inside the run would lie between two word characters. A 22-character IBAN gives laenge
        // 18; a run of 35 gives 31 and is refused.
        std::size_t ende = i + 4;
        while (ende < z.size() && (istGross(z[ende]) || istZiffer(z[ende]))) ++ende;
        std::size_t laenge = ende - i - 4;
        if (laenge >= 11 && laenge <= 30 && !wortzeichenAb(z, ende)) {
            gefunden(z.substr(i, ende - i));
            i = ende;
        } else {
            ++i;
        }
    }
}

}  // namespace

// Each booking's id is its row index, which laufendeSalden relies on.
Konto Konto::ausTabelle(std::string dateiname, Tabelle tabelle) {
    Konto k;
    k.dateiname = std::move(dateiname);
    // The bookings point at the rows of the shared table instead of copying every cell.
    auto geteilt = std::make_shared<Tabelle>(std::move(tabelle));
    // Each row pointer shares ownership of the whole table through this holder, so a booking keeps
    // its cells alive. The row vector must not be resized afterwards, or those pointers would
    // dangle.
    const std::shared_ptr<const Tabelle> halter = geteilt;
    const std::vector<Zeile>& zeilen = halter->zeilen;
    k.buchungen.reserve(zeilen.size());
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        k.buchungen.push_back(
            Buchung::ausZeile(static_cast<std::int64_t>(i), Zellen(std::shared_ptr<const Zeile>(halter, &zeilen[i]))));
    // Only rows on the latest date can mark the account as closed; the same text on an earlier
    // booking has no effect. Without any dated booking the check is skipped.
    if (auto letzter = k.letztesDatum()) {
        for (const auto& b : k.buchungen) {
            if (b.datum != letzter) continue;
            for (const auto& zelle : b.zellen)
                if (Unicode::klein(zelle).find("konto geschlossen") != std::string::npos) k.geschlossen = true;
        }
    }
    k.tabelle = Geteilt<Tabelle>(std::move(geteilt));
    return k;
}

Tabelle Konto::neueTabelle() {
    Tabelle t;
    t.kopf = {"Konto", "Datum", "Wertstellung", "Art", "Beschreibung", "Betrag", "Währung", "Gegenpartei", "Referenz"};
    t.bom = false;
    return t;
}

Konto Konto::neu(std::string dateiname) { return ausTabelle(std::move(dateiname), neueTabelle()); }

const std::vector<std::string>& Konto::kopfSpalten() {
    static const std::vector<std::string> k{"Datum", "Betrag"};
    return k;
}

Konto Konto::ausDatei(const std::filesystem::path& pfad) {
    auto tabelle = CSV::rohDateiLesen(pfad, maxDateiGroesse, kopfSpalten());
    if (!tabelle)
        throw DateiFehler(DateiFehlerFall::nichtGefunden, pfad.filename().string(), "gelesen",
                          DateiFehler::grundText(ENOENT));
    return ausTabelle(pfad.filename().string(), std::move(*tabelle));
}

// The underscore separates too, so no word contains one and dateinameBauen can use it between its
// parts.
std::vector<std::string> Konto::namensWoerter(std::string_view text) { return teilen(text, " _/"); }

// Hyphens join the words within a part and underscores join the parts; empty parts drop out.
// "Meine Bank", "Giro" and an empty inhaber give "Konto_Meine-Bank_Giro.csv".
std::string Konto::dateinameBauen(std::string_view bank, std::string_view art, std::string_view inhaber) {
    std::vector<std::string> teile;
    for (std::string_view teil : {bank, art, inhaber}) {
        std::string t = verbinden(namensWoerter(Unicode::trimmenMitZeilen(teil)), "-");
        if (!t.empty()) teile.push_back(std::move(t));
    }
    return "Konto_" + verbinden(teile, "_") + ".csv";
}

// Ending and prefix are stripped first, so a complete file name and a bare one give the same
// result. With praefix "Konto_", "Depot_Bank A/Giro.CSV" becomes "Konto_Bank-A-Giro.csv". If no
// part is left the result is empty, and callers must expect that.
std::string Konto::dateinameNormalisieren(std::string_view text, std::string_view praefix) {
    std::string_view s = Unicode::trimmenMitZeilen(text);
    if (s.size() >= 4) {
        std::string ende = Unicode::klein(s.substr(s.size() - 4));
        if (ende == ".csv") s.remove_suffix(4);
    }
    if (s.starts_with("Konto_")) s.remove_prefix(6);
    if (s.starts_with("Depot_")) s.remove_prefix(6);
    std::vector<std::string> teile;
    for (const auto& teil : teilen(s, "_")) {
        std::string t = verbinden(teilen(teil, " /:\\"), "-");
        if (!t.empty()) teile.push_back(std::move(t));
    }
    if (teile.empty()) return {};
    return std::string(praefix) + verbinden(teile, "_") + ".csv";
}

std::string Konto::namensteil() const {
    std::string_view s = dateiname;
    if (endetMit(s, ".csv")) s.remove_suffix(4);
    if (s.starts_with("Konto_")) s.remove_prefix(6);
    return std::string(s);
}

// "Konto_Meine-Bank_Giro.csv" shows as "Meine Bank Giro". The file name can't be rebuilt from
// this, as both separators become spaces.
std::string Konto::name() const {
    std::string n = namensteil();
    std::replace(n.begin(), n.end(), '_', ' ');
    std::replace(n.begin(), n.end(), '-', ' ');
    return n;
}

// Returns the IBANs found in at least the share `anteil` of the rows, counting an IBAN once per
// row however often the row names it. With 10 rows and 0.6 the threshold is 6: six rows are
// enough, five are not.
std::set<std::string> Konto::ibansInZeilen(const std::vector<Zeile>& zeilen, double anteil) {
    if (zeilen.empty()) return {};
    // Keys point into the rows, which outlive the count: no text is copied per row. A large
    // table is counted in parts at once.
    using Zaehlung = std::unordered_map<std::string_view, std::size_t>;
    // One part per 16384 rows begun, capped by the cores: 40000 rows give at most 3. There must be
    // at least one part, because the totals are gathered in anzahl[0].
    const std::size_t teile = std::min(Teilarbeit::kerne(), zeilen.size() / 16384 + 1);
    std::vector<Zaehlung> anzahl(teile);
    // Each part counts into its own map, so the parts need no lock; they are added up once all are
    // done.
    Teilarbeit::inTeilen(zeilen.size(), teile, [&](std::size_t teil, std::size_t von, std::size_t bis) {
        std::vector<std::string_view> inZeile;  // a row names few IBANs
        for (std::size_t i = von; i < bis; ++i) {
            inZeile.clear();
            for (const auto& zelle : zeilen[i])
                ibansInZelle(zelle, [&](std::string_view iban) {
                    if (std::find(inZeile.begin(), inZeile.end(), iban) == inZeile.end()) inZeile.push_back(iban);
                });
            for (auto iban : inZeile) ++anzahl[teil][iban];
        }
    });
    for (std::size_t teil = 1; teil < teile; ++teil)
        for (const auto& [iban, c] : anzahl[teil]) anzahl[0][iban] += c;
    std::set<std::string> ergebnis;
    const double schwelle = anteil * static_cast<double>(zeilen.size());
    // The set copies the text, so the result no longer depends on the rows.
    for (const auto& [iban, c] : anzahl[0])
        if (static_cast<double>(c) >= schwelle) ergebnis.emplace(iban);
    return ergebnis;
}

std::set<std::string> Konto::ibans() const { return ibansInZeilen(tabelle->zeilen, 0.6); }

std::optional<std::string> Konto::iban() const {
    auto alle = ibans();
    if (alle.empty()) return std::nullopt;
    return *alle.begin();  // std::set orders by bytes, which is code-point order for UTF-8
}

Dezimal Konto::summe() const {
    Dezimal s;
    for (const auto& b : buchungen) s += b.betrag;
    return s;
}

// Decided by the file name alone, so renaming the file can flip the balance. The hyphen matches
// the way dateinameBauen joins words.
bool Konto::vorzeichenUmgekehrt() const { return dateiname.find("American-Express") != std::string::npos; }

Dezimal Konto::vorzeichen() const { return vorzeichenUmgekehrt() ? Dezimal(-1) : Dezimal(1); }

Dezimal Konto::saldo() const { return summe() * vorzeichen(); }

// Undated bookings count as 9999-01-01 and so stay out for any earlier day. The sum is of the
// amounts as booked, without the factor from vorzeichen.
Dezimal Konto::saldoBis(const Tag& tag) const {
    const Tag ohneDatum{9999, 1, 1};
    Dezimal s;
    for (const auto& b : buchungen)
        if (b.datum.value_or(ohneDatum) <= tag) s += b.betrag;
    return s;
}

// Gives the balance after each booking in date order, but stored at the booking's id. If row 0 is
// 10 on 3 January and row 1 is 5 on 1 January, the result is {15, 5} with factor 1.
std::vector<Dezimal> Konto::laufendeSalden() const {
    const Tag ohneDatum{1, 1, 1};
    std::vector<std::size_t> reihe(buchungen.size());
    std::iota(reihe.begin(), reihe.end(), std::size_t{0});
    // Undated bookings come first, as year 1. The sort must be stable so that bookings of one day
    // keep their file order and their intermediate balances.
    std::stable_sort(reihe.begin(), reihe.end(), [&](std::size_t a, std::size_t b) {
        return buchungen[a].datum.value_or(ohneDatum) < buchungen[b].datum.value_or(ohneDatum);
    });
    std::vector<Dezimal> salden(buchungen.size());
    const Dezimal faktor = vorzeichen();
    Dezimal s;
    for (std::size_t i : reihe) {
        s += buchungen[i].betrag;
        auto id = static_cast<std::size_t>(buchungen[i].id);
        if (id < salden.size()) salden[id] = s * faktor;
    }
    return salden;
}

std::optional<Tag> Konto::erstesDatum() const {
    std::optional<Tag> r;
    for (const auto& b : buchungen)
        if (b.datum && (!r || *b.datum < *r)) r = b.datum;
    return r;
}

// Undated bookings are passed over; with none dated the result is empty. ausTabelle calls this
// before `tabelle` is set, so it may use only the bookings.
std::optional<Tag> Konto::letztesDatum() const {
    std::optional<Tag> r;
    for (const auto& b : buchungen)
        if (b.datum && (!r || *b.datum > *r)) r = b.datum;
    return r;
}
