#pragma once
// The company-pension account: one row per coverage period, a contribution booked on the period's
// end day with the period's other figures in eight extra columns. The periods are read from the
// words that text recognition found in a screenshot of the statement's table, by position alone;
// every row must pass its sum test, or nothing is taken.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/konten/OCRWort.h"
#include "core/konten/SapFehler.h"

namespace SapBetriebsrente {

// One coverage period of the company pension.
struct Zeitraum {
    Tag von;
    Tag bis;
    Dezimal bezuege;
    Dezimal beitragGesamt;
    Dezimal buRente;
    std::string buStufe;
    Dezimal buBeitrag;
    Dezimal todesfall;
    std::string hbStufe;
    Dezimal hbBeitrag;
    Dezimal altersversorgung;

    bool operator==(const Zeitraum&) const = default;
};

inline constexpr std::string_view dateiname = "Konto_SAP_Betriebsrente_Ulvard.csv";
inline constexpr std::string_view titel = "SAP Betriebsrente";
// The nine columns of account files and the eight pension columns.
const Zeile& kopf();
// The first note of every plan read from a screenshot.
inline constexpr std::string_view summenHinweis =
    "Aus dem Bild per Texterkennung gelesen; jede Zeile hat die Summenprobe (Beitrag gesamt = "
    "Berufsunf\u00e4higkeit + Hinterbliebene + Alter) bestanden.";

// --- reading a screenshot ------------------------------------------------------

// What a reading gives: the periods top to bottom and notes on what was repaired.
struct Lesung {
    std::vector<Zeitraum> zeitraeume;
    std::vector<std::string> hinweise;
    bool operator==(const Lesung&) const = default;
};

// One table cell as read: an amount ("1234.56") or a level ("Max."), and whether it stood upside down.
struct Zelle {
    std::string text;
    bool kopfstehend = false;
    bool operator==(const Zelle&) const = default;
};

// Rebuilds the table from all passes; throws SapFehler.
Lesung lesen(const std::vector<OCRLesung>& durchgaenge);
std::vector<Zeitraum> zeitraeume(const std::vector<OCRLesung>& durchgaenge);
std::vector<Zeitraum> zeitraeume(const OCRLesung& woerter);

std::optional<Tag> datum(std::string_view text);
// "1234,56" or "1234.56"; no thousands separators.
std::optional<Dezimal> betrag(std::string_view text);
// "Max.", "Min." or "Ind.".
std::optional<std::string> stufe(std::string_view text);
// An amount read upside down, turned back ("00'SZ1" gives "125.00").
std::optional<std::string> zurueckdrehen(std::string_view text);
std::optional<Zelle> zelle(std::string_view text);
// Total (cell 1) = disability (4) + survivors (7) + old age (8), within 2 cents; passes when one is unread.
bool summeStimmt(const std::array<std::optional<std::string>, 9>& zellen);

// --- account rows ----------------------------------------------------------------

// The 17-cell account row of one period.
Zeile kontoZeile(const Zeitraum& zeitraum);
// The rows of the periods, ordered by start day.
std::vector<Zeile> kontoZeilen(std::vector<Zeitraum> zeitraeume);
// The preview line of a row: "01.01.12024 bis 31.12.12024: 1.234,50 €".
std::string zeilenText(const Zeile& zeile);
// The key of a row in a full import: its start day.
std::string schluessel(const Zeile& zeile);

}  // namespace SapBetriebsrente
