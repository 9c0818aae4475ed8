/*
 * Pairs each import failure case with its message: the constructor is private, so outside code
 * gets new errors from the static factories.
 */
#pragma once
// Errors of reading an input file, with their German messages.
#include <string>
#include <vector>

#include "plattform/Fehler.h"

enum class ImportFehlerFall { betrag, keineBetragsspalte, leer, budgetExport, unbekannteKodierung, zuVieleZellen };

class ImportFehler : public FehlerMitFall<ImportFehlerFall> {
public:
    static ImportFehler betrag(const std::string& text);
    static ImportFehler keineBetragsspalte(const std::vector<std::string>& spalten);
    static ImportFehler leer();
    static ImportFehler budgetExport();
    static ImportFehler unbekannteKodierung();
    static ImportFehler zuVieleZellen(std::size_t grenze);

    std::string errorDescription() const { return what(); }
    // This and spalten() return references into the error itself, so copy them if they must
    // outlive it.
    const std::string& text() const { return text_; }
    const std::vector<std::string>& spalten() const { return spalten_; }

    bool operator==(const ImportFehler& b) const;

private:
    // Passes on only case and message; text_ and spalten_ start empty until a factory fills them.
    ImportFehler(Fall f, const std::string& meldung) : FehlerMitFall(f, meldung) {}
    std::string text_;
    std::vector<std::string> spalten_;
};
