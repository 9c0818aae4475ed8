#include "core/basis/CSV.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/basis/ImportFehler.h"
#include "core/basis/Teilarbeit.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/basis/Zeilenabgleich.h"
#include "plattform/Dateikoordinator.h"

namespace CSV {
namespace {

constexpr std::string_view bomBytes = "\xEF\xBB\xBF";

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF),
// with a fast path over runs of ASCII. Gives how many bytes are checked: all of
// them at the end of the file, otherwise up to a character cut off by the end of
// the piece. Throws for bytes that are not UTF-8.
std::size_t utf8Pruefen(std::string_view text, bool ende) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    auto abgeschnitten = [&](std::size_t laenge) {
        if (i + laenge <= n) return false;
        if (ende) throw ImportFehler::unbekannteKodierung();
        return true;
    };
    while (i < n) {
        while (i + 16 <= n) {
            std::uint64_t a, b;
            std::memcpy(&a, s + i, 8);
            std::memcpy(&b, s + i + 8, 8);
            if ((a | b) & 0x8080808080808080ULL) break;
            i += 16;
        }
        if (i >= n) break;
        const unsigned char c = s[i];
        bool gut = true;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c < 0xC2) {
            gut = false;
        } else if (c < 0xE0) {
            if (abgeschnitten(2)) return i;
            gut = (s[i + 1] & 0xC0) == 0x80;
            i += 2;
        } else if (c < 0xF0) {
            if (abgeschnitten(3)) return i;
            const unsigned char c1 = s[i + 1], c2 = s[i + 2];
            gut = (c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80 && !(c == 0xE0 && c1 < 0xA0)  // overlong
                  && !(c == 0xED && c1 >= 0xA0);                                           // surrogate
            i += 3;
        } else if (c < 0xF5) {
            if (abgeschnitten(4)) return i;
            const unsigned char c1 = s[i + 1], c2 = s[i + 2], c3 = s[i + 3];
            gut = (c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80 && (c3 & 0xC0) == 0x80 &&
                  !(c == 0xF0 && c1 < 0x90)     // overlong
                  && !(c == 0xF4 && c1 >= 0x90);  // above U+10FFFF
            i += 4;
        } else {
            gut = false;
        }
        if (!gut) throw ImportFehler::unbekannteKodierung();
    }
    return n;
}

// The next quote from p on, or null. Most quoted cells are short: a plain loop finds their
// closing quote sooner than a call to memchr.
const char* naechstesQuote(const char* p, const char* schluss) {
    const char* kurz = schluss - p > 32 ? p + 32 : schluss;
    for (; p < kurz; ++p)
        if (*p == '"') return p;
    return p == schluss ? nullptr : static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(schluss - p)));
}

bool enthaeltCrLf(std::string_view text) {
    const char* p = text.data();
    const char* ende = p + text.size();
    while (p < ende) {
        const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(ende - p));
        if (!cr) return false;
        p = static_cast<const char*>(cr) + 1;
        if (p < ende && *p == '\n') return true;
    }
    return false;
}

bool istLeer(std::string_view zelle) {
    if (zelle.empty()) return true;
    const auto c = static_cast<unsigned char>(zelle.front());
    if (c > 0x20 && c < 0x80) return false;
    return Unicode::trimmenMitZeilen(zelle).empty();
}

bool hatInhalt(const Zeile& zeile) {
    return std::any_of(zeile.begin(), zeile.end(), [](const std::string& z) { return !istLeer(z); });
}

constexpr std::array<std::string_view, 24> kopfWoerter = {
    "buchung",          "buchungstag",  "datum",        "date",           "valuta",     "wertstellung",
    "betrag",           "amount",       "soll",         "haben",          "umsatz",     "w\xC3\xA4hrung",
    "waehrung",         "currency",     "verwendungszweck", "buchungstext", "beschreibung", "empf\xC3\xA4nger",
    "empfaenger",       "auftraggeber", "iban",         "karteninhaber",  "kategorie",  "umsatzart"};

// Whether a cell must be quoted when written.
struct Sonderzeichen {
    std::array<bool, 256> tabelle{};
    constexpr Sonderzeichen() {
        tabelle[';'] = tabelle['"'] = tabelle['\n'] = tabelle['\r'] = true;
    }
};
constexpr Sonderzeichen sonderzeichen;

bool mussQuotiert(std::string_view zelle) {
    for (char c : zelle)
        if (sonderzeichen.tabelle[static_cast<unsigned char>(c)]) return true;
    return false;
}

}  // namespace

std::vector<std::string> zeilenTeilen(std::string_view text) {
    std::vector<std::string> zeilen;
    std::size_t anfang = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        zeilen.emplace_back(text.substr(anfang, i - anfang));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        anfang = i + 1;
    }
    zeilen.emplace_back(text.substr(anfang));
    return zeilen;
}

namespace {

// Splits text into rows and appends them. Unless the text is the end of the
// file, stops before a row that may go on in the next piece (no line break after
// it yet, or a CR that may be the first half of CR LF). Gives the bytes used.
// With `leere`, rows without content are counted there instead of kept, and `rohIndex` gets
// each kept row's index among all rows: a file of nothing but line breaks or separators then
// costs next to nothing. Empty cells wait as a count until a later cell of their row has
// content or the row ends, so a row of one cell and millions of separators is refused by its
// count before any of them is made.
struct OhneLeere {
    std::size_t& rohZeilen;
    std::vector<std::size_t>& rohIndex;
    std::size_t& zellen;  // cells of the kept rows so far
};

std::size_t zeilenAnhaengen(std::string_view text, char trenner, bool ende, std::vector<Zeile>& zeilen,
                            std::size_t& breite, Zeile::Vorrat& vorrat,
                            const std::optional<OhneLeere>& ohneLeere = std::nullopt) {
    std::array<bool, 256> halt{};
    halt[static_cast<unsigned char>(trenner)] = halt['\r'] = halt['\n'] = true;

    const char* p = text.data();
    const char* const schluss = p + text.size();
    const char* zeilenAnfang = p;
    Zeile zeile;
    std::string feld;  // scratch for fields that are not one plain run of bytes
    std::size_t leerOffen = 0;  // empty cells at the end of the row so far, not yet in `zeile`

    // A cell is far larger than its byte in the file: past the bound, a file of tiny cells
    // would take many times its size. Empty cells after content are checked as they are
    // counted, since the row keeps them whatever follows.
    auto zellenPruefen = [&] {
        if (ohneLeere && ohneLeere->zellen + zeile.size() + leerOffen >= maxZellen)
            throw ImportFehler::zuVieleZellen(maxZellen);
    };
    auto leereMachen = [&] {
        if (leerOffen == 0) return;
        zeile.resize(zeile.size() + leerOffen);
        leerOffen = 0;
    };
    auto zelleAnhaengen = [&](std::string_view inhalt) {
        if (inhalt.empty()) {
            if (!zeile.empty()) zellenPruefen();
            ++leerOffen;
            return;
        }
        zellenPruefen();
        leereMachen();
        zeile.emplace_back(inhalt);
    };
    auto zeileFertig = [&] {
        if (ohneLeere && zeile.empty()) {
            // Nothing but empty cells: no content, whatever their number.
            leerOffen = 0;
            ++ohneLeere->rohZeilen;
            zeilenAnfang = p;
            return;
        }
        leereMachen();
        if (zeile.size() == 1 && zeile.front().empty()) zeile.clear();  // an empty line
        if (ohneLeere) {
            if (!hatInhalt(zeile)) {
                ++ohneLeere->rohZeilen;
                zeile.clear();
                zeilenAnfang = p;
                return;
            }
            ohneLeere->rohIndex.push_back(ohneLeere->rohZeilen++);
            ohneLeere->zellen += zeile.size();
        }
        if (!zeile.empty()) breite = zeile.size();
        // The row is built in one reused block and kept as an exact copy.
        {
            const Zeile::Vorrat::Nutzung imVorrat(vorrat);
            zeilen.push_back(zeile);
        }
        zeile.clear();
        zeilenAnfang = p;
    };
    auto weiterBisHalt = [&](const char* q) {
        while (q < schluss && !halt[static_cast<unsigned char>(*q)]) ++q;
        return q;
    };

    zeile.reserve(breite);
    for (;;) {
        // At the start of a field: empty and not started.
        if (p == schluss) {
            if (ende && (!zeile.empty() || leerOffen > 0)) {
                zelleAnhaengen({});
                zeileFertig();
            }
            break;
        }
        if (*p == '"') {
            ++p;
            feld.clear();
            const char* stueck = p;
            bool einfach = true;  // the field is exactly the bytes between the quotes
            bool offen = false;   // the piece ends inside the field
            const char* zu = nullptr;
            for (;;) {
                const void* q = naechstesQuote(p, schluss);
                if (!q) {
                    if (!ende) {
                        offen = true;
                        break;
                    }
                    // Unbalanced quote: the rest of the text belongs to the field.
                    feld.append(p, static_cast<std::size_t>(schluss - p));
                    zu = schluss;
                    p = schluss;
                    break;
                }
                const char* anf = static_cast<const char*>(q);
                if (anf + 1 < schluss && anf[1] == '"') {
                    feld.append(p, static_cast<std::size_t>(anf + 1 - p));
                    einfach = false;
                    p = anf + 2;
                    continue;
                }
                feld.append(p, static_cast<std::size_t>(anf - p));
                zu = anf;
                p = anf + 1;
                break;
            }
            if (offen) break;
            // Text after the closing quote belongs to the field as well. A
            // quote that ends the piece may be the first of two: wait for more.
            const char* rest = weiterBisHalt(p);
            if (rest == schluss && !ende) break;
            if (rest != p) {
                feld.append(p, static_cast<std::size_t>(rest - p));
                einfach = false;
                p = rest;
            }
            if (einfach)
                zelleAnhaengen(std::string_view(stueck, static_cast<std::size_t>(zu - stueck)));
            else
                zelleAnhaengen(feld);
        } else {
            const char* q = weiterBisHalt(p);
            if (q == schluss && !ende) break;
            zelleAnhaengen(std::string_view(p, static_cast<std::size_t>(q - p)));
            p = q;
        }
        if (p == schluss) {
            zeileFertig();
            break;
        }
        if (*p == trenner) {
            ++p;
            continue;
        }
        // A line break: LF, CR or CR LF.
        if (*p == '\r') {
            if (p + 1 == schluss && !ende) break;
            if (p + 1 < schluss && p[1] == '\n') ++p;
        }
        ++p;
        zeileFertig();
    }
    return static_cast<std::size_t>(zeilenAnfang - text.data());
}

// Room for the rows up front, so that the list never holds two copies of
// itself while growing; capped against texts made of line breaks.
std::size_t zeilenSchaetzen(std::string_view text) {
    std::size_t umbrueche = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (umbrueche == 0) umbrueche = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    return std::min(umbrueche + 1, text.size() / 16 + 16);
}

}  // namespace

std::vector<Zeile> zeileLesen(std::string_view text, char trenner) {
    std::vector<Zeile> zeilen;
    zeilen.reserve(zeilenSchaetzen(text));
    std::size_t breite = 0;
    Zeile::Vorrat vorrat;
    zeilenAnhaengen(text, trenner, true, zeilen, breite, vorrat);
    return zeilen;
}

std::int64_t kopfWertung(const Zeile& zeile) {
    std::vector<std::string> zellen;
    zellen.reserve(zeile.size());
    std::size_t nichtLeer = 0;
    for (const auto& z : zeile) {
        zellen.push_back(Unicode::klein(Unicode::trimmenMitZeilen(z)));
        if (!zellen.back().empty()) ++nichtLeer;
    }
    if (nichtLeer < 3) return 0;
    for (const auto& z : zellen)
        if (!z.empty() && Werte::datum(z)) return 0;
    std::int64_t wertung = 0;
    for (const auto& z : zellen) {
        if (z.empty()) continue;
        for (auto wort : kopfWoerter)
            if (z.find(wort) != std::string::npos) {
                ++wertung;
                break;
            }
    }
    return wertung;
}

namespace {

// Each entry names one column the reader needs, with alternatives split by "|".
bool hatKopfSpalten(const Zeile& zeile, const std::vector<std::string>& kopfSpalten) {
    if (kopfSpalten.empty()) return false;
    std::vector<std::string> namen;
    namen.reserve(zeile.size());
    for (const auto& z : zeile) namen.push_back(Unicode::klein(Unicode::trimmen(z)));
    for (std::string_view eintrag : kopfSpalten) {
        bool gefunden = eintrag == "*";
        while (!gefunden) {
            const auto strich = eintrag.find('|');
            const std::string name = Unicode::klein(eintrag.substr(0, strich));
            gefunden = std::find(namen.begin(), namen.end(), name) != namen.end();
            if (strich == std::string_view::npos) break;
            eintrag.remove_prefix(strich + 1);
        }
        if (!gefunden) return false;
    }
    return true;
}

}  // namespace

namespace {

// `inhalt` lists the rows with content, ascending.
template <typename Liste>
std::int64_t kopfZeileUnter(const std::vector<Zeile>& zeilen, const Liste& inhalt,
                            const std::vector<std::string>& kopfSpalten) {
    if (inhalt.empty()) return 0;
    // The program's own tables start with their header; scoring is for exports with a preamble.
    if (hatKopfSpalten(zeilen[inhalt.front()], kopfSpalten)) return static_cast<std::int64_t>(inhalt.front());

    std::size_t beste = 0;
    std::int64_t besteWertung = kopfWertung(zeilen[0]);
    constexpr std::size_t fenster = 40;
    // The window reaches 40 rows past the best row so far: written back, the rows before the
    // header are gone, and the rows it then reaches were weighed here already.
    std::size_t grenze = std::min(inhalt.size(), fenster);
    for (std::size_t k = 0; k < grenze; ++k) {
        const Zeile& zeile = zeilen[inhalt[k]];
        const std::int64_t wertung = kopfWertung(zeile);
        if (wertung <= besteWertung) continue;
        bool folgtPassend = false;
        for (std::size_t j = k + 1; j <= k + 3 && j < inhalt.size(); ++j)
            if (zeilen[inhalt[j]].size() == zeile.size()) {
                folgtPassend = true;
                break;
            }
        if (!folgtPassend) continue;
        beste = inhalt[k];
        besteWertung = wertung;
        grenze = std::min(inhalt.size(), k + fenster);
    }
    return besteWertung < 3 ? 0 : static_cast<std::int64_t>(beste);
}

// Positions 0, 1, 2, … without a list of them: the reader keeps only rows with content.
struct Alle {
    std::size_t n;
    std::size_t operator[](std::size_t i) const { return i; }
    std::size_t size() const { return n; }
    bool empty() const { return n == 0; }
    std::size_t front() const { return 0; }
};

}  // namespace

std::int64_t kopfZeileFinden(const std::vector<Zeile>& zeilen, const std::vector<std::string>& kopfSpalten) {
    if (zeilen.empty()) return 0;
    // Empty rows are not written back, so they must not steer the choice: only rows with
    // content count, for the rows that follow a candidate and for the window alike.
    std::vector<std::size_t> inhalt;
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        if (hatInhalt(zeilen[i])) inhalt.push_back(i);
    return kopfZeileUnter(zeilen, inhalt, kopfSpalten);
}

namespace {

// The separator the first line shows, counting marks outside quoted cells; nothing while the
// line may go on past the end of `text`. The first line ends at the first line break outside a
// quoted cell. A quote opens a quoted cell only where the row splitter opens one, at the start
// of a cell; elsewhere it is a plain character.
std::optional<char> trennerDerErstenZeile(std::string_view rest, bool ende) {
    std::size_t kommas = 0, semikolons = 0;
    bool zellAnfang = true, inQuotes = false, zuEnde = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (inQuotes) {
            if (c != '"') continue;
            if (i + 1 < rest.size() && rest[i + 1] == '"')
                ++i;
            else
                inQuotes = false;
            continue;
        }
        if (c == '"' && zellAnfang) {
            inQuotes = true;
            zellAnfang = false;
            continue;
        }
        if (c == '\r' || c == '\n') {
            zuEnde = true;
            break;
        }
        kommas += c == ',';
        semikolons += c == ';';
        zellAnfang = c == ',' || c == ';';
    }
    if (!zuEnde && !ende) return std::nullopt;
    return kommas > semikolons ? ',' : ';';
}

}  // namespace

void Leser::merken(std::string_view stueck) {
    if (stueck.empty()) return;
    // CR LF anywhere, also across two pieces.
    if (!crLf_) crLf_ = (letztes_ == '\r' && stueck.front() == '\n') || enthaeltCrLf(stueck);
    letztes_ = stueck.back();
}

std::size_t Leser::verarbeiten(std::string_view text, bool ende) {
    geprueft_ += utf8Pruefen(text.substr(geprueft_), ende);
    const std::string_view sicher = text.substr(0, geprueft_);
    std::size_t anfang = 0;
    if (!formBekannt_) {
        // The byte-order mark and the whole first line decide the form.
        if (!ende && sicher.size() < bomBytes.size()) return 0;
        const bool bom = sicher.starts_with(bomBytes);
        const std::optional<char> trenner = trennerDerErstenZeile(sicher.substr(bom ? bomBytes.size() : 0), ende);
        if (!trenner) return 0;
        tabelle_.trenner = *trenner;
        tabelle_.bom = bom;
        formBekannt_ = true;
        anfang = bom ? bomBytes.size() : 0;
    }
    return anfang + zeilenAnhaengen(sicher.substr(anfang), tabelle_.trenner, ende, zeilen_, breite_, vorrat_,
                                    OhneLeere{rohZeilen_, rohIndex_, zellen_});
}

namespace {

// A part read on a thread of its own, kept until the part before it is known to end where it begins.
// Own cache lines: each thread counts its rows in its part.
struct alignas(64) Teil {
    std::vector<Zeile> zeilen;
    std::size_t rohZeilen = 0;
    std::vector<std::size_t> rohIndex;
    std::size_t zellen = 0;
    std::size_t breite = 0;
    std::size_t geprueft = 0;  // bytes known to be UTF-8
    std::size_t benutzt = 0;
    std::exception_ptr kodierung;  // the bytes are not UTF-8, wherever the rows begin
    std::exception_ptr fehler;
};

// Below this a part is not worth a thread.
constexpr std::size_t kleinsterTeil = std::size_t{256} << 10;

}  // namespace

std::size_t Leser::inTeilenVerarbeiten(std::string_view text, bool ende) {
    // Rows begin at the start of the text. The parts are cut after line breaks; a line break
    // inside a quoted cell does not end a row, so each part but the first is read on the guess
    // that it begins a row, and taken only once the part before it ended exactly there.
    const std::size_t wunsch = std::min(faeden_ ? faeden_ : Teilarbeit::kerne(), text.size() / kleinsterTeil);
    if (!formBekannt_ || wunsch < 2) return verarbeiten(text, ende);
    std::vector<std::size_t> grenzen{0};
    for (std::size_t k = 1; k < wunsch; ++k) {
        const auto umbruch = text.find('\n', std::max(text.size() * k / wunsch, grenzen.back()));
        if (umbruch == std::string_view::npos) break;
        grenzen.push_back(umbruch + 1);
    }
    grenzen.push_back(text.size());
    const std::size_t anzahl = grenzen.size() - 1;
    if (anzahl < 2) return verarbeiten(text, ende);
    while (weitereVorraete_.size() < anzahl - 1) weitereVorraete_.push_back(std::make_unique<Zeile::Vorrat>());
    // A row's block takes about one and a half times its bytes in the file.
    for (std::size_t nr = 1; nr < anzahl; ++nr)
        weitereVorraete_[nr - 1]->vorhalten((grenzen[nr + 1] - grenzen[nr]) / 2 * 3 + (std::size_t{64} << 10));

    std::vector<Teil> teile(anzahl);
    const std::size_t zellenVorher = zellen_;
    Teilarbeit::inTeilen(anzahl, anzahl, [&](std::size_t nr, std::size_t, std::size_t) {
        Teil& t = teile[nr];
        const bool letzter = nr + 1 == anzahl;
        const std::string_view stueck = text.substr(grenzen[nr], grenzen[nr + 1] - grenzen[nr]);
        try {
            // A part that ends after a line break ends after a whole character.
            t.geprueft = utf8Pruefen(stueck, ende || !letzter);
        } catch (...) {
            t.kodierung = std::current_exception();
            return;
        }
        try {
            t.breite = breite_;
            t.zellen = zellenVorher;
            t.benutzt = zeilenAnhaengen(stueck.substr(0, t.geprueft), tabelle_.trenner, ende && letzter, t.zeilen,
                                        t.breite, nr == 0 ? vorrat_ : *weitereVorraete_[nr - 1],
                                        OhneLeere{t.rohZeilen, t.rohIndex, t.zellen});
        } catch (...) {
            t.fehler = std::current_exception();
        }
    });

    // One pass checks the whole text's encoding before it reads a row.
    for (const Teil& t : teile)
        if (t.kodierung) std::rethrow_exception(t.kodierung);
    // Parts in order, as one pass would have read them.
    for (std::size_t nr = 0; nr < anzahl; ++nr) {
        Teil& t = teile[nr];
        if (t.fehler) std::rethrow_exception(t.fehler);
        std::move(t.zeilen.begin(), t.zeilen.end(), std::back_inserter(zeilen_));
        for (std::size_t i : t.rohIndex) rohIndex_.push_back(rohZeilen_ + i);
        rohZeilen_ += t.rohZeilen;
        // Each part counted on from the cells before all parts: the bound holds for the sum.
        zellen_ += t.zellen - zellenVorher;
        if (zellen_ > maxZellen) throw ImportFehler::zuVieleZellen(maxZellen);
        if (nr + 1 == anzahl) {
            breite_ = t.breite;
            geprueft_ = grenzen[nr] + t.geprueft;
            return grenzen[nr] + t.benutzt;
        }
        breite_ = t.breite;
        const std::size_t weiterAb = grenzen[nr] + t.benutzt;
        if (weiterAb != grenzen[nr + 1]) {
            // The guess failed: a quoted cell goes on past the cut. The rest is read again in order.
            for (std::size_t spaeter = nr + 1; spaeter < anzahl; ++spaeter) std::vector<Zeile>().swap(teile[spaeter].zeilen);
            geprueft_ = 0;
            const std::size_t benutzt = weiterAb + verarbeiten(text.substr(weiterAb), ende);
            geprueft_ += weiterAb;
            return benutzt;
        }
    }
    return text.size();
}

void Leser::weiter(std::string_view stueck) {
    if (stueck.empty()) return;
    merken(stueck);
    if (!puffer_.empty()) {
        // The unfinished row first, closed with the piece up to its first line break: the rest
        // is then read straight from the piece instead of copied behind the row. A row longer
        // than a piece is tried again only once the buffer has doubled, so that reading stays
        // linear in the file.
        const std::size_t umbruch = stueck.find('\n');
        if (umbruch != std::string_view::npos && puffer_.size() + umbruch + 1 >= naechsterVersuch_) {
            puffer_.append(stueck.substr(0, umbruch + 1));
            stueck.remove_prefix(umbruch + 1);
            const std::size_t benutzt = verarbeiten(puffer_, false);
            puffer_.erase(0, benutzt);
            geprueft_ -= benutzt;
        }
        if (!puffer_.empty()) {
            // No line break, or a quoted cell goes on past it.
            puffer_.append(stueck);
            if (puffer_.size() < naechsterVersuch_) return;
            const std::size_t benutzt = inTeilenVerarbeiten(puffer_, false);
            puffer_.erase(0, benutzt);
            geprueft_ -= benutzt;
            naechsterVersuch_ = 2 * puffer_.size();
            return;
        }
    }
    // Split straight from the piece; only its unfinished last row is kept.
    const std::size_t benutzt = inTeilenVerarbeiten(stueck, false);
    puffer_.assign(stueck.substr(benutzt));
    geprueft_ -= benutzt;
    naechsterVersuch_ = 2 * puffer_.size();
}

Tabelle Leser::fertig(std::string_view rest) {
    merken(rest);
    if (puffer_.empty()) {
        verarbeiten(rest, true);
    } else {
        puffer_.append(rest);
        verarbeiten(puffer_, true);
        std::string().swap(puffer_);
    }
    Tabelle t = std::move(tabelle_);
    t.zeilenende = crLf_ ? "\r\n" : "\n";
    std::vector<Zeile> zeilen = std::move(zeilen_);
    // Only rows with content were kept; the header's index is that among all rows.
    const auto kopf = static_cast<std::size_t>(kopfZeileUnter(zeilen, Alle{zeilen.size()}, kopfSpalten_));
    if (zeilen.empty()) return t;
    t.kopfZeile = static_cast<std::int64_t>(rohIndex_[kopf]);

    t.kopf = std::move(zeilen[kopf]);
    // Move the data rows to the front in place: no second list of rows.
    zeilen.erase(zeilen.begin(), zeilen.begin() + static_cast<std::ptrdiff_t>(kopf) + 1);
    t.zeilen = std::move(zeilen);
    return t;
}

Tabelle lesen(std::string_view bytes, const std::vector<std::string>& kopfSpalten) {
    Leser leser(kopfSpalten);
    leser.zeilenErwarten(zeilenSchaetzen(bytes));
    return leser.fertig(bytes);
}

namespace {

std::optional<Tabelle> stueckweise(const std::filesystem::path& pfad, std::size_t maxBytes, bool sperren,
                                   const std::vector<std::string>& kopfSpalten) {
    Leser leser(kopfSpalten);
    auto nimm = [&leser](std::string_view stueck) { leser.weiter(stueck); };
    const bool da = sperren ? Dateikoordinator::stueckweiseLesen(pfad, maxBytes, nimm)
                            : Dateikoordinator::rohStueckweiseLesen(pfad, maxBytes, nimm);
    if (!da) return std::nullopt;
    return leser.fertig();
}

}  // namespace

Tabelle dateiLesen(const std::filesystem::path& pfad, std::size_t maxBytes, const std::vector<std::string>& kopfSpalten) {
    auto t = stueckweise(pfad, maxBytes, true, kopfSpalten);
    if (!t)
        throw DateiFehler(DateiFehlerFall::nichtGefunden, pfad.filename().string(), "gelesen",
                          DateiFehler::grundText(ENOENT));
    return std::move(*t);
}

std::optional<Tabelle> dateiLesenFallsVorhanden(const std::filesystem::path& pfad, std::size_t maxBytes,
                                                const std::vector<std::string>& kopfSpalten) {
    return stueckweise(pfad, maxBytes, true, kopfSpalten);
}

std::optional<Tabelle> rohDateiLesen(const std::filesystem::path& pfad, std::size_t maxBytes,
                                     const std::vector<std::string>& kopfSpalten) {
    return stueckweise(pfad, maxBytes, false, kopfSpalten);
}

namespace {

void zeileSchreibenIntern(const Zeile& zeile, std::string& aus, const Tabelle& tabelle, bool ersteZeile) {
    if (zeile.size() == 1 && zeile.front().empty()) {
        aus += "\"\"";
        aus += tabelle.zeilenende;
        return;
    }
    for (std::size_t i = 0; i < zeile.size(); ++i) {
        if (i > 0) aus += ';';
        const std::string_view z = zeile[i];
        // The first line decides the separator on reading, so its commas go in quotes; a first
        // cell that starts like a byte-order mark would be taken for one.
        const bool quotieren = mussQuotiert(z) || (ersteZeile && (z.find(',') != std::string_view::npos ||
                                                                  (i == 0 && z.starts_with(bomBytes))));
        if (!quotieren) {
            aus += z;
            continue;
        }
        aus += '"';
        std::size_t anfang = 0;
        for (std::size_t q = z.find('"'); q != std::string_view::npos; q = z.find('"', anfang)) {
            aus.append(z.substr(anfang, q + 1 - anfang));
            aus += '"';
            anfang = q + 1;
        }
        aus.append(z.substr(anfang));
        aus += '"';
    }
    aus += tabelle.zeilenende;
}

}  // namespace

void zeileSchreiben(const Zeile& zeile, std::string& aus, const Tabelle& tabelle) {
    zeileSchreibenIntern(zeile, aus, tabelle, false);
}

std::string schreiben(const Tabelle& tabelle) {
    // One allocation in the usual case: every cell plus a separator and two quotes.
    std::size_t groesse = bomBytes.size();
    auto zaehlen = [&](const Zeile& z) {
        groesse += tabelle.zeilenende.size() + 2;
        for (const auto& zelle : z) groesse += zelle.size() + 3;
    };
    zaehlen(tabelle.kopf);
    for (const auto& z : tabelle.zeilen) zaehlen(z);

    std::string aus;
    aus.reserve(groesse);
    if (tabelle.bom) aus += bomBytes;
    zeileSchreibenIntern(tabelle.kopf, aus, tabelle, true);
    for (const auto& z : tabelle.zeilen) zeileSchreiben(z, aus, tabelle);
    return aus;
}


namespace {

// Past a quoted cell that starts at `i`: after its closing quote, or at the end of the text
// when it never closes.
std::size_t quotiertBis(std::string_view text, std::size_t i, bool& offen) {
    ++i;
    for (;;) {
        const std::size_t q = text.find('"', i);
        if (q == std::string_view::npos) {
            offen = true;
            return text.size();
        }
        i = q + 1;
        if (i < text.size() && text[i] == '"') {
            ++i;
            continue;
        }
        return i;
    }
}

// The lines of a file exactly as the reader splits them into rows: a quote opens a quoted cell
// only at the start of a cell; anywhere else it is a plain character.
struct Saetze {
    std::vector<Satz> satz;
    // The last line ends inside a quoted cell that never closes (a sync broken off): its cell
    // runs to the end of the file, so nothing may follow its bytes.
    bool offen = false;
};

Saetze saetzeTeilen(std::string_view text, char trenner) {
    Saetze s;
    const std::size_t n = text.size();
    std::size_t i = 0, anfang = 0;
    while (i < n) {
        // At the start of a cell.
        if (text[i] == '"') i = quotiertBis(text, i, s.offen);
        while (i < n && text[i] != trenner && text[i] != '\n' && text[i] != '\r') ++i;
        if (i == n) break;
        if (text[i] == trenner) {
            ++i;
            continue;
        }
        const std::size_t umbruch = i;
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        ++i;
        s.satz.push_back({text.substr(anfang, umbruch - anfang), text.substr(umbruch, i - umbruch)});
        anfang = i;
    }
    if (anfang < n) s.satz.push_back({text.substr(anfang), {}});
    return s;
}

// Whether the reader keeps the line as a row: a cell holds more than white space.
bool mitInhalt(std::string_view text, char trenner) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 0x20 && u < 0x80 && c != '"' && c != trenner) return true;
    }
    // Nothing but separators, quotes, white space and other characters: as the reader reads it.
    const std::vector<Zeile> z = zeileLesen(text, trenner);
    return !z.empty() && hatInhalt(z.front());
}

// The cells of a line as the reader splits them, each as its bytes in the file.
struct RohZelle {
    std::string_view bytes;
    bool offen = false;  // a quoted cell that never closes
};

std::vector<RohZelle> rohZellen(std::string_view text, char trenner) {
    std::vector<RohZelle> r;
    std::size_t i = 0;
    for (;;) {
        const std::size_t anfang = i;
        bool offen = false;
        if (i < text.size() && text[i] == '"') i = quotiertBis(text, i, offen);
        while (i < text.size() && text[i] != trenner) ++i;
        r.push_back({text.substr(anfang, i - anfang), offen});
        if (i == text.size()) return r;
        ++i;
    }
}

// Whether a cell is quoted when written with `trenner`.
bool mitQuoten(std::string_view zelle, char trenner) {
    return std::any_of(zelle.begin(), zelle.end(),
                       [trenner](char c) { return c == trenner || c == '"' || c == '\r' || c == '\n'; });
}

// The reader takes the separator from the first line, counting outside quotes, and a leading
// byte-order mark for one: there, both marks and such a cell go in quotes.
bool inErsterZeileQuoten(std::string_view zelle, std::size_t i) {
    return zelle.find_first_of(",;") != std::string_view::npos || (i == 0 && zelle.starts_with(bomBytes));
}

void zelleMitTrenner(std::string_view z, std::string& aus, char trenner, bool ersteZeile, std::size_t i) {
    if (!mitQuoten(z, trenner) && !(ersteZeile && inErsterZeileQuoten(z, i))) {
        aus += z;
        return;
    }
    aus += '"';
    for (char c : z) {
        if (c == '"') aus += '"';
        aus += c;
    }
    aus += '"';
}

void zeileMitTrenner(const Zeile& zeile, std::string& aus, char trenner, std::string_view zeilenende,
                     bool ersteZeile = false) {
    if (zeile.size() == 1 && zeile.front().empty()) {
        aus += "\"\"";
        aus += zeilenende;
        return;
    }
    for (std::size_t i = 0; i < zeile.size(); ++i) {
        if (i > 0) aus += trenner;
        zelleMitTrenner(zeile[i], aus, trenner, ersteZeile, i);
    }
    aus += zeilenende;
}

// `neu` written over a line that reads as `alt`, without a line end: cells that kept their
// value keep their bytes, quotes and all; the others are written as this writer writes cells.
void zeileUeber(const Zeile& neu, std::string_view linie, const Zeile& alt, char trenner, bool ersteZeile,
                std::string& aus) {
    if (neu.size() == 1 && neu.front().empty()) return zeileMitTrenner(neu, aus, trenner, {}, ersteZeile);
    std::vector<RohZelle> roh = rohZellen(linie, trenner);
    if (roh.size() != alt.size()) roh.clear();  // not the line read as `alt`: nothing to keep
    for (std::size_t i = 0; i < neu.size(); ++i) {
        if (i > 0) aus += trenner;
        const std::string_view z = neu[i];
        if (i < roh.size() && !roh[i].offen && z == std::string_view(alt[i]))
            aus += roh[i].bytes;
        else
            zelleMitTrenner(z, aus, trenner, ersteZeile, i);
    }
}

// The line end most lines of the file have (on a tie the one that comes first), `sonst` when none has one.
std::string haeufigstesEnde(const std::vector<Satz>& satz, std::string_view sonst) {
    std::size_t crLf = 0, lf = 0, cr = 0;
    for (const Satz& s : satz) {
        crLf += s.ende == "\r\n";
        lf += s.ende == "\n";
        cr += s.ende == "\r";
    }
    const std::size_t meiste = std::max({crLf, lf, cr});
    for (const Satz& s : satz)
        if (!s.ende.empty() && (s.ende == "\r\n" ? crLf : s.ende == "\n" ? lf : cr) == meiste) return std::string(s.ende);
    return std::string(sonst);
}

std::string ganzNeu(const Tabelle& t) {
    std::string aus;
    if (t.bom) aus += bomBytes;
    zeileMitTrenner(t.kopf, aus, t.trenner, t.zeilenende, true);
    for (const Zeile& z : t.zeilen) zeileMitTrenner(z, aus, t.trenner, t.zeilenende);
    return aus;
}

// Why `text` would not read as exactly the header and rows of `t`, or nothing when it does;
// rows without content are never in a file, so they are not looked for.
std::optional<std::string> andersGelesen(std::string_view text, const Tabelle& t, const std::vector<std::string>& kopfSpalten) {
    Tabelle wieder;
    try {
        wieder = lesen(text, kopfSpalten);
    } catch (const std::exception& f) {
        return std::string("sie wäre nicht lesbar (") + f.what() + ")";
    }
    // The first line alone tells the reader the separator.
    const std::string trennerGrund =
        wieder.trenner == t.trenner ? ""
                                    : std::string(", denn die erste Zeile zeigt das Trennzeichen „") + t.trenner +
                                          "“ nicht und würde mit „" + wieder.trenner + "“ gelesen";
    if (!(wieder.kopf == t.kopf)) return "die Kopfzeile würde anders gelesen" + trennerGrund;
    std::size_t j = 0;
    for (const Zeile& z : t.zeilen) {
        if (!hatInhalt(z)) continue;
        if (j >= wieder.zeilen.size() || !(wieder.zeilen[j] == z))
            return "Zeile " + std::to_string(j + 1) + " würde anders gelesen" + trennerGrund;
        ++j;
    }
    if (j != wieder.zeilen.size()) return "es würden mehr Zeilen gelesen, als die Tabelle hat" + trennerGrund;
    return std::nullopt;
}

bool liestSichAls(std::string_view text, const Tabelle& t, const std::vector<std::string>& kopfSpalten) {
    return !andersGelesen(text, t, kopfSpalten);
}

// The table written whole, given only when it reads back as meant; else nothing is to be
// written, and the error says why.
std::string ganzGeprueft(const Tabelle& t, const std::vector<std::string>& kopfSpalten) {
    std::string aus = ganzNeu(t);
    if (const auto grund = andersGelesen(aus, t, kopfSpalten))
        throw DateiFehler(DateiFehlerFall::nichtSchreibbar,
                          "Die Tabelle ließe sich geschrieben nicht so lesen, wie sie gemeint ist: " + *grund +
                              ". Die Datei bleibt, wie sie ist.");
    return aus;
}

// The table written over the lines of the file; none when the header is not found.
std::optional<std::string> bewahrend(const Tabelle& tabelle, std::string_view alt, const Tabelle& form) {
    if (alt.empty() || form.kopf.empty()) return std::nullopt;
    std::string_view rest = alt;
    std::string aus;
    aus.reserve(alt.size() + alt.size() / 8 + 64);
    if (rest.starts_with(bomBytes)) {
        aus += bomBytes;
        rest.remove_prefix(bomBytes.size());
    } else if (tabelle.bom && !form.bom) {
        aus += bomBytes;
    }
    const char trenner = form.trenner;
    Saetze saetze = saetzeTeilen(rest, trenner);
    std::vector<Satz>& satz = saetze.satz;
    // The line left open is never kept whole: whatever follows it would become part of its cell.
    const bool letzterOffen = saetze.offen;
    const std::size_t nutzbar = satz.size() - (letzterOffen ? 1 : 0);
    auto lesenBei = [&](std::size_t i) {
        std::vector<Zeile> z = zeileLesen(satz[i].text, trenner);
        return z.empty() ? Zeile() : std::move(z.front());
    };
    // The lines are the reader's rows, so the header stands where the reader found it.
    std::optional<std::size_t> kopf;
    if (const auto k = static_cast<std::size_t>(form.kopfZeile); form.kopfZeile >= 0 && k < nutzbar && lesenBei(k) == form.kopf)
        kopf = k;
    for (std::size_t i = 0; i < nutzbar && !kopf; ++i)
        if (lesenBei(i) == form.kopf) kopf = i;
    if (!kopf) return std::nullopt;

    // The rows of the file, each with its line: those `form` holds when it has as many.
    std::vector<std::size_t> zeilenSatz;
    for (std::size_t i = *kopf + 1; i < satz.size(); ++i)
        if ((satz[i].inhalt = mitInhalt(satz[i].text, trenner))) zeilenSatz.push_back(i);
    std::vector<Zeile> gelesen;
    std::vector<const Zeile*> altZeilen;
    altZeilen.reserve(zeilenSatz.size());
    if (zeilenSatz.size() == form.zeilen.size()) {
        for (const Zeile& z : form.zeilen) altZeilen.push_back(&z);
    } else {
        gelesen.reserve(zeilenSatz.size());
        for (std::size_t i : zeilenSatz) gelesen.push_back(lesenBei(i));
        for (const Zeile& z : gelesen) altZeilen.push_back(&z);
    }
    std::vector<const Zeile*> neuZeilen;
    neuZeilen.reserve(tabelle.zeilen.size());
    for (const Zeile& z : tabelle.zeilen)
        if (hatInhalt(z)) neuZeilen.push_back(&z);

    const Zeilenabgleich::Ergebnis abgleich = Zeilenabgleich::abgleichen(altZeilen, neuZeilen);
    constexpr std::size_t keine = static_cast<std::size_t>(-1);
    std::vector<std::size_t> verschobenVon(neuZeilen.size(), keine);
    for (const Zeilenabgleich::Paar& p : abgleich.verschoben) verschobenVon[p.neu] = p.alt;

    const std::string ende = haeufigstesEnde(satz, tabelle.zeilenende);
    // A last line without a line end stays so while it stays last: the end is added only when a line follows.
    bool offen = false;
    auto weiter = [&] {
        if (offen) aus += ende;
        offen = false;
    };
    auto ganz = [&](const Satz& s) {
        weiter();
        // A blank LF line after a lone CR, the row between them gone, would make one line end of
        // two: the CR becomes CR LF.
        if (s.text.empty() && s.ende == "\n" && aus.ends_with('\r')) aus += '\n';
        aus += s.text;
        aus += s.ende;
        offen = s.ende.empty();
    };
    auto ueber = [&](const Zeile& z, const Satz& s, const Zeile& vorher, bool ersteZeile) {
        weiter();
        zeileUeber(z, s.text, vorher, trenner, ersteZeile, aus);
        aus += s.ende;
        offen = s.ende.empty();
    };
    // Row j of the table, over the line of row k of the file or as a line of its own.
    auto zeileAus = [&](std::size_t j, std::size_t k) {
        const Zeile& z = *neuZeilen[j];
        if (k == keine) {
            weiter();
            zeileMitTrenner(z, aus, trenner, ende);
            return;
        }
        const std::size_t s = zeilenSatz[k];
        if (*altZeilen[k] == z && !(letzterOffen && s + 1 == satz.size()))
            ganz(satz[s]);
        else
            ueber(z, satz[s], *altZeilen[k], false);
    };

    for (std::size_t i = 0; i < *kopf; ++i) ganz(satz[i]);
    if (tabelle.kopf == form.kopf)
        ganz(satz[*kopf]);
    else
        ueber(tabelle.kopf, satz[*kopf], form.kopf, *kopf == 0);
    // Lines without content stay where they are, rows left out go; a row added goes right after
    // the row before it.
    std::size_t naechsterSatz = *kopf + 1, j = 0;
    auto bisSatz = [&](std::size_t bis) {
        for (; naechsterSatz < bis; ++naechsterSatz)
            if (!satz[naechsterSatz].inhalt) ganz(satz[naechsterSatz]);
    };
    auto hinzugefuegtBis = [&](std::size_t bis) {
        for (; j < bis; ++j) zeileAus(j, verschobenVon[j]);
    };
    for (const Zeilenabgleich::Paar& p : abgleich.paare) {
        hinzugefuegtBis(p.neu);
        bisSatz(zeilenSatz[p.alt]);
        zeileAus(p.neu, p.alt);
        naechsterSatz = zeilenSatz[p.alt] + 1;
        j = p.neu + 1;
    }
    hinzugefuegtBis(neuZeilen.size());
    bisSatz(satz.size());
    return aus;
}

}  // namespace

std::vector<Satz> saetze(std::string_view bytes) {
    if (bytes.starts_with(bomBytes)) bytes.remove_prefix(bomBytes.size());
    const char trenner = trennerDerErstenZeile(bytes, true).value_or(';');
    Saetze s = saetzeTeilen(bytes, trenner);
    for (Satz& z : s.satz) z.inhalt = mitInhalt(z.text, trenner);
    return std::move(s.satz);
}

std::string schreibenWie(const Tabelle& tabelle, std::string_view alt, const std::vector<std::string>& kopfSpalten) {
    Tabelle form;
    try {
        form = lesen(alt, kopfSpalten);
    } catch (const std::exception&) {
        return ganzGeprueft(tabelle, kopfSpalten);
    }
    return schreibenWie(tabelle, alt, form, kopfSpalten);
}

std::string schreibenWie(const Tabelle& tabelle, std::string_view alt, const Tabelle& form,
                         const std::vector<std::string>& kopfSpalten) {
    // Kept bytes are only worth as much as what they read back as: where the text would not
    // give exactly this table, the table is written whole, and that is read back as well.
    if (std::optional<std::string> aus = bewahrend(tabelle, alt, form); aus && liestSichAls(*aus, tabelle, kopfSpalten))
        return std::move(*aus);
    return ganzGeprueft(tabelle, kopfSpalten);
}

}  // namespace CSV
