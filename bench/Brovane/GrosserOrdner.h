// The large shared folder of the window benchmarks: 10,000 tasks and 12 accounts of
// 10,000 bookings each, dated around one fixed day.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchHilfe.h"
#include "core/aufgaben/AufgabenCSV.h"
#include "core/basis/CSV.h"

namespace benchhilfe {

// Builds the same tasks and account bookings on each run, since the values come from the loop
// index and this fixed day and not from the clock or a random source. grossenOrdnerFuellen creates
// the folders, then writes the task list as one CSV file and calls kontoSchreiben once per
// account.
inline const Tag heute = *Tag::init(2026, 12, 16);

inline std::vector<Aufgabe> aufgaben(std::size_t anzahl) {
    std::vector<Aufgabe> liste;
    liste.reserve(anzahl);
    for (std::size_t i = 0; i < anzahl; ++i) {
        Aufgabe a;
        a.id = aufgabenId(i);
        a.titel = "Aufgabe Nummer " + std::to_string(i);
        if (i % 4 == 0) a.details = "Notizen; zweite Zeile\n- [ ] eins\n- [x] zwei";
        if (i % 3 == 0) a.wichtigkeit = 3;
        // The cast comes before the subtraction because an unsigned i % 900 - 600 would wrap below
        // zero. i = 1 gives 599 days before heute, i = 899 gives 299 days after; every tenth task
        // stays undated.
        if (i % 10 != 0) a.datum = heute.plusTage(static_cast<std::int64_t>(i % 900) - 600);
        a.kategorien = {"Haus", i % 2 ? "Garten" : "Keller"};
        if (i % 9 == 0) {
            a.erledigt = true;
            a.erledigtAm = "2024-03-05";
        }
        liste.push_back(std::move(a));
    }
    return liste;
}

// One account file of `anzahl` bookings, newest last, in the form the program writes.
inline void kontoSchreiben(const std::filesystem::path& datei, const std::string& name, int anzahl) {
    // Indexed by t.wochentag(), so the order has to match its numbering.
    static const char* tage[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    std::ofstream aus(datei, std::ios::binary);
    aus << "Konto;Datum;Wertstellung;Art;Beschreibung;Betrag;Währung;Gegenpartei;Referenz\n";
    for (int i = 0; i < anzahl; ++i) {
        // Ten bookings share a day: with 10,000 of them, i = 0 falls 1000 days before heute and i
        // = 9999 one day before.
        const Tag t = heute.plusTage(i / 10 - anzahl / 10);
        char datum[40];
        std::snprintf(datum, sizeof datum, "%02d.%02d.%d (%s)", static_cast<int>(t.tag), static_cast<int>(t.monat),
                      static_cast<int>(t.jahr + 10000), tage[t.wochentag()]);
        char betrag[32];
        // Every seventh amount is positive, the others negative: i = 7 gives "12,07 €", i = 8
        // gives "-13,08 €".
        std::snprintf(betrag, sizeof betrag, "%s%d,%02d €", i % 7 == 0 ? "" : "-", 5 + i % 300, i % 100);
        aus << name << ';' << datum << ';' << datum << ";Kartenzahlung;Einkauf Nummer " << i << ';' << betrag
            << ";EUR;Markt " << i % 40 << ";R" << i << '\n';
    }
}

// Fills the folder `tiloma` (created if missing) with the tasks and accounts.
inline void grossenOrdnerFuellen(const std::filesystem::path& tiloma) {
    // Has to precede the writing, as ofstream creates no directories.
    std::filesystem::create_directories(tiloma / "Aufgaben");
    std::filesystem::create_directories(tiloma / "Konten");
    // The temporary stream closes at the end of this statement; an existing file is replaced.
    std::ofstream(tiloma / "Aufgaben" / "Aufgaben.csv", std::ios::binary)
        << CSV::schreiben(AufgabenCSV::schreiben(aufgaben(10000)));
    for (int k = 0; k < 12; ++k)
        kontoSchreiben(tiloma / "Konten" / ("Konto_Bank" + std::to_string(k) + "_Giro_Haushalt.csv"),
                       "Bank" + std::to_string(k), 10000);
}

}  // namespace benchhilfe
