#pragma once
// The per-account settings of "Konten.csv": kind, archive flag, payout form and pension factor.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/konten/Konto.h"
#include "core/konten/Kontoart.h"
#include "core/basis/Tabelle.h"

struct KontoEinstellung {
    std::string datei;
    Kontoart art = Kontoart::giro;
    bool archiviert = false;
    std::optional<Auszahlungsart> auszahlung;
    std::optional<Dezimal> rentenfaktor;  // guaranteed monthly pension per 10,000 euros

    bool operator==(const KontoEinstellung&) const = default;
};

struct KontoGruppe {
    std::string titel;
    std::optional<Kontoart> art;  // none for "Archiv"
    std::vector<Konto> konten;

    bool operator==(const KontoGruppe&) const = default;
};

struct KontenEinstellungen {
    std::vector<KontoEinstellung> eintraege;  // file order; two rows for one file stay two

    static constexpr std::string_view dateiname = "Konten.csv";
    static constexpr std::array<std::string_view, 3> kopf = {"File", "Type", "Archived"};

    static KontenEinstellungen lesen(const Tabelle& tabelle);
    Tabelle schreiben() const;

    // The user's change from `vorher` (what was shown) to `nachher`, applied to the table of the
    // file as it is (empty: there is no file). A field is written only where the change set it,
    // into the first row of its file; rows nobody changed stay as they are, also those of files
    // that are missing for now, and so do columns this program does not know. An entry the file
    // lacks is added when it is new or changed; where the shown order of entries changed, their
    // rows take each other's places; an entry `nachher` no longer holds takes its file's rows.
    static Tabelle aenderungAnwenden(Tabelle datei, const KontenEinstellungen& vorher,
                                     const KontenEinstellungen& nachher);
    // Every row naming the old file names the new one; untouched otherwise.
    static Tabelle umbenennenIn(Tabelle datei, std::string_view alt, std::string_view neu);

    // Entries of existing files in their order, then new entries for the other accounts by display name.
    std::vector<KontoEinstellung> abgleichen(const std::vector<Konto>& konten) const;
    // The named accounts take each other's places; unchanged when the order names a file twice.
    std::vector<KontoEinstellung> neuOrdnen(const std::vector<std::string>& reihenfolge,
                                            const std::vector<Konto>& konten) const;
    // One group per kind of open accounts, then "Archiv"; empty groups left out.
    std::vector<KontoGruppe> gruppen(const std::vector<Konto>& konten) const;

    std::optional<Dezimal> rentenfaktor(std::string_view datei) const;
    KontenEinstellungen rentenfaktorSetzen(std::string_view datei, std::optional<Dezimal> faktor) const;
    Auszahlungsart auszahlung(std::string_view datei) const;
    KontenEinstellungen auszahlungSetzen(std::string_view datei, std::optional<Auszahlungsart> art) const;
    KontenEinstellungen artSetzen(std::string_view datei, Kontoart art) const;
    // Every entry of the old file gets the new name.
    KontenEinstellungen umbenennen(std::string_view alt, std::string_view neu) const;

    bool operator==(const KontenEinstellungen&) const = default;
};
