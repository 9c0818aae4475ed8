#pragma once
// Accounts and bookings built in code for the budget tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/basis/Werte.h"
#include "core/konten/Konto.h"

namespace budgettest {

inline Dezimal d(const char* text) { return *Dezimal::lesen(text); }
inline Tag tag(int jahr, int monat, int t) { return *Tag::init(jahr, monat, t); }
// The day of a month index (year × 12 + month − 1).
inline Tag tagIm(std::int64_t monatsIndex, int t) {
    return *Tag::init(monatsIndex / 12, monatsIndex % 12 + 1, t);
}

struct Zahlung {
    Tag datum;
    std::string text;
    Dezimal betrag;
    std::string gegenpartei = {};
};

inline Zeile zeile(const Zahlung& b) {
    return {"Bank", Werte::datumText(b.datum), Werte::datumText(b.datum), "Buchung", b.text,
            Werte::euroText(b.betrag), "EUR", b.gegenpartei, ""};
}

inline Konto konto(std::string datei, const std::vector<Zahlung>& buchungen) {
    Tabelle t = Konto::neueTabelle();
    for (const auto& b : buchungen) t.zeilen.push_back(zeile(b));
    return Konto::ausTabelle(std::move(datei), std::move(t));
}

// A table as the phone application keeps "Einnahmen".
inline Tabelle einnahmenTabelle(std::vector<Zeile> zeilen, Zeile kopf = {"Datum", "Art", "Einnahmen"}) {
    Tabelle t;
    t.kopf = std::move(kopf);
    t.zeilen = std::move(zeilen);
    return t;
}

}  // namespace budgettest
