/*
 * Builds each import error together with its finished German message. The factories for amounts
 * and columns also store the offending text or column names, which operator== compares besides the
 * case.
 */
#include "core/basis/ImportFehler.h"

ImportFehler ImportFehler::betrag(const std::string& text) {
    ImportFehler f(Fall::betrag, "Unbekanntes Betragsformat: \xE2\x80\x9E" + text + "\xE2\x80\x9C");
    f.text_ = text;
    return f;
}

ImportFehler ImportFehler::keineBetragsspalte(const std::vector<std::string>& spalten) {
    std::string namen;
    for (std::size_t i = 0; i < spalten.size(); ++i) {
        // The separator goes before each name but the first, so none trails; an empty list leaves
        // the brackets in the message without names.
        if (i > 0) namen += ", ";
        namen += spalten[i];
    }
    ImportFehler f(Fall::keineBetragsspalte, "Keine Betragsspalte gefunden (Spalten: " + namen + ")");
    f.spalten_ = spalten;
    return f;
}

ImportFehler ImportFehler::leer() { return ImportFehler(Fall::leer, "Die Datei enth\xC3\xA4lt keine Buchungen."); }

ImportFehler ImportFehler::budgetExport() {
    return ImportFehler(Fall::budgetExport,
                        "Das ist ein Budget-Export (Ausgaben), kein Bank-Export. Ausgaben kommen in einer "
                        "sp\xC3\xA4teren Version.");
}

ImportFehler ImportFehler::unbekannteKodierung() {
    return ImportFehler(Fall::unbekannteKodierung, "Die Datei ist nicht als UTF-8 lesbar.");
}

ImportFehler ImportFehler::zuVieleZellen(std::size_t grenze) {
    std::string zahl = std::to_string(grenze);
    // Sets thousands dots from the right: 10000000 gets one at index 5, then at 2, giving
    // 10.000.000. The index is signed because it drops below zero for short numbers.
    for (auto i = static_cast<std::ptrdiff_t>(zahl.size()) - 3; i > 0; i -= 3) zahl.insert(static_cast<std::size_t>(i), ".");
    return ImportFehler(Fall::zuVieleZellen, "Die Datei hat mehr als " + zahl + " Zellen und wird nicht gelesen.");
}

bool ImportFehler::operator==(const ImportFehler& b) const {
    if (fall() != b.fall()) return false;
    switch (fall()) {
        case Fall::betrag:
            return text_ == b.text_;
        case Fall::keineBetragsspalte:
            return spalten_ == b.spalten_;
        default:
            // Other cases are equal by case alone, so two zuVieleZellen errors with different
            // limits match.
            return true;
    }
}
