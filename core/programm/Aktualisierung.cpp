/*
 * Reads the JSON version file of the update check and compares version texts. lesen needs a
 * non-empty "version" and a download address that resolves, and gives nothing otherwise; the note
 * may be missing. versionsTeile cuts a text at its dots and has teilVon turn the pieces into
 * numbers. istNeuer compares those numbers from left to right, so "2.10" is newer than "2.9",
 * which a plain text comparison would deny.
 */
#include "core/programm/Aktualisierung.h"

#include <utf8proc.h>

#include <charconv>

#include "core/basis/Json.h"
#include "plattform/Netz.h"

namespace {

bool istRand(char z) { return z == 'v' || z == 'V' || z == ' '; }

// Wider than what from_chars accepts: "²" counts as a number too. It therefore stays in the run
// and turns the whole part into 0, so "2²" gives 0 while "2a" gives 2.
bool istZahlzeichen(utf8proc_int32_t cp) {
    auto k = utf8proc_category(cp);
    return k == UTF8PROC_CATEGORY_ND || k == UTF8PROC_CATEGORY_NL || k == UTF8PROC_CATEGORY_NO;
}

// The part of one piece: its leading run of user-perceived characters that are
// numbers, read as a decimal integer; 0 when the run is empty, holds other
// digits than 0–9 or leaves the 64-bit range.
std::int64_t teilVon(std::string_view stueck) {
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(stueck.data());
    const auto n = static_cast<utf8proc_ssize_t>(stueck.size());
    utf8proc_ssize_t pos = 0, laufEnde = 0;
    utf8proc_int32_t vorher = -1, zustand = 0;
    bool amAnfang = true;
    while (pos < n) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t l = utf8proc_iterate(p + pos, n - pos, &cp);
        // Bytes that are not valid UTF-8 end the run; the characters before them still count.
        if (l <= 0) {
            laufEnde = pos;
            break;
        }
        // The category is tested at the start of a character only, so a combining mark after a
        // digit stays in the run and later makes from_chars stop early. amAnfang skips the break
        // test while vorher holds no code point yet.
        if (amAnfang || utf8proc_grapheme_break_stateful(vorher, cp, &zustand)) {
            // A new character begins; the one before was a number.
            laufEnde = pos;
            if (!istZahlzeichen(cp)) break;
            amAnfang = false;
        }
        vorher = cp;
        pos += l;
        // laufEnde otherwise moves only when a next character begins; without this line "10" would
        // be read as 1.
        laufEnde = pos == n ? pos : laufEnde;
    }
    std::string_view lauf = stueck.substr(0, static_cast<std::size_t>(laufEnde));
    std::int64_t wert = 0;
    auto [ende, fehler] = std::from_chars(lauf.data(), lauf.data() + lauf.size(), wert);
    if (lauf.empty() || fehler != std::errc() || ende != lauf.data() + lauf.size()) return 0;
    return wert;
}

const std::string* textVon(const nlohmann::json& objekt, std::string_view schluessel) {
    const nlohmann::json* wert = Json::feld(objekt, schluessel);
    // get_ptr gives null for a value that is no string, so a number under "url" is treated like a
    // missing key and "datei" is tried.
    return wert ? wert->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

std::vector<std::int64_t> Aktualisierung::versionsTeile(std::string_view text) {
    while (!text.empty() && istRand(text.front())) text.remove_prefix(1);
    while (!text.empty() && istRand(text.back())) text.remove_suffix(1);
    std::vector<std::int64_t> teile;
    while (!text.empty()) {
        auto punkt = text.find('.');
        std::string_view stueck = text.substr(0, punkt);
        // Empty pieces are dropped, not counted as 0: "1..2" gives 1, 2.
        if (!stueck.empty()) teile.push_back(teilVon(stueck));
        if (punkt == std::string_view::npos) break;
        text.remove_prefix(punkt + 1);
    }
    return teile;
}

bool Aktualisierung::istNeuer(std::string_view a, std::string_view b) {
    const auto pa = versionsTeile(a), pb = versionsTeile(b);
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // The shorter version is filled up with zeros, so "2" and "2.0" are equal and neither is
        // newer.
        std::int64_t x = i < pa.size() ? pa[i] : 0;
        std::int64_t y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

std::optional<Aktualisierung> Aktualisierung::lesen(std::string_view bytes, std::string_view adresse) {
    const auto gelesen = Json::lesen(bytes);
    if (!gelesen || !gelesen->is_object()) return std::nullopt;
    // The text pointers below point into gelesen, which must live until the return statement has
    // copied them.
    const nlohmann::json& json = *gelesen;

    const std::string* version = textVon(json, "version");
    if (!version || version->empty()) return std::nullopt;
    const std::string* download = textVon(json, "url");
    if (!download) download = textVon(json, "datei");
    if (!download) return std::nullopt;
    auto datei = Netz::aufloesen(adresse, *download);
    if (!datei) return std::nullopt;
    const std::string* hinweis = textVon(json, "notes");
    if (!hinweis) hinweis = textVon(json, "hinweis");

    return Aktualisierung{*version, std::move(*datei), hinweis ? *hinweis : std::string()};
}
