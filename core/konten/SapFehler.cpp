/*
 * Builds the two errors a pension screenshot reading can end in, each with its fixed message;
 * uncertain rows travel along as data.
 */
#include "core/konten/SapFehler.h"

SapFehler::SapFehler(Fall fall, const std::string& meldung, std::vector<std::string> zeilen)
    : FehlerMitFall(fall, meldung), zeilen_(std::move(zeilen)) {}

SapFehler SapFehler::unsicher(std::vector<std::string> zeilen) {
    std::string text = "Die Texterkennung ist bei diesen Zeilen unsicher, es wurde nichts \u00fcbernommen:\n";
    // The newline goes between rows only, and the text must be complete before the rows are moved
    // out below.
    for (std::size_t i = 0; i < zeilen.size(); ++i) text += (i ? "\n" : "") + zeilen[i];
    return SapFehler(Fall::unsicher, text, std::move(zeilen));
}

SapFehler SapFehler::keineTabelle() {
    return SapFehler(Fall::keineTabelle,
                     "Im Bild wurde keine Tabelle \u201EAbsicherungszeitraum\u201C erkannt.", {});
}
