// Rows of the two bank-export layouts the import benchmarks read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/BenchHilfe.h"

namespace bankzeilen {

using benchhilfe::Zufall;

// Generates rows for two export layouts out of shared random cells. Both row functions have the
// same signature, so a caller can pass either one as a function pointer; the giro one ignores the
// row number. The cells of a row must stay in the order of its header, 8 for giro and 11 for the
// general layout. Each draw advances the caller's generator, so adding or moving one changes the
// data that follows.
inline std::string betrag(Zufall& z) {
    char t[32];
    const char* vorzeichen = z.bis(4) == 0 ? "" : "-";
    const int euro = z.bis(3000), cent = z.bis(100);
    // Writes German notation: 2345 euros and 7 cents become "2.345,07". The %03d keeps the zeros
    // of the last group, as in "1.005".
    if (euro >= 1000)
        std::snprintf(t, sizeof t, "%s%d.%03d,%02d", vorzeichen, euro / 1000, euro % 1000, cent);
    else
        std::snprintf(t, sizeof t, "%s%d,%02d", vorzeichen, euro, cent);
    return t;
}

inline std::string datum(Zufall& z) {
    char t[16];
    // Days stop at 28, so the date exists in every month.
    std::snprintf(t, sizeof t, "%02d.%02d.%04d", 1 + z.bis(28), 1 + z.bis(12), 2015 + z.bis(10));
    return t;
}

inline const char* text(Zufall& z) {
    static const char* const texte[] = {
        "REWE Markt GmbH//Musterstadt/DE Kartenzahlung", "Gehalt Muster GmbH", "Miete Hausverwaltung Beispiel",
        "Stadtwerke Musterstadt Abschlag Strom", "Amazon EU S.a.r.l. Bestellung 302-1234567-7654321"};
    // The bound must match the number of texts above.
    return texte[z.bis(5)];
}

// Commerzbank's giro layout, about 120 bytes a row.
inline const char* const giroKopf =
    "Buchungstag;Wertstellung;Umsatzart;Buchungstext;Betrag;W\xC3\xA4hrung;IBAN Kontoinhaber;Kategorie\r\n";

inline std::string giroZeile(Zufall& z, std::size_t) {
    const auto d = datum(z);
    const char* t = text(z);
    return d + ";" + d + ";Lastschrift;" + t + ";" + betrag(z) + ";EUR;DE02120300000000202051;Lebensmittel\r\n";
}

// A general export with every cell quoted, names found through synonyms, about 190 bytes a row.
inline const char* const allgemeinKopf =
    "\"Buchungsdatum\";\"Wertstellung\";\"Status\";\"Zahlungspflichtige*r\";"
    "\"Zahlungsempf\xC3\xA4nger*in\";\"Verwendungszweck\";\"Umsatztyp\";\"IBAN\";"
    "\"Betrag (\xE2\x82\xAC)\";\"Gl\xC3\xA4ubiger-ID\";\"Mandatsreferenz\"\r\n";

// The mandate references repeat after 97 rows, while the invoice number is new in each row.
inline std::string allgemeinZeile(Zufall& z, std::size_t i) {
    const auto d = datum(z);
    const char* t = text(z);
    return "\"" + d + "\";\"" + d + "\";\"Gebucht\";\"Erika Mustermann\";\"" + t + "\";\"Rechnung " +
           std::to_string(i) + "\";\"Ausgang\";\"DE89370400440532013000\";\"" + betrag(z) + "\";\"\";\"M-" +
           std::to_string(i % 97) + "\"\r\n";
}

}  // namespace bankzeilen
