#pragma once
// Savings plans ("Sparplaene.csv" in the accounts folder): a monthly contribution into one account,
// booked on a fixed day or mirrored from the giro debits that pay it. Computes the missing rows of
// an account and books them into its file; keeps no state.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/Konto.h"

struct Sparplan {
    std::string datei;  // the account file receiving the contributions
    Dezimal betrag;
    std::int64_t tag = 1;  // day of the month of a scheduled contribution, 1 to 31
    Tag ab;                // first day that counts
    std::string text;
    std::string giroMuster;  // empty for a scheduled plan

    bool operator==(const Sparplan&) const = default;
};

struct Sparplaene {
    std::vector<Sparplan> liste;

    static constexpr std::string_view dateiname = "Sparplaene.csv";
    // A scheduled plan that would span more months books nothing.
    static constexpr std::int64_t maxMonate = 600;

    // "Sparplaene.csv" of the accounts folder, read under the lock; nothing when missing or unreadable.
    static std::vector<Sparplan> lesen(const KontenOrdner& ordner);
    // Rows that cannot be read, and rows whose file is no bare name, are skipped.
    static std::vector<Sparplan> ausTabelle(const Tabelle& tabelle);
    static Tabelle alsTabelle(const std::vector<Sparplan>& plaene);

    // The contribution rows the account lacks up to today, in the column order of account files.
    // A closed account gets no row after its last booking day, which would open it again.
    static std::vector<Zeile> einzahlungenBuchen(const Konto& konto, const Tag& heute,
                                                 const std::vector<Konto>& giroKonten,
                                                 const std::vector<Sparplan>& plaene);

    // Books the due contributions into the account file as it is on disk now: under the file's lock
    // the file is read again, its rows computed against it and written with a backup. Whether it
    // wrote; a missing file books nothing. Throws DateiFehler or ImportFehler.
    static bool buchen(const KontenOrdner& ordner, std::string_view datei, const Tag& heute,
                       const std::vector<Konto>& giroKonten, const std::vector<Sparplan>& plaene,
                       std::chrono::system_clock::time_point jetzt);

    // The file's bytes with every "File" cell naming `alt` turned into `neu`; everything else stays
    // byte for byte. Nothing when no cell names `alt`.
    static std::optional<std::string> kontoUmbenennen(std::string_view bytes, std::string_view alt,
                                                      std::string_view neu);
    // The same on the accounts folder's file, under its lock; whether it changed. Throws DateiFehler.
    static bool kontoUmbenennen(const KontenOrdner& ordner, std::string_view alt, std::string_view neu);

    bool operator==(const Sparplaene&) const = default;
};
