/*
 * Opens an XLSX workbook from memory and returns one worksheet as rows of text cells, with
 * converters for the serial dates and numbers found in them. Archiv indexes the ZIP directory,
 * then streams an entry through inflate and the checksum into a sink; Parser takes these pieces
 * and passes expat's events to a reader. lesen runs this for the shared strings first and then for
 * the sheet, because sheet cells refer to the strings by index. The sheet reader reports trouble
 * through a flag that stops the parser, and structural damage ends in the one exception thrown by
 * kaputt.
 */
#include "core/basis/XLSX.h"

// The library is built with DTD support; its header shows the entity
// expansion limits only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/basis/Unicode.h"

namespace XLSX {

namespace {

// Little-endian, so the bytes 50 4B give 0x4B50. The casts to uint8_t keep a signed char from
// spreading its sign; bounds are the caller's duty, here and in u32.
std::uint64_t u16(std::string_view d, std::uint64_t p) {
    return static_cast<std::uint8_t>(d[p]) | static_cast<std::uint64_t>(static_cast<std::uint8_t>(d[p + 1])) << 8;
}

std::uint64_t u32(std::string_view d, std::uint64_t p) { return u16(d, p) | u16(d, p + 2) << 16; }

[[noreturn]] void kaputt() { throw DepotFehler::keinXLSX(); }

std::string nameDekodieren(std::string_view roh) {
    std::string name;
    name.reserve(roh.size());
    for (std::size_t pos = 0; pos < roh.size();) Unicode::anhaengen(name, Unicode::naechster(roh, pos));
    return name;
}

// Driving expat over one entry. Hardened like the vault's reader: no parameter entities,
// no external entities, bounded entity expansion, nesting depth and element count.
template <typename Leser>
struct Treiber {
    Leser& leser;
    XML_Parser parser = nullptr;
    int tiefe = 0;
    std::size_t elemente = 0;
    bool zuViel = false;

    void halt() {
        zuViel = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

// The handlers are called from expat's C code, so a broken limit is not thrown here but noted in
// zuViel; weiter turns the note into the exception once XML_Parse has returned. expat may still
// deliver events after a stop, hence the test at the top of each handler.
template <typename Leser>
void XMLCALL beiStart(void* user, const XML_Char* name, const XML_Char** attribute) {
    auto& t = *static_cast<Treiber<Leser>*>(user);
    if (t.zuViel) return;
    if (++t.tiefe > maxTiefe || ++t.elemente > maxElemente) return t.halt();
    if constexpr (std::is_same_v<Leser, BlattLeser>) {
        t.leser.start(name, attribute);
        if (t.leser.ungueltig) t.halt();
    } else {
        t.leser.start(name);
    }
}

template <typename Leser>
void XMLCALL beiEnde(void* user, const XML_Char* name) {
    auto& t = *static_cast<Treiber<Leser>*>(user);
    if (t.zuViel) return;
    --t.tiefe;
    t.leser.ende(name);
    if constexpr (std::is_same_v<Leser, BlattLeser>)
        if (t.leser.ungueltig) t.halt();
}

template <typename Leser>
void XMLCALL beiZeichen(void* user, const XML_Char* text, int laenge) {
    auto& t = *static_cast<Treiber<Leser>*>(user);
    if (t.zuViel) return;
    t.leser.zeichen(std::string_view(text, static_cast<std::size_t>(laenge)));
}

struct ParserFrei {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

// Feeds one entry to expat piece by piece. A syntax error is no partial sheet: a cut
// sheet would let a full import drop rows.
template <typename Leser>
class Parser {
public:
    explicit Parser(Leser& leser) : p_(XML_ParserCreate(nullptr)), t_{leser} {
        if (!p_) kaputt();
        t_.parser = p_.get();
        // expat keeps this address, so a Parser has to stay where it was constructed.
        XML_SetUserData(p_.get(), &t_);
        XML_SetElementHandler(p_.get(), beiStart<Leser>, beiEnde<Leser>);
        XML_SetCharacterDataHandler(p_.get(), beiZeichen<Leser>);
        XML_SetParamEntityParsing(p_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(p_.get(), 20.0f);
        XML_SetBillionLaughsAttackProtectionActivationThreshold(p_.get(), 1024 * 1024);
    }

    // Splits long pieces because XML_Parse takes its length as int. The loop body runs once even
    // for an empty piece: fertig depends on it to deliver the final flag, without which expat
    // would not report a document that ends too early.
    void weiter(std::string_view stueck, bool letztes = false) {
        do {
            const std::size_t n = std::min<std::size_t>(stueck.size(), INT_MAX / 2);
            const bool ende = letztes && n == stueck.size();
            if (XML_Parse(p_.get(), stueck.data(), static_cast<int>(n), ende ? XML_TRUE : XML_FALSE) != XML_STATUS_OK ||
                t_.zuViel)
                kaputt();
            stueck.remove_prefix(n);
        } while (!stueck.empty());
    }
    void fertig() { weiter({}, true); }

private:
    std::unique_ptr<XML_ParserStruct, ParserFrei> p_;
    Treiber<Leser> t_;
};

template <typename Leser>
void parsen(Archiv& archiv, const std::string& name, Leser& leser) {
    Parser<Leser> parser(leser);
    archiv.stroemen(name, [&](std::string_view stueck) { parser.weiter(stueck); });
    parser.fertig();
}

// A reference's column and row within Excel's limits; nothing beyond them.
std::optional<std::int64_t> gueltigeSpalte(std::string_view referenz) {
    // For "AB12", A gives 1 and B gives 1 * 26 + 2 = 28, so the column is 27 counted from 0; the
    // row is only checked. Testing the limits at each character also keeps long references from
    // overflowing. Without letters the result is column 0.
    std::int64_t d = 0;
    std::int64_t zeile = 0;
    for (char c : referenz) {
        if (c >= 'A' && c <= 'Z') {
            d = d * 26 + (c - 'A' + 1);
            if (d > maxSpalten) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            zeile = zeile * 10 + (c - '0');
            if (zeile > maxZeilen) return std::nullopt;
        }
    }
    return std::max<std::int64_t>(d - 1, 0);
}

// An optional sign and decimal digits only.
std::optional<std::int64_t> ganzzahl(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || (text.front() == '-' && text.size() == 1)) return std::nullopt;
    std::int64_t wert = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return wert;
}

}  // namespace

Archiv::Archiv(std::string_view daten) : daten_(daten) {
    const std::uint64_t n = daten.size();
    if (n < 23 || n > maxDateiGroesse) kaputt();

    std::optional<std::uint64_t> ende;
    // The end record has 22 bytes plus a comment of at most 65535, so it starts within the last
    // 65557 bytes and 70000 covers it. The search runs backwards from the last place where the
    // record fits.
    const std::uint64_t untergrenze = n > 70000 ? n - 70000 : 0;
    for (std::uint64_t i = n - 22;; --i) {
        if (daten[i] == 0x50 && daten[i + 1] == 0x4B && daten[i + 2] == 0x05 && daten[i + 3] == 0x06) {
            ende = i;
            break;
        }
        // Tested before the decrement, as i is unsigned and would wrap below 0.
        if (i == untergrenze) break;
    }
    if (!ende) kaputt();

    const std::uint64_t anzahl = u16(daten, *ende + 10);
    if (anzahl > maxEintraege) kaputt();
    std::uint64_t p = u32(daten, *ende + 16);
    for (std::uint64_t e = 0; e < anzahl; ++e) {
        // Offsets are 32-bit fields held in 64 bits, so these sums cannot overflow and the
        // comparison with n is reliable.
        if (p + 46 > n || u32(daten, p) != 0x02014B50) kaputt();
        Eintrag eintrag;
        eintrag.methode = static_cast<std::uint16_t>(u16(daten, p + 10));
        eintrag.crc = static_cast<std::uint32_t>(u32(daten, p + 16));
        eintrag.komprimiert = u32(daten, p + 20);
        eintrag.unkomprimiert = u32(daten, p + 24);
        const std::uint64_t nameLaenge = u16(daten, p + 28);
        const std::uint64_t extraLaenge = u16(daten, p + 30);
        const std::uint64_t kommentarLaenge = u16(daten, p + 32);
        const std::uint64_t kopf = u32(daten, p + 42);
        if (p + 46 + nameLaenge > n) kaputt();
        std::string name = nameDekodieren(daten.substr(p + 46, nameLaenge));
        p += 46 + nameLaenge + extraLaenge + kommentarLaenge;

        if (kopf + 30 > n) kaputt();
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the start of the data has to be worked out from there.
        eintrag.beginn = kopf + 30 + u16(daten, kopf + 26) + u16(daten, kopf + 28);
        if (eintrag.beginn + eintrag.komprimiert > n) kaputt();
        // Other methods are skipped, as the format allows readers to do.
        if (eintrag.methode != 0 && eintrag.methode != 8) continue;
        // A name that occurs twice keeps its last entry.
        eintraege_[std::move(name)] = eintrag;
    }
}

std::vector<std::string> Archiv::namen() const {
    std::vector<std::string> r;
    r.reserve(eintraege_.size());
    for (const auto& [name, e] : eintraege_) r.push_back(name);
    return r;
}

// Hands the unpacked bytes to senke piece by piece and throws at the end if the checksum differs.
// By then senke has seen them all, so what it gathered counts only once this call has returned.
// entpackt_ adds up over calls: reading one entry twice counts twice against the archive limit.
void Archiv::stroemen(const std::string& name, const std::function<void(std::string_view)>& senke) {
    auto it = eintraege_.find(name);
    if (it == eintraege_.end()) kaputt();
    const Eintrag& e = it->second;
    const std::string_view roh = daten_.substr(e.beginn, e.komprimiert);
    std::uint32_t crc = 0;
    auto weiter = [&](std::string_view stueck) {
        crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(stueck.data()), stueck.size()));
        senke(stueck);
    };

    if (e.methode == 0) {
        if (roh.size() > maxEintragGroesse || entpackt_ + roh.size() > maxArchivGroesse) kaputt();
        entpackt_ += roh.size();
        weiter(roh);
    } else if (e.unkomprimiert > 0) {
        if (e.unkomprimiert > maxEintragGroesse || entpackt_ + e.unkomprimiert > maxArchivGroesse) kaputt();
        entpackt_ += e.unkomprimiert;
        z_stream strom{};
        // Negative window bits select raw deflate, as ZIP entries carry no zlib header.
        if (inflateInit2(&strom, -MAX_WBITS) != Z_OK) kaputt();
        // Releases zlib's state on every way out, also when kaputt or senke throws.
        struct Ende {
            z_stream& s;
            ~Ende() { inflateEnd(&s); }
        } ende{strom};
        strom.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(roh.data()));
        // The compressed size comes from a 32-bit field.
        strom.avail_in = static_cast<uInt>(roh.size());
        // Piece by piece, never past the declared size: a lying size fails the checksum.
        std::string puffer(std::min<std::uint64_t>(e.unkomprimiert, 256 * 1024), '\0');
        std::uint64_t rest = e.unkomprimiert;
        std::uint64_t geschrieben = 0;
        while (rest > 0) {
            const std::size_t platz = std::min<std::uint64_t>(rest, puffer.size());
            strom.next_out = reinterpret_cast<Bytef*>(puffer.data());
            strom.avail_out = static_cast<uInt>(platz);
            const int status = inflate(&strom, Z_NO_FLUSH);
            const std::size_t neu = platz - strom.avail_out;
            if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_MEM_ERROR) kaputt();
            if (neu > 0) weiter(std::string_view(puffer.data(), neu));
            geschrieben += neu;
            rest -= neu;
            // No progress means the input has run out; without this exit a cut stream would loop
            // forever. What has arrived until then still has to pass the checksum.
            if (status == Z_STREAM_END || (status == Z_BUF_ERROR && neu == 0)) break;
        }
        if (geschrieben == 0) kaputt();
    }
    if (crc != e.crc) kaputt();
}

std::string Archiv::inhalt(const std::string& name) {
    std::string r;
    stroemen(name, [&](std::string_view stueck) { r.append(stueck); });
    return r;
}

std::map<std::string, std::string> zipEintraege(std::string_view daten) {
    Archiv archiv(daten);
    std::map<std::string, std::string> r;
    for (const std::string& name : archiv.namen()) r.emplace(name, archiv.inhalt(name));
    return r;
}

std::vector<std::vector<std::string>> lesen(std::string_view daten) {
    Archiv archiv(daten);
    std::vector<std::string> strings;
    // Without this entry strings stays empty, and a cell that holds a string index keeps the index
    // as its text.
    if (archiv.enthaelt("xl/sharedStrings.xml")) {
        SharedStringsLeser leser;
        parsen(archiv, "xl/sharedStrings.xml", leser);
        strings = std::move(leser.liste);
    }
    std::string blatt = "xl/worksheets/sheet1.xml";
    if (!archiv.enthaelt(blatt)) {
        blatt.clear();
        for (const std::string& name : archiv.namen())
            if (name.starts_with("xl/worksheets/sheet")) {
                blatt = name;
                break;
            }
        if (blatt.empty()) kaputt();
    }
    BlattLeser leser(strings);
    parsen(archiv, blatt, leser);
    return std::move(leser.zeilen);
}

// Letters alone count, as in gueltigeSpalte, but without a limit: "AA" gives 26, and too long a
// reference sticks at the top of int64 instead of overflowing.
std::int64_t spaltenIndex(std::string_view referenz) {
    std::int64_t d = 0;
    for (char c : referenz)
        if (c >= 'A' && c <= 'Z') d = d > (INT64_MAX - 26) / 26 ? INT64_MAX : d * 26 + (c - 'A' + 1);
    return d > 0 ? d - 1 : 0;
}

std::optional<Tag> datum(std::string_view text) {
    std::string t(text);
    std::replace(t.begin(), t.end(), ',', '.');
    double wert = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), wert);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    // Written as a negated range so that "nan", which from_chars accepts, fails too.
    if (!(wert > 20000 && wert < 800000)) return std::nullopt;
    static const std::int64_t basis = Tag::tageszahl(1899, 12, 30);
    // Day 0 is 30 December 1899: 45356.75 is 5 March 2024, the fraction being the time of day.
    return Tag::ausTageszahl(basis + static_cast<std::int64_t>(std::floor(wert)));
}

// Reads the longest number at the front and ignores the rest, so "12 EUR" gives 12. Digits are
// counted on both sides of the point, so ".5" passes the check below but "." or "+" does not.
std::optional<Dezimal> zahl(std::string_view text) {
    const std::string_view t = Unicode::trimmen(text);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t ziffern = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++ziffern;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++ziffern;
    }
    if (ziffern == 0) return std::nullopt;
    // An exponent counts only when digits follow it ("1e-05"; "12e" reads as 12).
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        const std::size_t anfang = j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
        if (j > anfang) i = j;
    }
    return Dezimal::lesen(t.substr(0, i));
}

// One si may hold several t runs of formatted text; aktuell joins them until the si ends.
void SharedStringsLeser::start(std::string_view name) {
    if (name == "si") {
        inSI = true;
        aktuell.clear();
    } else if (name == "t" && inSI) {
        inT = true;
    }
}

void SharedStringsLeser::ende(std::string_view name) {
    if (name == "t") {
        inT = false;
    } else if (name == "si") {
        // Pushed even when empty, because cells refer to strings by their position.
        liste.push_back(std::move(aktuell));
        aktuell.clear();
        inSI = false;
    }
}

void SharedStringsLeser::zeichen(std::string_view text) {
    if (inT) aktuell.append(text);
}

void BlattLeser::start(std::string_view name, const char** attribute) {
    if (name == "row") {
        zeile.clear();
    } else if (name == "c") {
        std::string_view r, t;
        for (const char** a = attribute; a && *a; a += 2) {
            if (std::strcmp(a[0], "r") == 0) r = a[1];
            else if (std::strcmp(a[0], "t") == 0) t = a[1];
        }
        // A missing r leaves the reference empty and puts the cell in column 0.
        const auto s = gueltigeSpalte(r);
        if (!s) {
            ungueltig = true;
            return;
        }
        spalte = *s;
        typ = t;
        wert.clear();
    } else if (name == "v") {
        inV = true;
    } else if (name == "t") {
        inT = true;
    }
}

void BlattLeser::ende(std::string_view name) {
    if (name == "v") {
        inV = false;
    } else if (name == "t") {
        inT = false;
    } else if (name == "c") {
        std::optional<std::int64_t> index;
        if (typ == "s") index = ganzzahl(wert);
        // An index that is unreadable, negative or past the list leaves the cell with its raw
        // text.
        if (index && *index >= 0 && static_cast<std::uint64_t>(*index) < strings.size())
            zeile.emplace_back(spalte, strings[static_cast<std::size_t>(*index)]);
        else
            zeile.emplace_back(spalte, std::move(wert));
        wert.clear();
    } else if (name == "row") {
        // Cells usually come in column order; a later cell of a column replaces an earlier one.
        std::int64_t hoechste = -1;
        for (const auto& [s, text] : zeile) hoechste = std::max(hoechste, s);
        const std::size_t breite = static_cast<std::size_t>(hoechste + 1);
        // Gaps count as cells: a row whose only cell is in column 100 counts 101, an empty row 1.
        // The check comes before the allocation, so a short file cannot demand a huge table.
        zellen += std::max<std::size_t>(breite, 1);
        if (zellen > maxZellen) {
            ungueltig = true;
            return;
        }
        std::vector<std::string> r(breite);
        for (auto& [s, text] : zeile) r[static_cast<std::size_t>(s)] = std::move(text);
        // Rows are appended in file order; row numbers left out in the sheet give no empty rows.
        zeilen.push_back(std::move(r));
        zeile.clear();
    }
}

void BlattLeser::zeichen(std::string_view text) {
    // Text outside v and t, such as a formula in f, is ignored.
    if (inV || inT) wert.append(text);
}

}  // namespace XLSX
