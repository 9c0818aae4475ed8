/*
 * Turns a table row into a booking with parsed dates and amount, keeping the raw cells beside
 * them.
 */
#include "core/Buchung.h"

#include <utility>

#include "core/Werte.h"

Buchung Buchung::ausZeile(std::int64_t index, Zeile zellen) {
    Buchung b;
    b.id = index;
    // Short rows are allowed: a field whose cell is missing or unreadable keeps its default.
    if (zellen.size() >= 2) b.datum = datumLesen(zellen[1]);
    if (zellen.size() >= 3) b.wertstellung = datumLesen(zellen[2]);
    if (zellen.size() >= 6) {
        if (auto text = Werte::betragNormalisieren(zellen[5]))
            if (auto wert = Werte::dezimal(*text)) b.betrag = *wert;
    }
    // Moved last, because the parsing above still reads the cells.
    b.zellen = std::move(zellen);
    return b;
}

std::optional<Tag> Buchung::datumLesen(std::string_view zelle) {
    if (auto tag = Werte::datumLesen(zelle)) return tag;
    return Werte::datumErkennen(zelle);
}

const std::string& Buchung::zelle(std::size_t position) const {
    // Static, so that the returned reference stays valid for a position past the end.
    static const std::string leer;
    return position < zellen.size() ? zellen[position] : leer;
}

std::size_t std::hash<Buchung>::operator()(const Buchung& b) const noexcept {
    std::size_t h = std::hash<std::int64_t>()(b.id);
    auto mischen = [&h](std::size_t x) { h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const auto& z : b.zellen) mischen(std::hash<std::string>()(z));
    mischen(b.datum ? std::hash<Tag>()(*b.datum) : 0);
    mischen(b.wertstellung ? std::hash<Tag>()(*b.wertstellung) : 1);
    mischen(std::hash<Dezimal>()(b.betrag));
    return h;
}
