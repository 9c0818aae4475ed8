#pragma once
// The small Markdown dialect of list notes: headings, paragraphs, list items with
// check boxes, pipe tables with euro sums, rules. Pure functions; any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"

namespace Markdown {

enum class Ausrichtung { links, mitte, rechts };

struct Punkt {
    std::string text;
    // No box: nothing; "[ ]": false; "[x]" or "[X]": true.
    std::optional<bool> erledigt;
    std::optional<std::int64_t> nummer;
    std::int64_t ebene = 0;
    // Index of the item's line in zeilen(text).
    std::int64_t zeile = 0;

    bool operator==(const Punkt&) const = default;
};

struct Tabelle {
    std::vector<std::string> kopf;
    std::vector<Ausrichtung> ausrichtung;
    // Every row has as many cells as kopf.
    std::vector<std::vector<std::string>> zeilen;
    // Column index to the euro sum of the column; columns that do not qualify are missing.
    std::map<std::int64_t, Dezimal> summen;

    bool operator==(const Tabelle&) const = default;
};

struct Block {
    enum class Art { ueberschrift, absatz, liste, tabelle, trenner };
    Art art = Art::absatz;
    std::int64_t ebene = 0;     // ueberschrift
    std::string text;           // ueberschrift, absatz
    std::vector<Punkt> punkte;  // liste
    Tabelle tabelle;            // tabelle

    static Block ueberschrift(std::int64_t ebene, std::string text);
    static Block absatz(std::string text);
    static Block liste(std::vector<Punkt> punkte);
    static Block tabelleBlock(Tabelle tabelle);
    static Block trenner();

    bool operator==(const Block&) const = default;
};

// A total of like-named summed columns across the tables of one note.
struct Gesamtsumme {
    std::string titel;
    Dezimal summe;
    std::int64_t anzahl = 0;  // amount cells that went into it

    bool operator==(const Gesamtsumme&) const = default;
};

// CR LF becomes LF, then the text is split at every LF (a final LF gives a final empty line).
std::vector<std::string> zeilen(std::string_view text);

std::vector<Block> lesen(std::string_view text);
std::vector<Gesamtsumme> gesamtsummen(const std::vector<Block>& bloecke);
// The text with the check box of the item on that line flipped, or the text unchanged.
std::string umschalten(std::string_view text, std::int64_t zeile);
// The text with the item's text on that line replaced, or the text unchanged.
std::string textSetzen(std::string_view text, std::int64_t zeile, std::string_view neu);
// "1.234,50 €", "-12€", "**7,05 €**"; nothing for anything else.
std::optional<Dezimal> euroBetrag(std::string_view zelle);

// The parser's steps, on a trimmed line unless said otherwise.
struct Ueberschrift {
    std::int64_t ebene = 0;
    std::string text;
};
std::optional<Ueberschrift> ueberschriftLesen(std::string_view zeile);
std::vector<std::string> zellen(std::string_view zeile);
std::optional<std::vector<Ausrichtung>> ausrichtungLesen(std::string_view zeile);
// On the untrimmed line.
std::optional<Punkt> punktLesen(std::string_view zeile, std::int64_t index);
std::map<std::int64_t, Dezimal> spaltensummen(const std::vector<std::vector<std::string>>& zeilen,
                                              std::size_t breite);

}  // namespace Markdown
