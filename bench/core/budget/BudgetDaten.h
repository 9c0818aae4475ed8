// Accounts for the budget benchmarks: twelve accounts over the 36 months before
// March 2026, 300 payees with the same amounts in every account.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/basis/Werte.h"
#include "core/konten/Konto.h"

namespace budgetbench {

// n bookings per account; the payees whose number ends in 0 pay in, the others are paid.
inline std::vector<Konto> konten(std::size_t n) {
    std::vector<Konto> liste;
    const std::int64_t start = 2023 * 12 + 2;
    for (int k = 0; k < 12; ++k) {
        Tabelle t = Konto::neueTabelle();
        t.zeilen.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t payee = i % 300;
            const std::int64_t monat = start + static_cast<std::int64_t>(i * 36 / n);
            const Tag tag{monat / 12, monat % 12 + 1, static_cast<std::int64_t>(payee % 28) + 1};
            const bool gutschrift = payee % 10 == 0;
            Dezimal betrag = Dezimal::ausMantisse(static_cast<__int128>(1000 + payee * 37), 2);
            if (!gutschrift) betrag = -betrag;
            const std::string name = std::string("Firma ") + static_cast<char>('A' + payee % 26) +
                                     static_cast<char>('a' + payee / 26) + " Vertrag " + std::to_string(i);
            t.zeilen.push_back({"Bank", Werte::datumText(tag), Werte::datumText(tag), "Lastschrift", name,
                                Werte::euroText(betrag), "EUR", "", ""});
        }
        liste.push_back(Konto::ausTabelle("Konto_Bank" + std::to_string(k) + "_Giro_Kim.csv", std::move(t)));
    }
    return liste;
}

}  // namespace budgetbench
