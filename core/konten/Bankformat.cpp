#include "core/konten/Bankformat.h"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <span>
#include <utility>
#include <utf8proc.h>

#include "core/basis/Dezimal.h"
#include "core/basis/ImportFehler.h"
#include "core/basis/Teilarbeit.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/konten/Buchung.h"

namespace {

using Index = std::optional<std::size_t>;

struct Eintrag {
    Bankformat format;
    std::string_view roh;
    std::string_view anzeige;
};

constexpr std::array<Eintrag, 6> eintraege{{
    {Bankformat::budget, "budget", "Budget-Export"},
    {Bankformat::amex, "amex", "American Express"},
    {Bankformat::mastercard, "mastercard", "Commerzbank Mastercard"},
    {Bankformat::cbGiro, "cbGiro", "Commerzbank Giro/Tagesgeld"},
    {Bankformat::consors, "consors", "Consorsbank Giro/VISA"},
    {Bankformat::allgemein, "allgemein", "Allgemeines CSV"},
}};

std::string_view getrimmt(std::string_view text) {
    // Most cells begin and end with a visible ASCII character and need no look-up of Unicode spaces.
    auto sichtbar = [](char c) { return c > ' ' && c < 0x7F; };
    if (text.empty() || (sichtbar(text.front()) && sichtbar(text.back()))) return text;
    return Unicode::trimmenMitZeilen(text);
}

bool enthaelt(std::string_view text, std::string_view teil) { return text.find(teil) != std::string_view::npos; }

std::optional<Tag> datumAus(std::string_view zelle) {
    auto text = getrimmt(zelle);
    if (auto tag = Werte::datumLesen(text)) return tag;
    return Werte::datumErkennen(text);
}

// No account holds 10^30; larger numbers are refused so that sums cannot overflow.
Dezimal geprueft(const std::optional<Dezimal>& wert, std::string_view text) {
    static const Dezimal grenze = Dezimal::ausMantisse(1, -30);
    if (!wert || wert->betragswert() >= grenze) throw ImportFehler::betrag(std::string(text));
    return *wert;
}

// Blank cells are 0; anything else must read as a number.
Dezimal betragAus(std::string_view zelle) {
    auto text = getrimmt(zelle);
    auto normalisiert = Werte::betragNormalisieren(text);
    if (!normalisiert) return Dezimal();
    return geprueft(Werte::dezimal(*normalisiert), text);
}

std::string verbunden(std::initializer_list<std::string_view> teile) {
    std::string r;
    for (auto t : teile) {
        if (t.empty()) continue;
        if (!r.empty()) r += " | ";
        r += t;
    }
    return r;
}

// Lower-cased text equals the ASCII word, without building a lower-cased copy per row.
bool gleichKlein(std::string_view text, std::string_view wort) {
    if (text.size() == wort.size()) {
        return std::equal(text.begin(), text.end(), wort.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        });
    }
    // Letters outside ASCII that lower-case to ASCII ones (the Kelvin sign) are rare but legal.
    return text.size() > wort.size() && Unicode::klein(text) == wort;
}

// The trimmed cell as a view into the row, as Bankformat::zelleAn gives it as a copy.
std::string_view ansicht(const Zeile& zeile, std::optional<std::size_t> index) {
    if (!index || *index >= zeile.size()) return {};
    return getrimmt(zeile[*index]);
}

// Writes a row into `aus`, whose room is kept from row to row.
template <typename... Zellen>
void zeileIn(Zeile& aus, const Zellen&... zellen) {
    const std::array<std::string_view, sizeof...(Zellen)> teile{std::string_view(zellen)...};
    std::size_t bytes = 0;
    for (auto t : teile) bytes += t.size() + 1;
    aus.clear();
    aus.reserve(teile.size(), bytes);
    for (auto t : teile) aus.push_back(t);
}

// The day a cell names and the day's text in an account row. An export's rows fall on few
// days, so each distinct cell is read and written once; the memory stays small, since the list
// starts again past a few thousand days.
class Tageskalender {
public:
    struct Eintrag {
        std::optional<Tag> tag;
        std::string text;
        std::optional<Tag> gelesen;  // the text read back, as from an account row
    };
    // The reference holds until the next call.
    const Eintrag& operator()(std::string_view zelle) {
        const std::string_view text = getrimmt(zelle);
        if (auto it = gelesen_.find(text); it != gelesen_.end()) return it->second;
        if (gelesen_.size() >= 4096) gelesen_.clear();
        const auto tag = datumAus(text);
        std::string datumText = Werte::datumText(tag);
        auto gelesen = Werte::datum(datumText);
        return gelesen_.emplace(std::string(text), Eintrag{tag, std::move(datumText), gelesen}).first->second;
    }

private:
    struct Streuung {
        using is_transparent = void;
        std::size_t operator()(std::string_view t) const { return std::hash<std::string_view>()(t); }
    };
    std::unordered_map<std::string, Eintrag, Streuung, std::equal_to<>> gelesen_;
};

// Booking and value day of a row and their cell texts. The value day mostly repeats the
// booking day's text, which is then read and written only once.
struct Tage {
    std::optional<Tag> buchung, wert;
    std::string buchungText, wertText;
    std::optional<Tag> buchungGelesen;  // buchungText read back

    Tage(std::string_view buchungZelle, std::string_view wertZelle, bool wertSonstBuchung, Tageskalender& kalender) {
        const auto& b = kalender(buchungZelle);
        buchung = b.tag;
        buchungText = b.text;
        buchungGelesen = b.gelesen;
        if (getrimmt(wertZelle) == getrimmt(buchungZelle)) {
            wert = buchung;
        } else {
            const auto& w = kalender(wertZelle);
            wert = w.tag;
            if (wert != buchung) wertText = w.text;
        }
        if (!wert && wertSonstBuchung) wert = buchung;
        if (wert == buchung) wertText = buchungText;
    }
};

// ---- Amount notation of a column ----

enum class Schreibweise { offen, komma, punkt };

// What Werte::betragNormalisieren keeps of a cell before it decides on the separators.
std::optional<std::string> betragsZeichen(std::string_view zelle) {
    std::string ohneLeer;
    ohneLeer.reserve(zelle.size());
    for (std::size_t i = 0; i < zelle.size(); ++i) {
        if (zelle[i] == ' ') continue;
        if (zelle[i] == '\xC2' && i + 1 < zelle.size() && zelle[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        ohneLeer += zelle[i];
    }
    if (getrimmt(ohneLeer).empty()) return std::nullopt;
    std::string r;
    for (std::size_t i = 0; i < ohneLeer.size(); ++i) {
        const char c = ohneLeer[i];
        // The typographic minus U+2212 is a sign like "-", as in every other amount reader.
        if (c == '\xE2' && ohneLeer.compare(i, 3, "\xE2\x88\x92") == 0) {
            r += '-';
            i += 2;
        } else if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '+') {
            r += c;
        }
    }
    return r;
}

bool istZiffer(char c) { return c >= '0' && c <= '9'; }

std::size_t ziffernAb(std::string_view text, std::size_t p) {
    std::size_t n = 0;
    while (p + n < text.size() && istZiffer(text[p + n])) ++n;
    return n;
}

// Every separator of this kind groups thousands: one to three leading digits without a
// leading zero, then groups of exactly three ("1.234.567", "12.345,6"). True when there is none.
bool gruppiert(std::string_view text, char trenner) {
    auto p = text.find(trenner);
    if (p == std::string_view::npos) return true;
    std::size_t anfang = p;
    while (anfang > 0 && istZiffer(text[anfang - 1])) --anfang;
    if (p - anfang < 1 || p - anfang > 3 || text[anfang] == '0') return false;
    for (;;) {
        if (ziffernAb(text, p + 1) != 3) return false;
        p += 4;
        if (p < text.size() && text[p] == trenner) continue;
        return text.find(trenner, p) == std::string_view::npos;
    }
}

// What one cell tells about the column's decimal separator. A lone separator before exactly
// three digits ("1.450") could be either and tells nothing.
Schreibweise hinweis(std::string_view z) {
    const auto kommas = std::count(z.begin(), z.end(), ',');
    const auto punkte = std::count(z.begin(), z.end(), '.');
    if (kommas > 0 && punkte > 0) return z.rfind(',') > z.rfind('.') ? Schreibweise::komma : Schreibweise::punkt;
    auto allein = [&](char trenner, std::ptrdiff_t anzahl, Schreibweise dezimal, Schreibweise tausender) {
        if (anzahl == 1) return gruppiert(z, trenner) ? Schreibweise::offen : dezimal;
        return gruppiert(z, trenner) ? tausender : Schreibweise::offen;
    };
    if (kommas > 0) return allein(',', kommas, Schreibweise::komma, Schreibweise::punkt);
    if (punkte > 0) return allein('.', punkte, Schreibweise::punkt, Schreibweise::komma);
    return Schreibweise::offen;
}

// A single decimal comma anywhere in the column makes every full stop a thousands separator.
Schreibweise schreibweiseDer(std::span<const Zeile> zeilen, Index spalte) {
    if (!spalte) return Schreibweise::offen;
    bool punkt = false;
    for (const auto& z : zeilen) {
        if (*spalte >= z.size()) continue;
        const auto& zelle = z[*spalte];
        if (zelle.find_first_of(",.") == std::string::npos) continue;
        auto zeichen = betragsZeichen(zelle);
        if (!zeichen) continue;
        auto h = hinweis(*zeichen);
        if (h == Schreibweise::komma) return h;
        if (h == Schreibweise::punkt) punkt = true;
    }
    return punkt ? Schreibweise::punkt : Schreibweise::offen;
}

// Reads a cell of an amount column in the column's notation. When nothing in the column
// tells the separator, every separator stands before a group of three digits, and money is
// not written with three decimals: they group thousands.
// The plain case without copies: a sign, digits and separators only, as most cells are, read
// to the value the general way below gives. Nothing where that way must decide.
std::optional<Dezimal> schlichterBetrag(Schreibweise sw, std::string_view text) {
    if (text.empty() || text.size() > 40) return std::nullopt;
    bool komma = false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '+')) return std::nullopt;
        komma = komma || c == ',';
    }
    char tausender = sw == Schreibweise::komma ? '.' : ',';
    if (sw == Schreibweise::offen && !komma) tausender = '.';
    if (!gruppiert(text, tausender)) return std::nullopt;
    std::size_t i = 0;
    const bool negativ = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') ++i;
    std::int64_t mantisse = 0;
    int ziffern = 0, stellen = 0;
    bool punkt = false, vorPunkt = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == tausender) continue;
        if (c == ',' || c == '.') {
            if (punkt || !vorPunkt) return std::nullopt;
            punkt = true;
            continue;
        }
        if (c < '0' || c > '9' || ++ziffern > 18) return std::nullopt;
        mantisse = mantisse * 10 + (c - '0');
        if (punkt) ++stellen;
        else vorPunkt = true;
    }
    if (!vorPunkt || (punkt && stellen == 0)) return std::nullopt;
    return Dezimal::ausMantisse(negativ ? -mantisse : mantisse, stellen);
}

Dezimal betragIn(Schreibweise sw, std::string_view zelle) {
    auto text = getrimmt(zelle);
    if (auto schlicht = schlichterBetrag(sw, text)) return *schlicht;
    auto zeichen = betragsZeichen(text);
    if (!zeichen) return Dezimal();
    char tausender = sw == Schreibweise::komma ? '.' : ',';
    if (sw == Schreibweise::offen && zeichen->find(',') == std::string::npos) tausender = '.';
    // A separator that does not group thousands cannot be one: leave the cell to the usual reading.
    if (!gruppiert(*zeichen, tausender)) return betragAus(zelle);
    std::string zahl;
    for (char c : *zeichen) {
        if (c == tausender) continue;
        zahl += c == ',' ? '.' : c;
    }
    return geprueft(Werte::dezimal(zahl), text);
}

// What Buchung::betragLesen gives for Werte::euroText(betrag): the amount to the cent, read
// back the short way as long as its text keeps to the plain form.
Dezimal euroGelesen(const Dezimal& betrag) {
    const Dezimal rund = Werte::gerundet(betrag);
    if (rund.betragswert() < Dezimal(std::int64_t{1'000'000'000'000'000'000})) return rund;
    return Buchung::betragLesen(Werte::euroText(betrag));
}

// An amount column of an export, read in the notation the whole column uses.
struct Betragsspalte {
    Index index;
    Schreibweise schreibweise = Schreibweise::offen;

    Betragsspalte(Index index, std::span<const Zeile> zeilen) : index(index), schreibweise(schreibweiseDer(zeilen, index)) {}

    std::string_view zelle(const Zeile& z) const {
        return index && *index < z.size() ? getrimmt(z[*index]) : std::string_view();
    }
    Dezimal wert(const Zeile& z) const { return betragIn(schreibweise, zelle(z)); }
    std::string euro(const Zeile& z) const { return Werte::euroText(wert(z)); }
};

// The header line again (exports of several blocks repeat it) is no booking.
bool istKopfWiederholt(const Zeile& z, const Zeile& kopf) {
    std::size_t n = std::max(z.size(), kopf.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto a = i < z.size() ? getrimmt(z[i]) : std::string_view();
        auto b = i < kopf.size() ? getrimmt(kopf[i]) : std::string_view();
        if (a != b) return false;
    }
    return true;
}

// ---- General format ----

bool istWortzeichen(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

// The word stands in the header as a whole word or as the end of a compound
// ("Zahlungsempfänger"), not inside another word ("Partner" holds no "art").
bool hatWort(std::string_view kopf, std::string_view wort) {
    for (auto p = kopf.find(wort); p != std::string_view::npos; p = kopf.find(wort, p + 1)) {
        std::size_t ende = p + wort.size();
        if (ende == kopf.size()) return true;
        if (!istWortzeichen(Unicode::naechster(kopf, ende))) return true;
    }
    return false;
}

bool hatEinWort(std::string_view kopf, std::initializer_list<std::string_view> woerter) {
    return std::any_of(woerter.begin(), woerter.end(), [&](std::string_view w) { return hatWort(kopf, w); });
}

bool istEinesVon(std::string_view kopf, std::initializer_list<std::string_view> woerter) {
    return std::find(woerter.begin(), woerter.end(), kopf) != woerter.end();
}

// A word of the header begins with one of the stems ("Fremdwährung", "Ursprungsbetrag").
bool hatWortanfang(std::string_view kopf, std::initializer_list<std::string_view> staemme) {
    std::size_t p = 0;
    bool amWortanfang = true;
    while (p < kopf.size()) {
        std::size_t start = p;
        bool wortzeichen = istWortzeichen(Unicode::naechster(kopf, p));
        if (wortzeichen && amWortanfang) {
            auto rest = kopf.substr(start);
            for (auto s : staemme)
                if (rest.starts_with(s)) return true;
        }
        amWortanfang = !wortzeichen;
    }
    return false;
}

bool nenntBetrag(std::string_view kopf) { return hatEinWort(kopf, {"betrag", "amount"}); }

bool istSaldo(std::string_view kopf) {
    return enthaelt(kopf, "saldo") || enthaelt(kopf, "kontostand") || enthaelt(kopf, "guthaben") ||
           enthaelt(kopf, "balance");
}

bool istFremd(std::string_view kopf) {
    return hatWortanfang(kopf, {"fremd", "ursprung", "ursprueng", "original", "foreign"});
}

// A header cell as the synonym lists compare it: trimmed, canonical, lower case, and with
// umlauts spelt out, since banks write "Beguenstigter" as often as "Begünstigter".
std::string kopfwort(std::string_view zelle) {
    std::string klein = Unicode::klein(Unicode::nfc(getrimmt(zelle)));
    if (klein.find('\xC3') == std::string::npos) return klein;
    std::string r;
    r.reserve(klein.size() + 4);
    for (std::size_t i = 0; i < klein.size(); ++i) {
        if (klein[i] == '\xC3' && i + 1 < klein.size()) {
            const char* ersatz = nullptr;
            switch (klein[i + 1]) {
                case '\xA4': ersatz = "ae"; break;
                case '\xB6': ersatz = "oe"; break;
                case '\xBC': ersatz = "ue"; break;
                case '\x9F': ersatz = "ss"; break;
                default: break;
            }
            if (ersatz) {
                r += ersatz;
                ++i;
                continue;
            }
        }
        r += klein[i];
    }
    return r;
}

// A column of the party's account or address ("Empfänger IBAN", "Absender E-Mail-Adresse") is
// not its name.
bool nenntKonto(std::string_view kopf) {
    return enthaelt(kopf, "iban") || enthaelt(kopf, "konto") || enthaelt(kopf, "bic") || enthaelt(kopf, "mail") ||
           enthaelt(kopf, "nummer");
}

bool istZahler(std::string_view kopf) {
    return hatWortanfang(kopf, {"zahlungspflichtig", "auftraggeber", "absender", "zahler", "payer"}) &&
           !nenntKonto(kopf);
}

bool istEmpfaenger(std::string_view kopf) {
    return (hatWort(kopf, "empfaenger") || hatWortanfang(kopf, {"beguenstigt", "payee"})) && !nenntKonto(kopf);
}

bool istGegenpartei(std::string_view kopf) {
    return hatEinWort(kopf, {"empfaenger", "auftraggeber", "karteninhaber", "name", "gegenpartei"}) ||
           istZahler(kopf) || istEmpfaenger(kopf);
}

struct Rollen {
    Index buchungstag, wertstellung, waehrung, betrag, soll, haben, art, text, gegenpartei;
    // Separate payer and payee columns: the counterparty is the payer of a credit and the
    // payee of a debit.
    Index zahler, empfaenger, umsatztyp;
    Index status;  // "Vorgemerkt" there marks a pending row
    Index auswirkung;  // PayPal's "Auswirkung auf Guthaben": "Memo" moves no money
};

// A hold on the money, or its release, as a type or status cell names it ("Allgemeine
// Autorisierung", "Rückgabe einer allgemeinen Autorisierung"): the balance does not move, and
// the payment that follows is the booking.
bool istAutorisierung(std::string_view zelle) {
    auto endetMit = [](std::string_view t, bool ascii) {
        while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.remove_suffix(1);
        static constexpr std::array<std::string_view, 3> woerter = {"autorisierung", "authorization", "authorisation"};
        for (std::string_view wort : woerter) {
            if (t.size() < wort.size()) continue;
            // An ASCII cell's header word is its lower case: compared in place, without copies.
            if (ascii ? gleichKlein(t.substr(t.size() - wort.size()), wort) : t.ends_with(wort)) return true;
        }
        return false;
    };
    const std::string_view roh = getrimmt(zelle);
    if (std::all_of(roh.begin(), roh.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return endetMit(roh, true);
    return endetMit(kopfwort(zelle), false);
}

template <typename Test>
Index ersteSpalte(const std::vector<std::string>& koepfe, Test test) {
    for (std::size_t i = 0; i < koepfe.size(); ++i)
        if (test(i, koepfe[i])) return i;
    return std::nullopt;
}

bool spalteLeer(std::span<const Zeile> zeilen, std::size_t spalte) {
    for (const auto& z : zeilen)
        if (spalte < z.size() && !getrimmt(z[spalte]).empty()) return false;
    return true;
}

// Roles by the header's words alone. `zeilen` may be empty; otherwise an amount column
// that is empty in every row is none ("Versicherungsbetrag" beside "Brutto").
Rollen rollenFinden(const std::vector<std::string>& k, std::span<const Zeile> zeilen) {
    auto gefuellt = [&](std::size_t i) { return zeilen.empty() || !spalteLeer(zeilen, i); };
    Rollen r;
    r.buchungstag = ersteSpalte(k, [](std::size_t, std::string_view h) {
        return istEinesVon(h, {"buchungstag", "buchung", "buchungsdatum", "datum", "date", "valuta", "umsatz"});
    });
    r.wertstellung = ersteSpalte(k, [](std::size_t, std::string_view h) {
        return istEinesVon(h, {"wertstellung", "valuta", "wertstellungsdatum", "valutadatum", "value date", "beleg",
                               "belegdatum", "umsatztag"}) ||
               h.starts_with("wertstellung (") || h.starts_with("valuta (");
    });
    // "Betrag (Fremdwährung)" is an amount, and a foreign currency is not the amount's.
    r.waehrung = ersteSpalte(k, [](std::size_t, std::string_view h) {
        return hatEinWort(h, {"waehrung", "currency"}) && !nenntBetrag(h) && !istFremd(h);
    });
    r.betrag = ersteSpalte(k, [&](std::size_t i, std::string_view h) {
        return istEinesVon(h, {"betrag", "amount", "umsatz betrag", "brutto"}) && !istSaldo(h) && gefuellt(i);
    });
    if (!r.betrag)
        r.betrag = ersteSpalte(k, [&](std::size_t i, std::string_view h) {
            return nenntBetrag(h) && !istSaldo(h) && !istFremd(h) && gefuellt(i);
        });
    if (!r.betrag)
        r.betrag = ersteSpalte(
            k, [&](std::size_t i, std::string_view h) { return nenntBetrag(h) && !istSaldo(h) && gefuellt(i); });
    // A turnover column named with its currency ("Umsatz in EUR", "Umsatz (EUR)") holds the amount.
    if (!r.betrag)
        r.betrag = ersteSpalte(k, [&](std::size_t i, std::string_view h) {
            return (h.starts_with("umsatz in ") || h.starts_with("umsatz (")) && !istSaldo(h) && gefuellt(i);
        });
    r.soll = ersteSpalte(
        k, [](std::size_t, std::string_view h) { return hatEinWort(h, {"soll", "belastung"}) && !istSaldo(h); });
    r.haben = ersteSpalte(
        k, [](std::size_t, std::string_view h) { return hatEinWort(h, {"haben", "gutschrift"}) && !istSaldo(h); });
    r.art = ersteSpalte(k, [](std::size_t, std::string_view h) {
        return hatEinWort(h, {"umsatzart", "buchungsart", "kategorie", "art"});
    });
    r.zahler = ersteSpalte(k, [](std::size_t, std::string_view h) { return istZahler(h); });
    r.empfaenger = ersteSpalte(k, [](std::size_t, std::string_view h) { return istEmpfaenger(h); });
    if (!r.zahler || !r.empfaenger || r.zahler == r.empfaenger) r.zahler = r.empfaenger = std::nullopt;
    r.umsatztyp = ersteSpalte(k, [](std::size_t, std::string_view h) { return h == "umsatztyp"; });
    r.status = ersteSpalte(k, [](std::size_t, std::string_view h) { return h == "status" || h == "info"; });
    r.auswirkung = ersteSpalte(
        k, [](std::size_t, std::string_view h) { return h == "auswirkung auf guthaben" || h == "balance impact"; });
    // Separate payer and payee columns become the counterparty row by row; the text is another column.
    r.text = ersteSpalte(k, [&](std::size_t i, std::string_view h) {
        return hatEinWort(h, {"buchungstext", "beschreibung", "verwendungszweck", "merchant", "description", "text",
                              "empfaenger", "auftraggeber", "name", "unternehmen"}) &&
               i != r.zahler && i != r.empfaenger;
    });
    r.gegenpartei = ersteSpalte(k, [](std::size_t, std::string_view h) { return istGegenpartei(h); });
    return r;
}

Index datumsspalteNachInhalt(const Zeile& kopf, std::span<const Zeile> zeilen) {
    const std::size_t proben = std::min<std::size_t>(zeilen.size(), 20);
    const std::size_t schwelle = zeilen.size() == 1 ? 1 : proben / 2;
    Index beste;
    std::size_t besteZahl = 0;
    for (std::size_t s = 0; s < kopf.size(); ++s) {
        std::size_t zahl = 0;
        for (std::size_t i = 0; i < proben; ++i)
            if (s < zeilen[i].size() && Werte::datum(zeilen[i][s])) ++zahl;
        if (zahl > besteZahl) {
            besteZahl = zahl;
            beste = s;
        }
    }
    if (beste && besteZahl >= schwelle) return beste;
    return std::nullopt;
}

// One block of a general export: its header and what follows from it.
struct Block {
    Zeile kopf;
    std::vector<std::string> woerter;
    Rollen r;
    bool sollHaben = false;
    Schreibweise swBetrag = Schreibweise::offen, swSoll = Schreibweise::offen, swHaben = Schreibweise::offen;
    std::vector<bool> benutzt;
    std::vector<std::string> restNamen;

    // `zeilen`: the rows below the header. Throws ImportFehler without any amount column.
    Block(const Zeile& kopfZellen, std::span<const Zeile> zeilen) : kopf(kopfZellen) {
        woerter.reserve(kopf.size());
        for (const auto& k : kopf) woerter.push_back(kopfwort(k));
        r = rollenFinden(woerter, zeilen);
        if (!r.buchungstag && !zeilen.empty() && !kopf.empty()) r.buchungstag = datumsspalteNachInhalt(kopf, zeilen);

        if (!r.betrag && !r.soll && !r.haben) {
            std::vector<std::string> namen;
            for (const auto& k : kopf) {
                auto n = Unicode::trimmen(k);
                if (!n.empty()) namen.emplace_back(n);
            }
            throw ImportFehler::keineBetragsspalte(namen);
        }
        // One column that fits debit and credit ("Soll/Haben") is no pair: it holds the signed
        // amount itself, or only the side of the booking when an amount column exists.
        if (r.soll && r.soll == r.haben) {
            if (!r.betrag) r.betrag = r.soll;
            r.soll = r.haben = std::nullopt;
        }
        // A lone debit or credit column next to an amount column is not the amount.
        sollHaben = (r.soll && r.haben) || (!r.betrag && (r.soll || r.haben));
        if (!sollHaben) r.soll = r.haben = std::nullopt;

        benutzt.assign(kopf.size(), false);
        for (Index i : {r.buchungstag, r.wertstellung, r.waehrung, r.betrag, r.soll, r.haben, r.art, r.text,
                        r.gegenpartei, r.zahler, r.empfaenger})
            if (i && *i < benutzt.size()) benutzt[*i] = true;
        restNamen.resize(kopf.size());
        for (std::size_t i = 0; i < kopf.size(); ++i) {
            auto n = getrimmt(kopf[i]);
            restNamen[i] = n.empty() ? "Feld" + std::to_string(i) : std::string(n);
        }
        swBetrag = sollHaben ? Schreibweise::offen : schreibweiseDer(zeilen, r.betrag);
        swSoll = schreibweiseDer(zeilen, r.soll);
        swHaben = schreibweiseDer(zeilen, r.haben);
    }

    // A line that names the same columns again, in any spelling.
    bool kopfWiederholt(const Zeile& z) const {
        std::size_t n = std::max(z.size(), woerter.size());
        for (std::size_t i = 0; i < n; ++i) {
            std::string a = i < z.size() ? kopfwort(z[i]) : std::string();
            std::string_view b = i < woerter.size() ? std::string_view(woerter[i]) : std::string_view();
            if (a != b) return false;
        }
        return true;
    }
};

// The header of a further block: no cell is a date, and its words name a day and an amount.
bool istNeuerKopf(const Zeile& z) {
    for (const auto& zelle : z)
        if (Werte::datum(getrimmt(zelle))) return false;
    std::vector<std::string> woerter;
    woerter.reserve(z.size());
    for (const auto& zelle : z) woerter.push_back(kopfwort(zelle));
    Rollen r = rollenFinden(woerter, {});
    if (!r.buchungstag || !(r.betrag || r.soll || r.haben)) return false;
    if (r.betrag && *r.betrag < z.size()) {
        auto zeichen = betragsZeichen(getrimmt(z[*r.betrag]));
        if (zeichen && zeichen->find_first_of("0123456789") != std::string::npos) return false;
    }
    return true;
}

// What one export row is to the conversion.
enum class Art { buchung, vorgemerkt, keine };

}  // namespace

// The conversion of one bank format: columns and notations found once, then row by row.
class Bankformat::Umwandlung::Wandler {
public:
    Wandler(const Zeile& kopf, const std::vector<Zeile>& zeilen, std::string kontoName)
        : kopf_(kopf), zeilen_(zeilen), kontoName_(std::move(kontoName)) {}
    Wandler(const Wandler&) = default;
    Wandler& operator=(const Wandler&) = delete;
    virtual ~Wandler() = default;
    virtual std::unique_ptr<Wandler> kopie() const = 0;

    // In the export's order: what row `index` is; a booking is written into `aus`.
    virtual Art naechste(std::size_t index, Zeile& aus) = 0;
    // A booking `naechste` found, written again.
    virtual void wieder(std::size_t index, Zeile& aus) = 0;
    // As `naechste`, giving a booking's Kennwerte instead of its row.
    virtual Art kennwerte(std::size_t index, Bankformat::Umwandlung::Kennwerte& k) = 0;

    const std::vector<Zeile>& zeilen() const { return zeilen_; }
    // Headers met so far, in a general export.
    virtual std::size_t bloecke() const { return 1; }
    std::int64_t vorgemerkt = 0;

protected:
    const Zeile& kopf_;
    const std::vector<Zeile>& zeilen_;
    std::string kontoName_;
    Tageskalender kalender_;
};

namespace {

using Wandler = Bankformat::Umwandlung::Wandler;

// A named format: its amount column is "Betrag", its booking day column `Format::tagName`; the
// rest of its columns it finds by name.
template <typename Format>
class BenannterWandler : public Wandler {
public:
    BenannterWandler(const Zeile& kopf, const std::vector<Zeile>& zeilen, std::string kontoName)
        : Wandler(kopf, zeilen, std::move(kontoName)), betrag_(spalte("Betrag"), zeilen), tag_(spalte(Format::tagName)) {}
    std::unique_ptr<Wandler> kopie() const override {
        return std::make_unique<Format>(static_cast<const Format&>(*this));
    }
    // Each row is converted alone.
    Art naechste(std::size_t index, Zeile& aus) override { return umwandeln(zeilen_[index], aus); }
    void wieder(std::size_t index, Zeile& aus) override { umwandeln(zeilen_[index], aus); }
    // The row's day cell is the booking day's text, its amount cell the euro text of the amount.
    Art kennwerte(std::size_t index, Bankformat::Umwandlung::Kennwerte& k) override {
        const Zeile& z = zeilen_[index];
        const Art art = static_cast<const Format&>(*this).art(z);
        if (art == Art::buchung) {
            k.datum = kalender_(ansicht(z, tag_)).gelesen;
            k.betrag = euroGelesen(betrag_.wert(z));
        }
        return art;
    }

    // The header line again (exports of several blocks repeat it) is no booking; a format
    // with pending rows has its own.
    Art art(const Zeile& z) const { return istKopfWiederholt(z, kopf_) ? Art::keine : Art::buchung; }

protected:
    virtual Art umwandeln(const Zeile& z, Zeile& aus) = 0;
    // The column's index, looked up once per export.
    Index spalte(std::string_view name) const { return Bankformat::spalte(kopf_, name); }
    Betragsspalte betrag_;
    const Index tag_;
};

class AmexWandler final : public BenannterWandler<AmexWandler> {
public:
    using BenannterWandler::BenannterWandler;

    static constexpr std::string_view tagName = "Datum";

private:
    Art umwandeln(const Zeile& z, Zeile& aus) override {
        if (art(z) != Art::buchung) return Art::keine;
        const std::string& tag = kalender_(ansicht(z, tag_)).text;
        zeileIn(aus, "American Express", tag, tag, "", ansicht(z, beschreibung_), betrag_.euro(z), "EUR",
                ansicht(z, inhaber_), ansicht(z, konto_));
        return Art::buchung;
    }
    const Index beschreibung_ = spalte("Beschreibung"), inhaber_ = spalte("Karteninhaber"),
                konto_ = spalte("Konto #");
};

class MastercardWandler final : public BenannterWandler<MastercardWandler> {
public:
    using BenannterWandler::BenannterWandler;

    static constexpr std::string_view tagName = "Buchungstag";

private:
    Art umwandeln(const Zeile& z, Zeile& aus) override {
        if (art(z) != Art::buchung) return Art::keine;
        Tage tage(ansicht(z, tag_), ansicht(z, umsatz_), false, kalender_);
        auto w = Bankformat::zelleAn(z, waehrung_);
        if (w.empty()) w = "EUR";
        auto ursprung = Bankformat::zelleAn(z, waehrungUrsprung_);
        auto referenz = Bankformat::zelleAn(z, karte_);
        if (!ursprung.empty() && ursprung != w)
            referenz = verbunden({referenz, Bankformat::zelleAn(z, betragUrsprung_) + " " + ursprung});
        zeileIn(aus, kontoName_, tage.buchungText, tage.wertText, ansicht(z, kategorie_), ansicht(z, text_),
                betrag_.euro(z), w, "", referenz);
        return Art::buchung;
    }
    const Index umsatz_ = spalte("Umsatz"), kategorie_ = spalte("Kategorie"),
                text_ = spalte("Buchungstext"), waehrung_ = spalte("Währung"),
                waehrungUrsprung_ = spalte("Währung Ursprung"), betragUrsprung_ = spalte("Betrag Ursprung"),
                karte_ = spalte("Belastete Kreditkarte");
};

class GiroWandler final : public BenannterWandler<GiroWandler> {
public:
    using BenannterWandler::BenannterWandler;

    static constexpr std::string_view tagName = "Buchungstag";

private:
    Art umwandeln(const Zeile& z, Zeile& aus) override {
        if (art(z) != Art::buchung) return Art::keine;
        Tage tage(ansicht(z, tag_), ansicht(z, wertstellung_), false, kalender_);
        std::string_view w = ansicht(z, waehrung_);
        if (w.empty()) w = "EUR";
        std::string_view gegenpartei = ansicht(z, empfaenger_);
        if (gegenpartei.empty()) gegenpartei = ansicht(z, sender_);
        const std::string_view iban = ansicht(z, iban_), zweck = ansicht(z, zweck_);
        // Mostly one of the two is there, and the reference is that cell as it stands.
        std::string beide;
        std::string_view referenz = iban.empty() ? zweck : iban;
        if (!iban.empty() && !zweck.empty()) referenz = beide = verbunden({iban, zweck});
        zeileIn(aus, kontoName_, tage.buchungText, tage.wertText, ansicht(z, umsatzart_), ansicht(z, text_),
                betrag_.euro(z), w, gegenpartei, referenz);
        return Art::buchung;
    }
    const Index wertstellung_ = spalte("Wertstellung"),
                umsatzart_ = spalte("Umsatzart"), text_ = spalte("Buchungstext"), waehrung_ = spalte("Währung"),
                empfaenger_ = spalte("Empfänger"), sender_ = spalte("Sender"), iban_ = spalte("IBAN Kontoinhaber"),
                zweck_ = spalte("Verwendungszweck");
};

class ConsorsWandler final : public BenannterWandler<ConsorsWandler> {
public:
    using BenannterWandler::BenannterWandler;

    static constexpr std::string_view tagName = "Buchung";
    // Pending rows say so in the value day column.
    Art art(const Zeile& z) const {
        if (valuta_ && *valuta_ < z.size() && gleichKlein(getrimmt(z[*valuta_]), "vorgemerkt")) return Art::vorgemerkt;
        return BenannterWandler::art(z);
    }
    const Index valuta_ = spalte("Valuta");

private:
    Art umwandeln(const Zeile& z, Zeile& aus) override {
        if (const Art a = art(z); a != Art::buchung) return a;
        Tage tage(ansicht(z, tag_), ansicht(z, valuta_), true, kalender_);
        auto w = Bankformat::zelleAn(z, waehrung_);
        if (w.empty()) w = "EUR";
        auto iban = Bankformat::zelleAn(z, iban_);
        if (iban == "-" || gleichKlein(iban, "n/a")) iban.clear();
        std::string beschreibung, gegenpartei, referenz;
        if (!iban.empty()) {
            beschreibung = Bankformat::zelleAn(z, zweck_);
            gegenpartei = Bankformat::zelleAn(z, partner_);
            referenz = std::move(iban);
        } else {
            // Card payments name the merchant in the counterparty column.
            beschreibung = Bankformat::zelleAn(z, partner_);
            referenz = Bankformat::zelleAn(z, zweck_);
        }
        zeileIn(aus, kontoName_, tage.buchungText, tage.wertText, ansicht(z, text_), beschreibung, betrag_.euro(z), w,
                gegenpartei, referenz);
        return Art::buchung;
    }
    const Index text_ = spalte("Buchungstext"),
                waehrung_ = spalte("Währung"), iban_ = spalte("IBAN"), zweck_ = spalte("Verwendungszweck"),
                partner_ = spalte("Sender / Empfänger");
};

class AllgemeinWandler final : public Wandler {
public:
    // Throws ImportFehler without any amount column.
    AllgemeinWandler(const Zeile& kopf, const std::vector<Zeile>& zeilen, std::string kontoName)
        : Wandler(kopf, zeilen, std::move(kontoName)) {
        bloecke_.push_back({0, std::make_shared<const Block>(kopf, std::span<const Zeile>(zeilen))});
    }
    std::unique_ptr<Wandler> kopie() const override { return std::make_unique<AllgemeinWandler>(*this); }
    std::size_t bloecke() const override { return bloecke_.size(); }

    Art naechste(std::size_t nr, Zeile& aus) override {
        std::optional<Tage> tage;
        Dezimal betrag;
        const Art art = pruefen(nr, tage, betrag);
        if (art == Art::buchung) bauen(*bloecke_.back().block, zeilen_[nr], *tage, betrag, aus);
        return art;
    }

    Art kennwerte(std::size_t nr, Bankformat::Umwandlung::Kennwerte& k) override {
        std::optional<Tage> tage;
        const Art art = pruefen(nr, tage, k.betrag);
        if (art == Art::buchung) {
            k.datum = tage->buchungGelesen;
            k.betrag = euroGelesen(k.betrag);
        }
        return art;
    }

    void wieder(std::size_t nr, Zeile& aus) override {
        const Zeile& z = zeilen_[nr];
        auto nach = std::upper_bound(bloecke_.begin(), bloecke_.end(), nr,
                                     [](std::size_t i, const Ab& a) { return i < a.zeile; });
        const Block& b = *std::prev(nach)->block;
        Tage tage(ansicht(z, b.r.buchungstag), ansicht(z, b.r.wertstellung), true, kalender_);
        bauen(b, z, tage, betragDer(b, z), aus);
    }

private:
    // What row `nr` is; for a booking its days and amount.
    Art pruefen(std::size_t nr, std::optional<Tage>& tage, Dezimal& betrag) {
        const Zeile& z = zeilen_[nr];
        const Block& b = *bloecke_.back().block;
        const Rollen& r = b.r;
        auto zelle = [&](Index i) { return ansicht(z, i); };
        tage.emplace(zelle(r.buchungstag), zelle(r.wertstellung), true, kalender_);
        if (!tage->buchung) {
            // Rows without a day are rare: block titles, balances, a second block's header.
            if (b.kopfWiederholt(z)) return Art::keine;
            if (istNeuerKopf(z)) {
                const auto rest = std::span<const Zeile>(zeilen_).subspan(nr + 1);
                bloecke_.push_back({nr + 1, std::make_shared<const Block>(z, rest)});
                return Art::keine;
            }
        }
        if (r.status && enthaelt(Unicode::klein(zelle(r.status)), "vorgemerkt")) return Art::vorgemerkt;
        if ((r.auswirkung && kopfwort(zelle(r.auswirkung)) == "memo") || istAutorisierung(zelle(r.art)) ||
            istAutorisierung(zelle(r.text)) || istAutorisierung(zelle(r.umsatztyp)) ||
            istAutorisierung(zelle(r.status)))
            return Art::vorgemerkt;

        // Trimmed cells: blank is empty.
        const bool ohneBetrag = b.sollHaben ? zelle(r.soll).empty() && zelle(r.haben).empty() : zelle(r.betrag).empty();
        if (ohneBetrag) return Art::keine;
        try {
            betrag = betragDer(b, z);
        } catch (const ImportFehler&) {
            // A line without a day whose amount is no number is no booking either (a block's
            // title, "Neuer Kontostand"); a booking's unreadable amount stops the import.
            if (!tage->buchung) return Art::keine;
            throw;
        }
        return Art::buchung;
    }

    static Dezimal betragDer(const Block& b, const Zeile& z) {
        if (b.sollHaben) {
            const Dezimal soll = betragIn(b.swSoll, ansicht(z, b.r.soll));
            const Dezimal haben = betragIn(b.swHaben, ansicht(z, b.r.haben));
            return haben - soll.betragswert();
        }
        return betragIn(b.swBetrag, ansicht(z, b.r.betrag));
    }

    void bauen(const Block& b, const Zeile& z, const Tage& tage, const Dezimal& betrag, Zeile& aus) {
        const Rollen& r = b.r;
        std::string_view gegenpartei;
        if (r.zahler && r.empfaenger) {
            bool gutschrift = betrag > Dezimal();
            if (r.umsatztyp) {
                auto typ = kopfwort(ansicht(z, r.umsatztyp));
                if (typ == "eingang") gutschrift = true;
                if (typ == "ausgang") gutschrift = false;
            }
            gegenpartei = ansicht(z, gutschrift ? r.zahler : r.empfaenger);
        } else {
            gegenpartei = ansicht(z, r.gegenpartei);
        }

        // Sized first: 50,000 rows of growing texts would churn the heap.
        const std::size_t n = std::min(b.kopf.size(), z.size());
        std::size_t laenge = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (!b.benutzt[i]) laenge += b.restNamen[i].size() + z[i].size() + 4;
        rest_.clear();
        rest_.reserve(laenge);
        for (std::size_t i = 0; i < n; ++i) {
            if (b.benutzt[i]) continue;
            auto wert = getrimmt(z[i]);
            if (wert.empty()) continue;
            if (!rest_.empty()) rest_ += " | ";
            rest_ += b.restNamen[i];
            rest_ += '=';
            rest_ += wert;
        }

        auto waehrung = ansicht(z, r.waehrung);
        zeileIn(aus, kontoName_, tage.buchungText, tage.wertText, ansicht(z, r.art), ansicht(z, r.text),
                Werte::euroText(betrag), waehrung.empty() ? std::string_view("EUR") : waehrung, gegenpartei, rest_);
    }

    // Each block from the first row below its header.
    struct Ab {
        std::size_t zeile;
        std::shared_ptr<const Block> block;
    };
    std::vector<Ab> bloecke_;
    std::string rest_;  // reused, so that each row's rest costs no allocation of its own
};
}  // namespace

const std::array<Bankformat, 6>& Bankformat::allCases() {
    static const std::array<Bankformat, 6> alle{budget, amex, mastercard, cbGiro, consors, allgemein};
    return alle;
}

std::optional<Bankformat> Bankformat::init(std::string_view rawValue) {
    for (const auto& e : eintraege)
        if (e.roh == rawValue) return e.format;
    return std::nullopt;
}

std::string_view Bankformat::rawValue() const { return eintraege[fall_].roh; }

std::string_view Bankformat::anzeigeName(Bankformat format) { return eintraege[format.fall_].anzeige; }

Bankformat Bankformat::erkennen(const Zeile& kopf) {
    // Names compare under canonical equivalence: a file saved on a Mac may carry "Währung" decomposed.
    std::vector<std::string> namen;
    namen.reserve(kopf.size());
    bool iban = false;
    for (const auto& k : kopf) {
        namen.push_back(Unicode::nfc(getrimmt(k)));
        if (enthaelt(k, "IBAN")) iban = true;
    }
    auto hat = [&](std::initializer_list<std::string_view> alle) {
        return std::all_of(alle.begin(), alle.end(), [&](std::string_view n) {
            return std::find(namen.begin(), namen.end(), n) != namen.end();
        });
    };
    if (hat({"Datum", "Name", "Kategorie", "Betrag", "Kategorie-Limit"})) return budget;
    // A named format also needs every column its conversion reads the day, the amount and the
    // text from; other banks share some of these names and are read as general CSV.
    if (hat({"Datum", "Karteninhaber", "Betrag", "Beschreibung"})) return amex;
    if (hat({"Buchungstag", "Belastete Kreditkarte", "Buchungstext", "Betrag"})) return mastercard;
    if (iban && hat({"Buchungstag", "Umsatzart", "Buchungstext", "Betrag"})) return cbGiro;
    if (hat({"Buchung", "Valuta", "Verwendungszweck", "Sender / Empfänger", "Buchungstext", "Betrag"})) return consors;
    return allgemein;
}

Bankformat::Umwandlung::Umwandlung(Bankformat format, const Zeile& kopf, const std::vector<Zeile>& zeilen,
                                   std::string kontoName) {
    switch (format.fall_) {
        case budget:
            throw ImportFehler::budgetExport();
        case amex:
            w_ = std::make_unique<AmexWandler>(kopf, zeilen, std::move(kontoName));
            return;
        case mastercard:
            w_ = std::make_unique<MastercardWandler>(kopf, zeilen, std::move(kontoName));
            return;
        case cbGiro:
            w_ = std::make_unique<GiroWandler>(kopf, zeilen, std::move(kontoName));
            return;
        case consors:
            w_ = std::make_unique<ConsorsWandler>(kopf, zeilen, std::move(kontoName));
            return;
        case allgemein:
            break;
    }
    w_ = std::make_unique<AllgemeinWandler>(kopf, zeilen, std::move(kontoName));
}

Bankformat::Umwandlung::Umwandlung(const Umwandlung& andere) : w_(andere.w_->kopie()) {}

Bankformat::Umwandlung::~Umwandlung() = default;

void Bankformat::Umwandlung::durchlaufen(const std::function<void(std::size_t, const Zeile&)>& f) {
    Zeile aus;
    const std::size_t anzahl = w_->zeilen().size();
    for (std::size_t i = 0; i < anzahl; ++i) {
        switch (w_->naechste(i, aus)) {
            case Art::buchung:
                f(i, aus);
                break;
            case Art::vorgemerkt:
                ++w_->vorgemerkt;
                break;
            case Art::keine:
                break;
        }
    }
}

namespace {

// The rows in parts, one thread each: `machen` tells what a row is and makes what `f` gets of a
// booking (its row or its Kennwerte).
template <typename Wert>
void inTeilenDurchlaufen(std::unique_ptr<Wandler>& haupt, std::size_t teile,
                         Art (Wandler::*machen)(std::size_t, Wert&),
                         const std::function<void(std::size_t, std::size_t, const Wert&)>& f,
                         const std::function<void(std::size_t, std::size_t)>& anfang) {
    const std::size_t anzahl = haupt->zeilen().size();
    teile = std::max<std::size_t>(1, std::min(teile, anzahl / 4096));
    struct Teil {
        std::size_t von = 0, bis = 0;
        std::unique_ptr<Wandler> w;
    };
    std::vector<Teil> t(teile);
    for (auto& teil : t) teil.w = haupt->kopie();
    const std::size_t bloeckeVorher = haupt->bloecke();
    auto teilMachen = [&](std::size_t nr, Wandler& w) {
        anfang(nr, t[nr].von);
        Wert wert{};
        for (std::size_t i = t[nr].von; i < t[nr].bis; ++i) {
            const Art art = (w.*machen)(i, wert);
            if (art == Art::buchung) f(nr, i, wert);
            if (art == Art::vorgemerkt) ++w.vorgemerkt;
        }
    };
    const auto fehler = Teilarbeit::inTeilen(anzahl, teile, [&](std::size_t nr, std::size_t von, std::size_t bis) {
        t[nr].von = von;
        t[nr].bis = bis;
        teilMachen(nr, *t[nr].w);
    });

    // Each part began under the export's first header; from a part that met another one on,
    // the rest is done again in order.
    std::int64_t vorgemerkt = 0;
    for (std::size_t nr = 0; nr < teile; ++nr) {
        if (fehler[nr]) std::rethrow_exception(fehler[nr]);
        vorgemerkt += t[nr].w->vorgemerkt;
        if (t[nr].w->bloecke() == bloeckeVorher) continue;
        Wandler& w = *t[nr].w;
        w.vorgemerkt = 0;
        for (std::size_t weiter = nr + 1; weiter < teile; ++weiter) teilMachen(weiter, w);
        vorgemerkt += w.vorgemerkt;
        haupt = std::move(t[nr].w);
        break;
    }
    haupt->vorgemerkt = vorgemerkt;
}

}  // namespace

void Bankformat::Umwandlung::durchlaufenInTeilen(
    std::size_t teile, const std::function<void(std::size_t, std::size_t, const Zeile&)>& f,
    const std::function<void(std::size_t, std::size_t)>& anfang) {
    inTeilenDurchlaufen(w_, teile, &Wandler::naechste, f, anfang);
}

void Bankformat::Umwandlung::kennwerteInTeilen(
    std::size_t teile, const std::function<void(std::size_t, std::size_t, const Kennwerte&)>& f,
    const std::function<void(std::size_t, std::size_t)>& anfang) {
    inTeilenDurchlaufen(w_, teile, &Wandler::kennwerte, f, anfang);
}

std::int64_t Bankformat::Umwandlung::vorgemerkt() const { return w_->vorgemerkt; }

void Bankformat::Umwandlung::zeile(std::size_t index, Zeile& aus) { w_->wieder(index, aus); }

Umgewandelt Bankformat::umwandeln(Bankformat format, const Zeile& kopf, const std::vector<Zeile>& zeilen,
                                  std::string_view kontoName) {
    Umwandlung umwandlung(format, kopf, zeilen, std::string(kontoName));
    Umgewandelt u;
    {
        // The converted rows are made in bulk and kept or let go together.
        Zeile::Vorrat vorrat;
        const Zeile::Vorrat::Nutzung imVorrat(vorrat);
        u.zeilen.reserve(zeilen.size());
        umwandlung.durchlaufen([&](std::size_t, const Zeile& z) { u.zeilen.push_back(z); });
    }
    u.vorgemerkt = umwandlung.vorgemerkt();
    return u;
}

std::vector<Zeile> Bankformat::allgemeinUmwandeln(const Zeile& kopf, const std::vector<Zeile>& zeilen,
                                                  std::string_view kontoName) {
    return umwandeln(allgemein, kopf, zeilen, kontoName).zeilen;
}

std::string Bankformat::kontoName(Bankformat format, std::string_view dateiname,
                                  const std::vector<Zeile>& zielZeilen) {
    // Imported rows carry the same "Konto" as the rows already there.
    if (!zielZeilen.empty() && !zielZeilen.front().empty()) return zielZeilen.front().front();
    if (format == amex) return "American Express";
    std::string name;
    constexpr std::string_view praefix = "Konto_";
    for (std::size_t p = 0; p < dateiname.size();) {
        if (dateiname.substr(p).starts_with(praefix)) {
            p += praefix.size();
        } else {
            name += dateiname[p++];
        }
    }
    std::vector<std::string_view> teile;
    std::string_view rest = name;
    for (;;) {
        auto p = rest.find('_');
        teile.push_back(rest.substr(0, p));
        if (p == std::string_view::npos) break;
        rest.remove_prefix(p + 1);
    }
    std::string ergebnis(teile.front());
    if (teile.size() >= 2 && !teile.back().empty()) {
        ergebnis += '[';
        ergebnis += teile.back();
        ergebnis += ']';
    }
    return ergebnis;
}

bool Bankformat::passtZuDateiname(Bankformat format, std::string_view dateiname) {
    const std::string n = Unicode::klein(dateiname);
    switch (format.fall_) {
        case amex:
            return enthaelt(n, "american") || enthaelt(n, "amex");
        case mastercard:
            return enthaelt(n, "commerzbank") && enthaelt(n, "master");
        case cbGiro:
            return enthaelt(n, "commerzbank") && !enthaelt(n, "master");
        case consors:
            return enthaelt(n, "consors");
        case budget:
        case allgemein:
            break;
    }
    return false;
}

std::optional<std::size_t> Bankformat::spalte(const Zeile& kopf, std::string_view name) {
    auto ascii = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const bool nameAscii = ascii(name);
    for (std::size_t i = 0; i < kopf.size(); ++i) {
        auto zelle = getrimmt(kopf[i]);
        if (zelle == name) return i;
        // Two ASCII texts are canonically equal only when they are the same bytes.
        if (!(nameAscii && ascii(zelle)) && Unicode::gleich(zelle, name)) return i;
    }
    return std::nullopt;
}

std::string Bankformat::zelleNamens(const Zeile& zeile, std::string_view name, const Zeile& kopf) {
    return zelleAn(zeile, spalte(kopf, name));
}

std::string Bankformat::zelleAn(const Zeile& zeile, std::optional<std::size_t> index) {
    if (!index || *index >= zeile.size()) return {};
    return std::string(getrimmt(zeile[*index]));
}
