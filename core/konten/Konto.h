#pragma once
// One account file in memory: its table and the bookings read from it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/konten/Buchung.h"
#include "core/basis/Dezimal.h"
#include "core/basis/Geteilt.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"

struct Konto {
    std::string dateiname;
    Geteilt<Tabelle> tabelle;  // shared by copies of the account and by import plans
    std::vector<Buchung> buchungen;  // one per data row, in row order
    bool geschlossen = false;

    // Account and depot files are refused beyond this size.
    static constexpr std::size_t maxDateiGroesse = 50u * 1024u * 1024u;

    static Konto ausTabelle(std::string dateiname, Tabelle tabelle);
    // An empty account table: the nine standard columns, ";", CR LF, no byte-order mark.
    static Konto neu(std::string dateiname);
    static Tabelle neueTabelle();
    // Reads the file directly (not coordinated); throws DateiFehler or ImportFehler.
    static Konto ausDatei(const std::filesystem::path& pfad);
    // The columns that make an account file's first row its header, whatever a booking text says.
    static const std::vector<std::string>& kopfSpalten();

    // "Konto_" + bank + "_" + kind + "_" + owner + ".csv", blanks inside a part turned into "-".
    static std::string dateinameBauen(std::string_view bank, std::string_view art, std::string_view inhaber);
    // Words of a name part, split at " ", "_" and "/".
    static std::vector<std::string> namensWoerter(std::string_view text);
    // A typed name as a file name with the prefix ("Konto_" or "Depot_"); empty when nothing is left.
    static std::string dateinameNormalisieren(std::string_view text, std::string_view praefix);

    // "Commerzbank Giro Haushalt" for Konto_Commerzbank_Giro_Haushalt.csv.
    std::string name() const;
    // The file name without ".csv" and "Konto_".
    std::string namensteil() const;

    // IBANs found in at least `anteil` of the rows.
    static std::set<std::string> ibansInZeilen(const std::vector<Zeile>& zeilen, double anteil);
    std::set<std::string> ibans() const;
    std::optional<std::string> iban() const;

    Dezimal summe() const;
    // -1 for American Express files, whose exports carry the other sign.
    Dezimal vorzeichen() const;
    bool vorzeichenUmgekehrt() const;
    Dezimal saldo() const;
    // Stored amounts of the bookings on or before the day; undated bookings count as 1 January 9999.
    Dezimal saldoBis(const Tag& tag) const;
    // Balance after each booking, indexed by the booking's id.
    std::vector<Dezimal> laufendeSalden() const;
    std::optional<Tag> erstesDatum() const;
    std::optional<Tag> letztesDatum() const;

    // The bookings that match a search query, in row order.
    std::vector<Buchung> treffer(std::string_view anfrage) const;

    bool operator==(const Konto&) const = default;
};
