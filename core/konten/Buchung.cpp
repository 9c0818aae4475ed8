/*
 * Builds a booking from a table row by parsing its date and amount cells while keeping the row
 * itself by shared pointer. Both parsers try a narrow form first and fall back to more lenient
 * readers in Werte. The hash mixes in every field that the defaulted equality compares.
 */
#include "core/konten/Buchung.h"

#include <utility>

#include "core/basis/Werte.h"

Buchung Buchung::ausZeile(std::int64_t index, Zeile zellen) { return ausZeile(index, Zellen(std::move(zellen))); }

Buchung Buchung::ausZeile(std::int64_t index, Zellen zellen) {
    Buchung b;
    b.id = index;
    const Zeile& z = zellen;
    // Short rows are allowed: with five cells both dates are read and the amount stays 0.
    if (z.size() >= 2) b.datum = datumLesen(z[1]);
    if (z.size() >= 3) b.wertstellung = datumLesen(z[2]);
    if (z.size() >= 6) b.betrag = betragLesen(z[5]);
    b.zellen = std::move(zellen);
    return b;
}

std::optional<Tag> Buchung::datumLesen(std::string_view zelle) {
    if (auto tag = Werte::datumLesen(zelle)) return tag;
    return Werte::datumErkennen(zelle);
}

Dezimal Buchung::betragLesen(std::string_view t) {
    // The euro text of account files: "-", digits grouped by ".", "," and two places, " €".
    // Anything else goes the general way.
    std::size_t p = 0;
    const bool negativ = !t.empty() && t[0] == '-';
    if (negativ) ++p;
    __int128 mantisse = 0;
    std::size_t ziffern = 0, gruppe = 0;
    bool punkt = false, form = p < t.size() && t[p] >= '0' && t[p] <= '9';
    for (; form && p < t.size() && t[p] != ','; ++p) {
        if (t[p] >= '0' && t[p] <= '9') {
            mantisse = mantisse * 10 + (t[p] - '0');
            ++ziffern;
            // The first group may hold one to three digits, later ones exactly three, so
            // "1234.567,00" leaves this path.
            ++gruppe;
        } else if (t[p] == '.' && (punkt ? gruppe == 3 : gruppe <= 3)) {
            punkt = true;
            gruppe = 0;
        } else {
            form = false;
        }
    }
    // The length test must precede the reads of t[p] to t[p + 2], which would otherwise run past
    // the end of a cell such as "12".
    form = form && ziffern <= 30 && (!punkt || gruppe == 3) && p + 3 <= t.size() && t[p] == ',' &&
           t[p + 1] >= '0' && t[p + 1] <= '9' && t[p + 2] >= '0' && t[p + 2] <= '9';
    if (form) {
        const std::string_view rest = t.substr(p + 3);
        if (rest.empty() || rest == " \xE2\x82\xAC" || rest == "\xE2\x82\xAC") {
            // For "-1.234,56 €" the mantissa goes from 1234 to 123456 and is negated, giving
            // -1234.56 at scale 2.
            mantisse = mantisse * 100 + (t[p + 1] - '0') * 10 + (t[p + 2] - '0');
            return Dezimal::ausMantisse(negativ ? -mantisse : mantisse, 2);
        }
    }
    return Werte::betragOderNull(t);
}

Zelltext Buchung::zelle(std::size_t position) const { return position < zellen.size() ? zellen[position] : Zelltext(); }

std::size_t std::hash<Buchung>::operator()(const Buchung& b) const noexcept {
    std::size_t h = std::hash<std::int64_t>()(b.id);
    auto mischen = [&h](std::size_t x) { h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const auto& z : b.zellen) mischen(std::hash<std::string>()(z));
    mischen(b.datum ? std::hash<Tag>()(*b.datum) : 0);
    // A missing value date mixes in 1, a missing date 0.
    mischen(b.wertstellung ? std::hash<Tag>()(*b.wertstellung) : 1);
    mischen(std::hash<Dezimal>()(b.betrag));
    return h;
}
